// The framed document viewer: 21 lines by 77 columns of a text file, paged with the keys and
// the pointer's arrow marks, with a search that marks its hit on the top row.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/box_glyphs.h"
#include "console/input.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "program/program.h"
#include "viewer/document_loader.h"
#include "viewer/document_page.h"
#include "viewer/viewer.h"

namespace quilto {
namespace {

constexpr char kTabCell = static_cast<char>(255);  // a tab shows as one blank cell
constexpr std::string_view kStatusLeft = "ARROW / PAGE / CTRL-HOME / END   F5 = SEARCH ";
constexpr std::string_view kStatusRight = "  ESCAPE = QUIT";
constexpr double kPageRepeat = 0.24;  // seconds between repeats while an arrow mark is held
constexpr double kLineRepeat = 0.12;

enum class Command {
  kNone,
  kLineUp,
  kLineDown,
  kPageUp,
  kPageDown,
  kFirstPage,
  kLastPage,
  kSearch,
  kRedraw,
  kEnd
};

struct Viewer {
  Program& prog;
  Console& con;
  const std::vector<std::string>& lines;
  DocumentPage page;
  int frame_color;  // the colours in force when the viewer opened
  int back_color;
  int text_color;
};

void Put(Program& prog, int row, int col, std::string_view text) {
  Console& con = prog.con();
  con.PlaceCursor(row, col, 0);
  con.WriteText(text);
}

std::string Blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

void UseViewerColors(Program& prog) {
  Console& con = prog.con();
  con.SetColors(prog.colors.ViewerColor, prog.colors.ViewerBackColor);
}

std::string WithTabCells(std::string text) {
  for (char& c : text) {
    if (c == '\t') c = kTabCell;
  }
  return text;
}

void DrawFrame(Viewer& v, const std::string& title) {
  Program& prog = v.prog;
  Console& con = v.con;
  con.SetTextWindow(1, 25);
  con.SetColors(v.frame_color, v.back_color);
  con.ClearScreen();
  UseViewerColors(prog);
  Put(prog, 1, 1, Blanks(80));
  Put(prog, 1, 2, title);
  Put(prog, 25, 1, Blanks(80));

  con.SetColors(v.frame_color, v.back_color);
  const std::string side = glyph::kDoubleVertical + Blanks(78) + glyph::kDoubleVertical;
  for (int row = kFirstTextRow; row <= kLastTextRow; ++row) Put(prog, row, 1, side);
  const std::string rule(78, glyph::kDoubleHorizontal);
  Put(prog, 2, 1, glyph::kDoubleTopLeft + rule + glyph::kDoubleTopRight);
  Put(prog, 24, 1, glyph::kDoubleBottomLeft + rule + glyph::kDoubleBottomRight);
  if (con.pointer_flags().MousePresent == kTrue) {
    // The arrow marks sit between the ╡ and ╞ joints of the frame.
    Put(prog, 2, 39, "\xB5\x18\xC6");
    Put(prog, 24, 39, "\xB5\x19\xC6");
  }
}

void DrawDocument(Viewer& v) {
  Program& prog = v.prog;
  Console& con = v.con;
  DocumentPage& page = v.page;
  HideMouse(con);
  Settle(page);
  con.SetColors(v.text_color, v.back_color);
  int row = kFirstTextRow;
  for (int k = page.TopLine; k <= page.BottomLine; ++k, ++row) {
    const std::string line = WithTabCells(LineAt(v.lines, k));
    std::string shown;
    if (page.HOffset <= static_cast<int>(line.size())) {
      shown = line.substr(static_cast<std::size_t>(page.HOffset - 1), kTextWidth);
    }
    shown.resize(kTextWidth, ' ');
    Put(prog, row, kFirstTextCol, shown);
  }
  for (; row <= kLastTextRow; ++row) Put(prog, row, kFirstTextCol, Blanks(kTextWidth));
}

void ShowStatus(Viewer& v) {
  HideMouse(v.con);
  UseViewerColors(v.prog);
  Put(v.prog, 25, 2, kStatusLeft);
  Put(v.prog, 25, 65, kStatusRight);
  v.con.SetColors(v.text_color, v.back_color);
  ShowMouse(v.con);
}

// Waits `seconds` by the clock of the day, which may pass midnight meanwhile.
void Pause(Program& prog, double seconds) {
  Console& con = prog.con();
  const double start = con.SecondsToday();
  for (;;) {
    double elapsed = con.SecondsToday() - start;
    if (elapsed < 0) elapsed += 86400;
    if (elapsed >= seconds - 1e-6) return;  // rounding of the clock must not keep us waiting
    con.Sleep(seconds - elapsed);
  }
}

// Takes in what the pointer reported during a pause: its moves while the button stayed down,
// up to the release, so that a release never waits behind a queue of moves (each pass takes
// only one event otherwise). Stops at the first event that changes nothing, which is also what
// an empty queue looks like; the bound keeps it from spinning.
void TakePointerReports(Program& prog) {
  Console& con = prog.con();
  constexpr int kMostReports = 64;
  for (int i = 0; i < kMostReports; ++i) {
    const PointerDriverState before = con.DriverStatus();
    con.WaitInput(0);
    const PointerDriverState after = con.DriverStatus();
    if (after.buttons == 0) return;
    if (after.x == before.x && after.y == before.y && after.buttons == before.buttons) return;
  }
}

// A held button repeats its command; the pause keeps the repeats at a readable pace.
void PauseIfHeld(Program& prog, double seconds) {
  Console& con = prog.con();
  if (MouseButtonsUp(con, kLeftButtonNumber) == kTrue) return;
  Pause(prog, seconds);
  TakePointerReports(prog);
}

Command CommandForKey(const std::string& key) {
  if (key == keys::Ordinary(keys::kEsc)) return Command::kEnd;
  if (key == keys::Ordinary(keys::kCtrlZ)) return Command::kLastPage;
  if (!keys::IsExtended(key)) return Command::kNone;
  switch (keys::Scan(key)) {
    case keys::kUp:
      return Command::kLineUp;
    case keys::kDown:
      return Command::kLineDown;
    case keys::kPgUp:
      return Command::kPageUp;
    case keys::kPgDn:
      return Command::kPageDown;
    case keys::kCtrlHome:
      return Command::kFirstPage;
    case keys::kCtrlEnd:
      return Command::kLastPage;
    case keys::kF5:
      return Command::kSearch;
    case keys::kF10:
      return Command::kEnd;
    default:
      return Command::kNone;
  }
}

Command CommandForLeftPress(Program& prog, int col, int row) {
  Console& con = prog.con();
  if (row == 25) {
    WaitButtonsUp(con, kLeftButtonNumber);
    if (col >= 67) return Command::kEnd;
    if (col >= 35 && col <= 46) return Command::kSearch;
    return Command::kRedraw;
  }
  if (row == 2 || row == 24) {
    const bool arrow = col == 40;
    PauseIfHeld(prog, arrow ? kPageRepeat : kLineRepeat);
    if (row == 2) return arrow ? Command::kPageUp : Command::kLineUp;
    return arrow ? Command::kPageDown : Command::kLineDown;
  }
  PauseIfHeld(prog, kLineRepeat);
  return Command::kRedraw;
}

Command WaitCommand(Program& prog) {
  Console& con = prog.con();
  for (;;) {
    int col = 0, row = 0, buttons = 0;
    ReadMouseCell(con, col, row, buttons);
    if (buttons & kRightButton) {
      WaitButtonsUp(con, kRightButtonNumber);
      return Command::kEnd;
    }
    if (buttons == kLeftButton) return CommandForLeftPress(prog, col, row);
    if (buttons == 0) {
      const std::string key = con.PollKey();
      if (!key.empty()) return CommandForKey(key);
    }
    con.WaitInput();
  }
}

void Search(Viewer& v) {
  Program& prog = v.prog;
  Console& con = v.con;
  DocumentPage& page = v.page;
  HideMouse(con);
  UseViewerColors(prog);
  Put(prog, 25, 1, Blanks(80));
  const LineEdit search = EditLine(con, 25, 2, "SEARCH FOR: ", 65, prog.DocSearch);
  con.PlaceCursor(std::nullopt, std::nullopt, 0);  // the viewer never shows the text cursor
  Put(prog, 25, 1, Blanks(80));
  Put(prog, 25, 1, " SEARCHING ...");
  if (search.esc_flag == 1 || search.text.empty()) {
    Put(prog, 25, 1, Blanks(80));
    page.SearchPos = 0;
    return;
  }
  const std::string text = UpperAscii(search.text);
  if (text != prog.DocSearch) {
    prog.DocSearch = text;
    page.SearchPos = 0;
  }
  const std::optional<SearchHit> hit = FindText(page, v.lines, prog.DocSearch);
  if (!hit) {
    con.Tone(500, 1);
    page.SearchPos = 0;
    UseViewerColors(prog);
    Put(prog, 25, 1, Blanks(80));
    EditLine(con, 25, 2, "NOT FOUND ... PRESS ANY KEY ", 0, "", search.at);
    con.PlaceCursor(std::nullopt, std::nullopt, 0);
    Put(prog, 25, 1, Blanks(80));
    return;
  }
  const int length = static_cast<int>(prog.DocSearch.size());
  ShowHit(page, *hit, length);
  DrawDocument(v);
  const std::string& line = LineAt(v.lines, hit->line);
  con.SetColors(prog.colors.MarkColor, prog.colors.MarkBackColor);
  Put(prog, kFirstTextRow, page.CursorCol,
      WithTabCells(line.substr(static_cast<std::size_t>(hit->position - 1),
                               static_cast<std::size_t>(length))));
  con.SetColors(v.text_color, v.back_color);
}

// Carries out one command; false when the viewer ends.
bool Carry(Viewer& v, Command command) {
  switch (command) {
    case Command::kEnd:
      HideMouse(v.con);
      return false;
    case Command::kLineUp:
      LineUp(v.page);
      break;
    case Command::kLineDown:
      if (v.page.CurLine >= v.page.N) return true;  // nothing below: the text stays as it is
      LineDown(v.page);
      break;
    case Command::kPageUp:
      PageUp(v.page);
      break;
    case Command::kPageDown:
      PageDown(v.page);
      break;
    case Command::kFirstPage:
      FirstPage(v.page);
      break;
    case Command::kLastPage:
      LastPage(v.page, v.lines);
      break;
    case Command::kSearch:
      Search(v);
      return true;
    case Command::kRedraw:
      break;
    case Command::kNone:
      return true;
  }
  DrawDocument(v);
  return true;
}

}  // namespace

void DocumentViewer(Program& prog, std::string file_name, const std::string& title) {
  Console& con = prog.con();
  Viewer v{prog,
           con,
           prog.ScreenLines,
           DocumentPage{},
           prog.colors.FrameColor,
           prog.colors.BackColor,
           prog.colors.TextColor};
  DrawFrame(v, title);
  ShowMouse(con);
  SetMousePixel(con, 319, 191);  // onto the arrow down

  prog.ScreenLines.assign(2, std::string());
  UseViewerColors(prog);
  while (!file_name.empty() && file_name.back() == ' ') file_name.pop_back();
  prog.ErrorTag = TrapTag::kNone;
  int document_end = 1, esc_flag = 0;
  LoadDocument(prog, file_name, prog.ScreenLines, document_end, esc_flag);
  Put(prog, 25, 1, Blanks(80));
  if (esc_flag == 1 || file_name.empty()) {
    HideMouse(con);
    return;
  }

  v.page = OpenPage(document_end - 1);
  DrawDocument(v);
  for (;;) {
    ShowStatus(v);
    if (!Carry(v, WaitCommand(prog))) return;
    if (v.page.CursorRow < kFirstTextRow) v.page.CursorRow = kFirstTextRow;
  }
}

}  // namespace quilto
