// The text object of a text layer: one block whose first 32-bit field is its own size in
// bytes. Only the size and the copy are read here; what the text holds belongs to the text
// tools.
#pragma once

#include <cstdint>

// The size word of the object; 0 for none.
uint32_t TextObjectSize(const void* text);
// A new block (from AllocZeroed, freed with FreeBlock) holding a copy of the object; null
// for none, for a size word below 4 or when memory is short.
void* TextObjectCopy(const void* text);
