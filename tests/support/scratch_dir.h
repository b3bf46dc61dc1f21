#pragma once
// Runs a test in a fresh empty folder of its own (views read and write the current directory),
// and goes back to the previous folder afterwards.
#include <filesystem>
#include <string>

namespace quilto::test {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// The whole content of a file in the current folder ("" when missing); and writing one.
std::string ReadFileBytes(const std::string& name);
void WriteFileBytes(const std::string& name, const std::string& bytes);
bool FileExists(const std::string& name);

}  // namespace quilto::test
