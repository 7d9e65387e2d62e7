// The check of a Cinepak frame before the platform's Cinepak decompressor sees it. That
// decompressor reads the frame without looking at its length, fills its 260-entry codebooks
// as far as a chunk says and draws as many rows of blocks as the strips add up to; a damaged
// frame makes it read and write past its blocks. The check follows the frame the way the
// decompressor does and accepts only a frame whose every read, codebook entry and block lies
// inside the frame data, the codebooks and the picture.
#pragma once

#include <cstddef>
#include <cstdint>

namespace riff {

// Whether the decompressor can be given `bytes` of frame data for a bottom-up picture of
// width × height pixels.
bool CinepakFrameIsSound(const uint8_t* data, size_t bytes, uint32_t width, uint32_t height);

}  // namespace riff
