// PhxWall: a parts library of pane wallpapers or picture frames under the program folder
// ("frame\PaneWall.DLB", "frame\PictFrame.DLB"), opened on first use. Per entry it keeps
// the name, a device bitmap ready for drawing (frames also their mask bitmap) and a
// brightness from which panes choose a readable text colour. An entry that cannot be read
// is tried once.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "albumpicture/ImageRecord.h"
#include "platform/Scoped.h"

class PhxWall {
 public:
  enum Kind : uint8_t { kWallpapers = 0, kFrames = 1 };
  PhxWall(const char* relativePath, Kind kind);
  ~PhxWall();
  PhxWall(const PhxWall&) = delete;
  PhxWall& operator=(const PhxWall&) = delete;

  std::string Path() const;
  int Count();
  void LoadEntry(int i);
  HBITMAP Bitmap(int i);
  HBITMAP MaskBitmap(int i);
  const char* Name(int i);
  int32_t Brightness(int i);
  bool LoadImage(int i, ImageRecord& picture);
  // Where the library lies when not under the program folder (tests).
  void SetFolder(const std::string& folder) { folder_ = folder; }

 private:
  struct Entry {
    std::string name;
    ScopedGdiObject<HBITMAP> picture;
    ScopedGdiObject<HBITMAP> mask;
    int32_t brightness = 0;
    bool tried = false;
  };
  void Release(Entry& e);

  std::string relative_;
  std::string folder_;
  Kind kind_;
  int count_ = -1;
  std::vector<Entry> entries_;
};

// The program-wide libraries: pane wallpapers ("frame\PaneWall.DLB") and picture frames
// ("frame\PictFrame.DLB"), opened on first use.
PhxWall& PaneWallpapers();
PhxWall& PictureFrames();

// A screen-compatible bitmap of the picture drawn with the palette; the mean brightness of
// its pixels when asked.
HBITMAP AverageBrightnessBitmap(const ImageRecord& picture, HPALETTE palette, int32_t* brightness);
// White text on a frame of brightness 0, black on any other; false when the frame has no bitmap.
bool FrameTextColour(PhxWall& frames, int i, COLORREF* colour);
