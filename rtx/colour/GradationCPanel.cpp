/*
 * Shows the stored gradations beside a preview and applies the user's choice to the current
 * picture's line gradation (number 0) or fill gradation (number 1). LoadList reads the file into
 * gradations_ and names_, two vectors indexed by list item, and TakeEntry copies one record into
 * the picture and the program settings. A new record, direction, option or start point then goes
 * through ApplyOptions, which rebuilds the colour ramp, and the handlers report it through
 * Changed. SetColor chooses the number; while it is negative the list stays empty and no ramp is
 * built.
 */
#include "rtx/colour/GradationCPanel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/classlib/TControl.h"
#include "platform/classlib/TListBox.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/colour/GradList.h"
#include "rtx/colour/GradationEditor.h"
#include "rtx/colour/GradationOptions.h"
#include "rtx/colour/PaletteFile.h"
#include "rtx/controls/RButton.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/tools/EdBase.h"

namespace {

// As the constructor uses them: e is the width of the list and the edit button, f the preview's
// width, g the list's height and h the height of a text line.
struct PanelGeometry {
  int e, f, g, h;
};
constexpr PanelGeometry kGeometry[3] = {{78, 64, 92, 14}, {78, 64, 92, 18}, {117, 94, 180, 18}};

// Keeps the mode a valid index into kGeometry; a value outside 0 to 2 becomes 1.
int ClampMode(int mode) { return mode < 0 || mode > 2 ? 1 : mode; }
int RightColumn(int mode) { return kGeometry[mode].e + (mode == 0 ? 7 : 10); }

// The two records lie 54 bytes apart and the mask keeps the index at 0 or 1. TakeEntry copies a
// whole GradationDef here, so the type must not grow past 54 bytes or the first would overwrite
// the second.
uint8_t* SettingsGradation(int number) { return ProgramSettings + kGradationSettingsOffset + 54 * (number & 1); }

// The method half of the gradation's number: the line's the low half, the fill's the high.
int MethodHalf(int number) {
  // A value of 0x21 gives 2 for the fill and 1 for the line.
  const uint8_t method = GradationRampKind.Get();
  return number == 1 ? method >> 4 : method & 0x0F;
}

}  // namespace

bool GradationsEqual(const GradationDef& a, const GradationDef& b) {
  if (a.stopWord != b.stopWord) return false;
  // Stops beyond the count are not compared, since they may hold leftovers; the cap of 10 keeps an
  // oversized count inside the arrays.
  const uint32_t n = std::min<uint32_t>(a.stopWord & ~0x8000u, 10);
  for (uint32_t i = 0; i < n; ++i)
    if (a.colours[i] != b.colours[i] || a.positions[i] != b.positions[i]) return false;
  return true;
}

// ---- the preview ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(GradationView, TWindow)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

GradationView::GradationView(TWindow* parent, int x, int y, int w, int h) : TWindow(parent, nullptr) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.X = x, Attr.Y = y, Attr.W = w, Attr.H = h;
}

void GradationView::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  RECT c;
  ::GetClientRect(HWindow, &c);
  const RECT inside{1, 1, c.right - 1, c.bottom - 1};
  ::FillRect(dc, &inside, ::GetSysColorBrush(COLOR_BTNFACE));
  // Without a picture, or while disabled, the view shows just the button-face background and its
  // frame.
  if (gCurrentPicture && ::IsWindowEnabled(HWindow)) {
    const GradationDef& g = GradationOf(*gCurrentPicture, number_);
    if (g.stopWord & 0xFF) {
      if (number_ == 1)
        DrawFillSample(dc, inside, FillGradationShape.Get(), GradationStartX.Get(), GradationStartY.Get(),
                       GradationAngle.Get(), GradationRampKind.Get() >> 4, g);
      else
        DrawFillSample(dc, inside, kFillLinear, GradationStartX.Get(), GradationStartY.Get(), 0,
                       GradationRampKind.Get() & 0x0F, g);
    }
  }
  ::FrameRect(dc, &c, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::EndPaint(HWindow, &ps);
}

// ---- the panel ------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(GradationCPanel, CCWin)
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

SIZE GradationCPanel::PanelSize(int sizeMode) {
  const int m = ClampMode(sizeMode);
  const PanelGeometry& k = kGeometry[m];
  // For mode 1 this is 64 + 88 = 152 wide and 92 + 36 + 31 = 159 high.
  return SIZE{k.f + RightColumn(m), k.g + 2 * k.h + 31};
}

GradationCPanel::GradationCPanel(TWindow* parent, int id, int x, int y, int sizeMode)
    : CCWin(parent, id, x, y, PanelSize(sizeMode).cx, PanelSize(sizeMode).cy), sizeMode_(ClampMode(sizeMode)) {
  colour_ = uint32_t(-1);
  const PanelGeometry& k = kGeometry[sizeMode_];
  const int r = RightColumn(sizeMode_);
  const SIZE size = PanelSize(sizeMode_);
  const int u = ::GetSystemMetrics(SM_CXVSCROLL);
  new TButton(this, IDC_GRADPANEL_EDIT, "追加・変更...", 3, 2, k.e, 19);
  // The list draws no names, so the selected one appears in name_ at the bottom.
  list_ = new GradList(this, IDC_GRADPANEL_LIST, 4, 23, k.e, k.g, sizeMode_ == 0, false);
  new TStatic(this, -1, "ﾌﾟﾚﾋﾞｭｰ", r, 23, 3 * k.h, 17);
  // Ends just above the buttons: in mode 1 it runs from 42 to 92, and the buttons start at 95.
  view_ = new GradationView(this, r, k.h + 24, k.f, k.g - k.h - 24 - (sizeMode_ == 0 ? 2 : 0));
  new BmpButton(IDC_GRADPANEL_REVERSE, this, IDC_GRADPANEL_REVERSE, 11, r, k.g + 3);
  new TButton(this, IDC_GRADPANEL_OPTIONS, "設定...", r + 21, k.g + 3, k.f - 21, 19);
  slider_ = new RHSlider(this, IDC_GRADPANEL_START, 0, k.g + 25, k.e - u + 3, 17);
  new TStatic(this, -1, "開始点", k.e - u + 9, k.g + 25, 3 * k.h, k.h);
  name_ = new TStatic(this, IDC_GRADPANEL_NAME, "", 2, size.cy - k.h, size.cx, k.h);
}

GradationCPanel::~GradationCPanel() {
  // WM_SETFONT does not pass ownership, so the panel deletes the font itself.
  if (font_) ::DeleteObject(font_);
}

void GradationCPanel::SetupWindow() {
  CCWin::SetupWindow();
  font_ = ::CreateFontA(sizeMode_ == 0 ? -10 : -12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                        "ＭＳ Ｐゴシック");
  for (TWindow* child : Children)
    if (child->GetHandle() && child != list_) ::SendMessageA(child->GetHandle(), WM_SETFONT, (WPARAM)font_, false);
  slider_->SetRange(0, 199, false);
  slider_->snapToTicks = 0;
  slider_->SetPosition(GradationRampOffset.Get() <= 199 ? GradationRampOffset.Get() : 0, false);
  // Loaded before the preview is enabled or disabled, because LoadList may set noGradation_.
  LoadList();
  ::EnableWindow(view_->GetHandle(), !noGradation_);
}

void GradationCPanel::ShowName(const char* name) {
  // One byte longer than the longest copy and zeroed, because strncpy writes no terminator when
  // the name fills the limit.
  char text[kEntryNameLength + 1] = {};
  std::strncpy(text, name ? name : "", kEntryNameLength);
  ::SetWindowTextA(name_->GetHandle(), text);
}

void GradationCPanel::LoadList() {
  HWND list = list_->GetHandle();
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  // The list is emptied first, so no item still points at the records dropped here.
  gradations_.clear();
  names_.clear();
  if (number_ < 0 || !gCurrentPicture) return;
  QuorPalletReadWrite file;
  if (file.Open(false) == 0) return;
  file.FillGradationList(list);
  const int count = int(::SendMessageA(list, LB_GETCOUNT, 0, 0));
  gradations_.assign(size_t(std::max(count, 0)), GradationDef{});
  GradationDef& picture = GradationOf(*gCurrentPicture, number_);
  int equal = -1;
  for (int i = 0; i < count; ++i) {
    const int slot = int(::SendMessageA(list, LB_GETITEMDATA, i, 0));
    if (!file.ReadGradation(slot, gradations_[size_t(i)])) gradations_[size_t(i)] = GradationDef{};
    names_.push_back(file.Slot(slot).name);
    ::SendMessageA(list, LB_SETITEMDATA, i, (LPARAM)&gradations_[size_t(i)]);
    // The loop runs on after a match, so among equal entries the last is selected.
    if (GradationsEqual(gradations_[size_t(i)], picture)) equal = i;
  }
  // A picture gradation without stops takes the first stored entry. With none stored, noGradation_
  // is set, which SetupWindow, SetColor and Refresh turn into a disabled preview.
  if ((picture.stopWord & 0xFF) == 0) {
    if (count > 0) {
      ::SendMessageA(list, LB_SETCURSEL, 0, 0);
      TakeEntry(0);
    } else {
      noGradation_ = true;
    }
    return;
  }
  ::SendMessageA(list, LB_SETCURSEL, equal, 0);
  // equal is -1 when nothing matched, which leaves the list without a selection.
  if (equal >= 0) ShowName(names_[size_t(equal)].c_str());
}

void GradationCPanel::TakeEntry(int item) {
  if (item < 0 || size_t(item) >= gradations_.size() || !gCurrentPicture) return;
  GradationOf(*gCurrentPicture, number_) = gradations_[size_t(item)];
  std::memcpy(SettingsGradation(number_), &gradations_[size_t(item)], sizeof(GradationDef));
  ShowName(names_[size_t(item)].c_str());
  ApplyOptions();
  if (view_->GetHandle()) ::InvalidateRect(view_->GetHandle(), nullptr, false);
}

void GradationCPanel::ApplyOptions() {
  if (!gCurrentPicture || number_ < 0) return;
  BuildGradationRamp(MethodHalf(number_) & 3, GradationOf(*gCurrentPicture, number_));
}

void GradationCPanel::SetColor(uint32_t number) {
  if (number > 1 || int(number) == number_) return;
  number_ = int(number);
  if (list_->GetHandle() && gCurrentPicture) {
    // LoadList lists nothing while number_ is negative, so the first valid number may find the
    // records still empty.
    if (gradations_.empty()) LoadList();
    const GradationDef& picture = GradationOf(*gCurrentPicture, number_);
    for (size_t i = 0; i < gradations_.size(); ++i)
      if (GradationsEqual(gradations_[i], picture)) {
        ::SendMessageA(list_->GetHandle(), LB_SETCURSEL, i, 0);
        ShowName(names_[i].c_str());
        break;
      }
  }
  ApplyOptions();
  view_->SetNumber(number_);
  if (view_->GetHandle()) {
    ::EnableWindow(view_->GetHandle(), !noGradation_);
    ::InvalidateRect(view_->GetHandle(), nullptr, false);
  }
}

void GradationCPanel::Refresh() {
  if (gStoredGradationsChanged) {
    gStoredGradationsChanged = false;
    LoadList();
    ::InvalidateRect(list_->GetHandle(), nullptr, true);
  }
  const bool enabled = ::IsWindowEnabled(view_->GetHandle()) != 0;
  // Equal flags mean the preview's state is out of date: enabled with no gradation, or disabled
  // with one.
  if (enabled == noGradation_) {
    ::EnableWindow(view_->GetHandle(), !noGradation_);
    ::InvalidateRect(view_->GetHandle(), nullptr, false);
  }
}

LRESULT GradationCPanel::EvCommand(UINT id, HWND control, UINT code) {
  switch (id) {
    case IDC_GRADPANEL_LIST:
      if (code == LBN_SELCHANGE) {
        TakeEntry(int(::SendMessageA(list_->GetHandle(), LB_GETCURSEL, 0, 0)));
        Changed();
      }
      return 0;
    case IDC_GRADPANEL_REVERSE:
      if (code == BN_CLICKED && number_ >= 0) {
        // Flips bit 0 of the number's own half: 0x21 becomes 0x31 for the fill and 0x20 for the
        // line.
        GradationRampKind.Set(uint8_t(GradationRampKind.Get() ^ (number_ == 1 ? 0x10 : 0x01)));
        ApplyOptions();
        Changed();
        ::InvalidateRect(view_->GetHandle(), nullptr, false);
      }
      return 0;
    case IDC_GRADPANEL_OPTIONS:
      if (code == BN_CLICKED && number_ >= 0) {
        // Brush and spray lay the gradation along their strokes.
        const int tool = ToolEvents.toolId;
        const int kind = (tool == 67 || tool == kToolSpray) ? 3 : number_;
        if (RunGradationOptionDialog(kind)) {
          ApplyOptions();
          Changed();
          Invalidate(false);
          ::InvalidateRect(view_->GetHandle(), nullptr, false);
        }
      }
      return 0;
    case IDC_GRADPANEL_EDIT:
      if (code == BN_CLICKED) {
        const int selected = int(::SendMessageA(list_->GetHandle(), LB_GETCURSEL, 0, 0));
        RunGradationSetDialog(sizeMode_ == 0 ? nullptr : HWindow, selected);
        if (sizeMode_ != 0 || gStoredGradationsChanged) {
          // Cleared because the list is reloaded right here; otherwise Refresh would load it once
          // more.
          gStoredGradationsChanged = false;
          LoadList();
          ::InvalidateRect(list_->GetHandle(), nullptr, true);
        }
      }
      return 0;
    default: break;
  }
  return CCWin::EvCommand(id, control, code);
}

void GradationCPanel::EvHScroll(UINT code, UINT pos, HWND control) {
  // The slider takes the value it reports first.
  CCWin::EvHScroll(code, pos, control);
  // While the thumb is dragged nothing is rebuilt; the value is taken on the other scroll codes,
  // such as the one sent on release.
  if (control != slider_->GetHandle() || code == SB_THUMBTRACK) return;
  GradationRampOffset.Set(uint8_t(std::clamp(slider_->GetPosition(), 0, 199)));
  ApplyOptions();
  ::InvalidateRect(list_->GetHandle(), nullptr, false);
  ::InvalidateRect(view_->GetHandle(), nullptr, false);
  Changed();
}
