// The composition picture window: the content window of the compose stage's picture view,
// and through CMosaroAreaWnd of the output stage's. It keeps an off-screen picture a little
// larger than the desktop and fills it at idle, photo by photo, block by block (the
// PictureBuffer); it runs the composition the document asks for when its stage is entered,
// zooms in powers of two, pans by dragging with the hand pointer or by its scroll bars, and
// selects the photo that is clicked. The views call its operations on the document's hints.
//
// The program's pointers by slot and the screen's depth are measured here too: every picture
// window of the program shows them.
#pragma once
#include <windows.h>

#include <string>

#include "mosaro/app/MosaroRules.h"
#include "mosaro/app/PictureBuffer.h"
#include "platform/classlib/TWindow.h"

namespace mosaro {

class CMosaroDoc;

// Measures the screen's depth through a bitmap compatible with the window's DC and loads
// the pointers of every slot: 1, or 0 when the depth cannot be read (then nothing is loaded).
int LoadSharedCursors(HWND frame);
// The pointer of a slot (the arrow where a slot has none).
HCURSOR SharedCursor(int slot);
// The screen's bits a pixel as measured by LoadSharedCursors (32 before).
int ScreenDepth();

class CMosaroPictWnd : public TWindow {
 public:
  // Ids of the scroll bars along the picture's right and bottom edges.
  static constexpr int kHScrollId = 1041, kVScrollId = 1042;
  // Set on the main window while the picture is being drawn at idle.
  static constexpr const char* kDrawingProp = "MosaroDrawing";
  // Makes the off-screen picture: a seam for a memory that is short.
  static bool (*createBuffer)(PictureBuffer& buffer, int width, int height);

  CMosaroPictWnd(TWindow* parent, int id);
  ~CMosaroPictWnd() override;
  const char* GetClassName() override { return "MosaroPictWnd"; }
  void GetWindowClass(WNDCLASSA& wc) override;
  void SetupWindow() override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

  virtual void SetDocument(CMosaroDoc* doc);
  // First idle step: the off-screen picture made (false, told once, when there is no memory
  // for it) and the composition scheduled.
  bool InitBuffer();
  bool NeedsInit() const { return needsInit_; }
  bool ComposePending() const { return composePending_; }
  // Runs the composition the document asks for, shows it whole with the output frame
  // fitted into what shows, and beeps twice after a run that ended well.
  void RunPendingCompose();
  // The output frame made anew within what the window shows.
  void FitOutputFrameToView();

  // Zooming: the smallest factor at which the composition fits; fitted and centred; a power
  // of two in or out (1 to 16).
  void FitZoom();
  void FitToWindow();
  void ZoomIn();
  void ZoomOut();
  bool CanZoomIn() const { return view_.CanZoomIn(); }
  bool CanZoomOut() const { return view_.CanZoomOut(); }
  int Zoom() const { return view_.zoom; }
  bool IsScrollable() const { return view_.Scrollable(); }
  void ScrollToPosition(int x, int y);

  POINT WindowToComposition(POINT window) const { return view_.WindowToComposition(window); }
  POINT CompositionToWindow(POINT composition) const { return view_.CompositionToWindow(composition); }
  POINT CompositionToBuffer(POINT composition) const { return buffer_.CompositionToBuffer(composition.x, composition.y); }
  // The first photo of the engine's list under the composition point; -1 for none.
  int HitTestPhotos(POINT composition);

  // Drawing at idle: 1 when a step was done, -2 when there was nothing to do.
  int DrawStep();
  bool Drawing() const { return bufferReady_ && buffer_.Drawing(); }
  void QueuePhoto(const std::string& path);
  void QueuePhotos(int minimumState);
  void EmptyQueue();
  void Restart();
  void ClearBuffer();
  void FreeTentativeBlocks();
  void RecentreBuffer();

 protected:
  CMosaroDoc* doc_ = nullptr;
  PictureView view_;
  // The client less the scroll bars.
  RECT PictureArea() const;
  // What the canvas covers: the composition's bounds with the output frame.
  RECT PictureExtent();
  // Drawn over the picture (the output frame); area the picture's rectangle.
  virtual void DrawOverlay(HDC, const RECT&) {}
  // The mouse on the picture (coordinates within the picture's rectangle).
  virtual void ButtonDown(POINT p);
  virtual void MouseMove(POINT p, bool held);
  virtual void ButtonUp(POINT p);
  void SyncScrollBars();
  void InvalidatePicture();
  // Mouse: 0 none, 1 pressed, 2 panning.
  int dragMode_ = 0;

 private:
  PictureBuffer buffer_;
  bool needsInit_ = true;
  bool composePending_ = false;
  bool bufferReady_ = false;
  // A restart asked for while the engine ran: done at the next drawing step.
  bool restartPending_ = false;
  POINT pressPoint_ = {0, 0};
  POINT scrollAtPress_ = {0, 0};
  HWND hbar_ = nullptr, vbar_ = nullptr;
  void Paint(HDC dc);
  void Resized();
  void ScrollByBar(HWND bar, int request);
  void ShowDrawing();
  // The press held still: the closed hand shows and the picture follows the mouse from here.
  void TakeHoldOfPicture();
};

}  // namespace mosaro
