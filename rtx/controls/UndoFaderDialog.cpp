/*
 * Fades the last change by blending the picture after it with the picture before it, optionally
 * within a range set by a reference value. The caller supplies both as full-size pixel planes, and
 * the dialog samples them into small copies for its own preview. A changed value goes into
 * settings_ and through Recompute, which blends the small copies and, while the preview box is
 * ticked, the real picture as well. Every blend starts from the untouched after pixels, so changes
 * do not add up. OK leaves the blend in the picture and returns the settings; Cancel puts the
 * after pixels back.
 */
#include "rtx/controls/UndoFaderDialog.h"

#include <algorithm>
#include <cstring>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/DocumentDialogIds.h"
#include "rtx/controls/RSlider.h"
#include "rtx/controls/TransparencyDialog.h"
#include "rtx/raster/PixelEngines.h"

namespace {

// Starts at 70 and changes only when a fade is confirmed. The other options are not remembered.
int32_t gFadeAmount = 70;

bool IsOn(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Counts the row padding too. The after and before planes are copied and read with the target's
// row length, so they must have the same layout.
size_t PlaneBytes(const Colorpctldef& p) { return size_t(p.rowBytes) * p.height; }

}  // namespace

int32_t RememberedFadeAmount() { return gFadeAmount; }

DEFINE_RESPONSE_TABLE1(UndoFaderDlg, RDialog)
  EV_CHILD_NOTIFY(IDC_FADE_AMOUNT, 0x190, AmountEdited),
  EV_CHILD_NOTIFY(IDC_FADE_REFERENCE, 0x190, ReferenceEdited),
  EV_COMMAND(IDC_FADE_RANGE, OptionClicked),
  EV_COMMAND(IDC_FADE_BEFORE, OptionClicked),
  EV_COMMAND(IDC_FADE_AFTER, OptionClicked),
  EV_COMMAND(IDC_FADE_BRIGHTER, OptionClicked),
  EV_COMMAND(IDC_FADE_DARKER, OptionClicked),
  EV_COMMAND(IDC_FADE_PREVIEW_CHECK, PreviewClicked),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

// The caller's record is not read, only written by OK: the working settings start from the
// remembered amount and fixed values. The planes, target and palette are held by reference or
// pointer and must outlive the dialog.
UndoFaderDlg::UndoFaderDlg(TWindow* parent, UndoFadeSettings& settings, const Colorpctldef& target,
                           const uint8_t* after, const uint8_t* before, const PalletDef* palette,
                           std::function<void()> shown)
    : RDialog(parent, IDD_RTX_UNDO_FADER),
      caller_(settings),
      settings_{gFadeAmount, 0, 0, 1, 0},
      target_(target),
      after_(after),
      before_(before),
      palette_(palette),
      shownHook_(std::move(shown)),
      amountSlider_(new RHSlider(this, IDC_FADE_AMOUNT_SLIDER)),
      amountField_(new RNumEdit(this, IDC_FADE_AMOUNT)),
      referenceSlider_(new RHSlider(this, IDC_FADE_REFERENCE_SLIDER)),
      referenceField_(new RNumEdit(this, IDC_FADE_REFERENCE)),
      sample_(new TransSampleCtl(this, IDC_FADE_PREVIEW)) {
  amountField_->AttachUpDown(new TUpDown(this, IDC_FADE_AMOUNT_UPDOWN, amountField_));
  referenceField_->AttachUpDown(new TUpDown(this, IDC_FADE_REFERENCE_UPDOWN, referenceField_));
}

void UndoFaderDlg::SetupWindow() {
  RDialog::SetupWindow();
  amountSlider_->tickStep = 10;
  amountSlider_->snapToTicks = 1;
  // The links, ranges and values are set while ready_ is still false, so notifications they cause
  // do not start a blend on buffers that do not exist yet.
  amountSlider_->AttachNumEdit(amountField_);
  amountField_->SetRange(0, 100);
  amountField_->SetValue(settings_.amount);
  referenceSlider_->tickStep = 1;
  referenceSlider_->snapToTicks = 0;
  referenceSlider_->AttachNumEdit(referenceField_);
  referenceField_->SetRange(0, 255);
  referenceField_->SetValue(settings_.reference);
  ::CheckRadioButton(HWindow, IDC_FADE_BEFORE, IDC_FADE_AFTER, settings_.judgeBefore ? IDC_FADE_BEFORE : IDC_FADE_AFTER);
  ::CheckRadioButton(HWindow, IDC_FADE_BRIGHTER, IDC_FADE_DARKER, settings_.brighterPart ? IDC_FADE_BRIGHTER : IDC_FADE_DARKER);
  ::CheckDlgButton(HWindow, IDC_FADE_RANGE, settings_.limitRange ? BST_CHECKED : BST_UNCHECKED);
  EnableRange();

  // The preview: the largest n/120 of the picture that fits the control.
  RECT c{};
  ::GetClientRect(sample_->GetHandle(), &c);
  const int32_t tw = int32_t(target_.width), th = int32_t(target_.height);
  int32_t n = 120;
  // A 1200 x 800 picture in a 200 x 150 control stops at n = 20 and gives 200 x 133. A smaller
  // picture keeps its size.
  for (; n > 1; --n)
    if (n * tw / 120 <= c.right && n * th / 120 <= c.bottom) break;
  const int32_t pw = std::max(1, n * tw / 120), ph = std::max(1, n * th / 120);
  const int32_t bpp = target_.bits == 24 ? 3 : 1;
  // The preview keeps the picture's own depth, so FadeImage treats it as it treats the full
  // picture; conversion to 24 bits comes only for drawing.
  preview_.bits = target_.bits;
  preview_.width = uint32_t(pw);
  preview_.height = uint32_t(ph);
  preview_.rowBytes = (pw * bpp + 3) & ~3;
  preview_.maskRowBytes = target_.mask ? (pw + 3) & ~3 : 0;
  previewPixels_.assign(PlaneBytes(preview_), 0);
  previewAfter_.assign(PlaneBytes(preview_), 0);
  previewBefore_.assign(PlaneBytes(preview_), 0);
  previewMask_.assign(size_t(preview_.maskRowBytes) * ph, 0);
  for (int32_t y = 0; y < ph; ++y) {
    const int32_t sy = int32_t(int64_t(y) * th / ph);
    for (int32_t x = 0; x < pw; ++x) {
      const int32_t sx = int32_t(int64_t(x) * tw / pw);
      const size_t s = size_t(sy) * target_.rowBytes + size_t(sx) * bpp, o = size_t(y) * preview_.rowBytes + size_t(x) * bpp;
      // Whole pixels are picked, not averaged, because an 8-bit value is a palette index and a
      // mean of indices would be an unrelated colour.
      std::memcpy(&previewAfter_[o], after_ + s, size_t(bpp));
      std::memcpy(&previewBefore_[o], before_ + s, size_t(bpp));
      if (target_.mask) previewMask_[size_t(y) * preview_.maskRowBytes + x] = target_.mask[size_t(sy) * target_.maskRowBytes + sx];
    }
  }
  // The pointers are taken only after the vectors have their final size; resizing one later would
  // leave them dangling.
  preview_.pixels = previewPixels_.data();
  preview_.mask = target_.mask ? previewMask_.data() : nullptr;
  rows_.assign(size_t((pw * 3 + 3) & ~3) * ph, 0);
  sample_->SetPreview(&rows_, pw, ph);
  // Recompute returns at once while this is false, so it must be set before the first preview.
  ready_ = true;
  Recompute();
}

// Greys out everything that matters only with a limited range. The reference controls are listed
// separately from the run of ids, and the amount stays usable in either case.
void UndoFaderDlg::EnableRange() {
  const bool on = settings_.limitRange != 0;
  for (int id = IDC_FADE_RANGE + 1; id <= 6415; ++id)
    if (HWND item = ::GetDlgItem(HWindow, id)) ::EnableWindow(item, on);
  for (int id : {IDC_FADE_REFERENCE, IDC_FADE_REFERENCE_UPDOWN, IDC_FADE_REFERENCE_SLIDER})
    if (HWND item = ::GetDlgItem(HWindow, id)) ::EnableWindow(item, on);
}

void UndoFaderDlg::Recompute() {
  if (!ready_) return;
  // Resets the output to the after pixels, removing what the previous blend and the checkerboard
  // wrote.
  std::memcpy(previewPixels_.data(), previewAfter_.data(), previewPixels_.size());
  FadeImage(settings_, preview_, previewAfter_.data(), previewBefore_.data());
  if (preview_.mask) {
    // Outside the selection the checkerboard shows: the weights turned into the selection's
    // sense around the blend.
    for (uint8_t& m : previewMask_) m = uint8_t(255 - m);
    // The mask flags are on only for this call and are cleared again, so the next FadeImage gets
    // the preview with the flags it had before.
    preview_.flags |= CPF_MASK | CPF_MASK8;
    BlendOutsideMask(0xFFFFFF, &preview_, previewBefore_.data());
    preview_.flags &= ~(CPF_MASK | CPF_MASK8);
    // Inverting twice restores each weight, as 255 - (255 - m) = m. Without it every other preview
    // would use the mask in the wrong sense.
    for (uint8_t& m : previewMask_) m = uint8_t(255 - m);
  }
  // 24-bit rows to draw.
  const int32_t pw = int32_t(preview_.width), ph = int32_t(preview_.height), rowOut = (pw * 3 + 3) & ~3;
  for (int32_t y = 0; y < ph; ++y)
    for (int32_t x = 0; x < pw; ++x) {
      uint8_t* out = &rows_[size_t(y) * rowOut + size_t(x) * 3];
      if (preview_.bits == 24) {
        std::memcpy(out, &previewPixels_[size_t(y) * preview_.rowBytes + size_t(x) * 3], 3);
      } else {
        const uint8_t v = previewPixels_[size_t(y) * preview_.rowBytes + x];
        if (palette_) {
          out[0] = palette_[v].blue, out[1] = palette_[v].green, out[2] = palette_[v].red;
        } else {
          // An 8-bit picture without a palette is drawn as grey levels.
          out[0] = out[1] = out[2] = v;
        }
      }
    }
  if (HWindow) ::InvalidateRect(sample_->GetHandle(), nullptr, FALSE);
  // The full picture is blended again only while the user has it shown, as this costs far more
  // than the small preview.
  if (shown_) ShowInPicture(true);
}

void UndoFaderDlg::ShowInPicture(bool show) {
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  // Begins with the after pixels, so hiding the preview needs nothing more and showing it never
  // fades a picture already faded.
  std::memcpy(target_.pixels, after_, PlaneBytes(target_));
  if (show) FadeImage(settings_, target_, after_, before_);
  // The caller's function takes over the redrawing if there is one; otherwise the owner window is
  // invalidated.
  if (shownHook_) shownHook_();
  else if (HWND owner = ::GetParent(HWindow)) ::InvalidateRect(owner, nullptr, FALSE);
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
}

void UndoFaderDlg::AmountEdited() {
  if (!ready_) return;
  const int32_t v = amountField_->GetValue();
  // Field and slider can both report the same change; comparing with the stored value avoids a
  // second blend.
  if (v == settings_.amount) return;
  settings_.amount = v;
  Recompute();
}

void UndoFaderDlg::ReferenceEdited() {
  if (!ready_) return;
  const int32_t v = referenceField_->GetValue();
  if (v == settings_.reference) return;
  settings_.reference = v;
  Recompute();
}

void UndoFaderDlg::EvHScroll(UINT code, UINT, HWND control) {
  if (!ready_) return;
  // The amount waits for SB_THUMBPOSITION, whereas the reference below follows every scroll code
  // except tracking.
  if (control == amountSlider_->GetHandle() && code == SB_THUMBPOSITION && amountSlider_->GetPosition() != settings_.amount) {
    settings_.amount = amountSlider_->GetPosition();
    Recompute();
  } else if (control == referenceSlider_->GetHandle() && code != SB_THUMBTRACK &&
             referenceSlider_->GetPosition() != settings_.reference) {
    settings_.reference = referenceSlider_->GetPosition();
    Recompute();
  }
}

void UndoFaderDlg::ReadOptions() {
  // One button of each radio pair is enough to read: when it is off, the other choice holds.
  settings_.limitRange = IsOn(HWindow, IDC_FADE_RANGE);
  settings_.judgeBefore = IsOn(HWindow, IDC_FADE_BEFORE);
  settings_.brighterPart = IsOn(HWindow, IDC_FADE_BRIGHTER);
}

void UndoFaderDlg::OptionClicked() {
  const UndoFadeSettings old = settings_;
  ReadOptions();
  EnableRange();
  // Clicking a radio button that is already chosen changes nothing, so the blend is skipped.
  if (std::memcmp(&old, &settings_, sizeof old) != 0) Recompute();
}

void UndoFaderDlg::PreviewClicked() {
  shown_ = IsOn(HWindow, IDC_FADE_PREVIEW_CHECK);
  ShowInPicture(shown_ != 0);
}

void UndoFaderDlg::CmOk() {
  // Typed text is taken over before the check, and the values are read again afterwards, so the
  // final blend uses what the fields show.
  amountField_->CommitText(false);
  referenceField_->CommitText(false);
  if (!CanClose()) return;
  settings_.amount = amountField_->GetValue();
  settings_.reference = referenceField_->GetValue();
  ReadOptions();
  // With the preview off the picture has not received the blend, so it is made here from the after
  // pixels.
  if (!shown_) {
    std::memcpy(target_.pixels, after_, PlaneBytes(target_));
    FadeImage(settings_, target_, after_, before_);
  }
  gFadeAmount = settings_.amount;
  caller_ = settings_;
  RDialog::CmOk();
}

void UndoFaderDlg::CmCancel() {
  // Exactly the picture after the last change again.
  std::memcpy(target_.pixels, after_, PlaneBytes(target_));
  RDialog::CmCancel();
}

// The result is the picture itself; the settings record is dropped, and only the amount is
// remembered. The shown function is called from ShowInPicture, not after the final writes of OK
// and Cancel.
bool RunUndoFadeDialog(const Colorpctldef& target, const uint8_t* after, const uint8_t* before, const PalletDef* palette,
                       TWindow* parent, std::function<void()> shown) {
  UndoFadeSettings settings{};
  UndoFaderDlg dialog(parent, settings, target, after, before, palette, std::move(shown));
  return dialog.Execute() == IDOK;
}
