#pragma once
// Test suites that each get a private X display (Xvfb with openbox), and
// are skipped where those programs are missing.
#include <gtest/gtest.h>

#include <memory>

#include "x_session.hpp"

class XTest : public ::testing::Test {
 protected:
  static inline std::unique_ptr<XSession> x;
  static void SetUpTestSuite() { x = std::make_unique<XSession>(); }
  static void TearDownTestSuite() { x.reset(); }
  void SetUp() override {
    if (!x->ok()) GTEST_SKIP() << "needs Xvfb and openbox";
  }
};
