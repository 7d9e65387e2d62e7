/*
 * Turns characters into measured cells, places the cells along a line or column, and composes them
 * into an image with a coverage mask. Settings and spacing are loaded first, because AddCell and
 * AddStoredCell copy the current style, size and colour into the cell and measure it at once.
 * LayOutLine then sets positions relative to the anchor, and ComposeTextImage renders each cell
 * with RenderGlyph and blends the glyphs in order. Measuring also leaves averageWidth in the
 * engine, which Half and therefore the layout depend on, so a line is laid out after its cells are
 * measured. One memory DC serves measuring and drawing.
 */
#include "rtx/text/tools/TextLayout.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "rtx/controls/ProgressIndicator.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/raster/Compositing.h"
#include "rtx/files/TextObject.h"
#include "rtx/text/FontChooser.h"

namespace {

// Limit in pixels for a side: the layout caps right - left and bottom - top at 9998, and
// ComposeTextImage leaves out of its bounds a later glyph that would bring a side to 9999.
constexpr int32_t kMaxFrame = 9999;

// The negative height asks GDI for the character height without internal leading, so `pixels` is
// the em size. The caller owns the font.
HFONT MakeFont(const char* face, int32_t pixels, uint8_t style) {
  return ::CreateFontA(-pixels, 0, 0, 0, (style & kTextBold) ? 1400 : 0, (style & kTextItalic) ? TRUE : FALSE, FALSE,
                       FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

// Cell metrics at a given pixel size, on a DC with the font selected.
void MeasureWith(HDC dc, TextCharCell& cell, int32_t* ascent) {
  // A zero trail byte marks a single-byte character here and in RenderGlyph.
  char bytes[2] = {static_cast<char>(cell.lead), static_cast<char>(cell.trail)};
  const int n = cell.trail ? 2 : 1;
  SIZE extent{0, 0};
  ::GetTextExtentPoint32A(dc, bytes, n, &extent);
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  if (ascent) *ascent = tm.tmAscent;
  cell.advance = extent.cx;
  cell.height = extent.cy;
  ABC abc{};
  // The a, b and c widths are the space before the ink, the ink and the space after it; a negative
  // c lets the ink run past the advance. Faces with flag 1 take the whole advance as ink, without
  // asking for ABC widths.
  if (cell.faceFlags & 1) {
    cell.a = 0;
    cell.b = cell.advance;
    cell.c = -tm.tmOverhang;
  } else if ((tm.tmPitchAndFamily & TMPF_TRUETYPE) && !cell.trail && ::GetCharABCWidthsA(dc, cell.lead, cell.lead, &abc)) {
    // Flag 8 records that real ABC widths were found; CommitTextCells turns it into the stored
    // face kind.
    cell.faceFlags |= 8;
    cell.a = abc.abcA;
    cell.b = static_cast<int32_t>(abc.abcB);
    cell.c = abc.abcC;
    cell.advance = cell.a + cell.b + cell.c;
  } else {
    cell.a = 0;
    // The overhang is added to b and taken off again in c, so a + b + c still equals the advance.
    cell.b = cell.advance + tm.tmOverhang;
    cell.c = -tm.tmOverhang;
  }
}

}  // namespace

// Reduces one factor-by-factor block of a 1-bit, top-bit-first bitmap to a coverage of 0 to 255.
// The whole block must lie inside the bitmap. The centre weighs most: at factor 3 a lone centre
// pixel has weight 4 of 16 and gives 255 * 4 / 16 = 63. A factor other than 3 or 5 reads just the
// one pixel at (x, y).
uint8_t BlockCoverage(const uint8_t* bits, int32_t stride, int32_t x, int32_t y, int32_t factor) {
  static const int kWeights3[3] = {1, 2, 1};
  static const int kWeights5[5] = {1, 2, 3, 2, 1};
  const int* weights = factor == 5 ? kWeights5 : factor == 3 ? kWeights3 : nullptr;
  if (!weights) {
    const uint8_t byte = bits[size_t(y) * stride + x / 8];
    return (byte & (0x80 >> (x & 7))) ? 255 : 0;
  }
  int sum = 0, total = 0;
  for (int j = 0; j < factor; ++j)
    for (int i = 0; i < factor; ++i) {
      const int w = weights[i] * weights[j];
      total += w;
      const int px = x + i, py = y + j;
      if (bits[size_t(py) * stride + px / 8] & (0x80 >> (px & 7))) sum += w;
    }
  return static_cast<uint8_t>(255 * sum / total);
}

// The DC is shared by measuring and rendering, so each user puts the previously selected objects
// back before its own are released.
LineLetterImage::LineLetterImage() : dc_(::CreateCompatibleDC(nullptr)) {}

LineLetterImage::~LineLetterImage() = default;

// Kept apart from LoadSettings, which leaves both spacings as they are; a caller that wants the
// stored spacing calls this as well.
void LineLetterImage::LoadSpacing() {
  charSpacing = std::clamp(TextCharSpacing.Get(), -80, 500);
  lineSpacing = std::clamp(TextLineSpacing.Get(), -80, 255);
}

void LineLetterImage::LoadSettings(const vdatadef* picture) {
  mode = TextLayoutMode.Get() > 4 ? 0 : TextLayoutMode.Get();
  shadowDx = TextShadowDx.Get();
  shadowDy = TextShadowDy.Get();
  style = static_cast<uint8_t>(TextStyleFlags.Get());
  // Stored sizes hold 8..999; a damaged setting never reaches the rasteriser beyond that.
  size = static_cast<uint16_t>(std::clamp<int>(TextSize.Get(), kTextMinSize, kTextMaxSize));
  // An opacity with the top bit set counts as fully opaque; otherwise the low seven bits are a
  // percentage, cut at 100.
  const uint8_t o = TextOpacity.Get();
  opacity = (o & 0x80) ? 100 : std::clamp(o & 0x7F, 0, 100);
  shadowOpacity = std::min<int>(TextShadowOpacity.Get(), 100);
  // Without a picture the engine works as for 24 bits and keeps the colours it already has.
  bits = picture ? static_cast<int32_t>(picture->bits) : 24;
  grey = picture && (picture->flags & kPictGrey);
  factor = 1;
  // Smoothing needs pixels that can hold mixed colours, so palette and 1-bit pictures stay at
  // factor 1.
  if ((TextOptions.Get() & kTextOptAntialias) && (bits == 24 || grey)) factor = AntiAliasQuality.Get() == 1 ? 5 : 3;
  if (picture) {
    const DrawingColours& colours = ColoursOf(*const_cast<vdatadef*>(picture));
    // A colour carries its palette index in the top byte: 0x123456 with index 7 becomes
    // 0x07123456. Composition later picks the part that fits the picture's depth.
    textColour = (colours.lineBasic & 0xFFFFFF) | uint32_t(colours.lineBasicIndex) << 24;
    decorationColour = (colours.lineGround & 0xFFFFFF) | uint32_t(colours.lineGroundIndex) << 24;
  }
  // MeasureCell widens a cell by its style alone, so the flag is dropped here to keep new cells
  // from gaining room for a border that RenderGlyph would not draw.
  if (bits != 24 && !grey) style &= ~kTextBorder;
}

bool LineLetterImage::Vertical() const { return mode == kTextBottomAligned || mode == kTextTopAligned; }

// Half a character of slack, which the layout adds at the end of the line. For horizontal text it
// follows the cell measured last, since averageWidth is overwritten by each measurement.
int32_t LineLetterImage::Half() const { return Vertical() ? size / 2 : averageWidth / 2; }

// The last cell of a line keeps its full ink width, so an overhanging letter is not cut by the
// frame: a = 0, b = 12, c = -2 counts 10 within the line but 12 at its end.
int32_t LineLetterImage::Extent(const TextCharCell& cell, bool last) const {
  if (cell.faceFlags & 4) return cell.height;
  const int32_t e = cell.a + cell.b + cell.c;
  return last ? std::max(cell.b, e) : e;
}

// Measures the plain face first, then adds room for the styles. MeasureWith overwrites the widths
// and height, so measuring a cell again does not pile the additions up.
void LineLetterImage::MeasureCell(TextCharCell& cell) {
  const ScopedGdiObject<HFONT> font(MakeFont(cell.face, cell.size, cell.style));
  HGDIOBJ old = ::SelectObject(dc_.Get(), font.Get());
  MeasureWith(dc_.Get(), cell, &cell.ascent);
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc_.Get(), &tm);
  ascent = tm.tmAscent;
  // A vertical face stands on its side: its height is its width across the column.
  averageWidth = (cell.faceFlags & 4) ? tm.tmHeight : tm.tmAveCharWidth;
  ::SelectObject(dc_.Get(), old);
  if (cell.style & kTextBorder) {
    // The border is a tenth of the smaller side, kept within 1 to 4 pixels: a cell of 32 by 48
    // gets 3, and so grows by 6 each way.
    const int32_t t = std::clamp(std::min(cell.advance, cell.height) / 10, 1, 4);
    cell.b += 2 * t;
    cell.advance += 2 * t;
    cell.height += 2 * t;
  }
  if (cell.style & kTextShadow) {
    // Along the column the vertical distance counts, across it the horizontal one.
    const int32_t along = (cell.faceFlags & 4) ? shadowDy & 0x7F : shadowDx & 0x7F;
    // The low seven bits of a shadow setting are the distance; the top bit gives its direction,
    // which does not matter for the room needed.
    const int32_t across = (cell.faceFlags & 4) ? shadowDx & 0x7F : shadowDy & 0x7F;
    cell.advance += along;
    cell.b += along;
    cell.height += across;
  }
  if (cell.style & kTextOutline) {
    // The outline lies one pixel outside the shape. Moving a back and widening b leaves their sum,
    // and so the spacing of the line, unchanged.
    cell.a -= 1;
    cell.b += 1;
  }
}

// Picks the face slot for a typed character and appends it at `index`; the array must already have
// room there. Bytes from 0x80 up use the Japanese slot even when they stand alone. Returns false
// when the slot holds no name.
bool LineLetterImage::AddCell(TextCharCell* cells, int32_t index, uint8_t lead, uint8_t trail, bool symbol) {
  // Columns are set in the Japanese face's vertical form, Western letters too.
  const bool japanese = !symbol && (Vertical() || (TextFontOptions.Get() & 0x10) || sjis::IsLeadByte(lead) || lead >= 0x80);
  const int slot = symbol ? kSymbolFaceOffset : japanese ? kJapaneseFaceOffset : kWesternFaceOffset;
  char name[32] = {};
  std::memcpy(name, ProgramSettings + slot, sizeof name - 1);
  return SetUpCell(cells, index, lead, trail, name, symbol, japanese);
}

bool LineLetterImage::AddStoredCell(TextCharCell* cells, int32_t index, uint8_t lead, uint8_t trail, uint8_t faceKind,
                                    const char* face) {
  const bool symbol = faceKind == kTextFaceKindSymbol;
  const bool japanese = !symbol && (Vertical() || faceKind == kTextFaceKindJapanese);
  char name[32] = {};
  // The '@' of a vertical face is taken off so that the plain name is looked up; SetUpCell puts it
  // back if the current layout is vertical.
  const char* stored = face && face[0] == '@' ? face + 1 : face;
  if (stored && stored[0] && GetInstalledFontFlags(stored) >= 0) {
    std::memcpy(name, stored, strnlen(stored, sizeof name - 1));
  } else {
    // The face is gone: the slot of its kind stands in (a face of no known kind: the
    // Western slot).
    const int slot = symbol ? kSymbolFaceOffset : japanese ? kJapaneseFaceOffset : kWesternFaceOffset;
    std::memcpy(name, ProgramSettings + slot, sizeof name - 1);
  }
  return SetUpCell(cells, index, lead, trail, name, symbol, japanese);
}

// Fills the cell from the engine's current settings and places it after its predecessor, so the
// cells before `index` must be set up already. With an empty face name the cell is left cleared
// and false is returned.
bool LineLetterImage::SetUpCell(TextCharCell* cells, int32_t index, uint8_t lead, uint8_t trail, const char* name,
                                bool symbol, bool japanese) {
  TextCharCell& cell = cells[index];
  cell = TextCharCell{};
  const bool vertical = Vertical();
  if (!name[0]) return false;
  if (vertical && !symbol && name[0] != '@') {
    // On Windows an '@' before a face name selects its sideways glyphs, which RenderGlyph turns
    // upright for the column.
    cell.face[0] = '@';
    std::memcpy(cell.face + 1, name, sizeof cell.face - 2);
    // Never half a double-byte character at the cut.
    size_t n = 0;
    while (cell.face[n] && n < sizeof cell.face - 1) {
      const size_t step = sjis::IsLeadByte(uint8_t(cell.face[n])) ? 2 : 1;
      // A lead byte whose second half would not fit is dropped whole, leaving room for the
      // terminator.
      if (n + step > sizeof cell.face - 1) break;
      n += step;
    }
    cell.face[n] = 0;
  } else {
    std::memcpy(cell.face, name, sizeof cell.face - 1);
  }
  cell.face[sizeof cell.face - 1] = 0;
  // Flag 1 is the Japanese face, 2 a symbol face, 4 a sideways vertical face. Symbols never get
  // flag 4, so they are neither turned nor given an '@', even in a column.
  cell.faceFlags = symbol ? uint8_t(2 | ((TextFontOptions.Get() & 0x40) ? 8 : 0)) : japanese ? (vertical ? 5 : 1) : 0;
  cell.lead = lead;
  // A symbol is one byte even if its value looks like a lead byte, so its trail is cleared to keep
  // it from being drawn as a pair.
  cell.trail = !symbol && sjis::IsLeadByte(lead) ? trail : 0;
  cell.style = style;
  cell.size = size;
  cell.opacity = opacity;
  cell.colour = textColour;
  MeasureCell(cell);
  const int32_t step = cell.advance + charSpacing;
  if (vertical) {
    cell.x = -Half();
    cell.y = index == 0 ? 0 : cells[index - 1].y + cells[index - 1].advance + charSpacing;
    // The text ends at the anchor, so each new cell pushes the whole column up by its own step.
    // With advances of 20 and spacing 2, the first cell starts at -20; the second lands at 2, and
    // shifting both by 22 gives -42 and -20, ending at 0 again.
    if (mode == kTextBottomAligned) {
      if (index == 0) cell.y = -cell.advance;
      else
        for (int32_t i = 0; i <= index; ++i) cells[i].y -= step;
    }
    return true;
  }
  cell.y = -cell.ascent;
  cell.x = index == 0 ? 0 : cells[index - 1].x + cells[index - 1].advance + charSpacing;
  // Centring shifts by half the step, so the line grows equally both ways: advances of 20 and
  // spacing 2 give -10 for the first cell, then -21 and 1 for the pair.
  if (mode == kTextCentred) {
    if (index == 0) cell.x = -cell.advance / 2;
    else
      for (int32_t i = 0; i <= index; ++i) cells[i].x -= step / 2;
  } else if (mode == kTextRightAligned) {
    if (index == 0) cell.x = -cell.advance;
    else
      for (int32_t i = 0; i <= index; ++i) cells[i].x -= step;
  }
  return true;
}

// Recomputes the positions from scratch, discarding those SetUpCell gave, and returns the frame
// relative to the anchor. An empty line gives a zero rectangle.
EdRect LineLetterImage::LayOutLine(TextCharCell* cells, int32_t count) {
  EdRect r{0, 0, 0, 0};
  if (count <= 0) return r;
  if (Vertical()) return LayOutColumn(cells, count);
  int32_t sum = 0;
  for (int32_t i = 0; i + 1 < count; ++i) sum += cells[i].advance + charSpacing;
  sum += Extent(cells[count - 1], true);
  // The slack of Half() is counted before the line is aligned. With two advances of 20, spacing 2
  // and a half of 5, the sum is 42 and right-aligned text starts at -47; its ink ends at -5 and
  // the slack added below brings the frame to 0.
  const int32_t d = -Half() - sum;
  int32_t x = mode == kTextCentred ? d / 2 : mode == kTextRightAligned ? d : 0;
  for (int32_t i = 0; i < count; ++i) {
    cells[i].x = x;
    // Each cell hangs by its own ascent, so characters of different sizes share a baseline at the
    // anchor's y.
    cells[i].y = -cells[i].ascent;
    x += cells[i].advance + charSpacing;
  }
  bool first = true;
  for (int32_t i = 0; i < count; ++i) {
    const TextCharCell& c = cells[i];
    const EdRect cr{c.x + c.a, c.x + Extent(c, i + 1 == count), c.y, c.y + c.height};
    if (first) r = cr;
    else {
      r.left = std::min(r.left, cr.left);
      r.right = std::max(r.right, cr.right);
      r.top = std::min(r.top, cr.top);
      r.bottom = std::max(r.bottom, cr.bottom);
    }
    first = false;
  }
  r.right += Half();
  if (r.right - r.left >= kMaxFrame) r.right = r.left + kMaxFrame - 1;
  if (r.bottom - r.top >= kMaxFrame) r.bottom = r.top + kMaxFrame - 1;
  return r;
}

// Needs at least one cell, which LayOutLine makes sure of before calling.
EdRect LineLetterImage::LayOutColumn(TextCharCell* cells, int32_t count) {
  int32_t sum = Extent(cells[count - 1], true);
  for (int32_t i = 0; i + 1 < count; ++i) sum += cells[i].advance + charSpacing;
  int32_t y = mode == kTextBottomAligned ? -Half() - sum : 0;
  EdRect r{0, 0, 0, 0};
  for (int32_t i = 0; i < count; ++i) {
    TextCharCell& c = cells[i];
    c.x = -Half();
    c.y = y;
    y += c.advance + charSpacing;
    const EdRect cr{c.x + c.a, c.x + c.height, c.y, c.y + c.advance};
    if (i == 0) r = cr;
    else r = EdRect{std::min(r.left, cr.left), std::max(r.right, cr.right), std::min(r.top, cr.top),
                    std::max(r.bottom, cr.bottom)};
  }
  r.bottom += Half();
  // The column is as wide as its widest cell, whatever the joined rectangles gave.
  r.right = r.left + LineExtent(cells, count);
  if (r.right - r.left >= kMaxFrame) r.right = r.left + kMaxFrame - 1;
  if (r.bottom - r.top >= kMaxFrame) r.bottom = r.top + kMaxFrame - 1;
  return r;
}

// Measures across a column: the glyphs lie on their side, so a cell's height is its width there.
// An empty column is given the average width.
int32_t LineLetterImage::LineExtent(const TextCharCell* cells, int32_t count) const {
  int32_t widest = 0;
  for (int32_t i = 0; i < count; ++i) widest = std::max(widest, cells[i].height);
  return count > 0 ? widest : averageWidth;
}

// Columns advance to the left, lines downwards. A line with spacing 4 whose last cell is 20 high
// moves the anchor from y = 100 to 124; an empty line uses the text size instead.
POINT LineLetterImage::NextLineOrigin(const TextCharCell* cells, int32_t count, POINT anchor) const {
  if (Vertical()) {
    anchor.x -= lineSpacing + LineExtent(cells, count);
    return anchor;
  }
  anchor.y += lineSpacing + (count > 0 ? cells[count - 1].height : size);
  return anchor;
}

// Solves the line length for the spacing and stores it as the setting too; the cells move only at
// the next LayOutLine. Fewer than two cells have no gap to stretch and would divide by zero.
void LineLetterImage::FitCharSpacing(TextCharCell* cells, int32_t count, int32_t width) {
  if (count < 2) return;
  int32_t sum = 0;
  for (int32_t i = 0; i + 1 < count; ++i) sum += cells[i].advance;
  // Three cells with advances of 20, a last extent of 20 and a half of 5 in a width of 71 leave 72
  // - 65 = 7 pixels for two gaps, so the spacing is 3. The remainder is dropped.
  const int32_t spacing = (width + 1 - Half() - sum - Extent(cells[count - 1], true)) / (count - 1);
  charSpacing = std::clamp(spacing, -80, 500);
  TextCharSpacing.Set(charSpacing);
}

// Draws the character at `factor` times its size in a 1-bit bitmap, reduces that to coverage, and
// then adds the shadow, the border and the opacity. Returns false if the bitmap cannot be made.
bool LineLetterImage::RenderGlyph(const TextCharCell& cell, TextGlyph* glyph) const {
  const int32_t f = factor;
  const ScopedGdiObject<HFONT> font(MakeFont(cell.face, cell.size * f, cell.style));
  HGDIOBJ oldFont = ::SelectObject(dc_.Get(), font.Get());
  // The enlarged metrics go into a copy, because the cell's own widths still place the glyph in
  // picture pixels.
  TextCharCell big = cell;
  MeasureWith(dc_.Get(), big, nullptr);
  // Five picture pixels of margin on each side leave space for the outline and overhang; italics
  // get about a third more for their slant.
  int32_t width = big.b + 10 * f;
  if (cell.style & kTextItalic) width += width * 73 / 200;
  const int32_t height = big.height + f;
  // Both sides are rounded up to whole blocks, so BlockCoverage never reads past the bitmap: 103
  // at factor 3 becomes 105.
  width = (width + f - 1) / f * f;
  const int32_t rows = (height + f - 1) / f * f;
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[2];
  } info{};
  info.h.biSize = sizeof info.h;
  info.h.biWidth = width;
  info.h.biHeight = -rows;  // top-down
  info.h.biPlanes = 1;
  info.h.biBitCount = 1;
  info.colours[1] = RGBQUAD{255, 255, 255, 0};
  void* bitsPtr = nullptr;
  ScopedGdiObject<HBITMAP> bitmap(::CreateDIBSection(dc_.Get(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bitsPtr, nullptr, 0));
  if (!bitmap.Get()) {
    ::SelectObject(dc_.Get(), oldFont);
    return false;
  }
  // DIB rows are padded to four bytes, so a width of 105 pixels takes 16 bytes.
  const int32_t stride = ((width + 31) / 32) * 4;
  std::memset(bitsPtr, 0, size_t(stride) * rows);
  HGDIOBJ oldBitmap = ::SelectObject(dc_.Get(), bitmap.Get());
  ::SetBkMode(dc_.Get(), TRANSPARENT);
  ::SetTextColor(dc_.Get(), RGB(255, 255, 255));
  char bytes[2] = {static_cast<char>(cell.lead), static_cast<char>(cell.trail)};
  const int32_t border = (cell.style & kTextBorder) ? std::clamp(std::min(cell.advance, cell.height) / 10, 1, 4) * f : 0;
  ::TextOutA(dc_.Get(), border - big.a + 5 * f, 0, bytes, cell.trail ? 2 : 1);
  ::GdiFlush();
  std::vector<uint8_t> ring;
  // GDI may queue drawing calls, so the flush has to come before the bits are read directly.
  const uint8_t* bits = static_cast<const uint8_t*>(bitsPtr);
  if (cell.style & kTextOutline) {
    // Hollow letters: the pixels just outside the shape.
    ring.assign(size_t(stride) * rows, 0);
    // Points outside the bitmap count as empty. The ring goes into a buffer of its own, so these
    // tests keep seeing the original shape.
    auto at = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < width && y < rows && (bits[size_t(y) * stride + x / 8] & (0x80 >> (x & 7)));
    };
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x) {
        if (at(x, y)) continue;
        bool touches = false;
        for (int dy = -1; dy <= 1 && !touches; ++dy)
          for (int dx = -1; dx <= 1 && !touches; ++dx) touches = at(x + dx, y + dy);
        if (touches) ring[size_t(y) * stride + x / 8] |= uint8_t(0x80 >> (x & 7));
      }
    bits = ring.data();
  }
  const int32_t across = width / f, down = rows / f;
  std::vector<uint8_t> flat(size_t(across) * down);
  for (int32_t y = 0; y < down; ++y)
    for (int32_t x = 0; x < across; ++x) {
      flat[size_t(y) * across + x] = BlockCoverage(bits, stride, x * f, y * f, f);
    }
  if (cell.faceFlags & 4) {
    // A vertical face draws its characters on their side: turned a quarter clockwise they
    // stand upright in the column, (x, y) going to (down - 1 - y, x).
    glyph->width = down;
    glyph->height = across;
    glyph->left = cell.x;
    // The a width and the 5-pixel margin run down the column after the turn, so they correct the
    // top here and the left in the other case.
    glyph->top = cell.y + cell.a - 5;
    glyph->coverage.assign(flat.size(), 0);
    for (int32_t y = 0; y < down; ++y)
      for (int32_t x = 0; x < across; ++x) glyph->coverage[size_t(x) * down + (down - 1 - y)] = flat[size_t(y) * across + x];
  } else {
    glyph->width = across;
    glyph->height = down;
    glyph->left = cell.x + cell.a - 5;
    glyph->top = cell.y;
    glyph->coverage = std::move(flat);
  }
  // An empty colour table means that the whole glyph has the cell's colour. The shadow comes
  // before the border, so the border surrounds both.
  glyph->colour.clear();
  if (cell.style & kTextShadow) DrawShadow(cell, glyph);
  if ((cell.style & kTextBorder) && (this->bits == 24 || grey)) DrawBorder(cell, glyph);
  // Opacity comes last, so that it thins the shadow and border along with the letter.
  if (cell.opacity < 100)
    for (uint8_t& v : glyph->coverage) v = uint8_t(uint32_t(v) * uint32_t(cell.opacity) / 100);
  ::SelectObject(dc_.Get(), oldBitmap);
  ::SelectObject(dc_.Get(), oldFont);
  // The bitmap and font are out of the DC by now; GDI does not properly delete objects that are
  // still selected.
  return true;
}

namespace {

// Colour channels of 0x00RRGGBB (the index byte on top mixed like the others).
uint32_t Mix(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb, uint32_t total) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // A weighted mean per byte: 200 with weight 1 and 100 with weight 3, total 4, give 125. A
    // total of zero is taken as 1 to avoid the division.
    const uint32_t v = ((a >> shift & 0xFF) * wa + (b >> shift & 0xFF) * wb) / std::max<uint32_t>(total, 1);
    out |= std::min<uint32_t>(v, 255) << shift;
  }
  return out;
}

}  // namespace

void LineLetterImage::DrawShadow(const TextCharCell& cell, TextGlyph* glyph) const {
  // Along a vertical face's column the roles of the two distances swap.
  const uint8_t a = (cell.faceFlags & 4) ? shadowDx : shadowDy, b = (cell.faceFlags & 4) ? shadowDy : shadowDx;
  const int32_t v = a & 0x7F, h = b & 0x7F;
  const int32_t w = glyph->width, ht = glyph->height;
  // The letters step aside for a shadow that falls left or up.
  const int32_t mx = (b & 0x80) ? h : 0, my = (a & 0x80) ? v : 0;
  std::vector<uint8_t> g(glyph->coverage.size(), 0);
  for (int32_t y = 0; y + my < ht; ++y)
    for (int32_t x = 0; x + mx < w; ++x) g[size_t(y + my) * w + x + mx] = glyph->coverage[size_t(y) * w + x];
  const int32_t sx = (b & 0x80) ? -h : h, sy = (a & 0x80) ? -v : v;
  std::vector<uint32_t> colour(g.size(), cell.colour);
  for (int32_t y = 0; y < ht; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t ox = x - sx, oy = y - sy;
      if (ox < 0 || oy < 0 || ox >= w || oy >= ht) continue;
      const uint32_t s = g[size_t(oy) * w + ox];
      uint8_t& c = g[size_t(y) * w + x];
      // The shadow shows only where its source is denser than what already covers the pixel, so
      // solid parts of the letter stay untouched.
      if (!s || c >= s) continue;
      const uint32_t wgt = s * uint32_t(shadowOpacity) / 100;
      if (!wgt) continue;
      uint32_t& px = colour[size_t(y) * w + x];
      if (c == 0) {
        c = uint8_t(wgt);
        px = decorationColour;
      } else {
        // The letter lies over the shadow: coverage 100 over a shadow weight of 200 gives 100 +
        // 200 - 78 = 222, and the shadow colours just the part the letter leaves open.
        const uint32_t cov = c + wgt - c * wgt / 255;
        px = Mix(decorationColour, (255 - c) * wgt / 255, cell.colour, c, cov);
        c = uint8_t(cov);
      }
    }
  glyph->coverage = std::move(g);
  glyph->colour = std::move(colour);
}

void LineLetterImage::DrawBorder(const TextCharCell& cell, TextGlyph* glyph) const {
  const int32_t w = glyph->width, ht = glyph->height;
  const int32_t t = std::clamp(std::min(w, ht) / 10, 1, 4);
  // The averages are read from this copy, so border pixels already written do not spread further.
  const std::vector<uint8_t> before = glyph->coverage;
  if (glyph->colour.empty()) glyph->colour.assign(before.size(), cell.colour);
  for (int32_t y = 0; y < ht; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = before[size_t(y) * w + x];
      if (c >= 255) continue;
      uint32_t sum = 0, n = 0;
      for (int32_t yy = std::max(0, y - t); yy <= std::min(ht - 1, y + t); ++yy)
        for (int32_t xx = std::max(0, x - t); xx <= std::min(w - 1, x + t); ++xx, ++n) sum += before[size_t(yy) * w + xx];
      // The mean over the window, clipped at the glyph's edges, gives a soft rim: at thickness 1 a
      // single full pixel among nine yields 28.
      const uint32_t e = n ? sum / n : 0;
      if (!e) continue;
      glyph->coverage[size_t(y) * w + x] = uint8_t(std::max(c, e));
      uint32_t& px = glyph->colour[size_t(y) * w + x];
      // Partly covered edge pixels keep their own colour in proportion: coverage 64 mixes 64 parts
      // of it with 191 of the decoration colour.
      px = c == 0 ? decorationColour : Mix(decorationColour, 255 - c, px, c, 255);
    }
}

void FreeComposedText(Colorpctldef* image) {
  if (!image) return;
  FreeBlock(image->pixels);
  FreeBlock(image->mask);
  *image = Colorpctldef{};
}

// Renders all glyphs first to find their joint bounds, then blends them into a zeroed image of
// that size. On success the caller owns the planes and releases them with FreeComposedText, and
// `at` receives the top left corner in picture coordinates. On failure `image` is not written.
bool LineLetterImage::ComposeTextImage(const TextCharCell* cells, int32_t count, POINT anchor, Colorpctldef* image,
                                       POINT* at, bool progress) const {
  if (count <= 0 || !image) return false;
  std::vector<TextGlyph> glyphs(static_cast<size_t>(count));
  EdRect u{0, -1, 0, -1};
  std::optional<Progress> shown;
  if (progress && count >= kTextProgressMinChars)
    shown.emplace("処理中...", 0, int32_t(uint32_t(count) | kProgressStoppable), 0);
  const int32_t all = count;
  for (int32_t i = 0; i < all; ++i) {
    if (!RenderGlyph(cells[i], &glyphs[size_t(i)])) return false;
    const TextGlyph& g = glyphs[size_t(i)];
    const EdRect r{g.left, g.left + g.width - 1, g.top, g.top + g.height - 1};
    if (i == 0) u = r;
    else {
      const EdRect n{std::min(u.left, r.left), std::max(u.right, r.right), std::min(u.top, r.top),
                     std::max(u.bottom, r.bottom)};
      // A glyph that would make the image too large does not extend the bounds; those of its
      // pixels that fall inside are still drawn below.
      if (n.right - n.left + 1 >= kMaxFrame || n.bottom - n.top + 1 >= kMaxFrame) continue;
      u = n;
    }
    if (shown && SetProgressPosition(i + 1)) {
      count = i + 1;  // stopped: what was rendered is the text
      break;
    }
  }
  shown.reset();
  const int32_t w = u.right - u.left + 1, h = u.bottom - u.top + 1;
  const int32_t bpp = bits == 24 ? 3 : 1;
  // Rows of both planes are padded to four bytes: a width of 5 takes 16 bytes in 24-bit colour and
  // 8 in the mask.
  const uint32_t rowBytes = uint32_t((w * bpp + 3) & ~3), maskRowBytes = uint32_t((w + 3) & ~3);
  Colorpctldef out{};
  out.pixels = static_cast<unsigned char*>(AllocZeroed(rowBytes * uint32_t(h)));
  out.mask = static_cast<unsigned char*>(AllocZeroed(maskRowBytes * uint32_t(h)));
  if (!out.pixels || !out.mask) {
    FreeComposedText(&out);
    return false;
  }
  out.flags = CPF_MASK | CPF_MASK8 | (grey ? CPF_GREY : 0u);
  out.dispKind = '7';
  out.bits = static_cast<uint16_t>(bits == 24 ? 24 : 8);
  out.width = uint32_t(w);
  out.height = uint32_t(h);
  out.rowBytes = int32_t(rowBytes);
  out.maskRowBytes = int32_t(maskRowBytes);
  out.planeSize = rowBytes * uint32_t(h);
  const bool palette = bits != 24 && !grey;
  for (int32_t i = 0; i < count; ++i) {
    const TextGlyph& g = glyphs[size_t(i)];
    for (int32_t y = 0; y < g.height; ++y) {
      const int32_t oy = g.top + y - u.top;
      if (oy < 0 || oy >= h) continue;
      for (int32_t x = 0; x < g.width; ++x) {
        const int32_t ox = g.left + x - u.left;
        uint32_t cov = g.coverage[size_t(y) * g.width + x];
        if (ox < 0 || ox >= w || !cov) continue;
        if (palette) cov = cov >= 128 ? 255 : 0;  // palette pictures take whole pixels
        if (!cov) continue;
        const uint32_t colour = g.colour.empty() ? cells[i].colour : g.colour[size_t(y) * g.width + x];
        const uint8_t channel[3] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)};  // blue, green, red
        const uint8_t index = uint8_t(colour >> 24);
        unsigned char* m = out.mask + size_t(oy) * maskRowBytes + ox;
        unsigned char* p = out.pixels + size_t(oy) * rowBytes + size_t(ox) * bpp;
        // Overlapping glyphs add up without passing 255: 128 over 128 gives 192, of which the new
        // colour takes 128 parts and the old one 64. The stored colour is thus not darkened by low
        // coverage.
        const uint32_t old = *m, now = old + cov - old * cov / 255;
        if (bpp == 3) {
          for (int k = 0; k < 3; ++k) p[k] = uint8_t((cov * channel[k] + (now - cov) * p[k]) / std::max<uint32_t>(now, 1));
        } else {
          *p = palette ? index : uint8_t((cov * index + (now - cov) * *p) / std::max<uint32_t>(now, 1));
        }
        *m = uint8_t(now);
      }
    }
  }
  // The whole text takes the index of its first character, since a 1-bit image is put down with
  // one operation.
  if (bits == 1 && !ToOneBit(&out, uint8_t(cells[0].colour >> 24))) {
    FreeComposedText(&out);
    return false;
  }
  *image = out;
  if (at) *at = POINT{anchor.x + u.left, anchor.y + u.top};
  return true;
}

bool LineLetterImage::ToOneBit(Colorpctldef* image, uint8_t index) const {
  // A 1-bit picture takes the letters as bits: set where the text colour has index 1,
  // cleared where it has index 0; the plane is the letters' shape and there is no mask.
  const uint32_t w = image->width, h = image->height;
  const uint32_t rowBytes = ((w + 31) / 32) * 4;
  auto* plane = static_cast<unsigned char*>(AllocZeroed(rowBytes * h));
  if (!plane) return false;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      if (image->mask[size_t(y) * image->maskRowBytes + x] >= 128) plane[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x & 7));
  // The old planes go only once the new one exists, so after a failed allocation the caller still
  // holds a complete image to free.
  FreeBlock(image->pixels);
  FreeBlock(image->mask);
  image->pixels = plane;
  image->mask = nullptr;
  image->maskRowBytes = 0;
  image->flags = 0;
  image->bits = 1;
  image->rowBytes = int32_t(rowBytes);
  image->planeSize = rowBytes * h;
  image->dispKind = index ? kBitSet : kBitClear;
  return true;
}
