/*
 * Moves pictures and short texts between the program and the Windows clipboard. A copied picture
 * becomes a private block that is kept here while the formats are only announced;
 * RenderClipboardFormat makes the data when it is asked for, and RenderAllClipboardFormats hands
 * everything over at once. Pasting goes through GetPictureFromClipboard, which picks one format,
 * lets the matching reader check and decode it, and may pass the result to ConvertPictureForTarget
 * for the open picture's depth. The owner window, the class name and the two kept blocks are
 * shared state, so RegisterImageClipboardFormat has to come before a copy that relies on delayed
 * rendering.
 */
#include "rtx/files/ClipBoard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/ViewDrawing.h"
#include "platform/Scoped.h"
#include "rtx/files/ClipBlock.h"
#include "rtx/raster/Compositing.h"
#include "rtx/raster/ConvertCPCL.h"
#include "rtxcom3/LibraryAccess.h"

namespace {

// The limit for each side of a pasted picture, in pixels; a larger one is reported as
// kClipReadTooLarge.
constexpr uint32_t kMaxClipSide = 9999;
constexpr int16_t kClipPictureMode = 50;
// A multiple of 3, so that a band of the enlarged metafile drawing holds whole groups of three
// rows.
constexpr int32_t kMetafileBandRows = 150;

// While this is null, PutPictureOnClipboard cannot delay rendering and supplies the data of every
// format at once.
HWND gOwner = nullptr;
UINT gPrivateFormat = 0;
std::string gClassName = "RTX.Document.1";
// The blocks kept for delayed rendering: the link block and the private block.
ScopedGlobal gLinkBlock;
// Held together with gLinkBlock or not at all: rendering needs both, and FreeClipboardCache drops
// both.
ScopedGlobal gPrivateBlock;

// The length of a DIB row, which is padded to a multiple of four bytes. Five pixels of 24 bits are
// 120 bits: (120 + 31) / 32 * 4 = 16 bytes.
uint64_t DibRow(uint64_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

HGLOBAL ShareableBlock(size_t size) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, size); }

// A metafile picture block owns its metafile: both go.
void FreeMetafilePict(HGLOBAL pict) {
  // The locals end in reverse order: the metafile is deleted first, then the block is unlocked and
  // last freed. The handle of the metafile stands inside the block, so it has to be read before
  // the block goes.
  const ScopedGlobal owned(pict);
  const ScopedGlobalLock lock(pict);
  const auto* p = lock.As<METAFILEPICT>();
  const ScopedMetaFile metafile(p ? p->hMF : nullptr);
}

// ---- reading pixels of any stored form as colours ----

// A picture as stored somewhere (a DIB or a private block): rows of top-down index y at
// Row(y), colours through its table.
struct PixelSource {
  // The reader checks that the rows lie inside the block before it uses them; the methods here
  // test no bounds.
  uint32_t bits = 0;  // 1, 4, 8, 16, 24 or 32
  uint32_t width = 0;
  uint32_t height = 0;
  const unsigned char* base = nullptr;
  uint64_t stride = 0;
  bool bottomUp = false;
  // Zeroed in full, so an index beyond the entries that were read gives black.
  uint32_t table[256] = {};  // 0x00RRGGBB
  uint32_t masks[3] = {};    // 16 and 32 bits: red, green, blue

  const unsigned char* Row(uint32_t y) const { return base + (bottomUp ? height - 1 - y : y) * stride; }
  // The leftmost pixel stands in the highest bits of its byte. At 1 bit, x = 9 reads bit 6 of byte
  // 1; at 4 bits, an even x takes the upper half of the byte.
  uint32_t Index(const unsigned char* row, uint32_t x) const {
    switch (bits) {
      case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
      case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
      default: return row[x];
    }
  }
  // Scales the bits under a mask to 0..255. With mask 0x7C00 the shift is 10 and m is 31, so a
  // field of 31 gives 255 and one of 16 gives 16 * 255 / 31 = 131.
  static uint32_t Channel(uint32_t pixel, uint32_t mask) {
    // Without this test the loop below would find no set bit to stop at.
    if (!mask) return 0;
    uint32_t shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t m = mask >> shift;
    return ((pixel >> shift) & m) * 255 / m;
  }
  uint32_t Colour(const unsigned char* row, uint32_t x) const {
    switch (bits) {
      // Stored pixels run blue, green, red, while the result has red in the high byte.
      case 24: return (uint32_t)row[3 * x + 2] << 16 | (uint32_t)row[3 * x + 1] << 8 | row[3 * x];
      case 16:
      case 32: {
        const uint32_t p = bits == 16 ? (uint32_t)row[2 * x] | (uint32_t)row[2 * x + 1] << 8
                                      : (uint32_t)row[4 * x] | (uint32_t)row[4 * x + 1] << 8 |
                                            (uint32_t)row[4 * x + 2] << 16 | (uint32_t)row[4 * x + 3] << 24;
        return Channel(p, masks[0]) << 16 | Channel(p, masks[1]) << 8 | Channel(p, masks[2]);
      }
      default: return table[Index(row, x)];
    }
  }
};

// Entry i has to be the grey of level i, so that the indices can serve as grey levels unchanged.
bool IsGreyRamp(const uint32_t* table) {
  for (uint32_t i = 0; i < 256; ++i)
    if (table[i] != i * 0x010101u) return false;
  return true;
}

// Copies at most limit characters and stops earlier at a terminator. The extra zeroed byte ends
// the string, so text itself needs no terminator within limit. Null when there is no memory.
char* CopyName(const char* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n]) ++n;
  char* name = static_cast<char*>(AllocZeroed((uint32_t)n + 1));
  if (name) std::memcpy(name, text, n);
  return name;
}

}  // namespace

// ---- registration and the kept blocks ----

int RegisterImageClipboardFormat(HWND owner, const char* className) {
  // These are stored even if the registration below fails, since PrivateClipboardFormat tries
  // again later. The result is 0 for success, the reverse of PutPictureOnClipboard.
  gOwner = owner;
  if (className) gClassName = className;
  gPrivateFormat = RegisterClipboardFormatA(kPrivateClipboardFormatName);
  return gPrivateFormat ? 0 : 1;
}

UINT PrivateClipboardFormat() {
  if (!gPrivateFormat) gPrivateFormat = RegisterClipboardFormatA(kPrivateClipboardFormatName);
  return gPrivateFormat;
}
// Windows returns the same number whenever the same name is registered, so asking again on each
// call costs little and changes nothing.
UINT NativeClipboardFormat() { return RegisterClipboardFormatA("Native"); }
UINT OwnerLinkClipboardFormat() { return RegisterClipboardFormatA("OwnerLink"); }

void FreeClipboardCache() {
  gPrivateBlock.Reset();
  gLinkBlock.Reset();
}

bool ClipboardCacheHeld() { return gPrivateBlock && gLinkBlock; }

int ClearOwnClipboard() {
  // Another program may have copied something since; its data must stay.
  if (!gOwner || GetClipboardOwner() != gOwner) return 0;
  const ScopedClipboard clipboard(gOwner);
  if (!clipboard) return 0;
  EmptyClipboard();
  return 1;
}

namespace {

// Hands every format to the clipboard with its data (the owner window going away, or no
// owner window at all). The clipboard takes the blocks over; false (all freed) when anything
// fails.
bool SetAllFormats(HWND owner, ScopedGlobal block, ScopedGlobal link) {
  // The marker carries no picture. It only makes the private format available, and the reader then
  // takes the data from "Native".
  ScopedGlobal marker(ShareableBlock(1));
  ScopedGlobal dib(PackedDibFromClipBlock(block.Get()));
  HGLOBAL pict = dib ? MakeMetafilePictFromDib(dib.Get()) : nullptr;
  // Everything is built before the clipboard is opened, so a failure up to here leaves its old
  // contents in place.
  if (marker && dib && pict) {
    const ScopedClipboard clipboard(owner);
    if (clipboard) {
      EmptyClipboard();
      // Each Release gives a block up to the clipboard, which owns it from then on; it must not be
      // freed here any more.
      SetClipboardData(NativeClipboardFormat(), block.Release());
      SetClipboardData(OwnerLinkClipboardFormat(), link.Release());
      SetClipboardData(PrivateClipboardFormat(), marker.Release());
      SetClipboardData(CF_DIB, dib.Release());
      SetClipboardData(CF_METAFILEPICT, pict);
      return true;
    }
  }
  // Only pict needs freeing by hand. The other blocks are in ScopedGlobal, but a plain free of
  // this one would leave its metafile behind.
  FreeMetafilePict(pict);
  return false;
}

}  // namespace

// Copies a picture by building its private block and announcing five formats without data.
// Resolution, palette and background come from the current picture; without one they are zero or
// absent. Returns 1 when the copy is on the clipboard, else 0.
int PutPictureOnClipboard(const Colorpctldef& picture, const char* name) {
  const vdatadef* current = gCurrentPicture;
  ScopedGlobal link(MakeStringPairBlock(gClassName.c_str(), nullptr));
  ScopedGlobal block(current ? MakeClipBlock(picture, current->xDpi, current->yDpi, (int32_t)current->colourCount,
                                             current->palette, current->background, name)
                             : MakeClipBlock(picture, 0, 0, 0, nullptr, 0, name));
  // Both blocks exist before the clipboard is touched, so running out of memory does not lose what
  // was on it.
  if (!link || !block) return 0;
  if (!gOwner) return SetAllFormats(nullptr, std::move(block), std::move(link)) ? 1 : 0;
  const ScopedClipboard clipboard(gOwner);
  if (!clipboard) return 0;
  // Emptying tells the owner of the last copy (WM_DESTROYCLIPBOARD), which frees what it
  // kept; the blocks of an earlier copy of ours go here in any case.
  EmptyClipboard();
  // The new blocks are still in the local variables here. Stored in the cache any earlier, they
  // would be freed together with those of the previous copy.
  FreeClipboardCache();
  // A null handle announces a format whose data follows on demand. All five are offered here, and
  // RenderClipboardFormat has a branch for each, so a format added to one belongs in the other
  // too.
  for (UINT format : {NativeClipboardFormat(), OwnerLinkClipboardFormat(), PrivateClipboardFormat(),
                      (UINT)CF_DIB, (UINT)CF_METAFILEPICT})
    SetClipboardData(format, nullptr);
  gPrivateBlock = std::move(block);
  gLinkBlock = std::move(link);
  return 1;
}

// Makes the data of one announced format from the kept blocks, which stay here for further
// requests. It does not open the clipboard, because during a render request the program that asks
// for the data already has it open.
void RenderClipboardFormat(UINT format) {
  if (!gPrivateBlock || !gLinkBlock) return;
  ScopedGlobal data;
  // A copy goes out, because the clipboard takes ownership of what it is given while the kept
  // block is still needed for the other formats.
  if (format == NativeClipboardFormat()) data.Reset(DuplicateGlobalMemory(gPrivateBlock.Get()));
  else if (format == OwnerLinkClipboardFormat()) data.Reset(DuplicateGlobalMemory(gLinkBlock.Get()));
  else if (format == PrivateClipboardFormat()) data.Reset(ShareableBlock(1));  // the picture travels as "Native"
  else if (format == CF_DIB) data.Reset(PackedDibFromClipBlock(gPrivateBlock.Get()));
  else if (format == CF_METAFILEPICT) data.Reset(MetafilePictFromClipBlock(gPrivateBlock.Get()));
  if (data && SetClipboardData(format, data.Get())) data.Release();  // the clipboard's now
  else if (format == CF_METAFILEPICT) FreeMetafilePict(data.Release());
}

// Replaces the announcements with real data so that the copy outlives the owner window. Returns 1
// if that worked. If the user's setting asks for a clear clipboard, or the hand-over fails, the
// program's own entry is removed instead and the result is 0.
int RenderAllClipboardFormats() {
  if (!ClearClipboardAtExit.Get() && gPrivateBlock && gLinkBlock) {
    // The blocks are moved out of the cache before SetAllFormats empties the clipboard, so an
    // owner that frees the cache on that notice cannot take them away. After the move the cache is
    // empty, even if the hand-over fails.
    if (SetAllFormats(gOwner, std::move(gPrivateBlock), std::move(gLinkBlock))) return 1;
  }
  // A picture that was not rendered is not left announced.
  ClearOwnClipboard();
  FreeClipboardCache();
  return 0;
}

bool ClipboardHasPicture() {
  // The same formats that GetPictureFromClipboard looks for when it is not limited to metafiles;
  // the two lists have to agree, or Paste would be offered for something that is not read.
  for (UINT format : {PrivateClipboardFormat(), (UINT)CF_DIB, (UINT)CF_BITMAP, (UINT)CF_ENHMETAFILE})
    if (IsClipboardFormatAvailable(format)) return true;
  return false;
}

bool ClipboardHasEnhMetafile() { return IsClipboardFormatAvailable(CF_ENHMETAFILE) != 0; }

// Centres a picture of the given size in the visible part. For 0..100 and a width of 40 the left
// edge is 50 - 20 = 30 and the right edge 30 + 40 - 1 = 69, since the right and bottom edges
// belong to the rectangle.
EdRect CenterPictureInView(int32_t width, int32_t height, const EdRect& visible) {
  int32_t x = (visible.left + visible.right) / 2 - width / 2;
  int32_t y = (visible.top + visible.bottom) / 2 - height / 2;
  // A picture larger than the view would start outside it; its top left corner is then put at the
  // view's own.
  if (!PointInRect(x, y, &visible)) {
    x = visible.left;
    y = visible.top;
  }
  return EdRect{x, x + width - 1, y, y + height - 1};
}

// ---- text ----

namespace {
// Text of this length or more is not cut but refused: GetClipboardText then returns no value.
constexpr size_t kMaxClipboardText = 200;
bool gKeepFlag = false;

// Text goes on the clipboard in the name of the current view, so that the frame's clean-up
// of its own pictures at the end leaves it there.
HWND TextClipboardWindow() { return gViewWindow ? gViewWindow : gOwner; }
}  // namespace

bool ClipboardHasText() { return IsClipboardFormatAvailable(CF_TEXT) != 0; }

// The text ends at the first zero byte. If the block has none, the search stops at size and the
// whole block is the text, so nothing beyond it is read.
std::string TextOfClipboardBlock(const char* data, size_t size) {
  const void* end = std::memchr(data, 0, size);
  return std::string(data, end ? static_cast<const char*>(end) - data : size);
}

std::optional<std::string> GetClipboardText() {
  std::optional<std::string> text;
  // The clipboard is opened by hand here, so any return added between this line and CloseClipboard
  // would leave it locked for other programs.
  if (!ClipboardHasText() || !OpenClipboard(TextClipboardWindow())) return text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    // The handle belongs to the clipboard and is only read, never freed. Its size may be larger
    // than the text, because global memory can be rounded up.
    const size_t size = GlobalSize(h);
    if (const ScopedGlobalLock lock(h); const char* s = lock.As<const char>()) {
      std::string all = TextOfClipboardBlock(s, size);
      if (all.size() < kMaxClipboardText) text = std::move(all);
    }
  }
  CloseClipboard();
  return text;
}

bool SetClipboardText(const std::string& text) {
  ScopedGlobal h(GlobalAlloc(GMEM_MOVEABLE, text.size() + 1));
  if (!h) return false;
  {
    const ScopedGlobalLock data(h.Get());
    if (!data) return false;
    // The extra byte is the terminator that CF_TEXT requires. The inner scope unlocks the block
    // before it is handed over.
    std::memcpy(data.Get(), text.c_str(), text.size() + 1);
  }
  const ScopedClipboard clipboard(TextClipboardWindow());
  if (!clipboard) return false;
  EmptyClipboard();
  // If the clipboard refuses the block, h still owns it and frees it on return.
  if (!SetClipboardData(CF_TEXT, h.Get())) return false;
  h.Release();  // the clipboard owns it now
  return true;
}

void SetClipboardKeepFlag(bool keep) { gKeepFlag = keep; }
bool ClipboardKeepFlag() { return gKeepFlag; }

// ---- builders ----

HGLOBAL DuplicateGlobalMemory(HGLOBAL block) {
  if (!block) return nullptr;
  const SIZE_T size = GlobalSize(block);
  if (size == 0) return nullptr;
  const ScopedGlobalLock in(block);
  if (!in) return nullptr;
  HGLOBAL copy = ShareableBlock(size);
  if (copy) {
    const ScopedGlobalLock out(copy);
    std::memcpy(out.Get(), in.Get(), size);
  }
  return copy;
}

// Builds a header, colour table and rows in one block, as CF_DIB requires. Depths other than 1, 4,
// 8 and 24, an empty picture and a total above 0x7FFFFFFF give null. The mask plane is not carried
// over.
HGLOBAL MakePackedDib(const Colorpctldef& p, const PalletDef* palette, int32_t xDpi, int32_t yDpi) {
  if ((p.bits != 1 && p.bits != 4 && p.bits != 8 && p.bits != 24) || !p.pixels || !p.width || !p.height) return nullptr;
  const uint32_t colours = p.bits == 24 ? 0 : 1u << p.bits;
  const uint64_t row = DibRow(p.width, p.bits);
  const uint64_t head = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
  const uint64_t total = head + row * p.height;
  if (total > 0x7FFFFFFF) return nullptr;
  HGLOBAL block = ShareableBlock((size_t)total);
  if (!block) return nullptr;
  const ScopedGlobalLock lock(block);
  auto* out = lock.As<unsigned char>();
  auto* info = reinterpret_cast<BITMAPINFOHEADER*>(out);
  info->biSize = sizeof(BITMAPINFOHEADER);
  info->biWidth = (LONG)p.width;
  info->biHeight = (LONG)p.height;
  info->biPlanes = 1;
  info->biBitCount = p.bits;
  info->biCompression = BI_RGB;
  info->biSizeImage = (DWORD)(row * p.height);
  // Dots per inch become pixels per metre, an inch being 0.0254 m: 300 dpi gives 3000000 / 254 =
  // 11811. The fraction is cut off, and DibDpiFromPelsPerMetre rounds, so 300 comes back.
  info->biXPelsPerMeter = (LONG)((int64_t)xDpi * 10000 / 254);
  info->biYPelsPerMeter = (LONG)((int64_t)yDpi * 10000 / 254);
  info->biClrUsed = colours;
  auto* table = reinterpret_cast<RGBQUAD*>(out + sizeof(BITMAPINFOHEADER));
  for (uint32_t i = 0; i < colours; ++i) {
    // Black and white has a fixed table and ignores the palette: index 0 is black and 1 is white.
    if (p.bits == 1) {
      const uint8_t v = i ? 255 : 0;
      table[i] = RGBQUAD{v, v, v, 0};
    } else if (palette) {
      table[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
    }
  }
  // The two row lengths may be padded differently, so the shorter one is copied and the rest stays
  // zero. A positive height means bottom-up rows, which is why the loop writes in reverse: of
  // three rows, row 0 goes to place 2.
  const size_t copy = (size_t)std::min<uint64_t>(row, (uint32_t)p.rowBytes);
  for (uint32_t y = 0; y < p.height; ++y)
    std::memcpy(out + head + (p.height - 1 - y) * row, p.pixels + (size_t)y * (uint32_t)p.rowBytes, copy);
  return block;
}

// Records one drawing of the DIB in a Windows metafile and wraps it in a METAFILEPICT. The caller
// keeps the DIB. The result owns the metafile, so it has to be freed with FreeMetafilePict unless
// the clipboard takes it.
HGLOBAL MakeMetafilePictFromDib(HGLOBAL dib) {
  int width = 0, height = 0;
  ScopedMetaFile meta;
  {
    const ScopedGlobalLock lock(dib);
    auto* packed = lock.As<BITMAPINFO>();
    if (!packed) return nullptr;
    const BITMAPINFOHEADER& h = packed->bmiHeader;
    width = h.biWidth;
    // The height of a DIB is negative when its rows run from the top down.
    height = std::abs(h.biHeight);
    // The recording DC ends with CloseMetaFile, which gives the metafile.
    if (HDC dc = CreateMetaFileA(nullptr)) {
      SetWindowOrgEx(dc, 0, 0, nullptr);
      SetWindowExtEx(dc, width, height, nullptr);
      // A count of 0 in the header stands for the full table of the depth, such as 256 at 8 bits.
      // The pixels start after that table, so a wrong count would shift the whole picture.
      const uint32_t colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
      const unsigned char* bits = reinterpret_cast<const unsigned char*>(packed) + h.biSize + colours * sizeof(RGBQUAD);
      StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, bits, packed, DIB_RGB_COLORS, SRCCOPY);
      meta.Reset(CloseMetaFile(dc));
    }
  }
  // The pixels are recorded inside the metafile, so from here on the DIB is no longer needed and
  // its lock is already gone.
  if (!meta) return nullptr;
  int dpiX = 1, dpiY = 1;
  {
    const ScopedGetDC screen(nullptr);
    dpiX = std::max(1, GetDeviceCaps(screen.Get(), LOGPIXELSX));
    dpiY = std::max(1, GetDeviceCaps(screen.Get(), LOGPIXELSY));
  }
  HGLOBAL block = ShareableBlock(sizeof(METAFILEPICT));
  if (!block) return nullptr;
  const ScopedGlobalLock lock(block);
  auto* pict = lock.As<METAFILEPICT>();
  pict->mm = MM_ANISOTROPIC;
  // The extents are in hundredths of a millimetre, 2540 to the inch, and use the screen's
  // resolution rather than the one in the DIB. At 96 dpi, 960 pixels give 960 * 2540 / 96 = 25400,
  // which is 254 mm.
  pict->xExt = (LONG)std::floor((double)width * 2540 / dpiX + 0.5);
  pict->yExt = (LONG)std::floor((double)height * 2540 / dpiY + 0.5);
  pict->hMF = meta.Release();  // the block owns it now
  return block;
}

HGLOBAL MakeMetafilePict(const Colorpctldef& picture, const PalletDef* palette, int32_t xDpi, int32_t yDpi) {
  const ScopedGlobal dib(MakePackedDib(picture, palette, xDpi, yDpi));
  if (!dib) return nullptr;
  return MakeMetafilePictFromDib(dib.Get());
}

// Turns a private block into a DIB that the caller owns. Null when the block does not pass
// ClipBlockIsSound or memory runs out.
HGLOBAL PackedDibFromClipBlock(HGLOBAL block) {
  if (!block) return nullptr;
  const size_t size = GlobalSize(block);
  const ScopedGlobalLock lock(block);
  auto* head = lock.As<PrivateClipBlock>();
  if (!head) return nullptr;
  HGLOBAL dib = nullptr;
  if (ClipBlockIsSound(head, size)) {
    // This record is a view into the locked block: it owns no planes, must not be passed to
    // FreePictureBits and is valid only while the lock is held.
    Colorpctldef p{};
    p.flags = (uint32_t)head->flags & (CPF_MASK | CPF_MASK8 | CPF_GREY);
    p.dispKind = (int16_t)head->mode;
    p.bits = (uint16_t)head->bits;
    p.width = (uint32_t)head->width;
    p.height = (uint32_t)head->height;
    p.rowBytes = head->rowBytes;
    p.maskRowBytes = head->maskRowBytes;
    p.planeSize = (uint32_t)head->imageBytes;
    p.pixels = const_cast<unsigned char*>(ClipBlockBits(head));
    p.mask = const_cast<unsigned char*>(ClipBlockMask(head));
    if (p.mask) Fill_OutsideMask(&p, head->background);
    // The block may carry fewer than 256 entries; the DIB's table has 256.
    PalletDef palette[PALLET_ENTRIES] = {};
    if (const PalletDef* own = ClipBlockPalette(head))
      std::copy(own, own + std::min(head->paletteEntries, 256), palette);
    dib = MakePackedDib(p, palette, head->xDpi, head->yDpi);
  }
  return dib;
}

HGLOBAL MetafilePictFromClipBlock(HGLOBAL block) {
  const ScopedGlobal dib(PackedDibFromClipBlock(block));
  if (!dib) return nullptr;
  return MakeMetafilePictFromDib(dib.Get());
}

// Joins two strings, each with its terminator, followed by two further zero bytes. A missing
// second string counts as an empty one: "RTX.Document.1" alone takes 14 + 1 + 3 = 18 bytes. Null
// above 2048 bytes or without memory.
HGLOBAL MakeStringPairBlock(const char* first, const char* second) {
  char buffer[2048] = {};
  const size_t a = first ? std::strlen(first) : 0;
  const size_t b = second ? std::strlen(second) : 0;
  const size_t size = a + 1 + (second ? b + 1 + 2 : 3);
  if (size > sizeof buffer) return nullptr;
  if (a) std::memcpy(buffer, first, a);
  if (second && b) std::memcpy(buffer + a + 1, second, b);
  HGLOBAL block = ShareableBlock(size);
  if (!block) return nullptr;
  if (const ScopedGlobalLock lock(block); lock) std::memcpy(lock.Get(), buffer, size);
  return block;
}

// ---- readers ----

int32_t DibDpiFromPelsPerMetre(int32_t v) {
  // The + 5000 rounds to the nearest whole number: 11811 gives (2999994 + 5000) / 10000 = 300.
  // Negative and tiny values become 10, so a header with odd numbers still yields a usable
  // resolution.
  return (int32_t)std::clamp<int64_t>(((int64_t)v * 254 + 5000) / 10000, 10, 9999);
}

void FreeClipboardPicture(Colorpctldef* picture) {
  if (picture) FreePictureBits(picture);
}

namespace {

// The planes a conversion allocated, freed unless it completes.
struct PlanesUnderWay {
  // Set to null once the planes belong to the caller; otherwise each early return frees them.
  Colorpctldef* record;
  ~PlanesUnderWay() {
    if (record) FreePictureBits(record);
  }
};

// Copies the mask rows of source into the mask plane of out, which has 8 bits a pixel or 1:
// a mask of the other kind is expanded (set bits 255) or packed (any non-zero byte set).
void ConvertMaskRows(const Colorpctldef& source, Colorpctldef* out) {
  const bool from8 = (source.flags & CPF_MASK8) != 0, to8 = (out->flags & CPF_MASK8) != 0;
  // Rows of the same kind may still differ in padding, and the smaller length stays inside both.
  const size_t rowCopy = std::min<size_t>((uint32_t)source.maskRowBytes, (uint32_t)out->maskRowBytes);
  for (uint32_t y = 0; y < source.height; ++y) {
    const unsigned char* in = source.mask + (size_t)y * (uint32_t)source.maskRowBytes;
    unsigned char* row = out->mask + (size_t)y * (uint32_t)out->maskRowBytes;
    if (from8 == to8) std::memcpy(row, in, rowCopy);
    else if (to8) MonoMaskToByteMask((int32_t)source.width, 1, in, row);
    else ByteMaskToMonoMask((int32_t)source.width, 1, in, row);
  }
}

}  // namespace

// Brings a picture to the depth and palette of the current picture. The source is left alone, and
// out is written only on success, when the caller gets new planes to free. False for an
// unsupported depth, for missing pixels or when an allocation or conversion fails.
bool ConvertPictureForTarget(const Colorpctldef& source, uint32_t count, const PalletDef* palette, Colorpctldef* out) {
  // Without a picture open the source comes in full colour.
  static vdatadef fullColour = [] {
    vdatadef p{};
    p.bits = 24;
    return p;
  }();
  vdatadef* current = gCurrentPicture ? gCurrentPicture : &fullColour;
  if (!source.pixels || !out) return false;
  const uint32_t bits = current->bits;
  if (bits != 1 && bits != 8 && bits != 24) return false;
  if (source.bits == 4) {
    // Sixteen colours (kept so in parts libraries) are read as the bytes of their indices.
    Colorpctldef wide = source;
    wide.bits = 8;
    // The mask flag is off during the allocation, so that no mask plane is made: the source's own
    // mask is borrowed below.
    wide.flags &= ~(uint32_t)CPF_MASK;
    if (!AllocPictureBits(&wide)) return false;
    for (uint32_t y = 0; y < source.height; ++y) {
      const unsigned char* in = source.pixels + (size_t)y * (uint32_t)source.rowBytes;
      unsigned char* row = wide.pixels + (size_t)y * (uint32_t)wide.rowBytes;
      for (uint32_t x = 0; x < source.width; ++x) row[x] = (uint8_t)((x & 1) ? in[x >> 1] & 0x0F : in[x >> 1] >> 4);
    }
    wide.flags |= source.flags & CPF_MASK;
    wide.mask = source.mask;
    wide.maskRowBytes = source.maskRowBytes;
    // At 8 bits the picture no longer takes this branch, so the recursion goes one level deep.
    const bool done = ConvertPictureForTarget(wide, count, palette, out);
    // The mask still belongs to the source. It is taken out of the record first, so that freeing
    // wide releases only the widened pixels.
    wide.mask = nullptr;
    FreePictureBits(&wide);
    return done;
  }
  if (source.bits != 1 && source.bits != 8 && source.bits != 24) return false;
  const bool grey = bits == 8 && (current->flags & kPictGrey);
  const bool sourceGrey = source.bits == 8 && (source.flags & CPF_GREY);
  // An 8-bit source is read through the palette it was made under; a grey one without a
  // palette holds its levels.
  PalletDef through[PALLET_ENTRIES] = {};
  for (uint32_t i = 0; i < PALLET_ENTRIES; ++i) {
    // Entries that the palette does not cover become the grey of their own index, so every index
    // has a colour.
    through[i] = palette && i < count ? palette[i] : PalletDef{0, (uint8_t)i, (uint8_t)i, (uint8_t)i};
    through[i].index = (uint8_t)i;
  }
  const int throughCount = palette ? (int)std::min<uint32_t>(count, PALLET_ENTRIES) : PALLET_ENTRIES;
  // Full colour and a palette without a count both use the whole range of entries.
  const int currentCount = bits == 24 || !current->colourCount ? PALLET_ENTRIES
                                                                 : (int)std::min<uint32_t>(current->colourCount, PALLET_ENTRIES);
  BeginWaitCursor();
  // A local object ends the wait cursor, so that each return below does so, including the failing
  // ones.
  struct WaitEnds {
    ~WaitEnds() { EndWaitCursor(); }
  } waitEnds;

  Colorpctldef d = source;
  d.bits = (uint16_t)bits;
  // d starts as a copy of the source, so the source's planes are taken out before it gets its own.
  d.pixels = d.mask = nullptr;
  d.flags &= ~(CPF_MASK | CPF_MASK8 | CPF_GREY);
  const bool masked = (source.flags & CPF_MASK) && source.mask;
  d.maskRowBytes = 0;
  // Full-colour and grey pictures take a mask of 8 bits a pixel, the others one of 1 bit.
  // ConvertMaskRows reads this flag to decide whether to copy, expand or pack.
  if (masked) d.flags |= CPF_MASK | (bits == 24 || grey ? CPF_MASK8 : 0u);
  if (grey) d.flags |= CPF_GREY;
  if (!AllocPictureBits(&d)) return false;
  // Declared after d, so it is destroyed first and its pointer is still valid then.
  PlanesUnderWay underWay{&d};
  if (masked) ConvertMaskRows(source, &d);

  bool done = true;
  // With equal depths the rows are copied as they are, which completes 1-bit and 24-bit pictures.
  // At 8 bits the indices may refer to another palette, so they are converted as well, unless both
  // sides are grey and ToGrey does the work.
  if (source.bits == bits) {
    const size_t rowCopy = std::min<size_t>((uint32_t)source.rowBytes, (uint32_t)d.rowBytes);
    for (uint32_t y = 0; y < source.height; ++y)
      std::memcpy(d.pixels + (size_t)y * (uint32_t)d.rowBytes, source.pixels + (size_t)y * (uint32_t)source.rowBytes, rowCopy);
    if (bits == 8) {
      ConvertCPCL engine(source, currentCount, current->palette, sourceGrey);
      done = grey && sourceGrey ? engine.ToGrey(d) : engine.RemapPaletteIndices(d, through);
    }
  } else if (bits == 24) {
    // A source of fewer bits is read through its own palette here, not through the current
    // picture's, because the result holds colours instead of indices.
    ConvertCPCL engine(source, throughCount, through, sourceGrey);
    done = engine.RemapToPalette(d);
  } else if (bits == 8 && source.bits == 24) {
    ConvertCPCL engine(source, currentCount, current->palette);
    done = grey ? engine.ToGrey(d) : engine.ToPaletteExactColors(d);
  } else if (bits == 8) {
    ConvertCPCL engine(source, currentCount, current->palette);
    done = engine.RemapToPalette(d);
  } else {
    ConvertCPCL engine(source, throughCount, through, sourceGrey);
    done = engine.ToMonoAutoThreshold(d);
  }
  if (!done) return false;
  d.color1 = 0xFFFFFF;
  // From here the planes belong to the caller, so the guard must not free them.
  underWay.record = nullptr;
  *out = d;
  return true;
}

// Reads a private block, either converted for the current picture or as stored. The result is one
// of the kClipRead values, and picture is filled in only with kClipReadDone. The caller then owns
// its planes and the name. palette is written only when nothing is converted, since a converted
// picture uses the current palette.
int ReadPrivateClipBlock(HGLOBAL block, bool convert, Colorpctldef* picture, char** name, ClipPaletteRecord* palette) {
  if (name) *name = nullptr;
  if (!block || !picture) return kClipReadNone;
  const size_t size = GlobalSize(block);
  const ScopedGlobalLock lock(block);
  const auto* head = lock.As<const PrivateClipBlock>();
  if (!head) return kClipReadNone;
  // The block may come from another program: nothing is read before it proves sound.
  if (!ClipBlockIsSound(head, size)) return kClipReadNone;
  // Kept apart from the unsound case, so that the caller can tell a picture that is too large from
  // one that cannot be read. Both sides are known to be above 0 here.
  if ((uint32_t)head->width > kMaxClipSide || (uint32_t)head->height > kMaxClipSide) return kClipReadTooLarge;
  // A black-and-white block stays so; the others take the current picture's depth.
  if (head->bits == 1) convert = false;
  // Points into the locked block and owns nothing; only the planes of out are allocated.
  Colorpctldef view{};
  view.flags = (uint32_t)head->flags & (CPF_MASK | CPF_MASK8 | CPF_GREY);
  view.bits = (uint16_t)head->bits;
  view.width = (uint32_t)head->width;
  view.height = (uint32_t)head->height;
  view.rowBytes = head->rowBytes;
  view.maskRowBytes = head->maskRowBytes;
  view.pixels = const_cast<unsigned char*>(ClipBlockBits(head));
  view.mask = const_cast<unsigned char*>(ClipBlockMask(head));
  const PalletDef* blockPalette = ClipBlockPalette(head);
  const uint32_t entries = head->bits == 8 ? (uint32_t)head->paletteEntries : 0;

  Colorpctldef out{};
  if (convert) {
    if (!ConvertPictureForTarget(view, entries, blockPalette, &out)) return kClipReadNone;
  } else {
    out.flags = view.flags & (CPF_MASK | CPF_MASK8);
    out.bits = view.bits;
    out.width = view.width;
    out.height = view.height;
    if (!AllocPictureBits(&out)) return kClipReadNone;
    // The allocated rows may be padded differently from those in the block, so only what both have
    // room for is copied.
    const size_t rowCopy = (size_t)std::min(out.rowBytes, view.rowBytes);
    for (uint32_t y = 0; y < out.height; ++y)
      std::memcpy(out.pixels + (size_t)y * out.rowBytes, view.pixels + (size_t)y * view.rowBytes, rowCopy);
    if (out.mask) {
      const size_t maskCopy = (size_t)std::min(out.maskRowBytes, view.maskRowBytes);
      for (uint32_t y = 0; y < out.height; ++y)
        std::memcpy(out.mask + (size_t)y * out.maskRowBytes, view.mask + (size_t)y * view.maskRowBytes, maskCopy);
    }
    // For an 8-bit picture a mask of 8 bits also means grey. That matches ConvertPictureForTarget,
    // which gives such masks only to grey and full-colour pictures.
    if (out.bits == 8 && (head->flags & (kClipMask8 | kClipGrey))) out.flags |= CPF_GREY;
    if (palette) {
      *palette = ClipPaletteRecord{};
      palette->entries = (int32_t)entries;
      palette->xDpi = head->xDpi;
      palette->yDpi = head->yDpi;
      for (uint32_t i = 0; i < entries; ++i) {
        palette->palette[i] = blockPalette[i];
        palette->palette[i].index = (uint8_t)i;
      }
    }
  }
  out.dispKind = (int16_t)head->mode;
  if (name && head->nameBytes > 0) {
    // The name follows the planes; a block that ends early gives what is inside it.
    const uint64_t at = sizeof *head + 4ull * entries + (uint32_t)head->imageBytes +
                        ((head->flags & kClipHasMask) ? (uint32_t)head->maskBytes : 0);
    // ClipBlockIsSound does not cover the name, so its start is tested here and its length is cut
    // to what the block still holds. With 256 palette entries, 5000 image bytes and no mask it
    // starts at 128 + 1024 + 5000 = 6152.
    if (at < size) {
      const size_t limit = (size_t)std::min<uint64_t>({(uint64_t)head->nameBytes - 1, 255, size - at});
      *name = CopyName(reinterpret_cast<const char*>(head) + at, limit);
    }
  }
  *picture = out;
  return kClipReadDone;
}

// Reads a packed DIB of 1, 4, 8, 16, 24 or 32 bits, uncompressed or with colour masks. picture is
// written only on success, but the resolution in palette is set before the rows are read. The
// block stays the caller's.
int ReadClipboardDib(HGLOBAL dib, bool convert, Colorpctldef* picture, ClipPaletteRecord* palette) {
  if (!dib || !picture) return kClipReadNone;
  const size_t size = GlobalSize(dib);
  const ScopedGlobalLock lock(dib);
  const auto* data = lock.As<const unsigned char>();
  if (!data) return kClipReadNone;
  if (size < sizeof(BITMAPINFOHEADER)) return kClipReadNone;
  BITMAPINFOHEADER h;
  // The header is copied out, so the checks and the later arithmetic work on the same values.
  std::memcpy(&h, data, sizeof h);
  // Everything is checked against the block before a row is read.
  if (h.biSize < sizeof h || h.biSize > size || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biHeight == INT32_MIN)
    return kClipReadNone;
  const uint32_t bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return kClipReadNone;
  const bool fields = h.biCompression == BI_BITFIELDS;
  if (h.biCompression != BI_RGB && !(fields && (bits == 16 || bits == 32))) return kClipReadNone;
  const uint32_t width = (uint32_t)h.biWidth, height = (uint32_t)std::abs(h.biHeight);
  if (width > kMaxClipSide || height > kMaxClipSide) return kClipReadTooLarge;
  if (h.biClrUsed > 256) return kClipReadNone;
  // Above 8 bits the table is not used for colours, but a DIB may still carry one, and its entries
  // have to be skipped to reach the pixels.
  const uint32_t entries = bits <= 8 ? (h.biClrUsed ? (uint32_t)h.biClrUsed : 1u << bits) : (uint32_t)h.biClrUsed;
  const uint64_t masksAt = sizeof h;
  // After a plain 40-byte header the three colour masks take 12 bytes of their own, so the table
  // starts at 52. Longer headers hold the masks inside, also at offset 40, and the table follows
  // the header directly.
  const uint64_t tableAt = h.biSize + (fields && h.biSize == sizeof h ? 12 : 0);
  const uint64_t bitsAt = tableAt + 4ull * entries;
  PixelSource s;
  s.bits = bits;
  s.width = width;
  s.height = height;
  s.stride = DibRow(width, bits);
  s.bottomUp = h.biHeight > 0;
  // The sum is 64-bit and both sides are at most 9999, so it cannot wrap and let a short block
  // through.
  if (bitsAt + s.stride * height > size || (fields && masksAt + 12 > size)) return kClipReadNone;
  s.base = data + bitsAt;
  // No more entries are read than the depth can address, which also keeps i inside s.table.
  const uint32_t tableEntries = bits <= 8 ? std::min(entries, 1u << bits) : 0;
  for (uint32_t i = 0; i < tableEntries; ++i) {
    const unsigned char* q = data + tableAt + 4 * i;
    s.table[i] = (uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0];
  }
  if (bits == 16 || bits == 32) {
    // Without masks of its own a 16-bit DIB has five bits for each colour, and a 32-bit one has
    // eight.
    if (fields) std::memcpy(s.masks, data + masksAt, 12);
    else if (bits == 16) s.masks[0] = 0x7C00, s.masks[1] = 0x3E0, s.masks[2] = 0x1F;
    else s.masks[0] = 0xFF0000, s.masks[1] = 0xFF00, s.masks[2] = 0xFF;
  }
  // Black and white stays so, and sixteen colours for a black-and-white picture are
  // thresholded at once; everything else is read as stored and then converted.
  const bool mono = bits == 1 || (convert && bits == 4 && gCurrentPicture && gCurrentPicture->bits == 1);
  if (palette) {
    const int32_t defaultX = NewImageResolutionX.Get(), defaultY = NewImageResolutionY.Get();
    // Zero means that the DIB states no resolution; the settings for new images then apply.
    palette->xDpi = h.biXPelsPerMeter ? DibDpiFromPelsPerMetre(h.biXPelsPerMeter) : defaultX;
    palette->yDpi = h.biYPelsPerMeter ? DibDpiFromPelsPerMetre(h.biYPelsPerMeter) : defaultY;
  }
  Colorpctldef out{};
  out.bits = (uint16_t)(mono ? 1 : (bits <= 8 ? 8 : 24));
  out.width = width;
  out.height = height;
  if (!AllocPictureBits(&out)) return kClipReadNone;
  for (uint32_t y = 0; y < height; ++y) {
    const unsigned char* in = s.Row(y);
    unsigned char* row = out.pixels + (size_t)y * out.rowBytes;
    if (mono && !convert) {
      std::memcpy(row, in, (width + 7) / 8);
    } else if (mono) {
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t c = s.Colour(in, x), r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        // Weighted brightness decides between white and black. Pure green gives (59 * 255 + 50) /
        // 100 = 150 and sets the bit; pure red gives 77 and does not. Bits are only ever set, so
        // the row has to start as zeros.
        if ((30 * r + 59 * g + 11 * b + 50) / 100 > 127) row[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
      }
    } else if (bits <= 8) {
      // Indices of 4 bits are spread to one byte each; their colours stay in the table.
      for (uint32_t x = 0; x < width; ++x) row[x] = (uint8_t)s.Index(in, x);
    } else {
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t c = s.Colour(in, x);
        row[3 * x] = (uint8_t)c;
        row[3 * x + 1] = (uint8_t)(c >> 8);
        row[3 * x + 2] = (uint8_t)(c >> 16);
      }
    }
  }
  // A shorter table cannot be a full ramp, so it is not compared.
  if (bits == 8 && entries >= 256 && IsGreyRamp(s.table)) out.flags |= CPF_GREY;
  PalletDef table[PALLET_ENTRIES];
  for (uint32_t i = 0; i < PALLET_ENTRIES; ++i) {
    const uint32_t c = s.table[i];
    table[i] = PalletDef{(uint8_t)i, (uint8_t)(c >> 16), (uint8_t)(c >> 8), (uint8_t)c};
  }
  // A mono result is final even if a conversion was asked for, whatever the depth of the current
  // picture.
  if (convert && !mono) {
    Colorpctldef converted{};
    const bool done = ConvertPictureForTarget(out, tableEntries, out.bits == 8 ? table : nullptr, &converted);
    FreePictureBits(&out);
    if (!done) return kClipReadNone;
    out = converted;
  } else if (palette && bits <= 8 && bits > 1) {
    // The count is rounded up to one of two sizes: a table of 10 entries is reported as 16, one of
    // 17 as 256.
    palette->entries = tableEntries <= 16 ? 16 : 256;
    std::memcpy(palette->palette, table, sizeof table);
  }
  out.dispKind = kClipPictureMode;
  *picture = out;
  return kClipReadDone;
}

// Turns a bitmap into a 24-bit packed DIB, so that ReadClipboardDib can read it like any other.
// Null if it cannot be measured, is too large or yields no rows. The caller owns the result, while
// bitmap and palette stay as they are.
HGLOBAL BitmapToPackedDib(HBITMAP bitmap, HPALETTE palette) {
  BITMAP bm{};
  if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
  const uint64_t row = DibRow((uint32_t)bm.bmWidth, 24);
  const uint64_t total = sizeof(BITMAPINFOHEADER) + row * (uint32_t)bm.bmHeight;
  if (total > 0x7FFFFFFF) return nullptr;
  ScopedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (size_t)total));
  if (!block) return nullptr;
  const ScopedGlobalLock lock(block.Get());
  auto* info = lock.As<BITMAPINFOHEADER>();
  info->biSize = sizeof *info;
  info->biWidth = bm.bmWidth;
  info->biHeight = bm.bmHeight;
  info->biPlanes = 1;
  info->biBitCount = 24;
  info->biCompression = BI_RGB;
  info->biSizeImage = (DWORD)(row * (uint32_t)bm.bmHeight);
  int lines = 0;
  {
    const ScopedGetDC dc(nullptr);
    HPALETTE old = nullptr;
    if (palette) {
      // A bitmap that depends on a palette gets its colours from the one selected in the DC, so
      // this comes before GetDIBits. The old palette is put back before the DC is released.
      old = SelectPalette(dc.Get(), palette, FALSE);
      RealizePalette(dc.Get());
    }
    lines = GetDIBits(dc.Get(), bitmap, 0, (UINT)bm.bmHeight, info + 1, reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS);
    if (old) SelectPalette(dc.Get(), old, FALSE);
  }
  // GetDIBits may fill in the header's fields; the block stays a plain 24-bit DIB.
  info->biSize = sizeof *info;
  // ReadClipboardDib skips a table of biClrUsed entries even at 24 bits; a count left here would
  // move the start of the pixels.
  info->biClrUsed = 0;
  if (lines == 0) return nullptr;
  return block.Release();
}

// Draws a metafile into a 24-bit picture, band by band. With a mask it is drawn three times as
// large and scaled down, which gives soft edges and the share of each pixel that was painted. The
// caller keeps the metafile and owns the planes of the result.
int ReadEnhMetafile(HENHMETAFILE metafile, bool withMask, bool convert, Colorpctldef* picture, ClipPaletteRecord* palette) {
  if (!metafile || !picture) return kClipReadNone;
  ENHMETAHEADER h{};
  // The first 88 bytes of the header end with szlMillimeters, the last field used below. Zero
  // millimetres would lead to a division by zero.
  if (GetEnhMetaFileHeader(metafile, sizeof h, &h) < 88 || h.szlMillimeters.cx <= 0 || h.szlMillimeters.cy <= 0)
    return kClipReadNone;
  // The frame is in hundredths of a millimetre and is turned into pixels of the device the
  // metafile was made for. A frame of 10000 on a device of 1920 pixels and 480 mm gives 10000 *
  // 1920 / 480 * 0.01 = 400.
  const double w = std::floor((double)(h.rclFrame.right - h.rclFrame.left) * h.szlDevice.cx / h.szlMillimeters.cx * 0.01 + 0.5);
  const double ht = std::floor((double)(h.rclFrame.bottom - h.rclFrame.top) * h.szlDevice.cy / h.szlMillimeters.cy * 0.01 + 0.5);
  if (w < 1 || ht < 1) return kClipReadNone;
  if (w > kMaxClipSide || ht > kMaxClipSide) return kClipReadTooLarge;
  const uint32_t width = (uint32_t)w, height = (uint32_t)ht;
  const uint32_t s = withMask ? 3 : 1;

  Colorpctldef rendered{};
  HCURSOR cursor = nullptr;
  {
    const ScopedCreateDC screen(CreateDCA("DISPLAY", nullptr, nullptr, nullptr));
    const ScopedCreateDC memory(screen ? CreateCompatibleDC(screen.Get()) : nullptr);
    if (!memory) return kClipReadNone;
    ScopedGdiObject<HPALETTE> metaPalette;
    if (const UINT n = GetEnhMetaFilePaletteEntries(metafile, 0, nullptr); n > 0 && n <= 256) {
      // LOGPALETTE already contains one entry, so this has room for n entries and one to spare.
      std::string storage(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY), '\0');
      auto* log = reinterpret_cast<LOGPALETTE*>(&storage[0]);
      log->palVersion = 0x300;
      log->palNumEntries = (WORD)n;
      GetEnhMetaFilePaletteEntries(metafile, n, log->palPalEntry);
      metaPalette.Reset(CreatePalette(log));
    }
    // Declared after metaPalette, so that the selection ends before the palette is deleted.
    const ScopedSelectPalette paletteSelected(memory.Get(), metaPalette.Get(), false);
    if (metaPalette) RealizePalette(memory.Get());
    rendered.bits = 24;
    rendered.width = width;
    rendered.height = height;
    if (withMask) rendered.flags = CPF_MASK | CPF_MASK8;
    if (!AllocPictureBits(&rendered)) return kClipReadNone;
    cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Bands keep the bitmap small. A picture of 9999 by 9999, three times enlarged, would need
    // about 2.7 GB at once, while 150 rows take about 13.5 MB. Either value of the minimum is a
    // multiple of 3 when the drawing is enlarged.
    const uint32_t bandRows = std::min<uint32_t>(kMetafileBandRows, height * s);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = (LONG)(width * s);
    bi.bmiHeader.biHeight = (LONG)bandRows;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* sectionBits = nullptr;
    const ScopedGdiObject<HBITMAP> section(CreateDIBSection(memory.Get(), &bi, DIB_RGB_COLORS, &sectionBits, nullptr, 0));
    if (!section) {
      FreePictureBits(&rendered);
      SetCursor(cursor);
      return kClipReadNone;
    }
    // GDI does not delete a bitmap that is still selected into a DC, so this is declared after
    // section and ends before it.
    const ScopedSelectObject sectionSelected(memory.Get(), section.Get());
    SetMapMode(memory.Get(), MM_ANISOTROPIC);
    const uint64_t stride = DibRow(width * s, 24);
    auto* band = static_cast<unsigned char*>(sectionBits);
    const RECT whole{0, 0, (LONG)(width * s), (LONG)(height * s)};
    for (uint32_t top = 0; top < height * s; top += bandRows) {
      const uint32_t rows = std::min(bandRows, height * s - top);
      // The whole metafile is played for each band. Moving the origin up by top brings the wanted
      // rows into the bitmap, and the rest is clipped.
      SetViewportOrgEx(memory.Get(), 0, -(int)top, nullptr);
      // White stands for unpainted paper: the mask below is worked out from the samples that are
      // still white, so each band has to start clean.
      std::memset(band, 0xFF, (size_t)(stride * bandRows));
      GdiFlush();
      PlayEnhMetaFile(memory.Get(), metafile, &whole);
      // GDI may hold drawing calls back; without the flush the rows could be read before they are
      // drawn.
      GdiFlush();
      auto sample = [&](uint32_t r) { return band + (bandRows - 1 - r) * stride; };  // band row r from its top
      if (s == 1) {
        for (uint32_t r = 0; r < rows; ++r)
          std::memcpy(rendered.pixels + (size_t)(top + r) * rendered.rowBytes, sample(r), (size_t)width * 3);
        continue;
      }
      // The weights add up to 16, and the middle sample counts most.
      static const uint32_t kWeights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
      for (uint32_t r = 0; r + 3 <= rows; r += 3) {
        const uint32_t y = (top + r) / 3;
        unsigned char* out = rendered.pixels + (size_t)y * rendered.rowBytes;
        unsigned char* mask = rendered.mask + (size_t)y * rendered.maskRowBytes;
        for (uint32_t x = 0; x < width; ++x) {
          uint32_t white = 0, sum[3] = {};
          for (uint32_t j = 0; j < 3; ++j) {
            const unsigned char* in = sample(r + j) + (size_t)x * 9;
            for (uint32_t i = 0; i < 3; ++i, in += 3) {
              const uint32_t weight = kWeights[j][i];
              // White samples stay out of the colour sum, so the paper does not lighten the edges
              // of the drawing.
              if (in[0] == 255 && in[1] == 255 && in[2] == 255) {
                white += weight;
              } else {
                for (int c = 0; c < 3; ++c) sum[c] += weight * in[c];
              }
            }
          }
          const uint32_t cover = 16 - white;
          // Scales 0..16 to 0..255. If only the middle sample is black, cover is 4, the mask is 4
          // * 255 >> 4 = 63 and the colour is pure black, as the sum is divided by cover instead
          // of 16. A pixel without cover becomes white.
          mask[x] = (uint8_t)(cover * 255 >> 4);
          for (int c = 0; c < 3; ++c) out[3 * x + c] = cover ? (uint8_t)(sum[c] / cover) : 255;
        }
      }
    }
  }
  SetCursor(cursor);
  if (palette) {
    // The resolution comes from the settings for new images; the metafile's own measures only
    // decide the size in pixels.
    palette->xDpi = NewImageResolutionX.Get();
    palette->yDpi = NewImageResolutionY.Get();
  }
  if (convert) {
    Colorpctldef converted{};
    // The rendering is 24-bit, so there is no palette to pass on.
    const bool done = ConvertPictureForTarget(rendered, 0, nullptr, &converted);
    FreePictureBits(&rendered);
    if (!done) return kClipReadNone;
    rendered = converted;
  }
  rendered.dispKind = kClipPictureMode;
  *picture = rendered;
  return kClipReadDone;
}

// Reads the first available format in order of preference. If its data cannot be read, the next
// format is not tried. With metafileOnly the other formats are ignored and the metafile is read
// with a mask. A null name or palette means that the caller does not want that part.
int GetPictureFromClipboard(bool convert, Colorpctldef* picture, char** name, ClipPaletteRecord* palette,
                            bool metafileOnly) {
  if (name) *name = nullptr;
  UINT format = 0;
  if (metafileOnly) {
    if (IsClipboardFormatAvailable(CF_ENHMETAFILE)) format = CF_ENHMETAFILE;
  } else {
    // The private format comes first because its block also carries the mask, the name and the
    // palette.
    for (UINT f : {PrivateClipboardFormat(), (UINT)CF_DIB, (UINT)CF_BITMAP, (UINT)CF_ENHMETAFILE})
      if (IsClipboardFormatAvailable(f)) {
        format = f;
        break;
      }
  }
  if (!format || !picture) return kClipReadNone;
  const ScopedClipboard clipboard(gOwner);
  if (!clipboard) return kClipReadNone;
  // Not every reader fills in the entries, so 0 tells the caller that no palette came with the
  // picture.
  if (palette) palette->entries = 0;
  int result = kClipReadNone;
  if (format == PrivateClipboardFormat()) {
    // Our own copy is read from the kept block; another program's from its "Native".
    HGLOBAL block = gPrivateBlock ? gPrivateBlock.Get() : GetClipboardData(NativeClipboardFormat());
    if (block) result = ReadPrivateClipBlock(block, convert, picture, name, palette);
  } else if (format == CF_DIB) {
    if (HGLOBAL dib = GetClipboardData(CF_DIB)) result = ReadClipboardDib(dib, convert, picture, palette);
  } else if (format == CF_BITMAP) {
    auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    BITMAP bm{};
    // Measured before the conversion, so an oversized bitmap is reported as such and no large DIB
    // is built for it.
    if (bitmap && GetObjectA(bitmap, sizeof bm, &bm) &&
        ((uint32_t)bm.bmWidth > kMaxClipSide || (uint32_t)bm.bmHeight > kMaxClipSide)) {
      result = kClipReadTooLarge;
    } else if (bitmap) {
      auto pal = IsClipboardFormatAvailable(CF_PALETTE) ? static_cast<HPALETTE>(GetClipboardData(CF_PALETTE)) : nullptr;
      // This DIB is made here and freed at the end of the statement, unlike the handles from
      // GetClipboardData, which stay with the clipboard.
      if (const ScopedGlobal dib(BitmapToPackedDib(bitmap, pal)); dib)
        result = ReadClipboardDib(dib.Get(), convert, picture, palette);
    }
  } else {
    auto metafile = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
    result = ReadEnhMetafile(metafile, metafileOnly, convert, picture, palette);
  }
  return result;
}
