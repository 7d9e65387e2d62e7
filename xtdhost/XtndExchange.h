// XtndExchange: the exchange buffer of one call to a format converter.
//
// It holds an XTNDPicture and the 256-entry palette array that always belongs to it. Made
// for reading, the converter gets its pixel and mask buffers through the allocate callback
// installed here, from the program's allocator; whatever the program did not take over
// (TakePlanes) is released with the buffer. Made for writing (Lend), the planes are lent by
// the program's picture and never freed here. Each program derives its own conversions
// between the exchange record and its pictures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plugins/contract/XtndInterface.h"

class XtndExchange {
 public:
  using AllocateFn = void* (*)(size_t bytes);
  using ReleaseFn = void (*)(void* block);

  // For reading, with the program's allocator of picture planes.
  XtndExchange(AllocateFn allocate, ReleaseFn release);
  ~XtndExchange();
  XtndExchange(const XtndExchange&) = delete;
  XtndExchange& operator=(const XtndExchange&) = delete;

  XTNDPicture& Picture() { return picture_; }
  const XTNDPicture& Picture() const { return picture_; }
  uint32_t* PaletteArray() { return palette_; }

  // From here the record describes planes it only borrows (for writing).
  void Lend() { owner_ = 0; }
  // Whether the converter's answer describes the buffers it was given (or, without
  // pixels, a size that can be allocated): sizes, depths and rows must all match.
  bool AnswerIsSound() const;
  // Hands the planes to the caller, who frees them with the program's release function.
  void TakePlanes(void** pixels, void** mask);
  // The palette the converter left: its own array when it put one in, else the buffer's.
  const uint32_t* AnswerPalette() const { return picture_.palette ? picture_.palette : palette_; }

  static XTNDPicture* XTND_CALL AllocBuffers(XTNDPicture* picture);
  static void XTND_CALL FreeBuffers(XTNDPicture* picture);

 private:
  static XtndExchange* FromPicture(XTNDPicture* picture);

  XTNDPicture picture_;  // first: the callbacks find the buffer from it
  uint32_t palette_[256];  // values 0x00BBGGRR
  uint8_t owner_ = 1;
  AllocateFn allocate_;
  ReleaseFn release_;
  // What the allocate callback handed out, so that answers can be checked against it.
  size_t pixelBytes_ = 0;
  size_t maskBytes_ = 0;
  void* givenPixels_ = nullptr;
  void* givenMask_ = nullptr;
};

// Bytes of one row of a plane, a multiple of 4; 0 for an unknown depth or a row too long
// to allocate.
int32_t ExchangeRowBytes(uint32_t width, int32_t bits);
