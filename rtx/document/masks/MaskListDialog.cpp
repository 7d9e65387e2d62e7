/*
 * Shows a document's stored masks as a list box of small pictures and names, inside a modal dialog
 * that either picks one or edits the list. The list box never touches the stored masks: it notes a
 * state per mask index and the chosen mask, and the dialog makes these real in Apply when it
 * closes through CmOk. Each item's data is the mask's index in the stored list, which stays valid
 * because nothing is removed there before Apply. While the list rebuilds its items it clears a
 * flag, and the dialog ignores selection notices until it is set again.
 */
#include "rtx/document/masks/MaskListDialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Scoped.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/core/base/Messages.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/MaskList.h"
#include "rtx/controls/NameDialog.h"
#include "rtx/document/masks/MaskListDialogIds.h"

namespace {

// Characters without the terminating zero; buffers for a name hold one more.
constexpr UINT kNameLimit = 259;
constexpr COLORREF kItemBackground = RGB(0xC0, 0xC0, 0xC0);
constexpr int kSystemCheckBitmap = 32760;  // the system's check-mark bitmap

// Falls back to the menu check-mark metric when the bitmap cannot be loaded.
int SystemCheckWidth() {
  const ScopedGdiObject<HBITMAP> check(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(kSystemCheckBitmap)));
  if (!check) return ::GetSystemMetrics(SM_CXMENUCHECK);
  BITMAP info{};
  ::GetObjectA(check.Get(), sizeof info, &info);
  return info.bmWidth;
}

// Draws a 1- or 8-bit preview stretched into place (1-bit: white 0 bits, black 1 bits; 8-bit
// through the grey palette).
void DrawPreview(HDC dc, const Colorpctldef& preview, const RGBQUAD* grey, const RECT& place) {
  // Any other depth draws nothing, so the box keeps the item's background.
  if (!preview.pixels || (preview.bits != 1 && preview.bits != 8)) return;
  const int32_t w = (int32_t)preview.width, h = (int32_t)preview.height;
  // DIB rows are padded to 4 bytes, which the preview's own rows need not be: 10 pixels of 8 bits
  // give (80 + 31) / 32 * 4 = 12 bytes, 33 pixels of 1 bit give 8.
  const uint32_t stride = (uint32_t)((w * preview.bits + 31) / 32 * 4);
  std::string rows((size_t)stride * (uint32_t)h, '\0');
  // The smaller of the two row lengths, so that the copy neither reads past a source row nor
  // writes past a padded one; padding stays zero.
  const uint32_t used = std::min<uint32_t>(stride, (uint32_t)preview.rowBytes);
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(&rows[(size_t)y * stride], preview.pixels + (size_t)y * (uint32_t)preview.rowBytes, used);
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = w;
  // A negative height marks the rows as running from the top down, the order in which they were
  // copied.
  info.header.biHeight = -h;
  info.header.biPlanes = 1;
  info.header.biBitCount = (WORD)preview.bits;
  info.header.biCompression = BI_RGB;
  if (preview.bits == 8) {
    std::memcpy(info.colours, grey, sizeof info.colours);
  } else {
    info.colours[0] = RGBQUAD{255, 255, 255, 0};
    info.colours[1] = RGBQUAD{0, 0, 0, 0};
  }
  ::SetStretchBltMode(dc, COLORONCOLOR);
  ::StretchDIBits(dc, place.left, place.top, place.right - place.left, place.bottom - place.top, 0, 0, w, h,
                  rows.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

RECT MaskPreviewPlace(int32_t maskWidth, int32_t maskHeight, int32_t side) {
  int32_t percent = 100;
  // Worked example: 400 x 300 in a side of 30 stops at 7 %, since 8 % gives a width of 32. The
  // result is 28 x 21 at left 1, top 4. The products are 64-bit so that large sizes do not
  // overflow.
  while (percent > 1 && ((int64_t)maskWidth * percent / 100 > side || (int64_t)maskHeight * percent / 100 > side))
    --percent;
  // A very narrow mask would shrink to nothing: 1000 x 10 at 3 % has a height of 0, which becomes
  // 1.
  const int32_t w = std::max<int32_t>(1, (int32_t)((int64_t)maskWidth * percent / 100));
  const int32_t h = std::max<int32_t>(1, (int32_t)((int64_t)maskHeight * percent / 100));
  const int32_t left = (side - w) / 2, top = (side - h) / 2;
  return RECT{left, top, left + w, top + h};
}

// ---- MaskSelectList ------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(MaskSelectList, TListBox)
  EV_WM_KEYDOWN,
END_RESPONSE_TABLE;

// The list pointer must not be null, as it is read at once. The states are sized here and indexed
// by stored-mask index, not by list position, so removing an item does not shift them.
MaskSelectList::MaskSelectList(TWindow* parent, int resourceId, bool choose, VDefMaskList* masks)
    : TListBox(parent, resourceId), choose_(choose), masks_(masks), currentMask_(masks->Current()) {
  states_.assign((size_t)masks->Count(), kMaskKept);
  for (int i = 0; i < 256; ++i) grey_[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, (BYTE)i};
  checkWidth_ = SystemCheckWidth();
}

void MaskSelectList::SetupWindow() {
  TListBox::SetupWindow();
  Fill();
}

// Dialog units depend on the dialog's font, so they are mapped through the dialog's window.
// Without one the system's base units serve: a base height of 16 gives 16 for 8 units and an item
// height of 32.
int MaskSelectList::ItemHeight() const {
  HWND dialog = Parent ? Parent->GetHandle() : nullptr;
  RECT r{0, 0, 4, 8};
  if (dialog) ::MapDialogRect(dialog, &r);
  else r.bottom = 8 * HIWORD(::GetDialogBaseUnits()) / 8;
  return 2 * r.bottom;
}

void MaskSelectList::MeasureItem(MEASUREITEMSTRUCT& mis) { mis.itemHeight = (UINT)ItemHeight(); }

void MaskSelectList::Fill() {
  enabled_ = false;
  ClearList();
  for (int i = 0; i < masks_->Count(); ++i) {
    // The position comes from the list box and need not equal i, hence the index is kept as item
    // data.
    const int position = AddString(masks_->At(i)->Name().c_str());
    SetItemData(position, i);
  }
  currentEntry_ = FindCurrentEntry();
  if (currentEntry_ >= 0) SetSelIndex(currentEntry_);
  enabled_ = true;
}

// Compares indexes rather than names, so two masks with the same name are told apart.
int MaskSelectList::FindCurrentEntry() const {
  const int index = masks_->IndexOf(masks_->Current());
  if (index < 0) return -1;
  for (int position = 0; position < GetCount(); ++position)
    if ((int)GetItemData(position) == index) return position;
  return -1;
}

VDefMask* MaskSelectList::MaskOfItem(int position) const {
  if (position < 0 || position >= GetCount()) return nullptr;
  return masks_->At((int)GetItemData(position));
}

// An index outside the states counts as kept, so Apply leaves such a mask alone.
uint8_t MaskSelectList::StateOf(int maskIndex) const {
  return maskIndex >= 0 && maskIndex < (int)states_.size() ? states_[(size_t)maskIndex] : kMaskKept;
}

void MaskSelectList::RedrawItem(int position) {
  RECT r;
  if (position >= 0 && SendMessage(LB_GETITEMRECT, position, (LPARAM)&r) != LB_ERR)
    ::InvalidateRect(HWindow, &r, FALSE);
}

void MaskSelectList::ChooseItem(int position) {
  VDefMask* mask = MaskOfItem(position);
  if (!mask) return;
  const int old = currentEntry_;
  currentMask_ = mask;
  currentEntry_ = position;
  RedrawItem(old);
  RedrawItem(position);
}

// Only the item goes; the stored mask remains until Apply, so cancelling keeps it. A mask renamed
// earlier simply changes its state to deleted, and its new name is lost with the item.
bool MaskSelectList::DeleteSelected() {
  const int position = GetSelIndex();
  if (position < 0) return false;
  enabled_ = false;
  SendMessage(WM_SETREDRAW, FALSE);
  const int top = GetTopIndex();
  const int index = (int)GetItemData(position);
  if (index >= 0 && index < (int)states_.size()) states_[(size_t)index] = kMaskDeleted;
  DeleteString(position);
  // The current entry is looked for again; none when the current mask went.
  currentEntry_ = -1;
  const int currentIndex = masks_->IndexOf(currentMask_);
  for (int p = 0; p < GetCount(); ++p)
    if ((int)GetItemData(p) == currentIndex) currentEntry_ = p;
  // Selection stays at the same position, or moves to the new last item: deleting position 2 of 3
  // selects position 1.
  if (GetCount() > 0) SetSelIndex(std::min(position, GetCount() - 1));
  SetTopIndex(std::min(top, std::max(GetCount() - 1, 0)));
  SendMessage(WM_SETREDRAW, TRUE);
  ::InvalidateRect(HWindow, nullptr, TRUE);
  enabled_ = true;
  return true;
}

// A list box cannot change an item's text, so the item is removed and inserted again at the same
// position. Its data and selection go with the old item and must be set anew; the current entry
// stays right because no position changes.
bool MaskSelectList::RenameSelected(const char* name) {
  const int position = GetSelIndex();
  if (position < 0 || !name || !*name) return false;
  enabled_ = false;
  const LPARAM index = GetItemData(position);
  DeleteString(position);
  InsertString(name, position);
  SetItemData(position, index);
  SetSelIndex(position);
  if (index >= 0 && index < (LPARAM)states_.size()) states_[(size_t)index] = kMaskRenamed;
  enabled_ = true;
  return true;
}

void MaskSelectList::EvKeyDown(UINT key, UINT repeat, UINT flags) {
  // The Delete key deletes, as the button does.
  if (key == VK_DELETE && !choose_ && Parent) {
    ::SendMessageA(Parent->GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_MASK_DELETE, BN_CLICKED), (LPARAM)HWindow);
    // The dialog has already handled the key through DeleteClicked, including its question.
    return;
  }
  TWindow::EvKeyDown(key, repeat, flags);
}

void MaskSelectList::DrawItem(DRAWITEMSTRUCT& dis) {
  // Whatever the action, the whole item is drawn again.
  if (dis.itemID == (UINT)-1) return;
  HDC dc = dis.hDC;
  const RECT item = dis.rcItem;
  const bool selected = (dis.itemState & ODS_SELECTED) != 0;
  const bool focused = (dis.itemState & ODS_FOCUS) != 0;
  const COLORREF background = selected ? ::GetSysColor(COLOR_HIGHLIGHT) : kItemBackground;
  const COLORREF text = selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0);

  const ScopedGdiObject<HBRUSH> fill(::CreateSolidBrush(background));
  RECT inside{item.left + 1, item.top + 1, item.right - 1, item.bottom - 1};
  ::FillRect(dc, &inside, fill.Get());

  // An empty column as wide as the check mark, then the preview box as high as the item.
  const int side = std::max<int>(1, (int)(item.bottom - item.top) - 2);
  const int boxLeft = inside.left + checkWidth_;
  const int boxTop = inside.top;
  if (VDefMask* mask = MaskOfItem((int)dis.itemID)) {
    // The place is worked out from the picture's size, and the preview is stretched into it; the
    // preview's own size serves only when the picture's is unknown.
    const vdatadef* picture = masks_->Picture();
    const int32_t w = picture && picture->width > 0 ? picture->width : (int32_t)mask->Preview().width;
    const int32_t h = picture && picture->height > 0 ? picture->height : (int32_t)mask->Preview().height;
    RECT place = MaskPreviewPlace(w, h, side);
    ::OffsetRect(&place, boxLeft, boxTop);
    // Clipping matters when even 1 % is too large: a width of 4000 gives 40 pixels in a side of
    // 30, starting at -5, and would run into the check column and the name.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, boxLeft, boxTop, boxLeft + side, boxTop + side);
    DrawPreview(dc, mask->Preview(), grey_, place);
    ::RestoreDC(dc, saved);
  }

  // The name after a gap of two pixels and one space, on one line, vertically centred.
  HFONT font = (HFONT)SendMessage(WM_GETFONT);
  HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
  SIZE space{};
  ::GetTextExtentPoint32A(dc, " ", 1, &space);
  const std::string name = GetString((int)dis.itemID);
  RECT textRect{boxLeft + side + 2 + space.cx, item.top, item.right, item.bottom};
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, text);
  ::DrawTextA(dc, name.c_str(), (int)name.size(), &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  if (oldFont) ::SelectObject(dc, oldFont);

  // The fill left a one-pixel border free. It takes the item's background, or the plain item
  // colour under the focus rectangle when focused.
  const ScopedGdiObject<HBRUSH> focusFrame(focused ? ::CreateSolidBrush(kItemBackground) : nullptr);
  ::FrameRect(dc, &item, focusFrame ? focusFrame.Get() : fill.Get());
  if (focused) ::DrawFocusRect(dc, &item);
}

// ---- MaskSelectDilg ------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(MaskSelectDilg, RDialog)
  EV_CHILD_NOTIFY(IDC_MASK_LIST, LBN_SELCHANGE, SelectionChanged),
  EV_COMMAND(IDC_MASK_DELETE, DeleteClicked),
  EV_COMMAND(IDC_MASK_RENAME, RenameClicked),
END_RESPONSE_TABLE;

MaskSelectDilg::MaskSelectDilg(TWindow* parent, bool choose, VDefMaskList* masks)
    : RDialog(parent, choose ? IDD_MASK_SELECT : IDD_MASK_EDIT),
      choose_(choose),
      masks_(masks),
      list_(new MaskSelectList(this, IDC_MASK_LIST, choose, masks)) {}

void MaskSelectDilg::SetupWindow() {
  // The current mask's preview is made from the plane as it is now.
  if (VDefMask* current = masks_->Current()) current->StoreFromPicture();
  RDialog::SetupWindow();
  // The items were measured while the dialog was being made; its units are final only now.
  list_->SendMessage(LB_SETITEMHEIGHT, 0, list_->ItemHeight());
  // Read after the base setup, once the list holds its items and selection.
  selected_ = list_->GetSelIndex();
  if (!choose_) EnableEditButtons();
}

void MaskSelectDilg::EnableEditButtons() {
  const bool any = list_->GetCount() > 0;
  ::EnableWindow(::GetDlgItem(HWindow, IDC_MASK_DELETE), any);
  ::EnableWindow(::GetDlgItem(HWindow, IDC_MASK_RENAME), any);
}

// In choosing mode a notice closes the dialog even when the position is the remembered one; the
// chosen mask then stays as it was.
void MaskSelectDilg::SelectionChanged() {
  if (!list_->Enabled()) return;
  const int position = list_->GetSelIndex();
  if (!choose_) {
    selected_ = position;
    return;
  }
  if (position != selected_) list_->ChooseItem(position);
  selected_ = position;
  CmOk();
}

// Changing a list box from code sends no selection notice, so one is sent by hand to keep the
// remembered position in step with the new selection.
void MaskSelectDilg::DeleteClicked() {
  if (choose_ || list_->GetSelIndex() < 0) return;
  if (!AskId(0, IDS_MASK_ASK_DELETE)) return;
  list_->DeleteSelected();
  ::SendMessageA(HWindow, WM_COMMAND, MAKEWPARAM(IDC_MASK_LIST, LBN_SELCHANGE), (LPARAM)list_->GetHandle());
  if (list_->GetCount() == 0) EnableEditButtons();
}

void MaskSelectDilg::RenameClicked() {
  const int position = list_->GetSelIndex();
  if (choose_ || position < 0) return;
  const std::string present = list_->GetString(position);
  char name[kNameLimit + 1];
  // Copies at most 259 characters and always terminates the buffer.
  lstrcpynA(name, present.c_str(), sizeof name);
  if (!AskNameDialog(present.c_str(), name, kNameLimit, this) || !name[0]) return;
  list_->RenameSelected(name);
}

void MaskSelectDilg::CmOk() {
  // Must come before the base call closes the dialog, because Apply reads the names and item data
  // from the list box.
  Apply();
  RDialog::CmOk();
}

void MaskSelectDilg::Apply() {
  if (choose_) {
    if (VDefMask* chosen = list_->CurrentMask()) masks_->SetCurrent(chosen);
    return;
  }
  // Deletions go from the highest index down after every rename, so that the item data
  // stay valid while they are applied.
  VDefMask* firstRemaining = list_->MaskOfItem(0);
  for (int position = list_->GetCount() - 1; position >= 0; --position) {
    const int index = (int)list_->GetItemData(position);
    if (list_->StateOf(index) == kMaskRenamed)
      if (VDefMask* mask = masks_->At(index)) mask->SetName(list_->GetString(position).c_str());
  }
  bool deleted = false;
  // With masks 1 and 3 of four marked, 3 goes first and 1 still names the right mask; in the other
  // order 3 would already have moved to 2.
  for (int index = masks_->Count() - 1; index >= 0; --index)
    if (list_->StateOf(index) == kMaskDeleted) {
      masks_->Delete(masks_->At(index));
      deleted = true;
    }
  if (masks_->Count() > 0) {
    // No current entry means the current mask was deleted or there was none at opening; the mask
    // of the top item then becomes current.
    if (list_->CurrentEntry() < 0 && firstRemaining) masks_->SetCurrent(firstRemaining);
  } else if (vdatadef* picture = deleted ? masks_->Picture() : nullptr) {
    // The last stored masks were deleted: the picture loses its mask plane.
    RemoveMaskPlane(picture);
    EndDirectMaskEditing(picture);
    picture->flags &= ~kPictMaskChanged;
    if (VDefData* document = masks_->Document()) document->RefreshWindows(nullptr);
  }
}

namespace {

// Exceptions end here, so the commands that open the dialog need not catch them; a null list opens
// nothing.
void RunMaskDialog(VDefMaskList* masks, TWindow* parent, bool choose) {
  if (!masks) return;
  try {
    MaskSelectDilg dialog(parent, choose, masks);
    dialog.Execute();
  } catch (const xmsg& x) {
    ShowMessageText(x.why().c_str());
  } catch (...) {
    ShowMessageId(kMsgUnknownError);
  }
}

}  // namespace

void OpenMaskSelectDialog(VDefMaskList* masks, TWindow* parent) { RunMaskDialog(masks, parent, true); }
void OpenMaskEditDialog(VDefMaskList* masks, TWindow* parent) { RunMaskDialog(masks, parent, false); }
