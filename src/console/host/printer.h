#pragma once
// Where printer output goes on a machine without a line printer: a file (QUILTO.PRN in the
// current folder unless told otherwise), a device path, or a command that receives each job on
// its standard input ("|lpr -P office"). Bytes are collected into jobs; a job ends with a form
// feed and its line end, and is then appended to the file or piped to a fresh run of the
// command. Text is converted from code page 437 to UTF-8 unless raw output is asked for.
#include <string>
#include <string_view>

namespace quilto::host {

inline constexpr const char* kDefaultPrinterFile = "QUILTO.PRN";

class PrinterSink {
 public:
  // `destination`: "" for the default file, a path, or '|' followed by a shell command line.
  explicit PrinterSink(std::string destination, bool raw = false);
  // Collects bytes, sending each job as it completes. Returns 0, or 25 (device fault) when the
  // destination cannot be written or the command cannot start or ends unsuccessfully; the
  // failed job is discarded.
  int Write(std::string_view bytes);
  // Sends whatever is pending as a last job (at the program's end). Same results as Write.
  int Flush();

 private:
  int SendJob(const std::string& job);
  int AppendToFile(const std::string& data) const;
  int RunCommand(const std::string& data) const;
  std::string Convert(std::string_view job) const;

  std::string destination_;
  bool raw_;
  std::string job_;
};

}  // namespace quilto::host
