// The AVI writer of the movie output: a file, one video stream of 24-bit frames, compressed
// with the Video 1 codec when the codec can compress them and raw ('DIB ') otherwise, and the
// audio of a sound file copied in at the end. Failures are AVIFile error codes kept in the
// objects; after the first one nothing more is written. Knows no window, so it is tested
// alone.
#pragma once
#include <windows.h>
#include <vfw.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace avi {

class File {
 public:
  File(const char* path, UINT mode);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  PAVIFILE Handle() const { return file_; }
  HRESULT Error() const { return error_; }
  void SetError(HRESULT error) { error_ = error; }
  const std::string& Path() const { return path_; }
  // Whether the sound file opens as an audio stream (its first 'auds' stream).
  bool CanOpenSound(const char* soundPath) const;
  // Makes the audio stream for the sound before any frame is written (the platform's
  // writer adds no stream once frames are on the disk); a sound of no length makes none.
  // The result becomes the file's error code.
  HRESULT PrepareSound(const char* soundPath);
  PAVISTREAM AudioStream() const { return audio_; }
  // The prepared sound's bytes for a second of movie (0 without one).
  uint64_t SoundBytesPerSecond() const;

 private:
  PAVIFILE file_ = nullptr;
  PAVISTREAM audio_ = nullptr;
  HRESULT error_ = 0;
  std::string path_;
};

// The Video 1 codec for one stream's frames.
class VideoCompressor {
 public:
  // Opens the codec for frames of width x height, 24 bits; Opened() tells whether it can
  // compress them (a codec that opens but refuses such frames counts as none).
  VideoCompressor(int width, int height);
  ~VideoCompressor();
  VideoCompressor(const VideoCompressor&) = delete;
  VideoCompressor& operator=(const VideoCompressor&) = delete;
  bool Opened() const { return codec_ != nullptr; }
  DWORD Quality() const { return quality_; }
  bool Compress(const BITMAPINFOHEADER& header, const void* pixels, LONG frame, bool keyFrame);
  void Flush();
  const BITMAPINFOHEADER* OutputFormat() const { return output_.empty() ? nullptr : (const BITMAPINFOHEADER*)output_.data(); }
  const void* OutputBits() const { return buffer_.data(); }
  DWORD OutputBytes() const { return OutputFormat() ? OutputFormat()->biSizeImage : 0; }
  DWORD BufferBytes() const { return DWORD(buffer_.size()); }
  DWORD LastFlags() const { return flags_; }

 private:
  bool Start(const BITMAPINFOHEADER& header);

  HIC codec_ = nullptr;
  DWORD quality_ = 0;
  bool started_ = false;
  std::vector<uint8_t> output_;
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> previous_;  // header then pixels; empty after Flush
  DWORD flags_ = 0;
};

class VideoWriteStream {
 public:
  // Frames of width x height at rate / scale frames a second, through the codec when
  // useCompressor asks for it and it can compress them.
  VideoWriteStream(File& file, bool useCompressor, int width, int height, DWORD rate, DWORD scale);
  ~VideoWriteStream();
  VideoWriteStream(const VideoWriteStream&) = delete;
  VideoWriteStream& operator=(const VideoWriteStream&) = delete;
  bool Failed() const { return error != 0 || !stream; }
  bool HasCompressor() const { return compressor != nullptr; }
  // The stream information the stream was made with.
  const AVISTREAMINFOA& Info() const { return info_; }

  PAVISTREAM stream = nullptr;
  HRESULT error = 0;
  LONG frames = 0;
  std::unique_ptr<VideoCompressor> compressor;
  // The platform's writer keeps 32-bit offsets: past 2 GB it writes a file no player reads
  // to the end. The bytes the frames (with their chunk headers and index entries) may take;
  // a caller that adds a sound afterwards takes the sound's bytes off. A frame that would
  // pass it fails the stream with AVIERR_FILEWRITE.
  static constexpr uint64_t kMovieRoom = 0x7FFFFFFFull - (16ull << 20);
  uint64_t room = kMovieRoom;
  uint64_t written = 0;

 private:
  AVISTREAMINFOA info_{};
};

// The stream name of a movie: its file name and extension, then " ﾋﾞﾃﾞｵ #1", the name cut
// so that both fit the 64-byte field.
std::string VideoStreamName(const std::string& moviePath);

}  // namespace avi

// Writes one frame (a 40-byte header and its bottom-up pixels) unless the stream failed, and
// counts it.
void AviWriteFrame(avi::VideoWriteStream& stream, const void* bits, const BITMAPINFOHEADER& header);
// Forgets the compressor's previous frame (raw streams have none).
void AviFlushCompressor(avi::VideoWriteStream& stream);
// Copies the sound's audio into the movie for `milliseconds` (repeated to fill them when
// `repeat`, else at most once), into the stream PrepareSound made or a new one; the result
// becomes the file's error code and is returned. A sound of no length adds nothing and is
// no error.
HRESULT AddSoundToMovie(avi::File& file, const char* soundPath, LONG milliseconds, bool repeat);
// The message of an AVIFile error code (11220..11238).
unsigned AviErrorMessageId(HRESULT code);
