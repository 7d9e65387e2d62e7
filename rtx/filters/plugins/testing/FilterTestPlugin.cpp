// A filter plug-in built by the tree to prove the host: an invert in 16-row tiles with
// progress and stop, a request for planes the picture lacks, its own Cancel, rectangles
// past the picture and inverted ones, input at another rate, the selection mask, a plug-in
// that writes the host's fields, and the host's services (colour conversion and chooser,
// resampling, pixel display, a floating-point division by zero).
// SLOW_START makes loading the library take a while (a scan stopped mid-load); TILE_ROWS
// sets the invert's rectangle height.
#include <windows.h>

#include <cstring>

#include "rtx/filters/plugins/PluginInterface.h"

namespace {

#ifndef TILE_ROWS
#define TILE_ROWS 16
#endif
constexpr int16_t kTile = TILE_ROWS;

int16_t Height(const FilterRecord* r) { return r->filterRect.bottom; }
int16_t Width(const FilterRecord* r) { return r->filterRect.right; }

void SetTile(FilterRecord* r, int16_t top) {
  const int16_t bottom = top + kTile < Height(r) ? (int16_t)(top + kTile) : Height(r);
  if (top >= Height(r)) {
    r->inRect = r->outRect = PluginRect16{0, 0, 0, 0};
    return;
  }
  r->inRect = r->outRect = PluginRect16{top, 0, bottom, Width(r)};
  r->inLoPlane = r->outLoPlane = 0;
  r->inHiPlane = r->outHiPlane = (int16_t)(r->planes - 1);
}

}  // namespace

extern "C" {

__declspec(dllexport) void __cdecl InvertMain(int16_t selector, FilterRecord* r, intptr_t* data, int16_t* result) {
  switch (selector) {
    case kPluginSelectorParameters:
      ++*data;  // the host keeps the word between runs
      break;
    case kPluginSelectorStart:
      r->progressProc(0, Height(r));
      SetTile(r, 0);
      break;
    case kPluginSelectorContinue: {
      const int32_t bytes = r->planes * (r->outRect.right - r->outRect.left);
      for (int16_t y = 0; y < r->outRect.bottom - r->outRect.top; ++y) {
        const uint8_t* in = static_cast<uint8_t*>(r->inData) + y * r->inRowBytes;
        uint8_t* out = static_cast<uint8_t*>(r->outData) + y * r->outRowBytes;
        for (int32_t i = 0; i < bytes; ++i) out[i] = (uint8_t)(255 - in[i]);
      }
      r->progressProc(r->outRect.bottom, Height(r));
      if (r->abortProc()) {
        *result = -128;  // the user stopped it
        return;
      }
      SetTile(r, r->outRect.bottom);
      break;
    }
    default:
      break;
  }
}

// A request for one plane more than the picture has: the host must refuse it.
__declspec(dllexport) void __cdecl BadPlanesMain(int16_t selector, FilterRecord* r, intptr_t*, int16_t*) {
  if (selector == kPluginSelectorStart) {
    r->outRect = PluginRect16{0, 0, Height(r), Width(r)};
    r->outLoPlane = 0;
    r->outHiPlane = r->planes;
  } else if (selector == kPluginSelectorContinue) {
    std::memset(r->outData, 7, (size_t)r->outRowBytes * Height(r));
    r->outRect = PluginRect16{0, 0, 0, 0};
  }
}

// The user cancels the plug-in's own dialog.
__declspec(dllexport) void __cdecl CancelMain(int16_t selector, FilterRecord*, intptr_t*, int16_t* result) {
  if (selector == kPluginSelectorParameters) *result = 1;
}

// First a rectangle past every edge (filled with 0x11 as far as the host's row bytes
// say), with the record's whole size enlarged to take it in, then an inverted one; the
// data word records what the host handed out:
// bit 0 the clipped row bytes, bit 1 no buffer for the inverted rectangle.
__declspec(dllexport) void __cdecl OutsideMain(int16_t selector, FilterRecord* r, intptr_t* data, int16_t*) {
  if (selector == kPluginSelectorStart) {
    *data = 0;
    r->wholeSize = PluginPoint16{(int16_t)(Height(r) + 10), (int16_t)(Width(r) + 10)};
    r->outRect = PluginRect16{-5, -5, (int16_t)(Height(r) + 10), (int16_t)(Width(r) + 10)};
    r->outLoPlane = 0;
    r->outHiPlane = (int16_t)(r->planes - 1);
  } else if (selector == kPluginSelectorContinue) {
    if (r->outRect.top < 0) {
      if (r->outRowBytes == ((r->planes * Width(r) + 3) & ~3)) *data |= 1;
      for (int16_t y = 0; y < Height(r); ++y)
        std::memset(static_cast<uint8_t*>(r->outData) + y * r->outRowBytes, 0x11, (size_t)r->planes * Width(r));
      r->outRect = PluginRect16{10, 0, 5, Width(r)};
    } else {
      if (!r->outData && r->outRowBytes == 0) *data |= 2;
      r->outRect = PluginRect16{0, 0, 0, 0};
    }
  }
}

// The output becomes the mask the host handed out.
__declspec(dllexport) void __cdecl MaskMain(int16_t selector, FilterRecord* r, intptr_t*, int16_t*) {
  if (selector == kPluginSelectorStart) {
    r->outRect = r->maskRect = PluginRect16{0, 0, Height(r), Width(r)};
    r->outLoPlane = 0;
    r->outHiPlane = (int16_t)(r->planes - 1);
  } else if (selector == kPluginSelectorContinue) {
    for (int16_t y = 0; y < Height(r); ++y)
      for (int16_t x = 0; x < Width(r); ++x)
        for (int16_t p = 0; p < r->planes; ++p)
          static_cast<uint8_t*>(r->outData)[y * r->outRowBytes + x * r->planes + p] =
              r->maskData ? static_cast<uint8_t*>(r->maskData)[y * r->maskRowBytes + x] : 1;
    r->outRect = r->maskRect = PluginRect16{0, 0, 0, 0};
  }
}

// Row 0 of a grey picture receives: the grey of RGB (10, 20, 30) (3 bytes), the RGB of
// CMYK (255, 0, 0, 9) (3 bytes), the chooser's answer, a resampled value, displayPixels'
// answer, 1 when 1.0 / 0.0 came back infinite, the host's imageMode and planes, and
// displayPixels' answers to inverted bounds and to a rectangle reaching outside them, and
// the whole dots of the horizontal and vertical resolution.
__declspec(dllexport) void __cdecl ServicesMain(int16_t selector, FilterRecord* r, intptr_t* data, int16_t*) {
  static uint8_t results[16];
  if (selector == kPluginSelectorStart) {
    PluginColorServicesInfo info{};
    info.infoSize = sizeof info;
    info.selector = 1;
    info.sourceSpace = 0;
    info.resultSpace = 4;
    info.colorComponents[0] = 10, info.colorComponents[1] = 20, info.colorComponents[2] = 30;
    r->colorServices(&info);
    for (int i = 0; i < 3; ++i) results[i] = (uint8_t)info.colorComponents[i];
    info.sourceSpace = 2;
    info.resultSpace = 0;
    info.colorComponents[0] = 255, info.colorComponents[1] = 0, info.colorComponents[2] = 0, info.colorComponents[3] = 9;
    r->colorServices(&info);
    for (int i = 0; i < 3; ++i) results[3 + i] = (uint8_t)info.colorComponents[i];
    info.selector = 0;
    info.sourceSpace = 0;
    results[6] = (uint8_t)r->colorServices(&info);
    // Half way between 100 and 200 (columns 0 and 1 of a 2 x 1 plane).
    uint8_t source[4] = {100, 200, 0, 0}, out[4] = {};
    PluginImagePlane from{source, {0, 0, 1, 2}, 4, 1}, to{out, {0, 0, 1, 1}, 4, 1};
    PluginRect16 area{0, 0, 1, 1};
    PluginFixed coords[2] = {0, 0x8000};
    r->imageServicesProcs->interpolate2D(&from, &to, &area, coords, 0);
    results[7] = out[0];
    uint8_t pixels[3 * 4] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    PluginPixelMap map{1, 0, 0, 1, 4, 3, 12, 3, 1, pixels};
    PluginRect16 shown{0, 0, 1, 4};
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    results[8] = (uint8_t)r->displayPixels(&map, &shown, 0, 0, dc);
    PluginPixelMap inverted{1, 0, 4, 1, 0, 1, 12, 1, 1, pixels};
    PluginRect16 one{0, 0, 1, 1};
    results[12] = (uint8_t)r->displayPixels(&inverted, &one, 0, 0, dc);
    PluginRect16 beyond{0, 2, 1, 8};
    results[13] = (uint8_t)r->displayPixels(&map, &beyond, 0, 0, dc);
    results[14] = (uint8_t)(r->imageHRes >> 16);
    results[15] = (uint8_t)(r->imageVRes >> 16);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    volatile double zero = 0.0;
    const double quotient = 1.0 / zero;
    results[9] = quotient > 1e300 ? 1 : 0;
    results[10] = (uint8_t)r->imageMode;
    results[11] = (uint8_t)r->planes;
    *data = 0;
    r->outRect = PluginRect16{0, 0, 1, Width(r)};
    r->outLoPlane = r->outHiPlane = 0;
  } else if (selector == kPluginSelectorContinue) {
    std::memcpy(r->outData, results, Width(r) < 16 ? Width(r) : 16);
    r->outRect = PluginRect16{0, 0, 0, 0};
  }
}

// The whole picture at half its size into the top-left quarter: the input asked for at
// inputRate 2.0 over the quarter's rectangle. With a mask, the mask at maskRate 2.0 goes
// into the first plane instead, to show what the host handed over.
__declspec(dllexport) void __cdecl HalfMain(int16_t selector, FilterRecord* r, intptr_t*, int16_t*) {
  if (selector == kPluginSelectorStart) {
    r->inputRate = 0x20000;
    r->inRect = r->outRect = PluginRect16{0, 0, (int16_t)(Height(r) / 2), (int16_t)(Width(r) / 2)};
    r->inLoPlane = r->outLoPlane = 0;
    r->inHiPlane = r->outHiPlane = (int16_t)(r->planes - 1);
    if (r->haveMask == 1) {
      r->maskRate = 0x20000;
      r->maskRect = r->outRect;
    }
  } else if (selector == kPluginSelectorContinue) {
    const int32_t width = r->outRect.right - r->outRect.left;
    const int32_t bytes = r->planes * width;
    for (int16_t y = 0; y < r->outRect.bottom - r->outRect.top; ++y) {
      uint8_t* out = static_cast<uint8_t*>(r->outData) + y * r->outRowBytes;
      std::memcpy(out, static_cast<uint8_t*>(r->inData) + y * r->inRowBytes, (size_t)bytes);
      if (r->maskData)
        for (int32_t x = 0; x < width; ++x) out[x * r->planes] = static_cast<uint8_t*>(r->maskData)[y * r->maskRowBytes + x];
    }
    r->inRect = r->outRect = r->maskRect = PluginRect16{0, 0, 0, 0};
  }
}

// A plug-in that writes what the host fills: it claims a mask on a picture that has none and
// asks for it, fills the top half with 0x22 as far as the host's row bytes say and then
// multiplies outRowBytes by 16, asks for the bottom half and gives up there (-50). The data
// word records bit 0 when no mask was handed out for the top half, bit 1 for the bottom.
__declspec(dllexport) void __cdecl RogueMain(int16_t selector, FilterRecord* r, intptr_t* data, int16_t* result) {
  const int16_t half = (int16_t)(Height(r) / 2);
  if (selector == kPluginSelectorStart) {
    *data = 0;
    r->haveMask = 1;
    r->maskRect = r->outRect = PluginRect16{0, 0, half, Width(r)};
    r->outLoPlane = 0;
    r->outHiPlane = (int16_t)(r->planes - 1);
  } else if (selector == kPluginSelectorContinue) {
    if (r->outRect.top == 0) {
      if (!r->maskData) *data |= 1;
      for (int16_t y = 0; y < half; ++y)
        std::memset(static_cast<uint8_t*>(r->outData) + y * r->outRowBytes, 0x22, (size_t)r->planes * Width(r));
      r->outRowBytes *= 16;
      r->haveMask = 1;
      r->maskRect = r->outRect = PluginRect16{half, 0, Height(r), Width(r)};
    } else {
      if (!r->maskData) *data |= 2;
      *result = kPluginBadParameter;
    }
  }
}

}  // extern "C"

// The old form's entry, named from its resource number.
extern "C" __declspec(dllexport) void __cdecl ENTRYPOINT1(int16_t selector, FilterRecord* r, intptr_t* data,
                                                          int16_t* result) {
  InvertMain(selector, r, data, result);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
#ifdef SLOW_START
  if (reason == DLL_PROCESS_ATTACH) ::Sleep(300);
#else
  (void)reason;
#endif
  return TRUE;
}
