/*
 * Applies colour picks to the current picture and keeps its last-used list, both inside the
 * picture's own DrawingColours record. CurrentColourSlot and the button choose the slot, unless a
 * plane is being edited, when the pick becomes a grey level instead. Storing a pick does not add
 * it to the last-used list; that takes a separate call to AddLastUsedColor.
 */
#include "rtx/colour/ColourSlots.h"

#include <algorithm>
#include <cstring>

#include "rtx/core/RtxSettings.h"
#include "rtx/tools/EdBase.h"

int CurrentColourSlot = kFillBasicSlot;

namespace {

void (*gLastUsedListener)() = nullptr;

bool FullColour(const vdatadef& p) { return p.bits == 24; }

}  // namespace

void SetLastUsedColourListener(void (*listener)()) { gLastUsedListener = listener; }

void AddLastUsedColor(uint32_t colour) {
  if (!gCurrentPicture) return;
  DrawingColours& c = ColoursOf(*gCurrentPicture);
  // A damaged count must not walk past the 16 entries.
  const int count = std::min<int>(c.lastUsedCount, kLastUsedColours);
  int found = -1;
  for (int i = 0; i < count; ++i) {
    if (c.lastUsed[i] == colour) {
      found = i;
      break;
    }
  }
  if (count > 0) {
    // A new colour shifts 15 entries, so the sixteenth drops out; a colour found at 8 shifts only
    // entries 0 to 7, which overwrites its old place.
    const int moved = found < 0 ? kLastUsedColours - 1 : found;
    std::memmove(&c.lastUsed[1], &c.lastUsed[0], moved * sizeof c.lastUsed[0]);
  }
  c.lastUsed[0] = colour;
  c.addedMark = kLastUsedAddedMark;
  c.highlighted = 0;
  // Built from the clamped count, so a stored 400 is written back as 16.
  c.lastUsedCount = uint16_t(found < 0 && count < kLastUsedColours ? count + 1 : count);
  if (gLastUsedListener) gLastUsedListener();
}

uint32_t PaletteEntryRGB(int index) {
  // An index out of range also gives 0, which a caller cannot tell from a black entry.
  if (!gCurrentPicture || index < 0 || index > 255) return 0;
  const PalletDef& e = gCurrentPicture->palette[index];
  return uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
}

bool PlaneEditing(const vdatadef& picture) { return (picture.flags & (kPictMaskEdit | kPictAlphaEdit)) != 0; }

bool GradationAllowed() {
  const vdatadef* p = gCurrentPicture;
  if (!p) return false;
  if (!FullColour(*p) && !(p->bits == 8 && (p->flags & kPictGrey))) return false;
  switch (ToolEvents.toolId) {
    case kToolLineText:
    case kToolPencil:
    case kToolEraser:
    case kToolStamp:
    case kToolMultiLineText:
      return false;
    default:
      // Bit 0 is set only for the basic slots, 1 and 3.
      return (CurrentColourSlot & 1) != 0;
  }
}

void SetLineGradation(bool on) {
  if (!gCurrentPicture) return;
  DrawingColours& c = ColoursOf(*gCurrentPicture);
  if (ToolEvents.toolId == kToolSpray)
    c.sprayFlags = uint16_t(on ? c.sprayFlags | 1 : c.sprayFlags & ~1u);
  else
    c.linePenFlags = uint8_t(on ? c.linePenFlags | 1 : c.linePenFlags & ~1u);
}

void WriteColourToSlot(uint32_t colour, int index, bool groundPick) {
  vdatadef* p = gCurrentPicture;
  if (!p) return;
  if (PlaneEditing(*p)) {
    // The brightest channel becomes the level: 0x204080 gives 0x80.
    const uint8_t level = uint8_t(std::max({colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF}));
    if (groundPick || !(CurrentColourSlot & 1)) PlaneGroundLevel.Set(level);
    else PlaneBasicLevel.Set(level);
    return;
  }
  DrawingColours& c = ColoursOf(*p);
  // Dropping bit 0 turns a ground pick on slot 3 into slot 2, and on slot 1 into slot 0.
  const int slot = groundPick ? (CurrentColourSlot & 2) : (CurrentColourSlot & 3);
  const uint8_t i = uint8_t(index);
  switch (slot) {
    case kFillGroundSlot: c.fillGround = colour, c.fillGroundIndex = i; break;
    case kFillBasicSlot:
      c.fillBasic = colour, c.fillBasicIndex = i;
      // Picks in pictures of other depths leave the program-wide setting as it was.
      if (FullColour(*p)) GroundColour.Set(colour);
      break;
    case kLineGroundSlot: c.lineGround = colour, c.lineGroundIndex = i; break;
    default:
      c.lineBasic = colour, c.lineBasicIndex = i;
      if (FullColour(*p)) DrawingColour.Set(colour);
      break;
  }
}
