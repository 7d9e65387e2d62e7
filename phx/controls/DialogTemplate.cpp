#include "phx/controls/DialogTemplate.h"

#include <cmath>
#include <cstring>

#include "platform/classlib/TXOwl.h"

namespace {

// Skips a menu or class field: an ordinal (0xFFFF and a word) or a zero-terminated wide
// string. Answers the offset after it, or 0 when the field runs past the end.
size_t SkipField(const uint8_t* p, size_t at, size_t size) {
  if (at + 2 > size) return 0;
  uint16_t first;
  std::memcpy(&first, p + at, 2);
  if (first == 0xFFFF) return at + 4 <= size ? at + 4 : 0;
  for (; at + 2 <= size; at += 2) {
    uint16_t w;
    std::memcpy(&w, p + at, 2);
    if (w == 0) return at + 2;
  }
  return 0;
}

size_t SkipString(const uint8_t* p, size_t at, size_t size) {
  for (; at + 2 <= size; at += 2) {
    uint16_t w;
    std::memcpy(&w, p + at, 2);
    if (w == 0) return at + 2;
  }
  return 0;
}

}  // namespace

DialogTemplate::DialogTemplate(TResId name, TModule* module) {
  if (!module) module = GetDefaultModule();
  DWORD size = 0;
  const void* resource = module ? module->LoadDialogTemplate(name, &size) : nullptr;
  if (!resource || size < 18) throw TXOwl(IDS_CLASSLIB_INTERNAL);
  block_.Reset(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size));
  if (!block_) throw TXOutOfMemory();
  // Locked for the template's life; a throw from here on frees the block with its owner.
  lock_ = ScopedGlobalLock(block_.Get());
  copy_ = lock_.As<uint8_t>();
  if (!copy_) throw TXOutOfMemory();
  std::memcpy(copy_, resource, size);
  size_ = size;

  uint16_t version, signature;
  std::memcpy(&version, copy_, 2);
  std::memcpy(&signature, copy_ + 2, 2);
  extended_ = version == 1 && signature == 0xFFFF && size >= 26;
  // A template cut short before its point size is read as having no font.
  if (Style() & DS_SETFONT) {
    size_t at = extended_ ? 26 : 18;
    at = SkipField(copy_, at, size_);                // menu
    if (at) at = SkipField(copy_, at, size_);        // class
    if (at) at = SkipString(copy_, at, size_);       // title
    if (at && at + 2 <= size_) pointSize_ = reinterpret_cast<uint16_t*>(copy_ + at);
  }
}

DWORD DialogTemplate::Style() const {
  DWORD style;
  std::memcpy(&style, copy_ + (extended_ ? 12 : 0), 4);
  return style;
}

void DialogTemplate::SetStyle(DWORD style) { std::memcpy(copy_ + (extended_ ? 12 : 0), &style, 4); }

int DialogTemplate::PointSizeFor(int logPixelsY) {
  if (logPixelsY <= 0) return 0;
  return (int)std::floor(1080.0 / logPixelsY + 0.5);
}

void DialogTemplate::SetPointSize(int points) {
  if (pointSize_) *pointSize_ = (uint16_t)points;
}

void DialogTemplate::ScaleFontToScreen() {
  if (!pointSize_) return;
  ScopedGetDC screen(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
  if (dpi > 0) SetPointSize(PointSizeFor(dpi));
}
