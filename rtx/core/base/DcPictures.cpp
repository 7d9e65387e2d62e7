/*
 * Draws picture records by building a temporary bitmap header for their pixel rows and handing
 * both to GDI, without converting or copying the pixels. MakeBitmapInfo supplies the header and
 * colour table; the drawing functions negate its height because the rows run from the top down,
 * and free it on return. DrawRgbRows wraps bare rows in a local record to use the same path.
 * Stretched drawing may add a mask pass, which has to come before the picture itself.
 */
#include "rtx/core/base/DcPictures.h"

#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/Memory.h"

namespace {

// Holds a header from AllocZeroed and releases it with FreeBlock on every way out of a drawing
// function.
struct BitmapInfoOwner {
  explicit BitmapInfoOwner(BITMAPINFO* i) : info(i) {}
  ~BitmapInfoOwner() { FreeBlock(info); }
  BITMAPINFO* info;
};

// A header for a plane of depth bits (1 or 8) whose colours are black to white.
BITMAPINFO* MakeGreyInfo(int32_t width, int32_t height, int32_t bits) {
  // The block is the bare header plus the whole colour table, as BITMAPINFO itself declares room
  // for only one colour.
  const uint32_t colours = bits == 1 ? 2 : 256;
  auto* info = static_cast<BITMAPINFO*>(
      AllocZeroed(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD)));
  if (!info) return nullptr;
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = width;
  info->bmiHeader.biHeight = height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = static_cast<WORD>(bits);
  info->bmiHeader.biClrUsed = colours;
  for (uint32_t i = 0; i < colours; ++i) {
    // A set 1-bit pixel becomes 255, and an 8-bit pixel keeps its own value as grey. Under AND
    // NOT, white clears the destination entirely and black keeps it.
    const BYTE level = static_cast<BYTE>(bits == 1 ? i * 255 : i);
    info->bmiColors[i] = RGBQUAD{level, level, level, 0};
  }
  return info;
}

}  // namespace

BITMAPINFO* MakeBitmapInfo(const Colorpctldef* picture, const PalletDef* palette) {
  // Depths other than 1 and 8 get no colour table, since their pixels hold the colour themselves.
  const uint32_t colours = picture->bits == 1 ? 2 : picture->bits == 8 ? 256 : 0;
  auto* info = static_cast<BITMAPINFO*>(
      AllocZeroed(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD)));
  if (!info) return nullptr;
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = static_cast<LONG>(picture->width);
  // A positive height means bottom row first to GDI, so a caller whose rows start at the top must
  // negate it.
  h.biHeight = static_cast<LONG>(picture->height);
  h.biPlanes = 1;
  h.biBitCount = picture->bits;
  h.biSizeImage = picture->planeSize;
  h.biClrUsed = colours;
  if (picture->bits == 1) {
    info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    info->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  } else if (picture->bits == 8 && palette) {
    // The palette must have 256 entries. RGBQUAD stores blue first, so the members are assigned by
    // name.
    for (int i = 0; i < 256; ++i)
      info->bmiColors[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
  }
  return info;
}

// The rows are top row first: a negative height tells the platform so.
void DrawPicture(HDC dc, int32_t x, int32_t y, const Colorpctldef* picture,
                 const PalletDef* palette) {
  BitmapInfoOwner owner(MakeBitmapInfo(picture, palette));
  if (!owner.info) return;
  owner.info->bmiHeader.biHeight = -owner.info->bmiHeader.biHeight;
  SetDIBitsToDevice(dc, x, y, picture->width, picture->height, 0, 0, 0, picture->height,
                    picture->pixels, owner.info, DIB_RGB_COLORS);
}

void DrawRgbRows(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, const void* rows) {
  if (!rows || width <= 0 || height <= 0) return;
  Colorpctldef picture{};
  picture.bits = 24;
  picture.width = (uint32_t)width;
  picture.height = (uint32_t)height;
  // At 5 pixels, 15 bytes round up to 16. GDI derives the same row length from width and depth, so
  // the caller's rows must really be padded this way.
  picture.rowBytes = (3 * width + 3) & ~3;
  picture.planeSize = (uint32_t)picture.rowBytes * picture.height;
  // The record's pointer is not const, but the drawing only reads through it.
  picture.pixels = static_cast<unsigned char*>(const_cast<void*>(rows));
  DrawPicture(dc, x, y, &picture, nullptr);
}

// The picture's rows stay as they are: a negative height draws them top row first.
void DrawPictureStretched(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h,
                          const Colorpctldef* picture, const PalletDef* palette) {
  BitmapInfoOwner owner(MakeBitmapInfo(picture, palette));
  if (!owner.info) return;
  // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining them, so no
  // mixed pixel values appear.
  const int previous = SetStretchBltMode(dc, COLORONCOLOR);
  const int32_t pw = static_cast<int32_t>(picture->width), ph = static_cast<int32_t>(picture->height);
  DWORD rop = SRCCOPY;
  // A flag without a plane, or a plane without a flag, draws the picture opaque.
  if ((picture->flags & (CPF_MASK | CPF_MASK8)) && picture->mask) {
    BitmapInfoOwner mask(MakeGreyInfo(pw, -ph, (picture->flags & CPF_MASK8) ? 8 : 1));
    if (mask.info) {
      const COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
      StretchDIBits(dc, x, y, w, h, 0, 0, pw, ph, picture->mask, mask.info, DIB_RGB_COLORS,
                    kAndNotSource);
      SetTextColor(dc, text);
      SetBkColor(dc, back);
      // Switched only once the mask pass has run; if the mask's header cannot be allocated, the
      // picture is copied opaque.
      rop = kOrSource;
    }
  }
  owner.info->bmiHeader.biHeight = -ph;
  // With OR, the picture replaces what the mask cleared, while elsewhere its black pixels keep the
  // destination.
  StretchDIBits(dc, x, y, w, h, 0, 0, pw, ph, picture->pixels, owner.info, DIB_RGB_COLORS, rop);
  SetStretchBltMode(dc, previous);
}
