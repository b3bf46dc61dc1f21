/*
 * Connects the exchange modes to the store's address-book, label and plain-file readers and
 * writers. Every read goes through Reading and every write through Writing, on record file number
 * kFile. ReadBook also rejects a book whose count is above kMaxEntries. WriteWholeFile first
 * removes stale temporaries of the target, then writes the bytes as one item with no separator.
 */
#include "exchange/book.h"

#include "base/errors.h"
#include "base/record_file.h"
#include "exchange/exchange_error.h"

namespace quilto::exchange {

namespace {

constexpr int kFile = 1;

}  // namespace

std::vector<Entry> ReadBook(const std::string& file) {
  RecordFiles files;
  AddressBook book = Reading(file, [&] { return ReadAddressBookIfPresent(files, kFile, file); });
  if (book.count > kMaxEntries) {
    throw ExchangeError(file, 1,
                        "counts " + std::to_string(book.count) + " entries, more than " +
                            std::to_string(kMaxEntries));
  }
  return std::move(book.entries);
}

void WriteBook(const std::string& file, const std::vector<Entry>& entries) {
  Writing(file, [&](RecordFiles& files) { WriteAddressBook(files, kFile, file, entries); });
}

CardLabels ReadLabels(const std::string& file) {
  RecordFiles files;
  return Reading(file, [&] { return ReadCardLabelsIfPresent(files, kFile, file); });
}

void WriteWholeFile(const std::string& file, const std::string& bytes) {
  Writing(file, [&](RecordFiles& files) {
    // What an earlier export of this file left when it was killed.
    RemoveStaleTemporariesOf(file);
    files.OpenOutput(file, kFile);
    files.WriteItem(kFile, bytes, Separator::kNone);
    files.CloseFile(kFile);
  });
}

}  // namespace quilto::exchange
