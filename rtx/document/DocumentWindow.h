// The windows an image document is shown in: the MDI child (VDefWind), its pane with the
// scroll bars and rulers (VDefPane) and the view (VDefView), a child of the pane's frame
// exactly as large as the picture at the current zoom, moved inside the pane to scroll.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "rtx/core/base/EdRect.h"

#include "framework/RDocItem.h"
#include "framework/RDocPane.h"
#include "framework/RDocView.h"
#include "framework/RDocWind.h"
#include "rtx/core/base/RtxIds.h"

class VDefData;
struct vdatadef;

// Item ids of the pane's status items (the size item's unit commands are in the id header).
enum : int {
  kBaseItemId = 100,
  kZoomItemId = 101,
  kSizeItemId = 104,
};

// The zoom item's text: "x%d" from 100 % up, else "1/%d".
std::string ZoomItemText(int32_t zoom);
// The font height at which an item's text fits a width (the default font's at most).
int ItemFontHeight(HDC dc, const std::string& text, int width);
// The size item's text: the colour kind, a full-width space and the size in dots (unit 0),
// centimetres (1) or inches (2).
std::string SizeItemText(const vdatadef& picture, int unit);

// The zoom table in sixteenths: 12.5 % to 1600 %.
constexpr int32_t kZoomSteps[9] = {2, 4, 8, 16, 32, 64, 96, 128, 256};
// The largest view side a zoom may give.
constexpr int32_t kMaxViewSide = 32767;

// A picture side at a zoom, a partial screen pixel counted whole.
int32_t ZoomedSide(int32_t pictureSide, int32_t zoom);
// The next zoom of the table from zoom (in: larger, out: smaller); zoom itself at either
// end of the table or when it is not in the table.
int32_t StepZoom(int32_t zoom, bool in);
// The zoom a picture opens at in an area: 100 %, halved (down to 12.5 %) until the picture
// is narrower and lower than the area.
int32_t FittingZoom(int32_t width, int32_t height, int32_t areaWidth, int32_t areaHeight);

class VDefView : public RDocView {
 public:
  VDefView(RDocPane* pane, VDefData* document, int32_t zoom);
  ~VDefView() override;

  int GetZoom() override { return zoom_; }
  int GetResolution(bool horizontal) override;
  // The picture through the document's display object (a hatch while a page prints), then
  // the current tool's feedback and the grid.
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  // The watch over Ctrl, Shift and Space while the pointer is over the current view.
  bool IdleAction(long idleCount) override;
  void Destroy(int retVal = 0) override;

  // Changes the zoom and the view's size, with ZoomCentre (or the view's middle while it
  // is not set) in the middle of the pane; false (nothing changed) for a zoom outside the
  // table or one that would make the view larger than kMaxViewSide.
  bool SetZoom(int32_t zoom);
  // Moves the view so that ZoomCentre lies in the middle of the pane. With takePointer the
  // picture point under the pointer becomes ZoomCentre first (the pointer must lie in the
  // pane's visible area). False when nothing moved.
  bool CentreOn(bool takePointer);
  // Switches the cross-hair part of the track cursor.
  void ToggleCrossHair();
  VDefData* GetImageDocument() const { return image_; }

  // A view rectangle in picture pixels (right and bottom exclusive), cut to the picture.
  RECT ViewRectToPicture(const RECT& viewRect) const;

  // The document window's activation makes this the current view and back.
  void Activate();
  void Deactivate();
  // A button event for the current tool at a view point; false for a view that is not
  // current.
  bool SendButtonEvent(int32_t eventCode, UINT keys, const POINT& viewPoint);
  // Routes a tool or edit command by its range; true when a handler took it.
  bool RunToolCommand(int32_t command);
  // Runs a command of the frame's on this view's picture as the view runs its own: once
  // the view has painted what is pending, with the view as the tools' drawing context
  // (a tool's feedback is taken off where it was drawn).
  void RunOnPicture(const std::function<void()>& run);
  // Timer 1 calls the callback every period while the application is active.
  bool StartToolTimer(void (*callback)(), UINT period);
  void StopToolTimer();

  bool ActivationGuard() const { return activationGuard_ != 0; }
  VDefView* DropTargetView() const { return dropTargetView_; }
  int32_t PointerLeftTicks() const { return pointerLeftTicks_; }

 protected:
  LRESULT EvLButtonDblClk(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonDown(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonUp(WPARAM wp, LPARAM lp);
  LRESULT EvRButtonDown(WPARAM wp, LPARAM lp);
  LRESULT EvRButtonUp(WPARAM wp, LPARAM lp);
  LRESULT EvMouseMoveMessage(WPARAM wp, LPARAM lp);
  LRESULT EvKeyDownMessage(WPARAM wp, LPARAM lp);
  LRESULT EvKeyUpMessage(WPARAM wp, LPARAM lp);
  LRESULT EvCharMessage(WPARAM wp, LPARAM lp);
  LRESULT EvTimerMessage(WPARAM wp, LPARAM lp);
  LRESULT EvSetFocusMessage(WPARAM wp, LPARAM lp);
  LRESULT EvKillFocusMessage(WPARAM wp, LPARAM lp);
  LRESULT EvRunCommand(WPARAM wp, LPARAM lp);
  LRESULT EvRunCommandAfterPaint(WPARAM wp, LPARAM lp);
  LRESULT EvMovePointer(WPARAM wp, LPARAM lp);
  LRESULT EvDropFromOtherView(WPARAM wp, LPARAM lp);
  LRESULT EvTabletCursor(WPARAM wp, LPARAM lp);
  LRESULT EvMouseActivate(WPARAM wp, LPARAM lp);
  LRESULT EvMoveMessage(WPARAM wp, LPARAM lp);
  LRESULT EvSizeMessage(WPARAM wp, LPARAM lp);
  LRESULT EvSetCursorMessage(WPARAM wp, LPARAM lp);

 private:
  // Scrolls the pane so that ZoomCentre (at this zoom) lies in the middle of its frame.
  void PlaceZoomCentre();
  void MouseMove(UINT keys, const POINT& point);
  void MovePointerByKey(int key);
  void SendModifierKeys(uint32_t state);
  void MarkDropTarget(VDefView* view);

  VDefData* image_;
  int32_t zoom_;
  UINT toolTimerPeriod_ = 500;
  void (*toolTimerCallback_)() = nullptr;
  VDefView* dropTargetView_ = nullptr;
  int32_t deferredCommand_ = 0;
  int32_t pointerLeftTicks_ = 0;
  int32_t activationGuard_ = 0;

  DECLARE_RESPONSE_TABLE(VDefView);
};

// The current view (the view of the active document window) or null.
VDefView* CurrentView();
// The part of the active picture visible in the active pane, in picture pixels with right
// and bottom inclusive.
extern EdRect VisiblePictRect;
// The picture point a zoom change keeps in the middle of the pane; (-1, -1) until one is
// marked (the middle of the picture then).
extern POINT ZoomCentre;
// The modifier last seen by the idle watch: 8 Ctrl, 4 Shift, 0x10 Space, 0 none.
extern uint32_t HeldModifierKeys;
// Set before a mouse move reaches the tool; a tool in active input clears it, and the pane
// then scrolls toward a pointer outside it.
extern int32_t SuppressAutoScroll;
// A mouse move over the current view takes the keyboard focus while this is on.
extern bool FocusFollowsPointer;

// What the views ask of the platform: key state, the window under the pointer, the timers
// and the pointer's move (screen point). Tests install their own; null restores the
// platform's, and a null member keeps the platform's own.
struct ViewPlatform {
  bool (*keyDown)(int virtualKey);
  HWND (*windowAtPointer)();
  bool (*startTimer)(HWND window, UINT_PTR id, UINT period);
  void (*killTimer)(HWND window, UINT_PTR id);
  void (*movePointer)(int x, int y);
};
void SetViewPlatform(const ViewPlatform* platform);
const ViewPlatform& GetViewPlatform();

// Starts (500 ms) or stops the marching of the floating selection's outline on the current
// view's tool timer; nothing without a floating selection.
void SetFloatingSelectionBlink(bool on);
// Invalidates (without erasing) the part of the current view that shows the picture
// rectangle (right and bottom inclusive) at the current view scale, one pixel more to the
// right and bottom; null invalidates the whole view.
void InvalidatePictRect(const EdRect* rect);
// Posts a command to the current view: WM_USER+1, or WM_USER+2 (after the next paint)
// when deferred; true when posted.
bool PostViewMessage(int32_t value, bool deferred);
// The grid of the settings over a view rectangle of a picture at the zoom and resolution.
void DrawGrid(HDC dc, const RECT& viewRect, int32_t zoom, int32_t xDpi, int32_t yDpi);
// The same into the current view's tool drawing context.
void DrawGridOverViewRect(const RECT& viewRect);
void DrawGridOverRect(const EdRect& pictureRect);

// The status items in the scroll-bar row: the background colour, the zoom, and the colour
// kind with the picture's size.
class VDefBaseButton : public RDocItem {
 public:
  using RDocItem::RDocItem;
  void GetDesiredSize(TSize& size) override;
  void PaintFace(TDC& dc) override;
};

class VDefZoomButton : public RDocItem {
 public:
  using RDocItem::RDocItem;
  void GetDesiredSize(TSize& size) override;
  void PaintFace(TDC& dc) override;
};

class VDefSizeButton : public RDocItem {
 public:
  using RDocItem::RDocItem;
  void GetDesiredSize(TSize& size) override;
  void PaintFace(TDC& dc) override;
  // The pop-up menu of units, the current one checked.
  void RightClicked(UINT modKeys, const TPoint& point) override;
  int Unit() const { return unit_; }
  void SetUnit(int unit) { unit_ = unit; }

 private:
  int unit_ = 0;
};

class VDefPane : public RDocPane {
 public:
  VDefPane(RDocWind* window, VDefData* document, int32_t zoom);
  VDefView* GetImageView() const { return imageView_; }
  VDefData* GetImageDocument() const { return imageView_->GetImageDocument(); }
  // Sets a zoom of the table; false (nothing changed) for the zoom shown, one outside the
  // table or one that would make the view wider or taller than kMaxViewSide.
  bool SetZoom(int32_t zoom);
  // Between 100 % and the last other zoom this pane showed (800 % when it never showed
  // another); false when nothing changed.
  bool ToggleActualSize();
  void ItemClicked(int itemId) override;
  void RefreshItem(int itemId);
  VDefSizeButton* SizeItem();
  void OnActivated();
  void OnDeactivated();
  bool ActivationGuard() const { return activationGuard_ != 0; }
  // The framework's scrolling and layout, then VisiblePictRect follows.
  void ScrollTo(int x, int y, bool repaintNow) override;
  void Relayout() override;
  // Stores the visible part of the picture in VisiblePictRect when this is the active pane.
  void UpdateVisibleRect();
  // The pane's size at its last restored size change.
  SIZE RecordedSize() const { return recordedSize_; }
  // The zoom, base and size items added to the item row (leaving the one-shot mode).
  void CreateStatusItems();
  // The framework's painting, then the size grip in the corner between the scroll bars.
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  ~VDefPane() override;

 protected:
  void CmUnit(WPARAM id);
  LRESULT EvMouseActivate(WPARAM wp, LPARAM lp);
  LRESULT EvTimerMessage(WPARAM wp, LPARAM lp);
  LRESULT EvHitTest(WPARAM wp, LPARAM lp);
  LRESULT EvNcLButtonDown(WPARAM wp, LPARAM lp);
  // Presses and moves on the pane around the view go to the view (of the active pane).
  LRESULT EvPaneLButtonDown(WPARAM wp, LPARAM lp);
  LRESULT EvPaneRButtonDown(WPARAM wp, LPARAM lp);
  LRESULT EvPaneMouseMove(WPARAM wp, LPARAM lp);
  LRESULT EvPaneSize(WPARAM wp, LPARAM lp);

 private:
  // The square between the scroll bars, in client coordinates.
  RECT GripRect() const;
  bool GripShown() const;
  void ForwardToView(UINT message, WPARAM wp, LPARAM lp);
  VDefView* imageView_;
  int32_t lastOtherZoom_;
  int32_t activationGuard_ = 0;
  SIZE recordedSize_ = {0, 0};

  DECLARE_RESPONSE_TABLE(VDefPane);
};

class VDefWind : public RDocWind {
 public:
  // Sized to show the picture whole at the largest zoom that fits the area (the MDI
  // client's size when it is not given).
  VDefWind(VDefData* document, int32_t areaWidth = 0, int32_t areaHeight = 0);
  VDefPane* GetImagePane() const { return imagePane_; }
  // The active MDI child when it is a document window, else null.
  static VDefWind* GetActiveChild();
  // One step along the zoom table; the window follows the picture's new size.
  bool StepZoom(bool in);
  // Sizes the window so that the pane shows the view whole with room for the scroll bars,
  // the rulers when they are shown and the status items; nothing when maximised or iconic.
  void FitToPicture();
  // Keeps the window clear of the tool palette docked at the client's left edge: initial
  // puts it at the client's top, beside such a palette (the palette's width, 66 pixels or
  // more, right of its left edge) or at the left edge; otherwise, with the palette docked,
  // the window moves right by that width.
  // Nothing when maximised or iconic, nor (palette not docked) unless initial with one
  // document window.
  void KeepClearOfToolBox(bool initial);
  void OnActivated() override;
  void OnDeactivated() override;
  void SetupWindow() override;
  // The active window first ends the current tool's operation (command 14).
  void CloseWindow(int retVal = 0) override;
  // Another window's input started (0) or ended (1): the view shows the picture again as it
  // is now. The window keeps its size and place (fitting it belongs to its set-up alone).
  void Refresh(int32_t flag);
  ~VDefWind() override;

 private:
  VDefPane* imagePane_;
  // Where the picture's first view last showed it (picture pixels), shown again at start.
  POINT startPosition_ = {0, 0};
};

// The tool command that becomes current when a document window next shows with no tool
// current: the brush at a plain start, the scroll tool in a one-shot run or the simple
// retouch menu, and the tool that was current when the last document window closed.
extern int32_t RememberedToolCommand;
// Posts RememberedToolCommand to the main frame as a command when no tool is current;
// whether it posted. The frame makes the tool current when it arrives and still no tool is
// (a tool chosen meanwhile, or a second post, changes nothing).
bool PostNextCommand();
bool NoToolIsCurrent();

// The program-wide operations on the active document window; each does nothing and
// answers false without one.
VDefWind* GetActiveDocumentWindow();
bool StepActiveZoom(int direction);  // 0 in, other out
bool ToggleActualSize();
bool RefitActiveDocumentWindow();
// The active document window placed clear of a docked tool palette (initial placement).
bool KeepActiveDocumentWindowClearOfToolBox();
// A second window on the active window's document; the document's drawing colours stay
// as they were. Null when there is no active window or the window cannot be made.
VDefWind* OpenSecondWindow();
// A child window's rectangle in its parent's client coordinates; empty without one.
RECT GetChildRectById(HWND parent, int id);
// The background-colour item repainted in every window of the current picture's document.
void RepaintBackgroundColourItems();
// The status items added to every document window's pane.
void CreatePaneStatusItems();
// The pane of the active document window, or null.
VDefPane* GetActivePane();
bool IsActiveDocumentWindowMaximised();
// The active pane's size as last recorded on a restored size change.
bool GetActivePaneSize(int32_t* width, int32_t* height);
// CentreOn on the active view; VisiblePictRect follows when the view moved.
bool RecentreActiveView(bool takePointer);
// Zooms the active pane to show a picture rectangle: a rectangle under two pixels wide
// marks ZoomCentre at its corner and zooms one step in; a wider one is centred at the
// largest zoom at which its width fits the pane; without a rectangle a negative code zooms
// one step out and any other one step in, and &kZoomOutRect always one step out.
bool ZoomActivePaneToRect(int32_t code, const EdRect* rect);
extern const EdRect kZoomOutRect;
// The framework's refresh of the active pane's rulers and layout.
bool RefreshActivePaneRulers(bool full);
// Every document window's pane lays itself out again and the windows fit their pictures.
void RelayoutDocumentWindows();
// The current picture's palette into its display palette, realised, the view repainted
// (1- and 8-bit pictures only).
void RefreshPalettedDisplay();
// Realises the document's display palette in a client context of the main window (in the
// foreground for the current picture's document, else as a background palette) and
// repaints its views when colours changed. Returns whether any did.
bool RealizeDocumentPaletteNow(VDefData* document);
// Every open image document realises its palette (after another window changed the
// system palette).
void RealizeAllDocumentPalettes();
// Re-lays out every pane of every open image document (after the rulers were switched).
void RefreshAllPanes();
// Repaints every view of every open image document (after the grid was switched).
void RepaintAllViews();
// The tools tell the other document windows of an input's start (0) and end (1): the flag
// is posted as lParam of this message to the MDI client of the document windows, which
// passes it to RefreshOtherDocumentWindows.
constexpr UINT kBroadcastToChildrenMessage = WM_USER + 5;
void PostBroadcastToDocumentWindows(int32_t flag);
// With more than one document window open, every one but the active one refreshes
// (VDefWind::Refresh) with the flag.
void RefreshOtherDocumentWindows(int32_t flag);
// Called after a document window became the active one and its picture the current one
// (the colour palette follows the picture); null for none.
void SetDocumentActivatedListener(void (*listener)());
// Called after a document window that stopped being the active one ended the direct editing
// of its picture's mask or transparency (the menus and palettes follow); null for none.
void SetPlaneEditingEndedListener(void (*listener)());
// After a mask command: for the direct editing of the mask (176) the frame greys its File
// menu while the picture's mask is edited directly and enables it otherwise.
void NotifyMaskCommand(int32_t command, const vdatadef* picture);
// A picture whose mask goes while it is edited directly leaves that editing, and the File
// menu comes back.
void EndDirectMaskEditing(vdatadef* picture);
// close runs when the last document window goes, reopen at the next activation of a
// document window while it is the only one; null for none.
void SetToolWindowsFollowers(void (*close)(), void (*reopen)());
