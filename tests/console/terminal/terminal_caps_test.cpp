/*
 * Tests how the colour form and the picture glyphs are chosen from terminal details. The fixture
 * compiles its own terminfo entries with tic into a folder per process and points TERMINFO there
 * before each test, then restores or unsets the old value and deletes the folder. The colour cases
 * pass ReadTerminfoColors's result for each TERM to ChooseColorMode together with a COLORTERM
 * value, while the glyph cases need no database.
 */
#include "console/terminal/terminal_caps.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quilto::terminal {
namespace {

// A terminfo database of our own, compiled with tic, so the answers do not depend on which
// entries the machine has.
class TerminfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("quilto_terminfo_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    const auto source = dir_ / "entries.src";
    // qt-rgb and qt-tc match qt-256 except for the RGB or Tc flag, so they show that either flag
    // alone is enough for true colour.
    std::ofstream(source) << "qt-mono|no colours,\n\tcols#80, lines#24,\n"
                             "qt-8|eight colours,\n\tcolors#8, pairs#64,\n"
                             "qt-256|palette of 256,\n\tcolors#256, pairs#32767,\n"
                             "qt-rgb|direct colour,\n\tcolors#256, pairs#32767, RGB,\n"
                             "qt-tc|true colour the tmux way,\n\tcolors#256, pairs#32767, Tc,\n";
    // The -x switch makes tic keep the user-defined RGB and Tc flags; stderr is merged into
    // stdout.
    const std::string command =
        "tic -x -o '" + (dir_ / "db").string() + "' '" + source.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const char* old = std::getenv("TERMINFO");
    if (old != nullptr) saved_ = old;
    // had_ tells an unset TERMINFO apart from an empty one, so TearDown unsets it rather than
    // setting it empty.
    had_ = old != nullptr;
    setenv("TERMINFO", (dir_ / "db").c_str(), 1);
  }
  void TearDown() override {
    if (had_) {
      setenv("TERMINFO", saved_.c_str(), 1);
    } else {
      unsetenv("TERMINFO");
    }
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;
  std::string saved_;
  bool had_ = false;
};

TEST_F(TerminfoTest, ColourFormFollowsTheEntryAndColorterm) {
  const struct {
    const char* term;
    const char* colorterm;
    ColorMode mode;
  } cases[] = {
      {"qt-mono", nullptr, ColorMode::kAnsi16},
      {"qt-8", nullptr, ColorMode::kAnsi16},
      {"qt-256", nullptr, ColorMode::kAnsi256},
      {"qt-256", "", ColorMode::kAnsi256},
      {"qt-rgb", nullptr, ColorMode::kTrueColor},
      {"qt-tc", nullptr, ColorMode::kTrueColor},
      {"qt-8", "truecolor", ColorMode::kTrueColor},
      {"qt-256", "24bit", ColorMode::kTrueColor},
      {"qt-no-such-entry", nullptr, ColorMode::kAnsi16},
      {"", nullptr, ColorMode::kAnsi16},
      {nullptr, nullptr, ColorMode::kAnsi16},
  };
  // A COLORTERM of truecolor or 24bit lifts even qt-8 to true colour, an empty one counts as none,
  // and an unknown, empty or null TERM falls back to 16 colours.
  for (const auto& c : cases) {
    const char* name = c.term != nullptr ? c.term : "(none)";
    EXPECT_EQ(ChooseColorMode(c.colorterm, ReadTerminfoColors(c.term)), c.mode) << name;
  }
  EXPECT_EQ(ReadTerminfoColors("qt-256").colors, 256);
  EXPECT_FALSE(ReadTerminfoColors("qt-no-such-entry").found);
}

TEST(PictureGlyphsTest, AskedFormWinsElseTheLinuxConsoleGetsBlocks) {
  const struct {
    const char* asked;
    const char* term;
    PictureGlyphs glyphs;
  } cases[] = {
      {"", "xterm-256color", PictureGlyphs::kBraille},
      {"", "linux", PictureGlyphs::kHalfBlocks},
      {"", "linux-16color", PictureGlyphs::kHalfBlocks},
      {"", nullptr, PictureGlyphs::kBraille},
      {"braille", "linux", PictureGlyphs::kBraille},
      {"blocks", "xterm", PictureGlyphs::kHalfBlocks},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChoosePictureGlyphs(c.asked, c.term), c.glyphs)
        << c.asked << "/" << (c.term != nullptr ? c.term : "(none)");
  }
}

}  // namespace
}  // namespace quilto::terminal
