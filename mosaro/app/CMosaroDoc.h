// The composition program's one document: it owns the engine and the callback the engine
// reaches the program through, the 17 × 17 layout grid with its reference cell, the
// current stage, and the output settings. It registers photos (their pixels read through
// the format plug-ins beside the program, turned and scaled to one common size), hands the
// layout to the engine, runs the composition and renders and writes the output picture.
// Windows learn of changes through the view hints it sends to its one listener.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "mosaro/engine/Vkomp.h"
#include "platform/classlib/docview/CObject.h"

class XTDList;
struct ImageRecord;

namespace mosaro {

class CMosaroDoc;

// How the photo lists show the photos; kept by the document so that it survives the
// change of stage (the lists are made anew for each stage).
struct PhotoListSettings {
  int32_t iconWidth = 106;
  int32_t iconHeight = 80;
  int32_t viewMode = 1;      // 0 icons, 1 report
  int32_t sortColumn = 100;  // 0 name, 1 image size, 2 date, 100 registration order
  int32_t descending = 0;
  int32_t columnWidths[3] = {0, 0, 0};  // 0: computed from the text width
};

// The engine's callback: applies the message kinds and delegates to the document.
class MosaroCallback : public CVkCallback {
 public:
  explicit MosaroCallback(CMosaroDoc& doc) : doc_(doc) {}
  void NotifyViews(int event, CString text) override;
  int LoadPhotoImage(CString path) override;
  int SortPhotoList() override;
  void UpdateAllViews(CView* sender, LPARAM hint, CObject* object) override;
  void BeginProgress(CString format, CString second, CString question, CString path) override;
  int EndProgress() override;
  int StepProgress(int key, int position) override;
  CRect GetPhotoSize(CString path) override;
  int Ask(CString format, UINT type, CString a1, CString a2) override;
  void Notify(CString format, UINT type, CString a1, CString a2) override;
  void SetStatusText(int pane, CString format, CString a1, CString a2) override;
  void ResetStatusText() override;
  int IsUserBreak() override;

 private:
  CMosaroDoc& doc_;
};

// What the user is told when a registration, the stage's picture or an output finds no
// memory.
extern const char kNoMemory[];

// How the document reaches the user; the program's frame fills it, tests replace parts.
struct MosaroUi {
  // A message box with the program's caption; answers the button pressed.
  std::function<int(const std::string& text, UINT type)> messageBox;
  // The help-kind box (OK with Help, context 9371).
  std::function<int(const std::string& text, UINT type)> helpBox;
  std::function<void(const std::string& text)> statusText;
  // A view hint (photo index in the high 16 bits where it concerns one photo).
  std::function<void(int hint)> update;
  // Keeps windows painted during long runs; answers true when the user asked to stop.
  std::function<bool()> pump;
  // The four-bar progress window of the engine's long runs: shown with its text (again
  // after a declined stop question), set to a position, hidden; whether a key (27 Esc, 1
  // the left button) is a stop request there; the stop question, true when the user
  // chose to stop.
  std::function<void(const std::string& text)> progressShow;
  std::function<void(int position)> progressSet;
  std::function<void()> progressHide;
  std::function<bool(int key)> progressIsStop;
  std::function<bool(const std::string& question)> stopQuestion;
  // The photo-adding progress window: shown for n photos, stepped with each photo's text
  // (true when its stop button was pressed), closed.
  std::function<void(int n)> addingBegin;
  std::function<bool(const std::string& text, int done)> addingStep;
  std::function<void()> addingEnd;
  // The default system beep, once an output file is written.
  std::function<void()> beep;
  // The window the stages show in: it changes to the stage (0 layout, 1 compose, 2 output)
  // and owns the document's dialogs.
  std::function<void(int stage)> setStage;
  std::function<HWND()> owner;
};

class CMosaroDoc : public CDocument {
  DOCVIEW_DECLARE_DYNCREATE(CMosaroDoc)
 public:
  static constexpr int kGrid = 17;
  static constexpr int kCells = kGrid * kGrid;
  static constexpr int kMaxPlaced = 16;

  CMosaroDoc();
  ~CMosaroDoc() override;
  CMosaroDoc(const CMosaroDoc&) = delete;
  CMosaroDoc& operator=(const CMosaroDoc&) = delete;

  MosaroUi ui;
  CVkompWrap& Engine() { return *engine_; }
  int Stage() const { return stage_; }
  // Changes the stage; a photo being dragged from a photo list is dropped first.
  void SetStage(int stage);

  // One idle tick of the application: the views do a step of their background drawing
  // (hint 37, each saying through SetIdleWork whether more is due) and the engine examines
  // its photos. True while a view still has drawing to do.
  bool IdleTick();
  void SetIdleWork(int more) { idleWork_ = more; }
  // While the engine runs a long task under its progress window: the pictures leave the
  // engine alone until it is over.
  bool InProgress() const { return inProgress_; }
  // The photo the engine's last notice named (the path a view hint concerns).
  const std::string& CurrentPhotoPath() const { return currentPhotoPath_; }
  // The layout screen's zoom and where the grid's corner lay, kept while the layout stage
  // is away (an x and y of -10000: not yet placed, the grid is centred).
  int layoutZoom = 46656;
  POINT layoutOffset = {-10000, -10000};

  // A photo dragged out of a photo list, which the layout grid takes when it is let go
  // over a cell. Only in the layout stage: elsewhere the stage is answered and nothing
  // changes; 0 when the drag began. Ending it forgets the photo.
  int BeginListDrag(const std::string& path, int value);
  void EndListDrag();
  const std::string& DraggedPhoto() const { return draggedPhoto_; }
  int ListDragging() const { return listDragging_; }

  // Adds every "path[/90|/180|/270]" parameter; answers how many were added. While it runs
  // (its dialog lets waiting messages through between photos) the stage stays, no other
  // registration starts and the main window does not close: the dialog's stop button is
  // the way out.
  int RegisterPhotos(const std::vector<std::string>& parameters);
  bool Registering() const { return registering_; }
  int AddPhoto(const std::string& path, int rotation);
  // Reads the photo's pixels at its registered size: 1 loaded, -1 not (the array empty).
  int LoadPhotoPixels(const std::string& path, int rotation);
  // The rotation code the photo was registered with (0 for a photo not registered).
  int RotationOf(const std::string& path) const;
  // A modified composition is closed only when the user agrees to leave it.
  BOOL SaveModified() override;
  // Fills the photo's record from its file (name, modification time, size, a new id); 0
  // when the file's status cannot be read.
  int FillPhotoInfo(int index);
  // The first id from the counter on that is non-zero and no photo's.
  int NextPhotoId();
  // The photo with the id (0 gives none) and its engine index (-1 for none).
  CKpic* FindPhotoById(int id);
  int FindPhotoIndexById(int id);
  PhotoListSettings listSettings;

  // Layout grid.
  const std::string& Cell(int i) const { return cells_[i]; }
  int ReferenceCell() const { return referenceCell_; }
  int PlacedCount() const { return placed_; }
  // Puts the photos in rows around the reference cell while the grid is empty: -1 with
  // more than 16 photos, else the number placed.
  int AutoArrange();
  void ClearGrid();
  // Puts the photo of the path into the cell: a photo already on the grid moves (the
  // cell's photo, if any, takes its old cell); a new one is refused (false) past 16
  // photos on the grid.
  bool PlacePhoto(std::string path, int cell);  // by value: it may be a cell's own text
  // Takes the cell's photo off the grid.
  void RemoveFromGrid(int cell);
  // A photo dropped from a photo list onto a cell: refused (false) while 16 photos lie on
  // the grid; else the photo leaves the cell it lay in, and a photo in the cell moves to
  // the free cell nearest to it beside the block of photos.
  bool DropListPhoto(const std::string& path, int cell);
  // Photos on the grid counted up or down; -1 (nothing counted) past 16.
  int AddPlacedCount(int n);
  // The first cell holding the path becomes empty.
  void RemovePathFromGrid(const std::string& path);
  // Where a cell's photo goes when another takes its cell: just above, below, left or right
  // of the occupied block in the cell's column or row, the strictly nearest in that order;
  // else the first empty cell (the last cell when none is).
  int FindFreeCellNear(int cell) const;
  // Takes the photo out of the document (and off the grid, where it lay).
  void RemovePhoto(int index);
  // The reference position moves to the cell.
  void MoveReference(int cell);
  // Hands each placed photo's cell (relative to the reference) to the engine, orders
  // the photo list from the reference outwards and sets the layout frame.
  void ApplyLayoutToEngine();

  // Runs the composition when the layout changed since the last one: the engine's answer
  // (1 done, 0 cancelled or refused, -1 failed), 1 when it was up to date.
  int ComposeIfNeeded();
  bool HasFixedPhoto();
  // The part of the composition written out, in its units; empty until the composition
  // has been shown. Fitting takes the composition's bounds for an empty frame, keeps it
  // within the visible rectangle less 48 on every side (margin m kept outside) and drops
  // the engine's tentative placements.
  const RECT& OutputFrame() const { return outputFrame_; }
  void SetOutputFrame(const RECT& frame);
  void FitOutputFrame(RECT visible, int margin);
  // What the frame asks to be written: the frame, or the picture's bounds while it is
  // empty. The bounds are the composition's brought inside the fixed photos, so that every
  // point along their edges lies on a photo.
  RECT OutputRegion();
  RECT PictureBounds();
  // The output picture's size: the long side, the other side by the frame's proportion.
  SIZE OutputSize();

  // Output: the long side of the written picture (1..1600) and the shape (0 rectangle,
  // 2 ellipse).
  int LongSide() const { return longSide_; }
  void SetLongSide(int side);
  // The engine's composition method (11 linear, 21 panorama, 31 fisheye); the views hear
  // of a change (hint 5) and nothing happens when it is already set.
  void SetMethod(int method);
  // Tells the main window and every view but the sender of a change (a form's own work).
  void UpdateViews(CView* sender, int hint) {
    if (ui.update) ui.update(hint);
    CDocument::UpdateAllViews(sender, hint, nullptr);
  }
  int OutputShape() const { return shape_; }
  void SetOutputShape(int shape);
  // The output command: the file asked for, the output frame rendered at the long side in
  // the shape under the progress window and written through the chosen format.
  void WriteOutput();

  // The four-bar progress window of a long run, with the stop question it asks when a
  // stop key is pressed (the second text is not shown); ended, it and both texts go.
  void BeginProgress(const std::string& text, const std::string& second, const std::string& question);
  int EndProgress();
  // One step of the run: 2 to go on, -1 when the user chose to stop.
  int StepProgress(int key, int position);

  // The plug-ins beside the program (made at first use).
  static XTDList& Formats();

 private:
  friend class MosaroCallback;
  CVkompWrap* engine_;
  MosaroCallback* callback_;
  std::vector<std::string> cells_;
  std::vector<std::pair<std::string, int>> rotations_;
  int referenceCell_ = 144;
  int photoIdCounter_ = 1;
  int placed_ = 0;
  int stage_ = 0;
  std::string draggedPhoto_;
  int listDragging_ = 0;
  int composeRequest_ = 1;
  int longSide_ = 640;
  int shape_ = 0;
  RECT outputFrame_ = {0, 0, 0, 0};
  SIZE referenceSize_ = {0, 0};
  SIZE currentSize_ = {0, 0};
  bool inProgress_ = false;
  bool registering_ = false;
  std::string stopQuestion_;
  std::string progressText_;
  int idleWork_ = 0;
  std::string currentPhotoPath_;
  // The main window first (it keeps what the pictures show), then the views.
  void Hint(int hint) {
    if (ui.update) ui.update(hint);
    CDocument::UpdateAllViews(nullptr, hint, nullptr);
  }
  // Commands: photos registered through the open dialog in the layout stage; the stages
  // changed by the main window, the current one marked.
  void OnRegisterPhotos();
  void OnUpdateRegisterPhotos(TCommandEnabler& ce);
  void OnStageLayout() { ChangeStage(0); }
  void OnStageCompose() { ChangeStage(1); }
  void OnStageOutput() { ChangeStage(2); }
  void OnUpdateStageLayout(TCommandEnabler& ce) { ce.SetCheck(stage_ == 0 ? TCommandEnabler::Checked : TCommandEnabler::Unchecked); }
  void OnUpdateStageCompose(TCommandEnabler& ce) { ce.SetCheck(stage_ == 1 ? TCommandEnabler::Checked : TCommandEnabler::Unchecked); }
  void OnUpdateStageOutput(TCommandEnabler& ce) { ce.SetCheck(stage_ == 2 ? TCommandEnabler::Checked : TCommandEnabler::Unchecked); }
  void ChangeStage(int stage) {
    if (ui.setStage) ui.setStage(stage);
  }

  DECLARE_RESPONSE_TABLE(CMosaroDoc);
  void OrderPhotos();
  void ComputeLayoutFrame();
  // The photo lies in the cell from now on (the composition to be made again).
  void PutIntoCell(const std::string& path, int cell);
  // The photo goes out of the document: its code with it.
  void ForgetRotation(const std::string& path);
};

// The photo's pixel size as its file says, turned by the rotation code (codes 1 and 3
// swap the sides); false when the file cannot be read.
bool GetPhotoFileSize(const std::string& path, int rotation, SIZE& size);

}  // namespace mosaro
