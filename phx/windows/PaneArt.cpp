/*
 * Connects the cells to the two shared libraries by callbacks that take an index, so the library
 * is asked at each call.
 */
#include "phx/windows/PaneArt.h"

#include "phx/imaging/PhxWall.h"
#include "phx/windows/CellDC.h"

void ConnectProgramCellArt() {
  const CellArt& current = GetCellArt();
  // One callback already set is enough to keep the present art whole.
  if (current.wallpaper || current.wallpaperBrightness || current.frame) return;
  CellArt art;
  art.wallpaper = [](int i) { return PaneWallpapers().Bitmap(i); };
  art.wallpaperBrightness = [](int i) { return static_cast<int>(PaneWallpapers().Brightness(i)); };
  art.frame = [](int i) {
    CellFrameArt f;
    PhxWall& frames = PictureFrames();
    f.image = frames.Bitmap(i);
    f.mask = frames.MaskBitmap(i);
    f.hasTextColour = FrameTextColour(frames, i, &f.textColour);
    return f;
  };
  SetCellArt(art);
}
