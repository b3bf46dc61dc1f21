/*
 * Gives each test a fresh temporary folder made by mkdtemp and used as the working directory while
 * the ScratchDir lives. The destructor switches back to the saved folder and deletes the temporary
 * one. The free helpers read, write and check files by name, relative to whatever folder is
 * current.
 */
#include "support/scratch_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quilto::test {

ScratchDir::ScratchDir() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quilto-test-XXXXXX").string();
  if (char* made = mkdtemp(pattern.data())) path_ = made;
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overloads keep the destructor from throwing. The folder is left before it is
  // removed.
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool FileExists(const std::string& name) { return std::filesystem::exists(name); }

}  // namespace quilto::test
