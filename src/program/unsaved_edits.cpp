#include "program/unsaved_edits.h"

#include <optional>

#include "program/trap.h"

namespace quilto {

bool UnsavedEdits::Save() {
  if (const std::optional<int> failed = FailureCode(save_)) {
    ShowGeneralMessage(prog_, *failed);
    failed_ = true;
    return false;
  }
  pending_ = failed_ = false;
  return true;
}

bool UnsavedEdits::Leave() {
  if (!pending_) return true;
  if (!failed_) return Save();
  if (Save()) return true;
  if (!AskLeaveWithoutSaving(prog_)) return false;
  pending_ = failed_ = false;
  return true;
}

void UnsavedEdits::SaveOnClose() noexcept {
  if (!pending_) return;
  // Nobody is left to tell: a save that fails here keeps the old file whole.
  if (!FailureCode(save_)) pending_ = false;
}

}  // namespace quilto
