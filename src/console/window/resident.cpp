#include "console/window/resident.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace quilto::window {
namespace {

// One line of the maps file: "start-end perms offset device inode [path]".
bool Droppable(const std::string& line, Span& span) {
  std::istringstream in(line);
  std::string range, perms, offset, device, path;
  unsigned long inode = 0;
  if (!(in >> range >> perms >> offset >> device >> inode) || inode == 0) return false;
  std::getline(in >> std::ws, path);
  if (perms.size() != 4 || perms[0] != 'r' || perms[1] != '-') return false;
  if (path.empty() || path[0] != '/' || path.starts_with("/dev/")) return false;
  const std::size_t dash = range.find('-');
  if (dash == std::string::npos) return false;
  try {
    std::size_t used = 0;
    span.start = std::stoul(range.substr(0, dash), &used, 16);
    if (used != dash) return false;
    span.end = std::stoul(range.substr(dash + 1), &used, 16);
    if (used != range.size() - dash - 1) return false;
  } catch (const std::exception&) {
    return false;
  }
  return span.end > span.start;
}

// Page-map entry bits: the page is in memory; it is a file page (or shared), not anonymous.
constexpr std::uint64_t kPresent = std::uint64_t{1} << 63;
constexpr std::uint64_t kFilePage = std::uint64_t{1} << 61;

// Drops the present file pages of a span, in runs that only an anonymous page breaks (pages
// not in memory cost nothing to drop); returns how many were present.
long DropFilePages(int pagemap, const Span& span, unsigned long page) {
  long dropped = 0, present = 0;
  unsigned long run_start = 0, run_end = 0;
  const auto drop_run = [&] {
    if (present > 0 &&
        madvise(reinterpret_cast<void*>(run_start), run_end - run_start, MADV_DONTNEED) == 0) {
      dropped += present;
    }
    present = 0;
    run_start = run_end = 0;
  };
  std::array<std::uint64_t, 512> entries;
  for (unsigned long at = span.start; at < span.end;) {
    const unsigned long count = std::min<unsigned long>(entries.size(), (span.end - at) / page);
    const ssize_t got = pread(pagemap, entries.data(), count * sizeof entries[0],
                              static_cast<off_t>(at / page * sizeof entries[0]));
    if (got <= 0) break;
    const unsigned long read = static_cast<unsigned long>(got) / sizeof entries[0];
    for (unsigned long i = 0; i < read; ++i, at += page) {
      const bool in_memory = entries[i] & kPresent;
      if (in_memory && !(entries[i] & kFilePage)) {  // copied on write: kept
        drop_run();
        continue;
      }
      if (run_end == 0) run_start = at;
      run_end = at + page;
      present += in_memory ? 1 : 0;
    }
    if (read < count) break;
  }
  drop_run();
  return dropped;
}

}  // namespace

std::vector<Span> ReadOnlyFileMappings(std::istream& maps) {
  std::vector<Span> out;
  Span span;
  for (std::string line; std::getline(maps, line);)
    if (Droppable(line, span)) out.push_back(span);
  return out;
}

long ReleaseIdlePages() {
  std::vector<Span> spans;
  {
    std::ifstream maps("/proc/self/maps");
    spans = ReadOnlyFileMappings(maps);
  }
  long dropped = 0;
  const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (pagemap >= 0) {
    const long page = sysconf(_SC_PAGESIZE);
    for (const Span& s : spans)
      dropped += DropFilePages(pagemap, s, static_cast<unsigned long>(page));
    close(pagemap);
  }
  spans = {};
  malloc_trim(0);
  return dropped;
}

}  // namespace quilto::window
