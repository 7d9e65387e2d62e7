// The common controls, the edit, the static and menus under the document face's names, on
// the class library's windows of the same kind: each adds only the calls its callers make
// by these names (positions, ranges, views, item states, texts), so a program written
// against the face and one written against the library drive the same control.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>

#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TEdit.h"
#include "platform/classlib/TListWindow.h"
#include "platform/classlib/TMenu.h"
#include "platform/classlib/TTreeWindow.h"

// A status bar of parts, with the size grip unless its style leaves it out.
class CStatusBarCtrl : public TControl {
 public:
  CStatusBarCtrl(TWindow* parent, int id, DWORD style = WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP,
                 TModule* module = nullptr);
  const char* GetClassName() override { return STATUSCLASSNAMEA; }
  // The parts' right edges (-1: to the end).
  bool SetParts(int count, const int* rightEdges) {
    return SendMessage(SB_SETPARTS, count, reinterpret_cast<LPARAM>(rightEdges)) != 0;
  }
  int GetParts(int count, int* rightEdges) const {
    return static_cast<int>(const_cast<CStatusBarCtrl*>(this)->SendMessage(SB_GETPARTS, count, reinterpret_cast<LPARAM>(rightEdges)));
  }
  bool SetText(const char* text, int part, int type = 0) {
    return SendMessage(SB_SETTEXTA, part | type, reinterpret_cast<LPARAM>(text)) != 0;
  }
  std::string GetText(int part) const;
  bool HasSizeGrip() const { return (GetStyle() & SBARS_SIZEGRIP) != 0; }
};

// A list view. Its view is one of LVS_ICON, LVS_SMALLICON, LVS_LIST and LVS_REPORT; a
// subclass that draws items itself overrides DrawItem (custom draw at the item stage).
class CListCtrl : public TListWindow {
 public:
  CListCtrl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  CListCtrl(TWindow* parent, int resourceId, TModule* module = nullptr);
  DWORD GetView() const { return GetStyle() & LVS_TYPEMASK; }
  // False for no such view; the items stay.
  bool SetView(DWORD view);
  UINT GetItemState(int item, UINT mask) const {
    return static_cast<UINT>(const_cast<CListCtrl*>(this)->SendMessage(LVM_GETITEMSTATE, item, mask));
  }
  bool SetItemState(int item, UINT state, UINT mask);
  int InsertItem(const LVITEMA& item) {
    return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  }
  using TListWindow::InsertItem;

 protected:
  // Draws an item; true when it was drawn here (the control then draws nothing of it).
  virtual bool DrawItem(HDC dc, int item) { (void)dc; (void)item; return false; }

 private:
  LRESULT EvCustomDraw(NMHDR& header);
  DECLARE_RESPONSE_TABLE(CListCtrl);
};

class CTreeCtrl : public TTreeWindow {
 public:
  CTreeCtrl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr)
      : TTreeWindow(parent, id, x, y, w, h, module) {}
  CTreeCtrl(TWindow* parent, int resourceId, TModule* module = nullptr)
      : TTreeWindow(parent, resourceId, module) {}
  HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST, LPARAM data = 0);
  std::string GetItemText(HTREEITEM item) const;
  LPARAM GetItemData(HTREEITEM item) const;
  HTREEITEM GetSelectedItem() const {
    return reinterpret_cast<HTREEITEM>(const_cast<CTreeCtrl*>(this)->SendMessage(TVM_GETNEXTITEM, TVGN_CARET));
  }
  bool SelectItem(HTREEITEM item) { return SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) != 0; }
  HTREEITEM GetChildItem(HTREEITEM item) const { return Next(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return Next(item, TVGN_NEXT); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return Next(item, TVGN_PARENT); }
  bool Expand(HTREEITEM item, UINT code = TVE_EXPAND) { return SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)) != 0; }

 private:
  HTREEITEM Next(HTREEITEM item, UINT code) const {
    return reinterpret_cast<HTREEITEM>(const_cast<CTreeCtrl*>(this)->SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  }
};

class CSliderCtrl : public TSlider {
 public:
  CSliderCtrl(TWindow* parent, int id, int x, int y, int w, int h, bool vertical = false, TModule* module = nullptr)
      : TSlider(parent, id, x, y, w, h, vertical, module) {}
  CSliderCtrl(TWindow* parent, int resourceId, TModule* module = nullptr)
      : TSlider(parent, resourceId, module) {}
  int GetPos() const { return GetPosition(); }
  void SetPos(int pos) { SetPosition(pos); }
  int GetRangeMin() const { return Min; }
  int GetRangeMax() const { return Max; }
};

class CSpinButtonCtrl : public TUpDown {
 public:
  CSpinButtonCtrl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr)
      : TUpDown(parent, id, x, y, w, h, nullptr, 0, 100, 0, module) {}
  CSpinButtonCtrl(TWindow* parent, int resourceId, TModule* module = nullptr)
      : TUpDown(parent, resourceId, nullptr, module) {}
  void SetRange32(int lower, int upper) { SetRange(lower, upper); }
  void GetRange32(int& lower, int& upper) const { GetRange(lower, upper); }
  int SetPos32(int pos) { return SetPos(pos); }
  int GetPos32() const { return GetPos(); }
  // The buddy window's handle, null for none.
  HWND GetBuddy() const { return reinterpret_cast<HWND>(const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETBUDDY)); }
  void SetBase(int base) { SendMessage(UDM_SETBASE, base); }
};

class CProgressCtrl : public TGauge {
 public:
  CProgressCtrl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr)
      : TGauge(parent, id, x, y, w, h, module) {}
  CProgressCtrl(TWindow* parent, int resourceId, TModule* module = nullptr)
      : TGauge(parent, resourceId, module) {}
  void SetRange32(int lower, int upper) { TGauge::SetRange(lower, upper); }
  int SetPos(int pos) {
    const int old = GetValue();
    SetValue(pos);
    return old;
  }
  int GetPos() const { return GetValue(); }
};

// An image list owned by the object, made empty, from a bitmap resource, or adopted.
class CImageList {
 public:
  CImageList() {}
  ~CImageList() { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  bool Create(int width, int height, UINT flags, int initial, int grow);
  bool Create(HINSTANCE instance, int bitmapId, int width, int grow, COLORREF mask);
  bool Attach(HIMAGELIST list);
  HIMAGELIST Detach();
  bool DeleteImageList();
  HIMAGELIST GetSafeHandle() const { return handle_; }
  operator HIMAGELIST() const { return GetSafeHandle(); }
  int GetImageCount() const { return list_ ? list_->GetImageCount() : 0; }
  int Add(HBITMAP image, COLORREF mask) { return list_ ? list_->Add(image, TColor(mask)) : -1; }
  int Add(HICON icon) { return list_ ? list_->AddIcon(icon) : -1; }
  bool Draw(HDC dc, int index, POINT at, UINT style) const { return list_ && list_->Draw(index, dc, at.x, at.y, style); }

 private:
  // The list is this object's; the library's image list only lends its calls.
  HIMAGELIST handle_ = nullptr;
  std::unique_ptr<TImageList> list_;
};

class CEdit : public TEdit {
 public:
  CEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit = 0,
        bool multiline = false, TModule* module = nullptr)
      : TEdit(parent, id, text, x, y, w, h, textLimit, multiline, module) {}
  CEdit(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr)
      : TEdit(parent, resourceId, textLimit, module) {}
  // The selection in bytes of the text, whatever the control counts in.
  void SetSel(int start, int end, bool noScroll = false) {
    SetSelection(start, end);
    if (!noScroll) SendMessage(EM_SCROLLCARET);
  }
  void GetSel(int& start, int& end) const { GetSelection(start, end); }
  void ReplaceSel(const char* text, bool canUndo = false) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
  bool GetModify() const { return const_cast<CEdit*>(this)->SendMessage(EM_GETMODIFY) != 0; }
  void SetModify(bool modified = true) { SendMessage(EM_SETMODIFY, modified); }
};

class CStatic : public TStatic {
 public:
  CStatic(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module = nullptr)
      : TStatic(parent, id, text, x, y, w, h, 0, module) {}
  CStatic(TWindow* parent, int resourceId, TModule* module = nullptr)
      : TStatic(parent, resourceId, 0, module) {}
  // The icon shown by an icon static (SS_ICON); the previous one.
  HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon))); }
  HICON GetIcon() const { return reinterpret_cast<HICON>(const_cast<CStatic*>(this)->SendMessage(STM_GETICON)); }
};

// A menu: loaded from the module, made empty (bar or pop-up), or adopted; owned unless
// detached.
class CMenu {
 public:
  CMenu() {}
  ~CMenu() { DestroyMenu(); }
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;
  bool LoadMenu(HINSTANCE instance, int id);
  bool CreateMenu();
  bool CreatePopupMenu();
  bool Attach(HMENU menu);
  HMENU Detach();
  bool DestroyMenu();
  HMENU GetSafeHmenu() const { return menu_ ? menu_->GetHandle() : nullptr; }
  operator HMENU() const { return GetSafeHmenu(); }
  int GetMenuItemCount() const { return menu_ ? menu_->GetMenuItemCount() : -1; }
  UINT GetMenuItemID(int position) const { return menu_ ? menu_->GetMenuItemID(position) : 0xFFFFFFFF; }
  std::string GetMenuString(UINT item, UINT flags) const { return menu_ ? menu_->GetMenuString(item, flags) : std::string(); }
  UINT GetMenuState(UINT item, UINT flags) const { return menu_ ? menu_->GetMenuState(item, flags) : 0xFFFFFFFF; }
  HMENU GetSubMenu(int position) const { return menu_ ? menu_->GetSubMenu(position) : nullptr; }
  bool AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr) { return menu_ && menu_->AppendMenu(flags, id, text); }
  UINT EnableMenuItem(UINT item, UINT flags) { return menu_ ? menu_->EnableMenuItem(item, flags) : 0xFFFFFFFF; }
  UINT CheckMenuItem(UINT item, UINT flags) { return menu_ ? menu_->CheckMenuItem(item, flags) : 0xFFFFFFFF; }
  bool DeleteMenu(UINT item, UINT flags) { return menu_ && menu_->DeleteMenu(item, flags); }
  // Shows a pop-up menu at a screen point; with TPM_RETURNCMD the chosen command (0 none).
  int TrackPopupMenu(UINT flags, int x, int y, HWND owner, const RECT* excluded = nullptr);

 private:
  TPopupMenu* menu_ = nullptr;
  void Take(HMENU menu, bool owned);
};
