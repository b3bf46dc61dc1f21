// Books edited by hand may hold lines and names longer than any row: the screens must still
// keep every line, prompt and header inside its row, so nothing scrolls or wraps away.
#include <string>

#include "address/address_fixture.h"

namespace quilto::address::test {
namespace {

const std::string kRule3 = "\xC4\xC4\xC4";  // the start of a rule row

std::string Long(char first, std::size_t size) {
  std::string text(size, 'x');
  text[0] = first;
  return text;
}

// The card view is still whole: its header on row 1, its rule on row 24.
void ExpectCardFrame(const Visit& visit) {
  EXPECT_NE(visit.Row(1).find("Screen #"), std::string::npos) << visit.Row(1);
  EXPECT_EQ(visit.Bytes(24, 1, 3), kRule3);
}

TEST_F(AddressBookTest, ListCutsLongLinesAtColumn79AndClicksPickTheRightCard) {
  std::vector<Entry> entries;
  for (char c : std::string("ABCD")) {
    entries.push_back({Long(c, 120), "", Long(c, 100), Long(c, 90), Long(c, 85), "", ""});
  }
  WriteBook(entries);
  Visit visit(prog, NoPointerOptions());
  visit.backend.Keys("L");
  EXPECT_FALSE(visit.Run());
  EXPECT_NE(visit.Row(1).find("LIST ALL NAMES IN ADDRESS BOOK"), std::string::npos);
  EXPECT_EQ(visit.Bytes(2, 1, 3), kRule3);
  EXPECT_EQ(visit.Bytes(24, 1, 3), kRule3);
  EXPECT_NE(visit.Row(25).find("PRESS ENTER TO CONTINUE"), std::string::npos);
  for (int row : {4, 6, 11, 13, 18}) {
    EXPECT_EQ(visit.Bytes(row, 80, 1), " ") << "row " << row << " stops at column 79";
    EXPECT_EQ(visit.Bytes(row, 79, 1), "x") << "row " << row;
  }
  EXPECT_EQ(visit.Bytes(11, 2, 1), "B") << "the second entry starts on its own row";

  Visit pick(prog);
  pick.backend.Keys("L").Click(5, 11);
  EXPECT_FALSE(pick.Run());
  EXPECT_EQ(pick.Screen(), "Screen # 2 of 4");
}

TEST_F(AddressBookTest, DeletePromptShortensALongName) {
  WriteBook(Named({Long('N', 100)}));
  Visit visit(prog, NoPointerOptions());
  visit.backend.Ext(keys::kF7);
  EXPECT_FALSE(visit.Run());
  const std::string row = visit.Row(25);
  EXPECT_EQ(row.substr(0, 10), " DELETE: N");
  EXPECT_NE(row.find("...? [Y/*N]"), std::string::npos) << row;
  ExpectCardFrame(visit);
}

TEST_F(AddressBookTest, SearchPromptAfterALongSearchStaysOnItsRow) {
  const std::string name = std::string(40, 'q') + "z";
  WriteBook(Named({"A", name}));
  Visit visit(prog, NoPointerOptions());
  // A first search of 41 characters, then a second prompt typed full as well.
  visit.backend.Ext(keys::kF5).Keys(name).Ext(keys::kF5).Keys(std::string(40, 'w'));
  EXPECT_FALSE(visit.Run());
  const std::string row = visit.Row(25);
  EXPECT_EQ(row.substr(0, 23), " ENTER SEARCH STRING: [");
  EXPECT_NE(row.find("...] " + std::string(40, 'w')), std::string::npos) << row;
  EXPECT_EQ(visit.Screen(), "Screen # 2 of 2");
  ExpectCardFrame(visit);
}

TEST_F(AddressBookTest, HeaderOfALongBookNameWithAHundredEntriesFitsItsRow) {
  const struct {
    std::string file;
    std::string shown;
  } cases[] = {
      {"ADDRESS.CAL", " ADDRESS.CAL                  Date: "},
      {"FRIENDSANDFAMILY.CAL", " FRIENDSANDFAMILY.CAL             Date: "},
      {std::string(40, 'B') + ".CAL", " " + std::string(28, 'B') + "...  Date: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    prog.AddressFileName = c.file;
    std::vector<Entry> entries;
    for (int i = 0; i < 100; ++i) entries.push_back({"NAME " + std::to_string(1000 + i)});
    WriteBook(entries);
    Visit visit(prog, NoPointerOptions());
    visit.backend.Ext(keys::kUp);  // round to the last entry
    EXPECT_FALSE(visit.Run());
    EXPECT_EQ(visit.Row(1).substr(0, c.shown.size()), c.shown);
    EXPECT_EQ(visit.Screen(), "Screen # 100 of 100");
    ExpectCardFrame(visit);
  }
}

}  // namespace
}  // namespace quilto::address::test
