// `quilto --window` as a user starts it: the terminal program hands the command line over to
// quilto-window (it alone links the window system), which opens the window and starts up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/scratch_dir.h"
#include "xvfb.h"

namespace quilto::window {
namespace {

TEST(ProgramInWindow, TheTerminalProgramHandsTheWindowToTheWindowProgram) {
  test::Xvfb x;
  ASSERT_TRUE(x.running()) << x.error();
  quilto::test::ScratchDir dir;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(QUILTO_BINARY, "quilto", "--window", "--folder", ".", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Start-up writes the settings file once the window shows the desktop.
  bool started = false;
  for (int i = 0; i < 200 && !started; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    started = std::filesystem::exists("quilto.ini");
  }
  std::error_code ec;
  const std::string running =
      std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename();
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(started);
  EXPECT_EQ(running, "quilto-window");
}

}  // namespace
}  // namespace quilto::window
