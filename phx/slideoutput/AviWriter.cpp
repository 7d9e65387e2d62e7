/*
 * Opens an AVI file through Video for Windows, adds one raw video stream and appends frames to it.
 * Errors stay in the objects: a failed open hands its code to the stream, and a failed stream
 * makes AviWriteFrame do nothing. Streams have to be released before their File.
 */
#include "phx/slideoutput/AviWriter.h"

#include <cstring>

namespace avi {

File::File(const char* path, UINT mode) : path_(path ? path : "") {
  AVIFileInit();
  error_ = AVIFileOpenA(&file_, path, mode, nullptr);
  // The destructor and VideoWriteStream tell a failed open by the null handle.
  if (error_) file_ = nullptr;
}

File::~File() {
  if (file_) AVIFileRelease(file_);
  AVIFileExit();
}

VideoWriteStream::VideoWriteStream(File& file, int width, int height, DWORD rate, DWORD scale) {
  if (!file.Handle()) {
    error = file.Error() ? file.Error() : AVIERR_ERROR;
    return;
  }
  AVISTREAMINFOA info{};
  info.fccType = streamtypeVIDEO;
  info.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
  info.dwScale = scale;
  info.dwRate = rate;
  info.dwQuality = 10000;
  info.rcFrame = RECT{0, 0, width, height};
  // The file's name and extension, then the stream's own suffix, within the 64-byte field.
  const char* suffix = " ﾋﾞﾃﾞｵ #1";
  // Without a separator npos + 1 wraps to 0, so the whole path serves as the name.
  std::string name = file.Path().substr(file.Path().find_last_of("\\/") + 1);
  const size_t room = sizeof info.szName - 1 - std::strlen(suffix);
  if (name.size() > room) name.resize(room);
  name += suffix;
  std::strncpy(info.szName, name.c_str(), sizeof info.szName - 1);
  error = AVIFileCreateStreamA(file.Handle(), &stream, &info);
  if (error) stream = nullptr;
}

VideoWriteStream::~VideoWriteStream() {
  if (stream) AVIStreamRelease(stream);
}

}  // namespace avi

void AviWriteFrame(avi::VideoWriteStream& s, const void* bits, const BITMAPINFOHEADER& header) {
  if (s.Failed()) return;
  // The format has to be set before any data, so the first frame's header fixes it for the stream.
  if (s.frames == 0) {
    BITMAPINFOHEADER format = header;
    s.error = AVIStreamSetFormat(s.stream, 0, &format, sizeof format);
  }
  if (!s.Failed())
    s.error = AVIStreamWrite(s.stream, s.frames, 1, const_cast<void*>(bits), LONG(header.biSizeImage), AVIIF_KEYFRAME,
                             nullptr, nullptr);
  ++s.frames;
}

void AviFlushCompressor(avi::VideoWriteStream&) {}
