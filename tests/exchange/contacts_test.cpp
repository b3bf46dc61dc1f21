/*
 * Tests the contact exchange code. It checks that vCards written and read back give the same
 * entries, and that cards written in the styles of other programs are read onto the right lines.
 * It covers odd line syntax, text too long for the card moving to the notes and being reported,
 * errors for input that is not a vCard, and CSV quoting and headers. Entries hold code page 437
 * bytes keyed by line number from 1 to kLinesPerEntry, while vCard and CSV text is UTF-8. One test
 * also needs python3 and a helper script under QUILTO_EXCHANGE_TEST_DIR.
 */
#include "exchange/contacts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "base/cp437.h"
#include "exchange/exchange_error.h"
#include "support/scratch_dir.h"

namespace quilto::exchange {
namespace {

// Builds an entry by assigning each pair to its line, so a repeated line number keeps the last
// text. Lines not named keep whatever Entry starts with, which later tests expect to read as empty
// strings.
Entry MakeEntry(std::initializer_list<std::pair<int, std::string>> lines) {
  Entry entry;
  for (const auto& [k, text] : lines) entry[k] = text;
  return entry;
}

// Every kind of line the card has, with the characters vCard must escape and code page 437
// letters outside ASCII ("M\x81ller" is Müller).
std::vector<Entry> SampleBook() {
  return {
      MakeEntry({{1, "M\x81ller, J\x81rgen"},
                 {2, "Acme; Sons \\ Co."},
                 {3,
                  "Hauptstra\xE1"
                  "e 5"},
                 {5, "12345 Berlin"},
                 {8, "+49 30 123456"},
                 {9, "ext. 12"},
                 {10, "+49 171 555"},
                 {12, "+49 30 123457"},
                 {14, "jm@example.org"},
                 {16, "Met at the \"fair\", 2024"},
                 {18, std::string(68, 'n')}}),
      MakeEntry({{1, "Plain Name"}, {15, "after e-mail"}, {16, "x" + std::string(67, '\x81')}}),
      MakeEntry({{1, "Smith, Jr., John"}, {7, "  indented last address line"}}),
  };
}

TEST(VcardTest, ExportThenImportGivesTheSameEntries) {
  const std::vector<Entry> book = SampleBook();
  const std::string text = WriteVcards(book);
  EXPECT_EQ(ReadVcards(text, "book.vcf"), book);
}

// N is split at the first comma and read back as "Family, Given": names of other shapes must
// come back as they were too.
TEST(VcardTest, NamesOfEveryShapeAndByteComeBack) {
  std::vector<Entry> entries;
  // Includes blanks around the comma, several commas, a lone comma and a byte above 0x7F, so any
  // trimming or splitting beyond the first comma would change the result.
  for (const char* name : {"Smith,John", ", John", "Smith,", "Smith ,  John", "A, B, C", ",",
                           "No\xFF"
                           "break"}) {
    entries.push_back(MakeEntry({{1, name}}));
  }
  EXPECT_EQ(ReadVcards(WriteVcards(entries), "book.vcf"), entries);
}

TEST(VcardTest, ASecondPhoneWithoutAFirstStaysTheSecond) {
  const std::vector<Entry> entries = {MakeEntry({{1, "A"}, {10, "555"}}),
                                      MakeEntry({{1, "B"}, {8, "1"}, {10, "2"}})};
  EXPECT_EQ(ReadVcards(WriteVcards(entries), "book.vcf"), entries);
}

TEST(VcardTest, OutputIsFoldedCrLfUtf8) {
  // Six full note lines make one NOTE of many continuation lines.
  std::vector<Entry> book = SampleBook();
  Entry long_notes = MakeEntry({{1, "Long Notes"}});
  for (int k = 16; k <= 21; ++k) long_notes[k] = std::string(68, static_cast<char>('a' + k - 16));
  book.push_back(long_notes);
  const std::string text = WriteVcards(book);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    // 75 octets is the vCard limit on a physical line before it must be folded.
    EXPECT_LE(end - start, 75u) << text.substr(start, end - start);
    EXPECT_EQ(text.substr(start, end - start).find('\n'), std::string::npos);
    // A fold never splits a character: no line goes on with a UTF-8 continuation byte.
    const std::size_t first = text[start] == ' ' ? start + 1 : start;
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 only for
    // them.
    EXPECT_NE(static_cast<unsigned char>(text[first]) & 0xC0, 0x80) << text.substr(start, 20);
    start = end + 2;
  }
  // The name splits at its comma into family and given, with three empty N parts after them, and
  // each 0x81 becomes the two UTF-8 bytes C3 BC.
  EXPECT_NE(text.find("N:M\xC3\xBCller;J\xC3\xBCrgen;;;\r\n"), std::string::npos);
  // Semicolon and backslash in ORG are escaped with a backslash.
  EXPECT_NE(text.find("ORG:Acme\\; Sons \\\\ Co.\r\n"), std::string::npos);
  EXPECT_NE(text.find("NOTE:Met at the \"fair\"\\, 2024\\n\\n"), std::string::npos);
}

// A real third-party reader must understand what is written.
TEST(VcardTest, ThirdPartyParserReadsTheExport) {
  quilto::test::ScratchDir dir;
  // The card file is written under a relative name, and the script is given that same name.
  quilto::test::WriteFileBytes("book.vcf", WriteVcards(SampleBook()));
  const std::string command =
      std::string("/usr/bin/python3 ") + QUILTO_EXCHANGE_TEST_DIR + "/read_vcard.py book.vcf";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
  // pclose returns the script's exit status, and any nonzero status fails the test with the
  // script's output.
  ASSERT_EQ(pclose(pipe), 0) << output;
  // The script separates cards with a "--" line, so only the first card's properties are compared
  // here.
  const std::string first_card = output.substr(0, output.find("--\n"));
  EXPECT_EQ(first_card,
            "N||M\xC3\xBCller;J\xC3\xBCrgen\n"
            "FN||J\xC3\xBCrgen M\xC3\xBCller\n"
            "ORG||['Acme; Sons \\\\ Co.']\n"
            "ADR|POSTAL|Hauptstra\xC3\x9F"
            "e 5\\n\\n12345 Berlin\n"
            "LABEL|POSTAL|Hauptstra\xC3\x9F"
            "e 5\\n\\n12345 Berlin\n"
            "TEL|HOME,PREF,VOICE|+49 30 123456\n"
            "TEL|VOICE,WORK|+49 171 555\n"
            "TEL|FAX|+49 30 123457\n"
            "EMAIL|INTERNET|jm@example.org\n"
            "X-QUILTO-LINE9||ext. 12\n"
            "NOTE||Met at the \"fair\", 2024\\n\\n" +
                std::string(68, 'n') + "\n" + "UID||" + CardUids(SampleBook())[0] + "\n");
  // "Smith, Jr., John" splits at the first comma only, so "Jr., John" stays whole as the given
  // name.
  EXPECT_NE(output.find("N||Smith;Jr., John\n"), std::string::npos) << output;
}

// Cards in the styles of common programs: what lands on which line.
TEST(VcardTest, CardsFromOtherProgramsImport) {
  struct Case {
    const char* style;
    std::string text;
    Entry expected;
  };
  const Case cases[] = {
      {"2.1 with quoted-printable, a soft line break and bare types",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;"
       "Anna\r\n"
       "TEL;HOME;VOICE:111\r\nTEL;WORK;FAX:222\r\nTEL;CELL:333\r\n"
       "NOTE;ENCODING=QUOTED-PRINTABLE:first line=0D=0Asecond =\r\nline\r\n"
       "ADR;HOME:;;Main St 1;Springfield;IL;62701;USA\r\nEND:VCARD\r\n",
       MakeEntry({{1, "M\x81ller, Anna"},
                  {3, "Main St 1"},
                  {4, "Springfield, IL 62701"},
                  {5, "USA"},
                  {8, "111"},
                  {10, "333"},
                  {12, "222"},
                  {16, "first line"},
                  {17, "second line"}})},
      {"3.0 with folded lines, groups and several phone types",
       "BEGIN:VCARD\nVERSION:3.0\nN:Doe;Jane;Q.;Dr.;\nFN:Dr. Jane Q. Doe\n"
       "item1.TEL;type=CELL;type=VOICE:555-1\nitem2.TEL;type=WORK,VOICE,pref:555-2\n"
       "TEL;TYPE=HOME:555-3\nEMAIL;TYPE=INTERNET:jane@work.example\n"
       "EMAIL;TYPE=INTERNET,HOME:jane@home.example\nNOTE:A long note that was fol\n ded by its "
       "writer\nPHOTO;ENCODING=b;TYPE=JPEG:AAAA\n BBBB\nEND:VCARD\n",
       MakeEntry({{1, "Doe, Jane Q."},
                  {8, "555-2"},
                  {10, "555-1"},
                  {14, "jane@work.example"},
                  {16, "A long note that was folded by its writer"},
                  {17, "Phone (home): 555-3"},
                  {18, "E-mail (home): jane@home.example"}})},
      {"4.0 without N, quoted types, a label parameter and a character without a code",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Caf\xC3\xA9 \xE2\x98\x83 Bar\r\n"
       "TEL;VALUE=uri;TYPE=\"work,voice\";PREF=1:tel:+1-555-0100\r\n"
       "ADR;LABEL=\"1 Road\\nTown\";TYPE=work:;;1 Road;Town;;;\r\nORG:Bar Inc.;Sales\r\n"
       "END:VCARD\r\n",
       MakeEntry({{1, "Caf\x82 ? Bar"},
                  {2, "Bar Inc., Sales"},
                  {3, "1 Road"},
                  {4, "Town"},
                  {8, "+1-555-0100"}})},
      {"2.1 in Latin-1 from an older phone",
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1:G\xF6"
       "del;Kurt\r\nEND:VCARD\r\n",
       MakeEntry({{1,
                   "G\x94"
                   "del, Kurt"}})},
      {"an organisation alone names the card",
       "BEGIN:VCARD\nVERSION:3.0\nORG:ACME\\; Co;Sales\nEND:VCARD\n",
       MakeEntry({{1, "ACME; Co, Sales"}})},
      {"a name of tabs is none: the organisation names the card",
       "BEGIN:VCARD\nVERSION:4.0\nFN:\t\t\nORG:ACME\nEND:VCARD\n", MakeEntry({{1, "ACME"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const std::vector<Entry> entries = ReadVcards(c.text, "cards.vcf");
    ASSERT_EQ(entries.size(), 1u);
    // Comparing line by line makes a failure name the line number instead of printing two whole
    // entries.
    for (int k = 1; k <= kLinesPerEntry; ++k)
      EXPECT_EQ(entries[0][k], c.expected[k]) << "line " << k;
  }
}

// Corners of the line syntax that other writers use.
TEST(VcardTest, LineSyntaxCorners) {
  const struct {
    const char* what;
    std::string property;
    std::vector<std::string> notes;
  } cases[] = {
      {"a quoted-printable escape ends the value",
       "NOTE;ENCODING=QUOTED-PRINTABLE:abc=41",
       {"abcA"}},
      {"a soft line break then an escape at the end",
       "NOTE;ENCODING=QUOTED-PRINTABLE:ab=\r\nc=3D",
       {"abc="}},
      {"a fold that starts with a tab", "NOTE:abc\r\n\tdef", {"abcdef"}},
      {"a fold that starts with a blank", "NOTE:abc\r\n def", {"abcdef"}},
      {"a capital N escape is a line end", "NOTE:one\\Ntwo\\nthree", {"one", "two", "three"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Entry> entries = ReadVcards(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:X\r\n" + c.property + "\r\nEND:VCARD\r\n", "c.vcf");
    ASSERT_EQ(entries.size(), 1u);
    for (std::size_t i = 0; i < c.notes.size(); ++i) EXPECT_EQ(entries[0][16 + i], c.notes[i]);
    EXPECT_EQ(entries[0][16 + c.notes.size()], "");
  }
}

// Line ends of every kind in one card, with folds across them: each folded property keeps its
// joined text while the lines after it are read.
TEST(VcardTest, FoldsAcrossMixedLineEnds) {
  // Bare CR, CR LF and bare LF all end lines here, and a fold or quoted-printable soft break after
  // any of them still joins onto the property before it.
  const std::vector<Entry> entries = ReadVcards(
      "BEGIN:VCARD\rVERSION:3.0\rN:Fam\r ily;Gi\r\n ven;;;\rORG:Ex\n\tample\r\n"
      "NOTE;ENCODING=QUOTED-PRINTABLE:one=\rtwo\nEND:VCARD\r\n",
      "c.vcf");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0][1], "Family, Given");
  EXPECT_EQ(entries[0][2], "Example");
  EXPECT_EQ(entries[0][16], "onetwo");
}

TEST(VcardTest, LinesAreCutToTheCardAndKeepNoControlBytes) {
  const std::string long_name(80, 'x');
  const std::vector<Entry> entries =
      ReadVcards("BEGIN:VCARD\nVERSION:3.0\nFN:" + long_name +
                     "\nNOTE:tab\there\\, arrow \xE2\x86\x92 end\nEND:VCARD\n",
                 "cards.vcf");
  // 80 characters are cut to the card's 68 columns.
  EXPECT_EQ(entries[0][1], std::string(68, 'x'));
  // The arrow's byte in code page 437 is Ctrl+Z, which would end the book when read back.
  EXPECT_EQ(entries[0][16], "tab here, arrow ? end");
}

TEST(VcardTest, LettersOutsideTheCodePageBecomeTheNearestOnes) {
  const std::string tail(66, 'x');
  const std::vector<Entry> entries = ReadVcards(
      "BEGIN:VCARD\nVERSION:3.0\nFN:Łukasz Erdős\nNOTE:5 €\nTEL:" + tail + " €\nEND:VCARD\n",
      "cards.vcf");
  // Letters without a code page 437 code become the nearest letter that has one.
  EXPECT_EQ(entries[0][1], "Lukasz Erd\x94s");
  EXPECT_EQ(entries[0][16], "5 EUR");
  // 66 characters plus a blank leave one column, too few for "EUR", so a single "?" is used
  // instead.
  EXPECT_EQ(entries[0][8], tail + " ?") << "no room for three letters at the end of the line";
}

// What has no room on the card goes to the notes lines that are left, and what is cut or left
// out even so is said, card by card.
TEST(VcardTest, WhatDoesNotFitGoesToTheNotesAndIsReported) {
  // The street is 12 + 60 + 3 = 75 characters, 7 more than the card's 68 columns.
  const std::string street = "Long Street " + std::string(60, 's') + " 12";
  const std::string one_off =
      "BEGIN:VCARD\nVERSION:3.0\nN:Doe;Jane\nADR:;;" + street +
      ";Town;;;\nBDAY:1980-01-02\nURL:https://example.org\nNOTE:first\nEND:VCARD\n";
  std::vector<std::string> notices;
  std::vector<Entry> entries = ReadVcards(one_off, "c.vcf", &notices);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0][3], street.substr(0, 68));
  const std::vector<std::string> notes(entries[0].begin() + 16, entries[0].begin() + 22);
  EXPECT_EQ(notes,
            (std::vector<std::string>{"first", "Birthday: 1980-01-02", "Web: https://example.org",
                                      "Address: Long Street", std::string(60, 's') + " 12", ""}));
  EXPECT_EQ(notices, std::vector<std::string>{
                         "card 1 (Doe, Jane): line 3 (Address) cut to 68 columns, the whole text "
                         "is in the notes"});

  std::string many_notes = "BEGIN:VCARD\nVERSION:3.0\nFN:Many\nNOTE:";
  for (int i = 1; i <= 8; ++i) many_notes += "note " + std::to_string(i) + "\\n";
  many_notes += "\nEMAIL:a@example.org\nEMAIL;TYPE=HOME:b@example.org\nEND:VCARD\n";
  notices.clear();
  entries = ReadVcards(many_notes, "c.vcf", &notices);
  EXPECT_EQ(entries[0][14], "a@example.org");
  EXPECT_EQ(entries[0][21], "note 6");
  EXPECT_EQ(notices,
            std::vector<std::string>{"card 1 (Many): 3 notes lines left out, from \"note 7\""});
}

TEST(VcardTest, WhatIsNotAVcardIsReportedWithItsLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"Name,Phone\r\nBob,1\r\n", "cards.vcf:1: is not a vCard line"},
      {"", "cards.vcf:1: is not a vCard: no BEGIN:VCARD"},
      {"\r\nBEGIN:VCARD\r\nFN:A\r\n", "cards.vcf:2: starts a card that never ends"},
      {"BEGIN:VCARD\nFN:A\nnonsense\nEND:VCARD\n", "cards.vcf:3: is not a vCard line"},
      {"BEGIN:VCALENDAR\n", "cards.vcf:1: is not a vCard: BEGIN:VCALENDAR"},
      {"BEGIN:VCARD\nVERSION:5.0\nEND:VCARD\n",
       "cards.vcf:2: has vCard version 5.0, not 2.1, 3.0 or 4.0"},
      {"FN:A\n", "cards.vcf:1: is not a vCard: text outside BEGIN:VCARD"},
      {"BEGIN:VCARD\rFN:A\r\n\n\rnonsense\nEND:VCARD\n", "cards.vcf:5: is not a vCard line"},
  };
  for (const Case& c : cases) {
    try {
      // Each case must throw ExchangeError. If the call returns, the case was wrongly accepted.
      ReadVcards(c.text, "cards.vcf");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ExchangeError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(CsvTest, FieldsWithSeparatorsQuotesOrLineEndsAreQuoted) {
  // A field is quoted only when it holds a comma, quote, LF or CR, and quotes inside are doubled.
  // An empty field stays bare.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"one\ntwo", "\"one\ntwo\""},
      {"one\rtwo", "\"one\rtwo\""},
      {"", ""},
  };
  for (const auto& [field, want] : cases) EXPECT_EQ(CsvField(field), want) << field;
}

TEST(CsvTest, HeaderFromTheLabelsAndQuotedFields) {
  // Index 0 is unused. A label of only blanks and a colon takes the previous label with a running
  // count, which gives NAME 2, ADDRESS 2 and ADDRESS 3.
  std::array<std::string, kLinesPerEntry + 1> labels;
  for (int k = 1; k <= kLinesPerEntry; ++k) labels[k] = "        : ";
  labels[1] = "NAME    : ";
  labels[3] = "ADDRESS : ";
  const std::string csv =
      WriteCsv({MakeEntry({{1, "Doe, Jane"}, {3, "Say \"hi\""}, {4, "\x81"}})}, labels);
  const std::string header = csv.substr(0, csv.find("\r\n"));
  EXPECT_EQ(header.substr(0, 40), "NAME,NAME 2,ADDRESS,ADDRESS 2,ADDRESS 3,");
  // Every line gives one field, empty ones are kept as bare separators, and code page 437 bytes
  // such as 0x81 become UTF-8.
  EXPECT_EQ(csv.substr(header.size() + 2),
            "\"Doe, Jane\",,\"Say \"\"hi\"\"\",\xC3\xBC,,,,,,,,,,,,,,,,,\r\n");
}

}  // namespace
}  // namespace quilto::exchange
