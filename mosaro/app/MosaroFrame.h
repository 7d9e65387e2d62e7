// The composition program's main window "Mosarine": the stage buttons (layout, compose,
// output) and the exit button along the top, the stage's picture on the left, the photo
// list "元写真一覧" and the stage's settings on the right, and the message bar. It shows
// the document and turns the user's commands into the document's operations.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "mosaro/app/FormToolBar.h"
#include "mosaro/app/MainBars.h"
#include "platform/classlib/docview/CStatusBar.h"
#include "mosaro/app/MosaroDoc.h"
#include "mosaro/app/MosaroRules.h"
#include "mosaro/app/PhotoList.h"
#include "mosaro/app/PictureBuffer.h"
#include "mosaro/app/StageForms.h"
#include "mosaro/app/StageViews.h"
#include "mosaro/app/ValueControls.h"
#include "platform/classlib/docview/CFrameWnd.h"

namespace mosaro {

class MosaroFrame : public CFrameWnd {
  DOCVIEW_DECLARE_DYNCREATE(MosaroFrame)
 public:
  static constexpr const char* kClassName = "Mosarine";
  // Set on the main window while the picture is being drawn at idle.
  static constexpr const char* kDrawingProp = "MosaroDrawing";
  // Made by the document template, which hands it its document as it is created.
  MosaroFrame();
  // Made on a document of the caller's (menu and accelerators as the template gives them).
  explicit MosaroFrame(MosaroDoc& doc);

  const char* GetClassName() override { return kClassName; }
  void GetWindowClass(WNDCLASSA& wc) override;
  void SetupWindow() override;
  bool CanClose() override;
  BOOL OnCreateClient(CREATESTRUCTA* cs, CCreateContext* context) override;
  // Shows the frame where it was last closed.
  void ActivateFrame(int cmdShow = -1) override;
  CDocument* GetActiveDocument() override { return doc_; }
  // Places the stage buttons, the panes and the message bar.
  void RecalcLayout(BOOL notify = TRUE) override;

  // The stage's picture window, made with its view and gone with it: this window paints it
  // and takes its mouse.
  void AttachPicture(HWND picture);
  void DetachPicture(HWND picture);
  void PaintPicture(HDC dc);
  void PictureResized();
  // The mouse on the picture window (its client coordinates).
  LRESULT PictureMouse(UINT msg, WPARAM wp, LPARAM lp);
  // A photo dragged from the layout form's list: the grid takes it where it is let go.
  void BeginListDrag(CKpic* photo);
  // The output file dialog, then the picture written (the long side as the document has it).
  void OutputToFile();
  CStageSplitterWnd* Splitter() const { return splitter_; }
  CMainToolBar* StageBar() const { return stageBar_; }
  // Puts a new view of the class into the pane (the document stays); nothing when the pane
  // holds no view or one of that class already.
  void ReplacePane(int row, int column, const CRuntimeClass* viewClass);

  // Restores the stored placement; false when there was none.
  bool LoadPlacement();
  void SavePlacement();
  void SetStatus(const std::string& text);
  // Below 16 bits a pixel the program cannot show its pictures: the user is told and the
  // program ends at once. True when the depth serves.
  bool CheckScreenDepth(int bitsPerPixel);

 protected:
  // Makes the off-screen picture; false when there is no memory for it.
  virtual bool CreateBuffer(int width, int height) { return buffer_.Create(width, height); }
  // Ends the program with exit code 0, nothing more run.
  virtual void EndProgram() { ::ExitProcess(0); }

 private:
  MosaroDoc* doc_ = nullptr;
  // The client: the stage's picture view on the left, the settings on the right.
  CStageSplitterWnd* splitter_ = nullptr;
  HWND picture_ = nullptr;
  void InvalidatePicture(bool erase = false);
  // Lets the document reach the user through this window.
  void BindDocument(MosaroDoc& doc);
  HWND status_ = nullptr;
  // The message bar: menu prompts as every frame shows them, the stage's prompt where the
  // idle message would show.
  CMainStatusBar* statusBar_ = nullptr;
  CMainToolBar* stageBar_ = nullptr;
  HFONT font_ = nullptr;
  // The compose and output stages' picture: drawn at idle into the off-screen picture, a
  // photo at a time, each finished row of blocks shown at once. Stale: the next painting
  // starts a new pass; shifted: the view moved, what still shows is kept.
  PictureBuffer buffer_;
  bool bufferReady_ = false;
  bool previewStale_ = true;
  bool previewShifted_ = false;
  bool bufferFailed_ = false;
  bool InitBuffer();
  void SyncBuffer();
  void ShowDrawing();
  bool DrawStep();
  bool IdleAction(long idleCount) override;
  // The compose and output stages' scroll bars over the canvas.
  HWND hbar_ = nullptr, vbar_ = nullptr;
  void SyncScrollBars();
  void ScrollByBar(HWND bar, int request);
  LRESULT EvVScroll(WPARAM, LPARAM);
  // The compose and output stages' zoom and scrolling; fitted after each composition.
  PictureView view_;
  bool viewFitted_ = false;
  RECT PictureExtent();
  void FitPictureToWindow();
  // Mouse on the composition: 0 none, 1 pressed, 2 panning; the output frame's part under
  // the press (kPartNone for none) and what its drag has done so far.
  int dragMode_ = 0;
  POINT pressPoint_ = {0, 0};
  POINT scrollAtPress_ = {0, 0};
  int activePart_ = kPartNone;
  POINT dragOffset_ = {0, 0};
  POINT originOffset_ = {0, 0};
  double rotation_ = 0, startAngle_ = 0;
  RECT parts_[kFrameParts] = {};
  RECT FrameInWindow() const;
  POINT ToPicture(LPARAM lp) const;
  void PictureButtonDown(POINT p);
  void PictureMouseMove(POINT p, bool held);
  void PictureButtonUp(POINT p);
  // The press held still: the closed hand shows and the picture follows the mouse from here.
  void TakeHoldOfPicture();
  void SelectPhotoAt(POINT composition);
  void EndAxisOrRotation(POINT p);
  void DrawOutputOverlay(HDC dc, const RECT& area);
  LRESULT EvMouseMove(WPARAM, LPARAM);
  LRESULT EvTimer(WPARAM, LPARAM);
  LRESULT EvContextMenu(WPARAM, LPARAM);
  LRESULT EvRButtonDown(WPARAM, LPARAM);
  std::vector<std::string> history_;
  // The grid's cells on the screen as last drawn (client coordinates), and a drag under
  // way: from a cell (or of the reference marker with Shift), or from the photo list.
  std::vector<RECT> cellRects_;
  // The grid's zoom and position in the picture area; centred on the first drawing.
  LayoutView layout_;
  bool layoutCentred_ = false;
  SIZE LayoutWindow() const;
  void CmLayoutClear();
  // The cell under the layout's context menu, and taking its photo off the grid.
  int menuCell_ = -1;
  bool GridHoldsPhotos() const;
  void CmLayoutRemove();
  void CeLayoutRemove(TCommandEnabler& ce);
  void CeLayoutClear(TCommandEnabler& ce);
  void CmZoomIn();
  void CmZoomOut();
  void CeZoomIn(TCommandEnabler& ce);
  void CeZoomOut(TCommandEnabler& ce);
  int dragCell_ = -1;
  bool dragReference_ = false;
  int CellAt(POINT p) const;
  bool OnCellBorder(POINT p, int cell) const;
  LRESULT EvLButtonDown(WPARAM, LPARAM);
  LRESULT EvLButtonUp(WPARAM, LPARAM);
  LRESULT EvListBeginDrag(NMHDR& info);
  LRESULT EvHScroll(WPARAM, LPARAM);
  HWND adding_ = nullptr;
  // The four-bar progress window while the engine runs.
  HWND progress_ = nullptr;
  TWindow* progressWindow_ = nullptr;
  void ShowProgress(const std::string& text);
  void HideProgress();
  void PlaceProgress();
  bool IsStopRequest(int key) const;
  bool AskStop(const std::string& question);
  static bool addingStopped_;
  static INT_PTR CALLBACK AddingProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
  bool historyLoaded_ = false;

  RECT PictureArea() const;
  void OnHint(int hint);
  void ShowStageControls(bool prompt);
  void DrawLayout(HDC dc, const RECT& area);
  void DrawPicture(HDC dc, const RECT& area);
  int ShowMessage(const std::string& text, UINT type);
  int ShowHelpMessage(const std::string& text, UINT type);

  void EvSize(UINT sizeType, const TSize& size);
  LRESULT EvDropFiles(WPARAM, LPARAM);
  LRESULT EvRunComposition(WPARAM, LPARAM);
  void SwitchStage(int stage);
  void CmZoomFit();
  void CmOutputToFile();
  void CmHelp();
  void CmExitProgram();

  DECLARE_RESPONSE_TABLE(MosaroFrame);
};

// The screen's bits a pixel as measured when the main window was made (32 before).
int ScreenDepth();

// The message-box caption of every box the program shows.
extern const char kApplicationName[];

}  // namespace mosaro
