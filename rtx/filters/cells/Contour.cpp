/*
 * Keeps the pixels where a colour component crosses a level and turns the rest into the fill
 * colour or, in mask mode, into transparency. TraceRect does this work both for Apply, over the
 * whole picture, and for the dialog's Preview, over the visible part at a zoom. RunDialog unpacks
 * the remembered parameters into the filter, the dialog's handlers write each change straight into
 * the same fields, and OK packs them again. Source and destination must be separate pixel blocks,
 * because each test reads neighbours that an in-place run would already have overwritten.
 */
#include "rtx/filters/cells/Contour.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PixelBlend.h"
#include "rtx/filters/effects/PixelAccess.h"
#include "rtx/raster/Geometry.h"

using namespace filterpixels;

namespace {

// The two condition ids must stay consecutive: SetupWindow passes them as a radio range and adds
// the condition (0 or 1) to the first.
constexpr int kConditionAbove = 2111, kConditionBelow = 2112, kLevelEdit = 2113, kLevelUpDown = 2114,
              kLevelSlider = 2115, kTransparent = 2118, kBlur = 2119, kWidthEdit = 2120, kWidthUpDown = 2121,
              kWidthSlider = 2122;

// Level 128, width 0 and every flag bit clear, so the first dialog opens with condition 0.
int32_t gRemembered = 128;

// The red, green and blue of the source pixel (x, y).
void Components(const Colorpctldef* s, const PalletDef* palette, int32_t x, int32_t y, int32_t out[3]) {
  const uint8_t* row = RowOf(s, y);
  if (s->bits == 24) {
    // 24-bit pixels lie in memory as blue, green, red.
    out[0] = row[3 * x + 2], out[1] = row[3 * x + 1], out[2] = row[3 * x];
  } else if (palette) {
    const PalletDef& e = palette[row[x]];
    out[0] = e.red, out[1] = e.green, out[2] = e.blue;
  } else {
    // Without a palette the byte is a grey value and stands for all three components.
    out[0] = out[1] = out[2] = row[x];
  }
}

// Each component is compared on its own and both comparisons are strict, so a value equal to the
// level never counts. With level 128, own 100 and neighbour 200, condition 1 marks this pixel but
// not the neighbour; condition 0 marks only the neighbour.
bool IsContourPixel(const Colorpctldef* s, const PalletDef* palette, int32_t x, int32_t y, int32_t level,
                    int32_t condition) {
  int32_t own[3], other[3];
  Components(s, palette, x, y, own);
  const int32_t w = (int32_t)s->width, h = (int32_t)s->height;
  // The window is cut at the picture's edges, not at the traced rectangle's, so pixels just
  // outside the rectangle still count.
  for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny)
    for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
      if (nx == x && ny == y) continue;
      Components(s, palette, nx, ny, other);
      for (int k = 0; k < 3; ++k) {
        if (condition == 1 && own[k] < level && level < other[k]) return true;
        if (condition == 0 && own[k] > level && level > other[k]) return true;
      }
    }
  return false;
}

// The lowest byte of fill goes first; an 8-bit pixel takes only that byte.
void PutFill(uint8_t* p, int32_t bytes, uint32_t fill) {
  p[0] = (uint8_t)fill;
  if (bytes == 3) p[1] = (uint8_t)(fill >> 8), p[2] = (uint8_t)(fill >> 16);
}

}  // namespace

bool AddOpaqueMask(Colorpctldef* picture) {
  if ((picture->flags & 0x200) || !(IsGrey(picture) || picture->bits == 24)) return true;
  // Mask rows are rounded up to a multiple of 4 bytes: width 5 gives 8.
  const int32_t rowBytes = (int32_t)((picture->width + 3) & ~3u);
  auto* mask = static_cast<uint8_t*>(AllocZeroed((uint32_t)rowBytes * picture->height));
  // On failure the 0x200 flag stays clear, so the picture still counts as having no mask.
  if (!mask) {
    picture->maskRowBytes = 0;
    return false;
  }
  std::memset(mask, 255, (size_t)rowBytes * picture->height);
  picture->mask = mask;
  picture->maskRowBytes = rowBytes;
  picture->flags |= 0x1200;
  return true;
}

int32_t RememberedContourParameters() { return gRemembered; }

int32_t TraceContour::TraceRect(FilterProgress progress, const Colorpctldef* source, const PalletDef* pal,
                                const FilterRect* rect, Colorpctldef* destination, int32_t zoom) const {
  // A null rect means the whole source.
  const FilterRect r = rect ? *rect : FilterRect{0, 0, (int32_t)source->width, (int32_t)source->height};
  const int32_t lv = std::clamp(level, 0, 255), step = PreviewStep(zoom);
  // The destination's pixel size is also used to step through the source, so both must have the
  // same depth.
  const int32_t bytes = destination->bits == 24 ? 3 : 1;
  if (destination->bits != 8 && destination->bits != 24) return 0;
  const bool maskMode = transparent && (destination->flags & 0x200) && destination->mask;
  const PalletDef* p = IsGrey(source) ? nullptr : pal;
  // Rounded up so that a partial last step still gets a pixel: 10 source columns at step 4 give 3,
  // read at offsets 0, 4 and 8.
  const int32_t columns = std::min<int32_t>((r.right - r.left + step - 1) / step, (int32_t)destination->width);
  const int32_t rows = std::min<int32_t>((r.bottom - r.top + step - 1) / step, (int32_t)destination->height);
  const int32_t height = r.bottom - r.top;
  auto sourcePixel = [&](int32_t c, int32_t row) {
    return RowOf(source, r.top + row * step) + (size_t)bytes * (r.left + c * step);
  };
  auto maskAt = [&](int32_t c, int32_t row) { return destination->mask + (size_t)row * destination->maskRowBytes + c; };
  // Width 0 needs neither widening nor blur and writes directly, without the work plane.
  if (!width) {
    if (ReportFilterProgress(progress, 0, height)) return 0;
    for (int32_t row = 0; row < rows; ++row) {
      uint8_t* out = RowOf(destination, row);
      for (int32_t c = 0; c < columns; ++c) {
        const bool contour = IsContourPixel(source, p, r.left + c * step, r.top + row * step, lv, condition);
        if (contour) {
          // In mask mode a contour pixel keeps both its destination colour and its mask value.
          if (!maskMode) std::memcpy(out + bytes * c, sourcePixel(c, row), (size_t)bytes);
        } else if (maskMode) {
          *maskAt(c, row) = 0;
        } else {
          PutFill(out + bytes * c, bytes, (uint32_t)fill);
        }
      }
      if (ReportFilterProgress(progress, std::min((row + 1) * step, height), height)) return 0;
    }
    return maskMode ? 2 : 1;
  }
  // Below zoom 16, which is full size, the radius shrinks with the picture: width 10 at zoom 8
  // gives 5. Width 1 gives 0 there, which still marks the contour pixel itself.
  const int32_t wd = zoom < 16 ? width * zoom / 16 : width;
  std::vector<uint8_t> work;
  try {
    work.assign((size_t)columns * rows, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Marking and writing each count for half of the progress, hence the doubled total.
  if (ReportFilterProgress(progress, 0, 2 * height)) return 0;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t c = 0; c < columns; ++c) {
      if (!IsContourPixel(source, p, r.left + c * step, r.top + row * step, lv, condition)) continue;
      // Stamps a filled disc around the contour pixel, cut at the plane's edges. With radius 2,
      // offset (2, 0) is inside as 4 <= 4, and (2, 1) is outside as 5 > 4.
      for (int32_t py = std::max(row - wd, 0); py <= std::min(row + wd, rows - 1); ++py)
        for (int32_t px = std::max(c - wd, 0); px <= std::min(c + wd, columns - 1); ++px)
          if ((px - c) * (px - c) + (py - row) * (py - row) <= wd * wd) work[(size_t)py * columns + px] = 255;
    }
    if (ReportFilterProgress(progress, std::min((row + 1) * step, height), 2 * height)) return 0;
  }
  if (blur) {
    // The mean is written into work, so it has to read the marks from a copy.
    std::vector<uint8_t> copy(work);
    Colorpctldef plane{};
    plane.bits = 8;
    plane.flags = 0x100000;
    plane.width = (uint32_t)columns, plane.height = (uint32_t)rows, plane.rowBytes = columns;
    plane.pixels = work.data();
    // Nine ones over the divisor 9 give a 3 x 3 mean: a lone mark of 255 becomes 28 on itself and
    // its neighbours.
    const int32_t ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    ConvolveGrey(nullptr, &plane, nullptr, copy.data(), ones, 3, 9, 0);
  }
  for (int32_t row = 0; row < rows; ++row) {
    uint8_t* out = RowOf(destination, row);
    for (int32_t c = 0; c < columns; ++c) {
      // 0 is background, 255 full contour, and values between come only from the blur. An 8-bit
      // destination outside mask mode can't mix, so there any value but 0 copies the source pixel
      // whole.
      const uint8_t e = work[(size_t)row * columns + c];
      uint8_t* d = out + bytes * c;
      if (maskMode) {
        // The mask is only ever lowered: 100 stays 100 under a mark of 255 and drops to 28 under a
        // mark of 28.
        uint8_t* m = maskAt(c, row);
        *m = e ? std::min(*m, e) : 0;
        if (e) std::memcpy(d, sourcePixel(c, row), (size_t)bytes);
      } else if (!e) {
        PutFill(d, bytes, (uint32_t)fill);
      } else if (bytes == 3) {
        // The fill goes in first because the blend mixes the source colour with what d already
        // holds.
        PutFill(d, 3, (uint32_t)fill);
        BlendRgbPixel(d, ReadRgb(sourcePixel(c, row)), e);
      } else {
        *d = *sourcePixel(c, row);
      }
    }
    if (ReportFilterProgress(progress, height + std::min((row + 1) * step, height), 2 * height)) return 0;
  }
  return maskMode ? 2 : 1;
}

int32_t TraceContour::RunDialog(HWND) {
  const int32_t kept = gRemembered;
  level = kept & 0xFFFF;
  width = std::clamp((kept >> 16) & 0xFF, 0, 10);
  condition = kept & 0x20000000 ? 1 : 0;
  blur = kept & 0x40000000 ? 1 : 0;
  transparencyAvailable = !wholeDocument && ((target->bits == 8 && grey) || target->bits == 24);
  transparent = transparencyAvailable && (kept & 0x10000000);
  {
    TraceContourDialog dialog(this);
    // Cancel leaves gRemembered alone, so the next dialog starts from the last accepted values.
    if (dialog.Execute() != IDOK) return 0;
  }
  // Level 128 and width 3 with blur pack to 0x40030080.
  int32_t v = std::clamp(level, 0, 255) + (width << 16);
  // Where transparency can't be chosen, the earlier choice is carried over instead of being lost.
  if (transparencyAvailable ? transparent : (kept & 0x10000000)) v |= 0x10000000;
  if (condition == 1) v |= 0x20000000;
  if (blur) v |= 0x40000000;
  gRemembered = v;
  return 1;
}

// The source is a copy of the target's record that points at the backup pixels, so the target can
// be overwritten while its old neighbours are still read.
int32_t TraceContour::Apply(FilterProgress progress) {
  Colorpctldef source = *target;
  source.pixels = backup;
  if (source.bits == 8 && grey) source.flags |= 0x100000;
  // The mask has to exist before TraceRect runs, which otherwise falls back to filling.
  if (transparent && !(target->flags & 0x200) && !AddOpaqueMask(target)) return 0;
  return TraceRect(progress, &source, palette, nullptr, target, 16);
}

// ---- TraceContourDialog ----

DEFINE_RESPONSE_TABLE1(TraceContourDialog, FilterDialogEx)
  EV_WM_HSCROLL,
  EV_CHILD_NOTIFY(kLevelEdit, 0x190, OnEdited),
  EV_CHILD_NOTIFY(kWidthEdit, 0x190, OnEdited),
  EV_COMMAND(kConditionAbove, OnCondition),
  EV_COMMAND(kConditionBelow, OnCondition),
  EV_COMMAND(kTransparent, OnBoxes),
  EV_COMMAND(kBlur, OnBoxes),
END_RESPONSE_TABLE;

TraceContourDialog::TraceContourDialog(TraceContour* filter)
    : FilterDialogEx(nullptr, kFilterTraceContour, filter, false, true),
      filter_(filter),
      level_(this, kLevelEdit, kLevelUpDown, kLevelSlider),
      width_(this, kWidthEdit, kWidthUpDown, kWidthSlider) {}

void TraceContourDialog::SetupWindow() {
  width_.slider->showScale = 1;
  FilterDialogEx::SetupWindow();
  level_.Setup(0, 255, std::clamp(filter_->level, 0, 255));
  width_.Setup(0, 10, filter_->width);
  ::CheckRadioButton(HWindow, kConditionAbove, kConditionBelow, kConditionAbove + (filter_->condition ? 1 : 0));
  ::CheckDlgButton(HWindow, kBlur, filter_->blur ? BST_CHECKED : BST_UNCHECKED);
  ::EnableWindow(::GetDlgItem(HWindow, kBlur), filter_->grey || filter_->target->bits == 24);
  ::CheckDlgButton(HWindow, kTransparent, filter_->transparent ? BST_CHECKED : BST_UNCHECKED);
  ::EnableWindow(::GetDlgItem(HWindow, kTransparent), filter_->transparencyAvailable);
  wasTransparent_ = filter_->transparent;
  Sample()->Refresh();
  // Set last: until then OnEdited ignores the notifications that filling the fields causes, which
  // could store a width not yet set up.
  ready_ = true;
}

void TraceContourDialog::Update() {
  Sample()->Refresh();
  // With transparency on, a change shows only in the dialog's sample.
  if (!filter_->transparent) UpdateLivePreview();
}

void TraceContourDialog::EvHScroll(UINT code, UINT position, HWND control) {
  int32_t v = 0;
  if (level_.IsSlider(control)) {
    if (level_.SliderMoved(this, code, position, control, &v)) OnEdited();
  } else if (width_.IsSlider(control)) {
    if (width_.SliderMoved(this, code, position, control, &v)) OnEdited();
  } else {
    FilterDialogEx::EvHScroll(code, position, control);
  }
}

void TraceContourDialog::OnEdited() {
  if (!ready_) return;
  const int32_t l = level_.Value(), w = width_.Value();
  // A slider move can also arrive as an edit notification; the second call finds equal values and
  // stops here.
  if (l == filter_->level && w == filter_->width) return;
  filter_->level = l;
  filter_->width = w;
  Update();
}

void TraceContourDialog::OnCondition() {
  if (!ready_) return;
  filter_->condition = ::IsDlgButtonChecked(HWindow, kConditionBelow) == BST_CHECKED ? 1 : 0;
  Update();
}

void TraceContourDialog::OnBoxes() {
  filter_->blur = ::IsDlgButtonChecked(HWindow, kBlur) == BST_CHECKED;
  filter_->transparent = ::IsDlgButtonChecked(HWindow, kTransparent) == BST_CHECKED;
  // Stays set once transparency has been on, since the preview's mask still needs restoring after
  // the box is cleared.
  wasTransparent_ = wasTransparent_ || filter_->transparent;
  Update();
}

void TraceContourDialog::Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible,
                                 Colorpctldef* preview, int32_t zoom) {
  // TraceRect never raises a mask byte, so without this step going from width 0 to 3 would leave
  // the wider band transparent.
  if (wasTransparent_ && (preview->flags & 0x200) && preview->mask && source->mask) {
    // the mask of an earlier transparent preview is put back before this one
    Colorpctldef from{}, to{};
    DescribeMaskAsImage(&from, source);
    DescribeMaskAsImage(&to, preview);
    CopyPreviewRect(&from, visible, &to, zoom);
  }
  // A result of 0 shows the plain source instead of a partly written preview.
  if (!filter_->TraceRect(nullptr, source, palette, visible, preview, zoom))
    CopyPreviewRect(source, visible, preview, zoom);
}
