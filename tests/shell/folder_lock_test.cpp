#include "shell/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/scratch_dir.h"

namespace quilto {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

struct Outcome {
  int status;
  std::string err;
};

// Runs the program in the current folder (as nobody when `as_nobody`); its status and stderr.
Outcome RunProgram(const std::string& args, bool as_nobody = false) {
  const std::string prefix =
      as_nobody ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
  const fs::path err_file = fs::temp_directory_path() / ("lock_err_" + std::to_string(::getpid()));
  const std::string command = prefix + QUILTO_BINARY + " --folder . " + args +
                              " </dev/null >/dev/null 2>" + err_file.string();
  const int status = std::system(command.c_str());
  std::string err;
  if (FILE* f = std::fopen(err_file.c_str(), "rb")) {
    char buffer[256];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) err.append(buffer, got);
    std::fclose(f);
  }
  fs::remove(err_file);
  return {WEXITSTATUS(status), err};
}

std::string OneCard() { return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nEND:VCARD\r\n"; }

TEST(FolderLockTest, ASecondHolderIsRefusedWithTheFirstOnesProcess) {
  test::ScratchDir dir;
  FolderLock first;
  std::string error;
  ASSERT_TRUE(first.Acquire(".", error)) << error;
  EXPECT_EQ(first.Unlocked(), "");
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
  const Outcome run = RunProgram("--folder .");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("Quilto is already running in this folder (process"), std::string::npos)
      << run.err;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(".")) {
    if (entry.path().filename() != kLockFileName) ++files;
  }
  EXPECT_EQ(files, 0) << "no data file was made";
}

// An import rewrites the book, which a running copy holds in memory and would save over it.
TEST(FolderLockTest, AnImportIsRefusedWhileACopyRuns) {
  test::ScratchDir dir;
  WriteFileBytes("in.vcf", OneCard());
  FolderLock held;
  std::string error;
  ASSERT_TRUE(held.Acquire(".", error)) << error;
  const Outcome run = RunProgram("--import-vcard in.vcf");
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_NE(run.err.find("already running"), std::string::npos) << run.err;
  EXPECT_FALSE(test::FileExists("ADDRESS.CAL"));
}

// A link planted under the lock file's name must not make the program write into what it names.
TEST(FolderLockTest, ALinkInPlaceOfTheLockFileIsNotFollowed) {
  test::ScratchDir dir;
  WriteFileBytes("victim.txt", "keep me");
  fs::create_symlink("victim.txt", kLockFileName);
  FolderLock lock;
  std::string error;
  EXPECT_FALSE(lock.Acquire(".", error));
  EXPECT_EQ(ReadFileBytes("victim.txt"), "keep me");
}

// In a shared folder (mode 1777) the lock file may belong to another user: the second user's
// copy must still meet the first one's lock, whether it may read that lock file or not.
TEST(FolderLockTest, AnotherUsersLockFileInASharedFolderStillLocks) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  for (const fs::perms lock_mode : {fs::perms::owner_read | fs::perms::owner_write |
                                        fs::perms::group_read | fs::perms::others_read,
                                    fs::perms::owner_read | fs::perms::owner_write}) {
    SCOPED_TRACE(static_cast<int>(lock_mode));
    test::ScratchDir dir;
    fs::permissions(".", fs::perms::all | fs::perms::sticky_bit);
    WriteFileBytes("in.vcf", OneCard());
    fs::permissions("in.vcf", fs::perms::all);
    FolderLock held;
    std::string error;
    ASSERT_TRUE(held.Acquire(".", error)) << error;
    fs::permissions(kLockFileName, lock_mode);
    const Outcome run = RunProgram("--import-vcard in.vcf", true);
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_NE(run.err.find("Quilto is already running in this folder"), std::string::npos)
        << run.err;
    EXPECT_FALSE(test::FileExists("ADDRESS.CAL"));
  }
}

// A folder the user may neither read nor write into (only pass through) offers no lock at all:
// the program runs, and says that it runs unlocked.
TEST(FolderLockTest, WhereNoLockCanBeHadTheProgramSaysSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  test::ScratchDir dir;
  WriteFileBytes("in.vcf", OneCard());
  fs::permissions("in.vcf", fs::perms::all);
  fs::permissions(".", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const Outcome run = RunProgram("--import-vcard in.vcf", true);
  EXPECT_NE(run.err.find("quilto: warning: no lock can be had in this folder"), std::string::npos)
      << run.err;
  EXPECT_NE(run.status, 4);
}

}  // namespace
}  // namespace quilto
