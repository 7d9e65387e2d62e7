// The picture holder: a DIB, a bitmap of the outside bitmap library and the planar colour
// image, each attached (the caller's) or owned, converted into one another on demand.
#include "simseek/QimsImage.h"

#include <string.h>

#include <new>

#include "platform/Scoped.h"

namespace {

// Pads a byte count to the next multiple of four, as DIB rows require: 15 becomes 16, and 16 stays
// 16.
uint32_t RoundUp4(uint64_t n) { return (uint32_t)((n + 3) & ~(uint64_t)3); }

// Rows larger than this are refused: a private copy or a plane of them cannot be made.
constexpr uint64_t kMaxDibBytes = 0x7FFFFFFFull;

}  // namespace

// Checks that a header describes an uncompressed bottom-up DIB of 1, 4, 8, 16 or 24 bits and
// derives from it where rows and colour table lie. A 32-bit DIB is refused. The layout's table
// points into the given header, so it is valid only as long as that header.
bool ReadDibLayout(const BITMAPINFO* header, DibLayout& layout) {
  if (!header) return false;
  const BITMAPINFOHEADER& h = header->bmiHeader;
  // A shorter (core) header has its fields elsewhere: reading it as this one reads past it.
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return false;
  if (h.biWidth < 0 || h.biHeight < 0) return false;  // top-down rows are not read
  if (h.biCompression != BI_RGB) return false;
  layout.width = h.biWidth;
  layout.height = h.biHeight;
  layout.bits = h.biBitCount;
  uint64_t rowBits;
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: rowBits = (uint64_t)h.biWidth * h.biBitCount; break;
    default: return false;
  }
  // Bits are rounded up to whole bytes, then to four: 10 pixels of 1 bit take 2 bytes and so a
  // stride of 4.
  layout.stride = RoundUp4((rowBits + 7) / 8);
  if ((uint64_t)layout.stride * (uint64_t)layout.height > kMaxDibBytes) return false;
  layout.tableEntries = 0;
  if (h.biBitCount <= 8) {
    // The used-colour field counts only in a plain 40-byte header; a longer header is taken to
    // have a full table. With 4 bits, a field of 0 means 16 entries and a field of 10 means 10.
    const uint32_t used = h.biSize == sizeof(BITMAPINFOHEADER) ? (h.biClrUsed & 0xFFFF) : 0;
    layout.tableEntries = used ? used : (1u << h.biBitCount);
  }
  layout.table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(header) + h.biSize);
  return true;
}

// Pixel (x, y), y counted from the top, of a bottom-up DIB laid out by ReadDibLayout. An
// index beyond the colour table reads as black.
void ReadDibPixel(const DibLayout& layout, const uint8_t* bits, int32_t x, int32_t y, uint8_t& r, uint8_t& g,
                  uint8_t& b) {
  // The last stored row is the top of the picture, so y = 0 reads row height - 1.
  const uint8_t* row = bits + (size_t)(layout.height - 1 - y) * layout.stride;
  uint32_t index;
  switch (layout.bits) {
    // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5.
    case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
    case 4: index = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15; break;
    case 8: index = row[x]; break;
    case 16: {
      // Five bits per channel, red highest, stored low byte first. Scaling by 255 / 31 maps 31 to
      // 255 and 16 to 131.
      const uint32_t v = row[2 * x] | (uint32_t)row[2 * x + 1] << 8;
      r = (uint8_t)(((v >> 10) & 31) * 255 / 31);
      g = (uint8_t)(((v >> 5) & 31) * 255 / 31);
      b = (uint8_t)((v & 31) * 255 / 31);
      return;
    }
    default:
      // DIB pixels are stored blue, green, red.
      b = row[3 * x];
      g = row[3 * x + 1];
      r = row[3 * x + 2];
      return;
  }
  if (index >= layout.tableEntries) {
    r = g = b = 0;
    return;
  }
  const RGBQUAD& q = layout.table[index];
  r = q.rgbRed;
  g = q.rgbGreen;
  b = q.rgbBlue;
}

// Reads a 32-bit field at a byte offset, so the bitmap's structure need not be declared here.
int32_t LibraryBitmapField(const LibraryBitmap* bitmap, int offset) {
  int32_t v;
  memcpy(&v, reinterpret_cast<const uint8_t*>(bitmap) + offset, sizeof v);
  return v;
}

// ---------------------------------------------------------------------------------------

QIMS_CImage::QIMS_CImage(const QIMS_CImage& other)
    : dibHeader(other.dibHeader), dibBits(other.dibBits), ownsDib(0) {
  // The copy shares the source's DIB but owns nothing; colour images and bitmaps that the
  // source owns stay the source's alone.
  if (!other.ownsColorImage) {
    colorImage = other.colorImage;
    ownsColorImage = 0;
  }
  if (!other.ownsLibraryBitmap) {
    libraryBitmap = other.libraryBitmap;
    ownsLibraryBitmap = 0;
  }
}

QIMS_CImage::~QIMS_CImage() { DeleteAllImages(); }

QIMS_CImage* QIMS_CImage::Create() { return new (std::nothrow) QIMS_CImage(); }

tag_QIMS_ERROR_CODE QIMS_CImage::Delete(QIMS_CImage* image) {
  delete image;
  return QIMS_OK;
}

// Keeps the pointers without copying, so the caller's memory must stay valid while it is attached.
// The old contents are freed first, so the arguments must not belong to this holder.
tag_QIMS_ERROR_CODE QIMS_CImage::AttachDIB(const BITMAPINFO* header, const void* bits) {
  DeleteAllImages();
  dibHeader = const_cast<BITMAPINFO*>(header);
  dibBits = static_cast<uint8_t*>(const_cast<void*>(bits));
  ownsDib = 0;
  return QIMS_OK;
}

tag_QIMS_ERROR_CODE QIMS_CImage::AttachBMD(LibraryBitmap* bitmap) {
  DeleteAllImages();
  libraryBitmap = bitmap;
  ownsLibraryBitmap = 0;
  return QIMS_OK;
}

tag_QIMS_ERROR_CODE QIMS_CImage::AttachTakeImage(PlanarColorImage* image) {
  DeleteAllImages();
  colorImage = image;
  // A cleared flag keeps DeletetakeImage from deleting the caller's picture.
  ownsColorImage = 0;
  return QIMS_OK;
}

// Unlike AttachTakeImage, this takes a deep copy that the holder owns. The argument must not be
// the holder's own picture, which is deleted first, and after a failure the holder is empty.
tag_QIMS_ERROR_CODE QIMS_CImage::CreateTakeImage(const PlanarColorImage* image) {
  DeleteAllImages();
  if (!image) return QIMS_ERR_CONVERT;
  PlanarColorImage* copy = new (std::nothrow) PlanarColorImage();
  if (!copy) return QIMS_ERR_MEMORY;
  if (!copy->CopyFrom(*image)) {
    delete copy;
    return QIMS_ERR_CONVERT;
  }
  colorImage = copy;
  ownsColorImage = 1;
  return QIMS_OK;
}

tag_QIMS_ERROR_CODE QIMS_CImage::CreateBMD(LibraryBitmap* bitmap) {
  DeleteAllImages();
  const BitmapLibrary* lib = GetBitmapLibrary();
  if (!lib || !bitmap) return QIMS_ERR_BITMAPLIB;
  // Made at the given bitmap's own size and depth, so that the copy leaves it equal.
  LibraryBitmap* made = lib->create(LibraryBitmapField(bitmap, kLibraryBitmapWidthOffset),
                                    LibraryBitmapField(bitmap, kLibraryBitmapHeightOffset),
                                    LibraryBitmapField(bitmap, kLibraryBitmapDepthOffset));
  if (!made) return QIMS_ERR_BITMAPLIB;
  // The new bitmap is not yet a member here, so a failed copy has to release it by hand.
  if (!lib->copy(bitmap, made)) {
    lib->release(made);
    return QIMS_ERR_BITMAPLIB;
  }
  libraryBitmap = made;
  ownsLibraryBitmap = 1;
  return QIMS_OK;
}

tag_QIMS_ERROR_CODE QIMS_CImage::MakePrivateDib(int32_t width, int32_t height, uint32_t tableBytes,
                                                uint32_t rowBytes) {
  // The total is summed in 64 bits and checked before it is narrowed for the allocation.
  const uint64_t total = sizeof(BITMAPINFOHEADER) + (uint64_t)tableBytes + (uint64_t)rowBytes * (uint64_t)height;
  if (total > kMaxDibBytes) return QIMS_ERR_MEMORY;
  // Zero-filling matters: header fields not set below, such as the used-colour count, must read 0,
  // and the padding at the end of each row stays 0.
  uint8_t* block = new (std::nothrow) uint8_t[(size_t)total]();
  if (!block) return QIMS_ERR_MEMORY;
  BITMAPINFOHEADER* h = reinterpret_cast<BITMAPINFOHEADER*>(block);
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = 24;
  h->biCompression = BI_RGB;
  h->biSizeImage = rowBytes * (uint32_t)height;
  // The previous pointer is overwritten without being freed, so callers run DeleteDIB first, as
  // CreateDIB does. Header and rows share this one block.
  privateDib = block;
  dibHeader = reinterpret_cast<BITMAPINFO*>(block);
  dibBits = block + sizeof(BITMAPINFOHEADER) + tableBytes;
  ownsDib = 1;
  return QIMS_OK;
}

// Asks GDI twice: first without a buffer, to have the header filled in, then with a block that
// takes the 24-bit rows. The holder stays empty unless both calls succeed.
tag_QIMS_ERROR_CODE QIMS_CImage::CreateDIBFromGDI(HBITMAP bitmap, HPALETTE palette) {
  DeleteAllImages();
  BITMAP bm = {};
  if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return QIMS_ERR_CONVERT;
  BITMAPINFOHEADER h = {};
  h.biSize = sizeof h;
  h.biWidth = bm.bmWidth;
  h.biHeight = bm.bmHeight;
  h.biPlanes = 1;
  h.biBitCount = 24;
  ScopedGetDC screen(nullptr);
  const HDC dc = screen.Get();
  if (!dc) return QIMS_ERR_CONVERT;
  // The palette must be selected and realised before GetDIBits converts the colours; the old one
  // is kept so that it can be put back.
  HPALETTE old = SelectPalette(dc, palette ? palette : (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  RealizePalette(dc);
  tag_QIMS_ERROR_CODE code = QIMS_ERR_CONVERT;
  if (::GetDIBits(dc, bitmap, 0, (UINT)bm.bmHeight, nullptr, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS)) {
    // Covers a header that comes back without an image size. Five pixels give (120 + 31) / 32 * 4
    // = 16 bytes a row.
    if (h.biSizeImage == 0) h.biSizeImage = (((uint32_t)h.biWidth * 24 + 31) / 32) * 4 * (uint32_t)h.biHeight;
    const uint32_t stride = RoundUp4((uint64_t)bm.bmWidth * 3);
    // Takes the larger of the reported size and the computed one, so the block holds the rows
    // either way.
    const uint32_t rowsBytes = h.biSizeImage > stride * (uint32_t)bm.bmHeight ? h.biSizeImage : stride * bm.bmHeight;
    uint8_t* block = new (std::nothrow) uint8_t[sizeof(BITMAPINFOHEADER) + rowsBytes]();
    if (block) {
      memcpy(block, &h, sizeof h);
      if (::GetDIBits(dc, bitmap, 0, (UINT)bm.bmHeight, block + sizeof h, reinterpret_cast<BITMAPINFO*>(block),
                    DIB_RGB_COLORS)) {
        privateDib = block;
        dibHeader = reinterpret_cast<BITMAPINFO*>(block);
        dibBits = block + sizeof h;
        ownsDib = 1;
        code = QIMS_OK;
      } else {
        delete[] block;
      }
    }
  }
  // Reached whether or not the conversion worked, and while the screen DC is still held.
  SelectPalette(dc, old, FALSE);
  return code;
}

// Builds the planar picture from the DIB, making that DIB from the library bitmap if there is
// none. The old picture is dropped first, so after a failure colorImage is null.
tag_QIMS_ERROR_CODE QIMS_CImage::CreatetakeImage() {
  DeletetakeImage();
  if (!dibHeader) {
    if (libraryBitmap) {
      const tag_QIMS_ERROR_CODE code = CreateDIB();
      if (code != QIMS_OK) return code;
    } else {
      // With nothing to convert, the result is a default-constructed picture and success, not an
      // error; ComputeFrom makes its own check for an empty one.
      colorImage = new (std::nothrow) PlanarColorImage();
      if (!colorImage) return QIMS_ERR_MEMORY;
      ownsColorImage = 1;
      return QIMS_OK;
    }
  }
  DibLayout layout;
  if (!ReadDibLayout(dibHeader, layout) || !dibBits) return QIMS_ERR_CONVERT;
  if (!ownsDib && !privateDib) {
    // The caller's DIB is copied first: header, colour table and the rows.
    const uint32_t tableBytes = (uint32_t)(reinterpret_cast<const uint8_t*>(layout.table) -
                                           reinterpret_cast<const uint8_t*>(dibHeader)) -
                                (uint32_t)sizeof(BITMAPINFOHEADER) + layout.tableEntries * 4u;
    // The table size also covers header bytes beyond the first 40. A plain 8-bit header with a
    // full table gives 0 + 256 * 4 = 1024, so the rows start at 1064; a 124-byte header adds 84 to
    // both.
    const BITMAPINFO* callerHeader = dibHeader;
    const uint8_t* callerBits = dibBits;
    const uint64_t total = sizeof(BITMAPINFOHEADER) + (uint64_t)tableBytes + (uint64_t)layout.stride * layout.height;
    if (total > kMaxDibBytes) return QIMS_ERR_MEMORY;
    uint8_t* block = new (std::nothrow) uint8_t[(size_t)total];
    if (!block) return QIMS_ERR_MEMORY;
    memcpy(block, callerHeader, sizeof(BITMAPINFOHEADER) + tableBytes);
    memcpy(block + sizeof(BITMAPINFOHEADER) + tableBytes, callerBits, (size_t)layout.stride * layout.height);
    BITMAPINFOHEADER* h = reinterpret_cast<BITMAPINFOHEADER*>(block);
    h->biSizeImage = layout.stride * (uint32_t)layout.height;
    // From here on the holder uses its own copy, and the caller's DIB is neither read nor freed by
    // it.
    privateDib = block;
    dibHeader = reinterpret_cast<BITMAPINFO*>(block);
    dibBits = block + sizeof(BITMAPINFOHEADER) + tableBytes;
    ownsDib = 1;
    // The layout's table still points into the caller's header and has to be moved to the copy.
    ReadDibLayout(dibHeader, layout);
  }
  PlanarColorImage* image = new (std::nothrow) PlanarColorImage();
  if (!image) return QIMS_ERR_MEMORY;
  if (!image->Allocate(layout.width, layout.height)) {
    delete image;
    return QIMS_ERR_MEMORY;
  }
  // The planes are filled from the top row down; ReadDibPixel does the flip from the bottom-up
  // rows.
  size_t at = 0;
  for (int32_t y = 0; y < layout.height; ++y)
    for (int32_t x = 0; x < layout.width; ++x, ++at)
      ReadDibPixel(layout, dibBits, x, y, image->red[at], image->green[at], image->blue[at]);
  colorImage = image;
  ownsColorImage = 1;
  return QIMS_OK;
}

// Makes a 24-bit DIB, from the library bitmap if there is one and otherwise from the colour image.
// The current DIB is dropped first, even an attached one, so a holder with no other form ends up
// empty with QIMS_ERR_DATA.
tag_QIMS_ERROR_CODE QIMS_CImage::CreateDIB() {
  DeleteDIB();
  if (libraryBitmap) {
    const BitmapLibrary* lib = GetBitmapLibrary();
    if (!lib) return QIMS_ERR_BITMAPLIB;
    const int32_t w = LibraryBitmapField(libraryBitmap, kLibraryBitmapWidthOffset);
    const int32_t h = LibraryBitmapField(libraryBitmap, kLibraryBitmapHeightOffset);
    if (w < 0 || h < 0) return QIMS_ERR_BITMAPLIB;
    const tag_QIMS_ERROR_CODE code = MakePrivateDib(w, h, 0, RoundUp4((uint64_t)w * 3));
    if (code != QIMS_OK) return code;
    if (!lib->toDib(libraryBitmap, dibBits, &dibHeader->bmiHeader)) {
      // The block already counts as the holder's DIB, so it is removed before the failure is
      // reported.
      DeleteDIB();
      return QIMS_ERR_BITMAPLIB;
    }
    return QIMS_OK;
  }
  if (!colorImage) return QIMS_ERR_DATA;
  const int32_t w = colorImage->width, h = colorImage->height;
  const uint32_t stride = RoundUp4((uint64_t)w * 3);
  const tag_QIMS_ERROR_CODE code = MakePrivateDib(w, h, 0, stride);
  if (code != QIMS_OK) return code;
  for (int32_t y = 0; y < h; ++y) {
    // Rows are written bottom-up: with h = 3, the top row y = 0 goes to stored row 2.
    uint8_t* row = dibBits + (size_t)(h - 1 - y) * stride;
    const size_t from = (size_t)y * w;
    for (int32_t x = 0; x < w; ++x) {
      row[3 * x] = colorImage->blue[from + x];
      row[3 * x + 1] = colorImage->green[from + x];
      row[3 * x + 2] = colorImage->red[from + x];
    }
  }
  return QIMS_OK;
}

// Makes the library bitmap from the DIB at the DIB's own depth. DeleteBMD has already cleared the
// old bitmap, so if CreateDIB is needed it works from the colour image.
tag_QIMS_ERROR_CODE QIMS_CImage::CreateBMD() {
  DeleteBMD();
  if (!dibHeader) {
    if (!colorImage) return QIMS_ERR_DATA;
    const tag_QIMS_ERROR_CODE code = CreateDIB();
    if (code != QIMS_OK) return code;
  }
  const BitmapLibrary* lib = GetBitmapLibrary();
  if (!lib) return QIMS_ERR_BITMAPLIB;
  const BITMAPINFOHEADER& h = dibHeader->bmiHeader;
  LibraryBitmap* made = lib->create(h.biWidth, h.biHeight, h.biBitCount);
  if (!made) return QIMS_ERR_BITMAPLIB;
  // The bitmap becomes a member only after the pixels are in; until then a failure must release it
  // here.
  if (!lib->fromDib(made, dibBits, &h)) {
    lib->release(made);
    return QIMS_ERR_BITMAPLIB;
  }
  libraryBitmap = made;
  ownsLibraryBitmap = 1;
  return QIMS_OK;
}

tag_QIMS_ERROR_CODE QIMS_CImage::DeleteAllImages() {
  DeleteDIB();
  DeletetakeImage();
  DeleteBMD();
  return QIMS_OK;
}

// Only privateDib is freed. The header and row pointers may lead into that block or into the
// caller's memory, so they are just cleared.
tag_QIMS_ERROR_CODE QIMS_CImage::DeleteDIB() {
  delete[] privateDib;
  privateDib = nullptr;
  dibHeader = nullptr;
  dibBits = nullptr;
  ownsDib = 1;
  return QIMS_OK;
}

tag_QIMS_ERROR_CODE QIMS_CImage::DeletetakeImage() {
  if (ownsColorImage) delete colorImage;
  colorImage = nullptr;
  // The flag returns to owned, the state of an empty holder; the Attach methods clear it after
  // their call to DeleteAllImages.
  ownsColorImage = 1;
  return QIMS_OK;
}

tag_QIMS_ERROR_CODE QIMS_CImage::DeleteBMD() {
  // An attached bitmap is only forgotten, and an owned one goes back to the library that created
  // it.
  if (libraryBitmap && ownsLibraryBitmap) {
    if (const BitmapLibrary* lib = GetBitmapLibrary()) lib->release(libraryBitmap);
  }
  libraryBitmap = nullptr;
  ownsLibraryBitmap = 1;
  return QIMS_OK;
}

// The library bitmap is asked first, then the DIB, then the colour image, and -1 means the holder
// is empty. GetHeight and GetBitCount use the same order.
int32_t QIMS_CImage::GetWidth() const {
  if (libraryBitmap) return LibraryBitmapField(libraryBitmap, kLibraryBitmapWidthOffset);
  if (dibHeader) return dibHeader->bmiHeader.biWidth;
  if (colorImage) return colorImage->width;
  return -1;
}

int32_t QIMS_CImage::GetHeight() const {
  if (libraryBitmap) return LibraryBitmapField(libraryBitmap, kLibraryBitmapHeightOffset);
  if (dibHeader) return dibHeader->bmiHeader.biHeight;
  if (colorImage) return colorImage->height;
  return -1;
}

uint16_t QIMS_CImage::GetBitCount() const {
  if (libraryBitmap) return (uint16_t)LibraryBitmapField(libraryBitmap, kLibraryBitmapDepthOffset);
  if (dibHeader) return dibHeader->bmiHeader.biBitCount;
  // Three planes of 8 bits make 24.
  if (colorImage) return 24;
  return 0xFFFF;
}

// Here the DIB comes before the library bitmap, unlike in GetWidth. Its field is passed on as
// stored, so an 8-bit DIB that uses its full table may report 0 where a library bitmap of that
// depth reports 256.
uint32_t QIMS_CImage::GetColorNumber() const {
  if (dibHeader) return dibHeader->bmiHeader.biClrUsed;
  if (libraryBitmap) {
    switch (LibraryBitmapField(libraryBitmap, kLibraryBitmapDepthOffset)) {
      case 1: return 2;
      case 3: return 8;
      case 4: return 16;
      case 8: return 256;
      default: return 0;
    }
  }
  if (colorImage) return 0;
  return 0xFFFFFFFFu;
}

// Creates the DIB on first use. The pointer remains the property of the holder or of the caller
// who attached it, and must not be used after the holder drops or replaces a DIB it owns.
BITMAPINFO* QIMS_CImage::GetBITMAPINFO() {
  if (!dibHeader && CreateDIB() != QIMS_OK) return nullptr;
  return dibHeader;
}

void* QIMS_CImage::GetDIBits() {
  if (!dibHeader && CreateDIB() != QIMS_OK) return nullptr;
  return dibBits;
}

// Creates the picture on first use and keeps it. An empty holder gets the default picture from
// CreatetakeImage, so null means that a conversion or an allocation failed, not that nothing was
// attached.
PlanarColorImage* QIMS_CImage::GetTakeImage() {
  if (!colorImage && CreatetakeImage() != QIMS_OK) return nullptr;
  return colorImage;
}
