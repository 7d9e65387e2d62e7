// TreeDropHandler: what an album tree does with drags. Marked photos dragged from an album
// pane onto an album node are copied or moved into that album by the transfer workers,
// with the platform's key rules and the status-bar hint; an album or group node dragged
// in a tree goes into another group or, in catalog order, next to another node. While a
// node drag started by a tree runs, drops are node drops, otherwise photo drops. Both
// kinds scroll the tree when the cursor rests near its edge.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <cstdint>
#include <memory>

#include "phx/windows/PhxTree.h"

class PhxCategory;
class PhxGroup;
class PhxPane;
struct SelectedPicturesBlock;

class TreeDropHandler : public TreeDragDrop {
 public:
  explicit TreeDropHandler(PhxTree* tree);

  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
  void DragNode(int32_t id, const char* guidance) override;

  PhxPane* SourcePane() const { return source_; }
  const char* Hint() const { return hint_; }
  int ScrollInset() const { return inset_; }
  DWORD ScrollDelay() const { return delay_; }

  // The effect of dropping node `dragged` (an album or group id) on the item: none or move.
  DWORD NodeDropEffect(HTREEITEM target, int32_t dragged) const;

  // Shows popup 11 of menu 3 for a group dropped on a group (the platform's popup unless a
  // test sets its own).
  using MovePopup = void (*)(HWND owner);
  static void SetMovePopup(MovePopup popup);

 private:
  // ---- photos ----
  void ResetPhotos();
  DWORD PhotoEffect(DWORD keys, POINTL point, const char** hint);
  void ShowHint(const char* text);
  void PerformPhotoDrop(const SelectedPicturesBlock& block, DWORD effect, POINTL point);
  // ---- nodes ----
  void ResetNodes();
  HTREEITEM NodeAt(POINTL point) const;
  void PerformNodeDrop(HTREEITEM target);
  // ---- both ----
  PhxCategory* AlbumAt(POINTL point) const;
  void Highlight(HTREEITEM item) const;

  PhxTree* tree_;
  PhxPane* source_ = nullptr;
  const char* hint_ = nullptr;
  int32_t draggedId_ = -1;
  int inset_;
  DWORD delay_;
  DWORD scrollTick_ = 0;
};

// The maker the program hands its trees (SetTreeDragDropMaker).
std::unique_ptr<TreeDragDrop> MakeTreeDropHandler(PhxTree* tree);
