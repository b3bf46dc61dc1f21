#include "shell/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "shell/folder_lock.h"
#include "support/scratch_dir.h"

namespace quilto {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

TEST(DataFolderTest, TheFolderIsChosenInOneOrder) {
  const struct {
    const char* what;
    FolderSources sources;
    const char* path;
    bool create;
  } cases[] = {
      {"--folder first, taken from the current folder",
       {"notes", "/env", true, "/home/ann/src", "/xdg", "/home/ann"},
       "/home/ann/src/notes",
       false},
      {"then QUILTO_DIR",
       {"", "/env/q", true, "/home/ann/src", "/xdg", "/home/ann"},
       "/env/q",
       false},
      {"a relative QUILTO_DIR",
       {"", "../q", false, "/home/ann/src", "", "/home/ann"},
       "/home/ann/q",
       false},
      {"then the current folder from a terminal",
       {"", "", true, "/home/ann/src", "/xdg", "/home/ann"},
       "/home/ann/src",
       false},
      {"else XDG_DATA_HOME", {"", "", false, "/", "/xdg", "/home/ann"}, "/xdg/quilto", true},
      {"a relative XDG_DATA_HOME does not count",
       {"", "", false, "/", "data", "/home/ann"},
       "/home/ann/.local/share/quilto",
       true},
      {"else under the home folder",
       {"", "", false, "/", "", "/home/ann"},
       "/home/ann/.local/share/quilto",
       true},
      {"no home at all", {"", "", false, "/", "", ""}, "", false},
  };
  for (const auto& c : cases) {
    const FolderChoice choice = ChooseDataFolder(c.sources);
    EXPECT_EQ(choice.path, c.path) << c.what;
    EXPECT_EQ(choice.create_missing, c.create) << c.what;
  }
}

struct Outcome {
  int status;
  std::string out;
};

// Runs the program in the current folder, its output without the terminal's carriage returns.
Outcome RunProgram(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  std::string out;
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
  const int status = ::pclose(pipe);
  std::erase(out, '\r');
  return {WEXITSTATUS(status), out};
}

const std::string kProgram = std::string("'") + QUILTO_BINARY + "'";
// With a controlling terminal of its own (a pseudo-terminal), as when typed in a terminal; and
// with none at all, as when started from the desktop menu or a timer. HOME is a scratch folder
// so the default folder is never the user's.
std::string InTerminal(const std::string& args, const std::string& variables = "") {
  return "env -u QUILTO_DIR " + variables + " script -qec \"" + kProgram + " " + args +
         "\" /dev/null </dev/null";
}
std::string WithoutTerminal(const std::string& args) {
  return "env -u QUILTO_DIR -u XDG_DATA_HOME HOME=\"$PWD/home\" setsid -w " + kProgram + " " +
         args + " </dev/null";
}

TEST(DataFolderTest, FromATerminalTheCurrentFolderIsUsedWithOrWithoutFiles) {
  test::ScratchDir dir;
  const std::string here = fs::current_path().string();
  EXPECT_EQ(RunProgram(InTerminal("--where")).out, here + "\n");
  WriteFileBytes("quilto.ini", "");
  EXPECT_EQ(RunProgram(InTerminal("--where")).out, here + "\n");
  EXPECT_EQ(RunProgram(InTerminal("--folder sub --where")).out, here + "/sub\n");
  EXPECT_EQ(RunProgram(InTerminal("--where", "QUILTO_DIR=/srv/q")).out, "/srv/q\n");
}

// A start from the desktop menu lands in the default folder, made on first use and kept
// private; the lock lives there too, while the files the user names stay where the user is.
TEST(DataFolderTest, WithoutATerminalTheFilesLiveInTheDefaultFolder) {
  test::ScratchDir dir;
  const fs::path home_folder = fs::current_path() / "home/.local/share/quilto";
  EXPECT_EQ(RunProgram(WithoutTerminal("--where")).out, home_folder.string() + "\n");
  EXPECT_FALSE(fs::exists(home_folder)) << "--where makes nothing";

  WriteFileBytes("in.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jane;;;\r\nEND:VCARD\r\n");
  const Outcome import = RunProgram(WithoutTerminal("--import-vcard in.vcf"));
  EXPECT_EQ(import.status, 0) << import.out;
  EXPECT_TRUE(fs::exists(home_folder / "ADDRESS.CAL"));
  EXPECT_TRUE(fs::exists(home_folder / kLockFileName));
  struct stat made {};
  ASSERT_EQ(::stat(home_folder.c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);

  EXPECT_EQ(RunProgram(WithoutTerminal("--export-vcard out.vcf")).status, 0);
  // The iCalendar export is quilto-ics's: it gets the same folder, made before it starts.
  fs::remove_all("home");
  const Outcome ics = RunProgram(WithoutTerminal("--export-ics out.ics"));
  EXPECT_EQ(ics.status, 0) << ics.out;
  EXPECT_TRUE(fs::exists("out.ics"));
  EXPECT_TRUE(fs::is_directory(home_folder));
  EXPECT_NE(ReadFileBytes("out.vcf").find("N:Doe;Jane;;;"), std::string::npos);
  EXPECT_FALSE(fs::exists("ADDRESS.CAL"));
  EXPECT_FALSE(fs::exists(kLockFileName));
}

TEST(DataFolderTest, AFolderThatCannotBeUsedIsNamed) {
  test::ScratchDir dir;
  const Outcome run = RunProgram(WithoutTerminal("--folder missing --agenda"));
  EXPECT_EQ(run.status, 5);
  EXPECT_NE(run.out.find("cannot use the folder " + fs::current_path().string() + "/missing"),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace quilto
