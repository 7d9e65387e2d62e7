// The one-shot run's full-screen frame: entered when the frame is set up, left when the
// user asks for the menus again (EndOneShotMode).
#include <windows.h>

#include "framework/StatusWindow.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/controls/ToolTip.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/document/DocumentWindow.h"

namespace {

// The dark grey of a one-shot run over a window's whole client area.
LRESULT FillClientAround(HWND window, HDC dc) {
  RECT client{};
  ::GetClientRect(window, &client);
  FillAroundImage(dc, client, false);
  return TRUE;
}

// Lies over the status bar while the frame fills the screen, so that only the picture and
// dark grey are seen.
class BackWindow : public TWindow {
 public:
  explicit BackWindow(TWindow* frame) : TWindow(frame, nullptr) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  }
  bool EvEraseBkgnd(HDC dc) { return FillClientAround(HWindow, dc) != 0; }
  DECLARE_RESPONSE_TABLE(BackWindow);
};

DEFINE_RESPONSE_TABLE1(BackWindow, TWindow)
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

constexpr uint8_t kKeptGrid = 0x02, kKeptRulers = 0x04, kKeptCentre = 0x10;

}  // namespace

void QuorFrame::EnterFullScreen() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  ::GetWindowPlacement(HWindow, &placement);
  normalRect_ = placement.rcNormalPosition;
  // The client covers the desktop: caption, menu and borders lie beyond its edges.
  RECT full{};
  ::GetWindowRect(::GetDesktopWindow(), &full);
  ::AdjustWindowRectEx(&full, (DWORD)::GetWindowLongPtrA(HWindow, GWL_STYLE), TRUE,
                       (DWORD)::GetWindowLongPtrA(HWindow, GWL_EXSTYLE));
  fullScreenSize_ = SIZE{full.right - full.left, full.bottom - full.top};
  placement.rcNormalPosition = full;
  // A frame not yet shown is shown by the application with its show state.
  placement.showCmd = ::IsWindowVisible(HWindow) ? SW_SHOWNORMAL : SW_HIDE;
  ::SetWindowPlacement(HWindow, &placement);

  if (status_ && status_->HWindow) {
    RECT r{};
    ::GetWindowRect(status_->HWindow, &r);
    ::MapWindowPoints(nullptr, HWindow, reinterpret_cast<POINT*>(&r), 2);
    backWindow_ = new BackWindow(this);
    backWindow_->Attr.X = r.left - 1;
    backWindow_->Attr.Y = r.top - 2;
    backWindow_->Attr.W = r.right - r.left - 2;
    backWindow_->Attr.H = r.bottom - r.top + 2;
    backWindow_->Create();
    ::SetWindowPos(backWindow_->HWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  oneShotFlags_ = (GridShown.Get() ? kKeptGrid : 0) | (RulersShown() ? kKeptRulers : 0) |
                  (CenterPicture() ? kKeptCentre : 0);
  GridShown.Set(false);
  SetRulersShown(false);
  CenterPictureByte.Set(0);
}

void QuorFrame::LeaveFullScreen() {
  if (!fullScreenSize_.cx) return;
  GridShown.Set((oneShotFlags_ & kKeptGrid) != 0);
  SetRulersShown((oneShotFlags_ & kKeptRulers) != 0);
  CenterPictureByte.Set((oneShotFlags_ & kKeptCentre) ? 1 : 0);
  fullScreenSize_ = SIZE{};
  UiBackColor = ::GetSysColor(COLOR_BTNFACE);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  ::GetWindowPlacement(HWindow, &placement);
  placement.rcNormalPosition = normalRect_;
  placement.showCmd = SW_SHOWNORMAL;
  ::SetWindowPlacement(HWindow, &placement);
  if (MenuMode() == kFullMenu && status_) status_->ShowIndicator();
  if (FrameMaximized()) {
    ::ShowWindow(HWindow, SW_MAXIMIZE);
  } else {
    ::SetWindowPos(HWindow, nullptr, normalRect_.left, normalRect_.top, normalRect_.right - normalRect_.left,
                   normalRect_.bottom - normalRect_.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CreatePaneStatusItems();
  // Centring and rulers are back: the pictures take their places again.
  RelayoutDocumentWindows();
  delete backWindow_;
  backWindow_ = nullptr;
  ::RedrawWindow(HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT QuorFrame::EvGetMinMaxInfo(WPARAM, LPARAM info) {
  const LRESULT result = DefaultProcessing();
  if (OneShotMode && fullScreenSize_.cx) {
    auto* limits = reinterpret_cast<MINMAXINFO*>(info);
    limits->ptMaxSize = POINT{fullScreenSize_.cx, fullScreenSize_.cy};
    limits->ptMaxTrackSize = limits->ptMaxSize;
  }
  return result;
}

LRESULT QuorFrame::EvEraseBkgndMessage(WPARAM dc, LPARAM) {
  return OneShotMode ? FillClientAround(HWindow, reinterpret_cast<HDC>(dc)) : DefaultProcessing();
}

LRESULT QuorWind::EvEraseBkgndMessage(WPARAM dc, LPARAM) {
  return OneShotMode ? FillClientAround(HWindow, reinterpret_cast<HDC>(dc)) : DefaultProcessing();
}
