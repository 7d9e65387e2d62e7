// The two built-in viewers at the bottom of the main window.
//
// PhxBuiltInView is the area (a decoration of the main frame, id 777) whose height the
// frame keeps; its PhxBuiltInSplitter divides it between viewer 1 (id 778) and viewer 2
// (id 779), side by side when the area is wider than high, with a 3-pixel gap. Each viewer
// is a PhxBuiltInWindow: a control bar (grip, title, ten-button tool bar) that folds into a
// slim bar, and a PhxBuiltInPane that shows one photo of an album, fitted or at the size of
// its display picture, pans it, follows the focus of the active album pane after a delay
// and takes one photo dragged from an album pane.
//
// Viewers keep the album and entry they show but use them only after checking that the
// entry is still in its album and the album still in the catalog.
#pragma once
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <cstdint>
#include <string>

#include "phx/core/settings/ViewerSettings.h"
#include "platform/Scoped.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TWindow.h"

class ExStaticTitle;
class ExToolBar;
class PhxCategory;
class PhxData;
class PhxDrawPicture;
class PhxDrawSplitter;
class PhxItemInfo;
class PhxPane;
class PhxSlimBar;
class PhxBuiltInPane;
class PhxBuiltInWindow;
class PhxBuiltInSplitter;

// ---- arithmetic of the area and the panes (pure) -----------------------------------------

// Viewer 1 and viewer 2 in the client rectangle c for a share of viewer 1 in percent;
// orientation 1 side by side, 2 stacked.
void SplitViewerRects(const RECT& c, int share, int orientation, RECT& first, RECT& second);
// The share a gap drag ends with: the bar at p over the extent [start, start + size).
int ShareFromGap(int p, int start, int size);
// The size a picture of pw x ph is shown at in a client area of cw x ch when fitted.
void FitViewerPicture(int cw, int ch, int pw, int ph, int& w, int& h);
// Per axis: where the picture starts for a client extent c, shown extent s and pan p, and
// the range the pan may take.
int ViewerOrigin(int c, int s, int p);
void ViewerPanLimits(int c, int s, int& low, int& high);
// The part of a wanted offset d that the limits allow from pan p.
int ViewerClampOffset(int p, int d, int low, int high);

// ---- what a pane shows ------------------------------------------------------------------

struct DisplayKey {
  PhxCategory* album = nullptr;
  PhxItemInfo* entry = nullptr;
  int32_t rotation = 0;
  uint16_t fileTime = 0;
  uint16_t fileDate = 0;
  std::string name;

  static DisplayKey Of(PhxCategory* album, PhxItemInfo* entry);
  bool HasPhoto() const { return album && entry; }
  bool operator==(const DisplayKey& o) const {
    return album == o.album && entry == o.entry && rotation == o.rotation && fileTime == o.fileTime &&
           fileDate == o.fileDate;
  }
  bool operator!=(const DisplayKey& o) const { return !(*this == o); }
};

// The entry is still in the album and the album in the catalog (addresses compared only).
bool IsEntryInCatalog(PhxData* catalog, PhxCategory* album, PhxItemInfo* entry);

// ---- the picture pane ---------------------------------------------------------------------

class PhxBuiltInPane : public TWindow {
 public:
  static constexpr UINT kFollowTimer = 101;

  PhxBuiltInPane(PhxBuiltInWindow* parent, int id, PhxData* catalog);
  ~PhxBuiltInPane() override;

  void SetupWindow() override;
  void CleanupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  // An explicit display; false (nothing done) unless the main window holds the focus, no
  // progress display runs and no window holds the capture.
  bool ShowEntry(PhxCategory* album, PhxItemInfo* entry);
  // Shows nothing (no checks).
  void Clear();
  void SetPending(PhxCategory* album, PhxItemInfo* entry);
  void ApplySettings(const ViewerSettings& s);
  void GetSettings(ViewerSettings& s) const;
  void SetFollow(bool on);
  void SetFit(bool on);
  void ScrollBy(POINT& d);
  void AlignTo(POINT q);
  // Shows a key (test entry: the display without the focus checks).
  void Display(const DisplayKey& key, bool mayAsk);

  bool HasPicture() const { return picture_ != nullptr; }
  const DisplayKey& Shown() const { return shown_; }
  const DisplayKey& Pending() const { return pending_; }
  PhxDrawPicture* Picture() const { return picture_; }
  bool Follows() const { return follow_ != 0; }
  bool Fits() const { return fit_ != 0; }
  bool Linked() const { return linked_ != 0; }
  void SetLinked(bool on) { linked_ = on ? 1 : 0; }
  int Delay() const { return delay_; }
  int FollowCount() const { return followCount_; }
  SIZE DisplaySize() const { return SIZE{width_, height_}; }
  POINT Origin() const;
  void SetPartner(PhxBuiltInPane* partner) { partner_ = partner; }
  bool PartnerShows() const;
  void SetEdgeCursors(HCURSOR left, HCURSOR right, HCURSOR top, HCURSOR bottom);
  PhxBuiltInWindow* Viewer() const { return viewer_; }
  COLORREF BackgroundColour() const { return backColour_; }
  // The photo, when still in its album and the album in the catalog.
  PhxItemInfo* LiveEntry() const;
  PhxCategory* LiveAlbum() const { return LiveEntry() ? shown_.album : nullptr; }

  // The drop target's work, for the target object and tests.
  HRESULT DragEnter(IDataObject* data, DWORD* effect);
  HRESULT DragOver(DWORD* effect);
  HRESULT Drop(IDataObject* data, DWORD* effect);
  IDropTarget* DropTarget() const;

  LRESULT EvTimerMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSizeMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSetCursorMsg(WPARAM wp, LPARAM lp);
  LRESULT EvMouseMoveMsg(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonUpMsg(WPARAM wp, LPARAM lp);
  LRESULT EvEraseMsg(WPARAM wp, LPARAM lp);
  LRESULT EvFocusMsg(WPARAM wp, LPARAM lp);
  LRESULT EvKeyDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvContextMenuMsg(WPARAM wp, LPARAM lp);
  void CmFollow();
  void CeFollow(TCommandEnabler& ce);
  void CmLinked();
  void CeLinked(TCommandEnabler& ce);
  void CmFit();
  void CeFit(TCommandEnabler& ce);
  void CmFullScreen();
  void CmAlign();
  void CeAlign(TCommandEnabler& ce);
  void CmDelete();
  void CeDelete(TCommandEnabler& ce);
  void CmClose();
  void EvCommandEnable(TCommandEnabler& ce) override;

  // The follow timer: stopping and starting it resets the count; one tick of it.
  void StopTimer();
  void StartTimer();
  void FollowTick();

 private:
  class Target;
  void LoadPicture(const DisplayKey& key);
  void ReleasePicture();
  void ComputeDisplaySize();
  void CentrePan();
  void PaintBackground(HDC dc, const RECT& r);
  int ViewerIndex() const;

  PhxBuiltInWindow* viewer_;
  PhxData* catalog_;
  DisplayKey shown_;
  DisplayKey pending_;
  PhxDrawPicture* picture_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  int32_t delay_ = 7;
  int32_t followCount_ = 0;
  uint8_t follow_ = 0;
  uint8_t linked_ = 0;
  uint8_t fit_ = 0;
  uint8_t inScroll_ = 0;
  uint8_t menuOpen_ = 0;
  uint8_t dragging_ = 0;
  PhxBuiltInPane* partner_ = nullptr;
  POINT pan_{0, 0};
  POINT anchor_{0, 0};
  int32_t backKind_ = 0;
  COLORREF backColour_ = 0xFFFFFF;
  int32_t wallpaper_ = 0;
  HCURSOR edges_[4] = {};
  Target* dropTarget_ = nullptr;
  bool registered_ = false;

  DECLARE_RESPONSE_TABLE(PhxBuiltInPane);
};

// ---- the viewer window ----------------------------------------------------------------------

// The rebar that holds the grip, the title and the tool bar.
class PhxBuiltInRebar : public TControl {
 public:
  PhxBuiltInRebar(PhxBuiltInWindow* parent, int id);
  ~PhxBuiltInRebar() override;
  const char* GetClassName() override { return "ReBarWindow32"; }
  void SetupWindow() override;
  void ApplyDesignColours();
  // The tool bar's pictures (bitmap 450) from the window design's library when the design
  // brings viewer bar pictures, else from the program's own resources.
  void LoadDesignImages();
  ExToolBar* ToolBar() const { return toolBar_; }
  ExStaticTitle* Title() const { return title_; }
  TWindow* Grip() const { return grip_; }
  void EvCommandEnable(TCommandEnabler& ce) override;

 private:
  PhxBuiltInWindow* viewer_;
  TWindow* grip_;
  ExToolBar* toolBar_;
  ExStaticTitle* title_;
  ScopedGdiObject<HFONT> toolFont_;
  ScopedGdiObject<HFONT> titleFont_;
  ScopedImageList designImages_;  // the pictures LoadDesignImages put in
};

class PhxBuiltInWindow : public TWindow {
 public:
  static constexpr UINT kFocusTimer = 101;
  static constexpr int kToolBarId = 888;

  PhxBuiltInWindow(PhxBuiltInSplitter* parent, int id, PhxData* catalog);
  ~PhxBuiltInWindow() override;

  void SetupWindow() override;
  void CleanupWindow() override;

  int Index() const { return GetId() == 778 ? 0 : 1; }
  PhxBuiltInPane* Pane() const { return pane_; }
  PhxBuiltInRebar* Bar() const { return bar_; }
  PhxSlimBar* Slim() const { return slim_; }
  PhxBuiltInSplitter* Splitter() const { return splitter_; }
  PhxData* Catalog() const { return catalog_; }
  void SetTitle(const char* text);

  void Relayout();
  void SetBarPosition(int position);
  bool IsBarAtBottom() const;
  void HideButton(UINT command) { ShowButton(command, false); }
  void ShowButton(UINT command, bool show = true);
  bool IsButtonHidden(UINT command) const;
  void Fold();
  void Unfold();
  // The album pane of the shown album's window, none when no window shows it.
  PhxPane* AlbumPane() const;

  LRESULT EvSizeMsg(WPARAM wp, LPARAM lp);
  LRESULT EvNcPaintMsg(WPARAM wp, LPARAM lp);
  LRESULT EvTimerMsg(WPARAM wp, LPARAM lp);
  LRESULT EvParentNotifyMsg(WPARAM wp, LPARAM lp);
  LRESULT EvEraseMsg(WPARAM, LPARAM) { return 1; }
  LRESULT EvNotifyMsg(WPARAM wp, LPARAM lp);
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
  void EvCommandEnable(TCommandEnabler& ce) override;

 private:
  void StepPhoto(int direction);
  void CopyPhoto();
  void AdjustPhoto(UINT id);
  void OpenPhoto();
  void MemoPhoto();
  void RotatePhoto(UINT id);
  void PlacePane(const RECT& bar);

  PhxBuiltInSplitter* splitter_;
  PhxData* catalog_;
  PhxBuiltInRebar* bar_ = nullptr;
  PhxBuiltInPane* pane_ = nullptr;
  PhxSlimBar* slim_ = nullptr;
  uint8_t focused_ = 0;

  DECLARE_RESPONSE_TABLE(PhxBuiltInWindow);
};

// ---- the area and its splitter ----------------------------------------------------------------

class PhxBuiltInSplitter : public TWindow {
 public:
  PhxBuiltInSplitter(TWindow* parent, PhxData* catalog);
  ~PhxBuiltInSplitter() override;

  PhxBuiltInWindow* Viewer(int n) const { return viewers_[n ? 1 : 0]; }
  PhxBuiltInPane* PaneOf(int n) const;
  int Share() const { return share_; }
  int Orientation() const { return orientation_; }
  void SetShare(int n, int value);
  void Layout();
  void BeginDrag(POINT screen);
  // The gap drag's end with the bar at that point of the client area.
  void FinishDrag(POINT client);

  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LRESULT EvSizeMsg(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvParentNotifyMsg(WPARAM wp, LPARAM lp);
  LRESULT EvEraseMsg(WPARAM, LPARAM) { return 1; }
  LRESULT EvDragDone(WPARAM wp, LPARAM lp);

 private:
  bool NearGap(POINT client, int slack) const;
  PhxBuiltInWindow* viewers_[2];
  int32_t share_ = 100;
  int32_t orientation_ = 0;
  PhxDrawSplitter* drag_ = nullptr;

  DECLARE_RESPONSE_TABLE(PhxBuiltInSplitter);
};

class PhxBuiltInView : public TWindow {
 public:
  static constexpr int kId = 777;

  // frame: the main frame that lays the area out; height: the saved area height.
  PhxBuiltInView(TWindow* frame, PhxData* catalog, int height);
  ~PhxBuiltInView() override;

  void SetupWindow() override;
  void CleanupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  PhxBuiltInSplitter* Splitter() const { return splitter_; }
  PhxData* Catalog() const { return catalog_; }
  PhxCategory* CurrentAlbum() const { return currentAlbum_; }
  PhxItemInfo* CurrentEntry() const { return currentEntry_; }
  int Height() const;

  void ShowEntry(int n, PhxCategory* album, PhxItemInfo* entry);
  void ShowPair(PhxCategory* album, PhxItemInfo* e1, PhxItemInfo* e2);
  void ShowPairFollowing(PhxCategory* album, PhxItemInfo* e1, PhxItemInfo* e2);
  void SetCurrent(PhxPane* pane, int index);
  void FullScreen(int n);
  int DefaultViewer() const;
  // Gives the area a height and has the frame lay its decorations out again.
  void SetHeight(int height);
  void Relayout();
  void BeginHeightDrag(POINT screen);
  // The end of a drag of the upper edge with the bar's top at y in the frame's client.
  void FinishHeightDrag(int top);

  LRESULT EvSizeMsg(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvParentNotifyMsg(WPARAM wp, LPARAM lp);
  LRESULT EvEraseMsg(WPARAM, LPARAM) { return 1; }
  LRESULT EvDragDone(WPARAM wp, LPARAM lp);

 private:
  TWindow* frame_;
  PhxData* catalog_;
  PhxBuiltInSplitter* splitter_;
  PhxCategory* currentAlbum_ = nullptr;
  PhxItemInfo* currentEntry_ = nullptr;
  PhxDrawSplitter* drag_ = nullptr;

  DECLARE_RESPONSE_TABLE(PhxBuiltInView);
};

// ---- program-wide functions (they do nothing without an area) --------------------------------

PhxBuiltInView* GetBuiltInView();
// The client layout's current album pane (through the application link), or none.
PhxPane* ActiveAlbumPane();
// The main window holds the focus, no progress display runs and no window holds the capture.
bool ViewerMayAct();

void BuiltInViewerShowEntry(int n, PhxCategory* album, PhxItemInfo* entry);
void BuiltInViewerShowPair(PhxCategory* album, PhxItemInfo* e1, PhxItemInfo* e2);
void SetBuiltInViewerCurrent(PhxPane* pane, int index);
bool BuiltInViewerSync();
int OpenBuiltInViewerArea(int n, int share, int height);
void CloseBuiltInViewer(int n);
int BuiltInViewerShare(int n);
int GetBuiltInViewerBarPosition();
void SetBuiltInViewerBarPosition(int position);
bool IsBuiltInViewerShown();
PhxItemInfo* BuiltInViewerCurrentItem();
// Another window design: both viewers' bars take its colours and pictures.
void BuiltInViewerRefresh();
bool BuiltInViewerCanEdit();

// The main frame's decoration maker of the area.
TWindow* MakeBuiltInView(TWindow* frame, PhxData* catalog);
// The pane menu's delete entry by what the pane shows.
void PrepareViewerMenu(HMENU popup, bool hasPhoto, bool referenceAlbum);
// The album panes' marked pairs: first and second marked entries in display order, or the
// focused (else first) entry when none is marked.
void ViewerPairOf(PhxPane* pane, PhxItemInfo*& first, PhxItemInfo*& second);
