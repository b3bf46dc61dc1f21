/*
 * Tests the decoder that turns raw terminal input bytes into key and pointer events, and the
 * filter that strips buttons from presses outside the shown screen. Key events are compared as
 * strings built by keys::Ordinary and keys::Extended, and pointer events are compared through the
 * text form that Texts gives them. Feed returns the events completed so far and holds an
 * unfinished sequence, reported by Pending, until more bytes or a call to Timeout settle it. Most
 * cases go through DecodeAll, which feeds all the bytes at once and then forces the timeout.
 */
#include "console/terminal/input_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys.h"

namespace quilto::terminal {
namespace {

using keys::Extended;
using keys::Ordinary;

// Key texts of the events, with pointer events written as "P(col,row,buttons)".
std::vector<std::string> Texts(const std::vector<InputEvent>& events) {
  std::vector<std::string> out;
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::kKey) {
      out.push_back(e.key);
    } else {
      // Pixel-based reports get a trailing ,pixels so they never equal a cell report with the same
      // numbers.
      out.push_back("P(" + std::to_string(e.x) + "," + std::to_string(e.y) + "," +
                    std::to_string(e.buttons) + (e.in_cells ? "" : ",pixels") + ")");
    }
  }
  return out;
}

// Everything the bytes decode to, the escape timeout included.
std::vector<std::string> DecodeAll(const std::string& bytes) {
  InputDecoder decoder;
  std::vector<InputEvent> events = decoder.Feed(bytes);
  // Timeout flushes whatever the bytes left unfinished, such as a lone trailing Esc; nothing may
  // stay held after it.
  for (InputEvent& e : decoder.Timeout()) events.push_back(e);
  EXPECT_FALSE(decoder.Pending());
  return Texts(events);
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> keys;
};

// Each key is tried in several encodings because terminals differ, and each encoding must give the
// same single key string.
TEST(InputDecoderTest, DecodesEveryKeyInItsUsualEncodings) {
  const std::string esc = "\x1b";
  // Shift+Up sends modifier parameter 2 and still decodes as plain Up, while modifier 5 on Home
  // and End selects distinct Ctrl keys; DEL and BS both give Backspace, CR and LF both give Enter,
  // and control bytes such as Ctrl+C come through as ordinary keys.
  const std::vector<KeyCase> cases = {
      {"home CSI H", esc + "[H", {Extended(keys::kHome)}},
      {"home SS3 H", esc + "OH", {Extended(keys::kHome)}},
      {"home CSI 1~", esc + "[1~", {Extended(keys::kHome)}},
      {"home CSI 7~", esc + "[7~", {Extended(keys::kHome)}},
      {"end CSI F", esc + "[F", {Extended(keys::kEnd)}},
      {"end SS3 F", esc + "OF", {Extended(keys::kEnd)}},
      {"end CSI 4~", esc + "[4~", {Extended(keys::kEnd)}},
      {"end CSI 8~", esc + "[8~", {Extended(keys::kEnd)}},
      {"F1 SS3", esc + "OP", {Extended(keys::kF1)}},
      {"F3 SS3", esc + "OR", {Extended(keys::kF3)}},
      {"F1 CSI 11~", esc + "[11~", {Extended(keys::kF1)}},
      {"F3 CSI 13~", esc + "[13~", {Extended(keys::kF3)}},
      {"F1 linux console", esc + "[[A", {Extended(keys::kF1)}},
      {"F5", esc + "[15~", {Extended(keys::kF5)}},
      {"F7", esc + "[18~", {Extended(keys::kF7)}},
      {"F10", esc + "[21~", {Extended(keys::kF10)}},
      {"Ins", esc + "[2~", {Extended(keys::kIns)}},
      {"Del", esc + "[3~", {Extended(keys::kDel)}},
      {"PgUp", esc + "[5~", {Extended(keys::kPgUp)}},
      {"PgDn", esc + "[6~", {Extended(keys::kPgDn)}},
      {"Up CSI", esc + "[A", {Extended(keys::kUp)}},
      {"Down CSI", esc + "[B", {Extended(keys::kDown)}},
      {"Right CSI", esc + "[C", {Extended(keys::kRight)}},
      {"Left CSI", esc + "[D", {Extended(keys::kLeft)}},
      {"Up SS3", esc + "OA", {Extended(keys::kUp)}},
      {"Down SS3", esc + "OB", {Extended(keys::kDown)}},
      {"Right SS3", esc + "OC", {Extended(keys::kRight)}},
      {"Left SS3", esc + "OD", {Extended(keys::kLeft)}},
      {"Shift+Up is still Up", esc + "[1;2A", {Extended(keys::kUp)}},
      {"Ctrl+Home", esc + "[1;5H", {Extended(keys::kCtrlHome)}},
      {"Ctrl+End", esc + "[1;5F", {Extended(keys::kCtrlEnd)}},
      {"Ctrl+Home rxvt", esc + "[7^", {Extended(keys::kCtrlHome)}},
      {"Ctrl+End rxvt", esc + "[8^", {Extended(keys::kCtrlEnd)}},
      {"Backspace DEL", "\x7f", {Ordinary(keys::kBackspace)}},
      {"Backspace BS", "\x08", {Ordinary(keys::kBackspace)}},
      {"Enter CR", "\r", {Ordinary(keys::kEnter)}},
      {"Enter LF", "\n", {Ordinary(keys::kEnter)}},
      {"Tab", "\t", {Ordinary('\t')}},
      {"Ctrl+C is a key", "\x03", {Ordinary(3)}},
      {"Ctrl+Z is a key", "\x1a", {Ordinary(keys::kCtrlZ)}},
      {"letters and digits", "aZ7 ", {"a", "Z", "7", " "}},
      {"keypad Enter", esc + "OM", {Ordinary(keys::kEnter)}},
      {"keypad digit", esc + "Or", {"2"}},
      {"keys back to back",
       esc + "[A" + esc + "OB" + "x" + esc + "[5~",
       {Extended(keys::kUp), Extended(keys::kDown), "x", Extended(keys::kPgUp)}},
  };
  for (const KeyCase& c : cases) {
    // The case name is attached to any failure so the failing encoding can be identified.
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.name;
  }
}

TEST(InputDecoderTest, UnknownSequencesAreSwallowedWhole) {
  const std::string esc = "\x1b";
  // Every case ends in x and must decode to x alone, which shows the unknown sequence, parameters
  // and terminator included, was consumed and decoding resumed right after it; wheel reports are
  // dropped in both pointer encodings.
  const std::vector<KeyCase> cases = {
      {"unknown tilde key", esc + "[99~x", {"x"}},
      {"focus in", esc + "[Ix", {"x"}},
      {"private reply", esc + "[?1;2cx", {"x"}},
      {"intermediate byte", esc + "[1 qx", {"x"}},
      {"OSC reply ended by BEL", esc + "]11;rgb:0000/0000/0000\ax", {"x"}},
      {"OSC reply ended by ST", esc + "]11;rgb:0/0/0" + esc + "\\x", {"x"}},
      {"unknown SS3", esc + "O~x", {"x"}},
      {"NUL alone", std::string(1, '\0') + "x", {"x"}},
      {"wheel up SGR", esc + "[<64;10;5Mx", {"x"}},
      {"wheel down legacy", esc + "[M" + char(32 + 65) + char(32 + 10) + char(32 + 5) + "x", {"x"}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.name;
  }
}

TEST(InputDecoderTest, Utf8TextBecomesCodePage437) {
  // UTF-8 characters become single code page 437 bytes; characters without one fall back to a
  // plain letter or letters, or to a question mark, and malformed UTF-8 is dropped while the x
  // after it still decodes. A character whose code page 437 byte would be 13 is dropped rather
  // than delivered as Enter.
  const std::vector<KeyCase> cases = {
      {"e acute", "\xc3\xa9", {"\x82"}},
      {"box corner", "\xe2\x95\x94", {"\xc9"}},
      {"u umlaut between ASCII", std::string("a\xc3\xbc") + "b", {"a", "\x81", "b"}},
      {"L with stroke: its letter", "\xc5\x81ukasz", {"L", "u", "k", "a", "s", "z"}},
      {"o double acute: o umlaut", "\xc5\x91", {"\x94"}},
      {"euro sign: its letters", "\xe2\x82\xacx", {"E", "U", "R", "x"}},
      {"emoji: a question mark", "\xf0\x9f\x98\x80x", {"?", "x"}},
      {"note glyph of byte 13 is not Enter", "\xe2\x99\xaax", {"x"}},
      {"stray continuation byte", "\x80x", {"x"}},
      {"broken character", "\xc3x", {"x"}},
      {"overlong slash", "\xe0\x80\xafx", {"x"}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.name;
  }
}

TEST(InputDecoderTest, PointerReportsGiveCellsAndButtonsAfterTheEvent) {
  const std::string esc = "\x1b";
  // Legacy reports carry the button code, column and row as single bytes offset by 32, so column
  // 100 becomes byte 132, above the ASCII range.
  auto legacy = [&](int code, int col, int row) {
    return esc + "[M" + char(32 + code) + char(32 + col) + char(32 + row);
  };
  // Buttons hold the state after the event as bits, left 1, right 2, middle 4: SGR codes 0, 2 and
  // 1 map to those, a lowercase m releases, and codes with 32 or 16 added keep the button.
  // Pressing right while left is held gives 3, releasing left then leaves 2. Legacy release code 3
  // names no button and reports 0.
  const std::vector<KeyCase> cases = {
      {"SGR left press and release",
       esc + "[<0;12;7M" + esc + "[<0;12;7m",
       {"P(12,7,1)", "P(12,7,0)"}},
      {"SGR right click", esc + "[<2;80;50M" + esc + "[<2;80;50m", {"P(80,50,2)", "P(80,50,0)"}},
      {"SGR middle press", esc + "[<1;3;4M", {"P(3,4,4)"}},
      {"SGR both buttons, then left up",
       esc + "[<0;5;5M" + esc + "[<2;5;5M" + esc + "[<0;5;5m",
       {"P(5,5,1)", "P(5,5,3)", "P(5,5,2)"}},
      {"SGR drag keeps the button", esc + "[<0;1;1M" + esc + "[<32;2;1M", {"P(1,1,1)", "P(2,1,1)"}},
      {"SGR motion with nothing held", esc + "[<35;40;20M", {"P(40,20,0)"}},
      {"SGR with modifier bits", esc + "[<16;9;9M", {"P(9,9,1)"}},
      {"legacy press and release", legacy(0, 12, 7) + legacy(3, 12, 7), {"P(12,7,1)", "P(12,7,0)"}},
      {"legacy right press", legacy(2, 1, 1), {"P(1,1,2)"}},
      {"legacy motion", legacy(35, 30, 10), {"P(30,10,0)"}},
      {"legacy column beyond 95 (raw high byte)", legacy(0, 100, 3), {"P(100,3,1)"}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.name;
  }
}

TEST(InputDecoderTest, LoneEscWaitsForTheTimeout) {
  InputDecoder decoder;
  // A lone Esc could begin a sequence, so Feed returns nothing and holds it.
  EXPECT_TRUE(decoder.Feed("\x1b").empty());
  EXPECT_TRUE(decoder.Pending());
  // Only the timeout settles it as the Esc key.
  EXPECT_EQ(Texts(decoder.Timeout()), std::vector<std::string>{Ordinary(keys::kEsc)});
  EXPECT_FALSE(decoder.Pending());
}

// A terminal sends Alt with a key as Esc and the key in one write: that is an extended key of
// the PC's (which no view knows), never Esc, so Alt+Y cannot quit from the desktop.
TEST(InputDecoderTest, EscWithALetterInOneReadIsAlt) {
  // Upper and lower case of a letter give the same extended code, and 129 needs an explicit cast
  // to char. Punctuation after Esc does not make an Alt key, and a second Esc starts a new
  // sequence.
  const std::vector<KeyCase> cases = {
      {"Alt+y", "\x1by", {Extended(21)}},
      {"Alt+Shift+Y", "\x1bY", {Extended(21)}},
      {"Alt+q then a key", "\x1bqx", {Extended(16), "x"}},
      {"Alt+1, Alt+0",
       "\x1b"
       "1"
       "\x1b"
       "0",
       {Extended(120), Extended(static_cast<char>(129))}},
      {"Esc then punctuation stays two keys", "\x1b,", {Ordinary(keys::kEsc), ","}},
      {"Esc then a cursor key", "\x1b\x1b[A", {Ordinary(keys::kEsc), Extended(keys::kUp)}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.name;
}

// An Esc typed by hand arrives alone; a letter typed after it, however soon, is a key of its own.
TEST(InputDecoderTest, EscAndALetterReadApartAreTwoKeys) {
  // For y and O, a lone Esc read first yields Esc and then the letter, not an Alt key; [A after a
  // lone Esc completes a split cursor sequence and yields Up.
  for (const char* letter : {"y", "O", "[A"}) {
    InputDecoder decoder;
    EXPECT_TRUE(decoder.Feed("\x1b").empty()) << letter;
    std::vector<std::string> got = Texts(decoder.Feed(letter));
    // Timeout output is appended so a key still held after the second Feed is counted too.
    const std::vector<std::string> later = Texts(decoder.Timeout());
    got.insert(got.end(), later.begin(), later.end());
    const std::vector<std::string> want =
        letter[0] == '[' ? std::vector<std::string>{Extended(keys::kUp)}  // a split sequence
                         : std::vector<std::string>{Ordinary(keys::kEsc), letter};
    EXPECT_EQ(got, want) << letter;
  }
}

TEST(InputDecoderTest, IncompleteSequenceAtTimeoutNeverSticks) {
  // At the timeout Esc with [ splits back into two keys while Esc with O becomes an Alt key;
  // partial pointer reports and partial UTF-8 produce nothing.
  const std::vector<KeyCase> cases = {
      {"Esc then [ (Alt+[)", "\x1b[", {Ordinary(keys::kEsc), "["}},
      {"Esc and O at once (Alt+O)", "\x1bO", {Extended(24)}},
      {"torn pointer report dropped", "\x1b[<0;12", {}},
      {"torn legacy report dropped", "\x1b[M !", {}},
      {"torn UTF-8 dropped", "\xe2\x95", {}},
  };
  for (const KeyCase& c : cases) {
    InputDecoder decoder;
    EXPECT_TRUE(decoder.Feed(c.bytes).empty()) << c.name;
    EXPECT_EQ(Texts(decoder.Timeout()), c.keys) << c.name;
    EXPECT_FALSE(decoder.Pending()) << c.name;
    // The decoder is usable afterwards.
    EXPECT_EQ(Texts(decoder.Feed("\x1b[B")), std::vector<std::string>{Extended(keys::kDown)})
        << c.name;
  }
}

TEST(InputDecoderTest, SequencesSplitAcrossReadsAreJoined) {
  // Each entry decodes to exactly one event when fed whole, which the reference decoder confirms.
  const std::vector<std::string> whole = {
      "\x1b[15~",      "\x1bOP",
      "\x1b[<0;12;7M", std::string("\x1b[M") + char(32) + char(33) + char(34),
      "\xe2\x95\x94",  "\x1b[1;5H"};
  for (const std::string& bytes : whole) {
    InputDecoder reference;
    const std::vector<std::string> expected = Texts(reference.Feed(bytes));
    ASSERT_EQ(expected.size(), 1u);
    // Every cut point from after the first byte to before the last is tried.
    for (std::size_t split = 1; split < bytes.size(); ++split) {
      InputDecoder decoder;
      // Nothing may come out of the first part, not even an Esc, since the decoder cannot yet tell
      // how the sequence ends.
      std::vector<std::string> got = Texts(decoder.Feed(bytes.substr(0, split)));
      EXPECT_TRUE(got.empty()) << "split " << split << " of " << expected[0].size();
      EXPECT_TRUE(decoder.Pending());
      // The second part must complete the same single event and leave nothing held.
      std::vector<std::string> rest = Texts(decoder.Feed(bytes.substr(split)));
      EXPECT_EQ(rest, expected) << "split at " << split;
      EXPECT_FALSE(decoder.Pending());
    }
  }
}

TEST(InputDecoderTest, OverlongGarbageIsDroppedWithoutWaiting) {
  // A sequence that never ends must not swallow every later key.
  std::string junk = "\x1b[" + std::string(200, '1');
  InputDecoder decoder;
  // The 200 parameter digits arrive with no final byte and no Timeout call.
  decoder.Feed(junk);
  // z comes out of the very next Feed, so the decoder has already abandoned the junk without
  // waiting for a timeout.
  EXPECT_EQ(Texts(decoder.Feed("z")), std::vector<std::string>{"z"});
}

// Builds a cell-based pointer report at the given column and row with the given button bits.
InputEvent PointerAt(int col, int row, int buttons) {
  InputEvent e;
  e.kind = InputEvent::Kind::kPointer;
  e.in_cells = true;
  e.x = col;
  e.y = row;
  e.buttons = buttons;
  return e;
}

// On a 25-row screen in a taller terminal: what the program is told of each report in turn.
TEST(OffScreenPressFilter, PressesBelowTheShownScreenAreOnlyMoves) {
  // A press below row 25 or right of column 80 passes with no buttons, and a drag begun there
  // stays button-free until its release; a press begun on the screen keeps its button when dragged
  // off, and a new press after a release counts again.
  const struct {
    const char* name;
    std::vector<InputEvent> reports;
    std::vector<std::string> seen;
  } cases[] = {
      {"press and release below the screen",
       {PointerAt(40, 40, 1), PointerAt(40, 40, 0)},
       {"P(40,40,0)", "P(40,40,0)"}},
      {"press on the last shown row counts",
       {PointerAt(40, 25, 1), PointerAt(40, 25, 0)},
       {"P(40,25,1)", "P(40,25,0)"}},
      {"a drag from below onto the screen stays a move up to the release",
       {PointerAt(40, 30, 1), PointerAt(40, 10, 1), PointerAt(40, 10, 0), PointerAt(40, 10, 1)},
       {"P(40,30,0)", "P(40,10,0)", "P(40,10,0)", "P(40,10,1)"}},
      {"a press on the screen dragged below keeps its button",
       {PointerAt(40, 24, 1), PointerAt(40, 35, 1), PointerAt(40, 35, 0)},
       {"P(40,24,1)", "P(40,35,1)", "P(40,35,0)"}},
      {"right of the 80 columns",
       {PointerAt(90, 5, 2), PointerAt(90, 5, 0)},
       {"P(90,5,0)", "P(90,5,0)"}},
      {"moves without a button pass", {PointerAt(70, 45, 0)}, {"P(70,45,0)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The filter keeps state between reports, so each case starts with a fresh one.
    OffScreenPressFilter filter;
    std::vector<InputEvent> out;
    // The second argument is the number of shown rows.
    for (const InputEvent& e : c.reports) out.push_back(filter.Pass(e, 25));
    EXPECT_EQ(Texts(out), c.seen);
  }
  OffScreenPressFilter filter;
  InputEvent key;
  key.key = "q";
  // A key event comes back with its key unchanged.
  EXPECT_EQ(filter.Pass(key, 25).key, "q") << "keys pass untouched";
}

}  // namespace
}  // namespace quilto::terminal
