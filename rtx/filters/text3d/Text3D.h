// The 3-D text filter ("立体文字...", 24-bit pictures): for one run it loads the renderer
// RTX3DT.DLL from the program folder, owns the GlfContext the renderer draws from, runs
// the settings sheet with its live preview, and merges the rendered, lit text into the
// target: the shaded text where the renderer's silhouette is set and, when the background
// is replaced, the document's background colour and a new mask elsewhere.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/core/base/Messages.h"
#include "rtx/filters/effects/FilterTable.h"
#include "rtx3dt/GlfContext.h"

constexpr int32_t kFilterText3D = 4080;
// The renderer's eleven entry points, bound by ordinal.
struct Rtx3dtEntries {
  GlfInitFn init;
  GlfDrawFn draw;
  GlfSizeFn size;
  GlfTerminateFn terminate;
  GlfUpdateFn update;
  GlfCreateBmpFn createBmp;
  GlfRenderImageFn renderImage;
  GlfRenderMaskFn renderMask;
  GlfUpdateImageFn updateImage;
  GlfUpdatePoseFn updatePose;
  GlfEventFn event;
};

// Texture records, in this order.
enum Text3DTexture { kTexCommon, kTexFace, kTexEdge, kTexSide, kTexBack, kTextureCount };
// Bits of ReleaseTextures.
enum : uint32_t { kTexBitFace = 1, kTexBitEdge = 2, kTexBitSide = 4, kTexBitBack = 8, kTexBitCommon = 16, kTexBitsAll = 31 };

class Text3D : public FilterClass {
 public:
  Text3D(Colorpctldef* target, PalletDef* palette, void* backup);
  ~Text3D() override;
  // 1 when the sheet was closed with OK; 0 on cancel, on a refused target (with a
  // message) or without the renderer or memory (without one).
  int32_t RunDialog(HWND parent) override;
  // 0 nothing rendered, 1 merged over the target, 2 merged with the background filled and
  // the mask plane made from the silhouette.
  int32_t Apply(FilterProgress progress) override;
  void ReleaseTextures(uint32_t which);

  HMODULE module = nullptr;
  uint8_t targetMaskEmpty = 0;
  GlfContext* context = nullptr;
  HFONT font = nullptr;
  Colorpctldef textures[kTextureCount] = {};
  Rtx3dtEntries entry{};
};

FilterClass* MakeText3DFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup);

// The text the filter renders: 32 bytes, kept for the program run only ("abcde" at first).
char* Text3DText();
// Cuts a text to at most 28 bytes on a character boundary into the text buffer.
void SetText3DText(const char* text);

// Loads RTX3DT.DLL from the folder of the program (never from the current folder) and
// binds all eleven ordinals; null (nothing kept loaded) when the file or any ordinal is
// missing.
HMODULE LoadRenderer(const char* folder, Rtx3dtEntries* out);

// The settings sheet: fills the worker's context from the stored settings, shows the
// sheet, stores the settings on OK. Its modal result.
int32_t RunText3DSheet(Text3D* worker, HWND parent);
// The sheet's "部品(&B)" buttons choose a pattern part: in, the face's library path (256
// bytes) and record; out, the chosen ones; false when cancelled. Tests put their own here
// (null restores the parts chooser).
using Text3DPartChooser = bool (*)(HWND owner, char* library, int32_t* record);
void SetText3DPartChooser(Text3DPartChooser chooser);
// Fills the context from the stored settings and the worker's target (as the sheet does
// before it starts the renderer), making the font.
void FillText3DContext(Text3D* worker);
// The largest power of two not above min(n, 1024); 1 for n below 2.
int32_t FloorPowerOfTwo(int32_t n);
// A part picture (24-bit, with or without an 8-bit mask) made into a renderer texture:
// power-of-two sides, RGB rows bottom row first, transparent areas in the fill colour.
bool MakeText3DTexture(const Colorpctldef& part, uint32_t fill, Colorpctldef* texture);

// Test seams: the sheet replaced (null restores it), the OpenGL library's name, the
// allocation of the silhouette bitmap.
using Text3DSheetRunner = int32_t (*)(Text3D* worker, HWND parent);
void SetText3DSheetRunner(Text3DSheetRunner runner);
void SetText3DOpenGlName(const char* name);
void SetText3DSilhouetteAllocator(void* (*allocate)(uint32_t bytes));
