#include "program/trap.h"

#include <new>
#include <stdexcept>
#include <string>

#include "base/errors.h"
#include "base/record_file.h"
#include "console/input.h"
#include "console/pointer.h"
#include "program/settings.h"

namespace quilto {
namespace {

// The worded messages; every other code is shown by number.
const char* MessageFor(int code) {
  switch (code) {
    case kOutOfMemory:
    case kOutOfStringSpace:
      return "Out of Memory!";
    case kDeviceFault:
    case kDeviceIoError:
      return "Device fault!";
    case kFileNotFound:
      return "File not found!";
    case kDiskFull:
      return "Disk full!";
    case kPermissionDenied:
      return "Permission denied!";
    case kDiskNotReady:
    case kDiskMediaError:
      return "Disk error!";
    case kPathFileAccessError:
      return "Path/file access error!";
    default:
      return nullptr;
  }
}

// Closing file 1 after a missing file: it was never opened, so there is nothing to close,
// and a close that fails must not start a second trap.
void CloseFileOne(Program& prog) {
  try {
    prog.files.CloseFile(1);
  } catch (const QuiltoError&) {
  }
}

}  // namespace

void ShowGeneralMessage(Program& prog, int code) {
  Console& con = prog.con();
  // An unfinished output file is discarded so that the old file stays whole.
  prog.files.AbandonAll();
  HideMouse(con);
  con.SetScreenMode(kTextMode);
  con.SetTextRows(25);
  con.SetTextWindow(1, 25);
  con.SetColors(prog.colors.FrameColor, prog.colors.BackColor);
  con.ClearScreen();
  if (const char* message = MessageFor(code)) {
    con.PlaceCursor(12, 31, 0);
    con.WriteText(message, true);
  } else {
    con.PlaceCursor(12, 28, 0);
    con.WriteText("Error" + NumberItem(code) + "occured!", true);
  }
  con.Tone(500, 3);
  WaitKeyOrClick(con);
}

Resume ErrorTrap(Program& prog, int code) {
  const TrapTag tag = prog.ErrorTag;
  if (code == kFileNotFound && tag == TrapTag::kColors) {
    if (const std::optional<int> failed = FailureCode([&] { WriteDefaultSettings(prog); })) {
      // The settings cannot be written: say so once and go on with the colours in memory.
      prog.ErrorTag = TrapTag::kNone;
      ShowGeneralMessage(prog, *failed);
      return Resume::kSkip;
    }
    prog.ErrorTag = TrapTag::kNone;
    return Resume::kRetry;
  }
  if (code == kIllegalFunctionCall && tag == TrapTag::kScreen) {
    prog.DisplayKind.clear();
    return Resume::kSkip;
  }
  if (code == kFileNotFound && tag == TrapTag::kAddress) return Resume::kRepairAddressFiles;
  if (code == kFileNotFound && tag == TrapTag::kDate1) {
    CloseFileOne(prog);
    return Resume::kMonthShow;
  }
  if (code == kFileNotFound && tag == TrapTag::kDate2) {
    CloseFileOne(prog);
    return Resume::kScheduleDraw;
  }
  if (code == kFileNotFound && tag == TrapTag::kDate3) {
    CloseFileOne(prog);
    return Resume::kPlannerDraw;
  }
  ShowGeneralMessage(prog, code);
  return Resume::kDesktop;
}

bool AskLeaveWithoutSaving(Program& prog) {
  Console& con = prog.con();
  HideMouse(con);
  // The failed save's message screen is still up: the question takes the message's row.
  con.PlaceCursor(12, 1, 0);
  con.WriteText(std::string(80, ' '));
  con.PlaceCursor(12, 20, 0);
  con.WriteText("Not saved! Leave without saving (Y/N)?");
  const KeyOrClick answer = WaitKeyOrClick(con);
  return answer.key.size() == 1 && (answer.key[0] == 'Y' || answer.key[0] == 'y');
}

std::optional<int> FailureCode(const std::function<void()>& op) {
  try {
    op();
  } catch (const QuiltoError& e) {
    return e.code();
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  } catch (const std::length_error&) {
    return kOutOfStringSpace;
  }
  return std::nullopt;
}

std::optional<Resume> RetryUnderTrap(Program& prog, const std::function<void()>& step,
                                     const std::function<void()>& repair) {
  for (;;) {
    const std::optional<int> failed = FailureCode(step);
    if (!failed) return std::nullopt;
    Resume resume = ErrorTrap(prog, *failed);
    if (resume == Resume::kRepairAddressFiles) {
      if (!repair) {
        ShowGeneralMessage(prog, *failed);
        return Resume::kDesktop;
      }
      if (const std::optional<int> repair_failed = FailureCode(repair)) {
        // Retrying would only fail again: report once and leave.
        prog.ErrorTag = TrapTag::kNone;
        ShowGeneralMessage(prog, *repair_failed);
        return Resume::kDesktop;
      }
      resume = Resume::kRetry;
    }
    if (resume != Resume::kRetry) return resume;
  }
}

Next NextFor(Resume resume) {
  switch (resume) {
    case Resume::kMonthShow:
      return Next::kMonthShow;
    case Resume::kScheduleDraw:
      return Next::kScheduleDraw;
    case Resume::kPlannerDraw:
      return Next::kPlannerDraw;
    case Resume::kRetry:
    case Resume::kSkip:
    case Resume::kRepairAddressFiles:
    case Resume::kDesktop:
      break;
  }
  return Next::kDesktop;
}

}  // namespace quilto
