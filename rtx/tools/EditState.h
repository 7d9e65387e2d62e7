// The program-wide word in which tools and document operations publish what is possible
// (copy, cut, a picked-up selection ...); the menus' enablers read it.
#pragma once

#include <cstdint>

enum : uint32_t {
  kEditCopyPossible = 0x04,
  kEditCutPossible = 0x08,
  kEditSelectionPicked = 0x40,
};

extern uint32_t EditStateFlags;  // 0 until a tool publishes something

uint32_t GetEditStateFlags();
void SetEditStateFlags(uint32_t flags);
// Copy and cut (bits 0x0C) become mask & 0x0C; answers them.
uint32_t SetCopyCutAvailable(uint32_t mask);
void SetPickedSelection(bool on);
