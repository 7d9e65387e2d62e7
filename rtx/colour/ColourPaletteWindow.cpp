#include "rtx/colour/ColourPaletteWindow.h"

#include <vector>

#include "platform/Scoped.h"
#include "rtx/colour/CCWin.h"
#include "rtx/colour/ColourChooser.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PaintTools.h"

namespace {

constexpr int kShortWidth = 66;
constexpr int kHelpKey = 5769;

// Simple-mode places of the colour indicator and the sample.
struct KindLayout {
  IndicatorRect indicator;
  IndicatorRect sample;
};
KindLayout LayoutOf(ColourPaletteKind kind) {
  switch (kind) {
    case kPaintColorTool: return {{3, 67, 58, 108}, {4, 8, 54, 58}};
    case kPolyColorSel: return {{3, 75, 58, 121}, {4, 14, 54, 64}};
    case kDotColorSel: return {{3, 3, 58, 33}, {0, 0, -1, -1}};
    default: return {{3, 71, 58, 117}, {4, 8, 54, 58}};
  }
}

// Simple-mode place of the pattern indicator; the dot kind has none.
IndicatorRect PatternIndicatorOf(ColourPaletteKind kind) {
  switch (kind) {
    case kPaintColorTool: return {3, 115, 58, 148};
    case kPolyColorSel: return {3, 130, 58, 171};
    case kPenColorSel: return {3, 127, 58, 168};
    default: return {0, 0, -1, -1};
  }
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

DEFINE_RESPONSE_TABLE1(BaseColorTool, SubToolBase)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
END_RESPONSE_TABLE;

BaseColorTool::BaseColorTool(ColourPaletteKind kind) : SubToolBase(kColourPaletteSlot, true), kind_(kind) {
  CurrentColourSlot = kFillBasicSlot;
  SetWidths(kShortWidth, kShortWidth);
  Attr.H = ToolCaptionHeight() + 184;
  SetHelpId(kHelpKey);
  BindToCurrentTool();
  // Binding to the tool names the pair: the line pair for pens, pencil and text.
  if (kind_ == kPenColorSel || kind_ == kDotColorSel) CurrentColourSlot |= 2;
  if (kind_ == kPaintColorTool) CurrentColourSlot &= 1;
}

BaseColorTool::~BaseColorTool() = default;

void BaseColorTool::SetupWindow() {
  SubToolBase::SetupWindow();
  UpdateCaption();
}

int BaseColorTool::Pair() const { return CurrentColourSlot & 2; }

IndicatorRect BaseColorTool::ColorIndicator() const { return LayoutOf(kind_).indicator; }

void BaseColorTool::UpdateCaption() {
  SetCaption((CurrentColourSlot & 1) ? "ｶﾗｰﾊﾟﾚｯﾄ(基本色)" : "ｶﾗｰﾊﾟﾚｯﾄ(下地色)");
  if (HWindow) Invalidate(true);
}

void BaseColorTool::OnToolChanged() {
  BindToCurrentTool();
  if (HWindow) Invalidate(true);
}

void BaseColorTool::RefreshForTool() {
  UpdateCaption();
}

void BaseColorTool::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  if (gCurrentPicture) {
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
    const DrawingColours& colourRecord = ColoursOf(*gCurrentPicture);
    const bool spray = ToolEvents.toolId == kToolSpray;
    const bool gradation = Pair() ? ((spray ? colourRecord.sprayFlags : colourRecord.linePenFlags) & 1) != 0 : colourRecord.fillGradation == 1;
    if (gradation && !PlaneEditing(*gCurrentPicture) &&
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
  const int hit = ColorIndicatorHit(ColorIndicator(), p.x, p.y);
  if (hit != 0) {
    PickForSlot(hit == 1);
    return;
  }
  const int patternHit = PatternIndicatorHit(PatternIndicatorOf(kind_), p.x, p.y);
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
