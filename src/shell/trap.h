#pragma once
// The one error trap. It decides by error code and ErrorTag what a failure means: repair and
// retry, skip the failed step, continue at a fixed step of a view, or show the one-line
// general message (beep, wait for a key or click) and continue at the desktop.
//
// Callers catch QuiltoError where their step can resume, ask ErrorTrap what to do, and do it:
//
//   try { ReadNotes(); }
//   catch (const QuiltoError& e) {
//     switch (ErrorTrap(con, e.code())) {
//       case Resume::kMonthShow: ...continue at Show...
//       default: return Next::kDesktop;   // the message was shown already
//     }
//   }
#include <functional>

#include "console/console.h"
#include "shell/next.h"

namespace quilto {

enum class Resume {
  kRetry,         // the failed operation may be performed again (after a repair)
  kSkip,          // go on with the step after the failed one
  kMonthShow,     // continue at the month view's Show
  kScheduleDraw,  // continue at the weekly schedule's drawing step
  kPlannerDraw,   // continue at the daily planner's drawing step
  kDesktop,       // the general message has been shown; continue at PrepareDesktop
};

Resume ErrorTrap(Console& con, int code);

// The general message alone (rule 7): used by ErrorTrap and by the dispatch for failures that
// escape a view.
void ShowGeneralMessage(Console& con, int code);

// The address book registers how it makes its default files (tag "address", code 53).
void SetAddressDefaultsMaker(std::function<void()> make);

// Where a trap resumption that names another view's step leads, for views that meet it.
Next NextFor(Resume resume);

}  // namespace quilto
