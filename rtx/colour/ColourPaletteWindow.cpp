#include "rtx/colour/ColourPaletteWindow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Scoped.h"
#include "rtx/colour/CCWin.h"
#include "rtx/colour/ColorPanel.h"
#include "rtx/colour/ColourChooser.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/ColourMap.h"
#include "rtx/colour/ColourPalettePrivate.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/colour/GradationCPanel.h"
#include "rtx/colour/LastUseColorPanel.h"
#include "rtx/colour/PageButton.h"
#include "rtx/colour/SliderCPanel.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/files/parts/PartsDialogs.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/text/TextToolCaret.h"
#include "rtx/text/tools/TextToolNotices.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PaintTools.h"

namespace {

constexpr int kShortWidth = 66;  // the narrow form's layout
constexpr int kDetailedWidth = 226;
constexpr int kChooserHelpId = 7092;
constexpr uint32_t kDetailsOpen = 0x4;    // colour-palette flags word
constexpr uint32_t kPickInPalette = 0x40;
constexpr int kDetailPanelX = 70, kDetailPanelY = 28;
// The page buttons, left to right.
constexpr int kPageOrder[5] = {IDC_PAGE_PALETTE, IDC_PAGE_LAST_USED, IDC_PAGE_SLIDERS, IDC_PAGE_GRADATION,
                               IDC_PAGE_MAP};

// The stored last page for a full-colour picture; a damaged byte gives the first page, and
// so do the gradations (a basic colour becomes a gradation only by the user's choice).
int StoredPage() {
  const int stored = ColourPalettePage.Get();
  const int page = stored <= IDC_PAGE_LAST_USED - IDC_PAGE_PALETTE ? IDC_PAGE_PALETTE + stored : IDC_PAGE_PALETTE;
  return page == IDC_PAGE_GRADATION ? IDC_PAGE_PALETTE : page;
}

}  // namespace

bool ColourPaletteInPaletteMode() { return (PanelFlags.Get() & kPickInPalette) != 0; }

DEFINE_RESPONSE_TABLE1(BaseColorTool, SubToolBase)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_RBUTTONDOWN,
  EV_WM_RBUTTONUP,
  EV_WM_MOUSEMOVE,
  EV_WM_CONTEXTMENU,
  EV_MESSAGE(WM_MOUSELEAVE, EvMouseLeave),
  EV_WM_ACTIVATE,
END_RESPONSE_TABLE;

int ColourPaletteNarrowWidth() {
  int width = kShortWidth;
  for (const char* caption : {"ｶﾗｰﾊﾟﾚｯﾄ(基本色)", "ｶﾗｰﾊﾟﾚｯﾄ(下地色)"})
    width = std::max(width, WidthShowingCaption(caption, false));
  return width;
}

BaseColorTool::BaseColorTool(ColourPaletteKind kind) : SubToolBase(kColourPaletteSlot, true), kind_(kind) {
  CurrentColourSlot = kFillBasicSlot;
  const bool inPalette = ColourPaletteInPaletteMode();
  SetWidths(ColourPaletteNarrowWidth(), inPalette ? kDetailedWidth : ColourPaletteNarrowWidth());
  if (inPalette && (PanelFlags.Get() & kDetailsOpen)) Attr.W = kDetailedWidth;
  Attr.H = ToolCaptionHeight() + 184;
  SetHelpId(ColourPaletteHelpId(ToolEvents.toolId));
  BindToCurrentTool();
  // Binding to the tool names the pair: the line pair for pens, pencil and text.
  if (kind_ == kPenColorSel || kind_ == kDotColorSel) CurrentColourSlot |= 2;
  if (kind_ == kPaintColorTool) CurrentColourSlot &= 1;
  NamePairForShape();
  // The first page: the last one of a full-colour picture, the grid for any other and
  // while a plane is edited; a basic colour that is a gradation shows the gradations.
  page_ = CurrentIsFullColour() && !CurrentPlaneEditing() ? StoredPage() : IDC_PAGE_PALETTE;
  if (GradationAllowed() && SlotGradationOn(Pair())) page_ = IDC_PAGE_GRADATION;
  previousPage_ = page_;
}

BaseColorTool::~BaseColorTool() { EndTip(); }

void BaseColorTool::SetupWindow() {
  SubToolBase::SetupWindow();
  if (kind_ == kPolyColorSel) {
    // The name of the pair the boxes show, above the samples.
    label_ = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 32, 12, HWindow,
                               nullptr, nullptr, nullptr);
    ::SendMessageA(label_, WM_SETFONT, (WPARAM)SmallWindowFont(), FALSE);
    UpdateLabel();
  }
  if (kind_ == kPaintColorTool) {
    partsButton_ = ::CreateWindowExA(0, "BUTTON", "部品...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 52, 19,
                                     HWindow, (HMENU)(INT_PTR)kPartsButtonId, nullptr, nullptr);
    ::SendMessageA(partsButton_, WM_SETFONT, (WPARAM)SmallWindowFont(), FALSE);
    PlacePartsButton();
  }
  if (ColourPaletteInPaletteMode()) {
    AddDetailButton(DetailsShown());
    PlaceDetailButton();
    CreatePageButtons();
    CreatePagePanel();
    ShowSlotColor();
  }
  UpdateCaption();
}

void BaseColorTool::ShowDetailArea(bool shown) {
  for (HWND button : pageButtons_)
    if (button) ::ShowWindow(button, shown ? SW_SHOWNA : SW_HIDE);
  if (panel_ && panel_->GetHandle()) ::ShowWindow(panel_->GetHandle(), shown ? SW_SHOWNA : SW_HIDE);
}

void BaseColorTool::PlaceDetailButton() {
  if (!detailButton_) return;
  RECT r{};
  ::GetWindowRect(detailButton_, &r);
  ::MapWindowPoints(nullptr, HWindow, reinterpret_cast<POINT*>(&r), 2);
  ::SetWindowPos(detailButton_, nullptr, kShortWidth - (r.right - r.left) - 10, r.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BaseColorTool::CreatePageButtons() {
  for (int i = 0; i < 5; ++i) {
    if (pageButtons_[i]) continue;
    auto* button = new PageButton(this, kPageOrder[i], kDetailPanelX + 1 + i * 27, 1);
    button->Create();
    button->SetLatched(kPageOrder[i] == page_);
    pageButtons_[i] = button->GetHandle();
  }
  EnablePageButtons();
  ShowDetailArea(DetailsShown());
}

void BaseColorTool::DestroyPageButtons() {
  for (HWND& h : pageButtons_) {
    if (TWindow* button = h ? TWindow::GetWindowPtr(h) : nullptr) {
      button->Destroy();
      delete button;
    }
    h = nullptr;
  }
}

// Every page for a full-colour or grey picture (the gradations only where the slot may
// hold one), the grid and the last-used colours for others, none without a picture.
void BaseColorTool::EnablePageButtons() {
  for (int i = 0; i < 5; ++i) {
    if (!pageButtons_[i]) continue;
    const int page = kPageOrder[i];
    bool enabled = gCurrentPicture != nullptr;
    if (enabled && !CurrentIsFullColour() && !CurrentIsGrey())
      enabled = page == IDC_PAGE_PALETTE || page == IDC_PAGE_LAST_USED;
    if (page == IDC_PAGE_GRADATION) enabled = enabled && GradationAllowed();
    ::EnableWindow(pageButtons_[i], enabled);
    if (auto* button = dynamic_cast<PageButton*>(TWindow::GetWindowPtr(pageButtons_[i]))) {
      button->SetLatched(page == page_);
      button->Invalidate(false);
    }
  }
}

void BaseColorTool::CreatePagePanel() {
  if (panel_) {
    panel_->Destroy();
    delete panel_;
    panel_ = nullptr;
  }
  lastShown_ = -1;
  if (!ColourPaletteInPaletteMode() || !HWindow) return;
  // The gradation page makes the slot's basic colour a gradation, any other page a plain
  // colour again.
  if (gCurrentPicture && (page_ == IDC_PAGE_GRADATION || GradationAllowed())) {
    const bool on = page_ == IDC_PAGE_GRADATION;
    if (Pair()) SetLineGradation(on);
    else ColoursOf(*gCurrentPicture).fillGradation = on ? 1 : 0;
  }
  switch (page_) {
    case IDC_PAGE_SLIDERS: panel_ = new SliderCPanel(this, kSliderCPanelId, kDetailPanelX, kDetailPanelY, 0); break;
    case IDC_PAGE_LAST_USED: panel_ = new LastUseColorPanel(this, kLastUseColorPanelId, kDetailPanelX, kDetailPanelY, false); break;
    case IDC_PAGE_MAP: panel_ = new SqureCMap(this, kSqureCMapId, 0, kDetailPanelX, kDetailPanelY, false); break;
    case IDC_PAGE_GRADATION: panel_ = new GradationCPanel(this, kGradationCPanelId, kDetailPanelX, kDetailPanelY, 0); break;
    default: panel_ = new ColorPanel(this, kColorPanelId, kDetailPanelX, kDetailPanelY, false); break;
  }
  panel_->Create();
  ShowDetailArea(DetailsShown());
}

// The panel shows the slot's colour: RGB in a full-colour picture, the index (bit 31)
// in a palette picture, the grey level widened in a grey one and while a plane is edited;
// on the gradation page the gradation's number.
void BaseColorTool::ShowSlotColor() {
  if (!panel_ || !gCurrentPicture) return;
  const bool basic = (CurrentColourSlot & 1) != 0;
  uint32_t value;
  if (page_ == IDC_PAGE_GRADATION) {
    value = Pair() ? 0 : 1;
  } else if (CurrentPlaneEditing()) {
    value = basic ? PlaneBasicLevel.Get() : PlaneGroundLevel.Get();
  } else {
    const DrawingColours& c = ColoursOf(*gCurrentPicture);
    if (CurrentIsFullColour())
      value = Pair() ? (basic ? c.lineBasic : c.lineGround) : (basic ? c.fillBasic : c.fillGround);
    else
      value = Pair() ? (basic ? c.lineBasicIndex : c.lineGroundIndex) : (basic ? c.fillBasicIndex : c.fillGroundIndex);
  }
  if (!CurrentIsFullColour() && !CurrentIsGrey()) value |= kColourIsIndex;
  if ((int64_t)value == lastShown_) return;
  lastShown_ = value;
  if (page_ != IDC_PAGE_GRADATION && (CurrentIsGrey() || (CurrentIsFullColour() && CurrentPlaneEditing())))
    value = (value & 0xFF) * 0x010101u;
  panel_->SetColor(value);
}

int BaseColorTool::FallbackPage() const {
  int page = CurrentIsFullColour() ? StoredPage() : IDC_PAGE_PALETTE;
  if (previousPage_ != IDC_PAGE_GRADATION) page = previousPage_;
  return page;
}

// The page the slot needs: the gradations for a basic colour that is one, never for
// another slot.
void BaseColorTool::UpdateMode() {
  int page = page_;
  if (CurrentPlaneEditing()) {
    page = IDC_PAGE_PALETTE;
  } else if (GradationAllowed()) {
    if (SlotGradationOn(Pair())) page = IDC_PAGE_GRADATION;
    else if (page == IDC_PAGE_GRADATION) page = FallbackPage();
  } else if (page == IDC_PAGE_GRADATION) {
    page = previousPage_ == IDC_PAGE_GRADATION ? FallbackPage() : previousPage_;
    if (page == IDC_PAGE_GRADATION) page = IDC_PAGE_PALETTE;
  }
  if (!PageAllowedForPicture(page)) page = IDC_PAGE_PALETTE;
  if (page != page_) {
    previousPage_ = page_;
    page_ = page;
    EnablePageButtons();
    CreatePagePanel();
  }
  ShowSlotColor();
  if (panel_) panel_->Refresh();
}

void BaseColorTool::SelectPage(int page) {
  previousPage_ = page_;
  page_ = page;
  EnablePageButtons();
  CreatePagePanel();
  ShowSlotColor();
  if (CurrentIsFullColour() && page != IDC_PAGE_GRADATION) ColourPalettePage.Set(uint8_t(page - IDC_PAGE_PALETTE));
  if (page == IDC_PAGE_GRADATION || previousPage_ == IDC_PAGE_GRADATION) {
    Invalidate(true);
    ColoursChanged();
  }
}

void BaseColorTool::OnDetailsToggled(bool open) {
  PanelFlags.Set(open ? PanelFlags.Get() | kDetailsOpen : PanelFlags.Get() & ~kDetailsOpen);
  ShowDetailArea(open);
}

LRESULT BaseColorTool::EvCommand(UINT id, HWND control, UINT notifyCode) {
  if (id >= IDC_PAGE_PALETTE && id <= IDC_PAGE_LAST_USED && notifyCode == BN_CLICKED) {
    if (gCurrentPicture && control && ::IsWindowEnabled(control) && int(id) != page_) SelectPage(int(id));
    else EnablePageButtons();  // the button stays latched on the current page only
    return 0;
  }
  if (int(id) >= kPatternTurnRight && int(id) <= kPatternInvert && !control) {
    ApplyPatternCommand(int(id));
    return 0;
  }
  if (const int mode = DrawModeOfCommand(int(id)); mode >= 0 && !control) {
    ApplyDrawMode(mode);
    return 0;
  }
  if (int(id) == kPartsButtonId && control && control == partsButton_) {
    // The view lets the user choose the part once this click is over; the bucket then
    // tells the window to show it.
    if (notifyCode == BN_CLICKED) {
      PostViewMessage(CM_RTX_PARTS_AS_TILE, false);
      RestoreAfterPick();
    }
    return 0;
  }
  if (panel_ && control && control == panel_->GetHandle()) {
    if (notifyCode == kPanelPicked || notifyCode == kPanelPickedAndClose) ApplyPanelColor();
    return 0;
  }
  return SubToolBase::EvCommand(id, control, notifyCode);
}

// A pick in the panel goes into the slot (a right-button pick into the pair's ground); the
// gradation page has already put its choice into the gradation.
void BaseColorTool::ApplyPanelColor() {
  if (!gCurrentPicture || !panel_) return;
  if (page_ != IDC_PAGE_GRADATION) {
    const int index = panel_->NearestPaletteIndex();
    const uint32_t colour = panel_->Colour() & 0xFFFFFF;
    lastShown_ = CurrentIsFullColour() || CurrentPlaneEditing() ? colour : (uint32_t(index) | (CurrentIsGrey() ? 0 : kColourIsIndex));
    if (index >= 0 && index < 256) {
      const uint32_t rgb = CurrentIsFullColour() || CurrentPlaneEditing() ? colour : PaletteEntryRGB(index);
      WriteColourToSlot(rgb, index, panel_->GroundPick());
    }
  }
  RestoreAfterPick();
  Invalidate(true);
  ColourPicked();
}

void BaseColorTool::ApplyLayout() {
  if (!HWindow) return;
  const bool inPalette = ColourPaletteInPaletteMode();
  if (inPalette) {
    detailedWidth_ = kDetailedWidth;
    CreatePageButtons();
    if (!detailButton_) AddDetailButton(DetailsShown()), PlaceDetailButton();
  } else {
    if (detailButton_) {
      ::DestroyWindow(detailButton_);
      detailButton_ = nullptr;
    }
    DestroyPageButtons();
    PanelFlags.Set(PanelFlags.Get() & ~kDetailsOpen);
    if (DetailsShown()) {
      RECT r;
      ::GetWindowRect(HWindow, &r);
      Attr.W = ColourPaletteNarrowWidth();
      ::SetWindowPos(HWindow, nullptr, 0, 0, Attr.W, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    detailedWidth_ = ColourPaletteNarrowWidth();
  }
  // The page follows what the chooser left: a basic colour that became a gradation shows
  // the gradations, one that stopped being one the page before.
  if (inPalette && GradationAllowed() && !CurrentPlaneEditing()) {
    if (SlotGradationOn(Pair())) page_ = IDC_PAGE_GRADATION;
    else if (page_ == IDC_PAGE_GRADATION) page_ = FallbackPage();
  }
  if (!PageAllowedForPicture(page_)) page_ = IDC_PAGE_PALETTE;
  EnablePageButtons();
  CreatePagePanel();
  ShowSlotColor();
  UpdateLabel();
  PlacePartsButton();
  Invalidate(true);
}

IndicatorRect BaseColorTool::PartsButton() const {
  if (kind_ != kPaintColorTool) return IndicatorRect{0, 0, -1, -1};
  // Below the pattern indicator: directly below the sample it would cover the colour boxes.
  const int top = Layout().pattern.bottom + 6;
  return IndicatorRect{4, top, 4 + 52 - 1, top + 19 - 1};
}

void BaseColorTool::PlacePartsButton() {
  if (!partsButton_) return;
  const IndicatorRect r = PartsButton();
  ::SetWindowPos(partsButton_, nullptr, r.left, r.top, 52, 19, SWP_NOZORDER | SWP_NOACTIVATE);
}

void BaseColorTool::ShowChosenPart() {
  if (kind_ != kPaintColorTool) return;
  showColour_ = false;
  if (HWindow) {
    const IndicatorRect s = Layout().firstSample;
    const RECT r{s.left, s.top, s.right + 1, s.bottom + 1};
    ::InvalidateRect(HWindow, &r, FALSE);
  }
}

void BaseColorTool::ColoursChanged() {
  if (!showColour_) {
    showColour_ = true;
    if (HWindow) Invalidate(true);
  }
  NotifyToolPenChanged();
}

void BaseColorTool::ColourPicked() {
  ColoursChanged();
  ToolApplyTextStyle();
}

void BaseColorTool::EvActivate(UINT active, bool minimized, HWND other) {
  SubToolBase::EvActivate(active, minimized, other);
  // A dialog the palette opened rests them itself until it ends.
  char cls[16] = "";
  if (other) ::GetClassNameA(other, cls, sizeof cls);
  if (active != WA_INACTIVE) ShowTextToolCaret(0);
  else if (std::string(cls) != "#32770") ShowTextToolCaret(1);
}

int BaseColorTool::Pair() const { return CurrentColourSlot & 2; }

ColourPaletteLayout BaseColorTool::Layout() const { return LayoutOfColourPalette(kind_, ColourPaletteInPaletteMode()); }
IndicatorRect BaseColorTool::ColorIndicator() const { return Layout().colour; }
IndicatorRect BaseColorTool::PatternIndicator() const { return Layout().pattern; }

void BaseColorTool::UpdateCaption() {
  showColour_ = true;
  SetCaption((CurrentColourSlot & 1) ? "ｶﾗｰﾊﾟﾚｯﾄ(基本色)" : "ｶﾗｰﾊﾟﾚｯﾄ(下地色)");
  if (HWindow) Invalidate(true);
  if (HWindow && ColourPaletteInPaletteMode()) UpdateMode();
}

// Another tool or picture: a palette picture shows the grid, and so does plane editing;
// the gradations give way where the slot cannot hold one.
void BaseColorTool::OnToolChanged() {
  BindToCurrentTool();
  NamePairForShape();
  if (HWindow && ColourPaletteInPaletteMode()) {
    int page = page_;
    if (gCurrentPicture && !CurrentIsFullColour() && !CurrentIsGrey()) {
      page = previousPage_ = IDC_PAGE_PALETTE;
    } else if (CurrentPlaneEditing()) {
      page = IDC_PAGE_PALETTE;
    } else if (page == IDC_PAGE_GRADATION && !GradationAllowed()) {
      page = CurrentIsFullColour() ? StoredPage() : IDC_PAGE_PALETTE;
    }
    if (!PageAllowedForPicture(page)) page = IDC_PAGE_PALETTE;
    if (page != page_) {
      page_ = page;
      EnablePageButtons();
      CreatePagePanel();
      ShowSlotColor();
    } else {
      EnablePageButtons();
      if (panel_) panel_->Relayout();
      UpdateMode();
    }
  }
  UpdateLabel();
  if (HWindow) Invalidate(true);
}

// An outline-only shape works with the line pair, a fill-only one with the fill pair.
void BaseColorTool::NamePairForShape() {
  if (kind_ != kPolyColorSel) return;
  const int mode = ShapeDrawMode();
  if (mode == 0) CurrentColourSlot |= 2;
  if (mode == 2) CurrentColourSlot &= 1;
}

void BaseColorTool::RefreshForTool() {
  NamePairForShape();
  UpdateCaption();
  UpdateLabel();
}

// "線" while the boxes show the line pair, "塗り" for the fill pair, 12 pixels above the
// outer sample.
void BaseColorTool::UpdateLabel() {
  if (!label_) return;
  const IndicatorRect first = Layout().firstSample;
  ::SetWindowPos(label_, nullptr, first.left, first.top - 12, 32, 12, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowTextA(label_, Pair() ? "線" : "塗り");
}

// Tips over the column's boxes and samples; the tip goes as soon as the pointer is on
// another area, outside the column or outside the window. The window asks to be told when
// the pointer leaves rather than holding the mouse: held, it would take the click that
// follows a quick move onto another window.
void BaseColorTool::EvMouseMove(UINT, const TPoint& p) {
  const int area = gCurrentPicture && p.x >= 0 && p.x <= kShortWidth ? ColourPaletteTipAt(Layout(), p.x, p.y) : 0;
  if (area != tipArea_) EndTip();
  if (!area) return;
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, HWindow, 0};
    trackingLeave_ = ::TrackMouseEvent(&track) != FALSE;
  }
  if (!tip_) tip_ = std::make_unique<QuorToolTip>();
  tip_->SetTextId(area);
  tip_->Show(GetModule() ? GetModule()->GetHandle() : ::GetModuleHandleA(nullptr), HWindow);
  tipArea_ = area;
}

void BaseColorTool::EndTip() {
  tipArea_ = 0;
  if (tip_) {
    tip_->Close();
    tip_.reset();
  }
}

void BaseColorTool::EvLButtonUp(UINT, const TPoint&) { EndTip(); }

// The right button ends the hover tip and offers the palette's help, as on every tool window.
void BaseColorTool::EvContextMenu(HWND window, int x, int y) {
  EndTip();
  const bool fromKeyboard = x == -1 && y == -1;
  ToolWin::EvContextMenu((WPARAM)window, fromKeyboard ? (LPARAM)-1 : MAKELPARAM(x, y));
}

LRESULT BaseColorTool::EvMouseLeave(WPARAM, LPARAM) {
  trackingLeave_ = false;
  EndTip();
  return 0;
}

void BaseColorTool::EvLButtonDown(UINT, const TPoint& p) {
  EndTip();
  if (!gCurrentPicture) return;
  if (ClickSample(p.x, p.y)) return;
  const int hit = ColourIndicatorState() == 1 ? ColorIndicatorHit(ColorIndicator(), p.x, p.y) : 0;
  if (hit != 0) {
    if (ColourPaletteInPaletteMode()) ChooseSlotInPalette(hit == 1);
    else PickForSlot(hit == 1);
    return;
  }
  const int patternHit = PatternIndicatorState() == 1 ? PatternIndicatorHit(PatternIndicator(), p.x, p.y) : 0;
  if (patternHit == 1) {
    if (!ShowPatternSelectSheet(PatternSlot() == 1)) return;
  } else if (patternHit == 3) {
    // No pattern: the stroke or area is plain, and stays so at the next start.
    const SettingsField<int16_t> flags = PatternSlot() ? TileRecord2 : TileRecord1;
    flags.Set((int16_t)(flags.Get() | (int16_t)0x8000));
    SetFillPatternPicture(PatternSlot(), DefaultPatternPicture());
  } else {
    return;
  }
  Invalidate(true);
  ColoursChanged();
}

// A click on a sample: the shapes switch to the pair of the sample hit; the brushes and
// the fill tool open the pattern choice of their pair, as the tile box does.
bool BaseColorTool::ClickSample(int x, int y) {
  const int hit = HitSample(x, y);
  if (!hit) return false;
  if (kind_ == kPolyColorSel) {
    if (hit == 1) CurrentColourSlot |= 2;
    else CurrentColourSlot &= 1;
    UpdateCaption();
    UpdateLabel();
  } else {
    if (!ShowPatternSelectSheet(hit == 2)) return true;
    ColoursChanged();
    Invalidate(true);
  }
  RestoreAfterPick();
  return true;
}

int BaseColorTool::HitSample(int x, int y) const {
  if (!gCurrentPicture) return 0;
  const ColourPaletteLayout layout = Layout();
  if (PairPatternState(0) == 1 && !layout.secondSample.Empty() && layout.secondSample.Contains(x, y)) return 2;
  if (PairPatternState(2) == 1 && !layout.firstSample.Empty() && layout.firstSample.Contains(x, y)) return 1;
  return 0;
}

int BaseColorTool::PatternSlot() const { return Pair() ? 0 : 1; }

// The colour boxes show disabled while the mask or transparency values of a palette
// picture are edited: the colours are grey levels no box can show. A shape's pair that its
// draw mode does not use has neither colours nor pattern.
int BaseColorTool::ColourIndicatorState() const {
  const vdatadef* p = gCurrentPicture;
  if (!p) return 4;
  if (PlaneEditing(*p) && !CurrentIsFullColour() && !CurrentIsGrey()) return 4;
  return kind_ == kPolyColorSel ? PatternIndicatorState() : 1;
}

int BaseColorTool::PatternIndicatorState() const { return PairPatternState(Pair()); }

// The brushes draw with the line pair's pattern, the fill tool with the fill pair's, the
// shapes with the pairs their draw mode uses; the pencil and the text tools have none.
int BaseColorTool::PairPatternState(int pair) const {
  if (!gCurrentPicture) return 4;
  switch (kind_) {
    case kPolyColorSel: {
      const int mode = ShapeDrawMode();
      return (pair ? mode == 2 : mode == 0) ? 4 : 1;
    }
    case kPenColorSel: return pair ? 1 : 4;
    case kPaintColorTool: return pair ? 4 : 1;
    default: return 4;
  }
}

// The window picks itself: the box's slot becomes current, the detail area opens and its
// page shows the slot's colour.
void BaseColorTool::ChooseSlotInPalette(bool basic) {
  CurrentColourSlot = Pair() | (basic ? 1 : 0);
  if (!DetailsShown()) ToggleDetails();
  UpdateCaption();
  EnablePageButtons();
}

void BaseColorTool::PickForSlot(bool basic) {
  EndTip();
  CurrentColourSlot = Pair() | (basic ? 1 : 0);
  UpdateCaption();
  ::UpdateWindow(HWindow);
  const IndicatorRect r = ColorIndicator();
  ColorRequest request;
  request.page = gChooserLastPage;
  const SlotColours colours = ColoursOfPair(Pair());
  const DrawingColours& c = ColoursOf(*gCurrentPicture);
  if (gCurrentPicture->bits == 24)
    request.colour = (basic ? colours.basic : colours.ground) & 0xFFFFFF;
  else
    request.colour = Pair() ? (basic ? c.lineBasicIndex : c.lineGroundIndex) : (basic ? c.fillBasicIndex : c.fillGroundIndex);
  // Only a basic colour the tool lets be a gradation is offered the gradation page (never
  // the pencil's, the eraser's, the stamp's or the text tools').
  request.colour |= basic && GradationAllowed() ? kRequestBasicColour : kRequestOtherColour;
  request.gradationNumber = Pair() ? 0 : 1;
  if (!PickGradationColor(request, basic ? "基本色選択" : "背景色選択", kChooserHelpId, HWindow, r.left, r.top, r.bottom))
    return;
  if (basic && GradationAllowed()) {
    // The gradation page makes the basic colour a gradation; any other page a plain colour.
    const bool gradation = request.page == IDC_PAGE_GRADATION;
    if (Pair()) SetLineGradation(gradation);
    else ColoursOf(*gCurrentPicture).fillGradation = gradation ? 1 : 0;
    if (gradation) {
      Invalidate(true);
      ColoursChanged();
      return;
    }
  }
  const uint32_t rgb = gCurrentPicture->bits == 24 ? request.colour & 0xFFFFFF : PaletteEntryRGB(request.index);
  WriteColourToSlot(rgb, request.index, false);
  Invalidate(true);
  ColourPicked();
}

void OpenColorPalette() {
  if (ToolWindowAt(kColourPaletteSlot)) return;
  const ColourPaletteKind kind = ColourPaletteKindForTool(ToolEvents.toolId);
  if (kind == kNoColourPalette) return;
  TWindow* owner = ToolWindowOwner();
  if (owner && !owner->GetHandle()) return;
  auto* window = new BaseColorTool(kind);
  window->Create();
}

void CloseColorPalette() {
  if (ToolWin* window = ToolWindowAt(kColourPaletteSlot)) {
    window->Destroy();
    delete window;
  }
}

void UpdateColorPaletteForTool() {
  auto* window = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  const ColourPaletteKind kind = ColourPaletteKindForTool(ToolEvents.toolId);
  if (window && window->Kind() == kind) {
    window->SetHelpId(ColourPaletteHelpId(ToolEvents.toolId));
    window->BindToCurrentTool();
    window->RefreshForTool();
    return;
  }
  CloseColorPalette();
  OpenColorPalette();
}

void ApplyColorPaletteLayout() {
  if (auto* window = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot))) window->ApplyLayout();
}

void ResetLastUsedPanelSelection() {
  auto* window = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  if (auto* panel = window ? dynamic_cast<LastUseColorPanel*>(window->PagePanel()) : nullptr) panel->SelectFirst();
}

void RefreshPaintColorTool() {
  if (auto* window = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot))) window->ShowChosenPart();
}

void RefreshColorPalette() {
  if (ToolWin* window = ToolWindowAt(kColourPaletteSlot)) window->OnToolChanged();
}

void ClickPatternShortcut() {
  auto* window = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  if (!window || !window->GetHandle()) return;
  // Only the kinds with a pattern indicator: a click at the corner of the dot kind's
  // empty indicator would land on its colour box instead.
  const IndicatorRect r = window->PatternIndicator();
  if (r.Empty()) return;
  window->EvLButtonDown(MK_LBUTTON, TPoint(r.left + 2, r.top + 2));
}
