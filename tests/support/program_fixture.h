#pragma once
// A fresh program on a scripted console in a scratch folder of its own, for the program and
// shell tests.
#include <gtest/gtest.h>

#include <string>

#include "console/script/scripted_backend.h"
#include "program/program.h"
#include "support/scratch_dir.h"

namespace quilto::test {

class ProgramTest : public ::testing::Test {
 protected:
  ScratchDir scratch_;
  ScriptedBackend backend_;
  Console con_{backend_, backend_, ""};
  Program prog{con_};
};

// The settings file start-up writes when there is none: 491 bytes.
inline std::string DefaultSettingsBytes() {
  const char* lines[] = {
      " 14            15            1             15            4 ",
      " 0             7             11            14            11 ",
      " 11            15            7             14            11 ",
      " 1             0             0             0             0 ",
      " 0             0             8             9             9 ",
      " 10            10            11            11            12 ",
      " 12            1             1             2             2 ",
      " 3             3             4             4             5 ",
  };
  std::string bytes;
  for (const char* line : lines) bytes += std::string(line) + "\r\n";
  return bytes;
}

}  // namespace quilto::test
