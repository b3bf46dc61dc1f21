#pragma once
// A failure of one of the command-line exchange modes: which file (or argument) and which line,
// and what is wrong. The mode stops before any data file is written.
#include <sys/stat.h>

#include <stdexcept>
#include <string>

#include "base/errors.h"
#include "base/record_file.h"

namespace quilto::exchange {

class ExchangeError : public std::runtime_error {
 public:
  // line 0: the failure has no line (a missing file, a bad argument).
  ExchangeError(std::string where, int line, const std::string& what)
      : std::runtime_error(what), where_(std::move(where)), line_(line) {}
  const std::string& where() const { return where_; }
  int line() const { return line_; }
  // "FILE:LINE: what" or "FILE: what": the one line the user sees.
  std::string Message() const {
    return where_ + (line_ > 0 ? ":" + std::to_string(line_) : std::string()) + ": " + what();
  }

 private:
  std::string where_;
  int line_;
};

// Words for a file operation's error code ("permission denied"), or "error N".
inline std::string FileErrorText(int code) {
  switch (code) {
    case 53:
      return "file not found";
    case 61:
      return "disk full";
    case 64:
      return "bad file name";
    case 70:
      return "permission denied";
    case 75:
      return "path/file access error";
    case 76:
      return "path not found";
    default:
      return "error " + std::to_string(code);
  }
}

// The cause of a failed file operation in words; a file that is there but is no regular file
// (a folder, a FIFO, a device) is named as what it is.
inline std::string FileCauseText(const std::string& name, int code) {
  struct stat info {};
  if (code == kPathFileAccessError && ::stat(name.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
  }
  return FileErrorText(code);
}

// Runs a read of the store: a damaged file becomes an ExchangeError naming its line, any other
// failure one naming the file and the cause.
template <typename Read>
auto Reading(const std::string& name, Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const FileFormatError& e) {
    throw ExchangeError(name, e.line(), e.what());
  } catch (const QuiltoError& e) {
    throw ExchangeError(name, 0, "cannot be read (" + FileCauseText(name, e.code()) + ")");
  }
}

// Runs a write through the atomic writer: on failure the old file stays and an ExchangeError
// names the file and the cause.
template <typename Write>
void Writing(const std::string& name, Write write) {
  RecordFiles files;
  try {
    write(files);
  } catch (const QuiltoError& e) {
    files.AbandonAll();
    throw ExchangeError(name, 0, "cannot be written (" + FileCauseText(name, e.code()) + ")");
  }
}

}  // namespace quilto::exchange
