// The retouch build's status bar: the host's tool bar at the left end (shown with the full
// menu), the guidance in part 1, fixed-width fields from part 2, painted by the platform.
#include "framework/FrameworkHost.h"
#include "framework/StatusWindow.h"

const int StatusWindow::kGuidancePart = 1;

void StatusWindow::MakeParts() {
  new StatusGadget(this, "", 0, kNoBorders);
  new StatusGadget(this, "", 0, kNoBorders);
}

TWindow* StatusWindow::MakeIndicatorBar() { return GetFrameworkHost().MakeStatusBarTool(this); }

void StatusWindow::ShowBarAtSetup() {
  if (bar_ && bar_->GetHandle() && GetFrameworkHost().StatusBarToolShown()) {
    ::ShowWindow(bar_->GetHandle(), SW_SHOWNA);
  }
}

void StatusWindow::TextChanged(StatusGadget*) {}

int StatusWindow::LayoutWidth(int index) { return parts_[index]->GetWidth(); }

std::vector<int> StatusWindow::LayoutEdges(StatusLayoutInput& in) {
  if (bar_ && GetFrameworkHost().StatusBarToolShown()) in.barWidth = bar_->GetWindowRect().Width();
  return LayoutStatusParts(in);
}

void StatusWindow::AfterLayout(const StatusLayoutInput&, const RECT&) {}

void StatusWindow::EvPaint() { DefaultProcessing(); }

bool StatusWindow::EvEraseBkgnd(HDC) { return DefaultProcessing() != 0; }

// The retouch build's bar has no progress mode.
TWindow* StatusWindow::MakeGauge() { return nullptr; }
