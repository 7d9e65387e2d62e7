// libpng behind plain return codes: its errors jump back to the call that set the jump
// (the code is left in the error state first), its warnings are dropped, and between the
// jump and the library calls only plain data and the rows of the sink are touched.
#include "PngCodec.h"

#include <windows.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>
#include <zlib.h>

namespace png {

namespace {

using xtd::XtdError;
using xtd::XtdImage;

// The error word a failure inside libpng leaves; the read and write callbacks set their
// own code before they fail.
struct ErrorState {
  XtdError code;
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  ErrorState* state = static_cast<ErrorState*>(png_get_error_ptr(png));
  if (state->code == xtd::kErrRead && message && std::strstr(message, "emory")) state->code = xtd::kErrMemory;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// A deflate stream grows at most 1032 times (a run of 258 bytes in two bits and a bit
// more): a file smaller than that share of the rows it names cannot hold them.
constexpr uint64_t kMostInflation = 1032;
constexpr size_t kFileBuffer = 256 * 1024;

// Ancillary chunks the plug-in has no use for: skipped unread (their compressed texts and
// profiles are never inflated).
const png_byte kIgnoredChunks[] = "iCCP\0iTXt\0sPLT\0tEXt\0tIME\0zTXt\0eXIf\0hIST\0sBIT\0bKGD\0cHRM\0sRGB\0gAMA";

struct Source {
  FILE* file;
  ErrorState* state;
};

void ReadData(png_structp png, png_bytep data, png_size_t length) {
  Source* source = static_cast<Source*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, source->file) != length) {
    source->state->code = xtd::kErrRead;  // the file ends early
    png_error(png, "truncated");
  }
}

void WriteData(png_structp png, png_bytep data, png_size_t length) {
  Source* sink = static_cast<Source*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, sink->file) != length) {
    sink->state->code = xtd::kErrDiskFull;
    png_error(png, "write");
  }
}

void FlushData(png_structp) {}

// An open file with libpng's read structures; closes and frees everything when it goes.
class Reader {
 public:
  ~Reader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (source.file) std::fclose(source.file);
  }

  // Opens the file and checks the signature; false with the error code.
  bool Open(const char* path, XtdError& error) {
    source.file = path ? std::fopen(path, "rb") : nullptr;
    if (!source.file) {
      error = ::GetFileAttributesA(path ? path : "") == INVALID_FILE_ATTRIBUTES ? xtd::kErrNoFile : xtd::kErrRead;
      return false;
    }
    std::setvbuf(source.file, nullptr, _IOFBF, kFileBuffer);
    png_byte signature[8];
    if (std::fread(signature, 1, 8, source.file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
      error = xtd::kErrNotFormat;
      return false;
    }
    if (_fseeki64(source.file, 0, SEEK_END) != 0) return error = xtd::kErrRead, false;
    fileSize = uint64_t(_ftelli64(source.file));
    if (_fseeki64(source.file, 8, SEEK_SET) != 0) return error = xtd::kErrRead, false;
    state.code = xtd::kErrRead;
    source.state = &state;
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    info = png ? png_create_info_struct(png) : nullptr;
    if (!info) return error = xtd::kErrMemory, false;
    png_set_read_fn(png, &source, ReadData);
    png_set_sig_bytes(png, 8);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks,
                                int(sizeof kIgnoredChunks / 5));
    // An index past the palette takes the host palette's entry (black), as other readers do.
    png_set_check_for_invalid_index(png, 0);
    return true;
  }

  png_structp png = nullptr;
  png_infop info = nullptr;
  ErrorState state = {xtd::kErrRead};
  Source source = {nullptr, nullptr};
  uint64_t fileSize = 0;
};

int32_t DpiFromPerMetre(png_uint_32 perMetre) { return int32_t((uint64_t(perMetre) * 254 + 5000) / 10000); }

// The picture the file becomes, from the header chunks read so far: `colours` are the
// file's own (2 for a 1-bit grey file), the picture's are set by the read.
void Describe(png_structp png, png_infop info, XtdImage& image) {
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  image.width = int32_t(width);
  image.height = int32_t(height);
  png_uint_32 xRes = 0, yRes = 0;
  int unit = 0;
  image.xDpi = image.yDpi = 0;
  if (png_get_pHYs(png, info, &xRes, &yRes, &unit) && unit == PNG_RESOLUTION_METER) {
    image.xDpi = DpiFromPerMetre(xRes);
    image.yDpi = DpiFromPerMetre(yRes);
  }
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    image.colourType = depth == 1 ? xtd::kMono : xtd::kIndexed;
    image.bits = depth == 1 ? 1 : 8;
    image.colours = entries;
  } else if ((type & PNG_COLOR_MASK_COLOR) == 0) {
    image.colourType = xtd::kGrey;
    image.bits = 8;
    image.colours = 1 << (depth < 8 ? depth : 8);
  } else {
    image.colourType = xtd::kFullColour;
    image.bits = 24;
    image.colours = 0x1000000;
  }
  image.rowBytes = int32_t((int64_t(width) * image.bits + 7) / 8);
  image.maskKind = image.maskBits = image.maskRowBytes = 0;
  image.key = xtd::kNoKey;
}

// The palette into the host's table, each entry composited over white by its tRNS alpha;
// the one clear entry of a palette with no other transparency becomes the key.
void TakePalette(png_structp png, png_infop info, XtdImage& image) {
  png_colorp palette = nullptr;
  int entries = 0;
  png_get_PLTE(png, info, &palette, &entries);
  png_bytep alpha = nullptr;
  int alphas = 0;
  if (!png_get_tRNS(png, info, &alpha, &alphas, nullptr)) alphas = 0;
  int clear = 0, partial = 0, clearIndex = -1;
  for (int i = 0; i < 256; ++i) {
    uint8_t* out = image.palette + i * 4;
    if (i >= entries) {
      std::memset(out, 0, 4);
      continue;
    }
    const unsigned a = i < alphas ? alpha[i] : 255;
    const png_color c = palette[i];
    out[0] = uint8_t((c.red * a + 255 * (255 - a) + 127) / 255);
    out[1] = uint8_t((c.green * a + 255 * (255 - a) + 127) / 255);
    out[2] = uint8_t((c.blue * a + 255 * (255 - a) + 127) / 255);
    out[3] = 0;
    if (a == 0) {
      ++clear;
      clearIndex = i;
    } else if (a != 255) {
      ++partial;
    }
  }
  if (clear == 1 && partial == 0) image.key = uint32_t(clearIndex);
}

// libpng's transformations to the picture's kind: 8-bit samples, grey widened to bytes,
// transparency composited over white, colour as blue, green, red; palette rows of 2 and 4
// bits widened to a byte a pixel (1-bit rows stay packed, leftmost pixel highest).
void SetTransforms(png_structp png, png_infop info) {
  const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    if (depth == 2 || depth == 4) png_set_packing(png);
    return;
  }
  if (depth == 16) png_set_scale_16(png);
  const bool keyed = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (depth < 8 || keyed) png_set_expand(png);
  if (keyed || (type & PNG_COLOR_MASK_ALPHA)) {
    png_color_16 white = {0, 255, 255, 255, 255};
    png_set_background_fixed(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, PNG_FP_1);
  }
  if (type & PNG_COLOR_MASK_COLOR) png_set_bgr(png);
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size) { return uint32_t(crc32(0, data, uInt(size))); }

bool ReadPngInfo(const char* path, XtdImage& image, XtdError& error) {
  Reader r;
  if (!r.Open(path, error)) return false;
  if (setjmp(png_jmpbuf(r.png))) {
    error = r.state.code;
    return false;
  }
  png_read_info(r.png, r.info);
  Describe(r.png, r.info, image);
  return true;
}

bool ReadPng(const char* path, XtdImage& image, xtd::XtdImageSink& sink, xtd::XtdProgress progress,
             XtdError& error) {
  Reader r;
  if (!r.Open(path, error)) return false;
  volatile bool allocated = false;
  if (setjmp(png_jmpbuf(r.png))) {
    if (allocated) sink.Release(image);
    error = r.state.code;
    return false;
  }
  png_read_info(r.png, r.info);
  Describe(r.png, r.info, image);
  if (image.colourType == xtd::kGrey) image.colours = 256;
  // Refused before the host allocates anything: a picture no host could hold, and rows a
  // file this small cannot hold however well they were packed.
  if (uint64_t(xtd::PaddedRowBytes(image.width, image.bits)) * uint64_t(image.height) > xtd::kMaxPlaneBytes) {
    error = xtd::kErrMemory;
    return false;
  }
  const uint64_t packedRow = png_get_rowbytes(r.png, r.info);
  if ((packedRow + 1) * uint64_t(image.height) / kMostInflation > r.fileSize) {
    error = xtd::kErrRead;
    return false;
  }
  if (image.palette && png_get_color_type(r.png, r.info) == PNG_COLOR_TYPE_PALETTE)
    TakePalette(r.png, r.info, image);
  SetTransforms(r.png, r.info);
  const int passes = png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  const int32_t unpadded = image.rowBytes;
  if (png_get_rowbytes(r.png, r.info) != size_t(unpadded)) {
    error = xtd::kErrVariant;  // a kind the transformations do not bring to the picture's
    return false;
  }
  if (!sink.Allocate(image)) {
    error = xtd::kErrMemory;
    return false;
  }
  allocated = true;
  // The rows go straight into the host's planes; each pass of an interlaced file adds its
  // pixels to the rows the passes before left there.
  const int64_t total = int64_t(passes) * image.height;
  for (int pass = 0; pass < passes; ++pass) {
    for (int32_t y = 0; y < image.height; ++y) {
      png_read_row(r.png, image.Row(y), nullptr);
      if ((y & 63) == 63) xtd::Report(progress, int32_t((int64_t(pass) * image.height + y + 1) * 100 / total), 100);
    }
  }
  xtd::Report(progress, 100, 100);
  return true;
}

bool WritePng(const char* path, const XtdImage& image, xtd::XtdProgress progress, XtdError& error) {
  error = xtd::kErrVariant;
  if (image.width <= 0 || image.height <= 0 || !image.pixels) return false;
  int type, depth;
  if (image.bits == 24) {
    type = PNG_COLOR_TYPE_RGB;
    depth = 8;
  } else if (image.bits == 8 && image.colourType == xtd::kGrey) {
    type = PNG_COLOR_TYPE_GRAY;
    depth = 8;
  } else if (image.bits == 8 || image.bits == 1) {
    type = PNG_COLOR_TYPE_PALETTE;
    depth = image.bits;
  } else {
    return false;
  }
  const size_t stride = image.rowBytes > 0 ? size_t(image.rowBytes) : xtd::PaddedRowBytes(image.width, image.bits);
  if (stride < (size_t(image.width) * size_t(image.bits) + 7) / 8) return false;
  png_color palette[256];
  int colours = 0;
  if (type == PNG_COLOR_TYPE_PALETTE) {
    colours = image.colours > 0 && image.colours <= (1 << depth) ? image.colours : (1 << depth);
    for (int i = 0; i < colours; ++i) {
      const uint8_t* c = image.palette ? image.palette + i * 4 : nullptr;
      const uint8_t ramp = uint8_t(colours > 1 ? i * 255 / (colours - 1) : 0);
      palette[i] = {c ? c[0] : ramp, c ? c[1] : ramp, c ? c[2] : ramp};
    }
  }

  FILE* f = path ? std::fopen(path, "wb") : nullptr;
  if (!f) {
    error = xtd::kErrWrite;
    return false;
  }
  std::setvbuf(f, nullptr, _IOFBF, kFileBuffer);
  ErrorState state = {xtd::kErrWrite};
  Source sink = {f, &state};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    ::DeleteFileA(path);
    error = xtd::kErrMemory;
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    ::DeleteFileA(path);
    error = state.code;
    return false;
  }
  png_set_write_fn(png, &sink, WriteData, FlushData);
  png_set_check_for_invalid_index(png, 0);
  png_set_compression_level(png, Z_DEFAULT_COMPRESSION);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), depth, type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, colours);
  png_write_info(png, info);
  if (type == PNG_COLOR_TYPE_RGB) png_set_bgr(png);
  for (int32_t y = 0; y < image.height; ++y) {
    png_write_row(png, image.pixels + size_t(y) * stride);
    if ((y & 63) == 63 || y + 1 == image.height)
      xtd::Report(progress, int32_t((int64_t(y) + 1) * 100 / image.height), 100);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
  const bool closed = std::fclose(f) == 0;
  if (!flushed || !closed) {
    ::DeleteFileA(path);
    error = xtd::kErrDiskFull;
    return false;
  }
  return true;
}

}  // namespace png
