#pragma once
// Writes a picture as a PNG file (8-bit RGB, no interlace), for the documentation's screenshots
// and for looking at a failed comparison.
#include <string>

#include "console/window/frame.h"

namespace quilto::window::test {

bool WritePng(const std::string& path, const Frame& frame);

}  // namespace quilto::window::test
