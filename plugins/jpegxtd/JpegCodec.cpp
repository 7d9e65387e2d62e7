// libjpeg behind plain return codes: a replaced error exit that jumps back, warnings that
// become an error when the data end early or when too many of them pile up, and between
// setjmp and the library calls only plain data.
#include "JpegCodec.h"

#include "JpegBands.h"
#include "JpegEighth.h"

#include <io.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

// libjpeg's headers need FILE and size_t first.
#include <jerror.h>
#include <jpeglib.h>

namespace {

// Corrupt data make libjpeg warn and go on; this many warnings mean the file is broken.
constexpr int kMaxWarnings = 100;

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  int warnings;
  uint16_t fallbackCode;  // for failures without a more specific code
  uint16_t code;
  // Data ending early fail the read, except when only the end marker is missing (cameras
  // and editors leave such files).
  bool endIsFatal;
};

uint16_t CodeForMessage(int message, uint16_t fallback) {
  switch (message) {
    case JERR_NO_SOI:
    case JERR_INPUT_EMPTY:
      return XTND_ERR_NOT_THIS_FORMAT;
    case JERR_OUT_OF_MEMORY:
      return XTND_ERR_NO_MEMORY;
    case JERR_BAD_PRECISION:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_SOF_UNSUPPORTED:
      return XTND_ERR_UNSUPPORTED;
    case JERR_FILE_WRITE:
      return XTND_ERR_WRITE;
    default:
      return fallback;
  }
}

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  err->code = CodeForMessage(err->pub.msg_code, err->fallbackCode);
  std::longjmp(err->jump, 1);
}

// A sequential picture whose data end in its last row of blocks: at most the end marker
// is missing (a truncated file ends earlier).
bool InLastRow(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return false;
  const j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
  return !d->progressive_mode && d->total_iMCU_rows > 0 &&
         d->input_iMCU_row + 1 >= d->total_iMCU_rows;
}

void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  // Data that end before the picture does are a read failure, not a grey lower half.
  if ((err->pub.msg_code == JWRN_JPEG_EOF && err->endIsFatal && !InLastRow(cinfo)) ||
      ++err->warnings >= kMaxWarnings) {
    err->code = XTND_ERR_READ;
    std::longjmp(err->jump, 1);
  }
}

void InstallErrors(ErrorManager& err, uint16_t fallback) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.warnings = 0;
  err.fallbackCode = fallback;
  err.code = fallback;
  err.endIsFatal = true;
}

// The luminance table of the JPEG standard (natural order) that libjpeg scales by quality.
const uint8_t kStandardLuminance[DCTSIZE2] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// A CMYK or YCCK picture: decoded to CMYK and turned into colour rows here.
bool FourColour(const jpeg_decompress_struct& cinfo) {
  return cinfo.num_components == 4 && (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK);
}

// Copies what the header tells into plain fields; refuses what the plug-in cannot give.
uint16_t TakeHeader(const jpeg_decompress_struct& cinfo, JpegHeader& h) {
  h.width = cinfo.image_width;
  h.height = cinfo.image_height;
  h.components = cinfo.num_components;
  h.progressive = cinfo.progressive_mode != 0;
  h.jfif = cinfo.saw_JFIF_marker != 0;
  h.densityUnit = cinfo.density_unit;
  h.xDensity = cinfo.X_density;
  h.yDensity = cinfo.Y_density;
  if (const JQUANT_TBL* table = cinfo.quant_tbl_ptrs[0]) h.quality = EstimateQuality(table->quantval);
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && h.exif.empty() && m->data_length >= 6 &&
        std::memcmp(m->data, "Exif\0\0", 6) == 0)
      h.exif.assign(m->data + 6, m->data + m->data_length);
    else if (m->marker == JPEG_COM && h.comment.empty())
      h.comment.assign(reinterpret_cast<const char*>(m->data), m->data_length);
  }
  if (FourColour(cinfo)) return kJpegOk;
  if (h.components != 1 && h.components != 3) return XTND_ERR_UNSUPPORTED;
  return kJpegOk;
}

// Four-colour rows (libjpeg gives YCCK files as CMYK too) as blue, green, red: each colour
// times the black, of the inks left (most files, those with an Adobe segment, keep the
// inverted samples that print tools write) or of the samples as they stand.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, uint32_t width, bool inverted) {
  for (uint32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    bgr[0] = uint8_t((y * k + 127) / 255);
    bgr[1] = uint8_t((m * k + 127) / 255);
    bgr[2] = uint8_t((c * k + 127) / 255);
  }
}

// The data source: the file read in large blocks (the library's own source reads 4 KB at
// a time, and every read through the run-time library is a system call on some hosts).
constexpr size_t kSourceBlock = 64 * 1024;

// When a picture is decoded, what follows its markers is read in one go when the file is
// no larger than this: the library's Huffman decoder leaves its fast road for the last
// few kilobytes of every block it is handed, and on a photo of some megabytes the blocks'
// ends alone cost more than the read. Larger files go on in blocks.
constexpr int64_t kWholeReadLimit = int64_t(64) << 20;

// The buffer of that read. Buffers are kept after a decode for the next ones (a fresh
// buffer of a photo's size faults in page by page, and that costs as much as the blocks'
// ends): one for each of several decodes at once, as a folder's photos are read on
// several threads, within a bound on what is kept in all. A decode's buffer goes back
// when the decode ends, however it ends.
struct ReadBuffer {
  ReadBuffer() = default;
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;
  ~ReadBuffer();
  // Set after the decode's setjmp and read after a jump back to it.
  JOCTET* volatile block = nullptr;
  volatile size_t capacity = 0;
};

constexpr size_t kKeptReads = 8;
constexpr size_t kKeptReadBytes = size_t(96) << 20;
std::mutex gKeptReadLock;
struct KeptRead {
  JOCTET* block = nullptr;
  size_t capacity = 0;
} gKeptReads[kKeptReads];
size_t gKeptBytes = 0;  // the capacities of the kept buffers together

void TakeReadBuffer(ReadBuffer& buffer, size_t bytes) {
  {
    std::lock_guard<std::mutex> lock(gKeptReadLock);
    // The smallest kept buffer the read fits into.
    KeptRead* best = nullptr;
    for (KeptRead& kept : gKeptReads)
      if (kept.block && kept.capacity >= bytes && (!best || kept.capacity < best->capacity)) best = &kept;
    if (best) {
      buffer.block = best->block;
      buffer.capacity = best->capacity;
      gKeptBytes -= best->capacity;
      *best = KeptRead{};
      return;
    }
  }
  // Room for a little growth of the file, and never less than a block.
  const size_t capacity = std::max(kSourceBlock, bytes + bytes / 16);
  buffer.block = static_cast<JOCTET*>(std::malloc(capacity));
  buffer.capacity = buffer.block ? capacity : 0;
}

// Kept in a free place when the bound allows, else in place of a smaller kept buffer;
// what is not kept goes.
void GiveBackReadBuffer(ReadBuffer& buffer) {
  JOCTET* block = buffer.block;
  size_t capacity = buffer.capacity;
  buffer.block = nullptr;
  buffer.capacity = 0;
  if (!block) return;
  {
    std::lock_guard<std::mutex> lock(gKeptReadLock);
    KeptRead* place = nullptr;
    for (KeptRead& kept : gKeptReads)
      if (!kept.block) place = &kept;
    if (!place) {
      for (KeptRead& kept : gKeptReads)
        if (kept.capacity < capacity && (!place || kept.capacity < place->capacity)) place = &kept;
    }
    if (place && gKeptBytes - place->capacity + capacity <= kKeptReadBytes) {
      gKeptBytes = gKeptBytes - place->capacity + capacity;
      std::swap(block, place->block);
      std::swap(capacity, place->capacity);
    }
  }
  std::free(block);
}

ReadBuffer::~ReadBuffer() { GiveBackReadBuffer(*this); }

struct FileSource {
  jpeg_source_mgr pub;
  FILE* file;
  JOCTET* buffer;
  size_t size;    // what one read asks for
  bool started;   // some data was read: an empty read then means a truncated stream
  size_t reads;     // reads that gave data
  size_t lastRead;  // what the last of them gave
  size_t whole;     // the file's size when it is read in one go from its start, else 0
};

void SourceInit(j_decompress_ptr cinfo) {
  reinterpret_cast<FileSource*>(cinfo->src)->started = false;
}

boolean SourceFill(j_decompress_ptr cinfo) {
  FileSource* src = reinterpret_cast<FileSource*>(cinfo->src);
  size_t n = std::fread(src->buffer, 1, src->size, src->file);
  if (n == 0) {
    if (!src->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    // Data ending early: warn, and hand out an end marker so that decoding can finish.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  } else {
    ++src->reads;
    src->lastRead = n;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  src->started = true;
  return TRUE;
}

void SourceSkip(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* src = cinfo->src;
  if (count <= 0) return;
  while (count > long(src->bytes_in_buffer)) {
    count -= long(src->bytes_in_buffer);
    src->fill_input_buffer(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= size_t(count);
}

void SourceTerm(j_decompress_ptr) {}

void UseFileSource(jpeg_decompress_struct& cinfo, FILE* file) {
  j_common_ptr common = reinterpret_cast<j_common_ptr>(&cinfo);
  FileSource* src = static_cast<FileSource*>(
      (*cinfo.mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(FileSource)));
  src->buffer = static_cast<JOCTET*>(
      (*cinfo.mem->alloc_small)(common, JPOOL_PERMANENT, kSourceBlock));
  src->size = kSourceBlock;
  src->file = file;
  src->started = false;
  src->reads = 0;
  src->lastRead = 0;
  src->whole = 0;
  src->pub.init_source = SourceInit;
  src->pub.fill_input_buffer = SourceFill;
  src->pub.skip_input_data = SourceSkip;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = SourceTerm;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  cinfo.src = &src->pub;
}

// From the next read on, the rest of the file comes in one read into `buffer` (taken
// here), when its size is known and within the limit. What the last block still holds is
// used up first; the caller gives the buffer back after the library is done with it.
void ReadRestAtOnce(jpeg_decompress_struct& cinfo, FILE* file, ReadBuffer& buffer) {
  const int64_t length = _filelengthi64(_fileno(file));
  const int64_t at = _ftelli64(file);
  if (length < 0 || at < 0 || length <= at || length - at > kWholeReadLimit) return;
  TakeReadBuffer(buffer, size_t(length - at));
  if (!buffer.block) return;  // no memory for it: the blocks will do
  FileSource* src = reinterpret_cast<FileSource*>(cinfo.src);
  src->buffer = buffer.block;
  src->size = buffer.capacity;
  if (at == 0 && src->reads == 0) src->whole = size_t(length);
}

// The whole file in memory, when one read from its start gave all of it.
bool WholeFile(const jpeg_decompress_struct& cinfo, const JOCTET*& data, size_t& size) {
  const FileSource* src = reinterpret_cast<const FileSource*>(cinfo.src);
  if (!src->whole || src->reads != 1 || src->lastRead != src->whole) return false;
  data = src->buffer;
  size = src->whole;
  return true;
}

// Reads the markers up to the first scan, keeping the Exif and comment segments; with a
// buffer, the file from there on comes in one read. Called after the caller's setjmp:
// failures jump back there.
void ReadHeaderOf(jpeg_decompress_struct& cinfo, FILE* file, ReadBuffer* whole = nullptr) {
  jpeg_create_decompress(&cinfo);
  UseFileSource(cinfo, file);
  if (whole) ReadRestAtOnce(cinfo, file, *whole);
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
}

void Report(XTNDProgressProc progress, uint32_t done, uint32_t total) {
  if (progress && total) progress(int32_t(uint64_t(done) * 100 / total), 100);
}

// Describes the picture to the host and has it allocated: false (nothing kept) when the
// host gives no memory or a buffer the rows do not fit into.
bool AllocatePicture(XTNDPicture& p, uint32_t width, uint32_t height, bool grey) {
  p.width = width;
  p.height = height;
  p.colorType = grey ? XTND_COLOR_GREY : XTND_COLOR_FULL;
  p.bitsPerPixel = grey ? 8 : 24;
  p.paletteEntries = 0;
  p.maskKind = XTND_MASK_NONE;
  p.maskBits = 0;
  if (!p.allocate(&p)) return false;
  if (!p.pixels || p.rowBytes < p.width * (grey ? 1u : 3u)) {
    p.release(&p);
    return false;
  }
  return true;
}

// The progress of a decode's rows: every 64 rows, never back below what was shown.
struct RowProgress {
  XTNDProgressProc proc;
  uint32_t rows = 0;  // rows told last
  int32_t shown = 0;  // the highest position told

  void Tell(uint32_t done, uint32_t total) {
    rows = done & ~63u;
    if (!proc || !total) return;
    const int32_t at = int32_t(uint64_t(rows) * 100 / total);
    if (at < shown) return;
    shown = at;
    Report(proc, rows, total);
  }
};

constexpr int kRowsPerRead = 16;

// The rows up to `end` straight into the picture, as many as the library hands out at
// once; four-colour rows through rows of the library's own pool. Progress counts `total`
// rows as the whole.
void ReadRows(jpeg_decompress_struct& cinfo, const XTNDPicture& p, JSAMPARRAY cmyk, bool inverted,
              JDIMENSION end, uint32_t total, RowProgress& progress) {
  uint8_t* const pixels = static_cast<uint8_t*>(p.pixels);
  JSAMPROW rows[kRowsPerRead];
  while (cinfo.output_scanline < end) {
    const JDIMENSION first = cinfo.output_scanline;
    const JDIMENSION wanted = std::min<JDIMENSION>(kRowsPerRead, end - first);
    for (JDIMENSION i = 0; i < wanted; ++i) rows[i] = pixels + size_t(first + i) * p.rowBytes;
    if (cmyk) {
      const JDIMENSION got = jpeg_read_scanlines(&cinfo, cmyk, wanted);
      for (JDIMENSION i = 0; i < got; ++i) CmykToBgr(cmyk[i], rows[i], cinfo.output_width, inverted);
    } else {
      jpeg_read_scanlines(&cinfo, rows, wanted);
    }
    if (cinfo.output_scanline - progress.rows >= 64) progress.Tell(cinfo.output_scanline, total);
  }
}

// A full-size picture whose file is in memory, its lower bands on helper threads
// (JpegBands) while this thread decodes the first band with the decode started: the
// threads the picture took, or 0 when the rest must be decoded here (no helpers, or a
// helper's band that warned or failed: then this decode goes on from its band's end and
// gives the messages it gives alone). A failure of this thread's rows waits for the
// helpers before it goes on to the caller's jump.
int ReadBesideBands(jpeg_decompress_struct& cinfo, ErrorManager& err, const XTNDPicture& p,
                    RowProgress& progress) {
  const JOCTET* data = nullptr;
  size_t size = 0;
  if (!WholeFile(cinfo, data, size)) return 0;
  JpegBands bands;
  jmp_buf outer;
  std::memcpy(outer, err.jump, sizeof outer);
  if (setjmp(err.jump)) {
    bands.Wait();
    std::memcpy(err.jump, outer, sizeof outer);
    std::longjmp(err.jump, 1);
  }
  const JDIMENSION end = bands.Start(cinfo, data, size, static_cast<uint8_t*>(p.pixels), p.rowBytes);
  if (end < cinfo.output_height) ReadRows(cinfo, p, nullptr, false, end, end, progress);
  std::memcpy(err.jump, outer, sizeof outer);
  const bool whole = end < cinfo.output_height && bands.Wait() && err.warnings == 0;
  return whole ? bands.Threads() : 0;
}

}  // namespace

int EstimateQuality(const uint16_t* steps) {
  if (!steps) return 0;
  int best = 0;
  long bestDistance = 0x7FFFFFFF;
  // From the highest quality down: of equally near tables the finer one wins.
  for (int quality = 100; quality >= 1; --quality) {
    const long scale = jpeg_quality_scaling(quality);
    long distance = 0;
    for (int i = 0; i < DCTSIZE2; ++i) {
      long step = (kStandardLuminance[i] * scale + 50) / 100;
      step = step < 1 ? 1 : step > 255 ? 255 : step;
      distance += std::labs(long(steps[i]) - step);
    }
    if (distance < bestDistance) {
      bestDistance = distance;
      best = quality;
    }
  }
  return best;
}

uint16_t ReadJpegHeader(FILE* file, JpegHeader& header) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  InstallErrors(err, XTND_ERR_READ);
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return err.code;
  }
  ReadHeaderOf(cinfo, file);
  const uint16_t code = TakeHeader(cinfo, header);
  jpeg_destroy_decompress(&cinfo);
  return code;
}

uint16_t DecodeJpeg(FILE* file, int scaleDenominator, XTNDPicture& p, JpegHeader& header,
                    XTNDProgressProc progress) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  InstallErrors(err, XTND_ERR_READ);
  cinfo.err = &err.pub;
  volatile bool allocated = false;
  ReadBuffer whole;  // given back when this returns, after the library is done with it
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    if (allocated) p.release(&p);
    return err.code;
  }
  ReadHeaderOf(cinfo, file, &whole);
  const uint16_t refused = TakeHeader(cinfo, header);
  if (refused != kJpegOk) {
    jpeg_destroy_decompress(&cinfo);
    return refused;
  }
  if (scaleDenominator == 8) {
    // An eighth of a baseline picture comes from the eighth-size decoder, from the coded
    // data in the file's buffer (which it only reads); what it does not take the library
    // decodes from the same bytes.
    EighthFrame frame;
    EighthHuffman huffman[6];
    const JOCTET* file0 = nullptr;
    size_t fileSize = 0;
    if (EighthFrameOf(cinfo, frame, huffman) && WholeFile(cinfo, file0, fileSize)) {
      const JOCTET* const coded = cinfo.src->next_input_byte;
      const size_t size = cinfo.src->bytes_in_buffer;
      EighthPicture eighth;
      bool decoded = false;
      try {
        decoded = eighth.Decode(frame, coded, size);
      } catch (const std::bad_alloc&) {
        decoded = false;  // no memory for its planes: the library decodes row by row
      }
      if (decoded) {
        jpeg_destroy_decompress(&cinfo);
        if (!AllocatePicture(p, eighth.Width(), eighth.Height(), eighth.Components() == 1))
          return XTND_ERR_NO_MEMORY;
        uint8_t* const pixels = static_cast<uint8_t*>(p.pixels);
        for (uint32_t y = 0; y < p.height; ++y) {
          eighth.Row(y, pixels + size_t(y) * p.rowBytes);
          if (y % 64 == 63) Report(progress, y + 1, p.height);
        }
        Report(progress, 1, 1);
        return kJpegOk;
      }
    }
  }
  const bool grey = cinfo.num_components == 1;
  const bool fourColour = FourColour(cinfo);
  const bool inverted = cinfo.saw_Adobe_marker != 0;
  cinfo.out_color_space = grey ? JCS_GRAYSCALE : fourColour ? JCS_CMYK : JCS_EXT_BGR;
  cinfo.scale_num = 1;
  cinfo.scale_denom = unsigned(scaleDenominator);
  jpeg_start_decompress(&cinfo);
  if (!AllocatePicture(p, cinfo.output_width, cinfo.output_height, grey)) {
    jpeg_destroy_decompress(&cinfo);
    return XTND_ERR_NO_MEMORY;
  }
  allocated = true;
  JSAMPARRAY cmyk = fourColour ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                            cinfo.output_width * 4, kRowsPerRead)
                               : nullptr;
  RowProgress rowProgress{progress};
  if (scaleDenominator == 1 && !cmyk) {
    if (const int threads = ReadBesideBands(cinfo, err, p, rowProgress)) {
      // The helpers' bands read to the end marker: nothing is left for this decode.
      jpeg_destroy_decompress(&cinfo);
      SetLastDecodeThreads(threads);
      Report(progress, 1, 1);
      return kJpegOk;
    }
  }
  ReadRows(cinfo, p, cmyk, inverted, cinfo.output_height, p.height, rowProgress);
  err.endIsFatal = false;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  if (scaleDenominator == 1) SetLastDecodeThreads(1);
  Report(progress, 1, 1);
  return kJpegOk;
}

uint16_t EncodeJpeg(FILE* file, const XTNDPicture& p, int quality, XTNDProgressProc progress) {
  const bool grey = p.colorType == XTND_COLOR_GREY && p.bitsPerPixel == 8;
  if (!p.pixels || p.width == 0 || p.height == 0 || p.width > JPEG_MAX_DIMENSION ||
      p.height > JPEG_MAX_DIMENSION ||
      (p.bitsPerPixel != 1 && p.bitsPerPixel != 8 && p.bitsPerPixel != 24) ||
      p.rowBytes < (p.bitsPerPixel == 1 ? (p.width + 7) / 8 : p.width * (p.bitsPerPixel / 8)) ||
      (p.bitsPerPixel != 24 && !grey && !p.palette))
    return XTND_ERR_WRITE;
  // Palette and 1-bit rows are expanded into this row before they are handed over.
  std::vector<uint8_t> expanded(size_t(p.width) * 3);
  uint8_t* const rowBuffer = expanded.data();
  jpeg_compress_struct cinfo;
  ErrorManager err;
  InstallErrors(err, XTND_ERR_WRITE);
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return err.code;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = p.width;
  cinfo.image_height = p.height;
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (p.xResolution && p.yResolution) {
    cinfo.write_JFIF_header = TRUE;
    cinfo.density_unit = 1;
    cinfo.X_density = UINT16(p.xResolution > 65535 ? 65535 : p.xResolution);
    cinfo.Y_density = UINT16(p.yResolution > 65535 ? 65535 : p.yResolution);
  }
  jpeg_start_compress(&cinfo, TRUE);
  const uint8_t* const pixels = static_cast<const uint8_t*>(p.pixels);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* src = pixels + size_t(cinfo.next_scanline) * p.rowBytes;
    JSAMPROW row;
    if (p.bitsPerPixel == 24 || grey) {
      row = const_cast<JSAMPROW>(src);
    } else {
      const uint32_t* pal = p.palette;
      uint8_t* d = rowBuffer;
      for (uint32_t x = 0; x < p.width; ++x, d += 3) {
        const uint32_t index = p.bitsPerPixel == 1 ? (src[x >> 3] >> (7 - (x & 7))) & 1 : src[x];
        const uint32_t v = pal[index];
        d[0] = uint8_t(v >> 16);
        d[1] = uint8_t(v >> 8);
        d[2] = uint8_t(v);
      }
      row = rowBuffer;
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
    if ((cinfo.next_scanline & 63) == 0) Report(progress, cinfo.next_scanline, p.height);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  if (std::fflush(file) != 0 || std::ferror(file)) return XTND_ERR_WRITE;
  Report(progress, 1, 1);
  return kJpegOk;
}
