#pragma once
// The address book as vCard and CSV. Which card line goes where:
//   line 1  name "Last, First"   N (split at the first comma) and FN ("First Last")
//                                (and X-QUILTO-LINE1 when N would not give it back as it is)
//   line 2  under the name       ORG
//   3..7    address              ADR (the lines as the street) and LABEL
//   line 8  phone #1             TEL;TYPE=HOME,VOICE,PREF
//   line 10 phone #2             TEL;TYPE=WORK,VOICE (with X-QUILTO-SECOND when there is no #1)
//   line 12 fax                  TEL;TYPE=FAX
//   line 14 e-mail               EMAIL;TYPE=INTERNET
//   16..21  notes                NOTE (one line each)
//   9, 11, 13, 15                X-QUILTO-LINE9 ... (free lines between the fields)
#include <string>
#include <vector>

#include "exchange/book.h"

namespace quilto::exchange {

// vCard 3.0, UTF-8, CR LF, folded at 75 octets; entries with every line empty are left out.
// Each card has the UID CardUids gives it.
std::string WriteVcards(const std::vector<Entry>& entries);
// One card as vCard 3.0 with this UID.
std::string WriteVcard(const Entry& entry, const std::string& uid);
// A logical vCard line folded at 75 octets, with its CR LF.
std::string FoldLine(const std::string& line);
// A UID for each entry that depends only on its name (numbered when names repeat), so that
// exporting the same book again gives the same UIDs.
std::vector<std::string> CardUids(const std::vector<Entry>& entries);

// The cards of a vCard 2.1, 3.0 or 4.0 file as entries (lines cut to 68 columns, code page 437,
// '?' for characters it lacks). Throws ExchangeError naming `file_name` and the line of the
// first thing that is not a vCard.
// With `notices` (a one-off import) what does not fit on the card goes to the notes lines that
// are left (longer lines whole, properties without a line of their own such as BDAY and URL);
// what was cut or left out even so is said in `notices`, one line per card. Without (a sync,
// whose folder keeps the card whole) lines are cut and such properties stay out of the notes.
// Extra phones and e-mails go to the notes either way.
std::vector<Entry> ReadVcards(const std::string& bytes, const std::string& file_name,
                              std::vector<std::string>* notices = nullptr);

// One CSV field: quoted (with its quotes doubled) when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& utf8);

// One header row from the labels, then one row per entry; RFC 4180 quoting, UTF-8, CR LF.
std::string WriteCsv(const std::vector<Entry>& entries,
                     const std::array<std::string, kLinesPerEntry + 1>& labels);

// A card of a vdir folder brought up to date with what the user changed on its entry in the
// book: `before` is the entry as the card showed last time, `after` the entry now. Only the
// properties behind lines that changed are rewritten; every other property (photo, birthday,
// a third phone, the UID, letters outside code page 437) stays as the card had it.
std::string MergeCard(const std::string& card_bytes, const Entry& before, const Entry& after,
                      const std::string& uid);
// The UID of a single card, "" when it has none.
std::string UidOfCard(const std::string& card_bytes);

}  // namespace quilto::exchange
