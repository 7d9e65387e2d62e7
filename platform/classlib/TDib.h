// A device-independent bitmap held in memory: header, colour table and pixel rows
// (bottom-up, 4-byte aligned as the platform stores them). Made from a bitmap resource,
// from a bitmap handle, or empty of a given size; owns its memory.
// MapUIColors replaces the fixed grey, black and white of button pictures by the user's
// current 3-D colours (in the colour table, or in the pixels of a 24-bit picture).
#pragma once
#include <windows.h>
#include <cstdlib>
#include <vector>

#include "platform/classlib/TColor.h"
#include "platform/classlib/TModule.h"
#include "platform/classlib/TRect.h"

class TDib {
 public:
  TDib(TModule& module, TResId resId);
  TDib(HINSTANCE instance, TResId resId);
  TDib(int width, int height, int bitCount);
  explicit TDib(HBITMAP bitmap);
  TDib(const TDib& other) = default;
  TDib& operator=(const TDib& other) = default;

  enum {  // which colours MapUIColors replaces
    MapFace = 0x01,       // light grey 0xC0C0C0 -> 3-D face
    MapText = 0x02,       // black -> button text
    MapShadow = 0x04,     // grey 0x808080 -> 3-D shadow
    MapHighlight = 0x08,  // white -> 3-D highlight
    MapFrame = 0x10,      // black -> window frame
  };
  void MapUIColors(UINT mapColors, const TColor* bkColor = nullptr);

  int Width() const { return info()->bmiHeader.biWidth; }
  int Height() const { return std::abs((int)info()->bmiHeader.biHeight); }
  TSize Size() const { return TSize(Width(), Height()); }
  int BitCount() const { return info()->bmiHeader.biBitCount; }
  int NumColors() const;
  RGBQUAD* GetColors() { return (RGBQUAD*)(header_.data() + info()->bmiHeader.biSize); }
  const BITMAPINFO* GetInfo() const { return info(); }
  const void* GetBits() const { return bits_.data(); }
  void* GetBits() { return bits_.data(); }
  int BytesPerLine() const { return ((Width() * BitCount() + 31) / 32) * 4; }
  // Draws the picture at dst (its own size unless dst is larger or smaller).
  int StretchBlt(HDC dc, const TRect& dst, DWORD rop = SRCCOPY) const;

 private:
  void LoadFromResource(HINSTANCE instance, TResId resId);
  const BITMAPINFO* info() const { return (const BITMAPINFO*)header_.data(); }
  std::vector<unsigned char> header_;  // BITMAPINFOHEADER + colour table
  std::vector<unsigned char> bits_;
};
