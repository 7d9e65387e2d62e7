// PhxPane: the client pane of an album window. It shows the album's shown entries as a grid
// of equal cells (thumbnails, or detail rows), scrolls vertically by whole rows and
// horizontally by pixels, and paints every cell off-screen and copies it in one piece.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "phx/windows/PaneLayout.h"
#include "platform/classlib/TWindow.h"

class CellDC;
class PanesColumnHeader;
class PhxCategory;
class PhxData;
class PhxItemInfo;

class PhxPane : public TWindow {
 public:
  PhxPane(TWindow* parent, PhxData* catalog, PhxCategory* album);
  ~PhxPane() override;

  void SetupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

  PhxCategory* Album() const { return album_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  PhxItemInfo* Entry(int i) const { return i >= 0 && i < Count() ? entries_[i] : nullptr; }
  const PaneLayout& Layout() const { return layout_; }
  int Current() const { return current_; }
  int MarkedCount() const { return markedCount_; }
  static int TextHeight() { return textHeight_; }

  int HitTest(int x, int y) const { return layout_.HitTest(x, y, Count()); }
  bool IsItemVisible(int i) const;
  void SetCurrent(int i);
  void SetViewMode(int mode);
  void Reload();
  // Shows the album's entries as they are in memory (after the album gained or lost
  // entries), without reading its index file again; marks are counted anew.
  void RefillFromAlbum();
  // The panes of this program that exist now: a drop target trusts a pane address that a
  // data object names only when it is one of these.
  static const std::vector<PhxPane*>& LivePanes();
  void RedrawItem(int i);
  void EnsureVisible(int i);

  LRESULT EvSizeMsg(WPARAM wp, LPARAM lp);
  LRESULT EvVScroll(WPARAM wp, LPARAM lp);
  LRESULT EvHScroll(WPARAM wp, LPARAM lp);
  LRESULT EvWheel(WPARAM wp, LPARAM lp);
  LRESULT EvWheelRoll(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvFocusMsg(WPARAM wp, LPARAM lp);
  LRESULT EvEraseMsg(WPARAM wp, LPARAM lp) { return 1; }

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
  // Set by the album's reordering when a sort changed the order.
  void NoteOrderChanged() { orderChanged_ = true; }
  TRect ContentRect() const;
  LRESULT EvHeaderNotify(NMHDR& info);

  // The marked entries, or all when none is marked.
  std::vector<PhxItemInfo*> SelectedEntries() const;
  // Every selected entry drawn as its cell into one picture of the pane's columns, written
  // through the format plug-ins; false when there is nothing to write. Throws when the
  // picture would be too large or cannot be written.
  bool SaveThumbnailSheet(const char* path);
  void CmTakeOverColumnSet();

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

  PanesColumnHeader* header_ = nullptr;
  int draggedSet_ = -1;
  bool orderChanged_ = false;

  PhxData* catalog_;
  PhxCategory* album_;
  std::vector<PhxItemInfo*> entries_;
  PaneLayout layout_;
  int current_ = 0;
  int markedCount_ = 0;
  bool loaded_ = false;

  static int paneCount_;
  static HFONT font_;
  static int textHeight_;

  DECLARE_RESPONSE_TABLE(PhxPane);
};

// Whether clicking a column title sorts: two entries at least; a parts album sorts by the
// name, the picture size, the colours, the resolution, the memo and the keywords only.
bool IsSortableColumn(int albumKind, int entryCount, int id);

// The album's entries that panes show, in album order.
void FillItemArray(PhxCategory* album, std::vector<PhxItemInfo*>& out);
