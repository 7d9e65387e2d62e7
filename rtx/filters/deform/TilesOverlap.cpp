/*
 * Cuts a picture into tiles between joints, or makes it repeat by fading its far strips into its
 * near edges, with a dialog for each. A change in either dialog refreshes the sample, which calls
 * Preview; the previews use the same routines as Apply, with lengths scaled by the sample's scale
 * in 1/120. The tile choices go to the program's settings when the dialog ends with OK, the
 * overlaps to two file-level variables when the filter is applied.
 */
#include "rtx/filters/deform/TilesOverlap.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "framework/RNumEdit.h"
#include "platform/classlib/TCommCtrl.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/core/base/PixelBlend.h"
#include "rtx/filters/dialogs/FilterColour.h"
#include "rtx/filters/dialogs/OneColorBtn.h"
#include "rtx/filters/effects/PixelAccess.h"
#include "rtx/raster/Geometry.h"

using namespace filterpixels;

namespace {

constexpr int kWidthEdit = 2091, kHeightEdit = 2092, kJointEdit = 2093, kWidthSlider = 2094, kHeightSlider = 2095,
              kSwatch = 2096, kJointUpDown = 2097, kShift = 2099, kRaise = 2100, kWidthUpDown = 3228,
              kHeightUpDown = 3229;
constexpr int kHorizontalEdit = 3141, kVerticalEdit = 3142, kHorizontalSlider = 3143, kVerticalSlider = 3144,
              kHorizontalUpDown = 3145, kVerticalUpDown = 3146;

// One tile's place in its grid cell: the offset is added to a face pixel's position to find its
// source pixel, and faceX and faceY are the last joint column and row before the face, since the
// face test is strict.
struct Tile {
  int32_t faceX, faceY, offsetX, offsetY;
};

int32_t gOverlapH = 5, gOverlapV = 5;

int64_t SystemJointColour(HWND owner, uint32_t current) {
  return ChooseFilterColour(owner, current, "目地色", 7093, ::GetDlgItem(owner, kSwatch));
}
JointColourChooser gChooser = SystemJointColour;

// Lightens (percent 130, at most 255) or darkens (70) a pixel: grey values directly, colours
// through their luminance.
void ScaleLight(uint8_t* p, int32_t bytes, int32_t percent) {
  if (bytes == 1) {
    *p = (uint8_t)std::min(*p * percent / 100, 255);
    return;
  }
  // Pixels are stored blue first, while the conversion takes red first.
  int32_t t[3] = {p[2], p[1], p[0]};
  RgbToYCbCr(t);
  t[0] = std::min(t[0] * percent / 100, 255);
  YCbCrToRgb(t);
  p[2] = (uint8_t)t[0], p[1] = (uint8_t)t[1], p[0] = (uint8_t)t[2];
}

// Writes the low byte first, the order pixels are stored in; a grey pixel takes the low byte
// alone.
void PutColour(uint8_t* p, int32_t bytes, uint32_t colour) {
  p[0] = (uint8_t)colour;
  if (bytes == 3) p[1] = (uint8_t)(colour >> 8), p[2] = (uint8_t)(colour >> 16);
}

}  // namespace

void SetJointColourChooser(JointColourChooser chooser) { gChooser = chooser ? chooser : SystemJointColour; }

// ---- Tiles ----

int32_t Tiles::Render(FilterProgress progress, const uint8_t* source, Colorpctldef* destination) const {
  if (destination->bits != 8 && destination->bits != 24) return 0;
  const int32_t width = (int32_t)destination->width, height = (int32_t)destination->height;
  const int32_t bytes = destination->bits / 8;
  // At preview scale 60 a tile of 50 becomes 25 and a joint of 5 becomes 2. Nothing drops below 1,
  // because the tile sizes are divisors and g below must not be 0.
  auto scaled = [this](int32_t v) { return std::max(previewScale ? previewScale * v / 120 : v, 1); };
  // sizes of 0 from an old settings file would divide by zero
  const int32_t c = scaled(tileWidth), d = scaled(tileHeight), e = scaled(jointWidth);
  // The extra column and row hold the cut tiles at the right and bottom edges; when the size
  // divides evenly they stay unused.
  const int32_t columns = width / c + 1, rows = height / d + 1;
  std::vector<Tile> tiles;
  try {
    tiles.assign((size_t)columns * rows, Tile{});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // g is half the joint rounded up and h is half of that: a joint of 5 gives 3 and 1, so an
  // unshifted face starts after column 4 of its cell. A shift takes a remainder by g off the
  // offset; a remainder of 2 turns 1 into -1, and the face then starts after column 2.
  const int32_t g = (e + 1) / 2, h = g / 2;
  for (Tile& t : tiles) {
    t.offsetX = t.offsetY = h;
    if (shift) {
      t.offsetX -= NextRandom() % g;
      t.offsetY -= NextRandom() % g;
    }
    t.faceX = g + t.offsetX;
    t.faceY = g + t.offsetY;
  }
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* out = RowOf(destination, y);
    const int32_t t = y % d;
    const Tile* row = tiles.data() + (size_t)(y / d) * columns;
    for (int32_t x = 0; x < width; ++x) {
      const Tile& tile = row[x / c];
      const int32_t u = x % c;
      uint8_t* p = out + bytes * x;
      // With tiles of 50 and a joint of 5 an unshifted face covers positions 5 to 48. A joint as
      // wide as the tile leaves no face, so the whole cell takes the joint colour.
      if (!(tile.faceY < t && t < tile.faceY + d - e && tile.faceX < u && u < tile.faceX + c - e)) {
        PutColour(p, bytes, (uint32_t)jointColour);
        continue;
      }
      // a face of the cut last tiles may reach past the edge: the nearest pixel inside
      const int32_t sx = std::clamp(x + tile.offsetX, 0, width - 1), sy = std::clamp(y + tile.offsetY, 0, height - 1);
      std::memcpy(p, source + (size_t)sy * (uint32_t)destination->rowBytes + (size_t)bytes * sx, (size_t)bytes);
      if (!raise) continue;
      // The first row and column of the face are lightened and the last ones darkened. The light
      // test comes first, so light wins in the top right and bottom left corners.
      if (t == tile.faceY + 1 || u == tile.faceX + 1) ScaleLight(p, bytes, 130);
      else if (t == tile.faceY + d - e - 1 || u == tile.faceX + c - e - 1) ScaleLight(p, bytes, 70);
    }
    if (ReportFilterProgress(progress, y, height)) return 0;
  }
  return 1;
}

int32_t Tiles::RunDialog(HWND) {
  tileWidth = std::max<int32_t>(TileWidth.Get(), 1);
  tileHeight = std::max<int32_t>(TileHeight.Get(), 1);
  // One setting packs three choices: the width in the low 14 bits, 0x4000 for raised and 0x8000
  // for shifted. A shifted joint of 5 is stored as 0x8005.
  const uint16_t joint = TileJoint.Get();
  jointWidth = std::max<int32_t>(joint & 0x3FFF, 1);
  shift = joint & 0x8000 ? 1 : 0;
  raise = joint & 0x4000 ? 1 : 0;
  // The joint colour starts from the fill colour on each run and is not saved with the other
  // choices.
  jointColour = fill;
  {
    TilesDialog dialog(this);
    if (dialog.Execute() != IDOK) return 0;
  }
  TileWidth.Set((int16_t)tileWidth);
  TileHeight.Set((int16_t)tileHeight);
  TileJoint.Set((uint16_t)((jointWidth & 0x3FFF) | (shift ? 0x8000 : 0) | (raise ? 0x4000 : 0)));
  return 1;
}

int32_t Tiles::Apply(FilterProgress progress) {
  // A scale of 0 makes Render take the lengths as picture pixels.
  previewScale = 0;
  return Render(progress, backup, target);
}

// ---- Overlap ----

void RememberedOverlaps(int32_t* horizontal, int32_t* vertical) {
  *horizontal = gOverlapH;
  *vertical = gOverlapV;
}

// Keeps the top left part and blends the strips cut off at the right and bottom into its left and
// top edges. Column 0 becomes what followed the last kept column, so copies laid side by side
// join. On entry picture must hold the same pixels as source, because each blend starts from what
// is in place.
int32_t OverlapPicture(Colorpctldef* picture, const uint8_t* source, int32_t eh, int32_t ev, int32_t previewScale,
                       int32_t fill) {
  if (picture->bits != 8 && picture->bits != 24) return 2;
  const int32_t width = (int32_t)picture->width, height = (int32_t)picture->height, bytes = picture->bits / 8;
  if (previewScale) {
    eh = previewScale * eh / 120, ev = previewScale * ev / 120;
    fill = 0xC0C0C0;
  }
  // At most half the picture, so that a strip and the edge it fades into share no pixels.
  eh = std::clamp(eh, 0, width / 2), ev = std::clamp(ev, 0, height / 2);
  const int32_t w = width - eh, h = height - ev;
  // the mask as it was before this run: the source positions' mask bytes
  const bool masked = (picture->flags & 0x200) && picture->mask;
  std::vector<uint8_t> mask;
  if (masked) mask.assign(picture->mask, picture->mask + (size_t)picture->maskRowBytes * height);
  auto maskAt = [&](int32_t x, int32_t y) -> uint8_t* { return picture->mask + (size_t)y * picture->maskRowBytes + x; };
  auto blend = [&](int32_t x, int32_t y, int32_t sx, int32_t sy, uint32_t a, uint32_t b) {
    uint8_t* p = RowOf(picture, y) + bytes * x;
    const uint8_t* s = source + (size_t)sy * (uint32_t)picture->rowBytes + (size_t)bytes * sx;
    if (masked) {
      uint8_t* md = maskAt(x, y);
      const uint8_t ms = mask[(size_t)sy * picture->maskRowBytes + sx];
      // With neither pixel masked nothing changes. If only the source is masked its pixel is
      // copied whole, if only the destination is masked its own pixel stays, and two masked pixels
      // are blended. The larger mask value is kept.
      if (!*md && !ms) return;
      if (!*md) std::memcpy(p, s, (size_t)bytes);
      else if (ms) bytes == 3 ? BlendRgbPixelWeighted(p, a, ReadRgb(s), b) : BlendBytePixelWeighted(p, a, *s, b);
      *md = std::max(*md, ms);
      return;
    }
    if (bytes == 3) BlendRgbPixelWeighted(p, a, ReadRgb(s), b);
    else BlendBytePixelWeighted(p, a, *s, b);
  };
  // Fills a pixel of the cut strips and takes it out of the mask, so the strips no longer count as
  // part of the masked area.
  auto background = [&](int32_t x, int32_t y) {
    PutColour(RowOf(picture, y) + bytes * x, bytes, (uint32_t)fill);
    if (masked) *maskAt(x, y) = 0;
  };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if (y >= h || x >= w) {
        background(x, y);
        continue;
      }
      if (x < eh) {
        // The weights run in opposite directions: with an overlap of 5, column 0 gets 0 and 255
        // and column 4 gets 204 and 51. An overlap of 0 never enters this branch, so there is no
        // division by zero.
        const uint32_t a = (uint32_t)(x * 255 / eh), b = (uint32_t)((eh - x) * 255 / eh);
        blend(x, y, w + x, y, a, b);
        if (y < ev) blend(x, y, w + x, y + h, a, b);
      }
      // Where the left and top edges meet, a pixel passes through four blends, each working on the
      // result of the one before, so their order affects the colour.
      if (y < ev) {
        const uint32_t a = (uint32_t)(y * 255 / ev), b = (uint32_t)((ev - y) * 255 / ev);
        blend(x, y, x, y + h, a, b);
        if (x < eh) blend(x, y, x + w, y + h, a, b);
      }
    }
  }
  return 2;
}

int32_t Overlap::RunDialog(HWND) {
  OverlapFilterSetDlg dialog(this);
  return dialog.Execute() == IDOK ? 2 : 0;
}

int32_t Overlap::Apply(FilterProgress) {
  const int32_t r = OverlapPicture(target, backup, horizontal, vertical, 0, fill);
  // The unscaled lengths are remembered only once the filter runs, so a cancelled dialog leaves
  // the earlier ones for next time.
  gOverlapH = horizontal, gOverlapV = vertical;
  return r;
}

// ---- TilesDialog ----

DEFINE_RESPONSE_TABLE1(TilesDialog, FilterDialog)
  EV_WM_HSCROLL,
  EV_CHILD_NOTIFY(kWidthEdit, 0x190, OnSizeEdited),
  EV_CHILD_NOTIFY(kHeightEdit, 0x190, OnSizeEdited),
  EV_CHILD_NOTIFY(kJointEdit, 0x190, OnJointEdited),
  EV_COMMAND(kSwatch, OnJointColour),
  EV_COMMAND(kShift, OnFlags),
  EV_COMMAND(kRaise, OnFlags),
END_RESPONSE_TABLE;

TilesDialog::TilesDialog(Tiles* filter)
    : FilterDialog(nullptr, kFilterTiles, filter->target, filter->palette),
      filter_(filter),
      width_(this, kWidthEdit, kWidthUpDown, kWidthSlider),
      height_(this, kHeightEdit, kHeightUpDown, kHeightSlider),
      joint_(new RNumEdit(this, kJointEdit)),
      jointUpDown_(new TUpDown(this, kJointUpDown, nullptr)),
      swatch_(new OneColorBtn(this, kSwatch)) {
  joint_->AttachUpDown(jointUpDown_);
  if (filter->target->bits == 8 && filter->palette) swatch_->SetPalette(filter->palette);
  AttachLivePreview(filter);
}

void TilesDialog::SetupWindow() {
  FilterDialog::SetupWindow();
  // The controls allow no tile or joint larger than the picture's shorter side.
  const int32_t largest =
      std::max<int32_t>((int32_t)std::min(filter_->target->width, filter_->target->height), 1);
  width_.Setup(1, largest, std::min(filter_->tileWidth, largest));
  height_.Setup(1, largest, std::min(filter_->tileHeight, largest));
  joint_->SetRange(1, largest);
  jointUpDown_->SetRange(1, largest);
  joint_->SetValue(std::min(filter_->jointWidth, largest));
  swatch_->Color = (uint32_t)filter_->jointColour;
  ::InvalidateRect(swatch_->GetHandle(), nullptr, TRUE);
  ::CheckDlgButton(HWindow, kShift, filter_->shift ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(HWindow, kRaise, filter_->raise ? BST_CHECKED : BST_UNCHECKED);
  // Notifications sent while the controls were being filled have been ignored; otherwise Changed
  // would have read half-filled controls back into the filter.
  ready_ = true;
  Changed();
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  SetLivePreview(false);
}

// Reads the sizes and flags again whichever control changed. The sample is refreshed even if they
// are the same, since a new joint colour also comes through here.
void TilesDialog::Changed() {
  if (!ready_) return;
  filter_->tileWidth = width_.Value();
  filter_->tileHeight = height_.Value();
  filter_->jointWidth = std::max(joint_->GetValue(), 1);
  filter_->shift = ::IsDlgButtonChecked(HWindow, kShift) == BST_CHECKED;
  filter_->raise = ::IsDlgButtonChecked(HWindow, kRaise) == BST_CHECKED;
  Sample()->Refresh();
  UpdateLivePreview();
}

void TilesDialog::EvHScroll(UINT code, UINT position, HWND control) {
  int32_t v = 0;
  if (width_.IsSlider(control)) {
    if (width_.SliderMoved(this, code, position, control, &v)) Changed();
  } else if (height_.IsSlider(control)) {
    if (height_.SliderMoved(this, code, position, control, &v)) Changed();
  } else {
    TWindow::EvHScroll(code, position, control);
  }
}

void TilesDialog::OnSizeEdited() { Changed(); }
void TilesDialog::OnJointEdited() { Changed(); }
void TilesDialog::OnFlags() { Changed(); }

void TilesDialog::OnJointColour() {
  const bool grey = filter_->target->bits == 8;
  uint32_t current = (uint32_t)filter_->jointColour;
  // The chooser takes three bytes, so a grey value of 0x80 is offered as 0x808080.
  if (grey) current = current & 0xFF, current |= current << 8 | current << 16;
  ::EnableWindow(HWindow, FALSE);
  const int64_t chosen = gChooser(HWindow, current);
  ::EnableWindow(HWindow, TRUE);
  // The dialog is enabled again before this test, so a cancel does not leave it locked.
  if (chosen < 0) return;
  uint32_t colour = (uint32_t)chosen;
  if (grey) {
    // a grey picture's joint is the luminance of the chosen colour
    const uint32_t b = colour & 0xFF, g = colour >> 8 & 0xFF, r = colour >> 16 & 0xFF;
    // The weights are thousandths, with 500 added to round: pure red gives 76, pure green 150 and
    // white 255.
    colour = (299 * r + 587 * g + 114 * b + 500) / 1000;
  }
  filter_->jointColour = (int32_t)colour;
  swatch_->Color = colour;
  ::InvalidateRect(swatch_->GetHandle(), nullptr, TRUE);
  Changed();
}

void TilesDialog::Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) {
  filter_->previewScale = Sample()->Scale();
  if (filter_->Render(nullptr, unfiltered, sample)) MaskFilterResult(filter_, sample, unfiltered);
  // Back to full size, so that a later Render of the picture itself is not scaled.
  filter_->previewScale = 0;
}

// ---- OverlapFilterSetDlg ----

DEFINE_RESPONSE_TABLE1(OverlapFilterSetDlg, FilterDialog)
  EV_WM_HSCROLL,
  EV_CHILD_NOTIFY(kHorizontalEdit, 0x190, OnEdited),
  EV_CHILD_NOTIFY(kVerticalEdit, 0x190, OnEdited),
END_RESPONSE_TABLE;

OverlapFilterSetDlg::OverlapFilterSetDlg(Overlap* filter)
    : FilterDialog(nullptr, kFilterOverlap, filter->target, filter->palette),
      filter_(filter),
      horizontal_(this, kHorizontalEdit, kHorizontalUpDown, kHorizontalSlider),
      vertical_(this, kVerticalEdit, kVerticalUpDown, kVerticalSlider) {
  RememberedOverlaps(&filter->horizontal, &filter->vertical);
}

void OverlapFilterSetDlg::SetupWindow() {
  FilterDialog::SetupWindow();
  const int32_t w = (int32_t)filter_->target->width / 2, h = (int32_t)filter_->target->height / 2;
  // Overlaps remembered from a larger picture may exceed half of this one.
  filter_->horizontal = std::clamp(filter_->horizontal, 0, w);
  filter_->vertical = std::clamp(filter_->vertical, 0, h);
  horizontal_.Setup(0, w, filter_->horizontal);
  vertical_.Setup(0, h, filter_->vertical);
  ready_ = true;
  Sample()->Refresh();
}

// Compares the controls with the filter's values but does not store the new ones: the refresh
// calls Preview, which does.
void OverlapFilterSetDlg::Changed() {
  if (!ready_) return;
  if (horizontal_.Value() == filter_->horizontal && vertical_.Value() == filter_->vertical) return;
  Sample()->Refresh();
}

void OverlapFilterSetDlg::EvHScroll(UINT code, UINT position, HWND control) {
  int32_t v = 0;
  if (horizontal_.IsSlider(control)) {
    if (horizontal_.SliderMoved(this, code, position, control, &v)) Changed();
  } else if (vertical_.IsSlider(control)) {
    if (vertical_.SliderMoved(this, code, position, control, &v)) Changed();
  } else {
    TWindow::EvHScroll(code, position, control);
  }
}

void OverlapFilterSetDlg::OnEdited() { Changed(); }

void OverlapFilterSetDlg::Preview(Colorpctldef* sample, PalletDef*, const uint8_t* unfiltered) {
  filter_->horizontal = horizontal_.Value();
  filter_->vertical = vertical_.Value();
  // the sample's own mask is put back afterwards: the preview only shows the result
  std::vector<uint8_t> mask;
  const bool masked = (sample->flags & 0x200) && sample->mask;
  if (masked) mask.assign(sample->mask, sample->mask + (size_t)sample->maskRowBytes * sample->height);
  OverlapPicture(sample, unfiltered, filter_->horizontal, filter_->vertical, Sample()->Scale(), filter_->fill);
  // MaskFilterResult has to see the mask as the overlap moved it. The copy then goes back because
  // Refresh restores only the pixels; without it each preview would alter the mask again.
  if (masked) {
    MaskFilterResult(filter_, sample, unfiltered);
    std::memcpy(sample->mask, mask.data(), mask.size());
  }
}
