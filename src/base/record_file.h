#pragma once
// The text forms of every data file: numbered files, NumberItem, zones of 14, QuotedWriter,
// ItemReader and LineReader. Every operation throws QuiltoError with the program's error code.
//
// Output files are written to a temporary file in the same folder and replace the old file only
// when closed complete (CloseFile / CloseAll); AbandonAll (used by the error trap) removes the
// temporary files and leaves the old files whole. A data file is never emptied before the new
// one is written.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace quilto {

enum class Separator { kNone, kZone, kLineEnd };
using Item = std::variant<int, std::string>;

std::string NumberItem(int value);  // " 14 ", " 0 ", "-3 "

class RecordFiles {
 public:
  RecordFiles();
  ~RecordFiles();
  RecordFiles(const RecordFiles&) = delete;
  RecordFiles& operator=(const RecordFiles&) = delete;

  void OpenInput(const std::string& name, int number);
  // OpenInput for a file that need not exist: false when there is none (no exception, since
  // most days have no file); any other failure throws as OpenInput does.
  bool OpenInputIfPresent(const std::string& name, int number);
  void OpenOutput(const std::string& name, int number);
  int NextFileNumber() const;
  void CloseFile(int number);
  void CloseAll();
  void AbandonAll();
  void DeleteFile(const std::string& name);
  bool AtEnd(int number);
  long FileLength(int number);
  void WriteItem(int number, const Item& item, Separator separator);
  // The same for a text, written from where it is (an Item would be a copy of it).
  void WriteItem(int number, const std::string& text, Separator separator);
  void WriteQuoted(int number, const std::vector<Item>& items);
  int ReadItemInt(int number);
  std::string ReadItemText(int number);
  // ReadItemText for each of `into` in turn, reusing the strings' storage.
  void ReadItemTexts(int number, std::span<std::string> into);
  std::string ReadLine(int number);
  // Every remaining line as one cell's character appended to `cells` (a blank for an empty
  // line), when each line holds one item of at most one character, as the program writes note
  // and sheet files; else false, with nothing read or appended (ReadItemTexts reads such a file).
  bool ReadLineChars(int number, std::string& cells);
  // How many lines ReadLine would still return before the end, without reading them.
  int LinesLeft(int number);

 private:
  struct OpenFile;
  OpenFile& Get(int number);
  std::vector<std::unique_ptr<OpenFile>> files_;  // index = file number
};

// Removes the temporary files that saves cut short (by a kill or a crash) left in `folder`:
// regular files of this user named "." + a data file's name + "." + six characters. Only call
// it while no other copy of the program can be saving there. Returns how many went.
int RemoveStaleTemporaries(const std::string& folder);
// The same for the saves of one file of any name (an export): its temporaries beside it.
int RemoveStaleTemporariesOf(const std::string& target);

// The system call a save makes to put a file, and then its folder, on the disk (fsync). Tests
// put one of their own in its place to see what each save syncs; it returns the one it replaces.
using SyncCall = int (*)(int fd);
SyncCall ReplaceSyncCall(SyncCall call);

}  // namespace quilto
