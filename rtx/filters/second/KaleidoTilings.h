// The kaleidoscope's nine tilings. Each kind is a region object over a 24-bit picture: it
// holds the corners the user marked (the caller's array, read and written in place), keeps
// them in the shape the kind needs while they are dragged, tells where the tile's origin
// lies and how large the tile is, and renders the tile by cutting, mirroring, turning and
// cross-fading parts of the region. The names follow the plane symmetry groups: p1, pm,
// pmm, pgg, pg, p2, pmg, p3m1, p6.
#pragma once

#include <cstdint>

#include "rtx/raster/PixelEngines.h"
#include "rtxcom3/rtxcom3.h"

class Kaleido;

struct KSPoint {
  int32_t x, y;
};

// One kind's row of the table: vertices (the last repeats the first), flags (bit 0 handle A,
// bit 1 handle B, bit 4 overlap allowed), list bitmap, the handles' vertices and cursor kinds
// (A: 1 size west-east, 2 size north-west-south-east; B: 0 size all, 3 size north-south).
struct KSKindInfo {
  int16_t vertices;
  int16_t flags;
  int32_t bitmap;
  int16_t vertexA, vertexB;
  int32_t cursorA, cursorB;
};
constexpr int32_t kKaleidoKinds = 9;
const KSKindInfo& KaleidoKindInfo(int32_t kind);

// Blend(p, s, w) of one channel: p at 0, s at 255, between them (p (255 - w) + s w) / 255.
inline uint8_t KaleidoBlend(int32_t p, int32_t s, int32_t w) {
  if (w == 0) return (uint8_t)p;
  if (w == 255) return (uint8_t)s;
  return (uint8_t)((p * (255 - w) + s * w) / 255);
}

class KSPolygon {
 public:
  KSPolygon(const Kaleido* worker, int32_t kind, const Colorpctldef* picture, KSPoint* points);
  virtual ~KSPolygon() = default;
  KSPolygon(const KSPolygon&) = delete;
  KSPolygon& operator=(const KSPolygon&) = delete;

  // The drags and the move compute from the points before into out; a result with a point
  // outside the picture puts the points before back.
  virtual void DragHandleA(int32_t dx, int32_t dy, const KSPoint* before, KSPoint* out);
  virtual void DragHandleB(int32_t dx, int32_t dy, const KSPoint* before, KSPoint* out);
  virtual void MoveBy(int32_t dx, int32_t dy, const KSPoint* before, KSPoint* out);
  virtual void SetDefault() = 0;
  virtual void Normalize() = 0;
  virtual void GetOrigin(int32_t* x, int32_t* y) const = 0;
  virtual void GetTileSize(int32_t* width, int32_t* height, int32_t overlap) const = 0;
  // part of total is this render's share of the progress; false when stopped or short of
  // memory (the tile is then incomplete). Ends with the flips.
  virtual bool RenderTile(FilterProgress progress, int32_t part, int32_t total, Colorpctldef* tile) = 0;

  int32_t Kind() const { return kind_; }
  int32_t VertexCount() const { return vertices_; }
  const KSPoint* Points() const { return points_; }
  // Every point inside the picture; count -1 takes the object's own points.
  bool AllInside(int32_t count = -1, const KSPoint* points = nullptr) const;
  bool Contains(KSPoint point) const;
  void ApplyFlips(Colorpctldef* tile) const;
  void ReduceTile(Colorpctldef* tile) const;

 protected:
  void Settle(const KSPoint* before, KSPoint* out) const;
  const uint8_t* Pixel(int32_t x, int32_t y) const;
  static uint8_t* TilePixel(Colorpctldef* tile, int32_t x, int32_t y);
  bool Report(FilterProgress progress, int32_t done, int32_t total) const;

  const Kaleido* worker_;
  int32_t kind_;
  const Colorpctldef* picture_;
  int32_t width_, height_;
  int32_t vertices_;
  KSPoint* points_;
  int32_t margin_ = 0;
};

// The region object of a kind (0 p1 ... 8 p6), or null outside 0..8.
KSPolygon* CreateKaleidoRegion(int32_t kind, const Kaleido* worker, const Colorpctldef* picture, KSPoint* points);
