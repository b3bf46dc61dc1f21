#pragma once
// Where Quilto keeps its files: the data files, the lock and whatever else it remembers. Decided
// once at start, in this order: --folder DIR, then the environment variable QUILTO_DIR, then the
// current folder when the process has a controlling terminal (the user started it where the
// files are), else $XDG_DATA_HOME/quilto (~/.local/share/quilto): a start from the desktop menu
// or a timer has no meaningful current folder.
#include <string>

namespace quilto {

inline constexpr const char* kFolderVariable = "QUILTO_DIR";
inline constexpr const char* kNoFolderMessage =
    "no folder for the files: give --folder DIR or set QUILTO_DIR (HOME is not set)";

// What the choice depends on, gathered by FolderSourcesOfThisProcess or given by a test.
struct FolderSources {
  std::string option;    // --folder's value, "" when not given
  std::string variable;  // QUILTO_DIR, "" when unset
  bool has_terminal = false;
  std::string current;    // the current folder
  std::string data_home;  // XDG_DATA_HOME, "" when unset
  std::string home;       // HOME (or the password database's), "" when unknown
};

struct FolderChoice {
  std::string path;             // absolute; "" when no folder can be named (no home at all)
  bool create_missing = false;  // the default folder is made on first use; a named one is not
};

FolderChoice ChooseDataFolder(const FolderSources& sources);
FolderSources FolderSourcesOfThisProcess(const std::string& option);

// Whether the process has a controlling terminal (it can open /dev/tty).
bool HasControllingTerminal();

// Makes the folder when it is the default one and missing; false with `error` set when it
// cannot be made (or no folder could be named).
bool MakeDataFolder(const FolderChoice& choice, std::string& error);
// Makes `choice` the current folder (making it first when allowed); false with `error` set when
// the folder is missing or cannot be entered.
bool EnterDataFolder(const FolderChoice& choice, std::string& error);

}  // namespace quilto
