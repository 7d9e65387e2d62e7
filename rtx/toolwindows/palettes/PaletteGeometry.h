// The arithmetic of the floating palettes, apart from their windows so that tables of
// cases can check it: the default arrangement, snapping a dragged palette to its
// neighbours and the frame's client area, which tool buttons a picture allows, the rows
// of the information window and the status-bar key hints.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "rtx/tools/EdBase.h"

// ---- default arrangement ----

constexpr int kToolWindowSlots = 11;

struct ArrangeInput {
  RECT area;            // the MDI client in screen pixels (or the work area less the bars)
  int menuMode;         // 0 simple paint, 1 simple retouch, 2 full menu
  bool threeD;          // the 3-D user interface
  bool layerPaletteOpen;
  bool withFrame;       // the area is the frame's client: the information window sits on its bottom
  int infoHeight;       // the open information window's height, -1 when it is closed
  int captionHeight;    // of a tool window
  int borderHeight;
};
// Fills the 11 {x, y} positions of the tool-window slots.
void ArrangeToolWindowTable(const ArrangeInput& in, int16_t table[kToolWindowSlots][2]);
// The area used without a frame: the work area less caption, menu and tool bar.
RECT AreaWithoutFrame(const RECT& workArea, int captionHeight, int menuHeight, bool threeD,
                      bool smallToolButtons);

// ---- snapping ----

// Snaps a dragged window (its system rectangle, right and bottom exclusive) to the corners
// of the other tool windows and to the frame's client rectangle (null: none). Closer than
// 18 pixels (squared distance below 324) a corner meets the nearest corner; otherwise an
// edge near the client area's edge moves one pixel inside it. True when r changed.
bool SnapToNeighbours(RECT& r, const RECT* others, int otherCount, const RECT* frameClient);

// ---- tool palette ----

// Whether a palette entry of the flags (the high bits of its command word) may be chosen
// on a picture of these bits and flags (no picture: always).
bool PaletteItemEnabled(uint32_t entryFlags, bool havePicture, uint32_t pictureBits,
                        uint32_t pictureFlags);

// ---- information window ----

// The rows of a mode word (kInfo... of the tools' measurement block).
int InfoRowCount(uint32_t mode);
// The y of the text line of row i (0 first): 4, 27, then 22 pixels each.
int InfoRowTextY(int row);
int InfoWindowHeight(int rows, int borderHeight, int captionHeight);
// The new top of a window whose height changes: kept when its top lies in the upper half of
// the screen, else moved so that the bottom edge stays.
int InfoWindowTop(int oldTop, int oldHeight, int newHeight, int screenHeight);

// ---- key hints ----

// How many bytes of the Shift-JIS text fit in maxBytes without splitting a double-byte
// character (the text's length when it fits whole).
size_t WholeCharacterBytes(const char* text, size_t maxBytes);

constexpr int kKeyHintPartBytes = 40;
// prefix followed by hint into out (kKeyHintPartBytes), the hint cut before a character
// that would not fit whole (a double-byte character is never split).
void BuildKeyHintPart(char* out, const char* prefix, const char* hint);
