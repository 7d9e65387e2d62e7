/*
 * Moves the pattern choices between the INI section and the worker's textures. A library name and
 * record are read per texture slot, the record is opened through the parts library, its planes are
 * copied out, and the copy is turned into a renderer texture in the slot of the same index. The
 * context borrows those texture pixels, so the materials have to be applied again after each load.
 */
#include "rtx/filters/text3d/Text3DPatterns.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "rtx/core/RtxFolders.h"
#include "rtx/core/base/Memory.h"
#include "rtxcom3/LibraryAccess.h"

namespace {

const char* const kNameKeys[kTextureCount] = {"CommLibName", "FaceLibName", "EdgeLibName", "SideLibName", "BackLibName"};
const char* const kNumberKeys[kTextureCount] = {"CommLibNo", "FaceLibNo", "EdgeLibNo", "SideLibNo", "BackLibNo"};

uint8_t* CopyPlane(const uint8_t* from, uint32_t bytes) {
  if (!from || !bytes) return nullptr;
  uint8_t* to = static_cast<uint8_t*>(AllocZeroed(bytes));
  if (to) std::memcpy(to, from, bytes);
  return to;
}

// The planes are copied because the picture belongs to lib, which is destroyed on return. A part
// without a usable mask also loses its mask flags, so flags and pointer agree.
bool LoadThroughLibrary(const char* library, int32_t record, Colorpctldef* part) {
  std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(library, 0));
  if (!lib || record < 0) return false;
  lib->MakeNameList();
  if (!lib->LoadImageA(record)) return false;
  const Colorpctldef& p = lib->picture;
  if (p.bits != 24 || !p.pixels) return false;
  *part = p;
  part->pixels = CopyPlane(p.pixels, p.planeSize);
  part->mask = (p.flags & CPF_MASK) ? CopyPlane(p.mask, static_cast<uint32_t>(p.maskRowBytes) * p.height) : nullptr;
  if (!part->mask) part->flags &= ~(CPF_MASK | CPF_MASK8);
  return part->pixels != nullptr;
}

}  // namespace

void ReadText3DLibraries(Text3DLibraryChoice* choice) {
  for (int i = 0; i < kTextureCount; ++i) {
    choice->name[i][0] = 0;
    ReadIniString("3DText", kNameKeys[i], choice->name[i], sizeof choice->name[i], "");
    choice->name[i][255] = 0;
    choice->record[i] = ReadIniInt("3DText", kNumberKeys[i], 0);
  }
}

void WriteText3DLibraries(const Text3DLibraryChoice& choice) {
  for (int i = 0; i < kTextureCount; ++i) {
    WriteIniString("3DText", kNameKeys[i], choice.name[i]);
    WriteIniInt("3DText", kNumberKeys[i], choice.record[i]);
  }
}

void LoadText3DTextures(Text3D* worker, const Text3DLibraryChoice& choice) {
  // Everything is released first, so a slot whose name is empty or whose part fails to load ends
  // up empty instead of keeping its old picture.
  worker->ReleaseTextures(kTexBitsAll);
  for (int i = 0; i < kTextureCount; ++i) {
    if (!choice.name[i][0]) continue;
    Colorpctldef part{};
    if (!LoadThroughLibrary(choice.name[i], choice.record[i], &part)) continue;
    MakeText3DTexture(part, static_cast<uint32_t>(worker->fill), &worker->textures[i]);
    FreeBlock(part.pixels);
    FreeBlock(part.mask);
  }
}
