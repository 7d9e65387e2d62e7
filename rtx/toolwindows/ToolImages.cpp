/*
 * Builds masked image lists from bitmap resources and keeps the shared ones in one array indexed
 * by kind. Loading fills only the empty slots, lookup hands out the stored handle, and freeing
 * empties the slots so that a later load starts afresh. The handles stay owned by the array, so
 * callers must not destroy them or use them after the lists are freed.
 */
#include "rtx/toolwindows/ToolImages.h"

namespace {

HIMAGELIST gLists[kToolImageListKinds] = {};

// Swaps red and blue: 0x808000 becomes red 0x80, green 0x80, blue 0. Light grey has three equal
// parts and stays the same.
COLORREF ToPlatform(COLORREF rrggbb) {
  return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

// An empty cell keeps the following images at their index.
void AddBlank(HIMAGELIST list, int cx, int cy, COLORREF mask) {
  HDC screen = ::GetDC(nullptr);
  HBITMAP blank = ::CreateCompatibleBitmap(screen, cx, cy);
  ::ReleaseDC(nullptr, screen);
  if (!blank) return;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, blank);
  HBRUSH brush = ::CreateSolidBrush(mask);
  RECT r{0, 0, cx, cy};
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ImageList_AddMasked(list, blank, mask);
  ::DeleteObject(blank);
}

}  // namespace

HIMAGELIST LoadMaskedImageList(HINSTANCE module, const int* ids, int count, int cx, int cy,
                               COLORREF mask, bool map3d) {
  if (!module) module = ::GetModuleHandleA(nullptr);
  HIMAGELIST list = ImageList_Create(cx, cy, ILC_COLOR24 | ILC_MASK, count, 0);
  if (!list) return nullptr;
  // Mapped bitmaps have the button face where they had light grey.
  const COLORREF transparent = map3d && mask == ToPlatform(0xC0C0C0) ? ::GetSysColor(COLOR_3DFACE) : mask;
  for (int i = 0; i < count; ++i) {
    HBITMAP bitmap = (HBITMAP)::LoadImageA(module, MAKEINTRESOURCEA(ids[i]), IMAGE_BITMAP, 0, 0,
                                           map3d ? LR_LOADMAP3DCOLORS : 0);
    if (!bitmap) {
      // The cell is filled with the mask colour and so draws nothing. If the second of three
      // pictures is missing, the third still has index 2.
      AddBlank(list, cx, cy, transparent);
      continue;
    }
    ImageList_AddMasked(list, bitmap, transparent);
    ::DeleteObject(bitmap);
  }
  return list;
}

void LoadToolImageLists(HINSTANCE module) {
  if (!module) module = ::GetModuleHandleA(nullptr);
  const COLORREF grey = ToPlatform(0xC0C0C0);
  // Each list is tested separately, so a list that could not be created is tried again at the next
  // call while the others are kept.
  if (!gLists[kSliderMarks]) {
    const int ids[] = {5050, 5051, 5052, 5053, 5054, 5055, 5056, 5057};
    gLists[kSliderMarks] = LoadMaskedImageList(module, ids, 8, 9, 9, grey, true);
  }
  if (!gLists[kCheckMarks]) {
    const int ids[] = {8008, 8009};
    gLists[kCheckMarks] = LoadMaskedImageList(module, ids, 2, 8, 8, grey, true);
  }
  if (!gLists[kHSliderThumbs]) {
    const int ids[] = {5058, 5059};
    gLists[kHSliderThumbs] = LoadMaskedImageList(module, ids, 2, 11, 11, grey, true);
  }
  if (!gLists[kToolBoxMarks]) {
    // One strip of five pictures on teal (the platform's colour 0x808000), not mapped.
    HBITMAP strip = (HBITMAP)::LoadImageA(module, MAKEINTRESOURCEA(5156), IMAGE_BITMAP, 0, 0, 0);
    if (strip) {
      HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 5, 0);
      // The list cuts the strip into cells 16 pixels wide. The colour is already a COLORREF, with
      // blue and green 0x80 and red 0; passing it through ToPlatform would give olive.
      if (list) ImageList_AddMasked(list, strip, (COLORREF)0x808000);
      ::DeleteObject(strip);
      gLists[kToolBoxMarks] = list;
    }
  }
}

void FreeToolImageLists() {
  for (HIMAGELIST& list : gLists) {
    if (list) ImageList_Destroy(list);
    list = nullptr;
  }
}

HIMAGELIST ToolImageList(ToolImageListKind kind) {
  return kind >= 0 && kind < kToolImageListKinds ? gLists[kind] : nullptr;
}
