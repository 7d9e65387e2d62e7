#include "rtx/colour/ColourPaletteWindow.h"

#include <algorithm>
#include <vector>

#include "platform/Scoped.h"
#include "rtx/colour/CCWin.h"
#include "rtx/colour/ColorPanel.h"
#include "rtx/colour/ColourChooser.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/ColourMap.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/colour/GradationCPanel.h"
#include "rtx/colour/LastUseColorPanel.h"
#include "rtx/colour/PageButton.h"
#include "rtx/colour/SliderCPanel.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/files/parts/PartsDialogs.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/core/base/Memory.h"
#include "rtx/raster/Geometry.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PaintTools.h"

namespace {

constexpr int kShortWidth = 66;
constexpr int kDetailedWidth = 226;
constexpr int kHelpKey = 5769;
constexpr uint32_t kDetailsOpen = 0x4;    // colour-palette flags word
constexpr uint32_t kPickInPalette = 0x40;
constexpr int kDetailPanelX = 70, kDetailPanelY = 28;
// The page buttons, left to right.
constexpr int kPageOrder[5] = {IDC_PAGE_PALETTE, IDC_PAGE_LAST_USED, IDC_PAGE_SLIDERS, IDC_PAGE_GRADATION,
                               IDC_PAGE_MAP};

// Places of the colour indicator and the sample; the column starts lower when the window
// picks colours itself, to leave the details button room.
struct KindLayout {
  IndicatorRect indicator;
  IndicatorRect sample;
};
KindLayout LayoutOf(ColourPaletteKind kind) {
  if (ColourPaletteInPaletteMode()) {
    switch (kind) {
      case kPaintColorTool: return {{3, 85, 59, 115}, {4, 34, 56, 76}};
      case kPolyColorSel: return {{3, 91, 59, 129}, {4, 38, 56, 80}};
      case kDotColorSel: return {{3, 27, 59, 57}, {0, 0, -1, -1}};
      default: return {{3, 89, 59, 127}, {4, 34, 56, 76}};
    }
  }
  switch (kind) {
    case kPaintColorTool: return {{3, 67, 58, 108}, {4, 8, 54, 58}};
    case kPolyColorSel: return {{3, 75, 58, 121}, {4, 14, 54, 64}};
    case kDotColorSel: return {{3, 3, 58, 33}, {0, 0, -1, -1}};
    default: return {{3, 71, 58, 117}, {4, 8, 54, 58}};
  }
}

// Place of the pattern indicator; the dot kind has none.
IndicatorRect PatternIndicatorOf(ColourPaletteKind kind) {
  const bool inPalette = ColourPaletteInPaletteMode();
  switch (kind) {
    case kPaintColorTool: return inPalette ? IndicatorRect{3, 123, 59, 148} : IndicatorRect{3, 115, 58, 148};
    case kPolyColorSel: return inPalette ? IndicatorRect{3, 135, 59, 168} : IndicatorRect{3, 130, 58, 171};
    case kPenColorSel: return inPalette ? IndicatorRect{3, 136, 59, 169} : IndicatorRect{3, 127, 58, 168};
    default: return {0, 0, -1, -1};
  }
}

bool CurrentIsFullColour() { return gCurrentPicture && gCurrentPicture->bits == 24; }
bool CurrentIsGrey() { return gCurrentPicture && gCurrentPicture->bits == 8 && (gCurrentPicture->flags & kPictGrey); }
bool Editing() { return gCurrentPicture && PlaneEditing(*gCurrentPicture); }

// The gradation flag of the pair's basic colour (the spray keeps its own for the line).
bool SlotGradationOn(int pair) {
  if (!gCurrentPicture) return false;
  const DrawingColours& c = ColoursOf(*gCurrentPicture);
  if (!pair) return c.fillGradation == 1;
  return ((ToolEvents.toolId == kToolSpray ? c.sprayFlags : c.linePenFlags) & 1) != 0;
}

// The stored last page for a full-colour picture; a damaged byte gives the first page, and
// so do the gradations (a basic colour becomes a gradation only by the user's choice).
int StoredPage() {
  const int stored = ColourPalettePage.Get();
  const int page = stored <= IDC_PAGE_LAST_USED - IDC_PAGE_PALETTE ? IDC_PAGE_PALETTE + stored : IDC_PAGE_PALETTE;
  return page == IDC_PAGE_GRADATION ? IDC_PAGE_PALETTE : page;
}

// The tile box (left three quarters) and the no-pattern square beside it, vertically
// centred.
void PatternBoxes(const IndicatorRect& r, RECT* tile, RECT* none) {
  const int w = r.right - r.left;
  const int tileRight = r.left + 3 * w / 4 - 2;
  const int side = w - 3 * w / 4 - 2;
  const int x = tileRight + 4, y = r.top + ((r.bottom - r.top) - side) / 2;
  *tile = RECT{r.left, r.top, tileRight, r.bottom};
  *none = RECT{x, y, x + side, y + side};
}

// The weight (0-255) of the tile at (x, y), repeated from origin: a set dot of a one-bit
// tile weighs 255, an 8-bit tile gives its byte.
int TileWeight(const Colorpctldef& tile, POINT origin, int x, int y) {
  const int tx = (int)((origin.x + x) % (int)tile.width), ty = (int)((origin.y + y) % (int)tile.height);
  const unsigned char* row = tile.pixels + (size_t)ty * tile.rowBytes;
  if (tile.bits == 1) return (row[tx >> 3] & (0x80 >> (tx & 7))) ? 255 : 0;
  return row[tx];
}

// Where the tile is shown from: an 8-bit tile much larger than the box starts at the first
// box-sized block that is neither empty nor full, so that the box shows some pattern.
POINT TileOrigin(const Colorpctldef& tile, int w, int h) {
  if (tile.bits != 8 || w <= 0 || h <= 0 || ((int)tile.width <= 2 * w && (int)tile.height <= 2 * h)) return {0, 0};
  for (int by = 0; by + h <= (int)tile.height; by += h)
    for (int bx = 0; bx + w <= (int)tile.width; bx += w) {
      bool empty = true, full = true;
      for (int y = 0; y < h && (empty || full); ++y)
        for (int x = 0; x < w; ++x) {
          const unsigned char v = tile.pixels[(size_t)(by + y) * tile.rowBytes + bx + x];
          empty = empty && v == 0;
          full = full && v == 255;
        }
      if (!empty && !full) return {bx, by};
    }
  return {0, 0};
}

// Fills rect with the tile: each dot the basic colour weighted by the tile over the ground.
void DrawTiled(HDC dc, const RECT& rect, const Colorpctldef* tile, uint32_t basic, uint32_t ground) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  if (!tile || !tile->pixels || !tile->width || !tile->height || (tile->bits != 1 && tile->bits != 8)) {
    FillRgb(dc, rect, basic);
    return;
  }
  const POINT origin = TileOrigin(*tile, w, h);
  const int rowBytes = (w * 3 + 3) & ~3;
  std::vector<unsigned char> bits((size_t)rowBytes * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int a = TileWeight(*tile, origin, x, y);
      unsigned char* p = &bits[(size_t)y * rowBytes + x * 3];
      for (int c = 0; c < 3; ++c) {  // blue, green, red of 0xRRGGBB
        const int b = (basic >> (8 * c)) & 0xFF, g = (ground >> (8 * c)) & 0xFF;
        p[c] = (unsigned char)((b * a + g * (255 - a) + 127) / 255);
      }
    }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  ::SetDIBitsToDevice(dc, rect.left, rect.top, w, h, 0, 0, 0, h, bits.data(), &info, DIB_RGB_COLORS);
}

struct SlotColours {
  uint32_t basic, ground;
};
SlotColours ColoursOfPair(int pair) {
  const vdatadef* p = gCurrentPicture;
  if (!p) return {0, 0};
  if (PlaneEditing(*p)) return {PlaneBasicLevel.Get() * 0x010101u, PlaneGroundLevel.Get() * 0x010101u};
  const DrawingColours& c = ColoursOf(*const_cast<vdatadef*>(p));
  if (p->bits == 24) return pair ? SlotColours{c.lineBasic, c.lineGround} : SlotColours{c.fillBasic, c.fillGround};
  const int basic = pair ? c.lineBasicIndex : c.fillBasicIndex, ground = pair ? c.lineGroundIndex : c.fillGroundIndex;
  return {PaletteEntryRGB(basic), PaletteEntryRGB(ground)};
}

}  // namespace

ColourPaletteKind ColourPaletteKindForTool(int toolId) {
  if (toolId == kToolPencil) return kDotColorSel;
  switch (ToolPanelKind(toolId)) {
    case 65: return kPolyColorSel;
    case 66: case 85: return kDotColorSel;
    case 67: case 68: return kPenColorSel;
    case 72: return kPaintColorTool;
    default: return kNoColourPalette;
  }
}

int PatternIndicatorHit(const IndicatorRect& r, int x, int y) {
  if (r.right <= r.left) return 0;
  RECT tile, none;
  PatternBoxes(r, &tile, &none);
  const POINT p{x, y};
  if (::PtInRect(&tile, p)) return 1;
  if (::PtInRect(&none, p)) return 3;
  return 0;
}

int ColorIndicatorHit(const IndicatorRect& r, int x, int y) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (x >= r.left && y >= r.top && x <= r.left + 2 * w / 3 && y <= r.top + 2 * h / 3) return 1;
  if (x >= r.left + w / 3 && y >= r.top + h / 3 && x <= r.right - 1 && y <= r.bottom - 1) return 2;
  return 0;
}

namespace {

// The draw mode of the current line or shape tool: 0 outline, 1 outline and fill, 2 fill
// only; -1 for other tools.
int ShapeDrawMode() {
  switch (ToolEvents.toolId) {
    case 65: case 77: {
      const int kind = LineKind.Get();
      return kind == 2 ? 1 : kind == 3 ? 2 : 0;
    }
    case 69: return 0;
    case 70: return std::min<int>(ShapeMode.Get(), 2);
    case 71: return std::min<int>(EllipseDrawMode.Get(), 2);
    case 87: return std::min<int>(PresetShapeSetting.Get() & 0xFF, 2);
    default: return -1;
  }
}

}  // namespace

bool ColourPaletteInPaletteMode() { return (PanelFlags.Get() & kPickInPalette) != 0; }

DEFINE_RESPONSE_TABLE1(BaseColorTool, SubToolBase)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
  EV_WM_RBUTTONDOWN,
END_RESPONSE_TABLE;

BaseColorTool::BaseColorTool(ColourPaletteKind kind) : SubToolBase(kColourPaletteSlot, true), kind_(kind) {
  CurrentColourSlot = kFillBasicSlot;
  const bool inPalette = ColourPaletteInPaletteMode();
  SetWidths(kShortWidth, inPalette ? kDetailedWidth : kShortWidth);
  if (inPalette && (PanelFlags.Get() & kDetailsOpen)) Attr.W = kDetailedWidth;
  Attr.H = ToolCaptionHeight() + 184;
  SetHelpId(kHelpKey);
  BindToCurrentTool();
  // Binding to the tool names the pair: the line pair for pens, pencil and text.
  if (kind_ == kPenColorSel || kind_ == kDotColorSel) CurrentColourSlot |= 2;
  if (kind_ == kPaintColorTool) CurrentColourSlot &= 1;
  NamePairForShape();
  // The first page: the last one of a full-colour picture, the grid for any other and
  // while a plane is edited; a basic colour that is a gradation shows the gradations.
  page_ = CurrentIsFullColour() && !Editing() ? StoredPage() : IDC_PAGE_PALETTE;
  if (GradationAllowed() && SlotGradationOn(Pair())) page_ = IDC_PAGE_GRADATION;
  previousPage_ = page_;
}

BaseColorTool::~BaseColorTool() = default;

void BaseColorTool::SetupWindow() {
  SubToolBase::SetupWindow();
  if (ColourPaletteInPaletteMode()) {
    AddDetailButton(DetailsShown());
    CreatePageButtons();
    CreatePagePanel();
    ShowSlotColor();
  }
  UpdateCaption();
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
  } else if (Editing()) {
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
  if (page_ != IDC_PAGE_GRADATION && (CurrentIsGrey() || (CurrentIsFullColour() && Editing())))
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
  if (Editing()) {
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
    NotifyToolPenChanged();
  }
}

void BaseColorTool::OnDetailsToggled(bool open) {
  PanelFlags.Set(open ? PanelFlags.Get() | kDetailsOpen : PanelFlags.Get() & ~kDetailsOpen);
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
    lastShown_ = CurrentIsFullColour() || Editing() ? colour : (uint32_t(index) | (CurrentIsGrey() ? 0 : kColourIsIndex));
    if (index >= 0 && index < 256) {
      const uint32_t rgb = CurrentIsFullColour() || Editing() ? colour : PaletteEntryRGB(index);
      WriteColourToSlot(rgb, index, panel_->GroundPick());
    }
  }
  RestoreAfterPick();
  Invalidate(true);
  NotifyToolPenChanged();
}

void BaseColorTool::ApplyLayout() {
  if (!HWindow) return;
  const bool inPalette = ColourPaletteInPaletteMode();
  if (inPalette) {
    detailedWidth_ = kDetailedWidth;
    CreatePageButtons();
    if (!detailButton_) AddDetailButton(DetailsShown());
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
      Attr.W = kShortWidth;
      ::SetWindowPos(HWindow, nullptr, 0, 0, kShortWidth, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    detailedWidth_ = kShortWidth;
  }
  // The page follows what the chooser left: a basic colour that became a gradation shows
  // the gradations, one that stopped being one the page before.
  if (inPalette && GradationAllowed() && !Editing()) {
    if (SlotGradationOn(Pair())) page_ = IDC_PAGE_GRADATION;
    else if (page_ == IDC_PAGE_GRADATION) page_ = FallbackPage();
  }
  if (!PageAllowedForPicture(page_)) page_ = IDC_PAGE_PALETTE;
  EnablePageButtons();
  CreatePagePanel();
  ShowSlotColor();
  Invalidate(true);
}

int BaseColorTool::Pair() const { return CurrentColourSlot & 2; }

IndicatorRect BaseColorTool::ColorIndicator() const { return LayoutOf(kind_).indicator; }
IndicatorRect BaseColorTool::PatternIndicator() const { return PatternIndicatorOf(kind_); }

void BaseColorTool::UpdateCaption() {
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
    } else if (Editing()) {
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
}

void BaseColorTool::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  if (gCurrentPicture) {
    if (DetailsShown()) {
      // The line between the column and the detail area.
      RECT client;
      ::GetClientRect(HWindow, &client);
      const ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW)));
      ScopedSelectObject keep(dc, pen.Get());
      ::MoveToEx(dc, 64, 0, nullptr);
      ::LineTo(dc, 64, client.bottom);
    }
    const KindLayout layout = LayoutOf(kind_);
    const SlotColours colours = ColoursOfPair(Pair());
    const IndicatorRect& r = layout.indicator;
    const int w = r.right - r.left, h = r.bottom - r.top;
    const RECT ground{r.left + w / 3, r.top + h / 3, r.right, r.bottom};
    const RECT basic{r.left, r.top, r.left + 2 * w / 3 + 1, r.top + 2 * h / 3 + 1};
    const HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    FillRgb(dc, ground, colours.ground);
    ::FrameRect(dc, &ground, black);
    FillRgb(dc, basic, colours.basic);
    // A basic colour that is a gradation shows the gradation.
    if (SlotGradationOn(Pair()) && !PlaneEditing(*gCurrentPicture) &&
        (gCurrentPicture->bits == 24 || (gCurrentPicture->flags & kPictGrey))) {
      const int number = Pair() ? 0 : 1;
      const RECT inside{basic.left + 1, basic.top + 1, basic.right - 1, basic.bottom - 1};
      const uint8_t method = GradationRampKind.Get();
      DrawFillSample(dc, inside, kFillLinear, 50, 50, 0, number ? method >> 4 : method & 0x0F,
                     GradationOf(*gCurrentPicture, number));
    }
    ::FrameRect(dc, &basic, black);
    // The selected box carries a red outline.
    const ScopedGdiObject<HBRUSH> red(::CreateSolidBrush(RGB(255, 0, 0)));
    RECT selected = (CurrentColourSlot & 1) ? basic : ground;
    ::InflateRect(&selected, 1, 1);
    ::FrameRect(dc, &selected, red.Get());
    // A pair the tool cannot use is covered with the background pattern.
    if (ColourIndicatorState() == 4) FillRectBackgroundPattern(dc, r.left, r.top, r.right, r.bottom);
    const IndicatorRect& s = layout.sample;
    const IndicatorRect pattern = PatternIndicatorOf(kind_);
    if (pattern.right > pattern.left) {
      // The pattern indicator: the pair's tile in grey (set dots dark) and the black
      // no-pattern square, both raised.
      const Colorpctldef* tile = FillPatternPicture(PatternSlot());
      RECT tileBox, none;
      PatternBoxes(pattern, &tileBox, &none);
      DrawTiled(dc, tileBox, tile, 0x000000, 0xFFFFFF);
      DrawRaisedFrame(dc, tileBox.left, tileBox.top, tileBox.right - 1, tileBox.bottom - 1, true);
      FillRgb(dc, none, 0x000000);
      DrawRaisedFrame(dc, none.left, none.top, none.right - 1, none.bottom - 1, true);
      if (PatternIndicatorState() == 4)
        FillRectBackgroundPattern(dc, pattern.left, pattern.top, pattern.right, pattern.bottom);
      // The sample: the colours through the pattern.
      if (s.right > s.left) {
        DrawTiled(dc, RECT{s.left, s.top, s.right + 1, s.bottom + 1}, tile, colours.basic, colours.ground);
        DrawRaisedFrame(dc, s.left, s.top, s.right, s.bottom, false);
      }
    } else if (s.right > s.left) {
      FillRgb(dc, RECT{s.left, s.top, s.right + 1, s.bottom + 1}, colours.ground);
      FillRgb(dc, RECT{s.left + 6, s.top + 6, s.right - 5, s.bottom - 5}, colours.basic);
    }
  }
  ::EndPaint(HWindow, &ps);
}

void BaseColorTool::EvLButtonDown(UINT, const TPoint& p) {
  if (!gCurrentPicture) return;
  const int hit = ColourIndicatorState() == 1 ? ColorIndicatorHit(ColorIndicator(), p.x, p.y) : 0;
  if (hit != 0) {
    if (ColourPaletteInPaletteMode()) ChooseSlotInPalette(hit == 1);
    else PickForSlot(hit == 1);
    return;
  }
  const int patternHit = PatternIndicatorState() == 1 ? PatternIndicatorHit(PatternIndicatorOf(kind_), p.x, p.y) : 0;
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
  NotifyToolPenChanged();
}

int BaseColorTool::PatternSlot() const { return Pair() ? 0 : 1; }

// The tools whose pair shows disabled: while the mask or transparency values of a palette
// picture are edited the colours are grey levels no box can show; the pick-up, eraser and
// retouch tools keep their pattern but no colours; the fill pair of an outline-only shape
// and the line pair of a fill-only one have neither.
int BaseColorTool::ColourIndicatorState() const {
  const vdatadef* p = gCurrentPicture;
  if (!p) return 4;
  if (PlaneEditing(*p) && !CurrentIsFullColour() && !CurrentIsGrey()) return 4;
  return PatternIndicatorState();
}

int BaseColorTool::PatternIndicatorState() const {
  if (!gCurrentPicture) return 4;
  const int tool = ToolEvents.toolId;
  if (kind_ == kPolyColorSel) {
    const int mode = ShapeDrawMode();
    if (Pair()) return mode == 2 ? 4 : 1;
    return mode == 0 ? 4 : 1;
  }
  return 1;
}

void BaseColorTool::EvRButtonDown(UINT, const TPoint& p) {
  if (!gCurrentPicture || kind_ == kDotColorSel) return;
  const IndicatorRect r = PatternIndicator();
  if (PatternIndicatorHit(r, p.x, p.y) != 1 || PatternIndicatorState() != 1) return;
  HINSTANCE module = GetModule() ? GetModule()->GetHandle() : ::GetModuleHandleA(nullptr);
  HMENU bar = ::LoadMenuA(module, MAKEINTRESOURCEA(10100));
  if (!bar) return;
  HMENU menu = ::GetSubMenu(bar, kPatternMenuIndex);
  if (menu && ::GetMenuItemCount(menu) > 0) {
    patternMenuSlot_ = PatternSlot();
    POINT at{(r.left + r.right) / 2, r.top + 4};
    ::ClientToScreen(HWindow, &at);
    // The choice comes back as a command to this window.
    ::TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, HWindow, nullptr);
  }
  ::DestroyMenu(bar);
}

void BaseColorTool::ApplyPatternCommand(int command) {
  const int slot = patternMenuSlot_ >= 0 ? patternMenuSlot_ : PatternSlot();
  patternMenuSlot_ = -1;
  Colorpctldef* tile = FillPatternPicture(slot);
  if (!tile || !tile->pixels) return;
  switch (command) {
    case kPatternTurnRight:
    case kPatternTurnLeft: {
      // The turned copy replaces the tile; without memory the tile stays as it was.
      Colorpctldef* turned = RotateImage90(tile, command == kPatternTurnLeft);
      if (!turned) return;
      Colorpctldef* block = MakeTipBlock(*turned);
      FreeBlock(turned->pixels);
      FreeBlock(turned->mask);
      FreeBlock(turned);
      if (!block) return;
      block->flags = tile->flags;
      SetFillPatternPicture(slot, block);
      break;
    }
    case kPatternFlipRows: FlipImageRows(tile); break;
    case kPatternMirror: MirrorImageRows(tile); break;
    case kPatternInvert:
      for (uint32_t i = 0; i < (uint32_t)tile->rowBytes * tile->height; ++i) tile->pixels[i] = uint8_t(~tile->pixels[i]);
      break;
    default: return;
  }
  Invalidate(true);
  NotifyToolPenChanged();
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
  if (!PickGradationColor(request, nullptr, kHelpKey, HWindow, r.left, r.top, r.bottom)) return;
  if (basic && GradationAllowed()) {
    // The gradation page makes the basic colour a gradation; any other page a plain colour.
    const bool gradation = request.page == IDC_PAGE_GRADATION;
    if (Pair()) SetLineGradation(gradation);
    else ColoursOf(*gCurrentPicture).fillGradation = gradation ? 1 : 0;
    if (gradation) {
      Invalidate(true);
      NotifyToolPenChanged();
      return;
    }
  }
  const uint32_t rgb = gCurrentPicture->bits == 24 ? request.colour & 0xFFFFFF : PaletteEntryRGB(request.index);
  WriteColourToSlot(rgb, request.index, false);
  Invalidate(true);
  NotifyToolPenChanged();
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

void RefreshColorPalette() {
  if (ToolWin* window = ToolWindowAt(kColourPaletteSlot)) window->OnToolChanged();
}

void ClickPatternShortcut() {
  auto* window = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  if (!window || !window->GetHandle()) return;
  // Only the kinds with a pattern indicator: a click at the corner of the dot kind's
  // empty indicator would land on its colour box instead.
  const IndicatorRect r = PatternIndicatorOf(window->Kind());
  if (r.right < r.left) return;
  window->EvLButtonDown(MK_LBUTTON, TPoint(r.left + 2, r.top + 2));
}
