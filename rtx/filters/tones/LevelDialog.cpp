/*
 * Runs the level correction dialog, where levels set for one channel change the histogram, the
 * output curve and the sample. LevelConvert holds the levels: Update carries them to the marks,
 * Commit carries the marks back. Both then show the numbers, rebuild tables_ and end in Redraw,
 * which recounts the output histogram and refreshes the sample. MarkControl reports drags through
 * WM_COMMAND, and HistGraph reads the filter's histograms and the dialog's tables through
 * pointers, so both must stay alive while it paints.
 */
#include "rtx/filters/tones/LevelDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/Scoped.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/filters/tones/GradationBelt.h"
#include "rtx/controls/ToolImages.h"

namespace {

// The channel buttons take kFirstLevelChannel to kFirstLevelChannel + 3, 3174 to 3177, in channel
// index order, so these four ids must stay consecutive.
constexpr int kHistogram = 3171, kLevelBelt = 3172, kInputMarks = 3173, kFirstLevelChannel = 3174, kAuto = 3178,
              kEqualize = 3179, kShowAll = 3183, kLevelReset = 3184, kOutputMarks = 3185, kOutLow = 3186,
              kOutHigh = 3187, kInLow = 3188, kInHigh = 3189, kInMiddle = 3190;
constexpr int kDragCursor = 16;
// Images of the slider marks: low, high, middle.
constexpr int kLowImage = 6, kHighImage = 4, kMiddleImage = 0;

int32_t gLevelChannel = 3;

COLORREF ChannelColour(int32_t channel) {
  switch (channel) {
    case 0: return RGB(255, 63, 63);
    case 1: return RGB(63, 255, 63);
    case 2: return RGB(63, 63, 255);
    default: return OneShotMode ? RGB(255, 255, 255) : RGB(0, 0, 0);
  }
}

// A mark where the image list has none: a small triangle pointing up.
void DrawMark(HDC dc, int image, int x, int y) {
  if (HIMAGELIST list = ToolImageList(kSliderMarks)) {
    ::ImageList_Draw(list, image, dc, x, y, ILD_TRANSPARENT);
    return;
  }
  const COLORREF colour = image == kLowImage ? RGB(0, 0, 0) : image == kHighImage ? RGB(255, 255, 255) : RGB(128, 128, 128);
  const POINT tri[3] = {{x + 4, y}, {x, y + 8}, {x + 8, y + 8}};
  ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(colour));
  HGDIOBJ old = ::SelectObject(dc, brush.Get());
  ::Polygon(dc, tri, 3);
  ::SelectObject(dc, old);
}

}  // namespace

int32_t RememberedLevelChannel() { return gLevelChannel; }

void RegisterLevelMarkClass(HINSTANCE module) {
  WNDCLASSA wc{};
  if (::GetClassInfoA(module, "LVMark", &wc)) return;
  wc.lpfnWndProc = ClasslibInitWindowProc;
  wc.hInstance = module;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "LVMark";
  ::RegisterClassA(&wc);
}

// ---- MarkControl ----

DEFINE_RESPONSE_TABLE1(MarkControl, RControl)
  EV_WM_PAINT,
  EV_WM_SIZE,
  EV_WM_LBUTTONDOWN,
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONUP,
END_RESPONSE_TABLE;

MarkControl::MarkControl(TWindow* parent, int controlId, bool middle)
    : TWindow(parent, nullptr, nullptr), RControl(parent, controlId), hasMiddle_(middle) {}

void MarkControl::GetMarks(int32_t* levels) const {
  levels[0] = low_;
  levels[1] = high_;
  if (hasMiddle_) levels[2] = middle_;
}

// Stores where the middle sits in the range, for EvLButtonUp to scale from. A low or high drag
// does not renew it, so repeated range changes do not pile up rounding errors.
void MarkControl::PlaceMiddleReference() {
  middleOffset_ = middle_ - low_;
  rangeReference_ = high_ - low_ + 1;
}

void MarkControl::SetMarks(const int32_t* levels) {
  low_ = levels[0];
  high_ = levels[1];
  if (hasMiddle_) {
    middle_ = levels[2];
    PlaceMiddleReference();
  }
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

// The zones of low and high never overlap while low_ <= high_, but the middle's can overlap
// either, and the order of tests then decides. With low_ and middle_ both 100, x = 105 lies in 95
// to 108 and in 103 to 116 and takes the low mark.
int32_t MarkControl::HitTest(int32_t x) const {
  if (low_ - 5 <= x && x <= low_ + 8) return 1;
  if (high_ + 12 <= x && x <= high_ + 25) return 2;
  if (hasMiddle_ && middle_ + 3 <= x && x <= middle_ + 16) return 4;
  return 0;
}

void MarkControl::Notify(int code) {
  if (HWND parent = HWindow ? ::GetParent(HWindow) : nullptr)
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(HWindow), code), (LPARAM)HWindow);
}

void MarkControl::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  DrawMark(dc, kLowImage, low_ + 1, 2);
  DrawMark(dc, kHighImage, high_ + 10, 2);
  if (hasMiddle_) DrawMark(dc, kMiddleImage, middle_ + 5, 2);
  ::EndPaint(HWindow, &ps);
}

void MarkControl::EvSize(UINT, const SIZE& size) { high_ = std::min<int32_t>(size.cx, 255); }

void MarkControl::EvLButtonDown(UINT, const POINT& point) {
  const int32_t which = HitTest(point.x);
  if (!which) return;
  active_ = which;
  // Low and high stay at least one level apart, while the middle may reach either end. A low or
  // high drag ignores the middle here; EvLButtonUp brings it back between them.
  if (which == 1) dragMin_ = 0, dragMax_ = high_ - 1;
  else if (which == 2) dragMin_ = low_ + 1, dragMax_ = 255;
  else dragMin_ = low_, dragMax_ = high_;
  startValue_ = value_ = *Mark(which);
  startX_ = point.x;
  if (HCURSOR cursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kDragCursor))) ::SetCursor(cursor);
  if (HIMAGELIST list = ToolImageList(kSliderMarks)) {
    const int image = which == 1 ? kLowImage : which == 2 ? kHighImage : kMiddleImage;
    imageDrag_ = ::ImageList_BeginDrag(list, image, 0, 6) != FALSE;
    if (imageDrag_) ::ImageList_DragEnter(HWindow, point.x, 8);
  }
  ::SetCapture(HWindow);
}

void MarkControl::EvMouseMove(UINT, const POINT& point) {
  if (!active_) {
    ::SetCursor(::LoadCursorA(nullptr, HitTest(point.x) ? IDC_SIZEWE : IDC_ARROW));
    return;
  }
  // The distance between press point and mark is kept, so the mark does not jump to the pointer.
  // With startValue_ 0, startX_ 2 and the pointer at 402, v is 400 and is clamped to 254 if high_
  // is 255; the drag image stops at 256.
  const int32_t v = point.x + startValue_ - startX_;
  if (v == value_) return;
  value_ = std::clamp(v, dragMin_, dragMax_);
  *Mark(active_) = value_;
  if (imageDrag_) ::ImageList_DragMove(value_ + startX_ - startValue_, 8);
  Notify(1);
}

void MarkControl::EvLButtonUp(UINT, const POINT&) {
  if (!active_) return;
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  // The drag image is taken down before the repaint, because ImageList_DragEnter locks the window
  // against updates until ImageList_DragLeave.
  if (imageDrag_) {
    ::ImageList_DragLeave(HWindow);
    ::ImageList_EndDrag();
    imageDrag_ = false;
  }
  ::ReleaseCapture();
  const int32_t which = active_;
  active_ = 0;
  ::InvalidateRect(HWindow, nullptr, TRUE);
  // A press that ends on its starting value sends no code 0, so a plain click on a mark does not
  // run Commit and leaves equalizing switched on.
  if (value_ == startValue_) return;
  *Mark(which) = value_;
  // After a low or high drag the middle is recomputed from the stored reference. With offset 128
  // in a range of 256, moving low to 100 leaves 156 levels, and 100 + 156 * 128 / 256 puts the
  // middle at 178.
  if (hasMiddle_) {
    if (which == 4) PlaceMiddleReference();
    // the middle keeps the proportion it had when it was last placed
    else if (rangeReference_ > 0) middle_ = low_ + (high_ - low_ + 1) * middleOffset_ / rangeReference_;
    middle_ = std::clamp(middle_, low_, high_);
  }
  Notify(0);
}

// ---- HistGraph ----

DEFINE_RESPONSE_TABLE1(HistGraph, RControl)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

HistGraph::HistGraph(TWindow* parent, int controlId, bool greyOnly)
    : TWindow(parent, nullptr, nullptr), RControl(parent, controlId), greyOnly_(greyOnly) {
  Attr.Style |= WS_BORDER;
  if (greyOnly) showAll_ = false;
}

// Keeps the pointer, not the counts. Scale prefers second_, so one dominant level does not flatten
// the rest: in a grey picture with 9000 pixels on level 0 and at most 400 elsewhere, the scale is
// 400 and level 0 is cut off at the top.
void HistGraph::SetHistograms(const int32_t (*histograms)[256]) {
  histograms_ = histograms;
  peak_ = peakLevel_ = second_ = 0;
  for (int32_t c = greyOnly_ ? 3 : 0; c < 4; ++c) {
    for (int32_t i = 0; i < 256; ++i)
      if (histograms[c][i] > peak_) peak_ = histograms[c][i], peakLevel_ = i;
    for (int32_t i = 0; i < 256; ++i)
      if (i != peakLevel_ && histograms[c][i] > second_) second_ = histograms[c][i];
  }
}

// Moves each input level's count to the level its table entry names; inputs that share an output
// add up. The channel and the tables must be set first.
void HistGraph::UpdateOutputHistogram() {
  if (!histograms_ || !tables_) return;
  std::memset(output_, 0, sizeof output_);
  for (int32_t v = 0; v < 256; ++v) output_[tables_[channel_][v]] += histograms_[channel_][v];
}

void HistGraph::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  RECT c{};
  ::GetClientRect(HWindow, &c);
  const int32_t H = c.bottom - 3, scale = Scale();
  if (histograms_ && scale > 0) {
    // Counts at or above scale give 0, the top. The product needs 64 bits: 20000000 pixels on a
    // level times a height of 150 is 3000000000, beyond int32_t.
    auto yOf = [&](int32_t level, int32_t k) {
      if (level == peakLevel_ && k == peak_) return 0;
      return k >= scale ? 0 : H - (int32_t)((int64_t)k * H / scale);
    };
    int32_t order[4];
    int n = 0;
    if (greyOnly_) {
      order[n++] = 3;
    } else {
      for (int32_t ch = 0; ch < 4; ++ch)
        if (ch != channel_) order[n++] = ch;
      order[n++] = channel_;
    }
    ScopedGdiObject<HPEN> bar(::CreatePen(PS_SOLID, 1, OneShotMode ? RGB(128, 128, 128) : RGB(102, 102, 102)));
    for (int k = 0; k < n; ++k) {
      const int32_t ch = order[k];
      const int32_t* counts = histograms_[ch];
      if (ch == channel_ || greyOnly_) {
        HGDIOBJ old = ::SelectObject(dc, bar.Get());
        for (int32_t i = 0; i < 256; ++i)
          if (counts[i]) {
            ::MoveToEx(dc, i, yOf(i, counts[i]), nullptr);
            ::LineTo(dc, i, H);
          }
        ::SelectObject(dc, old);
      } else if (showAll_) {
        for (int32_t i = 0; i < 256; ++i)
          if (counts[i]) ::SetPixelV(dc, i, yOf(i, counts[i]), ChannelColour(ch));
      }
    }
    if (tables_) {
      ScopedGdiObject<HPEN> line(::CreatePen(PS_SOLID, 1, ChannelColour(greyOnly_ ? 3 : channel_)));
      HGDIOBJ old = ::SelectObject(dc, line.Get());
      for (int32_t i = 0; i < 256; ++i) {
        const int32_t k = output_[i];
        const int32_t y = k >= scale ? 0 : H - (int32_t)((int64_t)k * H / scale);
        if (i == 0) ::MoveToEx(dc, i, y, nullptr);
        else ::LineTo(dc, i, y);
      }
      ::SelectObject(dc, old);
    }
  }
  ScopedGdiObject<HPEN> base(::CreatePen(PS_SOLID, 1, OneShotMode ? RGB(255, 255, 255) : ::GetSysColor(COLOR_WINDOWFRAME)));
  HGDIOBJ old = ::SelectObject(dc, base.Get());
  ::MoveToEx(dc, 0, c.bottom - 1, nullptr);
  ::LineTo(dc, 256, c.bottom - 1);
  ::SelectObject(dc, old);
  ::EndPaint(HWindow, &ps);
}

// ---- the filter's dialog ----

int32_t LevelConvert::RunDialog(HWND) {
  // Each run starts from neutral levels; only the channel carries over. The counts must be made
  // before the dialog opens, as its graph and the automatic levels read them.
  channel = gLevelChannel;
  ResetLevels();
  BuildHistograms();
  LevelCnvDlg dialog(this);
  if (dialog.Execute() != IDOK) return 0;
  if (!IsGrey()) gLevelChannel = channel;
  return 1;
}

DEFINE_RESPONSE_TABLE1(LevelCnvDlg, FilterDialogEx)
  EV_COMMAND(kFirstLevelChannel, CmChannel),
  EV_COMMAND(kFirstLevelChannel + 1, CmChannel),
  EV_COMMAND(kFirstLevelChannel + 2, CmChannel),
  EV_COMMAND(kFirstLevelChannel + 3, CmChannel),
  EV_COMMAND(kInputMarks, CmInputMarks),
  EV_COMMAND(kOutputMarks, CmOutputMarks),
  EV_COMMAND(kShowAll, CmShowAll),
  EV_COMMAND(kEqualize, CmEqualize),
  EV_COMMAND(kAuto, CmAuto),
  EV_COMMAND(kLevelReset, CmReset),
END_RESPONSE_TABLE;

LevelCnvDlg::LevelCnvDlg(LevelConvert* filter)
    : FilterDialogEx(nullptr, kFilterLevels, filter, true, true),
      filter_(filter),
      belt_(new GradationBelt(this, kLevelBelt)),
      histogram_(new HistGraph(this, kHistogram, filter->IsGrey())),
      input_(new MarkControl(this, kInputMarks, true)),
      output_(new MarkControl(this, kOutputMarks, false)) {
  RegisterLevelMarkClass(::GetModuleHandleA(nullptr));
  for (auto& t : tables_) IdentityToneTable(t);
  if (OneShotMode) SetPlacementByte(kPlaceCorner);
  AttachLivePreview(filter);
}

LevelCnvDlg::~LevelCnvDlg() { delete[] copy_; }

// Update comes last, because its Redraw recounts the output from the histograms and through the
// table pointer handed over just before it.
void LevelCnvDlg::SetupWindow() {
  FilterDialogEx::SetupWindow();
  const bool grey = filter_->IsGrey();
  const int32_t c = filter_->WorkingChannel();
  ::CheckRadioButton(HWindow, kFirstLevelChannel, kFirstLevelChannel + 3, kFirstLevelChannel + c);
  if (grey) {
    for (int i = 0; i < 3; ++i) ::EnableWindow(::GetDlgItem(HWindow, kFirstLevelChannel + i), FALSE);
    ::EnableWindow(::GetDlgItem(HWindow, kShowAll), FALSE);
    histogram_->SetShowAll(false);
  } else {
    ::CheckDlgButton(HWindow, kShowAll, BST_CHECKED);
  }
  belt_->SetMode(c);
  histogram_->SetHistograms(filter_->histograms);
  histogram_->SetTables(tables_);
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  SetLivePreview(false);
  Update();
}

void LevelCnvDlg::ShowNumbers() {
  const int32_t c = filter_->WorkingChannel();
  const int32_t values[5][2] = {{kInLow, filter_->input[c].low},
                                {kInHigh, filter_->input[c].high},
                                {kInMiddle, filter_->input[c].middle},
                                {kOutLow, filter_->output[c].low},
                                {kOutHigh, filter_->output[c].high}};
  for (const auto& v : values) ::SetDlgItemInt(HWindow, v[0], (UINT)v[1], TRUE);
}

void LevelCnvDlg::Redraw() {
  histogram_->SetChannel(filter_->WorkingChannel());
  histogram_->UpdateOutputHistogram();
  if (histogram_->GetHandle()) ::InvalidateRect(histogram_->GetHandle(), nullptr, TRUE);
  Sample()->Refresh();
  UpdateLivePreview();
}

void LevelCnvDlg::Update() {
  const int32_t c = filter_->WorkingChannel();
  const int32_t in[3] = {filter_->input[c].low, filter_->input[c].high, filter_->input[c].middle};
  const int32_t out[2] = {filter_->output[c].low, filter_->output[c].high};
  input_->SetMarks(in);
  output_->SetMarks(out);
  ShowNumbers();
  // TablesInForce respects the equalize flag, so changing the channel while equalizing flattens
  // the newly chosen channel instead of falling back to its levels.
  filter_->TablesInForce(tables_);
  Redraw();
}

// SetMarks is not called here: it would store a new middle reference and lose the one later drags
// scale from.
void LevelCnvDlg::Commit() {
  const int32_t c = filter_->WorkingChannel();
  int32_t in[3], out[2];
  input_->GetMarks(in);
  output_->GetMarks(out);
  filter_->input[c] = InputLevels{in[0], in[1], in[2]};
  filter_->output[c] = OutputLevels{out[0], out[1]};
  ShowNumbers();
  // Moving a mark ends equalizing, so the tables can be built from the levels directly.
  filter_->equalize = 0;
  filter_->BuildLevelTables(tables_);
  Redraw();
}

void LevelCnvDlg::CmChannel() {
  if (filter_->IsGrey()) return;
  for (int i = 0; i < 4; ++i)
    if (::IsDlgButtonChecked(HWindow, kFirstLevelChannel + i) == BST_CHECKED) {
      filter_->channel = i;
      break;
    }
  belt_->SetMode(filter_->channel);
  if (belt_->GetHandle()) ::InvalidateRect(belt_->GetHandle(), nullptr, TRUE);
  Update();
}

// While the drag runs, code 1 only copies the marks to the filter and shows the numbers; the
// tables, histogram and sample wait for code 0.
void LevelCnvDlg::CmInputMarks() {
  const int code = HIWORD(CurrentEvent.WParam);
  if (code == 0) {
    Commit();
    return;
  }
  const int32_t c = filter_->WorkingChannel();
  int32_t in[3];
  input_->GetMarks(in);
  filter_->input[c] = InputLevels{in[0], in[1], in[2]};
  ShowNumbers();
}

void LevelCnvDlg::CmOutputMarks() {
  const int code = HIWORD(CurrentEvent.WParam);
  if (code == 0) {
    Commit();
    return;
  }
  const int32_t c = filter_->WorkingChannel();
  int32_t out[2];
  output_->GetMarks(out);
  filter_->output[c] = OutputLevels{out[0], out[1]};
  ShowNumbers();
}

void LevelCnvDlg::CmShowAll() {
  histogram_->SetShowAll(::IsDlgButtonChecked(HWindow, kShowAll) == BST_CHECKED);
  if (histogram_->GetHandle()) ::InvalidateRect(histogram_->GetHandle(), nullptr, TRUE);
}

// Leaves the marks and numbers as they are. The input levels stop counting while the flag is set,
// but the output levels still bound the flattened table.
void LevelCnvDlg::CmEqualize() {
  filter_->equalize = 1;
  filter_->TablesInForce(tables_);
  Redraw();
}

// AutoLevels changes input levels alone, so only that row is reloaded; SetMarks also makes the new
// middle the reference for later drags.
void LevelCnvDlg::CmAuto() {
  filter_->AutoLevels();
  filter_->equalize = 0;
  const int32_t c = filter_->WorkingChannel();
  const int32_t in[3] = {filter_->input[c].low, filter_->input[c].high, filter_->input[c].middle};
  input_->SetMarks(in);
  ShowNumbers();
  filter_->BuildLevelTables(tables_);
  Redraw();
}

void LevelCnvDlg::CmReset() {
  filter_->ResetLevels();
  Update();
}

void LevelCnvDlg::OnPreviewPrepared(Colorpctldef* preview, bool reallocated) {
  // The copy follows every refill: a scroll refills the same planes with another region.
  const size_t bytes = (size_t)preview->rowBytes * preview->height;
  // copy_ and copyBytes_ change together: after a failed allocation they are null and 0 before the
  // throw, so the destructor and the next call find them in agreement.
  if (!copy_ || reallocated || bytes != copyBytes_) {
    delete[] copy_;
    copy_ = new (std::nothrow) uint8_t[bytes];
    copyBytes_ = copy_ ? bytes : 0;
    if (!copy_) throw TXOutOfMemory();
  }
  std::memcpy(copy_, preview->pixels, bytes);
}

// Maps from the untouched copy into the preview, so successive changes do not build on each other.
// Before the first OnPreviewPrepared there is no copy and nothing is drawn; a mapping that returns
// 0 falls back to the plain source.
void LevelCnvDlg::Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
                          int32_t zoom) {
  if (!copy_) return;
  ToneTable tables[4];
  filter_->TablesInForce(tables);
  if (!MapToneTables(tables, preview, copy_, preview->rowBytes, nullptr)) CopyPreviewRect(source, visible, preview, zoom);
}
