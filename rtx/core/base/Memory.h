// The retouch program's memory and byte-logic routines.
//
// Every block the program allocates for pictures, buffers and records comes from
// AllocZeroed and goes back through FreeBlock; the same pair is what the program hands to
// RTXCOM3 as its allocate and free callbacks, so blocks the library returns are freed with
// FreeBlock too. Counts are 32-bit; n = 0 changes nothing.
#pragma once

#include <cstdint>

// A zero-filled block of n + 4 bytes (the 4 bytes past n are always there and zero), or
// null when the heap is exhausted. The caller owns it and frees it with FreeBlock.
void* AllocZeroed(uint32_t n);
// Gives a block of AllocZeroed back; null is ignored. Returns 0.
int32_t FreeBlock(void* block);

// The bytes of the blocks AllocZeroed handed out and FreeBlock has not yet taken back, as
// the heap sizes them; and the most there were since the peak was last reset. They measure
// what an operation keeps and what it needs on the way (a block freed here that did not
// come from AllocZeroed makes the count low by its size).
int64_t BytesInUse();
int64_t PeakBytesInUse();
void ResetPeakBytesInUse();

// Copies n bytes; overlapping blocks are safe in both directions.
void MemMove(void* destination, const void* source, uint32_t n);
// Fills n bytes with the low byte of value; returns the value.
int32_t MemSet(void* block, int32_t value, uint32_t n);
// Fills n bytes with 0; returns 0.
int32_t MemZero(void* block, uint32_t n);
// Exchanges the contents of two blocks of n bytes (which must not overlap).
void SwapMemory(void* a, void* b, uint32_t n);
void SwapInts(int32_t* a, int32_t* b);

// Byte logic, destination changed in place.
void InvertBytes(void* block, uint32_t n);                                // ~d
void AndNotBytes(const void* source, void* destination, uint32_t n);     // d & ~s
void AndBytes(const void* source, void* destination, uint32_t n);        // d & s
void XorBytes(const void* source, void* destination, uint32_t n);        // d ^ s
void OrBytes(const void* source, void* destination, uint32_t n);         // d | s
