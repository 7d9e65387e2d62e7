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

uint8_t gSliderRgbModel = 0;
int gSliderRow = 0;

namespace {

struct Geometry {
  int width, height, switchY, pitch, labelWidth, editWidth, sliderHeight, fieldHeight, samplesY, samplesHeight;
};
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
    if (HWindow) Invalidate(samples_.valid != 0x1F);
  }
  const ColourSamples& Samples() const { return samples_; }
  uint32_t Centre() const { return samples_.colours[2]; }
  // The cell under x: widths 2u, 2u, 3u, 2u, 2u with u = width / 11.
  int CellAt(int x) const {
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
      const int lefts[6] = {0, 2 * u, 4 * u, 7 * u, 9 * u, client.right - 2};
      for (int i = 0; i < 5; ++i)
        if (samples_.valid & (1u << i)) FillRgb(dc, RECT{lefts[i], 2, lefts[i + 1], client.bottom - 2}, samples_.colours[i]);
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

DEFINE_RESPONSE_TABLE1(SliderCPanel, CCWin)
  EV_WM_PAINT,
  EV_WM_HSCROLL,
  EV_WM_LBUTTONDOWN,
END_RESPONSE_TABLE;

SliderCPanel::SliderCPanel(TWindow* parent, int id, int x, int y, int sizeMode)
    : CCWin(parent, id, x, y, kGeometry[sizeMode < 0 || sizeMode > 2 ? 1 : sizeMode].width,
            kGeometry[sizeMode < 0 || sizeMode > 2 ? 1 : sizeMode].height),
      sizeMode_(sizeMode < 0 || sizeMode > 2 ? 1 : sizeMode),
      row_(gSliderRow >= 0 && gSliderRow <= 2 ? gSliderRow : 0),
      pitch_(kGeometry[sizeMode_].pitch) {
  SelectColorModelConverters(ColourModel.Get());
  const Geometry& g = kGeometry[sizeMode_];
  const int half = (g.width - 6) / 2;
  switch_[0] = new TButton(this, kSliderSwitchId, "RGB", 1, g.switchY, half, 20);
  switch_[1] = new TButton(this, kSliderSwitchHsvId, CmyModel() ? "CMY" : "HSV", 1 + half, g.switchY, half, 20);
  // Two cells of which one stays pressed: push-like radio buttons.
  for (TButton* b : switch_) b->Attr.Style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_PUSHLIKE;
  samples_ = new Sel5ColorSample(this, 12, g.samplesY, g.width - 24, g.samplesHeight);
  BuildRows();
}

SliderCPanel::~SliderCPanel() { gSliderRow = row_; }

void SliderCPanel::SetupWindow() {
  CCWin::SetupWindow();
  ::SendMessageA(switch_[gSliderRgbModel ? 0 : 1]->GetHandle(), BM_SETCHECK, BST_CHECKED, 0);
  for (int i = 0; i < 3; ++i) {
    sliders_[i]->SetRange(0, !gSliderRgbModel && !CmyModel() && i == 0 ? 359 : 255, false);
    sliders_[i]->snapToTicks = 0;
  }
  ShowColour();
}

void SliderCPanel::BuildRows() {
  const Geometry& g = kGeometry[sizeMode_];
  const int u = ::GetSystemMetrics(SM_CXVSCROLL);
  const int blockWidth = g.width - 13;
  const bool cmy = !gSliderRgbModel && CmyModel();
  const int labelWidth = g.labelWidth + (cmy ? 6 : 0);
  const char* const* labels = gSliderRgbModel ? kRgbLabels : cmy ? kCmyLabels : kHsvLabels;
  const int firstRamp = gSliderRgbModel ? kRampRed : cmy ? kRampModelFirst : kRampHueCircle;
  for (int i = 0; i < 3; ++i) {
    const int y = kBlockY + i * pitch_;
    labels_[i] = new TStatic(this, -1, labels[i], kBlockX, y + 3, labelWidth, g.fieldHeight);
    sliders_[i] = new RColorSlider(firstRamp + i, this, kSliderFirstSliderId + i, kBlockX + labelWidth + 2, y,
                                   blockWidth - g.editWidth - u - labelWidth - 8, g.sliderHeight);
    edits_[i] = new RNumEdit(this, kSliderFirstEditId + i, kBlockX + blockWidth - g.editWidth - u, y + 2, g.editWidth,
                             g.fieldHeight);
    upDowns_[i] = new TUpDown(this, kSliderFirstUpDownId + i, kBlockX + blockWidth - u, y + 2, u, g.fieldHeight, edits_[i]);
    // The arrows stand beside the edit, which keeps its whole width.
    upDowns_[i]->Attr.Style &= ~DWORD(UDS_ALIGNRIGHT);
    edits_[i]->AttachSlider(sliders_[i]);
    edits_[i]->AttachUpDown(upDowns_[i]);
    sliders_[i]->AttachNumEdit(edits_[i]);
  }
  if (HWindow) {
    for (int i = 0; i < 3; ++i) {
      labels_[i]->Create(), sliders_[i]->Create(), edits_[i]->Create(), upDowns_[i]->Create();
      sliders_[i]->SetRange(0, !gSliderRgbModel && !CmyModel() && i == 0 ? 359 : 255, false);
      sliders_[i]->snapToTicks = 0;
    }
  }
}

void SliderCPanel::DropRows() {
  for (int i = 0; i < 3; ++i) {
    edits_[i]->ForgetSlider();
    sliders_[i]->ForgetNumEdit(edits_[i]);
    delete upDowns_[i];
    delete edits_[i];
    delete sliders_[i];
    delete labels_[i];
  }
}

void SliderCPanel::SetColor(uint32_t value) {
  colour_ = value & 0xFFFFFF;
  if (HWindow) ShowColour();
}

void SliderCPanel::ShowColour() {
  int32_t v[3] = {int32_t(colour_ >> 16 & 0xFF), int32_t(colour_ >> 8 & 0xFF), int32_t(colour_ & 0xFF)};
  if (!gSliderRgbModel) {
    gRgbToColorModel(v);
    if (!CmyModel()) sliders_[1]->SetHue(v[0]);
  }
  suppress_ = true;
  for (int i = 0; i < 3; ++i) {
    sliders_[i]->SetPosition(v[i], true);
    edits_[i]->SetValue(v[i]);
  }
  suppress_ = false;
  samples_->Compute(colour_, Component());
}

const ColourSamples& SliderCPanel::Samples() const { return samples_->Samples(); }

void SliderCPanel::ReadColour() {
  int32_t v[3] = {sliders_[0]->GetPosition(), sliders_[1]->GetPosition(), sliders_[2]->GetPosition()};
  if (!gSliderRgbModel) {
    if (!CmyModel()) sliders_[1]->SetHue(v[0]);
    gColorModelToRgb(v);
  }
  colour_ = uint32_t(v[0] & 0xFF) << 16 | uint32_t(v[1] & 0xFF) << 8 | uint32_t(v[2] & 0xFF);
  samples_->Compute(colour_, Component());
}

void SliderCPanel::EvHScroll(UINT code, UINT, HWND) {
  if (suppress_) return;
  if (code == SB_THUMBTRACK) {
    ReadColour();
  } else if (code == SB_THUMBPOSITION) {
    ReadColour();
    ground_ = 0;
    Notify(kPanelPicked);
  }
}

LRESULT SliderCPanel::EvCommand(UINT id, HWND control, UINT code) {
  if (id == kSliderSamplesId && code == 0) {
    colour_ = samples_->Centre();
    suppress_ = true;
    ShowColour();
    suppress_ = false;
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
  if ((gSliderRgbModel != 0) == rgb) return;
  gSliderRgbModel = rgb ? 1 : 0;
  ::SendMessageA(switch_[0]->GetHandle(), BM_SETCHECK, rgb ? BST_CHECKED : BST_UNCHECKED, 0);
  ::SendMessageA(switch_[1]->GetHandle(), BM_SETCHECK, rgb ? BST_UNCHECKED : BST_CHECKED, 0);
  DropRows();
  BuildRows();
  if (HWindow) ShowColour();
}

int SliderCPanel::MarkerRowAt(int x, int y, int pitch) {
  if (x >= 10) return -1;
  const int offset = y - 35;
  const int row = offset / pitch, rest = offset - row * pitch;
  return rest <= 13 && row >= 0 && row <= 2 ? row : -1;
}

void SliderCPanel::SelectRow(int row) {
  if (row < 0 || row > 2 || row == row_) return;
  row_ = row;
  gSliderRow = row;
  const RECT strip{0, 0, 10, kGeometry[sizeMode_].height};
  ::InvalidateRect(HWindow, &strip, true);
  samples_->Compute(colour_, Component());
}

void SliderCPanel::EvLButtonDown(UINT, const TPoint& p) {
  int row = MarkerRowAt(p.x, p.y, pitch_);
  // A click on a row's label selects it too.
  if (row < 0 && p.x >= kBlockX && p.x < kBlockX + kGeometry[sizeMode_].labelWidth)
    for (int i = 0; i < 3; ++i)
      if (p.y - kBlockY > i * pitch_ - 4 && p.y - kBlockY < i * pitch_ + 20) row = i;
  SelectRow(row);
}

void SliderCPanel::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  // The marker of the selected row: a small arrow pointing at its label.
  const int y = kBlockY + row_ * pitch_ + 5;
  const POINT arrow[3] = {{1, y}, {7, y + 5}, {1, y + 10}};
  ScopedSelectObject brush(dc, ::GetStockObject(BLACK_BRUSH));
  ::Polygon(dc, arrow, 3);
  ::EndPaint(HWindow, &ps);
}
