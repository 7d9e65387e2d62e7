/*
 * Measures, copies and checks a text laid out as one block: a 59-byte head, then the line, face
 * and character tables back to back. The head's size word drives the copy, while the check
 * recomputes that size from the head's counts before it touches a table.
 */
#include "rtx/text/TextObject.h"

#include <cstring>

#include "rtx/core/base/Memory.h"

uint32_t TextObjectSize(const void* text) {
  if (!text) return 0;
  uint32_t size = 0;
  std::memcpy(&size, text, sizeof size);
  return size;
}

// Reads as many bytes as the size word claims, so the source must really be that long.
void* TextObjectCopy(const void* text) {
  const uint32_t size = TextObjectSize(text);
  if (size < sizeof(uint32_t)) return nullptr;
  void* copy = AllocZeroed(size);
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

namespace {

// Fields lie at odd offsets such as 11 and 15, so they are copied out instead of read through a
// misaligned pointer.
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

}  // namespace

bool TextObjectIsSound(const void* text, uint32_t available) {
  constexpr uint32_t kHead = 59, kLine = 4, kFace = 32, kChar = 26;
  if (!text || available < kHead) return false;
  const auto* b = static_cast<const unsigned char*>(text);
  const int32_t byteSize = ReadInt32(b + 0), kind = ReadInt32(b + 4);
  const int32_t chars = ReadInt32(b + 11), lines = ReadInt32(b + 15);
  const int32_t mode = ReadInt32(b + 31), faces = ReadInt32(b + 35);
  if (chars < 0 || lines < 0 || faces < 0 || kind < 0 || kind > 1 || mode < 0 || mode > 4) return false;
  // Summed in 64 bits because large counts would wrap in 32. One line, one face and five
  // characters need 59 + 4 + 32 + 130 = 225 bytes.
  const uint64_t need = kHead + uint64_t(kLine) * lines + uint64_t(kFace) * faces + uint64_t(kChar) * chars;
  if (byteSize < 0 || uint64_t(byteSize) != need || need > available) return false;
  const unsigned char* lineTable = b + kHead;
  const unsigned char* faceTable = lineTable + size_t(kLine) * lines;
  const unsigned char* charTable = faceTable + size_t(kFace) * faces;
  for (int32_t i = 0; i < lines; ++i) {
    const int32_t first = ReadInt16(lineTable + kLine * i), count = ReadInt16(lineTable + kLine * i + 2);
    if (first < 0 || count < 0 || first + count > chars) return false;
  }
  for (int32_t i = 0; i < faces; ++i)
    if (!std::memchr(faceTable + size_t(kFace) * i, 0, kFace)) return false;
  for (int32_t i = 0; i < chars; ++i) {
    const unsigned char* c = charTable + size_t(kChar) * i;
    const int32_t face = ReadInt32(c + 20);
    const uint16_t size = uint16_t(c[24] | c[25] << 8);
    if (face < 0 || face >= faces || size < 8 || size > 999) return false;
  }
  return true;
}
