#pragma once
// Reading a plain text file into the viewer's line table, or refusing it when it is too big.
#include <string>
#include <vector>

#include "program/program.h"

namespace quilto {

inline constexpr int kMaxDocumentLines = 1500;
inline constexpr int kLineTableSlots = 3001;  // slots 0..3000; line k goes into slot k
// The text memory a document may take: a fixed budget that holds any document of
// kMaxDocumentLines lines, so an oversized file is refused from its length before it is read.
inline constexpr long kFreeTextMemory = 1L << 20;
inline constexpr long kLoadReserve = 2000;

// Shows the file's name on row 1, then reads it into `lines` (resized to kLineTableSlots) and
// sets `document_end` to one more than the number of lines. A refused file (more than
// kMaxDocumentLines lines, or longer than kFreeTextMemory - kLoadReserve bytes) gets a message
// and a one-key question on row 25; `file_name` then comes back empty and `esc_flag` is 1 when
// the question was dismissed with Esc or the right button. A file that cannot be opened throws
// QuiltoError (53 when missing). Writes in the colours the caller has set.
void LoadDocument(Program& prog, std::string& file_name, std::vector<std::string>& lines,
                  int& document_end, int& esc_flag);

}  // namespace quilto
