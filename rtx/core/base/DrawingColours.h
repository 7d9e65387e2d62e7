// The drawing colours every picture carries (vdatadef::drawColours, the native file's chunk
// "DRWC") and the checks applied to such records and to gradation records when they come
// from a file, where anything may stand in them.
//
// The record is a file layout: 132 bytes, little-endian, packed. Colours are 0x00RRGGBB in
// a full-colour picture; every slot keeps a palette index beside its RGB value for 1- and
// 8-bit pictures. The last-used list holds values in the picture's own convention (RGB in
// a full-colour picture, a palette index otherwise).
#pragma once
#include <cstddef>
#include <cstdint>

#include "rtx/core/base/PictureRecord.h"

#pragma pack(push, 1)
struct DrawingColours {
  uint32_t lineBasic;
  uint32_t lineGround;
  uint32_t fillBasic;
  uint32_t fillGround;
  uint32_t border;         // where the fill tool stops in its border mode
  uint8_t lineBasicIndex;
  uint8_t lineGroundIndex;
  uint8_t fillBasicIndex;
  uint8_t fillGroundIndex;
  uint8_t borderIndex;
  uint8_t linePenFlags;    // bit 0: the line basic colour is a gradation
  uint8_t fillGradation;   // 1: the fill basic colour is a gradation
  uint8_t reserved1[3];
  uint16_t sprayFlags;     // bit 0: the spray's line basic colour is a gradation
  uint16_t lastUsedCount;  // 0..16
  uint16_t highlighted;    // the entry the pick-up panel frames
  uint32_t lastUsed[16];   // most recent first
  uint16_t addedMark;      // 1000 once a colour was added; never read
  uint8_t reserved2[30];
};
#pragma pack(pop)
static_assert(sizeof(DrawingColours) == 132, "the DRWC record is 132 bytes");
static_assert(offsetof(DrawingColours, linePenFlags) == 25 && offsetof(DrawingColours, sprayFlags) == 30 &&
                  offsetof(DrawingColours, lastUsed) == 36 && offsetof(DrawingColours, addedMark) == 100,
              "the DRWC layout");

constexpr int kLastUsedColours = 16;
constexpr uint16_t kLastUsedAddedMark = 1000;

// The typed view of a picture's record (the bytes stay in the picture).
inline DrawingColours& ColoursOf(vdatadef& picture) {
  static_assert(sizeof picture.drawColours == sizeof(DrawingColours), "one record");
  return *reinterpret_cast<DrawingColours*>(picture.drawColours);
}

// A record read from a file: the last-used count is clamped to 16 and the highlighted
// entry kept below it, so no reader of the list runs past its 16 entries.
void RepairDrawingColours(DrawingColours& colours);

// A 54-byte gradation record read from a file or the settings: one whose stop count is
// neither 0 nor 2..10, or whose used positions do not rise strictly within 0..100, becomes
// undefined (stop word 0); the ramp builders then never read past the ten stops. Answers
// whether the record was kept.
bool RepairGradationRecord(uint8_t record[54]);
