// TListWindow: the platform's list view ("SysListView32") with columns, items and sub-
// item texts, item data, selection and sorting through a comparator object.
#pragma once
#include <string>

#include "platform/classlib/TCommCtrl.h"

using TLwComparator = TItemComparator;

class TListWindow : public TControl {
 public:
  TListWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TListWindow(TWindow* parent, int resourceId, TModule* module = nullptr);
  const char* GetClassName() override { return WC_LISTVIEWA; }

  int InsertColumn(int index, const char* text, int width, int format = LVCFMT_LEFT);
  int GetColumnWidth(int index) const { return (int)SendMessage(LVM_GETCOLUMNWIDTH, index); }
  bool SetColumnWidth(int index, int width) { return SendMessage(LVM_SETCOLUMNWIDTH, index, width) != 0; }

  // Inserts at index (-1: at the end); answers the new item's index.
  int InsertItem(const char* text, int index = -1, LPARAM data = 0, int image = -1);
  bool SetItemText(int index, int subItem, const char* text);
  std::string GetItemText(int index, int subItem = 0) const;
  bool DeleteItem(int index) { return SendMessage(LVM_DELETEITEM, index) != 0; }
  bool DeleteAllItems() { return SendMessage(LVM_DELETEALLITEMS) != 0; }
  int GetItemCount() const { return (int)SendMessage(LVM_GETITEMCOUNT); }
  LPARAM GetItemData(int index) const;
  bool SetItemData(int index, LPARAM data);
  int FindItemData(LPARAM data) const;
  int GetNextItem(int start, UINT flags) const { return (int)SendMessage(LVM_GETNEXTITEM, start, flags); }
  int GetSelIndex() const { return GetNextItem(-1, LVNI_SELECTED); }
  int GetSelCount() const { return (int)SendMessage(LVM_GETSELECTEDCOUNT); }
  bool SetSel(int index, bool select);
  bool EnsureVisible(int index, bool partialOk = false) {
    return SendMessage(LVM_ENSUREVISIBLE, index, partialOk) != 0;
  }
  bool GetItemRect(int index, TRect& r, int code = LVIR_BOUNDS) const;
  int HitTest(const TPoint& p) const;
  HIMAGELIST SetImageList(HIMAGELIST list, int which = LVSIL_SMALL) {
    return (HIMAGELIST)SendMessage(LVM_SETIMAGELIST, which, (LPARAM)list);
  }
  DWORD SetExtendedStyle(DWORD mask, DWORD style) {
    return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, mask, style);
  }
  // Sorts the items by the comparator (called with the items' data).
  bool SortItems(const TLwComparator& comparator, LPARAM extra = 0);
};
