/*
 * Shows one filter group at a time in an owner-drawn list, with group buttons and a fader button
 * above it. Each row's item data carries a filter index and flags; Fill makes the rows disabled,
 * and RefreshEnabling must follow to set which can run. A click goes through ItemChosen to the
 * frame's filter command, and SelectEntry brings the list to a filter run from elsewhere. The
 * current group and scroll positions live in the driver and the mark in globals here, so they
 * outlast the window. Plug-in scans swap the rows for a loading line and back.
 */
#include "rtx/filters/effects/FilterToolWin.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "rtx/controls/ToolImages.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/filters/effects/FilterDriver.h"
#include "rtx/toolwindows/FlatToolBar.h"

namespace {

// A row's item data holds the filter index in the low 28 bits, bit 30 for a category heading and
// bit 31 for a filter that can run now. A heading above plug-in 58 holds 58 with bit 30 set, so
// its category is found through that filter.
constexpr LPARAM kHeader = 1 << 30;
constexpr LPARAM kEnabled = (LPARAM)0x80000000u;
constexpr LPARAM kIndexBits = 0x0FFFFFFF;
constexpr int kItemHeight = 16, kIndent = 12;
constexpr int kMarkImage = 6;  // of the sliders' marks

// The group buttons and the fader button: picture, command, tip.
constexpr ToolBoxItem kGroupButtons[kFilterGroups] = {
    {5150, 1190, 6865}, {5151, 1191, 6866}, {5152, 1192, 6867}, {5153, 1193, 6868}, {5154, 1194, 6869}};
constexpr ToolBoxItem kFaderButton[1] = {{5155, 10055, 6870}};

// Set by the constructor and cleared by the destructor, so it can name a palette that has no
// window yet; the entries below check the handle where they need one.
FilterToolWin* gPalette = nullptr;
// The palette's mark, program-wide: the entry last run from it or named by a filter command.
int32_t gMarkGroup = -1, gMarkIndex = -1;

int32_t IndexOf(LPARAM data) { return (int32_t)(data & kIndexBits); }

// FilterIsBuilt comes last because it makes and deletes a filter object; the cheaper tests rule
// out most needless constructions.
bool EntryRunnable(int32_t index) {
  FilterEntry entry{};
  return CanRunFilter() && GetFilterEntry(index, &entry) && FilterSupportsPicture(entry) && FilterIsBuilt(index);
}

}  // namespace

// ---- FilterListBox ----

FilterListBox::FilterListBox(FilterToolWin* owner, int id)
    : TWindow(owner, nullptr), TListBox(owner, id, 0, 0, 10, 10), owner_(owner) {
  // Replaces the whole style, which leaves sorting out, so rows keep the order in which they are
  // added. LBS_NOTIFY is needed for the selection message that starts a filter.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
}

void FilterListBox::SetupWindow() {
  TListBox::SetupWindow();
  // The item height asked while the list was being made may not have reached this object.
  SendMessage(LB_SETITEMHEIGHT, 0, kItemHeight);
}

void FilterListBox::MeasureItem(MEASUREITEMSTRUCT& mis) { mis.itemHeight = kItemHeight; }

// Rebuilds the rows with the enabled bit clear and ends the loading state. Callers set the scroll
// position afterwards, as clearing the list loses it.
void FilterListBox::Fill(int32_t group) {
  SendMessage(WM_SETREDRAW, FALSE);
  ClearList();
  loading_ = false;
  const char* category = nullptr;
  for (int32_t i = 0; i < FilterCount(); ++i) {
    FilterEntry entry{};
    if (!GetFilterEntry(i, &entry) || entry.group != group) continue;
    // A heading is added when the category differs from the last one seen, so plug-ins of one
    // category share a heading just when they are adjacent in the list. A plug-in without a
    // category gets none.
    if (group == 4 && entry.category && (!category || std::strcmp(category, entry.category) != 0)) {
      category = entry.category;
      SetItemData(AddString(""), (LPARAM)i | kHeader);
    }
    SetItemData(AddString(""), (LPARAM)i);
  }
  group_ = group;
  SendMessage(WM_SETREDRAW, TRUE);
}

// Leaves the group number alone, so a caller that switches to the plug-ins calls Fill(4) first.
// The one row's data 0 would read as filter 0; the loading flag keeps drawing and clicking from
// taking it so.
void FilterListBox::ShowLoading() {
  ClearList();
  SetItemData(AddString(""), 0);
  loading_ = true;
  Invalidate(true);
}

// Without an active document the rows keep their bits. When no filter can run at all, the bit is
// cleared without asking about single entries.
void FilterListBox::RefreshEnabling() {
  if (!ActiveImageDocument()) return;
  const bool can = CanRunFilter();
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    LPARAM data = GetItemData(i);
    // Headings and the loading row skip the entry test and so never gain the enabled bit; without
    // that, a heading would be enabled by the filter whose index it carries.
    if (!can) data &= ~kEnabled;
    else if (!loading_ && !(data & kHeader) && IndexOf(data) < FilterCount())
      data = EntryRunnable(IndexOf(data)) ? (data | kEnabled) : (data & ~kEnabled);
    SetItemData(i, data);
  }
  Invalidate(true);
}

void FilterListBox::DrawItem(DRAWITEMSTRUCT& item) {
  // Windows sends item -1 for an empty list, where there is no row to draw.
  if (item.itemID == (UINT)-1) return;
  const LPARAM data = (LPARAM)item.itemData;
  const int32_t index = IndexOf(data);
  FilterEntry entry{};
  const bool known = !loading_ && GetFilterEntry(index, &entry);
  const bool header = (data & kHeader) != 0;
  const bool enabled = !loading_ && (data & kEnabled) != 0;
  // A disabled row or heading is not highlighted even when the list box has it selected.
  const bool selected = enabled && (item.itemState & ODS_SELECTED);
  ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  ::SetBkMode(item.hDC, TRANSPARENT);
  ::SetTextColor(item.hDC, ::GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT r = item.rcItem;
  if (!header) r.left += kIndent;
  // The order matters: while loading, the index means nothing, and an index no longer in the list
  // must not reach the entry's null name.
  const char* text = loading_ ? kPluginLoadingText
                     : !known ? ""
                     : header ? (entry.category ? entry.category : "")
                              : entry.name;
  ::DrawTextA(item.hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // Both group and index must match. The mark sits in the 12 pixels by which filter names are
  // indented.
  if (!loading_ && !header && gMarkGroup == group_ && gMarkIndex == index)
    if (HIMAGELIST marks = ToolImageList(kSliderMarks))
      ::ImageList_Draw(marks, kMarkImage, item.hDC, item.rcItem.left, item.rcItem.top + 3, ILD_TRANSPARENT);
}

// ---- FilterToolWin ----

DEFINE_RESPONSE_TABLE1(FilterToolWin, ToolWin)
  EV_MESSAGE(WM_SIZE, EvSize),
  EV_MESSAGE(WM_GETMINMAXINFO, EvGetMinMaxInfo),
END_RESPONSE_TABLE;

// Sets the open bit at once, before there is a window. The stored height is raised to the minimum,
// so a small or zero setting still gives a usable palette.
FilterToolWin::FilterToolWin() : ToolWin("効果", true, kFilterPaletteSlot, kFilterPaletteSlot) {
  gPalette = this;
  PanelFlags.Set(PanelFlags.Get() | kUiFilterOpen);
  Attr.Style |= WS_THICKFRAME;
  Attr.W = kFilterPaletteWidth;
  Attr.H = std::max<int>(MinimumHeight(), FilterPaletteHeight.Get());
  groups_ = new RFlatICToolBox(this, kGroupButtons, kFilterGroups, 1, true);
  fader_ = new RFlatICToolBox(this, kFaderButton, 1, 1, true, TButtonGadget::Command);
  list_ = new FilterListBox(this, kFilterPaletteList);
}

FilterToolWin::~FilterToolWin() {
  // Compared first, so that deleting one palette cannot clear the pointer to another.
  if (gPalette == this) gPalette = nullptr;
}

int FilterToolWin::MinimumHeight() const { return ToolCaptionHeight() + 184; }

void FilterToolWin::SetupWindow() {
  ToolWin::SetupWindow();
  // A remembered group outside 0 to 4 is brought to the nearest end, as 7 becomes 4.
  const int32_t group = std::clamp<int32_t>(CurrentFilterGroup(), 0, kFilterGroups - 1);
  if (group == 4 && PluginScanRunning()) {
    // Fill records group 4 as the shown one, which ShowLoading does not do and the scan messages
    // depend on.
    list_->Fill(4);
    list_->ShowLoading();
  } else {
    list_->Fill(group);
    list_->SetTopIndex(std::max<int>(0, FilterGroupPosition(group)));
    list_->RefreshEnabling();
  }
  SetCurrentFilterGroup(group);
  Layout();
}

// May be called by a size message before the children have windows, hence the handle checks. With
// a client area of 120 x 200 and bars 24 high, the list goes to (1, 25) with 118 x 174, leaving a
// border of one pixel.
void FilterToolWin::Layout() {
  if (!HWindow) return;
  RECT c{};
  ::GetClientRect(HWindow, &c);
  int barHeight = 0;
  for (RFlatICToolBox* bar : {groups_, fader_}) {
    if (!bar || !bar->GetHandle()) continue;
    TSize size;
    bar->GetDesiredSize(size);
    // The fader at the right end of the client area, the groups from the left.
    const int x = bar == fader_ ? c.right - size.cx : 0;
    ::SetWindowPos(bar->GetHandle(), nullptr, x, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    barHeight = std::max<int>(barHeight, size.cy);
  }
  if (list_ && list_->GetHandle())
    ::SetWindowPos(list_->GetHandle(), nullptr, 1, barHeight + 1, std::max<int>(0, c.right - 2),
                   std::max<int>(0, c.bottom - barHeight - 2), SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT FilterToolWin::EvSize(WPARAM, LPARAM) {
  // The base class handles the new size first, so Layout works on the settled client area.
  const LRESULT result = DefaultProcessing();
  Layout();
  return result;
}

LRESULT FilterToolWin::EvGetMinMaxInfo(WPARAM, LPARAM lp) {
  // Only the height can change, and not below the minimum.
  auto* info = reinterpret_cast<MINMAXINFO*>(lp);
  // Equal smallest and largest widths stop the thick frame from changing the width.
  info->ptMinTrackSize.x = info->ptMaxTrackSize.x = kFilterPaletteWidth;
  info->ptMinTrackSize.y = MinimumHeight();
  return 0;
}

int32_t FilterToolWin::ShownGroup() const { return list_ ? list_->Group() : -1; }

// An invalid group or the one already shown changes nothing, so pressing the current button keeps
// the scroll position.
void FilterToolWin::ShowGroup(int32_t group) {
  if (group < 0 || group >= kFilterGroups || group == ShownGroup()) return;
  // Has to come before Fill, which empties the list and with it the top index.
  if (ShownGroup() >= 0) SetFilterGroupPosition(ShownGroup(), list_->GetTopIndex());
  if (group == 4 && PluginScanRunning()) {
    list_->Fill(4);
    list_->ShowLoading();
  } else {
    list_->Fill(group);
    list_->RefreshEnabling();
    list_->SetTopIndex(std::max<int>(0, FilterGroupPosition(group)));
    list_->Invalidate(true);
  }
  SetCurrentFilterGroup(group);
}

// Acts on rows that can run and ignores headings, disabled rows and the loading line.
void FilterToolWin::ItemChosen() {
  const int sel = list_->GetSelIndex();
  if (sel < 0) return;
  const LPARAM data = list_->GetItemData(sel);
  const int32_t index = IndexOf(data);
  if (list_->Loading() || !(data & kEnabled) || (data & kHeader) || index >= FilterCount()) return;
  // Clearing the selection lets a second click on the same row count as a change and run the
  // filter again.
  list_->SetSelIndex(-1);
  gMarkGroup = ShownGroup();
  gMarkIndex = index;
  list_->Invalidate(true);
  // Stored before the command is sent, since SendFilterCommand returns after the filter has run.
  SetFilterGroupPosition(ShownGroup(), list_->GetTopIndex());
  // The filter runs as the menu's do, through the frame's message once the view has painted.
  const int32_t command = FilterCommandOfIndex(index);
  if (command >= CM_RTX_FIRST_FILTER && command <= CM_RTX_LAST_FILTER)
    SendFilterCommand(command, FilterCommandSource::kPalette);
}

// Without a window or for an unknown index, the mark and the shown group stay as they are.
void FilterToolWin::SelectEntry(int32_t index) {
  FilterEntry entry{};
  if (!HWindow || !GetFilterEntry(index, &entry)) return;
  // The old group's position is saved just on a change of group; the new one's is then read back
  // after Fill.
  if (ShownGroup() >= 0 && ShownGroup() != entry.group)
    SetFilterGroupPosition(ShownGroup(), list_->GetTopIndex());
  list_->Fill(entry.group);
  SetCurrentFilterGroup(entry.group);
  list_->SetTopIndex(std::max<int>(0, FilterGroupPosition(entry.group)));
  list_->RefreshEnabling();
  gMarkGroup = entry.group;
  gMarkIndex = index;
  list_->Invalidate(true);
}

// Plug-in indexes may name other filters after a scan, so a mark in group 4 is dropped and its
// position goes back to the top. Nothing happens while another group is shown.
void FilterToolWin::ScanRestarted() {
  if (ShownGroup() != 4) return;
  if (gMarkGroup == 4) gMarkGroup = gMarkIndex = -1;
  list_->ShowLoading();
  SetFilterGroupPosition(4, 0);
  SetCurrentFilterGroup(4);
}

void FilterToolWin::ScanFinished() {
  if (ShownGroup() != 4) return;
  // Fill ends the loading state, which RefreshEnabling would otherwise respect by skipping the
  // rows.
  list_->Fill(4);
  list_->RefreshEnabling();
  list_->SetTopIndex(0);
  list_->Invalidate(true);
}

void FilterToolWin::OnToolChanged() {
  if (list_ && list_->GetHandle()) list_->RefreshEnabling();
}

bool FilterToolWin::IdleAction(long idleCount) {
  const bool more = ToolWin::IdleAction(idleCount);
  // The enabling follows the active picture: another picture, another kind, a floating
  // selection made or put down.
  VDefData* document = ActiveImageDocument();
  const vdatadef* picture = document ? document->Picture() : nullptr;
  // Packs what the enabling depends on into one number: bit 0 for whether a filter can run, the
  // depth shifted by one, and one picture flag. A 24-bit picture that can be filtered gives 1 | 48
  // = 49, plus the flag if set. The value -2 for no picture cannot equal a packed one.
  const int32_t state = picture ? (CanRunFilter() ? 1 : 0) | ((int32_t)picture->bits << 1) | (int32_t)(picture->flags & 0x100000)
                                : -2;
  // The pointer is compared as well, because two pictures can have the same state. Idle calls
  // without a change do no work on the list.
  if ((picture != drawnFor_ || state != drawnState_) && list_ && list_->GetHandle()) {
    drawnFor_ = picture;
    drawnState_ = state;
    list_->RefreshEnabling();
  }
  return more;
}

LRESULT FilterToolWin::EvCommand(UINT id, HWND control, UINT notifyCode) {
  // A non-null control means a child's notification; the group buttons arrive with a null one. The
  // list's other notifications are taken here too and go no further.
  if (control && id == kFilterPaletteList) {
    if (notifyCode == LBN_SELCHANGE) ItemChosen();
    return 0;
  }
  if (!control && id >= (UINT)kFilterGroupButton && id < (UINT)(kFilterGroupButton + kFilterGroups)) {
    ShowGroup((int32_t)id - kFilterGroupButton);
    return 0;
  }
  return ToolWin::EvCommand(id, control, notifyCode);
}

void FilterToolWin::EvCommandEnable(TCommandEnabler& ce) {
  const int id = (int)ce.GetId();
  if (id >= kFilterGroupButton && id < kFilterGroupButton + kFilterGroups) {
    // The shown group's button stays pressed.
    ce.Enable(true);
    ce.SetCheck(id - kFilterGroupButton == ShownGroup() ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
    ce.SetHandled();
    return;
  }
  ToolWin::EvCommandEnable(ce);
}

// Saves the window height and the scroll position, so it must run while the window still exists.
void FilterToolWin::StoreHeight() {
  if (!HWindow) return;
  RECT r{};
  ::GetWindowRect(HWindow, &r);
  FilterPaletteHeight.Set((int16_t)(r.bottom - r.top));
  if (ShownGroup() >= 0 && list_ && list_->GetHandle()) SetFilterGroupPosition(ShownGroup(), list_->GetTopIndex());
}

// Closing by the user clears the open bit; RestoreSavedPosition below stores the same values and
// leaves the bit to its caller.
void FilterToolWin::OnUserClose() {
  StoreHeight();
  PanelFlags.Set(PanelFlags.Get() & ~kUiFilterOpen);
}

void FilterToolWin::RestoreSavedPosition() {
  StoreHeight();
  ToolWin::RestoreSavedPosition();
}

// ---- the program's entries ----

FilterToolWin* TheFilterToolWin() { return gPalette; }

// Does nothing if a palette exists or its slot is taken. Without an owner window the object is
// made but gets no window.
void ShowFilterToolWin() {
  if (gPalette || ToolWindowAt(kFilterPaletteSlot)) return;
  auto* palette = new FilterToolWin;
  if (ToolWindowOwner() && ToolWindowOwner()->GetHandle()) palette->Create();
}

void CloseFilterToolWinKeepingBit() {
  FilterToolWin* palette = gPalette;
  if (!palette) return;
  // Read before closing and written back at the end, so the open bit survives whatever the steps
  // between do to the flags.
  const uint32_t flags = PanelFlags.Get();
  // Comes before Destroy, because the height is read from the live window. The delete then clears
  // the global pointer.
  palette->RestoreSavedPosition();
  palette->Destroy();
  delete palette;
  PanelFlags.Set(flags);
}

// The bit is cleared after the inner close, which would put it back, and also when no palette was
// there.
void CloseFilterToolWin() {
  CloseFilterToolWinKeepingBit();
  PanelFlags.Set(PanelFlags.Get() & ~kUiFilterOpen);
}

void ToggleFilterToolWin() {
  // Goes by the stored bit, not by whether a palette object exists.
  if (PanelFlags.Get() & kUiFilterOpen) CloseFilterToolWin();
  else ShowFilterToolWin();
}

void RefreshFilterToolWin() {
  if (gPalette && gPalette->GetHandle()) gPalette->ScanRestarted();
}

void RefreshFilterToolWinAfterScan() {
  if (gPalette && gPalette->GetHandle()) gPalette->ScanFinished();
}

// Drawn by DrawItem directly, as the rows themselves are added with empty strings.
const char kPluginLoadingText[] = "ﾌｨﾙﾀを読み込み中...";
