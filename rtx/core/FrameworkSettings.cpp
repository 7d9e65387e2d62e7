#include "rtx/core/FrameworkSettings.h"

uint8_t OneShotMode = 0;

namespace {

// Factory values: rulers off in dots, black surround, centred pictures, maximised frame,
// the simple retouch menu.
struct {
  uint8_t rulers = 0;         // bit 7 shown, bits 0-1 unit
  uint8_t surround = 0x04;
  bool center = true;
  bool maximized = true;
  int menuMode = 1;
} gSettings;

}  // namespace

bool RulersShown() { return (gSettings.rulers & 0x80) != 0; }
void SetRulersShown(bool shown) {
  gSettings.rulers = (uint8_t)((gSettings.rulers & 0x7F) | (shown ? 0x80 : 0));
}
int RulerUnit() { return gSettings.rulers & 0x03; }
void SetRulerUnit(int unit) {
  gSettings.rulers = (uint8_t)((gSettings.rulers & ~0x03) | (unit & 0x03));
}
bool CenterPicture() { return gSettings.center; }
void SetCenterPicture(bool on) { gSettings.center = on; }
bool DarkScheme() { return (gSettings.surround & 0x04) != 0; }
bool GreyScheme() { return (gSettings.surround & 0x08) != 0; }
void SetSurroundColor(uint8_t bits) { gSettings.surround = bits & 0x0C; }
bool FrameMaximized() { return gSettings.maximized; }
void SetFrameMaximized(bool on) { gSettings.maximized = on; }
int MenuMode() { return gSettings.menuMode; }
void SetMenuMode(int mode) { gSettings.menuMode = mode; }

COLORREF ProgramWindowBackground() {
  return OneShotMode ? kOneShotBackground : GetSysColor(COLOR_BTNFACE);
}
