// The image lists the tool windows, tool boxes and sliders draw from, made once for the
// program and freed when the frame closes; and the making of a masked image list from a
// row of bitmap resources, which the options pages share.
#pragma once
#include <windows.h>
#include <commctrl.h>

enum ToolImageListKind {
  kSliderMarks = 0,      // 8 images of 9 x 9 (bitmaps 5050..5057): the vertical and base thumbs
  kCheckMarks = 1,       // 2 images of 8 x 8 (bitmaps 8008, 8009)
  kHSliderThumbs = 2,    // 2 images of 11 x 11 (bitmaps 5058, 5059): normal and pressed
  kToolBoxMarks = 3,     // 5 images of 16 x 16 cut from the strip of bitmap 5156
  kToolImageListKinds = 4
};

// Loads the lists from the module's bitmaps (the program's own when null). Lists that are
// already loaded are kept; a list whose bitmaps are missing stays null.
void LoadToolImageLists(HINSTANCE module = nullptr);
void FreeToolImageLists();
HIMAGELIST ToolImageList(ToolImageListKind kind);

// A list of cells cx x cy, one image per bitmap id in order, with the mask colour
// (0x00RRGGBB) transparent. map3d maps the greys of the bitmaps' colour tables to the
// system's 3-D colours first (light grey becoming the button face, which is then the
// transparent colour of those bitmaps; true-colour bitmaps have no table and keep theirs). A
// missing bitmap leaves an empty cell so that later images keep their index. Null when
// the list cannot be made.
HIMAGELIST LoadMaskedImageList(HINSTANCE module, const int* ids, int count, int cx, int cy,
                               COLORREF mask, bool map3d);
