/*
 * Edits one colour with three sliders and number fields, in RGB or in the HSV or CMY model of the
 * settings, above five samples that vary one component. A moved slider makes the block read all
 * three positions back into a colour and report to the panel by WM_COMMAND; the panel recomputes
 * the samples and, once the value is settled, notifies its owner. A clicked sample travels the
 * other way, through the panel to the sliders. The chosen model and row live in globals, so the
 * next panel opens as the last one was left.
 */
#include "rtx/colour/SliderCPanel.h"

#include "framework/RNumEdit.h"
#include "platform/Scoped.h"
#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TControl.h"
#include "rtx/controls/RColorSlider.h"
#include "rtx/controls/ColourRamp.h"
#include "rtx/controls/RButton.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/controls/RControl.h"
#include "rtx/controls/ToolImages.h"

// Nonzero for the RGB sliders, 0 for HSV or CMY.
uint8_t gSliderRgbModel = 0;
int gSliderRow = 0;

namespace {

struct Geometry {
  int width, height, switchY, pitch, labelWidth, editWidth, sliderHeight, fieldHeight, samplesY, samplesHeight;
};
// Indexed by size mode. The block has to end above the samples: in mode 1 it reaches 36 + 24 + 2 *
// 30 = 120 and the samples start at 123, so a larger pitch or slider height needs samplesY moved
// too.
constexpr Geometry kGeometry[3] = {
    {152, 152, 6, 30, 36, 24, 21, 17, 123, 25},
    {182, 152, 8, 30, 50, 40, 24, 21, 123, 25},
    {300, 194, 8, 39, 50, 40, 31, 21, 154, 36},
};
constexpr int kBlockX = 10, kBlockY = 36;

const char* const kRgbLabels[3] = {"赤:R", "緑:G", "青:B"};
const char* const kHsvLabels[3] = {"色相:H", "彩度:S", "明度:V"};
const char* const kCmyLabels[3] = {"ｼｱﾝ:C", "ﾏｾﾞﾝﾀ:M", "ｲｴﾛｰ:Y"};

bool CmyModel() { return ColourModel.Get() == 1; }

}  // namespace

// The five samples: the centre colour and two steps down and up of one component.
class Sel5ColorSample : public RControl {
 public:
  Sel5ColorSample(TWindow* parent, int x, int y, int w, int h) : RControl(parent, kSliderSamplesId, "", x, y, w, h) {
    Attr.Style = WS_CHILD | WS_VISIBLE;
  }
  const char* GetClassName() override { return "Sel5ColorSample"; }
  void Compute(uint32_t centre, int component) {
    component_ = component;
    samples_ = ComputeColourSamples(centre, component, ColourModel.Get());
    // Bits 0-4 of valid stand for the five cells. With all of them set painting covers the old
    // colours, so the background is erased only when a cell will be left unpainted.
    if (HWindow) Invalidate(samples_.valid != 0x1F);
  }
  const ColourSamples& Samples() const { return samples_; }
  uint32_t Centre() const { return samples_.colours[2]; }
  // The cell under x: widths 2u, 2u, 3u, 2u, 2u with u = width / 11.
  int CellAt(int x) const {
    // A control 158 wide has u = 14 and edges 28, 56, 98, 126 and 154, so x 60 is cell 2, the
    // centre. The few pixels left over by the division, here from 154 on, belong to no cell.
    const int u = Width() / 11;
    const int edges[5] = {2 * u, 4 * u, 7 * u, 9 * u, 11 * u};
    for (int i = 0; i < 5; ++i)
      if (x < edges[i]) return x >= 0 ? i : -1;
    return -1;
  }

 private:
  int Width() const {
    RECT r;
    ::GetClientRect(HWindow, &r);
    return r.right;
  }
  void EvPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(HWindow, &ps);
    RECT client;
    ::GetClientRect(HWindow, &client);
    if (gCurrentPicture) {
      const int u = client.right / 11;
      // The last cell is painted up to the frame instead of to 11 * u, so the remainder of the
      // division shows no gap.
      const int lefts[6] = {0, 2 * u, 4 * u, 7 * u, 9 * u, client.right - 2};
      for (int i = 0; i < 5; ++i)
        if (samples_.valid & (1u << i)) FillRgb(dc, RECT{lefts[i], 2, lefts[i + 1], client.bottom - 2}, samples_.colours[i]);
      // Drawn after the fills and over the full height, while the cells stop 2 pixels short, so
      // the centre colour stands out.
      const RECT centre{4 * u, 0, 7 * u, client.bottom};
      ::FrameRect(dc, &centre, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
      const RECT outer{0, 2, client.right - 1, client.bottom - 3};
      ::FrameRect(dc, &outer, ::GetSysColorBrush(COLOR_BTNSHADOW));
    }
    ::EndPaint(HWindow, &ps);
  }
  void EvLButtonDown(UINT, const TPoint& p) {
    const int cell = CellAt(p.x);
    if (cell < 0 || !(samples_.valid & (1u << cell))) return;
    // The clicked colour must be the centre before the message goes out, as the panel reads
    // Centre() while SendMessage is still running.
    Compute(samples_.colours[cell], component_);
    ::SendMessageA(::GetParent(HWindow), WM_COMMAND, MAKEWPARAM(kSliderSamplesId, 0), (LPARAM)HWindow);
  }

  ColourSamples samples_;
  int component_ = 0;

  DECLARE_RESPONSE_TABLE(Sel5ColorSample);
};

DEFINE_RESPONSE_TABLE1(Sel5ColorSample, RControl)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
END_RESPONSE_TABLE;

// ---- HSVRGBwin ----

DEFINE_RESPONSE_TABLE1(HSVRGBwin, RWindow)
  EV_WM_HSCROLL,
  EV_WM_LBUTTONDOWN,
END_RESPONSE_TABLE;

// Each row is label, slider, edit and arrows, with the slider taking the width the others leave.
// In size mode 1 with arrows 17 wide and HSV labels, a block of 169 gives a slider of 169 - 40 -
// 17 - 50 - 8 = 54.
HSVRGBwin::HSVRGBwin(TWindow* parent, int id, int x, int y, int width, int sizeMode, bool rgb)
    : RWindow(parent), sizeMode_(sizeMode), rgb_(rgb), pitch_(kGeometry[sizeMode].pitch) {
  const Geometry& g = kGeometry[sizeMode_];
  Attr.Id = id;
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.X = x, Attr.Y = y, Attr.W = width, Attr.H = g.sliderHeight + 2 * pitch_;
  SetBkgndColor(TColor(ProgramWindowBackground()));
  const int u = ::GetSystemMetrics(SM_CXVSCROLL);
  const bool cmy = !rgb_ && CmyModel();
  labelWidth_ = g.labelWidth + (cmy ? 6 : 0);
  const char* const* labels = rgb_ ? kRgbLabels : cmy ? kCmyLabels : kHsvLabels;
  // The rows use firstRamp + i, so the three ramp constants of a model have to follow one another
  // in row order.
  const int firstRamp = rgb_ ? kRampRed : cmy ? kRampModelFirst : kRampHueCircle;
  for (int i = 0; i < 3; ++i) {
    const int top = i * pitch_;
    labels_[i] = new RStatic(this, -1, labels[i], 0, top + 3, labelWidth_, g.fieldHeight);
    sliders_[i] = new RColorSlider(firstRamp + i, this, kSliderFirstSliderId + i, labelWidth_ + 2, top,
                                   width - g.editWidth - u - labelWidth_ - 8, g.sliderHeight);
    edits_[i] = new RNumEdit(this, kSliderFirstEditId + i, width - g.editWidth - u, top + 2, g.editWidth, g.fieldHeight);
    upDowns_[i] = new TUpDown(this, kSliderFirstUpDownId + i, width - u, top + 2, u, g.fieldHeight, edits_[i]);
    // The arrows stand beside the edit, which keeps its whole width.
    upDowns_[i]->Attr.Style &= ~DWORD(UDS_ALIGNRIGHT);
    // Slider and edit are told of each other, so either can pass its value on; the destructor
    // undoes both links.
    edits_[i]->AttachSlider(sliders_[i]);
    edits_[i]->AttachUpDown(upDowns_[i]);
    sliders_[i]->AttachNumEdit(edits_[i]);
  }
}

// The links between edits and sliders are cut first, so that neither reaches for a partner already
// gone while the children are destroyed one by one.
HSVRGBwin::~HSVRGBwin() {
  for (int i = 0; i < 3; ++i) {
    edits_[i]->ForgetSlider();
    sliders_[i]->ForgetNumEdit(edits_[i]);
  }
}

void HSVRGBwin::SetupWindow() {
  RWindow::SetupWindow();
  for (int i = 0; i < 3; ++i) {
    // The ranges come before SetColor below, which sets positions that have to fit them; hue alone
    // runs to 359.
    sliders_[i]->SetRange(0, !rgb_ && !CmyModel() && i == 0 ? 359 : 255, false);
    sliders_[i]->snapToTicks = 0;
  }
  SetColor(packed_);
}

// Before the window exists the colour is just remembered, and SetupWindow calls again with it.
// packed_ stays exactly the colour given, not one converted back from the whole-number slider
// values.
void HSVRGBwin::SetColor(COLORREF colour) {
  packed_ = colour & 0xFFFFFF;
  int32_t v[3] = {int32_t(GetRValue(packed_)), int32_t(GetGValue(packed_)), int32_t(GetBValue(packed_))};
  if (!rgb_) {
    gRgbToColorModel(v);
    // The saturation slider is given the hue, so it must be told whenever the hue changes;
    // ReadValues does the same.
    if (!CmyModel()) sliders_[1]->SetHue(v[0]);
  }
  for (int i = 0; i < 3; ++i) values_[i] = v[i];
  if (!HWindow) return;
  // A scroll message raised halfway would make ReadValues mix new and old positions and overwrite
  // packed_.
  suppress_ = true;
  for (int i = 0; i < 3; ++i) {
    sliders_[i]->SetPosition(v[i], true);
    edits_[i]->SetValue(v[i]);
  }
  suppress_ = false;
}

void HSVRGBwin::ReadValues() {
  int32_t v[3] = {sliders_[0]->GetPosition(), sliders_[1]->GetPosition(), sliders_[2]->GetPosition()};
  // The model values and the hue are taken before the conversion, which works in place and leaves
  // red, green and blue in v.
  for (int i = 0; i < 3; ++i) values_[i] = v[i];
  if (!rgb_) {
    if (!CmyModel()) sliders_[1]->SetHue(v[0]);
    gColorModelToRgb(v);
  }
  packed_ = RGB(v[0] & 0xFF, v[1] & 0xFF, v[2] & 0xFF);
}

void HSVRGBwin::Notify(UINT code) {
  if (Parent) Parent->SendMessage(WM_COMMAND, MAKEWPARAM(Attr.Id, code), (LPARAM)HWindow);
}

void HSVRGBwin::EvHScroll(UINT code, UINT, HWND) {
  // Just these two codes count: tracking is reported as a drag in progress, the final position as
  // a value set.
  if (suppress_ || (code != SB_THUMBTRACK && code != SB_THUMBPOSITION)) return;
  ReadValues();
  Notify(code == SB_THUMBTRACK ? kBlockDragging : kBlockValueSet);
}

void HSVRGBwin::EvLButtonDown(UINT, const TPoint& p) {
  if (p.x >= labelWidth_) return;
  // A row reaches from 3 pixels above its top to 19 below it: at pitch 30 row 1 takes y 27 to 49,
  // and 50 to 56 belongs to no row.
  for (int i = 0; i < 3; ++i)
    if (p.y > i * pitch_ - 4 && p.y < i * pitch_ + 20) {
      row_ = i;
      Notify(kBlockRowClicked);
      return;
    }
}

// ---- SliderCPanel ----

DEFINE_RESPONSE_TABLE1(SliderCPanel, CCWin)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
END_RESPONSE_TABLE;

namespace {

// The panel keeps 0x00RRGGBB, the block a Windows colour value.
COLORREF ToWindowsColour(uint32_t value) { return RGB(value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF); }
// Pure red, 0x0000FF as a COLORREF, becomes 0xFF0000.
uint32_t FromWindowsColour(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

}  // namespace

// A size mode outside 0 to 2 becomes 1. The test is repeated for the base class because that is
// built before sizeMode_ has a value.
SliderCPanel::SliderCPanel(TWindow* parent, int id, int x, int y, int sizeMode)
    : CCWin(parent, id, x, y, kGeometry[sizeMode < 0 || sizeMode > 2 ? 1 : sizeMode].width,
            kGeometry[sizeMode < 0 || sizeMode > 2 ? 1 : sizeMode].height),
      sizeMode_(sizeMode < 0 || sizeMode > 2 ? 1 : sizeMode),
      row_(gSliderRow >= 0 && gSliderRow <= 2 ? gSliderRow : 0),
      pitch_(kGeometry[sizeMode_].pitch) {
  // The converters have to be chosen before the block uses them in SetColor. An RGB block goes
  // past them, so SwitchModel need not choose again.
  SelectColorModelConverters(ColourModel.Get());
  const Geometry& g = kGeometry[sizeMode_];
  const int half = (g.width - 6) / 2;
  switch_[0] = new TButton(this, kSliderSwitchId, "RGB", 1, g.switchY, half, 20);
  switch_[1] = new TButton(this, kSliderSwitchHsvId, CmyModel() ? "CMY" : "HSV", 1 + half, g.switchY, half, 20);
  // Two cells of which one stays pressed: push-like radio buttons.
  for (TButton* b : switch_) b->Attr.Style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_PUSHLIKE;
  block_ = new HSVRGBwin(this, kSliderBlockId, kBlockX, kBlockY, g.width - 13, sizeMode_, gSliderRgbModel != 0);
  block_->SetSelectedRow(row_);
  samples_ = new Sel5ColorSample(this, 12, g.samplesY, g.width - 24, g.samplesHeight);
}

SliderCPanel::~SliderCPanel() { gSliderRow = row_; }

void SliderCPanel::SetupWindow() {
  CCWin::SetupWindow();
  ::SendMessageA(switch_[gSliderRgbModel ? 0 : 1]->GetHandle(), BM_SETCHECK, BST_CHECKED, 0);
  // The child windows exist by now, so a colour given earlier through SetColor reaches them here.
  ShowColour();
}

void SliderCPanel::SetColor(uint32_t value) {
  colour_ = value & 0xFFFFFF;
  if (HWindow) ShowColour();
}

void SliderCPanel::ShowColour() {
  block_->SetColor(ToWindowsColour(colour_));
  block_->SetSelectedRow(row_);
  samples_->Compute(colour_, Component());
}

const ColourSamples& SliderCPanel::Samples() const { return samples_->Samples(); }

// The opposite of ShowColour: the block is left alone, because setting it from the converted
// colour could shift the sliders under the user's hand.
void SliderCPanel::TakeBlockColour() {
  colour_ = FromWindowsColour(block_->Color());
  samples_->Compute(colour_, Component());
}

LRESULT SliderCPanel::EvCommand(UINT id, HWND control, UINT code) {
  if (id == kSliderBlockId && control) {
    // A drag refreshes the samples but does not notify the owner, who hears of the colour once it
    // is set.
    if (code == kBlockDragging) {
      TakeBlockColour();
    } else if (code == kBlockValueSet) {
      TakeBlockColour();
      ground_ = 0;
      Notify(kPanelPicked);
    } else if (code == kBlockRowClicked) {
      SelectRow(block_->SelectedRow());
    }
    return 0;
  }
  if (id == kSliderSamplesId && code == 0) {
    colour_ = samples_->Centre();
    ShowColour();
    ground_ = 0;
    Notify(kPanelPicked);
    return 0;
  }
  if ((id == kSliderSwitchId || id == kSliderSwitchHsvId) && code == BN_CLICKED) {
    SwitchModel(id == kSliderSwitchId);
    return 0;
  }
  return CCWin::EvCommand(id, control, code);
}

void SliderCPanel::SwitchModel(bool rgb) {
  // A click on the button already pressed ends here and does not rebuild the block.
  if ((gSliderRgbModel != 0) == rgb) return;
  gSliderRgbModel = rgb ? 1 : 0;
  ::SendMessageA(switch_[0]->GetHandle(), BM_SETCHECK, rgb ? BST_CHECKED : BST_UNCHECKED, 0);
  ::SendMessageA(switch_[1]->GetHandle(), BM_SETCHECK, rgb ? BST_UNCHECKED : BST_CHECKED, 0);
  // A new block in the new model, with the old one's colour.
  const COLORREF colour = block_->Color();
  // Labels, ramps and ranges are fixed when a block is set up, so changing the model takes a new
  // one. The colour was read above because the old block is gone after this.
  block_->Destroy();
  delete block_;
  const Geometry& g = kGeometry[sizeMode_];
  block_ = new HSVRGBwin(this, kSliderBlockId, kBlockX, kBlockY, g.width - 13, sizeMode_, rgb);
  block_->SetColor(colour);
  block_->SetSelectedRow(row_);
  // Without a window of its own the panel just holds the new block, to be created along with it.
  if (HWindow) {
    block_->Create();
    ShowColour();
  }
}

// Gives the row whose marker lies under the point, or -1. At pitch 30 row 1 answers to y 65 to 78:
// y 70 has offset 35, row 1 and rest 5, while y 80 has rest 15 and misses.
int SliderCPanel::MarkerRowAt(int x, int y, int pitch) {
  if (x >= 10) return -1;
  const int offset = y - 35;
  const int row = offset / pitch, rest = offset - row * pitch;
  return rest <= 13 && row >= 0 && row <= 2 ? row : -1;
}

void SliderCPanel::SelectRow(int row) {
  // MarkerRowAt's -1 is dropped here, so a click beside the markers changes nothing.
  if (row < 0 || row > 2 || row == row_) return;
  row_ = row;
  gSliderRow = row;
  block_->SetSelectedRow(row);
  // Only the marker column left of the block is repainted, which wipes the old mark and draws the
  // new one.
  const RECT strip{0, 0, 10, kGeometry[sizeMode_].height};
  ::InvalidateRect(HWindow, &strip, true);
  samples_->Compute(colour_, Component());
}

void SliderCPanel::EvLButtonDown(UINT, const TPoint& p) { SelectRow(MarkerRowAt(p.x, p.y, pitch_)); }

void SliderCPanel::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  // The marker of the selected row.
  if (!ToolImageList(kSliderMarks)) LoadToolImageLists();
  // The mark stands at the top of its row, for row 2 at pitch 30 at y 36 + 60 = 96. If the images
  // could not be loaded it is left out.
  if (HIMAGELIST marks = ToolImageList(kSliderMarks)) ImageList_Draw(marks, 6, dc, 0, kBlockY + row_ * pitch_, ILD_TRANSPARENT);
  ::EndPaint(HWindow, &ps);
}
