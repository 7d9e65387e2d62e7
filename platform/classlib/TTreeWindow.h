// TTreeWindow: the platform's tree view ("SysTreeView32"). TTreeNode names one item of a
// tree window (a value: the window and the item handle) and adds, finds, changes and
// sorts its children; sorting goes through a comparator object on the items' data.
#pragma once
#include <string>

#include "platform/classlib/TCommCtrl.h"

using TTwComparator = TItemComparator;

class TTreeNode {
 public:
  TTreeNode(HWND tree, HTREEITEM item) : tree_(tree), item_(item) {}
  operator HTREEITEM() const { return item_; }
  bool IsValid() const { return item_ != nullptr; }

  // A new child after the last one (or first, or sorted); an invalid node on failure.
  TTreeNode AddChild(const char* text, LPARAM data = 0, int image = -1, int selectedImage = -1) const;
  TTreeNode InsertChild(const char* text, HTREEITEM after, LPARAM data = 0, int image = -1,
                        int selectedImage = -1) const;
  TTreeNode GetParent() const { return Next(TVGN_PARENT); }
  TTreeNode GetChild() const { return Next(TVGN_CHILD); }
  TTreeNode GetNextSibling() const { return Next(TVGN_NEXT); }
  std::string GetText() const;
  bool SetText(const char* text);
  LPARAM GetItemData() const;
  bool SetItemData(LPARAM data);
  bool Delete();
  bool IsExpanded() const;
  bool SelectItem(UINT flag = TVGN_CARET) const;
  bool EnsureVisible() const;
  bool SortChildren(const TTwComparator& comparator, LPARAM extra = 0) const;
  int ChildCount() const;

 private:
  TTreeNode Next(UINT code) const;
  HWND tree_;
  HTREEITEM item_;
};

class TTreeWindow : public TControl {
 public:
  TTreeWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TTreeWindow(TWindow* parent, int resourceId, TModule* module = nullptr);
  const char* GetClassName() override { return WC_TREEVIEWA; }
  // The invisible root: its children are the top-level items.
  TTreeNode GetRoot() const { return TTreeNode(HWindow, TVI_ROOT); }
  TTreeNode GetSelection() const;
  TTreeNode HitTest(const TPoint& p, UINT* flags = nullptr) const;
  TTreeNode NodeOf(HTREEITEM item) const { return TTreeNode(HWindow, item); }
  int GetCount() const { return (int)SendMessage(TVM_GETCOUNT); }
  bool DeleteAllItems() { return SendMessage(TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT) != 0; }
  HIMAGELIST SetImageList(HIMAGELIST list, int which = TVSIL_NORMAL) {
    return (HIMAGELIST)SendMessage(TVM_SETIMAGELIST, which, (LPARAM)list);
  }
  // Sorts the children of parent (the top level for the root) and, with recurse, below.
  bool SortChildren(const TTwComparator& comparator, HTREEITEM parent = TVI_ROOT,
                    bool recurse = false, LPARAM extra = 0);

 protected:
  LRESULT EvSysKeyDownMsg(WPARAM wp, LPARAM lp);
  DECLARE_RESPONSE_TABLE(TTreeWindow);
};
