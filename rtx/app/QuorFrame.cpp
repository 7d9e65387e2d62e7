#include "rtx/app/QuorFrame.h"

#include "rtx/files/ClipBoard.h"

#include <shellapi.h>

#include <algorithm>

#include "framework/StatusWindow.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/controls/RtxPrinter.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RemoteQuor.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/RtxSettingsFile.h"

QuorWind* TheClient = nullptr;

namespace {

constexpr int kStatusWindowId = 100;

}  // namespace

// ---- QuorWind ----

DEFINE_RESPONSE_TABLE1(QuorWind, TMDIClient)
  EV_MESSAGE(WM_DROPFILES, EvDropFiles),
END_RESPONSE_TABLE;

// Files dropped on the client open as documents, as those dropped on the frame do.
LRESULT QuorWind::EvDropFiles(WPARAM drop, LPARAM lp) {
  if (TheApp) return TheApp->EvDropFiles(drop, lp);
  DragFinish((HDROP)drop);
  return 0;
}

QuorWind::QuorWind() : TWindow((TWindow*)nullptr, (const char*)nullptr) {
  Attr.X = Attr.Y = 0;
  TheClient = this;
}

QuorWind::~QuorWind() {
  if (TheClient == this) TheClient = nullptr;
}

void QuorWind::SetupWindow() {
  TMDIClient::SetupWindow();
  ::DragAcceptFiles(HWindow, TRUE);
  if (OneShotMode) ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0);
}

bool QuorWind::CanClose() {
  if (!TMDIClient::CanClose()) return false;
  TWindow* frame = Parent;
  if (frame && frame->HWindow) {
    SetFrameMaximized(::IsZoomed(frame->HWindow) || ::IsIconic(frame->HWindow));
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ::GetWindowPlacement(frame->HWindow, &placement);
    const RECT& r = placement.rcNormalPosition;
    FrameX.Set((uint16_t)r.left);
    FrameY.Set((uint16_t)r.top);
    FrameWidth.Set((uint16_t)(r.right - r.left));
    FrameHeight.Set((uint16_t)(r.bottom - r.top));
  }
  if (!OneShotMode) WriteSettingsFile();
  return true;
}

// ---- QuorFrame ----

DEFINE_RESPONSE_TABLE1(QuorFrame, TDecoratedMDIFrame)
  EV_MESSAGE(WM_USER + 9, GrayTopMenuItem),
  EV_MESSAGE(WM_USER + 10, GrayTopMenus),
  EV_MESSAGE(WM_WININICHANGE, EvWinIniChange),
  EV_MESSAGE(WM_RENDERFORMAT, EvRenderFormat),
  EV_MESSAGE(WM_RENDERALLFORMATS, EvRenderAllFormats),
  EV_MESSAGE(WM_DESTROYCLIPBOARD, EvDestroyClipboard),
END_RESPONSE_TABLE;

QuorFrame::QuorFrame(const char* title, int menuId, QuorWind& client)
    : TWindow(nullptr, title), TFrameWindow(nullptr, title),
      TDecoratedMDIFrame(title, menuId, client, true) {
  Attr.Style &= ~WS_VISIBLE;
  status_ = new StatusWindow(this, kStatusWindowId);
  Insert(*status_, Bottom);
}

QuorFrame::~QuorFrame() = default;

const char* QuorFrame::GetClassName() { return kRtxFrameClass; }

void QuorFrame::SetupWindow() {
  TDecoratedMDIFrame::SetupWindow();
  RECT r{};
  if (status_ && status_->HWindow) ::GetWindowRect(status_->HWindow, &r);
  const int height = r.bottom - r.top;
  partWidth_ = height > 0 ? std::max(124, height * 124 / 19) : 124;
  part1_ = new StatusGadget(status_, "", partWidth_, 0);
  part2_ = new StatusGadget(status_, "", partWidth_, 0);
  status_->LayoutParts();
  RegisterImageClipboardFormat(HWindow);
}

LRESULT QuorFrame::EvRenderFormat(WPARAM format, LPARAM) {
  RenderClipboardFormat((UINT)format);
  return 0;
}

LRESULT QuorFrame::EvRenderAllFormats(WPARAM, LPARAM) {
  RenderAllClipboardFormats();
  return 0;
}

LRESULT QuorFrame::EvDestroyClipboard(WPARAM, LPARAM) {
  FreeClipboardCache();
  return 0;
}

// The printer follows a new default printer of WIN.INI at its next use.
LRESULT QuorFrame::EvWinIniChange(WPARAM wp, LPARAM section) {
  const LRESULT result = DefaultProcessing();
  if (RPrinter* printer = ExistingProgramPrinter()) printer->SelectPrinter(reinterpret_cast<const char*>(section));
  (void)wp;
  return result;
}

int QuorFrame::IsActiveChildMaximized() {
  TMDIClient* client = GetClientWindow();
  if (!client || !client->HWindow) return 0;
  BOOL maximized = FALSE;
  HWND active = (HWND)::SendMessageA(client->HWindow, WM_MDIGETACTIVE, 0, (LPARAM)&maximized);
  return active && maximized ? 1 : 0;
}

LRESULT QuorFrame::GrayTopMenus(WPARAM grey, LPARAM) {
  HMENU menu = ::GetMenu(HWindow);
  if (!menu) return 0;
  const int offset = IsActiveChildMaximized();
  const int following = MenuMode() == 2 ? 7 : 5;
  ::EnableMenuItem(menu, offset, MF_BYPOSITION | MF_ENABLED);
  for (int i = 1; i <= following; ++i)
    ::EnableMenuItem(menu, offset + i, MF_BYPOSITION | (grey ? MF_GRAYED : MF_ENABLED));
  ::DrawMenuBar(HWindow);
  return 0;
}

LRESULT QuorFrame::GrayTopMenuItem(WPARAM position, LPARAM enable) {
  HMENU menu = ::GetMenu(HWindow);
  if (!menu) return 0;
  ::EnableMenuItem(menu, (UINT)position + IsActiveChildMaximized(),
                   MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
  ::DrawMenuBar(HWindow);
  return 0;
}

void QuorFrame::SetStatusTexts(const char* text1, const char* text2, const char* text3) {
  if (!part1_ || !part2_) return;
  part1_->SetText(text1 ? text1 : "");
  part2_->SetText(text2 ? text2 : "");
  if (text3) {
    if (!part3_) {
      part3_ = new StatusGadget(status_, "", partWidth_, 0);
      status_->LayoutParts();
    }
    part3_->SetText(text3);
  } else if (part3_) {
    delete part3_;
    part3_ = nullptr;
    status_->LayoutParts();
  }
}
