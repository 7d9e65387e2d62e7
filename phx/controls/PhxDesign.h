// PhxDesign: the album program's current screen design. A design is a library
// "FRAME\DESIGNnn.DSI" in the program folder that fills a design record (flags and colours)
// through "_GetDesignInfo" and brings pictures: bitmap 1001 is the bars' background, and
// while any of the low five flag bits is set the library stays loaded so that the bars can
// load their own pictures from it by the program's bitmap ids. Design 0 is none: the
// windows keep the system's colours. The bars and panes read it at every paint.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "design01/PhxDesignInfo.h"
#include "platform/Scoped.h"

class TDib;

class PhxDesign {
 public:
  // Starts empty; the application then selects the stored design (Start).
  PhxDesign();
  ~PhxDesign();
  PhxDesign(const PhxDesign&) = delete;
  PhxDesign& operator=(const PhxDesign&) = delete;

  // The stored design of the preferences (design 1 on the very first start).
  void Start();
  // Switches to design n (0: none); true when the design changed.
  bool Select(int32_t n);
  // Lets go of the pictures and the library the current flags no longer ask for.
  void FreeResources();
  // "<program folder>FRAME\DESIGNnn.DSI" for n (0: the current number).
  std::string ModulePath(int32_t n = 0) const;

  bool IsActive() const { return info_.number != 0; }
  int32_t Number() const { return info_.number; }
  int32_t Flags() const { return info_.flags; }
  const PhxDesignInfo& Info() const { return info_; }
  // The bars' background picture while the design has one, else none.
  HBITMAP BarPicture() const;
  // The album cells' background picture (bitmap 1002) while the design has one, else none.
  HBITMAP CellPicture() const;
  // The design's picture for printed tables (bitmap 1002 of its library, read anew each
  // time), owned by the caller; none without a design, when its flags name no such
  // picture, or when the library cannot give it.
  std::unique_ptr<TDib> TableBitmap() const;
  // The design library kept loaded, none when the flags do not keep it.
  HMODULE Module() const { return module_.Get(); }

  // Where the design files lie; by default the program folder's "FRAME\".
  static void SetFolder(const char* folder);

 private:
  void Clear();
  PhxDesignInfo info_{};
  ScopedGdiObject<HBITMAP> barPicture_;
  ScopedGdiObject<HBITMAP> viewPicture_;
  ScopedModule module_;
};

// The program's current design, none before the application made it (and in tests that
// set none).
PhxDesign* GetCurrentDesign();
void SetCurrentDesign(PhxDesign* design);

// The colour of the program's 2-pixel focus frames: the active-caption colour, or the
// design's own.
COLORREF FocusFrameColor();
