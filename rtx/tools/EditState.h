// The program-wide word in which tools and document operations publish what is possible
// (copy, cut, a picked-up selection ...); the menus' enablers read it.
#pragma once

#include <cstdint>
#include <initializer_list>

enum : uint32_t {
  kEditCopyPossible = 0x04,
  kEditCutPossible = 0x08,
  kEditSelectionPicked = 0x40,
};

extern uint32_t EditStateFlags;  // 0 until a tool publishes something

uint32_t GetEditStateFlags();
void SetEditStateFlags(uint32_t flags);
// Copy and cut (bits 0x0C) become mask & 0x0C; answers them.
uint32_t SetCopyCutAvailable(uint32_t mask);
// A drawing tool made over a picture leaves nothing to copy or cut.
void RefreshPictureCommands();
// The current picture's palette entry of the colour (0xRRGGBB): the first that has exactly
// that colour, else the nearest. 0 without a current picture.
uint8_t FindPaletteIndex(uint32_t rgb);
void SetPickedSelection(bool on);

// The write modes 130-133 (drawing through the mask, only on other colours, only on the
// background colour, only the figure's set parts). Exactly one is selected (bits 0x1F00 of
// the word); the availability word holds a bit per mode the current tool offers.
inline constexpr int32_t kWriteModeFirst = 130, kWriteModeLast = 133;
extern uint32_t WriteModeAvailability;
// Ids outside 130-133 are ignored; answers the word.
uint32_t SelectWriteMode(int32_t id);
bool IsWriteModeSelected(int32_t id);
void SetWriteModeAvailable(int32_t id, bool on);
uint32_t GetWriteModeAvailability();
void SetWriteModeAvailability(uint32_t mask);
// Whether the mode can be chosen now: a current picture; the simple menus offer the normal
// mode only; a 1-bit picture (and a mask or alpha plane of another depth) never the two
// background-colour modes; otherwise what the tool offers.
bool IsWriteModeUsable(int32_t id);
// The stored character of a write mode ('2', '7', '8', '9') and back.
char WriteModeCharacter(int32_t id);
int32_t WriteModeOfCharacter(char key);
// Selects the mode, stores its character in the settings and refreshes the write-mode bar.
void SelectWriteModeCommand(int32_t id);
// The write-mode bar's refresh, set by the bar's owner (none: nothing to refresh).
void SetWriteModeButtonsRefresher(void (*refresh)());

// The write modes a tool has no use for: unavailable (greyed on the menu and the bar) while
// the holder lives; those that were available are so again when it goes.
class WithheldWriteModes {
 public:
  explicit WithheldWriteModes(std::initializer_list<int32_t> modes);
  ~WithheldWriteModes();
  WithheldWriteModes(const WithheldWriteModes&) = delete;
  WithheldWriteModes& operator=(const WithheldWriteModes&) = delete;

 private:
  uint32_t withheld_ = 0;
};
