/*
 * Shows the document's photos in a list view, as icons or as a three-column report, and paints the
 * items itself. An item stores nothing but the photo's id; rows, photo indexes and photo pointers
 * are translated through that id, so sorting can move rows freely. Bind has to come first, since
 * it supplies the document, the drawing contexts and the image lists. View mode, order and column
 * widths are taken from the document's listSettings there and written back before a mode change
 * and when the window goes away.
 */
#include "mosaro/app/PhotoList.h"

#include <commctrl.h>
#include <mbstring.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace mosaro {

namespace {

// Sorting hands the comparator the items' ids.
class ByPhotoId : public TItemComparator {
 public:
  ByPhotoId(CMosaroDoc& doc, int column, bool descending) : doc_(doc), column_(column), descending_(descending) {}
  int Compare(LPARAM a, LPARAM b, LPARAM) const override {
    int r;
    if (column_ == CPhotoListCtrl::kRegistrationOrder) {
      r = static_cast<int>(a - b);
    } else {
      CKpic* pa = doc_.FindPhotoById(static_cast<int>(a));
      CKpic* pb = doc_.FindPhotoById(static_cast<int>(b));
      // An id that no longer has a photo compares as equal, so a stale item cannot bring down the
      // sort.
      r = pa && pb ? CPhotoListCtrl::ComparePhotos(pa, pb, column_) : 0;
    }
    // The whole result is turned round, tie-breaks included: descending by date also lists photos
    // of the same date from Z to A.
    return descending_ ? -r : r;
  }

 private:
  CMosaroDoc& doc_;
  int column_;
  bool descending_;
};

const char* const kColumns[3] = {"小画像と名前", "画像ｻｲｽﾞ", "日付"};

}  // namespace

DEFINE_RESPONSE_TABLE1(CPhotoListCtrl, CListCtrl)
  EV_NOTIFY_REFLECT(LVN_COLUMNCLICK, EvColumnClick),
  EV_WM_DESTROY,
END_RESPONSE_TABLE;

CPhotoListCtrl::CPhotoListCtrl(TWindow* parent, int id, int x, int y, int w, int h)
    : TWindow(parent, nullptr, nullptr), CListCtrl(parent, id, x, y, w, h) {
  // With LVS_SINGLESEL at most one row is selected, so GetSelectedPhotoIndex can stop at the first
  // it finds.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_NOLABELWRAP;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
}

// For a control that a dialog template creates; its styles come from the template, so none are set
// here.
CPhotoListCtrl::CPhotoListCtrl(TWindow* parent, int resourceId)
    : TWindow(parent, nullptr, nullptr), CListCtrl(parent, resourceId) {}

CPhotoListCtrl::~CPhotoListCtrl() = default;

void CPhotoListCtrl::Refill() {
  if (!doc_) return;
  // Kept as a photo index and read before the items go: after refilling and sorting, the same
  // photo may sit in another row.
  const int selected = GetSelectedPhotoIndex();
  DeleteAllItems();
  CVkompWrap& e = doc_->Engine();
  for (int i = 0; i < e.GetPhotoCount(); ++i) AddPhotoItem(i);
  Sort();
  if (selected >= 0) SelectPhotoItem(selected, false);
}

int CPhotoListCtrl::ComparePhotos(const CKpic* a, const CKpic* b, int column) {
  // Stands in for a photo without info, which then compares with the default values.
  const PhotoInfo empty;
  const PhotoInfo& ia = a->info ? *a->info : empty;
  const PhotoInfo& ib = b->info ? *b->info : empty;
  int r = 0;
  if (column == 1) {
    // The shorter sides are compared first, then the longer ones, so orientation does not count:
    // 3000 × 2000 and 2000 × 3000 tie and are ordered by name.
    r = std::min(ia.appValue1, ia.appValue2) - std::min(ib.appValue1, ib.appValue2);
    if (r == 0) r = std::max(ia.appValue1, ia.appValue2) - std::max(ib.appValue1, ib.appValue2);
  } else if (column == 2) {
    r = ia.modifiedTime < ib.modifiedTime ? -1 : ia.modifiedTime > ib.modifiedTime ? 1 : 0;
  }
  // Column 0 comes straight here; for the other columns the name, without regard to case, settles
  // ties.
  if (r == 0)
    r = _mbsicmp(reinterpret_cast<const unsigned char*>(ia.fileName.c_str()),
                 reinterpret_cast<const unsigned char*>(ib.fileName.c_str()));
  return r;
}

bool CPhotoListCtrl::Bind(CMosaroDoc& doc) {
  doc_ = &doc;
  ::SetWindowLongPtrA(HWindow, GWL_STYLE, ::GetWindowLongPtrA(HWindow, GWL_STYLE) | LVS_AUTOARRANGE);
  SetExtendedStyle(LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  // PaintItem uses these two memory contexts for every thumbnail, so binding fails without them.
  work1_.Reset(::CreateCompatibleDC(nullptr));
  work2_.Reset(::CreateCompatibleDC(nullptr));
  if (!work1_ || !work2_) return false;
  PhotoListSettings settings = doc.listSettings;
  // Needed before the items are added, because Sort reads both fields.
  sortColumn_ = settings.sortColumn;
  descending_ = settings.descending != 0;
  // The image lists hold no pictures: they give the items the thumbnail's size.
  large_.Reset(ImageList_Create(settings.iconWidth, settings.iconHeight, ILC_COLOR24, 1, 1));
  small_.Reset(ImageList_Create(settings.iconWidth, settings.iconHeight, ILC_COLOR24, 1, 1));
  SetImageList(large_.Get(), LVSIL_NORMAL);
  SetImageList(small_.Get(), LVSIL_SMALL);
  // A first width of 0 means that no widths are stored yet. They are derived from the icon width
  // and from d, the width of four digits: an icon width of 96 and d = 28 give 192, 112 and 140.
  if (settings.columnWidths[0] == 0) {
    const int d = static_cast<int>(SendMessage(LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>("3333")));
    settings.columnWidths[0] = std::max(10, 2 * settings.iconWidth);
    settings.columnWidths[1] = std::max(10, 4 * d);
    settings.columnWidths[2] = std::max(10, 5 * d);
  }
  for (int i = 0; i < 3; ++i) InsertColumn(i, kColumns[i], settings.columnWidths[i]);
  CVkompWrap& engine = doc.Engine();
  int added = 0;
  for (int i = 0; i < engine.GetPhotoCount(); ++i) added += AddPhotoItem(i) ? 1 : 0;
  if (added) Sort();
  // This replaces the document's view mode with the control's present one, so the mode wanted is
  // taken from the local copy in the next call.
  StoreSettings();
  SetViewMode(settings.viewMode);
  return true;
}

bool CPhotoListCtrl::AddPhotoItem(int photoIndex) {
  CKpic* photo = doc_ ? doc_->Engine().GetPhoto(photoIndex) : nullptr;
  if (!photo || !photo->info) return false;
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  // Added at the end whatever the sort order is; the caller sorts afterwards.
  item.iItem = GetItemCount();
  // The text stays empty because PaintItem draws the name and the other columns from the photo.
  item.pszText = const_cast<char*>("");
  item.iImage = 0;
  item.lParam = photo->info->id;
  return InsertItem(item) >= 0;
}

bool CPhotoListCtrl::DeletePhotoItem(int photoIndex) {
  // The row is found through the photo's id, so the photo must still be in the engine under this
  // index when the call is made.
  const int item = ItemOfPhoto(photoIndex);
  if (item < 0 || !DeleteItem(item)) return false;
  Invalidate();
  return true;
}

int CPhotoListCtrl::SelectPhotoItem(int photoIndex, bool makeVisible) {
  const int item = ItemOfPhoto(photoIndex);
  if (item < 0) return -1;
  // Both states are set because GetSelectedPhotoIndex looks for a row that is focused and
  // selected.
  SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  if (makeVisible) EnsureVisible(item, false);
  return item;
}

int CPhotoListCtrl::GetSelectedPhotoIndex() const {
  const int item = GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED);
  return item < 0 ? -1 : PhotoIndexAt(item);
}

CKpic* CPhotoListCtrl::PhotoAt(int item) const {
  if (!doc_ || item < 0 || item >= GetItemCount()) return nullptr;
  return doc_->FindPhotoById(static_cast<int>(GetItemData(item)));
}

int CPhotoListCtrl::PhotoIndexAt(int item) const {
  if (!doc_ || item < 0 || item >= GetItemCount()) return -1;
  return doc_->FindPhotoIndexById(static_cast<int>(GetItemData(item)));
}

int CPhotoListCtrl::ItemOfPhoto(int photoIndex) const {
  CKpic* photo = doc_ ? doc_->Engine().GetPhoto(photoIndex) : nullptr;
  // An id of 0 counts as none and is never searched for.
  if (!photo || !photo->info || photo->info->id == 0) return -1;
  return FindItemData(photo->info->id);
}

DWORD CPhotoListCtrl::GetViewMode() const {
  return GetView();
}

void CPhotoListCtrl::SetViewMode(int mode) {
  if (mode != 0 && mode != 1) return;
  if (ViewModeNumber() == mode) return;
  // Has to run before the switch: GetSettings reads the column widths only while the report view
  // is showing.
  StoreSettings();
  SetView(mode == 0 ? LVS_ICON : LVS_REPORT);
  Sort();
  Invalidate();
}

void CPhotoListCtrl::Sort() {
  if (!doc_) return;
  SortItems(ByPhotoId(*doc_, sortColumn_, descending_));
}

void CPhotoListCtrl::ClickColumn(int column) {
  // A second click on the same column reverses the order; another column starts ascending.
  if (column == sortColumn_) descending_ = !descending_;
  else sortColumn_ = column, descending_ = false;
  Sort();
  Invalidate();
}

LRESULT CPhotoListCtrl::EvColumnClick(NMHDR& header) {
  // For a column click the header's iSubItem carries the column number.
  ClickColumn(reinterpret_cast<NMLISTVIEW&>(header).iSubItem);
  return 0;
}

void CPhotoListCtrl::GetSettings(PhotoListSettings& settings) const {
  // Starting from the document's record keeps what the control cannot supply, such as the column
  // widths in icon view or the icon size before the image lists exist.
  settings = doc_ ? doc_->listSettings : PhotoListSettings();
  settings.viewMode = ViewModeNumber();
  settings.sortColumn = sortColumn_;
  settings.descending = descending_ ? 1 : 0;
  int w = 0, h = 0;
  if (large_ && ImageList_GetIconSize(large_.Get(), &w, &h)) settings.iconWidth = w, settings.iconHeight = h;
  if (settings.viewMode == 1)
    for (int i = 0; i < 3; ++i) settings.columnWidths[i] = GetColumnWidth(i);
}

void CPhotoListCtrl::StoreSettings() {
  if (!doc_ || !HWindow) return;
  // The record filled is the one GetSettings starts from, so fields it does not read from the
  // control keep their values.
  GetSettings(doc_->listSettings);
}

// A form's list goes with its form at a stage switch: the next form's list takes up the
// mode, order and columns from the document.
void CPhotoListCtrl::EvDestroy() {
  StoreSettings();
  CListCtrl::EvDestroy();
}

void CPhotoListCtrl::CleanupWindow() {
  // Comes before the base class's cleanup, since the settings are read from the live control.
  StoreSettings();
  CListCtrl::CleanupWindow();
}

POINT CPhotoListCtrl::GetMenuPosition(POINT screen) const {
  RECT window;
  ::GetWindowRect(HWindow, &window);
  // Windows sends (-1, -1) when the context menu is asked for from the keyboard; the menu then
  // goes to the middle of the selected item.
  if (screen.x == -1 && screen.y == -1) {
    const int item = GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED);
    TRect bounds;
    if (item >= 0 && GetItemRect(item, bounds, LVIR_BOUNDS)) {
      POINT centre = {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
      ::ClientToScreen(HWindow, &centre);
      // A partly scrolled-out item can have its centre outside the list: with the window from 100
      // to 400, a centre at 450 becomes 399.
      centre.x = std::max(window.left, std::min(centre.x, window.right - 1));
      centre.y = std::max(window.top, std::min(centre.y, window.bottom - 1));
      return centre;
    }
    return POINT{window.left + 2, window.top + 2};
  }
  if (PtInRect(&window, screen)) return screen;
  // A click outside the list gives the same (-1, -1) back, which the caller has to tell from a
  // real position.
  return POINT{-1, -1};
}

// Every item, in both views, is drawn here from its photo.
bool CPhotoListCtrl::DrawItem(HDC dc, int item) {
  PaintItem(dc, item);
  return true;
}

void CPhotoListCtrl::PaintItem(HDC dc, int item) {
  CKpic* photo = PhotoAt(item);
  TRect bounds;
  if (!GetItemRect(item, bounds, LVIR_BOUNDS)) return;
  const bool selected = (GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED) != 0;
  RECT fill = bounds;
  ::FillRect(dc, &fill, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An item whose photo cannot be found gets its background and nothing more.
  if (!photo) return;
  const bool report = ViewModeNumber() == 1;
  TRect icon;
  GetItemRect(item, icon, LVIR_ICON);
  // Stops the thumbnail at the edge of the first column, so that a narrowed column does not let it
  // run into the size.
  if (report) icon.right = std::min<long>(icon.right, icon.left + GetColumnWidth(0) - GetSystemMetrics(SM_CXEDGE));
  int iw = 0, ih = 0;
  ImageList_GetIconSize(large_.Get(), &iw, &ih);
  if (photo->displayImage.GetSafeHandle() && icon.right > icon.left && icon.bottom > icon.top && iw > 0 && ih > 0) {
    BITMAP info = {};
    ::GetObjectA(photo->displayImage.GetSafeHandle(), sizeof info, &info);
    // The display image is scaled anew at each paint to the size of the image lists, then copied
    // from this bitmap.
    ScopedGdiObject<HBITMAP> thumb(::CreateCompatibleBitmap(dc, iw, ih));
    {
      ScopedSelectObject from(work1_.Get(), photo->displayImage.GetSafeHandle());
      ScopedSelectObject to(work2_.Get(), thumb.Get());
      ::SetStretchBltMode(work2_.Get(), COLORONCOLOR);
      ::StretchBlt(work2_.Get(), 0, 0, iw, ih, work1_.Get(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    }
    int x = icon.left;
    // In icon view the thumbnail is centred: an area 100 wide and a thumbnail of 80 move it 10 to
    // the right.
    if (!report && icon.right - icon.left > iw) x += (icon.right - icon.left - iw) / 2;
    // Declared after thumb and so released before it: a bitmap cannot be deleted while it is
    // selected into a context.
    ScopedSelectObject pictured(work2_.Get(), thumb.Get());
    const int w = std::min<int>(iw, icon.right - x), h = std::min<int>(ih, icon.bottom - icon.top);
    if (w > 0 && h > 0) ::BitBlt(dc, x, icon.top, w, h, work2_.Get(), 0, 0, SRCCOPY);
  }
  COLORREF text;
  // The first match wins: selection goes before blue, and a photo with layoutState 3 is blue
  // whatever its flag. Red is left for the rest, photos without info included.
  if (selected) text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  else if (photo->layoutState >= 3) text = RGB(0, 0, 192);
  else if (photo->info && photo->info->flag == 1) text = ::GetSysColor(COLOR_WINDOWTEXT);
  else text = RGB(192, 0, 0);
  ::SetTextColor(dc, text);
  ::SetBkMode(dc, TRANSPARENT);
  TRect label;
  GetItemRect(item, label, LVIR_LABEL);
  if (!report) {
    RECT r = label;
    const std::string name = photo->info ? photo->info->fileName.c_str() : "";
    ::DrawTextA(dc, name.c_str(), -1, &r, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    return;
  }
  // The first report column shows the full path; when it is too long, DT_PATH_ELLIPSIS shortens
  // the middle and keeps the file name as far as it can.
  RECT r = {label.left + 5, label.top, label.right - 4, label.bottom};
  ::DrawTextA(dc, photo->path.c_str(), -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOPREFIX);
  char size[64];
  std::snprintf(size, sizeof size, "%d × %d ﾄﾞｯﾄ", photo->info ? photo->info->appValue1 : 0,
                photo->info ? photo->info->appValue2 : 0);
  const char* texts[2] = {size, photo->info ? photo->info->modifiedText.c_str() : ""};
  for (int column = 1; column <= 2; ++column) {
    RECT cell = {};
    // LVM_GETSUBITEMRECT takes its input in the rectangle it fills: the column in top and the kind
    // of bounds in left. The cell is therefore set up afresh for each column.
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    if (!SendMessage(LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&cell))) continue;
    // Keeps the text within its own column.
    cell.right = std::min<long>(cell.right, cell.left + GetColumnWidth(column));
    ::DrawTextA(dc, texts[column - 1], -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
}

}  // namespace mosaro
