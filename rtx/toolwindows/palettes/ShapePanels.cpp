/*
 * Builds the settings pages on which the user chooses how rectangles, ellipses, lines and preset
 * shapes are drawn. A page's constructor fills its picture rows from the stored settings,
 * EvCommand picks out the notifications of its own controls, and an Apply method reads the
 * controls back, writes the settings and refreshes the dependent palettes. RefreshForTool goes the
 * other way and copies a setting that may have changed elsewhere into its row. The shared base
 * class finds rows by control id and owns their layouts. Controls that need a window handle are
 * filled in SetupWindow, not in the constructor.
 */
#include "rtx/toolwindows/palettes/ShapePanels.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "framework/RNumEdit.h"
#include "rtx/controls/LatticeList.h"
#include "rtx/controls/Selector.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/raster/Geometry.h"
#include "rtx/toolwindows/palettes/CommandTool.h"
#include "rtx/toolwindows/palettes/ToolWin.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PresetShapes.h"

namespace {

constexpr int kRowX = 37;
constexpr int kDefaultHeight = 177;
// The view cursors of the shape tools: the filling cross for fill only, else the pen.
constexpr int32_t kFillCursor = 6;
constexpr int32_t kOutlineCursor = 134;
// Index into kLineKinds and also the stored LineKind value, so reordering those pictures changes
// which kind enables the arrow controls.
constexpr int kLineArrow = 4;

// In these tables the position of a picture is the value stored in the setting, so the order is
// part of the saved data. Append to them, and raise the count passed to AddRow, rather than
// reorder.
const uint16_t kOrigins[] = {5020, 5021};
const uint16_t kRectDrawings[] = {5022, 5023, 5024};
const uint16_t kRectCorners[] = {5025, 5026, 5027, 5028};
const uint16_t kEllipseOrigins[] = {5030, 5031};
const uint16_t kEllipseTilts[] = {5033, 5032};
const uint16_t kEllipseDrawings[] = {5034, 5035, 5036};
const uint16_t kEllipsePortions[] = {5034, 5037, 5038, 5039, 5040};
const uint16_t kLineKinds[] = {5015, 5016, 5017, 5018, 5019};

// A value outside the range falls back to the first item, not to the nearest one: Clamped(7, 3)
// gives 0, not 2.
int Clamped(int value, int count) { return value >= 0 && value < count ? value : 0; }

// The colour palette shows what the drawing setting uses (outline, fill or both).
void RefreshPenColourPalette() {
  if (ToolWin* colours = ToolWindowAt(kColourPaletteSlot)) colours->OnToolChanged();
}

void DrawingChanged(int drawing) {
  RefreshPenColourPalette();
  SetToolCursor(drawing == 2 ? kFillCursor : kOutlineCursor);
}

// The preset shapes as small outlines, 3 to a row.
class PresetShapeList : public LatticeList {
 public:
  PresetShapeList(TWindow* parent, int id, int x, int y, int w, int h) : LatticeList(parent, id, x, y, w, h) {
    SetBkgndColor(TColor(RGB(255, 255, 255)));
  }
  // The grid may ask for cells past the last shape or for a shape without points; these are still
  // whitened and framed, only the outline is left out.
  void DrawCell(int x, int y, int index) override {
    if (!dc_) return;
    const RECT cell{x, y, x + grid_.cellWidth, y + grid_.cellHeight};
    ::FillRect(dc_, &cell, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    if (index >= 0 && index < (int)shapes_.size() && !shapes_[index].x.empty()) {
      const PresetShape& s = shapes_[index];
      HGDIOBJ old = ::SelectObject(dc_, ::GetStockObject(BLACK_PEN));
      for (size_t i = 0; i < s.x.size(); ++i) {
        // Scales 4000 shape units to 32 pixels inside a 3-pixel margin and flips y, because shape
        // y grows upwards and screen y downwards. A point (2000, -2000) lands 3 + 16 = 19 pixels
        // right of and below the cell's corner.
        const int px = x + 3 + kDrawSize * s.x[i] / 4000, py = y + 3 + kDrawSize * -s.y[i] / 4000;
        if (i == 0) ::MoveToEx(dc_, px, py, nullptr);
        else ::LineTo(dc_, px, py);
      }
      ::SelectObject(dc_, old);
    }
    DrawCellFrame(x, y);
  }
  // Replaces the whole list; ShapeCount and DrawCell see no shapes until this has run.
  void Load() { shapes_ = LoadPresetShapes(); }
  int ShapeCount() const { return (int)shapes_.size(); }

 private:
  static constexpr int kDrawSize = 32;
  std::vector<PresetShape> shapes_;
};

}  // namespace

// Keep these ids in step with the cases of MakeShapeSettingsPage: an id listed only here would
// announce a page that comes back null.
bool HasShapeSettings(int toolId) { return toolId == 65 || toolId == 70 || toolId == 71 || toolId == 87; }

PanelPage* MakeShapeSettingsPage(TWindow* panel, int toolId) {
  switch (toolId) {
    case 70: return new RectSetSCW(panel);
    case 71: return new EllipSetSCW(panel);
    case 65: return new LinesSetSCW(panel);
    case 87: return new SPpolySetSCW(panel);
    default: return nullptr;
  }
}

// Packs the three choices into one setting: bits 0-7 the drawing item, bits 16-30 the shape, bit
// 31 the origin. Shape 5, drawing 2, origin 1 gives 0x80050002. A list without a selection passes
// a negative shape and gets shape 0; the limit of 999 also keeps the shape clear of bit 31.
uint32_t PresetShapeValue(int shape, int drawing, int origin) {
  if (shape < 0 || shape > 999) shape = 0;
  uint32_t value = ((uint32_t)shape << 16) + (uint32_t)(drawing & 0xFF);
  if (origin) value |= 0x80000000u;
  return value;
}

// Keeps bit 15 of the old field and replaces the rest: field 0x8014 (both ends, length 20) with
// length 30 becomes 0x801E.
uint16_t ArrowLengthField(uint16_t field, int length) {
  return (uint16_t)((field & 0x8000) | ((unsigned)length & 0x7FFF));
}

// Touches only bit 15, so the length survives: 0x0014 becomes 0x8014 when both ends are wanted,
// and goes back to 0x0014 when not.
uint16_t ArrowBothEndsField(uint16_t field, bool both) { return (uint16_t)(both ? field | 0x8000 : field & 0x7FFF); }

// ---- the common page ----

ShapeSettingsPage::ShapeSettingsPage(TWindow* panel, int id, int width, int height)
    : PanelPage(panel, id, width, height) {}

// Frees the layouts that AddRow allocated; unused entries are null, which delete accepts. The rows
// themselves are not deleted here, as they were created with this page as their parent.
ShapeSettingsPage::~ShapeSettingsPage() {
  for (SelectorLayout* l : layouts_) delete l;
}

// Returns null and adds nothing once kMaxRows rows exist. A stored value outside the row's items
// selects the first picture, so a bad setting cannot produce an invalid selection.
Selector* ShapeSettingsPage::AddRow(int id, int y, const uint16_t* bitmaps, int count, int selected) {
  if (rowCount_ >= kMaxRows) return nullptr;
  auto* layout = new SelectorLayout{count, 1, count, kSelectorPictures | kSelectorButtons, bitmaps, 0, 0,
                                    Clamped(selected, count), kPictureButtonWidth, kPictureButtonHeight};
  layouts_[rowCount_] = layout;
  Selector* row = new Selector(this, id, *layout, kRowX, y);
  rows_[rowCount_++] = row;
  return row;
}

void ShapeSettingsPage::AddLabel(const char* text, int y) { new TStatic(this, -1, text, 8, y, 24, 12); }

Selector* ShapeSettingsPage::SelectorOf(int id) const {
  for (int i = 0; i < rowCount_; ++i)
    if (rows_[i]->Attr.Id == id) return rows_[i];
  return nullptr;
}

// A missing row and a row with nothing selected both read as item 0, so the Apply methods can
// store the result without a check of their own.
int ShapeSettingsPage::Chosen(int id) const {
  Selector* s = SelectorOf(id);
  return s ? std::max(0, s->GetSelection()) : 0;
}

// Changes only what the row shows and stores nothing. It does nothing before the row has a window,
// or when the item is already selected.
void ShapeSettingsPage::Choose(int id, int item) {
  if (Selector* s = SelectorOf(id))
    if (s->GetHandle() && s->GetSelection() != item) s->SetSelection(item);
}

// ---- rectangle ----

RectSetSCW::RectSetSCW(TWindow* panel) : ShapeSettingsPage(panel, 0, 156, kDefaultHeight + 99) {
  AddLabel("指定", 7);
  AddRow(kRectOriginSelector, 5, kOrigins, 2, RectFromCentre.Get());
  AddLabel("描画", 39);
  AddRow(kRectDrawSelector, 37, kRectDrawings, 3, ShapeMode.Get());
  AddLabel("形状", 71);
  AddRow(kRectCornerSelector, 69, kRectCorners, 4, RectCorners.Get());
}

// Only the drawing row is read again; the origin and corner rows keep what they show.
void RectSetSCW::RefreshForTool() {
  Choose(kRectDrawSelector, Clamped(ShapeMode.Get(), 3));
  NotifyOwner();
}

LRESULT RectSetSCW::EvCommand(UINT id, HWND control, UINT notifyCode) {
  // A null control means the command came from a menu or an accelerator, so one that happens to
  // share an id is passed on to the base class.
  if (control && notifyCode == 0 && (id == kRectOriginSelector || id == kRectDrawSelector || id == kRectCornerSelector)) {
    Apply();
    return 0;
  }
  return ShapeSettingsPage::EvCommand(id, control, notifyCode);
}

void RectSetSCW::Apply() {
  // Taken before the settings are written, because the comparison below decides whether the colour
  // palette and the cursor need an update. All three rows are stored whichever of them was
  // clicked.
  const int old = ShapeMode.Get();
  RectCorners.Set((uint8_t)Chosen(kRectCornerSelector));
  ShapeMode.Set((uint8_t)Chosen(kRectDrawSelector));
  RectFromCentre.Set((uint8_t)Chosen(kRectOriginSelector));
  if (ShapeMode.Get() != old) DrawingChanged(ShapeMode.Get());
  ResetCommandToolButtons();
}

// ---- ellipse ----

EllipSetSCW::EllipSetSCW(TWindow* panel) : ShapeSettingsPage(panel, 0, 184, kDefaultHeight + 128) {
  AddLabel("指定", 7);
  AddRow(kEllipseOriginSelector, 5, kEllipseOrigins, 2, EllipseFromCentre.Get());
  AddLabel("回転", 39);
  AddRow(kEllipseTiltSelector, 37, kEllipseTilts, 2, EllipseTilted.Get());
  AddLabel("描画", 71);
  AddRow(kEllipseDrawSelector, 69, kEllipseDrawings, 3, EllipseDrawMode.Get());
  AddLabel("形状", 107);
  AddRow(kEllipsePortionSelector, 101, kEllipsePortions, 5, EllipsePortion.Get());
}

void EllipSetSCW::RefreshForTool() { Choose(kEllipseDrawSelector, Clamped(EllipseDrawMode.Get(), 3)); }

LRESULT EllipSetSCW::EvCommand(UINT id, HWND control, UINT notifyCode) {
  // Relies on the four ellipse ids being consecutive, from the portion (5317) up to the origin
  // (5320). An unrelated id placed between them would trigger Apply.
  if (control && notifyCode == 0 && id >= kEllipsePortionSelector && id <= kEllipseOriginSelector) {
    Apply();
    return 0;
  }
  return ShapeSettingsPage::EvCommand(id, control, notifyCode);
}

// Same scheme as the rectangle's Apply: remember the old mode, store all rows, and update colours
// and cursor only if the drawing mode changed. The tool buttons and the owner are told every time.
void EllipSetSCW::Apply() {
  const int old = EllipseDrawMode.Get();
  EllipsePortion.Set((uint8_t)Chosen(kEllipsePortionSelector));
  EllipseDrawMode.Set((uint8_t)Chosen(kEllipseDrawSelector));
  EllipseTilted.Set((uint8_t)Chosen(kEllipseTiltSelector));
  EllipseFromCentre.Set((uint8_t)Chosen(kEllipseOriginSelector));
  if (EllipseDrawMode.Get() != old) DrawingChanged(EllipseDrawMode.Get());
  ResetCommandToolButtons();
  NotifyOwner();
}

// ---- straight lines ----

LinesSetSCW::LinesSetSCW(TWindow* panel) : ShapeSettingsPage(panel, kShapeLinesPageId, 184, kDefaultHeight) {
  AddLabel("描画", 7);
  AddRow(kLineKindSelector, 5, kLineKinds, 5, LineKind.Get());
  lengthLabel_ = new TStatic(this, 100, "矢印長さ", 8, 37, 48, 17);
  length_ = new RNumEdit(this, kArrowLengthEdit, 57, 37, 30, 17);
  lengthArrows_ = new TUpDown(this, kArrowLengthArrows, 90, 37, 15, 17, length_, 1, 200);
  angleLabel_ = new TStatic(this, 101, "角度", 32, 57, 24, 17);
  angle_ = new RNumEdit(this, kArrowAngleEdit, 60, 57, 30, 17);
  angleArrows_ = new TUpDown(this, kArrowAngleArrows, 90, 57, 15, 17, angle_, 0, 180);
  both_ = new TCheckBox(this, kArrowBothEnds, "矢印を両端に付ける", 60, 77, 135, 17);
  // UDS_AUTOBUDDY ties an up-down control to the window just before it in z-order, which is why
  // each one is created right after its edit. Without UDS_ALIGNRIGHT it keeps its own position
  // instead of moving to the edit's edge and narrowing it. The styles have to be set before the
  // windows are created.
  for (TUpDown* arrows : {lengthArrows_, angleArrows_}) {
    arrows->Attr.Style |= UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
    arrows->Attr.Style &= ~UDS_ALIGNRIGHT;
  }
  for (RNumEdit* edit : {length_, angle_}) {
    edit->Attr.Style |= ES_NUMBER;
    edit->SetClamp(true);
    // A typed value applies almost at once.
    edit->SetDelayedCommit(false);
  }
  length_->AttachUpDown(lengthArrows_);
  angle_->AttachUpDown(angleArrows_);
}

// loading_ stays set while the controls are filled, so that EvCommand does not take their change
// notifications for user input and write them back to the settings.
void LinesSetSCW::SetupWindow() {
  ShapeSettingsPage::SetupWindow();
  loading_ = true;
  angle_->SetRange(0, 180);
  // The angle is stored in hundredths of a degree: 4500 shows as 45.
  angle_->SetValue(std::clamp(ArrowAngle.Get() / 100, 0, 180));
  length_->SetRange(1, 200);
  // One field holds both values: the low 15 bits are the length, bit 15 is the both-ends check
  // box.
  length_->SetValue(std::clamp(ArrowLength.Get() & 0x7FFF, 1, 200));
  both_->SetCheck(ArrowLength.Get() & 0x8000 ? BST_CHECKED : BST_UNCHECKED);
  SizeSmallButton(lengthArrows_->GetHandle());
  SizeSmallButton(angleArrows_->GetHandle());
  SettleNumberEdits(HWindow);
  EnableArrowControls();
  loading_ = false;
}

// Updates the kind row and the enabling that depends on it; the length and angle edits are not
// read again here.
void LinesSetSCW::RefreshForTool() {
  Choose(kLineKindSelector, Clamped(LineKind.Get(), 5));
  EnableArrowControls();
}

// The length, angle and both-ends controls, labels included, can be used only while the stored
// kind is the arrow. It reads LineKind, so a new kind must be stored before the call. Controls
// without a window yet are skipped.
void LinesSetSCW::EnableArrowControls() {
  const bool arrow = LineKind.Get() == kLineArrow;
  for (TWindow* w : std::initializer_list<TWindow*>{length_, lengthArrows_, angle_, angleArrows_, both_, lengthLabel_,
                                                    angleLabel_})
    if (w->GetHandle()) ::EnableWindow(w->GetHandle(), arrow);
}

LRESULT LinesSetSCW::EvCommand(UINT id, HWND control, UINT notifyCode) {
  // While SetupWindow is loading, every notification goes to the base class and no setting
  // changes.
  if (control && !loading_) {
    if (id == kLineKindSelector && notifyCode == 0) {
      ApplyKind();
      return 0;
    }
    if (id == kArrowLengthEdit && notifyCode == 400) {
      ApplyLength();
      return 0;
    }
    if (id == kArrowAngleEdit && notifyCode == 400) {
      ApplyAngle();
      return 0;
    }
    if (id == kArrowBothEnds && notifyCode == BN_CLICKED) {
      ApplyBothEnds();
      return 0;
    }
  }
  return ShapeSettingsPage::EvCommand(id, control, notifyCode);
}

void LinesSetSCW::ApplyKind() {
  const int old = LineKind.Get();
  const int kind = Chosen(kLineKindSelector);
  // Stored first, because the palette refresh, the tool buttons and EnableArrowControls below are
  // meant to follow the new kind.
  LineKind.Set((uint8_t)kind);
  RefreshPenColourPalette();
  ResetCommandToolButtons();
  // Single lines (straight, arrow) and connected lines run as different tools: a change of
  // group starts the line tool again in its new mode.
  auto single = [](int k) { return k == 0 || k == kLineArrow; };
  // Going from 0 to 4 stays among the single lines and needs no restart; going from 0 to 2 changes
  // the group and does.
  if (single(old) != single(kind)) {
    // The id is saved because toolId is cleared before the same tool is requested again through
    // the posted command.
    const int32_t tool = ToolEvents.toolId;
    ToolEvents.toolId = 0;
    if (TheToolHost.postViewCommand) TheToolHost.postViewCommand(tool);
    // The cursor is set only on a change of group. Kinds 2 and 3 get the outline cursor; kind 1
    // belongs to the connected lines but shares the other cursor with kinds 0 and 4.
    SetToolCursor(kind == 2 || kind == 3 ? kOutlineCursor : kFillCursor);
  }
  EnableArrowControls();
  NotifyOwner();
}

void LinesSetSCW::ApplyLength() {
  ArrowLength.Set(ArrowLengthField(ArrowLength.Get(), length_->GetValue()));
  NotifyOwner();
}

void LinesSetSCW::ApplyAngle() {
  // The edit's range of 0 to 180 gives at most 18000, which fits in 16 signed bits; a range above
  // 327 would not.
  ArrowAngle.Set((int16_t)(angle_->GetValue() * 100));
  NotifyOwner();
}

void LinesSetSCW::ApplyBothEnds() {
  ArrowLength.Set(ArrowBothEndsField(ArrowLength.Get(), both_->GetCheck() == BST_CHECKED));
  NotifyOwner();
}

// ---- preset shapes ----

SPpolySetSCW::SPpolySetSCW(TWindow* panel) : ShapeSettingsPage(panel, 0, 190, kDefaultHeight + 99) {
  // One packed value feeds both rows here and the list selection in SetupWindow; PresetShapeValue
  // describes its bits.
  const uint32_t value = PresetShapeSetting.Get();
  AddLabel("指定", 7);
  AddRow(kPresetOriginSelector, 5, kOrigins, 2, (value & 0x80000000u) ? 1 : 0);
  AddLabel("描画", 39);
  AddRow(kPresetDrawSelector, 37, kRectDrawings, 3, (int)(value & 0xFF));
  // Wide enough for three 38-pixel columns (114) beside a vertical scroll bar. The list stays
  // empty until SetupWindow loads the shapes.
  list_ = new PresetShapeList(this, kPresetShapeList, kRowX, 72, ::GetSystemMetrics(SM_CXVSCROLL) + 117, 78);
}

void SPpolySetSCW::SetupWindow() {
  ShapeSettingsPage::SetupWindow();
  // The member has the base type because PresetShapeList is local to this source; the constructor
  // creates no other type, so the cast holds.
  auto* list = static_cast<PresetShapeList*>(list_);
  list->SetGeometry(38, 38, 3, 2);
  list->Load();
  // With no shapes loaded, the count, the selection and the mark are left alone.
  if (list->ShapeCount() > 0) {
    list->SetCount(list->ShapeCount());
    // The mask drops the origin bit that the shift brings down: 0x80050002 gives 0x8005, then 5.
    const int shape = (int)((PresetShapeSetting.Get() >> 16) & 0x7FFF);
    list->SetSelection(shape);
    list->SetMarked(shape);
  }
}

void SPpolySetSCW::RefreshForTool() {
  Choose(kPresetDrawSelector, Clamped((int)(PresetShapeSetting.Get() & 0xFF), 3));
}

LRESULT SPpolySetSCW::EvCommand(UINT id, HWND control, UINT notifyCode) {
  // The list reports a choice with kLatticeClicked and the picture rows with 0. Comparing the
  // control handle as well keeps a notification of one kind from being taken for the other.
  if (control && ((id == kPresetShapeList && notifyCode == kLatticeClicked && control == list_->GetHandle()) ||
                  ((id == kPresetDrawSelector || id == kPresetOriginSelector) && notifyCode == 0 &&
                   control != list_->GetHandle()))) {
    Apply();
    return 0;
  }
  return ShapeSettingsPage::EvCommand(id, control, notifyCode);
}

void SPpolySetSCW::Apply() {
  const uint32_t value =
      PresetShapeValue(list_->GetSelection(), Chosen(kPresetDrawSelector), Chosen(kPresetOriginSelector));
  // Clicking the shape already in use gives the same packed value, so nothing is written and the
  // colour palette is not refreshed, but the tool buttons and the owner are still told.
  if (value != PresetShapeSetting.Get()) {
    PresetShapeSetting.Set(value);
    RefreshPenColourPalette();
  }
  ResetCommandToolButtons();
  NotifyOwner();
}
