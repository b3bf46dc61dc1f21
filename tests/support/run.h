#pragma once
// Runs a piece of the program until the script runs out.
#include <functional>

#include "console/script/scripted_backend.h"

namespace quilto::test {

// Calls f; returns true when the scripted back-end ended it with ScriptEnd (the program waited
// for more input than the script held), false when f returned by itself. Other exceptions pass.
inline bool RunUntilScriptEnd(const std::function<void()>& f) {
  try {
    f();
  } catch (const ScriptEnd&) {
    return true;
  }
  return false;
}

}  // namespace quilto::test
