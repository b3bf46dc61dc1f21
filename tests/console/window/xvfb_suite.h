#pragma once
// A test suite whose tests share one virtual X server, started before the first test and
// stopped after the last; each test fails at once when the server could not start.
#include <gtest/gtest.h>

#include "xvfb.h"

namespace quilto::window::test {

class XvfbSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new Xvfb(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(server_->running()) << server_->error(); }

 private:
  static inline Xvfb* server_ = nullptr;
};

}  // namespace quilto::window::test
