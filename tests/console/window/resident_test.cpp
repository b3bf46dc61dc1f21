// Letting go of idle pages: which mappings qualify, and that only clean file pages go while
// what the process wrote, even in a mapping since made read-only, stays.
#include "console/window/resident.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace quilto::window {
namespace {

TEST(Resident, OnlyReadOnlyFileMappingsQualify) {
  const struct {
    std::string line;
    bool kept;
  } cases[] = {
      {"7f0000000000-7f0000004000 r-xp 00000000 08:01 1234 /usr/lib/libx.so", true},
      {"7f0000004000-7f0000006000 r--p 00004000 08:01 1234 /usr/lib/libx.so", true},
      {"7f0000006000-7f0000007000 rw-p 00006000 08:01 1234 /usr/lib/libx.so", false},
      {"7f0000007000-7f0000008000 ---p 00007000 08:01 1234 /usr/lib/libx.so", false},
      {"7f0000008000-7f000000a000 r--s 00000000 08:01 77 /usr/share/fonts.cache", true},
      {"7f000000a000-7f000000c000 r-xp 00000000 08:01 99 /usr/lib/old.so (deleted)", true},
      {"7f000000c000-7f000000d000 r--p 00000000 00:00 0 ", false},
      {"7ffc00000000-7ffc00002000 r--p 00000000 00:00 0                  [vvar]", false},
      {"7f000000d000-7f000000e000 r--s 00000000 00:05 321 /dev/dri/card0", false},
      {"7f000000e000-7f000000d000 r--p 00000000 08:01 5 /usr/lib/backwards.so", false},
      {"not a mapping at all", false},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.line + "\n");
    EXPECT_EQ(ReadOnlyFileMappings(in).size(), c.kept ? 1u : 0u) << c.line;
  }
  std::istringstream two(std::string(cases[0].line) + "\n" + cases[2].line + "\n" + cases[4].line);
  const std::vector<Span> spans = ReadOnlyFileMappings(two);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0], (Span{0x7f0000000000, 0x7f0000004000}));
  EXPECT_EQ(spans[1], (Span{0x7f0000008000, 0x7f000000a000}));
}

// Whether a page of this process is in memory, and whether it is a file page.
std::uint64_t PageMapEntry(const void* at) {
  const int fd = open("/proc/self/pagemap", O_RDONLY);
  std::uint64_t entry = 0;
  const long page = sysconf(_SC_PAGESIZE);
  const off_t where = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(at) / page * 8);
  EXPECT_EQ(pread(fd, &entry, sizeof entry, where), static_cast<ssize_t>(sizeof entry));
  close(fd);
  return entry;
}
bool Present(const void* at) { return PageMapEntry(at) >> 63 & 1; }
bool FilePage(const void* at) { return PageMapEntry(at) >> 61 & 1; }

TEST(Resident, DropsCleanFilePagesAndKeepsWrittenOnes) {
  const long page = sysconf(_SC_PAGESIZE);
  constexpr int kPages = 8, kWritten = 2;
  char path[] = "/tmp/quilto-resident-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  unlink(path);
  for (int p = 0; p < kPages; ++p) {
    const std::string fill(static_cast<std::size_t>(page), static_cast<char>('a' + p));
    ASSERT_EQ(write(fd, fill.data(), fill.size()), static_cast<ssize_t>(fill.size()));
  }
  // As the loader does with a library's relocated constants: written, then made read-only.
  void* mapped = mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* bytes = static_cast<volatile char*>(mapped);
  bytes[kWritten * page] = 'W';
  ASSERT_EQ(mprotect(mapped, kPages * page, PROT_READ), 0);
  for (int p = 0; p < kPages; ++p) (void)bytes[p * page + 1];
  ASSERT_TRUE(Present(const_cast<char*>(&bytes[0])));
  ASSERT_TRUE(FilePage(const_cast<char*>(&bytes[0])));

  EXPECT_GE(ReleaseIdlePages(), kPages - 1);

  for (int p = 0; p < kPages; ++p) {
    const void* at = const_cast<char*>(&bytes[p * page]);
    EXPECT_EQ(Present(at), p == kWritten) << "page " << p;
  }
  // Read again, every page holds what it held: the file's bytes, and the one written.
  EXPECT_EQ(bytes[kWritten * page], 'W');
  for (int p = 0; p < kPages; ++p) EXPECT_EQ(bytes[p * page + 1], 'a' + p) << "page " << p;
  munmap(mapped, kPages * page);
  close(fd);
}

}  // namespace
}  // namespace quilto::window
