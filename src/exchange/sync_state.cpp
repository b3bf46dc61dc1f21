// The sync state file: a header line, then one line per item, fields separated by tabs and
// escaped (%, tab, CR and LF as %25, %09, %0D, %0A).
#include "exchange/sync_state.h"

#include <cstdio>
#include <fstream>
#include <iterator>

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

std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '\t') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  for (std::string& f : fields) f = Unescape(f);
  return fields;
}

}  // namespace

bool ReadSyncState(const std::string& file, SyncState& state) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  int number = 1;
  if (!std::getline(in, line) || line != kHeader) {
    throw ExchangeError(file, 1, "is not a sync state file of this program");
  }
  try {
    if (!std::getline(in, line)) throw std::invalid_argument("no kind");
    ++number;
    std::vector<std::string> head = Fields(line);
    if (head.size() < 2 || head.size() > 3) throw std::invalid_argument("kind");
    state.kind = head[0];
    state.folder = head[1];
    if (head.size() == 3) state.own_files = head[2];
    while (std::getline(in, line)) {
      ++number;
      const std::vector<std::string> f = Fields(line);
      if (f.size() < 4) throw std::invalid_argument("fields");
      SyncRecord record;
      record.file = VdirEntry{f[1], std::stoll(f[2]), std::stoll(f[3])};
      record.shown.assign(f.begin() + 4, f.end());
      state.items[f[0]] = std::move(record);
    }
  } catch (const std::exception&) {
    throw ExchangeError(file, number, "is damaged: remove it to sync as for the first time");
  }
  return true;
}

void WriteSyncState(const std::string& file, const SyncState& state) {
  std::string text =
      std::string(kHeader) + "\n" + Escape(state.kind) + "\t" + Escape(state.folder) +
      (state.own_files.empty() ? std::string() : "\t" + Escape(state.own_files)) + "\n";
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
