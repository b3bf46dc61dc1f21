/*
 * Keeps a DocumentPage: the window TopLine..BottomLine, the current line, the cursor's row and
 * column, and HOffset. The page is moved for line and page keys, first and last page, and text
 * search. Each move sets the fields and then calls Settle, which raises HOffset and TopLine to at
 * least 1 and caps BottomLine at N. The moves reset SearchPos to 0, LineDown only when it moves,
 * while ShowHit sets it to the hit so the next FindText starts after it. LineAt gives an empty
 * string for any index outside the table.
 */
#include "viewer/document_page.h"

#include <algorithm>

namespace quilto {

DocumentPage OpenPage(int line_count) {
  DocumentPage page;
  page.N = line_count;
  return page;
}

void Settle(DocumentPage& page) {
  if (page.HOffset < 1) page.HOffset = 1;
  if (page.TopLine < 1) {
    page.TopLine = 1;
    page.BottomLine = kPageSpan + 1;
  }
  if (page.BottomLine > page.N) page.BottomLine = page.N;
}

void LineUp(DocumentPage& page) {
  page.SearchPos = 0;
  page.CursorRow = kFirstTextRow;
  --page.TopLine;
  // BottomLine follows only when the window would grow past kPageSpan, so a window shortened at
  // the end widens again.
  if (page.BottomLine - page.TopLine > kPageSpan) --page.BottomLine;
  Settle(page);
  page.CurLine = page.TopLine;
}

void LineDown(DocumentPage& page) {
  if (page.CurLine >= page.N) return;
  page.SearchPos = 0;
  page.CursorRow = kLastTextRow;
  ++page.TopLine;
  ++page.BottomLine;
  Settle(page);
  page.CurLine = page.TopLine + kPageSpan;
}

void PageUp(DocumentPage& page) {
  page.SearchPos = 0;
  // On the first page the cursor moves to the top row instead of the text scrolling.
  if (page.TopLine == 1) page.CursorRow = kFirstTextRow;
  page.TopLine -= kPageStep;
  page.BottomLine = page.TopLine + kPageSpan;
  if (page.TopLine < 1) {
    page.TopLine = 1;
    page.BottomLine = kPageSpan + 1;
  }
  page.CurLine = page.TopLine + page.CursorRow - kFirstTextRow;
  Settle(page);
}

void PageDown(DocumentPage& page) {
  page.SearchPos = 0;
  // When BottomLine is already N, nothing scrolls: only the cursor row moves to line N.
  if (page.BottomLine == page.N) {
    // The last line is on the screen: only the current line moves to it.
    page.CursorRow = kFirstTextRow + page.N - page.TopLine;
  } else {
    page.TopLine += kPageStep;
    page.BottomLine += kPageStep;
    // An overshoot of more than one line pins the window's bottom and the cursor to line N. An
    // overshoot of exactly one is left for Settle to cap.
    if (page.BottomLine > page.N + 1) {
      page.BottomLine = page.N;
      page.CursorRow = kFirstTextRow + page.N - page.TopLine;
    }
  }
  page.CurLine = page.TopLine + page.CursorRow - kFirstTextRow;
  Settle(page);
}

void FirstPage(DocumentPage& page) {
  page.SearchPos = 0;
  page.CursorCol = kFirstTextCol;
  page.CursorRow = kFirstTextRow;
  page.HOffset = 1;
  page.TopLine = 1;
  page.BottomLine = kPageSpan + 1;
  page.CurLine = 1;
  Settle(page);
}

void LastPage(DocumentPage& page, const std::vector<std::string>& lines) {
  page.SearchPos = 0;
  page.BottomLine = page.N;
  if (page.CursorRow == kLastTextRow) page.CursorRow = kFirstTextRow;
  if (page.TopLine == 1 && page.N < kLastTextRow) page.CursorRow = page.N + 2;
  if (page.TopLine + kPageStep > page.N) page.TopLine = 1;
  // Steps forward from the current top while a whole step still lands on or before N; the cursor
  // row follows line N.
  while (page.TopLine + kPageStep <= page.N) {
    page.TopLine += kPageStep;
    page.CursorRow = kFirstTextRow + page.N - page.TopLine;
  }
  page.CurLine = page.TopLine + page.CursorRow - kFirstTextRow;
  // The end of the current line is brought into the window; every line shifts with it.
  const int length = static_cast<int>(LineAt(lines, page.CurLine).size());
  // The cursor goes two past the line's end, capped at the text area's last column, and HOffset is
  // chosen so the end lands there. A 10-character line gives column 12 and HOffset 10 + 3 - 12 =
  // 1.
  const int right = std::min(length + 2, kFirstTextCol + kTextWidth - 1);
  page.CursorCol = right;
  page.HOffset = length + 3 - right;
  Settle(page);
}

std::string UpperAscii(std::string text) {
  // Only a..z change, so the search ignores case for ASCII letters alone.
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

namespace {

// 1-based position of `upper_text` in line `k` after its first `skip` characters, or 0.
int PositionIn(const std::vector<std::string>& lines, int k, int skip,
               const std::string& upper_text) {
  const std::string& line = LineAt(lines, k);
  // A skip at or past the line's end finds nothing; this test also keeps substr from throwing.
  if (skip >= static_cast<int>(line.size())) return 0;
  const std::string part = UpperAscii(line.substr(skip));
  const auto found = part.find(upper_text);
  if (found == std::string::npos) return 0;
  // Position in the whole line: a skip of 4 and a find at index 2 of the rest give 7.
  return skip + static_cast<int>(found) + 1;
}

}  // namespace

std::optional<SearchHit> FindText(const DocumentPage& page, const std::vector<std::string>& lines,
                                  const std::string& upper_text) {
  // SearchPos is the 1-based position of the last hit, so skipping that many characters starts the
  // search one character after the start of that hit.
  int skip = page.SearchPos;
  for (int k = page.CurLine; k <= page.N; ++k) {
    if (const int p = PositionIn(lines, k, skip, upper_text)) return SearchHit{k, p};
    skip = 0;
  }
  if (page.CurLine != 1) {
    // From the top down to the current line, which is now looked at whole.
    for (int k = 1; k <= page.CurLine; ++k) {
      if (const int p = PositionIn(lines, k, 0, upper_text)) return SearchHit{k, p};
    }
  }
  return std::nullopt;
}

void ShowHit(DocumentPage& page, const SearchHit& hit, int text_length) {
  page.SearchPos = hit.position;
  page.TopLine = hit.line;
  page.BottomLine = hit.line + kPageSpan;
  page.CurLine = hit.line;
  page.CursorRow = kFirstTextRow;
  page.CursorCol = 1 + hit.position;
  page.HOffset = 1;
  // When the found text would run past the window's right edge, the view scrolls so that the text
  // starts at the first text column.
  if (page.CursorCol + text_length > kFirstTextCol + kTextWidth - 1) {
    page.HOffset = hit.position;
    page.CursorCol = kFirstTextCol;
  }
  Settle(page);
}

const std::string& LineAt(const std::vector<std::string>& lines, int k) {
  // A static empty string, so the returned reference stays valid for indexes that are negative or
  // past the table's end.
  static const std::string kNoLine;
  if (k < 0 || k >= static_cast<int>(lines.size())) return kNoLine;
  return lines[static_cast<std::size_t>(k)];
}

}  // namespace quilto
