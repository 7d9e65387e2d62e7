/*
 * Turns a decoded movie frame into a picture the host can take. TargetFormat picks a bitmap layout
 * for the frame, FrameCanvas makes a top-first bitmap of that layout to draw into, and
 * DeliverFrame copies its rows into memory the host allocates. ImageOf decides how a frame is
 * described in the record, and DescribeFrame and DeliverFrame both rely on it, so the information
 * given beforehand and the delivered picture agree. Drawing happens between Create and
 * DeliverFrame, outside these functions.
 */
#include "MovieFrame.h"

#include <cstring>

#include "XtdGlue.h"
#include "platform/Sjis.h"

namespace xtd {

// At 1 to 8 bits, a count of 0 or one too large means the full table: 4 bits with 0 or 20 gives
// 16. At other depths the table is optional, so 0 stays 0 and larger counts stop at 256.
uint32_t ColourEntries(const BITMAPINFOHEADER& h) {
  const uint32_t bits = h.biBitCount;
  uint32_t count = h.biClrUsed;
  if (bits >= 1 && bits <= 8) {
    const uint32_t all = 1u << bits;
    if (count == 0 || count > all) count = all;
  } else if (count > 256) {
    count = 256;
  }
  return count;
}

std::string ProgramBeside(HMODULE module, const char* name) {
  char own[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(module, own, MAX_PATH);
  // A length that reaches MAX_PATH means the path was cut short, which is treated like a failure:
  // the result is empty.
  if (length == 0 || length >= MAX_PATH) return std::string();
  return sjis::FolderOf(own) + name;
}

uint32_t TableBytes(const BITMAPINFOHEADER& h) {
  // With BI_BITFIELDS three 4-byte channel masks stand where the colours would be.
  if (h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)) return 12;
  return ColourEntries(h) * 4;
}

// Rows are padded to 4 bytes: 13 pixels of 24 bits are 312 bits, (312 + 31) / 32 = 10 units, 40
// bytes. The product is 64-bit so that a large width does not overflow, and a negative width
// counts as 0.
uint32_t FrameStride(int32_t width, uint32_t bits) {
  return (uint32_t)((((uint64_t)(width < 0 ? 0 : width) * bits + 31) / 32) * 4);
}

bool IsBlackAndWhite(const FrameFormat& f) {
  auto is = [](const RGBQUAD& c, BYTE v) { return c.rgbRed == v && c.rgbGreen == v && c.rgbBlue == v; };
  return (is(f.colours[0], 0) && is(f.colours[1], 255)) || (is(f.colours[0], 255) && is(f.colours[1], 0));
}

namespace {

// Rounds to the nearest whole dpi: 5906 × 254 + 5000 = 1505124, divided by 10000 gives 150. The
// product needs 64 bits.
int32_t Dpi(LONG pelsPerMetre) { return (int32_t)(((int64_t)pelsPerMetre * 254 + 5000) / 10000); }

void FillPalette(const FrameFormat& f, uint32_t count, XTNDPicture* record) {
  if (!record->palette) return;
  uint8_t* out = reinterpret_cast<uint8_t*>(record->palette);
  for (uint32_t i = 0; i < count; ++i) {
    // RGBQUAD stores blue first and the record's palette red first, so the fields are copied by
    // name.
    out[i * 4 + 0] = f.colours[i].rgbRed;
    out[i * 4 + 1] = f.colours[i].rgbGreen;
    out[i * 4 + 2] = f.colours[i].rgbBlue;
    out[i * 4 + 3] = 0;
  }
}

// The record's description of a frame drawn at width × height.
XtdImage ImageOf(const FrameFormat& f, int32_t width, int32_t height) {
  BITMAPINFOHEADER h = f.header;
  h.biWidth = width;
  XtdImage image;
  image.width = width;
  image.height = height < 0 ? -height : height;
  image.xDpi = Dpi(h.biXPelsPerMeter);
  image.yDpi = Dpi(h.biYPelsPerMeter);
  switch (h.biBitCount) {
    case 1:
      // Only black and white may be called monochrome. Two other colours are described as 8-bit
      // indexed, the same choice TargetFormat makes for the bitmap. Row sizes here are unpadded:
      // 13 pixels at 1 bit take 2 bytes.
      if (IsBlackAndWhite(f)) {
        image.colourType = kMono, image.bits = 1, image.colours = 1, image.rowBytes = (h.biWidth + 7) / 8;
      } else {
        image.colourType = kIndexed, image.bits = 8, image.colours = 2, image.rowBytes = h.biWidth;
      }
      break;
    case 4:
      image.colourType = kIndexed, image.bits = 4, image.colours = 16, image.rowBytes = (h.biWidth + 1) / 2;
      break;
    case 8:
      image.colourType = kIndexed, image.bits = 8, image.colours = 256, image.rowBytes = h.biWidth;
      break;
    default:
      image.colourType = kFullColour, image.bits = 24, image.colours = 1 << 24, image.rowBytes = 3 * h.biWidth;
      break;
  }
  return image;
}

}  // namespace

void DescribeFrame(const FrameFormat& f, XTNDPicture* record) {
  if (!record) return;
  const XtdImage image = ImageOf(f, f.header.biWidth, f.header.biHeight);
  InfoToRecord(image, record);
  if (image.colourType == kIndexed) FillPalette(f, ColourEntries(f.header), record);
}

uint32_t MovieFileTypeFlags(const FrameFormat& frame) {
  // The zeroed record has no palette pointer, so DescribeFrame fills in the numbers and skips the
  // colours.
  XTNDPicture record = {};
  DescribeFrame(frame, &record);
  uint32_t flags = XTND_KIND_VIDEO;
  switch (record.colorType) {
    case kMono: return flags | XTND_FLAG_2_COLORS;
    case kIndexed: return flags | (record.bitsPerPixel == 4 ? XTND_FLAG_16_COLORS : XTND_FLAG_256_COLORS);
  }
  return flags | XTND_FLAG_FULL_COLOR;
}

void FitPreview(int32_t& width, int32_t& height) {
  if (width <= kPreviewBox && height <= kPreviewBox) return;
  auto fits = [&](int64_t p) { return width * p / 100 <= kPreviewBox && height * p / 100 <= kPreviewBox; };
  int64_t low = 0, high = 100;  // fits(low) always holds
  while (low < high) {
    // Looks for the largest whole percentage that fits. Rounding up matters: with low 40 and high
    // 41, rounding down would test 40 again and never end.
    const int64_t mid = (low + high + 1) / 2;
    if (fits(mid)) low = mid; else high = mid - 1;
  }
  const int64_t w = width * low / 100, h = height * low / 100;
  // A very long, thin frame could shrink to 0 on its short side, which Create would refuse.
  width = w < 1 ? 1 : (int32_t)w;
  height = h < 1 ? 1 : (int32_t)h;
}

FrameFormat TargetFormat(const FrameFormat& frame, bool preview) {
  FrameFormat t = frame;
  BITMAPINFOHEADER& h = t.header;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biPlanes = 1;
  // The target's height is always positive here; Create turns it negative itself for top-first
  // rows.
  if (h.biHeight < 0) h.biHeight = -h.biHeight;
  if (preview) {
    h.biBitCount = 24;
    h.biClrUsed = 0;
  } else if (h.biBitCount == 1) {
    if (IsBlackAndWhite(frame)) {
      // One order for the host: index 0 black, 1 white; drawing maps the frame's bits onto it.
      t.colours[0] = RGBQUAD{0, 0, 0, 0};
      t.colours[1] = RGBQUAD{255, 255, 255, 0};
      h.biClrUsed = 2;
    } else {
      // Two colours as an 8-bit indexed picture: the host takes one index per byte.
      h.biBitCount = 8;
      h.biClrUsed = 2;
    }
  } else if (h.biBitCount != 4 && h.biBitCount != 8) {
    h.biBitCount = 24;
    h.biClrUsed = 0;
  } else {
    h.biClrUsed = ColourEntries(frame.header);
  }
  h.biClrImportant = 0;
  h.biCompression = BI_RGB;
  if (preview) {
    int32_t width = h.biWidth, height = h.biHeight;
    FitPreview(width, height);
    h.biWidth = width;
    h.biHeight = height;
  }
  // Computed after the preview fit, because it depends on the final width, height and depth.
  h.biSizeImage = FrameStride(h.biWidth, h.biBitCount) * (uint32_t)h.biHeight;
  const uint32_t used = h.biBitCount <= 8 ? h.biClrUsed : 0;
  // Clears the entries past the used ones, so no colours of the source frame linger in the target.
  for (uint32_t i = used; i < 256; ++i) t.colours[i] = RGBQUAD{0, 0, 0, 0};
  return t;
}

FrameCanvas::~FrameCanvas() {
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back before the members are destroyed.
  if (dc_ && previous_) SelectObject(dc_.Get(), previous_);
}

bool FrameCanvas::Create(const FrameFormat& target) {
  const BITMAPINFOHEADER& h = target.header;
  if (h.biWidth <= 0 || h.biHeight <= 0) return false;
  FrameFormat top = target;
  top.header.biHeight = -h.biHeight;  // rows top first, as the record holds them
  ScopedGetDC screen(nullptr);
  dc_.Reset(CreateCompatibleDC(screen.Get()));
  if (!dc_) return false;
  void* bits = nullptr;
  section_.Reset(CreateDIBSection(dc_.Get(), reinterpret_cast<const BITMAPINFO*>(&top), DIB_RGB_COLORS, &bits,
                                  nullptr, 0));
  if (!section_ || !bits) return false;
  previous_ = SelectObject(dc_.Get(), section_.Get());
  bits_ = static_cast<uint8_t*>(bits);
  stride_ = FrameStride(h.biWidth, h.biBitCount);
  height_ = h.biHeight;
  return true;
}

// Turns an uncompressed top-first frame bottom first and makes the header's height positive to
// match. In other cases pixels_ points at the caller's memory, which must then outlive this
// object. With 3 rows, source row 0 lands in row 2.
UprightRows::UprightRows(BITMAPINFOHEADER& h, const uint8_t* pixels) : pixels_(pixels) {
  if (h.biHeight >= 0 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)) return;
  const size_t stride = FrameStride(h.biWidth, h.biBitCount);
  const size_t height = (size_t)(-(int64_t)h.biHeight);
  copy_.resize(stride * height);
  for (size_t y = 0; y < height; ++y) std::memcpy(&copy_[(height - 1 - y) * stride], pixels + y * stride, stride);
  h.biHeight = (LONG)height;
  pixels_ = copy_.data();
}

void DrawPreviewIcon(HDC dc, HINSTANCE module) {
  ScopedIcon icon(static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(kPreviewIconId), IMAGE_ICON, 32, 32, 0)));
  if (!icon) return;
  DrawIconEx(dc, 0, 0, icon.Get(), 32, 32, 0, nullptr, DI_NORMAL);
}

bool DeliverFrame(const FrameFormat& frame, const FrameFormat& target, const FrameCanvas& canvas,
                  XTNDPicture* record) {
  if (!record) return true;
  // GDI may hold drawing calls back in a batch; they must be finished before the bitmap's memory
  // is read directly.
  GdiFlush();
  // A 24-bit target, such as a preview, is described by itself. Otherwise the original frame
  // decides, since it still tells black and white from two other colours.
  XtdImage image = ImageOf(target.header.biBitCount == 24 ? target : frame, target.header.biWidth, target.header.biHeight);
  // The target's colours: the frame's, with black and white in the host's order.
  if (image.colourType != kFullColour) FillPalette(target, ColourEntries(target.header), record);
  HostPictureSink sink(record);
  if (!sink.Allocate(image)) return false;
  // Allocate has just stored the image's key here, so this must come after it.
  record->background = kNoKey;
  // The canvas pads rows to 4 bytes and the host may not: at 13 pixels of 24 bits, 39 of the
  // canvas's 40 bytes are copied if the host's rows hold 39.
  const size_t row = image.rowBytes < (int32_t)canvas.Stride() ? (size_t)image.rowBytes : canvas.Stride();
  for (int32_t y = 0; y < image.height && y < canvas.Height(); ++y)
    std::memcpy(image.Row(y), canvas.Bits() + (size_t)y * canvas.Stride(), row);
  return true;
}

// Both texts are copied without a length check, so they must fit the record's fields with their
// terminators.
void DescribeMovieFormat(XTNDInfo& record, const char* description, const char* formatName, uint32_t colourFlags) {
  std::strcpy(record.description, description);
  std::strcpy(record.formatName, formatName);
  record.versionMajor = 1;
  record.versionMinor = 1;
  record.flags = XTND_KIND_VIDEO | XTND_KIND_BITMAP | colourFlags;
}

}  // namespace xtd
