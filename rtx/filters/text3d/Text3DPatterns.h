// The parts-library patterns of the 3-D text's faces: which part of which library each
// of the five textures (common, face, edge, side, back) shows, kept in RTX.INI's section
// "3DText", and the loading of those parts into the worker's textures.
#pragma once

#include <cstdint>

#include "rtx/filters/text3d/Text3D.h"
#include "rtxcom3/rtxcom3.h"

struct Text3DLibraryChoice {
  char name[kTextureCount][256];
  int32_t record[kTextureCount];
};

void ReadText3DLibraries(Text3DLibraryChoice* choice);
void WriteText3DLibraries(const Text3DLibraryChoice& choice);
// Releases the worker's textures and makes each named part into its texture; a part
// that cannot be read leaves its texture empty.
void LoadText3DTextures(Text3D* worker, const Text3DLibraryChoice& choice);
