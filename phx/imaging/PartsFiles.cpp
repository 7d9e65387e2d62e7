// Parts files as a whole: the file types, one-call operations that open a parts source,
// act and close it, the reduction of graphics-family icons, and the size fitting shared
// with the thumbnail code.
#include <cstring>

#include "phx/imaging/DrawShapes.h"
#include "phx/imaging/PhxParts.h"
#include "platform/Sjis.h"
#include "platform/Scoped.h"

namespace {

// Answers questions about parts files by path alone: which type an extension stands for, and
// one-call reads and edits that open a PhxParts, act and let it close at the end of the call.
// Slide files are appended as one further type after those the common library reports, so the type
// list and the lookup by extension share one index range. Opening failures leave as exceptions,
// except in the title lookup, which turns them into an empty text. The rest reduces a 24-bit
// preview to a palette picture and computes sizes that fit a box.
constexpr int kSlideType = 3;
const char kSlideExtension[] = "SQV";
const char kSlideDescription[] = "ｽﾗｲﾄﾞﾃﾞｰﾀﾌｧｲﾙ";

// The extension after its dot, or null.
const char* Extension(const char* path) {
  const char* dot = sjis::ExtensionDot(path);
  return dot ? dot + 1 : nullptr;
}

}  // namespace

int PartsFileTypeCount() { return RtxCom_LibNumFileTypes() + 1; }

// Indexes below the library's own count are passed on to it; any other index yields the slide
// type, so callers stay within 0 to PartsFileTypeCount() - 1.
void PartsFileTypeInfo(int i, LIBFILETYPEINFO* info) {
  std::memset(info, 0, sizeof *info);
  if (i < RtxCom_LibNumFileTypes()) {
    RtxCom_LibGetFileTypeInfo(i, info);
    return;
  }
  info->type = kSlideType;
  std::strcpy(info->extension, kSlideExtension);
  std::strcpy(info->description, kSlideDescription);
}

// Gives the index into the type list, not the type field of the entry. Case is ignored, and a path
// without an extension gives -1, as an unknown one does.
static int TypeOfPath(const char* path) {
  const char* ext = Extension(path);
  if (!ext) return -1;
  for (int i = 0; i < PartsFileTypeCount(); ++i) {
    LIBFILETYPEINFO info;
    PartsFileTypeInfo(i, &info);
    if (lstrcmpiA(ext, info.extension) == 0) return i;
  }
  return -1;
}

bool IsPartsFileName(const char* path) { return TypeOfPath(path) >= 0; }
bool IsDlbFileName(const char* path) { return PartsExtnameChk(path) == kPartsOwn; }
bool IsFamilyPartsFileName(const char* path) { return PartsExtnameChk(path) > 3; }

bool IsSlideFileName(const char* path) {
  const char* ext = Extension(path);
  return ext && lstrcmpiA(ext, kSlideExtension) == 0;
}

bool IsDlbFileType(const LIBFILETYPEINFO& type) {
  // The path check needs a file name, so the bare extension is dressed up as one: "DLB" becomes
  // "*.DLB".
  const std::string name = std::string("*.") + type.extension;
  return IsDlbFileName(name.c_str());
}

std::string PartsFileTypeName(const char* path) {
  const int i = TypeOfPath(path);
  if (i < 0) return "（不明）";
  LIBFILETYPEINFO info;
  PartsFileTypeInfo(i, &info);
  return info.description;
}

// The caller's buffer must hold 65 bytes, since Title() returns at most 64 characters before the
// terminator. A missing file, an unknown extension or a failed opening leaves the text empty; so
// does a slide file, which has no title here.
void PartsLibraryTitle(const char* path, char* text) {
  text[0] = 0;
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES || !IsPartsFileName(path)) return;
  try {
    PhxParts parts(path, 0);
    std::strcpy(text, parts.Title().c_str());
  } catch (...) {
    text[0] = 0;
  }
}

bool IsToolPartsFile(const char* path) { return PhxParts(path, 0).IsToolLibrary(); }

int AddPictureToPartsFile(const char* path, const char* name, const ImageRecord& picture) {
  PhxParts parts(path, 1);
  // A library that refuses additions gives -1, while a failure during the adding itself throws;
  // callers have to handle both.
  return parts.CanAdd() ? parts.AddPicture(name, picture) : -1;
}

void DeletePartFromFile(const char* path, int i) {
  PhxParts parts(path, 1);
  if (parts.CanAdd()) parts.Delete(i);
}

void RenamePartInFile(const char* path, int i, const char* name) {
  // Tested before opening, because Open refuses a slide file in mode 1 and the user would get an
  // opening error instead of this message.
  if (IsSlideFileName(path)) throw ImagingError(kMsgPartsRenameOwnOnly);
  PhxParts parts(path, 1);
  if (parts.IsToolLibrary()) throw ImagingError(kMsgPartsRenameTool);
  if (parts.GetKind() != PhxParts::kOwn) throw ImagingError(kMsgPartsRenameOwnOnly);
  parts.Rename(i, name);
}

int PartsCountInFile(const char* path) { return PhxParts(path, 0).Count(); }
int FindPartInFile(const char* path, const char* name) { return PhxParts(path, 0).FindName(name); }

void LoadPartFromFile(const char* path, int i, ImageRecord& picture) {
  PhxParts(path, 0).LoadPicture(i, picture);
}

void LoadPartPreviewFromFile(const char* path, int i, ImageRecord& picture, int32_t width, int32_t height) {
  PhxParts(path, 0).LoadPreviewPlain(i, picture, width, height);
}

bool CreatePartsLibraryFile(const char* path, const char* title) {
  const char* ext = Extension(path);
  if (!ext || lstrcmpiA(ext, "DLB") != 0) return false;
  return CreateQuorLibraryFile(path, title, 0) != 0;
}

// For a 24-bit source, copy must own its pixels: they are freed and replaced by 8-bit indexes. The
// palette needs room for 256 entries. Returns the entries left after merging the blacks, or 0 with
// copy untouched when the colour table cannot be created.
int QuantizePreview(const Colorpctldef& src, ImageRecord& copy, PaletteEntry* palette) {
  const uint32_t w = src.width, h = src.height;
  if (src.bits == 24) {
    if (!CreateColorRect()) return 0;
    // Two passes over the source: this one gathers the colours, and only after BuildPalette can
    // the second turn each pixel into an index.
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) SetColorList(src.pixels + size_t(y) * src.rowBytes + 3 * x);
    unsigned char rgb[3 * 256] = {};
    BuildPalette(rgb, 256);
    for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    const int32_t row = RowBytes(w, 8);
    uint8_t* pixels = static_cast<uint8_t*>(ImageAlloc(size_t(row) * h + 1));
    if (!pixels) {
      DeleteColorRect();
      ThrowNoMemory();
    }
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        pixels[size_t(y) * row + x] = uint8_t(ColorToIndex(src.pixels + size_t(y) * src.rowBytes + 3 * x));
    DeleteColorRect();
    // The old pixels go only once the new plane is complete, so running out of memory above leaves
    // copy as it was.
    ImageFree(copy.pixels);
    copy.pixels = pixels;
    copy.bits = 8;
    copy.rowBytes = row;
    copy.pixelBytes = row * int32_t(h);
  }
  // Unused entries become black, then every black entry the first black one.
  bool used[256] = {};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) used[copy.pixels[size_t(y) * copy.rowBytes + x]] = true;
  int firstBlack = -1, blacks = 0;
  uint8_t map[256];
  for (int i = 0; i < 256; ++i) {
    // Blackening unused entries lets them merge with real black below.
    if (!used[i]) palette[i].red = palette[i].green = palette[i].blue = 0;
    const bool black = (palette[i].red | palette[i].green | palette[i].blue) == 0;
    map[i] = uint8_t(i);
    if (!black) continue;
    ++blacks;
    if (firstBlack < 0) firstBlack = i;
    map[i] = uint8_t(firstBlack);
  }
  int count = 256;
  if (blacks > 1) {
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t& p = copy.pixels[size_t(y) * copy.rowBytes + x];
        p = map[p];
      }
    // All blacks now share one entry: with 10 of them, the 246 others and the shared one make 257
    // - 10 = 247.
    count = 257 - blacks;
  }
  if (blacks == 255) {
    // One colour besides black: a one-bit picture, 1 where the index is not 0.
    const int32_t row = RowBytes(w, 1);
    uint8_t* bits = static_cast<uint8_t*>(ImageAlloc(size_t(row) * h + 1));
    if (!bits) ThrowNoMemory();
    std::memset(bits, 0, size_t(row) * h);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        if (copy.pixels[size_t(y) * copy.rowBytes + x] != 0) bits[size_t(y) * row + x / 8] |= uint8_t(0x80 >> (x & 7));
    ImageFree(copy.pixels);
    copy.pixels = bits;
    copy.bits = 1;
    copy.rowBytes = row;
    copy.pixelBytes = row * int32_t(h);
  }
  return count;
}

// Converts a size meant for 180 dots per inch to the screen's: at 96 dpi, 360 pixels become 360 *
// 96 / 180 = 192. The horizontal resolution serves both directions, fractions are cut off, and
// neither side drops below 1.
ImageSize2 ScaleFrom180Dpi(int32_t width, int32_t height) {
  ScopedGetDC dc(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc.Get(), LOGPIXELSX) : 96;
  ImageSize2 s{int32_t(int64_t(width) * dpi / 180), int32_t(int64_t(height) * dpi / 180)};
  if (s.width < 1) s.width = 1;
  if (s.height < 1) s.height = 1;
  return s;
}

// Binary search for the largest whole percentage, at most 100, at which both sides fit, so
// pictures are never enlarged beyond the 1 pixel minimum. For 640 x 480 in a 180 x 180 box, 28%
// gives 179 x 134, while 29% would be 185 wide.
ImageSize2 FitImageSize(const ImageRecord& picture, int32_t boxWidth, int32_t boxHeight) {
  int low = 0, high = 100;
  while (low < high) {
    // Rounded up so that low = mid always advances; rounded down, low 99 and high 100 would repeat
    // forever.
    const int mid = (low + high + 1) / 2;
    if (int64_t(picture.width) * mid / 100 <= boxWidth && int64_t(picture.height) * mid / 100 <= boxHeight)
      low = mid;
    else
      high = mid - 1;
  }
  ImageSize2 s{int32_t(int64_t(picture.width) * low / 100), int32_t(int64_t(picture.height) * low / 100)};
  if (s.width < 1) s.width = 1;
  if (s.height < 1) s.height = 1;
  return s;
}

RECT FitImageRect(const ImageRecord& picture, const RECT& box) {
  const ImageSize2 s = FitImageSize(picture, box.right - box.left, box.bottom - box.top);
  RECT r;
  // Centres the picture; an odd spare pixel falls to the right or bottom. A 179 x 134 picture in a
  // 180 x 180 box starts 0 pixels in and 23 down.
  r.left = box.left + (box.right - box.left - s.width) / 2;
  r.top = box.top + (box.bottom - box.top - s.height) / 2;
  r.right = r.left + s.width;
  r.bottom = r.top + s.height;
  return r;
}
