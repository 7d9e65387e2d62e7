// The layout of a selector (a grid of equal cells, each a button, a framed cell or an
// indicator with an optional picture), and the arithmetic of its cells and bit sets, kept
// apart from the window.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

enum : int32_t {
  kSelectorPictures = 0x001,
  kSelectorIndicator = 0x010,
  kSelectorButtons = 0x020,
  kSelectorFrames = 0x040,
  kSelectorMultiple = 0x100,
};

// The cell of a row of picture buttons in the palettes (a tool picture and its frame).
constexpr int32_t kPictureButtonWidth = 25, kPictureButtonHeight = 21;

// The record owners keep as constant tables (ten 32-bit values in the 32-bit build).
struct SelectorLayout {
  int32_t columns;
  int32_t rows;
  int32_t count;
  int32_t flags;
  const uint16_t* bitmaps;  // one bitmap resource id per item (with kSelectorPictures)
  int32_t gapX;
  int32_t gapY;
  int32_t selection;  // an index (-1 none), or with kSelectorMultiple a set of 32 bits
  int32_t cellWidth;
  int32_t cellHeight;
};
#if !defined(_WIN64)
static_assert(sizeof(SelectorLayout) == 40, "the layout record is ten 32-bit values");
#endif

// The window size a selector built by position takes.
SIZE SelectorWindowSize(const SelectorLayout& layout);

struct SelectorCells {
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t indicator = 0;
  std::vector<RECT> rects;
};
// The cells for a client of W x H, always from the configured cell size.
SelectorCells LayOutSelector(const SelectorLayout& layout, int32_t W, int32_t H);

// Bit i of a set, most significant bit of each byte first. The multiple selection holds
// 32 bits (the bytes of the selection value), the enabled set 64: items past a set are
// never touched; past the enabled set they count as enabled, past the selection set they
// cannot be selected.
bool SelectorSelectedBit(int32_t selection, int32_t index);
int32_t ToggleSelectorBit(int32_t selection, int32_t index);
bool SelectorEnabledBit(const uint8_t (&enabled)[8], int32_t index);
void PutSelectorEnabledBit(uint8_t (&enabled)[8], int32_t index, bool on);
