// The engine under the text tools: characters measured with GDI, placed on a line by the
// layout mode and the spacing, rendered one by one into coverage glyphs (oversampled for
// antialiasing) and composed into one image with a coverage mask, which the tools show while
// editing and finally stamp into the picture or turn into a layer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/Scoped.h"
#include "rtx/core/base/EdRect.h"
#include "rtxcom3/rtxcom3.h"

struct vdatadef;

// One character as the tools hold it while editing.
struct TextCharCell {
  uint32_t colour = 0;    // 0x00RRGGBB, the palette index (or grey value) in the top byte
  int32_t opacity = 100;  // percent
  int32_t x = 0, y = 0;   // cell origin relative to the anchor
  char face[32] = {};
  uint8_t faceFlags = 0;  // 1 Japanese, 2 symbol, 4 vertical ("@") face, 8 TrueType metrics
  uint8_t lead = 0, trail = 0;
  uint8_t style = 0;      // kTextBold ... kTextBorder
  uint16_t size = 24;
  int32_t advance = 0, height = 0;
  int32_t a = 0, b = 0, c = 0;
  int32_t ascent = 0;
};

// A rendered glyph: coverage 0-255 a pixel, placed relative to the anchor.
struct TextGlyph {
  int32_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> coverage;
  // A colour a pixel (as TextCharCell::colour) where the shadow or the border put the
  // decoration colour; empty when the whole glyph is in its cell's colour.
  std::vector<uint32_t> colour;
};

// The weighted coverage of one factor x factor block of a one-bit bitmap (rows of `stride`
// bytes, most significant bit first) whose top-left pixel is (x, y): 255 x the weighted count
// of set bits / the weight total, with 1 2 1 / 2 4 2 / 1 2 1 for factor 3 and the 5 x 5
// pyramid (total 81) for factor 5; factor 1 gives 0 or 255.
uint8_t BlockCoverage(const uint8_t* bits, int32_t stride, int32_t x, int32_t y, int32_t factor);

// Texts of this many characters or more show their composing's progress (box text).
constexpr int32_t kTextProgressMinChars = 20;

class LineLetterImage {
 public:
  LineLetterImage();
  ~LineLetterImage();
  LineLetterImage(const LineLetterImage&) = delete;
  LineLetterImage& operator=(const LineLetterImage&) = delete;

  // Spacing from the settings; the other attributes from the settings and the picture.
  void LoadSpacing();
  void LoadSettings(const vdatadef* picture);
  // Sets up cell `index` of `cells` for the bytes with the current attributes, measures it
  // and places it after the cell before it, moving earlier cells for centred and
  // right-aligned text. False when the face cannot be made.
  // A symbol cell takes the symbol face slot instead (one byte, the face's own code).
  bool AddCell(TextCharCell* cells, int32_t index, uint8_t lead, uint8_t trail, bool symbol = false);
  // The same for a character of a stored text: in its stored face (`faceKind` as the text
  // object keeps it) when that face is installed, else in the face slot of its kind; a
  // symbol is one byte in a symbol face whatever its code.
  bool AddStoredCell(TextCharCell* cells, int32_t index, uint8_t lead, uint8_t trail, uint8_t faceKind,
                     const char* face);
  void MeasureCell(TextCharCell& cell);
  // Places all cells from the mode; the line's bounds relative to the anchor.
  EdRect LayOutLine(TextCharCell* cells, int32_t count);
  // Modes 3 and 4 write in columns, top to bottom, columns going right to left.
  bool Vertical() const;
  // The extent of a column across the writing direction: its widest cell, or the face's
  // average width when it is empty.
  int32_t LineExtent(const TextCharCell* cells, int32_t count) const;
  // The anchor of the next line below the line of `count` cells (of the next column to the
  // left in vertical writing).
  POINT NextLineOrigin(const TextCharCell* cells, int32_t count, POINT anchor) const;
  // Sets the spacing so that the line fills `width` pixels (two or more cells); -80..500.
  void FitCharSpacing(TextCharCell* cells, int32_t count, int32_t width);
  bool RenderGlyph(const TextCharCell& cell, TextGlyph* glyph) const;
  // The line composed into a new image at the picture's depth with an 8-bit coverage mask
  // (free with FreeComposedText); `at` gets its place in picture coordinates. False when
  // there is nothing to compose or memory is short.
  // With `progress`, a text of 20 characters or more shows "処理中..." with a stop button;
  // a stop ends composing at the characters rendered so far (which still makes an image).
  bool ComposeTextImage(const TextCharCell* cells, int32_t count, POINT anchor, Colorpctldef* image,
                        POINT* at, bool progress = false) const;

  int32_t charSpacing = 0;
  int32_t lineSpacing = 0;
  int32_t mode = 0;
  uint32_t textColour = 0;
  uint32_t decorationColour = 0;
  uint8_t shadowDx = 0, shadowDy = 0;
  uint8_t style = 0;
  uint16_t size = 24;
  int32_t opacity = 100;
  int32_t factor = 1;
  int32_t shadowOpacity = 100;
  int32_t bits = 24;
  bool grey = false;
  int32_t ascent = 0;
  int32_t averageWidth = 0;

 private:
  int32_t Half() const;
  bool SetUpCell(TextCharCell* cells, int32_t index, uint8_t lead, uint8_t trail, const char* name, bool symbol,
                 bool japanese);
  EdRect LayOutColumn(TextCharCell* cells, int32_t count);
  // The glyph's shadow in the decoration colour, displaced by the shadow distances, blended
  // under the letters with the shadow opacity; the border, a blurred rim in the decoration
  // colour around the letters (byte masks only).
  void DrawShadow(const TextCharCell& cell, TextGlyph* glyph) const;
  void DrawBorder(const TextCharCell& cell, TextGlyph* glyph) const;
  bool ToOneBit(Colorpctldef* image, uint8_t index) const;
  int32_t Extent(const TextCharCell& cell, bool last) const;
  ScopedCreateDC dc_;
};

void FreeComposedText(Colorpctldef* image);
