/*
 * Edits the fill tool's settings directly: each control writes its setting as soon as it changes
 * and then notifies the owner. SetupWindow loads the controls from the settings, and Refresh greys
 * what the current picture or a switched-off option does not allow. The border colour belongs to
 * the current picture instead; it is picked through a chooser installed from outside and shown in
 * a small sample window. On/off bits share a byte with their amounts, so each write has to
 * preserve the other bits.
 */
#include "rtx/toolwindows/palettes/FillPanel.h"

#include <algorithm>
#include <cstring>

#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TListBox.h"
#include "rtx/controls/RSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/PictureRecord.h"

namespace {

BorderColourChooser gChooser = nullptr;

uint32_t BorderWord(const uint8_t* p) {
  uint32_t v;
  // Copied bytewise because the word lies in a byte array, which promises no alignment.
  std::memcpy(&v, p, 4);
  return v;
}

// The border colour as the sample shows it.
COLORREF BorderColour() {
  const vdatadef* p = gCurrentPicture;
  if (!p) return ::GetSysColor(COLOR_BTNFACE);
  // The picture stores red in the high byte, a COLORREF in the low one: orange is stored as
  // 0xFF8000 and drawn as 0x0080FF.
  if (p->bits == 24) return SwapRedBlue(BorderWord(p->drawColours + 16) & 0xFFFFFF);
  // Pictures of other depths use the palette index kept in byte 24 of the drawing colours.
  const PalletDef& e = p->palette[p->drawColours[24]];
  return RGB(e.red, e.green, e.blue);
}

// The colour sample: a framed well of the border colour; a click is a command of its id.
class ColourWell : public TWindow {
 public:
  ColourWell(TWindow* parent, int id, int x, int y, int w, int h) : TWindow(parent, nullptr) {
    Attr.Id = id;
    Attr.Style = WS_CHILD | WS_VISIBLE;
    Attr.X = x, Attr.Y = y, Attr.W = w, Attr.H = h;
  }
  const char* GetClassName() override { return "RtxColourWell"; }
  void Paint(TDC& dc, bool, TRect&) override {
    RECT c{};
    ::GetClientRect(HWindow, &c);
    ::DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (::IsWindowEnabled(HWindow)) {
      ScopedGdiObject<HBRUSH> b(::CreateSolidBrush(BorderColour()));
      ::FillRect(dc, &c, b.Get());
    } else {
      ::FillRect(dc, &c, ::GetSysColorBrush(COLOR_BTNFACE));
    }
  }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_LBUTTONUP && Parent) {
      // The window handle goes along because PaintOptTool::EvCommand passes commands without a
      // control to its base.
      Parent->PostMessage(WM_COMMAND, MAKEWPARAM(Attr.Id, BN_CLICKED), (LPARAM)HWindow);
      return 0;
    }
    // Paint shows the colour only while enabled, so a change of state needs a repaint.
    if (msg == WM_ENABLE) ::InvalidateRect(HWindow, nullptr, TRUE);
    return TWindow::WindowProc(msg, wp, lp);
  }
};

// The position in this list is the stored setting, 0 to 4, not the number shown.
constexpr const char* kGapEntries[] = {"しない", "3", "5", "7", "9"};

}  // namespace

void SetBorderColourChooser(BorderColourChooser chooser) { gChooser = chooser; }

PaintOptTool::PaintOptTool(TWindow* panel) : PanelPage(panel, 5786, 160, 175) {
  new TStatic(this, -1, "すき間ﾁｪｯｸ", 4, 5, 60, 12);
  gap_ = new TComboBox(this, kFillGapList, 72, 4, 57, 114, CBS_DROPDOWNLIST);
  toBorder_ = new TCheckBox(this, kFillToBorderBox, "指定色まで塗る", 4, 28, 110, 20);
  sample_ = new ColourWell(this, kFillBorderSample, 160 - 40, 28, 32, 17);
  CreateSliderGroup(soft, this, kFillSoftGroup, "ぼかし", 4, 47, 64);
  new TStatic(this, -1, "ﾄﾞｯﾄ", 128, 66, 30, 12);
  CreateSliderGroup(overflow, this, kFillOverflowGroup, "はみ出し", 4, 91, 64);
  new TStatic(this, -1, "ﾄﾞｯﾄ", 128, 110, 30, 12);
  CreateSliderGroup(transparency, this, kFillTransparencyGroup, "透明", 4, 135, 64);
  new TStatic(this, -1, "%", 128, 154, 12, 12);
}

void PaintOptTool::SetupWindow() {
  PanelPage::SetupWindow();
  // While this is set EvCommand leaves the settings alone, so filling the controls cannot write
  // half-loaded values back.
  loading_ = true;
  notify = false;
  // One byte holds two options: bit 7 and bits 4-6 are the switch and amount of the soft edge, bit
  // 3 and bits 0-2 those of the overflow. 0xB9 reads as soft on at 3 and overflow on at 1.
  const uint8_t edge = EdgeSmoothing.Get();
  soft.SetRange(0, 7);
  soft.SetValue((edge >> 4) & 7);
  soft.SetChecked(edge & 0x80);
  overflow.SetRange(0, 7);
  overflow.SetValue(edge & 7);
  overflow.SetChecked(edge & 0x08);
  const uint8_t opacity = FillToolOpacity.Get();
  transparency.SetRange(0, 100);
  transparency.slider->tickStep = 10;
  // The setting holds opacity, the slider transparency: 70 shows as 30. Stored values from 101 to
  // 127 count as 100, which keeps the result from going negative. Bit 7 set means off.
  transparency.SetValue(100 - std::min(opacity & 0x7F, 100));
  transparency.SetChecked(!(opacity & 0x80));
  for (RHSlider* s : {soft.slider, overflow.slider}) s->snapToTicks = 0;
  toBorder_->SetCheck(FillToBorder.Get() ? BST_CHECKED : BST_UNCHECKED);
  for (const char* entry : kGapEntries) gap_->AddString(entry);
  // A stored value beyond the list shows the first entry.
  gap_->SetSelIndex(FillGapCheck.Get() <= 4 ? FillGapCheck.Get() : 0);
  Refresh();
  loading_ = false;
  notify = true;
}

void PaintOptTool::Refresh() {
  const bool full = CurrentPictureFullColour();
  const uint8_t edge = EdgeSmoothing.Get();
  ::EnableWindow(soft.check->GetHandle(), full);
  ::EnableWindow(transparency.check->GetHandle(), full);
  // Soft edge and transparency need a full-colour picture as well as their own switch; overflow
  // depends on its switch alone.
  soft.EnableValues(full && (edge & 0x80));
  overflow.EnableValues(edge & 0x08);
  transparency.EnableValues(full && !(FillToolOpacity.Get() & 0x80));
  ::EnableWindow(sample_->GetHandle(), FillToBorder.Get() != 0);
  ::InvalidateRect(sample_->GetHandle(), nullptr, TRUE);
}

LRESULT PaintOptTool::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (loading_ || !control) return PanelPage::EvCommand(id, control, notifyCode);
  switch (id) {
    case kFillGapList:
      if (notifyCode != CBN_SELCHANGE) return PanelPage::EvCommand(id, control, notifyCode);
      // The index is negative when nothing is selected, and the setting then stays as it was.
      if (gap_->GetSelIndex() >= 0) FillGapCheck.Set((uint8_t)gap_->GetSelIndex());
      break;
    case kFillToBorderBox:
      FillToBorder.Set(toBorder_->IsChecked() ? 1 : 0);
      ::EnableWindow(sample_->GetHandle(), toBorder_->IsChecked());
      ::InvalidateRect(sample_->GetHandle(), nullptr, TRUE);
      break;
    case kFillBorderSample:
      ChooseBorderColour();
      break;
    case kFillSoftGroup:
      // Only the switch bit changes, so the amount is still there when the option is turned on
      // again.
      EdgeSmoothing.Set((uint8_t)(soft.Checked() ? EdgeSmoothing.Get() | 0x80 : EdgeSmoothing.Get() & ~0x80));
      soft.EnableValues(soft.Checked());
      break;
    case kFillOverflowGroup:
      EdgeSmoothing.Set((uint8_t)(overflow.Checked() ? EdgeSmoothing.Get() | 0x08 : EdgeSmoothing.Get() & ~0x08));
      overflow.EnableValues(overflow.Checked());
      break;
    case kFillTransparencyGroup:
      // The stored bit means off, hence the negated check.
      FillToolOpacity.Set(WithOff8(FillToolOpacity.Get(), !transparency.Checked()));
      transparency.EnableValues(transparency.Checked());
      break;
    default:
      return PanelPage::EvCommand(id, control, notifyCode);
  }
  NotifyOwner();
  return 0;
}

void PaintOptTool::OnSlider(int id) {
  const uint8_t edge = EdgeSmoothing.Get();
  // The sliders report their group's id plus 1. Soft 5 turns 0x8B into 0xDB: bits 4-6 are
  // replaced, the switch and the overflow bits stay.
  if (id == kFillSoftGroup + 1) EdgeSmoothing.Set((uint8_t)((edge & ~0x70) | (soft.Value() & 7) << 4));
  else if (id == kFillOverflowGroup + 1) EdgeSmoothing.Set((uint8_t)((edge & ~0x07) | (overflow.Value() & 7)));
  else if (id == kFillTransparencyGroup + 1) FillToolOpacity.Set(WithValue8(FillToolOpacity.Get(), 100 - transparency.Value()));
  else return;
  NotifyOwner();
}

void PaintOptTool::ChooseBorderColour() {
  vdatadef* p = gCurrentPicture;
  if (!p || !gChooser) return;
  const int64_t chosen = gChooser(HWindow, "境界色");
  // A negative answer means no choice; a colour or index is zero or more.
  if (chosen < 0) return;
  if (p->bits == 24) {
    const uint32_t rgb = (uint32_t)chosen & 0xFFFFFF;
    std::memcpy(p->drawColours + 16, &rgb, 4);
    // Both forms are kept in step: the exact colour in the word at 16 and the nearest palette
    // entry in byte 24.
    p->drawColours[24] = (uint8_t)NearestColorIndex(256, p->palette, (int)(rgb >> 16) & 0xFF, (int)(rgb >> 8) & 0xFF,
                                                    (int)rgb & 0xFF);
  } else {
    // Here the answer is a palette index, and the colour word is derived from that entry.
    const uint8_t index = (uint8_t)chosen;
    const PalletDef& e = p->palette[index];
    const uint32_t rgb = (uint32_t)e.red << 16 | (uint32_t)e.green << 8 | e.blue;
    std::memcpy(p->drawColours + 16, &rgb, 4);
    p->drawColours[24] = index;
  }
  ::InvalidateRect(sample_->GetHandle(), nullptr, TRUE);
  NotifyOwner();
}

PaintTool::PaintTool() {
  SetCaption(PanelCaption());
  SetHelpId(5784);
  SetWidths(162, 162);
  Attr.H = PanelWindowHeight(184);
  page_ = new PaintOptTool(this);
  page_->Attr.Y = 0;
  page_->Attr.Id = 5784;
}

void PaintTool::OnToolChanged() {
  // Refresh passes the handles of the page's controls to Windows, so it has to wait until the page
  // has been created.
  if (page_ && page_->GetHandle()) page_->Refresh();
}
