#include <commctrl.h>

#include <exception>
#include <string>
#include <vector>

#include "phx/controls/BarDrawing.h"
#include "phx/controls/ExStaticTitle.h"
#include "phx/controls/ExToolBar.h"
#include "phx/controls/PhxInfoDialog.h"
#include "phx/controls/Progress.h"
#include "phx/core/base/PhxAppLink.h"
#include "phx/core/base/PhxLocks.h"
#include "phx/core/base/PhxMessages.h"
#include "phx/core/base/PhxRetouchLink.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/base/PhxWindowServices.h"
#include "phx/controls/PhxDesign.h"
#include "phx/dialogs/RotateDialog.h"
#include "phx/imaging/ImageRecord.h"
#include "phx/panels/PhxBuiltInView.h"
#include "phx/controls/PhxSlimBar.h"
#include "phx/panels/ViewerLayouts.h"
#include "phx/search/KeywordDialogs.h"
#include "phx/search/SearchResults.h"
#include "phx/search/SimilarSearch.h"
#include "phx/windows/FramePopups.h"
#include "phx/windows/ItemMemoDialog.h"
#include "phx/windows/PhxClipData.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWindCommands.h"
#include "phx/windows/PictRenameDialog.h"
#include "platform/classlib/TDC.h"

namespace {

constexpr int kGripWidth = PhxSlimButton::kWidth;

const TBBUTTON kViewerButtons[] = {
    {0, 25058, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {1, 25059, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {2, 25053, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {3, 25062, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {4, 25066, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {5, 25068, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {6, 25050, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {7, 25051, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {8, 25069, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {9, 25057, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
};
const char* const kViewerTips[] = {"前画像", "次画像", "倍率調整", "ビューア分割", "ビューア画面拡大",
                                   "元に戻す", "自動更新", "連動スクロール", "連動解除", "閉じる"};

HFONT MakeBarFont() {
  LOGFONTA lf{};
  lf.lfHeight = 15;
  lf.lfWeight = 400;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, "ＭＳ Ｐゴシック", LF_FACESIZE);
  return ::CreateFontIndirectA(&lf);
}

void RunShowing(HWND owner, void (*f)(void*), void* context) {
  try {
    f(context);
  } catch (...) {
    ShowCaughtException(owner);
  }
}

constexpr int kViewerBarBitmap = 450;
// A design that brings the viewers' bar pictures says so with this flag.
constexpr int32_t kDesignViewerBarPictures = 0x08;

HMODULE AppModule(TWindow* bar) {
  HINSTANCE own = bar && bar->GetModule() ? HINSTANCE(*bar->GetModule()) : nullptr;
  return own ? own : ::GetModuleHandleA(nullptr);
}

// Where the viewers' bar pictures come from: the active design's library when it brings
// them, else the program itself.
HMODULE ViewerBarModule(TWindow* bar) {
  const PhxDesign* design = GetCurrentDesign();
  if (design && design->IsActive() && (design->Flags() & kDesignViewerBarPictures) && design->Module())
    return design->Module();
  return AppModule(bar);
}

// The face colour when no design is active, else the design's bar colour.
COLORREF BandColour() {
  const PhxDesign* design = GetCurrentDesign();
  return design && design->IsActive() ? design->Info().barColour : ::GetSysColor(COLOR_BTNFACE);
}

}  // namespace

// ---- the control bar -----------------------------------------------------------------------------

PhxBuiltInRebar::PhxBuiltInRebar(PhxBuiltInWindow* parent, int id)
    : TControl(parent, id, nullptr, 0, 0, 0, 0), viewer_(parent) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | RBS_FIXEDORDER | RBS_BANDBORDERS | CCS_NODIVIDER | CCS_TOP;
  Attr.ExStyle |= WS_EX_TOOLWINDOW;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_COOL_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  grip_ = new PhxSlimButton(this, parent, 25060);
  toolBar_ = new ExToolBar(this, PhxBuiltInWindow::kToolBarId, kViewerButtons, 10, 450, 10, 16, 16);
  toolBar_->Attr.Style |= TBSTYLE_TRANSPARENT;
  title_ = new ExStaticTitle(this, nullptr);
  toolFont_ = MakeBarFont();
  titleFont_ = MakeBarFont();
}

PhxBuiltInRebar::~PhxBuiltInRebar() {
  if (toolFont_) ::DeleteObject(toolFont_);
  if (titleFont_) ::DeleteObject(titleFont_);
  if (designImages_) ImageList_Destroy(designImages_);
}

void PhxBuiltInRebar::SetupWindow() {
  TControl::SetupWindow();
  REBARINFO info{sizeof info, 0, nullptr};
  ::SendMessageA(HWindow, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info));
  toolBar_->CreateToolTips(kViewerTips);
  ::SendMessageA(toolBar_->HWindow, WM_SETFONT, reinterpret_cast<WPARAM>(toolFont_), FALSE);
  ::SendMessageA(title_->HWindow, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_), FALSE);
  SIZE max{};
  ::SendMessageA(toolBar_->HWindow, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&max));
  struct Band {
    HWND child;
    UINT minWidth, width;
  } bands[3] = {{grip_->HWindow, kGripWidth, kGripWidth},
                {title_->HWindow, 0, 200},
                {toolBar_->HWindow, UINT(max.cx + 8), UINT(max.cx + 8)}};
  for (const Band& b : bands) {
    REBARBANDINFOA band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE;
    band.fStyle = 0;
    band.hwndChild = b.child;
    band.cxMinChild = b.minWidth;
    band.cyMinChild = 22;
    band.cx = b.width;
    ::SendMessageA(HWindow, RB_INSERTBANDA, UINT(-1), reinterpret_cast<LPARAM>(&band));
  }
  ApplyDesignColours();
  if (ViewerBarModule(toolBar_) != AppModule(toolBar_)) LoadDesignImages();
}

void PhxBuiltInRebar::LoadDesignImages() {
  HWND bar = toolBar_ ? toolBar_->HWindow : nullptr;
  if (!bar) return;
  HIMAGELIST images = ImageList_LoadImageA(ViewerBarModule(toolBar_), MAKEINTRESOURCEA(kViewerBarBitmap), 16, 0,
                                           RGB(0xC0, 0xC0, 0xC0), IMAGE_BITMAP, 0);
  if (!images) return;
  ::SendMessageA(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  // Only a list put in here is ours to destroy; the one the bar was made with is its own.
  if (designImages_) ImageList_Destroy(designImages_);
  designImages_ = images;
  ::InvalidateRect(bar, nullptr, TRUE);
}

void PhxBuiltInRebar::ApplyDesignColours() {
  if (!HWindow) return;
  const COLORREF c = BandColour();
  for (int i = 0; i < 3; ++i) {
    REBARBANDINFOA band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_COLORS | RBBIM_BACKGROUND;
    band.clrFore = c;
    band.clrBack = c;
    band.hbmBack = nullptr;
    ::SendMessageA(HWindow, RB_SETBANDINFOA, i, reinterpret_cast<LPARAM>(&band));
  }
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void PhxBuiltInRebar::EvCommandEnable(TCommandEnabler& ce) {
  if (ce.IsReceiver(HWindow) || ce.IsReceiver(toolBar_->HWindow)) {
    ce.SetReceiver(viewer_->HWindow);
    viewer_->EvCommandEnable(ce);
    return;
  }
  TControl::EvCommandEnable(ce);
}

// ---- the viewer window ---------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PhxBuiltInWindow, TWindow)
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
  EV_MESSAGE(WM_NCPAINT, EvNcPaintMsg),
  EV_MESSAGE(WM_TIMER, EvTimerMsg),
  EV_MESSAGE(WM_PARENTNOTIFY, EvParentNotifyMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseMsg),
  EV_MESSAGE(WM_NOTIFY, EvNotifyMsg),
END_RESPONSE_TABLE;

PhxBuiltInWindow::PhxBuiltInWindow(PhxBuiltInSplitter* parent, int id, PhxData* catalog)
    : TWindow(parent, nullptr), splitter_(parent), catalog_(catalog) {
  Attr.Id = id;
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
  SetBkgndColor(TColor::None);
  try {
    bar_ = new PhxBuiltInRebar(this, id + 100);
    pane_ = new PhxBuiltInPane(this, id, catalog);
    slim_ = new PhxSlimBar(this, 0);
    slim_->SetFrameBackground(true);
  } catch (...) {
    delete slim_;
    delete pane_;
    delete bar_;
    throw;
  }
}

PhxBuiltInWindow::~PhxBuiltInWindow() = default;

namespace {
void UnfoldHandler(PhxSlimBar*, void* user) { static_cast<PhxBuiltInWindow*>(user)->Unfold(); }
}  // namespace

void PhxBuiltInWindow::SetupWindow() {
  TWindow::SetupWindow();
  slim_->SetPosition(0, kGripWidth);
  slim_->SetButton(PhxSlimBar::kButton, UnfoldHandler, this, ::GetModuleHandleA(nullptr), 4);
  SetTimer(kFocusTimer, 100);
  Relayout();
}

void PhxBuiltInWindow::CleanupWindow() {
  KillTimer(kFocusTimer);
  TWindow::CleanupWindow();
}

void PhxBuiltInWindow::SetTitle(const char* text) {
  if (bar_ && bar_->Title() && bar_->Title()->HWindow) bar_->Title()->SetTitle(text);
}

void PhxBuiltInWindow::PlacePane(const RECT& bar) {
  RECT c;
  ::GetClientRect(HWindow, &c);
  const int h = bar.bottom - bar.top;
  RECT p = c;
  if (IsBarAtBottom())
    p.bottom = std::max<LONG>(c.top, c.bottom - h);
  else
    p.top = std::min<LONG>(c.bottom, c.top + h);
  ::SetWindowPos(pane_->HWindow, nullptr, p.left, p.top, p.right - p.left, p.bottom - p.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void PhxBuiltInWindow::Relayout() {
  if (!HWindow || !pane_->HWindow) return;
  RECT c;
  ::GetClientRect(HWindow, &c);
  if (bar_->HWindow && ::IsWindowVisible(bar_->HWindow)) {
    ::SendMessageA(bar_->HWindow, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
    RECT b;
    ::GetWindowRect(bar_->HWindow, &b);
    PlacePane(b);
    ::InvalidateRect(bar_->HWindow, nullptr, TRUE);
  } else if (slim_->HWindow) {
    const int h = PhxSlimBar::kThickness;
    const int y = IsBarAtBottom() ? c.bottom - h : 0;
    ::SetWindowPos(slim_->HWindow, nullptr, 0, y, c.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT b{0, 0, c.right, h};
    PlacePane(b);
    ::InvalidateRect(slim_->HWindow, nullptr, TRUE);
  }
  ::InvalidateRect(pane_->HWindow, nullptr, TRUE);
}

void PhxBuiltInWindow::SetBarPosition(int position) {
  if (position != 0 && position != 1) return;
  if (bar_->HWindow) {
    LONG style = ::GetWindowLongA(bar_->HWindow, GWL_STYLE);
    style = position == 0 ? ((style & ~3) | CCS_TOP) : ((style & ~1) | CCS_BOTTOM);
    ::SetWindowLongA(bar_->HWindow, GWL_STYLE, style);
  } else {
    bar_->Attr.Style = position == 0 ? ((bar_->Attr.Style & ~3u) | CCS_TOP) : ((bar_->Attr.Style & ~1u) | CCS_BOTTOM);
  }
  Relayout();
}

bool PhxBuiltInWindow::IsBarAtBottom() const {
  const DWORD style = bar_->HWindow ? ::GetWindowLongA(bar_->HWindow, GWL_STYLE) : bar_->Attr.Style;
  return (style & 3) == CCS_BOTTOM;
}

void PhxBuiltInWindow::ShowButton(UINT command, bool show) {
  ExToolBar* tb = bar_ ? bar_->ToolBar() : nullptr;
  if (!bar_->HWindow || !tb || !tb->HWindow) return;
  if (IsButtonHidden(command) == !show) return;
  ::SendMessageA(tb->HWindow, TB_HIDEBUTTON, command, MAKELPARAM(show ? FALSE : TRUE, 0));
}

bool PhxBuiltInWindow::IsButtonHidden(UINT command) const {
  ExToolBar* tb = bar_ ? bar_->ToolBar() : nullptr;
  if (!tb || !tb->HWindow) return false;
  return ::SendMessageA(tb->HWindow, TB_ISBUTTONHIDDEN, command, 0) != 0;
}

void PhxBuiltInWindow::Fold() {
  RECT c;
  ::GetClientRect(HWindow, &c);
  slim_->SetPosition(c.left, c.left + kGripWidth);
  slim_->SwapWith(bar_, IsBarAtBottom() ? 3 : 1);
  Relayout();
}

void PhxBuiltInWindow::Unfold() {
  slim_->SwapWith(bar_, IsBarAtBottom() ? 3 : 1);
  Relayout();
}

LRESULT PhxBuiltInWindow::EvSizeMsg(WPARAM, LPARAM lp) {
  DefaultProcessing();
  Relayout();
  if ((short)LOWORD(lp) <= 0 || (short)HIWORD(lp) <= 0) {
    // A viewer sized to nothing goes back to the stored settings.
    pane_->ApplySettings(GetViewerSettingsBlock().viewer[Index()]);
  }
  return 0;
}

LRESULT PhxBuiltInWindow::EvNotifyMsg(WPARAM, LPARAM lp) {
  const NMHDR* h = reinterpret_cast<const NMHDR*>(lp);
  if (h && bar_ && h->hwndFrom == bar_->HWindow && h->code == RBN_HEIGHTCHANGE) {
    RECT b;
    ::GetWindowRect(bar_->HWindow, &b);
    PlacePane(b);
    return 0;
  }
  return DefaultProcessing();
}

LRESULT PhxBuiltInWindow::EvTimerMsg(WPARAM wp, LPARAM) {
  if (wp != kFocusTimer) return 0;
  KillTimer(kFocusTimer);
  HWND focus = ::GetFocus();
  const uint8_t now = focus && (focus == HWindow || ::IsChild(HWindow, focus)) ? 1 : 0;
  if (now != focused_) {
    focused_ = now;
    ::SetWindowPos(HWindow, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetTimer(kFocusTimer, 100);
  return 0;
}

LRESULT PhxBuiltInWindow::EvNcPaintMsg(WPARAM, LPARAM) {
  DefaultProcessing();
  if (!focused_) return 0;
  RECT r;
  ::GetWindowRect(HWindow, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC dc = ::GetWindowDC(HWindow);
  HPEN pen = ::CreatePen(PS_SOLID, 2, FocusFrameColor());
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, 1, 1, nullptr);
  ::LineTo(dc, w - 1, 1);
  ::LineTo(dc, w - 1, h - 1);
  ::LineTo(dc, 1, h - 1);
  ::LineTo(dc, 1, 1);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
  ::ReleaseDC(HWindow, dc);
  return 0;
}

LRESULT PhxBuiltInWindow::EvParentNotifyMsg(WPARAM wp, LPARAM lp) {
  const UINT what = LOWORD(wp);
  if ((what == WM_LBUTTONDOWN || what == WM_RBUTTONDOWN || what == WM_MBUTTONDOWN) && !::GetCapture() &&
      pane_->HWindow && ::IsWindow(pane_->HWindow)) {
    HWND focus = ::GetFocus();
    if (!(focus && (focus == HWindow || ::IsChild(HWindow, focus)))) {
      POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
      ::ClientToScreen(HWindow, &p);
      RECT r;
      ::GetWindowRect(pane_->HWindow, &r);
      if (!(what == WM_LBUTTONDOWN && ::PtInRect(&r, p))) ::SetFocus(pane_->HWindow);
    }
  }
  return DefaultProcessing();
}

PhxPane* PhxBuiltInWindow::AlbumPane() const {
  PhxCategory* album = pane_->LiveAlbum();
  return album ? PhxPane::ForAlbum(album) : nullptr;
}

void PhxBuiltInWindow::StepPhoto(int direction) {
  if (!ViewerMayAct()) return;
  PhxMonitoringLock lock;
  PhxItemInfo* entry = pane_->LiveEntry();
  PhxPane* albumPane = AlbumPane();
  if (!entry || !albumPane) return;
  const int i = albumPane->IndexOf(entry);
  if (i < 0) return;
  PhxItemInfo* next = albumPane->Entry(i + direction);
  if (!next) return;
  pane_->ShowEntry(pane_->Shown().album, next);
  albumPane->GoToItem(next);
}

void PhxBuiltInWindow::CopyPhoto() {
  PhxMonitoringLock lock;
  PhxItemInfo* e = pane_->LiveEntry();
  if (!e || !e->CheckReachable(true)) return;
  RunShowing(HWindow, [](void* p) {
    PhxItemInfo* e = static_cast<PhxItemInfo*>(p);
    Progress progress(nullptr, 0);
    Progress::SetMessage(e->Record().name, Progress::kCopy);
    ImageRecord picture{};
    e->LoadPictureQuiet(picture, 0);
    CopyPictureToClipboard(picture, nullptr, e->Record().name);
    FreeImage(picture);
  }, e);
}

void PhxBuiltInWindow::AdjustPhoto(UINT id) {
  PhxMonitoringLock lock;
  PhxItemInfo* e = pane_->LiveEntry();
  if (!e || e->IsPart() || !e->CheckReachable(true)) return;
  const unsigned flag = id == 10041 ? 0u : 1u << (id - 10601);
  OpenInRetouchProgram(nullptr, e->FullPath().c_str(), e->GetRotationDegrees(), flag, kNoWait, 0);
}

void PhxBuiltInWindow::MemoPhoto() {
  PhxMonitoringLock lock;
  PhxItemInfo* e = pane_->LiveEntry();
  if (!e) return;
  PhxPane* albumPane = AlbumPane();
  ShowMemoDialog(albumPane, e, this);
  if (albumPane && albumPane->IndexOf(e) >= 0) albumPane->RedrawItem(albumPane->IndexOf(e));
}

// The viewer's photo turned by the dialog (10049) or a quarter to the right (10096) or left
// (10097); its cell in the album pane is drawn again, and the viewer shows the turned photo
// at once, or through its pending photo while it follows the album pane.
void PhxBuiltInWindow::RotatePhoto(UINT id) {
  PhxItemInfo* e = pane_->LiveEntry();
  PhxPane* albumPane = AlbumPane();
  if (!e || !albumPane) return;
  PhxCategory* album = pane_->Shown().album;
  const auto redraw = [albumPane](PhxItemInfo& entry) {
    const int i = albumPane->IndexOf(&entry);
    if (i >= 0 && albumPane->IsItemVisible(i)) albumPane->RedrawItem(i);
  };
  if (id == 10049) {
    PhxMonitoringLock lock;
    RunRotateDialog(albumPane, {e}, e, redraw);
    pane_->ShowEntry(album, e);
    return;
  }
  {
    PhxInputLock input;
    PhxMonitoringLock lock;
    TurnPhotos({e}, id == 10096 ? 8 : 16, redraw);
  }
  if (pane_->Follows())
    pane_->SetPending(album, e);
  else
    pane_->ShowEntry(album, e);
}

LRESULT PhxBuiltInWindow::EvCommand(UINT id, HWND control, UINT notifyCode) {
  const int n = Index();
  PhxItemInfo* e = pane_->LiveEntry();
  switch (id) {
    case 25058: StepPhoto(-1); return 0;
    case 25059: StepPhoto(1); return 0;
    case 25060: Fold(); return 0;
    case 25061:
    case 10042:
      if (e) GetBuiltInView()->FullScreen(n);
      return 0;
    case 25062:
      if (BuiltInViewerShare(0) == 0 || BuiltInViewerShare(0) == 100)
        splitter_->SetShare(n, 50);
      else
        ::PostMessageA(HWindow, WM_COMMAND, 25063, 0);
      return 0;
    case 25063: splitter_->SetShare(n, 100); return 0;
    case 10047: CopyPhoto(); return 0;
    case 10093:
      if (e && e->CheckReachable(true)) SetAsWallpaper(e);
      return 0;
    case 10044:
      if (e && (pane_->Shown().album->Capabilities() & kCanRenamePictures) && AlbumPane())
        RenameItem(e, this, AlbumPane());
      return 0;
    case 10046: MemoPhoto(); return 0;
    case 10041: AdjustPhoto(id); return 0;
    case 10049:
    case 10096:
    case 10097: RotatePhoto(id); return 0;
    case 10620:
      if (e && !e->IsPart()) ShowFramePopupMenu(kEffectsPopup);
      return 0;
    case 10045:
      if (e && AlbumPane()) {
        static int32_t settings = 0;
        ShowItemInfoDialog(nullptr, e, settings);
      }
      return 0;
    case 24325: ::PostMessageA(pane_->HWindow, WM_COMMAND, 25055, 0); return 0;
    case 10081:
      if (e) {
        PhxMonitoringLock lock;
        PhxCategory* album = pane_->Shown().album;
        if (EditKeywordsOfSelection(e, album)) album->SetChanged(true);
      }
      return 0;
    case 10082:
      if (e) {
        PhxMonitoringLock lock;
        HWND main = GetMainWindowHandle();
        AddKeywordsToItem(e, main ? TWindow::GetWindowPtr(main) : nullptr);
      }
      return 0;
    case 25015:
      if (e && !IsSearchResultsAlbum(pane_->Shown().album)) RunSimilarSearch(pane_->Shown().album, e);
      return 0;
    case 25050:
    case 25051:
    case 25053:
    case 25056:
    case 25057:
    case 25055:
      ::SendMessageA(pane_->HWindow, WM_COMMAND, id, 0);
      return 0;
    case 25069: ::SendMessageA(pane_->HWindow, WM_COMMAND, 25051, 0); return 0;
    case 25066:
      if (!IsBuiltInViewerEnlarged()) ToggleBuiltInViewerEnlarged();
      return 0;
    case 25067:
      if (!IsBuiltInViewerReduced()) ToggleBuiltInViewerReduced();
      return 0;
    case 25068:
      if (IsBuiltInViewerEnlarged())
        ToggleBuiltInViewerEnlarged();
      else if (IsBuiltInViewerReduced())
        ToggleBuiltInViewerReduced();
      return 0;
    default: break;
  }
  if (id >= 10601 && id <= 10608) {
    AdjustPhoto(id);
    return 0;
  }
  return TWindow::EvCommand(id, control, notifyCode);
}

void PhxBuiltInWindow::EvCommandEnable(TCommandEnabler& ce) {
  const UINT id = ce.GetId();
  PhxItemInfo* e = pane_->LiveEntry();
  const bool exists = e != nullptr;
  const bool oneViewer = BuiltInViewerShare(0) == 0 || BuiltInViewerShare(0) == 100;
  switch (id) {
    case 25058:
    case 25059: {
      bool ok = false;
      if (exists && ViewerMayAct()) {
        PhxPane* p = AlbumPane();
        const int i = p ? p->IndexOf(e) : -1;
        ok = i >= 0 && p->Entry(i + (id == 25058 ? -1 : 1)) != nullptr;
      }
      ce.Enable(ok);
      return;
    }
    case 25060: ce.Enable(true); return;
    case 25061:
    case 10042:
    case 10047:
    case 10093:
    case 10046:
      ce.Enable(exists);
      return;
    case 25062:
      ce.Enable(true);
      ce.SetCheck(oneViewer ? 0 : 1);
      return;
    case 25063: ce.Enable(BuiltInViewerShare(Index()) != 100); return;
    case 10044:
      ce.Enable(exists && AlbumPane() && (pane_->Shown().album->Capabilities() & kCanRenamePictures));
      return;
    case 10041: ce.Enable(exists && !e->IsPart()); return;
    case 10045:
    case 10049:
    case 10096:
    case 10097: ce.Enable(exists && AlbumPane()); return;
    case 24325: ce.Enable(exists && (pane_->Shown().album->Capabilities() & kCanRemoveEntries)); return;
    case 10081:
    case 10082: ce.Enable(exists); return;
    case 25015: ce.Enable(exists && !IsSearchResultsAlbum(pane_->Shown().album)); return;
    case 25050: pane_->CeFollow(ce); return;
    case 25053: pane_->CeFit(ce); return;
    case 25057: ce.Enable(true); return;
    case 25051:
    case 25056:
      if (oneViewer) {
        ce.Enable(false);
        HideButton(id);
      } else {
        ShowButton(id);
        if (id == 25051) {
          pane_->CeLinked(ce);
        } else {
          pane_->CeAlign(ce);
        }
      }
      return;
    case 25066:
      if (IsBuiltInViewerEnlarged()) {
        ce.Enable(false);
        HideButton(25066);
        ShowButton(25068);
      } else {
        ce.Enable(true);
      }
      return;
    case 25067: ce.Enable(!IsBuiltInViewerReduced()); return;
    case 25068:
      if (IsBuiltInViewerEnlarged() || IsBuiltInViewerReduced()) {
        ce.Enable(true);
      } else {
        ce.Enable(false);
        HideButton(25068);
        ShowButton(25066);
      }
      return;
    case 25069:
      ce.Enable(false);
      HideButton(25069);
      return;
    default: break;
  }
  if ((id >= 10601 && id <= 10608) || id == 10620) {
    ce.Enable(exists && !e->IsPart() && IsRetouchCommandAllowed(id, e->Record().colorType, e->Record().colors));
    return;
  }
  TWindow::EvCommandEnable(ce);
  if (!ce.GetHandled() && ce.IsReceiver(HWindow)) {
    HWND main = GetMainWindowHandle();
    if (TWindow* m = main ? TWindow::GetWindowPtr(main) : nullptr) m->EvCommandEnable(ce);
  }
}
