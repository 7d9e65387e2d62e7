// PaneDropHandler: what an album pane does as an OLE drop target. Photos dragged out of a
// pane arrive as the program's selected-pictures block: dropped on the pane they came
// from they are put in a new place; dropped on another pane they are copied or moved into
// its album by the transfer workers. While a drag is over the pane the status bar tells
// which key changes the operation, and the pane scrolls when the cursor rests near an
// edge. The pane's drop-target slots forward their four calls here.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "phx/windows/PhxPane.h"
#include "platform/Scoped.h"

class PhxCategory;
struct SelectedPicturesBlock;

class PaneDropHandler : public PaneDragDrop {
 public:
  // Puts the marked photos of the block at the drop position of the same pane; none gives
  // the pane's undoable reorder (ReorderInPane).
  using Reorder = std::function<void(const SelectedPicturesBlock& block, int position)>;
  using Clock = DWORD (*)();

  explicit PaneDropHandler(PhxPane* pane, Reorder reorder = nullptr);
  ~PaneDropHandler() override;
  PaneDropHandler(const PaneDropHandler&) = delete;
  PaneDropHandler& operator=(const PaneDropHandler&) = delete;

  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  // The drag of the pane's marked photos, begun and ended with a clean handler.
  void DragPictures() override;
  // Files from the file manager (WM_DROPFILES, or an OLE drop of the shell's file list):
  // registered, copied or added by the album's kind.
  bool DropFiles(HDROP drop) override;

  void Clear();
  PhxPane* SourcePane() const { return source_; }
  const char* Hint() const { return hint_; }
  int ScrollInset() const { return inset_; }
  DWORD ScrollDelay() const { return delay_; }
  // The tick source of the scroll band (the platform's tick count unless a test sets one).
  static void SetClock(Clock clock);

  // Clears the handler when made and again when it ends: a drag started in the pane
  // begins and ends with a clean handler.
  class Reset {
   public:
    explicit Reset(PaneDropHandler* handler) : handler_(handler) { handler_->Clear(); }
    ~Reset() { handler_->Clear(); }
    Reset(const Reset&) = delete;
    Reset& operator=(const Reset&) = delete;

   private:
    PaneDropHandler* handler_;
  };

 private:
  DWORD ComputeEffect(DWORD keys, const char** hint) const;
  void ShowHint(const char* text);
  void AutoScroll(POINTL point, DWORD* effect);
  void PerformDrop(const SelectedPicturesBlock& block, DWORD effect, POINTL point);
  void ReorderDropped(const SelectedPicturesBlock& block, POINTL point);

  PhxPane* pane_;
  Reorder reorder_;
  PhxPane* source_ = nullptr;
  bool fileDrag_ = false;
  const char* hint_ = nullptr;
  int inset_;
  DWORD delay_;
  DWORD scrollTick_ = 0;
};

// The maker the program hands its panes (SetPaneDragDropMaker).
std::unique_ptr<PaneDragDrop> MakePaneDropHandler(PhxPane* pane);

// Puts the pane's marked photos at a position among the others as one undoable edit, kept
// as the catalog's last command when anything moved.
void ReorderInPane(PhxPane* pane, int position);

// The effect of photos of one album dropped on another (0 none, 1 copy, 2 move) and the
// key hint that goes with it, by the albums' kinds, capabilities and places and the keys
// held (Shift 4, Ctrl 8). `markedFile` tells whether a marked photo of the source is a file
// (not a part).
struct DropSides {
  int targetKind;
  uint32_t targetCapabilities;
  int sourceKind;
  uint32_t sourceCapabilities;
  bool markedFile;
  bool sameVolume;  // folder albums: same drive letter and volume serial
};
DWORD DropEffectFor(const DropSides& sides, DWORD keys, const char** hint);
// Whether two albums' folders lie on one drive and volume.
bool AlbumsOnSameVolume(const PhxCategory& a, const PhxCategory& b);

// The selected-pictures block of a data object, locked (a SelectedPicturesBlock), when it is
// one this program may act on (its pane a live pane whose list matches every pair), else an
// empty lock; the caller releases the medium after the lock. `result` carries a failure of
// getting the data.
ScopedGlobalLock LockSelectedPictures(IDataObject* data, STGMEDIUM& medium, HRESULT& result);
// Runs act on the dragged block when there is one this program may act on, then lets the
// block go; false when there is none (result then says why, S_OK when no block came).
template <class Act>
bool WithSelectedPictures(IDataObject* data, HRESULT& result, Act&& act) {
  STGMEDIUM medium{};
  result = S_OK;
  bool taken = false;
  {
    const ScopedGlobalLock block = LockSelectedPictures(data, medium, result);
    if (block) act(*block.As<const SelectedPicturesBlock>());
    taken = static_cast<bool>(block);
  }
  if (medium.hGlobal) ::ReleaseStgMedium(&medium);
  return taken;
}
// The same, only for a block of the drag source's own pane.
template <class Act>
bool WithOwnSelectedPictures(IDataObject* data, const PhxPane* source, HRESULT& result, Act&& act) {
  bool own = false;
  WithSelectedPictures(data, result, [&](const SelectedPicturesBlock& block) {
    own = block.pane == source;
    if (own) act(block);
  });
  return own;
}
// Scrolling while a drag rests near the window's edge: within `inset` pixels of the client
// edge the effect gains DROPEFFECT_SCROLL, and once more than `delay` ms have passed since
// `tick` the window scrolls one line toward that edge. Outside the band `tick` is 0.
void DragEdgeScroll(HWND window, POINTL point, int inset, DWORD delay, DWORD& tick, DWORD* effect);
