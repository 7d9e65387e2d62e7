/*
 * Carries pictures between the host's XTNDPicture record and the XtdImage the converters work on.
 * For a read, HostPictureSink describes the image in the record, has the host allocate memory
 * through the record's callback and points the image at it. For a write, ImageFromRecord views the
 * host's picture in place. TakePictureArgs unpacks a command's variable arguments.
 */
#include "XtdGlue.h"

#include <cstring>

namespace xtd {

bool HostPictureSink::Allocate(XtdImage& image) {
  if (!record_ || !record_->allocate) return false;
  // Kept because the host may choose wider rows, which replace this value below. For a row of 39
  // bytes, 40 is accepted and 36 is refused.
  const int32_t unpadded = image.rowBytes;
  InfoToRecord(image, record_);
  record_->background = image.key;
  if (!record_->allocate(record_)) return false;
  // Trust the host's rows only as far as they hold what will be written.
  const bool rowsOk = record_->pixels && (int64_t)record_->rowBytes >= unpadded;
  const bool maskOk = image.maskKind == 0 ||
                      (record_->mask && (int64_t)record_->maskRowBytes >= (image.width + 7) / 8);
  if (!rowsOk || !maskOk) {
    // The caller gets false and no pointers, so the host's memory has to be handed back here.
    if (record_->release) record_->release(record_);
    return false;
  }
  image.rowBytes = (int32_t)record_->rowBytes;
  image.pixels = static_cast<uint8_t*>(record_->pixels);
  image.maskRowBytes = (int32_t)record_->maskRowBytes;
  image.mask = static_cast<uint8_t*>(record_->mask);
  return true;
}

void HostPictureSink::Release(XtdImage& image) {
  if (record_ && record_->release) record_->release(record_);
  image.pixels = nullptr;
  image.mask = nullptr;
}

// The pixel, palette and mask pointers are shared, not copied, so the image must not outlive the
// record's memory.
XtdImage ImageFromRecord(const XTNDPicture& r) {
  XtdImage image;
  image.width = (int32_t)r.width;
  image.height = (int32_t)r.height;
  image.xDpi = (int32_t)r.xResolution;
  image.yDpi = (int32_t)r.yResolution;
  image.colourType = (int32_t)r.colorType;
  image.bits = (int32_t)r.bitsPerPixel;
  image.colours = (int32_t)r.paletteEntries;
  image.rowBytes = (int32_t)r.rowBytes;
  image.maskKind = (int32_t)r.maskKind;
  image.maskBits = (int32_t)r.maskBits;
  image.maskRowBytes = (int32_t)r.maskRowBytes;
  image.pixels = static_cast<uint8_t*>(r.pixels);
  image.palette = reinterpret_cast<uint8_t*>(r.palette);
  image.mask = static_cast<uint8_t*>(r.mask);
  image.key = r.background;
  return image;
}

// Leaves the pointers and the background alone; Allocate sets the background itself.
void InfoToRecord(const XtdImage& image, XTNDPicture* r) {
  if (!r) return;
  r->width = (uint32_t)image.width;
  r->height = (uint32_t)image.height;
  r->xResolution = (uint32_t)image.xDpi;
  r->yResolution = (uint32_t)image.yDpi;
  r->colorType = (uint32_t)image.colourType;
  r->bitsPerPixel = (uint32_t)image.bits;
  r->paletteEntries = (uint32_t)image.colours;
  r->rowBytes = (uint32_t)image.rowBytes;
  r->maskKind = (uint32_t)image.maskKind;
  r->maskBits = (uint32_t)image.maskBits;
  r->maskRowBytes = (uint32_t)image.maskRowBytes;
}

PictureArgs TakePictureArgs(uint16_t command, va_list args) {
  PictureArgs a;
  a.path = va_arg(args, const char*);
  a.name = va_arg(args, char*);
  a.picture = va_arg(args, XTNDPicture*);
  // The two layouts differ in the middle, and reading the wrong one would shift the progress
  // argument that ends both.
  if (command == XTND_CMD_READ_WITH_OPTION || command == XTND_CMD_WRITE_WITH_OPTION) {
    a.optionValue = va_arg(args, uint32_t);
  } else {
    a.options = va_arg(args, uint32_t*);
    a.dialog = va_arg(args, int32_t);
    a.owner = va_arg(args, HWND);
  }
  a.progress = va_arg(args, XTNDProgressProc);
  return a;
}

void SetName(char* buffer, const char* text) {
  if (!buffer) return;
  std::strncpy(buffer, text, 60);
  // strncpy adds no terminator to a text of 60 bytes or more, so the buffer needs 61 bytes.
  buffer[60] = '\0';
}

}  // namespace xtd
