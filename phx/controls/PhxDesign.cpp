/*
 * Switches the program's screen design by loading a design library, letting it fill info_, and
 * then fetching the pictures its flags name. Select is the one place that changes the design, and
 * it writes the resulting number back to the settings. The frame colour lives in a file-wide
 * variable, so FocusFrameColor works without a design object.
 */
#include "phx/controls/PhxDesign.h"

#include "platform/classlib/TDib.h"

#include <cstdio>

#include "phx/core/settings/PhxPreferences.h"
#include "albumbase/PhxEnvironment.h"

namespace {
PhxDesign* gCurrent = nullptr;
COLORREF gFrameColour = CLR_INVALID;
std::string gFolder;

using GetDesignInfoFn = void* (*)(PhxDesignInfo*);
}  // namespace

PhxDesign* GetCurrentDesign() { return gCurrent; }
void SetCurrentDesign(PhxDesign* design) { gCurrent = design; }

COLORREF FocusFrameColor() {
  return gFrameColour == CLR_INVALID ? ::GetSysColor(COLOR_ACTIVECAPTION) : gFrameColour;
}

void PhxDesign::SetFolder(const char* folder) { gFolder = folder ? folder : ""; }

PhxDesign::PhxDesign() = default;

PhxDesign::~PhxDesign() {
  Clear();
  // Another design may have been made current meanwhile, so the pointer is cleared only if it
  // still names this one.
  if (gCurrent == this) gCurrent = nullptr;
}

void PhxDesign::Clear() {
  barPicture_.Reset();
  viewPicture_.Reset();
  module_.Reset();
}

void PhxDesign::Start() {
  GeneralSettingsA& a = GetGeneralSettingsA();
  // The flag is set once, so a stored 0 is respected on later starts and not turned back into
  // design 1.
  if (!(a.displayFlags & kDesignChosen)) {
    a.displayFlags |= kDesignChosen;
    a.designNumber = 1;
  }
  Select(a.designNumber);
}

std::string PhxDesign::ModulePath(int32_t n) const {
  if (n == 0) n = info_.number;
  char name[32];
  // The number is taken modulo 100 to keep two digits: 7 gives DESIGN07.DSI and 105 gives
  // DESIGN05.DSI.
  std::snprintf(name, sizeof name, "DESIGN%02d.DSI", (int)(n % 100));
  return (gFolder.empty() ? GetProgramFolder() + "FRAME\\" : gFolder) + name;
}

HBITMAP PhxDesign::BarPicture() const {
  return info_.number != 0 && (info_.flags & kDesignBarPicture) ? barPicture_.Get() : nullptr;
}

HBITMAP PhxDesign::CellPicture() const {
  return info_.number != 0 && (info_.flags & kDesignViewPicture) ? viewPicture_.Get() : nullptr;
}

bool PhxDesign::Select(int32_t n) {
  // Choosing the current design again keeps its frame colour.
  if (n == info_.number) return false;
  gFrameColour = CLR_INVALID;
  GeneralSettingsA& a = GetGeneralSettingsA();
  if (n == 0) {
    // Flags and pictures stay as they were; the picture getters therefore test the number before
    // the flags.
    info_.number = 0;
    a.designNumber = 0;
    return true;
  }
  ScopedModule library(::LoadLibraryA(ModulePath(n).c_str()));
  auto get = library ? (GetDesignInfoFn)(void*)::GetProcAddress(library.Get(), "_GetDesignInfo") : nullptr;
  if (!get) {
    info_.number = 0;
    a.designNumber = 0;
    return true;
  }
  get(&info_);
  // Set after the library filled the record, so the requested number wins over whatever it wrote
  // there.
  info_.number = n;
  a.designNumber = n;
  if (info_.flags & kDesignFrameColour) gFrameColour = info_.frameColour;
  bool failed = false;
  if (info_.flags & kDesignBarPicture) {
    HBITMAP b = (HBITMAP)::LoadImageA(library.Get(), MAKEINTRESOURCEA(1001), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (b) {
      barPicture_.Reset(b);
    } else {
      failed = true;
    }
  }
  if (!failed && (info_.flags & kDesignViewPicture)) {
    HBITMAP b = (HBITMAP)::LoadImageA(library.Get(), MAKEINTRESOURCEA(1002), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (b) {
      viewPicture_.Reset(b);
    } else {
      failed = true;
    }
  }
  if (!failed && (info_.flags & kDesignKeepModule)) {
    // This second load takes a reference of its own for module_, because the local one ends with
    // this function.
    HMODULE keep = ::LoadLibraryA(ModulePath(n).c_str());
    if (keep) {
      module_.Reset(keep);
    } else {
      failed = true;
    }
  }
  if (failed) {
    // One missing part drops both pictures and the kept library, but the design stays selected
    // with its number and frame colour.
    info_.flags = 0;
    Clear();
  }
  return true;
}

std::unique_ptr<TDib> PhxDesign::TableBitmap() const {
  if (info_.number == 0 || !(info_.flags & kDesignViewPicture)) return nullptr;
  ScopedModule library(::LoadLibraryA(ModulePath().c_str()));
  if (!library) return nullptr;
  std::unique_ptr<TDib> picture;
  try {
    // An exception while the picture is built ends as a null result for the caller.
    picture = std::make_unique<TDib>((HINSTANCE)library.Get(), TResId(1002));
  } catch (...) {
    picture.reset();
  }
  return picture;
}

void PhxDesign::FreeResources() {
  if (!(info_.flags & kDesignBarPicture)) barPicture_.Reset();
  if (!(info_.flags & kDesignViewPicture)) viewPicture_.Reset();
  if (!(info_.flags & kDesignKeepModule)) module_.Reset();
}
