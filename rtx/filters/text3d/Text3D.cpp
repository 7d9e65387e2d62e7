/*
 * Renders three-dimensional text through a separately loaded OpenGL renderer and merges it into
 * the picture. RunDialog must succeed first: it checks the picture, creates the context, loads the
 * renderer and runs the settings sheet. Apply then has the renderer draw a mask and an image in
 * turn into one bitmap, and uses the first to decide which pixels of the second to take. The
 * destructor ends the context and releases what the object holds, while the text, the OpenGL
 * library and the replaceable hooks are shared by the whole program.
 */
#include "rtx/filters/text3d/Text3D.h"

#include <float.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"

namespace {

char gText[32] = "abcde";
HMODULE gOpenGl = nullptr;
std::string gOpenGlName;  // empty: OPENGL32.DLL of the system folder
Text3DSheetRunner gSheetRunner = nullptr;
// When set, replaces AllocZeroed for the silhouette in Apply. The block must come zeroed, as bits
// are only ORed into it, and FreeBlock must be able to release it.
void* (*gSilhouetteAlloc)(uint32_t) = nullptr;

bool LoadOpenGl() {
  // A failed load leaves the handle null, so the next call tries again.
  if (gOpenGl) return true;
  std::string path = gOpenGlName;
  if (path.empty()) {
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    path = std::string(system) + "\\OPENGL32.DLL";
  }
  gOpenGl = LoadLibraryA(path.c_str());
  return gOpenGl != nullptr;
}

std::string ProgramFolderOf() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  // In Shift-JIS the second byte of a character can be 0x5C, the code of the backslash, so a plain
  // byte search could cut the path inside a character.
  const char* slash = sjis::FindLast(path, '\\');
  return slash ? std::string(path, static_cast<size_t>(slash - path)) : std::string(path);
}

bool MaskPlaneEmpty(const Colorpctldef& t) {
  // A target without an 8-bit mask counts as having an empty one; Apply relies on this when
  // deciding whether to fill the background.
  if (!(t.flags & CPF_MASK8) || !t.mask) return true;
  for (uint32_t y = 0; y < t.height; ++y) {
    const uint8_t* row = t.mask + size_t(y) * t.maskRowBytes;
    for (uint32_t x = 0; x < t.width; ++x)
      if (row[x]) return false;
  }
  return true;
}

}  // namespace

char* Text3DText() { return gText; }

void SetText3DText(const char* text) {
  // At most 28 bytes, never half a double-byte character.
  size_t n = 0;
  while (text[n] && n < 28) {
    const size_t step = sjis::IsLeadByte(static_cast<unsigned char>(text[n])) && text[n + 1] ? 2 : 1;
    // With 27 single bytes followed by a double-byte character, 27 + 2 passes 28 and the text ends
    // at 27. The limit leaves room in gText's 32 bytes for the closing zero.
    if (n + step > 28) break;
    n += step;
  }
  std::memcpy(gText, text, n);
  gText[n] = 0;
}

void SetText3DSheetRunner(Text3DSheetRunner runner) { gSheetRunner = runner; }
void SetText3DOpenGlName(const char* name) {
  gOpenGlName = name ? name : "";
  // The program-wide library is loaded on first use and kept to the program's end; only a
  // new name lets it go, so it stays a plain handle.
  if (gOpenGl) FreeLibrary(gOpenGl);
  gOpenGl = nullptr;
}
void SetText3DSilhouetteAllocator(void* (*allocate)(uint32_t)) { gSilhouetteAlloc = allocate; }

HMODULE LoadRenderer(const char* folder, Rtx3dtEntries* out) {
  const std::string path = std::string(folder) + "\\RTX3DT.DLL";
  // The altered search path makes Windows look for the renderer's own dependencies in its folder
  // instead of the program's. The scoped handle frees the library on the early returns below.
  ScopedModule module(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module) return nullptr;
  FARPROC* slots[11] = {};
  // The order here must match the indices in the assignments below, since each entry is cast by
  // its position alone.
  const int ordinals[11] = {kGlfInit,       kGlfDraw,       kGlfSize,        kGlfTerminate,   kGlfUpdate,     kGlfCreateBmp,
                            kGlfRenderImage, kGlfRenderMask, kGlfUpdateImage, kGlfUpdatePose, kGlfEvent};
  FARPROC found[11] = {};
  for (int i = 0; i < 11; ++i) {
    found[i] = GetProcAddress(module.Get(), MAKEINTRESOURCEA(ordinals[i]));
    // A renderer without one of its entry points is no renderer (freed by its owner).
    if (!found[i]) return nullptr;
  }
  (void)slots;
  // Filled only after all eleven lookups succeeded, so a failed load leaves out untouched.
  out->init = reinterpret_cast<GlfInitFn>(found[0]);
  out->draw = reinterpret_cast<GlfDrawFn>(found[1]);
  out->size = reinterpret_cast<GlfSizeFn>(found[2]);
  out->terminate = reinterpret_cast<GlfTerminateFn>(found[3]);
  out->update = reinterpret_cast<GlfUpdateFn>(found[4]);
  out->createBmp = reinterpret_cast<GlfCreateBmpFn>(found[5]);
  out->renderImage = reinterpret_cast<GlfRenderImageFn>(found[6]);
  out->renderMask = reinterpret_cast<GlfRenderMaskFn>(found[7]);
  out->updateImage = reinterpret_cast<GlfUpdateImageFn>(found[8]);
  out->updatePose = reinterpret_cast<GlfUpdatePoseFn>(found[9]);
  out->event = reinterpret_cast<GlfEventFn>(found[10]);
  // Ownership passes to the caller; Text3D frees the handle in its destructor.
  return module.Release();
}

Text3D::Text3D(Colorpctldef* target, PalletDef* palette, void* backup) : FilterClass(target, palette, backup) {}

Text3D::~Text3D() {
  // The entry points are valid only while the module is loaded; a context left by a failed load
  // has its memory freed without the terminate call.
  if (context && module) entry.terminate(context);
  if (context) FreeBlock(context);
  context = nullptr;
  // By hand, in this order: the renderer's context ends before its library goes, and the
  // settings code reaches the font as a plain member of the worker.
  if (module) FreeLibrary(module);
  module = nullptr;
  if (font) DeleteObject(font);
  font = nullptr;
  ReleaseTextures(kTexBitsAll);
}

void Text3D::ReleaseTextures(uint32_t which) {
  // The order gives each texture slot its bit, so it must follow the indices of textures.
  static const uint32_t bits[kTextureCount] = {kTexBitCommon, kTexBitFace, kTexBitEdge, kTexBitSide, kTexBitBack};
  for (int i = 0; i < kTextureCount; ++i) {
    if (!(which & bits[i])) continue;
    FreeBlock(textures[i].pixels);
    FreeBlock(textures[i].mask);
    // Clearing the record drops the freed pointers, so a later release of the same slot does not
    // free them twice.
    textures[i] = Colorpctldef{};
  }
}

int32_t Text3D::RunDialog(HWND parent) {
  if (!LoadOpenGl()) {
    ShowMessageId(kMsgNeedOpenGl);
    return 0;
  }
  const uint32_t w = target->width, h = target->height;
  // The division drops its remainder: 1019 x 20 gives 50 and passes, 1020 x 20 gives 51 and is
  // refused. Sides under 20 are caught first, so the divisor is not zero.
  if (w < 20 || h < 20 || (w > h ? w / h : h / w) > 50) {
    ShowMessageId(kMsgText3DTooSmall);
    return 0;
  }
  // A failure from here on leaves the context for the destructor to release, and Apply refuses to
  // run without both context and module.
  context = static_cast<GlfContext*>(AllocZeroed(sizeof(GlfContext)));
  if (!context) return 0;
  module = LoadRenderer(ProgramFolderOf().c_str(), &entry);
  if (!module) return 0;
  // OpenGL's drivers may raise floating-point exceptions the program does not handle.
  const unsigned int oldMask = _controlfp(0, 0);
  _controlfp(_MCW_EM, _MCW_EM);
  targetMaskEmpty = MaskPlaneEmpty(*target) ? 1 : 0;
  int32_t result = 0;
  try {
    result = (gSheetRunner ? gSheetRunner : RunText3DSheet)(this, parent) == 1 ? 1 : 0;
  } catch (...) {
    // The failure is the driver's to tell, with the floating-point state put back.
    _clearfp();
    _controlfp(oldMask, _MCW_EM);
    throw;
  }
  // Flags raised while exceptions were masked are cleared before unmasking, or a stale one could
  // trap at a later floating-point instruction.
  _clearfp();
  _controlfp(oldMask, _MCW_EM);
  return result;
}

// Answers 0 when nothing was merged, 1 when the picture was changed, and 2 when the target's mask
// was rewritten as well.
int32_t Text3D::Apply(FilterProgress) {
  if (!context || !module) return 0;
  BeginWaitCursor();
  // Ends the wait cursor on each of the returns below.
  struct EndWait {
    ~EndWait() { EndWaitCursor(); }
  } endWait;
  const int32_t W = static_cast<int32_t>(target->width), H = static_cast<int32_t>(target->height);
  context->finalRender = 1;
  if (!entry.createBmp(context, W, H, 24)) return 0;
  // The background is replaced on request, or when an empty mask leaves no selection to respect
  // and the target is neither the whole document nor floating.
  const bool fill = Text3DReplace.Get() != 0 || (targetMaskEmpty && !wholeDocument && !floating);
  if (!context->pictureDC || !context->pictureBits) return 0;
  entry.updateImage(context);
  // The mask is drawn into the same bits that renderImage overwrites later, so it has to be packed
  // into the silhouette before that call.
  entry.renderMask(context);
  const int32_t stride = (W * 3 + 3) & ~3;
  const uint32_t silhouetteRow = ((static_cast<uint32_t>(W) + 7) / 8 + 3) & ~3u;
  uint8_t* silhouette =
      static_cast<uint8_t*>(gSilhouetteAlloc ? gSilhouetteAlloc(silhouetteRow * H) : AllocZeroed(silhouetteRow * H));
  if (!silhouette) {
    // Without the silhouette there is nothing to merge by: laying the whole rendering over
    // the picture would put the text on black and call it done.
    ShowMessageId(kMsgNoMemory);
    return 0;
  }
  for (int32_t y = 0; y < H; ++y) {
    // The rendered bitmap is stored bottom row first, so its rows are read in reverse. The
    // silhouette keeps one bit a pixel, highest bit first.
    const uint8_t* src = context->pictureBits + size_t(H - 1 - y) * stride;
    uint8_t* bitsRow = silhouette + size_t(y) * silhouetteRow;
    for (int32_t x = 0; x < W; ++x)
      if (src[3 * x]) bitsRow[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
  if (fill && !(target->mask && (target->flags & CPF_MASK8))) {
    const uint32_t maskRow = (static_cast<uint32_t>(W) + 3) & ~3u;
    // If this allocation fails the text and background are still painted; hasMask stays false and
    // the answer is 1.
    if (uint8_t* mask = static_cast<uint8_t*>(AllocZeroed(maskRow * H))) {
      FreeBlock(target->mask);
      target->mask = mask;
      target->maskRowBytes = static_cast<int32_t>(maskRow);
      target->flags |= CPF_MASK | CPF_MASK8;
    }
  }
  const bool hasMask = target->mask && (target->flags & CPF_MASK8);
  entry.renderImage(context);
  const uint8_t bg[3] = {static_cast<uint8_t>(this->fill & 0xFF), static_cast<uint8_t>((this->fill >> 8) & 0xFF),
                         static_cast<uint8_t>((this->fill >> 16) & 0xFF)};
  for (int32_t y = 0; y < H; ++y) {
    const uint8_t* src = context->pictureBits + size_t(H - 1 - y) * stride;
    const uint8_t* bitsRow = silhouette + size_t(y) * silhouetteRow;
    uint8_t* dst = target->pixels + size_t(y) * target->rowBytes;
    // The mask is written only where the background is replaced; a selection is kept.
    uint8_t* maskRow = hasMask && fill ? target->mask + size_t(y) * target->maskRowBytes : nullptr;
    for (int32_t x = 0; x < W; ++x) {
      // Silhouette pixels take the rendering. The others take the background colour when filling
      // and otherwise keep what the picture holds.
      if (bitsRow[x >> 3] & (0x80 >> (x & 7))) {
        std::memcpy(dst + 3 * x, src + 3 * x, 3);
        if (maskRow) maskRow[x] = 255;
      } else if (fill) {
        std::memcpy(dst + 3 * x, bg, 3);
        if (maskRow) maskRow[x] = 0;
      }
    }
  }
  FreeBlock(silhouette);
  if (fill && hasMask) {
    target->flags |= CPF_MASK | CPF_MASK8;
    return 2;
  }
  return 1;
}

// Null means either an id that belongs to another filter or no memory for the object.
FilterClass* MakeText3DFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup) {
  if (id != kFilterText3D) return nullptr;
  return new (std::nothrow) Text3D(target, palette, backup);
}

// Largest power of two not above n, held to 1024: 700 gives 512 and 5000 gives 1024. Anything
// below 2, negatives included, gives 1.
int32_t FloorPowerOfTwo(int32_t n) {
  int32_t p = 1;
  const int32_t limit = n < 1024 ? n : 1024;
  while (p * 2 <= limit) p *= 2;
  return p;
}
