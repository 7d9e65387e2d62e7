// The JPEG format plug-in: one format "JPG" offered through the plug-in contract. This
// file is the glue (exports, commands, files, options); the codec is JpegCodec.cpp and the
// Exif reading ExifParser.cpp.
//
// The options word is the quality, 1..100: writing with 0 uses 85 and returns the quality
// used; reading returns the quality the file was written with.
#include <windows.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ExifParser.h"
#include "JpegCodec.h"
#include "phx/imaging/XtndInterface.h"
#include "resource.h"

namespace {

// Set by DllMain. WriteOptionsDialog needs it so that the dialog template is looked up in this DLL
// and not in the host program.
HINSTANCE gModule = nullptr;

// GetXTNDInfo reports these bits for the whole format; FileType picks from the same bits for one
// file, so a new one concerns both.
constexpr uint32_t kCapabilities =
    XTND_FLAG_GREY | XTND_FLAG_FULL_COLOR | XTND_FLAG_EXIF | XTND_KIND_BITMAP;
constexpr int kDefaultQuality = 85;
const char* const kExtensions[] = {".JPG", ".JPEG", ".JPE"};

// An open file that closes itself.
class File {
 public:
  // A null path leaves f_ null just as a failed open does, so callers need to test only get().
  File(const char* path, const char* mode) : f_(path ? std::fopen(path, mode) : nullptr) {}
  ~File() {
    if (f_) std::fclose(f_);
  }
  // Copying is off because two owners would each close the same FILE.
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  FILE* get() const { return f_; }
  // Closes now; false when the data could not be written out.
  bool Close() {
    // fclose flushes the buffered bytes, so a full disk may show up only here. WritePicture
    // therefore counts a photo as written only after this succeeds.
    const bool ok = f_ && std::fclose(f_) == 0;
    // Cleared even on failure, so that neither the destructor nor a second Close calls fclose on
    // the same FILE again.
    f_ = nullptr;
    return ok;
  }

 private:
  FILE* f_;
};

// Reads errno, so call it straight after the failed open, before another library call can change
// it.
uint16_t OpenFailure() { return errno == ENOENT ? XTND_ERR_NO_FILE : XTND_ERR_READ; }

// Copies a title of at most size - 1 bytes without splitting a double-byte character.
void CopyTitle(char* title, size_t size, const std::string& text) {
  if (!title || size == 0) return;
  size_t n = 0;
  while (n < text.size() && text[n]) {
    // A lead byte of code page 932 (Shift-JIS) takes its trail byte along. With size 64 and n at
    // 62, a double-byte character would end at 64, past the 63 bytes allowed before the
    // terminator, so the copy stops at 62. A lead byte that ends the text without a trail byte is
    // dropped too.
    const size_t step = IsDBCSLeadByteEx(932, BYTE(text[n])) ? 2 : 1;
    if (n + step > size - 1 || n + step > text.size()) break;
    n += step;
  }
  std::memcpy(title, text.data(), n);
  title[n] = 0;
}

// Dots per inch from the JFIF segment, else from the Exif resolution, else 0.
void Resolution(const JpegHeader& h, uint32_t& x, uint32_t& y) {
  x = y = 0;
  // Unit 1 is dots per inch, 2 dots per centimetre; unit 0 gives only an aspect ratio, so it falls
  // through to Exif. For example, 118 dots per centimetre give 118 * 2.54 = 299.72, rounded to
  // 300.
  if (h.jfif && (h.densityUnit == 1 || h.densityUnit == 2) && h.xDensity && h.yDensity) {
    const double f = h.densityUnit == 2 ? 2.54 : 1.0;
    x = uint32_t(std::lround(h.xDensity * f));
    y = uint32_t(std::lround(h.yDensity * f));
    return;
  }
  ExifSummary exif;
  if (!h.exif.empty() && ParseExif(h.exif.data(), h.exif.size(), exif)) {
    x = uint32_t(std::lround(exif.xResolution));
    y = uint32_t(std::lround(exif.yResolution));
  }
}

// The largest libjpeg reduction whose picture still covers the box the host fits into.
int ScaleForBox(uint32_t width, uint32_t height, uint32_t boxWidth, uint32_t boxHeight) {
  // A zero side in the box means no box was given, so nothing is reduced; the test also keeps zero
  // out of the divisions below.
  if (!boxWidth || !boxHeight || !width || !height) return 1;
  const double fit = std::min(double(boxWidth) / width, double(boxHeight) / height);
  if (fit >= 1.0) return 1;
  const double fittedW = std::max(1.0, std::floor(width * fit));
  const double fittedH = std::max(1.0, std::floor(height * fit));
  // The strongest reduction is tried first, with sizes rounded up as libjpeg does. For 1000 x 800
  // in a 500 x 500 box the fitted size is 500 x 400: 8 gives 125 x 100 and 4 gives 250 x 200, both
  // too small, so 2 is returned.
  for (int d : {8, 4, 2}) {
    const uint32_t w = (width + d - 1) / d, h = (height + d - 1) / d;
    if (w >= fittedW && h >= fittedH) return d;
  }
  return 1;
}

// Decodes the pixels first, then takes resolution, title and quality from the header that the
// decoder filled. The title and quality stay untouched when decoding fails.
uint16_t ReadPicture(const char* path, char* title, size_t titleSize, XTNDPicture* p,
                     int scale, XTNDProgressProc progress, uint32_t* quality) {
  File file(path, "rb");
  if (!file.get()) return OpenFailure();
  JpegHeader header;
  const uint16_t code = DecodeJpeg(file.get(), scale, *p, header, progress);
  if (code != kJpegOk) return code;
  Resolution(header, p->xResolution, p->yResolution);
  CopyTitle(title, titleSize, header.comment);
  if (quality) *quality = uint32_t(header.quality);
  return kJpegOk;
}

uint16_t Information(const char* path, char* title, XTNDPicture* info, XTNDPicture* preview) {
  File file(path, "rb");
  if (!file.get()) return OpenFailure();
  JpegHeader header;
  uint16_t code = ReadJpegHeader(file.get(), header);
  if (code != kJpegOk) return code;
  // The title buffer must hold 256 bytes here, while XTND_CMD_READ passes a limit of 64.
  CopyTitle(title, 256, header.comment);
  // One component means grey; any other count is reported as 24-bit full colour.
  const bool grey = header.components == 1;
  if (info) {
    info->width = header.width;
    info->height = header.height;
    Resolution(header, info->xResolution, info->yResolution);
    info->colorType = grey ? XTND_COLOR_GREY : XTND_COLOR_FULL;
    info->bitsPerPixel = grey ? 8 : 24;
    info->paletteEntries = grey ? 256 : 0x1000000;
    info->rowBytes = XTND_ROW_BYTES(header.width, grey ? 8 : 24);
    info->maskKind = info->maskBits = info->maskRowBytes = 0;
  }
  if (preview) {
    // The host may say in width and height what box it fits the preview into.
    const int scale = ScaleForBox(header.width, header.height, preview->width, preview->height);
    // The header was read from this same stream, so decoding has to start again at the first byte.
    std::rewind(file.get());
    JpegHeader again;
    code = DecodeJpeg(file.get(), scale, *preview, again, nullptr);
    if (code != kJpegOk) return code;
    Resolution(again, preview->xResolution, preview->yResolution);
  }
  return kJpegOk;
}

uint16_t FileType(const char* path, uint32_t* flags) {
  File file(path, "rb");
  if (!file.get()) return OpenFailure();
  JpegHeader header;
  const uint16_t code = ReadJpegHeader(file.get(), header);
  if (code != kJpegOk) return code;
  *flags = XTND_KIND_BITMAP | (header.components == 1 ? XTND_FLAG_GREY : XTND_FLAG_FULL_COLOR) |
           (header.exif.empty() ? 0 : XTND_FLAG_EXIF);
  return kJpegOk;
}

uint16_t Exif(const char* path, ExifInfoRecord* info) {
  File file(path, "rb");
  if (!file.get()) return OpenFailure();
  JpegHeader header;
  const uint16_t code = ReadJpegHeader(file.get(), header);
  if (code != kJpegOk) return code;
  ExifSummary exif;
  if (header.exif.empty() || !ParseExif(header.exif.data(), header.exif.size(), exif))
    return kJpegOk;  // a photo without Exif information: nothing to fill
  info->date = exif.date;
  info->time = exif.time;
  if (exif.text.empty()) return kJpegOk;
  // The length counts the terminator and must be set before the call, because allocate receives
  // only the record and has to learn from it how much text to make room for.
  info->textLength = uint32_t(exif.text.size() + 1);
  if (!info->allocate(info) || !info->text) return XTND_ERR_NO_MEMORY;
  std::memcpy(info->text, exif.text.c_str(), exif.text.size() + 1);
  return kJpegOk;
}

INT_PTR CALLBACK WriteOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Keeps the pointer to the caller's quality word for the OK branch. The word must live as
      // long as the dialog; it does, since DialogBoxParamA returns only after the dialog has
      // closed.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      const uint32_t q = *reinterpret_cast<uint32_t*>(lParam);
      SetDlgItemInt(dialog, IDC_JPEG_QUALITY, q >= 1 && q <= 100 ? q : kDefaultQuality, FALSE);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        BOOL ok = FALSE;
        const UINT q = GetDlgItemInt(dialog, IDC_JPEG_QUALITY, &ok, FALSE);
        // An empty, non-numeric or out-of-range entry beeps and returns the focus to the field;
        // the dialog stays open and the word is unchanged.
        if (!ok || q < 1 || q > 100) {
          MessageBeep(MB_ICONEXCLAMATION);
          SetFocus(GetDlgItem(dialog, IDC_JPEG_QUALITY));
          return TRUE;
        }
        *reinterpret_cast<uint32_t*>(GetWindowLongPtrA(dialog, DWLP_USER)) = q;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// 0 when the user cancelled.
uint16_t WriteOptionsDialog(HWND owner, uint32_t* options) {
  // The dialog edits a copy, so the caller's word changes only after OK.
  uint32_t chosen = *options;
  const INT_PTR result =
      DialogBoxParamA(gModule, MAKEINTRESOURCEA(IDD_JPEG_WRITE_OPTIONS), owner,
                      WriteOptionsProc, reinterpret_cast<LPARAM>(&chosen));
  if (result != IDOK) return XTND_ERR_CANCELLED;
  *options = chosen;
  return kJpegOk;
}

uint16_t WritePicture(const char* path, const XTNDPicture* p, uint32_t* options,
                      XTNDProgressProc progress) {
  // A word outside 1..100 becomes 85, and the value used is handed back through options only once
  // the file is complete.
  const int quality = (*options >= 1 && *options <= 100) ? int(*options) : kDefaultQuality;
  File file(path, "wb");
  if (!file.get()) return XTND_ERR_WRITE;
  uint16_t code = EncodeJpeg(file.get(), *p, quality, progress);
  if (code == kJpegOk && !file.Close()) code = XTND_ERR_WRITE;
  if (code != kJpegOk) {
    // Windows does not delete a file that the C runtime still holds open, so close it first. After
    // a failed Close above this does nothing, as f_ is already null.
    file.Close();
    DeleteFileA(path);  // no half-written photo stays behind
    return code;
  }
  *options = uint32_t(quality);
  return kJpegOk;
}

// Keep this list in step with the cases in Entry. Open, close and the query itself are not listed
// and are answered with 0.
bool Supported(uint32_t command) {
  switch (command) {
    case XTND_CMD_READ: case XTND_CMD_WRITE: case XTND_CMD_INFORMATION:
    case XTND_CMD_EXTENSION: case XTND_CMD_FILE_TYPE: case XTND_CMD_WRITE_OPTIONS_DIALOG:
    case XTND_CMD_WRITE_WITH_OPTION: case XTND_CMD_EXIF:
      return true;
    default:
      return false;
  }
}

// Turns a status code into the contract's result: 1 for success, with request->error left alone,
// or 0 with the code stored there.
int32_t Finish(XTNDRequest* request, uint16_t code) {
  if (code == kJpegOk) return 1;
  request->error = code;
  return 0;
}

// The arguments after request carry no type information, so each case must fetch them in the order
// and with the types the host passed. Unused ones are fetched too, or the later ones would be read
// from the wrong place.
int32_t XTND_CALL Entry(XTNDRequest* request, ...) {
  va_list ap;
  va_start(ap, request);
  int32_t result = 1;
  switch (request->command) {
    case XTND_CMD_OPEN:
      request->instance = 1;
      break;
    case XTND_CMD_CLOSE:
      break;
    case XTND_CMD_SUPPORTS:
      result = Supported(va_arg(ap, uint32_t)) ? 1 : 0;
      break;
    case XTND_CMD_READ: {
      const char* path = va_arg(ap, const char*);
      char* title = va_arg(ap, char*);
      XTNDPicture* p = va_arg(ap, XTNDPicture*);
      uint32_t* options = va_arg(ap, uint32_t*);
      // Nothing about reading a JPEG file can be chosen: there is no read-options dialog.
      va_arg(ap, int32_t);
      va_arg(ap, HWND);
      XTNDProgressProc progress = va_arg(ap, XTNDProgressProc);
      // The options word returns the file's setting: the quality it was written with.
      uint32_t quality = 0;
      const uint16_t code = ReadPicture(path, title, 64, p, 1, progress, &quality);
      if (code == kJpegOk && options) *options = quality;
      result = Finish(request, code);
      break;
    }
    case XTND_CMD_WRITE: {
      const char* path = va_arg(ap, const char*);
      va_arg(ap, char*);  // no title is stored
      XTNDPicture* p = va_arg(ap, XTNDPicture*);
      uint32_t* options = va_arg(ap, uint32_t*);
      const int32_t option = va_arg(ap, int32_t);
      HWND owner = va_arg(ap, HWND);
      XTNDProgressProc progress = va_arg(ap, XTNDProgressProc);
      uint32_t quality = options ? *options : 0;
      // The dialog comes before the file is opened, because opening for writing empties an
      // existing file; a cancelled dialog thus leaves it as it was.
      uint16_t code = option == 1 ? WriteOptionsDialog(owner, &quality) : kJpegOk;
      if (code == kJpegOk) code = WritePicture(path, p, &quality, progress);
      if (code == kJpegOk && options) *options = quality;
      result = Finish(request, code);
      break;
    }
    case XTND_CMD_WRITE_WITH_OPTION: {
      const char* path = va_arg(ap, const char*);
      va_arg(ap, char*);
      XTNDPicture* p = va_arg(ap, XTNDPicture*);
      // The quality comes by value here, so a default chosen by WritePicture is not reported back.
      uint32_t quality = va_arg(ap, uint32_t);
      XTNDProgressProc progress = va_arg(ap, XTNDProgressProc);
      result = Finish(request, WritePicture(path, p, &quality, progress));
      break;
    }
    case XTND_CMD_INFORMATION: {
      const char* path = va_arg(ap, const char*);
      char* title = va_arg(ap, char*);
      XTNDPicture* info = va_arg(ap, XTNDPicture*);
      XTNDPicture* preview = va_arg(ap, XTNDPicture*);
      result = Finish(request, Information(path, title, info, preview));
      break;
    }
    case XTND_CMD_EXTENSION: {
      // Indexes run from 0 to 2. Any other index gives result 0 without setting request->error, so
      // a host can count upwards until it gets 0. The longest entry, ".JPEG", needs 6 bytes.
      const int32_t i = va_arg(ap, int32_t);
      char* buffer = va_arg(ap, char*);
      if (i >= 0 && i < int32_t(sizeof kExtensions / sizeof kExtensions[0]) && buffer)
        std::strcpy(buffer, kExtensions[i]);
      else
        result = 0;
      break;
    }
    case XTND_CMD_FILE_TYPE: {
      const char* path = va_arg(ap, const char*);
      uint32_t* flags = va_arg(ap, uint32_t*);
      result = Finish(request, FileType(path, flags));
      break;
    }
    case XTND_CMD_WRITE_OPTIONS_DIALOG: {
      HWND owner = va_arg(ap, HWND);
      uint32_t* options = va_arg(ap, uint32_t*);
      result = Finish(request, WriteOptionsDialog(owner, options));
      break;
    }
    case XTND_CMD_EXIF: {
      const char* path = va_arg(ap, const char*);
      ExifInfoRecord* info = va_arg(ap, ExifInfoRecord*);
      result = Finish(request, Exif(path, info));
      break;
    }
    default:
      result = Finish(request, XTND_ERR_UNSUPPORTED);
      break;
  }
  va_end(ap);
  return result;
}

}  // namespace

// Must agree with GetXTNDInfo, which fills a record for index 0 only.
extern "C" int32_t XTND_CALL CountXTND(void) { return 1; }

extern "C" void XTND_CALL GetXTNDInfo(int32_t index, XTNDInfo* info) {
  // Cleared first, so an index other than 0 yields an all-zero record with no entry point.
  std::memset(info, 0, sizeof *info);
  if (index != 0) return;
  std::strcpy(info->description, "JPEGﾌｧｲﾙ");
  // Four bytes: the three letters and the terminator.
  std::memcpy(info->formatName, "JPG", 4);
  info->entry = Entry;
  info->versionMajor = 1;
  info->versionMinor = 0;
  info->flags = kCapabilities;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gModule = instance;
  return TRUE;
}
