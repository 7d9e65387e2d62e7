/*
 * Lets the user choose a tree icon from a fixed table that depends on the kind of object. Run
 * builds the dialog, hands it the kind and executes it; SetupWindow then fills the list from that
 * kind's table. Selection changes in the list drive the preview, and CmOk turns the selected row
 * back into an icon number for Run to return. Row numbers and table indexes are the same thing
 * throughout, so the rows must stay in table order.
 */
#include "phx/windows/TreeIconDialog.h"

#include <exception>

#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/windows/PhxTreeWin.h"
#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TListWindow.h"

namespace {

struct IconChoice {
  int32_t number;
  const char* name;
};

constexpr IconChoice kGroupIcons[] = {{9, "イエロー"}, {13, "スカイブルー"}, {17, "シルバー"}, {21, "パープル"},
                                      {27, "ピンク"},   {41, "鞄"},           {43, "鍋"}};
constexpr IconChoice kFolderAlbumIcons[] = {{1, "パープル"}, {3, "オレンジ"}, {29, "イエロー"},
                                            {37, "桜"},       {39, "手帳"},     {45, "球"}};
constexpr IconChoice kReferenceAlbumIcons[] = {{7, "ブルー"}, {31, "グリーン"}, {33, "スカイブルー"},
                                               {37, "桜"},     {39, "手帳"},     {45, "球"}};

// The counts are written by hand and must match the tables above: a larger one would let the
// callers read past the end. An unknown kind gives null with count 0, so loops over it do nothing.
const IconChoice* IconsOf(int32_t kind, int& count) {
  switch (kind) {
    case kIconsForGroup: count = 7; return kGroupIcons;
    case kIconsForFolderAlbum: count = 6; return kFolderAlbumIcons;
    case kIconsForReferenceAlbum: count = 6; return kReferenceAlbumIcons;
    default: count = 0; return nullptr;
  }
}

}  // namespace

CustomizeTreeIconDialog::CustomizeTreeIconDialog(TWindow* parent, int32_t iconNumber)
    : RDialog(parent, IDD_TREE_ICON), iconNumber_(iconNumber) {
  list_ = new TListWindow(this, IDC_TREE_ICON_LIST);
  images_ = MakeTreeIconList(2);
  first_ = new TStatic(this, IDC_TREE_ICON_FIRST);
  second_ = new TStatic(this, IDC_TREE_ICON_SECOND);
}

// The statics only show the icons: the owners release them.
CustomizeTreeIconDialog::~CustomizeTreeIconDialog() = default;

int CustomizeTreeIconDialog::IconCount(int32_t kind) {
  int count = 0;
  IconsOf(kind, count);
  return count;
}

int32_t CustomizeTreeIconDialog::IconOfIndex(int index) const {
  int count = 0;
  const IconChoice* icons = IconsOf(kind_, count);
  return icons && index >= 0 && index < count ? icons[index].number : -1;
}

// The answer depends on kind_: 37 is row 3 for both album kinds but -1 for a group.
int CustomizeTreeIconDialog::IndexOfIcon(int32_t iconNumber) const {
  int count = 0;
  const IconChoice* icons = IconsOf(kind_, count);
  for (int i = 0; i < count; ++i)
    if (icons[i].number == iconNumber) return i;
  return -1;
}

void CustomizeTreeIconDialog::SetupWindow() {
  RDialog::SetupWindow();
  HWND lv = list_->HWindow;
  ListView_SetExtendedListViewStyleEx(lv, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  RECT c;
  ::GetClientRect(lv, &c);
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = const_cast<char*>(" ");
  column.cx = c.right;
  ::SendMessageA(lv, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  ListView_SetColumnWidth(lv, 0, c.right);
  ListView_SetImageList(lv, static_cast<HIMAGELIST>(*images_), LVSIL_SMALL);
  FillList();
}

void CustomizeTreeIconDialog::FillList() {
  int count = 0;
  const IconChoice* icons = IconsOf(kind_, count);
  HWND lv = list_->HWindow;
  for (int i = 0; i < count; ++i) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = i;
    item.pszText = const_cast<char*>(icons[i].name);
    item.iImage = icons[i].number;
    ::SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  // A current icon missing from this kind's table leaves no row selected. Selecting a row raises
  // LVN_ITEMCHANGED, which fills the preview without a direct call.
  const int index = iconNumber_ != 0 ? IndexOfIcon(iconNumber_) : -1;
  if (index >= 0) ListView_SetItemState(lv, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CustomizeTreeIconDialog::ShowPreview(int32_t n) {
  TStatic* statics[2] = {first_, second_};
  // The pair is n and its right neighbour: 41 shows images 41 and 42. A negative n clears both
  // statics.
  for (int i = 0; i < 2; ++i) {
    HICON icon = n >= 0 ? ImageList_GetIcon(*images_, n + i, ILD_TRANSPARENT) : nullptr;
    ::SendMessageA(statics[i]->HWindow, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    // Stored after the static has switched to the new icon, so the handle being replaced is no
    // longer on display.
    shown_[i].Reset(icon);
  }
}

LRESULT CustomizeTreeIconDialog::EvNotify(UINT id, NMHDR& info) {
  if (id == IDC_TREE_ICON_LIST && info.code == LVN_ITEMCHANGED) {
    const NMLISTVIEW& lv = reinterpret_cast<const NMLISTVIEW&>(info);
    // The XOR keeps selection changes and drops mere focus moves: states 1 to 3 differ in
    // LVIS_SELECTED (2), states 0 to 1 do not.
    if ((lv.uNewState ^ lv.uOldState) & LVIS_SELECTED) ShowPreview(IconOfIndex(lv.iItem));
    return 0;
  }
  return RDialog::EvNotify(id, info);
}

void CustomizeTreeIconDialog::CmOk() {
  const int selected = ListView_GetNextItem(list_->HWindow, -1, LVNI_SELECTED);
  // With no selection the first row counts as chosen. A kind without a table has no first row
  // either, so -1 is stored.
  iconNumber_ = IconOfIndex(selected < 0 ? 0 : selected);
  CloseWindow(IDOK);
}

int32_t CustomizeTreeIconDialog::Run(TWindow* parent, int32_t kind, int32_t iconNumber) {
  // Declared outside the try block, so it is still held while a caught exception is shown.
  PhxMonitoringLock hold;
  try {
    CustomizeTreeIconDialog dialog(parent, iconNumber);
    // Must come before Execute, because SetupWindow reads kind_ to fill the list.
    dialog.SetKind(kind);
    if (dialog.Execute() == IDOK) return dialog.IconNumber();
  } catch (...) {
    ShowCaughtException();
  }
  return 0;
}
