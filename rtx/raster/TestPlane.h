// A plane of test pixels: width x height at bits a pixel, rows padded to four bytes, all 0.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "rtx/core/base/PlaneRows.h"
#include "rtx/raster/FillEngine.h"
#include "rtxcom3/rtxcom3.h"

namespace raster_test {

// The picture's line gradation (the colour of strokes) made black to white.
inline void SetBlackToWhiteLineGradation(vdatadef* p) {
  GradationDef g = {};
  g.stopWord = 2;
  g.colours[1] = 0xFFFFFF;
  g.positions[1] = 100;
  std::memcpy(p->gradations[0], &g, sizeof g);
}

struct Plane {
  Colorpctldef d{};
  std::vector<uint8_t> bytes;
  Plane(int w, int h, int bits) {
    d.bits = uint16_t(bits);
    d.width = uint32_t(w);
    d.height = uint32_t(h);
    d.rowBytes = int32_t(PlaneRowBytes(w, bits));
    bytes.assign(size_t(d.rowBytes) * h, 0);
    d.pixels = bytes.data();
    d.planeSize = uint32_t(bytes.size());
  }
  uint8_t* Row(int y) { return bytes.data() + size_t(y) * d.rowBytes; }
};

}  // namespace raster_test
