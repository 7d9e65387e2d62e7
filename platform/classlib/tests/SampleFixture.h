// A running sample application for the window tests, with the library's message boxes
// caught instead of shown.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"
#include "platform/classlib/tests/SampleApp.h"

struct ShownBox {
  std::string Text;
  std::string Caption;
  UINT Type;
};
extern std::vector<ShownBox> gShownBoxes;
int RecordingMessageBox(HWND owner, const char* text, const char* caption, UINT type);

class SampleFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Handles what is waiting in the queue, then one idle step (count 0).
  void Pump();
  // Runs the application's message loop until the queue is empty (a quit is posted last).
  void RunLoop();
  TSampleFrame* Frame() { return dynamic_cast<TSampleFrame*>(app->GetMainWindow()); }
  std::unique_ptr<TSampleApp> app;
};
