#pragma once
// The program's command line: a few "--" options (and -h) and the rest, which becomes the
// command tail (the address book's base name). Any other argument starting with '-' is a bad
// option, so a mistyped option never becomes a book name; after "--" every argument is a name.
#include <string>
#include <vector>

namespace quilto {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool where = false;   // show the folder the files are kept in, and end
  std::string folder;   // --folder's value: the folder of the files, "" to choose it
  bool window = false;  // show the program in a window of its own
  bool mouse = true;
  std::string printer;       // where printer output goes; "" for the back-end's default
  bool printer_raw = false;  // send the printer bytes unconverted
  std::string pictures;      // "braille", "blocks" or "" to guess from the terminal
  std::string tail;          // the arguments joined by single blanks, trimmed, upper-cased
  std::string bad_option;    // the first option not understood, if any
  // A mode that runs without a terminal ("--agenda", "--export-vcard", ...) and every argument
  // after it, which are the mode's own.
  std::string exchange_mode;
  std::vector<std::string> exchange_args;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace quilto
