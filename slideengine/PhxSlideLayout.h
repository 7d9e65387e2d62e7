// Where a slide's parts go on the screen: the frame's outer edge, the picture and the
// caption band. Pure arithmetic (no GDI), shared by the slide preparation, the frame and the
// settings page's preview. Rectangles are screen pixels, right and bottom exclusive.
#pragma once
#include <windows.h>

#include <cstdint>

struct PhxSlideLayout {
  int32_t cx = 0, cy = 0;  // edge units along the top and bottom, along the sides
  RECT outer{};            // the frame's outer edge; the picture rectangle without a frame
  RECT picture{};
  RECT caption{};          // empty without a caption
};

// A frame as the layout sees it: square pieces of p pixels, n pieces to an edge unit.
struct SlideFrameMetrics {
  int32_t p = 0;
  int32_t n = 0;
  int32_t Unit() const { return n * p; }
};

// Fits the frame into the outer rectangle when the picture rectangle is all zero (mode A),
// else puts it around the picture rectangle (mode B).
void LayoutSlide(const SlideFrameMetrics& frame, PhxSlideLayout& layout);

// The caption's band below the picture: min(th + th/3, 50), and the gap th/3 above the text.
struct SlideCaptionMetrics {
  int32_t textHeight = 0;  // 0: no caption
  int32_t Band() const;
  int32_t Gap() const { return textHeight / 3; }
};

struct SlideLayoutInput {
  int32_t screenWidth = 0, screenHeight = 0;
  SlideCaptionMetrics caption;
  bool fixedSize = false;
  int32_t fixedWidth = 0, fixedHeight = 0;
  const SlideFrameMetrics* frame = nullptr;
  // The player's rule: a picture smaller than its place is enlarged to fit it (the album
  // program never enlarges).
  bool enlarge = false;
};

// The layout of an image of width x height, and the size the image is to be reduced to
// (equal to its own size when it is not reduced: images are never enlarged).
PhxSlideLayout ComputeSlideLayout(const SlideLayoutInput& in, int32_t width, int32_t height, SIZE& target);

// The image fitted into pw x ph keeping its proportions, each side at least 1.
SIZE FitSlideImage(int32_t pw, int32_t ph, int32_t width, int32_t height);

// Left and top rounded down, right and bottom up, to multiples of 8.
RECT WidenToGrid(RECT r);
// A w x h rectangle centred in r (offsets halved with truncation).
RECT CentreIn(const RECT& r, int32_t w, int32_t h);
