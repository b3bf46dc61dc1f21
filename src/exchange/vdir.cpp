// The vdir folder: listing by directory entries, atomic replacement with POSIX calls (the
// directory is flushed too, so a rename survives a power cut).
#include "exchange/vdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "exchange/exchange_error.h"

namespace quilto::exchange {

namespace {

// Seconds and nanoseconds as one signed count of nanoseconds: 2 s and 5 ns give 2000000005.
std::int64_t MtimeNs(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Sixteen zero-padded hex digits (255 gives "00000000000000ff"); the 17 bytes hold them and the
// terminating NUL.
std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// A uid serves as a file name unchanged only when it has 1 to 80 bytes, no leading '.' (List skips
// such names, and Write's temporaries use them) and only the listed bytes, so it holds no '/'.
bool SafeName(const std::string& uid) {
  if (uid.empty() || uid.size() > 80 || uid[0] == '.') return false;
  return std::all_of(uid.begin(), uid.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '@' ||
           c == '.' || c == '_' || c == '-' || c == '+';
  });
}

}  // namespace

Vdir::Vdir(std::string folder, std::string extension)
    : folder_(std::move(folder)), extension_(std::move(extension)) {}

std::string Vdir::Path(const std::string& name) const { return folder_ + "/" + name; }

// stat follows symbolic links, so a link to a directory counts as the folder.
bool Vdir::Exists() const {
  struct stat st {};
  return ::stat(folder_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Vdir::Create() const {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // The error_code overload reports failure instead of throwing filesystem_error; the Exists check
  // also rejects a path that is there but is not a directory.
  if (ec || !Exists()) throw ExchangeError(folder_, 0, "cannot be made: " + ec.message());
}

std::string ListingFingerprint(const std::vector<VdirEntry>& files) {
  // Each file's FNV-1a hash, summed: the same whatever order the folder lists them in.
  std::uint64_t sum = 0;
  for (const VdirEntry& f : files) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::string_view text) {
      for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    };
    mix(f.name);
    // The numbers as their bytes: no formatting for each of ten thousand files.
    for (const std::int64_t number : {f.size, f.mtime_ns}) {
      const auto bits = static_cast<std::uint64_t>(number);
      for (int shift = 0; shift < 64; shift += 8) {
        hash = (hash ^ ((bits >> shift) & 0xff)) * 1099511628211ull;
      }
    }
    sum += hash;
  }
  // Room for a count of up to 20 digits, the colon, 16 hex digits and the NUL.
  char text[40];
  std::snprintf(text, sizeof text, "%zu:%016llx", files.size(),
                static_cast<unsigned long long>(sum));
  return text;
}

// A folder that cannot be opened lists as empty rather than throwing; unsorted, the order is
// readdir's.
std::vector<VdirEntry> Vdir::List(bool sorted) const {
  std::vector<VdirEntry> entries;
  DIR* dir = ::opendir(folder_.c_str());
  if (!dir) return entries;
  const int dir_fd = ::dirfd(dir);
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    // A name must be longer than the extension and end with it; dot names (".", "..", temporaries)
    // are skipped.
    if (name.empty() || name[0] == '.' || name.size() <= extension_.size() ||
        name.compare(name.size() - extension_.size(), extension_.size(), extension_) != 0) {
      continue;
    }
    struct stat st {};
    // fstatat with flags 0 follows links, so only names that resolve to regular files are kept.
    if (::fstatat(dir_fd, d->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    entries.push_back(VdirEntry{name, static_cast<std::int64_t>(st.st_size), MtimeNs(st)});
  }
  ::closedir(dir);
  if (sorted) {
    std::sort(entries.begin(), entries.end(),
              [](const VdirEntry& a, const VdirEntry& b) { return a.name < b.name; });
  }
  return entries;
}

std::string Vdir::Read(const std::string& name) const {
  const std::string path = Path(name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ExchangeError(path, 0, std::string("cannot be read: ") + std::strerror(errno));
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved first because close may change it.
      const int error = errno;
      ::close(fd);
      throw ExchangeError(path, 0, std::string("cannot be read: ") + std::strerror(error));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

VdirEntry Vdir::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = Path(name);
  // The temporary sits in the same folder, so rename replaces the target in one step; mkstemp
  // fills in the XXXXXX.
  std::string temp = Path("." + name + ".XXXXXX");
  const int fd = ::mkstemp(temp.data());
  if (fd < 0)
    throw ExchangeError(path, 0, std::string("cannot be written: ") + std::strerror(errno));
  const auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw ExchangeError(path, 0, std::string("cannot be written: ") + std::strerror(error));
  };
  ::fchmod(fd, 0644);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    done += static_cast<std::size_t>(n);
  }
  // The data reaches the disk before the name points at it; Flush must still be called for the
  // rename itself to last.
  if (::fsync(fd) != 0) fail(errno);
  struct stat st {};
  ::fstat(fd, &st);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw ExchangeError(path, 0, std::string("cannot be written: ") + std::strerror(error));
  }
  // On failure the old file at `path`, if any, is left untouched and only the temporary is
  // removed.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw ExchangeError(path, 0, std::string("cannot be written: ") + std::strerror(error));
  }
  return VdirEntry{name, static_cast<std::int64_t>(st.st_size), MtimeNs(st)};
}

// Makes earlier renames and unlinks in the folder durable; failures are ignored.
void Vdir::Flush() const {
  const int dir_fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
}

void Vdir::Remove(const std::string& name) const {
  const std::string path = Path(name);
  // A file that is already gone is not an error, so removing twice succeeds.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw ExchangeError(path, 0, std::string("cannot be removed: ") + std::strerror(errno));
  }
}

// An unsafe uid becomes its FNV-1a hash in hex; a name taken in `taken` or already on disk gets
// "-2", "-3" and so on before the extension.
std::string Vdir::NameFor(const std::string& uid, const std::vector<VdirEntry>& taken) const {
  std::string base;
  if (SafeName(uid)) {
    base = uid;
  } else {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : uid) hash = (hash ^ c) * 1099511628211ull;
    base = Hex(hash);
  }
  const auto used = [&](const std::string& name) {
    return std::any_of(taken.begin(), taken.end(),
                       [&](const VdirEntry& e) { return e.name == name; }) ||
           ::access(Path(name).c_str(), F_OK) == 0;
  };
  std::string name = base + extension_;
  for (int n = 2; used(name); ++n) name = base + "-" + std::to_string(n) + extension_;
  return name;
}

}  // namespace quilto::exchange
