// How the colour palette draws itself: the colour boxes with the markers of the slot in
// hand, the pattern indicator and the samples of colour and pattern together.
#include <commctrl.h>

#include <vector>

#include "platform/Scoped.h"
#include "rtx/colour/CCWin.h"
#include "rtx/colour/ColourPalettePrivate.h"
#include "rtx/colour/ColourPaletteWindow.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/DcPictures.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/PixelBlend.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/files/parts/PartsDialogs.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/ShapeTools.h"
#include "rtx/controls/ToolImages.h"

namespace {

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

// A box the tool cannot use is cleared to the window's own background.
void ClearBox(HDC dc, const RECT& r) {
  const ScopedGdiObject<HBRUSH> face(::CreateSolidBrush(ProgramWindowBackground()));
  ::FillRect(dc, &r, face.Get());
}

RECT Outer(const IndicatorRect& r) { return RECT{r.left, r.top, r.right + 1, r.bottom + 1}; }

// The paint bucket's tile, when the current tool is a bucket that fills with one.
const Colorpctldef* BucketTile() {
  const auto* bucket = dynamic_cast<const Paint*>(CurrentTool());
  return bucket && bucket->Tile().pixels ? &bucket->Tile() : nullptr;
}

}  // namespace

bool CurrentIsFullColour() { return gCurrentPicture && gCurrentPicture->bits == 24; }
bool CurrentIsGrey() { return gCurrentPicture && gCurrentPicture->bits == 8 && (gCurrentPicture->flags & kPictGrey); }
bool CurrentPlaneEditing() { return gCurrentPicture && PlaneEditing(*gCurrentPicture); }

bool SlotGradationOn(int pair) {
  if (!gCurrentPicture) return false;
  const DrawingColours& c = ColoursOf(*gCurrentPicture);
  if (!pair) return c.fillGradation == 1;
  return ((ToolEvents.toolId == kToolSpray ? c.sprayFlags : c.linePenFlags) & 1) != 0;
}

std::vector<uint32_t> GradationBasics(int pair, int w, int h) {
  std::vector<uint32_t> basics;
  if (!CurrentIsFullColour() || CurrentPlaneEditing() || !SlotGradationOn(pair) || w <= 0 || h <= 0) return basics;
  Colorpctldef image{};
  image.bits = 24;
  image.width = (uint32_t)w;
  image.height = (uint32_t)h;
  if (!AllocPictureBits(&image)) return basics;
  const uint8_t method = GradationRampKind.Get();
  const bool drawn =
      pair ? FillImageWithCurrentFill(&image, kFillLinear, GradationStartX.Get(), GradationStartY.Get(), 0,
                                      method & 0x0F, GradationOf(*gCurrentPicture, 0))
           : FillImageWithCurrentFill(&image, FillGradationShape.Get(), GradationStartX.Get(), GradationStartY.Get(),
                                      GradationAngle.Get(), method >> 4, GradationOf(*gCurrentPicture, 1));
  if (drawn) {
    basics.resize((size_t)w * h);
    for (int y = 0; y < h; ++y) {
      const unsigned char* row = image.pixels + (size_t)y * (uint32_t)image.rowBytes;
      for (int x = 0; x < w; ++x) basics[(size_t)y * w + x] = ReadRgb(row + 3 * x);
    }
  }
  FreePictureBits(&image);
  return basics;
}

SlotColours ColoursOfPair(int pair) {
  const vdatadef* p = gCurrentPicture;
  if (!p) return {0, 0};
  if (PlaneEditing(*p)) return {PlaneBasicLevel.Get() * 0x010101u, PlaneGroundLevel.Get() * 0x010101u};
  const DrawingColours& c = ColoursOf(*const_cast<vdatadef*>(p));
  if (p->bits == 24) return pair ? SlotColours{c.lineBasic, c.lineGround} : SlotColours{c.fillBasic, c.fillGround};
  const int basic = pair ? c.lineBasicIndex : c.fillBasicIndex, ground = pair ? c.lineGroundIndex : c.fillGroundIndex;
  return {PaletteEntryRGB(basic), PaletteEntryRGB(ground)};
}

void DrawTiled(HDC dc, const RECT& rect, const Colorpctldef* tile, uint32_t basic, uint32_t ground,
               const uint32_t* basics) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  const bool plain = !tile || !tile->pixels || !tile->width || !tile->height || (tile->bits != 1 && tile->bits != 8);
  if (plain && !basics) {
    FillRgb(dc, rect, basic);
    return;
  }
  const POINT origin = plain ? POINT{0, 0} : TileOrigin(*tile, w, h);
  const int rowBytes = (w * 3 + 3) & ~3;
  std::vector<unsigned char> bits((size_t)rowBytes * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int a = plain ? 255 : TileWeight(*tile, origin, x, y);
      const uint32_t dot = basics ? basics[(size_t)y * w + x] : basic;
      unsigned char* p = &bits[(size_t)y * rowBytes + x * 3];
      for (int c = 0; c < 3; ++c) {  // blue, green, red of 0xRRGGBB
        const int b = (dot >> (8 * c)) & 0xFF, g = (ground >> (8 * c)) & 0xFF;
        p[c] = (unsigned char)((b * a + g * (255 - a) + 127) / 255);
      }
    }
  DrawRgbRows(dc, rect.left, rect.top, w, h, bits.data());
}


bool BaseColorTool::ShowsPart() const { return kind_ == kPaintColorTool && !showColour_ && BucketTile(); }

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
    const ColourPaletteLayout layout = Layout();
    const SlotColours colours = ColoursOfPair(Pair());
    const IndicatorRect& r = layout.colour;
    const int w = r.right - r.left, h = r.bottom - r.top;
    const RECT ground{r.left + w / 3, r.top + h / 3, r.right, r.bottom};
    const RECT basic{r.left, r.top, r.left + 2 * w / 3 + 1, r.top + 2 * h / 3 + 1};
    const HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    const bool basicSelected = (CurrentColourSlot & 1) != 0;
    const ScopedGdiObject<HBRUSH> red(::CreateSolidBrush(RGB(255, 0, 0)));
    // The selected box carries a red outline and a sunken bevel inside it; the basic box,
    // drawn over the ground box, leaves the ground box's outline the visible L.
    auto markSelected = [&](const RECT& box) {
      RECT outline = box;
      ::InflateRect(&outline, 1, 1);
      ::FrameRect(dc, &outline, red.Get());
      DrawRaisedFrame(dc, box.left + 1, box.top + 1, box.right - 2, box.bottom - 2, false);
    };
    FillRgb(dc, ground, colours.ground);
    ::FrameRect(dc, &ground, black);
    if (!basicSelected) markSelected(ground);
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
    if (basicSelected) markSelected(basic);
    // A marker points at the selected box: below the basic box at its left edge, or above
    // the ground box at its right end; the other place is cleared.
    const RECT basicMark{r.left, basic.bottom + 1, r.left + 9, basic.bottom + 10};
    const RECT groundMark{ground.right - 9, r.top, ground.right, r.top + 9};
    ClearBox(dc, basicMark);
    ClearBox(dc, groundMark);
    if (HIMAGELIST marks = ToolImageList(kSliderMarks)) {
      const RECT& mark = basicSelected ? basicMark : groundMark;
      ImageList_Draw(marks, basicSelected ? 1 : 3, dc, mark.left, mark.top, ILD_TRANSPARENT);
    }
    // A pair the tool cannot use is covered with the background pattern.
    if (ColourIndicatorState() == 4) FillRectBackgroundPattern(dc, r.left, r.top, r.right, r.bottom);
    const IndicatorRect& pattern = layout.pattern;
    if (!pattern.Empty()) {
      // The pattern indicator: the pair's tile in grey (set dots dark) and the black
      // no-pattern square, both raised.
      RECT tileBox, none;
      PatternIndicatorBoxes(pattern, &tileBox, &none);
      DrawTiled(dc, tileBox, FillPatternPicture(PatternSlot()), 0x000000, 0xFFFFFF);
      DrawRaisedFrame(dc, tileBox.left, tileBox.top, tileBox.right - 1, tileBox.bottom - 1, true);
      FillRgb(dc, none, 0x000000);
      DrawRaisedFrame(dc, none.left, none.top, none.right - 1, none.bottom - 1, true);
      if (PatternIndicatorState() == 4)
        FillRectBackgroundPattern(dc, pattern.left, pattern.top, pattern.right, pattern.bottom);
    }
    // The samples: each pair's colours through its tile, in a sunken frame; a pair whose
    // pattern the tool cannot use leaves its sample empty. The shapes nest the fill pair's
    // sample in the line pair's and, while both are in use, outline the one the boxes show
    // in white and red.
    auto sample = [&](const IndicatorRect& s, int pair) {
      const RECT outer = Outer(s);
      if (PairPatternState(pair) == 1) {
        const SlotColours c = ColoursOfPair(pair);
        const std::vector<uint32_t> basics = GradationBasics(pair, outer.right - outer.left, outer.bottom - outer.top);
        DrawTiled(dc, outer, FillPatternPicture(pair ? 0 : 1), c.basic, c.ground, basics.empty() ? nullptr : basics.data());
      } else {
        ClearBox(dc, outer);
      }
      DrawRaisedFrame(dc, s.left, s.top, s.right, s.bottom, false);
    };
    if (kind_ == kPolyColorSel) {
      sample(layout.firstSample, 2);
      sample(layout.secondSample, 0);
      if (PairPatternState(2) == 1 && PairPatternState(0) == 1) {
        const IndicatorRect& s = Pair() ? layout.firstSample : layout.secondSample;
        RECT outline = Outer(s);
        const ScopedGdiObject<HBRUSH> white(::CreateSolidBrush(RGB(255, 255, 255)));
        ::FrameRect(dc, &outline, white.Get());
        ::InflateRect(&outline, -1, -1);
        ::FrameRect(dc, &outline, red.Get());
        DrawRaisedFrame(dc, s.left + 2, s.top + 2, s.right - 2, s.bottom - 2, false);
      }
    } else if (ShowsPart()) {
      // The part the bucket fills with, fitted into the sample less its frame and centred.
      const IndicatorRect& s = layout.firstSample;
      ClearBox(dc, Outer(s));
      const int w = s.right - s.left, h = s.bottom - s.top;
      const vdatadef* p = gCurrentPicture;
      DrawLibraryIconFitted(dc, BucketTile(), w - 3, h - 3, 0, s.left + w / 2, s.top + h / 2,
                            p->bits <= 8 ? p->palette : nullptr);
      DrawRaisedFrame(dc, s.left, s.top, s.right, s.bottom, false);
    } else if (!layout.firstSample.Empty()) {
      sample(layout.firstSample, Pair());
    }
  }
  ::EndPaint(HWindow, &ps);
}
