// The JPEG decoder of the slide-show data files on libjpeg: a data source reading the file
// from an offset, an error exit that jumps back with an error class, the program's colour
// rules (a private "G4JP" colour space announced in APP0, YCbCr in 10-bit fixed point, no
// four-component pictures) and rows written straight into the picture record: the
// library's own upsampling leaves the three planes, and the program's conversion, put in
// place of the library's, writes each row's pixels where they belong. Between setjmp and
// the library calls only plain data live.
#include "albumpicture/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "albumpicture/XTDImage.h"
#include "albumpicture/YccToBgr.h"

// The library's colour converter as its internal header has declared it since the first
// libjpeg (jpeglib.h names it only): the decoder replaces its row function after
// jpeg_start_decompress, before any row is read.
struct jpeg_color_deconverter {
  void (*start_pass)(j_decompress_ptr cinfo);
  void (*color_convert)(j_decompress_ptr cinfo, JSAMPIMAGE input_buf, JDIMENSION input_row,
                        JSAMPARRAY output_buf, int num_rows);
};

namespace {

// Large reads: each read through the C runtime costs a system call under some hosts, and a
// 12-megapixel photo is several megabytes.
constexpr size_t kInputBufferBytes = 64 * 1024;
// Rows asked of the library at once (it hands out at most one row group per call).
constexpr int kRowsPerRead = 16;

enum ErrorClass { kClassOther = 0, kClassRead = 1, kClassData = 6 };
enum ColourSpace { kSpaceNone = 0, kSpaceYCbCr, kSpaceG4jp };

struct JpegContext {
  jpeg_decompress_struct cinfo;  // first: the callbacks find the context from it
  jpeg_error_mgr errorManager;
  jpeg_source_mgr source;
  jmp_buf jump;
  FILE* file;
  JOCTET input[kInputBufferBytes];
  int mode;
  XTNDPicture* picture;
  JpegProgressProc progress;
  uint32_t rowsDone, nextProgressRow, progressStep;
  int errorClass;
  int colourSpace;
  bool g4jp;  // the rows are converted by the G4JP rule
  bool sawJfif;
  bool allocationFailed;
};

JpegContext* Context(j_common_ptr cinfo) { return reinterpret_cast<JpegContext*>(cinfo); }
JpegContext* Context(j_decompress_ptr cinfo) { return reinterpret_cast<JpegContext*>(cinfo); }

void NoProgress(int32_t, int32_t) {}

// Failures set the error class before they raise; the data errors of the library itself
// (bad markers, Huffman codes, sampling ...) carry the data class by default.
[[noreturn]] void Raise(JpegContext* ctx, int errorClass, int message) {
  ctx->errorClass = errorClass;
  ctx->cinfo.err->msg_code = message;
  ctx->cinfo.err->error_exit(reinterpret_cast<j_common_ptr>(&ctx->cinfo));
  std::abort();  // error_exit never returns
}

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  JpegContext* ctx = Context(cinfo);
  if (ctx->errorClass == kClassOther && cinfo->err->msg_code != JERR_OUT_OF_MEMORY)
    ctx->errorClass = kClassData;
  std::longjmp(ctx->jump, 1);
}

void DropMessage(j_common_ptr, int) {}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean JpegFillInput(j_decompress_ptr cinfo) {
  JpegContext* ctx = Context(cinfo);
  const size_t n = std::fread(ctx->input, 1, kInputBufferBytes, ctx->file);
  if (n == 0) Raise(ctx, kClassRead, JERR_FILE_READ);
  ctx->source.next_input_byte = ctx->input;
  ctx->source.bytes_in_buffer = n;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  JpegContext* ctx = Context(cinfo);
  if (count <= 0) return;
  size_t left = size_t(count);
  while (left > ctx->source.bytes_in_buffer) {
    left -= ctx->source.bytes_in_buffer;
    JpegFillInput(cinfo);
  }
  ctx->source.next_input_byte += left;
  ctx->source.bytes_in_buffer -= left;
}

int NextByte(JpegContext* ctx) {
  if (ctx->source.bytes_in_buffer == 0) JpegFillInput(&ctx->cinfo);
  --ctx->source.bytes_in_buffer;
  return *ctx->source.next_input_byte++;
}

// APP0: "G4JP" selects the private colour space (before the frame header only); JFIF
// selects YCbCr when nothing is chosen yet and must be revision 1.
boolean ReadApp0(j_decompress_ptr cinfo) {
  JpegContext* ctx = Context(cinfo);
  int length = NextByte(ctx) << 8;
  length += NextByte(ctx);
  length -= 2;
  if (length < 0) Raise(ctx, kClassData, JERR_BAD_LENGTH);
  unsigned char head[14] = {};
  const int kept = length < 14 ? length : 14;
  for (int i = 0; i < kept; ++i) head[i] = uint8_t(NextByte(ctx));
  SkipInput(cinfo, length - kept);
  const bool beforeFrame = cinfo->image_width == 0 && cinfo->num_components == 0;
  if (kept >= 14 && std::memcmp(head, "G4JP", 5) == 0) {
    if (beforeFrame) ctx->colourSpace = kSpaceG4jp;
  } else if (kept >= 14 && std::memcmp(head, "JFIF", 5) == 0) {
    if (head[5] != 1) Raise(ctx, kClassData, JERR_CONVERSION_NOTIMPL);
    ctx->sawJfif = true;
    if (ctx->colourSpace == kSpaceNone) ctx->colourSpace = kSpaceYCbCr;
  }
  return TRUE;
}

// Every other application segment is passed over within its own length.
boolean SkipSegment(j_decompress_ptr cinfo) {
  JpegContext* ctx = Context(cinfo);
  int length = NextByte(ctx) << 8;
  length += NextByte(ctx);
  if (length < 2) Raise(ctx, kClassData, JERR_BAD_LENGTH);
  SkipInput(cinfo, length - 2);
  return TRUE;
}

JpegContext* NewJpegContext() {
  JpegContext* ctx = static_cast<JpegContext*>(std::calloc(1, sizeof(JpegContext)));
  if (!ctx) return nullptr;
  ctx->cinfo.err = jpeg_std_error(&ctx->errorManager);
  ctx->errorManager.error_exit = JpegErrorExit;
  ctx->errorManager.emit_message = DropMessage;
  ctx->source.init_source = InitSource;
  ctx->source.fill_input_buffer = JpegFillInput;
  ctx->source.skip_input_data = SkipInput;
  ctx->source.resync_to_restart = jpeg_resync_to_restart;
  ctx->source.term_source = TermSource;
  ctx->progress = NoProgress;
  return ctx;
}

void FreeJpegContext(JpegContext* ctx) { std::free(ctx); }

// The colour decision of the program: grey, its own G4JP, or YCbCr; nothing else.
void ChooseColour(JpegContext* ctx) {
  jpeg_decompress_struct& c = ctx->cinfo;
  if (c.arith_code) Raise(ctx, kClassData, JERR_ARITH_NOTIMPL);
  if (c.num_components == 1) {
    c.jpeg_color_space = JCS_GRAYSCALE;
    c.out_color_space = JCS_GRAYSCALE;
    return;
  }
  if (c.num_components == 4) Raise(ctx, kClassData, JERR_BAD_J_COLORSPACE);
  if (c.num_components != 3) Raise(ctx, kClassData, JERR_BAD_J_COLORSPACE);
  if (ctx->colourSpace == kSpaceNone) {
    const int a = c.comp_info[0].component_id, b = c.comp_info[1].component_id,
              d = c.comp_info[2].component_id;
    if (a == 1 && b == 4 && d == 5) Raise(ctx, kClassData, JERR_CONVERSION_NOTIMPL);
    ctx->colourSpace = kSpaceYCbCr;
  }
  // The components come out as they are; the conversion to RGB is the program's own.
  c.jpeg_color_space = JCS_YCbCr;
  c.out_color_space = JCS_YCbCr;
}

// A right shift that keeps the sign: the sign bit shifts in, so negative values round down.
inline int ShiftKeepSign(int64_t v, int bits) { return int(v >> bits); }

inline uint8_t G4jpChannel(double v) {
  const int shifted = ShiftKeepSign(int64_t(v), 10);
  return uint8_t(shifted < 0 ? 0 : shifted > 255 ? 255 : shifted);
}

void G4jpRowToBgr(const JSAMPLE* lRow, const JSAMPLE* aRow, const JSAMPLE* bRow, uint8_t* out,
                  uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, out += 3) {
    const int64_t l = lRow[x], a = aRow[x], b = bRow[x];
    const int64_t xv = 2 * l + 4 * a - 510, zv = 2 * l - 4 * b + 510;
    const double X = ShiftKeepSign(xv * xv * xv, 17);
    const double Y = ShiftKeepSign(8 * l * l * l, 17);
    const double Z = ShiftKeepSign(zv * zv * zv, 17);
    out[2] = G4jpChannel(2421.36064 * X - 918.057984 * Y - 479.306752 * Z);
    out[1] = G4jpChannel(-527.529984 * X + 1460.64384 * Y + 90.8882944 * Z);
    out[0] = G4jpChannel(5.3285888 * X - 14.7539968 * Y + 1033.4208 * Z);
  }
}

// The program's conversion in the library's place: the rows of the three upsampled planes
// to blue-green-red rows of the picture.
void ConvertRows(j_decompress_ptr cinfo, JSAMPIMAGE planes, JDIMENSION planeRow,
                 JSAMPARRAY output, int rows) {
  const bool g4jp = Context(cinfo)->g4jp;
  const JDIMENSION width = cinfo->output_width;
  for (int i = 0; i < rows; ++i, ++planeRow) {
    const JSAMPLE* y = planes[0][planeRow];
    const JSAMPLE* cb = planes[1][planeRow];
    const JSAMPLE* cr = planes[2][planeRow];
    if (g4jp) G4jpRowToBgr(y, cb, cr, output[i], width);
    else YccRowToBgr(y, cb, cr, output[i], width);
  }
}

void FillPictureRecord(JpegContext* ctx) {
  XTNDPicture* p = ctx->picture;
  const bool grey = ctx->cinfo.num_components == 1;
  p->width = ctx->cinfo.image_width;
  p->height = ctx->cinfo.image_height;
  p->xResolution = p->yResolution = 0;
  p->colorType = grey ? XTND_COLOR_GREY : XTND_COLOR_FULL;
  p->bitsPerPixel = grey ? 8 : 24;
  p->paletteEntries = 0;
  p->rowBytes = uint32_t(RowBytes(p->width, int32_t(p->bitsPerPixel)));
  p->maskKind = p->maskBits = p->maskRowBytes = 0;
  ctx->rowsDone = 0;
}

// false when the picture's buffer could not be had.
bool RunJpegDecode(JpegContext* ctx) {
  jpeg_decompress_struct& c = ctx->cinfo;
  jpeg_create_decompress(&c);
  c.src = &ctx->source;
  jpeg_set_marker_processor(&c, JPEG_APP0, ReadApp0);
  jpeg_set_marker_processor(&c, JPEG_APP0 + 14, SkipSegment);
  jpeg_read_header(&c, TRUE);
  ChooseColour(ctx);
  FillPictureRecord(ctx);
  if (ctx->mode == kJpegHeaderOnly) return true;

  // Components coded in separate sequential scans: the scans are taken in one by one so
  // that a picture ending before all its components were coded is refused.
  const bool separateScans = jpeg_has_multiple_scans(&c) && !c.progressive_mode;
  c.buffered_image = separateScans ? TRUE : FALSE;
  jpeg_start_decompress(&c);
  const bool grey = c.num_components == 1;
  // Pictures whose components come in separate sequential scans are converted as YCbCr
  // whatever their colour space.
  ctx->g4jp = ctx->colourSpace == kSpaceG4jp && !separateScans;
  if (!grey) c.cconvert->color_convert = ConvertRows;
  XTNDPicture* p = ctx->picture;
  const uint32_t height = p->height;
  ctx->progressStep = height / 50 ? height / 50 : 1;
  ctx->nextProgressRow = ctx->progressStep;
  if (!p->allocate || !p->allocate(p) || !p->pixels) {
    ctx->allocationFailed = true;
    return false;
  }
  ctx->progress(0, int32_t(height));
  if (separateScans) {
    // Each scan reports its rows as (first component × height + row, 3 × height), the
    // first component of a scan following the components of the scans before it.
    const int64_t total = 3 * int64_t(height);
    const int64_t rowsPerIMcuRow = int64_t(c.max_v_samp_factor) * DCTSIZE;
    int first = 0;
    int coded = c.comps_in_scan;
    for (int r = jpeg_consume_input(&c); r != JPEG_REACHED_EOI; r = jpeg_consume_input(&c)) {
      if (r == JPEG_REACHED_SOS) {
        first = coded;
        coded += c.comps_in_scan;
      } else if (r == JPEG_ROW_COMPLETED || r == JPEG_SCAN_COMPLETED) {
        int64_t row = r == JPEG_SCAN_COMPLETED ? height : c.input_iMCU_row * rowsPerIMcuRow;
        if (row > height) row = height;
        const int64_t position = int64_t(first) * height + row;
        ctx->progress(int32_t(position < total ? position : total), int32_t(total));
      }
    }
    if (coded < c.num_components) Raise(ctx, kClassData, JERR_NO_IMAGE);
    jpeg_start_output(&c, c.input_scan_number);
  }
  uint8_t* const pixels = static_cast<uint8_t*>(p->pixels);
  // Rows come a row group at a time, straight into the picture.
  JSAMPROW targets[kRowsPerRead];
  while (c.output_scanline < c.output_height && ctx->rowsDone < height) {
    const uint32_t wanted = height - ctx->rowsDone < uint32_t(kRowsPerRead)
                                ? height - ctx->rowsDone
                                : uint32_t(kRowsPerRead);
    for (uint32_t i = 0; i < wanted; ++i)
      targets[i] = pixels + size_t(ctx->rowsDone + i) * p->rowBytes;
    const JDIMENSION got = jpeg_read_scanlines(&c, targets, wanted);
    for (JDIMENSION i = 0; i < got; ++i) {
      ++ctx->rowsDone;
      if (grey) {
        ctx->progress(int32_t(ctx->rowsDone), int32_t(height));
      } else if (!separateScans && ctx->rowsDone >= ctx->nextProgressRow) {
        // Separate scans reported their rows while they were read.
        ctx->progress(int32_t(ctx->rowsDone), int32_t(height));
        ctx->nextProgressRow += ctx->progressStep;
      }
    }
  }
  if (separateScans) jpeg_finish_output(&c);
  jpeg_finish_decompress(&c);
  return true;
}

}  // namespace

int DecodeJpegFileAt(const char* path, int64_t offset, XTNDPicture* picture, int mode,
                     JpegProgressProc progress) {
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return kJpegDecodeReadError;
  // The data source reads in large blocks of its own: a second buffer would only copy.
  std::setvbuf(file, nullptr, _IONBF, 0);
  if (offset < 0 || _fseeki64(file, offset, SEEK_SET) != 0) {
    std::fclose(file);
    return kJpegDecodeReadError;
  }
  JpegContext* ctx = NewJpegContext();
  if (!ctx) {
    std::fclose(file);
    return kJpegDecodeReadError;
  }
  ctx->file = file;
  ctx->picture = picture;
  ctx->mode = mode;
  if (progress) ctx->progress = progress;
  int result = kJpegDecodeOk;
  if (setjmp(ctx->jump)) {
    result = ctx->errorClass == kClassData ? kJpegDecodeUnsupported : kJpegDecodeReadError;
  } else if (!RunJpegDecode(ctx)) {
    result = kJpegDecodeNoMemory;
  }
  jpeg_destroy_decompress(&ctx->cinfo);
  FreeJpegContext(ctx);
  std::fclose(file);
  return result;
}

int LoadJpegAt(const char* path, ImageRecord& record, int64_t offset) {
  ClearImage(record);
  try {
    XTDImage image;
    const int result = DecodeJpegFileAt(path, offset, &image.Picture(), kJpegDecodePicture);
    if (result != kJpegDecodeOk) return result;
    image.ToImageRecord(record);
    return kJpegDecodeOk;
  } catch (const ImagingError&) {
    FreeImage(record);
    ClearImage(record);
    return kJpegDecodeNoMemory;
  }
}

int LoadJpegThumbnailAt(const char* path, ImageRecord& record, int64_t offset) {
  return LoadJpegAt(path, record, offset);
}

int ReadJpegInfoAt(const char* path, XTNDPicture* info, int64_t offset) {
  XTNDPicture picture;
  std::memset(&picture, 0, sizeof picture);
  const int result = DecodeJpegFileAt(path, offset, &picture, kJpegHeaderOnly);
  if (result == kJpegDecodeOk) std::memcpy(info, &picture, XTND_PICTURE_INFO_SIZE);
  return result;
}
