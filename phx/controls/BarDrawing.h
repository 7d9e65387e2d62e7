// What every bar and gadget of the main window shares in its drawing: the background rule
// (the screen design's picture tiled in line with the main window, else its colour, else the
// system face colour), the one-pixel button frames, the embossed look of a disabled picture,
// the pictures as one-image lists made transparent by a mask colour, and the off-screen
// painting of a gadget.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>

#include "platform/classlib/TCommCtrl.h"

class TWindow;
class TGadget;

constexpr COLORREF kBarMaskColour = RGB(0xC0, 0xC0, 0xC0);

// A one-pixel frame inside r; the last row and column stay untouched. Colour A top and
// left, colour B bottom and right (raised: highlight then shadow; sunken: the reverse).
void DrawButtonFrame(HDC dc, const RECT& r, COLORREF a, COLORREF b, bool chamfered);
void DrawChamferedFrame(HDC dc, const RECT& r, COLORREF a, COLORREF b);
// The embossed disabled look; with maskOnly only the shadow silhouette of the mask.
void DrawDisabledPicture(HDC dc, int x, int y, HIMAGELIST pictures, int index, bool maskOnly);

// A bitmap resource of the module as a one-image list (24-bit colour with a mask, the mask
// colour's pixels transparent). Throws when the bitmap does not load.
std::unique_ptr<TImageList> LoadBarPicture(HINSTANCE module, int bitmapId, COLORREF mask = kBarMaskColour);
SIZE PictureSize(HIMAGELIST pictures);

// The position of the window's client origin inside the main window's client area.
POINT MainWindowOffset(HWND window);
// Tiles the bitmap over r with the tiling starting at origin (negated offset of r's DC in
// the pattern).
void TileBitmap(HDC dc, const RECT& r, HBITMAP bitmap, POINT origin);

struct BarLook {
  HBITMAP picture = nullptr;  // the design's bar picture, or none
  COLORREF face = 0;          // the design's bar colour, or the system face colour
  COLORREF text = 0;          // the design's text colour, or black
  bool design = false;        // a design is in use
};
// Read from the current design at every paint, never kept.
BarLook CurrentBarLook();
// The background rule over r, where tileOffset is r's DC origin inside the main window's
// client area.
void PaintBarBackground(HDC dc, const RECT& r, POINT tileOffset);
// The panes' background: the design's picture or colour, else the button face.
void PaintPaneBackground(HDC dc, const RECT& r, POINT tileOffset);

// Paints a gadget through an off-screen bitmap of its size: paint(memoryDC, width, height)
// draws at (0, 0); a failure fills the gadget with the face colour and answers false.
bool PaintOffScreen(HDC target, int width, int height, const std::function<void(HDC, int, int)>& paint);
// The tile offset of a gadget: its bounds' corner plus its window's MainWindowOffset.
POINT GadgetTileOffset(TGadget& gadget);
