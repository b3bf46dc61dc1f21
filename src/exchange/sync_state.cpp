// The sync state file: a header line, then one line per item, fields separated by tabs and
// escaped (%, tab, CR and LF as %25, %09, %0D, %0A).
#include "exchange/sync_state.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "exchange/book.h"
#include "exchange/exchange_error.h"

namespace quilto::exchange {

namespace {

constexpr const char* kHeader = "quilto-sync 1";

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '%' || c == '\t' || c == '\r' || c == '\n') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

// A field as written; only fields with an escape are copied character by character.
std::string Unescape(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    int code = 0;
    if (text[i] == '%' && i + 2 < text.size() &&
        std::from_chars(text.data() + i + 1, text.data() + i + 3, code, 16).ptr ==
            text.data() + i + 3) {
      out += static_cast<char>(code);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The fields of one line, as views into it.
void Fields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return;
    start = tab + 1;
  }
}

long long Number(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::invalid_argument("number");
  }
  return value;
}

}  // namespace

// The state of a folder of 10,000 items is read on every sync, also when there is nothing to
// do: the file is read whole and split in place.
bool ReadSyncState(const std::string& file, SyncState& state, bool head_only) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff whole = std::max<std::streamoff>(in.tellg(), 0);
  const auto read = [&](std::streamoff size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      throw ExchangeError(file, 0, "cannot be read");
    }
    return bytes;
  };
  // The head is two short lines (the kind, the folder and two fingerprints): its first block
  // holds them unless the folder's name is very long.
  std::string bytes = read(head_only ? std::min<std::streamoff>(whole, 64 * 1024) : whole);
  if (static_cast<std::streamoff>(bytes.size()) < whole &&
      std::count(bytes.begin(), bytes.end(), '\n') < 2) {
    bytes = read(whole);
  }
  const std::string_view text(bytes);
  std::size_t at = 0;
  const auto next_line = [&](std::string_view& line) {
    if (at >= text.size()) return false;
    const std::size_t end = text.find('\n', at);
    line = text.substr(at, end == std::string_view::npos ? end : end - at);
    at = end == std::string_view::npos ? text.size() : end + 1;
    return true;
  };
  std::string_view line;
  int number = 1;
  if (!next_line(line) || line != kHeader) {
    throw ExchangeError(file, 1, "is not a sync state file of this program");
  }
  try {
    if (!next_line(line)) throw std::invalid_argument("no kind");
    ++number;
    std::vector<std::string_view> f;
    Fields(line, f);
    if (f.size() < 2 || f.size() > 4) throw std::invalid_argument("kind");
    state.kind = Unescape(f[0]);
    state.folder = Unescape(f[1]);
    if (f.size() >= 3) state.own_files = Unescape(f[2]);
    if (f.size() == 4) state.folder_files = Unescape(f[3]);
    while (!head_only && next_line(line)) {
      ++number;
      Fields(line, f);
      if (f.size() < 4) throw std::invalid_argument("fields");
      SyncRecord record;
      record.file = VdirEntry{Unescape(f[1]), Number(f[2]), Number(f[3])};
      record.shown.reserve(f.size() - 4);
      for (std::size_t k = 4; k < f.size(); ++k) record.shown.push_back(Unescape(f[k]));
      // Written in UID order: each record goes at the end.
      state.items.insert_or_assign(state.items.end(), Unescape(f[0]), std::move(record));
    }
  } catch (const std::exception&) {
    throw ExchangeError(file, number, "is damaged: remove it to sync as for the first time");
  }
  return true;
}

void WriteSyncState(const std::string& file, const SyncState& state) {
  std::string text =
      std::string(kHeader) + "\n" + Escape(state.kind) + "\t" + Escape(state.folder) +
      (state.own_files.empty() ? std::string() : "\t" + Escape(state.own_files)) +
      (state.own_files.empty() || state.folder_files.empty() ? std::string()
                                                             : "\t" + Escape(state.folder_files)) +
      "\n";
  for (const auto& [uid, record] : state.items) {
    text += Escape(uid) + "\t" + Escape(record.file.name) + "\t" +
            std::to_string(record.file.size) + "\t" + std::to_string(record.file.mtime_ns);
    for (const std::string& line : record.shown) text += "\t" + Escape(line);
    text += "\n";
  }
  // A sync with nothing to do leaves the file (and the disk) alone.
  std::ifstream in(file, std::ios::binary);
  if (in &&
      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == text) {
    return;
  }
  WriteWholeFile(file, text);
}

}  // namespace quilto::exchange
