/*
 * Gets system-wide ids for the show's messages by name and keeps two of them.
 */
#include "slideengine/SlideShowMessages.h"

namespace {
UINT gSetup = 0, gEffect = 0;
}

void RegisterSlideMessages() {
  gSetup = RegisterWindowMessageA(kSetupSlideDrawMessage);
  gEffect = RegisterWindowMessageA(kEffectSlideDrawMessage);
  RegisterWindowMessageA("RMciWindow_WM_MCINOTIFIED");
}

// The same name registers to the same id, so this also works before RegisterSlideMessages.
UINT SetupSlideDrawMessage() { return gSetup ? gSetup : RegisterWindowMessageA(kSetupSlideDrawMessage); }
UINT EffectSlideDrawMessage() { return gEffect ? gEffect : RegisterWindowMessageA(kEffectSlideDrawMessage); }
