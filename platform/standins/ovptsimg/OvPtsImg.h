// The stand-in's parts file (little-endian): "OVPTSTST" (8 bytes), title (64 bytes),
// record count (16 bits), then per record: name (24 bytes), width and height in the
// family's units (32 bits each; 0 marks an empty record), colour red, green, blue and a
// pad byte (1: the record's block comes in the address form). A record is drawn as a white picture with a centred rectangle of half its
// size in the record's colour.
#pragma once
#include <stdint.h>

#pragma pack(push, 1)
struct OvPtsFileHead {
  char magic[8];
  char title[64];
  uint16_t count;
};
struct OvPtsFileRecord {
  char name[24];
  uint32_t width;
  uint32_t height;
  uint8_t red, green, blue, pad;
};
#pragma pack(pop)
static_assert(sizeof(OvPtsFileHead) == 74 && sizeof(OvPtsFileRecord) == 36, "stand-in records");

// The picture block the drawing calls return.
#pragma pack(push, 1)
struct OvPtsPictureBlock {
  uint16_t one;          // 1
  uint8_t inlineData;    // 0: the pixel data lies at `data` bytes from the block, else at
                         // the address `data`
  uint8_t zero3;
  uint16_t zero4;
  uint16_t kind;         // not 144
  uint8_t zero8[8];
  uint32_t width;
  uint32_t height;
  uint32_t rowBytes;
  uint32_t zero28;
  uint32_t bits;         // 24
  uint8_t zero36[12];
  uint32_t data;         // offset of the rows, top first, blue green red
};
#pragma pack(pop)
static_assert(sizeof(OvPtsPictureBlock) == 52, "picture block");
