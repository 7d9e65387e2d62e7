// The text object of a text layer: one packed little-endian block that holds everything
// needed to set the same text again (characters with their attributes, face names, lines,
// spacing, layout mode, shadow and anchor). Its first 32-bit field is its own size in bytes;
// the layer code moves, scales, copies and stores it with the layer.
//
// Layout: a 59-byte head, then 4 bytes a line ({int16 first character, int16 count}), then
// 32 bytes a face (a NUL-terminated name), then 26 bytes a character.
#pragma once

#include <cstdint>
#include <string>

// Byte offsets of the head's fields (several lie at odd offsets).
enum : uint32_t {
  kTextObjByteSize = 0,
  kTextObjKind = 4,           // 0 line text, 1 box text
  kTextObjAntialiased = 8,
  kTextObjShadowDy = 9,       // low 7 bits distance, bit 7 above
  kTextObjShadowDx = 10,      // low 7 bits distance, bit 7 left
  kTextObjCharCount = 11,
  kTextObjLineCount = 15,
  kTextObjDecorationColor = 19,
  kTextObjCharSpacing = 23,
  kTextObjLineSpacing = 27,
  kTextObjLayoutMode = 31,
  kTextObjFaceCount = 35,
  kTextObjOriginX = 39,
  kTextObjOriginY = 43,
  kTextObjShadowOpacity = 47,
  kTextObjHeadSize = 59,
  kTextObjLineSize = 4,
  kTextObjFaceSize = 32,
  kTextObjCharSize = 26,
};

// Offsets inside one 26-byte character entry.
enum : uint32_t {
  kTextCharLead = 0,
  kTextCharTrail = 1,
  kTextCharStyle = 2,
  kTextCharFaceKind = 3,      // 1 Japanese, 2 Western TrueType, 4 symbol, 0 other
  kTextCharOpacity = 4,
  kTextCharColor = 8,
  kTextCharX = 12,
  kTextCharY = 16,
  kTextCharFaceIndex = 20,
  kTextCharSize = 24,         // uint16, 8..999
};

// A character's face kind.
enum : uint8_t {
  kTextFaceKindOther = 0,
  kTextFaceKindJapanese = 1,
  kTextFaceKindWestern = 2,  // a Western TrueType face
  kTextFaceKindSymbol = 4,
};

// The style bits of a character and of the text settings.
enum : uint8_t {
  kTextBold = 1,
  kTextItalic = 2,
  kTextOutline = 4,
  kTextShadow = 8,
  kTextBorder = 0x10,
};

// The layout modes; 3 and 4 are vertical writing.
enum : int32_t {
  kTextLeftAligned = 0,
  kTextCentred = 1,
  kTextRightAligned = 2,
  kTextBottomAligned = 3,
  kTextTopAligned = 4,
};

// The smallest and largest character size a text can hold.
constexpr int32_t kTextMinSize = 8;
constexpr int32_t kTextMaxSize = 999;

// What the head of a new object says beside its tables.
struct TextObjectHead {
  int32_t kind = 1;
  uint8_t antialiased = 0;
  uint8_t shadowDy = 0;
  uint8_t shadowDx = 0;
  int32_t decorationColor = 0;
  int32_t charSpacing = 0;
  int32_t lineSpacing = 0;
  int32_t layoutMode = 0;
  int32_t originX = 0;
  int32_t originY = 0;
  int32_t shadowOpacity = 0;
};

// One character of a new object; characters with the same face name share one face entry.
struct TextObjectChar {
  uint8_t lead = 0;
  uint8_t trail = 0;
  uint8_t styleFlags = 0;
  uint8_t faceKind = 0;
  int32_t opacity = 100;
  int32_t color = 0;
  int32_t x = 0;
  int32_t y = 0;
  const char* face = "";
  uint16_t size = 0;
};

struct TextObjectLine {
  int16_t first;
  int16_t count;
};

// The size word of the object; 0 for none.
uint32_t TextObjectSize(const void* text);
// Whether an object that came from outside (a file, an undo record) can be read safely
// within `available` bytes: its size word equals the size its counts give and fits, no
// count is negative, every line lies inside the character table, every face index is below
// the face count, every face name ends within its 32 bytes, and kind, layout mode and
// character sizes (8..999) are in range. An object that fails is dropped, never read.
bool TextObjectIsSound(const void* text, uint32_t available);
// A new block (from AllocZeroed, freed with FreeBlock) holding a copy of the object; null
// for none, for a size word below 4 or when memory is short.
void* TextObjectCopy(const void* text);

// A new zero-filled object from the head, `count` characters and `lineCount` lines (faces
// collected in first-use order, names cut to 31 bytes on a character boundary); null when
// memory is short or a count is negative.
void* BuildTextObject(const TextObjectHead& head, const TextObjectChar* chars, int32_t count,
                      const TextObjectLine* lines, int32_t lineCount);

// The layer moved by (dx, dy): the anchor follows. Null is ignored.
void TextObjectMove(void* text, int32_t dx, int32_t dy);
// The document resized from c x d to a x b: the anchor and spacings scale (spacings kept in
// -80..500 and -80..255), each character's size by the smaller integer ratio (the vertical
// one when they are equal), kept in 8..999. Character offsets are laid out again by the tool
// that edits the text. Null, or a zero old size, is ignored.
void TextObjectScale(void* text, int32_t a, int32_t b, int32_t c, int32_t d);

// Reading a sound object (TextObjectIsSound).
int32_t TextObjectInt(const void* text, uint32_t offset);
const unsigned char* TextObjectLineAt(const void* text, int32_t index);
const char* TextObjectFaceAt(const void* text, int32_t index);
const unsigned char* TextObjectCharAt(const void* text, int32_t index);
int32_t TextCharInt(const unsigned char* entry, uint32_t offset);
uint16_t TextCharSizeOf(const unsigned char* entry);
// The characters' bytes line by line, "\r\n" between lines.
std::string TextObjectPlainText(const void* text);
