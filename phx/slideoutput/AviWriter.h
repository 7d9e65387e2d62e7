// The least AVI writer of the movie output: a file, one raw video stream ('DIB ') and its
// frames. Failures are AVIFile error codes kept in the objects; after the first one nothing
// more is written. The codec path (Video 1) and the audio copy are not here.
#pragma once
#include <windows.h>
#include <vfw.h>

#include <cstdint>
#include <string>

namespace avi {

class File {
 public:
  File(const char* path, UINT mode);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  PAVIFILE Handle() const { return file_; }
  HRESULT Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  PAVIFILE file_ = nullptr;
  HRESULT error_ = 0;
  std::string path_;
};

class VideoWriteStream {
 public:
  // Raw frames of width x height at rate / scale frames a second.
  VideoWriteStream(File& file, int width, int height, DWORD rate, DWORD scale);
  ~VideoWriteStream();
  VideoWriteStream(const VideoWriteStream&) = delete;
  VideoWriteStream& operator=(const VideoWriteStream&) = delete;
  bool Failed() const { return error != 0 || !stream; }

  PAVISTREAM stream = nullptr;
  HRESULT error = 0;
  LONG frames = 0;
};

}  // namespace avi

// Writes one frame (a 40-byte header and its bottom-up pixels) unless the stream failed, and
// counts it.
void AviWriteFrame(avi::VideoWriteStream& stream, const void* bits, const BITMAPINFOHEADER& header);
// Forgets the compressor's previous frame (raw streams have none).
void AviFlushCompressor(avi::VideoWriteStream& stream);
