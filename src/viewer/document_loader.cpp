#include "viewer/document_loader.h"

#include <algorithm>

#include "console/input.h"
#include "console/record_file.h"

namespace quilto {
namespace {

void Blanks(Console& con, int row, int col, int count) {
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
  if (name.size() > 79) name.erase(0, name.size() - 79);
  return name;
}

void Refuse(Console& con, std::string& file_name, int& esc_flag) {
  con.Tone(500, 3);
  Blanks(con, 25, 1, 80);
  std::string result, text;
  int click_row = 0, click_col = 0;
  EditLine(con, 25, 2, "SORRY, CAN'T LOAD THE FILE ... PRESS ANY KEY ", 0, result, text, click_row,
           click_col, esc_flag);
  Blanks(con, 25, 1, 80);
  file_name.clear();
}

}  // namespace

void LoadDocument(Console& con, std::string& file_name, std::vector<std::string>& lines,
                  int& document_end, int& esc_flag) {
  Blanks(con, 1, 21, 59);
  Blanks(con, 25, 1, 80);
  esc_flag = 0;
  const std::string shown = ShownName(file_name);
  con.PlaceCursor(1, 80 - static_cast<int>(shown.size()), 0);
  con.WriteText(shown);
  lines.assign(kLineTableSlots, std::string());

  const int number = files.NextFileNumber();
  files.OpenInput(file_name, number);
  Blanks(con, 25, 1, 80);
  if (kFreeTextMemory - kLoadReserve < files.FileLength(number)) {
    files.CloseAll();
    Refuse(con, file_name, esc_flag);
    return;
  }
  int n = 0;
  for (;;) {
    if (files.AtEnd(number)) {
      files.CloseAll();
      document_end = n + 1;
      return;
    }
    if (++n > kMaxDocumentLines) {
      files.CloseAll();
      Refuse(con, file_name, esc_flag);
      return;
    }
    lines[static_cast<std::size_t>(n)] = files.ReadLine(number);
  }
}

}  // namespace quilto
