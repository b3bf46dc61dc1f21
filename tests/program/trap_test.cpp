/*
 * Tests the error trap, which turns a failure code and prog.ErrorTag into a Resume: its special
 * cases, writing default settings when the file is missing, emptying DisplayKind, closing file 1,
 * and the general message screen with its tone and key wait. It also covers RetryUnderTrap's
 * repair-and-retry loop, FailureCode's mapping of exceptions to codes, and NextFor. A key is
 * queued before any path that shows the general message, Tones() counts the beeps, and Exhausted()
 * shows the queued key was consumed.
 */
#include "program/trap.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/errors.h"
#include "console/script/scripted_backend.h"
#include "program/settings.h"
#include "support/program_fixture.h"
#include "support/screen_dump.h"

namespace quilto::test {
namespace {

// Adds nothing to ProgramTest; it gives these tests their own suite name.
class TrapTest : public ProgramTest {};

// Row 12 from column `col`, as text, for `len` characters.
std::string Row12(const Console& con, int col, int len) {
  // The general message is written on row 12, so the tests read it there.
  return RowBytes(con.Screen(), 12, col, len);
}

TEST_F(TrapTest, RulesByCodeAndTag) {
  const struct {
    int code;
    TrapTag tag;
    Resume resume;
    TrapTag tag_after;
  } cases[] = {
      {53, TrapTag::kColors, Resume::kRetry, TrapTag::kNone},
      {5, TrapTag::kScreen, Resume::kSkip, TrapTag::kScreen},
      {53, TrapTag::kAddress, Resume::kRepairAddressFiles,
       TrapTag::kAddress},  // the address book repairs
      {53, TrapTag::kDate1, Resume::kMonthShow, TrapTag::kDate1},
      {53, TrapTag::kDate2, Resume::kScheduleDraw, TrapTag::kDate2},
      {53, TrapTag::kDate3, Resume::kPlannerDraw, TrapTag::kDate3},
      // Everything else is the general message, which leaves the tag alone.
      {5, TrapTag::kColors, Resume::kDesktop, TrapTag::kColors},
      {53, TrapTag::kScreen, Resume::kDesktop, TrapTag::kScreen},
      {53, TrapTag::kNone, Resume::kDesktop, TrapTag::kNone},
      {62, TrapTag::kDate1, Resume::kDesktop, TrapTag::kDate1},
      {5, TrapTag::kDate3, Resume::kDesktop, TrapTag::kDate3},
      {61, TrapTag::kColors, Resume::kDesktop, TrapTag::kColors},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + TrapTagName(c.tag));
    prog.ErrorTag = c.tag;
    // DisplayKind is set again on each pass because the kScreen rule empties it.
    prog.DisplayKind = "V";
    const std::size_t tones = backend_.Tones().size();
    // Only the general message beeps and waits for a key, so only those cases queue one and expect
    // one more tone.
    const bool message = c.resume == Resume::kDesktop;
    if (message) backend_.Key("x");  // for the general message's wait
    EXPECT_EQ(ErrorTrap(prog, c.code), c.resume);
    EXPECT_EQ(prog.ErrorTag, c.tag_after);
    EXPECT_EQ(backend_.Tones().size(), tones + (message ? 1 : 0));
    // After each case the queue must be empty: the message took its key, and no other rule read
    // one.
    EXPECT_TRUE(backend_.Exhausted());
  }
}

TEST_F(TrapTest, MissingSettingsFileIsWrittenWithDefaultsAndTheTagCleared) {
  prog.ErrorTag = TrapTag::kColors;
  // The missing file under the colours tag is repaired by writing the defaults, so the step is
  // retried without a message or tone.
  EXPECT_EQ(ErrorTrap(prog, kFileNotFound), Resume::kRetry);
  EXPECT_EQ(prog.ErrorTag, TrapTag::kNone);
  EXPECT_EQ(ReadFileBytes(kSettingsFileName), DefaultSettingsBytes());
  EXPECT_TRUE(backend_.Tones().empty());
}

TEST_F(TrapTest, RefusedScreenEmptiesDisplayKind) {
  prog.ErrorTag = TrapTag::kScreen;
  prog.DisplayKind = "V";
  EXPECT_EQ(ErrorTrap(prog, kIllegalFunctionCall), Resume::kSkip);
  EXPECT_EQ(prog.DisplayKind, "");
}

TEST_F(TrapTest, MissingViewFilesCloseFileOne) {
  WriteFileBytes("notes.cal", "x\r\n");
  for (TrapTag tag : {TrapTag::kDate1, TrapTag::kDate2, TrapTag::kDate3}) {
    SCOPED_TRACE(TrapTagName(tag));
    prog.files.OpenInput("notes.cal", 1);
    prog.ErrorTag = tag;
    ErrorTrap(prog, kFileNotFound);
    // Opening file 1 again throws if it is still open, so no throw shows the trap closed it.
    EXPECT_NO_THROW(prog.files.OpenInput("notes.cal", 1)) << "file 1 was left open";
    prog.files.CloseFile(1);
  }
}

TEST_F(TrapTest, GeneralMessages) {
  const struct {
    int code;
    int col;
    const char* text;
  } cases[] = {
      {7, 31, "Out of Memory!"},      {14, 31, "Out of Memory!"},
      {25, 31, "Device fault!"},      {57, 31, "Device fault!"},
      {53, 31, "File not found!"},    {61, 31, "Disk full!"},
      {70, 31, "Permission denied!"}, {71, 31, "Disk error!"},
      {72, 31, "Disk error!"},        {75, 31, "Path/file access error!"},
      {62, 28, "Error 62 occured!"},  {24, 28, "Error 24 occured!"},
      {27, 28, "Error 27 occured!"},  {5, 28, "Error 5 occured!"},
      {76, 28, "Error 76 occured!"},
  };
  // These two colours are the message's foreground and background, checked on row 12 and on cell
  // (1,1).
  prog.colors.FrameColor = 14;
  prog.colors.BackColor = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Starting in a graphics mode checks that the message switches back to 25-row text mode.
    con_.SetScreenMode(kGraphics640x480);
    backend_.Key("x");
    ShowGeneralMessage(prog, c.code);
    const ScreenModel& screen = con_.Screen();
    EXPECT_EQ(screen.mode, kTextMode);
    EXPECT_EQ(screen.rows, 25);
    const std::string text = c.text;
    // Named messages start at column 31 and the "Error N" form at 28; every column before the text
    // must be blank.
    EXPECT_EQ(Row12(con_, c.col, static_cast<int>(text.size())), text);
    EXPECT_EQ(Row12(con_, 1, c.col - 1), std::string(c.col - 1, ' '));
    EXPECT_EQ(RowText(screen, 11), std::string(80, ' '));
    EXPECT_EQ(screen.At(12, c.col).fg, 14);
    EXPECT_EQ(screen.At(12, c.col).bg, 1);
    EXPECT_EQ(screen.At(1, 1).bg, 1);
    EXPECT_FALSE(screen.cursor_shown);
    ASSERT_FALSE(backend_.Tones().empty());
    EXPECT_EQ(backend_.Tones().back(), std::make_pair(500, 3));
    EXPECT_TRUE(backend_.Exhausted()) << "the message waits for a key";
  }
}

TEST_F(TrapTest, GeneralMessageKeepsTheOldFileWholeAndClosesEverything) {
  WriteFileBytes("book.cal", "old contents\r\n");
  prog.files.OpenOutput("book.cal", 3);
  // The write goes to the file opened as output on 3, while book.cal on disk still holds its old
  // contents.
  prog.files.WriteItem(3, std::string("half written"), Separator::kLineEnd);
  backend_.Key("x");
  ShowGeneralMessage(prog, kDiskFull);
  // The half-written output does not replace book.cal, and file 3 is closed so it can be opened
  // again.
  EXPECT_EQ(ReadFileBytes("book.cal"), "old contents\r\n");
  EXPECT_NO_THROW(prog.files.OpenOutput("other.cal", 3)) << "file 3 is still open";
}

TEST_F(TrapTest, FailureWhileWritingDefaultSettingsIsReportedOnceAndDoesNotRetry) {
  // Holding file 2 open makes writing the defaults fail inside the trap.
  prog.files.OpenOutput("held.cal", 2);  // the trap writes the defaults as file 2
  prog.ErrorTag = TrapTag::kColors;
  backend_.Key("x");
  // That failure is shown once as "Error 55 occured!" and gives kSkip instead of kRetry, so the
  // trap does not loop on the missing file.
  EXPECT_EQ(ErrorTrap(prog, kFileNotFound), Resume::kSkip);
  EXPECT_EQ(prog.ErrorTag, TrapTag::kNone);
  EXPECT_EQ(backend_.Tones().size(), 1u);
  EXPECT_EQ(Row12(con_, 28, 17), "Error 55 occured!");
  EXPECT_FALSE(FileExists(kSettingsFileName));
}

TEST_F(TrapTest, RetryUnderTrapRepairsAndRetriesUntilTheStepSucceeds) {
  prog.ErrorTag = TrapTag::kAddress;
  int attempts = 0, repairs = 0;
  // The step throws a missing file once under the address tag; the repair runs, the step is tried
  // again and succeeds, and nullopt means it completed with no message.
  const auto resume = RetryUnderTrap(
      prog,
      [&] {
        if (++attempts == 1) throw QuiltoError(kFileNotFound);
      },
      [&] { ++repairs; });
  EXPECT_FALSE(resume.has_value());
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(repairs, 1);
  EXPECT_TRUE(backend_.Tones().empty());
}

TEST_F(TrapTest, FailureWhileRepairingAddressFilesIsReportedOnceAndLeavesTheBook) {
  prog.ErrorTag = TrapTag::kAddress;
  backend_.Key("x");
  int attempts = 0;
  // The repair itself fails with a full disk; that failure is shown, the step is not tried again,
  // and the tag is cleared.
  const auto resume = RetryUnderTrap(
      prog,
      [&] {
        ++attempts;
        throw QuiltoError(kFileNotFound);
      },
      [] { throw QuiltoError(kDiskFull); });
  EXPECT_EQ(resume, Resume::kDesktop);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(backend_.Tones().size(), 1u);
  EXPECT_EQ(Row12(con_, 31, 10), "Disk full!");
  EXPECT_EQ(prog.ErrorTag, TrapTag::kNone);
}

TEST_F(TrapTest, WithoutARepairAMissingAddressFileIsAGeneralMessage) {
  prog.ErrorTag = TrapTag::kAddress;
  backend_.Key("x");
  // With no repair given, the missing address file falls through to the general message.
  EXPECT_EQ(RetryUnderTrap(prog, [] { throw QuiltoError(kFileNotFound); }), Resume::kDesktop);
  EXPECT_EQ(Row12(con_, 31, 15), "File not found!");
}

TEST_F(TrapTest, RunningOutOfMemoryReachesTheTrapAsItsCode) {
  const struct {
    std::function<void()> fail;
    int code;
  } cases[] = {
      {[] { throw std::bad_alloc(); }, kOutOfMemory},
      {[] { throw std::length_error("string too long"); }, kOutOfStringSpace},
      {[] { throw QuiltoError(kDiskFull); }, kDiskFull},
  };
  // A bad_alloc becomes kOutOfMemory, a length_error becomes kOutOfStringSpace, and a QuiltoError
  // keeps its own code; a step that does not throw gives nullopt.
  for (const auto& c : cases) EXPECT_EQ(FailureCode(c.fail), c.code);
  EXPECT_EQ(FailureCode([] {}), std::nullopt);
  backend_.Key("x");
  // A bad_alloc from the step reaches the trap as kOutOfMemory and shows "Out of Memory!".
  EXPECT_EQ(RetryUnderTrap(prog, [] { throw std::bad_alloc(); }), Resume::kDesktop);
  EXPECT_EQ(Row12(con_, 31, 14), "Out of Memory!");
}

TEST(NextForTest, ResumptionsThatNameAViewStepLeadThere) {
  // Only the three view resumptions lead to their own steps; kRetry, kSkip and kDesktop all lead
  // to the desktop.
  EXPECT_EQ(NextFor(Resume::kMonthShow), Next::kMonthShow);
  EXPECT_EQ(NextFor(Resume::kScheduleDraw), Next::kScheduleDraw);
  EXPECT_EQ(NextFor(Resume::kPlannerDraw), Next::kPlannerDraw);
  EXPECT_EQ(NextFor(Resume::kDesktop), Next::kDesktop);
  EXPECT_EQ(NextFor(Resume::kRetry), Next::kDesktop);
  EXPECT_EQ(NextFor(Resume::kSkip), Next::kDesktop);
}

}  // namespace
}  // namespace quilto::test
