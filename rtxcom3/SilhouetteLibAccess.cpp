// Silhouette parts files ("PST"), read only: records of one-plane (black and white) or
// three-plane (eight colours) pictures, decoded into 1-bit or 8-bit pictures.
//
// Records come from outside: every block position, and every plane a block declares, is
// checked against the record's own size before a byte of it is read.
#include <string.h>

#include "rtxcom3/PartsInternal.h"

namespace {

uint16_t PstU16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t PstU32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

constexpr uint32_t kBlockHead = 40;
// This limit also keeps the size sums in Decode within 32 bits: a plane has at most 375 * 3000 =
// 1,125,000 bytes.
constexpr int kMaxSide = 3000;

}  // namespace

// The digits come out lowest first and are then reversed: 5 gives 2, then 1, and so "12". The do
// loop makes 0 come out as "0" instead of an empty name.
void BaseThreeName(int n, char* out) {
  char digits[24];
  int k = 0;
  do {
    digits[k++] = (char)('0' + n % 3);
    n /= 3;
  } while (n > 0);
  for (int i = 0; i < k; ++i) out[i] = digits[k - 1 - i];
  out[k] = 0;
}

SilhouetteLibAccess::SilhouetteLibAccess(const char* p, int openMode) : LibraryAccess(p, openMode) {
  mode |= 1;  // never written
  if (!Open(p, false)) return;
  if (!TableMemoryAlloc() || !ReadTables()) Close();
}

// Reads the title only and leaves the record tables unread. titleOut needs room for 65 bytes and
// is not touched when Open fails.
SilhouetteLibAccess::SilhouetteLibAccess(const char* p, char* titleOut) : LibraryAccess(p, 0) {
  if (!Open(p, false)) return;
  if (titleOut) {
    memcpy(titleOut, title, 64);
    titleOut[64] = 0;
  }
}

bool SilhouetteLibAccess::Open(const char* p, bool) {
  // The status for the coming step is set in advance, so each early return already carries its
  // reason.
  status = kLibOpenFailed;
  handle = wlopen(p, 0);
  if (handle == -1) return false;
  unsigned char first[128];
  if (wlread(handle, first, sizeof first) != (int)sizeof first) {
    status = kLibReadFailed;
    Close();
    return false;
  }
  status = kLibFormat;
  const common_file_head* file = reinterpret_cast<const common_file_head*>(first);
  if (file->check == COMHEAD_CHECK && memcmp(file->kind, "PTS", 3) == 0 &&
      (file->kind[3] == 0 || file->kind[3] == ' ')) {
    Close();  // the graphics family's file
    return false;
  }
  memset(title, 0, sizeof title);
  // A title that cannot be read is no reason to refuse the file: it becomes empty and opening goes
  // on.
  const uint32_t titleAt = PstU32(first + 108);
  if (wlseek(handle, (long)titleAt, 0) != (long)titleAt || wlread(handle, title, 60) != 60)
    memset(title, 0, sizeof title);
  title[60] = 0;

  const int16_t side = (int16_t)PstU16(first + 32);
  // The header values are divided by 1024 and rounded up: 20480 gives (20480 + 1023) / 1024 = 20.
  const uint32_t iconSide = (uint32_t)(side + 1023) / 1024;
  const uint32_t iconBytes = (PstU32(first + 34) + 1023) / 1024;
  const uint32_t other = (PstU32(first + 38) + 1023) / 1024;
  const uint16_t count = PstU16(first + 42);
  const uint16_t highest = PstU16(first + 44);
  const uint8_t maximum = first[46];
  // The two tests against 0xFFFFFFFF - 1023 catch sums that wrapped above: 0xFFFFFFFF + 1023
  // becomes 1022, which would pass as 0. The limits on maximum and on the name length are what
  // keep ReadTables inside its fixed buffers.
  const bool headOk = first[2] == 1 && first[3] == 0x80 && (first[4] == 0 || first[4] == 3) &&
                      side > 3500 && iconSide <= 64 && PstU32(first + 34) <= 0xFFFFFFFFu - 1023 &&
                      iconBytes <= 12800 && PstU32(first + 38) <= 0xFFFFFFFFu - 1023 && other <= 12800 &&
                      maximum <= kLibMaxRecords && maximum >= count && maximum >= highest &&
                      first[99] == 8 && first[100] <= kLibNameBytes;
  if (!headOk) {
    Close();
    return false;
  }
  memset(&head, 0, sizeof head);
  head.iconWidth = head.iconHeight = (uint16_t)iconSide;
  head.iconBytes = iconBytes;
  head.count = count;
  head.highest = highest;
  head.maximum = maximum;
  head.iconBits = 8;
  head.nameBytes = first[100];
  head.locationOffset = PstU32(first + 112);
  head.namesOffset = PstU32(first + 116);
  head.kind = kLibKindSilhouette;
  status = kLibOk;
  mode |= 0x100;
  return true;
}

bool SilhouetteLibAccess::ReadTables() {
  status = kLibReadFailed;
  unsigned char entries[kLibMaxRecords * 8];
  const uint32_t bytes = head.maximum * 8u;
  if (wlseek(handle, (long)head.locationOffset, 0) != (long)head.locationOffset ||
      (bytes && wlread(handle, entries, bytes) != (int)bytes))
    return false;
  // An entry has 8 bytes, with the size at 2 and the offset at 4. The size is signed, so a stored
  // value above 32767 turns negative and Decode refuses the record.
  for (int r = 0; r < head.maximum; ++r) {
    location[r].flag = 0;
    location[r].size = (int16_t)PstU16(entries + r * 8 + 2);
    location[r].offset = PstU32(entries + r * 8 + 4);
  }
  if (wlseek(handle, (long)head.namesOffset, 0) != (long)head.namesOffset) return false;
  char name[kLibNameBytes + 1];
  for (int r = 0; r < head.maximum; ++r) {
    memset(name, 0, sizeof name);
    if (head.nameBytes && wlread(handle, name, head.nameBytes) != head.nameBytes) return false;
    // A record without a name gets its record number in base three, so that record 5 is listed as
    // "12".
    if (name[0] == 0) BaseThreeName(r, name);
    memcpy(GetName(r), name, kLibNameBytes + 1);
  }
  status = kLibOk;
  return true;
}

// The small view is the whole picture: it is decoded in full, and its own size is reported as the
// full size.
bool SilhouetteLibAccess::LoadSmall(int i) {
  if (!Decode(i)) return false;
  fullWidth = (int32_t)picture.width;
  fullHeight = (int32_t)picture.height;
  return true;
}

bool SilhouetteLibAccess::LoadImageA(int i) { return Decode(i); }

bool SilhouetteLibAccess::Decode(int i) {
  status = kLibReadFailed;
  free_smallview();
  const int r = RecordAt(i);
  if (r < 0 || !location || location[r].offset == 0 || location[r].size <= 0) return false;
  const uint32_t size = (uint32_t)location[r].size;
  // The buffer belongs to this call, so each return from here on has to free it first.
  unsigned char* rec = static_cast<unsigned char*>(ComAlloc(size + 4));
  if (!rec) return false;
  const uint32_t at = location[r].offset;
  if (wlseek(handle, (long)at, 0) != (long)at || wlread(handle, rec, size) != (int)size) {
    ComFree(rec);
    return false;
  }
  status = kLibFormat;
  const unsigned char* block = nullptr;
  uint32_t width = 0, height = 0, planeBytes = 0;
  bool eight = false;
  if (size >= 28 && rec[2] == 11) {
    const uint32_t blocks = PstU16(rec + 6);
    // The first block that passes all checks is used. An unsuitable block is skipped, but a
    // position entry beyond the record ends the search, as later entries lie further out still.
    for (uint32_t b = 0; b < blocks && !block; ++b) {
      const uint32_t posAt = 28 + 2 * b;
      if (posAt + 2 > size) break;
      // Positions count in units of two bytes: an entry of 20 means byte 40 of the record.
      const uint32_t pos = 2u * PstU16(rec + posAt);
      if (pos + kBlockHead > size) continue;
      const unsigned char* cand = rec + pos;
      const uint32_t w = PstU16(cand + 26), h = PstU16(cand + 28);
      if (PstU16(cand + 2) != 21 || w > kMaxSide || h > kMaxSide) continue;
      const bool e = (cand[19] & 1) != 0;
      // Rows are padded to whole bytes: 10 by 4 pixels take 2 * 4 = 8 bytes a plane, so 24 for
      // three planes.
      const uint32_t plane = (w + 7) / 8 * h;
      // The planes must lie inside the record.
      if (pos + kBlockHead + (e ? 3 : 1) * plane > size) continue;
      block = cand;
      width = w;
      height = h;
      planeBytes = plane;
      eight = e;
    }
  }
  if (!block) {
    ComFree(rec);
    return false;
  }
  const bool byColumns = (block[18] & 2) != 0;
  const unsigned char* data = block + kBlockHead;
  const uint32_t stride = (width + 7) / 8;
  // Byte j of row y of a plane.
  auto planeByte = [&](const unsigned char* plane, uint32_t y, uint32_t j) {
    // With height 4 and stride 2, byte 1 of row 2 is at 1 * 4 + 2 = 6 when stored by columns and
    // at 2 * 2 + 1 = 5 when stored by rows.
    return byColumns ? plane[(size_t)j * height + y] : plane[(size_t)y * stride + j];
  };

  memset(&picture, 0, sizeof picture);
  if (targetBits == 24) picture.color1 = 0xFFFFFF;
  if (targetBits == 1) picture.color1 = 7;
  if (!AllocPicMem(&picture, (int)width, (int)height, eight ? 8 : 1)) {
    ComFree(rec);
    clearPicture();
    status = kLibFull;
    return false;
  }
  for (uint32_t y = 0; y < height; ++y) {
    unsigned char* row = picture.pixels + (size_t)y * picture.rowBytes;
    if (!eight) {
      for (uint32_t j = 0; j < stride; ++j) row[j] = planeByte(data, y, j);
      continue;
    }
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t j = x >> 3;
      const int shift = 7 - (int)(x & 7);
      // Each plane gives one bit of the value, the first plane the lowest. Pixel x = 10 is in byte
      // 1 at shift 5; plane bits 1, 0, 1 make 5, which the palette below shows as green plus blue.
      const int v = ((planeByte(data, y, j) >> shift) & 1) |
                    ((planeByte(data + planeBytes, y, j) >> shift) & 1) << 1 |
                    ((planeByte(data + 2 * planeBytes, y, j) >> shift) & 1) << 2;
      row[x] = (unsigned char)v;
    }
  }
  // block and data point into rec, so it can go only after the last pixel is read.
  ComFree(rec);
  // A light background shows the black-and-white parts inverted. Eight-colour pictures
  // keep their values: inverted, they would fall outside their eight palette entries.
  if (targetBackground != 0 && !eight) ComInvert(picture.pixels, picture.planeSize);

  // Entry 0 takes the background colour: an RGB value for 24-bit targets, otherwise an index into
  // targetPalette. An index out of range, or no palette, leaves it black from the memset.
  paletteEntries = 8;
  memset(palette, 0, sizeof palette);
  if (targetBits == 24) {
    palette[0].red = (uint8_t)(targetBackground >> 16);
    palette[0].green = (uint8_t)(targetBackground >> 8);
    palette[0].blue = (uint8_t)targetBackground;
  } else if (targetPalette && targetBackground >= 0 && targetBackground < PALLET_ENTRIES) {
    palette[0] = targetPalette[targetBackground];
  }
  // The entry copied from targetPalette brings its own index along, so it is set back to 0 to
  // match its place here.
  palette[0].index = 0;
  for (int k = 1; k < 8; ++k) {
    palette[k].index = (uint8_t)k;
    palette[k].red = (k & 2) ? 255 : 0;
    palette[k].green = (k & 4) ? 255 : 0;
    palette[k].blue = (k & 1) ? 255 : 0;
  }
  status = kLibOk;
  return true;
}
