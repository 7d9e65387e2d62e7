// The library's LZW codec: variable-width codes of 9 to 12 bits, most significant bit
// first, over an rFILE's bit state. Code 256 clears the dictionary, 257 ends the stream,
// 258 to 4093 are strings. One static dictionary serves the whole process, so one stream
// (compressing or expanding) runs at a time; nothing is allocated.
//
// The expander defines each entry one code after the compressor does, which is why its
// width grows one entry earlier. It refuses codes that no compressor of this codec can
// write: a code past the one being defined, a string code right after a clear, and any
// string once the dictionary is full without a clear; such a code would link entries
// into loops or define entries outside the table.
#include "rtxcom3/ComInternal.h"

namespace {

constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kFirstCode = 258;
constexpr int kLastCode = 4093;
constexpr int kMaxWidth = 12;

struct LzEntry {
  uint8_t byte;
  int16_t linkA;
  int16_t linkB;
};

LzEntry gDict[4096];
int gWidth = 9;
int gNextCode = kFirstCode;
int gPending = -1;   // compressing: string taken but not written; expanding: previous code
int gCurrent = -1;   // expanding: code being output, -1 when a new code must be read
int gFirst = 0;      // expanding: first code (single byte) of the string being output
int gPosition = -1;  // expanding: next entry of the string to output
bool gExtraByte = false;  // expanding: the string being defined ends with its first byte
bool gBroken = false;

void ClearDictionary() {
  for (int i = 0; i < 4096; ++i) {
    gDict[i].byte = (uint8_t)(i < 256 ? i : 0);
    gDict[i].linkA = -1;
    gDict[i].linkB = -1;
  }
  gNextCode = kFirstCode;
}

// Follows the prefix links from code down to its first byte, linking each prefix to the
// code that extends it so the string can be output from its first byte on.
void PrepareString(int code) {
  int c = code;
  while (c >= 256) {
    const int prefix = gDict[c].linkA;
    gDict[prefix].linkB = (int16_t)c;
    c = prefix;
  }
  gFirst = c;
  gPosition = c;
}

// Defines the entry the expander owes for the string just output.
void DefineExpanded() {
  LzEntry& e = gDict[gNextCode];
  e.byte = (uint8_t)gFirst;
  e.linkA = (int16_t)gPending;
  e.linkB = -1;
  ++gNextCode;
  if (gNextCode == (1 << gWidth) - 1 && gWidth < kMaxWidth) ++gWidth;
}

int Broken() {
  gBroken = true;
  return -1;
}

// Reads the code after a clear: the end, or a single byte that starts the new dictionary.
int AfterClear(rFILE* file) {
  ClearDictionary();
  gWidth = 9;
  gCurrent = -1;
  const long code = rgetb(gWidth, file);
  if (code == -1 || code == kEnd) return (int)code;
  if (code > 255) return Broken();
  gPending = (int)code;
  return (int)code;
}

}  // namespace

extern "C" int _lzinit(rFILE* file) {
  RBitReset(file);
  gBroken = false;
  gExtraByte = false;
  if (file->flags & kRfWrite) {
    ClearDictionary();
    gWidth = 9;
    gPending = -1;
    return RBitPut(kClear, 9, file) == -1 ? -1 : kClear;
  }
  ClearDictionary();
  gWidth = 9;
  gPending = -1;
  gCurrent = kClear;
  return (int)rgetb(9, file);
}

extern "C" int _lzputc(int byte, rFILE* file) {
  const int b = byte & 0xFF;
  if (gPending < 0) {
    gPending = b;
    return b;
  }
  for (int e = gDict[gPending].linkB; e >= 0; e = gDict[e].linkA) {
    if (gDict[e].byte == b) {
      gPending = e;
      return b;
    }
  }
  if (RBitPut((uint32_t)gPending, gWidth, file) == -1) return -1;
  LzEntry& n = gDict[gNextCode];
  n.byte = (uint8_t)b;
  n.linkA = gDict[gPending].linkB;
  n.linkB = -1;
  gDict[gPending].linkB = (int16_t)gNextCode;
  gPending = b;
  ++gNextCode;
  if (gNextCode == (1 << gWidth)) ++gWidth;
  if (gNextCode == kLastCode + 1) {
    if (RBitPut((uint32_t)b, gWidth, file) == -1 || RBitPut(kClear, gWidth, file) == -1)
      return -1;
    ClearDictionary();
    gWidth = 9;
    gPending = -1;
  }
  return b;
}

extern "C" int _lzgetc(rFILE* file) {
  if (gBroken) return -1;
  if (gCurrent == kClear) return AfterClear(file);
  if (gCurrent < 0) {
    const long code = rgetb(gWidth, file);
    if (code == -1 || code == kEnd) return (int)code;
    if (code == kClear) return AfterClear(file);
    // A string right after a clear, a code past the one being defined, or a full
    // dictionary without a clear: no compressor writes these.
    if (gPending < 0 || code > gNextCode || gNextCode > kLastCode) return Broken();
    gCurrent = (int)code;
    gExtraByte = code == gNextCode;
    PrepareString(gExtraByte ? gPending : gCurrent);
  }
  const int last = gExtraByte ? gPending : gCurrent;
  if (gPosition < 0) {  // the extra byte of the string being defined
    DefineExpanded();
    gPending = gCurrent;
    gCurrent = -1;
    return gFirst;
  }
  const int at = gPosition;
  const int byte = gDict[at].byte;
  if (at == last) {
    gPosition = -1;
    if (!gExtraByte) {
      DefineExpanded();
      gPending = gCurrent;
      gCurrent = -1;
    }
  } else {
    gPosition = gDict[at].linkB;
    gDict[at].linkB = -1;
  }
  return byte;
}

extern "C" int _lzdone(rFILE* file) {
  if (file->flags & kRfWrite) {
    if (gPending >= 0) {
      if (RBitPut((uint32_t)gPending, gWidth, file) == -1) return -1;
      ++gNextCode;
      if (gNextCode == (1 << gWidth) && gWidth < kMaxWidth) ++gWidth;
      gPending = -1;
    }
    if (RBitPut(kEnd, gWidth, file) == -1) return -1;
    return RBitFinish(file);
  }
  gCurrent = -1;
  return RBitFinish(file);
}

extern "C" long _lzcntc(rFILE* file) { return (long)BitState(file).byteCount; }
