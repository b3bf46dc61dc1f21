// Name order, mailing names, the search match and the export file name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "address/address_internal.h"

namespace quilto::address {
namespace {

// A book whose entries carry their original position in line 2, so the order is visible.
AddressTables BookOf(const std::vector<std::string>& names) {
  AddressTables book = MakeAddressTables();
  book.EntryCount = static_cast<int>(names.size());
  for (int i = 1; i <= book.EntryCount; ++i) {
    book.Entries[i][1] = names[i - 1];
    book.Entries[i][2] = std::to_string(i);
  }
  return book;
}

std::vector<std::string> Order(const AddressTables& book) {
  std::vector<std::string> order;
  for (int i = 1; i <= book.EntryCount; ++i) order.push_back(book.Entries[i][2]);
  return order;
}

// The comparison upper-cases a to z only, then compares bytes, and equal keys keep their order.
// "baker" compares as BAKER and lands between ADAMS and Clark, and "_", "[" and "~" stay above Z.
// 0x8E sorting after 0x7F shows that bytes compare as unsigned values.
TEST(SortEntries, OrdersByUpperCasedNameKeepingEqualNamesInTheirOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> order;  // original positions, in sorted order
  };
  // Hex escapes are closed by splitting the literal, since a following a or b would otherwise be
  // read as another hex digit.
  const std::vector<Case> cases = {
      {"already sorted", {"ADAMS", "BAKER", "CLARK"}, {"1", "2", "3"}},
      {"reversed", {"CLARK", "BAKER", "ADAMS"}, {"3", "2", "1"}},
      {"same letters, different case, stay in place", {"smith", "SMITH", "Smith"}, {"1", "2", "3"}},
      {"small and capital letters interleave", {"baker", "ADAMS", "Clark"}, {"2", "1", "3"}},
      {"a shorter prefix comes first", {"SMITHSON", "SMITH", "SMITHS"}, {"2", "3", "1"}},
      {"the empty name is smallest", {"ADAMS", "", "  "}, {"2", "3", "1"}},
      {"blank, digits and punctuation before letters", {"A", "9", " Z", "-"}, {"3", "4", "2", "1"}},
      {"codes 91-96 and 123-127 after Z", {"_X", "~X", "ZZ", "[X"}, {"3", "4", "1", "2"}},
      {"bytes from 128 after everything else",
       {"\x8E"
        "RGER",
        "\x7F", "ZORN"},
       {"3", "2", "1"}},
      {"accented small letters are not upper-cased",
       {"\x8E"
        "a",
        "\x84"
        "b"},
       {"2", "1"}},
      {"one entry", {"ONLY"}, {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddressTables book = BookOf(c.names);
    // The empty second argument names nothing to look for; only the order is checked here.
    SortEntries(book, "");
    EXPECT_EQ(Order(book), c.order);
  }
}

// After sorting, the return value is the 1-based position of the first entry whose name equals the
// argument byte for byte, or EntryCount + 1 when none does. smith and SMITH tie under the
// comparison and keep their order, so SMITH is 2.
TEST(SortEntries, ReturnsTheFirstExactMatchOfTheName) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::string name;
    int position;
  };
  const std::vector<Case> cases = {
      {"unique name", {"CLARK", "ADAMS", "BAKER"}, "CLARK", 3},
      {"two equal names: the first", {"SMITH", "ADAMS", "SMITH"}, "SMITH", 2},
      {"case matters", {"smith", "SMITH"}, "SMITH", 2},
      {"not there: one past the end", {"ADAMS", "BAKER"}, "ZED", 3},
      {"empty book", {}, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddressTables book = BookOf(c.names);
    EXPECT_EQ(SortEntries(book, c.name), c.position);
  }
}

TEST(SortEntries, MovesAllTwentyOneLinesAndLeavesTheSlotBehindEmpty) {
  AddressTables book = BookOf({"B", "A"});
  book.Entries[1][21] = "last line of B";
  SortEntries(book, "");
  EXPECT_EQ(book.Entries[2][21], "last line of B");
  EXPECT_EQ(book.Entries[1][21], "");
  for (int k = 1; k <= 21; ++k) EXPECT_EQ(book.Entries[3][k], "");
}

// The text after the first comma comes first, then a blank, then the text before it. One character
// after the comma is dropped, which is why "SMITH,JOHN" loses its J, and a name without a comma is
// returned as it is.
TEST(MailingName, PutsTheTextAfterTheFirstCommaFirst) {
  struct Case {
    std::string name, mailing;
  };
  const std::vector<Case> cases = {
      {"SMITH, JOHN", "JOHN SMITH"}, {"John Smith", "John Smith"},
      {"SMITH,JOHN", "OHN SMITH"},   {"SMITH,", " SMITH"},
      {"SMITH, ", " SMITH"},         {"SMITH, JOHN, JR", "JOHN, JR SMITH"},
      {", JOHN", "JOHN "},           {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MailingName(c.name), c.mailing) << c.name;
}

// A needle matches anywhere in the line with a to z folded. An empty needle matches any non-empty
// line but not an empty one.
TEST(LineMatches, IgnoresTheCaseOfAToZOnly) {
  struct Case {
    std::string line, needle;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"John Smith", "SMITH", true},
      {"JOHN SMITH", "smith", true},
      {"JOHN SMITH", "smyth", false},
      {"M\x84ller", "M\x84LLER", true},
      {"M\x84ller", "M\x8ELLER", false},
      {"anything", "", true},
      {"", "", false},
      {"", "A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineMatches(c.line, c.needle), c.matches) << c.line << " / " << c.needle;
  }
}

// The name up to its first dot, even when that part is empty, gets ".EXP".
TEST(ExportFileName, KeepsTheNameUpToItsFirstDot) {
  EXPECT_EQ(ExportFileName("ADDRESS.CAL"), "ADDRESS.EXP");
  EXPECT_EQ(ExportFileName("LONGADDRESSBOOK.X.CAL"), "LONGADDRESSBOOK.EXP");
  EXPECT_EQ(ExportFileName(".CAL"), ".EXP");
}

TEST(NumberText, PutsABlankBeforeValuesThatAreNotNegative) {
  EXPECT_EQ(NumberText(12), " 12");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(-1), "-1");
}

}  // namespace
}  // namespace quilto::address
