// The fixture of the dialog tests: a running test application with its main frame.
#pragma once
#include <gtest/gtest.h>

#include "framework/FrameworkTestSupport.h"

constexpr int kDialogId = 100;

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new fwtest::TestAppl;
    app->Start();
  }
  void TearDown() override { delete app; }
  fwtest::TestAppl* app = nullptr;
};
