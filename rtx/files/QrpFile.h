// The program's own layered image file ("QRP"): the common head, a block header, the
// chunks PREV, DRWC, PRNI, VIEW, PMAP, MASK and LAYR, and their directory at the end.
//
// QrpContent is everything a file holds, in memory, independent of the open documents: the
// document layer fills one to write and takes one apart after reading. Planes are rows top
// down at the padded row stride of their width and depth.
//
// Files travel, so the reader believes nothing it has not measured: every count, offset and
// size is held against the file and its chunk before anything is allocated; row bytes must
// be those of the width; palettes hold at most 256 entries; records must describe the
// planes that follow them. Codes: 0 done, 1 cannot be opened or read (also a broken LZW
// stream), 2 cannot be created or written, 3 disk full, 4 memory short, 6 not a valid file
// of this format. A failed write leaves no file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/contract/XtndInterface.h"
#include "rtxcom3/rtxcom3.h"

enum : int {
  kQrpOk = 0,
  kQrpReadFailed = 1,
  kQrpWriteFailed = 2,
  kQrpDiskFull = 3,
  kQrpNoMemory = 4,
  kQrpNotThisFormat = 6,
};

// Bits of QrpPicture::maskState: the picture's two mask-state bits as stored.
constexpr uint32_t kQrpMaskStateBits = 0x3;
// The picture header flag of a picture without a mask plane.
constexpr uint32_t kQrpNoMaskPlane = 0x4;

struct QrpPlane {
  uint32_t rowBytes = 0;           // padded to a multiple of 4
  std::vector<uint8_t> bytes;      // rowBytes * height, or empty: no plane
  bool Empty() const { return bytes.empty(); }
};

struct QrpPicture {
  int32_t width = 0;
  int32_t height = 0;
  int32_t xDpi = 0;                // as stored (0 in files of the common image library)
  int32_t yDpi = 0;
  uint32_t bits = 24;              // 1, 8 or 24
  bool grey = false;               // 8 bits: the grey ramp
  uint32_t colourCount = 0;        // palette entries (8-bit palette pictures)
  PalletDef palette[PALLET_ENTRIES] = {};
  uint32_t background = 0;         // palette index below 24 bits, else 0x00RRGGBB
  uint32_t maskState = 0;          // kQrpMaskStateBits
  QrpPlane pixels;
  bool hasMask = false;
  uint32_t maskBits = 1;           // 1 or 8
  QrpPlane mask;                   // the current mask's plane when hasMask
};

struct QrpMask {
  std::string name;
  uint32_t bits = 1;               // 1 or 8
  QrpPlane plane;                  // empty for the current mask (the picture's own plane)
};

struct QrpLayer {
  uint32_t flags = 0;              // 1 background, 2 visible, 4 locked
  std::string name;
  int32_t transparency = 0;        // percent, 0 opaque
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  QrpPlane pixels;                 // the picture's bits per pixel
  QrpPlane alpha;                  // 8 bits a pixel; empty: none
  std::vector<uint8_t> text;       // the text object, or empty for a picture layer
};

struct QrpContent {
  char title[64] = {};
  QrpPicture picture;
  std::vector<QrpMask> masks;
  int32_t currentMask = -1;
  std::vector<QrpLayer> layers;    // written only when two or more
  int32_t currentLayer = 0;
  bool hasDrawColours = false;
  uint8_t drawColours[132] = {};
  bool hasPrintInfo = false;
  uint8_t printInfo[64] = {};
  bool hasView = false;
  int32_t view[3] = {};            // scroll x, scroll y, zoom in sixteenths
};

// Padded row bytes of width pixels of the depth.
uint32_t QrpRowBytes(int32_t width, uint32_t bits);
// The preview's size: the largest n/1000 of the picture within 96 x 96.
void QrpPreviewSize(int32_t width, int32_t height, int32_t* previewWidth, int32_t* previewHeight);

// Progress goes as (done, total) in raw bytes written or file bytes read.
int ReadQrpFile(const char* path, QrpContent& content, XTNDProgressProc progress);
// The picture's pixels are what the document displays (the composite of its visible
// layers): the preview is made from them, and other programs read them as the picture.
int WriteQrpFile(const char* path, const QrpContent& content, XTNDProgressProc progress);
// Head, directory and the picture chunk's description; the preview through the record's
// own allocation callback. Either record may be null.
int ReadQrpInfo(const char* path, char* title, XTNDPicture* info, XTNDPicture* preview);
