// Buffered files over wl handles: 50 slots for the whole process, each with a 512-byte
// buffer taken on first use (a 4-byte inline buffer when memory is short), and a bit
// state beside each slot for the bit reader and writer of the codecs. The buffers come
// from the run-time heap: they never leave the library.
#include <stdlib.h>
#include <string.h>

#include "rtxcom3/ComInternal.h"

namespace {

// A slot is free while neither direction flag is set, so zeroed static memory starts with every
// slot free. BitState relies on each rFILE pointer pointing into this array.
rFILE gFiles[kRFileSlots];
RBitState gBits[kRFileSlots];
bool gFailBuffers = false;

// The memset leaves buffer null and count 0, which sends the first rgetc or rputc into Refill or
// Spill, where the buffer is taken.
rFILE* TakeSlot(int handle, uint32_t direction, int32_t base) {
  for (rFILE& f : gFiles) {
    if ((f.flags & (kRfRead | kRfWrite)) == 0) {
      memset(&f, 0, sizeof f);
      f.flags = direction;
      f.handle = handle;
      f.base = base;
      return &f;
    }
  }
  return nullptr;
}

uint32_t DirectionOf(const char* mode) {
  if (!mode) return 0;
  if (mode[0] == 'r') return kRfRead;
  if (mode[0] == 'w') return kRfWrite;
  return 0;
}

void EnsureBuffer(rFILE* f) {
  if (f->buffer) return;
  f->buffer = gFailBuffers ? nullptr : static_cast<unsigned char*>(malloc(kRFileBufferSize));
  if (f->buffer) {
    f->flags |= kRfOwnBuffer;
    f->bufferSize = kRFileBufferSize;
  } else {
    f->buffer = f->inlineBuffer;
    f->flags |= kRfInline;
    f->bufferSize = sizeof f->inlineBuffer;
  }
  f->cursor = f->buffer;
}

// Writes buffer[0, n); a short write marks the file full (disk full) or broken.
int WriteOut(rFILE* f, int32_t n) {
  // An empty buffer must not reach wlwrite, where a write of zero bytes cuts the file off at the
  // current position. Two seeks in a row after some output would otherwise truncate it.
  if (n <= 0) return 0;
  const int written = wlwrite(f->handle, f->buffer, (unsigned)n);
  if (written == n) return 0;
  // A count short of n without an error, such as 100 of 512, is taken as a full disk, as is error
  // 112, ERROR_DISK_FULL. Either flag makes later Spill and Flush calls fail at once.
  if (written >= 0 || wlGeterror() == 112)
    f->flags |= kRfFull;
  else
    f->flags |= kRfError;
  return -1;
}

int Refill(rFILE* f) {
  if ((f->flags & kRfRead) == 0 || (f->flags & (kRfEnd | kRfError))) return -1;
  EnsureBuffer(f);
  const int got = wlread(f->handle, f->buffer, (unsigned)f->bufferSize);
  f->cursor = f->buffer;
  f->count = 0;
  if (got < 0) {
    f->flags |= kRfError;
    return -1;
  }
  if (got == 0) {
    f->flags |= kRfEnd;
    return -1;
  }
  f->count = got - 1;
  return *f->cursor++;
}

int Spill(int byte, rFILE* f) {
  if ((f->flags & kRfWrite) == 0 || (f->flags & (kRfError | kRfFull))) return -1;
  // Spill runs when count is 0. With a buffer that means no room is left: byte 513 of a run first
  // writes out 512 bytes, then starts the buffer afresh.
  if (f->buffer) {
    if (WriteOut(f, (int32_t)(f->cursor - f->buffer)) != 0) return -1;
  } else {
    EnsureBuffer(f);
  }
  f->cursor = f->buffer;
  *f->cursor++ = (unsigned char)byte;
  f->count = f->bufferSize - 1;
  return byte & 0xFF;
}

int Flush(rFILE* f) {
  if (f->flags & kRfWrite) {
    if (!f->buffer) return 0;
    if (f->flags & (kRfError | kRfFull)) return -1;
    if (WriteOut(f, (int32_t)(f->cursor - f->buffer)) != 0) return -1;
    f->cursor = f->buffer;
    f->count = f->bufferSize;
    return 0;
  }
  // A reader only drops its unread bytes. The handle stays where the last refill left it, so
  // RCloseKeepHandle can leave it beyond the bytes consumed.
  f->cursor = f->buffer;
  f->count = 0;
  return 0;
}

// The slot is given up even when the last flush fails, so callers need the result to learn that
// buffered bytes did not reach the file. A slot already free gives -1 and no handle is closed.
int Release(rFILE* f, bool closeHandle) {
  if (!f || (f->flags & (kRfRead | kRfWrite)) == 0) return -1;
  const int result = Flush(f);
  if (f->flags & 0x100) free(f->buffer);
  if (closeHandle) wlclose(f->handle);
  memset(f, 0, sizeof *f);
  return result;
}

}  // namespace

void rFailBufferAllocations(bool fail) { gFailBuffers = fail; }

// Opening and closing leave this state as it is: bits of an earlier file in the same slot stay
// until RBitReset runs.
RBitState& BitState(rFILE* file) { return gBits[file - gFiles]; }

extern "C" rFILE* ropen(const char* path, const char* mode) {
  const uint32_t direction = DirectionOf(mode);
  if (!direction || !path) return nullptr;
  // The slot is looked for before wlopen because write mode opens with mode 2, which empties an
  // existing file. With 50 files open the call fails and the file keeps its content.
  bool freeSlot = false;
  for (const rFILE& f : gFiles) freeSlot |= (f.flags & (kRfRead | kRfWrite)) == 0;
  if (!freeSlot) return nullptr;
  const int handle = wlopen(path, direction == kRfRead ? 0 : 2);
  if (handle == -1) return nullptr;
  return TakeSlot(handle, direction, 0);
}

rFILE* ROpenOnHandle(int handle, const char* mode) {
  const uint32_t direction = DirectionOf(mode);
  if (!direction) return nullptr;
  bool freeSlot = false;
  for (const rFILE& f : gFiles) freeSlot |= (f.flags & (kRfRead | kRfWrite)) == 0;
  if (!freeSlot) return nullptr;
  // The handle's present position becomes offset 0 of the buffered file: with base 100, rseek(f,
  // 10, 0) moves the handle to 110.
  const long base = wlseek(handle, 0, 1);
  if (base == -1) return nullptr;
  return TakeSlot(handle, direction, (int32_t)base);
}

extern "C" int rclose(rFILE* file) { return Release(file, true); }

int RCloseKeepHandle(rFILE* file) { return Release(file, false); }

extern "C" int rgetc(rFILE* f) {
  if (f->count > 0) {
    --f->count;
    return *f->cursor++;
  }
  return Refill(f);
}

extern "C" int rputc(int byte, rFILE* f) {
  if (f->count > 0) {
    --f->count;
    *f->cursor++ = (unsigned char)byte;
    return byte & 0xFF;
  }
  return Spill(byte, f);
}

extern "C" unsigned rread(void* buffer, unsigned size, unsigned count, rFILE* f) {
  if (size == 0 || count == 0) return 0;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  const uint64_t want = (uint64_t)size * count;
  uint64_t got = 0;
  while (got < want) {
    if (f->count > 0) {
      const uint64_t take = want - got < (uint64_t)f->count ? want - got : (uint64_t)f->count;
      memcpy(out + got, f->cursor, (size_t)take);
      f->cursor += take;
      f->count -= (int32_t)take;
      got += take;
      continue;
    }
    const int c = Refill(f);
    if (c < 0) break;
    out[got++] = (unsigned char)c;
  }
  return (unsigned)(got / size);
}

extern "C" unsigned rwrite(const void* buffer, unsigned size, unsigned count, rFILE* f) {
  if (size == 0 || count == 0) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(buffer);
  const uint64_t want = (uint64_t)size * count;
  uint64_t put = 0;
  while (put < want) {
    if (f->count > 0) {
      const uint64_t take = want - put < (uint64_t)f->count ? want - put : (uint64_t)f->count;
      memcpy(f->cursor, in + put, (size_t)take);
      f->cursor += take;
      f->count -= (int32_t)take;
      put += take;
      continue;
    }
    if (Spill(in[put], f) < 0) break;
    ++put;
  }
  return (unsigned)(put / size);
}

extern "C" int rseek(rFILE* f, long offset, int origin) {
  if (f->flags & kRfWrite) {
    if (Flush(f) != 0) return -1;
    if (origin == 0) offset += f->base;
    return wlseek(f->handle, offset, origin) == -1 ? -1 : 0;
  }
  if (origin == 0) offset += f->base;
  // The handle is ahead of the reader by the unread bytes in the buffer, so a relative move is
  // corrected by count.
  if (origin == 1) offset -= f->count;
  if (wlseek(f->handle, offset, origin) == -1) return -1;
  f->cursor = f->buffer;
  f->count = 0;
  // A move makes the earlier end of file stale: reading may go on from the new place.
  f->flags &= ~kRfEnd;
  return 0;
}

int64_t RFileLength(rFILE* f) {
  const long here = wlseek(f->handle, 0, 1);
  if (here == -1) return -1;
  const long end = wlseek(f->handle, 0, 2);
  if (wlseek(f->handle, here, 0) == -1 || end == -1) return -1;
  return (int64_t)end - f->base;
}

extern "C" long rgetb(int n, rFILE* f) {
  if (n < 0 || n > 31) return -1;
  RBitState& s = BitState(f);
  uint32_t result = 0;
  // Each round takes the bits left in the current byte, then fetches the next. With bytes AB CD
  // and n = 12, AB comes first, n falls to 4, and the high half of CD makes 0xABC. If the bytes
  // run out, the bits gathered so far are lost.
  while (s.readBitsLeft < (uint32_t)n) {
    const uint32_t left = s.readBitsLeft;
    result = (result << left) | (s.readByte & ((1u << left) - 1));
    n -= (int)left;
    const int c = rgetc(f);
    if (c == -1) {
      s.readBitsLeft = 0;
      return -1;
    }
    ++s.byteCount;
    s.readByte = (uint32_t)c;
    s.readBitsLeft = 8;
  }
  s.readBitsLeft -= (uint32_t)n;
  if (n > 0) result = (result << n) | ((s.readByte >> s.readBitsLeft) & ((1u << n) - 1));
  return (long)result;
}

int RBitPut(uint32_t value, int n, rFILE* f) {
  if (n < 0 || n > 31) return -1;
  RBitState& s = BitState(f);
  // A state nobody reset yet counts as an empty byte, not as a byte with no room.
  if (s.writeBitsFree == 0 || s.writeBitsFree > 8) {
    s.writeByte = 0;
    s.writeBitsFree = 8;
  }
  // Bytes go out as they fill, high bits first. Putting 0x157 with n = 9 into an empty byte writes
  // 0x157 >> 1 = 0xAB; the last bit then sits at the top of the next byte as 0x80, with 7 bits
  // free.
  while ((uint32_t)n >= s.writeBitsFree) {
    n -= (int)s.writeBitsFree;
    s.writeByte |= (value >> n) & ((1u << s.writeBitsFree) - 1);
    if (rputc((int)s.writeByte, f) == -1) return -1;
    ++s.byteCount;
    s.writeByte = 0;
    s.writeBitsFree = 8;
  }
  s.writeByte |= (value & ((1u << n) - 1)) << (s.writeBitsFree - (uint32_t)n);
  s.writeBitsFree -= (uint32_t)n;
  return (int)value;
}

void RBitReset(rFILE* f) {
  RBitState& s = BitState(f);
  if (f->flags & kRfWrite) {
    s.writeByte = 0;
    s.writeBitsFree = 8;
  } else {
    s.readByte = 0;
    s.readBitsLeft = 0;
  }
  s.byteCount = 0;
}

int RBitFinish(rFILE* f) {
  RBitState& s = BitState(f);
  if (f->flags & kRfWrite) {
    int result = 0;
    // A partly filled byte goes out with zeros in its unused low bits. This has to run before
    // rclose, which flushes whole bytes only.
    if (s.writeBitsFree < 8) {
      if (rputc((int)s.writeByte, f) == -1)
        result = -1;
      else
        ++s.byteCount;
    }
    s.writeByte = 0;
    s.writeBitsFree = 8;
    return result;
  }
  s.readBitsLeft = 0;
  return 0;
}
