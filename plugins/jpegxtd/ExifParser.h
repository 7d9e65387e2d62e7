// The Exif segment of a camera photo, turned into what the album program asks of it: the
// shooting date and time, the orientation, the resolution and the text of Exif items
// (items separated by CR, each a name, a TAB and a value, in the album's order of items).
//
// The parser reads a TIFF structure of untrusted bytes: every count, offset and size is
// checked against the segment before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ExifSummary {
  uint32_t date = 0;  // year << 16 | month << 8 | day
  uint32_t time = 0;  // hour << 24 | minute << 16 | second << 8
  int orientation = 0;  // 1..8, 0 when not given
  double xResolution = 0;  // dots per inch, 0 when not given
  double yResolution = 0;
  std::string text;
};

// false when the bytes hold no readable TIFF structure; what could be read stays in out.
bool ParseExif(const uint8_t* data, size_t size, ExifSummary& out);

// The value text of an orientation: "右90度回転", "180度回転", "左90度回転" for the turns.
const char* OrientationText(int orientation);
