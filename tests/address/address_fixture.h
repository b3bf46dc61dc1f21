#pragma once
// A scratch folder, reset globals and a scripted visit of the address book for every test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "address/address_book.h"
#include "address/address_internal.h"
#include "base/record_file.h"
#include "console/keys.h"
#include "console/pointer.h"
#include "console/script/scripted_backend.h"
#include "program/program.h"
#include "support/program_fixture.h"
#include "support/run.h"
#include "support/scratch_dir.h"
#include "support/screen_dump.h"

namespace quilto::address::test {

// The first lines of an entry; the lines not given are empty.
using Entry = std::vector<std::string>;

inline std::string Crlf(const std::string& line) { return line + "\r\n"; }

// A book file: the count line (NumberItem of the entry count unless given) and 21 lines per entry.
inline std::string BookBytes(const std::vector<Entry>& entries,
                             const std::string& count_line = "") {
  std::string out =
      Crlf(count_line.empty() ? NumberItem(static_cast<int>(entries.size())) : count_line);
  for (const Entry& entry : entries) {
    for (std::size_t k = 0; k < 21; ++k) out += Crlf(k < entry.size() ? entry[k] : "");
  }
  return out;
}

// Entries named by their first line only.
inline std::vector<Entry> Named(const std::vector<std::string>& names) {
  std::vector<Entry> entries;
  for (const std::string& name : names) entries.push_back({name});
  return entries;
}

inline const std::vector<std::string> kDefaultLabels = {
    "NAME    : ", "        - ", "ADDRESS : ", "        : ", "        : ", "        : ",
    "        - ", "PHONE #1: ", "        - ", "PHONE #2: ", "        - ", "FAX     : ",
    "        - ", "E-MAIL  : ", "        - ", "NOTES   : ", "        : ", "        : ",
    "        : ", "        : ", "        : "};

inline std::string DefaultLabelBytes() {
  std::string out;
  for (const std::string& label : kDefaultLabels) out += Crlf("\"" + label + "\"");
  return out;
}

// A back-end without a pointer driver: waits are driven by keys alone.
inline ScriptedBackend::Options NoPointerOptions() {
  ScriptedBackend::Options options;
  options.pointer = false;
  return options;
}

class AddressBookTest : public quilto::test::ProgramTest {
 protected:
  void SetUp() override {
    prog.ResetState();
    prog.files.AbandonAll();
    prog.ScreenRows = 50;
  }
  void TearDown() override { prog.files.AbandonAll(); }

  void WriteBook(const std::vector<Entry>& entries) {
    quilto::test::WriteFileBytes(prog.AddressFileName, BookBytes(entries));
  }
  std::string Book() const { return quilto::test::ReadFileBytes(prog.AddressFileName); }

  quilto::test::ScratchDir dir_;
};

// One visit of the address book, driven by the script in `backend`.
struct Visit {
  explicit Visit(Program& program, ScriptedBackend::Options options = {})
      : prog(program), backend(options), con(backend, backend, "") {
    prog.UseConsole(con);
    ResetMouse(con);
  }
  // Runs the sequence; true when it returned by itself, false when the script ran out first.
  bool Run() {
    bool ran_out = quilto::test::RunUntilScriptEnd([&] { AddressBookSequence(prog); });
    return !ran_out;
  }
  std::string Row(int row) const { return quilto::test::RowText(con.Screen(), row); }
  std::string Bytes(int row, int col = 1, int len = 80) const {
    return quilto::test::RowBytes(con.Screen(), row, col, len);
  }
  // The header's "Screen # n of m" part.
  std::string Screen() const {
    const std::string row = Row(1);
    const std::size_t at = row.find("Screen #");
    std::string part = at == std::string::npos ? row : row.substr(at);
    while (!part.empty() && part.back() == ' ') part.pop_back();
    return part;
  }

  Program& prog;
  ScriptedBackend backend;
  Console con;
};

}  // namespace quilto::address::test
