#pragma once
// Failures carry a numeric code from the operation that failed to the one error trap.
#include <exception>
#include <string>
#include <utility>

namespace quilto {

// Error codes the trap knows by number.
enum ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDivisionByZero = 11,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// Thrown by any failing console, file or printer operation; caught only by the trap's callers.
class QuiltoError : public std::exception {
 public:
  explicit QuiltoError(int code) : code_(code) {}
  int code() const { return code_; }
  const char* what() const noexcept override { return "quilto error"; }

 private:
  int code_;
};

// A data file whose contents are not what its kind holds (it ends early, counts wrong): the
// code the trap knows, and for the command-line modes the line (0 for none) and what is wrong.
class FileFormatError : public QuiltoError {
 public:
  FileFormatError(int code, int line, std::string what)
      : QuiltoError(code), line_(line), what_(std::move(what)) {}
  int line() const { return line_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  int line_;
  std::string what_;
};

// Maps an errno value from the operating system to the program's file error code.
int ErrorCodeFromErrno(int err);

}  // namespace quilto
