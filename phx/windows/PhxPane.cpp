/*
 * Shows one album as a scrolling grid of cells, with a column header above it in the detail views,
 * and handles its marks, order, display style and drags. The entries are plain pointers into the
 * album's list; picture rectangles and mark counts go by the same list and are rebuilt after a
 * refill. A change of size or style runs through ComputeCellSize and then Relayout, which scrolls,
 * sets the bars and places the header. Painting takes cell places from that layout and draws
 * through an off-screen CellDC. Header notifications change the album's columns and lead back into
 * the layout. Font, text height and the list of living panes are shared by the panes.
 */
#include "phx/windows/PhxPane.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <commctrl.h>
#include <imm.h>
#include <cstring>

#include "albumbase/PhxException.h"
#include "phx/controls/FullColorDC.h"
#include "phx/core/base/PhxIds.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxStrings.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/Drawing.h"
#include "phx/controls/Progress.h"
#include "albumbase/PhxWindowServices.h"
#include "albumconverters/ImageFileOps.h"
#include "phx/windows/CellDC.h"
#include "phx/windows/PaneArt.h"
#include "phx/windows/PanesColumnHeader.h"
#include "phx/windows/PhxSpace.h"
#include "phx/core/catalog/PhxColumnHeader.h"
#include "phx/windows/PhxCategoryAccess.h"
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"

// Counts the living panes for the sake of font_: the first pane makes the font and the last one
// frees it.
int PhxPane::paneCount_ = 0;
ScopedGdiObject<HFONT> PhxPane::font_;
int PhxPane::textHeight_ = 0;

namespace {

// The number of this message is handed out by the system at run time, so it is fetched by name
// rather than written as a constant.
UINT WheelRollMessage() {
  static const UINT message = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
  return message;
}

const UINT kWheelRoll = WheelRollMessage();

bool IsDetailMode(int mode) { return mode == kViewDetails || mode == kViewDetailsMemo; }

// Every pane while it lives, in the order they were made.
std::vector<PhxPane*>& LivePaneList() {
  // Created on first use, so it exists whatever the order in which static objects of the program
  // are set up. It owns nothing: the constructor adds a pane and the destructor takes it out.
  static std::vector<PhxPane*> panes;
  return panes;
}

// Failures while the entries are read are shown and leave the pane with what was built.
void ShowReadFailure(HWND owner) { ShowCaughtException(owner); }

PaneDragDropMaker gPaneDragDropMaker = nullptr;

}  // namespace

// Has to be set before panes are made. A pane built without a maker keeps no drag object, and then
// refuses drops and starts no drags.
void SetPaneDragDropMaker(PaneDragDropMaker maker) { gPaneDragDropMaker = maker; }

DEFINE_RESPONSE_TABLE1(PhxPane, RDocPane)
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
  EV_MESSAGE(WM_VSCROLL, EvVScroll),
  EV_MESSAGE(WM_HSCROLL, EvHScroll),
  EV_MESSAGE(WM_MOUSEWHEEL, EvWheel),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
  EV_MESSAGE(WM_LBUTTONUP, EvLButtonUpMsg),
  EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClkMsg),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMoveMsg),
  EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDownMsg),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDownMsg),
  EV_MESSAGE(WM_SETCURSOR, EvSetCursorMsg),
  EV_MESSAGE(WM_CONTEXTMENU, EvContextMenuMsg),
  EV_MESSAGE(WM_SETFOCUS, EvSetFocusMsg),
  EV_MESSAGE(WM_KILLFOCUS, EvKillFocusMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseMsg),
  EV_MESSAGE(WM_DROPFILES, EvDropFilesMsg),
  EV_REGISTERED("MSWHEEL_ROLLMSG", EvWheelRoll),
  EV_NOTIFY_ALL_CODES(PanesColumnHeader::kId, EvHeaderNotify),
  EV_COMMAND(kTakeOverColumnSet, CmTakeOverColumnSet),
END_RESPONSE_TABLE;

// Hidden entries are left out, so a pane index is a place among the shown entries, not in the
// album's list: with A, hidden B and C, index 1 is C. The output is emptied first, even when there
// is no album.
void FillItemArray(PhxCategory* album, std::vector<PhxItemInfo*>& out) {
  out.clear();
  if (!album) return;
  obj_list<PhxItemInfo>& items = album->Items();
  for (PhxItemInfo* e = items.First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    if (e->IsShown()) out.push_back(e);
}

PhxPane::PhxPane(TWindow* parent, PhxData* catalog, PhxCategory* album)
    : RDocPane(parent), catalog_(catalog), album_(album) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL;
  if (paneCount_++ == 0) {
    LOGFONTA lf{};
    SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0);
    font_.Reset(CreateFontIndirectA(&lf));
  }
  LivePaneList().push_back(this);
  // The maker receives the pane while its constructor is still running and before the entries are
  // read.
  if (gPaneDragDropMaker) dragDrop_ = gPaneDragDropMaker(this);
  ConnectProgramCellArt();
  // The entries are read from the index file once, here; later reloads show what the album
  // holds in memory, so that unsaved changes stay.
  try {
    if (album_) album_->LoadItems();
    FillItemArray(album_, entries_);
  } catch (...) {
    ShowReadFailure(nullptr);
  }
  // Done after the catch, so that the rectangles match whatever part of the list could be built.
  pictureRects_.assign(entries_.size(), RECT{});
  CountMarks();
}

// The header and the drag object go while the pane is still on the live list. Afterwards ForAlbum
// and OtherPane no longer find it, and the last pane to go frees the shared font.
PhxPane::~PhxPane() {
  DestroyHeader();
  dragDrop_.reset();
  auto& panes = LivePaneList();
  panes.erase(std::remove(panes.begin(), panes.end(), this), panes.end());
  if (--paneCount_ == 0) font_.Reset();
}

PhxPane* PhxPane::ForAlbum(const PhxCategory* album) {
  // A pane may itself have no album; without this line a null argument would match such a pane.
  if (!album) return nullptr;
  for (PhxPane* p : LivePanes())
    if (p->album_ == album) return p;
  return nullptr;
}

// The first other pane, in the order they were made, whose window still exists; none when this is
// the last one.
PhxPane* PhxPane::OtherPane() const {
  for (PhxPane* p : LivePanes())
    if (p != this && p->HWindow && ::IsWindow(p->HWindow)) return p;
  return nullptr;
}

// Counts afresh. The total equals photos plus parts, a sum that SetMark maintains step by step, so
// code that marks entries directly has to call this afterwards.
void PhxPane::CountMarks() {
  markedCount_ = markedPhotos_ = markedParts_ = 0;
  for (PhxItemInfo* e : entries_) {
    if (!e->IsMarked()) continue;
    ++markedCount_;
    ++(e->IsPart() ? markedParts_ : markedPhotos_);
  }
}

void PhxPane::Reload() {
  // Emptied before the entries change, so that PictureRect gives an empty rectangle rather than
  // one belonging to another entry.
  pictureRects_.clear();
  try {
    FillItemArray(album_, entries_);
  } catch (...) {
    ShowReadFailure(HWindow);
  }
  pictureRects_.assign(entries_.size(), RECT{});
  CountMarks();
  // If the list became shorter, the caret moves to the last entry, for example from 9 to 6 when 7
  // are left, and to 0 for an empty list. The anchor is dropped instead, since its entry can no
  // longer be told.
  if (current_ >= Count()) current_ = std::max(0, Count() - 1);
  if (anchor_ >= Count()) anchor_ = -1;
  if (HWindow) {
    Relayout();
    Invalidate(false);
  }
}

void PhxPane::RefreshAll() {
  AlbumErrorList errors;
  try {
    Progress progress(" 画像の更新中... ", 0);
    // Cells drawn while the update runs find no slot in the empty vector, and PaintCell then
    // passes null instead of a rectangle.
    pictureRects_.clear();
    if (album_)
      album_->UpdateEntries(this, RedrawEntryCallback, &errors,
                            [](void*, int done, int total) { Progress::Step(done, total); });
    FillItemArray(album_, entries_);
  } catch (...) {
    ShowReadFailure(HWindow);
  }
  pictureRects_.assign(entries_.size(), RECT{});
  CountMarks();
  if (current_ >= Count()) current_ = std::max(0, Count() - 1);
  if (HWindow) {
    Relayout();
    Invalidate(false);
  }
  // Reported last, when the progress display has gone with its block and the pane already shows
  // the new state.
  errors.Report();
}

int PhxPane::IndexOf(const PhxItemInfo* entry) const {
  for (int i = 0; i < Count(); ++i)
    if (entries_[i] == entry) return i;
  return -1;
}

// An unchanged mark returns early, otherwise the counts would drift. Nothing is redrawn here,
// unlike in MarkAll and InvertMarks, so the caller sees to the cell.
void PhxPane::SetMark(int i, bool on) {
  PhxItemInfo* e = Entry(i);
  if (!e || e->IsMarked() == on) return;
  e->SetMarked(on);
  const int step = on ? 1 : -1;
  markedCount_ += step;
  (e->IsPart() ? markedParts_ : markedPhotos_) += step;
}

void PhxPane::MarkAll() {
  for (PhxItemInfo* e : entries_) e->SetMarked(true);
  CountMarks();
  if (HWindow) Invalidate(false);
}

void PhxPane::InvertMarks() {
  for (PhxItemInfo* e : entries_) e->SetMarked(!e->IsMarked());
  CountMarks();
  if (HWindow) Invalidate(false);
}

void PhxPane::ClearSelection() {
  for (PhxItemInfo* e : entries_) e->SetMarked(false);
  markedCount_ = markedPhotos_ = markedParts_ = 0;
  if (HWindow) Invalidate(false);
}

// Takes over a new order of the same number of entries. Differing places are swapped, so the
// caller's vector ends up holding the former order: entries A B C with order B A C give entries B
// A C and order A B C. The result, also kept in orderChanged_, tells a click on a column title
// whether the sort moved anything.
bool PhxPane::ApplyOrder(std::vector<PhxItemInfo*>& order) {
  orderChanged_ = false;
  if (order.size() != entries_.size()) return false;
  // Remembered by address, because its index means another entry once the order changes. The view
  // follows it only if it was in sight before.
  PhxItemInfo* current = Entry(current_);
  const bool visible = IsItemVisible(current_);
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == entries_[i]) continue;
    std::swap(order[i], entries_[i]);
    orderChanged_ = true;
  }
  if (!orderChanged_) return false;
  if (current) current_ = std::max(0, IndexOf(current));
  if (visible) EnsureVisible(current_);
  if (HWindow) Invalidate(false);
  return true;
}

void PhxPane::SaveOrder() {
  if (album_) album_->ApplyOrder(entries_.data(), Count());
}

// Writes one place without looking at the others, so the list may hold an entry twice in the
// middle of a rearrangement. The caller fills the remaining places and then calls OrderPlaced,
// which hands the order to the album.
void PhxPane::PutEntryAt(int i, PhxItemInfo* entry) {
  if (i < 0 || i >= Count() || !entry) return;
  entries_[static_cast<size_t>(i)] = entry;
}

void PhxPane::OrderPlaced() {
  SaveOrder();
  if (HWindow) Invalidate(false);
}

// Without a drag object the pane reports success with no effect allowed, which shows the user that
// nothing can be dropped here. DragOver and Drop do the same.
HRESULT PhxPane::DragEnter(IDataObject* data, DWORD keys, int x, int y, DWORD* effect) {
  if (dragDrop_) return dragDrop_->DragEnter(data, keys, POINTL{x, y}, effect);
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}

HRESULT PhxPane::DragOver(DWORD keys, int x, int y, DWORD* effect) {
  if (dragDrop_) return dragDrop_->DragOver(keys, POINTL{x, y}, effect);
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}

// The pane lies over its whole album window, so the file manager's drops land here; the
// window decides by its album's kind.
LRESULT PhxPane::EvDropFilesMsg(WPARAM wp, LPARAM lp) {
  // The drop handle goes along in wp, and finishing it becomes the receiver's task; only without a
  // parent window is it finished here.
  if (HWND window = ::GetParent(HWindow)) return ::SendMessageA(window, WM_DROPFILES, wp, lp);
  ::DragFinish(reinterpret_cast<HDROP>(wp));
  return 0;
}

bool PhxPane::DropFiles(HDROP drop) { return dragDrop_ && dragDrop_->DropFiles(drop); }

HRESULT PhxPane::DragLeave() { return dragDrop_ ? dragDrop_->DragLeave() : S_OK; }

HRESULT PhxPane::Drop(IDataObject* data, DWORD keys, int x, int y, DWORD* effect) {
  if (dragDrop_) return dragDrop_->Drop(data, keys, POINTL{x, y}, effect);
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}

void PhxPane::StartDrag() {
  if (dragDrop_) dragDrop_->DragPictures();
}

// Gives no index while the pane lacks the keyboard focus, even though the caret keeps its place.
int PhxPane::FocusIndex() const { return HWindow && ::GetFocus() == HWindow ? current_ : -1; }

POINT PhxPane::CellOrigin(int i) const {
  POINT p{};
  int x, y;
  layout_.CellOrigin(i, x, y);
  p.x = x;
  p.y = y;
  return p;
}

// Appends to the vector without clearing it and returns the kept count, not the vector's size.
int PhxPane::MarkedItems(std::vector<PhxItemInfo*>& out) const {
  if (markedCount_ <= 0) return markedCount_;
  for (PhxItemInfo* e : entries_)
    if (e->IsMarked()) out.push_back(e);
  return markedCount_;
}

PhxItemInfo* PhxPane::FirstMarkedItem() const {
  if (markedCount_ <= 0) return nullptr;
  for (PhxItemInfo* e : entries_)
    if (e->IsMarked()) return e;
  return nullptr;
}

// Zero outside the two detail views, which makes DetailColumn return null there for whatever index
// it gets.
int PhxPane::DetailColumnCount() const {
  const int mode = ViewMode();
  return mode == kViewDetails ? PhxColumnHeader::kDetailsCount : mode == kViewDetailsMemo ? PhxColumnHeader::kMemoCount : 0;
}

const PhxColumn* PhxPane::DetailColumn(int i) const {
  if (!album_ || i < 0 || i >= DetailColumnCount()) return nullptr;
  return album_->Columns().ColumnAt(ViewMode(), i);
}

// Stays empty until the cell has been painted, since PaintCell is what lends the slot to be
// filled.
RECT PhxPane::PictureRect(int i) const {
  return i >= 0 && i < static_cast<int>(pictureRects_.size()) ? pictureRects_[static_cast<size_t>(i)] : RECT{};
}

int PhxPane::GoToItem(PhxItemInfo* entry) {
  const int i = IndexOf(entry);
  if (i < 0) return -1;
  Select(i, kSelectSingle);
  EnsureVisible(i);
  return i;
}

void PhxPane::SetupWindow() {
  RDocPane::SetupWindow();
  // Measured once, by the first pane to get a window, because it needs a device context; later
  // panes use the same value.
  if (textHeight_ == 0) {
    ScopedGetDC dc(HWindow);
    HGDIOBJ old = SelectObject(dc.Get(), font_.Get());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc.Get(), &tm);
    SelectObject(dc.Get(), old);
    textHeight_ = tm.tmHeight + tm.tmExternalLeading;
  }
  // Detaches the input method from this window, so key presses reach the pane as ordinary keys
  // instead of starting a composition.
  ImmAssociateContext(HWindow, nullptr);
  // The header has to exist before Relayout, because ContentRect takes its height off the space
  // for the cells.
  if (IsDetailMode(album_ ? album_->Record().viewMode : 0)) CreateHeader();
  ::DragAcceptFiles(HWindow, TRUE);
  ComputeCellSize();
  Relayout();
}

// Sets just the measures in layout_. Positions, scroll ranges and header follow with Relayout,
// which callers run next.
void PhxPane::ComputeCellSize() {
  if (!album_) return;
  const AlbumRecord& r = album_->Record();
  const int mode = r.viewMode;
  // An album without a stored size gets cells for thumbnails of 96.
  const int thumb = r.cellSize > 0 ? r.cellSize : 96;
  // The leading colons pick the free function; without them the name would find this method.
  const PaneCellSize s = ::ComputeCellSize(mode, thumb, textHeight_, r.cellFrameStyle != 0,
                                           album_->Columns().TotalWidth(mode));
  layout_.cellWidth = s.width;
  layout_.cellHeight = s.height;
  layout_.centred = !IsDetailMode(mode);
}

void PhxPane::SetViewMode(int mode) {
  if (!album_ || album_->Record().viewMode == mode) return;
  album_->Record().viewMode = mode;
  album_->SetChanged();
  // Removed even when changing from one detail view to the other: their column sets differ, and
  // CreateHeader returns at once if a header is present.
  DestroyHeader();
  if (IsDetailMode(mode)) CreateHeader();
  ComputeCellSize();
  Relayout();
  EnsureVisible(current_);
  Invalidate(false);
}

void PhxPane::SetCellSize(int size) {
  if (!album_ || album_->Record().cellSize == size) return;
  album_->Record().cellSize = size;
  ComputeCellSize();
  Relayout();
  EnsureCurrentVisible();
  if (HWindow) Invalidate(false);
}

// Each display setter stores its one value through the style record, so that the album's
// own names for the values are mapped in one place; the album is marked for saving when a
// background value, the frame or the text shadow changed.
template <class F>
void PhxPane::ChangeStyle(F edit, bool relayout, bool erase) {
  // Works on a copy of the style and compares it with the state before the edit, so setting a
  // value that already holds neither marks the album changed nor repaints.
  if (!album_) return;
  AlbumRecord& record = album_->Record();
  PaneStyle style = PaneStyle::FromAlbum(record);
  const PaneStyle before = style;
  edit(style);
  if (std::memcmp(&style, &before, sizeof style) == 0) return;
  // Converting the style back would otherwise overwrite the record's cell size, so it is kept
  // aside and restored.
  const int32_t cellSize = record.cellSize;  // the cell size has its own setter
  if (style.ToAlbum(record)) album_->SetChanged();
  record.cellSize = cellSize;
  if (relayout) {
    ComputeCellSize();
    Relayout();
    EnsureCurrentVisible();
  }
  if (HWindow) ::InvalidateRect(HWindow, nullptr, erase);
}

// These setters narrow their value to the 16-bit field of the style, the colour excepted. Only the
// title style asks for a new layout, and only the text shadow has the background erased.
void PhxPane::SetBorderStyle(int v) { ChangeStyle([&](PaneStyle& s) { s.border = static_cast<int16_t>(v); }, false, false); }
void PhxPane::SetTitleStyle(int v) { ChangeStyle([&](PaneStyle& s) { s.title = static_cast<int16_t>(v); }, true, false); }
void PhxPane::SetPictureShadow(int v) {
  ChangeStyle([&](PaneStyle& s) { s.pictureShadow = static_cast<int16_t>(v); }, false, false);
}
void PhxPane::SetWallpaperIndex(int v) {
  ChangeStyle([&](PaneStyle& s) { s.wallpaperIndex = static_cast<int16_t>(v); }, false, false);
}
void PhxPane::SetBackColour(COLORREF v) { ChangeStyle([&](PaneStyle& s) { s.backgroundColour = v; }, false, false); }
void PhxPane::SetBackgroundKind(int v) {
  ChangeStyle([&](PaneStyle& s) { s.backgroundKind = static_cast<int16_t>(v); }, false, false);
}
void PhxPane::SetFrameIndex(int v) { ChangeStyle([&](PaneStyle& s) { s.frameIndex = static_cast<int16_t>(v); }, false, false); }
void PhxPane::SetTextShadow(int v) { ChangeStyle([&](PaneStyle& s) { s.textShadow = static_cast<int16_t>(v); }, false, true); }

void PhxPane::Relayout() {
  if (!HWindow) return;
  const TRect r = ContentRect();
  // Set before the layout is computed, so that the rows start below the header and not behind it.
  layout_.top = r.top;
  ApplyChange(layout_.Relayout(r.Width(), r.Height(), Count()));
  // Comes last because the number of header sets follows the grid's columns, which are known only
  // now.
  SyncHeaderSets();
}

TRect PhxPane::ContentRect() const {
  TRect r = GetClientRect();
  if (header_ && header_->HWindow) {
    RECT h;
    ::GetWindowRect(header_->HWindow, &h);
    // Limited to the bottom edge, so a pane lower than its header has an empty content area and
    // not a negative one. With a client of 0 to 300 and a 20 pixel header, the content runs from
    // 20 to 300.
    r.top = std::min<LONG>(r.bottom, r.top + (h.bottom - h.top));
  }
  return r;
}

// In a vertical move both the scrolled and the clipping rectangle stop below the header, which
// stays put. A purely horizontal move passes no rectangle, and ScrollWindow then carries child
// windows along, so the header moves with its columns.
void PhxPane::ScrollContent(int dx, int dy) {
  if (header_ && dy != 0) {
    const RECT content = ContentRect();
    ScrollWindow(HWindow, dx, dy, &content, &content);
  } else {
    ScrollWindow(HWindow, dx, dy, nullptr, nullptr);
  }
}

void PhxPane::ApplyChange(const PaneLayout::Change& change) {
  // Pixels are moved before the repaint is requested, and the bars are set even when nothing
  // moved, since the ranges may differ.
  if (change.dx || change.dy) ScrollContent(change.dx, change.dy);
  if (change.invalidate || change.gridChanged) Invalidate(false);
  SetScrollBars();
}

void PhxPane::SetScrollBars() {
  SCROLLINFO v{sizeof(SCROLLINFO), SIF_ALL, 0, layout_.vertical.maximum,
               static_cast<UINT>(layout_.vertical.page), layout_.vertical.position, 0};
  SetScrollInfo(HWindow, SB_VERT, &v, TRUE);
  // Setting a scroll bar can make it appear or vanish, which changes the client area, so the
  // header is placed again after each of the two.
  PlaceHeader();
  SCROLLINFO h{sizeof(SCROLLINFO), SIF_ALL, 0, layout_.horizontal.maximum,
               static_cast<UINT>(layout_.horizontal.page), layout_.horizontal.position, 0};
  SetScrollInfo(HWindow, SB_HORZ, &h, TRUE);
  PlaceHeader();
}

LRESULT PhxPane::EvSizeMsg(WPARAM, LPARAM) {
  Relayout();
  EnsureVisible(current_);
  return 0;
}

LRESULT PhxPane::EvVScroll(WPARAM wp, LPARAM) {
  // The vertical position counts rows, not pixels. From row 2 to row 5 with cells 100 high, the
  // content moves by 100 * (2 - 5) = -300 pixels. The uncovered strip is painted later, when the
  // new position is already stored.
  const int target = layout_.VerticalTarget(LOWORD(wp), static_cast<short>(HIWORD(wp)));
  const int old = layout_.vertical.position;
  if (target != old) {
    ScrollContent(0, layout_.cellHeight * (old - target));
    layout_.vertical.position = target;
    SetScrollBars();
  }
  return 0;
}

LRESULT PhxPane::EvHScroll(WPARAM wp, LPARAM) {
  // Here the position is in pixels, so the difference is used as it stands.
  const int target =
      layout_.HorizontalTarget(LOWORD(wp), static_cast<short>(HIWORD(wp)), GetClientRect().Width());
  const int old = layout_.horizontal.position;
  if (target != old) {
    ScrollContent(old - target, 0);
    layout_.horizontal.position = target;
    SetScrollBars();
  }
  return 0;
}

// One line scroll per row is posted, taking the same route and limits as a click on the scroll
// bar: -3 rows become three SB_LINEDOWN. A turn too small for a row goes on to the default
// handling with its original message.
LRESULT PhxPane::Wheel(int delta, UINT msg, WPARAM wp, LPARAM lp) {
  const int rows = WheelRows(delta);
  if (rows == 0) return DefWindowProc(msg, wp, lp);
  for (int i = 0; i < std::abs(rows); ++i)
    ::PostMessageA(HWindow, WM_VSCROLL, rows > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  return 0;
}

LRESULT PhxPane::EvWheel(WPARAM wp, LPARAM lp) {
  return Wheel(static_cast<short>(HIWORD(wp)), WM_MOUSEWHEEL, wp, lp);
}

LRESULT PhxPane::EvWheelRoll(WPARAM wp, LPARAM lp) {
  // The registered message carries the turn in the whole wParam, while WM_MOUSEWHEEL has it in the
  // high word.
  return Wheel(static_cast<int>(wp), kWheelRoll, wp, lp);
}

bool PhxPane::IsItemVisible(int i) const {
  if (i < 0 || i >= Count() || !HWindow) return false;
  int x, y;
  layout_.CellOrigin(i, x, y);
  const RECT cell{x, y, x + layout_.cellWidth, y + layout_.cellHeight};
  const RECT content = ContentRect();
  RECT common;
  // A cell that is partly in sight counts as visible; one hidden behind the header does not.
  return IntersectRect(&common, &cell, &content) != 0;
}

void PhxPane::SetCurrent(int i) {
  if (i == current_ || i < 0 || i >= Count()) return;
  const int old = current_;
  // Stored before the two redraws, so the new cell is drawn with the caret and the old one without
  // it.
  current_ = i;
  ViewHooks().RefreshFrame();
  RedrawItem(i);
  RedrawItem(old);
}

void PhxPane::EnsureVisible(int i) {
  if (!HWindow || i < 0 || i >= Count() || layout_.cellHeight <= 0) return;
  int x, y;
  layout_.CellOrigin(i, x, y);
  const TRect r = ContentRect();
  const int right = x + layout_.cellWidth, bottom = y + layout_.cellHeight;
  int pos = layout_.horizontal.position;
  // A cell that overhangs on both sides is left alone; moving it would just swap one hidden edge
  // for the other.
  if (x < r.left && right < r.right) pos -= r.left - x;
  else if (right > r.right && x > r.left) pos += right - r.right;
  // Sent to the pane's own handler, so scrolling, bar and header are updated in one place and
  // before the call returns.
  if (pos != layout_.horizontal.position) ::SendMessageA(HWindow, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
  const int h = layout_.cellHeight;
  int row = layout_.vertical.position;
  // Rounded up to whole rows: a cell starting 30 pixels above the top, with a height of 100, needs
  // (30 + 99) / 100 = 1 row. Below the bottom the same rounding applies, but if the pane is no
  // higher than one cell, the cell's top edge is brought to the pane's top instead.
  if (y < r.top) row -= (r.top - y + h - 1) / h;
  else if (bottom > r.bottom) row += r.Height() > h ? (bottom - r.bottom + h - 1) / h : (y - r.top + h - 1) / h;
  if (row != layout_.vertical.position) ::SendMessageA(HWindow, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, row), 0);
}

// One cell drawn off-screen by the album's display style and copied in one piece; the
// caret as a focus rectangle while the pane has the focus. Only what lies in the update
// rectangle is drawn: a picture outside it is neither read nor made.
void PhxPane::PaintCell(CellDC& cell, int i, const RECT& update) {
  int x, y;
  layout_.CellOrigin(i, x, y);
  const RECT r{x, y, x + layout_.cellWidth, y + layout_.cellHeight};
  RECT common;
  if (!IntersectRect(&common, &r, &update)) return;
  // Turned into the cell's own coordinates, as the cell is drawn from 0,0 off-screen: for a cell
  // at 200,100 an update starting at 250,100 becomes 50,0.
  OffsetRect(&common, -x, -y);
  cell.ClipTo(common);
  PhxItemInfo* e = Entry(i);
  // At least 1, because it divides below. The background is shifted back by the cell's place in
  // the grid: index 5 with 4 columns is column 1, row 1, so the pattern moves by one cell width,
  // plus the centring, and one cell height.
  const int columns = std::max(1, static_cast<int>(layout_.columns));
  // The wallpaper runs on seamlessly across the cells and scrolls with them.
  cell.PaintBackground(POINT{-layout_.centring - (i % columns) * layout_.cellWidth, -(i / columns) * layout_.cellHeight});
  // Places after the last entry have none and are painted with the background alone.
  if (e) {
    cell.SetPictureRectSlot(i < static_cast<int>(pictureRects_.size()) ? &pictureRects_[static_cast<size_t>(i)] : nullptr);
    try {
      cell.PaintItem(e, e->IsMarked());
    } catch (const std::exception&) {
      // A picture that cannot be had leaves its cell empty rather than stopping the paint.
    }
    if (i == current_ && GetFocus() == HWindow) cell.PaintFocus();
    // Taken back at once: the same CellDC paints the next cell, which must not write into this
    // entry's rectangle.
    cell.SetPictureRectSlot(nullptr);
  }
  cell.BlitTo(x, y);
  cell.ClipReset();
}

std::unique_ptr<CellDC> PhxPane::MakeCellDC(HDC target) {
  auto cell = std::make_unique<CellDC>(target, layout_.cellWidth, layout_.cellHeight,
                                       catalog_ ? catalog_->ScreenPalette() : nullptr,
                                       album_ ? &album_->Columns() : nullptr);
  if (album_) cell->SetStyle(*album_, font_.Get(), textHeight_, false);
  return cell;
}

void PhxPane::Paint(TDC& dc, bool, TRect& update) {
  HDC target = dc.GetHDC();
  HPALETTE palette = catalog_ ? catalog_->ScreenPalette() : nullptr;
  HPALETTE oldPalette = palette ? SelectPalette(target, palette, FALSE) : nullptr;
  if (palette) RealizePalette(target);
  const TRect client = GetClientRect();
  const int w = layout_.cellWidth, h = layout_.cellHeight;
  ScopedGdiObject<HRGN> rest(CreateRectRgn(client.left, client.top, client.right, client.bottom));
  if (w > 0 && h > 0 && layout_.columns > 0) {
    std::unique_ptr<CellDC> cell = MakeCellDC(target);
    // Window coordinates become grid rows. With the top at 20, cells 100 high and row 3 first in
    // sight, an update from 150 starts in row (150 + 300 - 20) / 100 = 4. The loop runs through
    // the whole last row, and PaintCell skips cells that miss the update.
    const int first = std::max(0, static_cast<int>((update.top + layout_.FirstRow() * h - layout_.top) / h));
    const int last = std::min(layout_.rows, static_cast<int32_t>((update.bottom + layout_.FirstRow() * h - layout_.top) / h));
    for (int i = first * layout_.columns; i < (last + 1) * layout_.columns; ++i) PaintCell(*cell, i, update);
    cell.reset();
    int gx, gy;
    layout_.CellOrigin(0, gx, gy);
    ScopedGdiObject<HRGN> grid(CreateRectRgn(gx, gy, gx + layout_.columns * w, gy + layout_.rows * h));
    // What remains is the area outside the grid. Filling just this part keeps the background from
    // being drawn over finished cells, which would flicker.
    CombineRgn(rest.Get(), rest.Get(), grid.Get(), RGN_DIFF);
  }
  RECT box;
  if (GetRgnBox(rest.Get(), &box) != NULLREGION) {
    const PaneStyle style = album_ ? PaneStyle::FromAlbum(album_->Record()) : PaneStyle();
    // Saved because the clip region is narrowed to the remainder; restoring brings back the
    // clipping the caller set up.
    const int saved = SaveDC(target);
    ExtSelectClipRgn(target, rest.Get(), RGN_AND);
    // Starts the pattern at the scrolled corner of the grid, so the wallpaper outside meets that
    // inside the cells.
    const POINT origin{layout_.left - layout_.horizontal.position, layout_.top - layout_.FirstRow() * h};
    PaintPaneBackgroundKind(target, client, style.backgroundKind, style.backgroundColour, style.wallpaperIndex, origin);
    RestoreDC(target, saved);
  }
  if (oldPalette) SelectPalette(target, oldPalette, FALSE);
}

// Draws at once, without waiting for a paint message, so a moved caret or changed mark shows
// immediately. Does nothing before the window exists or the cells have a width.
void PhxPane::RedrawItem(int i) {
  if (!HWindow || i < 0 || i >= Count() || layout_.cellWidth <= 0) return;
  ScopedGetDC dc(HWindow);
  HPALETTE palette = catalog_ ? catalog_->ScreenPalette() : nullptr;
  HPALETTE oldPalette = palette ? SelectPalette(dc.Get(), palette, FALSE) : nullptr;
  if (palette) RealizePalette(dc.Get());
  // Used as the update rectangle, so a cell partly scrolled under the header is not drawn over it.
  const TRect content = ContentRect();
  {
    std::unique_ptr<CellDC> cell = MakeCellDC(dc.Get());
    PaintCell(*cell, i, content);
  }
  if (oldPalette) SelectPalette(dc.Get(), oldPalette, FALSE);
}

// ---- the column header of the detail views ------------------------------------------------

namespace {

// Modes other than the memo view get the count of the plain details; callers divide by this to
// find which set a header item belongs to.
int SetSize(int mode) { return mode == kViewDetailsMemo ? PhxColumnHeader::kMemoCount : PhxColumnHeader::kDetailsCount; }

// The sort command of each column id.
const UINT kSortCommands[12] = {CM_SORT_COLUMN_SIZE, CM_SORT_NAME, CM_SORT_FILE_SIZE, CM_SORT_PICTURE_SIZE, CM_SORT_TYPE, CM_SORT_DATE, CM_SORT_COLOURS, CM_SORT_RESOLUTION, CM_SORT_MEMO, CM_SORT_KEYWORDS, CM_SORT_SHOOTING_DATE, CM_SORT_EXIF};

}  // namespace

int PhxPane::ViewMode() const { return album_ ? album_->Record().viewMode : kViewList; }

bool PhxPane::CreateHeader() {
  if (header_) return true;
  if (!HWindow) return false;
  auto* header = new PanesColumnHeader(this);
  try {
    if (!header->Create()) ThrowMessage(kMsgInternalError);
    LONG_PTR style = ::GetWindowLongPtrA(header->HWindow, GWL_STYLE) | HDS_BUTTONS;
    // The comparison packs major and minor into one number: 4 * 65536 + 70 = 262214, that is 4.70,
    // the first version whose header knows this style.
    if (CommonControlsMajorVersion() * 65536 + CommonControlsMinorVersion() >= 262214) style |= HDS_DRAGDROP;
    ::SetWindowLongPtrA(header->HWindow, GWL_STYLE, style);
    header->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    header_ = header;
    AddHeaderSet();
    PlaceHeader();
  } catch (...) {
    // Cleared before the delete because the failure may come after the member was set, while items
    // were being added.
    header_ = nullptr;
    delete header;
    return false;
  }
  return true;
}

void PhxPane::DestroyHeader() {
  if (!header_) return;
  PanesColumnHeader* header = header_;
  // Cleared first, so handlers that run while the header window is being destroyed find no header
  // and return early.
  header_ = nullptr;
  delete header;
}

// Appends one full set of columns. A detail view with several grid columns repeats the set above
// each of them.
void PhxPane::AddHeaderSet() {
  if (!header_ || !album_) return;
  const int mode = ViewMode();
  PhxColumnHeader& columns = album_->Columns();
  for (int i = 0; i < SetSize(mode); ++i) {
    const PhxColumn* c = columns.ColumnAt(mode, i);
    if (!c) continue;
    HDITEMA item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
    item.pszText = const_cast<char*>(ColumnTitle(c->id));
    item.cxy = c->width;
    const UINT align = ColumnAlignment(c->id);
    item.fmt = HDF_STRING | (align == DT_RIGHT ? HDF_RIGHT : align == DT_CENTER ? HDF_CENTER : HDF_LEFT);
    // The column id travels with the item, so HeaderItemColumn can tell the column whatever place
    // the item is in.
    item.lParam = c->id;
    header_->SendMessage(HDM_INSERTITEMA, header_->GetCount(), reinterpret_cast<LPARAM>(&item));
  }
}

void PhxPane::RemoveHeaderSet() {
  if (!header_) return;
  // Taken from the end, so the sets that stay keep their item numbers.
  for (int i = 0; i < SetSize(ViewMode()) && header_->GetCount() > 0; ++i) header_->Delete(header_->GetCount() - 1);
}

void PhxPane::SyncHeaderSets() {
  if (!header_) return;
  const int n = SetSize(ViewMode());
  // One set stays even when the layout has no columns yet.
  const int wanted = std::max(1, static_cast<int>(layout_.columns));
  while (header_->GetCount() / n < wanted) {
    const int before = header_->GetCount();
    AddHeaderSet();
    // Without an album AddHeaderSet adds nothing; without this line the loop would not end.
    if (header_->GetCount() == before) break;
  }
  while (header_->GetCount() / n > wanted) RemoveHeaderSet();
}

void PhxPane::SetColumnWidth(int item, int width) {
  if (!header_ || !album_) return;
  const int mode = ViewMode();
  const int n = SetSize(mode);
  const int id = HeaderItemColumn(item);
  if (PhxColumn* c = album_->Columns().Find(mode, id)) {
    if (c->width != width) album_->SetChanged();
    // Stored before the header items are changed. Each change sends a notification, and
    // EvHeaderNotify stops there because the width already agrees.
    c->width = width;
  }
  // Visits the same column in each set: with sets of 8, item 10 leads to items 2, 10 and 18.
  for (int i = item % n; i < header_->GetCount(); i += n)
    if (header_->GetItemWidth(i) != width) header_->SetItemWidth(i, width);
}

void PhxPane::PlaceHeader() {
  if (!header_ || !header_->HWindow) return;
  TRect r = GetClientRect();
  // The header spans the whole scrolled width, not just the visible part: at position 50 with a
  // maximum of 1200 and a client 800 wide, it runs from -50 to 1150.
  r.left = std::min<LONG>(r.left, -layout_.horizontal.position);
  r.right = std::max<LONG>(r.right, layout_.horizontal.maximum - layout_.horizontal.position);
  WINDOWPOS pos{};
  header_->Layout(r, pos);
  ::SetWindowPos(header_->HWindow, pos.hwndInsertAfter, pos.x, pos.y, pos.cx, pos.cy, pos.flags | SWP_NOZORDER | SWP_NOACTIVATE);
}

int PhxPane::HeaderItemColumn(int item) const {
  if (!header_) return -1;
  HDITEMA it{};
  it.mask = HDI_LPARAM;
  if (!header_->SendMessage(HDM_GETITEMA, item, reinterpret_cast<LPARAM>(&it))) return -1;
  return static_cast<int>(it.lParam);
}

// Fewer than two entries leave nothing to sort. The upper limit is the length of kSortCommands,
// which SendSortCommand indexes by id. In a parts album file size, type, date, shooting date and
// Exif are left out.
bool IsSortableColumn(int albumKind, int entryCount, int id) {
  if (entryCount < 2 || id < 0 || id >= 12) return false;
  if (albumKind == kPartsAlbum)
    return id == 0 || id == 1 || id == 3 || id == 6 || id == 7 || id == 8 || id == 9;
  return true;
}

bool PhxPane::SendSortCommand(int id) {
  if (!album_ || !IsSortableColumn(album_->Kind(), Count(), id)) return false;
  SendMainCommand(kSortCommands[id]);
  return true;
}

void PhxPane::ResizedColumns() {
  ComputeCellSize();
  Relayout();
  Invalidate(false);
}

LRESULT PhxPane::EvHeaderNotify(NMHDR& info) {
  if (!header_ || !album_) return 0;
  // The notice header is the first member of the larger structure, so the reference can be widened
  // for the header control's codes.
  const NMHEADERA& nm = reinterpret_cast<NMHEADERA&>(info);
  const int mode = ViewMode();
  const int n = SetSize(mode);
  switch (info.code) {
    case HDN_ITEMCHANGEDA:
    case HDN_ITEMCHANGEDW: {
      if (nm.pitem && !(nm.pitem->mask & HDI_WIDTH)) return 0;
      const int width = header_->GetItemWidth(nm.iItem);
      const PhxColumn* c = album_->Columns().Find(mode, HeaderItemColumn(nm.iItem));
      // Also ends the notifications that SetColumnWidth causes itself when it sets the column in
      // the other sets.
      if (!c || c->width == width) return 0;
      SetColumnWidth(nm.iItem, width);
      ResizedColumns();
      return 0;
    }
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW: {
      const int width = album_->Columns().DefaultWidth(mode, HeaderItemColumn(nm.iItem));
      // A negative width means there is no default for this column, so it keeps the one it has.
      if (width < 0) return 0;
      SetColumnWidth(nm.iItem, width);
      ResizedColumns();
      return 0;
    }
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW: {
      ::SetFocus(HWindow);
      // Wraps around, because the item clicked may belong to a later set.
      const PhxColumn* c = album_->Columns().ColumnAtWrapped(mode, nm.iItem);
      if (!c) return 0;
      orderChanged_ = false;
      std::vector<PhxItemInfo*> before;
      // Read afresh from the album, as the sort may act on the album's list as well as on the
      // pane. The comparison afterwards relies on the sort being done when the command returns.
      FillItemArray(album_, before);
      // A first run that left the order as it was sorted the way it already stood: the
      // second run sorts the other way.
      if (SendSortCommand(c->id)) {
        std::vector<PhxItemInfo*> after;
        FillItemArray(album_, after);
        if (!orderChanged_ && after == before) SendSortCommand(c->id);
      }
      return 0;
    }
    case HDN_BEGINDRAG:
      return FALSE;
    case HDN_ENDDRAG: {
      // For this notification TRUE refuses the move and FALSE lets the control carry it out. A
      // column may not leave its set: with sets of 8, item 10 dropped at place 5 goes from set 1
      // to set 0 and is refused.
      if (!nm.pitem || !(nm.pitem->mask & HDI_ORDER)) return TRUE;
      const int set = nm.iItem / n;
      if (nm.pitem->iOrder / n != set) return TRUE;
      // The control applies the new order only after this handler returns, so reading it is left
      // to a posted command and the set is remembered until then.
      draggedSet_ = n * set;
      ::PostMessageA(HWindow, WM_COMMAND, kTakeOverColumnSet, 0);
      return FALSE;
    }
  }
  return 0;
}

// Reads the order of the moved set back from the header, gives it to the album's columns and
// rebuilds the sets, so that the sets agree again.
void PhxPane::CmTakeOverColumnSet() {
  if (!header_ || !album_) return;
  const int mode = ViewMode();
  const int n = SetSize(mode);
  const int first = draggedSet_;
  // The header may have lost sets between the posting and now.
  if (first < 0 || first + n > header_->GetCount()) return;
  // The id -1 marks a place that no item has filled, which the check below treats as a reason to
  // give up.
  std::vector<PhxColumn> taken(static_cast<size_t>(n), PhxColumn{-1, 0});
  for (int i = first; i < first + n; ++i) {
    HDITEMA it{};
    it.mask = HDI_WIDTH | HDI_LPARAM | HDI_ORDER;
    header_->SendMessage(HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&it));
    // The place within the set: for a set starting at 8, order 10 is place 2. Orders outside the
    // set are ignored and leave a gap.
    const int place = it.iOrder - first;
    if (place >= 0 && place < n) taken[static_cast<size_t>(place)] = {static_cast<int32_t>(it.lParam), it.cxy};
  }
  // Taken over only when the set still holds each of its columns once.
  for (int i = 0; i < n; ++i) {
    if (taken[static_cast<size_t>(i)].id < 0) return;
    for (int j = 0; j < i; ++j)
      if (taken[static_cast<size_t>(j)].id == taken[static_cast<size_t>(i)].id) return;
  }
  for (int i = 0; i < n; ++i) *album_->Columns().ColumnAt(mode, i) = taken[static_cast<size_t>(i)];
  album_->SetChanged();
  // Every set is removed before the sets are added again, since only new items take their order
  // from the changed columns.
  for (int sets = header_->GetCount() / n; sets > 0; --sets) RemoveHeaderSet();
  SyncHeaderSets();
  Invalidate(false);
}

// ---- thumbnail sheets -------------------------------------------------------------------

bool PhxPane::SaveThumbnailSheet(const char* path) {
  // The sheet takes the marked entries as they are when the call begins, and needs a layout that
  // already has cell sizes.
  const SelectedItems selected(this);
  if (selected.Count() == 0 || !catalog_ || !catalog_->Formats() || layout_.cellWidth <= 0 || layout_.cellHeight <= 0)
    return false;
  const int w = layout_.cellWidth, h = layout_.cellHeight;
  const int count = static_cast<int>(selected.Count());
  const int columns = std::max(1, static_cast<int>(layout_.columns));
  // Rounded up: 10 entries in 4 columns need (10 + 3) / 4 = 3 rows.
  const int rows = (count + columns - 1) / columns;
  // Checked before multiplying so that a huge album cannot wrap the canvas size.
  const int64_t sheetWidth = int64_t(columns) * w, sheetHeight = int64_t(rows) * h;
  // The canvas stops at 10000 pixels in each direction; cells beyond that are drawn outside it and
  // do not appear in the file.
  FullColorDC canvas(static_cast<int>(std::min<int64_t>(sheetWidth, 10000)),
                     static_cast<int>(std::min<int64_t>(sheetHeight, 10000)));
  const RECT all{0, 0, static_cast<LONG>(sheetWidth), static_cast<LONG>(sheetHeight)};
  ::FillRect(canvas, &all, GetSysColorBrush(COLOR_WINDOW));
  CellDC cell(canvas, w, h, catalog_->ScreenPalette(), album_ ? &album_->Columns() : nullptr);
  if (album_) cell.SetStyle(*album_, font_.Get(), textHeight_, false);
  const RECT whole{0, 0, w, h};
  for (int i = 0; i < count; ++i) {
    ::FillRect(cell, &whole, GetSysColorBrush(COLOR_WINDOW));
    // Painted without the marks and without a rectangle slot, so the pane's stored rectangles stay
    // as they are. Unlike in PaintCell, an exception is not caught and reaches the caller.
    cell.PaintItem(selected.At(static_cast<unsigned>(i)), false);
    cell.BlitTo((i % columns) * w, (i / columns) * h);
    Progress::Step(i + 1, count);
  }
  // Has to come after the last cell and before the image is taken from the canvas, because it
  // turns over the finished rows.
  canvas.FlipRows();
  ImageRecord image;
  canvas.AsImage(image);
  WriteImageFile(*catalog_->Formats(), path, nullptr, image, 0, nullptr, HWindow);
  return true;
}

// Hands out the list itself, not a copy: making or destroying a pane while walking through it
// would invalidate the walk.
const std::vector<PhxPane*>& PhxPane::LivePanes() { return LivePaneList(); }

