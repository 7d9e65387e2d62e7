/*
 * Shifts a picture right and down, filling the uncovered strip by one of three modes, and runs the
 * dialog that picks the shifts and mode. ScrollPicture serves both the full picture through Apply
 * and the scaled sample through Preview. It moves whole rows first, then shifts each row sideways
 * through a one-row buffer. The dialog writes into the Scroll object, and the last accepted mode
 * is kept in a file-level variable for the next run.
 */
#include "rtx/filters/second/Scroll.h"

#include <cstring>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/base/Memory.h"
#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/filters/second/SecondSetDialogs.h"

namespace {

// Must stay within 0 .. 2, since the dialog uses the mode as an index into kModeRadios.
int32_t gLastMode = 0;
ScrollBufferAllocator gAllocate = nullptr;

// The leftmost pixel is the high bit: x = 10 tests 0x20 in byte 1.
bool BitAt(const uint8_t* row, int32_t x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }
void SetBit(uint8_t* row, int32_t x, bool on) {
  const uint8_t bit = (uint8_t)(0x80 >> (x & 7));
  row[x >> 3] = on ? (uint8_t)(row[x >> 3] | bit) : (uint8_t)(row[x >> 3] & ~bit);
}

// One pixel of the row from column from of buffer, or the fill value (from < 0).
void PutPixel(uint8_t* row, int32_t x, const uint8_t* buffer, int32_t from, int32_t bits, uint32_t fill) {
  if (bits == 1) {
    SetBit(row, x, from < 0 ? fill != 0 : BitAt(buffer, from));
  } else if (bits == 8) {
    row[x] = from < 0 ? (uint8_t)fill : buffer[from];
  } else if (from < 0) {
    // The low byte goes first: fill 0x112233 is stored as 0x33, 0x22, 0x11.
    row[x * 3] = (uint8_t)fill, row[x * 3 + 1] = (uint8_t)(fill >> 8), row[x * 3 + 2] = (uint8_t)(fill >> 16);
  } else {
    std::memcpy(row + x * 3, buffer + from * 3, 3);
  }
}

// Up to 8 bits the whole row is set, padding included; at 24 bits only the width pixels are
// written.
void FillRow(uint8_t* row, int32_t width, int32_t rowBytes, int32_t bits, uint32_t fill) {
  if (bits == 24) {
    for (int32_t x = 0; x < width; ++x) PutPixel(row, x, nullptr, -1, 24, fill);
  } else {
    std::memset(row, bits == 1 ? (fill ? 0xFF : 0) : (int)(fill & 0xFF), (size_t)rowBytes);
  }
}

}  // namespace

int32_t LastScrollMode() { return gLastMode; }
void SetLastScrollMode(int32_t mode) { gLastMode = mode; }
void SetScrollBufferAllocator(ScrollBufferAllocator allocate) { gAllocate = allocate; }

// source must not be the picture's own pixels, because rows are read after others have been
// overwritten.
bool ScrollPicture(const Scroll& filter, Colorpctldef* picture, const uint8_t* source, int32_t scale) {
  const int32_t w = (int32_t)picture->width, h = (int32_t)picture->height, r = picture->rowBytes;
  const int32_t bits = picture->bits, mode = filter.mode;
  // At scale 60 a shift of 50 becomes 25. Clamping to the size keeps the modulo operands below
  // from going negative; a full-size shift in mode 0 gives the picture back unchanged.
  int32_t dx = scale ? scale * filter.dx / 120 : filter.dx, dy = scale ? scale * filter.dy / 120 : filter.dy;
  dx = dx < 0 ? 0 : dx > w ? w : dx;
  dy = dy < 0 ? 0 : dy > h ? h : dy;
  // Obtained before the first write, so a failure leaves the picture untouched.
  uint8_t* buffer = static_cast<uint8_t*>(gAllocate ? gAllocate((uint32_t)r) : AllocZeroed((uint32_t)r));
  if (!buffer) return false;
  const uint32_t fill = (uint32_t)filter.fill;
  for (int32_t i = 0; i < h; ++i) {
    uint8_t* row = picture->pixels + (size_t)i * (uint32_t)r;
    // Adding h keeps the index non-negative: with h 10 and dy 3, row 0 comes from row 7 and row 3
    // from row 0.
    if (mode == 0 || i >= dy) std::memcpy(row, source + (size_t)((i + h - dy) % h) * (uint32_t)r, (size_t)r);
    else if (mode == 1) std::memcpy(row, source, (size_t)r);
    else FillRow(row, w, r, bits, fill);
  }
  if (dx) {
    for (int32_t i = 0; i < h; ++i) {
      // These rows are already all background, so shifting them would change nothing.
      if (mode == 2 && i < dy) continue;
      uint8_t* row = picture->pixels + (size_t)i * (uint32_t)r;
      // The row is rewritten from left to right, so column dx would otherwise read a column 0 that
      // has already been replaced.
      std::memcpy(buffer, row, (size_t)r);
      for (int32_t j = 0; j < w; ++j) {
        // With w 8 and dx 3, column 3 takes column 0; column 0 takes column 5 in mode 0, column 0
        // in mode 1 and the fill in mode 2.
        const int32_t from = (mode == 0 || j >= dx) ? (j + w - dx) % w : mode == 1 ? 0 : -1;
        PutPixel(row, j, buffer, from, bits, fill);
      }
    }
  }
  FreeBlock(buffer);
  return true;
}

// Scale 0 uses the shifts as they are. Progress is not reported, so the run cannot be stopped
// midway.
int32_t Scroll::Apply(FilterProgress) { return ScrollPicture(*this, target, backup, 0) ? 1 : 0; }

namespace {

constexpr int kModeWrap = 3225, kModeRepeat = 3226, kModeBackground = 3227;
// Indexed by mode. The ids must stay consecutive, as CheckRadioButton clears everything from the
// first to the last.
constexpr int kModeRadios[3] = {kModeWrap, kModeRepeat, kModeBackground};
// Index 0 is the horizontal shift, 1 the vertical one.
constexpr int kEdits[2] = {3221, 3222}, kSpins[2] = {3228, 3229}, kSliders[2] = {3223, 3224};

class DataScrollDlg : public FilterDialog {
 public:
  DataScrollDlg(TWindow* parent, Scroll* filter)
      : FilterDialog(parent, kFilterScroll, filter->target, filter->palette), filter_(filter) {
    for (int i = 0; i < 2; ++i) {
      edits_[i] = new RNumEdit(this, kEdits[i]);
      sliders_[i] = new RHSlider(this, kSliders[i]);
      edits_[i]->AttachUpDown(new TUpDown(this, kSpins[i], edits_[i]));
    }
    AttachLivePreview(filter);
  }

  void SetupWindow() override {
    FilterDialog::SetupWindow();
    const int32_t limits[2] = {(int32_t)filter_->target->width, (int32_t)filter_->target->height};
    const int32_t values[2] = {filter_->dx, filter_->dy};
    for (int i = 0; i < 2; ++i) {
      ::SendDlgItemMessageA(HWindow, kEdits[i], EM_LIMITTEXT, 3, 0);
      sliders_[i]->AttachNumEdit(edits_[i]);
      SetupSliderRange(edits_[i], sliders_[i], 0, limits[i], values[i]);
    }
    ::CheckRadioButton(HWindow, kModeRadios[0], kModeRadios[2], kModeRadios[filter_->mode]);
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
    ready_ = true;
  }

  // The edits' values enter the filter here, so redrawing the sample also brings dx and dy up to
  // date.
  void Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) override {
    filter_->dx = edits_[0]->GetValue();
    filter_->dy = edits_[1]->GetValue();
    ScrollPicture(*filter_, sample, unfiltered, Sample()->Scale());
    MaskFilterResult(filter_, sample, unfiltered);
  }

 protected:
  void ModeClicked() {
    for (int i = 0; i < 3; ++i)
      if (::IsDlgButtonChecked(HWindow, kModeRadios[i]) == BST_CHECKED) filter_->mode = i;
    Changed();
  }
  void EvHScroll(UINT code, UINT, HWND) {
    if (code == 5 || !ready_) return;
    // Compares with the shifts last taken, so a scroll message that changes neither causes no
    // redraw.
    if (edits_[0]->GetValue() != filter_->dx || edits_[1]->GetValue() != filter_->dy) Changed();
  }
  void CmOk() override {
    // Pending text is committed first; the shifts are then read directly, as no preview need have
    // followed the last edit.
    for (RNumEdit* edit : edits_)
      edit->CommitPending();
    filter_->dx = edits_[0]->GetValue();
    filter_->dy = edits_[1]->GetValue();
    FilterDialog::CmOk();
  }

 private:
  void Changed() {
    if (!ready_) return;
    Sample()->Refresh();
    UpdateLivePreview();
  }

  Scroll* filter_;
  RNumEdit* edits_[2];
  RHSlider* sliders_[2];
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(DataScrollDlg);
};

DEFINE_RESPONSE_TABLE1(DataScrollDlg, FilterDialog)
  EV_COMMAND(kModeWrap, ModeClicked),
  EV_COMMAND(kModeRepeat, ModeClicked),
  EV_COMMAND(kModeBackground, ModeClicked),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

}  // namespace

// Each run starts unshifted in the last accepted mode; Cancel leaves gLastMode as it was.
int32_t Scroll::RunDialog(HWND) {
  dx = dy = 0;
  mode = gLastMode;
  DataScrollDlg dialog(nullptr, this);
  if (dialog.Execute() != IDOK) return 0;
  gLastMode = mode;
  return 1;
}
