// The retouch program's converter list and its file operations over the shared host.
#include "rtx/files/FormatHost.h"

#include <cstdarg>
#include <cstring>
#include <memory>

#include "platform/classlib/TXOwl.h"
#include "rtx/core/AutoBackup.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/files/QrpFile.h"
#include "xtdhost/ConverterList.h"
#include "xtdhost/XtndExchange.h"

namespace {

// Null until CreateConverterList and again after DestroyConverterList. The public functions that
// use the list test it first and return quietly without it, while Reader and Writer rely on their
// callers having done so.
std::unique_ptr<ConverterList> gList;

// The file a converter is being asked about, for the "%s" of the missing-file message.
const char* gAskedPath = nullptr;

// Sets gAskedPath for one scope and puts the earlier value back on leaving, also when an exception
// unwinds, so nested requests keep their own path. The pointer is stored without copying the text,
// so the path must outlive the object.
class AskingAbout {
 public:
  explicit AskingAbout(const char* path) : before_(gAskedPath) { gAskedPath = path; }
  ~AskingAbout() { gAskedPath = before_; }
  AskingAbout(const AskingAbout&) = delete;
  AskingAbout& operator=(const AskingAbout&) = delete;

 private:
  const char* before_;
};

// Converter error codes are added to this base to get a message resource: code 1 gives 6131.
constexpr UINT kConverterMessageBase = 6130;
constexpr UINT kUnknownErrorMessage = 32763;
constexpr UINT kReadFailedMessage = 6131;
constexpr UINT kNoMemoryMessage = 6134;

// The built-in converter: the program's own image file, which the host reads and writes
// directly into and out of the document (commands 0x8000 and 0x8001, see ReadNative and
// WriteNative). Its one extension comes from its format name, ".QRP".
int32_t XTND_CALL QrpConverterEntry(XTNDRequest* request, ...) {
  switch (request->command) {
    case XTND_CMD_SUPPORTS: {
      va_list args;
      va_start(args, request);
      // The command is read as 32 bits because narrower integers are promoted when passed through
      // "...", and is then cut to the 16-bit command value.
      const uint16_t command = uint16_t(va_arg(args, uint32_t));
      va_end(args);
      return command == XTND_CMD_OPEN || command == XTND_CMD_CLOSE || command == XTND_CMD_SUPPORTS ||
             command == XTND_CMD_INFORMATION || command == XTND_CMD_READ_RETOUCH ||
             command == XTND_CMD_WRITE_RETOUCH;
    }
    case XTND_CMD_INFORMATION: {
      // The picture's description and the file's small picture, for dialogs and previews.
      va_list args;
      // The arguments carry no type information, so they must be taken in exactly this order:
      // path, title, description, preview.
      va_start(args, request);
      const char* path = va_arg(args, const char*);
      char* title = va_arg(args, char*);
      XTNDPicture* info = va_arg(args, XTNDPicture*);
      XTNDPicture* preview = va_arg(args, XTNDPicture*);
      va_end(args);
      const int code = ReadQrpInfo(path, title, info, preview);
      // The reason for a failure travels in the request, while the return value just says whether
      // it worked: code 0 returns 1, and other codes return 0.
      request->error = uint16_t(code);
      return code == 0;
    }
    case XTND_CMD_READ_RETOUCH:
    case XTND_CMD_WRITE_RETOUCH:
      // Never sent: the host takes the document's own file itself.
      request->error = XTND_ERR_UNSUPPORTED;
      return 0;
    default:
      return 1;  // nothing to do
  }
}

XTNDInfo MakeNativeInfo() {
  XTNDInfo info;
  // Clearing first leaves the fields not set below at zero.
  std::memset(&info, 0, sizeof info);
  std::strcpy(info.description, "Corvinaﾌｫﾄﾚﾀｯﾁ標準ﾌｧｲﾙ");
  std::strcpy(info.formatName, "QRP");
  info.entry = &QrpConverterEntry;
  info.flags = XTND_DEFAULT_FLAGS;
  return info;
}

void* AllocatePlane(size_t bytes) {
  // AllocZeroed takes a 32-bit size. Without the test a request for 0x100000010 bytes would wrap
  // to 16 and yield a block far too small; here it yields null.
  return bytes > 0xFFFFFFFFu ? nullptr : AllocZeroed(static_cast<uint32_t>(bytes));
}
void ReleasePlane(void* block) { FreeBlock(block); }

// The path the converter is chosen by: an automatic backup is the program's own file.
const char* ChoicePath(const char* path) { return IsBackupFileName(path) ? "x.QRP" : path; }

// Chooses by ChoicePath, so a backup name finds the built-in converter, but the caller still opens
// the real path. A missing converter raises an error, so the result needs no null test.
XTDProc* Reader(const char* path) {
  XTDProc* p = gList->FindForFile(ChoicePath(path), XTND_CMD_READ_RETOUCH, XTND_CMD_READ);
  if (!p) RaiseConverterError(kNoConverterForFile, nullptr);
  return p;
}

// Unlike Reader this takes the path as it stands, so a backup name gets no special choice when
// writing.
XTDProc* Writer(const char* path) {
  XTDProc* p = gList->FindForFile(path, XTND_CMD_WRITE_RETOUCH, XTND_CMD_WRITE);
  if (!p) RaiseConverterError(kNoConverterForFile, nullptr);
  return p;
}

// Callers pass the retouch command for their direction, as reading and writing are asked about
// separately.
bool IsNative(XTDProc* p, uint16_t command) { return p->Supports(command); }

// The lowest byte is red, then green, then blue; the top byte is dropped. 0x0000C4 becomes red 196
// with green and blue 0.
PalletDef EntryOf(uint32_t value, int index) {
  return PalletDef{uint8_t(index), uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16)};
}

// Null until SetNativeDocumentDescriber is called; WriteNative then writes the picture without the
// extra parts.
NativeDocumentDescriber gDescriber = nullptr;

// The program's own file: the picture to the record, the rest kept for the document.
void ReadNative(const char* path, PictureFile& out, XTNDProgressProc progress) {
  // Shared because the content stays with the PictureFile after the read, through out.native.
  auto content = std::make_shared<QrpContent>();
  if (const int code = ReadQrpFile(path, *content, progress)) RaiseConverterError(uint16_t(code), nullptr);
  QrpPicture& p = content->picture;
  // The pixels are copied into a block from AllocZeroed because the PictureFile destructor
  // releases them with FreeBlock.
  unsigned char* pixels = static_cast<unsigned char*>(AllocZeroed(uint32_t(p.pixels.bytes.size())));
  if (!pixels) RaiseConverterError(kQrpNoMemory, nullptr);
  std::memcpy(pixels, p.pixels.bytes.data(), p.pixels.bytes.size());
  // Drops the second copy of the pixels, so the content kept in out.native does not hold the
  // picture twice.
  p.pixels = QrpPlane();
  Colorpctldef& r = out.record;
  r.bits = uint16_t(p.bits);
  r.width = uint32_t(p.width);
  r.height = uint32_t(p.height);
  r.rowBytes = int32_t(QrpRowBytes(p.width, p.bits));
  r.planeSize = uint32_t(r.rowBytes) * r.height;
  r.pixels = pixels;
  out.grey = p.bits == 8 && p.grey;
  if (out.grey) r.flags |= CPF_GREY;
  std::memcpy(out.palette, p.palette, sizeof out.palette);
  // Two-colour pictures have 2 colours, 8-bit ones the count from the file, and other depths 0,
  // meaning no palette is in use.
  out.colourCount = p.bits == 1 ? 2 : p.bits == 8 ? p.colourCount : 0;
  out.xDpi = ReadResolution(p.xDpi);
  out.yDpi = ReadResolution(p.yDpi);
  std::memcpy(out.title, content->title, sizeof out.title);
  // The title is copied as raw bytes and may fill the field, so the last byte is forced to end the
  // string.
  out.title[sizeof out.title - 1] = 0;
  out.native = std::move(content);
}

// The picture as the document shows it, with its runs; the document adds layers and masks.
void WriteNative(const char* path, const char* title, const vdatadef& picture, const vdatadef& shown,
                 XTNDProgressProc progress) {
  auto content = std::make_unique<QrpContent>();
  QrpContent& c = *content;
  std::strncpy(c.title, title, sizeof c.title);
  QrpPicture& p = c.picture;
  p.width = picture.width;
  p.height = picture.height;
  p.xDpi = picture.xDpi;
  p.yDpi = picture.yDpi;
  p.bits = picture.bits;
  p.grey = picture.bits == 8 && (picture.flags & kPictGrey) != 0;
  // A grey picture counts as 256 colours whatever the document's count says, and so does a
  // full-colour one; a two-colour picture has 2.
  p.colourCount = picture.bits == 8 && !p.grey ? picture.colourCount : picture.bits == 1 ? 2 : 256;
  std::memcpy(p.palette, picture.palette, sizeof p.palette);
  p.background = picture.background;
  p.maskState = picture.flags & kQrpMaskStateBits;
  // The file's row length is worked out from width and depth and may differ from the document's,
  // so rows are copied one at a time. The source step is picture.rowBytes, which the composite
  // must share.
  const uint32_t row = QrpRowBytes(picture.width, picture.bits);
  // Resizing the planes can run out of memory; the handler below turns that into the same
  // converter error that other failures use.
  try {
    p.pixels.rowBytes = row;
    p.pixels.bytes.resize(size_t(row) * picture.height);
    for (int32_t y = 0; y < picture.height; ++y)
      std::memcpy(&p.pixels.bytes[size_t(y) * row], shown.pixels + size_t(y) * picture.rowBytes, row);
    // The flag alone is not enough: a mask is written when its plane and row length are present
    // too.
    p.hasMask = (picture.flags & kPictHasMask) && picture.mask && picture.maskRowBytes;
    if (p.hasMask) {
      p.maskBits = (picture.flags & kPictMask8) ? 8 : 1;
      const uint32_t maskRow = QrpRowBytes(picture.width, p.maskBits);
      p.mask.rowBytes = maskRow;
      p.mask.bytes.resize(size_t(maskRow) * picture.height);
      // Copies the shorter of the two row lengths, so neither the source row nor the file row is
      // overrun.
      for (int32_t y = 0; y < picture.height; ++y)
        std::memcpy(&p.mask.bytes[size_t(y) * maskRow], picture.mask + size_t(y) * picture.maskRowBytes,
                    maskRow < picture.maskRowBytes ? maskRow : picture.maskRowBytes);
    }
    std::memcpy(c.drawColours, picture.drawColours, sizeof c.drawColours);
    std::memcpy(c.printInfo, picture.printInfo, sizeof c.printInfo);
    c.view[0] = picture.viewX;
    c.view[1] = picture.viewY;
    c.view[2] = picture.viewZoom;
    // Called last, when the picture, colours, print data and view are already filled in, so the
    // describer can build on them. Its false result is reported as lack of memory.
    if (gDescriber && !gDescriber(picture, c)) RaiseConverterError(kQrpNoMemory, nullptr);
  } catch (const std::bad_alloc&) {
    RaiseConverterError(kQrpNoMemory, nullptr);
  }
  // The file is written once the whole content has been built, so a failure above leaves the path
  // untouched.
  if (const int code = WriteQrpFile(path, c, progress)) RaiseConverterError(uint16_t(code), nullptr);
}

// Describes the document's picture for a writer; the planes are lent.
void DescribeForWriting(XtndExchange& exchange, const vdatadef& picture) {
  // The pixel and mask pointers set below still belong to the document, which must therefore stay
  // alive and unchanged until the converter has finished.
  exchange.Lend();
  XTNDPicture& p = exchange.Picture();
  p.width = uint32_t(picture.width);
  p.height = uint32_t(picture.height);
  // The field is unsigned, so a negative resolution is sent as 0; cast directly, -1 would become
  // 4294967295.
  p.xResolution = uint32_t(picture.xDpi > 0 ? picture.xDpi : 0);
  p.yResolution = uint32_t(picture.yDpi > 0 ? picture.yDpi : 0);
  p.bitsPerPixel = picture.bits;
  p.rowBytes = picture.rowBytes;
  p.pixels = picture.pixels;
  // A full-colour background crosses in the converters' colour order; below 24 bits it is
  // the palette index.
  p.background = picture.bits == 24 ? ColourToExchange(picture.background) : picture.background;
  // Packs colours the opposite way to EntryOf: red 1, green 2, blue 3 gives 0x030201.
  uint32_t* palette = exchange.PaletteArray();
  auto value = [](const PalletDef& e) {
    return uint32_t(e.red) | uint32_t(e.green) << 8 | uint32_t(e.blue) << 16;
  };
  // Depth is tested before the grey flag, so that flag has no effect on full-colour or two-colour
  // pictures.
  if (picture.bits == 24) {
    p.colorType = XTND_COLOR_FULL;
  } else if (picture.bits == 1) {
    // Two-colour pictures go out with 0 as black and 1 as white, whatever the document's palette
    // holds. ExchangeRecordToDocument leaves the bytes of such a picture as they are.
    p.colorType = XTND_COLOR_MONO;
    palette[0] = 0;
    palette[1] = 0xFFFFFF;
  } else if (picture.flags & kPictGrey) {
    p.colorType = XTND_COLOR_GREY;
    p.paletteEntries = 256;
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i | i << 8 | i << 16;
  } else {
    p.colorType = XTND_COLOR_PALETTE;
    // A count of 0 or above 256 is taken as a full palette of 256, which also keeps the loop
    // inside both arrays.
    const uint32_t n = picture.colourCount == 0 || picture.colourCount > 256 ? 256 : picture.colourCount;
    p.paletteEntries = n;
    for (uint32_t i = 0; i < n; ++i) palette[i] = value(picture.palette[i]);
  }
  if ((picture.flags & kPictHasMask) && picture.mask && picture.maskRowBytes) {
    const bool eight = (picture.flags & kPictMask8) != 0;
    p.maskKind = eight ? XTND_MASK_8BIT : XTND_MASK_1BIT;
    p.maskBits = eight ? 8 : 1;
    p.maskRowBytes = picture.maskRowBytes;
    p.mask = picture.mask;
  }
}

}  // namespace

// Value-initialising the record matters because the readers OR bits into its flags rather than
// setting them.
PictureFile::PictureFile() : record(), palette() {}

// The object owns both planes, so whatever is stored there must come from the allocator that
// FreeBlock belongs to.
PictureFile::~PictureFile() {
  FreeBlock(record.pixels);
  FreeBlock(record.mask);
}

// Both directions are the same swap, since swapping red and blue twice restores the colour. The
// mask drops the top byte first: 0xFF112233 becomes 0x332211.
uint32_t ColourToExchange(uint32_t rgb) { return SwapRedBlue(rgb & 0xFFFFFF); }
uint32_t ColourFromExchange(uint32_t value) { return SwapRedBlue(value & 0xFFFFFF); }

// Turns a converter's answer into the document's form. The answer is checked before out is
// changed, and the pixels move last, so an error on the way leaves them with the exchange. The old
// r.pixels is not released, so out should be a fresh PictureFile.
void ExchangeRecordToDocument(XtndExchange& exchange, PictureFile& out) {
  if (!exchange.AnswerIsSound() || !exchange.Picture().pixels)
    throw TXOwl(kReadFailedMessage);
  const XTNDPicture& p = exchange.Picture();
  Colorpctldef& r = out.record;
  r.bits = uint16_t(p.bitsPerPixel);
  r.width = p.width;
  r.height = p.height;
  r.rowBytes = int32_t(p.rowBytes);
  r.planeSize = p.rowBytes * p.height;
  const uint32_t* palette = exchange.AnswerPalette();
  out.grey = p.colorType == XTND_COLOR_GREY && p.bitsPerPixel == 8;
  if (out.grey) r.flags |= CPF_GREY;
  std::memset(out.palette, 0, sizeof out.palette);
  // Every entry gets its own number and starts black, so those the converter did not name have
  // defined values.
  for (int i = 0; i < PALLET_ENTRIES; ++i) out.palette[i].index = uint8_t(i);
  // Inversion covers the whole plane while the exchange still holds it: with a white entry 0, the
  // byte 0xF0 becomes 0x0F. The palette is then fixed to black and white, and the converter's two
  // colours are not kept.
  if (p.bitsPerPixel == 1) {
    // Two-colour pictures are black on white here: a converter's white 0 is turned round.
    if (palette[0] & 0xFFFFFF) InvertBytes(p.pixels, r.planeSize);
    out.colourCount = 2;
    out.palette[1] = PalletDef{1, 255, 255, 255};
  } else if (out.grey) {
    // Grey pictures get an even ramp from 0 to 255 in place of the converter's palette.
    out.colourCount = 256;
    for (int i = 0; i < 256; ++i) out.palette[i] = PalletDef{uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i)};
  } else if (p.bitsPerPixel == 8) {
    const uint32_t entries = p.paletteEntries > 256 ? 256 : p.paletteEntries;
    // The count is rounded up to 16 or 256: 12 entries make 16, 17 make 256, and 0 means a full
    // palette.
    out.colourCount = entries == 0 ? 256 : entries <= 16 ? 16 : 256;
    // This is the number of colours to copy, not the rounded count: with 12 entries, 12 to 15 stay
    // black.
    const uint32_t given = entries == 0 ? 256 : entries;
    for (uint32_t i = 0; i < given; ++i) out.palette[i] = EntryOf(palette[i], int(i));
  }
  // The background: a full-colour picture's in the converters' colour order; below 24 bits
  // an index when the top byte is 0 and the index names an entry, else the entry nearest
  // to the colour.
  const uint32_t background = p.background;
  // With 12 entries of red 0, 20, 40 and so on, background 5 stays 5. 200 is past the 16 colours,
  // so it is read as red 200 and gives entry 10; 0xFF0000C4 is red 196 and also gives 10.
  if (p.bitsPerPixel == 24) {
    out.background = ColourFromExchange(background);
  } else if ((background >> 24) == 0 && background < out.colourCount) {
    out.background = background;
  } else {
    out.background = uint32_t(NearestColorIndex(int32_t(out.colourCount), out.palette, int32_t(background & 0xFF),
                                                int32_t((background >> 8) & 0xFF), int32_t((background >> 16) & 0xFF)));
  }
  out.hasBackground = true;
  // Capped while still unsigned: a value such as 0xFFFFFFFF would turn negative in the cast and
  // end up as 10 rather than 9999.
  out.xDpi = ReadResolution(int32_t(p.xResolution > 9999 ? 9999 : p.xResolution));
  out.yDpi = ReadResolution(int32_t(p.yResolution > 9999 ? 9999 : p.yResolution));
  void* pixels = nullptr;
  // Ownership of the pixels passes from the exchange to the record here, and the PictureFile
  // destructor releases them from then on.
  exchange.TakePlanes(&pixels, nullptr);  // a mask plane is not kept with a read file
  r.pixels = static_cast<unsigned char*>(pixels);
}

// Built on the first call and kept until the program ends, so the pointer given to the converter
// list stays valid.
const XTNDInfo& NativeConverterInfo() {
  static const XTNDInfo info = MakeNativeInfo();
  return info;
}

// Does not return: each path throws, and callers go on as if the code had been 0. Cancelling is a
// separate exception type, so callers can tell it from a failure; ReadFilePreview does.
void RaiseConverterError(uint16_t code, const char* ownText) {
  if (code == XTND_ERR_CANCELLED) throw DocumentCancel();
  // Codes from here up belong to the converter, so they have no message in the program's
  // resources: its own text is used, or the general unknown-error message.
  if (code >= XTND_ERR_OWN_FIRST) {
    if (ownText) throw TXOwl(std::string(ownText));
    throw TXOwl(kUnknownErrorMessage);
  }
  // Codes below the converter's own range map straight to the resource numbers.
  const UINT id = kConverterMessageBase + code;
  if (code == XTND_ERR_NO_FILE && gAskedPath) {
    // The converter does not say which file is missing: the one it was asked about.
    std::string text = TXOwl::ResourceIdToString(nullptr, id);
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, gAskedPath);
    throw TXOwl(text, id);
  }
  throw TXOwl(id);
}

// Further calls do nothing while a list exists, so a new module is taken into account after
// DestroyConverterList.
void CreateConverterList(HMODULE programModule) {
  if (gList) return;
  XTDListSetup setup;
  setup.builtIn = &NativeConverterInfo();
  setup.programFolder = ProgramFolderPath();
  char module[MAX_PATH] = {};
  if (GetModuleFileNameA(programModule, module, sizeof module) > 0) {
    setup.moduleFolder = sjis::FolderOf(module);
    // When the module lies in the program folder, the second folder is emptied so that the same
    // one is not given twice.
    if (setup.moduleFolder == setup.programFolder) setup.moduleFolder.clear();
  }
  // The list gets RaiseConverterError as its error routine, so errors it reports there become the
  // same exceptions as those raised here.
  gList = std::make_unique<ConverterList>(setup, &RaiseConverterError);
}

// Pointers from GetConverterList and converters found through it must not be used after this.
void DestroyConverterList() { gList.reset(); }

ConverterList* GetConverterList() { return gList.get(); }

// 0 means no resolution was stored and takes the setting, or 180 without a usable one. The limits
// apply afterwards, to the setting as well: 5 gives 10, 20000 gives 9999.
int32_t ReadResolution(int32_t stored) {
  if (stored == 0) {
    const int32_t settings = NewImageResolutionX.Get();
    stored = settings > 0 ? settings : 180;
  }
  return stored < 10 ? 10 : stored > 9999 ? 9999 : stored;
}

void SetNativeDocumentDescriber(NativeDocumentDescriber describer) { gDescriber = describer; }

// Without a list, info is left as the caller passed it. A backup name is described by the built-in
// converter, as in ReadDocumentFile.
void ReadPictureInfo(const char* path, XTNDPicture* info) {
  if (!gList) return;
  const AskingAbout asking(path);
  XTDProc* p = gList->FindForFile(ChoicePath(path), XTND_CMD_INFORMATION);
  if (!p) RaiseConverterError(kNoConverterForFile, nullptr);
  const int32_t settings = NewImageResolutionX.Get();
  p->ReadInfo(path, info, settings > 0 ? uint32_t(settings) : 180);
}

void ReadFileInfoBlock(const char* path, char* title256) {
  if (!gList) return;
  const AskingAbout asking(path);
  XTDProc* p = gList->FindForFile(path, XTND_CMD_INFORMATION);
  if (!p) RaiseConverterError(kNoConverterForFile, nullptr);
  p->ReadInfoRaw(path, title256);
}

bool ReadFilePreview(const char* path, PictureFile& preview, int32_t boxWidth, int32_t boxHeight) {
  if (!gList) return false;
  const AskingAbout asking(path);
  XTDProc* p = gList->FindForFile(path, XTND_CMD_INFORMATION);
  if (!p) RaiseConverterError(kNoConverterForFile, nullptr);
  XtndExchange exchange(&AllocatePlane, &ReleasePlane);
  // Width and height carry the wanted box to the converter; after the call the same fields are
  // read as the size of the preview. A negative box side is sent as 0.
  exchange.Picture().width = uint32_t(boxWidth > 0 ? boxWidth : 0);
  exchange.Picture().height = uint32_t(boxHeight > 0 ? boxHeight : 0);
  try {
    // Cancellation is the one exception turned into false; other errors reach the caller.
    p->ReadPreview(path, exchange);
  } catch (const DocumentCancel&) {
    return false;  // the converter answered without a picture: the file keeps none
  }
  // Tested here because ExchangeRecordToDocument throws when there are no pixels, whereas a
  // missing preview is an ordinary result.
  if (!exchange.Picture().pixels) return false;
  ExchangeRecordToDocument(exchange, preview);
  return true;
}

void ReadDocumentFile(const char* path, PictureFile& picture, int32_t option,
                      XTNDProgressProc progress) {
  if (!gList) return;
  const AskingAbout asking(path);
  XTDProc* p = Reader(path);
  std::strncpy(picture.formatName, p->FormatName(), 3);
  // The program's own file bypasses the exchange, which has no place for the content kept in
  // out.native.
  if (IsNative(p, XTND_CMD_READ_RETOUCH)) {
    ReadNative(path, picture, progress);
    return;
  }
  // The preset background suits all depths: ExchangeRecordToDocument drops the marker for full
  // colour and looks for the nearest palette entry below 24 bits.
  XtndExchange exchange(&AllocatePlane, &ReleasePlane);
  // A converter that names no background leaves the new-picture background, marked as a
  // colour (top byte set).
  exchange.Picture().background = ColourToExchange(NewImageBackground.Get()) | 0xFF000000u;
  p->Read(path, picture.title, exchange, &picture.options, option, nullptr, progress);
  picture.title[sizeof picture.title - 1] = 0;
  ExchangeRecordToDocument(exchange, picture);
}

void WriteDocumentFile(const char* path, const char* title, const vdatadef& picture,
                       uint32_t* options, int32_t option, XTNDProgressProc progress) {
  if (!gList) return;
  const AskingAbout asking(path);
  XTDProc* p = Writer(path);
  // A null title becomes an empty one, and a longer title is cut to 63 bytes, leaving room for the
  // closing zero.
  char ownTitle[64] = {};
  if (title) std::strncpy(ownTitle, title, sizeof ownTitle - 1);
  // A layered picture is written as it is shown: the composite of its visible layers.
  vdatadef shown = picture;
  // Just the pixel pointer changes in this shallow copy; size, depth and row length stay those of
  // the picture, so the composite must have the same layout.
  if (picture.composite) shown.pixels = picture.composite;
  if (IsNative(p, XTND_CMD_WRITE_RETOUCH)) {
    // Both are passed on: the pixels come from the shown picture, while the describer gets the
    // original with its layers.
    WriteNative(path, ownTitle, picture, shown, progress);
    return;
  }
  XtndExchange exchange(&AllocatePlane, &ReleasePlane);
  DescribeForWriting(exchange, shown);
  // Gives the converter somewhere to keep its options when the caller passes none; they are then
  // discarded.
  uint32_t ownOptions = 0;
  p->Write(path, ownTitle, exchange, options ? options : &ownOptions, option, nullptr, progress);
}

bool HasWriterConverter(const char* path) {
  return gList && gList->FindForFile(path, XTND_CMD_WRITE_RETOUCH, XTND_CMD_WRITE);
}

bool SameConverter(const char* a, const char* b) {
  if (!gList) return false;
  const int i = gList->IndexOfFile(a);
  // Testing i first keeps two files without a converter from counting as the same, since both
  // would give a negative index.
  return i >= 0 && i == gList->IndexOfFile(b);
}

// 0 can mean no list, no matching converter, or a converter without flags.
uint32_t ConverterCapabilities(const char* path) {
  if (!gList) return 0;
  const int i = gList->IndexOfFile(path);
  return i < 0 ? 0 : gList->At(i)->Info().flags;
}

uint32_t ConverterFileTypeFlags(const char* path) {
  if (!gList) return 0;
  const int i = gList->IndexOfFile(path);
  return i < 0 ? 0 : gList->At(i)->FileTypeFlags(path);
}

namespace {

std::string UpperText(std::string text) {
  // The test for empty text guards the call, which changes the characters in place.
  if (!text.empty()) CharUpperBuffA(&text[0], DWORD(text.size()));
  return text;
}

bool CanReadDocuments(XTDProc* p) {
  return p->Supports(XTND_CMD_READ_RETOUCH) || p->Supports(XTND_CMD_READ);
}
bool CanWriteDocuments(XTDProc* p) {
  return p->Supports(XTND_CMD_WRITE_RETOUCH) || p->Supports(XTND_CMD_WRITE);
}

}  // namespace

// Builds pairs of label and pattern separated by "|", first one for all readable types, then one
// per converter. An extension ".abc" gives "Description (*.ABC)|*.abc|": the label is in capitals,
// the pattern as the converter gave it.
std::string OpenDialogFilter() {
  if (!gList || gList->Count() == 0) return std::string();
  std::string all, entries;
  for (int i = 0; i < gList->Count(); ++i) {
    XTDProc* p = gList->At(i);
    if (!CanReadDocuments(p)) continue;
    std::string upper, asGiven;
    for (const std::string& e : p->Extensions()) {
      // The separator depends on what has been gathered so far, so the joint list runs on across
      // converters while the other two start afresh for each.
      all += (all.empty() ? "*" : ";*") + e;
      upper += (upper.empty() ? "*" : ";*") + UpperText(e);
      asGiven += (asGiven.empty() ? "*" : ";*") + e;
    }
    entries += std::string(p->Description()) + " (" + upper + ")|" + asGiven + "|";
  }
  return "全種類|" + all + "|" + entries;
}

// Unlike the open filter this makes one entry per extension, so the chosen entry settles a single
// extension. Converters that cannot write are skipped, so entry numbers do not match positions in
// the list.
std::string SaveDialogFilter() {
  if (!gList) return std::string();
  std::string filter;
  for (int i = 0; i < gList->Count(); ++i) {
    XTDProc* p = gList->At(i);
    if (!CanWriteDocuments(p)) continue;
    for (const std::string& e : p->Extensions()) {
      const std::string upper = UpperText(e);
      filter += std::string(p->Description()) + " (*" + upper + ")|*" + upper + "|";
    }
  }
  return filter;
}
