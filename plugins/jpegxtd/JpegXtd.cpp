// The JPEG format plug-in: one format "JPG" offered through the plug-in contract. This
// file holds its commands (files, options, Exif) and its format record; the exports and
// the request entry are the plug-ins' shared library side, the codec is JpegCodec.cpp and
// the Exif reading ExifParser.cpp.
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
#include "JpegBands.h"
#include "JpegCodec.h"
#include "common/XtdPlugin.h"
#include "plugins/contract/XtndInterface.h"
#include "resource.h"
#include "platform/Sjis.h"

namespace {

constexpr uint32_t kCapabilities =
    XTND_FLAG_GREY | XTND_FLAG_FULL_COLOR | XTND_FLAG_EXIF | XTND_KIND_BITMAP;
constexpr int kDefaultQuality = 85;
constexpr int kLowestQuality = 1, kHighestQuality = 100;
bool InQualityRange(uint32_t q) { return q >= uint32_t(kLowestQuality) && q <= uint32_t(kHighestQuality); }
const char* const kExtensions[] = {".JPG", ".JPEG", ".JPE"};

// An open file that closes itself.
class File {
 public:
  File(const char* path, const char* mode) : f_(path ? std::fopen(path, mode) : nullptr) {}
  ~File() {
    if (f_) std::fclose(f_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  FILE* get() const { return f_; }
  // Closes now; false when the data could not be written out.
  bool Close() {
    const bool ok = f_ && std::fclose(f_) == 0;
    f_ = nullptr;
    return ok;
  }

 private:
  FILE* f_;
};

uint16_t OpenFailure() { return errno == ENOENT ? XTND_ERR_NO_FILE : XTND_ERR_READ; }

// Copies a title of at most size - 1 bytes without splitting a double-byte character.
void CopyTitle(char* title, size_t size, const std::string& text) {
  if (!title || size == 0) return;
  size_t n = 0;
  while (n < text.size() && text[n]) {
    const size_t step = sjis::IsLeadByte(BYTE(text[n])) ? 2 : 1;
    if (n + step > size - 1 || n + step > text.size()) break;
    n += step;
  }
  std::memcpy(title, text.data(), n);
  title[n] = 0;
}

// Dots per inch from the JFIF segment, else from the Exif resolution, else 0.
void Resolution(const JpegHeader& h, uint32_t& x, uint32_t& y) {
  x = y = 0;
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
  if (!boxWidth || !boxHeight || !width || !height) return 1;
  const double fit = std::min(double(boxWidth) / width, double(boxHeight) / height);
  if (fit >= 1.0) return 1;
  const double fittedW = std::max(1.0, std::floor(width * fit));
  const double fittedH = std::max(1.0, std::floor(height * fit));
  for (int d : {8, 4, 2}) {
    const uint32_t w = (width + d - 1) / d, h = (height + d - 1) / d;
    if (w >= fittedW && h >= fittedH) return d;
  }
  return 1;
}

uint16_t ReadPicture(const char* path, char* title, size_t titleSize, XTNDPicture* p,
                     int scale, XTNDProgressProc progress, uint32_t* quality) {
  File file(path, "rb");
  if (!file.get()) return OpenFailure();
  JpegHeader header;
  const DecodeInFlight decoding;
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
  CopyTitle(title, 256, header.comment);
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
    std::rewind(file.get());
    JpegHeader again;
    const DecodeInFlight decoding;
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
  info->textLength = uint32_t(exif.text.size() + 1);
  if (!info->allocate(info) || !info->text) return XTND_ERR_NO_MEMORY;
  std::memcpy(info->text, exif.text.c_str(), exif.text.size() + 1);
  return kJpegOk;
}

// A quality out of range is refused with the range it must lie in; the field keeps the
// focus with its text selected, for the user to type over.
void TellQualityRange(HWND dialog) {
  char format[128] = {}, text[160] = {}, caption[128] = {};
  LoadStringA(xtd::PluginModule(), IDS_JPEG_QUALITY_RANGE, format, sizeof format);
  std::snprintf(text, sizeof text, format, kLowestQuality, kHighestQuality);
  GetWindowTextA(dialog, caption, sizeof caption);
  MessageBoxA(dialog, text, caption, MB_OK | MB_ICONEXCLAMATION);
  HWND field = GetDlgItem(dialog, IDC_JPEG_QUALITY);
  SetFocus(field);
  SendMessageA(field, EM_SETSEL, 0, -1);
}

INT_PTR CALLBACK WriteOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      const uint32_t q = *reinterpret_cast<uint32_t*>(lParam);
      SetDlgItemInt(dialog, IDC_JPEG_QUALITY, InQualityRange(q) ? q : kDefaultQuality, FALSE);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        BOOL ok = FALSE;
        const UINT q = GetDlgItemInt(dialog, IDC_JPEG_QUALITY, &ok, FALSE);
        if (!ok || !InQualityRange(q)) {
          TellQualityRange(dialog);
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
  uint32_t chosen = *options;
  const INT_PTR result =
      DialogBoxParamA(xtd::PluginModule(), MAKEINTRESOURCEA(IDD_JPEG_WRITE_OPTIONS), owner,
                      WriteOptionsProc, reinterpret_cast<LPARAM>(&chosen));
  if (result != IDOK) return XTND_ERR_CANCELLED;
  *options = chosen;
  return kJpegOk;
}

uint16_t WritePicture(const char* path, const XTNDPicture* p, uint32_t* options,
                      XTNDProgressProc progress) {
  const int quality = InQualityRange(*options) ? int(*options) : kDefaultQuality;
  File file(path, "wb");
  if (!file.get()) return XTND_ERR_WRITE;
  uint16_t code = EncodeJpeg(file.get(), *p, quality, progress);
  if (code == kJpegOk && !file.Close()) code = XTND_ERR_WRITE;
  if (code != kJpegOk) {
    file.Close();
    DeleteFileA(path);  // no half-written photo stays behind
    return code;
  }
  *options = uint32_t(quality);
  return kJpegOk;
}

int32_t Finish(XTNDRequest* request, uint16_t code) {
  if (code == kJpegOk) return 1;
  request->error = code;
  return 0;
}

int32_t Read(XTNDRequest* request, const xtd::PictureArgs& a) {
  // Nothing about reading a JPEG file can be chosen: there is no read-options dialog.
  // The options word returns the file's setting: the quality it was written with.
  if (!a.picture) return 1;
  uint32_t quality = 0;
  const uint16_t code = ReadPicture(a.path, a.name, 64, a.picture, 1, a.progress, &quality);
  if (code == kJpegOk && a.options) *a.options = quality;
  return Finish(request, code);
}

int32_t Write(XTNDRequest* request, const xtd::PictureArgs& a) {
  // No title is stored.
  if (!a.picture) return Finish(request, XTND_ERR_WRITE);
  if (a.command == XTND_CMD_WRITE_WITH_OPTION) {
    uint32_t quality = a.optionValue;
    return Finish(request, WritePicture(a.path, a.picture, &quality, a.progress));
  }
  uint32_t quality = a.options ? *a.options : 0;
  uint16_t code = a.dialog == 1 ? WriteOptionsDialog(a.owner, &quality) : kJpegOk;
  if (code == kJpegOk) code = WritePicture(a.path, a.picture, &quality, a.progress);
  if (code == kJpegOk && a.options) *a.options = quality;
  return Finish(request, code);
}

int32_t InformationCommand(XTNDRequest* request, const char* path, char* title, XTNDPicture* info,
                           XTNDPicture* preview) {
  return Finish(request, Information(path, title, info, preview));
}

bool FileTypeCommand(const char* path, uint32_t& flags, xtd::XtdError& error) {
  const uint16_t code = FileType(path, &flags);
  if (code == kJpegOk) return true;
  error = (xtd::XtdError)code;
  return false;
}

int32_t OptionsDialog(XTNDRequest* request, HWND owner, uint32_t* options) {
  uint32_t quality = options ? *options : 0;
  const uint16_t code = WriteOptionsDialog(owner, &quality);
  if (code == kJpegOk && options) *options = quality;
  return Finish(request, code);
}

bool Extension(int32_t i, char* buffer) {
  if (i < 0 || i >= int32_t(sizeof kExtensions / sizeof kExtensions[0]) || !buffer) return false;
  std::strcpy(buffer, kExtensions[i]);
  return true;
}

int32_t ExifCommand(XTNDRequest* request, const char* path, ExifInfoRecord* info) {
  return info ? Finish(request, Exif(path, info)) : 1;
}

}  // namespace

namespace xtd {

// Every command opens its own file and decodes into its own state: none keeps anything
// between calls, so the reading ones may run on several threads at once.
const FormatCommands kPluginCommands = {&Read,          &Write,     &InformationCommand,
                                        &FileTypeCommand, &OptionsDialog, &Extension,
                                        &ExifCommand,     nullptr,  false,
                                        true};

bool DescribeFormat(int32_t index, XTNDInfo& info) {
  if (index != 0) return false;
  std::strcpy(info.description, "JPEGﾌｧｲﾙ");
  std::memcpy(info.formatName, "JPG", 4);
  info.versionMajor = 1;
  info.versionMinor = 0;
  info.flags = kCapabilities;
  return true;
}

}  // namespace xtd
