// Texturize: the relief of a grey texture tiled over the picture at a scale (the brightness
// difference towards one of eight neighbours) lightens or darkens every pixel by that
// relief times a strength. The texture is the paint tools' fill pattern until one is picked
// from a texture library ("texturize" and "texturizeno" of "Lib" in RTX.INI).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterTexturize = 4430;

// The four reliefs at (a, b), (a, b + 1), (a + 1, b + 1), (a + 1, b) weighted by the low ten
// bits of u and v.
int32_t BilinearTexture(int32_t u, int32_t v, int32_t r00, int32_t r01, int32_t r11, int32_t r10);

class Texturize : public FilterClass {
 public:
  using FilterClass::FilterClass;
  ~Texturize() override;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  // Every step-th pixel of rect of source into destination from its top-left corner (zoom in
  // sixteenths); 1, or 0 when stopped or without a texture.
  int32_t ApplyRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                    Colorpctldef* destination, int32_t zoom) const;
  // The grey copy of the current fill pattern; false when it cannot serve.
  bool UseFillPattern();
  // Takes a loaded part's planes as the texture, made grey (8 or 24 bits only).
  bool SetTexture(Colorpctldef* part);

  // The texture position of picture pixel (x, y) in 1/1024 texture pixels.
  void TexturePosition(int32_t x, int32_t y, int32_t* u, int32_t* v) const;
  int32_t ReliefAt(int32_t u, int32_t v) const;
  int32_t ReliefAtPixel(int32_t px, int32_t py) const;

  int32_t strength = 1;   // 1 .. 100
  int32_t scale = 10;     // 10 .. 300 percent
  int32_t direction = 0;  // 0 .. 7: (-1,-1) (0,-1) (1,-1) (-1,0) (1,0) (-1,1) (0,1) (1,1)
  Colorpctldef texture{};
  int32_t record = 0;
  std::string libraryPath;
};
