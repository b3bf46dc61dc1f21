/*
 * Turns the argument list into a CommandLine in one left-to-right pass. Once an exchange mode is
 * found, every later argument is copied unchanged into exchange_args. Before that, "--" turns off
 * mode and option recognition, known options set fields, the first unknown one is kept as
 * bad_option, and all other words go into the tail. The tail is then trimmed of leading blanks and
 * upper-cased in ASCII. UsageText returns the fixed help text.
 */
#include "shell/command_line.h"

#include "exchange/modes.h"

namespace quilto {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  std::string tail;
  bool names_only = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Once a mode is set, even "--", "-h" and unknown options belong to the mode.
    if (!line.exchange_mode.empty()) {
      line.exchange_args.push_back(arg);
      continue;
    }
    // Tested before the option branch, so an argument IsExchangeMode accepts is never reported as
    // a bad option.
    if (!names_only && exchange::IsExchangeMode(arg)) {
      line.exchange_mode = arg;
      continue;
    }
    if (!names_only && arg == "--") {
      names_only = true;
      continue;
    }
    if (!names_only && arg.rfind("-", 0) == 0) {
      if (arg == "--help" || arg == "-h") {
        line.help = true;
      } else if (arg == "--version") {
        line.version = true;
      } else if (arg == "--where") {
        line.where = true;
      } else if (arg == "--folder" && i + 1 < args.size() && !args[i + 1].empty()) {
        line.folder = args[++i];
      } else if (arg.rfind("--folder=", 0) == 0 && arg.size() > 9) {
        line.folder = arg.substr(9);
      } else if (arg == "--window") {
        line.window = true;
      } else if (arg == "--no-mouse") {
        line.mouse = false;
      } else if (arg.rfind("--printer=", 0) == 0) {
        line.printer = arg.substr(10);
      } else if (arg == "--printer-raw") {
        line.printer_raw = true;
      } else if (arg == "--pictures=braille" || arg == "--pictures=blocks") {
        // substr(11) drops "--pictures=", leaving "braille" or "blocks"; any other value is a bad
        // option.
        line.pictures = arg.substr(11);
      } else if (line.bad_option.empty()) {
        line.bad_option = arg;
      }
      continue;
    }
    // Words are joined by single blanks: ["my", "book"] gives "my book", later "MY BOOK".
    if (!tail.empty()) tail += ' ';
    tail += arg;
  }
  // Only leading blanks are trimmed, so an argument " x" yields "X"; trailing blanks stay.
  const auto first = tail.find_first_not_of(' ');
  line.tail = first == std::string::npos ? std::string() : tail.substr(first);
  for (char& c : line.tail) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return line;
}

std::string UsageText() {
  return "Usage: quilto [OPTION]... [--] [BOOK]\n"
         "  BOOK               base name of the address book files (default ADDRESS)\n"
         "  --folder DIR       keep the files in DIR (else $QUILTO_DIR, else the current\n"
         "                     folder when started from a terminal, else\n"
         "                     $XDG_DATA_HOME/quilto, by default ~/.local/share/quilto)\n"
         "  --where            show the folder a start would use\n"
         "  --window           open a window of its own instead of using the terminal\n"
         "                     (also when started without a terminal but with a display);\n"
         "                     F11 or Alt+Enter switches it to full screen\n"
         "  --no-mouse         do not use the mouse\n"
         "  --printer=DEST     send printer output to DEST (a file, or |command)\n"
         "  --printer-raw      send printer bytes unconverted\n"
         "  --pictures=braille draw the desktop's clock with Braille dots (needs a font with "
         "them)\n"
         "  --pictures=blocks  draw it with half blocks (the Linux console; the default for "
         "TERM=linux)\n"
         "  --version          show the version\n"
         "  -h, --help         show this help\n"
         "  --                 what follows is the book name, even when it starts with '-'\n"
         "Exit status: 0 quit, 1 terminal too small or a failure, 2 unknown option, 3 no\n"
         "terminal, 4 another Quilto runs in the folder, 5 the folder cannot be used,\n"
         "128+N after signal N (SIGHUP, SIGTERM and SIGINT save first).\n";
}

}  // namespace quilto
