// Every view that edits keeps what was typed through a failed save: a hang-up saves it once there
// is room again, and a printer failure after a failed save asks before the text is given up.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <string>

#include "address/address_book.h"
#include "calendar/calendar_math.h"
#include "calendar/month_view.h"
#include "calendar/planner.h"
#include "calendar/schedule.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "console/script/scripted_backend.h"
#include "program/settings.h"
#include "store/address_book.h"
#include "support/program_fixture.h"
#include "support/run.h"
#include "support/screen_dump.h"

namespace quilto {
namespace {

using test::ReadFileBytes;

struct EditingView {
  const char* name;
  const char* file;
  std::function<Next(Program&)> run;
  // Keys that type "Hi" and end the editing, so that the view saves.
  std::function<void(ScriptedBackend&)> type;
};

const EditingView kViews[] = {
    {"month", "DEC26.cal", [](Program& p) { return MonthView(p, Next::kMonth); },
     [](ScriptedBackend& b) { b.Enter().Keys("Hi").Esc(); }},
    {"planner", "SUN1213.cal", [](Program& p) { return DailyPlanner(p); },
     [](ScriptedBackend& b) { b.Enter().Keys("Hi").Esc(); }},
    {"schedule", "week.cal", [](Program& p) { return WeeklySchedule(p); },
     [](ScriptedBackend& b) { b.Enter().Keys("Hi").Esc(); }},
    {"address book", "ADDRESS.CAL", [](Program& p) { return AddressBookSequence(p); },
     // The card view saves when it is left: the edit, then Esc.
     [](ScriptedBackend& b) { b.Ext(keys::kF1).Keys("Hi").Esc().Esc(); }},
};

// Files may grow to a few bytes only, as on a full disk, until `Room` is called.
class FullDisk {
 public:
  FullDisk() {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FullDisk() { Room(); }
  void Room() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

class UnsavedEditsTest : public test::ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  const EditingView& view() const { return kViews[GetParam()]; }

  // The program as start-up leaves it on 13 December 2026, with an empty address book.
  ScriptedBackend& Session() {
    prog.ResetState();
    prog.SetLayoutFor("V");
    FillNameTables(prog);
    BuildPlannerHourLabels(prog);
    prog.ViewMonth = 12;
    prog.ViewYear = 2026;
    PrepareToday(prog, "12-13-2026");
    RecordFiles files;
    WriteNewAddressBook(files, 1, kAddressFileName);
    WriteDefaultCardLabels(files, 1, kLabelFileName);
    ScriptedBackend::Options options;
    options.clock = ClockReading{2026, 12, 13, 10, 0, 0, 0.0};
    options.pointer = false;
    backend_.emplace(options);
    console_.emplace(*backend_, *backend_, "");
    prog.UseConsole(*console_);
    ResetMouse(*console_);
    return *backend_;
  }
  bool Saved() const {
    return ReadFileBytes(view().file).find("Hi") != std::string::npos ||
           ReadFileBytes(view().file).find("\r\nH\r\ni\r\n") != std::string::npos;
  }

  std::optional<ScriptedBackend> backend_;
  std::optional<Console> console_;
};

TEST_P(UnsavedEditsTest, AHangUpAfterAFailedSaveSavesOnceThereIsRoom) {
  ScriptedBackend& b = Session();
  FullDisk disk;
  view().type(b);
  b.Key(" ");  // past the failed save's message: the view, with the text still there
  b.Then([&] { disk.Room(); }).Close();
  EXPECT_THROW(view().run(prog), DisplayClosed);
  EXPECT_TRUE(Saved()) << ReadFileBytes(view().file).substr(0, 200);
}

TEST_P(UnsavedEditsTest, APrinterFailureAfterAFailedSaveAsksBeforeTheTextIsLost) {
  ScriptedBackend& b = Session();
  const std::string before = ReadFileBytes(view().file);
  b.SetPrintError(25);
  FullDisk disk;
  view().type(b);
  b.Key(" ");            // past the failed save's message
  b.Keys("P").Key(" ");  // the printer fails: its message
  b.Key(" ").Key("y");   // the save fails again: its message, then the question
  std::optional<Next> next;
  EXPECT_FALSE(test::RunUntilScriptEnd([&] { next = view().run(prog); }));
  EXPECT_EQ(next, Next::kDesktop);
  EXPECT_EQ(test::RowBytes(console_->Screen(), 12, 20, 38),
            "Not saved! Leave without saving (Y/N)?");
  EXPECT_EQ(ReadFileBytes(view().file), before);
}

INSTANTIATE_TEST_SUITE_P(EveryEditingView, UnsavedEditsTest, ::testing::Range(0, 4),
                         [](const auto& info) {
                           std::string name = kViews[info.param].name;
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

}  // namespace
}  // namespace quilto
