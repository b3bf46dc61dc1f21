#include "shell/trap.h"

#include <string>
#include <utility>

#include "console/errors.h"
#include "console/input.h"
#include "console/pointer.h"
#include "console/record_file.h"
#include "shell/settings.h"
#include "shell/state.h"

namespace quilto {
namespace {

std::function<void()>& AddressDefaultsMaker() {
  static std::function<void()> make;
  return make;
}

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
void CloseFileOne() {
  try {
    files.CloseFile(1);
  } catch (const QuiltoError&) {
  }
}

}  // namespace

void SetAddressDefaultsMaker(std::function<void()> make) {
  AddressDefaultsMaker() = std::move(make);
}

void ShowGeneralMessage(Console& con, int code) {
  // An unfinished output file is discarded so that the old file stays whole.
  files.AbandonAll();
  HideMouse(con);
  con.SetScreenMode(kTextMode);
  con.SetTextRows(25);
  con.SetTextWindow(1, 25);
  con.SetColors(app.colors.FrameColor, app.colors.BackColor);
  con.ClearScreen();
  if (const char* message = MessageFor(code)) {
    con.PlaceCursor(12, 31, 0);
    con.WriteText(message, true);
  } else {
    con.PlaceCursor(12, 28, 0);
    con.WriteText("Error" + NumberItem(code) + "occured!", true);
  }
  con.Tone(500, 3);
  std::string click_char, key;
  int row = 0, col = 0, esc_flag = 0;
  WaitKeyOrClick(con, click_char, key, row, col, esc_flag);
}

Resume ErrorTrap(Console& con, int code) {
  const std::string& tag = app.ErrorTag;
  if (code == kFileNotFound && tag == "colors") {
    try {
      WriteDefaultSettings();
    } catch (const QuiltoError& e) {
      // The settings cannot be written: say so once and go on with the colours in memory.
      app.ErrorTag.clear();
      ShowGeneralMessage(con, e.code());
      return Resume::kSkip;
    }
    app.ErrorTag.clear();
    return Resume::kRetry;
  }
  if (code == kIllegalFunctionCall && tag == "screen") {
    app.DisplayKind.clear();
    return Resume::kSkip;
  }
  if (code == kFileNotFound && tag == "address" && AddressDefaultsMaker()) {
    try {
      AddressDefaultsMaker()();
    } catch (const QuiltoError& e) {
      // Retrying would only fail again: report once and leave the address book.
      app.ErrorTag.clear();
      ShowGeneralMessage(con, e.code());
      return Resume::kDesktop;
    }
    return Resume::kRetry;
  }
  if (code == kFileNotFound && tag == "date1") {
    CloseFileOne();
    return Resume::kMonthShow;
  }
  if (code == kFileNotFound && tag == "date2") {
    CloseFileOne();
    return Resume::kScheduleDraw;
  }
  if (code == kFileNotFound && tag == "date3") {
    CloseFileOne();
    return Resume::kPlannerDraw;
  }
  ShowGeneralMessage(con, code);
  return Resume::kDesktop;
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
    case Resume::kDesktop:
      break;
  }
  return Next::kDesktop;
}

}  // namespace quilto
