#pragma once
// --search: the days and the address cards that hold a text. Letters match in either case,
// as code page 437 pairs them (so "müller" finds "MÜLLER"); the text is given in UTF-8.
#include <string>
#include <vector>

#include "exchange/book.h"
#include "exchange/day_notes.h"

namespace quilto::exchange {

// The text as code page 437 with every letter small; "" when it has a character code page 437
// lacks (nothing can hold it) or is empty.
std::string SearchKey(const std::string& utf8_text);
// Whether code page 437 `text` holds `key` (a SearchKey), in either case.
bool Holds(const std::string& text, const std::string& key);

// Every day from `from` to `to` whose notes, planner rows or weekly schedule rows hold `key`:
// the day as the agenda prints it, then its matching schedule rows marked as such.
std::string FormatDaySearch(const std::string& key, const Date& from, const Date& to,
                            const std::vector<DayNotes>& days, const WeekRows& week,
                            const PlannerHours& hours);
// Every card of `book_name` with a line that holds `key`: its name, then those lines with their
// labels.
std::string FormatCardSearch(const std::string& key, const std::string& book_name,
                             const std::vector<Entry>& entries, const CardLabels& labels);

}  // namespace quilto::exchange
