// Line moves of the screen writer: when many rows change at once (a document scrolled by a
// line, a month grid whose weeks change height), rows the terminal already shows elsewhere are
// moved there with a scroll region, and only what still differs is sent.
//
// The search is bounded so that it never costs much more than sending the rows would: it runs
// only when several rows changed, compares rows by hash, weighs only the few shifts that the
// most changed rows point to, and finds the best band for a shift in one pass over the rows.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "console/terminal/screen_writer.h"

namespace quilto::terminal {
namespace {

// What a line move itself costs: SGR reset, the scroll region, the scroll, the region reset
// and the absolute cursor move that follows.
constexpr long kLineMoveCost = 24;
// A frame seldom has more than a few bands moving each their own way (the weeks of a month).
constexpr int kMaxLineMoves = 8;
// A move needs at least two changed rows (the row moved away and the one moved into place) to
// save anything, and a few more to be worth its own cost and the search.
constexpr int kMinChangedRows = 3;
// Shifts weighed per move, the ones the most bytes of changed rows point to.
constexpr int kShiftsTried = 6;
constexpr int kMaxRows = 64;

int Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

}  // namespace

// What the search knows of each row: the hashes of the row as the terminal shows it and as the
// new frame has it, what sending the row as it is would cost (0 when it is already right), and
// what a blank row scrolled in would cost. Costs of one row turned into another are kept in a
// small table by their hashes, as the same pairs (blank grid lines, empty document lines) come
// up again and again.
struct ScreenWriter::RowFacts {
  std::array<std::uint64_t, kMaxRows> old_hash{}, new_hash{};
  std::array<long, kMaxRows> direct{}, blank_cost{};
  struct CostEntry {
    std::uint64_t key = 0;
    long cost = -1;
  };
  std::array<CostEntry, 256> costs{};
  // Old rows by hash, for finding where a new row is shown already.
  std::array<std::pair<std::uint64_t, int>, kMaxRows> by_hash{};
};

// RowCost of one row turned into another, through the table of costs by hashes.
long ScreenWriter::PairCost(const Shown* from, std::uint64_t from_hash, const Shown* to,
                            std::uint64_t to_hash, int cols, RowFacts& facts) const {
  if (from_hash == to_hash) return 0;
  const std::uint64_t key = from_hash * 31 + to_hash;
  RowFacts::CostEntry& entry = facts.costs[key & (facts.costs.size() - 1)];
  if (entry.cost < 0 || entry.key != key) {
    entry.key = key;
    entry.cost = RowCost(from, to, cols);
  }
  return entry.cost;
}

// BlankRowCost through the same table: the rows of a frame repeat (empty grid lines).
long ScreenWriter::BlankCost(const Shown* to, std::uint64_t to_hash, int cols,
                             RowFacts& facts) const {
  const std::uint64_t key = to_hash * 37 + 0x2545f4914f6cdd1dull;
  RowFacts::CostEntry& entry = facts.costs[key & (facts.costs.size() - 1)];
  if (entry.cost < 0 || entry.key != key) {
    entry.key = key;
    entry.cost = BlankRowCost(to, cols);
  }
  return entry.cost;
}

std::uint64_t ScreenWriter::RowHash(const Shown* row, int cols) {
  static_assert(sizeof(Shown) == 12, "a cell is three 32-bit words");
  const auto* bytes = reinterpret_cast<const unsigned char*>(row);
  const std::size_t size = static_cast<std::size_t>(cols) * sizeof(Shown);
  std::uint64_t h = 0x9e3779b97f4a7c15ull;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    h = (h ^ word) * 0xff51afd7ed558ccdull;
    h ^= h >> 29;
  }
  for (; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001b3ull;
  return h;
}

// An estimate of the bytes the cell diff sends to turn one row into another: the changed
// glyphs, a cursor move before each run of changes, a colour change where the colours do.
long ScreenWriter::RowCost(const Shown* from, const Shown* to, int cols) const {
  const long color_cost = mode_ == ColorMode::kTrueColor ? 20 : 6;
  long cost = 0;
  int last = -100;
  std::uint32_t fg = kAnyColor, bg = kAnyColor;
  for (int c = 0; c < cols; ++c) {
    if (from[c] == to[c]) continue;
    cost += c - last <= 4 ? c - last - 1 : 7;
    if (to[c].bg != bg || (to[c].fg != kAnyColor && to[c].fg != fg)) cost += color_cost;
    bg = to[c].bg;
    if (to[c].fg != kAnyColor) fg = to[c].fg;
    cost += Utf8Length(to[c].glyph);
    last = c;
  }
  return cost;
}

// RowCost from a row scrolled in: no frame asks for the terminal's default background, so
// every cell differs from such a row and the cost is the whole row's.
long ScreenWriter::BlankRowCost(const Shown* to, int cols) const {
  const long color_cost = mode_ == ColorMode::kTrueColor ? 20 : 6;
  long cost = 7;  // the cursor move to the row
  std::uint32_t fg = kAnyColor, bg = kAnyColor;
  for (int c = 0; c < cols; ++c) {
    if (to[c].bg != bg || (to[c].fg != kAnyColor && to[c].fg != fg)) cost += color_cost;
    bg = to[c].bg;
    if (to[c].fg != kAnyColor) fg = to[c].fg;
    cost += Utf8Length(to[c].glyph);
  }
  return cost;
}

void ScreenWriter::MoveLines(std::string& out, const std::vector<Shown>& target, int rows, int cols,
                             RowSet& check) {
  const RowSet known = hash_known_;
  hash_known_ = 0;
  if (rows < 2 || rows > kMaxRows || cols != ScreenModel::kColumns) return;
  const std::size_t width = ScreenModel::kColumns;
  auto new_row = [&](int r) { return &target[static_cast<std::size_t>(r) * width]; };
  auto old_row = [&](int r) { return &frame_[static_cast<std::size_t>(r) * width]; };
  // Rows outside `check` are shown as the new frame has them.
  const RowSet shown = rows >= 64 ? kAllRows : (RowSet{1} << rows) - 1;
  if (std::popcount(check & shown) < kMinChangedRows) {
    hash_known_ = known & shown & ~check;  // the rows sent now will differ from their hashes
    return;
  }

  RowFacts facts;
  const std::vector<Shown> blank(width, Shown{U' ', kAnyColor, kDefaultBg});
  const std::uint64_t blank_hash = RowHash(blank.data(), cols);
  int changed = 0;
  for (int r = 0; r < rows; ++r) {
    // The rows shown are the rows of the last frame, whose hashes are kept from then.
    facts.old_hash[r] = ((known >> r) & 1) != 0 ? frame_hash_[r] : RowHash(old_row(r), cols);
    const bool same = ((check >> r) & 1) == 0;
    facts.new_hash[r] = same ? facts.old_hash[r] : RowHash(new_row(r), cols);
    if (facts.new_hash[r] != facts.old_hash[r]) ++changed;
  }
  // Once this frame is sent the terminal shows its rows: their hashes serve the next frame.
  std::copy(facts.new_hash.begin(), facts.new_hash.begin() + rows, frame_hash_.begin());
  hash_known_ = shown;
  if (changed < kMinChangedRows) return;
  for (int r = 0; r < rows; ++r) {
    facts.direct[r] =
        PairCost(old_row(r), facts.old_hash[r], new_row(r), facts.new_hash[r], cols, facts);
    facts.blank_cost[r] =
        facts.new_hash[r] == blank_hash ? 0 : BlankCost(new_row(r), facts.new_hash[r], cols, facts);
  }

  for (int k = 0; k < kMaxLineMoves; ++k) {
    const LineMove move = BestLineMove(target, rows, cols, facts);
    if (move.gain <= 0) return;
    ApplyLineMove(out, move, cols);
    // The band now shows other rows: its hashes follow them, and its rows are compared again.
    const int top = move.top - 1, bottom = move.bottom - 1, span = std::abs(move.shift);
    if (move.shift > 0) {
      for (int r = bottom; r >= top + span; --r) facts.old_hash[r] = facts.old_hash[r - span];
      for (int r = top; r < top + span; ++r) facts.old_hash[r] = blank_hash;
    } else {
      for (int r = top; r <= bottom - span; ++r) facts.old_hash[r] = facts.old_hash[r + span];
      for (int r = bottom - span + 1; r <= bottom; ++r) facts.old_hash[r] = blank_hash;
    }
    for (int r = top; r <= bottom; ++r) {
      check |= RowSet{1} << r;
      facts.direct[r] =
          PairCost(old_row(r), facts.old_hash[r], new_row(r), facts.new_hash[r], cols, facts);
    }
  }
}

// What moving old row `from` to `row` saves over sending `row` as it is (negative: costs).
long ScreenWriter::MovedGain(const std::vector<Shown>& target, int row, int from, int cols,
                             RowFacts& facts) const {
  const std::uint64_t old_hash = facts.old_hash[from], new_hash = facts.new_hash[row];
  if (old_hash == new_hash) return facts.direct[row];
  if (old_hash == facts.old_hash[row]) return 0;  // the same line moves in
  const std::size_t width = ScreenModel::kColumns;
  return facts.direct[row] - PairCost(&frame_[static_cast<std::size_t>(from) * width], old_hash,
                                      &target[static_cast<std::size_t>(row) * width], new_hash,
                                      cols, facts);
}

// The one scroll of one band that saves the most bytes. A shift d is weighed only where some
// changed row of the new frame is shown unchanged d rows away, and only the shifts with the
// most such bytes. For a shift, every band (scroll region) is weighed in one pass with prefix
// sums: rows moved into place cost what the moved row still differs by, rows scrolled in cost
// a whole blank row's worth.
ScreenWriter::LineMove ScreenWriter::BestLineMove(const std::vector<Shown>& target, int rows,
                                                  int cols, RowFacts& facts) const {
  LineMove best;
  // No move saves more than sending every changed row would cost.
  long total = 0;
  for (int r = 0; r < rows; ++r) total += facts.direct[r];
  if (total <= kLineMoveCost) return best;
  // Shifts -(rows-1)..rows-1 at index shift + rows, each with the bytes of the changed rows
  // that it would bring into place.
  std::array<long, 2 * kMaxRows> score{};
  auto* by_hash_end = facts.by_hash.begin() + rows;
  for (int r = 0; r < rows; ++r) facts.by_hash[r] = {facts.old_hash[r], r};
  std::sort(facts.by_hash.begin(), by_hash_end);
  bool any = false;
  for (int r = 0; r < rows; ++r) {
    if (facts.direct[r] == 0) continue;
    const auto [first, last] =
        std::equal_range(facts.by_hash.begin(), by_hash_end, std::make_pair(facts.new_hash[r], 0),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    const long matches = last - first;
    // A row shown at many places (a blank line) says little about which shift is right: its
    // bytes are shared among them.
    for (auto it = first; it != last; ++it) {
      if (it->second == r) continue;
      score[r - it->second + rows] += facts.direct[r] * 16 / matches + 1;
      any = true;
    }
  }
  if (!any) return best;
  std::array<int, kShiftsTried> shifts{};
  int tried = 0;
  long top_score = 0;
  for (; tried < kShiftsTried; ++tried) {
    const auto top = std::max_element(score.begin(), score.begin() + 2 * rows);
    // Shifts far behind the best one seldom win, and each costs row comparisons.
    if (*top <= 0 || *top * 8 < top_score) break;
    top_score = std::max(top_score, *top);
    shifts[tried] = static_cast<int>(top - score.begin()) - rows;
    *top = 0;
  }

  // blank_sum: what rows scrolled in (blank) save over sending them as they are (< 0 mostly).
  std::array<long, kMaxRows + 1> blank_sum{}, moved_sum{};
  for (int r = 0; r < rows; ++r) {
    blank_sum[r + 1] = blank_sum[r] + facts.direct[r] - facts.blank_cost[r];
  }
  for (int t = 0; t < tried; ++t) {
    const int shift = shifts[t], span = std::abs(shift);
    // Bands are looked for only around the changed rows this shift brings into place (and the
    // rows scrolled in next to them): further out a band only moves rows that are right.
    int first = rows, last = -1;
    for (int r = std::max(0, shift); r < std::min(rows, rows + shift); ++r) {
      if (facts.direct[r] > 0 && facts.old_hash[r - shift] == facts.new_hash[r]) {
        first = std::min(first, r);
        last = r;
      }
    }
    if (last < 0) continue;
    const int window_top = std::max(0, first - span);
    const int window_bottom = std::min(rows - 1, last + span);
    // moved_sum over rows r that can take old row r - shift.
    moved_sum[window_top] = 0;
    for (int r = window_top; r <= window_bottom; ++r) {
      const int from = r - shift;
      const long gain = from >= 0 && from < rows ? MovedGain(target, r, from, cols, facts) : 0;
      moved_sum[r + 1] = moved_sum[r] + gain;
    }
    // A band [top, bottom] holds at least span + 1 rows. For each bottom the best top is kept
    // as the rows go by.
    long best_top_value = 0;
    int best_top = -1;
    for (int bottom = window_top + span; bottom <= window_bottom; ++bottom) {
      const int top = bottom - span;  // the newest top allowed for this bottom
      long gain = 0;
      if (shift > 0) {
        // Rows top..top+span-1 scroll in blank; rows top+span..bottom take old rows.
        const long value = blank_sum[top + span] - blank_sum[top] - moved_sum[top + span];
        if (best_top < 0 || value > best_top_value) best_top_value = value, best_top = top;
        gain = moved_sum[bottom + 1] + best_top_value;
      } else {
        // Rows top..bottom-span take old rows; rows bottom-span+1..bottom scroll in blank.
        const long value = -moved_sum[top];
        if (best_top < 0 || value > best_top_value) best_top_value = value, best_top = top;
        gain = moved_sum[bottom - span + 1] + best_top_value + blank_sum[bottom + 1] -
               blank_sum[bottom - span + 1];
      }
      if (gain - kLineMoveCost > best.gain) {
        best = LineMove{best_top + 1, bottom + 1, shift, gain - kLineMoveCost};
      }
    }
  }
  return best;
}

// Scrolls one band on the terminal and in the model of what it shows. The colours are reset
// first, so the lines scrolled in are blank in the default colours whether or not the terminal
// fills them with the current background.
void ScreenWriter::ApplyLineMove(std::string& out, const LineMove& move, int cols) {
  const int span = std::abs(move.shift);
  out += "\x1b[m\x1b[";
  out += std::to_string(move.top + off_row_);
  out += ';';
  out += std::to_string(move.bottom + off_row_);
  out += "r\x1b[";
  if (span > 1) out += std::to_string(span);
  out += move.shift > 0 ? 'T' : 'S';
  out += "\x1b[r";
  sgr_known_ = false;
  // Setting and resetting the region homes the cursor; move absolutely from here on.
  at_row_ = at_col_ = 0;
  const std::size_t width = ScreenModel::kColumns;
  auto row = [&](int r) { return frame_.begin() + static_cast<std::ptrdiff_t>((r - 1) * width); };
  const Shown blank{U' ', kAnyColor, kDefaultBg};
  if (move.shift > 0) {
    for (int r = move.bottom; r >= move.top + span; --r)
      std::copy(row(r - span), row(r - span) + cols, row(r));
    for (int r = move.top; r < move.top + span; ++r) std::fill(row(r), row(r) + cols, blank);
  } else {
    for (int r = move.top; r <= move.bottom - span; ++r)
      std::copy(row(r + span), row(r + span) + cols, row(r));
    for (int r = move.bottom - span + 1; r <= move.bottom; ++r)
      std::fill(row(r), row(r) + cols, blank);
  }
}

}  // namespace quilto::terminal
