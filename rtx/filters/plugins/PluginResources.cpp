/*
 * Turns the raw bytes of a plug-in's resources into a PluginDescription, from either the property
 * list or the older pair of resources. Both parsers reset the result first and fill it as they
 * read, so after a false return it may be partly filled and must not be used. The small readers
 * below take a pointer and the bytes left, and the parsers check the room before each fixed-size
 * read.
 */
#include "rtx/filters/plugins/PluginResources.h"

#include <cstdio>
#include <cstring>

namespace {

uint32_t Read32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t Read16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

// A length-prefixed text inside [data, data + size); false when it runs past the end.
bool PascalString(const uint8_t* data, size_t size, std::string* out) {
  // The length byte itself counts, hence the + 1: a length of 3 needs 4 bytes. The size test comes
  // first so that an empty value is not read.
  if (size < 1 || (size_t)data[0] + 1 > size) return false;
  out->assign(reinterpret_cast<const char*>(data + 1), data[0]);
  return true;
}

// A zero-terminated text inside [data, data + size); false without its terminator.
bool CString(const uint8_t* data, size_t size, std::string* out) {
  const void* end = size ? std::memchr(data, 0, size) : nullptr;
  if (!end) return false;
  out->assign(reinterpret_cast<const char*>(data), (size_t)(static_cast<const uint8_t*>(end) - data));
  return true;
}

constexpr size_t kPropertyHead = 16;

}  // namespace

// Walks the properties once from offset 10. Unknown keys are skipped by their length, and a
// repeated key overwrites the earlier value.
bool ParsePiPL(const uint8_t* data, size_t size, PluginDescription* out) {
  *out = PluginDescription{};
  if (!data || size < 10) return false;
  const uint32_t count = Read32(data + 6);
  // Each property takes at least its head: a count the resource cannot hold is false.
  if (count > (size - 10) / kPropertyHead) return false;
  bool filterKind = false;
  size_t at = 10;
  for (uint32_t i = 0; i < count; ++i) {
    if (size - at < kPropertyHead) return false;
    const uint32_t key = Read32(data + at + 4);
    const uint32_t length = Read32(data + at + 12);
    const uint8_t* value = data + at + kPropertyHead;
    // Subtracting from the size, instead of adding to the offset, keeps a huge length from
    // wrapping past the test.
    if (length > size - at - kPropertyHead) return false;
    switch (key) {
      case FourCC("kind"):
        if (length < 4 || Read32(value) != FourCC("8BFM")) return false;
        filterKind = true;
        break;
      case FourCC("mode"):
        if (length < 1) return false;
        // Maps the resource's bits to the host's: 0x50 has both and gives 2 | 8 = 10.
        out->modes = ((value[0] & 0x40) ? 2 : 0) | ((value[0] & 0x10) ? 8 : 0);
        break;
      case FourCC("catg"):
        if (!PascalString(value, length, &out->category)) return false;
        break;
      case FourCC("name"):
        if (!PascalString(value, length, &out->name)) return false;
        break;
      case FourCC("fici"):
        out->maskAware = length > 10 && (value[10] & 0x08) != 0;
        break;
      case FourCC("wx86"):
        if (!CString(value, length, &out->entry)) return false;
        break;
      default:
        break;
    }
    // No rounding is done here, so a stored length must already include the padding.
    at += kPropertyHead + length;
  }
  return filterKind && !out->name.empty() && out->modes != 0 && !out->entry.empty();
}

bool ParsePiMI(const uint8_t* pimi, size_t pimiSize, const uint8_t* name8bfm, size_t name8bfmSize,
               const char* resourceName, bool nameIsNumber, int numericName, PluginDescription* out) {
  *out = PluginDescription{};
  if (!pimi || !name8bfm || pimiSize < 2 || name8bfmSize < 2) return false;
  if (!CString(pimi + 2, pimiSize - 2, &out->category)) return false;
  // Skips two bytes, the category and its zero: "Cat" gives 6, so the modes are at 16 and 18 bytes
  // are needed.
  const size_t info = 2 + out->category.size() + 1;
  if (pimiSize < info + 12) return false;
  out->modes = Read16(pimi + info + 10);
  if (!CString(name8bfm + 2, name8bfmSize - 2, &out->name)) return false;
  char entry[300];
  if (nameIsNumber) std::snprintf(entry, sizeof entry, "ENTRYPOINT%d", numericName);
  else std::snprintf(entry, sizeof entry, "ENTRYPOINT%s", resourceName ? resourceName : "");
  out->entry = entry;
  return !out->name.empty() && out->modes != 0;
}
