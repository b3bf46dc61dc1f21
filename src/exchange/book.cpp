#include "exchange/book.h"

#include "address/address_internal.h"
#include "base/errors.h"
#include "base/record_file.h"
#include "exchange/exchange_error.h"

namespace quilto::exchange {

namespace {

constexpr int kFile = 1;

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

std::vector<Entry> ReadBook(const std::string& file) {
  RecordFiles files;
  std::vector<Entry> entries;
  if (!OpenIfPresent(files, file, kFile)) return entries;
  int count = 0;
  try {
    count = files.ReadItemInt(kFile);
  } catch (const QuiltoError&) {
    throw ExchangeError(file, 1, "is empty: the count of entries is missing");
  }
  if (count > kMaxEntries) {
    throw ExchangeError(
        file, 1,
        "counts " + std::to_string(count) + " entries, more than " + std::to_string(kMaxEntries));
  }
  if (count < 0) throw ExchangeError(file, 1, "counts a negative number of entries");
  entries.resize(count);
  int line = 1;
  for (Entry& entry : entries) {
    for (int k = 1; k <= kLinesPerEntry; ++k) {
      ++line;
      try {
        entry[k] = files.ReadLine(kFile);
      } catch (const QuiltoError&) {
        throw ExchangeError(file, line,
                            "ends before its " + std::to_string(count) + " entries are complete");
      }
    }
  }
  files.CloseFile(kFile);
  return entries;
}

void WriteBook(const std::string& file, const std::vector<Entry>& entries) {
  RecordFiles files;
  try {
    files.OpenOutput(file, kFile);
    files.WriteItem(kFile, static_cast<int>(entries.size()), Separator::kLineEnd);
    for (const Entry& entry : entries) {
      for (int k = 1; k <= kLinesPerEntry; ++k) {
        files.WriteItem(kFile, WithoutTrailingBlanks(entry[k]), Separator::kLineEnd);
      }
    }
    files.CloseFile(kFile);
  } catch (const QuiltoError& e) {
    files.AbandonAll();
    throw ExchangeError(file, 0, "cannot be written (" + FileErrorText(e.code()) + ")");
  }
}

void SortBook(std::vector<Entry>& entries) {
  address::AddressTables tables = address::MakeAddressTables();
  tables.EntryCount = static_cast<int>(entries.size());
  for (int i = 1; i <= tables.EntryCount; ++i) {
    for (int k = 1; k <= kLinesPerEntry; ++k) tables.EntryLines[k][i] = entries[i - 1][k];
  }
  address::SortEntries(tables, "");
  for (int i = 1; i <= tables.EntryCount; ++i) {
    for (int k = 1; k <= kLinesPerEntry; ++k) entries[i - 1][k] = tables.EntryLines[k][i];
  }
}

std::array<std::string, kLinesPerEntry + 1> ReadLabels(const std::string& file) {
  std::array<std::string, kLinesPerEntry + 1> labels;
  RecordFiles files;
  if (!OpenIfPresent(files, file, kFile)) {
    for (int k = 1; k <= kLinesPerEntry; ++k) labels[k] = address::kDefaultCardLabels[k - 1];
    return labels;
  }
  for (int k = 1; k <= kLinesPerEntry; ++k) {
    try {
      labels[k] = files.ReadItemText(kFile);
    } catch (const QuiltoError&) {
      throw ExchangeError(file, k, "ends early: 21 labels expected");
    }
  }
  files.CloseFile(kFile);
  return labels;
}

void WriteWholeFile(const std::string& file, const std::string& bytes) {
  RecordFiles files;
  try {
    files.OpenOutput(file, kFile);
    files.WriteItem(kFile, bytes, Separator::kNone);
    files.CloseFile(kFile);
  } catch (const QuiltoError& e) {
    files.AbandonAll();
    throw ExchangeError(file, 0, "cannot be written (" + FileErrorText(e.code()) + ")");
  }
}

}  // namespace quilto::exchange
