/*
 * Loads a text file into the viewer. It clears the title area and the message row, shows the
 * file's name right-aligned on row 1, then opens the file under the next free number and reads it
 * line by line into slots 1..n. A file refused for its byte length or for its line count closes
 * all files, sounds a tone, asks for a key on row 25 and empties the name.
 */
#include "viewer/document_loader.h"

#include <algorithm>

#include "base/record_file.h"
#include "console/input.h"

namespace quilto {
namespace {

void Blanks(Program& prog, int row, int col, int count) {
  Console& con = prog.con();
  con.PlaceCursor(row, col, 0);
  con.WriteText(std::string(static_cast<std::size_t>(count), ' '));
}

// The name as row 1 shows it: the file's own name without its folder, in capitals, at most
// 79 characters so that it always ends at column 79.
std::string ShownName(const std::string& file_name) {
  const auto slash = file_name.find_last_of('/');
  std::string name = slash == std::string::npos ? file_name : file_name.substr(slash + 1);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // Keeps the last 79 characters, so a long name loses its start. Placed at column 80 - size, a
  // 12-character name starts at column 68.
  if (name.size() > 79) name.erase(0, name.size() - 79);
  return name;
}

void Refuse(Program& prog, std::string& file_name, int& esc_flag) {
  Console& con = prog.con();
  con.Tone(500, 3);
  Blanks(prog, 25, 1, 80);
  esc_flag = EditLine(con, 25, 2, "SORRY, CAN'T LOAD THE FILE ... PRESS ANY KEY ", 0, "").esc_flag;
  Blanks(prog, 25, 1, 80);
  file_name.clear();
}

}  // namespace

void LoadDocument(Program& prog, std::string& file_name, std::vector<std::string>& lines,
                  int& document_end, int& esc_flag) {
  Console& con = prog.con();
  Blanks(prog, 1, 21, 59);
  Blanks(prog, 25, 1, 80);
  esc_flag = 0;
  const std::string shown = ShownName(file_name);
  con.PlaceCursor(1, 80 - static_cast<int>(shown.size()), 0);
  con.WriteText(shown);
  lines.assign(kLineTableSlots, std::string());

  const int number = prog.files.NextFileNumber();
  prog.files.OpenInput(file_name, number);
  Blanks(prog, 25, 1, 80);
  // Checked from the file length before any line is read: the limit is 1048576 - 2000 = 1046576
  // bytes.
  if (kFreeTextMemory - kLoadReserve < prog.files.FileLength(number)) {
    prog.files.CloseAll();
    Refuse(prog, file_name, esc_flag);
    return;
  }
  int n = 0;
  for (;;) {
    if (prog.files.AtEnd(number)) {
      prog.files.CloseAll();
      // Slot 0 is never filled, so an empty file gives document_end 1.
      document_end = n + 1;
      return;
    }
    if (++n > kMaxDocumentLines) {
      prog.files.CloseAll();
      Refuse(prog, file_name, esc_flag);
      return;
    }
    lines[static_cast<std::size_t>(n)] = prog.files.ReadLine(number);
  }
}

}  // namespace quilto
