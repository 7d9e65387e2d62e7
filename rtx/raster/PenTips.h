// The pen's current tip image: a round or square shape of a size, 8 bits a pixel (coverage
// 0-255, marked grey) for a soft tip on a 24-bit or grey picture, else 1 bit a pixel. The
// image is the one gPenTipPicture names (the pointer ghost shows it); the pen engine builds
// its working tips from it.
#pragma once

#include <cstdint>

#include "rtxcom3/rtxcom3.h"

// Sources of the tip (the pen block's tip source bits).
enum : uint8_t {
  kTipFromLibrary = 0x01,
  kTipRound = 0x02,
  kTipSquare = 0x04,
};

// Makes a new current tip image of w x h from the tip source and frees the old one; false
// with everything unchanged when nothing could be made (no memory, a library tip without a
// library image). Sizes are held to 1-255.
bool MakePenTip(bool smooth, int32_t width, int32_t height);
// A new tip picture of w x h from a tip source, built as MakePenTip builds the current tip
// (8-bit for a soft tip, sizes held to 1-255); null without memory or, for the library
// source, without a library image. Freed with FreeTipPicture.
Colorpctldef* BuildTipPicture(uint8_t source, bool smooth, int32_t width, int32_t height);
void FreeTipPicture(Colorpctldef* tip);
// Fill a record whose size, depth and planes are set: an ellipse filling the box (8-bit:
// 85 at the centre falling quadratically to 0 at the rim) or a square (8-bit: 255 in the
// middle falling linearly to the edges).
bool MakeRoundTip(Colorpctldef* record);
bool MakeSquareTip(Colorpctldef* record);
// The turns of the current tip: a quarter right or left (width and height swap), upside down,
// left to right. False with the tip unchanged when there is none or memory is short.
enum class TipTurn { kRight, kLeft, kUpsideDown, kLeftToRight };
bool TurnPenTip(TipTurn turn);
// Makes sure a current tip image exists: without one the tip becomes round and hard,
// 25 x 25; then the pointer ghost follows it.
void UpdatePenTipSizeDisplay();
// The current tip image (null: none) and its release (the last document closed, tests).
const Colorpctldef* CurrentPenTip();
// The current tip's width and height, 25 each while there is none.
int CurrentTipWidth();
int CurrentTipHeight();
void FreePenTip();

// The library tip image: a picture of the pen-tip library that the library tip source scales
// to the tip's size. A copy of a 1- or 8-bit picture is kept (false for other depths or
// when memory is short: the previous image stays); null drops it.
bool SetLibraryTipImage(const Colorpctldef* picture);
const Colorpctldef* LibraryTipImage();
// Scales the library tip image into the record (its size and depth set, planes allocated):
// a 1-bit image, or an 8-bit one for a hard tip (non-zero is set), by nearest neighbour; an
// 8-bit image into an 8-bit tip by resampling, smoothed when asked. False without one.
bool MakeTipFromLibrary(bool smooth, Colorpctldef* record);
