// The suite's own parts library file ("DLB"): a common file head, the library head, a
// location table and the names of up to 200 records, then the records in the order they
// were added. A small record holds its planes (PackBits when that is smaller) and its
// palette; a large one a 64-pixel icon, the palette and the whole picture as an embedded
// chunked image file.
//
// Record heads come from outside: before a plane is allocated, its row bytes must hold the
// width at the record's depth, the plane size must be the rows' size, and the palette must
// fit the 256 entries the object holds.
#include <string.h>
#include <windows.h>

#include <string>

#include "platform/Sjis.h"
#include "rtxcom3/PartsInternal.h"

namespace {

constexpr char kQuorTag[8] = {'Q', 'U', 'O', 'R', 'P', 'T', 'S', 0};
constexpr uint32_t kTablesAt = 128 + 128;
constexpr uint32_t kBlockBytes = 128 + kLibMaxRecords * 8 + kLibMaxRecords * kLibNameBytes;
// Behind 128 bytes of file head the block holds 128 of library head, 200 locations of 8 bytes and
// 200 names of 24, 6528 in all, so the first record sits at 6656. A location offset of 0 can
// therefore mark an empty slot.
constexpr uint32_t kRecordsAt = 128 + kBlockBytes;
constexpr uint32_t kMoveStep = 32768;

bool ReadAt(int h, uint32_t at, void* data, uint32_t n) {
  return wlseek(h, (long)at, 0) == (long)at && wlread(h, data, n) == (int)n;
}
bool WriteAt(int h, uint32_t at, const void* data, uint32_t n) {
  return wlseek(h, (long)at, 0) == (long)at && wlwrite(h, data, n) == (int)n;
}
// Relies on a write of zero bytes ending the file at the current position, as _lwrite does.
// AddImage drops an unfinished record this way.
bool CutAt(int h, uint32_t at) { return wlseek(h, (long)at, 0) == (long)at && wlwrite(h, "", 0) == 0; }

// Bytes a row needs before padding: 20 pixels take 60, 20 or 3 at 24, 8 or 1 bit. Any other depth
// gets the one-bit rule, so the depth needs its own check, as in FitRows.
uint64_t DlbRowBytes(uint64_t width, int bits) {
  return bits == 24 ? width * 3 : bits == 8 ? width : (width + 7) / 8;
}

void NewLibraryHead(LIBHEAD& h, bool texture) {
  memset(&h, 0, sizeof h);
  h.iconWidth = 64;
  h.iconHeight = 64;
  h.iconBytes = 12800;
  h.maximum = kLibMaxRecords;
  h.iconBits = 8;
  h.nameBytes = kLibNameBytes;
  h.v72 = 204;
  h.locationOffset = kTablesAt;
  h.namesOffset = kTablesAt + kLibMaxRecords * 8;
  h.v84 = kRecordsAt;
  h.v88 = kRecordsAt;
  h.texture = texture ? 1 : 0;
}

}  // namespace

// Writes an empty library: file head, then library head and zeroed tables in one block. The title
// field is filled with spaces before the text and its ending zero are laid over it. A file that
// could not be written whole is deleted again.
extern "C" int CreateQuorLibraryFile(const char* path, const char* title, int texture) {
  common_file_head head;
  makeCOMhead(&head);
  memcpy(head.kind, kQuorTag, 8);
  memset(head.title, ' ', sizeof head.title);
  char text[64];
  rstrncpy(text, title ? title : "", 63);  // never cut inside a double-byte character
  memcpy(head.title, text, strlen(text) + 1);

  const int h = wlopen(path, 2);
  if (h == -1) return 0;
  unsigned char* block = static_cast<unsigned char*>(ComAlloc(kBlockBytes));
  bool ok = block != nullptr;
  if (ok) {
    ComZero(block, kBlockBytes);
    NewLibraryHead(*reinterpret_cast<LIBHEAD*>(block), texture != 0);
    ok = wlwrite(h, &head, sizeof head) == (int)sizeof head &&
         wlwrite(h, block, kBlockBytes) == (int)kBlockBytes;
  }
  ComFree(block);
  wlclose(h);
  if (!ok) wldelete(path);
  return ok ? 1 : 0;
}

QuorLibAccess::QuorLibAccess(const char* p, int openMode) : LibraryAccess(p, openMode) {
  if (!Open(p, (openMode & 1) != 0)) return;
  if (!TableMemoryAlloc() || !LoadTable()) Close();
}

// Reads the two heads but not the tables, which is enough to list a library. titleOut needs 65
// bytes: the 64 of the field and the zero added here.
QuorLibAccess::QuorLibAccess(const char* p, char* titleOut) : LibraryAccess(p, 0) {
  if (!Open(p, false)) return;
  listed = head.count;
  if (titleOut) {
    memcpy(titleOut, title, 64);
    titleOut[64] = 0;
  }
}

// The extension is checked before the file is touched; then both heads are read in turn, each from
// the position the read before it left. Once the file is open, status becomes kLibOk only after
// both heads have passed.
bool QuorLibAccess::Open(const char* p, bool write) {
  if (PartsExtnameChk(p) != kPartsOwn) return false;
  ClearKeptError();
  handle = wlopen(p, write ? 1 : 0);
  if (handle == -1) {
    status = wlGeterror() == ERROR_NETWORK_ACCESS_DENIED_CODE ? kLibAccessDenied : kLibOpenFailed;
    return false;
  }
  status = kLibReadFailed;
  common_file_head file;
  if (wlread(handle, &file, sizeof file) != (int)sizeof file) {
    Close();
    return false;
  }
  status = kLibFormat;
  if (file.check != COMHEAD_CHECK || memcmp(file.kind, kQuorTag, 8) != 0) {
    Close();
    return false;
  }
  memset(title, 0, sizeof title);
  memcpy(title, file.title, 64);
  if (wlread(handle, &head, sizeof head) != (int)sizeof head) {
    status = kLibReadFailed;
    Close();
    return false;
  }
  if (!LibHeadTest()) {
    status = kLibFormat;
    Close();
    return false;
  }
  status = kLibOk;
  head.kind = kLibKindOwn;
  return true;
}

// Other methods rely on these bounds: LoadTable reads head.maximum entries, and Delete copies that
// many locations into an array of kLibMaxRecords.
bool QuorLibAccess::LibHeadTest() {
  return head.iconWidth <= 64 && head.iconHeight <= 64 && head.iconBytes <= 12800 &&
         head.maximum <= kLibMaxRecords && head.iconBits == 8 && head.nameBytes <= kLibNameBytes &&
         head.maximum >= head.highest && head.maximum >= head.count;
}

// Names follow the locations directly, so one seek serves both. A stored name may fill all its
// bytes without an ending zero; the slot in memory is one byte longer and gets the zero here.
bool QuorLibAccess::LoadTable() {
  status = kLibReadFailed;
  const uint32_t locBytes = head.maximum * (uint32_t)sizeof(LIBLOCATION);
  if (wlseek(handle, 256, 0) != 256) return false;
  if (locBytes && wlread(handle, location, locBytes) != (int)locBytes) return false;
  char name[kLibNameBytes];
  for (int r = 0; r < head.maximum; ++r) {
    if (wlread(handle, name, kLibNameBytes) != kLibNameBytes) return false;
    memcpy(GetName(r), name, kLibNameBytes);
    GetName(r)[kLibNameBytes] = 0;
  }
  status = kLibOk;
  return true;
}

// Loading, writing and RecordLength all take the palette size from here, so they have to agree
// with existing files. Depths 1 and 24 store none even though entries is set; at 8 bits, 300
// entries count as 256, which is 1024 bytes.
int QuorLibAccess::calcPalletBytesize(const LIB_CPCTL* rec) {
  if (rec->bits == 1 || rec->bits == 24) return 0;
  if (rec->bits == 8 && rec->entries > PALLET_ENTRIES) return 4 * PALLET_ENTRIES;
  return 4 * rec->entries;
}

// The three cleared bits describe how planes are kept in the file and are dropped for the picture
// in memory. The plane pointers are left to load_image.
void QuorLibAccess::copyfromLIB_CPCTL(const LIB_CPCTL* rec, Colorpctldef* pic) {
  pic->flags = rec->flags & ~(kRecPacked | kRecMask1 | kRecMaskPacked);
  pic->width = rec->width;
  pic->height = rec->height;
  pic->bits = rec->bits;
  pic->rowBytes = rec->rowBytes;
  pic->planeSize = (uint32_t)rec->pixelBytes;
  pic->maskRowBytes = rec->maskRowBytes;
  pic->color1 = rec->bits == 1 ? 0xFFFFFF : 0;
  pic->color0 = 0;
  pic->dispKind = 0;
}

// Describes the whole picture; the stored sizes, icon size and chunk size stay 0 until AddImage
// knows them. A mask counts when both its flag and its plane are present, otherwise its flags and
// sizes are cleared.
void QuorLibAccess::copytoLIB_CPCTL(const Colorpctldef* pic, LIB_CPCTL* rec) {
  memset(rec, 0, sizeof *rec);
  const bool mask = (pic->flags & CPF_MASK) && pic->mask;
  rec->flags = pic->flags & ~(kRecPacked | kRecMask1 | kRecMaskPacked);
  if (!mask) rec->flags &= ~(uint32_t)(CPF_MASK | CPF_MASK8);
  else if (!(pic->flags & CPF_MASK8)) rec->flags |= kRecMask1;
  rec->width = (uint16_t)pic->width;
  rec->height = (uint16_t)pic->height;
  rec->rowBytes = (uint16_t)pic->rowBytes;
  rec->bits = pic->bits;
  rec->xdpi = (uint16_t)targetXdpi;
  rec->ydpi = (uint16_t)targetYdpi;
  rec->maskRowBytes = mask ? (uint16_t)pic->maskRowBytes : 0;
  // A 24-bit picture gets 65535 entries and a one-bit one gets 1, though neither stores a palette.
  // At 8 bits a targetEntries of 100 is kept, while 0 or anything from 256 up becomes 256.
  if (pic->bits == 1)
    rec->entries = 1;
  else if (pic->bits == 24)
    rec->entries = 65535;
  else if (pic->bits == 4)
    rec->entries = (uint16_t)(targetEntries > 0 && targetEntries < 16 ? targetEntries : 16);
  else
    rec->entries = (uint16_t)(targetEntries > 0 && targetEntries < 256 ? targetEntries : 256);
  if (all256) rec->entries = 256;
  rec->maskBytes = mask ? (int32_t)(pic->height * (uint32_t)pic->maskRowBytes) : 0;
  rec->pixelBytes = (int32_t)pic->planeSize;
}

// Reads one stored plane of `bytes` unpacked bytes at the file position.
bool QuorLibAccess::ReadPlane(uint32_t stored, bool packed, unsigned char* plane, uint32_t bytes,
                              unsigned char*, uint32_t) {
  // An unpacked plane must be stored at exactly its own size; anything else means the head does
  // not match its data.
  if (!packed) return stored == bytes && (bytes == 0 || wlread(handle, plane, bytes) == (int)bytes);
  unsigned char* data = static_cast<unsigned char*>(ComAlloc(stored ? stored : 1));
  if (!data) return false;
  const bool ok = (stored == 0 || wlread(handle, data, stored) == (int)stored) &&
                  PackBitsDecode(data, stored, plane, bytes);
  ComFree(data);
  return ok;
}

// Whether the record's head describes planes this object can hold: a depth of 1, 8 or 24
// bits, rows that hold the width, planes of exactly height rows, and at most 256 palette
// entries. A head that breaks any of these would make the reader write past its planes.
bool QuorLibAccess::FitRows(const LIB_CPCTL& rec) {
  if (rec.bits != 1 && rec.bits != 8 && rec.bits != 24) return false;
  // At 8 bits, 20 pixels need 20 bytes, so a row of 8 is refused. The plane size is then compared
  // with the rows: 20 bytes by 11 rows is 220, which does not match a plane of 200.
  if (rec.rowBytes < DlbRowBytes(rec.width, rec.bits)) return false;
  if ((uint64_t)rec.rowBytes * rec.height != (uint64_t)(uint32_t)rec.pixelBytes) return false;
  if (rec.maskRowBytes) {
    const bool eight = (rec.flags & CPF_MASK8) != 0;
    if (rec.maskRowBytes < (eight ? rec.width : (rec.width + 7u) / 8)) return false;
    if ((uint64_t)rec.maskRowBytes * rec.height != (uint64_t)(uint32_t)rec.maskBytes) return false;
  }
  return rec.bits != 8 || calcPalletBytesize(&rec) <= 4 * PALLET_ENTRIES;
}

// Loads list entry i into picture. A small record gives its own planes; a large one gives its
// chunked image, or its icon when small is set or the chunked image cannot be read. status starts
// as a read failure, so early returns need not set it.
bool QuorLibAccess::load_image(int i, bool small) {
  status = kLibReadFailed;
  free_smallview();
  const int r = RecordAt(i);
  if (r < 0 || !location || location[r].offset == 0) return false;
  const uint32_t at = location[r].offset;
  LIB_CPCTL rec;
  if (!ReadAt(handle, at, &rec, sizeof rec)) return false;
  const bool large = location[r].flag == 1;

  if (large && !small) {
    // The chunked image lies behind the 44-byte head, the stored icon and the palette; a large
    // record has no mask in between. The handle must stand there before ROpenOnHandle takes it.
    const uint32_t chunkAt = at + 44 + (uint32_t)rec.pixelStored + (uint32_t)calcPalletBytesize(&rec);
    if (wlseek(handle, (long)chunkAt, 0) == (long)chunkAt) {
      memset(palette, 0, sizeof palette);
      paletteEntries = PALLET_ENTRIES;
      rFILE* f = ROpenOnHandle(handle, "r");
      if (f) {
        const int ok = ReadChunkedImage(f, nullptr, &picture, palette, false);
        RCloseKeepHandle(f);
        if (ok) {
          status = kLibOk;
          return true;
        }
      }
      free_smallview();
    }
  }

  // Negative sizes are refused before the casts below would turn them into huge unsigned ones.
  if (rec.pixelBytes < 0 || rec.maskBytes < 0 || rec.bits > 24) return false;
  // Taken before a large record's width and height are replaced by the icon's, so the caller still
  // learns the full size.
  if (small) {
    fullWidth = rec.width;
    fullHeight = rec.height;
  }
  // The head describes the whole picture, but the plane stored behind it is the icon's. The fields
  // are rewritten to match: no mask, and rows rounded up to four bytes, so 50 pixels at 24 bits
  // take 150 bytes, kept as 152. FitRows then checks these values.
  if (large) {
    rec.width = rec.iconWidth;
    rec.height = rec.iconHeight;
    rec.flags &= ~(uint32_t)(CPF_MASK | CPF_MASK8 | kRecMask1 | kRecMaskPacked);
    rec.maskRowBytes = 0;
    rec.maskBytes = 0;
    rec.maskStored = 0;
    const uint64_t row = (DlbRowBytes(rec.width, rec.bits) + 3) & ~3ull;
    rec.rowBytes = (uint16_t)row;
    rec.pixelBytes = (int32_t)(row * rec.height);
  }
  if (!FitRows(rec)) {
    status = kLibFormat;
    return false;
  }
  copyfromLIB_CPCTL(&rec, &picture);
  picture.pixels = static_cast<unsigned char*>(ComAlloc(rec.pixelBytes ? (uint32_t)rec.pixelBytes : 1));
  if (!picture.pixels ||
      wlseek(handle, (long)(at + sizeof rec), 0) != (long)(at + sizeof rec) ||
      !ReadPlane((uint32_t)rec.pixelStored, (rec.flags & kRecPacked) != 0, picture.pixels,
                 (uint32_t)rec.pixelBytes, nullptr, 0)) {
    free_smallview();
    return false;
  }
  // The mask's bytes follow the pixels', where ReadPlane has left the file. A mask that cannot be
  // read does not fail the load: pointer, flags and row size are cleared together and the picture
  // goes on without one.
  if (!large && rec.maskRowBytes) {
    picture.mask = static_cast<unsigned char*>(ComAlloc(rec.maskBytes ? (uint32_t)rec.maskBytes : 1));
    if (!picture.mask || !ReadPlane((uint32_t)rec.maskStored, (rec.flags & kRecMaskPacked) != 0,
                                    picture.mask, (uint32_t)rec.maskBytes, nullptr, 0)) {
      ComFree(picture.mask);
      picture.mask = nullptr;
      picture.flags &= ~(uint32_t)(CPF_MASK | CPF_MASK8);
      picture.maskRowBytes = 0;
    }
  } else {
    picture.mask = nullptr;
    picture.flags &= ~(uint32_t)(CPF_MASK | CPF_MASK8);
    picture.maskRowBytes = 0;
  }
  // The palette follows the planes.
  const uint32_t paletteAt = at + 44 + (uint32_t)rec.pixelStored + (large ? 0 : (uint32_t)rec.maskStored);
  const int paletteBytes = calcPalletBytesize(&rec);
  paletteEntries = rec.entries;
  if (paletteBytes > 0 && !ReadAt(handle, paletteAt, palette, (uint32_t)paletteBytes) && targetPalette)
    memcpy(palette, targetPalette, sizeof palette);

  // Rows as the library's row rule has them.
  Colorpctldef fitted = {};
  // A mask is asked for just when one was loaded, so fitted has the same planes as picture.
  // Because fitted is passed in as the record, each plane is a block of its own that can be freed
  // or handed over alone.
  const int maskArg = picture.mask ? (int)(picture.flags & (CPF_MASK | CPF_MASK8)) : 0;
  if (!AllocPicMem(&fitted, (int)picture.width, (int)picture.height, picture.bits | maskArg)) {
    status = kLibFull;
    free_smallview();
    return false;
  }
  // Rows of another length are copied one at a time without their padding, and picture takes over
  // the new plane: 10-byte rows for 10 pixels at 8 bits become 12-byte rows. When the lengths
  // agree, the loaded plane stays and the new one is freed.
  if (fitted.rowBytes != picture.rowBytes) {
    for (uint32_t y = 0; y < picture.height; ++y)
      memcpy(fitted.pixels + (size_t)y * fitted.rowBytes, picture.pixels + (size_t)y * picture.rowBytes,
             DlbRowBytes(picture.width, picture.bits));
    ComFree(picture.pixels);
    picture.pixels = fitted.pixels;
    picture.rowBytes = fitted.rowBytes;
    picture.planeSize = fitted.planeSize;
  } else {
    ComFree(fitted.pixels);
  }
  if (picture.mask && fitted.maskRowBytes != picture.maskRowBytes) {
    const uint32_t need = (picture.flags & CPF_MASK8) ? picture.width : (picture.width + 7) / 8;
    for (uint32_t y = 0; y < picture.height; ++y)
      memcpy(fitted.mask + (size_t)y * fitted.maskRowBytes, picture.mask + (size_t)y * picture.maskRowBytes, need);
    ComFree(picture.mask);
    picture.mask = fitted.mask;
    picture.maskRowBytes = fitted.maskRowBytes;
  } else {
    ComFree(fitted.mask);
  }
  picture.flags &= ~0x6u;
  status = kLibOk;
  return true;
}

// Slots freed by Delete are reused first, then the one behind highest. An empty library has
// highest 0, the same as one with a single record, so the loop looks at slot 0 too. With six
// records and number 3 deleted, the result is 3; -1 means no slot is left.
int QuorLibAccess::GetEmptyNo() {
  if (!location) return -1;
  for (int r = 0; r <= head.highest && r < head.maximum; ++r)
    if (location[r].offset == 0) return r;
  return head.highest + 1 < head.maximum ? head.highest + 1 : -1;
}

int QuorLibAccess::isRecord() {
  if (ReadOnly()) return kRecordReadOnly;
  return head.count < head.maximum ? kRecordMayAdd : kRecordFull;
}

bool QuorLibAccess::isTexturePen() { return head.texture == 1; }

// Writes a plane, packed when that is smaller; the work area holds `bytes` bytes.
bool QuorLibAccess::WritePlane(const unsigned char* plane, uint32_t bytes, unsigned char* work,
                               int32_t* stored, bool* packed) {
  // Allowing one byte less than the plane means packing is used only where it saves space: 100
  // bytes may pack to 99 at most. An empty plane stays unpacked and writes nothing.
  const uint32_t room = bytes ? bytes - 1 : 0;
  const uint32_t n = PackBitsEncode(plane, bytes, work, room);
  *packed = n <= room && n < bytes;
  *stored = (int32_t)(*packed ? n : bytes);
  const unsigned char* data = *packed ? work : plane;
  return *stored == 0 || wlwrite(handle, data, (uint32_t)*stored) == *stored;
}

// Appends a record at the end of the file and enters it in the tables. The head goes out first to
// hold its place, and again once stored sizes and packing flags are known. The tables change after
// the record is complete, and a failure cuts the file back to its old end.
bool QuorLibAccess::AddImage(const char* name, Colorpctldef* pic, PalletDef* pal, int* number) {
  if (head.count >= head.maximum) {
    status = kLibFull;
    return false;
  }
  if (!pic || !pic->pixels || ReadOnly() || !location) {
    status = kLibWriteFailed;
    return false;
  }
  status = kLibWriteFailed;
  const int r = GetEmptyNo();
  if (r < 0) return false;
  LIB_CPCTL rec;
  copytoLIB_CPCTL(pic, &rec);
  // With icons 64 high the limit is 65536 bytes. A 100 x 100 picture at 24 bits takes 30000 for
  // pixels, 1600 for a one-bit mask and 44 for the head, 31644 in all, and stays small; 200 x 200
  // comes to 125644 and is large.
  const bool large = (uint64_t)head.iconHeight * 1024 < (uint64_t)rec.pixelBytes + (uint32_t)rec.maskBytes + 44;
  Colorpctldef icon = {};
  if (large) {
    if (!make_small_icon(pic, 64, &icon, (int)(rec.entries > 256 ? 256 : rec.entries), pal)) {
      status = kLibFull;
      return false;
    }
    // The icon is stored without a mask, and load_image counts on that when it looks for the
    // palette right behind it.
    ComFree(icon.mask);
    icon.mask = nullptr;
    icon.flags &= ~(uint32_t)(CPF_MASK | CPF_MASK8);
    rec.iconWidth = (uint16_t)icon.width;
    rec.iconHeight = (uint16_t)icon.height;
  }
  const Colorpctldef& stored = large ? icon : *pic;
  const uint32_t pixelPlain = stored.planeSize;
  const uint32_t maskPlain = large ? 0 : (uint32_t)rec.maskBytes;
  const uint32_t biggest = pixelPlain > maskPlain ? pixelPlain : maskPlain;
  unsigned char* work = static_cast<unsigned char*>(ComAllocChecked((uint64_t)biggest + 16));
  ClearKeptError();
  // Stays -1 without a work area, which keeps the cleanup at the end from cutting a file nothing
  // was added to.
  const long endAt = work ? wlseek(handle, 0, 2) : -1;
  bool ok = endAt >= 0 && wlwrite(handle, &rec, sizeof rec) == (int)sizeof rec;
  const uint32_t at = (uint32_t)endAt;
  bool packed = false;
  if (ok) ok = WritePlane(stored.pixels, pixelPlain, work, &rec.pixelStored, &packed);
  if (packed) rec.flags |= kRecPacked;
  if (ok && !large && rec.maskRowBytes) {
    ok = WritePlane(pic->mask, maskPlain, work, &rec.maskStored, &packed);
    if (packed) rec.flags |= kRecMaskPacked;
  }
  const int paletteBytes = calcPalletBytesize(&rec);
  if (ok && paletteBytes > 0) {
    // Without a given palette zeros are written, since calcPalletBytesize counts these bytes
    // either way.
    PalletDef zeros[PALLET_ENTRIES] = {};
    ok = wlwrite(handle, pal ? pal : zeros, (uint32_t)paletteBytes) == paletteBytes;
  }
  if (ok && large) {
    const long chunkAt = wlseek(handle, 0, 1);
    rFILE* f = chunkAt >= 0 ? ROpenOnHandle(handle, "w") : nullptr;
    ok = f && WriteChunkedImage(f, nullptr, pic, pal, false) == 1;
    if (f && RCloseKeepHandle(f) != 0) ok = false;
    const long chunkEnd = wlseek(handle, 0, 1);
    ok = ok && chunkEnd > chunkAt;
    // Measured from the file position before and after, because RecordLength needs it to find
    // where this record ends.
    rec.chunkBytes = ok ? (int32_t)(chunkEnd - chunkAt) : 0;
  }
  ComFree(work);
  ComFree(icon.pixels);
  if (ok) ok = WriteAt(handle, at, &rec, sizeof rec);
  if (ok) {
    location[r].offset = at;
    location[r].flag = large ? 1 : 0;
    char* slot = GetName(r);
    memset(slot, 0, kLibNameBytes + 1);
    if (name) strncpy(slot, name, kLibNameBytes);
    head.count++;
    if (r > head.highest) head.highest++;
    ok = WriteAt(handle, 128, &head, sizeof head) &&
         WriteAt(handle, head.locationOffset + r * 8u, &location[r], 8) &&
         WriteAt(handle, head.namesOffset + r * (uint32_t)kLibNameBytes, slot, kLibNameBytes);
    if (!ok) {  // the file keeps its old tables: undo them in memory too
      location[r].offset = 0;
      memset(slot, 0, kLibNameBytes + 1);
      head.count--;
    }
  }
  if (!ok) {
    if (endAt >= 0) CutAt(handle, at);
    return false;
  }
  status = kLibOk;
  if (number) *number = r;
  return true;
}

// The bytes a record takes, from its head; -1 when the head cannot be a record of this
// file: a negative stored size, or an end past the file or into the next record.
int64_t QuorLibAccess::RecordLength(int r, const LIB_CPCTL& rec, uint32_t fileEnd) {
  const int32_t tail = location[r].flag == 1 ? rec.chunkBytes : rec.maskStored;
  if (rec.pixelStored < 0 || tail < 0) return -1;
  const uint32_t at = location[r].offset;
  // Summed in 64 bits, so a stored size near the 32-bit limit gives a length past the file instead
  // of wrapping to a small one.
  const int64_t length = 44 + (int64_t)rec.pixelStored + (int64_t)calcPalletBytesize(&rec) + tail;
  uint64_t limit = fileEnd;
  // Records need not lie in slot order, because a freed slot is reused for a record at the end of
  // the file. The nearest offset above this one is therefore searched across the whole table.
  for (int k = 0; k < head.maximum; ++k)
    if (location[k].offset > at && location[k].offset < limit) limit = location[k].offset;
  if (at < kRecordsAt || at + (uint64_t)length > limit) return -1;
  return length;
}

// Deleting writes the library without the record into a file beside it, which replaces
// the library only once it is whole: a medium lost or a write failing midway leaves the
// library as it was, every record where its location says.
bool QuorLibAccess::Delete(int i) {
  status = kLibWriteFailed;
  ClearKeptError();
  const int r = RecordAt(i);
  if (r < 0 || !location || location[r].offset == 0) return false;
  // A library opened for reading is reopened for writing; if that is refused, a reading handle is
  // asked for again. location is read again below, so it has to outlast this Close.
  if (ReadOnly()) {
    Close();
    handle = wlopen(path, 1);
    if (handle == -1) {
      status = wlGeterror() == ERROR_NETWORK_ACCESS_DENIED_CODE ? kLibAccessDenied : kLibFull;
      handle = wlopen(path, 0);
      return false;
    }
    mode &= ~1;
  }
  const uint32_t at = location[r].offset;
  LIB_CPCTL rec;
  if (!ReadAt(handle, at, &rec, sizeof rec)) return false;
  const long fileEnd = wlseek(handle, 0, 2);
  if (fileEnd < 0) return false;
  const int64_t length = RecordLength(r, rec, (uint32_t)fileEnd);
  if (length < 0) {
    status = kLibFormat;
    return false;
  }
  const uint32_t end = at + (uint32_t)length;

  // The tables as they will be, kept apart until the new file has replaced the old.
  LIBHEAD newHead = head;
  newHead.count--;
  LIBLOCATION newLocation[kLibMaxRecords];
  memcpy(newLocation, location, head.maximum * 8u);
  // Records behind the deleted one move down by its length, whatever their slots. The deleted
  // slot's offset becomes 0, which marks it free, while highest stays so that the slots above it
  // are still reached.
  for (int k = 0; k < head.maximum; ++k)
    if (newLocation[k].offset > at) newLocation[k].offset -= (uint32_t)length;
  newLocation[r] = LIBLOCATION{};
  const char emptyName[kLibNameBytes] = {};

  char full[MAX_PATH];
  char* filePart = nullptr;
  const DWORD n = GetFullPathNameA(path, sizeof full, full, &filePart);
  if (n == 0 || n >= sizeof full || !filePart) return false;
  // The temporary file goes into the library's own folder because MoveFileExA, without the copy
  // flag, cannot move a file to another volume.
  const std::string folder(full, (size_t)(filePart - full));
  char temp[MAX_PATH];
  // With 0 as its number GetTempFileNameA also creates the file, so a failure from here on has to
  // delete it.
  if (!GetTempFileNameA(folder.c_str(), "dlb", 0, temp)) return false;
  const int copy = wlopen(temp, 2);
  if (copy == -1) {
    wldelete(temp);
    return false;
  }
  unsigned char* buffer = static_cast<unsigned char*>(ComAlloc(kMoveStep));
  bool ok = buffer != nullptr;
  const auto copyRange = [&](uint32_t from, uint32_t to) {
    while (ok && from < to) {
      const uint32_t step = to - from < kMoveStep ? to - from : kMoveStep;
      ok = ReadAt(handle, from, buffer, step) && wlwrite(copy, buffer, step) == (int)step;
      from += step;
    }
  };
  copyRange(0, at);
  copyRange(end, (uint32_t)fileEnd);
  ComFree(buffer);
  // The copy still holds the old head and tables, so the cleared name, the new head and the moved
  // locations are written over them.
  ok = ok && WriteAt(copy, head.namesOffset + r * (uint32_t)kLibNameBytes, emptyName, kLibNameBytes) &&
       WriteAt(copy, 128, &newHead, sizeof newHead) &&
       WriteAt(copy, head.locationOffset, newLocation, head.maximum * 8u);
  wlclose(copy);
  if (!ok) {
    wldelete(temp);
    return false;
  }
  // The library is closed while it is replaced, and opened again behind the new file.
  wlclose(handle);
  handle = -1;
  const bool replaced = MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING) != 0;
  if (!replaced) wldelete(temp);
  // Opened again whether or not the replacement worked. On failure the method returns before the
  // tables in memory change, so they still match the old file.
  handle = wlopen(path, 1);
  if (!replaced) return false;
  head = newHead;
  memcpy(location, newLocation, head.maximum * 8u);
  memset(GetName(r), 0, kLibNameBytes + 1);
  // The part is gone either way; a library that cannot be opened again (its medium taken
  // out just now) fails the next call.
  status = kLibOk;
  return true;
}

// The name goes to the file first, so a failed write leaves the one in memory as it was. Up to
// kLibNameBytes are taken and the rest zeroed; a name of full length relies on the extra byte of
// its slot, which is not touched here.
bool QuorLibAccess::Rename(int i, const char* name) {
  const int r = RecordAt(i);
  if (r < 0 || !location || location[r].offset == 0 || !name) return false;
  char slot[kLibNameBytes] = {};
  memcpy(slot, name, strnlen(name, kLibNameBytes));
  if (!WriteAt(handle, head.namesOffset + r * (uint32_t)kLibNameBytes, slot, kLibNameBytes)) return false;
  memcpy(GetName(r), slot, kLibNameBytes);
  return true;
}
