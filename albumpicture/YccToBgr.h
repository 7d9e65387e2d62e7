// The album decoder's YCbCr-to-colour rule on whole rows: 10-bit fixed point
// (red = Y + 1436/1024 (Cr - 128), green = Y - 352/1024 (Cb - 128) - 731/1024 (Cr - 128),
// blue = Y + 1815/1024 (Cb - 128), each rounded by adding one half, then cut to 0..255).
// Input is one row of each plane (Y, Cb and Cr, as the JPEG library's upsampling leaves
// them); output rows are blue, green, red.
//
// YccRowToBgr takes the vector path where the processor has one and gives the same bytes
// as YccRowToBgrPlain, the one-pixel-at-a-time form, everywhere.
#pragma once

#include <cstdint>

void YccRowToBgr(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                 uint32_t width);
void YccRowToBgrPlain(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                      uint32_t width);
// The vector path YccRowToBgr takes on this processor ("AVX2", "SSSE3"), null for none.
const char* YccRowVectorPath();
