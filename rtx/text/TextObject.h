// The text object of a text layer: one block whose first 32-bit field is its own size in
// bytes. Only the size and the copy are read here; what the text holds belongs to the text
// tools.
#pragma once

#include <cstdint>

// The size word of the object; 0 for none.
uint32_t TextObjectSize(const void* text);
// Whether an object that came from outside (a file, an undo record) can be read safely
// within `available` bytes: its size word equals the size its counts give and fits, no
// count is negative, every line lies inside the character table, every face index is below
// the face count, every face name ends within its 32 bytes, and kind, layout mode and
// character sizes (8..999) are in range. An object that fails is dropped, never read.
bool TextObjectIsSound(const void* text, uint32_t available);
// A new block (from AllocZeroed, freed with FreeBlock) holding a copy of the object; null
// for none, for a size word below 4 or when memory is short.
void* TextObjectCopy(const void* text);
