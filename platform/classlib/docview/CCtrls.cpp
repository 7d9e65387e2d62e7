/*
 * Carries out the control calls as window messages and manages the handles behind image lists and
 * menus. The status bar, list and tree methods pack their arguments into the structures the common
 * controls expect and unpack the answers. CImageList and CMenu each keep at most one handle with a
 * library wrapper around it. Their Attach takes a handle over and their Detach gives it back to
 * the caller, who must then destroy it.
 */
#include "platform/classlib/docview/CCtrls.h"

#include <vector>

CStatusBarCtrl::CStatusBarCtrl(TWindow* parent, int id, DWORD style, TModule* module)
    : TControl(parent, id, nullptr, 0, 0, 0, 0, module) {
  Attr.Style = style | WS_CHILD;
  // Registers the status bar's window class, which has to exist before the window is created.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
}

std::string CStatusBarCtrl::GetText(int part) const {
  auto* self = const_cast<CStatusBarCtrl*>(this);
  // The low word is the length and the high word the drawing type. The length leaves out the
  // terminator, so a text of 5 bytes needs a buffer of 6.
  const int length = LOWORD(self->SendMessage(SB_GETTEXTLENGTHA, part));
  std::vector<char> text(static_cast<size_t>(length) + 1, 0);
  self->SendMessage(SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text.data()));
  return std::string(text.data());
}

// ---- list ---------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(CListCtrl, TListWindow)
  EV_NOTIFY_REFLECT(NM_CUSTOMDRAW, EvCustomDraw),
END_RESPONSE_TABLE;

CListCtrl::CListCtrl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TListWindow(parent, id, x, y, w, h, module) {}

CListCtrl::CListCtrl(TWindow* parent, int resourceId, TModule* module) : TListWindow(parent, resourceId, module) {}

bool CListCtrl::SetView(DWORD view) {
  if (view != LVS_ICON && view != LVS_SMALLICON && view != LVS_LIST && view != LVS_REPORT) return false;
  // The views share a two-bit field, so the old value must be cleared first: going from LVS_LIST
  // (3) to LVS_REPORT (1) by setting bits alone would stay at 3.
  ModifyStyle(LVS_TYPEMASK, view);
  return true;
}

// Only the bits in `mask` change; a state bit outside it is ignored. An item of -1 applies the
// change to all items.
bool CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  LVITEMA lv = {};
  lv.state = state;
  lv.stateMask = mask;
  return SendMessage(LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&lv)) != 0;
}

// The control asks about single items only if the answer to the prepaint stage requests it;
// without that first answer DrawItem would not be reached. An item DrawItem declines gets the
// default drawing.
LRESULT CListCtrl::EvCustomDraw(NMHDR& header) {
  auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(header);
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && DrawItem(draw.nmcd.hdc, static_cast<int>(draw.nmcd.dwItemSpec)))
    return CDRF_SKIPDEFAULT;
  return CDRF_DODEFAULT;
}

// ---- tree ---------------------------------------------------------------------------------

HTREEITEM CTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after, LPARAM data) {
  TVINSERTSTRUCTA insert = {};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<char*>(text ? text : "");
  insert.item.lParam = data;
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

std::string CTreeCtrl::GetItemText(HTREEITEM item) const {
  char text[1024] = {};
  TVITEMA tv = {};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  // The size includes the terminator, so at most 1023 bytes of text come back.
  tv.cchTextMax = sizeof text;
  if (!const_cast<CTreeCtrl*>(this)->SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv))) return std::string();
  return std::string(text);
}

// Answers 0 when the query fails, which looks the same as an item whose stored data is 0.
LPARAM CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMA tv = {};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  if (!const_cast<CTreeCtrl*>(this)->SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv))) return 0;
  return tv.lParam;
}

// ---- image list ---------------------------------------------------------------------------

bool CImageList::Create(int width, int height, UINT flags, int initial, int grow) {
  HIMAGELIST list = ImageList_Create(width, height, flags, initial, grow);
  return list && Attach(list);
}

bool CImageList::Create(HINSTANCE instance, int bitmapId, int width, int grow, COLORREF mask) {
  HIMAGELIST list = ImageList_LoadImageA(instance, MAKEINTRESOURCEA(bitmapId), width, grow, mask, IMAGE_BITMAP, 0);
  return list && Attach(list);
}

// Refuses a null list, and refuses a second one while a list is held, so the current handle is not
// overwritten.
bool CImageList::Attach(HIMAGELIST list) {
  if (!list || handle_) return false;
  handle_ = list;
  list_.reset(new TImageList(list, false));
  return true;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST list = handle_;
  list_.reset();
  handle_ = nullptr;
  return list;
}

// Detach empties the object before the list is destroyed, so a repeated call, or the destructor
// afterwards, finds nothing to free and returns false.
bool CImageList::DeleteImageList() {
  if (!handle_) return false;
  ImageList_Destroy(Detach());
  return true;
}

// ---- menu ---------------------------------------------------------------------------------

void CMenu::Take(HMENU menu, bool owned) {
  DestroyMenu();
  if (menu) menu_ = new TPopupMenu(menu, owned);
}

bool CMenu::LoadMenu(HINSTANCE instance, int id) {
  HMENU menu = ::LoadMenuA(instance, MAKEINTRESOURCEA(id));
  // The old menu goes even when loading failed, leaving the object empty; Attach instead refuses
  // while a menu is held.
  Take(menu, true);
  return menu != nullptr;
}

bool CMenu::CreateMenu() {
  HMENU menu = ::CreateMenu();
  Take(menu, true);
  return menu != nullptr;
}

bool CMenu::CreatePopupMenu() {
  HMENU menu = ::CreatePopupMenu();
  Take(menu, true);
  return menu != nullptr;
}

bool CMenu::Attach(HMENU menu) {
  if (!menu || menu_) return false;
  Take(menu, true);
  return true;
}

HMENU CMenu::Detach() {
  if (!menu_) return nullptr;
  // The handle is taken out of the wrapper before the wrapper is deleted, so that the menu
  // outlives it.
  HMENU menu = menu_->Detach();
  delete menu_;
  menu_ = nullptr;
  return menu;
}

bool CMenu::DestroyMenu() {
  if (!menu_) return false;
  delete menu_;
  menu_ = nullptr;
  return true;
}

int CMenu::TrackPopupMenu(UINT flags, int x, int y, HWND owner, const RECT* excluded) {
  if (!menu_) return 0;
  // The wrapper takes a TRect pointer, so the rectangle is copied; null still means that no area
  // is excluded.
  TRect box;
  if (excluded) box = TRect(*excluded);
  return menu_->TrackPopupMenu(flags, TPoint(x, y), owner, excluded ? &box : nullptr);
}
