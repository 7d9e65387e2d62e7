// Choosing the current tool again: for the tools that stand for a pair of variants (free-hand
// or polygon selection, curve or preset shape, brighten or darken) a small pop-up beside the
// tool's palette button offers both as pictures; a click on one stores the choice and makes
// it the current tool, a click elsewhere closes the pop-up. The same-colour selection opens
// its sensitivity settings instead.
#pragma once
#include <windows.h>

#include <cstdint>

// The variant pair of a tool: the setting's byte in the draw block, its mask, the pictures
// and the tool of each item; false for a tool without variants.
struct ToolVariants {
  int offset;
  uint8_t mask;
  int pictures[2];
  int tools[2];
};
bool VariantsOfTool(int toolId, ToolVariants* out);
// The item the settings choose now.
int CurrentVariant(const ToolVariants& v);
// Stores the item's choice and makes its tool current again (even the same one).
void ApplyVariant(const ToolVariants& v, int item);

// Runs the pop-up for the tool (modal until a click); nothing for a tool without variants.
void ShowToolVariantChooser(int toolId);
// What choosing the current tool again does (the tools ask it): true when it was taken.
bool ChooseCurrentToolAgain(int32_t toolId);
