/*
 * Reads and writes the settings file as 40 integers, five to a line. Places maps each position in
 * the file to a field of Settings, or to nullptr for the six placeholders, so reading and writing
 * share one order. The template gives int* for a mutable Settings and const int* for a const one.
 * Reading stores each value as it goes and stops at the first item that fails.
 */
#include "store/settings_file.h"

#include "base/errors.h"

namespace quilto {

namespace {

constexpr int kItemCount = 40;
constexpr int kItemsPerLine = 5;

// The 40 places of the file in order; nullptr marks a place written as 0 and skipped on reading.
template <typename S, typename Int = std::conditional_t<std::is_const_v<S>, const int, int>>
std::array<Int*, kItemCount> Places(S& s) {
  // This order is the file's order, not the declaration order of ColorScheme; moving an entry
  // moves where that field is read and written. h[0] has no place.
  auto& c = s.colors;
  auto& h = s.PlannerHours;
  return {&c.FrameColor,
          &c.TextColor,
          &c.BackColor,
          &c.MarkColor,
          &c.MarkBackColor,
          &c.ViewerColor,
          &c.ViewerBackColor,
          &c.AddressRuleColor,
          &c.AddressLabelColor,
          &c.LogoColor,
          &c.HotKeyColor,
          &c.SecondsColor,
          &c.InfoColor,
          &c.MenuColor,
          &c.ClockColor,
          &c.SchemeNumber,
          nullptr,
          nullptr,
          nullptr,
          nullptr,
          nullptr,
          nullptr,
          &h[1],
          &h[2],
          &h[3],
          &h[4],
          &h[5],
          &h[6],
          &h[7],
          &h[8],
          &h[9],
          &h[10],
          &h[11],
          &h[12],
          &h[13],
          &h[14],
          &h[15],
          &h[16],
          &h[17],
          &h[18]};
}

void ReadOpenSettings(RecordFiles& files, int number, Settings& into) {
  int place_number = 0;
  for (int* place : Places(into)) {
    int value = 0;
    try {
      value = files.ReadItemInt(number);
    } catch (const QuiltoError& e) {
      files.CloseFile(number);
      throw FileFormatError(e.code(), place_number / kItemsPerLine + 1,
                            "ends early: eight lines of five numbers expected");
    }
    // A placeholder's value is still read, so the file position moves on; the value is then
    // dropped.
    if (place) *place = value;
    ++place_number;
  }
  files.CloseFile(number);
}

}  // namespace

void ReadSettings(RecordFiles& files, int number, const std::string& name, Settings& into) {
  files.OpenInput(name, number);
  ReadOpenSettings(files, number, into);
}

bool ReadSettingsIfPresent(RecordFiles& files, int number, const std::string& name,
                           Settings& into) {
  if (!files.OpenInputIfPresent(name, number)) return false;
  ReadOpenSettings(files, number, into);
  return true;
}

void WriteSettings(RecordFiles& files, int number, const std::string& name,
                   const Settings& settings) {
  files.OpenOutput(name, number);
  const auto places = Places(settings);
  for (int i = 0; i < kItemCount; ++i) {
    // Items 5, 10, ..., 40 end their lines and the rest are separated by zones, which makes eight
    // lines.
    const bool line_end = (i + 1) % kItemsPerLine == 0;
    files.WriteItem(number, places[i] ? *places[i] : 0,
                    line_end ? Separator::kLineEnd : Separator::kZone);
  }
  files.CloseFile(number);
}

std::string PlannerHourLabel(int hour) {
  // Hours under 10 get a leading blank so every label is five characters: 8 gives " 8:00".
  return std::string(hour < 10 ? " " : "") + std::to_string(hour) + ":00";
}

}  // namespace quilto
