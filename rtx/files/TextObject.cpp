/*
 * Builds, checks, edits and reads a text object held as one packed block with no pointers inside.
 * Every table's position follows from the line and face counts in the head, so the readers compute
 * addresses from those counts and do no bounds checks. A block from outside therefore has to pass
 * TextObjectIsSound before another function here reads it. BuildTextObject lays out the same order
 * of head, lines, faces and characters that the check walks. Moving and scaling rewrite fields in
 * place and leave the block's size unchanged.
 */
#include "rtx/files/TextObject.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Sjis.h"
#include "rtx/core/base/Memory.h"

// Copied bytewise, so the block needs no particular alignment.
uint32_t TextObjectSize(const void* text) {
  if (!text) return 0;
  uint32_t size = 0;
  std::memcpy(&size, text, sizeof size);
  return size;
}

// Reads as many bytes as the size word says, so the word must already be known to match the memory
// behind it.
void* TextObjectCopy(const void* text) {
  const uint32_t size = TextObjectSize(text);
  if (size < sizeof(uint32_t)) return nullptr;
  void* copy = AllocZeroed(size);
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

namespace {

// Fields lie at odd offsets such as 11 and 15, so they are copied out instead of being read
// through an int pointer.
int32_t ReadInt32(const unsigned char* at) {
  int32_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

int16_t ReadInt16(const unsigned char* at) {
  int16_t v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

void WriteInt32(unsigned char* at, int32_t v) { std::memcpy(at, &v, sizeof v); }

// Takes a 64-bit value so that a scaled result is limited before it is narrowed.
int32_t Clamp(int64_t v, int32_t low, int32_t high) {
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(v, low), high));
}

}  // namespace

bool TextObjectIsSound(const void* text, uint32_t available) {
  constexpr uint32_t kHead = 59, kLine = 4, kFace = 32, kChar = 26;
  // The head must be wholly present before its counts can be read.
  if (!text || available < kHead) return false;
  const auto* b = static_cast<const unsigned char*>(text);
  const int32_t byteSize = ReadInt32(b + 0), kind = ReadInt32(b + 4);
  const int32_t chars = ReadInt32(b + 11), lines = ReadInt32(b + 15);
  const int32_t mode = ReadInt32(b + 31), faces = ReadInt32(b + 35);
  // Negative counts are refused before the size sum, where conversion to unsigned would turn them
  // into huge values.
  if (chars < 0 || lines < 0 || faces < 0 || kind < 0 || kind > 1 || mode < 0 || mode > 4) return false;
  // One line, one face and three characters need 59 + 4 + 32 + 78 = 173 bytes. The 64-bit sum
  // cannot overflow for 32-bit counts.
  const uint64_t need = kHead + uint64_t(kLine) * lines + uint64_t(kFace) * faces + uint64_t(kChar) * chars;
  if (byteSize < 0 || uint64_t(byteSize) != need || need > available) return false;
  const unsigned char* lineTable = b + kHead;
  const unsigned char* faceTable = lineTable + size_t(kLine) * lines;
  const unsigned char* charTable = faceTable + size_t(kFace) * faces;
  for (int32_t i = 0; i < lines; ++i) {
    const int32_t first = ReadInt16(lineTable + kLine * i), count = ReadInt16(lineTable + kLine * i + 2);
    // An empty line passes, even one that starts just past the last character.
    if (first < 0 || count < 0 || first + count > chars) return false;
  }
  // A terminator must lie within the 32 bytes, because TextObjectFaceAt hands the name out as a
  // plain C string.
  for (int32_t i = 0; i < faces; ++i)
    if (!std::memchr(faceTable + size_t(kFace) * i, 0, kFace)) return false;
  for (int32_t i = 0; i < chars; ++i) {
    const unsigned char* c = charTable + size_t(kChar) * i;
    const int32_t face = ReadInt32(c + 20);
    const uint16_t size = uint16_t(c[24] | c[25] << 8);
    // With no faces in the table this refuses every character, since no index can be below zero
    // faces.
    if (face < 0 || face >= faces || size < 8 || size > 999) return false;
  }
  return true;
}

// Collects the faces first, because their number decides the block's size, then allocates once and
// fills it front to back. Values are stored without range checks, so the caller must keep to the
// limits TextObjectIsSound tests. The caller owns the returned block.
void* BuildTextObject(const TextObjectHead& head, const TextObjectChar* chars, int32_t count,
                      const TextObjectLine* lines, int32_t lineCount) {
  if (count < 0 || lineCount < 0 || (count && !chars) || (lineCount && !lines)) return nullptr;
  std::vector<std::string> faces;
  std::vector<int32_t> faceOf(size_t(count), 0);
  for (int32_t i = 0; i < count; ++i) {
    const char* name = chars[i].face ? chars[i].face : "";
    // At most 31 bytes are kept, so the 32-byte slot always ends in a NUL. Names are compared
    // after the cut, so two long names with the same cut share one entry.
    std::string cut(name, sjis::WholeCharsLength(name, std::strlen(name), kTextObjFaceSize - 1));
    auto it = std::find(faces.begin(), faces.end(), cut);
    // For a new name the iterator is at the end, so this already gives the index it will get. It
    // must be computed before push_back, which can invalidate the iterator. Faces A, B, A give 0,
    // 1, 0.
    faceOf[size_t(i)] = int32_t(it - faces.begin());
    if (it == faces.end()) faces.push_back(cut);
  }
  const uint64_t size = kTextObjHeadSize + uint64_t(kTextObjLineSize) * lineCount +
                        uint64_t(kTextObjFaceSize) * faces.size() + uint64_t(kTextObjCharSize) * count;
  // The size is stored in a signed 32-bit field.
  if (size > 0x7FFFFFFF) return nullptr;
  // The zero fill supplies head bytes 51 to 58, which are not written below, and the padding after
  // each face name.
  auto* b = static_cast<unsigned char*>(AllocZeroed(size_t(size)));
  if (!b) return nullptr;
  WriteInt32(b + kTextObjByteSize, int32_t(size));
  WriteInt32(b + kTextObjKind, head.kind);
  b[kTextObjAntialiased] = head.antialiased ? 1 : 0;
  b[kTextObjShadowDy] = head.shadowDy;
  b[kTextObjShadowDx] = head.shadowDx;
  WriteInt32(b + kTextObjCharCount, count);
  WriteInt32(b + kTextObjLineCount, lineCount);
  WriteInt32(b + kTextObjDecorationColor, head.decorationColor);
  WriteInt32(b + kTextObjCharSpacing, head.charSpacing);
  WriteInt32(b + kTextObjLineSpacing, head.lineSpacing);
  // Bit 0x200 is not stored: 0x201 is written as 1.
  WriteInt32(b + kTextObjLayoutMode, head.layoutMode & ~0x200);
  WriteInt32(b + kTextObjFaceCount, int32_t(faces.size()));
  WriteInt32(b + kTextObjOriginX, head.originX);
  WriteInt32(b + kTextObjOriginY, head.originY);
  WriteInt32(b + kTextObjShadowOpacity, head.shadowOpacity);
  // One cursor runs on through the three tables, so the loops must stay in the order lines, faces,
  // characters.
  unsigned char* at = b + kTextObjHeadSize;
  for (int32_t i = 0; i < lineCount; ++i, at += kTextObjLineSize) {
    std::memcpy(at, &lines[i].first, 2);
    std::memcpy(at + 2, &lines[i].count, 2);
  }
  for (const std::string& name : faces) {
    std::memcpy(at, name.data(), name.size());
    at += kTextObjFaceSize;
  }
  for (int32_t i = 0; i < count; ++i, at += kTextObjCharSize) {
    const TextObjectChar& c = chars[i];
    at[kTextCharLead] = c.lead;
    at[kTextCharTrail] = c.trail;
    at[kTextCharStyle] = c.styleFlags;
    at[kTextCharFaceKind] = c.faceKind;
    WriteInt32(at + kTextCharOpacity, c.opacity);
    // Only the low 24 bits of the colour are kept.
    WriteInt32(at + kTextCharColor, c.color & 0xFFFFFF);
    WriteInt32(at + kTextCharX, c.x);
    WriteInt32(at + kTextCharY, c.y);
    WriteInt32(at + kTextCharFaceIndex, faceOf[size_t(i)]);
    std::memcpy(at + kTextCharSize, &c.size, 2);
  }
  return b;
}

void TextObjectMove(void* text, int32_t dx, int32_t dy) {
  if (!text) return;
  auto* b = static_cast<unsigned char*>(text);
  WriteInt32(b + kTextObjOriginX, ReadInt32(b + kTextObjOriginX) + dx);
  WriteInt32(b + kTextObjOriginY, ReadInt32(b + kTextObjOriginY) + dy);
}

// Here a and b are the new width and height, c and d the old ones.
void TextObjectScale(void* text, int32_t a, int32_t b, int32_t c, int32_t d) {
  if (!text || c == 0 || d == 0) return;
  auto* p = static_cast<unsigned char*>(text);
  // Multiplies in 64 bits before dividing, so ratios below 1 are not lost; the division truncates
  // toward zero.
  auto scaled = [](int32_t v, int32_t num, int32_t den) { return int64_t(num) * v / den; };
  WriteInt32(p + kTextObjOriginX, int32_t(scaled(ReadInt32(p + kTextObjOriginX), a, c)));
  WriteInt32(p + kTextObjOriginY, int32_t(scaled(ReadInt32(p + kTextObjOriginY), b, d)));
  WriteInt32(p + kTextObjCharSpacing, Clamp(scaled(ReadInt32(p + kTextObjCharSpacing), a, c), -80, 500));
  WriteInt32(p + kTextObjLineSpacing, Clamp(scaled(ReadInt32(p + kTextObjLineSpacing), b, d), -80, 255));
  // Equal integer quotients (both 0 when shrinking) take the vertical ratio.
  const bool horizontal = a / c < b / d;
  // From 100 x 100 to 250 x 290 both quotients are 2, so the vertical ratio applies and size 20
  // becomes 58. To 200 x 300, 2 is below 3 and the horizontal ratio gives 40.
  const int32_t num = horizontal ? a : b, den = horizontal ? c : d;
  const int32_t chars = ReadInt32(p + kTextObjCharCount);
  unsigned char* entry = p + kTextObjHeadSize + size_t(kTextObjLineSize) * ReadInt32(p + kTextObjLineCount) +
                         size_t(kTextObjFaceSize) * ReadInt32(p + kTextObjFaceCount);
  for (int32_t i = 0; i < chars; ++i, entry += kTextObjCharSize) {
    uint16_t size;
    std::memcpy(&size, entry + kTextCharSize, 2);
    // A size of 10 halved would be 5 and is raised to 8, so scaling back up later does not restore
    // the old size.
    size = uint16_t(Clamp(scaled(size, num, den), kTextMinSize, kTextMaxSize));
    std::memcpy(entry + kTextCharSize, &size, 2);
  }
}

int32_t TextObjectInt(const void* text, uint32_t offset) {
  return ReadInt32(static_cast<const unsigned char*>(text) + offset);
}

const unsigned char* TextObjectLineAt(const void* text, int32_t index) {
  return static_cast<const unsigned char*>(text) + kTextObjHeadSize + size_t(kTextObjLineSize) * index;
}

// The index one past the last line is the address where the face table starts.
const char* TextObjectFaceAt(const void* text, int32_t index) {
  return reinterpret_cast<const char*>(TextObjectLineAt(text, TextObjectInt(text, kTextObjLineCount))) +
         size_t(kTextObjFaceSize) * index;
}

// Uses the same step again: one past the last face is where the characters start.
const unsigned char* TextObjectCharAt(const void* text, int32_t index) {
  return reinterpret_cast<const unsigned char*>(TextObjectFaceAt(text, TextObjectInt(text, kTextObjFaceCount))) +
         size_t(kTextObjCharSize) * index;
}

int32_t TextCharInt(const unsigned char* entry, uint32_t offset) { return ReadInt32(entry + offset); }

uint16_t TextCharSizeOf(const unsigned char* entry) { return uint16_t(entry[kTextCharSize] | entry[kTextCharSize + 1] << 8); }

// Follows the line table, so a character that no line covers does not appear, and one covered
// twice appears twice.
std::string TextObjectPlainText(const void* text) {
  std::string out;
  if (!text) return out;
  const int32_t lines = TextObjectInt(text, kTextObjLineCount);
  for (int32_t l = 0; l < lines; ++l) {
    const unsigned char* line = TextObjectLineAt(text, l);
    const int32_t first = ReadInt16(line), count = ReadInt16(line + 2);
    for (int32_t i = first; i < first + count; ++i) {
      const unsigned char* c = TextObjectCharAt(text, i);
      out.push_back(char(c[kTextCharLead]));
      // A zero trail byte marks a single-byte character and is left out of the text.
      if (c[kTextCharTrail]) out.push_back(char(c[kTextCharTrail]));
    }
    if (l + 1 < lines) out += "\r\n";
  }
  return out;
}
