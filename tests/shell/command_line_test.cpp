#include "shell/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quilto {
namespace {

TEST(CommandLineTest, OptionsAndTheTail) {
  const CommandLine line = ParseCommandLine(
      {"--no-mouse", "my", "--printer=|lpr -P office", "book.x", "--printer-raw", "--window"});
  EXPECT_FALSE(line.mouse);
  EXPECT_TRUE(line.window);
  EXPECT_FALSE(ParseCommandLine({"book"}).window);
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
  const struct {
    std::vector<std::string> args;
    bool help;
    const char* bad;
    const char* tail;
  } cases[] = {
      {{"--help"}, true, "", ""},
      {{"-h"}, true, "", ""},
      {{"--colour", "--nope"}, false, "--colour", ""},
      {{"-x"}, false, "-x", ""},
      {{"-H", "book"}, false, "-H", "BOOK"},
      {{"-"}, false, "-", ""},
      {{"--pictures=dots"}, false, "--pictures=dots", ""},
      {{"--", "-h", "--x"}, false, "", "-H --X"},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.help, c.help) << c.args[0];
    EXPECT_EQ(line.bad_option, c.bad) << c.args[0];
    EXPECT_EQ(line.tail, c.tail) << c.args[0];
  }
  EXPECT_TRUE(ParseCommandLine({"--version"}).version);
  // The folder's name is the next argument, whatever it looks like; without one it is refused.
  EXPECT_EQ(ParseCommandLine({"--folder", "-notes", "book"}).folder, "-notes");
  EXPECT_EQ(ParseCommandLine({"--folder", "-notes", "book"}).tail, "BOOK");
  EXPECT_EQ(ParseCommandLine({"--folder=~/q"}).folder, "~/q");
  EXPECT_EQ(ParseCommandLine({"--folder"}).bad_option, "--folder");
  EXPECT_TRUE(ParseCommandLine({"--where"}).where);
  EXPECT_EQ(ParseCommandLine({"--pictures=blocks"}).pictures, "blocks");
  EXPECT_EQ(ParseCommandLine({"--pictures=braille"}).pictures, "braille");
}

// The program itself, in an empty folder: help and refusals come before any file is made.
TEST(CommandLineTest, HelpAndRefusalsTouchNoFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("quilto_cmdline_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const struct {
    const char* args;
    int status;
    bool usage_on_stdout;
  } cases[] = {
      {"-h", 0, true},
      {"--help", 0, true},
      {"-z", 2, false},
      {"--frobnicate", 2, false},
  };
  for (const auto& c : cases) {
    const std::string command = "cd '" + dir.string() + "' && '" QUILTO_BINARY "' " + c.args +
                                " </dev/null >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << c.args;
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.args;
    std::ifstream out(dir / "out.txt"), err(dir / "err.txt");
    const std::string out_text((std::istreambuf_iterator<char>(out)), {});
    const std::string err_text((std::istreambuf_iterator<char>(err)), {});
    EXPECT_EQ(out_text.find("Usage:") != std::string::npos, c.usage_on_stdout) << c.args;
    EXPECT_EQ(err_text.find("Usage:") != std::string::npos, !c.usage_on_stdout) << c.args;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "out.txt" || name == "err.txt") << c.args << " made " << name;
    }
  }
  fs::remove_all(dir);
}

// Loading the window system's and libical's libraries (and the ICU libraries behind libical)
// cost more than the terminal program's whole start-up: only its helpers load them. The window
// program leaves libical and ICU to quilto-ics: it would hold the pages their loading touches
// for as long as it runs. libnotify (and GLib under it) is opened only when a reminder is shown.
TEST(CommandLineTest, EachProgramLoadsOnlyTheLibrariesItsWorkNeeds) {
  const struct {
    const char* binary;
    std::vector<const char*> never;
  } cases[] = {
      {QUILTO_BINARY, {"libSDL2", "libical", "libicu", "libX11", "libnotify", "libglib"}},
      {QUILTO_WINDOW_BINARY, {"libical", "libicu", "libnotify"}},
  };
  for (const auto& c : cases) {
    const std::string command =
        std::string("LD_TRACE_LOADED_OBJECTS=1 '") + c.binary + "' </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string loaded;
    char buffer[4096];
    while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) loaded.append(buffer, got);
    pclose(pipe);
    ASSERT_NE(loaded.find("libc.so"), std::string::npos) << c.binary << ":\n" << loaded;
    for (const char* library : c.never) {
      EXPECT_EQ(loaded.find(library), std::string::npos) << library << " in\n" << loaded;
    }
  }
}

// The window draws through SDL alone: the program itself needs no X library (SDL brings what
// it uses of them).
TEST(CommandLineTest, TheWindowProgramNeedsNoXLibraryOfItsOwn) {
  FILE* pipe = popen((std::string("readelf -d '") + QUILTO_WINDOW_BINARY + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string needed;
  char buffer[4096];
  while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) needed.append(buffer, got);
  pclose(pipe);
  ASSERT_NE(needed.find("libSDL2"), std::string::npos) << needed;
  EXPECT_EQ(needed.find("libX11"), std::string::npos) << needed;
  EXPECT_EQ(needed.find("libxcb"), std::string::npos) << needed;
}

}  // namespace
}  // namespace quilto
