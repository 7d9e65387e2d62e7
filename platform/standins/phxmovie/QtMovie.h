// The first frame of a QuickTime movie whose video is uncompressed 24-bit RGB ('raw '), as a
// packed top-down device-independent bitmap; and a still bitmap file taken as a one-frame
// movie. Both read from bytes in memory and check every offset against the file's end.
#pragma once
#include <cstdint>
#include <vector>

namespace qt {

// False when the file is not such a movie or is damaged.
bool FirstRawFrame(const std::vector<uint8_t>& file, std::vector<uint8_t>& packedDib);
// A BMP file's packed bitmap (everything after its 14-byte file header), as it is.
bool BitmapAsFrame(const std::vector<uint8_t>& file, std::vector<uint8_t>& packedDib);

}  // namespace qt
