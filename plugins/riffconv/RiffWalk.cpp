#include "RiffWalk.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/Scoped.h"

namespace riff {

namespace {

constexpr uint32_t Tag(const char (&s)[5]) {
  return (uint32_t)(uint8_t)s[0] | (uint32_t)(uint8_t)s[1] << 8 | (uint32_t)(uint8_t)s[2] << 16 |
         (uint32_t)(uint8_t)s[3] << 24;
}
constexpr uint32_t kRiff = Tag("RIFF"), kList = Tag("LIST");
constexpr uint16_t TwoCc(const char (&s)[3]) { return (uint16_t)((uint8_t)s[0] | (uint8_t)s[1] << 8); }

constexpr uint32_t kMainHeaderBytes = 56;    // avih
constexpr uint32_t kStreamHeaderBytes = 56;  // strh, with its frame rectangle
constexpr uint32_t kWaveFormatBytes = 16;    // strf of a sound stream, up to its bits a sample
constexpr uint32_t kHasIndex = 0x10;         // avih flags: the file's idx1 is to be used
// AVIFile's table of palette changes is one entry short every 16 changes.
constexpr uint32_t kPaletteChangeLimit = 16;

// The stream number of a chunk id, as the platform's reader works it out from the first two
// characters read as hex digits ("01wb" is 1); it takes anything, "JUNK" giving 334.
uint16_t StreamNumber(uint32_t id) {
  auto hex = [](uint8_t c) { return (uint16_t)(c >= 'A' ? c + 10 - 'A' : c - '0'); };
  return (uint16_t)((hex((uint8_t)id) << 4) + hex((uint8_t)(id >> 8)));
}
uint16_t ChunkKind(uint32_t id) { return (uint16_t)(id >> 16); }

uint32_t U32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint64_t U64(const uint8_t* p) { return (uint64_t)U32(p) | (uint64_t)U32(p + 4) << 32; }

// Reads ranges of the file through one buffer, so that a walk over many small chunk headers
// costs few reads.
class FileReader {
 public:
  bool Open(const char* path) {
    file_.Reset(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file_ || !GetFileSizeEx(file_.Get(), &size)) return false;
    size_ = (uint64_t)size.QuadPart;
    return true;
  }
  uint64_t Size() const { return size_; }
  // False when the range is not wholly inside the file.
  bool Read(uint64_t at, void* out, size_t bytes) {
    if (at > size_ || bytes > size_ - at) return false;
    auto* o = static_cast<uint8_t*>(out);
    while (bytes) {
      if (at < bufferAt_ || at >= bufferAt_ + buffer_.size()) {
        if (!Fill(at)) return false;
      }
      const size_t from = (size_t)(at - bufferAt_);
      const size_t n = std::min(bytes, buffer_.size() - from);
      std::memcpy(o, buffer_.data() + from, n);
      o += n, at += n, bytes -= n;
    }
    return true;
  }

 private:
  bool Fill(uint64_t at) {
    const size_t want = (size_t)std::min<uint64_t>(kBuffer, size_ - at);
    buffer_.resize(want);
    LARGE_INTEGER to;
    to.QuadPart = (LONGLONG)at;
    DWORD got = 0;
    if (!SetFilePointerEx(file_.Get(), to, nullptr, FILE_BEGIN) ||
        !ReadFile(file_.Get(), buffer_.data(), (DWORD)want, &got, nullptr) || got != want) {
      buffer_.clear();
      return false;
    }
    bufferAt_ = at;
    return true;
  }

  static constexpr size_t kBuffer = 64 * 1024;
  ScopedHandle file_;
  uint64_t size_ = 0;
  std::vector<uint8_t> buffer_;
  uint64_t bufferAt_ = 0;
};

struct Chunk {
  uint64_t at = 0;  // its header
  uint32_t id = 0;
  uint32_t size = 0;
  uint32_t type = 0;  // of a list or form
  uint64_t Data() const { return at + 8; }
  uint64_t End() const { return at + 8 + size; }
  bool IsList() const { return id == kList || id == kRiff; }
};

struct Range {
  uint64_t begin, end;
  bool Holds(uint64_t at, uint64_t bytes) const { return at >= begin && at <= end && bytes <= end - at; }
};

// What the header list and the indexes say about one stream.
struct Stream {
  uint32_t headers = 0;  // strh chunks
  uint8_t header[kStreamHeaderBytes] = {};
  std::vector<uint8_t> format;  // the first strf that is not empty
  uint32_t formats = 0;
  std::vector<Chunk> indexes;  // indx chunks
  // Frame chunks ('db', 'dc') as the file's index and its movie list give them.
  struct Frames {
    uint64_t count = 0, largest = 0, shortest = UINT64_MAX, smallest = UINT64_MAX;
    uint64_t chunks = 0;  // every chunk of the stream but palette changes
    uint32_t paletteChanges = 0;
    void Add(uint16_t kind, uint32_t bytes) {
      if (kind == TwoCc("pc")) ++paletteChanges;
      else ++chunks;
      if (kind != TwoCc("db") && kind != TwoCc("dc")) return;
      ++count;
      largest = std::max<uint64_t>(largest, bytes);
      smallest = std::min<uint64_t>(smallest, bytes);
      if (bytes) shortest = std::min<uint64_t>(shortest, bytes);
    }
  } inIndex, inMovie;
  uint32_t Type() const { return U32(header); }
  uint32_t Length() const { return U32(header + 32); }
  uint32_t SampleSize() const { return U32(header + 44); }
};

class Walker {
 public:
  explicit Walker(FileReader& file) : file_(file) {}
  bool Walk();
  const std::string& Fault() const { return fault_; }

 private:
  bool Refuse(const char* why) {
    fault_ = why;
    return false;
  }
  bool ReadHeader(uint64_t at, uint64_t end, Chunk& c);
  bool Children(const Chunk& parent, std::vector<Chunk>& out);
  bool HeaderList(const Chunk& hdrl);
  bool StreamList(const Chunk& strl, Stream& s);
  // `first`: the first form's movie list, the one the platform reads.
  bool MovieList(const Chunk& list, int depth, bool first);
  bool OldIndex(const Chunk& idx1);
  bool StandardIndex(uint64_t at);
  bool SuperIndex(const Chunk& indx);
  bool VideoFormat(Stream& s);

  FileReader& file_;
  std::string fault_;
  uint8_t main_[kMainHeaderBytes] = {};
  std::vector<Stream> streams_;
  Chunk movi_;
  std::vector<Range> movies_;  // every movie list, of the first form and of its extensions
  std::map<uint64_t, Chunk> movieIndexes_;  // ix## chunks by position
  uint32_t Streams() const { return U32(main_ + 24); }
};

// A chunk header at `at`, its size inside [at, end) and a list's type read.
bool Walker::ReadHeader(uint64_t at, uint64_t end, Chunk& c) {
  uint8_t h[12];
  if (at > end || end - at < 8 || !file_.Read(at, h, 8)) return Refuse("chunk header past its parent");
  c.at = at, c.id = U32(h), c.size = U32(h + 4), c.type = 0;
  if (c.size > end - at - 8) return Refuse("chunk reaches past its parent or the file");
  if (c.IsList()) {
    if (c.size < 4 || !file_.Read(at + 8, h + 8, 4)) return Refuse("list without its type");
    c.type = U32(h + 8);
  }
  return true;
}

// The chunks of a list, which must fill it: each inside it, the last one's pad byte aside.
bool Walker::Children(const Chunk& parent, std::vector<Chunk>& out) {
  const uint64_t end = parent.End();
  uint64_t at = parent.Data() + (parent.IsList() ? 4 : 0);
  while (at < end) {
    Chunk c;
    if (!ReadHeader(at, end, c)) return false;
    out.push_back(c);
    at = c.End() + (c.size & 1);
  }
  return true;
}

bool Walker::Walk() {
  // The first form of type 'AVI ' among the file's top-level chunks, as the platform finds
  // it; what stands before it must be whole chunks too. After it only extension forms
  // ('AVIX') matter, for the indexes that point into them.
  Chunk form;
  bool found = false;
  std::vector<Chunk> extensions;
  for (uint64_t at = 0; at < file_.Size() && file_.Size() - at >= 8;) {
    Chunk c;
    if (!ReadHeader(at, file_.Size(), c)) {
      if (!found) return false;
      fault_.clear();
      break;  // bytes after the movie that no reader looks at
    }
    if (!found && c.id == kRiff && c.type == Tag("AVI ")) {
      form = c, found = true;
    } else if (found && c.id == kRiff && c.type == Tag("AVIX")) {
      extensions.push_back(c);
    }
    at = c.End() + (c.size & 1);
  }
  if (!found) return Refuse("no AVI form");

  std::vector<Chunk> parts;
  if (!Children(form, parts)) return false;
  size_t i = 0;
  while (i < parts.size() && !(parts[i].id == kList && parts[i].type == Tag("hdrl"))) ++i;
  if (i == parts.size()) return Refuse("no header list");
  if (!HeaderList(parts[i])) return false;
  while (i < parts.size() && !(parts[i].id == kList && parts[i].type == Tag("movi"))) ++i;
  if (i == parts.size()) return Refuse("no movie list after the header list");
  movi_ = parts[i];
  if (!MovieList(movi_, 0, true)) return false;
  while (i < parts.size() && parts[i].id != Tag("idx1")) ++i;
  const bool indexed = i < parts.size() && parts[i].size > 0;
  if (indexed && !OldIndex(parts[i])) return false;

  // An extension form's movie list counts only when whole: the platform never reads it, and
  // an index that points into a damaged one is refused below.
  for (const Chunk& x : extensions) {
    std::vector<Chunk> lists;
    if (!Children(x, lists)) continue;
    for (const Chunk& l : lists) {
      if (!(l.id == kList && l.type == Tag("movi"))) continue;
      const auto ranges = movies_;
      const auto indexes = movieIndexes_;
      if (!MovieList(l, 0, false)) movies_ = ranges, movieIndexes_ = indexes;
    }
  }
  fault_.clear();
  for (auto& kv : movieIndexes_)
    if (!StandardIndex(kv.first)) return false;
  for (size_t n = 0; n < streams_.size(); ++n) {
    Stream& s = streams_[n];
    for (const Chunk& indx : s.indexes)
      if (!SuperIndex(indx)) return false;
    // Without a usable index the platform's reader walks the movie list, on top of what
    // the index gave it.
    const bool walked = !(U32(main_ + 12) & kHasIndex);
    const uint32_t changes = s.inIndex.paletteChanges + (walked ? s.inMovie.paletteChanges : 0);
    if (changes >= kPaletteChangeLimit) return Refuse("too many palette changes");
    // The reader sizes its table of a stream's chunks by the length the stream header
    // gives, 16 bytes a chunk: a length the file's chunks do not bear out asks for up to
    // 64 GB, which takes a long time to clear or fails.
    if (!s.SampleSize() && s.Length() > std::max(s.inIndex.chunks, s.inMovie.chunks))
      return Refuse("stream longer than its chunks");
    if (s.Type() == Tag("vids") && !VideoFormat(s)) return false;
  }
  return true;
}

bool Walker::HeaderList(const Chunk& hdrl) {
  std::vector<Chunk> parts;
  if (!Children(hdrl, parts)) return false;
  size_t i = 0;
  while (i < parts.size() && parts[i].id != Tag("avih")) ++i;
  if (i == parts.size()) return Refuse("no main header");
  if (parts[i].size != kMainHeaderBytes) return Refuse("main header of the wrong size");
  if (!file_.Read(parts[i].Data(), main_, kMainHeaderBytes)) return Refuse("main header unreadable");
  // The platform takes the chunks right after the main header as the streams' lists, one a
  // stream; a stream counted without its list would be a stream it never made.
  const uint32_t count = Streams();
  size_t lists = 0;
  for (const Chunk& c : parts) lists += c.id == kList && c.type == Tag("strl");
  if (count != lists) return Refuse("stream count differs from the stream lists");
  if (parts.size() - (i + 1) < count) return Refuse("stream lists missing");
  streams_.resize(count);
  for (uint32_t n = 0; n < count; ++n) {
    const Chunk& c = parts[i + 1 + n];
    if (!(c.id == kList && c.type == Tag("strl"))) return Refuse("stream list not after the main header");
    if (!StreamList(c, streams_[n])) return false;
  }
  return true;
}

bool Walker::StreamList(const Chunk& strl, Stream& s) {
  std::vector<Chunk> parts;
  if (!Children(strl, parts)) return false;
  for (const Chunk& c : parts) {
    if (c.id == Tag("strh")) {
      if (++s.headers > 1) return Refuse("two stream headers");
      if (c.size < kStreamHeaderBytes) return Refuse("stream header shorter than its record");
      if (!file_.Read(c.Data(), s.header, kStreamHeaderBytes)) return Refuse("stream header unreadable");
    } else if (c.id == Tag("strf") && c.size > 0) {
      if (++s.formats > 1) return Refuse("two stream formats");
      s.format.resize(c.size);
      if (!file_.Read(c.Data(), s.format.data(), c.size)) return Refuse("stream format unreadable");
    } else if (c.id == Tag("strn")) {
      // The name is read as a string ending in a zero byte, which must be in the chunk.
      std::vector<uint8_t> name(c.size);
      if (!file_.Read(c.Data(), name.data(), c.size) || std::find(name.begin(), name.end(), 0) == name.end())
        return Refuse("stream name without its end");
    } else if (c.id == Tag("indx")) {
      s.indexes.push_back(c);
    }
  }
  if (!s.headers) return Refuse("stream without its header");
  if (s.format.empty()) return Refuse("stream without its format");
  if (s.Type() == Tag("auds") && s.format.size() < kWaveFormatBytes) return Refuse("sound format shorter than its record");
  return true;
}

// The frames of the movie list (and of its record lists), by stream.
bool Walker::MovieList(const Chunk& list, int depth, bool first) {
  if (depth == 0) movies_.push_back(Range{list.Data() + 4, list.End()});
  if (depth > 2) return Refuse("lists nested too deep in the movie list");
  std::vector<Chunk> parts;
  if (!Children(list, parts)) return false;
  for (const Chunk& c : parts) {
    if (c.IsList()) {
      if (!MovieList(c, depth + 1, first)) return false;
      continue;
    }
    if ((uint16_t)c.id == TwoCc("ix")) {
      movieIndexes_[c.at] = c;
      continue;
    }
    if (!first) continue;
    const uint16_t n = StreamNumber(c.id);
    // The platform's walk takes a number one past the last stream as a stream of its own.
    if (n == Streams()) return Refuse("movie chunk of a stream that does not exist");
    if (n < streams_.size()) streams_[n].inMovie.Add(ChunkKind(c.id), c.size);
  }
  return true;
}

// The old index: 16-byte entries whose positions count from the file's start or from the
// movie list's type, as the platform tells them apart (the first entry below the list makes
// that one and the rest relative).
bool Walker::OldIndex(const Chunk& idx1) {
  const uint64_t entries = idx1.size / 16;
  const uint32_t moviType = (uint32_t)(movi_.Data());
  bool absolute = true;
  uint32_t base = 0;
  for (uint64_t e = 0; e < entries; ++e) {
    uint8_t entry[16];
    if (!file_.Read(idx1.Data() + e * 16, entry, 16)) return Refuse("index unreadable");
    const uint32_t id = U32(entry), length = U32(entry + 12);
    uint32_t offset = U32(entry + 8);
    if (e == 0) base = moviType - offset + 4;
    const uint16_t n = StreamNumber(id);
    if (id == Tag("rec ") || n == 0x7F) continue;
    if (n >= Streams()) return Refuse("index entry of a stream that does not exist");
    if (absolute && offset < moviType) absolute = false;
    if (!absolute) offset += base;
    if (!movies_.front().Holds(offset, 8ull + length)) return Refuse("index entry outside the movie list");
    streams_[n].inIndex.Add(ChunkKind(id), length);
  }
  return true;
}

// A standard index (an ix## chunk, or an indx of chunks): its entries are positions from a
// base and sizes (the top bit marks a frame that is no key frame) of chunk data, which must
// lie in a movie list with its chunk header.
bool Walker::StandardIndex(uint64_t at) {
  Chunk c;
  if (!ReadHeader(at, file_.Size(), c)) return false;
  uint8_t h[24];
  if (c.size < sizeof h || !file_.Read(c.Data(), h, sizeof h)) return Refuse("standard index shorter than its header");
  const uint16_t longs = U16(h);
  const uint32_t used = U32(h + 4);
  const uint64_t base = U64(h + 12);
  if (h[3] != 0x01 || longs < 2) return Refuse("standard index of an unknown kind");
  if ((uint64_t)used * longs * 4 > c.size - sizeof h) return Refuse("standard index entries past its chunk");
  for (uint32_t e = 0; e < used; ++e) {
    uint8_t entry[8];
    if (!file_.Read(c.Data() + sizeof h + (uint64_t)e * longs * 4, entry, 8)) return Refuse("standard index unreadable");
    const uint64_t data = base + U32(entry);
    const uint64_t bytes = U32(entry + 4) & 0x7FFFFFFFu;
    if (data < 8 || data < base || !std::any_of(movies_.begin(), movies_.end(), [&](const Range& r) {
          return r.Holds(data - 8, bytes + 8);
        }))
      return Refuse("standard index entry outside the movie lists");
  }
  return true;
}

// A super index (indx in a stream list): entries of 16 bytes naming standard index chunks.
bool Walker::SuperIndex(const Chunk& indx) {
  uint8_t h[24];
  if (indx.size < sizeof h || !file_.Read(indx.Data(), h, sizeof h)) return Refuse("super index shorter than its header");
  const uint16_t longs = U16(h);
  const uint32_t used = U32(h + 4);
  if (h[3] == 0x01) return StandardIndex(indx.at);
  if (h[3] != 0x00 || longs != 4) return Refuse("super index of an unknown kind");
  if ((uint64_t)used * 16 > indx.size - sizeof h) return Refuse("super index entries past its chunk");
  for (uint32_t e = 0; e < used; ++e) {
    uint8_t entry[16];
    if (!file_.Read(indx.Data() + sizeof h + (uint64_t)e * 16, entry, 16)) return Refuse("super index unreadable");
    const uint64_t at = U64(entry);
    const uint32_t bytes = U32(entry + 8);
    if (at > file_.Size() || bytes > file_.Size() - at) return Refuse("super index entry past the file");
    if (!movieIndexes_.count(at)) return Refuse("super index entry not at a standard index in a movie list");
  }
  return true;
}

// The format of a video stream: a bitmap header as long as it says, its colours or masks
// inside the format, a frame of sensible size that agrees with the main header and, for
// frames stored without compression, chunks that hold a whole frame: the frame getter
// hands such a frame on as it reads it, in a buffer as large as the largest chunk.
bool Walker::VideoFormat(Stream& s) {
  if (s.format.size() < sizeof(BITMAPINFOHEADER)) return Refuse("video format shorter than its record");
  BITMAPINFOHEADER h;
  std::memcpy(&h, s.format.data(), sizeof h);
  if (h.biSize < sizeof h || h.biSize > s.format.size()) return Refuse("video format's own size disagrees");
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return Refuse("video frame without a size");
  const uint32_t width = U32(main_ + 32), height = U32(main_ + 36);
  const uint64_t rows = h.biHeight < 0 ? -(int64_t)h.biHeight : h.biHeight;
  if (width && height && ((uint32_t)h.biWidth > width || rows > height)) return Refuse("video frame larger than the movie");
  // Frames of a fixed sample size are read a sample at a time across chunks, up to the
  // stream's length: each chunk must be one whole sample, or the reading runs past the last.
  if (const uint32_t sample = s.SampleSize()) {
    for (const Stream::Frames* f : {&s.inIndex, &s.inMovie})
      if (f->count && (f->smallest != sample || f->largest != sample)) return Refuse("video chunk not one sample");
  }
  const bool packed = h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS;
  uint64_t table = 0;
  const uint32_t bits = h.biBitCount;
  if (h.biCompression == BI_BITFIELDS) {
    if (bits != 16 && bits != 32) return Refuse("bit-field frame of the wrong depth");
    if (h.biSize == sizeof h) table = 12;
  } else if (bits >= 1 && bits <= 8) {
    uint64_t colours = h.biClrUsed ? h.biClrUsed : 1u << bits;
    // A frame without compression uses at most 2^bits of them; a decompressor takes the count.
    if (packed) colours = std::min<uint64_t>(colours, 1u << bits);
    else if (colours > (1u << bits)) return Refuse("more colours than the depth allows");
    table = colours * 4;
  } else {
    table = std::min<uint64_t>(h.biClrUsed, 256) * 4;
  }
  if (h.biSize + table > s.format.size()) return Refuse("colour table past the video format");
  if (packed) {
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
      return Refuse("frame depth unknown");
    const uint64_t frame = (((uint64_t)h.biWidth * bits + 31) / 32) * 4 * rows;
    for (const Stream::Frames* f : {&s.inIndex, &s.inMovie}) {
      if (!f->count) continue;
      if (f->largest < frame || (f->shortest != UINT64_MAX && f->shortest < frame))
        return Refuse("frame chunk shorter than a frame");
    }
  }
  return true;
}

}  // namespace

WalkResult WalkAviFile(const char* path) {
  WalkResult result;
  FileReader file;
  if (!path || !file.Open(path)) {
    result.fault = "file not readable";
    return result;
  }
  Walker walker(file);
  result.sound = walker.Walk();
  if (!result.sound) {
    result.fault = walker.Fault().empty() ? "refused" : walker.Fault();
    // Why a movie was turned away, for whoever traces the program.
    OutputDebugStringA(("Riffconv: " + result.fault + "\n").c_str());
  }
  return result;
}

}  // namespace riff
