/*
 * Keeps an off-screen 32-bit picture of the composition and fills it a little at a time. Photos
 * wait in a queue by path; repeated DrawStep calls take one, draw it in 16-unit blocks through
 * DrawPhotoStep and end the pass when the queue runs out. Flag bits inside the colour of a block's
 * top left pixel tell whether the block may be drawn, so a photo takes just the blocks still free.
 * To redraw tentative photos, FreeTentativeBlocks comes before the drawing steps, and FinishPass
 * wipes what they left uncovered. Callers learn what to show through TakeChangedRows and
 * TakeRepaint.
 */
#include "mosaro/app/PictureBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/classlib/docview/CGdi.h"

namespace mosaro {

namespace {

// Rounds down for negative values too: -1 / 4 gives -1, where plain division gives 0 and would
// fold two cells together at the origin.
long FloorDivide(long v, long d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }
// Rounds towards zero, so -602 becomes -592, not -608.
long Truncate16(long v) { return v / 16 * 16; }

}  // namespace

PackedBitmapInfo PackedHeader(int width, int height) {
  PackedBitmapInfo bi = {};
  bi.header.biSize = sizeof bi.header;
  bi.header.biWidth = width;
  // A negative height makes row 0 the top row, which the row arithmetic in At relies on.
  bi.header.biHeight = -height;
  bi.header.biPlanes = 1;
  bi.header.biBitCount = 32;
  bi.header.biCompression = BI_BITFIELDS;
  // Red sits in the low byte and blue in the third, the order of a COLORREF.
  bi.masks[0] = 0x0000FF;
  bi.masks[1] = 0x00FF00;
  bi.masks[2] = 0xFF0000;
  return bi;
}

// The 16-bit set keeps its flags in bits 3 and 4 of a colour byte instead of bit 0, since a
// channel of five or six bits has no room for the lowest ones.
BlockMasks BlockMasksForDepth(int bitsPerPixel) {
  if (bitsPerPixel == 16) return BlockMasks{0x181800, 0xF0F8F8, 0xF8F8F0, 0x180000, 0xFFF8F0F0};
  return BlockMasks{0x010100, 0xFFFEFFFF, 0xFFFFFFFE, 0x010000, 0xFFFFFEFE};
}

PictureBuffer::~PictureBuffer() = default;

// Leaves a margin of 33 to 64 pixels beyond the desktop: a right edge of 1920 with left 0 gives
// 1984, a bottom of 1080 with top 0 gives 1120.
SIZE PictureBuffer::SizeForDesktop(const RECT& desktop) {
  return SIZE{desktop.right / 32 * 32 + 64 - desktop.left, desktop.bottom / 32 * 32 + 64 - desktop.top};
}

// Spreads the bitmap's surplus evenly round the client area. The corner is a multiple of 16, so a
// small scroll often yields the same area and Recentre has nothing to shift.
RECT PictureBuffer::AreaAround(const PictureView& view, SIZE bitmap) {
  const long left = view.canvas.left - view.scroll.x - (bitmap.cx - view.client.cx) / 2;
  const long top = view.canvas.top - view.scroll.y - (bitmap.cy - view.client.cy) / 2;
  const long l = Truncate16(left), t = Truncate16(top);
  return RECT{l, t, l + bitmap.cx, t + bitmap.cy};
}

bool PictureBuffer::Create(int width, int height) {
  // The old bitmap owns the memory behind bits_, so both go together. After a failure the size
  // stays 0 and At returns null everywhere.
  bitmap_.Reset();
  bits_ = nullptr;
  width_ = height_ = 0;
  if (width <= 0 || height <= 0) return false;
  PackedBitmapInfo bi = PackedHeader(width, height);
  void* bits = nullptr;
  bitmap_.Reset(CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap_ || !bits) return false;
  bits_ = static_cast<uint32_t*>(bits);
  width_ = width;
  height_ = height;
  ClearBuffer();
  return true;
}

// area_ is in buffer pixels, that is composition units divided by the zoom, hence the division
// before the subtraction.
POINT PictureBuffer::CompositionToBuffer(long x, long y) const {
  return POINT{FloorDivide(x, zoom_) - area_.left, FloorDivide(y, zoom_) - area_.top};
}

uint32_t* PictureBuffer::At(long x, long y) {
  const POINT p = CompositionToBuffer(x, y);
  if (!bits_ || p.x < 0 || p.y < 0 || p.x >= width_ || p.y >= height_) return nullptr;
  return bits_ + static_cast<size_t>(p.y) * width_ + p.x;
}

uint32_t PictureBuffer::Pixel(long x, long y) const {
  const uint32_t* at = const_cast<PictureBuffer*>(this)->At(x, y);
  return at ? *at : kWhite;
}

// Rows are half-open, top to bottom - 1, and gather into one rectangle until TakeChangedRows
// empties it.
void PictureBuffer::Changed(long top, long bottom) {
  top = std::max(0L, top);
  bottom = std::min<long>(height_, bottom);
  if (top >= bottom) return;
  RECT rows = {0, top, width_, bottom};
  if (IsRectEmpty(&changed_)) changed_ = rows;
  else UnionRect(&changed_, &changed_, &rows);
}

RECT PictureBuffer::TakeChangedRows() {
  const RECT r = changed_;
  changed_ = RECT{0, 0, 0, 0};
  return r;
}

bool PictureBuffer::TakeRepaint() {
  const bool r = repaint_;
  repaint_ = false;
  return r;
}

void PictureBuffer::ClearBuffer() {
  if (bits_) std::fill(bits_, bits_ + static_cast<size_t>(width_) * height_, kWhite);
  repaint_ = true;
}

void PictureBuffer::Recentre(CVkompWrap& engine, const RECT& area) {
  if (bits_ && (area.left != area_.left || area.top != area_.top)) {
    // Source and target overlap when the picture shifts, so the rows are copied from a snapshot.
    std::vector<uint32_t> old(bits_, bits_ + static_cast<size_t>(width_) * height_);
    std::fill(bits_, bits_ + old.size(), kWhite);
    const long dx = area.left - area_.left, dy = area.top - area_.top;
    for (long y = 0; y < height_; ++y) {
      const long from = y + dy;
      if (from < 0 || from >= height_) continue;
      // Limits x so that x + dx stays inside the old row: width 100 and dx 32 copy old columns 32
      // to 99 to 0 to 67.
      const long x0 = std::max(0L, -dx), x1 = std::min<long>(width_, width_ - dx);
      if (x0 < x1)
        std::memcpy(bits_ + static_cast<size_t>(y) * width_ + x0, old.data() + static_cast<size_t>(from) * width_ + x0 + dx,
                    static_cast<size_t>(x1 - x0) * 4);
    }
    repaint_ = true;
  }
  area_ = RECT{area.left, area.top, area.left + width_, area.top + height_};
  // Blocks that moved along keep their flags and are skipped; the queued photos fill the white
  // strips just exposed.
  QueuePhotos(engine, 1);
  drawMode_ = 2;
}

void PictureBuffer::Restart(CVkompWrap& engine) {
  ClearBuffer();
  passOpen_ = false;
  QueuePhotos(engine, 1);
  current_ = nullptr;
  drawing_ = false;
  currentPath_.clear();
  drawMode_ = 2;
}

void PictureBuffer::QueuePhoto(const std::string& path) {
  if (path.empty()) return;
  queue_.push_back(path);
  drawMode_ = 2;
}

// Leaves drawMode_ alone, so a caller must set it or DrawStep will not start. Removing the path
// before appending keeps a photo from being queued twice, and moves it to the back.
void PictureBuffer::QueuePhotos(CVkompWrap& engine, int minimumState) {
  for (int i = 0; i < engine.GetPhotoCount(); ++i) {
    CKpic* p = engine.GetPhoto(i);
    if (!p || p->path.IsEmpty() || p->layoutState < minimumState || !engine.IsAngleAcceptable(p)) continue;
    DequeuePhoto(p->path.c_str());
    queue_.push_back(p->path.c_str());
  }
}

int PictureBuffer::DequeuePhoto(const std::string& path) {
  const auto at = std::find(queue_.begin(), queue_.end(), path);
  if (at == queue_.end()) return 0;
  queue_.erase(at);
  return 1;
}

void PictureBuffer::EmptyQueue() {
  queue_.clear();
  drawMode_ = 0;
  current_ = nullptr;
  drawing_ = false;
  currentPath_.clear();
}

// Returns 1 after working on a photo and -2 when there was none to work on. The photo is looked up
// by path at each step, so one removed from the engine in between is dropped instead of being used
// through a stale pointer.
int PictureBuffer::DrawStep(CVkompWrap& engine, const std::function<int(const CString& path)>& load) {
  if (drawMode_ <= 0) return -2;
  if (currentPath_.empty()) {
    CKpic* next = nullptr;
    if (!queue_.empty()) {
      next = engine.GetPhotoByPath(queue_.front().c_str());
      queue_.pop_front();
    }
    if (!next) {
      currentPath_.clear();
      FinishPass(engine);
      repaint_ = true;
      drawMode_ = 0;
      return -2;
    }
    passOpen_ = true;
    currentPath_ = next->path.c_str();
  }
  CKpic* photo = engine.GetPhotoByPath(currentPath_.c_str());
  if (!photo) {
    currentPath_.clear();
    return -2;
  }
  const int result = DrawPhotoStep(engine, photo, load);
  // Only 1 means the photo has rows left; keeping its path makes the next call go on with it.
  if (result != 1) currentPath_.clear();
  if (result == -5) repaint_ = true;
  return 1;
}

// The first call for a photo only sets up its area and returns 1; later calls draw. 1 means more
// rows remain, 0 that nothing was drawn, -5 that the photo ended with blocks drawn or its pixels
// could not be had.
int PictureBuffer::DrawPhotoStep(CVkompWrap& engine, CKpic* photo,
                                 const std::function<int(const CString& path)>& load) {
  if (!passOpen_ || !photo) return 0;
  if (!drawing_ || photo != current_) {
    current_ = photo;
    CRect r = engine.GetPhotoRect(photo);
    if (r.IsRectEmpty()) return 0;
    // Brings the buffer's area back to composition units, in which the photo's rectangle is given.
    const RECT scaled = {area_.left * zoom_, area_.top * zoom_, area_.right * zoom_, area_.bottom * zoom_};
    RECT clipped;
    const RECT pr = {r.left, r.top, r.right, r.bottom};
    if (!IntersectRect(&clipped, &pr, &scaled)) clipped = RECT{0, 0, 0, 0};
    photoArea_ = RECT{Truncate16(clipped.left), Truncate16(clipped.top), Truncate16(clipped.right),
                      Truncate16(clipped.bottom)};
    tint_ = photo->layoutState >= 3 ? 2 : 1;
    if (IsRectEmpty(&photoArea_)) {
      drawing_ = false;
      return 0;
    }
    drawing_ = true;
    row_ = photoArea_.top;
    return 1;
  }
  const int w = photo->Width(), h = photo->Height();
  if (w <= 0) return 0;
  if (load && load(photo->path) < 0) return -5;
  if (photo->pixels.GetSize() < w * h) return -5;
  const uint32_t* pixels = photo->pixels.GetData();
  const int z = zoom_;
  const int strength = engine.GetEdgeBrightening();
  const bool toned = photo->brightnessOffset != 0;
  const BlockMasks m = masks_;
  long drawn = 0;
  const long rowsTop = row_;
  while (row_ < photoArea_.bottom) {
    const long y = row_;
    for (long x = photoArea_.left; x < photoArea_.right; x += 16) {
      uint32_t* marker = At(x, y);
      // Blocks taken by an earlier photo are skipped, so the queue's order decides who shows where
      // photos overlap.
      if (!marker || (*marker & m.free) != m.free || !engine.HitTestPhoto(photo, x, y, 16, 0)) continue;
      const CPoint p00 = engine.MapPoint(photo, x, y);
      const CPoint p10 = engine.MapPoint(photo, x + 16, y);
      const CPoint p01 = engine.MapPoint(photo, x, y + 16);
      // The edge brightening's preview grows with the cube of the corner's distance from
      // the photo's centre, measured in photo widths.
      int brighten = 0;
      if (strength > 0) {
        const double d = std::hypot(static_cast<double>(p00.x - w / 2), static_cast<double>(p00.y - h / 2));
        const double r = d / w;
        // With strength 100 and a corner half a photo width out, 100 × 0.125 × 2 brightens by 25
        // percent, turning 200 into 250; the cap is 50.
        brighten = static_cast<int>(std::clamp(strength * r * r * r * 2, 0.0, 50.0));
      }
      const long ax = p10.x - p00.x, ay = p10.y - p00.y, bx = p01.x - p00.x, by = p01.y - p00.y;
      const POINT corner = CompositionToBuffer(x, y);
      for (int j = 0; j < 16; j += z) {
        const long by0 = corner.y + j / z;
        if (by0 < 0 || by0 >= height_) continue;
        uint32_t* out = bits_ + static_cast<size_t>(by0) * width_;
        for (int i = 0; i < 16; i += z) {
          const long bx0 = corner.x + i / z;
          if (bx0 < 0 || bx0 >= width_) continue;
          // Interpolates between the three mapped corners in integers, so rotation costs no
          // mapping call per pixel. Dividing by 15 makes i = 15 reach p10 exactly.
          const long px = p00.x + (i * ax + j * bx) / 15, py = p00.y + (i * ay + j * by) / 15;
          uint32_t c = px >= 0 && py >= 0 && px < w && py < h ? pixels[static_cast<size_t>(py) * w + px] : kWhite;
          if (toned || brighten > 0) {
            uint32_t o = 0;
            for (int k = 0; k < 24; k += 8) {
              int v = (c >> k) & 0xFF;
              if (toned) v = photo->toneCurve[v];
              v = std::min(255, std::max(0, v + v * brighten / 100));
              o |= static_cast<uint32_t>(v) << k;
            }
            c = o;
          }
          if (tint_ == 1) {
            // A tentative photo shows with a blue cast.
            const uint32_t b = (c >> 16) & 0xFF;
            // Halves the blue and lifts it into 127 to 255 (0 gives 127, 100 gives 177), so it
            // cannot spill out of its byte.
            c = (c & 0x00FFFF) | ((b - b / 2 + 127) << 16);
            c = (c | m.tentative) & m.tentativeClear;
          } else {
            c &= m.fixed;
          }
          out[bx0] = c;
        }
      }
      ++drawn;
    }
    row_ += 16;
    // A block covers (16 / z)² buffer pixels, so the limit is about 5120 pixels a step at any
    // zoom. It is tested after a full band, never in the middle of one.
    if (drawn > 20L * z * z) break;
  }
  Changed(CompositionToBuffer(0, rowsTop).y, CompositionToBuffer(0, row_).y);
  if (row_ < photoArea_.bottom) return 1;
  drawing_ = false;
  return drawn > 0 ? -5 : 0;
}

template <class F>
void PictureBuffer::ForEachBlock(F f) {
  const long left = Truncate16(area_.left * zoom_ - 16), top = Truncate16(area_.top * zoom_ - 16);
  const long right = Truncate16(area_.right * zoom_ + 16), bottom = Truncate16(area_.bottom * zoom_ + 16);
  for (long y = top; y < bottom; y += 16)
    for (long x = left; x < right; x += 16)
      if (uint32_t* marker = At(x, y)) f(x, y, marker);
}

void PictureBuffer::FinishPass(CVkompWrap&) {
  if (!marked_) return;
  CWaitCursor wait;
  const int n = 16 / zoom_;
  ForEachBlock([&](long x, long y, uint32_t* marker) {
    // Free but not white means a block released by FreeTentativeBlocks that no photo has drawn
    // since.
    if ((*marker & masks_.free) != masks_.free || (*marker & kWhite) == kWhite) return;
    const POINT p = CompositionToBuffer(x, y);
    for (long j = p.y; j < std::min<long>(height_, p.y + n); ++j)
      for (long i = p.x; i < std::min<long>(width_, p.x + n); ++i) bits_[static_cast<size_t>(j) * width_ + i] = kWhite;
  });
  marked_ = false;
  repaint_ = true;
}

// Changes just the marker pixel, so the old picture stays visible until a photo covers it or
// FinishPass whitens it.
void PictureBuffer::FreeTentativeBlocks(CVkompWrap&) {
  CWaitCursor wait;
  ForEachBlock([&](long, long, uint32_t* marker) {
    if ((*marker & masks_.tentative) == masks_.tentative) *marker = (*marker | masks_.free) & masks_.clear;
  });
  marked_ = true;
}

}  // namespace mosaro
