/*
 * Walks GIF blocks to describe a file or to decode its first picture. ScanGif and ReadGif each
 * loop over the block bytes and hand extensions to a BlockWalker, which writes into the loop's
 * options word and name. ReadGif gives the first picture to a PictureReader, which checks the
 * size, asks the sink for planes and decodes row by row, while the scan skips over picture data.
 * Transparency travels in the options word: a control extension ahead of the picture sets it,
 * PictureReader derives the key and mask layout from it, and BuildMask fills the mask last.
 */
#include "GifReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "GifRows.h"
#include "LzwCodec.h"
#include "common/XtdFile.h"

namespace gif {
namespace {

using xtd::XtdError;
using xtd::XtdImage;

// kStop ends a walk successfully; kFail ends it with the reason in BlockWalker::error.
enum class Step { kGo, kStop, kFail };

// The low byte comes first, whatever the machine's own order: bytes 0x2C 0x01 give 44 + 256 = 300.
uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

// Walks the blocks of a file: extensions update the options word and the name; the first
// picture is left to the caller. Only the information scan reports a second picture in the
// options word: a read describes the one picture it delivers.
class BlockWalker {
 public:
  BlockWalker(xtd::FileReader& file, uint32_t& options, char* name, bool reportSeveral)
      : file_(file), options_(options), name_(name), reportSeveral_(reportSeveral) {}

  // Meaningful after Extension() returned kFail; SkipSubBlocks() alone does not set it.
  XtdError error = xtd::kErrRead;
  // Set by the loop that owns the walker, not by the walker. Once it is true, a control extension
  // can no longer change the transparency bits.
  bool pictureSeen = false;

  // Skips sub-blocks up to and with the zero-length one.
  bool SkipSubBlocks() {
    for (;;) {
      const int length = file_.Byte();
      if (length < 0) return false;
      if (length == 0) return true;
      if (!file_.Skip((uint64_t)length)) return false;
    }
  }

  // An extension, after its introducer "!". kStop for a second graphic-control extension.
  Step Extension() {
    error = xtd::kErrRead;
    const int label = file_.Byte();
    if (label < 0) return Step::kFail;
    switch (label) {
      case 0x01:  // plain text: a 12-byte header block, then its text
        // 13 is the length byte plus the 12 header bytes; the text sub-blocks fall to the skip
        // after the switch.
        if (!file_.Skip(13)) return Step::kFail;
        break;
      case 0xF9: {
        // The walk ends at the second control extension's label, with its contents unread, even if
        // no picture has come yet.
        if (controlSeen_) {
          if (pictureSeen && reportSeveral_) options_ |= kSeveral;
          return Step::kStop;
        }
        controlSeen_ = true;
        const int size = file_.Byte();
        // The size comes from one byte, so 255 bytes hold whatever length the file gives.
        uint8_t block[255];
        if (size < 0 || !file_.Read(block, (size_t)size)) return Step::kFail;
        if (!pictureSeen && size >= 4) {
          // Bit 0 of the first byte says that the index in the fourth is transparent. Block 1, 0,
          // 0, 2 adds kTransparent and 2 << 8, so an empty options word becomes 0x204.
          if (block[0] & 1) {
            options_ = (options_ & ~0xFF00u) | kTransparent | ((uint32_t)block[3] << 8);
          } else {
            options_ &= ~kTransparent;
          }
        }
        break;
      }
      case 0xFE: {
        const int size = file_.Byte();
        if (size < 0) return Step::kFail;
        if (size == 0) return Step::kGo;  // an empty comment: its terminator is read
        uint8_t text[255];
        if (!file_.Read(text, (size_t)size)) return Step::kFail;
        if (name_) {
          size_t n = (size_t)size;
          // Up to 60 bytes are kept whole, less one trailing zero; from 61 on the text is cut to
          // 59. A 60-byte text without a zero puts the terminator at name_[60], so the caller's
          // buffer needs at least 61 bytes. Just the first sub-block counts, and a later comment
          // overwrites an earlier one.
          if (n <= 60) {
            if (text[n - 1] == 0) --n;
          } else {
            n = 59;
          }
          std::memcpy(name_, text, n);
          name_[n] = '\0';
        }
        break;
      }
      case 0xFF: {
        const int size = file_.Byte();
        if (size < 0) return Step::kFail;
        if (size != 11) {
          error = xtd::kErrNotFormat;
          return Step::kFail;
        }
        if (!file_.Skip(11)) return Step::kFail;
        break;
      }
      default:
        error = xtd::kErrNotFormat;
        return Step::kFail;
    }
    // Consumes the remaining sub-blocks and their terminator, so that the caller's loop resumes at
    // the next block.
    return SkipSubBlocks() ? Step::kGo : Step::kFail;
  }

 private:
  xtd::FileReader& file_;
  uint32_t& options_;
  char* name_;
  bool reportSeveral_;
  bool controlSeen_ = false;
};

// The low three bits give a power of two: 0 means 2 entries, 3 means 16 and 7 means 256.
int TableEntries(uint8_t packed) { return 2 << (packed & 7); }

// Jumps over the 6 signature bytes without looking at them. Of the 7 bytes read, screen[4] holds
// the table flag and size and screen[5] the background index.
bool ReadScreen(xtd::FileReader& file, uint8_t screen[7]) { return file.Seek(6) && file.Read(screen, 7); }

void TableToPalette(const uint8_t* table, int entries, XtdImage& image) {
  if (!image.palette) return;
  // Clears all 256 four-byte entries first, so that a short table leaves no colours of an earlier
  // one behind it; the fourth byte of each entry stays 0.
  std::memset(image.palette, 0, 1024);
  for (int i = 0; i < entries; ++i) {
    image.palette[i * 4 + 0] = table[i * 3 + 0];
    image.palette[i * 4 + 1] = table[i * 3 + 1];
    image.palette[i * 4 + 2] = table[i * 3 + 2];
  }
  // Table sizes are powers of two, so this gives 16 for tables of 2 to 16 entries and 256 from 32
  // entries on.
  image.colours = entries < 18 ? 16 : 256;
}

// The first picture's rows, after its descriptor. Frees the planes itself when it fails.
class PictureReader {
 public:
  PictureReader(xtd::FileReader& file, XtdImage& image, xtd::XtdImageSink& sink, uint32_t& options)
      : file_(file), image_(image), sink_(sink), options_(options) {}

  bool Read(const uint8_t* screen, const std::vector<uint8_t>& global, xtd::XtdProgress progress,
            XtdError& error) {
    error = xtd::kErrRead;
    uint8_t d[9];
    if (!file_.Read(d, sizeof d)) return false;
    const int32_t w = U16(d + 4), h = U16(d + 6);
    const uint8_t packed = d[8];
    const bool interlaced = (packed & 0x40) != 0;
    if (interlaced) options_ &= ~kNotInterlaced; else options_ |= kNotInterlaced;
    // Check the size against what the file can describe before the host allocates: a
    // byte of codes makes at most about 1,400 pixels.
    const uint64_t pixels = (uint64_t)w * (uint64_t)h;
    // The second limit is 16,777,216 pixels or 2048 per remaining byte, whichever is larger, so
    // file length starts to matter above 8192 bytes. A 65535 x 65535 picture (4,294,836,225
    // pixels) in a tiny file fails here with kErrRead, before the sink is called.
    if (w == 0 || h == 0 || pixels > xtd::kMaxPlaneBytes ||
        pixels > std::max<uint64_t>(1u << 24, file_.Remaining() * 2048)) {
      return false;
    }
    const bool transparent = (options_ & kTransparent) != 0;
    image_.width = w;
    image_.height = h;
    image_.xDpi = image_.yDpi = 0;
    image_.colourType = xtd::kIndexed;
    image_.bits = 8;
    image_.colours = 256;
    image_.rowBytes = w;
    image_.maskKind = transparent ? 1 : 0;
    image_.maskBits = transparent ? 1 : 0;
    // One bit per pixel, rounded up to whole bytes: a width of 13 needs 2.
    image_.maskRowBytes = transparent ? (w + 7) / 8 : 0;
    image_.key = transparent ? ((options_ >> 8) & 0xFF) : xtd::kNoKey;
    if (!sink_.Allocate(image_)) {
      error = xtd::kErrMemory;
      return false;
    }
    // From here on the planes exist, so each failure inside Body() has to come back through this
    // branch to release them.
    if (!Body(screen, global, packed, progress, error)) {
      sink_.Release(image_);
      return false;
    }
    return true;
  }

 private:
  bool Body(const uint8_t* screen, const std::vector<uint8_t>& global, uint8_t packed,
            xtd::XtdProgress progress, XtdError& error) {
    std::vector<uint8_t> local;
    if (packed & 0x80) {
      local.resize((size_t)TableEntries(packed) * 3);
      if (!file_.Read(local.data(), local.size())) return false;
    }
    const int codeSize = file_.Byte();
    if (codeSize < 0) return false;
    if (codeSize <= 4) options_ |= kCodes4; else options_ &= ~kCodes4;
    // Without any colour table the palette stays all zero.
    if (image_.palette) std::memset(image_.palette, 0, 1024);
    if (!global.empty()) {
      const int entries = (int)global.size() / 3;
      TableToPalette(global.data(), entries, image_);
      // Codes of more than 4 bits need the full 256 entries to count as whole, smaller ones at
      // least 16. The global table decides this even when a local one replaces its colours.
      const bool whole = codeSize > 4 ? entries == 256 : entries >= 16;
      if (whole) options_ |= kTableWhole; else options_ &= ~kTableWhole;
      // An opaque picture takes the background index as its key; a transparent one keeps the index
      // set before the allocation.
      if (!(options_ & kTransparent)) image_.key = screen[5];
    }
    // Must follow the global table, since the later call overwrites both the palette and the
    // colour count.
    if (!local.empty()) TableToPalette(local.data(), (int)local.size() / 3, image_);

    LzwDecoder decoder;
    if (!decoder.Start(&file_, codeSize)) return false;
    const int32_t w = image_.width, h = image_.height;
    // Starts at zero, so pixels that the decoder does not reach in the first row have a defined
    // value.
    std::vector<uint8_t> row((size_t)w, 0);
    InterlaceOrder order(h, (options_ & kNotInterlaced) == 0);
    xtd::Report(progress, 0, h);
    bool ended = false;
    for (int32_t k = 0; k < h; ++k) {
      if (!ended) {
        switch (decoder.DecodeRow(row.data(), w)) {
          case LzwDecoder::kRow: break;
          case LzwDecoder::kEnded: ended = true; break;  // the rest repeat the row buffer
          case LzwDecoder::kBadCode: error = xtd::kErrRead; return false;
          case LzwDecoder::kTableFull: error = xtd::kErrMemory; return false;
        }
      }
      // Rows arrive in stored order; order.Next() says where each belongs in the picture.
      std::memcpy(image_.Row(order.Next()), row.data(), (size_t)w);
      xtd::Report(progress, k + 1, h);
    }
    // Whatever data follow the last row, up to the block terminator.
    if (!decoder.TerminatorRead()) {
      BlockWalker skipper(file_, options_, nullptr, false);
      if (!skipper.SkipSubBlocks()) return false;
    }
    return true;
  }

  xtd::FileReader& file_;
  XtdImage& image_;
  xtd::XtdImageSink& sink_;
  uint32_t& options_;
};

// Writes a 1 bit for each pixel that differs from the key, leftmost pixel in the highest bit: x =
// 10 is bit 0x20 of byte 1. Needs decoded rows and a mask plane, so it runs after
// PictureReader::Read() on transparent pictures.
void BuildMask(const XtdImage& image) {
  const uint8_t key = (uint8_t)image.key;
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* __restrict src = image.Row(y);
    uint8_t* __restrict dst = image.MaskRow(y);
    std::memset(dst, 0, (size_t)(image.width + 7) / 8);
    for (int32_t x = 0; x < image.width; ++x) {
      if (src[x] != key) dst[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
    }
  }
}

}  // namespace

// Adds to `options` without clearing it first, so callers start it at 0. It sets just the
// transparency bits and kSeveral; the interlace, code size and table bits come from a read.
bool ScanGif(const char* path, XtdImage& info, uint32_t& options, char* name, XtdError& error,
             bool* pictureSeen) {
  error = xtd::kErrRead;
  if (pictureSeen) *pictureSeen = false;
  xtd::FileReader file;
  uint8_t screen[7];
  if (!file.Open(path) || !ReadScreen(file, screen)) return false;
  int globalEntries = 0;
  if (screen[4] & 0x80) {
    globalEntries = TableEntries(screen[4]);
    if (!file.Skip((uint64_t)globalEntries * 3)) return false;
  }
  BlockWalker walker(file, options, name, true);
  for (;;) {
    const int b = file.Byte();
    // Running out of bytes before the trailer is a failure, unless a second control extension has
    // already ended the scan.
    if (b < 0) return false;
    if (b == '!') {
      const Step step = walker.Extension();
      if (step == Step::kFail) {
        error = walker.error;
        return false;
      }
      if (step == Step::kStop) return true;
    } else if (b == ',') {
      uint8_t d[9];
      if (!file.Read(d, sizeof d)) return false;
      if (!walker.pictureSeen) {
        const int local = (d[8] & 0x80) ? TableEntries(d[8]) : 0;
        // The picture's own table takes precedence, as in a read; with neither table the count
        // below becomes 256.
        const int entries = local ? local : globalEntries;
        info.width = U16(d + 4);
        info.height = U16(d + 6);
        info.xDpi = info.yDpi = 0;
        info.colourType = xtd::kIndexed;
        info.bits = 8;
        info.colours = (entries > 0 && entries <= 16) ? 16 : 256;
        info.rowBytes = info.width;
        info.maskKind = info.maskBits = info.maskRowBytes = 0;
        walker.pictureSeen = true;
        if (pictureSeen) *pictureSeen = true;
      }
      if ((d[8] & 0x80) && !file.Skip((uint64_t)TableEntries(d[8]) * 3)) return false;
      // Passes the code size byte and then the codes, undecoded, so damaged codes go unnoticed by
      // a scan.
      if (file.Byte() < 0 || !walker.SkipSubBlocks()) return false;
    } else if (b == ';') {
      return true;
    } else if (b != 0) {  // a stray terminator is stepped over
      error = xtd::kErrNotFormat;
      return false;
    }
  }
}

// Leaves `flags` untouched on failure. An animation with a 16-colour first picture gives
// 0x10000000 + 0x02 = 0x10000002.
bool GifFileTypeFlags(const char* path, uint32_t& flags, XtdError& error) {
  XtdImage info;
  uint32_t options = 0;
  if (!ScanGif(path, info, options, nullptr, error)) return false;
  flags = (options & kSeveral) ? 0x10000000u : 0x1000000u;
  if (info.colours == 16) flags |= 0x02u;
  else if (info.colours == 256) flags |= 0x04u;  // no picture: no colour bit
  if (options & kTransparent) flags |= 0x40000;
  return true;
}

// Succeeds without calling the sink when the blocks end before any picture, so a true result alone
// does not mean that `image` has planes.
bool ReadGif(const char* path, XtdImage& image, xtd::XtdImageSink& sink, uint32_t* optionsOut,
             char* name, xtd::XtdProgress progress, XtdError& error) {
  error = xtd::kErrRead;
  uint32_t options = 0;
  // Failures up to the global table report 0; later ones report the bits gathered so far.
  if (optionsOut) *optionsOut = 0;
  xtd::FileReader file;
  uint8_t signature[6], screen[7];
  if (!file.Open(path) || !file.Read(signature, 6)) return false;
  if (std::memcmp(signature, "GIF87a", 6) != 0 && std::memcmp(signature, "GIF89a", 6) != 0) {
    error = xtd::kErrVariant;
    return false;
  }
  if (!file.Read(screen, 7)) return false;
  std::vector<uint8_t> global;
  if (screen[4] & 0x80) {
    global.resize((size_t)TableEntries(screen[4]) * 3);
    if (!file.Read(global.data(), global.size())) return false;
  }
  BlockWalker walker(file, options, name, false);
  bool done = false;
  // -2 stands for no byte waiting. It can't be mistaken for a real byte, and a failed read is
  // dealt with before the value gets back to the top of the loop.
  int pending = -2;  // a block byte read after the picture
  while (!done) {
    const int b = pending != -2 ? pending : file.Byte();
    pending = -2;
    if (b < 0) {
      error = xtd::kErrRead;
      break;
    }
    if (b == '!') {
      const Step step = walker.Extension();
      if (step == Step::kFail) {
        error = walker.error;
        break;
      }
      done = step == Step::kStop;
    } else if (b == ',' && !walker.pictureSeen) {
      PictureReader picture(file, image, sink, options);
      if (!picture.Read(screen, global, progress, error)) break;
      walker.pictureSeen = true;
      // The file must go on after the picture (a trailer at least).
      pending = file.Byte();
      if (pending < 0) {
        error = xtd::kErrRead;
        break;
      }
      // The mask plane was requested under this same bit, which nothing has changed since.
      if (options & kTransparent) BuildMask(image);
    } else if (b == ';' || b == ',') {
      // A second picture ends the read as well as the trailer does; its data stay unread.
      done = true;
    } else {
      error = xtd::kErrNotFormat;
      break;
    }
  }
  if (optionsOut) *optionsOut = options;
  return done;
}

}  // namespace gif
