// The descriptions filter plug-ins carry in their resources: "PiPL" property lists, or in
// the older form a "PiMI" resource with an "_8BFM" resource of the same name. Every count,
// length and string is bounded by the resource's own size: a resource that does not fit is
// rejected like one that names no filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct PluginDescription {
  std::string category;
  std::string name;
  std::string entry;    // the entry point's name
  int32_t modes = 0;    // 2 grey, 8 RGB (other bits of the old form are kept and ignored)
  bool maskAware = false;
};

// false when the resource is not a filter's, lacks a name or a supported mode, or does not
// fit in its size.
bool ParsePiPL(const uint8_t* data, size_t size, PluginDescription* out);
// resourceName: the resource's numeric id (nameIsNumber) or text, for the entry's name.
bool ParsePiMI(const uint8_t* pimi, size_t pimiSize, const uint8_t* name8bfm, size_t name8bfmSize,
               const char* resourceName, bool nameIsNumber, int numericName, PluginDescription* out);

// Four-character codes as the resources store them: the code read as a big-endian number,
// stored little-endian.
constexpr uint32_t FourCC(const char (&code)[5]) {
  return (uint32_t)(uint8_t)code[0] << 24 | (uint32_t)(uint8_t)code[1] << 16 | (uint32_t)(uint8_t)code[2] << 8 |
         (uint32_t)(uint8_t)code[3];
}
