// PhxClipData: the album program's clipboard owner. A copied picture is kept in memory and
// its formats are announced with delayed rendering: the retouch program's own "Native"
// picture with its "OwnerLink", an image marker, a device-independent bitmap and a
// metafile picture (and a part's document data when there is one); or an enhanced
// metafile with its metafile picture. A format is rendered when a program asks for it, and
// everything is rendered before the owner window goes, so that no announced format is left
// without data.
//
// One object is the program's owner: the main frame gives it its window and hands it
// WM_RENDERFORMAT, WM_RENDERALLFORMATS and WM_DESTROYCLIPBOARD.
#pragma once
#include <windows.h>

#include "platform/Scoped.h"

#include <cstdint>
#include <vector>

struct ImageRecord;

// The "Native" picture block: a 128-byte head, the palette (8 bits: {0, red, green, blue}
// per colour), the pixel rows top row first, the mask room and the name.
struct ClipPictureHead {
  uint32_t version;       // 0x00010001
  uint32_t flags;         // 0x1000: a mask follows the pixels
  uint32_t reserved;
  int32_t width;
  int32_t height;
  int32_t bits;
  int32_t xResolution;    // 180
  int32_t yResolution;    // 180
  int32_t colours;        // 8 bits: the palette count, 256 for 0 or less; else 0
  int32_t rowBytes;
  int32_t maskRowBytes;
  int32_t pixelBytes;
  int32_t maskBytes;
  uint32_t keyColour;
  int32_t nameBytes;      // with the closing zero; 0 without a name
  uint8_t zero[68];
};
static_assert(sizeof(ClipPictureHead) == 128, "the picture head is 128 bytes");

std::vector<uint8_t> BuildClipPictureBlock(const ImageRecord& picture, const char* name);
// The bitmap block (BITMAPINFOHEADER, colour table, rows bottom-up) of a picture block.
HGLOBAL DibFromPictureBlock(const uint8_t* block, size_t size);
// A METAFILEPICT block with a memory metafile drawing the bitmap.
HGLOBAL MetafilePictFromDib(HGLOBAL dib);
// For the drag-and-drop data objects.
HGLOBAL ClipboardDib(const ImageRecord& picture);
HGLOBAL ClipboardMetafile(const ImageRecord& picture);
UINT DocumentClipboardFormat();

class PhxClipData {
 public:
  PhxClipData();
  ~PhxClipData();
  PhxClipData(const PhxClipData&) = delete;
  PhxClipData& operator=(const PhxClipData&) = delete;

  void SetOwner(HWND owner) { owner_ = owner; }
  HWND Owner() const { return owner_; }
  // The document block (may be none) becomes the object's on success.
  bool PutPicture(const ImageRecord& picture, HGLOBAL document, const char* name);
  // The metafile becomes the object's on success.
  bool PutMetafile(HENHMETAFILE metafile);
  void RenderFormat(UINT format);
  void RenderAllFormats();
  void Clear();
  bool IsHolding() const { return picture_ || metafile_; }

  UINT NativeFormat() const { return native_; }
  UINT OwnerLinkFormat() const { return ownerLink_; }
  UINT MarkerFormat() const { return marker_; }

  // The program's owner, none while there is no object.
  static PhxClipData* Current();

 private:
  // A DIB of the held picture, none without one; the caller owns it.
  HGLOBAL PictureDib() const;

  HWND owner_ = nullptr;
  UINT native_, ownerLink_, marker_, document_;
  ScopedGlobal picture_;
  ScopedGlobal link_;
  ScopedGlobal documentBlock_;
  HENHMETAFILE metafile_ = nullptr;
};

// Through the program's clipboard owner; false without one or when it fails.
bool CopyPictureToClipboard(const ImageRecord& picture, HGLOBAL document, const char* name);
bool CopyMetafileToClipboard(HENHMETAFILE metafile);
