// The graphics family's parts files ("PRT", "PTS", "PT3", "PA3", "PTM"), drawn by the
// family's own parts library "OVPTSIMG.DLL", which the suite does not carry: it is found
// through the registry, called by export ordinals, and without it no object of these files
// opens. Parts are drawn at a size worked out from their physical size and the target
// resolution, optionally at three times that size and smoothed, with a mask from white;
// the last 45 icons are kept.
//
// Picture blocks come from the family library: each is checked (kind, depth, sizes) before
// a row of it is copied.
#include <windows.h>

#include <string.h>

#include <new>

#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "rtxcom3/PartsInternal.h"

namespace {

// The family library's entries are reached by ordinal: 10 opens, 11 describes the library, 12
// describes a record, 13 draws an icon, 14 closes, 15 gives clip data and 16 draws an image.
// GetProcAddress checks no types, so each cast must pair the ordinal with its own signature.
typedef int (*FamilyOpen)(const char* path);
typedef int (*FamilyLibraryInfo)(int handle, char* info, short* count);
typedef int (*FamilyRecordInfo)(int handle, int record, char* info);
typedef intptr_t (*FamilyDrawIcon)(int handle, int record, int width, int height);
typedef void (*FamilyClose)(int handle);
typedef intptr_t (*FamilyClipData)(int handle, int record);
typedef intptr_t (*FamilyDraw)(int handle, int record, int width, int height, int left, int top,
                               int right, int bottom);

HMODULE gFamily = nullptr;
// Counts the objects that use the loaded library. Each constructor adds one after a successful
// load and the destructor gives it back through ReleaseFamily, so the DLL stays loaded while an
// object can still call into it.
int gFamilyReferences = 0;

// Null when the library is not loaded or lacks the export, which is why callers test the result
// before calling it.
FARPROC Ordinal(int n) { return gFamily ? GetProcAddress(gFamily, MAKEINTRESOURCEA(n)) : nullptr; }

// Loads the family library once for the process; true when it is available.
bool LoadFamilyPartsLibrary() {
  if (gFamily) return true;
  HKEY opened;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvanta\\Common\\SETUP\\Folder", 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return false;
  ScopedRegKey key(opened);
  char folder[MAX_PATH] = {};
  // One byte is held back so that the zeroed buffer still ends the string when the registry value
  // was stored without a terminator.
  DWORD size = sizeof folder - 1;
  DWORD type = 0;
  const bool hasFolder = RegQueryValueExA(key.Get(), "Ovlib32", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size) ==
                             ERROR_SUCCESS && type == REG_SZ && folder[0];
  key.Reset();
  HCURSOR oldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  if (hasFolder) {
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    // The DLL is loaded by bare name, so the current directory is moved to the registered folder
    // for the load and put back right after it.
    SetCurrentDirectoryA(folder);
    gFamily = LoadLibraryA("OVPTSIMG.DLL");
    SetCurrentDirectoryA(current);
  } else {
    gFamily = LoadLibraryA("OVPTSIMG.DLL");
  }
  SetCursor(oldCursor);
  if (gFamily && !Ordinal(16)) {
    // The family library is counted by its users across calls (ReleaseFamily); a global owner
    // would free it during the process's static teardown, under the loader lock.
    FreeLibrary(gFamily);
    gFamily = nullptr;
  }
  return gFamily != nullptr;
}

void ReleaseFamily() {
  if (gFamilyReferences > 0 && --gFamilyReferences == 0 && gFamily) {
    FreeLibrary(gFamily);  // the last user: counted by hand, as above
    gFamily = nullptr;
  }
}

constexpr int kCacheSize = 45;
constexpr int kMaxSide = 9999;

// The checked form of a picture block: its rows, or null.
const unsigned char* BlockRows(intptr_t result, uint32_t* width, uint32_t* height, uint32_t* rowBytes) {
  // Callers must sort out the results from -3 to 0 first, because anything else is followed here
  // as an address. A row length of at least 3 * w is what lets them copy w pixels from each row.
  const unsigned char* b = reinterpret_cast<const unsigned char*>(result);
  uint16_t one, kind;
  uint32_t w, h, row, bits, data;
  memcpy(&one, b, 2);
  memcpy(&kind, b + 6, 2);
  memcpy(&w, b + 16, 4);
  memcpy(&h, b + 20, 4);
  memcpy(&row, b + 24, 4);
  memcpy(&bits, b + 32, 4);
  memcpy(&data, b + 48, 4);
  if (one != 1 || b[3] != 0 || kind == 144 || w > kMaxSide || h > kMaxSide || bits != 24 || row < 3 * w) return nullptr;
  // The address form holds the rows' address in 32 bits: a 64-bit build cannot follow it.
  if (b[2] != 0 && sizeof(void*) > sizeof(uint32_t)) return nullptr;
  *width = w;
  *height = h;
  *rowBytes = row;
  // With byte 2 at zero, data is an offset from the start of the block; otherwise it is the
  // address of the rows themselves.
  return b[2] == 0 ? b + data : reinterpret_cast<const unsigned char*>((uintptr_t)data);
}

}  // namespace

// A parts library whose records are drawn on request by the family DLL. List positions go through
// RecordAt to record numbers, DrawingSize turns a record's physical size into pixels, and
// LoadSmall or LoadImageA leaves the result in the base class's picture and the outcome in status.
class CorvinaLibAccess : public LibraryAccess {
 public:
  CorvinaLibAccess(const char* path, int mode);
  CorvinaLibAccess(const char* path, char* title);
  ~CorvinaLibAccess() override;
  bool LoadSmall(int i) override;
  bool LoadImageA(int i) override;
  int GetRecordCount() override;
  int ReCalcImageSize(int i) override;
  void SetCnvSize(int largestSide, int scale) override {
    largest_ = largestSide;
    scale_ = scale;
  }
  // The size serves one load only: the next LoadSmall or LoadImageA that finds its record clears
  // sizeGiven_. The smooth and mask choices stay until the next call.
  void SetReadSize(int width, int height, bool smooth, bool mask) override {
    sizeGiven_ = 1;
    drawWidth_ = width;
    drawHeight_ = height;
    smooth_ = smooth;
    maskWhite_ = mask;
  }
  int GetCnvParam(int* largestSide, int* scale) override {
    if (largestSide) *largestSide = largest_;
    if (scale) *scale = scale_;
    return 1;
  }
  bool Open(const char* path, bool write) override;
  intptr_t ClipData(int i);

 private:
  bool List(bool withNames);
  bool DrawingSize(int n, int32_t* width, int32_t* height);
  void CleanEdges();

  int32_t sizeGiven_ = 0;
  int32_t drawWidth_ = 0, drawHeight_ = 0;
  // Indexed by record number, not by list position. A zero means unknown, and DrawingSize then
  // asks the family library again.
  uint32_t* sizes_ = nullptr;  // width, height per record
  int32_t scale_ = 100;
  int32_t largest_ = kMaxSide;
  uint8_t smooth_ = 0;
  uint8_t maskWhite_ = 0;
  // A ring of icons owned by this object; cacheNo_ holds the record number of each slot and
  // cachePos_ the slot filled last.
  Colorpctldef* cache_[kCacheSize] = {};
  int32_t cacheNo_[kCacheSize] = {};
  int32_t cachePos_ = 0;
  bool referenced_ = false;
};

// A handle of -1 afterwards is how OpenFamilyLibrary learns of a failure, so a library that opened
// but could not be listed is closed here and its handle reset.
CorvinaLibAccess::CorvinaLibAccess(const char* p, int openMode) : LibraryAccess(p, openMode) {
  mode |= 1;
  if (!LoadFamilyPartsLibrary()) return;
  ++gFamilyReferences;
  referenced_ = true;
  if (!Open(p, false)) return;
  if (!TableMemoryAlloc() || !List(true)) {
    if (auto close = reinterpret_cast<FamilyClose>(Ordinal(14))) close(handle);
    handle = -1;
  }
}

// Reads the title only, without building tables or a record list. titleOut needs room for 65 bytes
// and is left untouched when the library does not open.
CorvinaLibAccess::CorvinaLibAccess(const char* p, char* titleOut) : LibraryAccess(p, 0) {
  if (!LoadFamilyPartsLibrary()) return;
  ++gFamilyReferences;
  referenced_ = true;
  if (Open(p, false) && titleOut) {
    memcpy(titleOut, title, 64);
    titleOut[64] = 0;
  }
}

CorvinaLibAccess::~CorvinaLibAccess() {
  if (handle != -1)
    if (auto close = reinterpret_cast<FamilyClose>(Ordinal(14))) close(handle);
  handle = -1;  // the family's handle, not a file of the base class
  ComFree(sizes_);
  for (Colorpctldef*& c : cache_) ComFree(c);
  if (referenced_) ReleaseFamily();
}

bool CorvinaLibAccess::Open(const char* p, bool) {
  auto open = reinterpret_cast<FamilyOpen>(Ordinal(10));
  if (!open) return false;
  const int h = open(p);
  if (h <= 0) {
    // The family's open codes become the library's own status: -1 is a failed open, -2 a wrong
    // format, and other values up to 0 are reported as full.
    status = h == -1 ? kLibOpenFailed : h == -2 ? kLibFormat : kLibFull;
    return false;
  }
  handle = h;
  if (auto info = reinterpret_cast<FamilyLibraryInfo>(Ordinal(11))) {
    memset(title, 0, sizeof title);
    listed = 0;
    head.kind = kLibKindFamily;
    char block[172] = {};
    short count = 0;
    if (info(h, block, &count) > 0) {
      // The count is held between 0 and kLibMaxRecords because List indexes sizes_, which has
      // exactly that many pairs, by record number.
      head.count = head.maximum = (uint16_t)(count < 0 ? 0 : count > kLibMaxRecords ? kLibMaxRecords : count);
      block[171] = 0;
      rstrncpy(title, block, 64);
    }
  }
  status = kLibOk;
  mode |= 0x100 | 0x200;
  return true;
}

// Builds the list of usable record numbers. A result of 0 skips a record and a negative one ends
// the scan: results 1, 0, 1, -1 give the list 0, 2 and listed = 2. Without the record entry the
// list stays as it was and the call still succeeds.
bool CorvinaLibAccess::List(bool withNames) {
  auto recordInfo = reinterpret_cast<FamilyRecordInfo>(Ordinal(12));
  if (!recordInfo) return true;
  ComFree(sizes_);
  sizes_ = static_cast<uint32_t*>(ComAlloc(kLibMaxRecords * 8));
  if (!sizes_) return false;
  // Sizes are filled in only when names are read too, so after List(false) they stay zero.
  ComZero(sizes_, kLibMaxRecords * 8);
  head.nameBytes = kLibNameBytes;
  int n = 0;
  for (int r = 0; r < head.count; ++r) {
    char info[40] = {};
    const int result = recordInfo(handle, r, info);
    if (result < 0) break;
    if (result == 0) continue;
    if (withNames && location) {
      location[r].offset = (uint32_t)r + 1;
      // The record block starts with width and height, four bytes each, and the name follows at
      // offset 8.
      memcpy(&sizes_[2 * r], info, 8);
      char* slot = GetName(r);
      info[39] = 0;
      rstrncpy(slot, info + 8, kLibNameBytes);
      if (!slot[0]) BaseThreeName(r, slot);
    }
    list[n++] = (uint16_t)r;
  }
  listed = n;
  return true;
}

int CorvinaLibAccess::GetRecordCount() {
  if (listed == 0) List(false);
  return listed;
}

// Works out the pixel size of record n from its physical size, the target resolution and the scale
// in percent. It returns false when either physical side is unknown or zero.
bool CorvinaLibAccess::DrawingSize(int n, int32_t* width, int32_t* height) {
  uint32_t pw = sizes_ ? sizes_[2 * n] : 0, ph = sizes_ ? sizes_[2 * n + 1] : 0;
  if ((pw == 0 || ph == 0)) {
    auto recordInfo = reinterpret_cast<FamilyRecordInfo>(Ordinal(12));
    char info[40] = {};
    if (recordInfo && recordInfo(handle, n, info) > 0) {
      memcpy(&pw, info, 4);
      memcpy(&ph, info + 4, 4);
    }
  }
  if (pw == 0 || ph == 0) return false;
  // A side of 1016 at 300 dpi and scale 100 gives 1016 * 300 * 100 / 101600 = 300 pixels. The
  // products are formed in 64 bits because they can pass the 32-bit range.
  int64_t w = (int64_t)pw * targetXdpi * scale_ / 101600;
  int64_t h = (int64_t)ph * targetYdpi * scale_ / 101600;
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  // The longer side is cut to largest_ and the other follows in proportion: 20000 x 5000 with a
  // limit of 9999 becomes 9999 x 2499. The shorter side must be computed first, while the longer
  // one still has its old value.
  if (w > largest_ || h > largest_) {
    if (w >= h) {
      h = h * largest_ / w;
      w = largest_;
    } else {
      w = w * largest_ / h;
      h = largest_;
    }
    if (w < 1) w = 1;
    if (h < 1) h = 1;
  }
  *width = (int32_t)w;
  *height = (int32_t)h;
  return true;
}

// Updates fullWidth and fullHeight for the current scale and resolution without drawing anything.
int CorvinaLibAccess::ReCalcImageSize(int i) {
  const int n = RecordAt(i);
  int32_t w, h;
  if (n < 0 || !DrawingSize(n, &w, &h)) return 0;
  fullWidth = w;
  fullHeight = h;
  return 1;
}

// Loads an icon whose longer side is 64 pixels, while fullWidth and fullHeight report the size of
// the full drawing. The status is set to a read failure first, so that the early returns need not
// set it.
bool CorvinaLibAccess::LoadSmall(int i) {
  status = kLibReadFailed;
  free_smallview();
  const int n = RecordAt(i);
  if (n < 0) return false;
  int32_t w = drawWidth_, h = drawHeight_;
  if (!sizeGiven_ && !DrawingSize(n, &w, &h)) return false;
  sizeGiven_ = 0;
  fullWidth = w;
  fullHeight = h;
  const int32_t keepX = targetXdpi, keepY = targetYdpi;
  // Equal resolutions in both directions give the icon the part's physical proportions whatever
  // the target is. A part of 2032 x 1016 at scale 100 comes to 512 x 256 and so to a 64 x 32 icon.
  // The real values are restored before the result is tested, so a failure cannot leave 256
  // behind.
  targetXdpi = targetYdpi = 256;
  int32_t iw, ih;
  const bool sized = DrawingSize(n, &iw, &ih);
  targetXdpi = keepX;
  targetYdpi = keepY;
  if (!sized) return false;
  if (iw >= ih) {
    ih = (int32_t)((int64_t)ih * 64 / iw);
    iw = 64;
  } else {
    iw = (int32_t)((int64_t)iw * 64 / ih);
    ih = 64;
  }
  if (iw < 1) iw = 1;
  if (ih < 1) ih = 1;
  for (int c = 0; c < kCacheSize; ++c) {
    const Colorpctldef* cached = cache_[c];
    // The icon size is part of the match, because a slot holds whatever size the family library
    // returned for that record.
    if (cached && cacheNo_[c] == n && (int32_t)cached->width == iw && (int32_t)cached->height == ih) {
      if (!AllocPicMem(&picture, iw, ih, 24)) {
        status = kLibDrawFailed;
        return false;
      }
      memcpy(picture.pixels, cached->pixels, cached->planeSize);
      status = kLibOk;
      return true;
    }
  }
  auto drawIcon = reinterpret_cast<FamilyDrawIcon>(Ordinal(13));
  if (!drawIcon) {
    status = kLibOk;
    return true;
  }
  const intptr_t result = drawIcon(handle, n, iw, ih);
  // Values from -3 to 0 are failure codes, not addresses, and must not reach BlockRows.
  if (result >= -3 && result <= 0) {
    status = kLibDrawFailed;
    return false;
  }
  uint32_t bw, bh, row;
  const unsigned char* rows = BlockRows(result, &bw, &bh, &row);
  if (!rows) {
    status = kLibFormat;
    return false;
  }
  if (!AllocPicMem(&picture, (int)bw, (int)bh, 24)) {
    status = kLibDrawFailed;
    return false;
  }
  // Copied row by row, since the family's row length may differ from the picture's own.
  for (uint32_t y = 0; y < bh; ++y) memcpy(picture.pixels + (size_t)y * picture.rowBytes, rows + (size_t)y * row, 3 * bw);
  // The position moves on before the store, so slot 1 is filled first and slot 0 only after slot
  // 44. Once the ring is full, the oldest icon is the one replaced.
  cachePos_ = cachePos_ >= kCacheSize - 1 ? 0 : cachePos_ + 1;
  ComFree(cache_[cachePos_]);
  cache_[cachePos_] = AllocPicMem(nullptr, (int)bw, (int)bh, 24);
  // The cache keeps a copy of its own, because picture is released at the next load. If that
  // allocation fails, the slot stays null and the icon is still delivered.
  if (cache_[cachePos_]) memcpy(cache_[cachePos_]->pixels, picture.pixels, picture.planeSize);
  cacheNo_[cachePos_] = n;
  status = kLibOk;
  return true;
}

// Draws the record in horizontal bands and copies them into picture, or reduces them 3 to 1 when
// smoothing. A mask plane is made only when both smoothing and white masking are on.
bool CorvinaLibAccess::LoadImageA(int i) {
  status = kLibReadFailed;
  free_smallview();
  const int n = RecordAt(i);
  if (n < 0) return false;
  int32_t w = drawWidth_, h = drawHeight_;
  if (!sizeGiven_ && !DrawingSize(n, &w, &h)) return false;
  sizeGiven_ = 0;
  const bool masking = smooth_ && maskWhite_;
  if (!AllocPicMem(&picture, w, h, 24 | (masking ? (int)(CPF_MASK | CPF_MASK8) : 0))) {
    status = kLibDrawFailed;
    return false;
  }
  picture.flags &= ~(uint32_t)CPF_GREY;
  auto draw = reinterpret_cast<FamilyDraw>(Ordinal(16));
  if (!draw) {
    status = kLibOk;
    return true;
  }
  const int factor = smooth_ ? 3 : 1;
  const int64_t fw = (int64_t)factor * w, fh = (int64_t)factor * h;
  // Each band is kept to about 2 MB of pixel rows and, when smoothing, to a multiple of 3 so that
  // no 3 x 3 cell is split between two draws. For a smoothed 1000 x 1000 image a row takes 9000
  // bytes, giving 233 rows, rounded down to 231. A very wide image still gets one output row per
  // band.
  int64_t band = 2097152 / (((fw * 3 + 3) / 4) * 4);
  band = band / factor * factor;
  if (band < factor) band = factor;
  if (band > fh) band = fh;
  for (int64_t top = 0; top < fh; top += band) {
    const int64_t bottom = top + band < fh ? top + band : fh;
    const intptr_t result = draw(handle, n, (int)fw, (int)fh, 0, (int)top, (int)fw, (int)bottom);
    uint32_t bw, bh, row;
    const unsigned char* rows = (result >= -3 && result <= 0) ? nullptr : BlockRows(result, &bw, &bh, &row);
    // The loops below read fw pixels from each row of the band, so a smaller block is refused and
    // the partly filled picture released.
    if (!rows || bw < fw || bh < bottom - top) {
      status = (result >= -3 && result <= 0) ? kLibDrawFailed : kLibFormat;
      free_smallview();
      return false;
    }
    if (!smooth_) {
      for (int64_t y = 0; y < bottom - top; ++y)
        memcpy(picture.pixels + (size_t)(top + y) * picture.rowBytes, rows + (size_t)y * row, 3 * (size_t)w);
      continue;
    }
    // The weights add up to 16, with the centre pixel counting most.
    static const int kWeights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    for (int64_t oy = 0; oy < (bottom - top) / 3; ++oy) {
      unsigned char* out = picture.pixels + (size_t)(top / 3 + oy) * picture.rowBytes;
      unsigned char* maskRow = masking ? picture.mask + (size_t)(top / 3 + oy) * picture.maskRowBytes : nullptr;
      for (int32_t ox = 0; ox < w; ++ox) {
        int sum[3] = {0, 0, 0};
        int transparent = 0;
        for (int dy = 0; dy < 3; ++dy)
          for (int dx = 0; dx < 3; ++dx) {
            const unsigned char* s = rows + (size_t)(3 * oy + dy) * row + 3 * (size_t)(3 * ox + dx);
            const int wgt = kWeights[dy][dx];
            // White pixels are left out of the colour sum, so edges do not fade towards white;
            // their weight lowers the mask instead.
            if (maskWhite_ && s[0] == 255 && s[1] == 255 && s[2] == 255) {
              transparent += wgt;
              continue;
            }
            for (int c = 0; c < 3; ++c) sum[c] += s[c] * wgt;
          }
        // Dividing by the remaining weight keeps the colour true: a white centre among pixels of
        // value 100 gives 1200 / 12 = 100 and a mask of 12 * 255 / 16 = 191. A wholly white cell
        // has no weight left to divide by, so it is set to white directly, with mask 0.
        for (int c = 0; c < 3; ++c) out[3 * ox + c] = transparent == 16 ? 255 : (unsigned char)(sum[c] / (16 - transparent));
        if (maskRow) maskRow[ox] = (unsigned char)((16 - transparent) * 255 / 16);
      }
    }
  }
  if (maskWhite_ && (mode & 0x4)) CleanEdges();
  status = kLibOk;
  return true;
}

// Sides of the outer rings that are pure white become opaque (or light grey without a
// mask), ring after ring while all four sides were white.
void CorvinaLibAccess::CleanEdges() {
  const int32_t w = (int32_t)picture.width, h = (int32_t)picture.height;
  auto white = [&](int32_t x, int32_t y) {
    const unsigned char* p = picture.pixels + (size_t)y * picture.rowBytes + 3 * (size_t)x;
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
  };
  auto mark = [&](int32_t x, int32_t y) {
    if (picture.mask) {
      picture.mask[(size_t)y * picture.maskRowBytes + x] = 255;
    } else {
      unsigned char* p = picture.pixels + (size_t)y * picture.rowBytes + 3 * (size_t)x;
      p[0] = p[1] = p[2] = 248;
    }
  };
  // At most five rings are examined, and the size conditions keep x0 <= x1 and y0 <= y1 in small
  // pictures.
  for (int32_t ring = 0; ring < 5 && 2 * ring < w && 2 * ring < h; ++ring) {
    const int32_t x0 = ring, x1 = w - 1 - ring, y0 = ring, y1 = h - 1 - ring;
    // All four sides are judged before any is marked. Marking can turn a shared corner grey, which
    // would make the neighbouring side fail its test.
    bool sides[4] = {true, true, true, true};
    for (int32_t x = x0; x <= x1; ++x) {
      sides[0] = sides[0] && white(x, y0);
      sides[1] = sides[1] && white(x, y1);
    }
    for (int32_t y = y0; y <= y1; ++y) {
      sides[2] = sides[2] && white(x0, y);
      sides[3] = sides[3] && white(x1, y);
    }
    if (sides[0]) for (int32_t x = x0; x <= x1; ++x) mark(x, y0);
    if (sides[1]) for (int32_t x = x0; x <= x1; ++x) mark(x, y1);
    if (sides[2]) for (int32_t y = y0; y <= y1; ++y) mark(x0, y);
    if (sides[3]) for (int32_t y = y0; y <= y1; ++y) mark(x1, y);
    if (!(sides[0] && sides[1] && sides[2] && sides[3])) break;
  }
}

// Passes the family library's clip result through unchanged when it is above 1. A missing entry,
// an invalid position and any lower result all come back as -1.
intptr_t CorvinaLibAccess::ClipData(int i) {
  status = kLibFull;
  auto clip = reinterpret_cast<FamilyClipData>(Ordinal(15));
  if (!clip) return -1;
  status = kLibReadFailed;
  const int n = RecordAt(i);
  const intptr_t result = n < 0 ? 0 : clip(handle, n);
  return result > 1 ? result : -1;
}

// Returns an object only when the library is open and listed; the caller then owns it. Deleting a
// failed one also gives back its reference to the DLL.
LibraryAccess* OpenFamilyLibrary(const char* path, int mode) {
  CorvinaLibAccess* lib = new (std::nothrow) CorvinaLibAccess(path, mode);
  if (lib && lib->handle != -1) return lib;
  delete lib;
  return nullptr;
}

// Unlike OpenFamilyLibrary, this returns the object even when the file did not open, so the caller
// has to look at its handle or status. Null means only that memory ran out.
LibraryAccess* OpenFamilyLibraryTitle(const char* path, char* title) {
  return new (std::nothrow) CorvinaLibAccess(path, title);
}

extern "C" intptr_t GetCorvClipdata(LibraryAccess* library, int i) {
  // The cast gives null for a null pointer or another kind of library, and both are answered with
  // -1.
  CorvinaLibAccess* family = dynamic_cast<CorvinaLibAccess*>(library);
  return family ? family->ClipData(i) : -1;
}
