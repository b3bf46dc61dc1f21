/*
 * Finds a user's text in calendar days and address cards and formats the matches as readable text.
 * SearchKey turns the UTF-8 query into a lowercased code page 437 key. Holds folds each stored
 * text the same way and looks for the key as a substring, so case is ignored as code page 437
 * pairs letters. FormatDaySearch and FormatCardSearch apply Holds line by line and convert what
 * they print back to UTF-8.
 */
#include "exchange/search.h"

#include <algorithm>
#include <cstdint>

#include "base/cp437.h"
#include "exchange/calendar_out.h"
#include "store/calendar_names.h"

namespace quilto::exchange {
namespace {

std::string Folded(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) c = static_cast<char>(Cp437Lower(static_cast<std::uint8_t>(c)));
  return folded;
}

bool AnyHolds(const std::vector<std::string>& lines, const std::string& key) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return Holds(line, key); });
}

bool HourHolds(const HourNote& hour, const std::string& key) { return AnyHolds(hour.lines, key); }

}  // namespace

std::string SearchKey(const std::string& utf8_text) {
  const std::string bytes = Utf8ToCp437(utf8_text);
  // A character without a byte was dropped: the rest would match text the user did not mean.
  if (Cp437ToUtf8(bytes) != utf8_text) return "";
  // The key is folded here once, so Holds can compare it with folded text directly.
  return Folded(bytes);
}

bool Holds(const std::string& text, const std::string& key) {
  // An empty key matches nothing, which is how a SearchKey of "" makes every search come back
  // empty.
  return !key.empty() && Folded(text).find(key) != std::string::npos;
}

std::string FormatDaySearch(const std::string& key, const Date& from, const Date& to,
                            const std::vector<DayNotes>& days, const WeekRows& week,
                            const PlannerHours& hours) {
  std::string out;
  // `written` advances in step with the date loop, so `days` must be in ascending date order; a
  // date with no entry is searched as an empty day.
  auto written = days.begin();
  for (int n = DayNumber(from); n <= DayNumber(to); ++n) {
    const Date date = DateOfDayNumber(n);
    DayNotes day{date, {}, {}, {}};
    if (written != days.end() && written->date == date) day = *written++;
    const bool in_day = AnyHolds(day.notes, key) ||
                        std::any_of(day.hours.begin(), day.hours.end(),
                                    [&](const HourNote& h) { return HourHolds(h, key); });
    const int weekday = Weekday(date) - 1;  // 1 Monday .. 5 Friday
    std::vector<HourNote> standing;
    // Only rows 1 to 5 of `week` are read; other days have no weekly schedule rows.
    if (weekday >= 1 && weekday <= 5) {
      for (const HourNote& hour : week[weekday]) {
        if (HourHolds(hour, key)) standing.push_back(hour);
      }
    }
    if (!in_day && standing.empty()) continue;
    if (day.Empty()) {
      // A day with no notes of its own prints only its heading: the ISO date and the weekday name.
      out += IsoText(date) + " " + std::string(WeekdayName(Weekday(date))) + "\n";
    } else {
      out += FormatAgenda({day}, hours);
    }
    for (const HourNote& hour : standing) {
      const std::string& label = hours.labels[hour.row];
      for (std::size_t i = 0; i < hour.lines.size(); ++i) {
        // Continuation lines are indented by blanks as wide as the label, so a 5-character label
        // gives 5 blanks, and only the first line carries the marker.
        out += "  " + (i == 0 ? label : std::string(label.size(), ' ')) + " " +
               Cp437ToUtf8(hour.lines[i]) + (i == 0 ? "  (weekly schedule)" : "") + "\n";
      }
    }
  }
  return out;
}

std::string FormatCardSearch(const std::string& key, const std::string& book_name,
                             const std::vector<Entry>& entries, const CardLabels& labels) {
  std::string out;
  for (const Entry& entry : entries) {
    std::string lines;
    for (int k = 1; k <= kLinesPerEntry; ++k) {
      if (Holds(entry[k], key)) {
        lines += "  " + Cp437ToUtf8(labels[k]) + Cp437ToUtf8(entry[k]) + "\n";
      }
    }
    if (!lines.empty()) out += book_name + ": " + Cp437ToUtf8(entry[1]) + "\n" + lines;
  }
  return out;
}

}  // namespace quilto::exchange
