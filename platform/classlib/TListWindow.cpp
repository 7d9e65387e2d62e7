/*
 * Turns calls with plain indexes and strings into list view messages. The item methods fill a
 * zeroed platform structure, send it, and give back an index, a flag or a value. An item is
 * addressed by its current index, which inserting, deleting and sorting can change. The data value
 * stored with it moves along with the item, and it is what FindItemData and SortItems work on.
 */
#include "platform/classlib/TListWindow.h"

#include <vector>

#include "platform/classlib/ClasslibPrivate.h"

TListWindow::TListWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, id, nullptr, x, y, w, h, module) {
  // The list view class must be registered before a window of it can be created.
  EnsureCommonControls(ICC_LISTVIEW_CLASSES);
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS;
}

TListWindow::TListWindow(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, resourceId, module) {
  EnsureCommonControls(ICC_LISTVIEW_CLASSES);
}

int TListWindow::InsertColumn(int index, const char* text, int width, int format) {
  LVCOLUMNA col = {};
  col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
  col.fmt = format;
  col.cx = width;
  col.pszText = const_cast<char*>(text);
  // Ties the column to the sub-item of the same number: column 2 shows what SetItemText sets for
  // sub-item 2, and column 0 the item's own text.
  col.iSubItem = index;
  return (int)SendMessage(LVM_INSERTCOLUMNA, index, (LPARAM)&col);
}

int TListWindow::InsertItem(const char* text, int index, LPARAM data, int image) {
  LVITEMA item = {};
  // Without LVIF_IMAGE the control ignores iImage, so -1 is not taken for an image number.
  item.mask = LVIF_TEXT | LVIF_PARAM | (image >= 0 ? LVIF_IMAGE : 0);
  // With three items, index -1 becomes 3, the place after the last.
  item.iItem = index < 0 ? GetItemCount() : index;
  item.pszText = const_cast<char*>(text);
  item.lParam = data;
  item.iImage = image;
  return (int)SendMessage(LVM_INSERTITEMA, 0, (LPARAM)&item);
}

bool TListWindow::SetItemText(int index, int subItem, const char* text) {
  LVITEMA item = {};
  item.iSubItem = subItem;
  item.pszText = const_cast<char*>(text);
  return SendMessage(LVM_SETITEMTEXTA, index, (LPARAM)&item) != 0;
}

std::string TListWindow::GetItemText(int index, int subItem) const {
  // The buffer sets the limit: longer text comes back cut to 1023 characters.
  std::vector<char> buf(1024, '\0');
  LVITEMA item = {};
  item.iSubItem = subItem;
  item.pszText = buf.data();
  item.cchTextMax = (int)buf.size();
  int n = (int)SendMessage(LVM_GETITEMTEXTA, index, (LPARAM)&item);
  return std::string(buf.data(), n > 0 ? n : 0);
}

LPARAM TListWindow::GetItemData(int index) const {
  // Zeroed first, so a bad index answers 0, the same as an item whose data is 0.
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  SendMessage(LVM_GETITEMA, 0, (LPARAM)&item);
  return item.lParam;
}

bool TListWindow::SetItemData(int index, LPARAM data) {
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  item.lParam = data;
  return SendMessage(LVM_SETITEMA, 0, (LPARAM)&item) != 0;
}

int TListWindow::FindItemData(LPARAM data) const {
  LVFINDINFOA fi = {};
  fi.flags = LVFI_PARAM;
  fi.lParam = data;
  return (int)SendMessage(LVM_FINDITEMA, (WPARAM)-1, (LPARAM)&fi);
}

bool TListWindow::SetSel(int index, bool select) {
  LVITEMA item = {};
  // The control changes just the state bits named in the mask and leaves the others as they are.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = select ? (LVIS_SELECTED | LVIS_FOCUSED) : 0;
  return SendMessage(LVM_SETITEMSTATE, index, (LPARAM)&item) != 0;
}

bool TListWindow::GetItemRect(int index, TRect& r, int code) const {
  // On the way in, left tells the control which part of the item to measure; the answer then
  // overwrites it.
  r.left = code;
  return SendMessage(LVM_GETITEMRECT, index, (LPARAM)&r) != 0;
}

int TListWindow::HitTest(const TPoint& p) const {
  LVHITTESTINFO hi = {};
  hi.pt = p;
  return (int)SendMessage(LVM_HITTEST, 0, (LPARAM)&hi);
}

bool TListWindow::SortItems(const TLwComparator& comparator, LPARAM extra) {
  // The context can live on the stack because the message returns only when the sort is finished.
  classlib_private::SortContext ctx = {&comparator, extra};
  return SendMessage(LVM_SORTITEMS, (WPARAM)&ctx, (LPARAM)classlib_private::CompareByComparator) != 0;
}
