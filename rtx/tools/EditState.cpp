/*
 * Keeps two program-wide bit words: one publishes the copy, cut and picked-up selection states and
 * the selected write mode, the other the write modes on offer. A mode has the same bit in both, so
 * one helper serves either word. Selecting a mode does not consult the availability word; a caller
 * that cares asks IsWriteModeUsable first. A command choice also stores the mode's character and
 * then refreshes the buttons.
 */
#include "rtx/tools/EditState.h"

#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/PictureRecord.h"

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

void RefreshPictureCommands() {
  if (gCurrentPicture) SetCopyCutAvailable(0);
}

uint8_t FindPaletteIndex(uint32_t rgb) {
  const vdatadef* p = gCurrentPicture;
  if (!p) return 0;
  // A colour count of 0 or above 256 searches all 256 entries, so the index fits the byte
  // returned.
  const int32_t count = p->colourCount > 0 && p->colourCount <= 256 ? (int32_t)p->colourCount : 256;
  return (uint8_t)NearestColorIndex(count, p->palette, (int32_t)(rgb >> 16 & 0xFF), (int32_t)(rgb >> 8 & 0xFF),
                                    (int32_t)(rgb & 0xFF));
}

uint32_t WriteModeAvailability = 0x0F00;

namespace {
// 130 gives 0x100 and 133 gives 0x800. The id must be checked with IsWriteModeId first, as a
// smaller one would make the shift count negative.
uint32_t WriteModeBit(int32_t id) { return 0x100u << (id - kWriteModeFirst); }
bool IsWriteModeId(int32_t id) { return id >= kWriteModeFirst && id <= kWriteModeLast; }
void (*gRefreshWriteModeButtons)() = nullptr;
}  // namespace

uint32_t SelectWriteMode(int32_t id) {
  if (!IsWriteModeId(id)) return EditStateFlags;
  // The old mode's bit is cleared before the new one is set, leaving one mode selected and the
  // copy and cut bits untouched.
  EditStateFlags = (EditStateFlags & ~0x1F00u) | WriteModeBit(id);
  return EditStateFlags;
}

bool IsWriteModeSelected(int32_t id) { return IsWriteModeId(id) && (EditStateFlags & WriteModeBit(id)); }

void SetWriteModeAvailable(int32_t id, bool on) {
  if (!IsWriteModeId(id)) return;
  if (on) WriteModeAvailability |= WriteModeBit(id);
  else WriteModeAvailability &= ~WriteModeBit(id);
}

uint32_t GetWriteModeAvailability() { return WriteModeAvailability; }
void SetWriteModeAvailability(uint32_t mask) { WriteModeAvailability = mask; }

bool IsWriteModeUsable(int32_t id) {
  const vdatadef* picture = gCurrentPicture;
  if (!IsWriteModeId(id) || !picture) return false;
  if (MenuMode() != 2 && id != 131) return false;
  const bool onBackground = id == 132 || id == 133;
  if (picture->bits == 1 && onBackground) return false;
  if ((picture->flags & (kPictMaskEdit | kPictAlphaEdit)) && onBackground)
    return picture->bits == 24 || (picture->flags & kPictGrey);
  return (WriteModeAvailability & WriteModeBit(id)) != 0;
}

char WriteModeCharacter(int32_t id) {
  switch (id) {
    case 130: return '2';
    case 132: return '8';
    case 133: return '9';
    default: return '7';
  }
}

int32_t WriteModeOfCharacter(char key) {
  switch (key) {
    case '2': return 130;
    case '8': return 132;
    case '9': return 133;
    default: return 131;
  }
}

void SelectWriteModeCommand(int32_t id) {
  WriteModeKey.Set(WriteModeCharacter(id));
  // The id goes through its character and back so that the selection matches what was stored: an
  // unknown id such as 140 stores '7' and selects 131.
  SelectWriteMode(WriteModeOfCharacter(WriteModeCharacter(id)));
  if (gRefreshWriteModeButtons) gRefreshWriteModeButtons();
}

void SetWriteModeButtonsRefresher(void (*refresh)()) { gRefreshWriteModeButtons = refresh; }

WithheldWriteModes::WithheldWriteModes(std::initializer_list<int32_t> modes) {
  // Only modes available now are recorded, so the destructor does not switch on one that was
  // already unavailable, for instance one withheld by an outer holder.
  for (int32_t id : modes)
    if (IsWriteModeId(id) && (WriteModeAvailability & WriteModeBit(id))) withheld_ |= WriteModeBit(id);
  WriteModeAvailability &= ~withheld_;
  if (gRefreshWriteModeButtons) gRefreshWriteModeButtons();
}

WithheldWriteModes::~WithheldWriteModes() {
  WriteModeAvailability |= withheld_;
  if (gRefreshWriteModeButtons) gRefreshWriteModeButtons();
}
