/*
 * Runs the dialog in which the user arranges the two bars, one tab page for each bar. A page loads
 * the layout record into a list of what stands on the bar and a second list of what is still
 * available, and the user moves rows between them by dragging or with the buttons. Rows are known
 * by slot number, which is also their picture index and item data. The record stays untouched
 * until OK, when both pages write their lists back and call the rebuild handler if something
 * changed.
 */
#include "phx/controls/TabPages.h"
#include "phx/controls/BarCustomize.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/BarCommands.h"
#include "phx/controls/BarDrawing.h"
#include "phx/core/base/HelpContext.h"
#include "albumbase/PhxMessages.h"
#include "framework/FrameworkIds.h"
#include "platform/Scoped.h"
#include "platform/classlib/TApplication.h"

namespace {

// Called by ApplyPage after a change to the record; while it is null the record is still updated
// but no bar is rebuilt.
void (*gRebuild)() = nullptr;

// Id() turns these offsets into control ids, so both page dialogs must lay out their controls at
// the same offsets.
constexpr int kBarListOffset = 3, kAvailableOffset = 4, kAddAllOffset = 5, kRemoveAllOffset = 6, kResetOffset = 7,
              kIconOffset = 8;

// Positions in ToolBarCommandTable, with 255 as the gap between groups. For example, 4, 5 is the
// viewer label followed by CM_VIEWER_SYNC.
const uint8_t kDefaultTool[] = {0, 1, 2, 3, 255, 4, 5, 255, 6, 7, 255, 8, 9, 255, 10, 11, 12, 13, 255, 14, 15};
// Positions in CommandBarCommandTable. 12, the section with command -5, is left out, and 23 is
// CM_TREE_WRITE_TO_CD.
const uint8_t kDefaultCommand[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 23};

int Count(HWND list) { return list ? (int)ListView_GetItemCount(list) : 0; }

// Gives the slot that AddItem stored in the row, or -1 if the row can't be read; MoveItem and
// AddItem turn -1 away.
int SlotOf(HWND list, int index) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  if (!::SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item)) return -1;
  return (int)item.lParam;
}

}  // namespace

void SetBarRebuildHandler(void (*rebuild)()) { gRebuild = rebuild; }

// ---- PhxCustomPage -----------------------------------------------------------------------

PhxCustomPage::PhxCustomPage(TWindow* sheet, bool toolBar)
    : TWindow(sheet, nullptr), RDialog(sheet, toolBar ? 19900 : 20000), toolBar_(toolBar) {
  SetPlacementByte(kPlaceStored);  // the sheet places its pages
}

// Does nothing if Destroy has already ended the drag, since EndDrag checks for a drag picture
// first.
PhxCustomPage::~PhxCustomPage() {
  EndDrag();
}

// The drag must end while the window handle still exists, because EndDrag compares it with the
// capture window before releasing the mouse.
void PhxCustomPage::Destroy(int retVal) {
  EndDrag();
  RDialog::Destroy(retVal);
}

// The tool bar has one slot more than its table has entries: slot 0 is the separator, so table
// entry 5 is slot 6. On the command bar slot and table position are the same.
int PhxCustomPage::SlotCount() const { return toolBar_ ? kToolBarTableSize + 1 : kCommandBarTableSize; }
int PhxCustomPage::BarCapacity() const { return toolBar_ ? kToolBarSlots : kCommandBarSlots; }
HWND PhxCustomPage::BarList() const { return GetHandle() ? ::GetDlgItem(GetHandle(), Id(kBarListOffset)) : nullptr; }
HWND PhxCustomPage::AvailableList() const {
  return GetHandle() ? ::GetDlgItem(GetHandle(), Id(kAvailableOffset)) : nullptr;
}

// Expects a slot below SlotCount(), which AddItem checks before calling.
std::string PhxCustomPage::SlotText(int slot) const {
  if (!toolBar_) return CommandBarCommandTable[slot].tip;
  if (slot == 0) return "-- 区切り --";
  const BarCommandEntry& e = ToolBarCommandTable[slot - 1];
  return e.command == kLabelCommand ? ToolBarLabels[e.value % 6] : e.tip;
}

void PhxCustomPage::SetupWindow() {
  RDialog::SetupWindow();
  LoadPage();
}

// The order matters: the pictures are made before the rows that refer to them, and the bar list is
// filled before the available list, which shows whatever inUse_ leaves unmarked.
void PhxCustomPage::LoadPage() {
  inUse_.assign(SlotCount(), 0);
  // The list pictures: the entries' own, a plain one for labels and sections.
  const int size = toolBar_ ? 22 : 48;
  pictures_ = std::make_unique<TImageList>(TSize(size, size), ILC_COLOR24 | ILC_MASK, SlotCount(), 1);
  HINSTANCE module = GetApplication() ? GetApplication()->GetInstance() : ::GetModuleHandleA(nullptr);
  for (int slot = 0; slot < SlotCount(); ++slot) {
    int bitmap = toolBar_ ? 280 : 281;
    COLORREF mask = kBarMaskColour;
    // Labels, sections, the separator and the help button keep the plain picture with its own mask
    // colour; the rest load their table bitmap, masked with grey.
    if (toolBar_ && slot > 0 && ToolBarCommandTable[slot - 1].command != kLabelCommand) {
      bitmap = ToolBarCommandTable[slot - 1].value;
      mask = RGB(0x80, 0x80, 0x80);
    } else if (!toolBar_ && CommandBarCommandTable[slot].command >= 0 &&
               CommandBarCommandTable[slot].command != kHelpButtonCommand) {
      bitmap = CommandBarCommandTable[slot].value;
      mask = RGB(0x80, 0x80, 0x80);
    }
    ScopedGdiObject<HBITMAP> b(
        (HBITMAP)::LoadImageA(module, MAKEINTRESOURCEA(bitmap), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (b) {
      pictures_->Add(b.Get(), TColor(mask));
    } else {
      // Keeps the picture indices equal to the slot numbers.
      ScopedGdiObject<HBITMAP> blank(::CreateBitmap(size, size, 1, 32, nullptr));
      pictures_->Add(blank.Get(), TColor(mask));
    }
  }
  for (HWND list : {BarList(), AvailableList()}) {
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    RECT client;
    ::GetClientRect(list, &client);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(" ");
    // The column is narrower than the client area, which leaves room at the right for a vertical
    // scroll bar.
    column.cx = client.right - ::GetSystemMetrics(SM_CXHSCROLL);
    ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, (LPARAM)&column);
    ListView_SetImageList(list, (HIMAGELIST)*pictures_, LVSIL_SMALL);
  }
  const BarLayoutRecord& layout = GetBarLayout();
  const int count = toolBar_ ? layout.toolCount : layout.commandCount;
  for (int i = 0; i < count; ++i) {
    const uint8_t entry = toolBar_ ? layout.tool[i] : layout.command[i];
    const int slot = toolBar_ ? (entry == kBarSeparator ? 0 : entry + 1) : entry;
    // An entry beyond the table is skipped here, so the next ApplyPage drops it from the record
    // and counts that as a change.
    if (slot >= SlotCount()) continue;
    AddItem(BarList(), Count(BarList()), slot);
    // The tool bar's separator is never marked as used, so it stays available and can be placed
    // many times. On the command bar slot 0 is an ordinary entry and is marked.
    if (slot > 0 || !toolBar_) inUse_[slot] = 1;
  }
  FillAvailableList();
  UpdateButtons();
  ScopedGdiObject<HBITMAP> picture(
      (HBITMAP)::LoadImageA(module, MAKEINTRESOURCEA(460), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (picture) {
    TImageList one(TSize(26, 21), ILC_COLOR24 | ILC_MASK, 1, 1);
    one.Add(picture.Get(), TColor(kBarMaskColour));
    picture.Reset();
    // The image list serves only to turn the masked bitmap into an icon. ImageList_GetIcon creates
    // a new icon that the program must destroy, so icon_ keeps it for as long as the control shows
    // it.
    icon_.Reset(ImageList_GetIcon(one, 0, ILD_NORMAL));
    ::SendDlgItemMessageA(GetHandle(), Id(kIconOffset), STM_SETICON, (WPARAM)icon_.Get(), 0);
  }
}

// The slot goes into both the picture index and the item data, which is how SlotOf finds it again.
// The list copies the text, so the local string may end here.
void PhxCustomPage::AddItem(HWND list, int at, int slot) {
  if (slot < 0 || slot >= SlotCount()) return;
  const std::string text = SlotText(slot);
  LVITEMA item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = at;
  item.pszText = const_cast<char*>(text.c_str());
  item.iImage = slot;
  item.lParam = slot;
  ::SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
}

// Slots from top to bottom, which is the order ApplyPage writes to the bar.
std::vector<int> PhxCustomPage::BarSlots() const {
  std::vector<int> slots;
  for (int i = 0; i < Count(BarList()); ++i) slots.push_back(SlotOf(BarList(), i));
  return slots;
}

std::vector<int> PhxCustomPage::AvailableSlots() const {
  std::vector<int> slots;
  for (int i = 0; i < Count(AvailableList()); ++i) slots.push_back(SlotOf(AvailableList(), i));
  return slots;
}

// Rebuilds the list in slot order from inUse_. Drags do not update inUse_, so a caller must set
// all of it anew first, as LoadPage, AddAll, RemoveAll and ResetToDefault do.
void PhxCustomPage::FillAvailableList() {
  HWND list = AvailableList();
  ListView_DeleteAllItems(list);
  for (int slot = 0; slot < SlotCount(); ++slot)
    if (!inUse_[slot]) AddItem(list, Count(list), slot);
}

// The separator always remains in the tool page's available list, so there one row means nothing
// is left to add, while on the command page a single row is enough.
void PhxCustomPage::UpdateButtons() {
  const int available = Count(AvailableList());
  ::EnableWindow(::GetDlgItem(GetHandle(), Id(kAddAllOffset)), toolBar_ ? available > 1 : available >= 1);
  ::EnableWindow(::GetDlgItem(GetHandle(), Id(kRemoveAllOffset)), Count(BarList()) > 0);
}

void PhxCustomPage::AddAll() {
  const int available = Count(AvailableList());
  // With nothing left to add, the bar list is kept as the user arranged it; otherwise it is
  // replaced below by every entry in table order, without separators.
  if (toolBar_ ? available <= 1 : available < 1) return;
  ListView_DeleteAllItems(BarList());
  for (int slot = toolBar_ ? 1 : 0; slot < SlotCount(); ++slot) {
    AddItem(BarList(), Count(BarList()), slot);
    inUse_[slot] = 1;
  }
  FillAvailableList();
  UpdateButtons();
}

void PhxCustomPage::RemoveAll() {
  if (Count(BarList()) == 0) return;
  // Must come before FillAvailableList, which would otherwise leave out the entries just removed.
  std::fill(inUse_.begin(), inUse_.end(), 0);
  ListView_DeleteAllItems(BarList());
  FillAvailableList();
  UpdateButtons();
}

// Changes only the lists; the record follows when ApplyPage runs. The tool bytes 3, 255, 4 become
// slots 4, 0, 5.
void PhxCustomPage::ResetToDefault() {
  ListView_DeleteAllItems(BarList());
  std::fill(inUse_.begin(), inUse_.end(), 0);
  if (toolBar_) {
    for (uint8_t e : kDefaultTool) {
      const int slot = e == kBarSeparator ? 0 : e + 1;
      AddItem(BarList(), Count(BarList()), slot);
      if (slot) inUse_[slot] = 1;
    }
  } else {
    for (uint8_t e : kDefaultCommand) {
      AddItem(BarList(), Count(BarList()), e);
      inUse_[e] = 1;
    }
  }
  FillAvailableList();
  UpdateButtons();
}

// Writes the bar list back as table positions and compares as it goes, so an unchanged page causes
// no rebuild. Tool slots 1, 2, 0, 5 become the entries 0, 1, kBarSeparator, 4 with a count of 4.
// Bytes beyond the new count keep their old values.
bool PhxCustomPage::ApplyPage() {
  BarLayoutRecord& layout = GetBarLayout();
  int32_t& count = toolBar_ ? layout.toolCount : layout.commandCount;
  uint8_t* entries = toolBar_ ? layout.tool : layout.command;
  const std::vector<int> slots = BarSlots();
  // The list never grows past the record, but the record is not written past its room.
  const int n = std::min((int)slots.size(), BarCapacity());
  bool changed = false;
  if (count != n) {
    count = n;
    changed = true;
  }
  for (int i = 0; i < n; ++i) {
    const uint8_t entry = toolBar_ ? (slots[i] == 0 ? kBarSeparator : (uint8_t)(slots[i] - 1)) : (uint8_t)slots[i];
    if (entries[i] != entry) {
      entries[i] = entry;
      changed = true;
    }
  }
  if (changed && gRebuild) gRebuild();
  return changed;
}

// ---- dragging ----------------------------------------------------------------------------

bool PhxCustomPage::DropAllowed(HWND source, HWND target) const {
  // Reordering and removing add no entry to the bar, so neither needs the check for room.
  if (source == BarList()) return target == BarList() || target == AvailableList();
  // A full bar list takes nothing more: the layout record has no room for it.
  if (source == AvailableList()) return target == BarList() && Count(BarList()) < BarCapacity();
  return false;
}

void PhxCustomPage::BeginDrag(const NMLISTVIEW& nm) {
  POINT origin{0, 0};
  HIMAGELIST picture = ListView_CreateDragImage(nm.hdr.hwndFrom, nm.iItem, &origin);
  if (!picture) return;
  POINT p = nm.ptAction;
  ::ClientToScreen(nm.hdr.hwndFrom, &p);
  ImageList_BeginDrag(picture, 0, 8, 8);
  // Relative to the desktop window, the drag picture's position is in screen coordinates, which is
  // why DragMove can pass its point on unchanged.
  ImageList_DragEnter(::GetDesktopWindow(), p.x, p.y);
  // The list view leaves the drag picture to the caller to destroy. Holding it here also marks a
  // drag in progress: WindowProc and EndDrag test this member.
  dragPicture_.Reset(picture);
  dragItem_ = nm.iItem;
  dropIndex_ = -1;
  source_ = nm.hdr.hwndFrom;
  ::SetCapture(GetHandle());
}

void PhxCustomPage::StopScrollTimers() {
  for (UINT id = kScrollTimerFirst; id < kScrollTimerFirst + 4; ++id) ::KillTimer(GetHandle(), id);
}

// Tracks the picture and the window below the pointer, and starts scrolling when the pointer is
// just outside a list. Over a list itself the timers stop.
void PhxCustomPage::DragMove(POINT screen) {
  ImageList_DragMove(screen.x, screen.y);
  ImageList_DragShowNolock(FALSE);
  target_ = ::WindowFromPoint(screen);
  ImageList_DragShowNolock(TRUE);
  dropPoint_ = screen;
  if (target_) ::ScreenToClient(target_, &dropPoint_);
  ::SetCursor(::LoadCursorA(nullptr, DropAllowed(source_, target_) ? IDC_ARROW : IDC_NO));
  if (target_ == BarList() || target_ == AvailableList()) {
    StopScrollTimers();
    return;
  }
  const HWND lists[2] = {BarList(), AvailableList()};
  for (int i = 0; i < 2; ++i) {
    RECT r;
    ::GetClientRect(lists[i], &r);
    ::MapWindowPoints(lists[i], nullptr, (POINT*)&r, 2);
    if (screen.x < r.left || screen.x >= r.right) continue;
    // The strips are 11 pixels high and as wide as the list. With the list's top at 100 and its
    // bottom at 300, y from 89 to 99 scrolls up and 300 to 310 scrolls down. Timer ids run up,
    // down for the bar list, then up, down for the available list.
    if (screen.y >= r.top - 11 && screen.y < r.top) {
      ::SetTimer(GetHandle(), kScrollTimerFirst + 2 * i, 300, nullptr);
      return;
    }
    if (screen.y >= r.bottom && screen.y < r.bottom + 11) {
      ::SetTimer(GetHandle(), kScrollTimerFirst + 2 * i + 1, 300, nullptr);
      return;
    }
  }
  StopScrollTimers();
}

void PhxCustomPage::ScrollTimer(UINT id) {
  HWND list = id < kScrollTimerFirst + 2 ? BarList() : AvailableList();
  const int count = Count(list), page = ListView_GetCountPerPage(list), top = ListView_GetTopIndex(list);
  const bool up = (id - kScrollTimerFirst) % 2 == 0;
  // The timer ends itself when there is nothing more to scroll. With 20 rows, 8 to a page and row
  // 12 on top, 12 + 8 reaches 20 and scrolling down stops.
  if (page >= count || (up && top == 0) || (!up && top + page >= count)) {
    ::KillTimer(GetHandle(), id);
    return;
  }
  ::SendMessageA(list, WM_VSCROLL, up ? SB_LINEUP : SB_LINEDOWN, 0);
  ListView_RedrawItems(list, 0, count - 1);
}

// Can be called at any time, since it returns at once without a drag. The picture is freed last,
// after the image list functions have finished with it.
void PhxCustomPage::EndDrag() {
  if (!dragPicture_) return;
  if (::GetCapture() == GetHandle()) ::ReleaseCapture();
  ImageList_DragLeave(::GetDesktopWindow());
  ImageList_EndDrag();
  dragPicture_.Reset();
}

int PhxCustomPage::DropIndex(HWND list) const {
  LVHITTESTINFO hit{};
  hit.pt = dropPoint_;
  // Testing 10 pixels below the pointer makes a drop near the lower edge of a row go in after that
  // row.
  hit.pt.y += 10;
  int index = ListView_HitTest(list, &hit);
  // Below the last row the item is appended: with 5 rows and 12 to a page, min(5, 0 + 12) gives 5.
  if (index < 0) index = std::min(Count(list), ListView_GetTopIndex(list) + ListView_GetCountPerPage(list));
  // Keeps the separator first in the tool page's available list. In an empty list this gives 1,
  // which MoveItem cuts back to 0.
  if (list == AvailableList() && index == 0) index = 1;
  return index;
}

void PhxCustomPage::MoveItem(HWND from, int fromIndex, HWND to, int toIndex) {
  const int slot = SlotOf(from, fromIndex);
  if (slot < 0 || slot >= SlotCount()) return;
  const bool separator = toolBar_ && slot == 0;
  if (from == to) {
    AddItem(to, toIndex, slot);
    // The copy is inserted before the old row is deleted, so the old row may have shifted. Moving
    // 5 to 2 puts it at 6, and 6 is deleted; moving 2 to 5 leaves it at 2, and the copy ends at 4.
    ListView_DeleteItem(from, toIndex <= fromIndex ? fromIndex + 1 : fromIndex);
  } else if (to == AvailableList()) {
    // A separator dragged off the bar is just deleted, as the available list already has one.
    if (!separator) AddItem(to, std::min(toIndex, Count(to)), slot);
    ListView_DeleteItem(from, fromIndex);
  } else {
    AddItem(to, std::min(toIndex, Count(to)), slot);
    if (!separator) ListView_DeleteItem(from, fromIndex);  // the separator stays available
  }
  ListView_EnsureVisible(to, std::min(toIndex, Count(to) - 1), TRUE);
  ListView_RedrawItems(to, 0, Count(to) - 1);
  if (from != to) ::SetFocus(to);
}

// The drag ends before the lists change, so that the drag picture is gone when they redraw. The
// target is looked up again for the point where the button was released.
void PhxCustomPage::Drop(POINT screen) {
  StopScrollTimers();
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  EndDrag();
  target_ = ::WindowFromPoint(screen);
  dropPoint_ = screen;
  if (target_) ::ScreenToClient(target_, &dropPoint_);
  if (DropAllowed(source_, target_)) {
    dropIndex_ = DropIndex(target_);
    MoveItem(source_, dragItem_, target_, dropIndex_);
  }
  UpdateButtons();
}

LRESULT PhxCustomPage::EvNotify(UINT id, NMHDR& nm) {
  // Only drags that start in one of the two lists are taken. The cast holds because NMHDR is the
  // first member of the structure sent with LVN_BEGINDRAG.
  if (nm.code == LVN_BEGINDRAG && (nm.hwndFrom == BarList() || nm.hwndFrom == AvailableList())) {
    BeginDrag(reinterpret_cast<NMLISTVIEW&>(nm));
    return 0;
  }
  return RDialog::EvNotify(id, nm);
}

LRESULT PhxCustomPage::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      if (dragPicture_) {
        // While the mouse is captured the pointer may be left of or above the page, so the halves
        // are read as signed: 0xFFF6 is -10, not 65526.
        POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
        ::ClientToScreen(GetHandle(), &p);
        if (msg == WM_MOUSEMOVE) DragMove(p);
        else Drop(p);
        return 0;
      }
      break;
    case WM_TIMER:
      if (wp >= kScrollTimerFirst && wp < kScrollTimerFirst + 4) {
        ScrollTimer((UINT)wp);
        return 0;
      }
      break;
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED) {
        const int id = LOWORD(wp);
        if (id == Id(kAddAllOffset)) return AddAll(), 0;
        if (id == Id(kRemoveAllOffset)) return RemoveAll(), 0;
        if (id == Id(kResetOffset)) return ResetToDefault(), 0;
      }
      break;
  }
  return RDialog::WindowProc(msg, wp, lp);
}

// ---- PhxCustomSheet ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PhxCustomSheet, RDialog)
  EV_COMMAND(kCmdDialogHelp, CmHelp),
END_RESPONSE_TABLE;

// Page 0 is the command bar and page 1 the tool bar; a firstPage other than 1 opens page 0. The
// tabs, pages_, helpTopics_ and helpShown_ all share this index.
PhxCustomSheet::PhxCustomSheet(TWindow* parent, int firstPage)
    : TWindow(parent, nullptr), RDialog(parent, 19800), first_(firstPage == 1 ? 1 : 0) {
  pages_[0] = new PhxCustomPage(this, false);
  pages_[1] = new PhxCustomPage(this, true);
  helpTopics_[0] = HelpTopicForControl(20000);
  helpTopics_[1] = HelpTopicForControl(19900);
}

void PhxCustomSheet::CmHelp() {
  // A page with topic 0 has no help to show, and helpShown_ stays false so CleanupWindow closes
  // nothing for it.
  if (!helpTopics_[current_]) return;
  HelpContext(helpTopics_[current_], nullptr).ShowTopic(GetHandle());
  helpShown_[current_] = true;
}

// The help windows opened for the pages' topics close with the sheet.
void PhxCustomSheet::CleanupWindow() {
  for (int i = 0; i < 2; ++i) {
    if (helpShown_[i]) HelpContext(helpTopics_[i], nullptr).Quit(GetHandle());
    helpShown_[i] = false;
  }
  RDialog::CleanupWindow();
}

// Creates both pages in the area marked by control 19802, then fits the sheet to the larger page
// width and height. The size difference can be known only after both pages exist.
void PhxCustomSheet::SetupWindow() {
  RDialog::SetupWindow();
  HWND tab = ::GetDlgItem(GetHandle(), 19801);
  RECT place;
  ::GetWindowRect(::GetDlgItem(GetHandle(), 19802), &place);
  ::MapWindowPoints(nullptr, GetHandle(), (POINT*)&place, 2);
  int widest = 0, tallest = 0;
  for (int i = 0; i < 2; ++i) {
    PhxCustomPage* page = pages_[i];
    if (!page->GetHandle()) page->Create();
    const SIZE size = AddPageTab(tab, i, page->GetHandle(), place, nullptr);
    widest = std::max(widest, (int)size.cx);
    tallest = std::max(tallest, (int)size.cy);
    ShowPage(i, i == first_);
  }
  ::SendMessageA(tab, TCM_SETCURSEL, first_, 0);
  // For an area of 400 x 300 and pages needing 420 x 290, dx is 20 and dy is -10: the tab and
  // sheet become wider and lower, and the buttons move by the same amounts.
  const int dx = widest - (place.right - place.left), dy = tallest - (place.bottom - place.top);
  auto grow = [&](HWND w, bool move) {
    RECT r;
    ::GetWindowRect(w, &r);
    if (w != GetHandle()) ::MapWindowPoints(nullptr, GetHandle(), (POINT*)&r, 2);
    if (move) ::SetWindowPos(w, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    else ::SetWindowPos(w, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy, SWP_NOMOVE | SWP_NOZORDER);
  };
  grow(tab, false);
  grow(GetHandle(), false);
  for (int id : {IDOK, IDCANCEL, 9}) grow(::GetDlgItem(GetHandle(), id), true);
  MoveTo(0x40000000, 0x40000000);
}

// current_ changes only on showing, so a switch must hide the old page first and then show the new
// one, as EvNotify does.
void PhxCustomSheet::ShowPage(int index, bool show) {
  HWND page = pages_[index]->GetHandle();
  ::EnableWindow(page, show);
  ::ShowWindow(page, show ? SW_SHOW : SW_HIDE);
  if (show) current_ = index;
}

LRESULT PhxCustomSheet::EvNotify(UINT id, NMHDR& nm) {
  // Returning TRUE makes the tab control refuse the change, so a page that can't be left stays
  // selected.
  if (id == 19801 && nm.code == TCN_SELCHANGING) return pages_[current_]->CanLeave() ? FALSE : TRUE;
  if (id == 19801 && nm.code == TCN_SELCHANGE) {
    const int selected = (int)::SendMessageA(nm.hwndFrom, TCM_GETCURSEL, 0, 0);
    if (selected >= 0 && selected < 2 && selected != current_) {
      ShowPage(current_, false);
      ShowPage(selected, true);
      ::SetFocus(nm.hwndFrom);
    }
    return 0;
  }
  return RDialog::EvNotify(id, nm);
}

void PhxCustomSheet::CmOk() {
  // Asking the current page is enough, since the other one was either never shown or already asked
  // when its tab was left.
  if (!pages_[current_]->CanLeave()) return;
  // Both pages are applied, even one never opened: its lists were loaded when the sheet was set
  // up. If both changed, the rebuild handler runs twice.
  pages_[0]->ApplyPage();
  pages_[1]->ApplyPage();
  RDialog::CmOk();
}

// True means the sheet was closed with OK, even if no entry changed. Cancelling gives false, and
// so does an exception, which is shown to the user here and not passed on.
bool ShowCustomizeSheet(int firstPage) {
  TApplication* app = TApplication::Current();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  try {
    PhxCustomSheet sheet(main, firstPage);
    return sheet.Execute() == IDOK;
  } catch (...) {
    ShowCaughtException(main ? main->GetHandle() : nullptr);
  }
  return false;
}
