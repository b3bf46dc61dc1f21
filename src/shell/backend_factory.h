#pragma once
// The one place that picks the back-end the program runs on.
#include <memory>
#include <string>

#include "console/console.h"
#include "shell/command_line.h"

namespace quilto {

// The terminal back-end, set up from the command line's mouse and printer options; nullptr
// with `error` saying why when the terminal cannot be used.
std::unique_ptr<Backend> MakeBackend(const CommandLine& line, std::string& error);

}  // namespace quilto
