#include "shell/backend_factory.h"

namespace quilto {

// The terminal back-end is not part of the build yet; main reports that and ends.
std::unique_ptr<Backend> MakeBackend(const CommandLine&) { return nullptr; }

}  // namespace quilto
