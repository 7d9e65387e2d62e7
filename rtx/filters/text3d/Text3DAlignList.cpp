// The alignment list of the 3-D text sheet: icon and name per item, drawn by the owner.
#include "rtx/filters/text3d/Text3DAlignList.h"

namespace {

// The order is shared: item i is also picture kText3DAlignFirstPicture + i and row i of
// kAlignments in the settings code, so a name moved here must be moved in both.
const char* const kAlignNames[kText3DAlignItems] = {
    "直線：通常           ", "直線：右下がり", "直線：縦書き", "直線：前→後 60°", "直線：右→左",
    "曲線：上に凸",         "曲線：奥に凸",   "曲線：前→後 凸", "曲線：時計",     "曲線：リング"};

// The platform's combo box under the list's own class name, in the given module.
bool AlignComboClass(HINSTANCE module, WNDCLASSA& wc) {
  // Copying the platform's class keeps its window procedure and extra bytes, so the new class
  // answers every CB_ message. Without CS_GLOBALCLASS the name belongs to the given module alone.
  // When the lookup fails, wc is left as it came.
  WNDCLASSA combo{};
  if (!::GetClassInfoA(nullptr, "COMBOBOX", &combo)) return false;
  wc = combo;
  wc.style &= ~CS_GLOBALCLASS;
  wc.hInstance = module;
  wc.lpszClassName = "ITCOMBOBOX";
  return true;
}

}  // namespace

// An item outside 0 to 9 gives an empty string, never null, so DrawItem can pass the result
// straight on.
const char* Text3DAlignName(int item) {
  return item >= 0 && item < kText3DAlignItems ? kAlignNames[item] : "";
}

// ---- RIconTextListBox ---------------------------------------------------------------

RIconTextListBox::RIconTextListBox(TWindow* parent, int id) : TWindow(parent), TListBox(parent, id) {
  DisableTransfer();
}

RIconTextListBox::RIconTextListBox(TWindow* parent, int id, int x, int y, int w, int h)
    : TWindow(parent), TListBox(parent, id, x, y, w, h) {
  DisableTransfer();
}

RIconTextListBox::~RIconTextListBox() {
  if (images_) ImageList_Destroy(images_);
}

void RIconTextListBox::SetImageList(HIMAGELIST images) {
  // The comparison keeps a list that is handed in a second time from being destroyed while it
  // stays in use.
  if (images_ && images_ != images) ImageList_Destroy(images_);
  images_ = images;
}

// ---- R3DAlignListBox ----------------------------------------------------------------

R3DAlignListBox::R3DAlignListBox(TWindow* parent, int id) : TWindow(parent), RIconTextListBox(parent, id) {}

R3DAlignListBox::R3DAlignListBox(TWindow* parent, int id, int x, int y, int w, int h)
    : TWindow(parent), RIconTextListBox(parent, id, x, y, w, h) {}

void R3DAlignListBox::DrawItem(DRAWITEMSTRUCT& dis) {
  const bool selected = (dis.itemState & ODS_SELECTED) != 0;
  HBRUSH ground = ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  ::FillRect(dis.hDC, &dis.rcItem, ground);
  // The text colour and background mode are put back at the end, because the device context
  // belongs to the caller.
  const COLORREF oldText = ::SetTextColor(dis.hDC, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const int oldMode = ::SetBkMode(dis.hDC, TRANSPARENT);
  // The text area: the item moved by (19, 1), its left edge 64 further in.
  RECT text = dis.rcItem;
  ::OffsetRect(&text, 19, 1);
  // For an item at left 0 the name starts at 19 + 64 = 83, which is kText3DAlignTextLeft, clear of
  // the 60-pixel picture.
  text.left += 64;
  const int item = static_cast<int>(dis.itemID);
  // Item -1 is what an empty list sends to show its focus; it has no picture or name, so only the
  // ground and the focus frame are drawn.
  if (dis.itemID != static_cast<UINT>(-1)) {
    if (GetImageList()) ImageList_Draw(GetImageList(), item, dis.hDC, dis.rcItem.left, dis.rcItem.top, ILD_TRANSPARENT);
    const char* name = Text3DAlignName(item);
    ::DrawTextA(dis.hDC, name, -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (dis.itemState & ODS_FOCUS) ::DrawFocusRect(dis.hDC, &text);
  ::SetBkMode(dis.hDC, oldMode);
  ::SetTextColor(dis.hDC, oldText);
}

// ---- R3DAlignComboBox ---------------------------------------------------------------

R3DAlignComboBox::R3DAlignComboBox(TWindow* parent, int id, UINT textLimit)
    : TWindow(parent), TComboListOps<R3DAlignListBox>(parent, id), TextLimit(textLimit) {}

R3DAlignComboBox::R3DAlignComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, UINT textLimit)
    : TWindow(parent), TComboListOps<R3DAlignListBox>(parent, id, x, y, w, h), TextLimit(textLimit) {
  // This replaces the style the base constructor chose, and it works only because the window does
  // not exist yet.
  Attr.Style = style | WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_GROUP | WS_TABSTOP | CBS_AUTOHSCROLL;
}

void R3DAlignComboBox::GetWindowClass(WNDCLASSA& wc) {
  if (!AlignComboClass(*GetModule(), wc)) TWindow::GetWindowClass(wc);
}

bool R3DAlignComboBox::RegisterWindowClass(HINSTANCE module) {
  WNDCLASSA wc{};
  // A class registered by an earlier run of the sheet counts as success, since registering the
  // same name twice would fail.
  if (::GetClassInfoA(module, "ITCOMBOBOX", &wc)) return true;
  return AlignComboClass(module, wc) && ::RegisterClassA(&wc) != 0;
}

void R3DAlignComboBox::SetupWindow() {
  R3DAlignListBox::SetupWindow();
  // One less than TextLimit is sent: the text page's 10 allows 9 characters, and 0 sends nothing.
  if (TextLimit) SendMessage(CB_LIMITTEXT, TextLimit - 1);
}

void R3DAlignComboBox::FillAlignments() {
  // The names come from the table when an item is drawn; the items only hold places.
  for (int i = 0; i < kText3DAlignItems; ++i) AddString("");
  HIMAGELIST images =
      ImageList_Create(kText3DAlignPictureWidth, kText3DAlignPictureHeight, ILC_COLOR8 | ILC_MASK, kText3DAlignItems, 0);
  if (images) {
    for (int i = 0; i < kText3DAlignItems; ++i) {
      HBITMAP picture = GetModule()->LoadBitmap(kText3DAlignFirstPicture + i);
      // Pixels of exactly this grey become the transparent mask. The image list keeps its own
      // copy, so the bitmap can be deleted at once.
      ImageList_AddMasked(images, picture, RGB(192, 192, 192));
      if (picture) ::DeleteObject(picture);
    }
  }
  // Ownership passes to the list box here. A null list is accepted too: DrawItem then shows the
  // names without pictures.
  SetImageList(images);
  SetItemHeight(0, kText3DAlignPictureHeight);
  // the closed list shows the chosen item whole too
  SetItemHeight(-1, kText3DAlignPictureHeight);
}
