// Reminders reach the desktop's notification service: the program, with a session bus of its
// own (a private dbus-daemon on a socket in the test's folder) and a stand-in service on it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "exchange/notes_files.h"
#include "store/calendar_names.h"
#include "store/date.h"
#include "support/scratch_dir.h"

namespace quilto {
namespace {

std::string ReadLine(FILE* from) {
  char buffer[512] = {};
  if (!std::fgets(buffer, sizeof buffer, from)) return "";
  std::string line = buffer;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

TEST(DesktopNoticeTest, AReminderIsShownByTheNotificationService) {
  if (std::system("command -v dbus-daemon >/dev/null") != 0) GTEST_SKIP() << "no dbus-daemon";
  test::ScratchDir dir;
  const std::string bus = "unix:path=" + dir.path().string() + "/bus";
  ASSERT_EQ(
      std::system(
          ("dbus-daemon --session --fork --print-pid=1 --address=" + bus + " >bus.pid").c_str()),
      0);
  const pid_t bus_pid = std::atoi(test::ReadFileBytes("bus.pid").c_str());
  const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=" + bus;
  FILE* service = ::popen((env + " " QUILTO_FAKE_NOTIFICATIONS).c_str(), "r");
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(ReadLine(service), "READY");

  // A row at 8:00 today and tomorrow: whatever the time, one of them starts within a day.
  exchange::test::Typed typed;
  exchange::test::Type(typed, 6, 10, "Dentist");
  const Date today = Today();
  const Date tomorrow = AddDays(today, 1);
  exchange::test::WritePlannerFile(PlannerFileName(today), 50, typed);
  exchange::test::WritePlannerFile(PlannerFileName(tomorrow), 50, typed);
  const int status =
      std::system((env + " " QUILTO_BINARY " --folder . --remind 1440 >out.txt 2>err.txt").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0) << test::ReadFileBytes("err.txt");
  EXPECT_EQ(test::ReadFileBytes("out.txt"), "") << "shown, so not printed";
  const std::string shown = ReadLine(service);
  EXPECT_TRUE(shown == "8:00 Dentist|" + IsoText(today) ||
              shown == "8:00 Dentist|" + IsoText(tomorrow))
      << shown;
  ::pclose(service);
  ::kill(bus_pid, SIGTERM);
}

}  // namespace
}  // namespace quilto
