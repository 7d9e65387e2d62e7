// PhxPane: the client pane of an album window. It shows the album's shown entries as a grid
// of equal cells (thumbnails, or detail rows), scrolls vertically by whole rows and
// horizontally by pixels, and paints every cell off-screen and copies it in one piece.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "framework/RDocPane.h"
#include "framework/ROleDropTarget.h"
#include "phx/windows/PaneLayout.h"
#include "platform/Scoped.h"
#include "platform/classlib/TWindow.h"

class CellDC;
class PanesColumnHeader;
class PhxCategory;
class PhxData;
class PhxItemInfo;
struct PhxColumn;
class PhxPane;

// What a pane does with drags: the drops of marked photos on it, and the drag of its own
// marked photos. The program plugs in the transfers; a pane without one takes no drop and
// starts no drag.
class PaneDragDrop {
 public:
  virtual ~PaneDragDrop() = default;
  virtual HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) = 0;
  // Runs the drag of the pane's marked photos (returns when it ends).
  virtual void DragPictures() = 0;
  // Files dropped from the file manager on the pane's album window; true when taken (the
  // drop handle is then finished), false to leave the handle to the caller.
  virtual bool DropFiles(HDROP drop) {
    (void)drop;
    return false;
  }
};
using PaneDragDropMaker = std::unique_ptr<PaneDragDrop> (*)(PhxPane* pane);
void SetPaneDragDropMaker(PaneDragDropMaker maker);

// The framework's pane of the album build: the album window's document reaches it when its
// windows are refreshed (a palette realised anew, another document's change).
class PhxPane : public RDocPane {
 public:
  PhxPane(TWindow* parent, PhxData* catalog, PhxCategory* album);
  ~PhxPane() override;

  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  // The four drop-target calls, handed to the pane's drag-and-drop handler (screen points).
  HRESULT DragEnter(IDataObject* data, DWORD keys, int x, int y, DWORD* effect) override;
  HRESULT DragOver(DWORD keys, int x, int y, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD keys, int x, int y, DWORD* effect) override;
  // The album window's file drop, handed to the program's drop handler; false (nothing done)
  // without one.
  bool DropFiles(HDROP drop);
  // The pane's registered drop target; none without a drag-and-drop handler.
  IDropTarget* DropTarget() const { return dragDrop_ ? RDocPane::DropTarget() : nullptr; }
  PaneDragDrop* DragDropHandler() const { return dragDrop_.get(); }

  PhxCategory* Album() const { return album_; }
  PhxData* Catalog() const { return catalog_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  PhxItemInfo* Entry(int i) const { return i >= 0 && i < Count() ? entries_[i] : nullptr; }
  int IndexOf(const PhxItemInfo* entry) const;
  const PaneLayout& Layout() const { return layout_; }
  int Current() const { return current_; }
  int Anchor() const { return anchor_; }
  int MarkedCount() const { return markedCount_; }
  int MarkedPhotos() const { return markedPhotos_; }
  int MarkedParts() const { return markedParts_; }
  static int TextHeight() { return textHeight_; }
  static HFONT Font() { return font_.Get(); }

  // Queries.
  int FocusIndex() const;
  int HitTest(int x, int y) const { return layout_.HitTest(x, y, Count()); }
  bool IsItemVisible(int i) const;
  POINT CellOrigin(int i) const;
  int MarkedItems(std::vector<PhxItemInfo*>& out) const;
  PhxItemInfo* FirstMarkedItem() const;
  int DetailColumnCount() const;
  const PhxColumn* DetailColumn(int i) const;
  // Where the entry's picture was last drawn, in cell coordinates (empty when never).
  RECT PictureRect(int i) const;

  // The caret and the view.
  void SetCurrent(int i);
  int GoToItem(PhxItemInfo* entry);
  // Shows the album's entries as they are in memory (after the album gained or lost
  // entries), without reading its index file again; marks are counted anew.
  void RefillFromAlbum() { Reload(); }
  // The panes of this program that exist now: a drop target trusts a pane address that a
  // data object names only when it is one of these.
  static const std::vector<PhxPane*>& LivePanes();
  void EnsureVisible(int i);
  void EnsureCurrentVisible() { EnsureVisible(current_); }
  void RedrawItem(int i);
  void SetViewMode(int mode);
  void SetCellSize(int size);
  void SetBorderStyle(int value);
  void SetTitleStyle(int value);
  void SetPictureShadow(int value);
  void SetWallpaperIndex(int value);
  void SetBackColour(COLORREF value);
  void SetBackgroundKind(int value);
  void SetFrameIndex(int value);
  void SetTextShadow(int value);

  // The entry list and the marks.
  void Reload();
  void RefreshAll();
  void MarkAll();
  void InvertMarks();
  void ClearSelection();
  // Takes the order of `order` when it holds as many entries as the pane; `order` gets the
  // previous one back (for undoing). True when anything moved.
  bool ApplyOrder(std::vector<PhxItemInfo*>& order);
  bool OrderChanged() const { return orderChanged_; }
  void SaveOrder();
  // Puts an entry at a place of the pane's order (an undoable reorder sets every place in
  // turn and then calls OrderPlaced, which makes the album take the order and repaints).
  void PutEntryAt(int i, PhxItemInfo* entry);
  void OrderPlaced();

  // Marking and moving the caret (modes: single, add, range, clear, remove).
  enum SelectMode { kSelectSingle = 0, kSelectAdd = 1, kSelectRange = 2, kSelectClear = 3, kSelectRemove = 4 };
  void Select(int index, int mode);
  void MoveTo(int index);
  void SetContextMenuEnabled(bool on) { contextMenuEnabled_ = on; }

  // The pane that shows an album, none when no window shows it.
  static PhxPane* ForAlbum(const PhxCategory* album);
  // The first other pane whose window exists, in the order the panes were made.
  PhxPane* OtherPane() const;

  LRESULT EvSizeMsg(WPARAM wp, LPARAM lp);
  LRESULT EvVScroll(WPARAM wp, LPARAM lp);
  LRESULT EvHScroll(WPARAM wp, LPARAM lp);
  LRESULT EvWheel(WPARAM wp, LPARAM lp);
  LRESULT EvWheelRoll(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonUpMsg(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonDblClkMsg(WPARAM wp, LPARAM lp);
  LRESULT EvMouseMoveMsg(WPARAM wp, LPARAM lp);
  LRESULT EvRButtonDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvKeyDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSetCursorMsg(WPARAM wp, LPARAM lp);
  LRESULT EvContextMenuMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSetFocusMsg(WPARAM wp, LPARAM lp);
  LRESULT EvKillFocusMsg(WPARAM wp, LPARAM lp);
  LRESULT EvEraseMsg(WPARAM wp, LPARAM lp) { return 1; }
  LRESULT EvDropFilesMsg(WPARAM wp, LPARAM lp);

  // The column header of the detail views.
  static constexpr UINT kTakeOverColumnSet = 101;
  PanesColumnHeader* Header() const { return header_; }
  bool CreateHeader();
  void DestroyHeader();
  void AddHeaderSet();
  void RemoveHeaderSet();
  void SyncHeaderSets();
  void SetColumnWidth(int item, int width);
  void PlaceHeader();
  int HeaderItemColumn(int item) const;
  bool SendSortCommand(int id);
  TRect ContentRect() const;
  LRESULT EvHeaderNotify(NMHDR& info);

  // Every selected entry drawn as its cell into one picture of the pane's columns, written
  // through the format plug-ins; false when there is nothing to write. Throws when the
  // picture would be too large or cannot be written.
  bool SaveThumbnailSheet(const char* path);
  void CmTakeOverColumnSet();

 protected:
  // Dragging the marked pictures out of the pane, through the drag-and-drop handler.
  virtual void StartDrag();

 private:
  void ComputeCellSize();
  void Relayout();
  void ApplyChange(const PaneLayout::Change& change);
  void SetScrollBars();
  void PaintCell(CellDC& cell, int i, const RECT& update);
  std::unique_ptr<CellDC> MakeCellDC(HDC target);
  LRESULT Wheel(int delta, UINT msg, WPARAM wp, LPARAM lp);
  void ScrollContent(int dx, int dy);
  void ResizedColumns();
  int ViewMode() const;
  void CountMarks();
  void SetMark(int i, bool on);
  void KeyLeft(bool shift, bool ctrl);
  void KeyRight();
  void KeyPage(bool down, bool shift, bool ctrl);
  void ThreeWayMove(int index, bool shift, bool ctrl);
  void ShowContextMenu(POINT screen);
  void RedrawFrame();
  template <class F>
  void ChangeStyle(F edit, bool relayout, bool erase);

  PanesColumnHeader* header_ = nullptr;
  std::unique_ptr<PaneDragDrop> dragDrop_;
  int draggedSet_ = -1;
  bool orderChanged_ = false;

  PhxData* catalog_;
  PhxCategory* album_;
  std::vector<PhxItemInfo*> entries_;
  PaneLayout layout_;
  std::vector<RECT> pictureRects_;
  int current_ = 0;
  int anchor_ = -1;
  int markedCount_ = 0, markedPhotos_ = 0, markedParts_ = 0;
  bool contextMenuEnabled_ = true;
  bool buttonPressed_ = false;
  int pressedIndex_ = -1;
  bool deferredClick_ = false;

  static int paneCount_;
  static ScopedGdiObject<HFONT> font_;  // shared by every pane, freed with the last
  static int textHeight_;

  // Registered as a drop target only with a drag-and-drop handler to hand the drops to.
  bool TakesDrops() const override { return dragDrop_ != nullptr; }

  DECLARE_RESPONSE_TABLE(PhxPane);
};

// Whether clicking a column title sorts: two entries at least; a parts album sorts by the
// name, the picture size, the colours, the resolution, the memo and the keywords only.
bool IsSortableColumn(int albumKind, int entryCount, int id);

// The album's entries that panes show, in album order.
void FillItemArray(PhxCategory* album, std::vector<PhxItemInfo*>& out);
