/*
 * Builds one constant image of the factory settings and copies it into the live blocks, at program
 * start and again on each reset. The constructor of Factory writes that image field by field at
 * fixed byte offsets, and TheFactory() keeps it for the rest of the run. The accessors and
 * RepairText3DSettings read the same image, so a single field can go back to its factory value
 * without touching its neighbours. The blocks, the pen option sets and the cursor flag are global
 * state changed in place with no locking.
 */
#include "rtx/core/RtxSettings.h"

#include <array>

// These must stay arrays with fixed addresses, because the constexpr fields of the header store
// pointers to them. They hold zeros until gInitialValues is constructed.
uint8_t DrawSettings[kDrawSettingsSize];
uint8_t ProgramSettings[kProgramSettingsSize];
uint8_t PenSettings[kPenSettingsSize];
uint8_t FilterSettings[kFilterSettingsSize];

// A const at namespace scope is local to its file by default; the extern declaration in the
// included header is what makes this one visible elsewhere.
const char kDefaultPaletteName[] = "基本ﾊﾟﾚｯﾄ";

namespace {

// One byte of a block. A wider field appears in the tables as its non-zero bytes only, low byte
// first.
struct ByteValue {
  int offset;
  uint8_t value;
};

void Put8(uint8_t* b, int off, uint8_t v) { b[off] = v; }
// memcpy, because fields also sit at odd offsets such as 43, where a direct 16-bit store would be
// misaligned. The bytes go out in the machine's own order, so the little-endian layout relies on a
// little-endian machine.
void Put16(uint8_t* b, int off, uint16_t v) { std::memcpy(b + off, &v, 2); }
void Put32(uint8_t* b, int off, uint32_t v) { std::memcpy(b + off, &v, 4); }
// Copies the closing zero too. Nothing checks the room, so the text must fit its slot counted in
// bytes, not characters.
void PutText(uint8_t* b, int off, const char* text) { std::memcpy(b + off, text, std::strlen(text) + 1); }
void PutBytes(uint8_t* b, const ByteValue* values, size_t n) {
  for (size_t i = 0; i < n; ++i) b[values[i].offset] = values[i].value;
}
// A history of up to ten (first, second) pairs; a pair given once holds the value both ways.
void PutHistory(uint8_t* b, int off, std::initializer_list<std::pair<uint16_t, uint16_t>> pairs) {
  // Each pair takes 4 bytes, so ten fill 40: the size history at 26 ends where the resolution
  // history begins, at 66. The count is not checked, and an eleventh pair would overwrite the next
  // field. Unused pairs stay zero.
  int i = 0;
  for (const auto& p : pairs) {
    Put16(b, off + i * 4, p.first);
    Put16(b, off + i * 4 + 2, p.second);
    ++i;
  }
}

// Bytes of the blocks that belong to other modules, set to their factory values.
constexpr ByteValue kDrawBytes[] = {
    {9, 1},    {19, 60},  {22, 158}, {23, 8},   {26, 96},  {27, 2},   {37, 50},  {39, 24},
    {49, 16},  {59, 20},  {75, 10},  {80, 30},  {83, 55},  {91, 100}, {95, 1},   {99, 100},
    {123, 50}, {124, 3},  {125, 3},  {126, 100}, {127, 3}, {129, 3},  {131, 3},  {133, 3},
    {139, 100}, {143, 100}, {146, 128}, {147, 50}, {150, 128}};
// Example: offset 226 is FillToolOpacity, and 178 is 0x80 + 50, that is a kept value of 50 with
// the off bit set.
constexpr ByteValue kProgramBytes[] = {{194, 255}, {198, 100}, {209, 16},  {226, 178},
                                       {228, 128}, {681, 255}, {682, 255}, {683, 255},
                                       {684, 255}, {689, 120}, {709, 8},   {711, 200},
                                       {713, 200}};
// Example: 224 at offset 191 is byte 2 of Text3DFaceColor (189), giving 0xE00000, while 224 at 194
// is byte 1 of Text3DEdgeColor (193), giving 0x00E000.
constexpr ByteValue kFilterBytes[] = {
    {4, 32},    {32, 1},    {58, 1},    {64, 2},    {68, 40},   {70, 10},   {74, 1},
    {76, 15},   {78, 128},  {80, 1},    {82, 10},   {84, 16},   {86, 3},    {88, 33},
    {90, 84},   {92, 2},    {94, 50},   {96, 50},   {98, 5},    {99, 128},  {100, 3},
    {106, 2},   {108, 255}, {116, 30},  {118, 10},  {122, 9},   {124, 5},   {130, 100},
    {134, 20},  {136, 30},  {138, 10},  {140, 10},  {181, 1},   {191, 224}, {194, 224},
    {197, 224}, {201, 224}, {202, 224}, {203, 224}, {205, 224}, {206, 224}, {207, 224},
    {209, 1},   {213, 1},   {217, 1},   {221, 1},   {229, 1},   {231, 2},   {233, 1},
    {235, 1},   {237, 2},   {247, 2},   {249, 2},   {253, 100}, {255, 100}, {257, 100},
    {259, 130}};

// A pen preset and its place: list picks one half of the pen block, record the 40-byte entry
// within it.
struct FactoryPen {
  int list;
  int record;
  uint8_t head[24];
  const char* name;
};
const FactoryPen kFactoryPens[] = {
    {0, 0, {0x3F, 0x80, 0, 0, 0, 0x80, 0, 0, 0xB2, 0x11, 0x11, 0, 0x05, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}, "ｿﾌﾄ"},
    {0, 1, {0x3F, 0, 0, 0, 0, 0x80, 0, 0, 0xB2, 0x01, 0x01, 0, 0x05, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}, "ﾍｱﾗｲﾝ"},
    {0, 2, {0xFE, 0x80, 0x0E, 0, 0x04, 0, 0, 0, 0x32, 0, 0, 0, 0x05, 0, 0, 0x80, 0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0}, "ｺｯﾄﾝｸﾛｽ"},
    {0, 3, {0xFE, 0x80, 0x01, 0, 0, 0x80, 0, 0, 0x46, 0, 0, 0, 0x05, 0, 0, 0x80, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}, "空"},
    {1, 0, {0x36, 0x01, 0, 0, 0, 0x01, 0, 0, 0x64, 0, 0, 0, 0x0A, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}, "ｽﾌﾟﾚｰ"},
    {1, 1, {0x36, 0, 0, 0, 0, 0x08, 0, 0, 0x64, 0, 0, 0, 0x0A, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}, "ｴｱﾌﾞﾗｼ"},
    {1, 2, {0x36, 0x01, 0, 0, 0, 0x02, 0, 0, 0x32, 0, 0, 0, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "ｸﾚﾖﾝ"},
    {1, 3, {0x36, 0x01, 0, 0, 0, 0x04, 0, 0, 0x32, 0, 0, 0, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "歯ﾌﾞﾗｼ"},
    {1, 4, {0x36, 0x01, 0, 0, 0, 0x02, 0, 0, 0x0A, 0, 0x03, 0, 0x0A, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}, "透明"},
    {1, 5, {0xF7, 0, 0x0C, 0, 0, 0x04, 0, 0, 0x46, 0x28, 0, 0, 0x0A, 0, 0, 0x80, 0x19, 0x19, 0x93, 0, 0x3F, 0x9F, 0xFF, 0}, "木目"},
};

// Copied as it stands to kToolBarButtonsOffset, where 74 bytes are reserved before the palette
// name at 311. Its size also becomes ToolBarButtonCount, so both change together.
constexpr uint8_t kFactoryToolBar[] = {0,  1,  2,  255, 3,  255, 9,   10, 255, 4,  5,  6,
                                       255, 7, 8,  255, 14, 33,  15,  12, 255, 29, 30, 255,
                                       13, 31, 34, 32,  255, 18, 19,  20, 21,  22, 255, 28};
static_assert(sizeof kFactoryToolBar == 36, "36 factory tool-bar entries");

// The members start zeroed and the constructor writes just the values that differ, so a field not
// mentioned there has the factory value 0.
struct Factory {
  uint8_t draw[kDrawSettingsSize] = {};
  uint8_t program[kProgramSettingsSize] = {};
  uint8_t pen[kPenSettingsSize] = {};
  uint8_t filter[kFilterSettingsSize] = {};

  Factory() {
    uint8_t* d = draw;
    // The draw, program and filter blocks carry their own size in the first four bytes; the pen
    // block has no such field.
    Put32(d, 0, kDrawSettingsSize);
    Put8(d, 4, 1);       // outline and fill
    Put8(d, 11, '7');    // normal write mode
    Put8(d, 15, 0x28);
    Put8(d, 20, 1);      // linear gradation
    Put8(d, 30, 2);
    Put8(d, 32, 0x11);
    Put8(d, 34, 50);
    Put16(d, 43, 50);
    Put16(d, 45, 50);
    Put32(d, 51, 5);
    Put32(d, 55, 5);
    Put32(d, 63, 5);
    Put32(d, 87, 1000);
    Put32(d, 95, 1);     // widen the selection by one dot
    Put32(d, 99, 100);   // with an opaque edge
    // Horizontal and vertical grid lines chosen (0x10 and 0x20), snapping and display off, and
    // unit 0 in the low two bits.
    Put8(d, 142, 0x30);
    Put16(d, 151, 2000);
    Put16(d, 153, 10);
    Put32(d, 163, 0x0000FF);
    // Applied after the named writes, so a table entry wins where both set the same byte, as at 95
    // and 99. Here 143 and 146 together make StampScale 0x80000064: 100 percent, kept but switched
    // off by bit 31.
    PutBytes(d, kDrawBytes, std::size(kDrawBytes));

    uint8_t* p = program;
    Put32(p, 0, kProgramSettingsSize);
    Put8(p, 4, 0x05);    // maximised frame, black around pictures
    Put8(p, 5, 3);       // full colour
    Put32(p, 6, 180);
    Put32(p, 10, 180);
    Put32(p, 14, 640);
    Put32(p, 18, 480);
    Put32(p, 22, 0xFFFFFF);
    PutHistory(p, kSizeHistoryOffset, {{256, 256}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}});
    PutHistory(p, kResolutionHistoryOffset, {{72, 72}, {100, 100}, {180, 180}, {240, 240}, {300, 300}, {360, 360}, {720, 720}});
    // The remembered values start equal to the new-image values above, but sizes and resolutions
    // are 16 bits wide here instead of 32.
    Put16(p, 106, 180);
    Put16(p, 108, 180);
    Put16(p, 110, 640);
    Put16(p, 112, 480);
    Put32(p, 114, 0xFFFFFF);
    Put8(p, 118, 3);
    Put8(p, 119, 1);     // centred picture
    Put16(p, 130, 640);
    Put16(p, 132, 400);
    // Twelve pairs of 16-bit numbers take 48 bytes, from 134 up to FixedRotationAngle at 182; a
    // thirteenth would overwrite it.
    const int16_t toolWindows[12][2] = {{622, 0},   {622, 237}, {375, 237}, {-32768, -32768},
                                        {0, 0},     {0, 0},     {622, 237}, {622, 237},
                                        {622, 237}, {-1, -1},   {-1, -1},   {-1, -1}};
    std::memcpy(p + kToolWindowPositionTableOffset, toolWindows, sizeof toolWindows);
    Put32(p, 182, 240);
    Put32(p, 186, 0x0000FF);
    Put16(p, 190, 30);
    Put16(p, 196, 4);
    Put8(p, 212, 1);     // bilinear resampling
    Put8(p, 215, 128);
    Put8(p, 218, 1);     // keep old versions
    Put8(p, 221, 1);
    Put8(p, 229, 2);
    Put8(p, 230, (uint8_t)sizeof kFactoryToolBar);
    Put8(p, 233, 3);
    Put8(p, 234, 5);
    Put8(p, 236, 1);     // the simple retouch menu
    std::memcpy(p + kToolBarButtonsOffset, kFactoryToolBar, sizeof kFactoryToolBar);
    // Each palette name has 24 bytes including its zero: 311 + 24 = 335, and 335 + 24 = 359, where
    // the first face name starts.
    PutText(p, kNewImagePaletteNameOffset, kDefaultPaletteName);
    PutText(p, kRememberedPaletteNameOffset, kDefaultPaletteName);
    PutText(p, 359, "ＭＳ ゴシック");
    PutText(p, 393, "Arial");
    PutText(p, 427, "Wingdings");
    PutHistory(p, kScaleHistoryOffset, {{25, 25}, {50, 50}, {75, 75}, {100, 100}, {150, 150}, {200, 200}});
    PutHistory(p, kGridHistoryOffset, {{80, 80}, {160, 160}, {240, 240}, {320, 320}, {800, 800}});
    Put8(p, 696, 0x01);  // selections take the visible composite
    Put32(p, 701, 150);
    Put32(p, 705, 0x40);
    PutHistory(p, kPercentHistoryOffset, {{2500, 2500}, {5000, 5000}, {7500, 7500}, {10000, 10000}, {15000, 15000}, {20000, 20000}});
    // The order starts as the identity, entry i holding i, for 0 to 25.
    for (int i = 0; i < kToolPaletteOrderLength; ++i) p[kToolPaletteOrderOffset + i] = (uint8_t)i;
    PutBytes(p, kProgramBytes, std::size(kProgramBytes));

    for (const FactoryPen& pen_ : kFactoryPens) {
      // Example: list 1, record 5 starts at 1 * 40 * 40 + 5 * 40 = 1800. Each list takes 1600
      // bytes, so two fill the block's 3200.
      uint8_t* r = pen + pen_.list * kPenListLength * kPenRecordSize + pen_.record * kPenRecordSize;
      std::memcpy(r, pen_.head, 24);
      std::memcpy(r + 24, pen_.name, std::strlen(pen_.name));
    }

    Put32(filter, 0, kFilterSettingsSize);
    PutBytes(filter, kFilterBytes, std::size(kFilterBytes));
    // the 3-D text's face name
    std::strcpy(reinterpret_cast<char*>(filter + kText3DFontFaceOffset), "ＭＳ ゴシック");
    PutText(filter, 148, "ＭＳ ゴシック");
  }
};

// Built on the first call, so it works even while other globals are still being initialised. The
// image is never changed, and pointers into it stay valid until the program ends.
const Factory& TheFactory() {
  static const Factory factory;
  return factory;
}

// The blocks hold the factory values from the program's start.
struct InitialValues {
  // Runs during this file's static initialisation. Another file's static initialiser may run
  // earlier; it would read zeros, and anything it wrote to the blocks would be overwritten here.
  InitialValues() { ResetSettingsToFactory(); }
} gInitialValues;

}  // namespace

// A static inside the function, so the list exists by the time gInitialValues clears it through
// the reset.
std::vector<PenOptionSet>& PenOptionSets() {
  static std::vector<PenOptionSet> sets;
  return sets;
}

bool& RestoreCursorSettings() {
  static bool restore = true;
  return restore;
}

// Copies over the blocks in place, so the header's fields stay valid. References to single pen
// option sets do not survive the clear().
void ResetSettingsToFactory() {
  const Factory& f = TheFactory();
  std::memcpy(DrawSettings, f.draw, sizeof DrawSettings);
  std::memcpy(ProgramSettings, f.program, sizeof ProgramSettings);
  std::memcpy(PenSettings, f.pen, sizeof PenSettings);
  std::memcpy(FilterSettings, f.filter, sizeof FilterSettings);
  PenOptionSets().clear();
  RestoreCursorSettings() = true;
}

const uint8_t* FactoryDrawSettings() { return TheFactory().draw; }
const uint8_t* FactoryProgramSettings() { return TheFactory().program; }
const uint8_t* FactoryFilterSettings() { return TheFactory().filter; }

// The mask is needed because the upper bits of this byte are the grid's line, snap and display
// switches. The result is 0 to 3.
int GridUnit() { return DrawSettings[142] & 0x03; }

// Points into the live block: writing through it changes the setting, and the caller must stay
// within kPaletteNameLength bytes.
char* NewImagePaletteName() { return (char*)ProgramSettings + kNewImagePaletteNameOffset; }
char* RememberedPaletteName() { return (char*)ProgramSettings + kRememberedPaletteNameOffset; }

void RepairText3DSettings() {
  const uint8_t* factory = FactoryFilterSettings();
  struct Range {
    SettingsField<int16_t> field;
    int16_t low, high;
  };
  // Both bounds are allowed values. Each field's factory value has to lie inside its range, or the
  // repair would put back a value that fails again. Only fields of the filter block may be listed,
  // since the repair writes to FilterSettings whatever block the field names.
  const Range ranges[] = {
      {Text3DSize, 1, 100},        {Text3DBrightness, 1, 100}, {Text3DEdgeWidth, 0, 100}, {Text3DDepth, 1, 100},
      {Text3DDirection, 0, 5},     {Text3DReplace, 0, 1},      {Text3DShowBackground, 0, 1},
      {Text3DCharSetKind, 1, 2},   {Text3DShape, 0, 6},        {Text3DAlignment, 0, 9},
      {Text3DSameForAllFaces, 0, 1}, {Text3DShowFace, 0, 1},   {Text3DEdgeKind, 1, 20},   {Text3DShowSide, 0, 1},
      {Text3DShowBack, 0, 1},      {Text3DSpacing, 0, 500},    {Text3DBend, -360, 360},   {Text3DCharRotX, -180, 180},
      {Text3DCharRotY, -180, 180}, {Text3DCharRotZ, -180, 180}};
  for (const Range& r : ranges) {
    const int16_t v = r.field.Get();
    // Copies just the two bytes of this field, leaving its neighbours alone. Example: a
    // Text3DShape of 7 exceeds 6 and becomes 0 again.
    if (v < r.low || v > r.high) std::memcpy(FilterSettings + r.field.offset, factory + r.field.offset, 2);
  }
  // A colour uses the low 24 bits, so anything in the top byte marks it as damaged.
  for (SettingsField<uint32_t> colour : {Text3DFaceColor, Text3DEdgeColor, Text3DSideColor, Text3DBackColor, Text3DCommonColor})
    if (colour.Get() > 0xFFFFFFu) std::memcpy(FilterSettings + colour.offset, factory + colour.offset, 4);
  // Only bits 0 and 1 have a meaning, so 0 to 3 are accepted.
  for (SettingsField<uint32_t> material : {Text3DFaceMaterial, Text3DEdgeMaterial, Text3DSideMaterial, Text3DBackMaterial, Text3DCommonMaterial})
    if (material.Get() > 3u) std::memcpy(FilterSettings + material.offset, factory + material.offset, 4);
  char* face = Text3DFontFace();
  // The search for a closing zero stays within the 33 bytes, so an unterminated name is never read
  // past its field. Clearing the whole field first leaves no remains of the old name behind the
  // new one.
  if (!std::memchr(face, 0, kText3DFontFaceSize) || !face[0]) {
    std::memset(face, 0, kText3DFontFaceSize);
    std::strcpy(face, "ＭＳ ゴシック");
  }
}
