// The agenda: plain text for a terminal, a pipe or a status bar.
#include "base/cp437.h"
#include "exchange/calendar_out.h"
#include "store/calendar_names.h"

namespace quilto::exchange {

std::string FormatAgenda(const std::vector<DayNotes>& days, const PlannerHours& hours) {
  std::string out;
  for (const DayNotes& day : days) {
    out += IsoText(day.date);
    out += ' ';
    out += WeekdayName(Weekday(day.date));
    out += '\n';
    for (const std::string& line : day.notes) {
      out += "  ";
      AppendCp437AsUtf8(out, line);
      out += '\n';
    }
    const auto add = [&](const HourNote& hour, const char* mark) {
      const std::string& label = hours.labels[hour.row];
      for (std::size_t i = 0; i < hour.lines.size(); ++i) {
        out += "  ";
        // Lines under the first are set off by blanks as wide as the label.
        if (i == 0) {
          out += label;
        } else {
          out.append(label.size(), ' ');
        }
        out += ' ';
        AppendCp437AsUtf8(out, hour.lines[i]);
        if (i == 0) out += mark;
        out += '\n';
      }
    };
    for (const HourNote& hour : day.hours) add(hour, "");
    for (const HourNote& hour : day.weekly) add(hour, " (weekly)");
  }
  return out;
}

}  // namespace quilto::exchange
