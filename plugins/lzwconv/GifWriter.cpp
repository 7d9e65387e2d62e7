/*
 * Turns a picture in memory into a GIF89a file. WriteGif checks the layout, opens the save, has
 * MakeTable fill a Table, writes the header parts, then passes one row at a time through
 * MakeIndices to the LZW encoder, whose bytes reach the save through SinkToFile. MakeIndices must
 * number pixels just as MakeTable laid out the colours. The median cut also relies on the shared
 * ColorRect, which has to live until the last row is mapped.
 */
#include "GifWriter.h"

#include <cstring>
#include <memory>
#include <vector>

#include "GifReader.h"
#include "GifRows.h"
#include "LzwCodec.h"
#include "common/ColorRect.h"
#include "common/Dither.h"
#include "common/XtdFile.h"

namespace gif {
namespace {

using xtd::XtdError;
using xtd::XtdImage;

// Releases the ColorRect on every way out of WriteGif. The flag is set only after CreateColorRect
// succeeds, so a failed creation never deletes a ColorRect held elsewhere.
struct ColorRectScope {
  bool made = false;
  ~ColorRectScope() {
    if (made) xtd::DeleteColorRect();
  }
};

// The global colour table and how pixels become its indices.
struct Table {
  uint8_t rgb[256][3] = {};
  int sizeField = 7;       // entries = 2 << sizeField
  int background = 0;
  bool renumbered = false;
  uint8_t renumber[256] = {};
  int keyEntry = -1;       // full colour: the key colour's entry
};

// Grey and indexed 8-bit pictures: the values in use, renumbered in index order when
// fewer are used than the table holds and no more than 128.
bool Renumber(const XtdImage& pic, int tableEntries, Table& t) {
  bool used[256] = {};
  for (int32_t y = 0; y < pic.height; ++y) {
    const uint8_t* row = pic.Row(y);
    for (int32_t x = 0; x < pic.width; ++x) used[row[x]] = true;
  }
  int count = 0;
  for (int i = 0; i < 256; ++i) count += used[i];
  // Above 128 values the table would need 256 entries anyway. For 16 entries at most 15 values get
  // through, so the numbers fit 4-bit codes even when an unused key takes one more.
  if (count >= tableEntries || count > 128) return false;
  int number = 0;
  for (int i = 0; i < 256; ++i) {
    if (!used[i]) continue;
    t.renumber[i] = (uint8_t)number;
    const uint8_t* e = pic.palette ? pic.palette + i * 4 : nullptr;
    const uint8_t r = pic.colourType == xtd::kGrey ? (uint8_t)i : (e ? e[0] : 0);
    const uint8_t g = pic.colourType == xtd::kGrey ? (uint8_t)i : (e ? e[1] : 0);
    const uint8_t b = pic.colourType == xtd::kGrey ? (uint8_t)i : (e ? e[2] : 0);
    t.rgb[number][0] = r;
    t.rgb[number][1] = g;
    t.rgb[number][2] = b;
    ++number;
  }
  // A key index that no pixel uses still gets a number, so it can stay transparent.
  if (pic.key <= 255) {
    if (!used[pic.key]) {
      t.renumber[pic.key] = (uint8_t)number;
      const uint8_t* e = pic.palette ? pic.palette + pic.key * 4 : nullptr;
      for (int c = 0; c < 3; ++c) t.rgb[number][c] = pic.colourType == xtd::kGrey ? (uint8_t)pic.key : (e ? e[c] : 0);
      ++number;
    }
    t.background = t.renumber[pic.key];
  } else {
    t.background = 0;
  }
  // The smallest table with strictly more entries than numbers: 5 gives 8, and 4 also gives 8.
  int n = 0;
  while ((2 << n) <= number) ++n;
  t.sizeField = n;
  t.renumbered = true;
  return true;
}

// Nearest fixed colour by squared RGB distance. The key holds red in its low byte, then green,
// then blue; on a tie the lower index wins.
int Nearest16(uint32_t key) {
  const int r = key & 0xFF, g = (key >> 8) & 0xFF, b = (key >> 16) & 0xFF;
  int best = 0, bestDist = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    const int dr = r - xtd::kFixed16[i][0], dg = g - xtd::kFixed16[i][1], db = b - xtd::kFixed16[i][2];
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      best = i;
      bestDist = d;
      if (d == 0) break;
    }
  }
  return best;
}

void CountPixels(const XtdImage& pic) {
  for (int32_t y = 0; y < pic.height; ++y) xtd::SetColorRow(pic.Row(y), pic.width);
}

int FindKey(const Table& t, int entries, uint32_t key) {
  for (int i = 0; i < entries; ++i) {
    if (t.rgb[i][0] == (key & 0xFF) && t.rgb[i][1] == ((key >> 8) & 0xFF) && t.rgb[i][2] == ((key >> 16) & 0xFF)) return i;
  }
  return -1;
}

// Full colour with 8-bit codes: a median-cut palette that holds the key colour exactly.
bool MedianCutTable(const XtdImage& pic, Table& t, ColorRectScope& scope) {
  if (!xtd::CreateColorRect()) return false;
  scope.made = true;
  CountPixels(pic);
  int entries = xtd::BuildPalette(t.rgb, 256);
  const bool hasKey = pic.key != xtd::kNoKey;
  if (hasKey) {
    int found = FindKey(t, entries, pic.key);
    // A full palette has no room for the key, so the pixels are counted again into a new ColorRect
    // and cut to 255 entries. A shorter palette simply has the key appended.
    if (found < 0 && entries == 256) {
      xtd::DeleteColorRect();
      scope.made = false;
      if (!xtd::CreateColorRect()) return false;
      scope.made = true;
      CountPixels(pic);
      entries = xtd::BuildPalette(t.rgb, 255);
    }
    if (found < 0) {
      found = entries++;
      t.rgb[found][0] = (uint8_t)(pic.key & 0xFF);
      t.rgb[found][1] = (uint8_t)((pic.key >> 8) & 0xFF);
      t.rgb[found][2] = (uint8_t)((pic.key >> 16) & 0xFF);
    }
    t.keyEntry = found;
    t.background = found;
  }
  // Here the size only has to reach the entry count: 3 and 4 entries both give a table of 4.
  int n = 0;
  while ((2 << n) < entries && n < 7) ++n;
  t.sizeField = n;
  return true;
}

// Fills the colours for the picture's type and picks the background, which doubles as the
// transparent index. False comes only from the median cut, when no ColorRect can be created.
bool MakeTable(const XtdImage& pic, const GifWriteChoice& c, Table& t, ColorRectScope& scope) {
  const int entries = c.codeSize == 4 ? 16 : 256;
  t.sizeField = c.codeSize == 4 ? 3 : 7;
  const bool hasKey = pic.key != xtd::kNoKey;
  switch (pic.colourType) {
    case xtd::kMono:
      t.sizeField = 0;
      t.rgb[1][0] = t.rgb[1][1] = t.rgb[1][2] = 255;
      t.background = pic.key != 0 ? 1 : 0;
      return true;
    case xtd::kGrey:
      if (c.compressTable && pic.bits == 8 && Renumber(pic, entries, t)) return true;
      for (int i = 0; i < entries; ++i) {
        const uint8_t v = (uint8_t)(entries == 16 ? 17 * i : i);
        t.rgb[i][0] = t.rgb[i][1] = t.rgb[i][2] = v;
      }
      if (hasKey) {
        // The key is an index; a 4-bit picture's index stands for the level index × 17.
        const int level = (int)(pic.key & (pic.bits == 4 ? 0x0F : 0xFF)) * (pic.bits == 4 ? 17 : 1);
        // Index 9 of a 4-bit picture is level 153: entry 153 with 8-bit codes, and 153 / 16 = 9
        // with 4-bit ones.
        t.background = c.codeSize == 4 ? level / 16 : level;
      }
      return true;
    case xtd::kIndexed:
      if (c.compressTable && pic.bits == 8 && Renumber(pic, entries, t)) return true;
      for (int i = 0; i < entries; ++i) {
        const uint8_t* e = pic.palette ? pic.palette + i * 4 : nullptr;
        for (int k = 0; k < 3; ++k) t.rgb[i][k] = e ? e[k] : 0;
      }
      t.background = hasKey ? (int)(pic.key & (entries - 1)) : 0;
      return true;
    default:
      if (c.codeSize == 4) {
        std::memcpy(t.rgb, xtd::kFixed16, sizeof xtd::kFixed16);
        t.background = hasKey ? Nearest16(pic.key) : 0;
        return true;
      }
      return MedianCutTable(pic, t, scope);
  }
}

// Picture row y as one index per pixel.
void MakeIndices(const XtdImage& pic, const GifWriteChoice& c, const Table& t, int32_t y,
                 uint8_t* __restrict out) {
  const uint8_t* __restrict src = pic.Row(y);
  const int32_t w = pic.width;
  const uint8_t codeMask = (uint8_t)((1 << c.codeSize) - 1);
  switch (pic.colourType) {
    case xtd::kMono:
      for (int32_t x = 0; x < w; ++x) out[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
      return;
    case xtd::kGrey:
    case xtd::kIndexed:
      if (pic.bits == 4) {
        // With 8-bit codes the grey table has 256 steps, so a 4-bit value v belongs at entry 17 *
        // v; otherwise the value is the entry itself. The left pixel is in the high four bits.
        const uint8_t scale = (pic.colourType == xtd::kGrey && c.codeSize == 8) ? 17 : 1;
        for (int32_t x = 0; x < w; ++x) out[x] = (uint8_t)(((x & 1) ? (src[x >> 1] & 15) : (src[x >> 1] >> 4)) * scale);
      } else if (t.renumbered) {
        for (int32_t x = 0; x < w; ++x) out[x] = t.renumber[src[x]];
      } else if (pic.colourType == xtd::kGrey && c.codeSize == 4) {
        // Matches the ramp of 16 greys: 200 becomes entry 12, which is grey 204.
        for (int32_t x = 0; x < w; ++x) out[x] = src[x] >> 4;
      } else {
        for (int32_t x = 0; x < w; ++x) out[x] = src[x] & codeMask;
      }
      return;
    default:
      if (c.codeSize == 4) {
        // The threshold row follows the picture row, not the order of writing, so interlacing does
        // not disturb the pattern.
        const uint8_t* th = xtd::kBayer4 + (y % 4) * 4;
        for (int32_t x = 0; x < w; ++x) out[x] = xtd::Dither8(src[3 * x + 2], src[3 * x + 1], src[3 * x], th[x & 3]);
      } else {
        const uint32_t key = pic.key;
        for (int32_t x = 0; x < w; ++x) {
          const uint8_t* p = src + 3 * x;
          const uint32_t colour = p[2] | (p[1] << 8) | ((uint32_t)p[0] << 16);
          // Rows store blue, green, red, while the key has red lowest. Pixels of exactly the key
          // colour skip the lookup, because an appended key entry was not in the palette that
          // BuildPalette made.
          out[x] = (t.keyEntry >= 0 && colour == key) ? (uint8_t)t.keyEntry : xtd::ColorToIndex(p[0], p[1], p[2]);
        }
      }
      return;
  }
}

// Adapter for the encoder's sink; the context is the SafeSave given to Start, which must outlive
// the last call to the encoder.
bool SinkToFile(void* context, const uint8_t* data, size_t count) {
  return static_cast<xtd::SafeSave*>(context)->Write(data, count);
}

}  // namespace

GifWriteChoice ChoiceFromWord(uint32_t word, const XtdImage* picture) {
  GifWriteChoice c;
  // Returns before the picture is looked at, so with word 0 even a 12-colour picture keeps 8-bit
  // codes.
  if (word == 0) return c;
  c.interlaced = !(word & kNotInterlaced);
  c.codeSize = (word & kCodes4) ? 4 : 8;
  c.transparent = (word & kTransparent) != 0;
  c.compressTable = !(word & kTableWhole);
  if (picture && picture->bits == 8) {
    const int colours = picture->colours <= 0 ? 256 : picture->colours;
    c.codeSize = colours <= 16 ? 4 : 8;
  }
  return c;
}

// Rebuilds the low two bytes and keeps the upper 16 bits. The second byte is the transparent
// index, or 0 for an opaque picture: index 5 with all four flags gives 0x050F.
uint32_t WordAfterWrite(uint32_t word, const GifWriteChoice& c, bool tableWhole, uint8_t transparentIndex) {
  uint32_t low = (tableWhole ? kTableWhole : 0) | (c.interlaced ? 0 : kNotInterlaced) |
                 (c.codeSize == 4 ? kCodes4 : 0) | (c.transparent ? kTransparent : 0);
  const uint32_t second = c.transparent ? transparentIndex : 0;
  return (word & 0xFFFF0000u) | low | (second << 8);
}

bool WriteGif(const char* path, const XtdImage& pic, const GifWriteChoice& c, xtd::XtdProgress progress,
              bool& tableWhole, uint8_t& transparentIndex, XtdError& error) {
  // Holds for each plain false return below; only memory and encoder failures replace it.
  error = xtd::kErrWrite;
  if (!pic.pixels || pic.width <= 0 || pic.height <= 0 || pic.width > 0xFFFF || pic.height > 0xFFFF) return false;
  // Each colour type has its row layouts; anything else is not read at all.
  switch (pic.colourType) {
    case xtd::kMono: if (pic.bits != 1) return false; break;
    case xtd::kGrey:
    case xtd::kIndexed: if (pic.bits != 4 && pic.bits != 8) return false; break;
    case xtd::kFullColour: if (pic.bits != 24) return false; break;
    default: return false;
  }
  // Pixels are rounded up to whole bytes: 13 pixels of 1 bit need 2.
  if ((int64_t)pic.rowBytes < ((int64_t)pic.width * pic.bits + 7) / 8) return false;

  xtd::SafeSave out;
  if (!out.Begin(path)) return false;
  ColorRectScope scope;
  Table table;
  std::vector<uint8_t> indices;
  std::unique_ptr<LzwEncoder> encoder;
  try {
    indices.resize((size_t)pic.width);
    encoder.reset(new LzwEncoder);
  } catch (...) {
    error = xtd::kErrMemory;
    return false;
  }
  if (!MakeTable(pic, c, table, scope)) {
    error = xtd::kErrMemory;
    return false;
  }

  const int entries = 2 << table.sizeField;
  uint8_t head[13] = {'G', 'I', 'F', '8', '9', 'a'};
  head[6] = (uint8_t)pic.width;
  head[7] = (uint8_t)(pic.width >> 8);
  head[8] = (uint8_t)pic.height;
  head[9] = (uint8_t)(pic.height >> 8);
  // The size field goes in twice, as colour resolution and as table size: 2 gives 0x80 | 0x20 | 2
  // = 0xA2, a table of 8 entries.
  head[10] = (uint8_t)(0x80 | (table.sizeField << 4) | table.sizeField);
  head[11] = (uint8_t)table.background;
  head[12] = 0;
  if (!out.Write(head, sizeof head) || !out.Write(table.rgb, (size_t)entries * 3)) return false;
  if (c.transparent) {
    const uint8_t control[8] = {0x21, 0xF9, 4, 0x01, 0, 0, (uint8_t)table.background, 0};
    if (!out.Write(control, sizeof control)) return false;
  }
  uint8_t descriptor[11] = {',', 0, 0, 0, 0};
  descriptor[5] = (uint8_t)pic.width;
  descriptor[6] = (uint8_t)(pic.width >> 8);
  descriptor[7] = (uint8_t)pic.height;
  descriptor[8] = (uint8_t)(pic.height >> 8);
  descriptor[9] = c.interlaced ? 0x40 : 0;
  // This byte already belongs to the picture data: it is the code size that the encoder leaves to
  // its caller.
  descriptor[10] = (uint8_t)c.codeSize;
  if (!out.Write(descriptor, sizeof descriptor)) return false;

  encoder->Start(c.codeSize, &SinkToFile, &out);
  InterlaceOrder order(pic.height, c.interlaced);
  for (int32_t k = 0; k < pic.height; ++k) {
    xtd::Report(progress, k, pic.height);
    // Next must be called once per row, as k only counts progress. Interlaced, a height of 3 gives
    // rows 0, 2, 1.
    MakeIndices(pic, c, table, order.Next(), indices.data());
    if (!encoder->Add(indices.data(), pic.width)) {
      error = xtd::kErrDiskFull;
      return false;
    }
  }
  xtd::Report(progress, pic.height, pic.height);
  // Finish sends out the pending codes, so it has to come before the block terminator and the
  // trailer.
  if (!encoder->Finish()) {
    error = xtd::kErrDiskFull;
    return false;
  }
  const uint8_t tail[2] = {0, ';'};
  if (!out.Write(tail, sizeof tail) || !out.Commit()) return false;
  // Set only once Commit has succeeded. The index is filled in for opaque pictures too;
  // WordAfterWrite then drops it.
  tableWhole = !table.renumbered;
  transparentIndex = (uint8_t)table.background;
  return true;
}

}  // namespace gif
