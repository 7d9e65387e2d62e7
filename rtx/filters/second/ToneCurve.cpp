/*
 * Maps a picture through four 256-byte tables laid end to end in one 1024-byte block, and lets the
 * user shape them in a dialog. The graph control edits a copy of its own: changes drawn there are
 * stored back into the filter's tables, while changes made directly to the tables have to be
 * loaded into the graph. Either way the path ends in Changed, which redraws the sample and the
 * live preview. After OK the tables and the chosen component are kept, and the next ToneCurve
 * starts from them.
 */
#include "rtx/filters/second/ToneCurve.h"

#include <cstring>

#include "rtx/core/base/Memory.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/second/SecondSetDialogs.h"
#include "rtx/filters/second/ToneGraph.h"
#include "rtx/filters/second/TonePresets.h"
#include "rtx/filters/tones/GradationBelt.h"
#include "rtx/filters/tones/ToneTables.h"

int32_t LastToneComponent = 3;
uint8_t* LastToneTables = nullptr;

void IdentityToneTables(uint8_t* tables) {
  for (int c = 0; c < 4; ++c)
    for (int v = 0; v < 256; ++v) tables[256 * c + v] = (uint8_t)v;
}

int32_t ApplyToneTables(const uint8_t* tables, const Colorpctldef* source, Colorpctldef* destination,
                        FilterProgress progress) {
  // Other depths count as done with nothing changed; progress is still reported once.
  if (destination->bits != 24 && destination->bits != 8) {
    ReportFilterProgress(progress, 0, (int32_t)destination->height);
    return 1;
  }
  // The four tables lie one after the other, red, green, blue and luminance, as the
  // lookup engine of the tone filters takes them.
  return MapToneTables(reinterpret_cast<const ToneTable*>(tables), destination, source->pixels,
                       (int32_t)source->rowBytes, progress);
}

// Only a 24-bit picture can resume on a colour channel; any other starts on 3, the luminance.
// Without remembered tables the curve starts neutral.
ToneCurve::ToneCurve(Colorpctldef* target, PalletDef* palette, void* backup)
    : FilterClass(target, palette, backup), component(target->bits == 24 ? LastToneComponent : 3) {
  if (LastToneTables)
    std::memcpy(tables, LastToneTables, sizeof tables);
  else
    IdentityToneTables(tables);
}

int32_t ToneCurve::Apply(FilterProgress progress) {
  Colorpctldef source = *target;
  source.pixels = backup;
  return ApplyToneTables(tables, &source, target, progress);
}

namespace {

constexpr int kGraph = 3241, kLinearize = 3242, kLoad = 3243, kSave = 3244, kHint = 3252, kReset = 3253,
              kStrip = 3251, kInvert = 3260, kSmooth = 3261;
constexpr int kRed = 3256, kGreen = 3257, kBlue = 3258, kLuminance = 3259;
constexpr int kTrace = 3265, kStraight = 3266, kCurve = 3267;
// The position in this array is the component number, and so also the index of its 256-byte table.
constexpr int kComponentRadios[4] = {kRed, kGreen, kBlue, kLuminance};

class ToneTransDlg : public FilterDialogEx {
 public:
  ToneTransDlg(TWindow* parent, ToneCurve* filter)
      : FilterDialogEx(parent, kFilterToneCurve, filter, true, true),
        filter_(filter),
        notTrueColour_(filter->target->bits != 24) {
    RegisterToneGraphClass(::GetModuleHandleA(nullptr));
    graph_ = new ToneGraph(this, kGraph, filter->tables);
    graph_->SetLuminanceOnly(filter->target->bits == 8 && filter->grey);
    strip_ = new GradationBelt(this, kStrip);
    PlaceForOneShot(this);
    AttachLivePreview(filter);
  }

  void SetupWindow() override {
    FilterDialogEx::SetupWindow();
    if (notTrueColour_) {
      // Without colour channels to edit, the component is fixed at luminance and the three colour
      // buttons are disabled.
      filter_->component = 3;
      for (int id : {kRed, kGreen, kBlue}) ::EnableWindow(::GetDlgItem(HWindow, id), FALSE);
    }
    ::CheckRadioButton(HWindow, kRed, kLuminance, kComponentRadios[filter_->component]);
    ::CheckRadioButton(HWindow, kTrace, kCurve, kCurve);
    RECT g{};
    ::GetWindowRect(graph_->HWindow, &g);
    ::MapWindowPoints(nullptr, HWindow, (POINT*)&g, 2);
    ::SetWindowPos(graph_->HWindow, nullptr, 0, 0, 140, 140, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(strip_->HWindow, nullptr, g.left + 6, g.top + 141, 128, 8, SWP_NOZORDER | SWP_NOACTIVATE);
    // Reads the radio buttons, so it has to come after they are checked above.
    ApplyMethod();
    graph_->SelectComponent(filter_->component);
    strip_->SetMode(filter_->component);
    Sample()->Refresh();
    ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
    SetLivePreview(false);
  }

  void Preview(Colorpctldef* source, PalletDef*, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override {
    // The visible part is reduced to preview size first and then mapped in place, so the tables
    // run over the preview's pixels alone.
    CopyPreviewRect(source, visible, preview, zoom);
    ApplyToneTables(filter_->tables, preview, preview, nullptr);
  }

 protected:
  void GraphChanged() {
    // The graph's curve reaches the filter here. Invert and Smooth alter just the graph, so they
    // pass through this method too.
    graph_->StoreComponent(filter_->tables);
    Changed();
  }
  void CmInvert() {
    graph_->Invert();
    GraphChanged();
  }
  void CmSmooth() {
    graph_->Smooth();
    GraphChanged();
  }
  // The current table straightened between the ends of its flat runs at either side.
  void CmLinearize() {
    uint8_t* table = filter_->tables + 256 * filter_->component;
    const uint8_t a = table[0], c = table[255];
    int32_t b = 0;
    while (b < 255 && table[b + 1] == a) ++b;
    int32_t e = 255;
    while (e > b && table[e - 1] == c) --e;
    // A constant table gives b = e = 255 and has no slope to draw, so it stays as it is.
    if (e > b) DrawLevelLine(LineEnds{b, e, a, c}, table);
    graph_->LoadComponent(filter_->tables);
    graph_->ResetPoints();
    Changed();
  }
  void CmReset() {
    // Resets all four tables, not just the one on display.
    IdentityToneTables(filter_->tables);
    Reloaded();
  }
  void CmLoad() {
    ToneListDlg list(this, true, filter_->tables);
    if (list.Execute() == IDOK) Reloaded();
  }
  void CmSave() {
    ToneListDlg list(this, false, filter_->tables);
    list.Execute();
  }
  void ComponentClicked() {
    if (notTrueColour_) return;
    for (int c = 0; c < 4; ++c)
      if (::IsDlgButtonChecked(HWindow, kComponentRadios[c]) == BST_CHECKED) filter_->component = c;
    // The tables do not change here, so graph and strip are repainted but no preview is
    // recomputed.
    graph_->SelectComponent(filter_->component);
    strip_->SetMode(filter_->component);
    ::InvalidateRect(graph_->HWindow, nullptr, TRUE);
    ::InvalidateRect(strip_->HWindow, nullptr, TRUE);
  }
  void MethodClicked() {
    ApplyMethod();
  }

 private:
  // Neither trace nor straight checked means curve. Smooth is enabled for trace alone, and the
  // hint shows for curve alone.
  void ApplyMethod() {
    const int32_t method = ::IsDlgButtonChecked(HWindow, kTrace) == BST_CHECKED      ? kToneTrace
                           : ::IsDlgButtonChecked(HWindow, kStraight) == BST_CHECKED ? kToneStraight
                                                                                     : kToneCurve;
    graph_->SetMethod(method);
    ::EnableWindow(::GetDlgItem(HWindow, kSmooth), method == kToneTrace);
    ::ShowWindow(::GetDlgItem(HWindow, kHint), method == kToneCurve ? SW_SHOW : SW_HIDE);
  }
  void Reloaded() {
    // Loading works on the selected component, so each one is selected in turn; the user's own
    // component has to be selected again afterwards.
    for (int c = 0; c < 4; ++c) {
      graph_->SelectComponent(c);
      graph_->LoadComponent(filter_->tables);
    }
    graph_->SelectComponent(filter_->component);
    strip_->SetMode(filter_->component);
    graph_->ResetPoints();
    ::InvalidateRect(strip_->HWindow, nullptr, TRUE);
    Changed();
  }
  void Changed() {
    Sample()->Refresh();
    UpdateLivePreview();
  }

  ToneCurve* filter_;
  bool notTrueColour_;
  ToneGraph* graph_;
  GradationBelt* strip_;

  DECLARE_RESPONSE_TABLE(ToneTransDlg);
};

DEFINE_RESPONSE_TABLE1(ToneTransDlg, FilterDialogEx)
  EV_COMMAND(kGraph, GraphChanged),
  EV_COMMAND(kInvert, CmInvert),
  EV_COMMAND(kSmooth, CmSmooth),
  EV_COMMAND(kLinearize, CmLinearize),
  EV_COMMAND(kReset, CmReset),
  EV_COMMAND(kLoad, CmLoad),
  EV_COMMAND(kSave, CmSave),
  EV_COMMAND(kRed, ComponentClicked),
  EV_COMMAND(kGreen, ComponentClicked),
  EV_COMMAND(kBlue, ComponentClicked),
  EV_COMMAND(kLuminance, ComponentClicked),
  EV_COMMAND(kTrace, MethodClicked),
  EV_COMMAND(kStraight, MethodClicked),
  EV_COMMAND(kCurve, MethodClicked),
END_RESPONSE_TABLE;

}  // namespace

int32_t ToneCurve::RunDialog(HWND) {
  {
    ToneTransDlg dialog(nullptr, this);
    if (dialog.Execute() != IDOK) return 0;
  }
  LastToneComponent = component;
  // The block is allocated once and reused by later dialogs. If the allocation fails, the filter
  // still runs and the tables are just not remembered.
  if (!LastToneTables) LastToneTables = static_cast<uint8_t*>(AllocZeroed(1024));
  if (LastToneTables) std::memcpy(LastToneTables, tables, 1024);
  return 1;
}
