#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace quilto {
namespace {

TEST(CommandLineTest, OptionsAndTheTail) {
  const CommandLine line =
      ParseCommandLine({"--no-mouse", "my", "--printer=|lpr -P office", "book.x", "--printer-raw"});
  EXPECT_FALSE(line.mouse);
  EXPECT_EQ(line.printer, "|lpr -P office");
  EXPECT_TRUE(line.printer_raw);
  EXPECT_EQ(line.tail, "MY BOOK.X");
  EXPECT_TRUE(line.bad_option.empty());
  EXPECT_FALSE(line.help);
  EXPECT_FALSE(line.version);
}

TEST(CommandLineTest, TailIsTrimmedInFrontAndUpperCasedOnlyForLetters) {
  const struct {
    std::vector<std::string> args;
    const char* tail;
  } cases[] = {
      {{}, ""},
      {{"family"}, "FAMILY"},
      {{"  family"}, "FAMILY"},
      {{"Äbc-1_z"},
       "\xC3\x84"
       "BC-1_Z"},
      {{"", "x"}, "X"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCommandLine(c.args).tail, c.tail);
}

TEST(CommandLineTest, HelpVersionAndUnknownOptions) {
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"--version"}).version);
  EXPECT_EQ(ParseCommandLine({"--colour", "--nope"}).bad_option, "--colour");
  EXPECT_EQ(ParseCommandLine({"-x"}).tail, "-X") << "a single dash is not an option";
  EXPECT_NE(UsageText().find("--no-mouse"), std::string::npos);
}

}  // namespace
}  // namespace quilto
