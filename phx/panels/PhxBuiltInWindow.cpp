/*
 * Builds one picture viewer: a rebar with grip, title and tool buttons lies along the top or
 * bottom edge, a picture pane fills the rest, and folding swaps the rebar for a slim strip.
 * Relayout and PlacePane give the pane the height the bar leaves, so a change of size, side or
 * fold state has to end there. Commands reach EvCommand, which works on the pane's live entry or
 * passes them on, while EvCommandEnable sets their state and also hides or shows buttons. A
 * repeating timer records whether the viewer holds the focus, and the non-client paint draws a
 * frame from that record.
 */
#include <commctrl.h>

#include <exception>
#include <string>
#include <vector>

#include "phx/core/base/PhxIds.h"
#include "phx/controls/BarDrawing.h"
#include "phx/controls/ExStaticTitle.h"
#include "phx/controls/ExToolBar.h"
#include "phx/controls/PhxInfoDialog.h"
#include "phx/controls/Progress.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/PhxLocks.h"
#include "phx/core/base/PhxRetouchLink.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/settings/PhxPreferences.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/controls/PhxDesign.h"
#include "phx/dialogs/RotateDialog.h"
#include "albumpicture/ImageRecord.h"
#include "phx/output/ExtensionTools.h"
#include "phx/output/MobilePictures.h"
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
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"

namespace {

// Used for the grip band and for the span given to the slim bar, so the folded and unfolded bars
// agree on it.
constexpr int kGripWidth = PhxSlimButton::kWidth;

// The first number of a row is its picture in the bar's strip. Rows stand in the same order as
// kViewerTips, so a button added or moved here needs the same change there.
const TBBUTTON kViewerButtons[] = {
    {0, CM_VIEWER_PREVIOUS, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {1, CM_VIEWER_NEXT, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {2, CM_VIEWER_FIT, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {3, CM_VIEWER_SHARE_TOGGLE, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {4, CM_VIEWER_ENLARGE, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {5, CM_VIEWER_RESTORE, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {6, CM_VIEWER_FOLLOW, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {7, CM_VIEWER_LINKED, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {8, CM_VIEWER_UNLINK, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {9, CM_VIEWER_CLOSE, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
};
const char* const kViewerTips[] = {"前画像", "次画像", "倍率調整", "ビューア分割", "ビューア画面拡大",
                                   "元に戻す", "自動更新", "連動スクロール", "連動解除", "閉じる"};

HFONT MakeBarFont() {
  LOGFONTA lf{};
  // A positive height asks for a cell height of 15, with internal leading counted in; a negative
  // one would mean character height.
  lf.lfHeight = 15;
  lf.lfWeight = 400;
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(lf.lfFaceName, "ＭＳ Ｐゴシック", LF_FACESIZE);
  return ::CreateFontIndirectA(&lf);
}

// The same resource number is looked up in the program and in a design's library, so a design has
// to carry its strip under this number.
constexpr int kViewerBarBitmap = 450;
// A design that brings the viewers' bar pictures says so with this flag.
constexpr int32_t kDesignViewerBarPictures = 0x08;

// The module the bar's window belongs to, or the running program when the bar is null or has none.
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
  // RBS_FIXEDORDER keeps the bands in the order SetupWindow inserts them. CCS_TOP is only the
  // starting side; SetBarPosition rewrites those bits later.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | RBS_FIXEDORDER | RBS_BANDBORDERS | CCS_NODIVIDER | CCS_TOP;
  Attr.ExStyle |= WS_EX_TOOLWINDOW;
  // The rebar and tool bar window classes must be registered before either control is created.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_COOL_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  grip_ = new PhxSlimButton(this, parent, CM_VIEWER_FOLD);
  // The button count is written out by hand and has to follow the length of kViewerButtons.
  toolBar_ = new ExToolBar(this, PhxBuiltInWindow::kToolBarId, kViewerButtons, 10, kViewerBarBitmap, 10, 16, 16);
  toolBar_->Attr.Style |= TBSTYLE_TRANSPARENT;
  title_ = new ExStaticTitle(this, nullptr);
  // WM_SETFONT does not hand a font over to the control, so these members keep both fonts alive
  // while the controls draw with them.
  toolFont_.Reset(MakeBarFont());
  titleFont_.Reset(MakeBarFont());
}

PhxBuiltInRebar::~PhxBuiltInRebar() = default;

void PhxBuiltInRebar::SetupWindow() {
  // The base call comes first because the window handles of the grip, title and tool bar are
  // needed from here on.
  TControl::SetupWindow();
  REBARINFO info{sizeof info, 0, nullptr};
  ::SendMessageA(HWindow, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info));
  toolBar_->CreateToolTips(kViewerTips);
  ::SendMessageA(toolBar_->HWindow, WM_SETFONT, reinterpret_cast<WPARAM>(toolFont_.Get()), FALSE);
  ::SendMessageA(title_->HWindow, WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_.Get()), FALSE);
  // Asked for after the font is set, this is the total size of the visible buttons. A width of 230
  // gives a band of 238, as minimum and as starting width, so the buttons are not squeezed; the
  // title band has minimum 0 and gives way instead.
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
    // The rebar reads only the fields named in this mask; the minimum sizes fall under
    // RBBIM_CHILDSIZE and the width under RBBIM_SIZE. Inserting at index -1 appends, so the bands
    // end up as grip 0, title 1, tool bar 2.
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE;
    band.fStyle = 0;
    band.hwndChild = b.child;
    band.cxMinChild = b.minWidth;
    band.cyMinChild = 22;
    band.cx = b.width;
    ::SendMessageA(HWindow, RB_INSERTBANDA, UINT(-1), reinterpret_cast<LPARAM>(&band));
  }
  // Colours are set by band index, so this has to wait until the bands exist.
  ApplyDesignColours();
  // The tool bar already has the program's own pictures; a list is loaded only when a design
  // supplies others.
  if (ViewerBarModule(toolBar_) != AppModule(toolBar_)) LoadDesignImages();
}

void PhxBuiltInRebar::LoadDesignImages() {
  HWND bar = toolBar_ ? toolBar_->HWindow : nullptr;
  if (!bar) return;
  // The strip is cut into pictures 16 pixels wide, and light grey (C0C0C0) becomes transparent.
  HIMAGELIST images = ImageList_LoadImageA(ViewerBarModule(toolBar_), MAKEINTRESOURCEA(kViewerBarBitmap), 16, 0,
                                           RGB(0xC0, 0xC0, 0xC0), IMAGE_BITMAP, 0);
  // On failure the bar keeps the list it has. On success the new list goes into the bar before
  // designImages_ lets go of the previous one, so the bar is not left with a destroyed list.
  if (!images) return;
  ::SendMessageA(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  // Only a list put in here is ours to destroy; the one the bar was made with is its own.
  designImages_.Reset(images);
  ::InvalidateRect(bar, nullptr, TRUE);
}

void PhxBuiltInRebar::ApplyDesignColours() {
  if (!HWindow) return;
  const COLORREF c = BandColour();
  // Three is the number of bands SetupWindow inserts.
  for (int i = 0; i < 3; ++i) {
    REBARBANDINFOA band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_COLORS | RBBIM_BACKGROUND;
    // The bands are given no text, so text and background can share one colour. The null bitmap
    // below, together with RBBIM_BACKGROUND, leaves the bands without a background picture.
    band.clrFore = c;
    band.clrBack = c;
    band.hbmBack = nullptr;
    ::SendMessageA(HWindow, RB_SETBANDINFOA, i, reinterpret_cast<LPARAM>(&band));
  }
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void PhxBuiltInRebar::EvCommandEnable(TCommandEnabler& ce) {
  if (ce.IsReceiver(HWindow) || ce.IsReceiver(toolBar_->HWindow)) {
    // The receiver is changed before the call because the viewer passes unhandled commands to the
    // main window only when it is itself the receiver.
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
    // The bar's id is the viewer's id plus 100, while the pane shares the viewer's id.
    bar_ = new PhxBuiltInRebar(this, id + 100);
    pane_ = new PhxBuiltInPane(this, id, catalog);
    slim_ = new PhxSlimBar(this, 0);
    slim_->SetFrameBackground(true);
  } catch (...) {
    // This class's destructor does not run when its constructor throws, so whatever was already
    // made is deleted here. That requires the three pointers to start out null, since any of the
    // three steps may be the one that fails.
    delete slim_;
    delete pane_;
    delete bar_;
    throw;
  }
}

PhxBuiltInWindow::~PhxBuiltInWindow() = default;

namespace {
// The user pointer is the viewer that SetupWindow passes to SetButton.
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
  // Stopped while the window handle still exists, since the timer belongs to it.
  KillTimer(kFocusTimer);
  TWindow::CleanupWindow();
}

void PhxBuiltInWindow::SetTitle(const char* text) {
  if (bar_ && bar_->Title() && bar_->Title()->HWindow) bar_->Title()->SetTitle(text);
}

// Only the height of the given rectangle is used, so callers may pass screen or client
// coordinates. With a client area of 400 by 300 and a bar 26 high at the top, the pane starts at y
// 26 and is 274 high. The clamping gives a height of 0, not a negative one, when the bar is taller
// than the client area.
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
  // Size messages can arrive before the pane has a window; there is nothing to place until then.
  if (!HWindow || !pane_->HWindow) return;
  RECT c;
  ::GetClientRect(HWindow, &c);
  // Whichever bar is showing decides the layout. WM_SIZE makes the rebar fit itself to its
  // parent's edge.
  if (bar_->HWindow && ::IsWindowVisible(bar_->HWindow)) {
    ::SendMessageA(bar_->HWindow, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
    // Measured only after WM_SIZE, because the rebar may have changed its height while fitting
    // itself.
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

// Takes 0 for the top and 1 for the bottom and ignores other values. Before the bar has a window
// the choice goes into its creation style.
void PhxBuiltInWindow::SetBarPosition(int position) {
  if (position != 0 && position != 1) return;
  if (bar_->HWindow) {
    LONG style = ::GetWindowLongA(bar_->HWindow, GWL_STYLE);
    // The side is kept in the two lowest style bits, CCS_TOP being 1 and CCS_BOTTOM 3. Going to
    // the top turns 3 into 1 by clearing both bits first; going to the bottom sets both.
    style = position == 0 ? ((style & ~3) | CCS_TOP) : ((style & ~1) | CCS_BOTTOM);
    ::SetWindowLongA(bar_->HWindow, GWL_STYLE, style);
  } else {
    bar_->Attr.Style = position == 0 ? ((bar_->Attr.Style & ~3u) | CCS_TOP) : ((bar_->Attr.Style & ~1u) | CCS_BOTTOM);
  }
  Relayout();
}

bool PhxBuiltInWindow::IsBarAtBottom() const {
  const DWORD style = bar_->HWindow ? ::GetWindowLongA(bar_->HWindow, GWL_STYLE) : bar_->Attr.Style;
  // Both bits must be compared, because CCS_BOTTOM contains the CCS_TOP bit and a plain bit test
  // would also succeed for a bar at the top.
  return (style & 3) == CCS_BOTTOM;
}

void PhxBuiltInWindow::ShowButton(UINT command, bool show) {
  ExToolBar* tb = bar_ ? bar_->ToolBar() : nullptr;
  if (!bar_->HWindow || !tb || !tb->HWindow) return;
  // Does nothing when the button is already as wanted: with show true and the button visible, both
  // sides are false. EvCommandEnable calls this repeatedly, so the check spares needless changes
  // to the bar.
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
  // The strip gets the span of the grip, measured from the client area's left edge.
  slim_->SetPosition(c.left, c.left + kGripWidth);
  slim_->SwapWith(bar_, IsBarAtBottom() ? 3 : 1);
  // Has to follow the swap, since Relayout looks at which bar is visible.
  Relayout();
}

void PhxBuiltInWindow::Unfold() {
  // The same call as in Fold swaps the two bars back, so the side argument must be chosen alike in
  // both.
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
    // Only the pane is moved. Relayout would send the rebar another WM_SIZE from within its own
    // height notification.
    PlacePane(b);
    return 0;
  }
  return DefaultProcessing();
}

LRESULT PhxBuiltInWindow::EvTimerMsg(WPARAM wp, LPARAM) {
  if (wp != kFocusTimer) return 0;
  // The timer is stopped during the check and started anew at the end, so the next 100 ms count
  // from when the work is done.
  KillTimer(kFocusTimer);
  HWND focus = ::GetFocus();
  // IsChild also covers deeper descendants, so focus in the pane or anywhere in the bar counts as
  // the viewer's.
  const uint8_t now = focus && (focus == HWindow || ::IsChild(HWindow, focus)) ? 1 : 0;
  if (now != focused_) {
    // Stored before SetWindowPos, because SWP_FRAMECHANGED has the border painted again and
    // EvNcPaintMsg reads this value to draw or omit the frame.
    focused_ = now;
    ::SetWindowPos(HWindow, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetTimer(kFocusTimer, 100);
  return 0;
}

LRESULT PhxBuiltInWindow::EvNcPaintMsg(WPARAM, LPARAM) {
  // The default border is painted first and the frame goes over it; without focus the default
  // painting alone wipes an earlier frame.
  DefaultProcessing();
  if (!focused_) return 0;
  RECT r;
  ::GetWindowRect(HWindow, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // A window DC has its origin at the window's outer corner, so the rectangle is reduced to a
  // width and height and drawn from there.
  ScopedGetWindowDC whole(HWindow);
  const HDC dc = whole.Get();
  // Locals are destroyed in reverse order, so the pen is deselected before it is deleted, and the
  // DC is released last.
  ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 2, FocusFrameColor()));
  ScopedSelectObject selected(dc, pen.Get());
  ::MoveToEx(dc, 1, 1, nullptr);
  ::LineTo(dc, w - 1, 1);
  ::LineTo(dc, w - 1, h - 1);
  ::LineTo(dc, 1, h - 1);
  ::LineTo(dc, 1, 1);
  return 0;
}

// A mouse press in a child window is reported here with the message in the low word of wp and the
// position in this window's client coordinates. If the focus is outside the viewer and no window
// of this thread has the mouse captured, the press can bring the focus to the pane.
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
      // A left press inside the pane does not move the focus from here; a right or middle press
      // there, or any of the three on the bar, does.
      if (!(what == WM_LBUTTONDOWN && ::PtInRect(&r, p))) ::SetFocus(pane_->HWindow);
    }
  }
  return DefaultProcessing();
}

// The pane of the album whose photo is shown here. It is null without a live album, so callers
// test it before use.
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
  // Steps follow the order of the album pane. From index 4 a direction of -1 asks for entry 3;
  // from index 0 it asks for -1, and the code counts on Entry giving null past either end.
  const int i = albumPane->IndexOf(entry);
  if (i < 0) return;
  PhxItemInfo* next = albumPane->Entry(i + direction);
  if (!next) return;
  pane_->ShowEntry(pane_->Shown().album, next);
  albumPane->GoToItem(next);
}

void PhxBuiltInWindow::CopyPhoto() { CopyEntryToClipboard(HWindow, pane_->LiveEntry()); }

void PhxBuiltInWindow::AdjustPhoto(UINT id) {
  PhxMonitoringLock lock;
  PhxItemInfo* e = pane_->LiveEntry();
  if (!e || e->IsPart() || !e->CheckReachable(true)) return;
  // Each adjustment id becomes one bit by its distance from the first: CM_ADJUST_AUTO_LEVEL gives
  // 1, the id after it 2, the next 4. The ids must therefore stay consecutive. CM_OPEN_ENTRIES
  // opens the photo with no adjustment.
  const unsigned flag = id == CM_OPEN_ENTRIES ? 0u : 1u << (id - CM_ADJUST_AUTO_LEVEL);
  OpenInRetouchProgram(nullptr, e->FullPath().c_str(), e->GetRotationDegrees(), flag, kNoWait, 0);
}

void PhxBuiltInWindow::MemoPhoto() {
  PhxMonitoringLock lock;
  PhxItemInfo* e = pane_->LiveEntry();
  if (!e) return;
  PhxPane* albumPane = AlbumPane();
  ShowMemoDialog(albumPane, e, this);
  // The memo can be edited without an album pane; the cell is redrawn only if there is one and it
  // still lists the entry after the dialog.
  if (albumPane && albumPane->IndexOf(e) >= 0) albumPane->RedrawItem(albumPane->IndexOf(e));
}

// The viewer's photo turned by the dialog or a quarter to the right or left; its cell in the
// album pane is drawn again, and the viewer shows the turned photo at once, or through its
// pending photo while it follows the album pane.
void PhxBuiltInWindow::RotatePhoto(UINT id) {
  PhxItemInfo* e = pane_->LiveEntry();
  PhxPane* albumPane = AlbumPane();
  if (!e || !albumPane) return;
  PhxCategory* album = pane_->Shown().album;
  // Handed to the turning code as a callback; entries not in the pane or scrolled out of view are
  // skipped.
  const auto redraw = [albumPane](PhxItemInfo& entry) {
    const int i = albumPane->IndexOf(&entry);
    if (i >= 0 && albumPane->IsItemVisible(i)) albumPane->RedrawItem(i);
  };
  if (id == CM_ROTATE) {
    PhxMonitoringLock lock;
    RunRotateDialog(albumPane, {e}, e, redraw);
    // After the dialog the photo is shown directly, even in a viewer that follows the album pane.
    pane_->ShowEntry(album, e);
    return;
  }
  {
    // The inner block ends both locks before the viewer is told to show the photo. Any id other
    // than CM_ROTATE_RIGHT is turned as a left turn here.
    PhxInputLock input;
    PhxMonitoringLock lock;
    TurnPhotos({e}, id == CM_ROTATE_RIGHT ? 8 : 16, redraw);
  }
  if (pane_->Follows())
    pane_->SetPending(album, e);
  else
    pane_->ShowEntry(album, e);
}

LRESULT PhxBuiltInWindow::EvCommand(UINT id, HWND control, UINT notifyCode) {
  const int n = Index();
  // May be null, so the cases that use the entry test it first.
  PhxItemInfo* e = pane_->LiveEntry();
  switch (id) {
    case CM_VIEWER_PREVIOUS: StepPhoto(-1); return 0;
    case CM_VIEWER_NEXT: StepPhoto(1); return 0;
    case CM_VIEWER_FOLD: Fold(); return 0;
    case CM_VIEWER_FULL_SCREEN:
    case CM_FULL_SCREEN_VIEWER:
      if (e) GetBuiltInView()->FullScreen(n);
      return 0;
    case CM_VIEWER_SHARE_TOGGLE:
      // A share of 0 or 100 for viewer 0 means one viewer fills the space, so the toggle splits it
      // evenly. At a share of 30, say, both are visible and this viewer is given the whole.
      if (BuiltInViewerShare(0) == 0 || BuiltInViewerShare(0) == 100)
        splitter_->SetShare(n, 50);
      else
        ::PostMessageA(HWindow, WM_COMMAND, CM_VIEWER_SHARE_WHOLE, 0);
      return 0;
    case CM_VIEWER_SHARE_WHOLE: splitter_->SetShare(n, 100); return 0;
    case CM_COPY_TO_CLIPBOARD: CopyPhoto(); return 0;
    case CM_SET_WALLPAPER:
      if (e && e->CheckReachable(true)) SetAsWallpaper(e);
      return 0;
    case CM_RENAME_ENTRY:
      if (e && (pane_->Shown().album->Capabilities() & kCanRenamePictures) && AlbumPane())
        RenameItem(e, this, AlbumPane());
      return 0;
    case CM_EDIT_MEMO: MemoPhoto(); return 0;
    case CM_OPEN_ENTRIES: AdjustPhoto(id); return 0;
    case CM_ROTATE:
    case CM_ROTATE_RIGHT:
    case CM_ROTATE_LEFT: RotatePhoto(id); return 0;
    case CM_ADJUST_MENU:
      if (e && !e->IsPart()) ShowFramePopupMenu(kEffectsPopup);
      return 0;
    case CM_ENTRY_INFORMATION:
      if (e && AlbumPane()) ShowItemInfoDialog(nullptr, e, GetGeneralSettingsA().displayFlags);
      return 0;
    // Posted, not sent, so the pane deletes only after this command has returned.
    case CM_DELETE_ENTRIES: ::PostMessageA(pane_->HWindow, WM_COMMAND, CM_VIEWER_DELETE, 0); return 0;
    case CM_EDIT_KEYWORDS:
      if (e) {
        PhxMonitoringLock lock;
        PhxCategory* album = pane_->Shown().album;
        EditKeywordsOfSelection(e, album);  // marks the album changed and writes it
      }
      return 0;
    case CM_INPUT_KEYWORDS:
      if (e) {
        PhxMonitoringLock lock;
        HWND main = GetMainWindowHandle();
        AddKeywordsToItem(e, main ? TWindow::GetWindowPtr(main) : nullptr);
      }
      return 0;
    case CM_SIMILAR_SEARCH:
      if (e && !IsSearchResultsAlbum(pane_->Shown().album)) RunSimilarSearch(pane_->Shown().album, e);
      return 0;
    case CM_VIEWER_FOLLOW:
    case CM_VIEWER_LINKED:
    case CM_VIEWER_FIT:
    case CM_VIEWER_ALIGN:
    case CM_VIEWER_CLOSE:
    case CM_VIEWER_DELETE:
      ::SendMessageA(pane_->HWindow, WM_COMMAND, id, 0);
      return 0;
    // Linking and unlinking both reach the pane as CM_VIEWER_LINKED.
    case CM_VIEWER_UNLINK: ::SendMessageA(pane_->HWindow, WM_COMMAND, CM_VIEWER_LINKED, 0); return 0;
    case CM_VIEWER_ENLARGE:
      // The Toggle functions flip the state, so it is tested first and a repeated command changes
      // nothing.
      if (!IsBuiltInViewerEnlarged()) ToggleBuiltInViewerEnlarged();
      return 0;
    case CM_VIEWER_REDUCE:
      if (!IsBuiltInViewerReduced()) ToggleBuiltInViewerReduced();
      return 0;
    case CM_VIEWER_RESTORE:
      if (IsBuiltInViewerEnlarged())
        ToggleBuiltInViewerEnlarged();
      else if (IsBuiltInViewerReduced())
        ToggleBuiltInViewerReduced();
      return 0;
    default: break;
  }
  // Relies on the adjustment ids forming one unbroken range, as AdjustPhoto does.
  if (id >= CM_ADJUST_AUTO_LEVEL && id <= CM_ADJUST_WHITE_BALANCE) {
    AdjustPhoto(id);
    return 0;
  }
  // The extension tools take the marked photos of the active album window.
  if (id >= CM_EXTENSION_FIRST && id <= CM_EXTENSION_LAST) {
    RunExtensionFunction(id, AlbumPane());
    return 0;
  }
  // So does the picture for mobile phones, on its one marked photo.
  if (id == CM_CONVERT_FOR_MOBILE) {
    ConvertForMobileCommand(AlbumPane());
    return 0;
  }
  return TWindow::EvCommand(id, control, notifyCode);
}

// Answers for the menus and, through PhxBuiltInRebar, for the tool bar. Besides enabling, some
// cases swap buttons, so the bar's look depends on these calls being made.
void PhxBuiltInWindow::EvCommandEnable(TCommandEnabler& ce) {
  const UINT id = ce.GetId();
  PhxItemInfo* e = pane_->LiveEntry();
  const bool exists = e != nullptr;
  const bool oneViewer = BuiltInViewerShare(0) == 0 || BuiltInViewerShare(0) == 100;
  switch (id) {
    case CM_VIEWER_PREVIOUS:
    case CM_VIEWER_NEXT: {
      // Repeats the tests StepPhoto makes, so the command is disabled at the first or last entry
      // instead of doing nothing when chosen.
      bool ok = false;
      if (exists && ViewerMayAct()) {
        PhxPane* p = AlbumPane();
        const int i = p ? p->IndexOf(e) : -1;
        ok = i >= 0 && p->Entry(i + (id == CM_VIEWER_PREVIOUS ? -1 : 1)) != nullptr;
      }
      ce.Enable(ok);
      return;
    }
    case CM_VIEWER_FOLD: ce.Enable(true); return;
    case CM_VIEWER_FULL_SCREEN:
    case CM_FULL_SCREEN_VIEWER:
    case CM_COPY_TO_CLIPBOARD:
    case CM_SET_WALLPAPER:
    case CM_EDIT_MEMO:
      ce.Enable(exists);
      return;
    case CM_VIEWER_SHARE_TOGGLE:
      ce.Enable(true);
      // Checked while both viewers are visible.
      ce.SetCheck(oneViewer ? 0 : 1);
      return;
    case CM_VIEWER_SHARE_WHOLE: ce.Enable(BuiltInViewerShare(Index()) != 100); return;
    case CM_RENAME_ENTRY:
      ce.Enable(exists && AlbumPane() && (pane_->Shown().album->Capabilities() & kCanRenamePictures));
      return;
    case CM_OPEN_ENTRIES: ce.Enable(exists && !e->IsPart()); return;
    case CM_ENTRY_INFORMATION:
    case CM_ROTATE:
    case CM_ROTATE_RIGHT:
    case CM_ROTATE_LEFT: ce.Enable(exists && AlbumPane()); return;
    case CM_DELETE_ENTRIES: ce.Enable(exists && (pane_->Shown().album->Capabilities() & kCanRemoveEntries)); return;
    case CM_EDIT_KEYWORDS:
    case CM_INPUT_KEYWORDS: ce.Enable(exists); return;
    case CM_SIMILAR_SEARCH: ce.Enable(exists && !IsSearchResultsAlbum(pane_->Shown().album)); return;
    case CM_VIEWER_FOLLOW: pane_->CeFollow(ce); return;
    case CM_VIEWER_FIT: pane_->CeFit(ce); return;
    case CM_VIEWER_CLOSE: ce.Enable(true); return;
    case CM_VIEWER_LINKED:
    case CM_VIEWER_ALIGN:
      // With one viewer there is no second picture to link or align with, so the command is
      // disabled and its button hidden until the space is split again.
      if (oneViewer) {
        ce.Enable(false);
        HideButton(id);
      } else {
        ShowButton(id);
        if (id == CM_VIEWER_LINKED) {
          pane_->CeLinked(ce);
        } else {
          pane_->CeAlign(ce);
        }
      }
      return;
    case CM_VIEWER_ENLARGE:
      // Enlarge and restore take turns on the bar: this case brings in the restore button once
      // enlarged, and the CM_VIEWER_RESTORE case brings enlarge back once neither state holds.
      if (IsBuiltInViewerEnlarged()) {
        ce.Enable(false);
        HideButton(CM_VIEWER_ENLARGE);
        ShowButton(CM_VIEWER_RESTORE);
      } else {
        ce.Enable(true);
      }
      return;
    case CM_VIEWER_REDUCE: ce.Enable(!IsBuiltInViewerReduced()); return;
    case CM_VIEWER_RESTORE:
      if (IsBuiltInViewerEnlarged() || IsBuiltInViewerReduced()) {
        ce.Enable(true);
      } else {
        ce.Enable(false);
        HideButton(CM_VIEWER_RESTORE);
        ShowButton(CM_VIEWER_ENLARGE);
      }
      return;
    case CM_VIEWER_UNLINK:
      // This button stays hidden in every state; the CM_VIEWER_LINKED case handles the link's
      // state.
      ce.Enable(false);
      HideButton(CM_VIEWER_UNLINK);
      return;
    default: break;
  }
  if ((id >= CM_ADJUST_AUTO_LEVEL && id <= CM_ADJUST_WHITE_BALANCE) || id == CM_ADJUST_MENU) {
    // The entry is tested first, so its record is read only when there is one.
    ce.Enable(exists && !e->IsPart() && IsRetouchCommandAllowed(id, e->Record().colorType, e->Record().colors));
    return;
  }
  if (id >= CM_EXTENSION_FIRST && id <= CM_EXTENSION_LAST) {
    ce.Enable(IsExtensionFunctionEnabled(id, AlbumPane()));
    return;
  }
  if (id == CM_CONVERT_FOR_MOBILE) {
    ce.Enable(HasSingleSelection(AlbumPane()));
    return;
  }
  TWindow::EvCommandEnable(ce);
  // Commands nobody has claimed go on to the main window, but only when this viewer is the
  // receiver, so requests meant for another window are not passed along.
  if (!ce.GetHandled() && ce.IsReceiver(HWindow)) {
    HWND main = GetMainWindowHandle();
    if (TWindow* m = main ? TWindow::GetWindowPtr(main) : nullptr) m->EvCommandEnable(ce);
  }
}
