// The stand-in's bitmap record. Callers rely only on width (byte 16), height (byte 20)
// and depth (byte 32); the rest is the stand-in's own: rows top first, 24-bit rows blue,
// green, red; 8-bit rows are indexes into `palette` (a grey ramp when made).
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

struct StandinBitmap {
  char magic[8];  // "SBITMAP"
  int32_t stride;
  int32_t reserved12;
  int32_t width;
  int32_t height;
  int32_t reserved24;
  int32_t reserved28;
  int32_t depth;  // 8 or 24
  int32_t reserved36;
  uint8_t* pixels;
  RGBQUAD palette[256];
};
static_assert(offsetof(StandinBitmap, width) == 16 && offsetof(StandinBitmap, height) == 20 &&
                  offsetof(StandinBitmap, depth) == 32,
              "the fields callers read");
