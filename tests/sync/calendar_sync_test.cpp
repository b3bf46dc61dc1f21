// The month notes and planner synced with a CalDAV server through vdirsyncer and a vdir
// folder, end to end with the real programs. What Quilto shows is read back with --agenda.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include "exchange/calendar_data.h"
#include "exchange/day_notes.h"
#include "peers.h"
#include "store/date.h"
#include "support/scratch_dir.h"

namespace quilto::test {
namespace {

using exchange::Slot;

// Drops the two dashes of the YYYY-MM-DD text, giving the YYYYMMDD form that iCalendar values use.
std::string Compact(const Date& d) {
  const std::string iso = IsoText(d);
  return iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2);
}

// Builds a minimal one-event calendar with CRLF line ends. extra is inserted before the VEVENT for
// calendar-level parts. DTSTAMP is fixed, so the text does not depend on the clock.
std::string Calendar(const std::string& uid, const std::string& body,
                     const std::string& extra = "") {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + extra +
         "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20261201T000000Z\r\n" + body +
         "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Each test gets a scratch folder holding the DAV server's storage under server and Quilto's files
// under data, with vdirsyncer moving items between the server and a vdir folder.
class CalendarSyncTest : public ::testing::Test {
 protected:
  // root_ can read scratch_.path() here because scratch_ is declared first, and members are built
  // in declaration order.
  CalendarSyncTest()
      : root_(scratch_.path().string()), server_(root_ + "/server"), data_(root_ + "/data") {
    // A fixed zone makes the times that Quilto prints comparable, such as 14:30 for an event at
    // 08:30 New York time.
    setenv("TZ", "Europe/Paris", 1);
    // The program works in this folder, terminal or not.
    setenv("QUILTO_DIR", data_.c_str(), 1);
    // The data folder must exist before RunProgram or Type uses it as a working directory.
    std::filesystem::create_directories(data_);
    server_.MakeCollections();
    // vdirsyncer_ is an optional so it can be built in the body, after MakeCollections has run.
    vdirsyncer_.emplace(root_, server_);
    // Taken once, so every Day and Hour offset in a test counts from the same day.
    today_ = Today();
  }
  ~CalendarSyncTest() override {
    // Clears the variables so later tests start without them.
    unsetenv("TZ");
    unsetenv("QUILTO_DIR");
  }

  Ran Quilto(std::vector<std::string> args) {
    // The binary's path becomes argv[0] ahead of the caller's arguments.
    args.insert(args.begin(), QUILTO_BINARY);
    return RunProgram(args, data_);
  }
  Ran SyncQuilto(std::vector<std::string> extra = {}) {
    // Points Quilto at the vdir folder that vdirsyncer fills. The extra flags are appended after
    // it.
    std::vector<std::string> args = {"--sync-calendar", vdirsyncer_->CalendarFolder()};
    args.insert(args.end(), extra.begin(), extra.end());
    return Quilto(args);
  }
  void SyncAll() {
    // The order is server to folder, then folder and Quilto both ways, then folder to server.
    // After this, all three hold the same items.
    ASSERT_EQ(vdirsyncer_->Sync().status, 0);
    const Ran q = SyncQuilto();
    ASSERT_EQ(q.status, 0) << q.err;
    const Ran v = vdirsyncer_->Sync();
    ASSERT_EQ(v.status, 0) << v.err;
  }
  // Types text into Quilto's files, as the month view or planner would save it.
  void Type(const Slot& slot, const std::vector<std::string>& lines) {
    // CalendarFiles works on the current directory, so the working directory moves to data_ for
    // the write and is then restored.
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(data_);
    std::ostringstream err;
    exchange::CalendarFiles files(exchange::DefaultPlannerHours(), err);
    // A slot with an empty list of lines is how the tests clear a note or an hour.
    files.Write({{slot, lines}});
    std::filesystem::current_path(back);
  }
  std::string Agenda(const Date& from, const Date& to) {
    // Only standard output is returned. That output is what the tests search for event names and
    // times.
    return Quilto({"--agenda", IsoText(from), IsoText(to)}).out;
  }
  // Row 0 of a day is its all-day note.
  Slot Day(int offset) { return Slot{DayNumber(today_) + offset, 0}; }
  // The default planner's row of an hour: 8 is row 1, 9 row 2, 10 row 4, ...
  Slot Hour(int offset, int hour) {
    // For hour 14 the row is 2 * (14 - 8) = 12. Hour 8 is the exception at row 1.
    return Slot{DayNumber(today_) + offset, hour == 8 ? 1 : 2 * (hour - 8)};
  }
  std::vector<DavServer::Item> ServerItems() const { return server_.Items("calendar", ".ics"); }
  std::string ServerItemWith(const std::string& text) const {
    // The tests treat an empty result as no matching item.
    return server_.ItemWith("calendar", ".ics", text).text;
  }
  std::string ServerPathOf(const std::string& text) const {
    return server_.ItemWith("calendar", ".ics", text).path;
  }
  int Put(const std::string& path, const std::string& bytes) {
    // Only the HTTP status is returned. A new item answers 201.
    return server_.Request("PUT", path, bytes, "text/calendar").status;
  }

  ScratchDir scratch_;
  std::string root_;
  DavServer server_;
  std::string data_;
  std::optional<Vdirsyncer> vdirsyncer_;
  Date today_;
};

TEST_F(CalendarSyncTest, NotesAndEventsTravelBothWays) {
  // The first line becomes SUMMARY and the rest becomes DESCRIPTION, as the edit below checks.
  Type(Day(1), {"Dentist", "at 3pm"});
  // Hour(2, 10) is row 4 two days ahead, which is checked below as T100000 on that date.
  Type(Hour(2, 10), {"Call Bob"});
  Type(Slot{-2, 4}, {"Team"});  // the weekly schedule: Tuesdays at 10
  SyncAll();
  EXPECT_NE(ServerItemWith("RRULE:FREQ=WEEKLY;BYDAY=TU").find("SUMMARY:Team"), std::string::npos);
  const std::string dentist = ServerItemWith("SUMMARY:Dentist");
  ASSERT_NE(dentist, "") << "the note typed in Quilto is not on the server";
  // A day note's UID is built from its date, so each date has one stable identity on the server.
  EXPECT_NE(dentist.find("UID:" + Compact(AddDays(today_, 1)) + "-day@quilto"), std::string::npos);
  EXPECT_NE(dentist.find("DTSTART;VALUE=DATE:" + Compact(AddDays(today_, 1))), std::string::npos);
  EXPECT_NE(
      ServerItemWith("SUMMARY:Call Bob").find("DTSTART:" + Compact(AddDays(today_, 2)) + "T100000"),
      std::string::npos);

  // Events made on the server: all day over two days, and at 08:30 New York time, which is
  // 14:30 in Paris.
  const Date d3 = AddDays(today_, 3);
  ASSERT_EQ(Put("/user/calendar/trip.ics",
                Calendar("trip", "DTSTART;VALUE=DATE:" + Compact(d3) + "\r\nDTEND;VALUE=DATE:" +
                                     Compact(AddDays(today_, 5)) + "\r\nSUMMARY:Trip\r\n")),
            201);
  ASSERT_EQ(Put("/user/calendar/ny.ics",
                Calendar("ny", "DTSTART;TZID=America/New_York:" + Compact(d3) +
                                   "T083000\r\nDURATION:PT1H\r\nSUMMARY:Call NY\r\n")),
            201);
  SyncAll();
  const std::string agenda = Agenda(d3, AddDays(today_, 4));
  EXPECT_NE(agenda.find(IsoText(d3)), std::string::npos) << agenda;
  EXPECT_NE(agenda.find("  Trip\n"), std::string::npos) << agenda;
  EXPECT_NE(agenda.find("14:30 Call NY"), std::string::npos) << agenda;

  // Edited on each side.
  Type(Day(1), {"Dentist", "at 4pm"});
  // Any 2xx status is accepted, since replacing an existing item need not answer 201.
  ASSERT_EQ(Put(ServerPathOf("SUMMARY:Trip"),
                Calendar("trip", "DTSTART;VALUE=DATE:" + Compact(d3) +
                                     "\r\nDTEND;VALUE=DATE:" + Compact(AddDays(today_, 5)) +
                                     "\r\nSUMMARY:Trip to Rome\r\n")) /
                100,
            2);
  SyncAll();
  EXPECT_NE(ServerItemWith("SUMMARY:Dentist").find("DESCRIPTION:at 4pm"), std::string::npos);
  EXPECT_NE(Agenda(d3, d3).find("Trip to R"), std::string::npos);

  // Deleted on each side.
  Type(Hour(2, 10), {});
  // Deleting the server's file is how another client would remove the event.
  ASSERT_EQ(server_.Request("DELETE", ServerPathOf("Call NY")).status / 100, 2);
  SyncAll();
  EXPECT_EQ(ServerItemWith("Call Bob"), "");
  EXPECT_EQ(Agenda(d3, d3).find("Call NY"), std::string::npos);
  // The three left are Dentist, Team and Trip. Call Bob and Call NY were deleted on opposite
  // sides.
  EXPECT_EQ(ServerItems().size(), 3u);

  // khal reads the folder Quilto wrote.
  WriteWholeFileAt(root_ + "/khal.conf",
                   "[calendars]\n[[home]]\npath = " + vdirsyncer_->CalendarFolder() +
                       "\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                       "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                       "longdatetimeformat = %Y-%m-%d %H:%M\n");
  // A seven-day list from today covers Dentist at +1 and the trip at +3 to +4.
  const Ran khal =
      RunProgram({"khal", "-c", root_ + "/khal.conf", "list", IsoText(today_), "7d"}, root_);
  EXPECT_EQ(khal.status, 0) << khal.err;
  EXPECT_NE(khal.out.find("Dentist"), std::string::npos) << khal.out << khal.err;
  EXPECT_NE(khal.out.find("Trip to Rome"), std::string::npos) << khal.out << khal.err;
}

TEST_F(CalendarSyncTest, AClearedOccurrenceBecomesAnExdateOnTheServer) {
  const Date start = AddDays(today_, 1);
  // A weekly 09:00 to 10:00 event starting tomorrow, so its occurrences fall at start, start+7,
  // start+14 and so on.
  ASSERT_EQ(
      Put("/user/calendar/yoga.ics",
          Calendar("yoga", "DTSTART:" + Compact(start) + "T090000\r\nDTEND:" + Compact(start) +
                               "T100000\r\nRRULE:FREQ=WEEKLY\r\n"
                               "SUMMARY:Yoga\r\n")),
      201);
  SyncAll();
  // Both later occurrences must be expanded into the agenda before they can be edited as planner
  // hours.
  const std::string agenda = Agenda(start, AddDays(start, 14));
  EXPECT_NE(agenda.find(IsoText(AddDays(start, 7))), std::string::npos) << agenda;
  EXPECT_NE(agenda.find(IsoText(AddDays(start, 14))), std::string::npos) << agenda;

  // Offset 8 is start+7, and hour 9 is row 2. Clearing that single occurrence must become an
  // EXDATE.
  Type(Hour(8, 9), {});
  // Offset 15 is start+14. Changed text there must become an overriding RECURRENCE-ID instance.
  Type(Hour(15, 9), {"Yoga outside"});
  SyncAll();
  const std::string item = ServerItemWith("UID:yoga");
  EXPECT_NE(item.find("EXDATE:" + Compact(AddDays(start, 7)) + "T090000"), std::string::npos)
      << item;
  EXPECT_NE(item.find("RECURRENCE-ID:" + Compact(AddDays(start, 14)) + "T090000"),
            std::string::npos)
      << item;
  EXPECT_NE(item.find("RRULE:FREQ=WEEKLY"), std::string::npos) << item;
  // The exception and the override stay inside the one yoga item instead of becoming items of
  // their own.
  EXPECT_EQ(ServerItems().size(), 1u);
}

TEST_F(CalendarSyncTest, TextMovedToAnotherHourMovesTheEventOnTheServer) {
  const std::string day = Compact(AddDays(today_, 2));
  ASSERT_EQ(Put("/user/calendar/review.ics",
                Calendar("review", "DTSTART:" + day + "T100000\r\nDTEND:" + day +
                                       "T113000\r\nSUMMARY:Review\r\nLOCATION:Room 4\r\n"
                                       "ATTENDEE:mailto:ann@example.org\r\n")),
            201);
  SyncAll();
  // Clearing 10:00 and typing the same text at 14:00 on that day must be seen as a move, not a
  // delete plus a new event.
  Type(Hour(2, 10), {});
  Type(Hour(2, 14), {"Review"});
  SyncAll();
  ASSERT_EQ(ServerItems().size(), 1u);
  const std::string item = ServerItemWith("UID:review");
  // The 1h30 length is kept, so the end moves from 11:30 to 15:30.
  EXPECT_NE(item.find("DTSTART:" + day + "T140000"), std::string::npos) << item;
  EXPECT_NE(item.find("DTEND:" + day + "T153000"), std::string::npos) << item;
  // Properties that the planner cannot show survive the move.
  EXPECT_NE(item.find("LOCATION:Room 4"), std::string::npos) << item;
  EXPECT_NE(item.find("ATTENDEE:mailto:ann@example.org"), std::string::npos) << item;
  const std::string agenda = Agenda(AddDays(today_, 2), AddDays(today_, 2));
  EXPECT_NE(agenda.find("Review"), std::string::npos) << agenda;
}

TEST_F(CalendarSyncTest, AConflictKeepsBothVersions) {
  Type(Day(1), {"Lunch"});
  SyncAll();
  // The server rewrites the item with the same UID that Quilto gives a day note.
  ASSERT_EQ(Put(ServerPathOf("SUMMARY:Lunch"),
                Calendar(Compact(AddDays(today_, 1)) + "-day@quilto",
                         "DTSTART;VALUE=DATE:" + Compact(AddDays(today_, 1)) +
                             "\r\nSUMMARY:Lunch with Ann\r\n")) /
                100,
            2);
  // Only the server's change reaches the folder, so Quilto's next sync finds both sides changed
  // since their last agreement.
  ASSERT_EQ(vdirsyncer_->Sync().status, 0);
  Type(Day(1), {"Dinner"});
  const Ran q = SyncQuilto();
  ASSERT_EQ(q.status, 0) << q.err;
  EXPECT_NE(q.err.find("conflict"), std::string::npos) << q.err;
  ASSERT_EQ(vdirsyncer_->Sync().status, 0);
  EXPECT_NE(ServerItemWith("SUMMARY:Lunch with Ann"), "");
  // Quilto's text goes out beside the server's as a separate item with a Conflict: prefix, so
  // neither version is lost.
  EXPECT_NE(ServerItemWith("SUMMARY:Conflict: Dinner"), "");
  const std::string agenda = Agenda(AddDays(today_, 1), AddDays(today_, 1));
  EXPECT_NE(agenda.find("Conflict:"), std::string::npos) << agenda;
  EXPECT_NE(agenda.find("Lunch with"), std::string::npos) << agenda;
  SyncAll();
  // Another full sync leaves exactly those two items.
  EXPECT_EQ(ServerItems().size(), 2u);
}

TEST_F(CalendarSyncTest, AFirstSyncWithThePhoneHoldingTheExportCopiesNothing) {
  Type(Day(1), {"Dentist"});
  Type(Hour(2, 10), {"Call Bob"});
  // The relative name lands in data_, where it is read back on the next line.
  ASSERT_EQ(Quilto({"--export-ics", "year.ics"}).status, 0);
  // The phone imported the export: each event a file of its own on the server.
  const std::string exported = ReadWholeFile(data_ + "/year.ics");
  std::size_t at = 0;
  int n = 0;
  while ((at = exported.find("BEGIN:VEVENT", at)) != std::string::npos) {
    // Adding 12 covers "END:VEVENT" plus its CRLF, 10 + 2 bytes, so each slice is one whole event.
    const std::size_t end = exported.find("END:VEVENT", at) + 12;
    ASSERT_EQ(Put("/user/calendar/phone-" + std::to_string(++n) + ".ics",
                  "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\n" +
                      exported.substr(at, end - at) + "END:VCALENDAR\r\n"),
              201);
    at = end;
  }
  // Exactly the two typed items were exported.
  ASSERT_EQ(n, 2);
  SyncAll();
  SyncAll();
  // The two syncs leave two items, so Quilto matched the imported copies to its own notes instead
  // of uploading duplicates.
  EXPECT_EQ(ServerItems().size(), 2u);
  const std::string agenda = Agenda(today_, AddDays(today_, 3));
  // find equals rfind only when the text appears at most once, so no entry is shown twice.
  EXPECT_EQ(agenda.find("Dentist"), agenda.rfind("Dentist")) << agenda;
  EXPECT_EQ(agenda.find("Call Bob"), agenda.rfind("Call Bob")) << agenda;
}

TEST_F(CalendarSyncTest, EmptiedSidesLocksAndKillsChangeNothingOrCopyNothing) {
  for (int d = 1; d <= 6; ++d) Type(Day(d), {"Note " + std::to_string(d)});
  SyncAll();
  ASSERT_EQ(ServerItems().size(), 6u);
  const std::string folder = vdirsyncer_->CalendarFolder();

  // The folder emptied: the sync stops and Quilto keeps its notes.
  std::filesystem::rename(folder, root_ + "/aside");
  std::filesystem::create_directories(folder);
  Ran q = SyncQuilto();
  // Status 6 means the sync stopped on an emptied side.
  EXPECT_EQ(q.status, 6) << q.err;
  EXPECT_NE(Agenda(today_, AddDays(today_, 7)).find("Note 6"), std::string::npos);
  std::filesystem::remove_all(folder);
  std::filesystem::rename(root_ + "/aside", folder);

  // Another copy of the program runs here: refused with a status of its own.
  const int fd = ::open((data_ + "/.quilto.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  q = SyncQuilto();
  ::close(fd);
  // Status 7 means the lock is held elsewhere.
  EXPECT_EQ(q.status, 7) << q.err;

  // Killed at several moments: both sides stay readable, and the next sync copies nothing.
  for (int d = 7; d <= 30; ++d) Type(Day(d), {"More " + std::to_string(d)});
  for (int delay_ms : {2, 5, 10, 20, 40}) {
    // Each child runs a real sync and is killed after a different delay, to interrupt it at
    // different stages.
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The exit codes 126 and 127 tell a failed chdir from a failed exec.
      if (::chdir(data_.c_str()) != 0) ::_exit(126);
      ::execl(QUILTO_BINARY, QUILTO_BINARY, "--sync-calendar", folder.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // After each kill the data must still load, which the agenda's success status shows.
    EXPECT_EQ(Quilto({"--agenda", IsoText(today_), IsoText(AddDays(today_, 40))}).status, 0);
  }
  q = SyncQuilto();
  ASSERT_EQ(q.status, 0) << q.err;
  // The second sync must find nothing left to copy.
  q = SyncQuilto();
  ASSERT_EQ(q.status, 0) << q.err;
  // 6 first notes plus 24 more, for days 7 to 30, make 30 files, with no duplicates from the
  // interrupted runs.
  EXPECT_EQ(FilesIn(folder, ".ics").size(), 30u);
  const std::string agenda = Agenda(today_, AddDays(today_, 40));
  EXPECT_EQ(agenda.find("More 17"), agenda.rfind("More 17")) << agenda;
}

}  // namespace
}  // namespace quilto::test

namespace quilto::test {
namespace {

// A disk that fills up during a sync: the sync fails with a message, both sides stay readable,
// and once there is room the next sync completes without copying anything twice.
TEST_F(CalendarSyncTest, ADiskFullDuringASyncLosesAndCopiesNothing) {
  for (int d = 1; d <= 20; ++d) Type(Day(d), {"Note " + std::to_string(d)});
  const std::string folder = vdirsyncer_->CalendarFolder();
  // Room for the events, not for the state file.
  const Ran full = Quilto({"--sync-calendar", folder});
  ASSERT_EQ(full.status, 0) << full.err;
  for (int d = 1; d <= 20; ++d) Type(Day(d), {"Changed " + std::to_string(d)});
  // prlimit caps the size of any file the child writes, so the sync runs out of room partway.
  const std::vector<std::string> limited = {"prlimit", "--fsize=1500", QUILTO_BINARY,
                                            "--sync-calendar", folder};
  const Ran cut = RunProgram(limited, data_);
  // The cut run must end with status 1 and a "disk full" message.
  EXPECT_EQ(cut.status, 1) << cut.err;
  EXPECT_NE(cut.err.find("disk full"), std::string::npos) << cut.err;
  EXPECT_EQ(Quilto({"--agenda", IsoText(today_), IsoText(AddDays(today_, 30))}).status, 0);
  const Ran again = SyncQuilto();
  ASSERT_EQ(again.status, 0) << again.err;
  // The next unlimited run must finish with one file per note, still 20.
  EXPECT_EQ(FilesIn(folder, ".ics").size(), 20u);
  // Every file carries the changed text, so the interrupted update was completed rather than
  // skipped.
  for (const std::string& name : FilesIn(folder, ".ics")) {
    EXPECT_NE(ReadWholeFile(folder + "/" + name).find("SUMMARY:Changed"), std::string::npos)
        << name;
  }
}

// What the full-screen program does while its desktop shows: one sync of every folder synced
// from here before, run by the program that holds the folder's lock and by no one else.
TEST_F(CalendarSyncTest, RememberedFoldersSyncTogetherUnderTheHoldersLock) {
  Type(Day(1), {"Dentist"});
  ASSERT_EQ(SyncQuilto().status, 0);
  ASSERT_EQ(Quilto({"--sync-contacts", vdirsyncer_->ContactsFolder()}).status, 0);
  // The program records each synced folder as a kind, a tab and a path on its own line.
  const std::string folders = ReadWholeFile(data_ + "/quilto-sync.folders");
  EXPECT_NE(folders.find("calendar\t" + vdirsyncer_->CalendarFolder() + "\n"), std::string::npos)
      << folders;
  EXPECT_NE(folders.find("contacts\t" + vdirsyncer_->ContactsFolder()), std::string::npos)
      << folders;

  Type(Day(2), {"Lunch"});
  // The test process takes the lock, as the full-screen program would while running.
  const int fd = ::open((data_ + "/.quilto.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  // Someone else's word is not enough.
  setenv("QUILTO_LOCK_HOLDER", "1", 1);
  // A holder variable naming another process is still refused with status 7.
  EXPECT_EQ(Quilto({"--sync-all"}).status, 7);
  // This process holds the lock and starts the sync.
  setenv("QUILTO_LOCK_HOLDER", std::to_string(::getpid()).c_str(), 1);
  const Ran all = Quilto({"--sync-all"});
  // Removed right away, so later runs in the test do not inherit it.
  unsetenv("QUILTO_LOCK_HOLDER");
  ::close(fd);
  EXPECT_EQ(all.status, 0) << all.err;
  // The contacts folder appearing in the output shows that --sync-all also ran the contacts sync.
  EXPECT_NE(all.out.find(vdirsyncer_->ContactsFolder()), std::string::npos) << all.out;
  // Two files, Dentist and Lunch, show that the note typed after the lock was taken was synced
  // too.
  EXPECT_EQ(FilesIn(vdirsyncer_->CalendarFolder(), ".ics").size(), 2u);
}

}  // namespace
}  // namespace quilto::test
