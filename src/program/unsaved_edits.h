#pragma once
// What every view that edits does with what the user typed, in one place: it is saved through
// the atomic writer; a save that fails is reported with the general message and the text stays on
// screen; anything that leaves the text behind (another month, another view, a failure that ends
// the view) saves once more and, when that fails too, asks "Not saved! Leave without saving
// (Y/N)?"; the display going away saves without asking, also after an earlier failed save.
//
// Invariant: pending() is true from Typing() until a save succeeds or the user gives the text up.
#include <functional>

#include "program/program.h"

namespace quilto {

class UnsavedEdits {
 public:
  // `save` writes the view's text to its file (throwing QuiltoError when it cannot).
  UnsavedEdits(Program& prog, std::function<void()> save) : prog_(prog), save_(std::move(save)) {}

  // The text on screen may differ from the file from now on.
  void Typing() { pending_ = true; }
  bool pending() const { return pending_; }
  // Saves now; false when it failed (reported: the view shows the text again).
  bool Save();
  // The text is about to be left behind: true to go on (it is saved, there was nothing to save,
  // or the user gave it up after one more failed save), false to stay with it. Before a save has
  // failed this is a save like any other, and its failure keeps the view without a question.
  bool Leave();
  // The display went away: saves what is pending, never asks and never throws.
  void SaveOnClose() noexcept;

 private:
  Program& prog_;
  std::function<void()> save_;
  bool pending_ = false;
  bool failed_ = false;  // the last save failed
};

}  // namespace quilto
