/*
 * Gives filter dialogs a reduced sample of the picture, the live preview switch and palette
 * handling. When the window is set up, the sample is scaled to fit its control and kept twice,
 * unfiltered and as a working copy. Refresh restores the working copy, lets the derived dialog's
 * Preview filter it and draws it; painting only draws the last result again. Refresh does nothing
 * useful before Setup has made the blocks.
 */
#include "rtx/filters/dialogs/FilterDialog.h"

#include <cstdlib>
#include <cstring>

#include "platform/classlib/TXOwl.h"
#include "rtx/core/base/DcPictures.h"
#include "rtx/core/base/PlaneRows.h"
#include "rtx/document/DisplayObject.h"
#include "rtx/filters/dialogs/FilterPreview.h"

namespace {

constexpr uint32_t kHasMask = 0x1000, kMask8 = 0x200;

// Returns a zeroed block and throws when memory runs out. A request for 0 bytes is raised to 1, so
// a null result can only mean failure.
uint8_t* AllocOrThrow(size_t bytes) {
  auto* block = static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
  if (!block) throw TXOutOfMemory();
  return block;
}

}  // namespace

// ---- FilterSample ----

FilterSample::FilterSample(FilterDialog* owner, int controlId, Colorpctldef* picture, PalletDef* palette)
    : owner_(owner), controlId_(controlId), target_(picture) {
  if (palette) std::memcpy(palette_, palette, sizeof palette_);
}

FilterSample::~FilterSample() { FreeBlocks(); }

// Clears the pointers in both picture headers too, so it can run again from Setup and from the
// destructor without freeing twice.
void FilterSample::FreeBlocks() {
  std::free(pixels_);
  std::free(mask_);
  std::free(unfiltered_);
  pixels_ = mask_ = unfiltered_ = nullptr;
  sample_.pixels = sample_.mask = nullptr;
  original_.pixels = original_.mask = nullptr;
}

HWND FilterSample::Control() const {
  HWND dialog = owner_ ? owner_->GetHandle() : nullptr;
  return dialog ? ::GetDlgItem(dialog, controlId_) : nullptr;
}

void FilterSample::Setup() {
  FreeBlocks();
  RECT client{};
  if (HWND control = Control()) ::GetClientRect(control, &client);
  const uint32_t tw = target_->width, th = target_->height;
  uint32_t width = 0, height = 0;
  // Takes the largest scale in 1/120 that fits, never above 1:1. A 600 by 400 picture in a 150 by
  // 150 control stops at 30, giving 150 by 100. If nothing fits, scale 1 is kept.
  for (int32_t n = 120; n >= 1; --n) {
    width = (uint32_t)n * tw / 120;
    height = (uint32_t)n * th / 120;
    scale_ = n;
    if ((int64_t)width <= client.right && (int64_t)height <= client.bottom) break;
  }
  if (width < 2) width = 2;
  if (height < 2) height = 2;

  sample_ = Colorpctldef{};
  sample_.flags = target_->flags;
  sample_.bits = target_->bits;
  sample_.width = width;
  sample_.height = height;
  sample_.rowBytes = (int32_t)PlaneRowBytes((int32_t)width, target_->bits);
  sample_.planeSize = (uint32_t)sample_.rowBytes * height;
  sample_.color0 = target_->color0;
  sample_.color1 = target_->color1;
  unfiltered_ = AllocOrThrow(sample_.planeSize);
  pixels_ = AllocOrThrow(sample_.planeSize);
  sample_.pixels = pixels_;
  if (target_->flags & kHasMask) {
    sample_.maskRowBytes = (int32_t)PlaneRowBytes((int32_t)width, (target_->flags & kMask8) ? 8 : 1);
    mask_ = AllocOrThrow((size_t)sample_.maskRowBytes * height);
    sample_.mask = mask_;
  }
  // Both headers share one mask block; only their pixels differ.
  original_ = sample_;
  original_.pixels = unfiltered_;
  CreateThumbnail(target_, &sample_);
  std::memcpy(unfiltered_, pixels_, sample_.planeSize);
}

void FilterSample::Refresh() {
  if (!Ready()) return;
  // Each preview starts from the unfiltered pixels, so results do not pile up as the user moves a
  // slider.
  std::memcpy(pixels_, unfiltered_, sample_.planeSize);
  owner_->Preview(&sample_, palette_, unfiltered_);
  if (HWND control = Control()) Draw(control);
}

// Makes the control paint itself at once and then draws the sample over it; in the other order the
// control would cover the sample.
void FilterSample::Paint() {
  HWND control = Control();
  if (!control || !::IsWindowVisible(control)) return;
  ::InvalidateRect(control, nullptr, TRUE);
  ::UpdateWindow(control);
  Draw(control);
}

void FilterSample::Draw(HWND control) {
  if (!Ready() || !control || !::IsWindowVisible(control)) return;
  RECT client{};
  ::GetClientRect(control, &client);
  const int32_t x = (client.right - (int32_t)sample_.width) / 2;
  const int32_t y = (client.bottom - (int32_t)sample_.height) / 2;
  ScopedGetDC dc(control);
  if (!dc) return;
  // Declared after the DC, so the old palette is selected back before the DC is released.
  ScopedSelectPalette palette(dc.Get(), owner_->DisplayPalette(), false);
  if (owner_->DisplayPalette()) ::RealizePalette(dc.Get());
  // The mask plane only says where the filter acts; it is not drawn.
  const uint32_t flags = sample_.flags;
  sample_.flags = 0;
  DrawPicture(dc.Get(), x, y, &sample_, palette_);
  sample_.flags = flags;
}

// For a sample that fits its control this is the rectangle Draw paints, in the control's client
// coordinates. Without a control it is empty.
RECT CenterSampleRect(FilterSample* sample) {
  RECT r{};
  HWND control = sample ? sample->Control() : nullptr;
  if (!control) return r;
  RECT client{};
  ::GetClientRect(control, &client);
  const uint32_t w = sample->Picture()->width, h = sample->Picture()->height;
  r.left = (LONG)(((uint32_t)client.right - w) / 2);
  r.top = (LONG)(((uint32_t)client.bottom - h) / 2);
  r.right = r.left + (LONG)w;
  r.bottom = r.top + (LONG)h;
  return r;
}

// ---- FilterDialog ----

DEFINE_RESPONSE_TABLE1(FilterDialog, RDialog)
  EV_WM_PAINT,
  EV_WM_PALETTECHANGED,
  EV_WM_QUERYNEWPALETTE,
  EV_COMMAND(kFilterLivePreviewId, CmLivePreview),
END_RESPONSE_TABLE;

FilterDialog::FilterDialog(TWindow*, TResId resId, Colorpctldef* picture, PalletDef* palette)
    : RDialog(nullptr, resId) {
  SetPlacementByte(kPlaceCursor);
  sample_ = std::make_unique<FilterSample>(this, kFilterSampleId, picture, palette);
  if (picture && picture->bits == 8 && palette) displayPalette_.Reset(MakePaletteFromEntries(palette, 256));
}

FilterDialog::~FilterDialog() = default;

void FilterDialog::SetupWindow() {
  RDialog::SetupWindow();
  // The base class must have created the controls first, because Setup measures the sample's
  // control to choose the scale.
  sample_->Setup();
  SetCursor(nullptr, IDC_ARROW);
}

void FilterDialog::AttachLivePreview(FilterClass* filter) { livePreview_.Attach(filter); }
void FilterDialog::SetLivePreview(bool on) { livePreview_.Set(on); }
bool FilterDialog::IsLivePreviewOn() const { return livePreview_.IsOn(); }
int32_t FilterDialog::UpdateLivePreview() { return livePreview_.Update(); }
void FilterDialog::CmLivePreview() { livePreview_.FollowCheckBox(GetHandle()); }

void FilterDialog::EvPaint() {
  DefaultProcessing();
  sample_->Paint();
}

// RealizePalette returns how many entries were remapped. In the background the pixels on screen
// are only adjusted to the new mapping, while in the foreground the dialog is repainted.
void RealizeDialogPalette(HWND dialog, HPALETTE palette, bool background) {
  if (!palette || !dialog) return;
  ScopedGetDC dc(dialog);
  ScopedSelectPalette selected(dc.Get(), palette, background);
  const UINT changed = ::RealizePalette(dc.Get());
  if (changed && changed != GDI_ERROR) {
    if (background) ::UpdateColors(dc.Get());
    else ::InvalidateRect(dialog, nullptr, FALSE);
  }
}

void FilterDialog::EvPaletteChanged(HWND changer) {
  DefaultProcessing();
  // A change this dialog caused itself is skipped, since answering it by realizing again could go
  // on without end.
  if (changer != GetHandle()) RealizeDialogPalette(GetHandle(), displayPalette_.Get(), true);
}

bool FilterDialog::EvQueryNewPalette() {
  RealizeDialogPalette(GetHandle(), displayPalette_.Get(), false);
  return true;
}
