// Edge decoration: a frame of a given width along the target's edge, in one colour or along
// a gradation, at a constant density or one rising towards the inside or the outside, with
// a light and shade balance that makes it look raised. On a layer whose mask covers only
// part of it the frame follows the covered shape; on a layer with an empty mask the frame
// is written into the mask too. Also run by the command line's letter E.
#pragma once

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"
#include "rtx/raster/FillEngine.h"

constexpr int32_t kFilterEdgeDecoration = 3300;

enum : uint32_t { kEdgeGradation = 0x01, kEdgeInside = 0x40, kEdgeOutside = 0x80 };
enum : uint8_t { kEdgeRectangle = 0x01, kEdgeWritesMask = 0x02 };

extern GradationDef EdgeGradation;  // for the program's run: black to white at first

class EdgeDecrateter : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  // From the settings, each brought into its dialog's range (the width into 1 .. half the
  // target's shorter side, the density 1 .. 255, the balance -255 .. 255).
  void LoadSettings();
  void StoreSettings() const;
  // Rectangle mode without a partial 8-bit mask; with an empty one the mask is written too.
  void ModeFromTarget();
  int32_t MaxWidth() const;

  uint32_t flags = 0;
  uint32_t colour = 0;
  int32_t width = 2;
  int32_t previewScale = 0;
  int32_t density = 255;
  int32_t balance = 0;
  uint8_t mode = kEdgeRectangle;
  uint32_t reverse = 0;
  GradationDef gradation{};
};

// Copies source into picture and paints the frame (the picture's mask too in the
// mask-writing mode); 0 when stopped or short of memory, 2 in the mask-writing mode, else 1.
int32_t DecorateEdge(const EdgeDecrateter& f, FilterProgress progress, const uint8_t* source, Colorpctldef* picture);
