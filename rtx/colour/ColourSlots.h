// The colour slots of the current picture: which slot a pick changes, how a picked colour
// is written, when a slot may hold a gradation, and the one way into the last-used list.
//
// Slots: CurrentColourSlot bit 1 names the pair (set: line, clear: fill), bit 0 the colour
// (set: basic, clear: ground): 0 fill ground, 1 fill basic, 2 line ground, 3 line basic.
#pragma once
#include <cstdint>

#include "rtx/core/base/DrawingColours.h"
#include "rtx/raster/FillEngine.h"

// The slot a pick in the colour palette changes (0..3); program-wide, 1 at start.
extern int CurrentColourSlot;

enum : int { kFillGroundSlot = 0, kFillBasicSlot = 1, kLineGroundSlot = 2, kLineBasicSlot = 3 };

// The two gradations of a picture: 0 belongs to the line basic slot, 1 to the fill basic.
inline GradationDef& GradationOf(vdatadef& picture, int number) {
  static_assert(sizeof picture.gradations[0] == sizeof(GradationDef), "one record");
  return *reinterpret_cast<GradationDef*>(picture.gradations[number & 1]);
}

// Puts a colour (in the picture's convention) at the front of the current picture's list;
// a colour already listed moves to the front. Nothing without a current picture.
void AddLastUsedColor(uint32_t colour);
// Called after every change of the list (the palettes that show it repaint).
void SetLastUsedColourListener(void (*listener)());

// 0x00RRGGBB of entry index of the current picture's palette (0 without a picture).
uint32_t PaletteEntryRGB(int index);

// True while the current picture's mask or transparency values are edited directly: the
// colour tools then pick grey levels, not slot colours.
bool PlaneEditing(const vdatadef& picture);

// May the slot CurrentColourSlot names hold a gradation with the current tool?
bool GradationAllowed();
// Sets or clears the line basic slot's gradation flag (the spray keeps its own).
void SetLineGradation(bool on);

// Stores a picked colour (RGB) and palette index. groundPick: a right-button pick, which
// changes the ground colour of the pair CurrentColourSlot names.
void WriteColourToSlot(uint32_t colour, int index, bool groundPick);

// Tool ids the slots care about.
enum : int32_t {
  kToolLineText = 66,
  kToolSpray = 68,
  kToolPencil = 74,
  kToolEraser = 75,
  kToolStamp = 76,
  kToolMultiLineText = 85,
};
