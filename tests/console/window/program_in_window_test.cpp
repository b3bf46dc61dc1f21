// `quilto --window` as the desktop menu starts it: the terminal program hands the command line
// over to quilto-window (it alone links the window system), which opens the window and starts up.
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

// As the desktop menu starts it (Exec=quilto --window, no terminal): the window program runs,
// and the files go to the data folder under XDG_DATA_HOME, made on first use.
TEST(ProgramInWindow, TheMenuStartOpensTheWindowWithTheFilesInTheDataFolder) {
  test::Xvfb x;
  ASSERT_TRUE(x.running()) << x.error();
  quilto::test::ScratchDir dir;
  const std::filesystem::path data = dir.path() / "data";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setsid();  // no controlling terminal
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::unsetenv("QUILTO_DIR");
    execl(QUILTO_BINARY, "quilto", "--window", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Start-up writes the settings file once the window shows the desktop.
  const std::filesystem::path settings = data / "quilto" / "quilto.ini";
  bool started = false;
  for (int i = 0; i < 200 && !started; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    started = std::filesystem::exists(settings);
  }
  std::error_code ec;
  const std::string running =
      std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename();
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(started);
  EXPECT_EQ(running, "quilto-window");
  EXPECT_FALSE(std::filesystem::exists("quilto.ini")) << "nothing in the folder it started in";
}

}  // namespace
}  // namespace quilto::window
