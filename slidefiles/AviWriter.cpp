/*
 * Writes an AVI movie through the platform's AVIFile and video compression functions. A File is
 * opened first, PrepareSound adds the audio stream if there is a sound, a VideoWriteStream is made
 * on the File, AviWriteFrame takes the frames in order, and AddSoundToMovie fills the audio last.
 * The first frame fixes the video stream's format, raw or compressed. Helpers of the sound copy
 * throw xerror, which the public functions turn into a code kept in the File; the video side keeps
 * its own code in the stream. The File must outlive its video stream, as its destructor closes the
 * AVIFile library.
 */
#include "platform/Sjis.h"
#include "slidefiles/AviWriter.h"

#include <algorithm>

#include <cstring>
#include <new>

namespace avi {

namespace {

// AviErrorMessageId gives this code 11220 + (117 - 101) = 11236, the last message of the
// consecutive run.
constexpr HRESULT kCannotCompress = MAKE_AVIERR(117);

// An AVIFile failure carried out of the audio copy.
struct xerror {
  HRESULT code;
};

// Treats every nonzero result as a failure, positive ones included. Call it only below a try that
// catches xerror, as PrepareSound and AddSoundToMovie have.
void Check(HRESULT r) {
  if (r) throw xerror{r};
}

// A stream handle, released on destruction when owned, with the work buffer of the copy.
class Stream {
 public:
  // Pass owned = false for a handle the caller releases itself, as CopyAudio does with its source.
  // A null handle is allowed and releases nothing.
  explicit Stream(PAVISTREAM s, bool owned = true) : stream_(s), owned_(owned) {}
  ~Stream() {
    if (stream_ && owned_) AVIStreamRelease(stream_);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  PAVISTREAM Get() const { return stream_; }
  // Reads a block of samples at `at`: as many as a convenient read gives, else 4096.
  LONG ReadBlock(LONG at) {
    LONG bytes = 0, samples = 0;
    // With a null buffer the read only reports the sizes; the real read follows once the buffer is
    // large enough.
    AVIStreamRead(stream_, at, AVISTREAMREAD_CONVENIENT, nullptr, 0, &bytes, &samples);
    if (bytes <= 0 || samples <= 0) {
      bytes = samples = 0;
      AVIStreamRead(stream_, at, 4096, nullptr, 0, &bytes, &samples);
    }
    if (bytes <= 0 || samples <= 0) throw xerror{AVIERR_NODATA};
    buffer_.assign(size_t(bytes), 0);
    LONG read = 0;
    bytes = LONG(buffer_.size());
    // bytes goes in as the buffer's size and comes back as the count actually read.
    Check(AVIStreamRead(stream_, at, samples, buffer_.data(), bytes, &bytes, &read));
    bytesRead_ = bytes;
    return read;
  }
  void* Buffer() { return buffer_.data(); }
  LONG BytesRead() const { return bytesRead_; }

 private:
  PAVISTREAM stream_;
  bool owned_;
  std::vector<uint8_t> buffer_;
  LONG bytesRead_ = 0;
};

// Opens the first audio stream, or gives null on failure. The caller owns the reference and must
// release it.
PAVISTREAM OpenAudio(const char* path) {
  PAVISTREAM s = nullptr;
  if (AVIStreamOpenFromFileA(&s, path, streamtypeAUDIO, 0, OF_READ | OF_SHARE_DENY_WRITE, nullptr) != 0) return nullptr;
  return s;
}

// Copies samples [from, from + count) of the source to the end of the target.
void CopySamples(Stream& source, PAVISTREAM target, LONG sampleSize, LONG from, LONG count, LONG& written) {
  for (LONG at = from; at < from + count;) {
    LONG n = source.ReadBlock(at);
    // A read may run past the range asked for: with 4000 samples wanted and 8000 read, only the
    // first 4000 are written.
    if (n > from + count - at) n = from + count - at;
    if (n <= 0) break;
    // A block cut short writes only the bytes of its samples.
    const LONG bytes = sampleSize > 0 ? n * sampleSize : source.BytesRead();
    // Appended at the stream's own end: Wine's writer counts an audio stream's length in
    // blocks, not samples, and refuses any other position.
    Check(AVIStreamWrite(target, AVIStreamLength(target), n, source.Buffer(), bytes, AVIIF_KEYFRAME, nullptr, nullptr));
    written += n;
    at += n;
  }
}

// The stream of the sound in the movie, with the sound's information and format.
PAVISTREAM MakeAudioStream(File& file, PAVISTREAM source) {
  AVISTREAMINFOA info{};
  Check(AVIStreamInfoA(source, &info, sizeof info));
  // The new stream starts empty: the copy appends its samples.
  info.dwStart = 0;
  info.dwLength = 0;
  PAVISTREAM made = nullptr;
  Check(AVIFileCreateStreamA(file.Handle(), &made, &info));
  // Holds the new stream so that a Check failing below releases it. On success the AVIStreamAddRef
  // at the end gives the caller a reference that outlives this owner.
  Stream owner(made);
  const LONG start = AVIStreamStart(source);
  LONG formatBytes = 0;
  // A null format asks only for its size. The format has to be set on the new stream before any
  // samples are written.
  Check(AVIStreamReadFormat(source, start, nullptr, &formatBytes));
  std::vector<uint8_t> format(size_t(formatBytes > 0 ? formatBytes : 0));
  Check(AVIStreamReadFormat(source, start, format.data(), &formatBytes));
  Check(AVIStreamSetFormat(made, 0, format.data(), formatBytes));
  AVIStreamAddRef(made);
  return made;
}

// Whether the sound has samples and a duration (a sound of none is copied as nothing).
bool HasLength(PAVISTREAM source) {
  const LONG length = AVIStreamLength(source);
  return length > 0 && AVIStreamSampleToTime(source, length) > 0;
}

// Fills lengthMs with whole copies and then a part. For a sound of 1000 ms at 8000 samples a
// second and a movie of 2500 ms, repeat gives two whole copies and 500 ms more, 20000 samples;
// without repeat lengthMs is cut to 1000 and one copy of 8000 is made.
void CopyAudio(File& file, PAVISTREAM sourceHandle, LONG lengthMs, bool repeat) {
  Stream source(sourceHandle, false);
  const LONG start = AVIStreamStart(sourceHandle), length = AVIStreamLength(sourceHandle);
  if (start == -1 || length == -1) throw xerror{AVIERR_ERROR};
  const LONG n = AVIStreamSampleToTime(sourceHandle, length);
  if (n == -1) throw xerror{AVIERR_BADPARAM};
  // A sound of no length has nothing to copy; the movie goes without audio.
  if (length <= 0 || n <= 0) return;
  AVISTREAMINFOA info{};
  Check(AVIStreamInfoA(sourceHandle, &info, sizeof info));
  PAVISTREAM made = file.AudioStream();
  // Owns the stream only when it is made here; a prepared one stays the File's, and the null
  // handle then releases nothing.
  Stream target(made ? nullptr : MakeAudioStream(file, sourceHandle));
  if (!made) made = target.Get();
  if (!repeat && n < lengthMs) lengthMs = n;
  LONG written = 0;
  const LONG sampleSize = LONG(info.dwSampleSize);
  // n is above zero after the early return, so the division and the remainder below are defined.
  for (LONG whole = lengthMs / n; whole > 0; --whole) CopySamples(source, made, sampleSize, start, length, written);
  const LONG rest = lengthMs % n;
  if (rest > 0) {
    const LONG samples = AVIStreamTimeToSample(sourceHandle, rest);
    if (samples == -1) throw xerror{AVIERR_BADPARAM};
    // Converting time to samples may round past the end, so the part is held to the sound's
    // length.
    CopySamples(source, made, sampleSize, start, samples < length ? samples : length, written);
  }
}

}  // namespace

File::File(const char* path, UINT mode) : path_(path ? path : "") {
  // Paired with AVIFileExit in the destructor, which runs even when the open below fails.
  AVIFileInit();
  error_ = AVIFileOpenA(&file_, path, mode, nullptr);
  if (error_) file_ = nullptr;
}

File::~File() {
  // The stream goes before the file it belongs to, and the library is closed after both.
  if (audio_) AVIStreamRelease(audio_);
  if (file_) AVIFileRelease(file_);
  AVIFileExit();
}

bool File::CanOpenSound(const char* soundPath) const {
  if (error_ || !soundPath || !soundPath[0]) return false;
  PAVISTREAM s = OpenAudio(soundPath);
  if (!s) return false;
  AVIStreamRelease(s);
  return true;
}

HRESULT File::PrepareSound(const char* soundPath) {
  // A second call makes no second stream: it returns the current code, as does a call on a file
  // that has already failed.
  if (error_ || audio_ || !file_) return error_;
  PAVISTREAM source = OpenAudio(soundPath);
  if (!source) return error_ = AVIERR_FILEOPEN;
  try {
    if (HasLength(source)) audio_ = MakeAudioStream(*this, source);
  } catch (const xerror& e) {
    error_ = e.code;
  } catch (...) {
    error_ = AVIERR_ERROR;
  }
  // Reached on success and after either catch, so the source is released on each path. The new
  // stream does not need it: AddSoundToMovie opens the sound again.
  AVIStreamRelease(source);
  return error_;
}

uint64_t File::SoundBytesPerSecond() const {
  if (!audio_) return 0;
  AVISTREAMINFOA info{};
  if (AVIStreamInfoA(audio_, &info, sizeof info) != 0 || !info.dwScale) return 0;
  // Samples a second times bytes a sample, plus one to cover the fraction the division drops: rate
  // 8000, scale 1 and size 1 give 8001. A sample size of 0 counts as 1, and the product is taken
  // in 64 bits.
  return uint64_t(info.dwRate) * std::max<DWORD>(info.dwSampleSize, 1) / info.dwScale + 1;
}

std::string VideoStreamName(const std::string& moviePath) {
  const char* suffix = " ﾋﾞﾃﾞｵ #1";
  std::string name = sjis::FileNameOf(moviePath);
  // The field's size less the terminating zero and the suffix, so a long name loses its own end
  // and never the suffix.
  const size_t room = sizeof(AVISTREAMINFOA::szName) - 1 - std::strlen(suffix);
  if (name.size() > room) name.resize(room);
  return name + suffix;
}

// ---- VideoCompressor -----------------------------------------------------------------

VideoCompressor::VideoCompressor(int width, int height) {
  codec_ = ICOpen(ICTYPE_VIDEO, mmioFOURCC('m', 's', 'v', 'c'), ICMODE_COMPRESS);
  if (!codec_) return;
  // A codec that opens is no use unless it takes 24-bit frames of this size.
  BITMAPINFOHEADER in{};
  in.biSize = sizeof in;
  in.biWidth = width;
  in.biHeight = height;
  in.biPlanes = 1;
  in.biBitCount = 24;
  in.biCompression = BI_RGB;
  // Each row is padded to a multiple of 4 bytes: 41 pixels take 123 bytes, stored as 124.
  in.biSizeImage = DWORD(((width * 3 + 3) & ~3) * height);
  // The null output format asks whether the codec can compress these frames into any format at
  // all.
  if (ICCompressQuery(codec_, &in, nullptr) != ICERR_OK) {
    ICClose(codec_);
    codec_ = nullptr;
    return;
  }
  ICINFO info{};
  info.dwSize = sizeof info;
  // quality_ stays 0 for a codec that does not announce a quality setting.
  if (ICGetInfo(codec_, &info, sizeof info) && (info.dwFlags & VIDCF_QUALITY)) quality_ = 10000;
}

VideoCompressor::~VideoCompressor() {
  if (codec_) {
    if (started_) ICCompressEnd(codec_);
    ICClose(codec_);
  }
}

// Gets the output format first, since the buffer size and ICCompressBegin both depend on it.
// started_ is set only at the end, so the destructor ends only a compression that began.
bool VideoCompressor::Start(const BITMAPINFOHEADER& header) {
  const LRESULT formatBytes = ICCompressGetFormatSize(codec_, &header);
  // output_ holds a bare header, and AviWriteFrame copies it as one; a codec format with anything
  // after the header is refused.
  if (formatBytes != (LRESULT)sizeof(BITMAPINFOHEADER)) return false;
  output_.assign(sizeof(BITMAPINFOHEADER), 0);
  if (ICCompressGetFormat(codec_, &header, (BITMAPINFO*)output_.data()) != ICERR_OK) return false;
  // The codec's upper bound for one compressed frame, so the same buffer serves each frame.
  const DWORD size = DWORD(ICCompressGetSize(codec_, &header, (BITMAPINFO*)output_.data()));
  if (!size) return false;
  buffer_.assign(size, 0);
  if (ICCompressBegin(codec_, &header, (BITMAPINFO*)output_.data()) != ICERR_OK) return false;
  started_ = true;
  return true;
}

bool VideoCompressor::Compress(const BITMAPINFOHEADER& header, const void* pixels, LONG frame, bool keyFrame) {
  if (!codec_) return false;
  try {
    if (!started_ && !Start(header)) {
      // With output_ emptied, OutputFormat() is null and OutputBytes() is 0 again.
      output_.clear();
      buffer_.clear();
      return false;
    }
    BITMAPINFOHEADER* out = (BITMAPINFOHEADER*)output_.data();
    const BITMAPINFOHEADER* prevHeader = previous_.empty() ? nullptr : (const BITMAPINFOHEADER*)previous_.data();
    const void* prevBits = previous_.empty() ? nullptr : previous_.data() + sizeof(BITMAPINFOHEADER);
    DWORD ckid = 0;
    flags_ = 0;
    // The codec writes the compressed size into out->biSizeImage, which OutputBytes() then
    // reports; buffer_ itself keeps its full size.
    if (ICCompress(codec_, keyFrame ? ICCOMPRESS_KEYFRAME : 0, out, buffer_.data(), const_cast<BITMAPINFOHEADER*>(&header),
                   const_cast<void*>(pixels), &ckid, &flags_, frame, 0, quality_,
                   const_cast<BITMAPINFOHEADER*>(prevHeader), const_cast<void*>(prevBits)) != ICERR_OK)
      return false;
    // The uncompressed frame is kept as the reference for the next one, and only after a success.
    // Its size comes from header.biSizeImage, so that field must be filled in and match the
    // pixels.
    previous_.resize(sizeof header + header.biSizeImage);
    std::memcpy(previous_.data(), &header, sizeof header);
    std::memcpy(previous_.data() + sizeof header, pixels, header.biSizeImage);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The next frame is then compressed with no previous one. Flushing does not itself ask for a key
// frame; AviWriteFrame asks for that only at frame 0.
void VideoCompressor::Flush() { previous_.clear(); }

// ---- VideoWriteStream ----------------------------------------------------------------

VideoWriteStream::VideoWriteStream(File& file, bool useCompressor, int width, int height, DWORD rate, DWORD scale) {
  info_.fccType = streamtypeVIDEO;
  info_.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
  info_.dwScale = scale;
  info_.dwRate = rate;
  info_.dwQuality = 10000;
  info_.rcFrame = RECT{0, 0, width, height};
  lstrcpynA(info_.szName, VideoStreamName(file.Path()).c_str(), sizeof info_.szName);
  if (useCompressor) {
    compressor = std::make_unique<VideoCompressor>(width, height);
    // Without a usable codec the stream keeps the raw 'DIB ' handler set above, and AviWriteFrame
    // takes its raw path.
    if (!compressor->Opened()) {
      compressor.reset();
    } else {
      info_.fccHandler = mmioFOURCC('m', 's', 'v', 'c');
      info_.dwQuality = compressor->Quality();
    }
  }
  if (!file.Handle()) {
    error = file.Error() ? file.Error() : AVIERR_ERROR;
    return;
  }
  error = AVIFileCreateStreamA(file.Handle(), &stream, &info_);
  if (error) stream = nullptr;
}

VideoWriteStream::~VideoWriteStream() {
  compressor.reset();
  if (stream) AVIStreamRelease(stream);
}

}  // namespace avi

namespace {

// Whether `bytes` more of frame data still fit the movie's room; counts them when they do.
bool TakeRoom(avi::VideoWriteStream& s, uint64_t bytes) {
  // A 3600-byte frame takes 3600 + 0 + 8 + 16 = 3624 bytes; one of 3601 is padded by a byte and
  // takes 3626. A refused frame leaves written as it was.
  const uint64_t need = bytes + (bytes & 1) + 8 + 16;  // padded chunk, its header, its index entry
  if (s.written + need > s.room) {
    s.error = AVIERR_FILEWRITE;
    return false;
  }
  s.written += need;
  return true;
}

}  // namespace

void AviWriteFrame(avi::VideoWriteStream& s, const void* bits, const BITMAPINFOHEADER& header) {
  if (s.Failed()) return;
  if (s.compressor) {
    if (!s.compressor->Compress(header, bits, s.frames, s.frames == 0)) {
      s.error = avi::kCannotCompress;
    } else {
      if (s.frames == 0) {
        // The codec's format exists only after the first Compress, so it is set here and not when
        // the stream is made. biSizeImage holds this first frame's size by now, so the copy gets
        // the buffer's size, the bound for later frames.
        BITMAPINFOHEADER format = *s.compressor->OutputFormat();
        format.biSizeImage = s.compressor->BufferBytes();
        s.error = AVIStreamSetFormat(s.stream, 0, &format, sizeof format);
      }
      // Room is taken only while nothing has failed, and the frame is written only if it fits.
      if (!s.Failed() && TakeRoom(s, s.compressor->OutputBytes()))
        s.error = AVIStreamWrite(s.stream, s.frames, 1, const_cast<void*>(s.compressor->OutputBits()),
                                 LONG(s.compressor->OutputBytes()), s.compressor->LastFlags(), nullptr, nullptr);
    }
  } else {
    if (s.frames == 0) {
      BITMAPINFOHEADER format = header;
      s.error = AVIStreamSetFormat(s.stream, 0, &format, sizeof format);
    }
    // Raw frames stand alone, so each is marked a key frame.
    if (!s.Failed() && TakeRoom(s, header.biSizeImage))
      s.error = AVIStreamWrite(s.stream, s.frames, 1, const_cast<void*>(bits), LONG(header.biSizeImage), AVIIF_KEYFRAME,
                               nullptr, nullptr);
  }
  ++s.frames;
}

void AviFlushCompressor(avi::VideoWriteStream& s) {
  if (s.compressor) s.compressor->Flush();
}

HRESULT AddSoundToMovie(avi::File& file, const char* soundPath, LONG milliseconds, bool repeat) {
  if (file.Error()) return file.Error();
  HRESULT result = 0;
  PAVISTREAM source = avi::OpenAudio(soundPath);
  if (!source) {
    result = AVIERR_FILEOPEN;
  } else {
    try {
      avi::CopyAudio(file, source, milliseconds, repeat);
    } catch (const avi::xerror& e) {
      result = e.code;
    } catch (...) {
      result = AVIERR_ERROR;
    }
    AVIStreamRelease(source);
  }
  // The file had no error on entry, so this never hides an earlier one.
  file.SetError(result);
  return result;
}

unsigned AviErrorMessageId(HRESULT code) {
  // The subtraction is unsigned: a code below the AVIFile range wraps to a huge number and falls
  // through to 11238. A write error, number 110, gives 11220 + 9 = 11229.
  const unsigned n = unsigned(code) - unsigned(MAKE_AVIERR(0));
  if (n >= 101 && n <= 117) return 11220 + (n - 101);
  if (n == 198) return 11237;
  return 11238;
}
