#include "rtx/core/FrameworkSettings.h"

#include "rtx/core/RtxSettings.h"

uint8_t OneShotMode = 0;

// The values live in the settings blocks: rulers in the drawing block's byte 171 (bit 7
// shown, bits 0-1 unit), the surround colour and the frame state in byte 4 of the program
// block, centring in its byte 119, the menu mode in its byte 236.
bool RulersShown() { return RulersShownBit.Get(); }
void SetRulersShown(bool shown) { RulersShownBit.Set(shown); }
int RulerUnit() { return DrawSettings[171] & 0x03; }
void SetRulerUnit(int unit) {
  DrawSettings[171] = (uint8_t)((DrawSettings[171] & ~0x03) | (unit & 0x03));
}
bool CenterPicture() { return CenterPictureByte.Get() != 0; }
bool DarkScheme() { return (ProgramSettings[4] & 0x04) != 0; }
bool GreyScheme() { return (ProgramSettings[4] & 0x08) != 0; }
void SetSurroundColor(uint8_t bits) {
  ProgramSettings[4] = (uint8_t)((ProgramSettings[4] & ~0x0C) | (bits & 0x0C));
}
bool FrameMaximized() { return FrameMaximizedBit.Get(); }
void SetFrameMaximized(bool on) { FrameMaximizedBit.Set(on); }
int MenuMode() { return MenuModeByte.Get(); }
void SetMenuMode(int mode) { MenuModeByte.Set((uint8_t)mode); }

COLORREF ProgramWindowBackground() {
  return OneShotMode ? kOneShotBackground : GetSysColor(COLOR_BTNFACE);
}
