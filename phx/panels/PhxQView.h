// The quick viewer: one photo of an album full screen, apart from the album windows, and
// the album's registry of its quick viewers and of the players it started for movies.
//
// PhxQViewManager::Open makes one PhxQViewControl per photo. The control owns the viewer's
// state (PhxQViewData) and ties three windows together: the frame (commands, keys, title,
// zoom, full-screen placement, the watch on the photo's file), its client (layout, scroll
// bars, black margins) and the picture window (painting and the mouse tools).
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "phx/core/base/PhxIds.h"
#include "albumbase/ScrImeStatus.h"
#include "phx/core/catalog/AlbumViewers.h"
#include "platform/Scoped.h"
#include "platform/classlib/TFrameWindow.h"

class PhxCategory;
class PhxDrawPicture;
class PhxItemInfo;
class PhxQViewClient;
class PhxQViewChild;
class PhxQViewControl;
class PhxQViewFrame;

constexpr int kQViewMenuId = 51;
// The commands the viewer's frame answers itself.
bool IsQViewCommand(UINT id);
// The zoom step of the menu's steps 25024 (x16) .. 25032 (1/16); 0 for other ids.
int32_t ZoomStepOfCommand(UINT id);

// A program launched to play a movie entry.
struct PhxVideoControl {
  PROCESS_INFORMATION process{};
  PhxItemInfo* entry = nullptr;
  // Takes over the process's and thread's handles.
  PhxVideoControl(const PROCESS_INFORMATION& info, PhxItemInfo* e)
      : process(info), entry(e), ownedThread_(info.hThread), ownedProcess_(info.hProcess) {}
  PhxVideoControl(const PhxVideoControl&) = delete;
  PhxVideoControl& operator=(const PhxVideoControl&) = delete;
  // Visible, with a system menu, made by the program's process.
  bool Owns(HWND window) const;

 private:
  ScopedHandle ownedThread_;
  ScopedHandle ownedProcess_;
};

// Starts a movie entry's player: 0 when the entry is no movie; else 1, with the process
// information filled when a program was started (the caller then owns its handles).
using MovieOpener = int (*)(PhxItemInfo* entry, PROCESS_INFORMATION* out);
// None: every entry is shown as a photo.
void SetMovieOpener(MovieOpener opener);

class PhxQViewManager : public AlbumViewers {
 public:
  explicit PhxQViewManager(PhxCategory* album) : album_(album) {}
  ~PhxQViewManager() override;

  // Shows the photo: brings its viewer or player back, starts a player for a movie, else
  // opens a new viewer. Failures are shown; false then.
  bool Open(PhxItemInfo* entry, PhxCategory* album);
  int Count() override;
  void CloseAll() override;
  void CloseFor(PhxItemInfo* entry) override;
  // Closes everything but the frontmost viewer or player.
  void KeepFrontmost() override;
  void Remove(PhxQViewControl* viewer);
  void SetViewersEnabled(bool enable, HWND skip);
  bool DisableViewers(HWND skip);
  bool EnableViewers(HWND skip);

  bool IsOpening() const { return opening_; }
  const std::vector<PhxQViewControl*>& Viewers() const { return viewers_; }
  PhxQViewControl* ViewerFor(const PhxItemInfo* entry) const;

 private:
  void DropEndedPrograms();
  void CloseProgramWindows(const PhxVideoControl& program);
  void CloseProgramsExcept(const PhxVideoControl* keep);

  PhxCategory* album_;
  std::vector<PhxQViewControl*> viewers_;
  std::vector<std::unique_ptr<PhxVideoControl>> launched_;
  bool opening_ = false;
  bool viewersDisabled_ = false;
};

// The maker the program hands the catalog.
AlbumViewers* MakeQViewManager(PhxCategory* album);
// The album's registry when it is a quick-viewer registry.
PhxQViewManager* QViewManagerOf(PhxCategory* album);

// The modal-dialog guard: counted installation of a window hook that keeps a viewer's
// dialogs in front (every viewer is a user while it lives).
void AddDialogGuardUser();
void ReleaseDialogGuardUser();
// Where the guard finds the album whose viewers it disables; none means no album.
using ActiveAlbumQuery = PhxCategory* (*)();
void SetDialogGuardAlbumQuery(ActiveAlbumQuery query);
// The windows the guard has recorded now (for inspection).
int DialogGuardRecordCount();

// The viewer's state, shared by its three windows.
struct PhxQViewData {
  PhxItemInfo* entry = nullptr;
  PhxCategory* album = nullptr;
  PhxDrawPicture* picture = nullptr;  // from the program's picture cache
  int32_t tool = CM_QV_ZOOM_TOOL;
  int32_t antsPhase = 0;
  bool selecting = false;
  bool hasSelection = false;
  bool dragging = false;
  bool helpMode = false;
  int32_t selection[4] = {};  // anchor x, y, end x, y in picture pixels
  POINT scroll{};             // in window pixels of the displayed picture
  POINT dragAnchor{};
  HCURSOR cursor = nullptr;
  bool reloading = false;
  bool fitMode = false;
  int32_t fitStep = 0;
  // The picture is shared through the cache: the view's zoom is kept here and put into it
  // before each use.
  int32_t zoom = 1;
  int32_t fitWidth = 0, fitHeight = 0;

  PhxQViewData(PhxItemInfo* e, PhxCategory* a);
  ~PhxQViewData();
  PhxQViewData(const PhxQViewData&) = delete;
  PhxQViewData& operator=(const PhxQViewData&) = delete;

  PhxDrawPicture& Pic();
  int32_t Width() const;   // picture pixels
  int32_t Height() const;
  int32_t ShownWidth() const;
  int32_t ShownHeight() const;
  // Reads the picture again keeping the zoom step; false (old picture kept) on failure.
  bool Reload();
  void Fit(int32_t boxWidth, int32_t boxHeight);
  void SetStep(int32_t step);
};

// Zoom steps 1/16 .. 16: the next larger and smaller step, 0 past the ends.
int32_t NextZoomIn(int32_t step);
int32_t NextZoomOut(int32_t step);
// "name (x2)" or "name (1/4)".
std::string QViewTitle(const char* name, int32_t step);
// A selection made square: the shorter side lengthened to the longer in its direction.
void SquareSelection(int32_t anchorX, int32_t anchorY, int32_t& endX, int32_t& endY);
// Least x, least y, greatest x, greatest y, clamped into the picture.
void NormaliseSelection(int32_t sel[4], int32_t width, int32_t height);

// The bitmap as a packed DIB in a movable global block (default palette when none is
// given); none on failure.
HGLOBAL BitmapToPackedDib(HBITMAP bitmap, DWORD compression, int bits, HPALETTE palette);

class PhxQViewControl {
 public:
  // Reads the picture (failures pass on, nothing left behind) and makes the hidden frame.
  PhxQViewControl(PhxQViewManager* manager, PhxItemInfo* entry, PhxCategory* album);
  ~PhxQViewControl();
  PhxQViewControl(const PhxQViewControl&) = delete;
  PhxQViewControl& operator=(const PhxQViewControl&) = delete;

  PhxQViewManager* Manager() const { return manager_; }
  PhxQViewData& Data() { return *data_; }
  PhxQViewFrame* Frame() const { return frame_; }
  PhxQViewClient* Client() const { return client_; }
  PhxQViewChild* Child() const { return child_; }
  HWND FrameHandle() const;

  bool OnKeyDown(UINT key);
  void OnKeyUp(UINT key);
  void PickCursor();
  void SetTool(int32_t tool);
  void SetZoom(int32_t step, POINT at);
  void ZoomIn(POINT at);
  void ZoomOut(POINT at);
  void SetZoomCentred(int32_t step);
  void SelectAll();
  // Copies the selection as a DIB; true when one was put on the clipboard.
  bool CopySelection();
  // The context menu as it would come up now (the caller destroys it).
  HMENU BuildContextMenu();
  void ShowContextMenu(POINT screen);
  // The frame has gone: leaves the registry and deletes this control.
  void FrameClosed();

 private:
  PhxQViewManager* manager_;
  std::unique_ptr<PhxQViewData> data_;
  PhxQViewFrame* frame_ = nullptr;
  PhxQViewClient* client_ = nullptr;
  PhxQViewChild* child_ = nullptr;
  bool guardUser_ = false;
};

class PhxQViewFrame : public TFrameWindow {
 public:
  PhxQViewFrame(PhxQViewControl* control, PhxQViewClient* client);
  ~PhxQViewFrame() override;

  void SetupWindow() override;
  void CleanupWindow() override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

  void UpdateTitle();
  void FullScreen();
  bool IsFullScreen() const { return fullScreen_; }
  // Timer 101: reads the file again when another program changed it.
  void CheckFile();
  void Command(UINT id);
  bool IsCommandEnabled(UINT id) const;
  bool IsCommandChecked(UINT id) const;
  void Detach() { control_ = nullptr; }

  // The photo's file as last seen (0 when it is missing).
  static uint64_t FileTime(const std::string& path);

 private:
  void OpenInRetouch();
  void Print();

  PhxQViewControl* control_;
  int32_t otherZoom_ = 8;
  bool fullScreen_ = false;
  RECT place_{};
  bool reloading_ = false;
  std::string path_;
  uint64_t madeTime_ = 0;
  uint64_t seenTime_ = 0;
  ScrImeStatus ime_;
};

class PhxQViewClient : public TWindow {
 public:
  explicit PhxQViewClient(PhxQViewControl* control);
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

  void Layout();
  // Scrolls so that the point of the displayed picture is at the centre.
  void CentreOn(POINT shown);
  // The inner area: the client rectangle less 3 pixels on every side.
  RECT Inner() const;
  // Where the displayed picture's origin lies in the picture window.
  POINT Origin() const;
  void Scroll(int bar, int code, int thumb);
  void MoveThumbs();
  void Detach() { control_ = nullptr; }

 private:
  PhxQViewControl* control_;
  bool laying_ = false;
};

class PhxQViewChild : public TWindow {
 public:
  PhxQViewChild(PhxQViewControl* control, TWindow* parent);
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  // Scrolls by the distance (clamped); answers the distance applied.
  POINT ScrollBy(int dx, int dy);
  POINT ToPicture(POINT window) const;
  POINT ToWindow(POINT picture) const;
  void DrawOutline();
  void DrawDashes(HDC dc, int32_t phase);
  void StepDashes();
  void Detach() { control_ = nullptr; }

 private:
  void LButtonDown(POINT p);
  void LButtonUp(POINT p);
  void MouseMove(POINT p, WPARAM keys);
  void SelectionTimer();
  void MoveEnd(POINT window, bool shift);
  PhxQViewControl* control_;
  bool armed_ = false;
  bool outlineShown_ = false;
};
