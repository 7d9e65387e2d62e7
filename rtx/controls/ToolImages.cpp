/*
 * Builds masked image lists from bitmap resources and keeps four of them for the whole program.
 * LoadToolImageLists fills the empty slots of gLists, three of them through LoadMaskedImageList;
 * ToolImageList hands out the handles and FreeToolImageLists empties the slots. The slots own the
 * lists, so a handle obtained earlier must not be used after the freeing.
 */
#include "rtx/controls/ToolImages.h"

#include "platform/Scoped.h"

namespace {

ScopedImageList gLists[kToolImageListKinds];

COLORREF ToPlatform(COLORREF rrggbb) {
  // COLORREF keeps red in the low byte, so the outer bytes of 0xRRGGBB are swapped; for the grey
  // 0xC0C0C0 both orders are equal.
  return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

// An empty cell keeps the following images at their index.
void AddBlank(HIMAGELIST list, int cx, int cy, COLORREF mask) {
  // Made from the screen DC: a fresh memory DC would give a monochrome bitmap.
  const ScopedGdiObject<HBITMAP> blank(::CreateCompatibleBitmap(ScopedGetDC(nullptr).Get(), cx, cy));
  if (!blank) return;
  {
    // The scope deselects the bitmap and deletes the DC before the bitmap goes to the image list,
    // which must not be given one still selected into a DC.
    const ScopedCreateDC dc(::CreateCompatibleDC(nullptr));
    const ScopedSelectObject selected(dc.Get(), blank.Get());
    const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(mask));
    RECT r{0, 0, cx, cy};
    ::FillRect(dc.Get(), &r, brush.Get());
  }
  ImageList_AddMasked(list, blank.Get(), mask);
}

// Bits per pixel of a bitmap resource (0 when it cannot be read).
int ResourceBitCount(HINSTANCE module, int id) {
  HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(id), RT_BITMAP);
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const auto* header = loaded ? static_cast<const BITMAPINFOHEADER*>(::LockResource(loaded)) : nullptr;
  if (!header || ::SizeofResource(module, found) < sizeof(BITMAPCOREHEADER)) return 0;
  // The older, shorter header has its bit count at another offset, so biSize decides which layout
  // to read.
  if (header->biSize == sizeof(BITMAPCOREHEADER)) return reinterpret_cast<const BITMAPCOREHEADER*>(header)->bcBitCount;
  return ::SizeofResource(module, found) < sizeof(BITMAPINFOHEADER) ? 0 : header->biBitCount;
}

}  // namespace

HIMAGELIST LoadMaskedImageList(HINSTANCE module, const int* ids, int count, int cx, int cy,
                               COLORREF mask, bool map3d) {
  if (!module) module = ::GetModuleHandleA(nullptr);
  HIMAGELIST list = ImageList_Create(cx, cy, ILC_COLOR24 | ILC_MASK, count, 0);
  if (!list) return nullptr;
  // Mapping rewrites a colour table, where light grey becomes the button face; a
  // true-colour bitmap has no table and keeps its light grey ground.
  const COLORREF mapped = map3d && mask == ToPlatform(0xC0C0C0) ? ::GetSysColor(COLOR_3DFACE) : mask;
  for (int i = 0; i < count; ++i) {
    const ScopedGdiObject<HBITMAP> bitmap((HBITMAP)::LoadImageA(module, MAKEINTRESOURCEA(ids[i]), IMAGE_BITMAP, 0, 0,
                                                                map3d ? LR_LOADMAP3DCOLORS : 0));
    if (!bitmap) {
      AddBlank(list, cx, cy, mask);
      continue;
    }
    const int bits = ResourceBitCount(module, ids[i]);
    // The mask has to match the ground as loaded: with map3d and a light grey mask, an 8-bit
    // picture has the button face there, a 24-bit one still 0xC0C0C0.
    ImageList_AddMasked(list, bitmap.Get(), bits > 0 && bits <= 8 ? mapped : mask);
  }
  return list;
}

void LoadToolImageLists(HINSTANCE module) {
  if (!module) module = ::GetModuleHandleA(nullptr);
  const COLORREF grey = ToPlatform(0xC0C0C0);
  if (!gLists[kSliderMarks]) {
    const int ids[] = {5050, 5051, 5052, 5053, 5054, 5055, 5056, 5057};
    gLists[kSliderMarks].Reset(LoadMaskedImageList(module, ids, 8, 9, 9, grey, true));
  }
  if (!gLists[kCheckMarks]) {
    const int ids[] = {8008, 8009};
    gLists[kCheckMarks].Reset(LoadMaskedImageList(module, ids, 2, 8, 8, grey, true));
  }
  if (!gLists[kHSliderThumbs]) {
    const int ids[] = {5058, 5059};
    gLists[kHSliderThumbs].Reset(LoadMaskedImageList(module, ids, 2, 11, 11, grey, true));
  }
  if (!gLists[kToolBoxMarks]) {
    // One strip of five pictures on teal (the platform's colour 0x808000), not mapped.
    const ScopedGdiObject<HBITMAP> strip((HBITMAP)::LoadImageA(module, MAKEINTRESOURCEA(5156), IMAGE_BITMAP, 0, 0, 0));
    if (strip) {
      HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 5, 0);
      // The image count follows from the strip's width: 80 pixels make five 16-pixel images.
      if (list) ImageList_AddMasked(list, strip.Get(), (COLORREF)0x808000);
      gLists[kToolBoxMarks].Reset(list);
    }
  }
}

void FreeToolImageLists() {
  for (ScopedImageList& list : gLists) list.Reset();
}

// The handle stays owned by gLists; the caller must not destroy it.
HIMAGELIST ToolImageList(ToolImageListKind kind) {
  return kind >= 0 && kind < kToolImageListKinds ? gLists[kind].Get() : nullptr;
}
