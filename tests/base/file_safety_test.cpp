// Saves in folders the user shares: links planted by others, and the temporary files that saves
// cut short leave behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/errors.h"
#include "base/record_file.h"
#include "support/scratch_dir.h"

namespace quilto {
namespace {

using test::FileExists;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Writes one text item ended by a line end under number 1. The file gets its new content only when
// CloseFile completes the save.
void Save(const std::string& name, const std::string& text) {
  RecordFiles files;
  files.OpenOutput(name, 1);
  files.WriteItem(1, text, Separator::kLineEnd);
  files.CloseFile(1);
}

TEST(FileSafetyTest, OwnLinksAreWrittenThroughAndOthersAreRefused) {
  test::ScratchDir dir;
  WriteFileBytes("real.ini", "old\r\n");
  // The test's own user makes the link, so it is followed.
  std::filesystem::create_symlink("real.ini", "quilto.ini");
  Save("quilto.ini", "new");
  EXPECT_EQ(ReadFileBytes("real.ini"), "new\r\n") << "the user's own link is followed";
  EXPECT_TRUE(std::filesystem::is_symlink("quilto.ini"));

  // A link that belongs to somebody else (here: nobody) is not followed and nothing is written.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  WriteFileBytes("victim.txt", "keep\r\n");
  std::filesystem::create_symlink("victim.txt", "MAY05.cal");
  // lchown changes the owner of the link itself, not of the file it names. Only root may do this,
  // which is why the test skips otherwise.
  ASSERT_EQ(::lchown("MAY05.cal", 65534, 65534), 0);
  try {
    Save("MAY05.cal", "overwritten");
    ADD_FAILURE() << "the save went through another user's link";
  } catch (const QuiltoError& e) {
    // The refusal is kPermissionDenied, and both the target and the link are left as they were.
    EXPECT_EQ(e.code(), kPermissionDenied);
  }
  EXPECT_EQ(ReadFileBytes("victim.txt"), "keep\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink("MAY05.cal"));
}

TEST(FileSafetyTest, StaleTemporariesOfSavesAreRemovedAndNothingElse) {
  test::ScratchDir dir;
  const char* stale[] = {".MAY05.cal.a1B2c3", ".quilto.ini.XyZ123", ".ADDRESS.CAL.000000",
                         ".FAMILY.BGR.qwerty"};
  // These names look like save temporaries but must stay: no leading dot, a tail that is not six
  // characters, or a base name such as notes.txt or quilto.lock.
  const char* kept[] = {"MAY05.cal",         ".bashrc",
                        ".notes.txt.abcdef", ".MAY05.cal.toolongname",
                        "x.cal.abcdef",      ".quilto.lock"};
  for (const char* name : stale) WriteFileBytes(name, "half");
  for (const char* name : kept) WriteFileBytes(name, "mine");
  // Returns how many files it removed: here the four stale ones.
  EXPECT_EQ(RemoveStaleTemporaries("."), 4);
  for (const char* name : stale) EXPECT_FALSE(FileExists(name)) << name;
  for (const char* name : kept) EXPECT_TRUE(FileExists(name)) << name;
}

}  // namespace
}  // namespace quilto
