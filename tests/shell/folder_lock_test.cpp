#include "shell/folder_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/scratch_dir.h"

namespace quilto {
namespace {

TEST(FolderLockTest, ASecondHolderIsRefusedWithTheFirstOnesProcess) {
  test::ScratchDir dir;
  FolderLock first;
  std::string error;
  ASSERT_TRUE(first.Acquire(".", error)) << error;
  FolderLock second;
  EXPECT_FALSE(second.Acquire(".", error));
  EXPECT_EQ(error, "Quilto is already running in this folder (process " +
                       std::to_string(::getpid()) + ")");
}

TEST(FolderLockTest, TheProgramInALockedFolderStopsBeforeTouchingAnyFile) {
  test::ScratchDir dir;
  FolderLock held;
  std::string error;
  ASSERT_TRUE(held.Acquire(".", error)) << error;
  const std::string command = std::string(QUILTO_BINARY) + " --folder . 2>&1 </dev/null";
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
  const int status = ::pclose(out);
  EXPECT_NE(status, 0);
  EXPECT_NE(text.find("Quilto is already running in this folder (process"), std::string::npos)
      << text;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().filename() != kLockFileName) ++files;
  }
  EXPECT_EQ(files, 0) << "no data file was made";
}

}  // namespace
}  // namespace quilto
