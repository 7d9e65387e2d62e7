// The rotate dialog and its picture radio buttons.
#include "phx/dialogs/RotateDialog.h"

#include <commctrl.h>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "phx/controls/PhxPictureControl.h"
#include "phx/controls/PhxTextButtonGadget.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/DrawShapes.h"
#include "albumpicture/DisplayPicture.h"
#include "platform/Scoped.h"
#include "platform/classlib/TModule.h"

// ---- TGlyphRadioButton -----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TGlyphRadioButton, TRadioButton)
  EV_MESSAGE(WM_SETFONT, EvSetFont),
END_RESPONSE_TABLE;

// TWindow is a virtual base, so this class has to construct it itself. The palette is borrowed:
// its owner must keep it alive as long as the button may compose its bitmap.
TGlyphRadioButton::TGlyphRadioButton(TWindow* parent, int resourceId, TGroupBox* group, int bitmapId,
                                     HPALETTE palette, TModule* module)
    : TWindow(parent, nullptr, module),
      TRadioButton(parent, resourceId, group, module),
      bitmapId_(bitmapId),
      palette_(palette) {}

TGlyphRadioButton::~TGlyphRadioButton() = default;

void TGlyphRadioButton::SetupWindow() {
  TRadioButton::SetupWindow();
  // Without its picture the button stays a plain radio button with its text.
  try {
    MakeButtonBitmap();
  } catch (...) {
  }
}

// The default processing runs first because MakeButtonBitmap asks the button for its font and must
// get the new one. Without a bitmap there is nothing to compose again.
LRESULT TGlyphRadioButton::EvSetFont(WPARAM, LPARAM) {
  const LRESULT result = DefaultProcessing();
  if (bitmap_) {
    try {
      MakeButtonBitmap();
    } catch (...) {
    }
  }
  return result;
}

// Draws the picture and the window text side by side into one bitmap and gives that to the button.
// With a picture of 16 by 16 and a text 60 wide, the bitmap is 76 by 16 and the text starts at x =
// 16.
void TGlyphRadioButton::MakeButtonBitmap() {
  HINSTANCE instance = GetModule() ? GetModule()->GetInstance() : ::GetModuleHandleA(nullptr);
  ScopedGdiObject<HBITMAP> glyph(
      (HBITMAP)::LoadImageA(instance, MAKEINTRESOURCEA(bitmapId_), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!glyph) return;
  BITMAP bm{};
  ::GetObjectA(glyph.Get(), sizeof bm, &bm);
  char text[128] = {};
  ::GetWindowTextA(HWindow, text, sizeof text);

  ScopedGetDC screen(HWindow);
  ScopedCreateDC dc(::CreateCompatibleDC(screen.Get()));
  HFONT font = (HFONT)::SendMessageA(HWindow, WM_GETFONT, 0, 0);
  HGDIOBJ oldFont = ::SelectObject(dc.Get(), font ? (HGDIOBJ)font : ::GetStockObject(SYSTEM_FONT));  // no font set: the system font
  SIZE extent{};
  ::GetTextExtentPoint32A(dc.Get(), text, (int)std::strlen(text), &extent);
  const int width = extent.cx + bm.bmWidth;
  const int height = bm.bmHeight;
  ScopedGdiObject<HBITMAP> made(::CreateCompatibleBitmap(screen.Get(), width, height));
  ScopedImageList list(made ? ImageList_Create(bm.bmWidth, bm.bmHeight, ILC_COLOR24, 1, 0) : nullptr);
  // The list is created only when made exists, so this one test covers both failures.
  if (list) {
    HGDIOBJ oldBitmap = ::SelectObject(dc.Get(), made.Get());
    HPALETTE oldPalette = palette_ ? ::SelectPalette(dc.Get(), palette_, TRUE) : nullptr;
    if (palette_) ::RealizePalette(dc.Get());
    // The background is painted first because the text is drawn transparently over it.
    RECT all{0, 0, width, height};
    ::FillRect(dc.Get(), &all, ::GetSysColorBrush(COLOR_BTNFACE));
    ImageList_Add(list.Get(), glyph.Get(), nullptr);
    ImageList_SetBkColor(list.Get(), CLR_NONE);
    ImageList_Draw(list.Get(), 0, dc.Get(), 0, 0, ILD_NORMAL);
    ::SetBkMode(dc.Get(), TRANSPARENT);
    ::SetTextColor(dc.Get(), ::GetSysColor(COLOR_BTNTEXT));
    RECT textRect{bm.bmWidth, 0, width, height};
    ::DrawTextA(dc.Get(), text, -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    // The bitmap must be out of the DC before the button gets it, since a bitmap can be selected
    // into only one DC at a time.
    if (oldPalette) ::SelectPalette(dc.Get(), oldPalette, TRUE);
    ::SelectObject(dc.Get(), oldBitmap);
  }
  ::SelectObject(dc.Get(), oldFont);
  // On failure the button keeps what it showed before.
  if (!list) return;
  // The button shows the bitmap and does not own it: the member keeps it while shown.
  bitmap_ = std::move(made);
  ::SetWindowLongA(HWindow, GWL_STYLE, ::GetWindowLongA(HWindow, GWL_STYLE) | BS_BITMAP);
  ::SendMessageA(HWindow, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap_.Get());
}

// ---- RotateDialog ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(RotateDialog, PhxDialogBase)
  EV_CHILD_NOTIFY(IDC_ROTATE_NONE, BN_CLICKED, BnNone),
  EV_CHILD_NOTIFY(IDC_ROTATE_RIGHT, BN_CLICKED, BnRight),
  EV_CHILD_NOTIFY(IDC_ROTATE_LEFT, BN_CLICKED, BnLeft),
  EV_CHILD_NOTIFY(IDC_ROTATE_HALF, BN_CLICKED, BnHalf),
  EV_CHILD_NOTIFY(IDC_ROTATE_NEXT, BN_CLICKED, BnNext),
  EV_CHILD_NOTIFY(IDC_ROTATE_PREVIOUS, BN_CLICKED, BnPrevious),
END_RESPONSE_TABLE;

namespace {

// The codes do not follow the angle: 8 is right, 16 left and 24 half a turn. Any other value
// counts as not rotated.
int ButtonOfCode(uint32_t code) {
  switch (code & kItemRotationMask) {
    case 8: return IDC_ROTATE_RIGHT;
    case 16: return IDC_ROTATE_LEFT;
    case 24: return IDC_ROTATE_HALF;
    default: return IDC_ROTATE_NONE;
  }
}

}  // namespace

RotateDialog::RotateDialog(TWindow* pane, std::vector<PhxItemInfo*> entries, int start, CellRedraw redraw,
                           TModule* module)
    : PhxDialogBase(IDD_ROTATE, pane, module),
      entries_(std::move(entries)),
      current_(start),
      redraw_(std::move(redraw)) {
  // TakePreview frees the old preview before it stores the new one, so preview_ has to be a valid
  // empty record first.
  ClearImage(preview_);
  if (entries_.empty()) throw std::invalid_argument("no photos to rotate");
  if (current_ < 0 || current_ >= (int)entries_.size()) current_ = 0;
  RegisterGrayFrameClass(*GetModule());  // the template frames the preview with it
  // When a constructor throws, its destructor does not run, so the catch block frees the preview;
  // ownedPalette_ is a member and cleans up after itself. The palette is made before the controls
  // that borrow it.
  try {
    TakePreview();
    ownedPalette_.Reset(NewScreenPalette());
    screenPalette_ = ownedPalette_.Get();
    // The control gets the address of preview_, which stays the same while its contents are
    // replaced; SetImage is called after each change.
    picture_ = new TStaticIcon(this, IDC_ROTATE_PREVIEW, &preview_);
    picture_->SetPalette(screenPalette_, false);
    name_ = new TStatic(this, IDC_ROTATE_NAME, 0, module);
    next_ = new TGlyphButton(this, IDC_ROTATE_NEXT, module);
    previous_ = new TGlyphButton(this, IDC_ROTATE_PREVIOUS, module);
    group_ = new TGroupBox(this, IDC_ROTATE_GROUP, module);
    none_ = new TRadioButton(this, IDC_ROTATE_NONE, group_, module);
    right_ = new TGlyphRadioButton(this, IDC_ROTATE_RIGHT, group_, IDB_ROTATE_RIGHT, screenPalette_, module);
    left_ = new TGlyphRadioButton(this, IDC_ROTATE_LEFT, group_, IDB_ROTATE_LEFT, screenPalette_, module);
    half_ = new TRadioButton(this, IDC_ROTATE_HALF, group_, module);
    SetPrevNextGlyphs(this, *previous_, *next_);
  } catch (...) {
    FreeImage(preview_);
    throw;
  }
}

RotateDialog::~RotateDialog() {
  // Until the dialog base takes the palette (when the window is made) the owner frees it.
  FreeImage(preview_);
}

// Hands the palette over once; a later call finds ownedPalette_ empty and answers null. Release
// comes after the TPalette is built, so if new throws, the handle still has its owner.
// screenPalette_ keeps the plain handle for the controls.
TPalette* RotateDialog::CreatePalette() {
  if (!ownedPalette_) return nullptr;
  auto* palette = new TPalette(ownedPalette_.Get(), true);
  ownedPalette_.Release();
  return palette;
}

// The copy is made before the old preview is freed, so a failure to get the thumbnail leaves the
// old picture in place. The assignment passes the pixels on to preview_, and copy must not be
// freed. The thumbnail already shows the stored rotation, so previewRotation_ starts from it.
void RotateDialog::TakePreview() {
  PhxItemInfo& entry = CurrentEntry();
  entry.EnsureThumbnail();
  ImageRecord copy;
  ClearImage(copy);
  CopyImage(copy, entry.Thumbnail());
  FreeImage(preview_);
  preview_ = copy;
  previewRotation_ = entry.Record().flags & kItemRotationMask;
}

void RotateDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  ShowCurrent();
  EnableSteps();
  // Both arrows are off only when there is a single photo, so EnableSteps has to run first.
  if (!next_->IsWindowEnabled() && !previous_->IsWindowEnabled()) {
    next_->ShowWindow(SW_HIDE);
    previous_->ShowWindow(SW_HIDE);
    // The name takes the room up to the right edge of the arrows.
    RECT nameRect, nextRect;
    ::GetWindowRect(name_->HWindow, &nameRect);
    ::GetWindowRect(next_->HWindow, &nextRect);
    ::MapWindowPoints(nullptr, HWindow, (POINT*)&nameRect, 2);
    ::MapWindowPoints(nullptr, HWindow, (POINT*)&nextRect, 2);
    ::MoveWindow(name_->HWindow, nameRect.left, nameRect.top, nextRect.right - nameRect.left,
                 nameRect.bottom - nameRect.top, TRUE);
  }
}

void RotateDialog::ShowCurrent() {
  // The loop relies on the four button ids being consecutive; exactly one button ends up checked.
  for (int id = IDC_ROTATE_NONE; id <= IDC_ROTATE_HALF; ++id)
    ::CheckDlgButton(HWindow, id, id == ButtonOfCode(previewRotation_) ? BST_CHECKED : BST_UNCHECKED);
  name_->ShowWindow(SW_HIDE);
  ::SetWindowTextA(name_->HWindow, CurrentEntry().Record().name);
  name_->ShowWindow(SW_SHOW);
}

void RotateDialog::EnableSteps() {
  next_->EnableWindow(current_ + 1 < (int)entries_.size());
  previous_->EnableWindow(current_ > 0);
}

// Reads the buttons themselves, so the window must exist. Left is what remains when none of the
// other three is checked.
uint32_t RotateDialog::ChosenCode() const {
  if (::IsDlgButtonChecked(HWindow, IDC_ROTATE_NONE) == BST_CHECKED) return 0;
  if (::IsDlgButtonChecked(HWindow, IDC_ROTATE_RIGHT) == BST_CHECKED) return 8;
  if (::IsDlgButtonChecked(HWindow, IDC_ROTATE_HALF) == BST_CHECKED) return 24;
  return 16;
}

// Stores and redraws even when the choice has not changed. The rotation is set before the callback
// runs, so it stays stored if the callback throws.
void RotateDialog::StoreChoice() {
  PhxItemInfo& entry = CurrentEntry();
  entry.SetRotation(ChosenCode());
  if (redraw_) redraw_(entry);
}

// For example, when the preview shows right (8) and left (16) is chosen, it is turned by half
// (24).
void RotateDialog::Choose(uint32_t code) {
  // The preview is turned from what it shows now, not from the photo's stored rotation.
  RotateImageByCode(preview_, RotationBetweenCodes(previewRotation_, code));
  previewRotation_ = code;
  picture_->SetImage(&preview_);
}

// StoreChoice must run while current_ and the buttons still belong to the old photo; if it throws,
// the dialog stays there. TakePreview precedes ShowCurrent, which checks the button for
// previewRotation_. A step past either end does nothing.
void RotateDialog::Step(int delta) {
  const int target = current_ + delta;
  if (target < 0 || target >= (int)entries_.size()) return;
  StoreChoice();
  current_ = target;
  TakePreview();
  picture_->SetImage(&preview_);
  ShowCurrent();
  EnableSteps();
}

// However the window is closed, the shown photo's choice is stored; there is no way to cancel it.
// This happens before the base cleans up because ChosenCode needs the buttons. A failure is shown
// and the cleanup goes on.
void RotateDialog::CleanupWindow() {
  try {
    StoreChoice();
  } catch (...) {
    ShowCaughtException(HWindow);
  }
  PhxDialogBase::CleanupWindow();
}

void RotateDialog::Guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (...) {
    ShowCaughtException(HWindow);
    // Posted, not sent, so the button's handler returns before the window is destroyed.
    PostMessage(WM_CLOSE);
  }
}

// ---- pane commands ---------------------------------------------------------------------

void TurnPhotos(const std::vector<PhxItemInfo*>& photos, uint32_t added, const RotateDialog::CellRedraw& redraw) {
  // Composes with the rotation already there: 8 turned by 8 gives 24, and 16 turned by 8 gives 0.
  // An exception ends the loop and reaches the caller, with the earlier photos already turned.
  for (PhxItemInfo* photo : photos) {
    photo->SetRotation(ComposeRotationCodes(photo->Record().flags & kItemRotationMask, added));
    if (redraw) redraw(*photo);
  }
}

bool RunRotateDialog(TWindow* pane, const std::vector<PhxItemInfo*>& photos, const PhxItemInfo* focused,
                     const RotateDialog::CellRedraw& redraw) {
  if (photos.empty()) return false;
  int start = 0;
  for (size_t i = 0; i < photos.size(); ++i)
    if (photos[i] == focused) start = static_cast<int>(i);
  HWND owner = pane ? pane->GetHandle() : nullptr;
  // The dialog's constructor is inside the try as well, since it takes the first thumbnail and can
  // throw. After a failure the answer is still true; only an empty list gives false.
  try {
    RotateDialog dialog(pane, photos, start, redraw);
    dialog.Execute();
  } catch (...) {
    ShowCaughtException(owner);
  }
  return true;
}
