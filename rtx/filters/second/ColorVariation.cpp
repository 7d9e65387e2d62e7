/*
 * Shifts a picture's colours by offsets looked up from each pixel's grey level, and lets the user
 * build those offsets by clicking on small candidate pictures. A click adds one step to the
 * filter's table; the table is then applied to an untouched copy for the preview and, with one
 * further trial step, for each candidate. The final run applies the same table to the backup, so
 * the steps add up without losing detail to clamping in between. The vector row loop and the plain
 * loop must give identical bytes, because one row can use both. The dialog must be laid out before
 * its cells are placed, since the cells take their size from the preview and the space on the
 * screen.
 */
#include "rtx/filters/second/ColorVariation.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/RNumEdit.h"
#include "platform/Scoped.h"
#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TWindow.h"
#include "rtx/controls/RControl.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/DcPictures.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/second/SecondSetDialogs.h"
#include "rtx/raster/RowBands.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include "rtx/core/base/Blend.h"
#define VARIATION_HAVE_VECTORS 1
#ifdef __i386__
#define VECTOR_LOOP __attribute__((target("ssse3"), force_align_arg_pointer))
#else
#define VECTOR_LOOP __attribute__((target("ssse3")))
#endif
#endif

// The amount and range last accepted with OK; the next opening starts from them.
int32_t VariationAmount = 32;
int32_t VariationRange = 0;

namespace {

// How much of step a reaches grey level v: 1 favours light levels, 2 the middle, 3 dark ones, and
// 0 treats all alike. With a = 32 and v = 64, range 1 gives 8, range 2 gives 16 and range 3 gives
// 23. Division truncates towards zero, so -a gives exactly the negative weight.
int32_t Weight(int32_t range, int32_t a, int32_t v) {
  switch (range) {
    case 1: return a * v / 255;
    case 2: return v <= 127 ? a * v / 127 : a * (255 - v) / 127;
    case 3: return a * (255 - v) / 255;
    default: return a;
  }
}

uint8_t ClampAdd(int32_t value, int32_t offset) {
  const int32_t v = value + offset;
  return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

// Adds one step to the offsets already in table. Kinds 0, 1 and 2 are blue, green and red, and 3
// is all three. A colour step moves the other two channels back by half: green by 32 over the
// whole range adds 32 to green and takes 16 from blue and red. The sums are not clamped, so the
// opposite step with the same amount and range cancels it exactly. A grey picture uses table[0]
// alone and ignores kind.
void AddVariationStep(int32_t range, int32_t kind, int32_t amount, bool grey, VariationTable& table) {
  for (int32_t v = 0; v < 256; ++v) {
    const int32_t w = Weight(range, amount, v), h = w / 2;
    if (grey) {
      table[0][v] += w;
      continue;
    }
    for (int32_t c = 0; c < 3; ++c) table[c][v] += kind == 3 || kind == c ? w : -h;
  }
}

namespace {

#ifdef VARIATION_HAVE_VECTORS
// The three offsets of each grey level as the words (blue, green, red, 0), each held to
// -255..255: a pixel's byte plus more than that clamps the same way.
struct LevelOffsets {
  // Four words make eight bytes, so one load fetches a pixel's whole entry; the zero word keeps
  // the unused fourth lane at 0.
  alignas(16) int16_t words[256][4];
  explicit LevelOffsets(const VariationTable& table) {
    for (int v = 0; v < 256; ++v) {
      for (int c = 0; c < 3; ++c) words[v][c] = (int16_t)std::clamp(table[c][v], -255, 255);
      words[v][3] = 0;
    }
  }
};

// Eight pixels (24 bytes) a step from two 16-byte loads; the pixels the last loads would
// pass are left to the plain loop. The grey level (299 r + 587 g + 114 b + 5) / 1000 comes
// from pmaddwd over (blue, green) and (red, 1) word pairs, the division as
// ((s >> 3) x 33555) >> 22, exact for every s up to 255005; each pixel's three offsets are
// one 8-byte load, added to its bytes with saturation. Answers the pixels done.
VECTOR_LOOP int32_t VariationRowVector(const uint8_t* in, uint8_t* out, int32_t width, const LevelOffsets& offsets) {
  const __m128i bg = _mm_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
  const __m128i r = _mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
  // A 1 beside each red meets the weight 5 in rWeights, which adds the rounding term of the grey
  // level within the same multiplication.
  const __m128i ones = _mm_setr_epi16(0, 1, 0, 1, 0, 1, 0, 1);
  const __m128i bgWeights = _mm_setr_epi16(114, 587, 114, 587, 114, 587, 114, 587);
  const __m128i rWeights = _mm_setr_epi16(299, 5, 299, 5, 299, 5, 299, 5);
  // 33555 does not fit a signed word, but the bits are kept and _mm_mulhi_epu16 reads them as
  // unsigned.
  const __m128i magic = _mm_set1_epi16((short)33555);
  // pixels 0, 1 and 2, 3 of a load as (blue, green, red, 0) words
  const __m128i first = _mm_setr_epi8(0, -1, 1, -1, 2, -1, -1, -1, 3, -1, 4, -1, 5, -1, -1, -1);
  const __m128i second = _mm_setr_epi8(6, -1, 7, -1, 8, -1, -1, -1, 9, -1, 10, -1, 11, -1, -1, -1);
  const __m128i low = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m128i high = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 4);
  const __m128i tail = _mm_setr_epi8(5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1);
  int32_t x = 0;
  // The second load ends at byte 28, inside the tenth pixel, so ten pixels must remain. A width of
  // 18 takes two steps and leaves two pixels.
  for (; x + 10 <= width; x += 8, in += 24, out += 24) {
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12));
    const __m128i s0 = _mm_add_epi32(_mm_madd_epi16(_mm_shuffle_epi8(v0, bg), bgWeights),
                                     _mm_madd_epi16(_mm_or_si128(_mm_shuffle_epi8(v0, r), ones), rWeights));
    const __m128i s1 = _mm_add_epi32(_mm_madd_epi16(_mm_shuffle_epi8(v1, bg), bgWeights),
                                     _mm_madd_epi16(_mm_or_si128(_mm_shuffle_epi8(v1, r), ones), rWeights));
    // The largest sum, 255005, becomes 31875 here, which fits a signed word, so the pack does not
    // saturate.
    const __m128i eighths = _mm_packs_epi32(_mm_srli_epi32(s0, 3), _mm_srli_epi32(s1, 3));
    alignas(16) uint16_t levels[8];
    // The high half of the product is a shift by 16 and the further 6 make 22: 31875 x 33555 >> 22
    // is 255.
    _mm_store_si128(reinterpret_cast<__m128i*>(levels), _mm_srli_epi16(_mm_mulhi_epu16(eighths, magic), 6));
    __m128i o[4];
    for (int i = 0; i < 4; ++i)
      o[i] = _mm_castpd_si128(_mm_loadh_pd(
          _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(offsets.words[levels[2 * i]]))),
          reinterpret_cast<const double*>(offsets.words[levels[2 * i + 1]])));
    // A byte plus an offset lies in -255 .. 510, well inside a word; the unsigned pack below then
    // clamps it to 0 .. 255 as ClampAdd does.
    const __m128i w0 = _mm_adds_epi16(_mm_shuffle_epi8(v0, first), o[0]);
    const __m128i w1 = _mm_adds_epi16(_mm_shuffle_epi8(v0, second), o[1]);
    const __m128i w2 = _mm_adds_epi16(_mm_shuffle_epi8(v1, first), o[2]);
    const __m128i w3 = _mm_adds_epi16(_mm_shuffle_epi8(v1, second), o[3]);
    // bytes (b, g, r, 0) of pixels 0-3 and 4-7, then the 24 bytes without the zeros
    const __m128i p0 = _mm_packus_epi16(w0, w1), p1 = _mm_packus_epi16(w2, w3);
    // The first store takes twelve bytes from p0 and four from p1, and the second the other eight
    // of p1. Exactly 24 bytes are written, so the pixels left for the plain loop are untouched.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_shuffle_epi8(p0, low), _mm_shuffle_epi8(p1, high)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm_shuffle_epi8(p1, tail));
  }
  return x;
}
#endif

}  // namespace

// Source must have the destination's row size and depth. Each row depends on its own source row
// alone, so the bands can run in any order. Depths other than 8 and 24 are not written.
int32_t ApplyVariationTable(const VariationTable& table, const uint8_t* source, Colorpctldef* destination,
                            FilterProgress progress) {
  const int32_t height = (int32_t)destination->height, width = (int32_t)destination->width;
#ifdef VARIATION_HAVE_VECTORS
  const bool vectors = destination->bits == 24 && UseVectorLoops();
  // Built once before the bands start and only read by them.
  std::unique_ptr<LevelOffsets> offsets(vectors ? new LevelOffsets(table) : nullptr);
#endif
  const auto rows = [&](int32_t top, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y) {
      const uint8_t* from = source + (size_t)y * (uint32_t)destination->rowBytes;
      uint8_t* to = destination->pixels + (size_t)y * (uint32_t)destination->rowBytes;
      if (destination->bits == 8) {
        // In an 8-bit picture the byte itself serves as the level.
        for (int32_t x = 0; x < width; ++x) to[x] = ClampAdd(from[x], table[0][from[x]]);
      } else if (destination->bits == 24) {
        int32_t x = 0;
#ifdef VARIATION_HAVE_VECTORS
        if (vectors) {
          x = VariationRowVector(from, to, width, *offsets);
          from += 3 * x, to += 3 * x;
        }
#endif
        for (; x < width; ++x, from += 3, to += 3) {
          // The level comes from the source before anything is written: pure red gives (76245 + 5)
          // / 1000 = 76, and that one level picks the offsets of all three channels.
          const int32_t level = (299 * from[2] + 587 * from[1] + 114 * from[0] + 5) / 1000;
          to[0] = ClampAdd(from[0], table[0][level]);
          to[1] = ClampAdd(from[1], table[1][level]);
          to[2] = ClampAdd(from[2], table[2][level]);
        }
      }
    }
  };
  return RunRowBands(height, (int64_t)destination->rowBytes, progress, rows);
}

// Direction 0 takes the step away, so blue with direction 0 moves towards yellow. Amount and range
// are used as they stand now; changing them later does not alter steps already in the table.
void ColorVariation::AddStep(int32_t kind, int32_t direction) {
  AddVariationStep(range, kind, direction ? amount : -amount, target->bits == 8, table);
}

int32_t ColorVariation::Apply(FilterProgress progress) {
  return ApplyVariationTable(table, backup, target, progress);
}

namespace {

constexpr int kCurrentLabel = 4272, kWholeRange = 4274, kAmountEdit = 4279, kAmountSpin = 4280,
              kAmountSlider = 4281, kColourCells = 4282, kBrightCells = 4283, kColourFrame = 4285,
              kBrightFrame = 4286, kWrap = 4287, kHelp = 9;
constexpr int32_t kMargin = 3;

struct CellKind {
  UINT label;    // the program's string of the cell's label
  int32_t kind;  // -1 the current picture
  int32_t direction;
  COLORREF square;
};
// The order is the one LayOut places: two cells, three, then two, with the current picture in the
// middle. Opposite steps face each other across it: green and magenta, yellow and blue, cyan and
// red.
constexpr CellKind kColourKinds[7] = {
    {7140, 1, 1, RGB(0, 255, 0)}, {7141, 0, 0, RGB(255, 255, 0)}, {7142, 2, 0, RGB(0, 255, 255)},
    {7143, -1, 0, 0},             {7144, 2, 1, RGB(255, 0, 0)},   {7145, 0, 1, RGB(0, 0, 255)},
    {7146, 1, 0, RGB(255, 0, 255)},
};
constexpr CellKind kBrightKinds[3] = {{7147, 3, 1, RGB(255, 255, 255)}, {7143, -1, 0, 0}, {7148, 3, 0, RGB(0, 0, 0)}};

// Shared measures in pixels: w and h are a cell's size, t the label's height, m the frame's
// margin, g the gap between columns and g2 the gap between rows.
struct Layout {
  int32_t w, h, t, m, g, g2;
};

void RegisterVariationClasses(HINSTANCE module) {
  for (const char* name : {"QUORFILTERVARIATION", "QUORFILTERWRAPORIGINAL"}) {
    WNDCLASSA wc{};
    // The dialog can be opened many times in one process, so a class that is already registered is
    // skipped.
    if (::GetClassInfoA(module, name, &wc)) continue;
    wc.lpfnWndProc = ClasslibInitWindowProc;
    wc.hInstance = module;
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    ::RegisterClassA(&wc);
  }
}

// The dialog's face: dark in the one-shot look.
void FillFace(HDC dc, const RECT& r) {
  if (!OneShotMode) {
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(kOneShotBackground));
  ::FillRect(dc, &r, brush.Get());
}

// A frame raised, or pressed with the two colours exchanged; right and bottom exclusive.
void CellFrame(HDC dc, RECT r, bool pressed) {
  ScopedGdiObject<HPEN> light(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DHIGHLIGHT)));
  ScopedGdiObject<HPEN> dark(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWFRAME)));
  // The old pen must be selected again before the two scoped pens are destroyed, because GDI does
  // not delete a pen that is still selected.
  HGDIOBJ old = ::SelectObject(dc, pressed ? dark.Get() : light.Get());
  ::MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  ::LineTo(dc, r.left, r.top);
  ::LineTo(dc, r.right - 1, r.top);
  ::SelectObject(dc, pressed ? light.Get() : dark.Get());
  ::LineTo(dc, r.right - 1, r.bottom - 1);
  ::LineTo(dc, r.left, r.bottom - 1);
  ::SelectObject(dc, old);
}

class ColorVariationDlg;

// One candidate. The picture's pixels point into buffer, so the pointer must be set again whenever
// buffer is reallocated.
struct VariationPict {
  RECT cell{};
  CellKind kind{};
  Colorpctldef picture{};
  std::vector<uint8_t> buffer;
  bool pressed = false;
};

class VariationControl : public RControl {
 public:
  VariationControl(ColorVariationDlg* dialog, int id, const CellKind* kinds, int count);
  const char* GetClassName() override { return "QUORFILTERVARIATION"; }
  int CellCount() const { return (int)cells_.size(); }
  VariationPict& Cell(int i) { return cells_[(size_t)i]; }
  void LayOut(const Layout& l, bool colour);
  SIZE Needed(const Layout& l, bool colour) const;
  void SetFont(HFONT font) { font_ = font; }

 protected:
  void EvPaint();
  void EvLButtonDown(UINT, const POINT& point);
  void EvLButtonUp(UINT, const POINT& point);

 private:
  ColorVariationDlg* dialog_;
  std::vector<VariationPict> cells_;
  int pressed_ = -1;
  HFONT font_ = nullptr;

  DECLARE_RESPONSE_TABLE(VariationControl);
};

// A pressable frame around the picture of the original. Clicking it drops every step taken so far.
class WrapOriginal : public RControl {
 public:
  WrapOriginal(ColorVariationDlg* dialog, int id);
  const char* GetClassName() override { return "QUORFILTERWRAPORIGINAL"; }
  void Wrap(HWND control, int32_t margin);

 protected:
  void EvPaint();
  void EvLButtonDown(UINT, const POINT&);
  void EvLButtonUp(UINT, const POINT&);
  // Claiming the erase keeps the background from being filled; only the frame lines are drawn.
  bool EvEraseBkgnd(HDC) { return true; }

 private:
  ColorVariationDlg* dialog_;
  bool pressed_ = false;

  DECLARE_RESPONSE_TABLE(WrapOriginal);
};

class ColorVariationDlg : public FilterDialogEx {
 public:
  ColorVariationDlg(TWindow* parent, ColorVariation* filter)
      : FilterDialogEx(parent, kFilterColorVariation, filter, true, true),
        filter_(filter),
        grey_(filter->target->bits == 8) {
    // Windows of these classes are created later with the dialog, so the classes must exist by
    // then.
    RegisterVariationClasses(::GetModuleHandleA(nullptr));
    edit_ = new RNumEdit(this, kAmountEdit);
    edit_->AttachUpDown(new TUpDown(this, kAmountSpin, edit_));
    slider_ = new RHSlider(this, kAmountSlider);
    // A grey picture gets no colour cells, so loops over this control's cells do nothing.
    colour_ = new VariationControl(this, kColourCells, kColourKinds, grey_ ? 0 : 7);
    bright_ = new VariationControl(this, kBrightCells, kBrightKinds, 3);
    wrap_ = new WrapOriginal(this, kWrap);
    AttachLivePreview(filter);
  }

  void SetupWindow() override {
    FilterDialogEx::SetupWindow();
    ::CheckRadioButton(HWindow, kWholeRange, kWholeRange + 3, kWholeRange + filter_->range);
    ::SendDlgItemMessageA(HWindow, kAmountEdit, EM_LIMITTEXT, 4, 0);
    slider_->AttachNumEdit(edit_);
    SetupSliderRange(edit_, slider_, 1, 127, filter_->amount);
    // This can enlarge the dialog, so it comes before the move into the corner of the work area,
    // which uses the final size.
    LayOutDialog();
    if (OneShotMode) {
      RECT work{}, me{};
      GetWorkArea(&work);
      ::GetWindowRect(HWindow, &me);
      MoveTo(work.right - (me.right - me.left), work.bottom - (me.bottom - me.top));
    }
    wrap_->Wrap(::GetDlgItem(HWindow, kFilterOriginId), kMargin);
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
    ready_ = true;
  }

  // Takes a copy of the unfiltered preview before the table changes it, and gives each cell a
  // picture of the same shape on its own buffer. The preview and the candidates are then all
  // computed from copy_.
  void OnPreviewPrepared(Colorpctldef* preview, bool reallocated) override {
    const size_t bytes = (size_t)preview->rowBytes * preview->height;
    if (reallocated || copy_.size() != bytes) copy_.assign(bytes, 0);
    std::memcpy(copy_.data(), preview->pixels, bytes);
    copyPicture_ = *preview;
    for (VariationControl* control : {colour_, bright_})
      for (int i = 0; i < control->CellCount(); ++i) {
        VariationPict& cell = control->Cell(i);
        if (cell.buffer.size() < bytes) cell.buffer.assign(bytes, 0);
        std::memcpy(cell.buffer.data(), copy_.data(), bytes);
        cell.picture = *preview;
        // Set after the possible reallocation above, since the copied description still points to
        // the preview's own pixels.
        cell.picture.pixels = cell.buffer.data();
      }
  }

  void Preview(Colorpctldef*, PalletDef*, const FilterRect*, Colorpctldef* preview, int32_t) override {
    if (copy_.empty()) return;
    // Starting from copy_ each time keeps repeated refreshes from applying the table twice.
    ApplyVariationTable(filter_->table, copy_.data(), preview, nullptr);
    RenderCells();
  }

  // Cell i of the colour (0) or brightness (1) control, in the control's client area.
  RECT CellRect(int control, int i) { return (control ? bright_ : colour_)->Cell(i).cell; }

  void CellClicked(const CellKind& kind) {
    // The cell with the current picture is no step.
    if (kind.kind < 0) return;
    filter_->AddStep(kind.kind, kind.direction);
    Changed();
  }
  void ResetSteps() {
    std::memset(filter_->table, 0, sizeof filter_->table);
    Changed();
  }
  const Layout& Metrics() const { return layout_; }

 protected:
  void RangeClicked() {
    for (int i = 0; i < 4; ++i)
      if (::IsDlgButtonChecked(HWindow, kWholeRange + i) == BST_CHECKED && i != filter_->range) {
        // A new range affects only steps still to come, so the candidates are redrawn while the
        // preview stays as it is.
        filter_->range = i;
        RenderCells();
      }
  }
  void EvHScroll(UINT code, UINT position, HWND control) {
    const int id = control ? ::GetDlgCtrlID(control) : 0;
    if (id == kFilterZoomSliderId) {
      FilterDialogEx::EvHScroll(code, position, control);
      return;
    }
    // Code 5 is a thumb still being dragged; the candidates are redrawn once it is let go.
    if (code == 5 || !ready_ || id != kAmountSlider) return;
    const int32_t amount = std::clamp(slider_->GetPosition(), 1, 127);
    if (amount != filter_->amount) {
      filter_->amount = amount;
      RenderCells();
    }
  }
  void AmountEdited() {
    if (!ready_) return;
    // A typed 0 counts as 1 and a typed 500 as 127.
    const int32_t amount = std::clamp(edit_->GetValue(), 1, 127);
    if (amount != filter_->amount) {
      filter_->amount = amount;
      RenderCells();
    }
  }

 private:
  void Changed() {
    Sample()->Refresh();
    UpdateLivePreview();
  }
  // Every candidate from the dialog's copy: the current picture with the table, each other
  // with one more step of its own.
  void RenderCells() {
    if (copy_.empty()) return;
    for (VariationControl* control : {colour_, bright_}) {
      bool drawn = false;
      for (int i = 0; i < control->CellCount(); ++i) {
        VariationPict& cell = control->Cell(i);
        if (cell.buffer.size() < copy_.size()) break;
        cell.picture = copyPicture_;
        cell.picture.pixels = cell.buffer.data();
        if (cell.kind.kind < 0) {
          ApplyVariationTable(filter_->table, copy_.data(), &cell.picture, nullptr);
        } else {
          // The trial step goes into a local copy of the table; the filter's own table changes
          // only when the cell is clicked.
          VariationTable table;
          std::memcpy(table, filter_->table, sizeof table);
          AddVariationStep(filter_->range, cell.kind.kind, cell.kind.direction ? filter_->amount : -filter_->amount,
                           grey_, table);
          ApplyVariationTable(table, copy_.data(), &cell.picture, nullptr);
        }
        drawn = true;
      }
      if (drawn && control->HWindow) ::InvalidateRect(control->HWindow, nullptr, TRUE);
    }
  }

  RECT ChildRect(int id) {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(HWindow, id), &r);
    ::MapWindowPoints(nullptr, HWindow, (POINT*)&r, 2);
    return r;
  }
  // Enlarges a child by dx and dy and shifts it right by moveX, keeping its place in the stacking
  // order.
  void Grow(int id, int dx, int dy, int moveX) {
    const RECT r = ChildRect(id);
    ::SetWindowPos(::GetDlgItem(HWindow, id), nullptr, r.left + moveX, r.top, r.right - r.left + dx,
                   r.bottom - r.top + dy, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Starts with cells as large as the preview, shrinks them until the dialog fits the work area,
  // then resizes the groups and the dialog, and places the cells last.
  void LayOutDialog() {
    RECT preview{};
    ::GetClientRect(::GetDlgItem(HWindow, 4503), &preview);
    const RECT origin = ChildRect(kFilterOriginId), sample = ChildRect(4503);
    Layout l{preview.right, preview.bottom, 12, kMargin, 0, 0};
    l.g = std::max<int32_t>(0, sample.left - origin.right);
    l.g2 = l.g / 2;
    {
      HWND label = ::GetDlgItem(HWindow, kCurrentLabel);
      ScopedGetDC dc(label);
      HFONT font = (HFONT)::SendMessageA(label, WM_GETFONT, 0, 0);
      // The label's font must be selected before measuring, as the cells draw their texts with
      // that same font.
      HGDIOBJ old = ::SelectObject(dc.Get(), font ? (HGDIOBJ)font : ::GetStockObject(SYSTEM_FONT));
      TEXTMETRICA tm{};
      ::GetTextMetricsA(dc.Get(), &tm);
      l.t = tm.tmHeight;
      ::SelectObject(dc.Get(), old);
      colour_->SetFont(font);
      bright_->SetFont(font);
    }
    RECT work{};
    GetWorkArea(&work);
    const RECT dialog0 = [&] {
      RECT r{};
      ::GetWindowRect(HWindow, &r);
      return r;
    }();
    const RECT help = ChildRect(kHelp);
    int dw = 0, dh = 0, brightGrowX = 0, brightGrowY = 0, colourGrowX = 0, colourGrowY = 0;
    // Nothing is moved inside this loop, so each round measures the original controls against the
    // smaller cells. The count bounds the loop.
    for (int round = 0; round < 40; ++round) {
      const RECT b = ChildRect(kBrightCells), c = ChildRect(kColourCells);
      const SIZE nb = bright_->Needed(l, false), nc = colour_->Needed(l, true);
      brightGrowX = std::max<int>(0, nb.cx - (b.right - b.left));
      brightGrowY = std::max<int>(0, nb.cy - (b.bottom - b.top));
      colourGrowX = grey_ ? 0 : std::max<int>(0, nc.cx - (c.right - c.left));
      colourGrowY = grey_ ? 0 : std::max<int>(0, nc.cy - (c.bottom - c.top));
      const RECT frame = ChildRect(kColourFrame);
      dh = std::max(brightGrowY, colourGrowY);
      // The colour frame moves right by the growth of the brightness group and widens by its own;
      // the dialog grows by whatever then passes the right edge of the help button.
      dw = grey_ ? 0 : std::max<int>(0, (int)frame.right + brightGrowX + colourGrowX - (int)help.right);
      const int height = dialog0.bottom - dialog0.top + dh, width = dialog0.right - dialog0.left + dw;
      const int maxH = work.bottom - work.top - 2, maxW = work.right - work.left - 2;
      if (height > maxH && l.h > 10) {
        // Three rows share the excess, rounded up: 7 pixels too many take 3 from each cell. A cell
        // does not go below 10.
        l.h = std::max(10, l.h - (height - maxH + 2) / 3);
      } else if (width > maxW && l.w > 10) {
        // Four columns share the excess, three of colour and one of brightness: 10 pixels too many
        // take 3 from each.
        l.w = std::max(10, l.w - (width - maxW + 3) / 4);
      } else {
        break;
      }
    }
    Grow(kBrightCells, brightGrowX, brightGrowY, 0);
    Grow(kBrightFrame, brightGrowX, brightGrowY, 0);
    Grow(kColourCells, colourGrowX, colourGrowY, brightGrowX);
    Grow(kColourFrame, colourGrowX, colourGrowY, brightGrowX);
    Grow(4284, colourGrowX, colourGrowY, brightGrowX);
    ::SetWindowPos(HWindow, nullptr, 0, 0, dialog0.right - dialog0.left + dw, dialog0.bottom - dialog0.top + dh,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (grey_)
      for (int id : {kColourCells, kColourFrame, 4284}) {
        ::EnableWindow(::GetDlgItem(HWindow, id), FALSE);
        ::ShowWindow(::GetDlgItem(HWindow, id), SW_HIDE);
      }
    layout_ = l;
    // Only now do the controls have their final size, which LayOut reads to centre the short rows.
    colour_->LayOut(l, true);
    bright_->LayOut(l, false);
  }

  ColorVariation* filter_;
  bool grey_;
  RNumEdit* edit_;
  RHSlider* slider_;
  VariationControl* colour_;
  VariationControl* bright_;
  WrapOriginal* wrap_;
  std::vector<uint8_t> copy_;
  Colorpctldef copyPicture_{};
  Layout layout_{};
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(ColorVariationDlg);
};

DEFINE_RESPONSE_TABLE1(ColorVariationDlg, FilterDialogEx)
  EV_COMMAND(kWholeRange, RangeClicked),
  EV_COMMAND(kWholeRange + 1, RangeClicked),
  EV_COMMAND(kWholeRange + 2, RangeClicked),
  EV_COMMAND(kWholeRange + 3, RangeClicked),
  EV_CHILD_NOTIFY(kAmountEdit, 400, AmountEdited),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

// ---- VariationControl ----

DEFINE_RESPONSE_TABLE1(VariationControl, RControl)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
END_RESPONSE_TABLE;

// TWindow is a virtual base, so this most derived class has to initialise it itself.
VariationControl::VariationControl(ColorVariationDlg* dialog, int id, const CellKind* kinds, int count)
    : TWindow(dialog, nullptr, nullptr), RControl(dialog, id), dialog_(dialog) {
  cells_.resize((size_t)count);
  for (int i = 0; i < count; ++i) cells_[(size_t)i].kind = kinds[i];
}

// The client size that holds all cells with labels and frames. With w 80, h 60, t 13, m 3, g 10
// and g2 5, the colour cells need 278 by 247 and the brightness column 86 by 247.
SIZE VariationControl::Needed(const Layout& l, bool colour) const {
  if (colour) {
    if (cells_.empty()) return SIZE{2 * 2, 2 * 2};
    return SIZE{3 * l.w + 2 * l.g + 6 * l.m, 3 * (l.h + l.t) + 2 * l.g2 + 6 * l.m};
  }
  return SIZE{l.w + 2 * l.m, 3 * l.h + 3 * l.t + 2 * l.g2 + 6 * l.m};
}

void VariationControl::LayOut(const Layout& l, bool colour) {
  if (cells_.empty()) return;
  RECT client{};
  if (HWindow) ::GetClientRect(HWindow, &client);
  auto place = [&](int i, int x, int y) { cells_[(size_t)i].cell = RECT{x, y, x + l.w, y + l.h}; };
  const int rowStep = l.h + l.g2 + l.t + 2 * l.m;
  if (!colour) {
    for (int i = 0; i < 3; ++i) place(i, l.m, l.t + l.m + i * rowStep);
    return;
  }
  // side centres a row of two cells: in a client 278 wide, with w 80, m 3 and g 10, the cells
  // start at 51 and 147, and 48 pixels stay free on either side of their frames.
  const int side = l.m + (client.right - 4 * l.m - 2 * l.w - l.g) / 2, step = l.w + 2 * l.m + l.g;
  const int y0 = l.t + l.m;
  place(0, side, y0);
  place(1, side + step, y0);
  place(2, l.m, y0 + rowStep);
  place(3, l.m + step, y0 + rowStep);
  place(4, l.m + 2 * step, y0 + rowStep);
  place(5, side, y0 + 2 * rowStep);
  place(6, side + step, y0 + 2 * rowStep);
}

void VariationControl::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  RECT client{};
  ::GetClientRect(HWindow, &client);
  FillFace(dc, client);
  HGDIOBJ oldFont = font_ ? ::SelectObject(dc, font_) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, OneShotMode ? RGB(255, 255, 255) : ::GetSysColor(COLOR_BTNTEXT));
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  const int t = tm.tmHeight;
  for (int i = 0; i < (int)cells_.size(); ++i) {
    const VariationPict& cell = cells_[(size_t)i];
    const RECT& r = cell.cell;
    if (cell.picture.pixels) {
      const int w = (int)cell.picture.width, h = (int)cell.picture.height;
      ::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
      // A picture larger than its cell gets a negative offset here, so its middle shows and the
      // clip cuts off the rest.
      DrawPicture(dc, r.left + (r.right - r.left - w) / 2, r.top + (r.bottom - r.top - h) / 2, &cell.picture, nullptr);
      ::SelectClipRgn(dc, nullptr);
    }
    if (cell.kind.kind >= 0)
      CellFrame(dc, RECT{r.left - kMargin, r.top - kMargin, r.right + kMargin, r.bottom + kMargin}, i == pressed_);
    char label[64] = "";
    const int len = ::LoadStringA(::GetModuleHandleA(nullptr), cell.kind.label, label, sizeof label);
    SIZE text{};
    ::GetTextExtentPoint32A(dc, label, len, &text);
    const int square = cell.kind.kind >= 0 ? t * 6 / 10 : 0, gap = square ? 2 : 0;
    // A long label is held to the cell's width, and the text then ends in an ellipsis.
    const int total = std::min<int>(square + gap + text.cx, r.right - r.left);
    int x = r.left + (r.right - r.left - total) / 2;
    const int bandBottom = r.top - kMargin;
    if (square) {
      RECT sq{x, bandBottom - t + (t - square) / 2, x + square, bandBottom - t + (t - square) / 2 + square};
      ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(cell.kind.square));
      ::FillRect(dc, &sq, brush.Get());
      ::FrameRect(dc, &sq, (HBRUSH)::GetStockObject(GRAY_BRUSH));
      x += square + gap;
    }
    RECT band{x, bandBottom - t, r.left + total + (r.right - r.left - total) / 2, bandBottom};
    ::DrawTextA(dc, label, len, &band, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  if (oldFont) ::SelectObject(dc, oldFont);
  ::EndPaint(HWindow, &ps);
}

// Only cells that stand for a step can be pressed. The capture brings the release here even when
// the pointer has left the control.
void VariationControl::EvLButtonDown(UINT, const POINT& point) {
  for (int i = 0; i < (int)cells_.size(); ++i) {
    const RECT& r = cells_[(size_t)i].cell;
    if (cells_[(size_t)i].kind.kind >= 0 && point.x >= r.left && point.x < r.right && point.y >= r.top &&
        point.y < r.bottom) {
      pressed_ = i;
      ::SetCapture(HWindow);
      ::InvalidateRect(HWindow, nullptr, FALSE);
      return;
    }
  }
}

void VariationControl::EvLButtonUp(UINT, const POINT&) {
  if (pressed_ < 0) return;
  if (::GetCapture() == HWindow) ::ReleaseCapture();
  const int i = pressed_;
  // Cleared before the click is handed on, so a repaint shows the frame raised again. Where the
  // button is released is not checked.
  pressed_ = -1;
  dialog_->CellClicked(cells_[(size_t)i].kind);
  ::InvalidateRect(HWindow, nullptr, FALSE);
}

// ---- WrapOriginal ----

DEFINE_RESPONSE_TABLE1(WrapOriginal, RControl)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

WrapOriginal::WrapOriginal(ColorVariationDlg* dialog, int id)
    : TWindow(dialog, nullptr, nullptr), RControl(dialog, id), dialog_(dialog) {}

// Lies behind the control and reaches margin pixels past it on each side, so only the frame shows
// around it.
void WrapOriginal::Wrap(HWND control, int32_t margin) {
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, ::GetParent(HWindow), (POINT*)&r, 2);
  ::SetWindowPos(HWindow, HWND_BOTTOM, r.left - margin, r.top - margin, r.right - r.left + 2 * margin,
                 r.bottom - r.top + 2 * margin, SWP_NOACTIVATE);
}

void WrapOriginal::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  RECT r{};
  ::GetClientRect(HWindow, &r);
  CellFrame(dc, r, pressed_);
  ::EndPaint(HWindow, &ps);
}

void WrapOriginal::EvLButtonDown(UINT, const POINT&) {
  pressed_ = true;
  ::SetCapture(HWindow);
  ::InvalidateRect(HWindow, nullptr, FALSE);
}

void WrapOriginal::EvLButtonUp(UINT, const POINT&) {
  if (!pressed_) return;
  if (::GetCapture() == HWindow) ::ReleaseCapture();
  pressed_ = false;
  dialog_->ResetSteps();
  ::InvalidateRect(HWindow, nullptr, FALSE);
}

}  // namespace

// Gives an empty rectangle when the dialog is null or of another kind. i must be an existing cell,
// and a grey picture has none in control 0.
RECT VariationCellRect(RDialog* dialog, int control, int i) {
  auto* d = dynamic_cast<ColorVariationDlg*>(dialog);
  return d ? d->CellRect(control, i) : RECT{};
}

int32_t ColorVariation::RunDialog(HWND) {
  amount = VariationAmount;
  range = VariationRange;
  {
    ColorVariationDlg dialog(nullptr, this);
    if (dialog.Execute() != IDOK) return 0;
  }
  // Reached only after OK; a cancelled dialog leaves the remembered amount and range as they were.
  VariationAmount = amount;
  VariationRange = range;
  return 1;
}
