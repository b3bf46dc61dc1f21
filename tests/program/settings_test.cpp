/*
 * Tests the settings file: the default file's exact bytes, save-and-read round trips of every
 * colour and all eighteen planner hours, and a reader that takes its 40 items in order however
 * lines split them. It also covers LF and byte-order-mark variants, the two failure codes, and the
 * hour labels built from the hours. Each test works on the ProgramTest fixture's prog and reads or
 * writes kSettingsFileName directly through the support helpers.
 */
#include "program/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "support/program_fixture.h"

namespace quilto::test {
namespace {

using SettingsTest = ProgramTest;

TEST_F(SettingsTest, DefaultSettingsFileIsTheExact491Bytes) {
  WriteDefaultSettings(prog);
  const std::string bytes = ReadFileBytes(kSettingsFileName);
  EXPECT_EQ(bytes.size(), 491u);
  EXPECT_EQ(bytes, DefaultSettingsBytes());
}

TEST_F(SettingsTest, DefaultFileTakesColoursInForceButAlwaysTheDefaultHours) {
  prog.colors.FrameColor = 3;
  prog.PlannerHours[1] = 7;
  WriteDefaultSettings(prog);
  // ResetState between writing and reading makes sure the checked values come from the file, not
  // from fields left in prog.
  prog.ResetState();
  ReadSettings(prog);
  EXPECT_EQ(prog.colors.FrameColor, 3);
  EXPECT_EQ(prog.PlannerHours[1], 8);
}

TEST_F(SettingsTest, SavedSettingsReadBackIntoEveryField) {
  ColorScheme& c = prog.colors;
  // Sixteen values, one for each field compared below, include 0 and -7, so zero and negative
  // numbers also go through the number format.
  c = {1, 2, 3, 4, 5, 6, 0, 8, 9, 10, 11, 12, 13, 14, 15, -7};
  // Hour 1 is 7 - 20 = -13 and hour 17 is 119 - 20 = 99; hour 18 is then set to 100 so a
  // three-digit value is saved as well.
  for (int hour = 1; hour <= 18; ++hour) prog.PlannerHours[hour] = hour * 7 - 20;
  prog.PlannerHours[18] = 100;
  const ColorScheme saved = c;
  const auto hours = prog.PlannerHours;
  SaveSettings(prog);

  prog.ResetState();
  ReadSettings(prog);
  EXPECT_EQ(prog.colors.FrameColor, saved.FrameColor);
  EXPECT_EQ(prog.colors.TextColor, saved.TextColor);
  EXPECT_EQ(prog.colors.BackColor, saved.BackColor);
  EXPECT_EQ(prog.colors.MarkColor, saved.MarkColor);
  EXPECT_EQ(prog.colors.MarkBackColor, saved.MarkBackColor);
  EXPECT_EQ(prog.colors.ViewerColor, saved.ViewerColor);
  EXPECT_EQ(prog.colors.ViewerBackColor, saved.ViewerBackColor);
  EXPECT_EQ(prog.colors.SchemeNumber, saved.SchemeNumber);
  EXPECT_EQ(prog.colors.HotKeyColor, saved.HotKeyColor);
  EXPECT_EQ(prog.colors.MenuColor, saved.MenuColor);
  EXPECT_EQ(prog.colors.ClockColor, saved.ClockColor);
  EXPECT_EQ(prog.colors.LogoColor, saved.LogoColor);
  EXPECT_EQ(prog.colors.SecondsColor, saved.SecondsColor);
  EXPECT_EQ(prog.colors.InfoColor, saved.InfoColor);
  EXPECT_EQ(prog.colors.AddressRuleColor, saved.AddressRuleColor);
  EXPECT_EQ(prog.colors.AddressLabelColor, saved.AddressLabelColor);
  // The streamed hour names the failing index, since the loop hides which hour differed.
  for (int hour = 1; hour <= 18; ++hour) EXPECT_EQ(prog.PlannerHours[hour], hours[hour]) << hour;
}

TEST_F(SettingsTest, SaveWritesTheLineLayoutWithZerosInTheIgnoredPlaces) {
  prog.colors.SchemeNumber = 5;
  prog.colors.LogoColor = 2;
  SaveSettings(prog);
  // The searched strings hold numbers in zones of equal width, each with a leading space before
  // the digits, and each line ends with a space before CR LF.
  const std::string bytes = ReadFileBytes(kSettingsFileName);
  // Line 2 ends with LogoColor; line 4 is SchemeNumber and four zeros.
  EXPECT_NE(bytes.find(" 0             7             11            14            2 \r\n"),
            std::string::npos);
  EXPECT_NE(bytes.find("\r\n 5             0             0             0             0 \r\n"),
            std::string::npos);
}

TEST_F(SettingsTest, ItemsAreReadInOrderWhateverTheLinesAndIgnoredPlacesHold) {
  // The same 40 items as the default file, one to three a line, with junk in the six places
  // that are skipped.
  std::string text;
  // The first 16 items are colours, indices 16 to 21 (99 down to 94) are the skipped places, and
  // the last 18 are the hours, so hour 1 is the 23rd item (8) and hour 18 the 40th (23).
  const int values[40] = {14, 15, 1,  15, 4,  0,  7,  11, 14, 11, 11, 15, 7,  14,
                          11, 6,  99, 98, 97, 96, 95, 94, 8,  9,  9,  10, 10, 11,
                          11, 12, 12, 1,  1,  2,  2,  3,  3,  4,  4,  23};
  for (int i = 0; i < 40; ++i) {
    text += std::to_string(values[i]);
    // Every third item ends its line, so the 40th item gets a comma and the file ends with "23,"
    // before the final line end.
    text += (i % 3 == 2) ? "\r\n" : ",";
  }
  text += "\r\n";
  WriteFileBytes(kSettingsFileName, text);
  ReadSettings(prog);
  EXPECT_EQ(prog.colors.FrameColor, 14);
  EXPECT_EQ(prog.colors.LogoColor, 11);
  EXPECT_EQ(prog.colors.ClockColor, 11);
  EXPECT_EQ(prog.colors.SchemeNumber, 6);
  EXPECT_EQ(prog.PlannerHours[1], 8);
  EXPECT_EQ(prog.PlannerHours[17], 4);
  EXPECT_EQ(prog.PlannerHours[18], 23);
}

// Files from other editors: LF line ends and a UTF-8 byte-order mark read like the program's own
// file, and the next save writes CR LF without the mark.
TEST_F(SettingsTest, UnixLineEndsAndAByteOrderMarkReadLikeCrLf) {
  prog.colors.FrameColor = 3;
  prog.colors.LogoColor = 2;
  prog.PlannerHours[4] = 13;
  SaveSettings(prog);
  const std::string own = ReadFileBytes(kSettingsFileName);
  std::string unix_ends;
  // Dropping every CR turns each CR LF into a lone LF.
  for (char c : own) {
    if (c != '\r') unix_ends += c;
  }
  const std::string bom = "\xEF\xBB\xBF";
  // Each variant is read, checked and saved again, and the save must equal the program's own
  // bytes, so neither the LF ends nor the mark survive a read-and-save.
  for (const std::string& variant : {unix_ends, bom + own, bom + unix_ends}) {
    WriteFileBytes(kSettingsFileName, variant);
    prog.ResetState();
    ReadSettings(prog);
    EXPECT_EQ(prog.colors.FrameColor, 3);
    EXPECT_EQ(prog.colors.LogoColor, 2);
    EXPECT_EQ(prog.PlannerHours[4], 13);
    SaveSettings(prog);
    EXPECT_EQ(ReadFileBytes(kSettingsFileName), own);
  }
}

TEST_F(SettingsTest, AFileThatEndsEarlyFailsWithInputPastEnd) {
  // Three items and a line end, far short of the 40 the reader takes.
  WriteFileBytes(kSettingsFileName, " 3 4 5\r\n");
  try {
    ReadSettings(prog);
    FAIL() << "a short file must not read as complete";
  } catch (const QuiltoError& e) {
    EXPECT_EQ(e.code(), kInputPastEnd);
  }
}

TEST_F(SettingsTest, MissingFileFailsWithFileNotFound) {
  // No file is written first; the fixture starts without a settings file.
  try {
    ReadSettings(prog);
    FAIL() << "no settings file exists";
  } catch (const QuiltoError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

TEST_F(SettingsTest, HourLabels) {
  const struct {
    int hour;
    const char* label;
  } cases[] = {{8, " 8:00"},  {0, " 0:00"},    {9, " 9:00"},  {10, "10:00"},
               {13, "13:00"}, {100, "100:00"}, {-3, " -3:00"}};
  for (const auto& c : cases) {
    prog.PlannerHours[4] = c.hour;
    BuildPlannerHourLabels(prog);
    EXPECT_EQ(prog.PlannerHourLabels[4], c.label) << c.hour;
  }
  // Hour 18 is untouched by the loop, so its label comes from the fixture's starting hours.
  EXPECT_EQ(prog.PlannerHourLabels[18], " 5:00");
}

}  // namespace
}  // namespace quilto::test
