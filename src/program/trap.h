#pragma once
// The one error trap. It decides by error code and ErrorTag what a failure means: repair and
// retry, skip the failed step, continue at a fixed step of a view, ask the caller to repair
// its own files, or show the one-line general message (beep, wait for a key or click) and
// continue at the desktop.
//
// Risky steps run under RetryUnderTrap, which turns every failure (QuiltoError, running out of
// memory, a string grown past its limit) into its error code, asks the trap and repeats the
// step while the trap repaired:
//
//   if (auto resume = RetryUnderTrap(prog, [&] { ReadNotes(); }))
//     return *resume == Resume::kMonthShow ? Show() : Leave(NextFor(*resume));
#include <functional>
#include <optional>

#include "program/next.h"
#include "program/program.h"

namespace quilto {

enum class Resume {
  kRetry,               // the failed operation may be performed again (after a repair)
  kSkip,                // go on with the step after the failed one
  kMonthShow,           // continue at the month view's Show
  kScheduleDraw,        // continue at the weekly schedule's drawing step
  kPlannerDraw,         // continue at the daily planner's drawing step
  kRepairAddressFiles,  // an address book file is missing: make the defaults, then retry
  kDesktop,             // the general message has been shown; continue at PrepareDesktop
};

Resume ErrorTrap(Program& prog, int code);

// The general message alone: used by ErrorTrap and by the dispatch for failures that escape a
// view.
void ShowGeneralMessage(Program& prog, int code);

// After a save failed again on leaving a view (its general message still up): asks on the
// message row whether to leave without saving; true only for Y.
bool AskLeaveWithoutSaving(Program& prog);

// Runs `op` and returns nothing, or the error code of its failure: a QuiltoError's own code,
// "Out of Memory!" for std::bad_alloc and the string-space code for std::length_error.
std::optional<int> FailureCode(const std::function<void()>& op);

// Performs a risky step under the trap: repeats it while the trap says retry. When the trap
// asks for the address files to be repaired, `repair` does it (a failing repair is reported
// once and ends at the desktop). Returns nothing when the step finally succeeded, else how the
// trap wants the program to go on.
std::optional<Resume> RetryUnderTrap(Program& prog, const std::function<void()>& step,
                                     const std::function<void()>& repair = {});

// Where a trap resumption that names another view's step leads, for views that meet it.
Next NextFor(Resume resume);

}  // namespace quilto
