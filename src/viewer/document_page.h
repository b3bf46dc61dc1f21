#pragma once
// The viewer's page over a loaded document: which lines are shown, the current line, the
// horizontal shift and where a repeated search goes on. The paging and search steps here only
// move these numbers; drawing them is the viewer's job (document_viewer.cpp).
#include <optional>
#include <string>
#include <vector>

namespace quilto {

inline constexpr int kFirstTextRow = 3;  // text rows 3..23
inline constexpr int kLastTextRow = 23;
inline constexpr int kFirstTextCol = 2;  // text columns 2..78
inline constexpr int kTextWidth = 77;
inline constexpr int kPageStep = 21;  // lines per page
inline constexpr int kPageSpan = 20;  // BottomLine - TopLine of a full page

// Invariant after Settle: TopLine >= 1, HOffset >= 1, BottomLine <= N and
// BottomLine - TopLine <= kPageSpan. CurLine is the line at CursorRow and may lie past N after
// scrolling a short document forward (nothing is there to show).
struct DocumentPage {
  int N = 0;  // lines in the document
  int TopLine = 1;
  int BottomLine = kPageSpan + 1;
  int CurLine = 1;
  int CursorRow = kFirstTextRow;
  int CursorCol = kFirstTextCol;
  int HOffset = 1;
  int SearchPos = 0;  // position of the last hit in CurLine, or 0
};

// The page of a freshly opened document of `line_count` lines.
DocumentPage OpenPage(int line_count);

// The bounds the drawing enforces before it draws.
void Settle(DocumentPage& page);

// The viewer's commands; `lines` is the line table (slot k holds line k).
void LineUp(DocumentPage& page);
void LineDown(DocumentPage& page);
void PageUp(DocumentPage& page);
void PageDown(DocumentPage& page);
void FirstPage(DocumentPage& page);
void LastPage(DocumentPage& page, const std::vector<std::string>& lines);

// Letters a to z in capitals; every other byte unchanged.
std::string UpperAscii(std::string text);

struct SearchHit {
  int line = 0;      // 1..N
  int position = 0;  // 1-based position of the first character in that line
};

// Looks for `upper_text` (already in capitals) from CurLine after SearchPos to the end, then
// from line 1 down to CurLine again (only when CurLine is not 1). Letters a to z in the lines
// match their capitals.
std::optional<SearchHit> FindText(const DocumentPage& page, const std::vector<std::string>& lines,
                                  const std::string& upper_text);

// Brings the hit line to the top row and shifts the view when the hit would not fit.
void ShowHit(DocumentPage& page, const SearchHit& hit, int text_length);

// Line k of the table, or "" for a slot the table does not have.
const std::string& LineAt(const std::vector<std::string>& lines, int k);

}  // namespace quilto
