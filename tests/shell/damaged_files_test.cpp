// Damaged data files of every kind never end the program: files written by the program itself
// are cut, bytes in them replaced and runs of them doubled, and then every view that reads
// them is visited with a little typing. A damaged file may give an error message, never a
// crash or an exception that escapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/script/scripted_backend.h"
#include "program/program.h"
#include "shell/startup.h"
#include "support/run.h"
#include "support/scratch_dir.h"

namespace quilto::test {
namespace {

// Steps through every view that reads a data file, typing into the editable ones.
void VisitEveryView(ScriptedBackend& b) {
  b.Keys("m").Ext(keys::kPgDn).Ext(keys::kPgUp).Enter().Keys("xy").Esc().Esc();
  b.Keys("d").Enter().Keys("x").Esc().Esc();
  b.Keys("w").Enter().Keys("x").Esc().Esc();
  b.Keys("a").Ext(keys::kPgDn).Enter().Keys("x").Esc().Esc().Esc();
  b.Keys("h").Ext(keys::kPgDn).Esc().Esc();
  b.Keys("y").Esc();
  b.Keys("q");
}

// Runs the program once on a scripted display; false with a message when anything but the
// script's own end escaped.
bool RunOnce(const std::function<void(ScriptedBackend&)>& script, std::string& failure,
             int rows = 50) {
  ScriptedBackend::Options options;
  options.max_text_rows = rows;
  ScriptedBackend backend(options);
  script(backend);
  Console con(backend, backend, "");
  Program prog(con);
  try {
    RunUntilScriptEnd([&] { RunQuilto(prog); });
  } catch (const std::exception& e) {
    failure = e.what();
    return false;
  } catch (...) {
    failure = "an exception of an unknown type";
    return false;
  }
  return true;
}

// Every file in the current folder, by name.
std::map<std::string, std::string> FilesHere() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name[0] != '.') files[name] = ReadFileBytes(name);
  }
  return files;
}

class Damage {
 public:
  explicit Damage(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}

  std::string Apply(std::string bytes) {
    if (bytes.empty()) return "\r\n";
    // Half of the damage goes to the first line or two, where counts and dates are.
    const auto size = static_cast<std::uint32_t>(
        Next(2) == 0 ? std::min<std::size_t>(bytes.size(), 40) : bytes.size());
    switch (Next(4)) {
      case 0:  // cut short
        bytes.resize(Next(size));
        break;
      case 1:  // a run doubled
      {
        const std::uint32_t at = Next(size);
        bytes.insert(at, bytes.substr(at, 1 + Next(200)));
        break;
      }
      case 2:  // a number far out of range in place of a byte
        bytes.replace(Next(size), 1, "-99999999999");
        break;
      default:  // bytes that mean something to the readers, here and there
        for (int n = 1 + static_cast<int>(Next(8)); n > 0; --n) {
          static constexpr char kMeaningful[] = {',', '"', '\r', '\n',   '\x1a', '\0',
                                                 ' ', '-', '9',  '\xff', '\t'};
          bytes[Next(size)] = kMeaningful[Next(sizeof kMeaningful)];
        }
        break;
    }
    return bytes;
  }

 private:
  std::uint32_t Next(std::uint32_t below) {
    state_ = state_ * 1664525u + 1013904223u;
    return below == 0 ? 0 : (state_ >> 8) % below;
  }
  std::uint32_t state_;
};

TEST(DamagedFilesTest, NoDamagedFileEndsTheProgram) {
  ScratchDir scratch;
  // Good files first, written by the program: settings, month notes, a day, the week, a book
  // and its labels; and a short manual.
  WriteFileBytes("QUILTO.DOC", "QUILTO\r\n\r\nA first line.\r\nA second line.\r\n\x1a");
  WriteFileBytes("ADDRESS.CAL", "0\r\n");
  std::string failure;
  ASSERT_TRUE(RunOnce(
      [](ScriptedBackend& b) {
        b.Keys("m").Enter().Keys("lunch").Esc().Esc();
        b.Keys("d").Enter().Keys("dentist").Esc().Esc();
        b.Keys("w").Enter().Keys("gym").Esc().Esc();
        b.Keys("a").Enter().Keys("Smith").Esc().Esc().Esc();
        b.Keys("q");
      },
      failure))
      << failure;
  const std::map<std::string, std::string> good = FilesHere();
  std::string names;
  for (const auto& [name, bytes] : good) names += name + " ";
  ASSERT_EQ(good.size(), 7u) << "the program wrote other files than expected: " << names;

  // QUILTO_DAMAGE_RUNS asks for more damaged copies of each file, for a longer search by hand.
  const char* runs_asked = std::getenv("QUILTO_DAMAGE_RUNS");
  const std::uint32_t runs = runs_asked != nullptr ? std::strtoul(runs_asked, nullptr, 10) : 60;
  for (const auto& [name, bytes] : good) {
    for (std::uint32_t seed = 0; seed < runs; ++seed) {
      for (const auto& [other, other_bytes] : good) WriteFileBytes(other, other_bytes);
      const std::string damaged = Damage(seed).Apply(bytes);
      WriteFileBytes(name, damaged);
      // Every other run on the smaller screen, which reads the same files with other layouts.
      EXPECT_TRUE(RunOnce(VisitEveryView, failure, seed % 2 == 0 ? 50 : 43))
          << name << " damaged with seed " << seed << ": " << failure;
    }
  }
}

}  // namespace
}  // namespace quilto::test
