// The document view: drawing the picture with the grid and the tool's feedback, and turning
// the window's mouse, key, focus and timer messages into calls of the current tool.
#include <algorithm>
#include <optional>
#include <vector>

#include "framework/RDocAppl.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TFrameWindow.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/document/LayerGrowth.h"
#include "rtx/document/DisplayObject.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/ImagePreview.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/SelectionWindow.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/tools/EdBase.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"

// Holds one of the Ctrl, Shift and Space tool flags, or 0. IdleAction tests the keys in that order
// and stores the first one it finds down; the modifier timer reads the value back to know which
// key to test again.
uint32_t HeldModifierKeys = 0;
EdRect VisiblePictRect = {0, 0, 0, 0};
// Kept in picture pixels, so it stays valid when the zoom changes. A negative coordinate makes
// PlaceZoomCentre use the middle of the view on that axis.
POINT ZoomCentre = {-1, -1};
// MouseMove sets this to 1 and clears it just before the tool's OnMouseMove. Scrolling follows
// only if it is still 0 afterwards, so a move that reaches no active tool never scrolls.
int32_t SuppressAutoScroll = 0;
bool FocusFollowsPointer = true;

namespace {

// View timers: the tool's timer, the pointer-left watch, the held-modifier report and the
// activation guard.
enum : UINT_PTR { kToolTimer = 1, kPointerTimer = 2, kModifierTimer = 3, kGuardTimer = 4 };
// In milliseconds. MouseMove starts the watch with three ticks, so it runs for about 450 ms and is
// started again by a later move.
constexpr UINT kPointerPeriod = 150;
constexpr UINT kModifierPeriod = 200;
// The time in milliseconds after which a click no longer counts as the one that activated the
// window.
constexpr UINT kGuardPeriod = 500;

// Messages of the views among themselves and from the program.
enum : UINT {
  kRunCommand = WM_USER + 1,
  kRunCommandAfterPaint = WM_USER + 2,
  kMovePointer = WM_USER + 3,
  // Posted to the root window by EvRButtonDown, not to a view, so the views' response table has no
  // entry for it.
  kContextMenuRequest = WM_USER + 4,
  kDropFromOtherView = WM_USER + 6,
  kTabletCursor = WM_USER + 37,
};

// Picture flags of the mask-editing states.
constexpr uint32_t kMaskEditingFlags = 0x08 | 0x10;

// The high bit of GetAsyncKeyState tells that the key is down now; the other bits are masked off.
bool PlatformKeyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }
HWND PlatformWindowAtPointer() {
  POINT p;
  return GetCursorPos(&p) ? WindowFromPoint(p) : nullptr;
}
bool PlatformStartTimer(HWND window, UINT_PTR id, UINT period) {
  return SetTimer(window, id, period, nullptr) != 0;
}
void PlatformKillTimer(HWND window, UINT_PTR id) { KillTimer(window, id); }
void PlatformMovePointer(int x, int y) { SetCursorPos(x, y); }

const ViewPlatform kPlatform = {PlatformKeyDown, PlatformWindowAtPointer, PlatformStartTimer,
                                PlatformKillTimer, PlatformMovePointer};
// The working copy that the views call through. kPlatform stays unchanged, so SetViewPlatform can
// fall back to it as a whole or function by function.
ViewPlatform gPlatform = kPlatform;

VDefView* gCurrentView = nullptr;
// Plain pointers without ownership: the constructor adds a view and the destructor removes it, so
// the loops over this list meet no dead view.
std::vector<VDefView*> gViews;  // every view alive, to find a view by its window
// Set between the two WM_CHAR messages of a double-byte character. It is shared by the views, not
// kept for each one.
bool gPendingLeadByte = false;

// Gives null for a null window and for windows that are not views, such as a pane or another
// program's window; callers read that as no view under the pointer.
VDefView* ViewOfWindow(HWND window) {
  if (!window) return nullptr;
  for (VDefView* v : gViews)
    if (v->HWindow == window) return v;
  return nullptr;
}

// The view's client drawing context as the tools' drawing context for one call.
class ToolDCScope {
 public:
  // Saves the previous window and context first, so scopes can nest: a tool call made inside
  // another one gets its outer context back. With a null window the tools' context is null for the
  // duration.
  explicit ToolDCScope(HWND view) : oldWindow_(gViewWindow), oldDc_(gViewDC) {
    if (view) dc_.emplace(view);
    gViewWindow = view;
    gViewDC = dc_ ? dc_->Get() : nullptr;
  }
  // The globals are restored in the body, before the member dc_ releases the context, so they do
  // not point at a released one.
  ~ToolDCScope() {
    gViewWindow = oldWindow_;
    gViewDC = oldDc_;
  }
  ToolDCScope(const ToolDCScope&) = delete;
  ToolDCScope& operator=(const ToolDCScope&) = delete;

 private:
  HWND oldWindow_;
  HDC oldDc_;
  std::optional<ScopedGetDC> dc_;
};

// A paint's own context as the tools' drawing context.
class PaintDCScope {
 public:
  // Borrows the paint's context and does not release it. Feedback drawn through it is clipped to
  // the area being painted, which a context from GetDC would not be.
  PaintDCScope(HWND view, HDC dc) : oldWindow_(gViewWindow), oldDc_(gViewDC) {
    gViewWindow = view;
    gViewDC = dc;
  }
  ~PaintDCScope() {
    gViewWindow = oldWindow_;
    gViewDC = oldDc_;
  }
  PaintDCScope(const PaintDCScope&) = delete;
  PaintDCScope& operator=(const PaintDCScope&) = delete;

 private:
  HWND oldWindow_;
  HDC oldDc_;
};

uint32_t MouseModifiers(UINT keys) {
  return ((keys & MK_CONTROL) ? kToolModCtrl : 0) | ((keys & MK_SHIFT) ? kToolModShift : 0);
}

// The casts to short keep the sign. While the mouse is captured the pointer can be left of or
// above the view: a low word of 0xFFFF must become -1, not 65535.
POINT PointOf(LPARAM lp) { return POINT{(short)LOWORD(lp), (short)HIWORD(lp)}; }

// Fills the event block's pointer from a view point: view, picture and raw picture point.
void SetEventPoint(const POINT& p, UINT keys) {
  // gViewPointerPoint has to be set before SetTrackPointFromView, and gCurrentPoint and gRawPoint
  // are copied only after it. The event block and the tracking globals then describe the same
  // pointer position.
  ToolEvents.viewX = p.x;
  ToolEvents.viewY = p.y;
  gViewPointerPoint.x = p.x;
  gViewPointerPoint.y = p.y;
  SetTrackPointFromView();
  ToolEvents.pictX = gCurrentPoint.x;
  ToolEvents.pictY = gCurrentPoint.y;
  ToolEvents.rawPictX = gRawPoint.x;
  ToolEvents.rawPictY = gRawPoint.y;
  ToolEvents.modifiers = MouseModifiers(keys);
  gShiftDown = (keys & MK_SHIFT) != 0;
}

// Must follow SetEventPoint, whose track point it snaps. Only pictX and pictY are written again;
// rawPictX and rawPictY keep the point from before the snap, for tools that need it.
void SnapEventPoint() {
  GridSettings grid{GridFlags.Get(), GridStepX.Get(), GridStepY.Get()};
  SnapTrackPointToGrid(grid);
  ToolEvents.pictX = gCurrentPoint.x;
  ToolEvents.pictY = gCurrentPoint.y;
}

bool InMaskEditing(const VDefData* document) {
  return document && (const_cast<VDefData*>(document)->Picture()->flags & kMaskEditingFlags) != 0;
}

// The lines of one axis: screen positions of the grid lines that fall in [from, to).
template <typename F>
void GridLines(int32_t from, int32_t to, int32_t zoom, int32_t step, int32_t unit, int32_t dpi, F line) {
  // A step or zoom of 0 would divide by zero or never advance, so it draws nothing.
  if (step <= 0 || zoom <= 0) return;
  if (unit == 0) {
    const int32_t screenStep = zoom * step / 16;
    if (screenStep < 4) return;
    // Rounds the start down to a multiple of the step, so partial repaints put lines in the same
    // places as a full one: from 10 with a step of 4 starts at 8. Position 0 is left out because
    // the first line lies one step in.
    int32_t x = from / screenStep * screenStep;
    if (x == 0) x = screenStep;
    for (; x < to; x += screenStep) line(x);
    return;
  }
  // Tenths of a millimetre (1/254 inch) or hundredths of an inch at the resolution.
  const int32_t per = unit == 1 ? 254 : 100;
  if (dpi <= 0) return;
  // The step in whole picture pixels times the zoom must reach 96, which is six screen pixels at
  // 16 per 100 %. Ten tenths of a millimetre at 254 dpi are 10 pixels: 160 at zoom 16 passes, 80
  // at zoom 8 does not.
  if (static_cast<int64_t>(dpi) * step / per * zoom < 96) return;
  const int64_t startUnits = static_cast<int64_t>(from) * 16 / zoom * per / dpi;
  int64_t n = startUnits / step * step;
  if (n == 0) n = step;
  for (;; n += step) {
    // Each position is computed anew from n rather than by adding a rounded distance, so rounding
    // errors do not add up across the picture. The 64-bit products leave room for large
    // resolutions and zooms.
    const int64_t x = static_cast<int64_t>(dpi) * n / per * zoom / 16;
    if (x >= to) break;
    line(static_cast<int32_t>(x));
  }
}

// A painted rectangle of the current picture: the layers above and below are composited
// over it again, then the view shows it.
void RepaintStrokeArea(const EdRect* r) {
  if (VDefLayerList* list = LayerListOf(gCurrentPicture)) {
    // EdRect includes its right and bottom edges while LayerRect ends before them, hence the + 1.
    // A null rectangle means the whole picture.
    const LayerRect area = r ? LayerRect{r->left, r->top, r->right + 1, r->bottom + 1}
                             : LayerRect{0, 0, gCurrentPicture->width, gCurrentPicture->height};
    list->Composite(&area, false);
  }
  InvalidatePictRect(r);
}

// Scrolls the current view's pane by a pixel offset of the view.
void ScrollCurrentViewBy(int32_t dx, int32_t dy) {
  // The view is a child window that moves as the pane scrolls, so the scroll position is its
  // negated place in the parent. With the view at left -40 and dx 10 the pane scrolls to 50.
  if (!gCurrentView || !gCurrentView->HWindow) return;
  RDocPane* pane = gCurrentView->GetPane();
  if (!pane) return;
  RECT r{};
  ::GetWindowRect(gCurrentView->HWindow, &r);
  ::MapWindowPoints(nullptr, ::GetParent(gCurrentView->HWindow), reinterpret_cast<POINT*>(&r), 2);
  pane->ScrollTo(-r.left + dx, -r.top + dy, true);
}

void ZoomCurrentPaneToRect(int32_t flag, const EdRect* rect) {
  if (!gCurrentView) return;
  // A negative flag or a missing rectangle steps the zoom with argument 1, the opposite direction
  // to the 0 used below to step in.
  if (flag < 0 || !rect) {
    StepActiveZoom(1);
    return;
  }
  // A rectangle less than two pixels wide counts as a click: it zooms one step around that point
  // and does not try to fit an area.
  if (rect->right - rect->left < 2) {
    ZoomCentre = POINT{rect->left, rect->top};
    StepActiveZoom(0);
    return;
  }
  ZoomCentre = POINT{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2};
  RECT pane{};
  if (gCurrentView->GetPane() && gCurrentView->GetPane()->HWindow) ::GetClientRect(gCurrentView->GetPane()->HWindow, &pane);
  const int32_t width = rect->right - rect->left + 1, height = rect->bottom - rect->top + 1;
  // Steps in while the rectangle still fits the pane at the next zoom.
  for (int i = 0; i < 16; ++i) {
    const int32_t zoom = gCurrentView->GetZoom();
    // Tests the size at twice the present zoom: 100 picture pixels at zoom 32 would take 400 view
    // pixels, so a pane 400 wide still allows the step and one 399 wide does not. The loop also
    // ends when StepActiveZoom refuses.
    if ((int64_t)width * zoom * 2 / 16 > pane.right || (int64_t)height * zoom * 2 / 16 > pane.bottom) break;
    if (!StepActiveZoom(0)) break;
  }
}

// What the tools reach of the views through their host.
void InstallViewsInToolHost() {
  // Runs for each new view and writes the same functions again, which does no harm. The functions
  // look up the current view when they are called, so they need no update when another view is
  // activated.
  TheToolHost.stepActiveZoom = StepActiveZoom;
  TheToolHost.toggleActualSize = ToggleActualSize;
  TheToolHost.recentreActiveView = RecentreActiveView;
  TheToolHost.invalidateView = [] { InvalidatePictRect(nullptr); };
  TheToolHost.repaintPictRect = RepaintStrokeArea;
  TheToolHost.broadcastToDocumentWindows = PostBroadcastToDocumentWindows;
  TheToolHost.replaceCurrentLayerImage = [](Colorpctldef* image, int32_t x, int32_t y) {
    return ReplaceCurrentLayerImage(gCurrentPicture, image, x, y);
  };
  TheToolHost.scrollActiveViewBy = ScrollCurrentViewBy;
  TheToolHost.zoomActivePaneToRect = ZoomCurrentPaneToRect;
  TheToolHost.visiblePictRect = [](EdRect* out) {
    *out = VisiblePictRect;
    return gCurrentView != nullptr;
  };
  TheToolHost.startToolTimer = [](void (*callback)(), uint32_t period) {
    return gCurrentView && gCurrentView->StartToolTimer(callback, period);
  };
  TheToolHost.stopToolTimer = [] {
    if (gCurrentView) gCurrentView->StopToolTimer();
  };
  TheToolHost.drawImageToView = [](const Colorpctldef* image, int32_t x, int32_t y) { DrawImageToView(image, x, y, 0); };
  TheToolHost.repaintUncoveredArea = RepaintUncoveredArea;
  // Until the program installs its own, a view command goes straight to the current view.
  if (!TheToolHost.postViewCommand) TheToolHost.postViewCommand = [](int32_t c) { PostViewMessage(c, false); };
  TheToolHost.postViewMessage = PostViewMessage;
}

}  // namespace

void SetViewPlatform(const ViewPlatform* platform) {
  // Null brings back the platform's own functions. In a partial table the missing functions are
  // filled in, so the views can call through gPlatform without testing each pointer.
  gPlatform = platform ? *platform : kPlatform;
  if (!gPlatform.keyDown) gPlatform.keyDown = kPlatform.keyDown;
  if (!gPlatform.windowAtPointer) gPlatform.windowAtPointer = kPlatform.windowAtPointer;
  if (!gPlatform.startTimer) gPlatform.startTimer = kPlatform.startTimer;
  if (!gPlatform.killTimer) gPlatform.killTimer = kPlatform.killTimer;
  if (!gPlatform.movePointer) gPlatform.movePointer = kPlatform.movePointer;
}
const ViewPlatform& GetViewPlatform() { return gPlatform; }

VDefView* CurrentView() { return gCurrentView; }

// ---- construction ----

DEFINE_RESPONSE_TABLE1(VDefView, RDocView)
  EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp),
  EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown),
  EV_MESSAGE(WM_RBUTTONUP, EvRButtonUp),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMoveMessage),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDownMessage),
  EV_MESSAGE(WM_KEYUP, EvKeyUpMessage),
  EV_MESSAGE(WM_CHAR, EvCharMessage),
  EV_MESSAGE(WM_TIMER, EvTimerMessage),
  EV_MESSAGE(WM_SETFOCUS, EvSetFocusMessage),
  EV_MESSAGE(WM_KILLFOCUS, EvKillFocusMessage),
  EV_MESSAGE(kRunCommand, EvRunCommand),
  EV_MESSAGE(kRunCommandAfterPaint, EvRunCommandAfterPaint),
  EV_MESSAGE(kMovePointer, EvMovePointer),
  EV_MESSAGE(kDropFromOtherView, EvDropFromOtherView),
  EV_MESSAGE(kTabletCursor, EvTabletCursor),
  EV_MESSAGE(WM_MOUSEACTIVATE, EvMouseActivate),
  EV_MESSAGE(WM_MOVE, EvMoveMessage),
  EV_MESSAGE(WM_SIZE, EvSizeMessage),
  EV_MESSAGE(WM_SETCURSOR, EvSetCursorMessage),
END_RESPONSE_TABLE;

namespace {

// The picture rectangle (far edges exclusive) of a document drawn into a view's context at
// the scale; while a page prints, a hatch stands for the picture.
void DrawPictRect(VDefData* document, HDC dc, const RECT& picture, int32_t scale) {
  // Drawing is replaced while a LockDrawing exists. Its destructor invalidates the document's
  // views, which brings the picture back.
  if (document->PrintBusy() > 0) {
    RECT view;
    RectPictureToView(&view, &picture, scale);
    const ScopedGdiObject<HBRUSH> hatch(CreateHatchBrush(HS_DIAGCROSS, RGB(128, 128, 128)));
    const COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    const int oldMode = SetBkMode(dc, OPAQUE);
    FillRect(dc, &view, hatch.Get());
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBack);
  } else if (VDefDraw* display = document->Display()) {
    // with layers the view shows their composite
    display->Draw(dc, picture, static_cast<uint32_t>(scale), document->DisplayBits());
  }
}

// What a tool changed in the plane, drawn straight into the tools' drawing context.
void RedrawPictRectOfDocument(vdatadef* picture, const EdRect* rect, int32_t scale) {
  // Without a context from ToolDCScope or PaintDCScope there is nothing to draw into, so the call
  // does nothing.
  if (!gViewDC || !rect) return;
  VDefData* document = nullptr;
  // The picture has to be traced back to its document, since DrawPictRect needs the display object
  // and the lock count. The current view is tried first, then the other views; a picture without a
  // view is not drawn.
  if (gCurrentView && gCurrentView->GetImageDocument()->Picture() == picture)
    document = gCurrentView->GetImageDocument();
  for (VDefView* v : gViews)
    if (!document && v->GetImageDocument()->Picture() == picture) document = v->GetImageDocument();
  if (!document) return;
  // Clips to the picture and turns the inclusive EdRect edges into exclusive ones. A rectangle
  // wholly outside ends up empty and is dropped below.
  RECT r{std::max<LONG>(rect->left, 0), std::max<LONG>(rect->top, 0),
         std::min<LONG>(rect->right + 1, picture->width), std::min<LONG>(rect->bottom + 1, picture->height)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  DrawPictRect(document, gViewDC, r, scale);
}

}  // namespace

VDefView::VDefView(RDocPane* pane, VDefData* document, int32_t zoom)
    : RDocView(pane), image_(document), zoom_(zoom) {
  // The window size is set before the window is created, so the view appears at its zoomed size
  // from the start.
  Attr.W = ZoomedSide(image_->Picture()->width, zoom_);
  Attr.H = ZoomedSide(image_->Picture()->height, zoom_);
  gViews.push_back(this);
  InstallViewsInToolHost();
  SetPictRectRedrawer(RedrawPictRectOfDocument);
}

LRESULT VDefView::EvMoveMessage(WPARAM, LPARAM lp) {
  EvMove(TPoint((short)LOWORD(lp), (short)HIWORD(lp)));
  auto* pane = dynamic_cast<VDefPane*>(pane_);
  if (!pane) return 0;
  pane->UpdateVisibleRect();
  // The picture remembers where its first view shows it.
  if (IsFlagSet(wfFullyCreated)) {
    // The position is stored only once the window is complete and some of it is visible; moves
    // during creation would otherwise overwrite the saved place.
    const TRect visible = pane->GetVisibleRect();
    if (!visible.IsEmpty()) {
      const RECT p = ViewRectToPicture(visible);
      image_->Picture()->viewX = p.left;
      image_->Picture()->viewY = p.top;
    }
  }
  return 0;
}

LRESULT VDefView::EvSizeMessage(WPARAM wp, LPARAM lp) {
  EvSize((UINT)wp, TSize((short)LOWORD(lp), (short)HIWORD(lp)));
  if (auto* pane = dynamic_cast<VDefPane*>(pane_)) pane->UpdateVisibleRect();
  return 0;
}

LRESULT VDefView::EvSetCursorMessage(WPARAM wp, LPARAM lp) {
  if (IsWaitCursor()) {
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // TRUE tells Windows that the cursor has been set, so no other window replaces the wait
    // cursor.
    return TRUE;
  }
  return DefWindowProc(WM_SETCURSOR, wp, lp);
}

VDefView::~VDefView() {
  // Everything that holds a plain pointer to this view is cleared here: the list, the drop targets
  // of other views and the current view. Anything new that stores a view pointer has to be added.
  gViews.erase(std::remove(gViews.begin(), gViews.end(), this), gViews.end());
  for (VDefView* v : gViews)
    if (v->dropTargetView_ == this) v->dropTargetView_ = nullptr;
  if (gCurrentView == this) gCurrentView = nullptr;
}

void VDefView::Destroy(int retVal) {
  // The timers are stopped while the window still exists; the counters are cleared even without
  // one, so a view destroyed twice does not try to stop them again.
  if (HWindow) {
    if (pointerLeftTicks_) gPlatform.killTimer(HWindow, kPointerTimer);
    if (activationGuard_) gPlatform.killTimer(HWindow, kGuardTimer);
  }
  pointerLeftTicks_ = 0;
  activationGuard_ = 0;
  RDocView::Destroy(retVal);
}

int VDefView::GetResolution(bool horizontal) {
  return horizontal ? image_->Picture()->xDpi : image_->Picture()->yDpi;
}

RECT VDefView::ViewRectToPicture(const RECT& v) const {
  RECT r;
  // Above 100 % each picture pixel covers k view pixels. Left and top round down and right and
  // bottom round up, so partly covered pixels are drawn too: at zoom 32 the view range 3 to 7
  // becomes picture pixels 1 to 4, end exclusive.
  if (zoom_ > 16) {
    const int32_t k = zoom_ / 16;
    r = {v.left / k, v.top / k, (v.right + k - 1) / k, (v.bottom + k - 1) / k};
  } else {
    const int32_t k = 16 / zoom_;
    r = {v.left * k, v.top * k, v.right * k, v.bottom * k};
  }
  const vdatadef* p = image_->Picture();
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, p->width);
  r.bottom = std::min<LONG>(r.bottom, p->height);
  // A rectangle entirely beyond the picture would come out reversed by the clamping; it is made
  // empty instead.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

void VDefView::Paint(TDC& dc, bool, TRect& rect) {
  const RECT update = rect;
  const RECT picture = ViewRectToPicture(update);
  DrawPictRect(image_, dc.GetHDC(), picture, zoom_);
  const bool grid = GridShown.Get();
  // The order is picture, tool feedback, grid, then the tracking cursor. The cursor is drawn by
  // XOR, so it has to come last, over the finished pixels, for a second XOR to remove it. Other
  // views get only the picture and the grid.
  if (this == gCurrentView) {
    PaintDCScope scope(HWindow, dc.GetHDC());
    if (EdBase* tool = CurrentTool()) {
      const EdRect r{picture.left, picture.right, picture.top, picture.bottom};
      tool->DrawFeedback(&r);
    }
    if (grid) DrawGrid(dc.GetHDC(), update, zoom_, image_->Picture()->xDpi, image_->Picture()->yDpi);
    XorTrackCursor();
    // A command held back by EvRunCommandAfterPaint is posted, not run, so that it starts after
    // this paint has ended. The slot is cleared at once to post it a single time.
    if (deferredCommand_ && HWindow) {
      ::PostMessageA(HWindow, kRunCommand, static_cast<WPARAM>(deferredCommand_), 0);
      deferredCommand_ = 0;
    }
  } else if (grid) {
    DrawGrid(dc.GetHDC(), update, zoom_, image_->Picture()->xDpi, image_->Picture()->yDpi);
  }
}

bool VDefView::SetZoom(int32_t zoom) {
  // Both checks come before any change, so a false result leaves the zoom, the sizes and the
  // picture's stored zoom as they were.
  bool inTable = false;
  for (int32_t step : kZoomSteps) inTable = inTable || step == zoom;
  if (!inTable) return false;
  const int32_t w = ZoomedSide(image_->Picture()->width, zoom);
  const int32_t h = ZoomedSide(image_->Picture()->height, zoom);
  if (w > kMaxViewSide || h > kMaxViewSide) return false;
  zoom_ = zoom;
  image_->Picture()->viewZoom = zoom;
  Attr.W = w;
  Attr.H = h;
  // gViewScale is the scale of the current view, so other views leave it alone; Activate sets it
  // when they become current.
  if (gCurrentView == this) gViewScale = zoom;
  if (HWindow) {
    // No drawing between the new size and the new place.
    const bool visible = ::IsWindowVisible(HWindow) != 0;
    if (visible) ::SendMessageA(HWindow, WM_SETREDRAW, FALSE, 0);
    ::SetWindowPos(HWindow, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Needs the new zoom_ and Attr sizes, which is why they are assigned above. Redraw stays off
    // around the resize and the scroll so that no frame shows the new size at the old place.
    PlaceZoomCentre();
    if (visible) ::SendMessageA(HWindow, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(HWindow, nullptr, FALSE);
  }
  return true;
}

void VDefView::PlaceZoomCentre() {
  if (!pane_ || !HWindow) return;
  TWindow* frame = pane_->GetFrame();
  if (!frame || !frame->GetHandle()) return;
  RECT area;
  ::GetClientRect(frame->GetHandle(), &area);
  // Converts the centre to view pixels and scrolls so that it falls in the middle of the frame:
  // picture x 100 at zoom 32 is 200, and a frame 300 wide scrolls to 50.
  const int32_t cx = ZoomCentre.x < 0 ? Attr.W / 2 : static_cast<int32_t>(static_cast<int64_t>(ZoomCentre.x) * zoom_ / 16);
  const int32_t cy = ZoomCentre.y < 0 ? Attr.H / 2 : static_cast<int32_t>(static_cast<int64_t>(ZoomCentre.y) * zoom_ / 16);
  pane_->ScrollTo(cx - area.right / 2, cy - area.bottom / 2, false);
}

bool VDefView::CentreOn(bool takePointer) {
  if (!pane_ || !HWindow) return false;
  // With takePointer the pointer's picture position becomes the new ZoomCentre, but only if the
  // pointer is over the visible part. Otherwise the stored centre is used and must be positive on
  // both axes.
  if (takePointer) {
    POINT p;
    if (!::GetCursorPos(&p)) return false;
    ::ScreenToClient(HWindow, &p);
    const TRect visible = pane_->GetVisibleRect();
    if (!::PtInRect(&visible, p)) return false;
    ZoomCentre = {p.x * 16 / zoom_, p.y * 16 / zoom_};
  } else if (ZoomCentre.x <= 0 || ZoomCentre.y <= 0) {
    return false;
  }
  PlaceZoomCentre();
  ::InvalidateRect(HWindow, nullptr, FALSE);
  return true;
}

void VDefView::ToggleCrossHair() {
  ToolDCScope scope(HWindow);
  // The cursor is taken off the screen in its old shape before the shape changes, because drawing
  // the new shape by XOR would not remove the old one. It comes back only if it was showing.
  const bool shown = HideTrackCursor();
  SetCrossHairCursor(!CrossHairCursorOn());
  if (shown) ShowTrackCursor();
}

// ---- activation ----

void VDefView::Activate() {
  gCurrentView = this;
  gViewScale = zoom_;
  ToolDCScope scope(HWindow);
  // With the pointer over this window the activation may come from a click. The guard marks that
  // click to be swallowed, and its timer drops the mark after 500 ms so that a later click reaches
  // the tool.
  if (HWindow && gPlatform.windowAtPointer() == HWindow) {
    ShowTrackCursor();
    activationGuard_ = 1;
    gPlatform.startTimer(HWindow, kGuardTimer, kGuardPeriod);
  } else {
    EnableTrackCursor();
  }
  if (EdBase* tool = CurrentTool()) tool->OnViewActivate();
}

void VDefView::Deactivate() {
  {
    // The cursor and the tool are told while this view still has a drawing context, so they can
    // remove their feedback. The inner block ends the scope before gCurrentView is cleared.
    ToolDCScope scope(HWindow);
    HideTrackCursor();
    if (EdBase* tool = CurrentTool()) tool->OnViewDeactivate();
  }
  if (pointerLeftTicks_ && HWindow) gPlatform.killTimer(HWindow, kPointerTimer);
  pointerLeftTicks_ = 0;
  if (gCurrentView == this) gCurrentView = nullptr;
}

LRESULT VDefView::EvMouseActivate(WPARAM wp, LPARAM lp) {
  // The default handling comes first because it can activate the window and so run Activate, which
  // sets the guard tested next. Eating the click keeps the tool from drawing with the click that
  // only chose the window.
  const LRESULT answer = DefWindowProc(WM_MOUSEACTIVATE, wp, lp);
  if (!activationGuard_) return answer;
  activationGuard_ = 0;
  gPlatform.killTimer(HWindow, kGuardTimer);
  return MA_NOACTIVATEANDEAT;
}

// ---- buttons ----

bool VDefView::SendButtonEvent(int32_t eventCode, UINT keys, const POINT& point) {
  // False means this view is not current and nothing was sent. True is also returned without a
  // tool, as the event block has been filled, so callers still test CurrentTool for themselves.
  if (this != gCurrentView) return false;
  ToolDCScope scope(HWindow);
  SetEventPoint(point, keys);
  ToolEvents.eventCode = eventCode;
  if (EdBase* tool = CurrentTool()) {
    SnapEventPoint();
    tool->OnButton();
  }
  return true;
}

LRESULT VDefView::EvLButtonDblClk(WPARAM wp, LPARAM lp) {
  if (this != gCurrentView) return 0;
  if (SendButtonEvent(kToolLeftDoubleClick, (UINT)wp, PointOf(lp))) {
    ::SetCapture(HWindow);
    if (EdBase* tool = CurrentTool()) tool->LockAutoBackup();
  }
  return 0;
}

LRESULT VDefView::EvLButtonDown(WPARAM wp, LPARAM lp) {
  // The click that activated the window stays with the activation, whichever order the
  // platform gives the activation and the mouse-activation question.
  if (activationGuard_) {
    activationGuard_ = 0;
    gPlatform.killTimer(HWindow, kGuardTimer);
    return 0;
  }
  if (SendButtonEvent(kToolLeftDown, (UINT)wp, PointOf(lp))) {
    ::SetCapture(HWindow);
    if (EdBase* tool = CurrentTool()) tool->LockAutoBackup();
    dropTargetView_ = nullptr;
  }
  return 0;
}

LRESULT VDefView::EvLButtonUp(WPARAM wp, LPARAM lp) {
  const POINT point = PointOf(lp);
  EdBase* tool = CurrentTool();
  // The lock taken on the button-down is released before the paths part, so it is also released
  // when the drag ends on another view.
  if (tool) tool->UnlockAutoBackup();
  if (::GetCapture() == HWindow) ::ReleaseCapture();
  if (tool && tool->CanEndOnOtherView()) {
    // The green frame is XORed away while dropTargetView_ still names the view it was drawn on.
    if (dropTargetView_ && dropTargetView_ != this) MarkDropTarget(nullptr);
    dropTargetView_ = nullptr;
    VDefView* other = ViewOfWindow(gPlatform.windowAtPointer());
    if (other && other != this && other != gCurrentView && !InMaskEditing(image_)) {
      // The drag ends on the other view: its window is activated and the button-up
      // follows there.
      POINT there = point;
      ::MapWindowPoints(HWindow, other->HWindow, &there, 1);
      // SendMessage makes the activation finish before the button-up is posted, so the other view
      // is current when it arrives; SendButtonEvent would reject it otherwise. The point has
      // already been converted to that view's coordinates.
      RDocWind* window = other->GetDocWindow();
      if (window && window->HWindow) ::SendMessageA(::GetParent(window->HWindow), WM_MDIACTIVATE, (WPARAM)window->HWindow, 0);
      ::PostMessageA(other->HWindow, kDropFromOtherView, wp, MAKELPARAM(there.x, there.y));
      return 0;
    }
  }
  // The event code is cleared after the tool has seen the button-up, so a later event does not
  // find it still set.
  if (SendButtonEvent(kToolLeftUp, (UINT)wp, point)) ToolEvents.eventCode = kToolEventNone;
  return 0;
}

LRESULT VDefView::EvRButtonDown(WPARAM wp, LPARAM lp) {
  // A right press while the left button is held is ignored, so it cannot disturb a drag in
  // progress.
  if ((wp & MK_LBUTTON) || this != gCurrentView) return 0;
  EdBase* tool = CurrentTool();
  if (tool && tool->WantsContextMenu()) {
    POINT screen = PointOf(lp);
    ::ClientToScreen(HWindow, &screen);
    if (HWND frame = ::GetAncestor(HWindow, GA_ROOT))
      ::PostMessageA(frame, kContextMenuRequest, 0, (LPARAM)((uint32_t)(screen.x + 2) & 0xFFFF) | ((LPARAM)screen.y << 16));
    return 0;
  }
  if (SendButtonEvent(kToolRightDown, (UINT)wp, PointOf(lp))) ::SetCapture(HWindow);
  return 0;
}

LRESULT VDefView::EvRButtonUp(WPARAM wp, LPARAM lp) {
  if (SendButtonEvent(kToolRightUp, (UINT)wp, PointOf(lp))) {
    ToolEvents.eventCode = kToolEventNone;
    if (EdBase* tool = CurrentTool()) tool->UnlockAutoBackup();
    if (::GetCapture() == HWindow) ::ReleaseCapture();
  }
  return 0;
}

LRESULT VDefView::EvDropFromOtherView(WPARAM wp, LPARAM lp) {
  if (SendButtonEvent(kToolLeftUp, (UINT)wp, PointOf(lp))) ToolEvents.eventCode = kToolEventNone;
  // The activation sent by the other view can set the guard here, as the pointer is already over
  // this window. No click follows that drop, so the guard is cleared to let the next one through.
  activationGuard_ = 0;
  return 0;
}

// ---- the pointer ----

// Marks view (or none) as the target of a drag that may end on another view: a green
// two-pixel XOR frame along the inside of its pane's visible area; the old mark goes.
void VDefView::MarkDropTarget(VDefView* view) {
  // Draws by XOR, so the same call both shows and removes the frame. That works only while the
  // pane's visible area is the same at both calls.
  auto frame = [](VDefView* v) {
    if (!v || !v->HWindow) return;
    RECT r;
    if (auto* pane = dynamic_cast<VDefPane*>(v->GetPane())) {
      r = pane->GetVisibleRect();
    } else {
      ::GetClientRect(v->HWindow, &r);
    }
    const ScopedGetDC dc(v->HWindow);
    const ScopedGdiObject<HPEN> pen(::CreatePen(PS_INSIDEFRAME, 2, RGB(0, 255, 0)));
    const ScopedSelectObject penSelected(dc.Get(), pen.Get());
    const ScopedSelectObject brushSelected(dc.Get(), ::GetStockObject(NULL_BRUSH));
    const int oldRop = ::SetROP2(dc.Get(), R2_XORPEN);
    ::Rectangle(dc.Get(), r.left, r.top, r.right, r.bottom);
    ::SetROP2(dc.Get(), oldRop);
  };
  if (dropTargetView_ && dropTargetView_ != this) frame(dropTargetView_);
  if (view && view != this) frame(view);
  dropTargetView_ = view;
}

LRESULT VDefView::EvMouseMoveMessage(WPARAM wp, LPARAM lp) {
  MouseMove((UINT)wp, PointOf(lp));
  return 0;
}

void VDefView::MouseMove(UINT keys, const POINT& point) {
  if (this != gCurrentView || !gAppActive) return;
  EdBase* tool = CurrentTool();
  if (tool && tool->CanEndOnOtherView()) {
    const HWND under = gPlatform.windowAtPointer();
    // No window under the pointer means there is no drop target to judge, so the move is dropped.
    if (!under) return;
    VDefView* other = ViewOfWindow(under);
    if (!other || other == this) {
      // The pointer is over this view or over no view at all: an old mark on another view is
      // removed and the new state noted without drawing a frame.
      if (dropTargetView_ != other) {
        if (dropTargetView_ && dropTargetView_ != this) MarkDropTarget(nullptr);
        dropTargetView_ = other;
      }
    } else if (other != dropTargetView_ && !InMaskEditing(image_)) {
      MarkDropTarget(other);
    }
    // Over a foreign window the tool still gets the move as long as the point lies inside this
    // view's pane; beyond the pane the drag belongs to the other window and the tool is not told.
    if (under != HWindow && pane_ && pane_->HWindow) {
      POINT inPane = point;
      ::MapWindowPoints(HWindow, pane_->HWindow, &inPane, 1);
      RECT paneRect;
      ::GetClientRect(pane_->HWindow, &paneRect);
      if (!::PtInRect(&paneRect, inPane)) return;
    }
  }
  if (FocusFollowsPointer && HWindow && ::GetFocus() != HWindow) ::SetFocus(HWindow);
  {
    ToolDCScope scope(HWindow);
    SetEventPoint(point, keys);
    SuppressAutoScroll = 1;
    // Points far outside the picture are not passed to the tool or the rulers.
    if (tool && ToolEvents.pictX >= -9998 && ToolEvents.pictX <= 19999 && ToolEvents.pictY >= -9998 &&
        ToolEvents.pictY <= 19999) {
      SnapEventPoint();
      if (tool->IsInputActive()) {
        // The two low bits of the event code carry the buttons held now, 1 for left and 2 for
        // right; the higher bits keep the event already under way.
        ToolEvents.eventCode = (ToolEvents.eventCode & ~3) | ((keys & MK_LBUTTON) ? 1 : 0) |
                               ((keys & MK_RBUTTON) ? 2 : 0);
        // Cleared before the tool runs, so the tool can set it again during the call to prevent
        // scrolling for this move.
        SuppressAutoScroll = 0;
        tool->OnMouseMove();
      }
      if (auto* pane = dynamic_cast<VDefPane*>(pane_)) pane->SetRulerMarks(point.x, point.y);
    }
    // The watch is started only when none is running. If the timer cannot be started the count
    // stays 0, and the next move tries again.
    if (pointerLeftTicks_ == 0 && HWindow && gPlatform.startTimer(HWindow, kPointerTimer, kPointerPeriod))
      pointerLeftTicks_ = 3;
  }
  // Runs after the scope has closed, so a scroll does not happen while the tools hold this view's
  // context.
  if (SuppressAutoScroll == 0) AutoScrollAtCursor();
}

LRESULT VDefView::EvMovePointer(WPARAM wp, LPARAM lp) {
  const POINT point = PointOf(lp);
  POINT screen = point;
  ::ClientToScreen(HWindow, &screen);
  // The pointer is moved on the screen and the move is also handled directly, so the tool sees the
  // new point without waiting for the mouse message.
  gPlatform.movePointer(screen.x, screen.y);
  MouseMove((UINT)wp, point);
  return 0;
}

// ---- keys ----

LRESULT VDefView::EvKeyDownMessage(WPARAM wp, LPARAM) {
  ToolEvents.key = 0;
  ToolEvents.keyTrail = 0;  // a trail byte belongs to the double-byte character it came with
  // Only these keys are handled here, because they produce no usable WM_CHAR; the rest reach the
  // tool through EvCharMessage.
  switch (wp) {
    case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_DELETE:
      break;
    default:
      return 0;
  }
  ToolEvents.key = static_cast<uint8_t>(wp);
  EdBase* tool = CurrentTool();
  if (!tool) return 0;
  bool move;
  {
    ToolDCScope scope(HWindow);
    // Marks the value as a key code, not a character. VK_DELETE is 46, the same number as a full
    // stop, so the tool could not tell them apart without it.
    ToolEvents.modifiers = kToolKeyEvent;
    move = tool->OnKey() != 0;
  }
  // The tool decides through OnKey whether a cursor key should also move the pointer. The drawing
  // context is released before that happens.
  if (move) MovePointerByKey((int)wp);
  return 0;
}

LRESULT VDefView::EvKeyUpMessage(WPARAM, LPARAM) { return 0; }

void VDefView::MovePointerByKey(int key) {
  if (HWindow) gPlatform.killTimer(HWindow, kModifierTimer);
  int32_t x, y;
  const int32_t oldScale = gViewScale;
  // The conversions below read the global scale, so it is set to this view's zoom for their
  // duration and restored at the end.
  gViewScale = zoom_;
  ViewToPicture(ToolEvents.viewX, ToolEvents.viewY, &x, &y);
  int32_t step = 1;
  if (gPlatform.keyDown(VK_SHIFT)) step = 5;
  else if (gPlatform.keyDown(VK_CONTROL)) step = 10;
  else if (zoom_ < 16) step = 16 / zoom_;
  switch (key) {
    case VK_LEFT: x -= step; break;
    case VK_UP: y -= step; break;
    case VK_RIGHT: x += step; break;
    case VK_DOWN: y += step; break;
    default: break;
  }
  const vdatadef* p = image_->Picture();
  // A step that would leave the picture is dropped, not cut off at the edge, so the pointer stays
  // where it was.
  if (x >= 0 && y >= 0 && x < p->width && y < p->height && gCurrentView) {
    int32_t vx, vy;
    PictureToView(x, y, &vx, &vy);
    ::PostMessageA(gCurrentView->HWindow, kMovePointer, 0, MAKELPARAM(vx, vy));
  }
  gViewScale = oldScale;
}

LRESULT VDefView::EvCharMessage(WPARAM wp, LPARAM) {
  const uint8_t ch = static_cast<uint8_t>(wp);
  // The first half of a double-byte character is stored and held back; the tool is called once,
  // when the second half arrives, with key as the lead and keyTrail as the trail byte.
  if (!gPendingLeadByte && sjis::IsLeadByte(ch)) {
    ToolEvents.key = ch;
    gPendingLeadByte = true;
    return 0;
  }
  ToolDCScope scope(HWindow);
  if (!gPendingLeadByte) ToolEvents.key = 0;
  EdBase* tool = CurrentTool();
  if (!tool) return 0;
  ToolEvents.modifiers = 0;
  // The control characters of Ctrl+S, D, K, L and X stand for the cursor keys and Escape.
  int key = -1;
  switch (ch) {
    case 4: key = VK_RIGHT; break;
    case 8: case 13: case 27: key = ch; break;
    case 11: key = VK_HOME; break;
    case 12: key = VK_END; break;
    case 19: key = VK_LEFT; break;
    case 24: key = VK_ESCAPE; break;
    default: break;
  }
  if (key >= 0) {
    ToolEvents.key = static_cast<uint8_t>(key);
    ToolEvents.keyTrail = 0;
    // Control characters are reported as key codes, like those from EvKeyDownMessage, so Ctrl+S
    // and the left arrow look the same to the tool.
    ToolEvents.modifiers = kToolKeyEvent;
  } else if (gPendingLeadByte) {
    ToolEvents.keyTrail = ch;
    gPendingLeadByte = false;
  } else {
    ToolEvents.key = ch;
    ToolEvents.keyTrail = 0;
  }
  tool->OnKey();
  return 0;
}

bool VDefView::IdleAction(long idleCount) {
  RDocView::IdleAction(idleCount);
  if (this != gCurrentView) return true;
  if (!HWindow || gPlatform.windowAtPointer() != HWindow) return false;
  const uint32_t state = gPlatform.keyDown(VK_CONTROL) ? kToolModCtrl
                         : gPlatform.keyDown(VK_SHIFT) ? kToolModShift
                         : gPlatform.keyDown(VK_SPACE) ? kToolModSpace
                                                       : 0;
  // A newly pressed key is reported only if it is still down when the timer fires 200 ms later, so
  // a short tap stays silent. A release is reported at once.
  if (state != HeldModifierKeys) {
    HeldModifierKeys = state;
    if (state) gPlatform.startTimer(HWindow, kModifierTimer, kModifierPeriod);
    else SendModifierKeys(0);
  }
  return false;
}

void VDefView::SendModifierKeys(uint32_t state) {
  EdBase* tool = CurrentTool();
  if (!tool) return;
  ToolDCScope scope(HWindow);
  ToolEvents.modifiers |= (state & kToolModCtrl)    ? kToolKeyEvent | kToolModCtrl
                          : (state & kToolModSpace) ? kToolKeyEvent | kToolModSpace
                                                    : kToolKeyEvent | kToolModShift;
  tool->OnModifierKeys(state);
  // After a release no modifier may linger in the event block, since the flags above are added to
  // it and not assigned.
  if (state == 0) ToolEvents.modifiers = 0;
}

// ---- timers, focus, commands ----

LRESULT VDefView::EvTimerMessage(WPARAM wp, LPARAM) {
  switch (wp) {
    case kToolTimer:
      if (this == gCurrentView && toolTimerCallback_ && gAppActive) {
        ToolDCScope scope(HWindow);
        // The timer is stopped while the callback runs and started afresh afterwards, so the full
        // period passes between the end of one step and the next.
        gPlatform.killTimer(HWindow, kToolTimer);
        toolTimerCallback_();
        gPlatform.startTimer(HWindow, kToolTimer, toolTimerPeriod_);
      }
      break;
    case kPointerTimer: {
      const HWND under = gPlatform.windowAtPointer();
      // The pane around the view does not count as leaving. Elsewhere the cursor is erased, the
      // ruler marks are removed and the tool is told that the pointer has gone.
      if (under != HWindow && (!pane_ || under != pane_->HWindow)) {
        {
          ToolDCScope scope(HWindow);
          EraseTrackCursor();
        }
        if (auto* pane = dynamic_cast<VDefPane*>(pane_)) pane->SetRulerMarks(0x80000000, 0x80000000);
        if (EdBase* tool = CurrentTool()) tool->OnMouseLeave();
      }
      if (--pointerLeftTicks_ <= 0) {
        pointerLeftTicks_ = 0;
        gPlatform.killTimer(HWindow, kPointerTimer);
      }
      break;
    }
    case kModifierTimer: {
      const uint32_t held = HeldModifierKeys;
      const int key = held == kToolModCtrl ? VK_CONTROL : held == kToolModShift ? VK_SHIFT : VK_SPACE;
      // The key is tested again because it may have been released since IdleAction saw it. The
      // timer is then stopped, so a press is reported once.
      if (held && gPlatform.keyDown(key)) SendModifierKeys(held);
      gPlatform.killTimer(HWindow, kModifierTimer);
      break;
    }
    case kGuardTimer:
      activationGuard_ = 0;
      gPlatform.killTimer(HWindow, kGuardTimer);
      break;
    default:
      break;
  }
  return 0;
}

bool VDefView::StartToolTimer(void (*callback)(), UINT period) {
  toolTimerPeriod_ = period;
  // The callback is stored only after the timer has started, so a failure leaves no callback that
  // StopToolTimer would take for a running timer.
  if (!HWindow || !gPlatform.startTimer(HWindow, kToolTimer, period)) return false;
  toolTimerCallback_ = callback;
  return true;
}

void VDefView::StopToolTimer() {
  if (!toolTimerCallback_) return;
  if (HWindow) gPlatform.killTimer(HWindow, kToolTimer);
  toolTimerCallback_ = nullptr;
}

LRESULT VDefView::EvSetFocusMessage(WPARAM, LPARAM) {
  if (EdBase* tool = CurrentTool()) tool->OnSetFocus();
  return 0;
}

LRESULT VDefView::EvKillFocusMessage(WPARAM wp, LPARAM) {
  if (EdBase* tool = CurrentTool()) tool->OnKillFocus();
  EvKillFocus((HWND)wp);
  return 0;
}

bool VDefView::RunToolCommand(int32_t command) {
  ToolDCScope scope(HWindow);
  // The tests go from special commands to ranges, and each range test relies on the earlier ones
  // having returned. A new command has to fit the ascending order of the CM_RTX_LAST values or be
  // caught above them.
  if (command == kRestoreSuspendedToolCommand) {
    RestoreSuspendedTool();
    return true;
  }
  // The selection's own window is a document of its own, made here above the tools.
  if (command == CM_RTX_EDIT_IN_WINDOW) {
    EditSelectionInWindow();
    return true;
  }
  // Deselecting under the hand or the zoom rectangle gives back first the tool that holds
  // the floating selection: it puts the selection down, and stays the tool in hand.
  if (command == CM_RTX_SELECT_NONE && SuspendedToolOwnsFloat()) EndTemporaryTool();
  if (command <= CM_RTX_LAST_EDIT) return ExecuteEditCommand(command);
  if (command <= CM_RTX_LAST_TOOL) CreateDrawingTool(command);
  else if (command <= CM_RTX_LAST_WRITE_MODE) RunWriteModeCommand(command);
  else ExecuteMaskCommand(command);
  return true;
}

void VDefView::RunOnPicture(const std::function<void()>& run) {
  if (!HWindow) return;
  ::UpdateWindow(HWindow);
  ToolDCScope scope(HWindow);
  run();
}

// The deferred tool commands run here; this program's view commands share the message (the
// tool windows and keys post them to the view) and run as the menus' do.
LRESULT VDefView::EvRunCommand(WPARAM wp, LPARAM) {
  {
    ToolDCScope scope(HWindow);
    if (RunDeferredToolCommand(static_cast<int32_t>(wp))) return 0;
  }
  RunToolCommand(static_cast<int32_t>(wp));
  return 0;
}

LRESULT VDefView::EvRunCommandAfterPaint(WPARAM wp, LPARAM lp) {
  // With an update region pending, the command waits for the end of Paint. There is a single slot,
  // so a second command arriving before that paint replaces the first.
  if (::GetUpdateRect(HWindow, nullptr, FALSE)) deferredCommand_ = static_cast<int32_t>(wp);
  else EvRunCommand(wp, lp);
  return 0;
}

LRESULT VDefView::EvTabletCursor(WPARAM, LPARAM) {
  if (EdBase* tool = CurrentTool()) tool->OnTabletCursorChange();
  return 0;
}

// ---- program-wide operations ----

void InvalidatePictRect(const EdRect* r) {
  if (!gCurrentView || !gCurrentView->HWindow) return;
  if (!r) {
    ::InvalidateRect(gCurrentView->HWindow, nullptr, FALSE);
    return;
  }
  const int64_t s = gViewScale;
  // Converts to view pixels with 64-bit products and rounds outwards: the + 1 inside makes the
  // inclusive edge exclusive, the one outside covers the truncation. At zoom 8 a right edge of 4
  // gives 8 * 5 / 16 + 1 = 3.
  const RECT v = {static_cast<LONG>(s * r->left / 16), static_cast<LONG>(s * r->top / 16),
                  static_cast<LONG>(s * (r->right + 1) / 16 + 1),
                  static_cast<LONG>(s * (r->bottom + 1) / 16 + 1)};
  ::InvalidateRect(gCurrentView->HWindow, &v, FALSE);
}

bool PostViewMessage(int32_t value, bool deferred) {
  if (!gCurrentView || !gCurrentView->HWindow) return false;
  // Posting, unlike a direct call, lets the sender finish first, so a tool can ask for a command
  // that replaces the tool itself.
  return ::PostMessageA(gCurrentView->HWindow, deferred ? kRunCommandAfterPaint : kRunCommand,
                        static_cast<WPARAM>(value), 0) != 0;
}

namespace {

// The tool timer's callback while a floating selection blinks.
void StepFloatOutline() {
  // The host's functions are optional, so each one is tested before it is called. Without a
  // floating selection or an active outline the tick does nothing.
  const ToolHost& host = TheToolHost;
  if (host.floatingSelectionExists && host.floatingSelectionExists() && host.floatOutlineActive &&
      host.floatOutlineActive() && host.advanceFloatOutline)
    host.advanceFloatOutline();
}

}  // namespace

void SetFloatingSelectionBlink(bool on) {
  const ToolHost& host = TheToolHost;
  if (!host.floatingSelectionExists || !host.floatingSelectionExists()) return;
  // The timer stops before the outline is hidden and starts only after it is shown, so no step
  // runs between the two.
  if (!on && gCurrentView) gCurrentView->StopToolTimer();
  if (host.setFloatOutlineVisible) host.setFloatOutlineVisible(on);
  if (on && gCurrentView) gCurrentView->StartToolTimer(StepFloatOutline, 500);
}

void RefreshPalettedDisplay() {
  if (!gCurrentView || !gCurrentPicture) return;
  const vdatadef* p = gCurrentPicture;
  if (p->bits != 1 && p->bits != 8) return;
  VDefData* document = gCurrentView->GetImageDocument();
  if (VDefDraw* display = document->Display()) {
    for (int i = 0; i < 256; ++i) {
      PalletDef entry = p->palette[i];
      // SetPaletteEntry uses the entry's own index as the position, so it is overwritten with i.
      // Indexes beyond the palette's size are ignored there, which lets the loop run to 256 for
      // smaller palettes.
      entry.index = static_cast<uint8_t>(i);
      display->SetPaletteEntry(entry);
    }
    if (HPALETTE palette = display->Palette()) {
      const ScopedGetDC dc(gCurrentView->HWindow);
      // Selected as the foreground palette, because this is the picture the user is working on.
      // Realizing it brings the changed entries to the screen before the repaint.
      HPALETTE old = ::SelectPalette(dc.Get(), palette, FALSE);
      ::RealizePalette(dc.Get());
      ::SelectPalette(dc.Get(), old, FALSE);
    }
  }
  InvalidatePictRect(nullptr);
}

bool RealizeDocumentPaletteNow(VDefData* document) {
  VDefDraw* display = document ? document->Display() : nullptr;
  if (!display || !display->Palette()) return false;
  RDocAppl* app = GetDocAppl();
  TFrameWindow* frame = app ? app->MainFrame() : nullptr;
  HWND main = frame ? frame->HWindow : nullptr;
  if (!main) return false;
  // Only the current picture's palette goes in as the foreground one; the other documents take the
  // background, so they do not displace its colours.
  const bool current = document->Picture() == gCurrentPicture;
  UINT changed = 0;
  {
    const ScopedGetDC dc(main);
    const ScopedSelectPalette selected(dc.Get(), display->Palette(), !current);
    changed = ::RealizePalette(dc.Get());
  }
  // RealizePalette returns how many entries were mapped anew. With 0 the screen already matches,
  // and repainting would only flicker.
  if (changed == 0 || changed == GDI_ERROR) return false;
  for (VDefView* v : gViews)
    if (v->GetImageDocument() == document && v->HWindow) ::InvalidateRect(v->HWindow, nullptr, FALSE);
  return true;
}

void RealizeAllDocumentPalettes() {
  RDocAppl* app = GetDocAppl();
  if (!app) return;
  for (int i = 0; i < app->CountDocuments(); ++i)
    if (auto* document = dynamic_cast<VDefData*>(app->DocumentAt(i))) RealizeDocumentPaletteNow(document);
}

// Leaves the context as it found it: brush origin, colours, mode and brush are saved first and put
// back at the end. An empty rectangle or a null context draws nothing.
void DrawGrid(HDC dc, const RECT& r, int32_t zoom, int32_t xDpi, int32_t yDpi) {
  if (!dc || r.left >= r.right || r.top >= r.bottom) return;
  const uint32_t flags = GridFlags.Get();
  const int32_t unit = static_cast<int32_t>(flags & 3);
  const uint32_t colour = GridColour.Get();
  POINT oldOrigin;
  ::SetBrushOrgEx(dc, 0, 0, &oldOrigin);
  const COLORREF oldText = ::SetTextColor(dc, RGB(128, 128, 128));
  // GridColour holds red in the high byte and COLORREF holds it in the low one, so the channels
  // are taken apart: 0xFF0000 becomes RGB(255, 0, 0).
  const COLORREF oldBack = ::SetBkColor(dc, RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
  const int oldMode = ::SetBkMode(dc, OPAQUE);
  // The hatch lines are white and the opaque background is the grid colour. A one-pixel vertical
  // line through a horizontal hatch therefore shows the grid colour with a white dot every eight
  // pixels; horizontal lines need the vertical hatch for the same reason.
  const ScopedGdiObject<HBRUSH> across(::CreateHatchBrush(HS_HORIZONTAL, RGB(255, 255, 255)));
  const ScopedGdiObject<HBRUSH> down(::CreateHatchBrush(HS_VERTICAL, RGB(255, 255, 255)));
  HGDIOBJ oldBrush = ::SelectObject(dc, across.Get());
  if (flags & 0x10) {
    // Vertical lines along x, each with the pattern starting at its own position.
    GridLines(r.left, r.right, zoom, GridStepX.Get(), unit, xDpi, [&](int32_t x) {
      ::SetBrushOrgEx(dc, x, r.top, nullptr);
      ::PatBlt(dc, x, r.top, 1, r.bottom - r.top, PATCOPY);
    });
  }
  if (flags & 0x20) {
    ::SelectObject(dc, down.Get());
    GridLines(r.top, r.bottom, zoom, GridStepY.Get(), unit, yDpi, [&](int32_t y) {
      ::SetBrushOrgEx(dc, r.left, y, nullptr);
      ::PatBlt(dc, r.left, y, r.right - r.left, 1, PATCOPY);
    });
  }
  ::SelectObject(dc, oldBrush);
  ::SetBkMode(dc, oldMode);
  ::SetBkColor(dc, oldBack);
  ::SetTextColor(dc, oldText);
  ::SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
}

void DrawGridOverViewRect(const RECT& viewRect) {
  // Draws into the tools' context, so it has an effect only inside a ToolDCScope or PaintDCScope.
  if (!gCurrentView || !gViewDC) return;
  const vdatadef* p = gCurrentView->GetImageDocument()->Picture();
  DrawGrid(gViewDC, viewRect, gCurrentView->GetZoom(), p->xDpi, p->yDpi);
}

void DrawGridOverRect(const EdRect& r) {
  if (!gCurrentView) return;
  const int32_t oldScale = gViewScale;
  gViewScale = gCurrentView->GetZoom();
  RECT v;
  int32_t x, y;
  PictureToView(r.left, r.top, &x, &y);
  v.left = std::max<int32_t>(x, 0);
  v.top = std::max<int32_t>(y, 0);
  // The edges of EdRect are inclusive, so the far corner is taken from the next pixel.
  PictureToView(r.right + 1, r.bottom + 1, &x, &y);
  v.right = x;
  v.bottom = y;
  // Below 100 % several picture pixels share one view pixel, and one more is added so that a
  // partly covered one is included.
  if (gViewScale < 16) {
    ++v.right;
    ++v.bottom;
  }
  gViewScale = oldScale;
  DrawGridOverViewRect(v);
}

// ---- drawing lock while printing ----

VDefData::LockDrawing::LockDrawing(VDefData* document) : document_(document) {
  // A count, not a flag, so locks can nest: the picture returns only when the last one ends. A
  // null document makes the lock do nothing.
  if (document_) ++document_->printBusy_;
}

VDefData::LockDrawing::~LockDrawing() {
  if (!document_ || --document_->printBusy_ > 0) return;
  for (VDefView* v : gViews)
    if (v->GetImageDocument() == document_ && v->HWindow) ::InvalidateRect(v->HWindow, nullptr, FALSE);
}
