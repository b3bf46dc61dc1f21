#pragma once
// The window program carries some sixty libraries (the window system's, the sound server's, the
// desktop bus's) whose start-up touches far more pages than a clock tick ever uses again. A
// process's resident pages are not free while it sleeps: on a virtual machine whose hypervisor
// shadows the page tables, every wake-up costs in proportion to them (about 10 us per resident
// MiB for each wake-up, measured). So once the program falls idle it lets go of what it holds
// but does not use: freed heap, and the page-table entries of the file pages of its read-only
// mappings (library code and constants). Those pages stay in the page cache: touching one
// again costs a minor fault, no disk.
#include <istream>
#include <vector>

namespace quilto::window {

// A range of addresses, start included, end not.
struct Span {
  unsigned long start = 0, end = 0;
  bool operator==(const Span&) const = default;
};

// The mappings whose file pages may be dropped, from the lines of /proc/<pid>/maps: readable,
// not writable, backed by a file that is not a device. Pages copied on write before a mapping
// was made read-only (a library's relocated constants) are anonymous and are never dropped.
std::vector<Span> ReadOnlyFileMappings(std::istream& maps);

// Gives freed heap back to the system and drops this process's page-table entries for the file
// pages of its read-only file mappings. Returns how many pages were dropped.
long ReleaseIdlePages();

}  // namespace quilto::window
