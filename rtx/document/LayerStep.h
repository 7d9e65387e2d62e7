// What a layer step keeps (private to the layer list and its steps).
#pragma once

#include <cstdint>
#include <vector>

#include "rtx/document/Layers.h"

// One layer as a step keeps it: its id and record always; its planes (and its text object,
// with text) only while the step holds them, which is when they differ on the two sides of
// the step. The background layer's planes are the document picture's pixel plane and, with
// mask, its mask plane (maskFlags: the picture's mask bits that go with it).
struct KeptLayer {
  LayerId id;
  LayerRecord record;
  bool held;
  bool text;
  bool mask;
  uint32_t maskFlags;
  Colorpctldef picture;  // owned while held
  void* textObject;      // owned while held with text
};

struct LayerStackState {
  VDefLayerList* list = nullptr;
  std::vector<KeptLayer> layers;  // bottom first
  LayerId current = 0;
  int32_t nextNumber = 1;
  int32_t xDpi = 0, yDpi = 0;
  uint32_t background = 0;
};
