#include "rtx/tools/EditState.h"

uint32_t EditStateFlags = 0;

uint32_t GetEditStateFlags() { return EditStateFlags; }
void SetEditStateFlags(uint32_t flags) { EditStateFlags = flags; }

uint32_t SetCopyCutAvailable(uint32_t mask) {
  EditStateFlags = (EditStateFlags & ~0x0Cu) | (mask & 0x0Cu);
  return EditStateFlags & 0x0Cu;
}

void SetPickedSelection(bool on) {
  if (on) EditStateFlags |= kEditSelectionPicked;
  else EditStateFlags &= ~kEditSelectionPicked;
}
