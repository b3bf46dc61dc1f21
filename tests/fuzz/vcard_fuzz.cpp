// The vCard reader on any bytes; the cards it reads are written out and read back, which must
// give the same entries (and the CSV writer takes them too).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/book.h"
#include "exchange/contacts.h"
#include "exchange/exchange_error.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quilto::exchange::Entry;
  using quilto::fuzz::Check;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<Entry> entries;
  try {
    // As a one-off import reads it (what does not fit goes to the notes, and is reported).
    std::vector<std::string> notices;
    entries = quilto::exchange::ReadVcards(bytes, "fuzz.vcf", &notices);
  } catch (const quilto::exchange::ExchangeError&) {
    return 0;
  }
  for (const Entry& entry : entries) {
    for (const std::string& line : entry) {
      Check(line.size() <= quilto::kValueWidth, "a card line fits the card");
      for (const char c : line) {
        Check(static_cast<unsigned char>(c) >= 32, "a card line holds no control byte");
      }
    }
  }
  // Entries with every line empty are not written.
  std::vector<Entry> kept;
  for (const Entry& entry : entries) {
    bool empty = true;
    for (const std::string& line : entry) empty = empty && line.empty();
    if (!empty) kept.push_back(entry);
  }
  const std::string written = quilto::exchange::WriteVcards(entries);
  // Nothing written is no vCard file, which the reader rightly refuses.
  if (kept.empty()) return 0;
  std::vector<Entry> again;
  try {
    std::vector<std::string> notices;
    again = quilto::exchange::ReadVcards(written, "again.vcf", &notices);
    Check(notices.empty(), "what was written fits the card");
  } catch (const quilto::exchange::ExchangeError& e) {
    std::fprintf(stderr, "%s\nwritten:\n%s\n", e.Message().c_str(), written.c_str());
    Check(false, "what the writer wrote reads back");
  }
  if (again != kept) {
    std::fprintf(stderr, "%zu entries written, %zu read back\n", kept.size(), again.size());
    for (std::size_t i = 0; i < kept.size() && i < again.size(); ++i) {
      for (int k = 1; k <= quilto::kLinesPerEntry; ++k) {
        if (kept[i][k] != again[i][k]) {
          std::fprintf(stderr, "entry %zu line %d: [%s] came back as [%s]\n", i, k,
                       kept[i][k].c_str(), again[i][k].c_str());
        }
      }
    }
    std::fprintf(stderr, "written:\n%s\n", written.c_str());
  }
  Check(again == kept, "written cards read back as the same entries");
  quilto::exchange::WriteCsv(entries, {});
  return 0;
}
