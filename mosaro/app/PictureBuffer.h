// The off-screen picture of the compose and output stages and its drawing at idle. The
// photos are warped into it one after another, block by block: each 16 × 16 block of the
// composition is mapped at three corners into the photo and filled by interpolating between
// them, a tentatively placed photo tinted blue, with the preview of the edge brightening. The
// first pixel of each block carries in the low bits of its colour whether the block has been
// drawn in this pass, so overlapping photos paint each block once, in the engine's order,
// and a scroll draws only the strip that came into view.
#pragma once
#include <windows.h>

#include <deque>
#include <functional>
#include <string>

#include "mosaro/app/MosaroRules.h"
#include "mosaro/engine/Vkomp.h"
#include "platform/Scoped.h"

namespace mosaro {

// The block markers for a screen depth (colour references, red in the lowest byte).
struct BlockMasks {
  uint32_t free;            // all set: the block must be drawn (white counts as free)
  uint32_t fixed;           // ANDed into a fixed photo's colours
  uint32_t clear;           // with an OR of free, marks a block free again
  uint32_t tentative;       // ORed into a tentative photo's colours; all set: it shows one
  uint32_t tentativeClear;  // ANDed into a tentative photo's colours
};
BlockMasks BlockMasksForDepth(int bitsPerPixel);

// The header of a top-down 32-bit picture of colour references (red in the lowest byte), as
// the engine keeps its pixels, for CreateDIBSection and StretchDIBits without conversion.
struct PackedBitmapInfo {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};
PackedBitmapInfo PackedHeader(int width, int height);

class PictureBuffer {
 public:
  static constexpr uint32_t kWhite = 0x00FFFFFF;
  PictureBuffer() = default;
  ~PictureBuffer();
  PictureBuffer(const PictureBuffer&) = delete;
  PictureBuffer& operator=(const PictureBuffer&) = delete;

  // Makes the off-screen bitmap (white); false when it cannot be made.
  bool Create(int width, int height);
  // The size the picture window takes for a desktop: its right and bottom edges cut down
  // to a multiple of 32, 64 added, less its left and top.
  static SIZE SizeForDesktop(const RECT& desktop);
  void SetMasks(const BlockMasks& masks) { masks_ = masks; }
  HBITMAP Bitmap() const { return bitmap_.Get(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const uint32_t* Bits() const { return bits_; }

  // The zoomed points a bitmap of this size holds around what the view shows: the visible
  // rectangle enlarged by half the bitmap's excess over the window, its corner cut to 16.
  static RECT AreaAround(const PictureView& view, SIZE bitmap);
  // The zoom factor and the zoomed points the bitmap holds (its left and top multiples of
  // 16). A new area keeps what both show, moved along, the rest white; then every photo is
  // queued again (only free blocks are drawn).
  int Zoom() const { return zoom_; }
  const RECT& Area() const { return area_; }
  void SetZoom(int zoom) { zoom_ = zoom; }
  void SetArea(const RECT& area) { area_ = area; }
  void Recentre(CVkompWrap& engine, const RECT& area);
  // The composition point's pixel in the bitmap (x / z rounded down, less the area's corner).
  POINT CompositionToBuffer(long x, long y) const;
  uint32_t Pixel(long x, long y) const;  // by composition point; white outside

  void ClearBuffer();
  // Draws everything again: white, and every photo of state 1 and above queued.
  void Restart(CVkompWrap& engine);
  void QueuePhoto(const std::string& path);
  void QueuePhotos(CVkompWrap& engine, int minimumState);
  int DequeuePhoto(const std::string& path);
  void EmptyQueue();
  bool Drawing() const { return drawMode_ > 0; }
  // One idle step: 1 when work was done, -2 when there was nothing to do. The photos'
  // pixels are made sure of through load (the engine callback's photo loading).
  int DrawStep(CVkompWrap& engine, const std::function<int(const CString& path)>& load);
  int DrawPhotoStep(CVkompWrap& engine, CKpic* photo, const std::function<int(const CString& path)>& load);
  // Blocks still free after a pass that had tentative blocks freed are painted white.
  void FinishPass(CVkompWrap& engine);
  // Blocks showing a tentative photo become free, for the next pass to paint them again.
  void FreeTentativeBlocks(CVkompWrap& engine);

  // The bitmap rows changed since the last call (empty when none), and whether the whole
  // picture should be shown again.
  RECT TakeChangedRows();
  bool TakeRepaint();

 private:
  ScopedGdiObject<HBITMAP> bitmap_;
  uint32_t* bits_ = nullptr;
  int width_ = 0, height_ = 0;
  int zoom_ = 1;
  RECT area_ = {0, 0, 0, 0};
  BlockMasks masks_ = BlockMasksForDepth(32);
  std::deque<std::string> queue_;
  int drawMode_ = 0;
  bool passOpen_ = false;
  bool drawing_ = false;
  bool marked_ = false;
  long row_ = 0;
  RECT photoArea_ = {0, 0, 0, 0};
  CKpic* current_ = nullptr;
  int tint_ = 0;
  std::string currentPath_;
  RECT changed_ = {0, 0, 0, 0};
  bool repaint_ = false;
  uint32_t* At(long x, long y);  // by composition point; null outside the bitmap
  void Changed(long top, long bottom);
  template <class F>
  void ForEachBlock(F f);
};

}  // namespace mosaro
