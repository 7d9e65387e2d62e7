#include "rtx/toolwindows/palettes/Tablet.h"

#include <windows.h>

namespace {

// Kept for the whole run: the pens may ask for it at any time.
HMODULE gWintab = nullptr;
bool gTried = false;

}  // namespace

bool LoadWintab() {
  if (!gTried) {
    gTried = true;
    gWintab = ::LoadLibraryA("wintab32");
  }
  return gWintab != nullptr;
}

bool IsWintabLoaded() { return LoadWintab(); }
