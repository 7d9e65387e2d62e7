/*
 * Shows the memo of a photo entry for editing and, when several pictures are marked in the pane,
 * lets the user walk through them in one dialog. The constructor collects the entries, and
 * SetupWindow fills the controls from current_ and memo_. Both step commands end in StepTo, which
 * writes the edit's text back to the entry being left before it loads the next. On OK, CloseWindow
 * copies the text shown into memo_, from where ShowMemoDialog stores it in the entry then current
 * and saves the album's items.
 */
#include "phx/windows/ItemMemoDialog.h"

#include <imm.h>

#include <algorithm>
#include <exception>

#include "phx/controls/PhxPictureControl.h"
#include "phx/controls/PhxTextButtonGadget.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxWindowServices.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/DrawShapes.h"
#include "phx/windows/PhxPane.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TEdit.h"
#include "platform/classlib/TGdiObject.h"

namespace {

// A glyph button that never switches the input method on when it takes the focus.
class RxGlyphButton : public TGlyphButton {
 public:
  RxGlyphButton(TWindow* parent, int id) : TGlyphButton(parent, id) {}
  void SetupWindow() override {
    TGlyphButton::SetupWindow();
    ImmAssociateContext(HWindow, nullptr);
  }
};

std::string MemoTextOf(HWND h) {
  const int n = ::GetWindowTextLengthA(h);
  // One byte more than the text, because GetWindowTextA also writes a terminator; the resize below
  // drops it again. A 5-byte memo is read into 6 bytes and returned as 5.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  ::GetWindowTextA(h, &text[0], n + 1);
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  return text;
}

}  // namespace

DEFINE_RESPONSE_TABLE1(GetItemMemoDialog, PhxDialogBase)
  EV_COMMAND(GetItemMemoDialog::kNext, CmNext),
  EV_COMMAND(GetItemMemoDialog::kPrevious, CmPrevious),
END_RESPONSE_TABLE;

GetItemMemoDialog::GetItemMemoDialog(PhxPane* pane, PhxItemInfo* entry, TWindow* owner)
    : PhxDialogBase(kDialogId, owner), current_(entry) {
  if (pane)
    for (int i = 0; i < pane->Count(); ++i)
      if (pane->Entry(i)->IsMarked()) pictures_.push_back(pane->Entry(i));
  // Keeps current_ among pictures_, which CurrentIndex relies on. With A and C marked and B
  // opened, the list is A, C, B; without a pane it is B alone.
  if (std::find(pictures_.begin(), pictures_.end(), entry) == pictures_.end()) pictures_.push_back(entry);
  memo_ = entry->Memo();
  RegisterGrayFrameClass(::GetModuleHandleA(nullptr));
  thumbnail_ = new TStaticIcon(this, kThumbnail, nullptr);
  name_ = new TStaticText(this, kName);
  edit_ = new TEdit(this, kMemo, 0);
  next_ = new RxGlyphButton(this, kNext);
  previous_ = new RxGlyphButton(this, kPrevious);
  SetPrevNextGlyphs(this, *previous_, *next_);
}

TPalette* GetItemMemoDialog::CreatePalette() { return new TPalette(NewScreenPalette(), true); }

void GetItemMemoDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  if (Palette()) thumbnail_->SetPalette(*Palette(), false);
  ::SetWindowTextA(name_->HWindow, current_->Record().name);
  ::SetWindowTextA(edit_->HWindow, memo_.c_str());
  ShowThumbnail();
  UpdateButtons();
  ::PostMessageA(HWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit_->HWindow), TRUE);
}

int GetItemMemoDialog::CurrentIndex() const {
  return static_cast<int>(std::find(pictures_.begin(), pictures_.end(), current_) - pictures_.begin());
}

// At index 0 of 3 only next is enabled, at index 2 only previous; a single picture hides both.
void GetItemMemoDialog::UpdateButtons() {
  const int n = static_cast<int>(pictures_.size());
  const int i = CurrentIndex();
  const bool several = n > 1;
  ::ShowWindow(next_->HWindow, several ? SW_SHOWNA : SW_HIDE);
  ::ShowWindow(previous_->HWindow, several ? SW_SHOWNA : SW_HIDE);
  ::EnableWindow(next_->HWindow, several && i < n - 1);
  ::EnableWindow(previous_->HWindow, several && i > 0);
}

void GetItemMemoDialog::ShowThumbnail() {
  if (current_->Record().flags & kItemNoThumbnail) {
    PhxData* catalog = current_->Album() ? current_->Album()->Catalog() : nullptr;
    thumbnail_->SetImage(catalog ? const_cast<ImageRecord*>(&catalog->BlankThumbnail()) : nullptr);
    return;
  }
  try {
    current_->EnsureThumbnail();
    thumbnail_->SetImage(const_cast<ImageRecord*>(&current_->Thumbnail()));
  } catch (const std::exception&) {
    // A thumbnail that cannot be made leaves the control empty, and the memo can still be edited.
    thumbnail_->SetImage(nullptr);
  }
}

void GetItemMemoDialog::StepTo(int index) {
  // CmNext on the last picture asks for the index past the end and CmPrevious on the first for -1;
  // both return here before anything is stored.
  if (index < 0 || index >= static_cast<int>(pictures_.size())) return;
  // Must come before current_ moves on, or the text would land in the wrong entry.
  current_->SetMemo(MemoTextOf(edit_->HWindow));
  current_ = pictures_[static_cast<size_t>(index)];
  memo_ = current_->Memo();
  // Hidden while it changes, so that the old text does not shine through.
  ::ShowWindow(name_->HWindow, SW_HIDE);
  ::SetWindowTextA(name_->HWindow, current_->Record().name);
  ::ShowWindow(name_->HWindow, SW_SHOWNA);
  ::UpdateWindow(name_->HWindow);
  ::SetWindowTextA(edit_->HWindow, memo_.c_str());
  ShowThumbnail();
  UpdateButtons();
}

void GetItemMemoDialog::CmNext() { StepTo(CurrentIndex() + 1); }
void GetItemMemoDialog::CmPrevious() { StepTo(CurrentIndex() - 1); }

void GetItemMemoDialog::CloseWindow(int retVal) {
  // Read while the edit window still exists; ShowMemoDialog asks for MemoText only after Execute
  // has returned.
  if (retVal == IDOK && edit_->HWindow) memo_ = MemoTextOf(edit_->HWindow);
  PhxDialogBase::CloseWindow(retVal);
}

void GetItemMemoDialog::Destroy(int retVal) {
  if (HWindow && edit_->HWindow) {
    if (HIMC imc = ImmGetContext(edit_->HWindow)) {
      // An open input method is switched off and on again and so ends as it was. This needs the
      // edit's window, hence its place before the base class's Destroy.
      if (ImmGetOpenStatus(imc)) {
        ImmSetOpenStatus(imc, FALSE);
        ImmSetOpenStatus(imc, TRUE);
      }
      ImmReleaseContext(edit_->HWindow, imc);
    }
  }
  PhxDialogBase::Destroy(retVal);
}

bool ShowMemoDialog(PhxPane* pane, PhxItemInfo* entry, TWindow* owner) {
  if (!entry) return false;
  try {
    GetItemMemoDialog dialog(pane, entry, owner);
    const bool ended = dialog.Execute() == IDOK;
    // Current() may by now be another entry than the one the dialog was opened on.
    if (ended) dialog.Current()->SetMemo(dialog.MemoText());
    // The memos written (those stepped away from count too, whichever way the dialog
    // ended) go to the index file now, not only when the window closes.
    if (PhxCategory* album = entry->Album()) album->SaveItems();
    return ended;
  } catch (...) {
    ShowCaughtException(owner ? owner->HWindow : nullptr);
  }
  return false;
}
