#pragma once
// Where the program goes when a view ends. Views return one of these instead of calling the
// next view, so a long session never grows the stack.
namespace quilto {

enum class Next {
  kDesktop,       // PrepareDesktop
  kMonth,         // the month view's Start
  kMonthShow,     // the month view's Show (notes as they are)
  kYear,          // the year view's Enter
  kPlanner,       // the daily planner from its start
  kPlannerDraw,   // the daily planner's drawing step, without a file
  kSchedule,      // the weekly schedule from its start
  kScheduleDraw,  // the weekly schedule's drawing step, without a file
  kAddress,       // the address book sequence
  kHelp,          // the help sequence
  kQuit,
};

}  // namespace quilto
