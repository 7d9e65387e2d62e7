/*
 * Shows the current picture's last-used colours as a grid in a tool's option panel and, in a
 * second mode, adds the controls that decide which colours a mask pick matches. Reference and
 * range are kept in one stored settings word, which the handlers read and write, so the controls
 * are just a view of it. News of picks and of changed colours comes through listeners that find
 * the open panel by a single pointer, set in the constructor and cleared in the destructor. A
 * loading flag keeps messages raised while the controls are filled from counting as the user's
 * changes.
 */
#include "rtx/colour/PickUpPanel.h"

#include <algorithm>
#include <cstdio>

#include "framework/RNumEdit.h"
#include "platform/Scoped.h"
#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TListBox.h"
#include "rtx/controls/RSlider.h"
#include "rtx/colour/ColourPaletteWindow.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/toolwindows/palettes/PanelControls.h"
#include "rtx/toolwindows/palettes/SameColourSettings.h"
#include "rtx/tools/EdBase.h"
#include "rtx/document/masks/MaskPick.h"

namespace {

constexpr int kPickUpKind = 64;
constexpr int kMaskPickKind = 172;
constexpr int kPickUpHelpKey = 5783;
constexpr int kMaskPickHelpKey = 5763;
constexpr const char* kReferences[] = {"色相", "彩度", "明度", "近い色"};

// The mask picks' settings word: the reference in bits 14-15, the range in bits 0-11.
int Reference() { return MaskColourPick.Get() >> 14; }
int Range() { return MaskColourPick.Get() & 0xFFF; }
// Each setter leaves the other's field and bits 12-13 as they were: reference 2 with range 50 is
// stored as 0x8000 | 0x32 = 0x8032.
void SetReference(int reference) {
  MaskColourPick.Set((uint16_t)((MaskColourPick.Get() & 0x3FFF) | (reference & 3) << 14));
}
void SetRange(int range) { MaskColourPick.Set((uint16_t)((MaskColourPick.Get() & 0xF000) | (range & 0xFFF))); }
constexpr int kPickUpDefaultCount = 16;

// Not an owning pointer. It is set before the panel has a window, so whoever needs the handle has
// to test for that as well.
PickUpTool* gPickUpPanel = nullptr;

// The count comes from RTX.PRF: one that gives no whole row of 4, or more cells than the
// 16 colours a picture keeps, is taken as its initial value.
int ColourCount() {
  const int n = PickUpColourCount.Get();
  return n >= 4 && n <= kLastUsedColours ? n : kPickUpDefaultCount;
}

// The last-used colours changed: the pick-up panel and the colour palette's list show them.
void LastUsedColoursChanged() {
  if (gPickUpPanel && gPickUpPanel->GetHandle()) gPickUpPanel->Invalidate(true);
  ResetLastUsedPanelSelection();
}

// Kind 172 gives the mask mode for adding and removing alike; UpdateCaption tells the two apart.
SubToolBase* MakePickUpPanel(int kind) { return new PickUpTool(kind == kMaskPickKind ? 1 : 0); }

// The range can be set on full-colour and grey pictures; the others match by index.
bool RangeApplies() {
  const vdatadef* p = gCurrentPicture;
  return p && (p->bits == 24 || (p->flags & kPictGrey));
}

}  // namespace

// The count must not be 0, since the mask mode divides by it. Sixteen colours there give cells 234
// / 16 = 14 wide, 224 pixels in all. In that mode right and bottom keep the plain grid's 63 and
// 87, so painting and hit tests go by columns and rows.
PickUpGrid PickUpGridOf(int count, int mode) {
  PickUpGrid g{0, 2, 63, 87, 4, 0, 0, 0};
  if (mode == 1) {
    g.top = 60;
    g.columns = count;
    g.rows = 1;
    g.cellWidth = 234 / count;
    g.cellHeight = 19;
    return g;
  }
  g.rows = count / 4;
  g.cellWidth = (g.right - g.left + 1) / 4;
  // A quarter of the 86 pixels, rounded down to 21, whatever the number of rows: 8 colours take up
  // just the upper half.
  g.cellHeight = (g.bottom - g.top + 1) / 4;
  return g;
}

int PickUpCellAt(const PickUpGrid& g, int x, int y) {
  // Integer division rounds towards zero, so without this test a point just left of or above the
  // grid would land in column or row 0. In the plain grid (20, 25) gives column 20 / 16 = 1 and
  // row 23 / 21 = 1, which is cell 5.
  if (x < g.left || y < g.top) return -1;
  const int column = (x - g.left) / g.cellWidth, row = (y - g.top) / g.cellHeight;
  if (column >= g.columns || row >= g.rows) return -1;
  return row * g.columns + column;
}

DEFINE_RESPONSE_TABLE1(PickUpTool, SubToolBase)
  EV_WM_PAINT,
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

PickUpTool::PickUpTool(int mode)
    : SubToolBase(kOptionPanelSlot), mode_(mode), grid_(PickUpGridOf(ColourCount(), mode)) {
  SetHelpId(mode == 1 ? kMaskPickHelpKey : kPickUpHelpKey);
  // The plain grid sets the height in both modes; the mask mode's row ends at 60 + 19 = 79 and
  // fits within it.
  const PickUpGrid plain = PickUpGridOf(ColourCount());
  const int width = mode == 1 ? 246 : plain.right + 4;
  SetWidths(width, width);
  Attr.H = plain.bottom - plain.top + ToolCaptionHeight() + 4 + (mode == 1 ? 1 : 0);
  if (mode == 1) {
    new TStatic(this, -1, "基準", 6, 10, 28, 12);
    reference_ = new TComboBox(this, kMaskPickReference, 40, 10, 68, 100, CBS_DROPDOWNLIST);
    new TButton(this, kMaskPickReselect, "再選択", 178, 10, 56, 21);
    new TStatic(this, -1, "範囲", 6, 37, 24, 12);
    slider_ = new RHSlider(this, kMaskPickSlider, 40, 37, 85, 17);
    slider_->snapToTicks = 0;
    slider_->tickStep = 1;
    edit_ = new RNumEdit(this, kMaskPickRangeEdit, 130, 37, 30, 17);
    edit_->Attr.Style |= ES_NUMBER;
    edit_->SetClamp(true);
    auto* upDown = new TUpDown(this, kMaskPickUpDown, 160, 37, 15, 17, edit_);
    // With UDS_ALIGNRIGHT the arrows would move to the edit's right edge and narrow it.
    upDown->Attr.Style &= ~UDS_ALIGNRIGHT;
    edit_->AttachUpDown(upDown);
    edit_->AttachSlider(slider_);
    new TStatic(this, kMaskPickRangeLabel, "", 178, 38, 56, 17);
  }
  UpdateCaption();
  gPickUpPanel = this;
}

void PickUpTool::UpdateCaption() {
  // Binding comes first because BoundTool() then decides the mask caption. The constructor gets
  // here before there is a window, so the window text is set only when one exists.
  BindToCurrentTool();
  const char* caption = "設定";
  if (mode_ == 1) caption = BoundTool() == 172 ? "マスク 色の追加 設定" : "マスク 色の削除 設定";
  SetCaption(caption);
  if (HWindow) ::SetWindowTextA(HWindow, caption);
}

void PickUpTool::SetupWindow() {
  // While this is set, EvHScroll and EvCommand do no more than call the base class.
  loading_ = true;
  SubToolBase::SetupWindow();
  if (mode_ == 1) {
    SettleNumberEdits(HWindow);
    for (const char* reference : kReferences) reference_->AddString(reference);
    reference_->SetSelIndex(Reference());
    UpdateRange();
    EnableControls();
  }
  loading_ = false;
}

// The edit, the slider and the label follow the reference; a range above its maximum is
// held to it, shown and stored alike, so the next pick runs with what is shown.
void PickUpTool::UpdateRange() {
  SetRange(FitToleranceToBasis(HWindow, edit_, kMaskPickRangeLabel, Reference(), Range()));
}

void PickUpTool::EnableControls() {
  if (mode_ != 1 || !HWindow) return;
  const bool applies = RangeApplies();
  for (int id : {kMaskPickReference, kMaskPickSlider, kMaskPickRangeEdit, kMaskPickUpDown, kMaskPickRangeLabel})
    if (HWND control = ::GetDlgItem(HWindow, id)) ::EnableWindow(control, applies);
  // Besides a fitting picture the button needs a colour picked on it. This is also what brings the
  // button back after a click has disabled it.
  if (HWND reselect = ::GetDlgItem(HWindow, kMaskPickReselect)) ::EnableWindow(reselect, applies && picked_);
}

void PickUpTool::MarkColourPicked() {
  if (mode_ != 1) return;
  picked_ = true;
  EnableControls();
}

void PickUpTool::EvHScroll(UINT code, UINT position, HWND control) {
  SubToolBase::EvHScroll(code, position, control);
  // Tracking is passed over, so a drag changes the stored range when the thumb is let go and not
  // at each step.
  if (mode_ != 1 || loading_ || control != slider_->GetHandle() || code == SB_THUMBTRACK) return;
  const int value = std::clamp(slider_->GetPosition(), 0, ToleranceMaximum(Reference()));
  // An unchanged value must not reach EnableControls, which would offer a repeat of the pick with
  // the same settings.
  if (value == Range()) return;
  SetRange(value);
  EnableControls();
}

LRESULT PickUpTool::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (mode_ != 1 || loading_ || !control) return SubToolBase::EvCommand(id, control, notifyCode);
  switch (id) {
    case kMaskPickReference: {
      if (notifyCode != CBN_SELCHANGE) break;
      const int reference = reference_->GetSelIndex();
      // No selection (-1) would be masked to reference 3 by SetReference, so it is turned away
      // here.
      if (reference < 0 || reference == Reference()) return 0;
      SetReference(reference);
      loading_ = true;
      // The new reference can have a lower maximum, so the stored range is fitted to it again.
      UpdateRange();
      loading_ = false;
      EnableControls();
      return 0;
    }
    case kMaskPickReselect:
      // The running pick repeats its last colour with the settings now shown, a range still
      // waiting in the field included.
      if (edit_) edit_->CommitPending();
      // The cast gives null when the running tool is not a mask pick, and the click then just
      // disables the button.
      if (auto* pick = dynamic_cast<MaskColorPickup*>(CurrentTool())) pick->RefreshPick();
      ::EnableWindow(control, FALSE);
      return 0;
  }
  return SubToolBase::EvCommand(id, control, notifyCode);
}

PickUpTool::~PickUpTool() {
  // A panel built later may already have taken the pointer and must keep it.
  if (gPickUpPanel == this) gPickUpPanel = nullptr;
}

void PickUpTool::OnToolChanged() {
  // Another picture: its colours, and no pick of it to repeat yet.
  picked_ = false;
  EnableControls();
  if (HWindow) Invalidate(true);
}

void PickUpTool::RefreshForTool() {
  UpdateCaption();
  if (HWindow) Invalidate(true);
}

void PickUpTool::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  vdatadef* p = gCurrentPicture;
  const DrawingColours* c = p ? &ColoursOf(*p) : nullptr;
  // Without a picture the count is 0, so each cell takes the pattern branch and neither p nor c is
  // read.
  const int count = c ? std::min<int>(c->lastUsedCount, kLastUsedColours) : 0;
  for (int i = 0; i < grid_.columns * grid_.rows; ++i) {
    const int x = grid_.left + (i % grid_.columns) * grid_.cellWidth;
    const int y = grid_.top + (i / grid_.columns) * grid_.cellHeight;
    const int right = x + grid_.cellWidth, bottom = y + grid_.cellHeight;
    if (i >= count) {
      FillRectBackgroundPattern(dc, x, y, right - 1, bottom - 1);
      continue;
    }
    // A full-colour picture keeps colours, the others palette indexes.
    const uint32_t value = c->lastUsed[i];
    // Windows wants red in the low byte: a stored 0xFF8000 becomes 0x0080FF.
    const COLORREF colour = p->bits >= 24 ? SwapRedBlue(value & 0xFFFFFF) : SwapRedBlue(PaletteEntryRGB((int)(value & 0xFF)));
    const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(colour));
    const RECT cell{x, y, right, bottom};
    ::FillRect(dc, &cell, brush.Get());
    if (i == c->highlighted) DrawDoubleFrame(dc, x, y, right - 1, bottom - 1);
  }
  ::EndPaint(HWindow, &ps);
}

void PickUpPanelMarkPicked() {
  if (gPickUpPanel) gPickUpPanel->MarkColourPicked();
}

void RegisterPickUpPanel() {
  RegisterOptionPanelMaker(kPickUpKind, MakePickUpPanel);
  RegisterOptionPanelMaker(kMaskPickKind, MakePickUpPanel);
  // The listeners look up the open panel at each call, so they stay registered while panels come
  // and go.
  SetMaskPickListener(PickUpPanelMarkPicked);
  SetLastUsedColourListener(LastUsedColoursChanged);
  TheToolHost.addLastUsedColour = AddLastUsedColor;
}
