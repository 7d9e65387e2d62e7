#include "AviFrame.h"

#include <shlwapi.h>
#include <vfw.h>

#include <cstring>
#include <string>
#include <vector>

#include "CinepakCheck.h"
#include "RiffWalk.h"
#include "common/DrawDibHandle.h"

namespace riff {

namespace {

// AVIFile names each stream "<file name> <type> #<n>" in a 64-character field without
// looking at the name's length: a longer file name runs over the stream's other fields.
// Names up to this many bytes leave room for the longest type and number.
constexpr size_t kStreamNameRoom = 32;

// The path AVIFile is given: the file's own, or for a long file name its short name.
// Empty when the file has no name short enough.
std::string NameForAviFile(const char* path) {
  if (std::strlen(PathFindFileNameA(path)) <= kStreamNameRoom) return path;
  char shortPath[MAX_PATH];
  const DWORD n = GetShortPathNameA(path, shortPath, sizeof shortPath);
  if (n == 0 || n >= sizeof shortPath || std::strlen(PathFindFileNameA(shortPath)) > kStreamNameRoom) return "";
  return shortPath;
}

// One AVIFile session and the file's first video stream, both ended on every path.
class AviStream {
 public:
  AviStream() { AVIFileInit(); }
  ~AviStream() {
    if (stream_) AVIStreamRelease(stream_);
    AVIFileExit();
  }
  AviStream(const AviStream&) = delete;
  AviStream& operator=(const AviStream&) = delete;

  HRESULT Open(const char* path) {
    if (!path) return AVIERR_FILEOPEN;
    // AVIFile reads only a file whose structure holds together; any other is a file it
    // cannot read.
    if (!WalkAviFile(path).sound) return AVIERR_FILEREAD;
    const std::string name = NameForAviFile(path);
    if (name.empty()) return AVIERR_FILEREAD;
    const HRESULT result =
        AVIStreamOpenFromFileA(&stream_, name.c_str(), streamtypeVIDEO, 0, OF_SHARE_DENY_READ, nullptr);
    if (FAILED(result)) {
      stream_ = nullptr;
      return result;
    }
    start_ = AVIStreamStart(stream_);
    return S_OK;
  }
  PAVISTREAM Get() const { return stream_; }
  LONG Start() const { return start_; }

 private:
  PAVISTREAM stream_ = nullptr;
  LONG start_ = 0;
};

class FrameGetter {
 public:
  explicit FrameGetter(PAVISTREAM stream) : getter_(AVIStreamGetFrameOpen(stream, nullptr)) {}
  ~FrameGetter() {
    if (getter_) AVIStreamGetFrameClose(getter_);
  }
  FrameGetter(const FrameGetter&) = delete;
  FrameGetter& operator=(const FrameGetter&) = delete;
  PGETFRAME Get() const { return getter_; }

 private:
  PGETFRAME getter_;
};

// The frames the frame getter decompresses to give the one at `start`, from the key frame
// before it, when a decompressor that trusts its input will get them: each is read here
// first and checked.
bool CompressedFramesAreSound(PAVISTREAM stream, LONG start) {
  BITMAPINFOHEADER format = {};
  LONG size = sizeof format;
  // The header is the start of the format: a longer format is "too large" for it.
  const HRESULT result = AVIStreamReadFormat(stream, start, &format, &size);
  if (FAILED(result) && result != AVIERR_BUFFERTOOSMALL) return false;
  if (format.biCompression != mmioFOURCC('c', 'v', 'i', 'd')) return true;
  if (format.biWidth <= 0 || format.biHeight <= 0) return false;
  const LONG key = AVIStreamFindSample(stream, start, FIND_KEY | FIND_PREV);
  if (key < 0) return true;  // nothing to decompress: the getter finds no frame either
  std::vector<uint8_t> data;
  for (LONG frame = key; frame <= start; ++frame) {
    LONG bytes = 0;
    if (FAILED(AVIStreamRead(stream, frame, 1, nullptr, 0, &bytes, nullptr)) || bytes < 0) return false;
    data.assign((size_t)bytes, 0);
    LONG read = 0;
    if (bytes && (FAILED(AVIStreamRead(stream, frame, 1, data.data(), bytes, &read, nullptr)) || read != bytes))
      return false;
    // An empty chunk is a frame the getter skips.
    if (bytes && !CinepakFrameIsSound(data.data(), data.size(), (uint32_t)format.biWidth, (uint32_t)format.biHeight))
      return false;
  }
  return true;
}

}  // namespace

// A file without a video stream is a failure to open, not a stream without data.
xtd::XtdError ErrorFromOpen(HRESULT result) {
  return result == AVIERR_NODATA ? xtd::kErrRead : ErrorFromResult(result);
}

xtd::XtdError ErrorFromResult(HRESULT result) {
  switch ((uint32_t)result) {
    case (uint32_t)AVIERR_BADFORMAT: return xtd::kErrNotFormat;
    case (uint32_t)AVIERR_MEMORY: return xtd::kErrMemory;
    case (uint32_t)AVIERR_NODATA: return xtd::kErrVariant;
  }
  return xtd::kErrRead;
}

bool CanOpenAvi(const char* path, xtd::XtdError& error) {
  AviStream avi;
  const HRESULT result = avi.Open(path);
  if (FAILED(result)) error = ErrorFromOpen(result);
  return SUCCEEDED(result);
}

bool ReadAviFormat(const char* path, xtd::FrameFormat& format, xtd::XtdError& error) {
  AviStream avi;
  HRESULT result = avi.Open(path);
  if (FAILED(result)) {
    error = ErrorFromOpen(result);
    return false;
  }
  LONG size = 0;
  result = AVIStreamReadFormat(avi.Get(), avi.Start(), nullptr, &size);
  if (FAILED(result)) {
    error = ErrorFromResult(result);
    return false;
  }
  if (size < 0 || size > (LONG)sizeof(xtd::FrameFormat)) {
    error = ErrorFromResult(AVIERR_BADFORMAT);
    return false;
  }
  std::memset(&format, 0, sizeof format);
  LONG got = size;
  result = AVIStreamReadFormat(avi.Get(), avi.Start(), &format, &got);
  if (FAILED(result) || got != size) {
    error = FAILED(result) ? ErrorFromResult(result) : xtd::kErrRead;
    return false;
  }
  return true;
}

bool ReadAviFrame(const char* path, bool preview, HINSTANCE module, XTNDPicture* record, xtd::XtdError& error) {
  AviStream avi;
  const HRESULT result = avi.Open(path);
  if (FAILED(result)) {
    error = ErrorFromOpen(result);
    return false;
  }
  if (!CompressedFramesAreSound(avi.Get(), avi.Start())) {
    OutputDebugStringA("Riffconv: a frame the decompressor cannot be given\n");
    error = xtd::kErrRead;
    return false;
  }
  FrameGetter getter(avi.Get());
  if (!getter.Get()) {
    error = ErrorFromResult(AVIERR_UNSUPPORTED);
    return false;
  }
  const auto* packed = static_cast<const uint8_t*>(AVIStreamGetFrame(getter.Get(), avi.Start()));
  if (!packed || reinterpret_cast<const BITMAPINFOHEADER*>(packed)->biSize != sizeof(BITMAPINFOHEADER)) {
    error = xtd::kErrRead;
    return false;
  }
  // The frame's header and its colours (or masks), within what the block can hold.
  xtd::FrameFormat frame;
  std::memset(&frame, 0, sizeof frame);
  std::memcpy(&frame.header, packed, sizeof frame.header);
  const uint32_t table = xtd::TableBytes(frame.header);
  std::memcpy(frame.colours, packed + sizeof frame.header, table);
  BITMAPINFOHEADER source = frame.header;
  if (source.biCompression != BI_BITFIELDS) source.biClrUsed = table / 4;
  if (frame.header.biHeight < 0) frame.header.biHeight = -frame.header.biHeight;
  const uint8_t* pixels = packed + sizeof(BITMAPINFOHEADER) + table;

  const xtd::FrameFormat target = xtd::TargetFormat(frame, preview);
  xtd::FrameCanvas canvas;
  xtd::DrawDib dib;
  if (!dib.Get() || !canvas.Create(target)) {
    error = xtd::kErrMemory;
    return false;
  }
  // DrawDib takes a packed header: the frame's header followed by its table.
  xtd::FrameFormat drawn;
  std::memcpy(&drawn.header, &source, sizeof source);
  std::memcpy(drawn.colours, packed + sizeof(BITMAPINFOHEADER), table);
  const xtd::UprightRows rows(drawn.header, pixels);
  if (!xtd::DrawFrameAt(dib.Get(), canvas.Dc(), target.header.biWidth, target.header.biHeight, &drawn.header,
                        const_cast<uint8_t*>(rows.Pixels()))) {
    error = xtd::kErrRead;
    return false;
  }
  if (preview) xtd::DrawPreviewIcon(canvas.Dc(), module);
  if (!xtd::DeliverFrame(frame, target, canvas, record)) {
    error = xtd::kErrMemory;
    return false;
  }
  return true;
}

}  // namespace riff
