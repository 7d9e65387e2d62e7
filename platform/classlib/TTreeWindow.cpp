/*
 * Wraps the tree view control's messages in two kinds of object: a node, which is just a window
 * and an item handle, and the window that hands nodes out. Node methods send their message
 * straight to the control, so nothing is cached and copies of a node are cheap. A null handle is
 * the common sign for "no such item" and ends the loops over siblings. Sorting passes a comparator
 * through the control's callback, one level per message, and the window's version adds the
 * recursion.
 */
#include "platform/classlib/TTreeWindow.h"

#include <vector>

#include "platform/classlib/ClasslibPrivate.h"


TTreeNode TTreeNode::Next(UINT code) const {
  // TVI_ROOT is a marker and not a real item, so it can't be the start of a query. Its first child
  // is asked for as TVGN_ROOT, which yields the first top-level item.
  HTREEITEM from = item_ == TVI_ROOT ? nullptr : item_;
  if (code == TVGN_CHILD && !from) code = TVGN_ROOT;
  return TTreeNode(tree_, (HTREEITEM)::SendMessageA(tree_, TVM_GETNEXTITEM, code, (LPARAM)from));
}

TTreeNode TTreeNode::AddChild(const char* text, LPARAM data, int image, int selectedImage) const {
  return InsertChild(text, TVI_LAST, data, image, selectedImage);
}

TTreeNode TTreeNode::InsertChild(const char* text, HTREEITEM after, LPARAM data, int image,
                                 int selectedImage) const {
  TVINSERTSTRUCTA is = {};
  is.hParent = item_;
  is.hInsertAfter = after;
  // An image index below 0, the default, leaves its mask bit off, so the control ignores that
  // field.
  is.item.mask = TVIF_TEXT | TVIF_PARAM | (image >= 0 ? TVIF_IMAGE : 0) |
                 (selectedImage >= 0 ? TVIF_SELECTEDIMAGE : 0);
  is.item.pszText = const_cast<char*>(text);
  is.item.lParam = data;
  is.item.iImage = image;
  is.item.iSelectedImage = selectedImage;
  return TTreeNode(tree_, (HTREEITEM)::SendMessageA(tree_, TVM_INSERTITEMA, 0, (LPARAM)&is));
}

std::string TTreeNode::GetText() const {
  // Holds up to 1023 bytes of text and the terminator; longer text is cut. The zero fill makes the
  // result empty if the message fails.
  std::vector<char> buf(1024, '\0');
  TVITEMA item = {};
  item.mask = TVIF_TEXT;
  item.hItem = item_;
  item.pszText = buf.data();
  item.cchTextMax = (int)buf.size();
  ::SendMessageA(tree_, TVM_GETITEMA, 0, (LPARAM)&item);
  return buf.data();
}

bool TTreeNode::SetText(const char* text) {
  TVITEMA item = {};
  item.mask = TVIF_TEXT;
  item.hItem = item_;
  item.pszText = const_cast<char*>(text);
  return ::SendMessageA(tree_, TVM_SETITEMA, 0, (LPARAM)&item) != 0;
}

LPARAM TTreeNode::GetItemData() const {
  TVITEMA item = {};
  item.mask = TVIF_PARAM;
  item.hItem = item_;
  ::SendMessageA(tree_, TVM_GETITEMA, 0, (LPARAM)&item);
  // The item was zeroed first, so a failed query gives 0, the same as a stored 0.
  return item.lParam;
}

bool TTreeNode::SetItemData(LPARAM data) {
  TVITEMA item = {};
  item.mask = TVIF_PARAM;
  item.hItem = item_;
  item.lParam = data;
  return ::SendMessageA(tree_, TVM_SETITEMA, 0, (LPARAM)&item) != 0;
}

bool TTreeNode::Delete() {
  bool ok = ::SendMessageA(tree_, TVM_DELETEITEM, 0, (LPARAM)item_) != 0;
  // Only this node becomes invalid; other copies of it still hold the deleted item's handle.
  if (ok) item_ = nullptr;
  return ok;
}

bool TTreeNode::IsExpanded() const {
  // The returned state may carry other bits as well, hence the second mask.
  return (::SendMessageA(tree_, TVM_GETITEMSTATE, (WPARAM)item_, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

bool TTreeNode::SelectItem(UINT flag) const {
  return ::SendMessageA(tree_, TVM_SELECTITEM, flag, (LPARAM)item_) != 0;
}

bool TTreeNode::EnsureVisible() const {
  return ::SendMessageA(tree_, TVM_ENSUREVISIBLE, 0, (LPARAM)item_) != 0;
}

bool TTreeNode::SortChildren(const TTwComparator& comparator, LPARAM extra) const {
  // The context can live on the stack because SendMessageA returns only after the sort is over.
  // The callback gets the data of two items along with this pointer.
  classlib_private::SortContext ctx = {&comparator, extra};
  TVSORTCB sort = {item_, classlib_private::CompareByComparator, (LPARAM)&ctx};
  return ::SendMessageA(tree_, TVM_SORTCHILDRENCB, 0, (LPARAM)&sort) != 0;
}

int TTreeNode::ChildCount() const {
  int n = 0;
  // Walks the direct children one message at a time, so the cost grows with their number;
  // grandchildren aren't counted.
  for (TTreeNode c = GetChild(); c.IsValid(); c = c.GetNextSibling()) ++n;
  return n;
}

// Wine's tree view takes the system keys (Alt with a key, F10) as its own key notification
// and never hands them on, so Alt+F4 and the menu keys were lost while a tree had the focus.
// They go to the default handling, as a tree view on Windows passes them.
DEFINE_RESPONSE_TABLE1(TTreeWindow, TControl)
  EV_MESSAGE(WM_SYSKEYDOWN, EvSysKeyDownMsg),
END_RESPONSE_TABLE;

LRESULT TTreeWindow::EvSysKeyDownMsg(WPARAM wp, LPARAM lp) { return ::DefWindowProcA(HWindow, WM_SYSKEYDOWN, wp, lp); }

TTreeWindow::TTreeWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, id, nullptr, x, y, w, h, module) {
  EnsureCommonControls(ICC_TREEVIEW_CLASSES);
  // The style is set after the base constructors, replacing what they chose, and takes effect when
  // the window is created. The resource constructor sets none, as its control already exists with
  // the style of the template.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS |
               TVS_LINESATROOT | TVS_SHOWSELALWAYS;
}

TTreeWindow::TTreeWindow(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, resourceId, module) {
  EnsureCommonControls(ICC_TREEVIEW_CLASSES);
}

TTreeNode TTreeWindow::GetSelection() const {
  return TTreeNode(HWindow, (HTREEITEM)SendMessage(TVM_GETNEXTITEM, TVGN_CARET, 0));
}

TTreeNode TTreeWindow::HitTest(const TPoint& p, UINT* flags) const {
  TVHITTESTINFO hi = {};
  // The point is in client coordinates of the tree window.
  hi.pt = p;
  HTREEITEM item = (HTREEITEM)SendMessage(TVM_HITTEST, 0, (LPARAM)&hi);
  if (flags) *flags = hi.flags;
  return TTreeNode(HWindow, item);
}

bool TTreeWindow::SortChildren(const TTwComparator& comparator, HTREEITEM parent, bool recurse,
                               LPARAM extra) {
  TTreeNode node(HWindow, parent);
  bool ok = node.SortChildren(comparator, extra);
  // Goes down only into children that have children themselves. The recursive call stands before
  // "&& ok", so one failed level doesn't keep the others from being sorted.
  if (recurse)
    for (TTreeNode c = node.GetChild(); c.IsValid(); c = c.GetNextSibling())
      if (c.GetChild().IsValid()) ok = SortChildren(comparator, c, true, extra) && ok;
  return ok;
}
