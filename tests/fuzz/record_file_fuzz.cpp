// The record-file reader on any bytes: items, lines and the line count in any order. The input's
// first four bytes choose the reads, the rest is the file. The file is a memory file opened by
// its /proc name, so the reader opens it as it opens a data file on disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/errors.h"
#include "base/record_file.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kChoices = 4;
constexpr int kMostReads = 64;

const std::string& MemoryFile(int& fd) {
  static const int memory = ::memfd_create("record", 0);
  static const std::string name = "/proc/self/fd/" + std::to_string(memory);
  fd = memory;
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quilto::fuzz::Check;
  if (size < kChoices) return 0;
  int fd = -1;
  const std::string& name = MemoryFile(fd);
  if (::ftruncate(fd, 0) != 0) return 0;
  const std::size_t body = size - kChoices;
  if (::pwrite(fd, data + kChoices, body, 0) != static_cast<ssize_t>(body)) return 0;

  // Reading the lines as cell characters gives each line's item's first character, or declines
  // and reads nothing.
  try {
    quilto::RecordFiles chars;
    chars.OpenInput(name, 1);
    std::string cells = "kept";
    if (chars.ReadLineChars(1, cells)) {
      Check(chars.AtEnd(1), "the characters are read to the end");
      quilto::RecordFiles items;
      items.OpenInput(name, 1);
      std::string expected = "kept";
      for (int left = items.LinesLeft(1); left > 0; --left) {
        const std::string item = items.ReadItemText(1);
        expected += item.empty() ? ' ' : item[0];
      }
      Check(cells == expected, "the characters are the items' first characters");
    } else {
      Check(cells == "kept" && !chars.AtEnd(1), "declining reads nothing");
    }
  } catch (const quilto::QuiltoError&) {
    Check(false, "a file whose lines are read as characters reads as items too");
  }

  quilto::RecordFiles files;
  try {
    files.OpenInput(name, 1);
    Check(files.FileLength(1) == static_cast<long>(body), "FileLength is the file's size");
    for (int read = 0; read < kMostReads && !files.AtEnd(1); ++read) {
      switch (data[read % kChoices] % 5) {
        case 0:
          files.ReadItemInt(1);
          break;
        case 1: {
          const std::string text = files.ReadItemText(1);
          Check(text.find('\0') == std::string::npos, "texts hold no NUL byte");
          break;
        }
        case 2: {
          std::string texts[3];
          files.ReadItemTexts(1, texts);
          break;
        }
        case 3: {
          const std::string line = files.ReadLine(1);
          Check(line.find_first_of("\r\n") == std::string::npos, "a line holds no line end");
          break;
        }
        default: {
          // LinesLeft promises how many lines ReadLine still returns.
          const int left = files.LinesLeft(1);
          int lines = 0;
          while (!files.AtEnd(1)) {
            files.ReadLine(1);
            ++lines;
          }
          Check(lines == left, "LinesLeft counts the lines ReadLine returns");
          break;
        }
      }
    }
  } catch (const quilto::QuiltoError& e) {
    Check(e.code() == quilto::kInputPastEnd, "reading a file fails only by reading past its end");
  }
  return 0;
}
