// The fixture of the status bar tests: a frame with a status bar, and readers of its parts.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/FrameworkTestSupport.h"
#include "framework/StatusLayout.h"
#include "framework/StatusWindow.h"

// Each test gets a fresh 700 by 300 frame holding one status bar, and the helpers read the live
// control, so expectations are checked against what the platform really shows.
class StatusBars : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new fwtest::TestAppl;
    frame = new TFrameWindow(nullptr, "StatusTest");
    frame->Attr.Style |= WS_VISIBLE;
    frame->Attr.X = 0;
    frame->Attr.Y = 0;
    frame->Attr.W = 700;
    frame->Attr.H = 300;
    // Made before the frame's Create, so the bar's window comes up together with the frame's.
    status = new StatusWindow(frame, 150);
    frame->Create();
  }
  void TearDown() override {
    // The frame goes first, while the application still exists; the bar is not deleted separately.
    delete frame;
    delete app;
  }
  std::string PartText(int index) {
    // SB_GETTEXTA is given no buffer size, so part texts must stay below 256 bytes.
    char buf[256] = {};
    ::SendMessageA(status->GetHandle(), SB_GETTEXTA, index, (LPARAM)buf);
    return buf;
  }
  std::vector<int> Edges() {
    int edges[StatusWindow::kMaxParts] = {};
    const int n = (int)::SendMessageA(status->GetHandle(), SB_GETPARTS, StatusWindow::kMaxParts, (LPARAM)edges);
    return std::vector<int>(edges, edges + n);
  }
  StatusLayoutInput Input() {
    StatusLayoutInput in;
    int b[3] = {};
    ::SendMessageA(status->GetHandle(), SB_GETBORDERS, 0, (LPARAM)b);
    in.hBorder = b[0];
    in.vBorder = b[1];
    in.gap = b[2];
    RECT cr;
    ::GetClientRect(status->GetHandle(), &cr);
    in.clientWidth = cr.right;
    in.clientHeight = cr.bottom;
    // These are the parts' own widths: a part that follows its text counts as 0 here.
    for (int i = 0; i < status->CountParts(); ++i) in.widths.push_back(status->Part(i)->GetWidth());
    return in;
  }
  fwtest::TestAppl* app = nullptr;
  TFrameWindow* frame = nullptr;
  StatusWindow* status = nullptr;
};
