#include "base/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "base/errors.h"

namespace quilto {

namespace {

constexpr int kMaxFileNumber = 255;
constexpr char kEndOfFileByte = 26;  // Ctrl+Z ends a file for reading
// A UTF-8 byte-order mark some editors put at the start of a text file; it is not part of the
// first line or item.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkSize = sizeof kByteOrderMark - 1;
constexpr int kZoneWidth = 14;
constexpr std::size_t kFlushSize = 64 * 1024;
// An item this long is written from where it is rather than copied to the pending bytes.
constexpr std::size_t kDirectSize = 4 * 1024;
constexpr long kSmallestInt = -32768;
constexpr long kLargestInt = 32767;

[[noreturn]] void Fail(int code) { throw QuiltoError(code); }
[[noreturn]] void FailErrno(int err) { throw QuiltoError(ErrorCodeFromErrno(err)); }

// A name with a NUL byte would be cut short by the system, so it is refused rather than
// silently naming another file.
void CheckName(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) Fail(kBadFileName);
}

std::filesystem::path AbsolutePath(const std::string& name) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(name, ec);
  if (ec) FailErrno(ec.value());
  return path;
}

// How two open files are recognised as the same file.
std::string KeyOf(const std::filesystem::path& path) { return path.lexically_normal().string(); }

// KeyOf(AbsolutePath(name)). A data file is mostly named without a folder: its key is then the
// current folder (which the system gives without "." or ".." parts) and the name, put together
// without taking a path apart and building it again for every day's file.
std::string KeyOfName(const std::string& name) {
  if (name.find('/') == std::string::npos && name != "." && name != "..") {
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) != nullptr && folder[0] == '/') {
      std::string key = folder;
      if (key.back() != '/') key += '/';
      return key += name;
    }
  }
  return KeyOf(AbsolutePath(name));
}

mode_t DefaultMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// What one open file holds. Inputs are read whole on their first read; outputs collect their
// bytes in `pending`, go to a temporary file beside the target and replace it when closed.
struct FileState {
  FileState() = default;
  FileState(const FileState&) = delete;
  FileState& operator=(const FileState&) = delete;
  ~FileState() {
    if (fd >= 0) ::close(fd);
  }

  bool output = false;
  std::string key;
  int fd = -1;

  // input
  bool loaded = false;
  std::unique_ptr<char[]> data;  // the whole file, `size` bytes
  std::size_t size = 0;
  std::size_t pos = 0;
  std::size_t end = 0;  // reading stops here: the first Ctrl+Z or the real end
  long length = 0;
  // Where the next CR at or after `pos` is (`end` when there is none): searched for again only
  // once reading has passed it, so a file without CR is scanned for one only once.
  struct NextByte {
    std::size_t at = 0;
    bool known = false;
  };
  NextByte next_cr;
  bool has_nul = false;  // a NUL byte before `end`: texts must be cleaned of them

  // output
  std::filesystem::path target;
  std::filesystem::path temp;
  std::string pending;
  long written = 0;
  int column = 0;
};

void CloseDescriptor(FileState& f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
}

// Drops an unfinished output: the temporary file goes, the old file stays as it was.
void Discard(FileState& f) {
  CloseDescriptor(f);
  if (!f.temp.empty()) ::unlink(f.temp.c_str());
  f.temp.clear();
}

[[noreturn]] void DiscardAndFail(FileState& f, int err) {
  Discard(f);
  FailErrno(err);
}

void Load(FileState& f) {
  if (f.loaded) return;
  // One read of the whole file as its length promises, then on until the real end (a file may
  // grow while it is read). The buffer is not cleared first: every byte used is read into it.
  std::size_t capacity = static_cast<std::size_t>(std::max(f.length, 0L)) + 1;
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  std::size_t got_total = 0;
  for (;;) {
    if (got_total == capacity) {
      auto bigger = std::make_unique_for_overwrite<char[]>(capacity * 2);
      std::memcpy(bigger.get(), data.get(), got_total);
      data = std::move(bigger);
      capacity *= 2;
    }
    const ssize_t got = ::read(f.fd, data.get() + got_total, capacity - got_total);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      FailErrno(errno);
    }
    got_total += static_cast<std::size_t>(got);
  }
  CloseDescriptor(f);
  f.data = std::move(data);
  f.size = got_total;
  f.length = static_cast<long>(f.size);
  const void* stop = std::memchr(f.data.get(), kEndOfFileByte, f.size);
  f.end = stop == nullptr ? f.size
                          : static_cast<std::size_t>(static_cast<const char*>(stop) - f.data.get());
  f.has_nul = std::memchr(f.data.get(), '\0', f.end) != nullptr;
  if (f.size >= kByteOrderMarkSize &&
      std::memcmp(f.data.get(), kByteOrderMark, kByteOrderMarkSize) == 0) {
    f.pos = std::min(kByteOrderMarkSize, f.end);
  }
  f.loaded = true;
}

FileState& Input(FileState& f) {
  if (f.output) Fail(kBadFileMode);
  Load(f);
  return f;
}

void WriteOut(FileState& f, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(f.fd, bytes + done, size - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      DiscardAndFail(f, errno);
    }
    done += static_cast<std::size_t>(put);
  }
  f.written += static_cast<long>(done);
}

void Flush(FileState& f) {
  WriteOut(f, f.pending.data(), f.pending.size());
  f.pending.clear();
}

void Put(FileState& f, const std::string& bytes) {
  // The column counts the visible bytes since the last CR: only those after it are looked at.
  const void* last_cr = ::memrchr(bytes.data(), '\r', bytes.size());
  const char* from = bytes.data();
  if (last_cr != nullptr) {
    f.column = 0;
    from = static_cast<const char*>(last_cr) + 1;
  }
  for (const char* p = from; p < bytes.data() + bytes.size(); ++p) {
    if (static_cast<unsigned char>(*p) >= 32) ++f.column;
  }
  if (bytes.size() >= kDirectSize) {
    // A whole exported file comes as one item: it goes out as it is, not through a copy.
    Flush(f);
    WriteOut(f, bytes.data(), bytes.size());
    return;
  }
  f.pending += bytes;
  if (f.pending.size() >= kFlushSize) Flush(f);
}

SyncCall sync_call = &::fsync;

// Everything written reaches the disk under the target's name, or nothing changes.
void Commit(FileState& f) {
  Flush(f);
  if (sync_call(f.fd) != 0 && errno != EINVAL) DiscardAndFail(f, errno);
  const int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) DiscardAndFail(f, errno);
  if (::rename(f.temp.c_str(), f.target.c_str()) != 0) DiscardAndFail(f, errno);
  f.temp.clear();
  // The new name itself should survive a power cut too; a folder that cannot be synced is no
  // reason to fail a write that has already completed.
  const int dir = ::open(f.target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    sync_call(dir);
    ::close(dir);
  }
}

bool IsBlank(char c) { return c == ' '; }

// The bytes of `word` equal to `byte`, as the top bit of each such byte. Exact: adding 0x7f to
// the low seven bits of a byte never carries into the next byte.
std::uint64_t BytesEqual(std::uint64_t word, unsigned char byte) {
  const std::uint64_t x = word ^ (0x0101010101010101ull * byte);
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The sum of the eight byte lanes of a word.
long LaneSum(std::uint64_t lanes) {
  lanes = (lanes & 0x00ff00ff00ff00ffull) + ((lanes >> 8) & 0x00ff00ff00ff00ffull);
  lanes = (lanes & 0x0000ffff0000ffffull) + ((lanes >> 16) & 0x0000ffff0000ffffull);
  return static_cast<long>((lanes & 0xffffffffull) + (lanes >> 32));
}

void SkipBlanks(FileState& f) {
  while (f.pos < f.end && IsBlank(f.data[f.pos])) ++f.pos;
}

// Step 1 of every item: blanks are skipped and the file must not end before the item.
void StartItem(FileState& f) {
  SkipBlanks(f);
  if (f.pos >= f.end) Fail(kInputPastEnd);
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// A line ends with CR LF as the program writes it, or with a CR or an LF alone (files from
// other editors).
void ConsumeLineEnd(FileState& f) {
  if (f.data[f.pos++] == '\r' && f.pos < f.end && f.data[f.pos] == '\n') ++f.pos;
}

std::size_t NextOf(FileState& f, char byte, FileState::NextByte& next) {
  if (!next.known || next.at < f.pos) {
    const void* hit = std::memchr(f.data.get() + f.pos, byte, f.end - f.pos);
    next.at = hit != nullptr
                  ? static_cast<std::size_t>(static_cast<const char*>(hit) - f.data.get())
                  : f.end;
    next.known = true;
  }
  return next.at;
}

// The text from `pos` up to `stop` without its NUL bytes, which are never collected.
std::string TakeText(const FileState& f, std::size_t stop) {
  std::string text(f.data.get() + f.pos, stop - f.pos);
  if (f.has_nul) {
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  }
  return text;
}

// Ends an item: a comma right after it is its own terminator; otherwise blanks, then one comma
// or one line end, are taken; anything else is left for the next item.
void FinishItem(FileState& f) {
  if (f.pos < f.end && f.data[f.pos] == ',') {
    ++f.pos;
    return;
  }
  SkipBlanks(f);
  if (f.pos >= f.end) return;
  if (f.data[f.pos] == ',') {
    ++f.pos;
  } else if (IsLineEnd(f.data[f.pos])) {
    ConsumeLineEnd(f);
  }
}

// The decimal integer a text starts with, held to the 16-bit range; anything else gives 0.
int LeadingInteger(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value <= kLargestInt + 1) value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value < kSmallestInt) return static_cast<int>(kSmallestInt);
  if (value > kLargestInt) return static_cast<int>(kLargestInt);
  return static_cast<int>(value);
}

}  // namespace

struct RecordFiles::OpenFile : FileState {};

std::string NumberItem(int value) {
  const long long v = value;
  return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v) + " ";
}

RecordFiles::RecordFiles() = default;

RecordFiles::~RecordFiles() { AbandonAll(); }

void RecordFiles::OpenInput(const std::string& name, int number) {
  if (!OpenInputIfPresent(name, number)) Fail(kFileNotFound);
}

bool RecordFiles::OpenInputIfPresent(const std::string& name, int number) {
  if (number < 1 || number > kMaxFileNumber) Fail(kBadFileNumber);
  if (number < static_cast<int>(files_.size()) && files_[number]) Fail(kFileAlreadyOpen);
  CheckName(name);
  // Most days have no file: a name that opens nothing costs one system call, and the absolute
  // path is only made while an output is open that it might name.
  const bool writing = std::any_of(files_.begin(), files_.end(),
                                   [](const auto& open) { return open && open->output; });
  std::string key;
  if (writing) {
    key = KeyOfName(name);
    for (const auto& open : files_) {
      if (open && open->output && open->key == key) Fail(kFileAlreadyOpen);
    }
  }
  // O_NONBLOCK: opening a FIFO put in a data file's place would otherwise wait, deaf to
  // signals, for a writer that never comes. Only regular files are data files.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT) return false;
  if (fd < 0) FailErrno(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int err = errno;
    ::close(fd);
    FailErrno(err);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    Fail(S_ISDIR(info.st_mode) ? ErrorCodeFromErrno(EISDIR) : kPathFileAccessError);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto file = std::make_unique<OpenFile>();
  if (!writing) {
    try {
      key = KeyOfName(name);
    } catch (const QuiltoError&) {
      ::close(fd);
      throw;
    }
  }
  file->key = std::move(key);
  file->fd = fd;
  file->length = static_cast<long>(info.st_size);
  if (number >= static_cast<int>(files_.size())) files_.resize(number + 1);
  files_[number] = std::move(file);
  return true;
}

void RecordFiles::OpenOutput(const std::string& name, int number) {
  if (number < 1 || number > kMaxFileNumber) Fail(kBadFileNumber);
  if (number < static_cast<int>(files_.size()) && files_[number]) Fail(kFileAlreadyOpen);
  CheckName(name);
  std::filesystem::path target = AbsolutePath(name);
  // Writing through a link replaces the file it names, not the link. Only the user's own links
  // (or root's) are followed: another user's link planted in a shared folder would otherwise
  // make a save overwrite whatever file it names.
  std::error_code ec;
  struct stat link {};
  if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (link.st_uid != ::geteuid() && link.st_uid != 0) Fail(kPermissionDenied);
    std::filesystem::path real = std::filesystem::canonical(target, ec);
    if (!ec) target = real;
  }
  const std::string key = KeyOf(target);
  for (const auto& open : files_) {
    if (open && open->key == key) Fail(kFileAlreadyOpen);
  }

  mode_t mode = DefaultMode();
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) FailErrno(EISDIR);
    if (!S_ISREG(info.st_mode)) Fail(kPathFileAccessError);
    // The old file's protection is kept, and a file the user may not change stays unchanged.
    if (::access(target.c_str(), W_OK) != 0) FailErrno(errno);
    mode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    FailErrno(errno);
  }
  if (!target.has_filename()) Fail(kBadFileName);

  std::string base = target.filename().string();
  if (base.size() > 200) base.resize(200);  // room for the temporary name's additions
  std::string pattern = (target.parent_path() / ("." + base + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    // The file need not exist, so a missing name here is a missing folder.
    if (errno == ENOENT) Fail(kPathNotFound);
    FailErrno(errno);
  }
  auto file = std::make_unique<OpenFile>();
  file->output = true;
  file->key = key;
  file->fd = fd;
  file->target = target;
  file->temp = pattern;
  if (::fchmod(fd, mode) != 0) DiscardAndFail(*file, errno);
  if (number >= static_cast<int>(files_.size())) files_.resize(number + 1);
  files_[number] = std::move(file);
}

int RecordFiles::NextFileNumber() const {
  for (int number = 1; number <= kMaxFileNumber; ++number) {
    if (number >= static_cast<int>(files_.size()) || !files_[number]) return number;
  }
  Fail(kTooManyFiles);
}

void RecordFiles::CloseFile(int number) {
  if (number < 1 || number > kMaxFileNumber) Fail(kBadFileNumber);
  if (number >= static_cast<int>(files_.size()) || !files_[number]) return;
  std::unique_ptr<OpenFile> file = std::move(files_[number]);
  if (file->output) {
    Commit(*file);
  } else {
    CloseDescriptor(*file);
  }
}

void RecordFiles::CloseAll() {
  int first_error = 0;
  for (int number = 1; number < static_cast<int>(files_.size()); ++number) {
    try {
      CloseFile(number);
    } catch (const QuiltoError& e) {
      if (first_error == 0) first_error = e.code();
    }
  }
  if (first_error != 0) Fail(first_error);
}

void RecordFiles::AbandonAll() {
  for (auto& file : files_) {
    if (file) Discard(*file);
    file.reset();
  }
}

void RecordFiles::DeleteFile(const std::string& name) {
  CheckName(name);
  const std::filesystem::path path = AbsolutePath(name);
  // A file being rewritten would come back when closed.
  const std::string key = KeyOf(path);
  for (const auto& open : files_) {
    if (open && open->output && open->key == key) Fail(kFileAlreadyOpen);
  }
  if (::unlink(path.c_str()) != 0) FailErrno(errno);
}

RecordFiles::OpenFile& RecordFiles::Get(int number) {
  if (number < 1 || number >= static_cast<int>(files_.size()) || !files_[number]) {
    Fail(kBadFileNumber);
  }
  return *files_[number];
}

bool RecordFiles::AtEnd(int number) {
  FileState& f = Input(Get(number));
  return f.pos >= f.end;
}

long RecordFiles::FileLength(int number) {
  const OpenFile& f = Get(number);
  if (f.output) return f.written + static_cast<long>(f.pending.size());
  return f.length;
}

void RecordFiles::WriteItem(int number, const Item& item, Separator separator) {
  if (const auto* text = std::get_if<std::string>(&item))
    return WriteItem(number, *text, separator);
  WriteItem(number, NumberItem(std::get<int>(item)), separator);
}

void RecordFiles::WriteItem(int number, const std::string& text, Separator separator) {
  OpenFile& f = Get(number);
  if (!f.output) Fail(kBadFileMode);
  try {
    Put(f, text);
    switch (separator) {
      case Separator::kNone:
        break;
      case Separator::kZone:
        Put(f, std::string(kZoneWidth - f.column % kZoneWidth, ' '));
        break;
      case Separator::kLineEnd:
        Put(f, "\r\n");
        break;
    }
  } catch (const QuiltoError&) {
    files_[number].reset();  // the failed output is gone; its number is free again
    throw;
  }
}

void RecordFiles::WriteQuoted(int number, const std::vector<Item>& items) {
  OpenFile& f = Get(number);
  if (!f.output) Fail(kBadFileMode);
  std::string line;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) line += ',';
    if (std::holds_alternative<int>(items[i])) {
      line += std::to_string(std::get<int>(items[i]));
    } else {
      line += '"' + std::get<std::string>(items[i]) + '"';
    }
  }
  line += "\r\n";
  try {
    Put(f, line);
  } catch (const QuiltoError&) {
    files_[number].reset();
    throw;
  }
}

int RecordFiles::ReadItemInt(int number) {
  FileState& f = Input(Get(number));
  StartItem(f);
  std::string text;
  for (; f.pos < f.end; ++f.pos) {
    const char c = f.data[f.pos];
    if (c == ' ' || c == ',' || IsLineEnd(c)) break;
    if (c != '\0') text += c;
  }
  FinishItem(f);
  return LeadingInteger(text);
}

namespace {

// A text item in double quotes: everything up to the closing quote, line ends included.
void ReadQuotedText(FileState& f, std::string& text) {
  const std::size_t start = ++f.pos;
  const void* quote = std::memchr(f.data.get() + start, '"', f.end - start);
  const std::size_t stop =
      quote != nullptr ? static_cast<std::size_t>(static_cast<const char*>(quote) - f.data.get())
                       : f.end;
  text = TakeText(f, stop);
  f.pos = stop < f.end ? stop + 1 : stop;  // past the closing quote
  SkipBlanks(f);
  FinishItem(f);
}

// One text item into `text`, reusing its storage.
void ReadText(FileState& f, std::string& text) {
  StartItem(f);
  const char* data = f.data.get();
  // The usual items of note and sheet files: nothing, or one character, on a line of its own.
  const char first = data[f.pos];
  if (IsLineEnd(first)) {
    text.clear();
    ConsumeLineEnd(f);
    return;
  }
  if (f.pos + 1 < f.end && data[f.pos + 1] == '\r' && first != '\t' && first != '"' &&
      first != ',' && first != '\0') {
    text.clear();
    text.push_back(first);
    ++f.pos;
    ConsumeLineEnd(f);
    return;
  }
  // A text never starts with white space: tabs go with the blanks before it.
  while (f.pos < f.end && (IsBlank(data[f.pos]) || data[f.pos] == '\t')) ++f.pos;
  if (f.pos < f.end && data[f.pos] == '"') return ReadQuotedText(f, text);
  std::size_t stop = f.pos;
  while (stop < f.end && data[stop] != ',' && !IsLineEnd(data[stop])) ++stop;
  std::size_t last = stop;  // trailing blanks are not part of the text
  while (last > f.pos && IsBlank(data[last - 1])) --last;
  if (f.has_nul) {
    text = TakeText(f, last);
    while (!text.empty() && IsBlank(text.back())) text.pop_back();  // blanks before NULs go too
  } else {
    text.assign(data + f.pos, last - f.pos);
  }
  f.pos = stop;
  FinishItem(f);
}

}  // namespace

std::string RecordFiles::ReadItemText(int number) {
  std::string text;
  ReadText(Input(Get(number)), text);
  return text;
}

void RecordFiles::ReadItemTexts(int number, std::span<std::string> into) {
  FileState& f = Input(Get(number));
  const char* data = f.data.get();
  for (std::string& text : into) {
    // The items of note and sheet files, one per line, are mostly an empty line or a single
    // character: those are taken here, anything else as ReadText reads it.
    const std::size_t p = f.pos;
    if (p + 1 < f.end && data[p] == '\r' && data[p + 1] == '\n') {
      text.clear();
      f.pos = p + 2;
      continue;
    }
    const char c = data[p < f.end ? p : 0];
    if (p + 2 < f.end && c > ' ' && c != '"' && c != ',' && data[p + 1] == '\r' &&
        data[p + 2] == '\n') {
      text.assign(1, c);
      f.pos = p + 3;
      continue;
    }
    ReadText(f, text);
  }
}

int RecordFiles::LinesLeft(int number) {
  FileState& f = Input(Get(number));
  // A CR ends a line (an LF right after it belongs to it), and so does any other LF; text after
  // the last line end is one more line. Counted eight bytes at a time: the lines of note and
  // sheet files are mostly empty, far too short for a search per line to pay.
  const char* data = f.data.get();
  long lines = 0;
  std::size_t i = f.pos;
  bool cr_before = false;  // the byte before i is a CR
  // The line ends of each word are flagged in the top bit of their bytes (a CR, or an LF not
  // right after a CR: the two never share a byte) and summed a byte lane at a time; the lanes
  // are added up before any of them can pass 255.
  constexpr bool kLittle = std::endian::native == std::endian::little;
  constexpr std::uint64_t kFirst = kLittle ? 0x80u : 0x80ull << 56;
  constexpr std::uint64_t kLast = kLittle ? 0x80ull << 56 : 0x80u;
  constexpr int kLaneLimit = 255;
  std::uint64_t lanes = 0;
  int words = 0;
  for (; i + 8 <= f.end; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    const std::uint64_t cr = BytesEqual(word, '\r'), lf = BytesEqual(word, '\n');
    // The flag of the byte after each CR.
    const std::uint64_t after_cr = (kLittle ? cr << 8 : cr >> 8) | (cr_before ? kFirst : 0);
    lanes += (cr | (lf & ~after_cr)) >> 7;
    cr_before = (cr & kLast) != 0;
    if (++words == kLaneLimit) {
      lines += LaneSum(lanes);
      lanes = 0;
      words = 0;
    }
  }
  lines += LaneSum(lanes);
  for (; i < f.end; ++i) {
    const char c = data[i];
    lines += (c == '\r') || (c == '\n' && !cr_before);
    cr_before = c == '\r';
  }
  if (f.end > f.pos && !IsLineEnd(data[f.end - 1])) ++lines;
  return static_cast<int>(std::min<long>(lines, INT_MAX));
}

std::string RecordFiles::ReadLine(int number) {
  FileState& f = Input(Get(number));
  if (f.pos >= f.end) Fail(kInputPastEnd);
  // The line ends at the next CR, or at an LF before it.
  const std::size_t cr = NextOf(f, '\r', f.next_cr);
  const void* lf = std::memchr(f.data.get() + f.pos, '\n', cr - f.pos);
  const std::size_t stop =
      lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - f.data.get()) : cr;
  std::string line = TakeText(f, stop);
  f.pos = stop;
  if (f.pos < f.end) ConsumeLineEnd(f);
  return line;
}

bool RecordFiles::ReadLineChars(int number, std::string& cells) {
  FileState& f = Input(Get(number));
  if (f.has_nul) return false;
  const char* data = f.data.get();
  const std::size_t end = f.end;
  const std::size_t before = cells.size();
  // The characters are gathered in a block of their own and appended a block at a time: a
  // string made big enough first would be filled with zeros only to be written over.
  constexpr std::size_t kBlock = 4096;
  char block[kBlock];
  std::size_t n = 0;
  // Four empty lines as the program writes them, CR LF each. Most lines of note and sheet files
  // are empty: they are recognised a word at a time. Filled cells (one character and CR LF) are
  // taken in a loop of their own, and only what is neither is looked at byte by byte.
  constexpr std::uint64_t kEmptyLines = std::bit_cast<std::uint64_t>(
      std::array<char, 8>{'\r', '\n', '\r', '\n', '\r', '\n', '\r', '\n'});
  constexpr bool kLittle = std::endian::native == std::endian::little;
  const auto word_at = [data](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, data + at, 8);
    return word;
  };
  std::size_t p = f.pos;
  while (p < end) {
    if (n > kBlock - 16) {
      cells.append(block, n);
      n = 0;
    }
    if (data[p] == '\r') {
      // Sixteen empty lines at a time, leaving room in the block for the steps below.
      for (std::size_t runs = std::min((end - p) / 32, (kBlock - 8 - n) / 16); runs > 0; --runs) {
        if (((word_at(p) ^ kEmptyLines) | (word_at(p + 8) ^ kEmptyLines) |
             (word_at(p + 16) ^ kEmptyLines) | (word_at(p + 24) ^ kEmptyLines)) != 0) {
          break;
        }
        std::memset(block + n, ' ', 16);
        n += 16;
        p += 32;
      }
      // Then the empty lines among the next four, up to the first that is not (four blanks are
      // put down, and as many kept as there are).
      if (end - p >= 8) {
        const std::uint64_t differ = word_at(p) ^ kEmptyLines;
        std::memset(block + n, ' ', 4);
        if (differ == 0) {
          n += 4;
          p += 8;
          continue;
        }
        const std::size_t empty = static_cast<std::size_t>(kLittle ? std::countr_zero(differ)
                                                                   : std::countl_zero(differ)) /
                                  16;
        n += empty;
        p += 2 * empty;
      }
    } else {
      // Lines of one character and CR LF, as filled cells are written, one after another.
      for (std::size_t lines = std::min((end - p) / 3, kBlock - 8 - n); lines > 0; --lines) {
        const char c = data[p];
        if (static_cast<unsigned char>(c) < ' ' || c == '"' || c == ',' || data[p + 1] != '\r' ||
            data[p + 2] != '\n') {
          break;
        }
        block[n++] = c;
        p += 3;
      }
    }
    if (p == end) break;
    char c = data[p];
    if (IsLineEnd(c)) {
      block[n++] = ' ';
    } else {
      // One character that ReadText would take as it stands; a blank reads as an empty item.
      // A blank on the last line without a line end is past the end to ReadText: declined, so
      // that every reader of the file reports it alike.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < ' ' || c == '"' || c == ',' || (p + 1 < end && !IsLineEnd(data[p + 1])) ||
          (c == ' ' && p + 1 == end)) {
        cells.resize(before);
        return false;
      }
      block[n++] = c;
      if (++p == end) break;
      c = data[p];
    }
    ++p;  // the line end: CR LF, or a CR or an LF alone
    if (c == '\r' && p < end && data[p] == '\n') ++p;
  }
  cells.append(block, n);
  f.pos = end;
  return true;
}

SyncCall ReplaceSyncCall(SyncCall call) {
  const SyncCall old = sync_call;
  sync_call = call;
  return old;
}

namespace {

// Whether `entry` is a regular file of this user, and then removes it.
bool RemoveOwnFile(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    return false;
  }
  return ::unlink(path.c_str()) == 0;
}

}  // namespace

int RemoveStaleTemporariesOf(const std::string& target) {
  const std::filesystem::path path = AbsolutePath(target);
  const std::string prefix = "." + path.filename().string() + ".";
  DIR* dir = ::opendir(path.parent_path().c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() == prefix.size() + 6 && name.substr(0, prefix.size()) == prefix &&
        RemoveOwnFile(path.parent_path() / entry->d_name)) {
      ++removed;
    }
  }
  ::closedir(dir);
  return removed;
}

int RemoveStaleTemporaries(const std::string& folder) {
  // The names saves use: "." + the data file's name + "." + six characters from mkstemp. Most
  // entries of a folder are data files themselves, so a name is looked at as plain bytes and
  // only a candidate costs a system call.
  static const char* const kDataEndings[] = {".cal", ".ini", ".bgr", ".exp", ".doc"};
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  const int dir_fd = ::dirfd(dir);
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.') continue;
    const std::string_view data_name = name.substr(1, name.size() - 8);
    bool ours = false;
    for (const char* ending : kDataEndings) {
      const std::string_view e = ending;
      ours =
          ours || (data_name.size() > e.size() &&
                   std::equal(e.begin(), e.end(), data_name.end() - e.size(), [](char a, char b) {
                     return a == std::tolower(static_cast<unsigned char>(b));
                   }));
    }
    struct stat info {};
    if (!ours || ::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
      continue;
    if (::unlinkat(dir_fd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace quilto
