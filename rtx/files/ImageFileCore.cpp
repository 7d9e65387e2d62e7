/*
 * Plain calculations on names, sizes and clock readings that touch no window; the dialogs pass the
 * values in and act on the answers themselves.
 */
#include "rtx/files/ImageFileCore.h"

#include <cstring>

#include "platform/Sjis.h"
#include "rtx/core/RtxFolders.h"

std::string NameWithTypeExtension(const char* name, const char* extension) {
  std::string text = name ? name : "";
  if (!extension) return text;
  if (*extension == '.') ++extension;
  if (!*extension) return text;
  const char* dot = sjis::ExtensionDot(text.c_str());
  if (dot) text.resize(size_t(dot - text.c_str()));
  text += '.';
  for (const char* p = extension; *p; ++p) {
    unsigned char c = (unsigned char)*p;
    // A trail byte can have the same value as a capital letter, so putting it in lower case would
    // turn the character into another one.
    if (sjis::IsLeadByte(c) && p[1]) {
      text += *p++;
      text += *p;
      continue;
    }
    text += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c);
  }
  return text;
}

bool NameHasExtension(const char* path) {
  const char* dot = path ? sjis::ExtensionDot(path) : nullptr;
  return dot && dot[1] != 0;
}

PreviewPlacement PlacePreview(uint32_t pictureWidth, uint32_t pictureHeight, int32_t clientWidth,
                              int32_t clientHeight) {
  PreviewPlacement r;
  int32_t boxW = clientWidth - 4, boxH = clientHeight - 4;
  int64_t maxW = int64_t(boxW) - 2, maxH = int64_t(boxH) - 2;
  if (pictureWidth == 0 || pictureHeight == 0 || maxW < 1 || maxH < 1) return r;
  // A 3000 x 2000 picture in a 106 x 86 client area may take 100 x 80: n = 34 gives width 102, n =
  // 33 gives 99 x 66, placed at x 3, y 10.
  for (int n = 1000; n >= 1; --n) {
    int64_t w = int64_t(pictureWidth) * n / 1000, h = int64_t(pictureHeight) * n / 1000;
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    if (w <= maxW && h <= maxH) {
      r.fits = true;
      r.width = int32_t(w);
      r.height = int32_t(h);
      r.x = 2 + (boxW - r.width) / 2;
      r.y = 2 + (boxH - r.height) / 2;
      return r;
    }
  }
  return r;
}

bool PreviewSchedule::SetFile(const char* path, uint32_t now) {
  std::string p = path ? path : "";
  if (p == path_) return false;
  path_ = p;
  pending_ = !path_.empty();
  due_ = now + kDelay;
  return true;
}

bool PreviewSchedule::TakeDue(uint32_t now) {
  if (!pending_ || path_.empty()) return false;
  // The signed difference stays right when the 32-bit clock wraps: due 0x100 and now 0xFFFFFF00
  // give -512, so not yet due.
  if (int32_t(now - due_) < 0) return false;
  pending_ = false;
  return true;
}
