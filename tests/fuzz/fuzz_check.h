#pragma once
// What the fuzz targets share: a broken promise of the code under test stops the run with a
// message, as a sanitizer finding does.
#include <cstdio>
#include <cstdlib>

namespace quilto::fuzz {

inline void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
  }
}

}  // namespace quilto::fuzz
