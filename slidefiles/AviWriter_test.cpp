// The AVI writer alone: raw 24-bit frames when the codec cannot compress them, the stream's
// name and rate, the sound copied once or repeated to the movie's length, and the messages
// of the error codes. The movie is read back through AVIFile here; check-avi-output.sh reads
// it with ffprobe and ffmpeg on the host.
#include "slidefiles/AviWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/SuiteTest.h"

namespace {

// A 8000-Hz, 8-bit mono WAV of the given samples.
void WriteWav(const std::string& path, int samples) {
  std::string f = "RIFF....WAVEfmt ";
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) f += char(v >> (8 * i)); };
  auto put16 = [&](uint16_t v) { f += char(v), f += char(v >> 8); };
  put32(16), put16(1), put16(1), put32(8000), put32(8000), put16(1), put16(8);
  f += "data";
  put32(uint32_t(samples));
  for (int i = 0; i < samples; ++i) f += char(128 + (i % 50));
  const uint32_t riff = uint32_t(f.size() - 8);
  for (int i = 0; i < 4; ++i) f[4 + i] = char(riff >> (8 * i));
  ASSERT_TRUE(suitetest::WriteAll(path, f.data(), f.size()));
}

// Frame k is one colour: red, green, blue, ...
std::vector<uint8_t> Frame(int w, int h, int k) {
  const int row = (w * 3 + 3) & ~3;
  std::vector<uint8_t> bits(size_t(row) * h, 0);
  const uint8_t bgr[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::memcpy(&bits[size_t(y) * row + x * 3], bgr[k % 3], 3);
  // The bottom row (first in memory) white: an upright picture has it at the bottom.
  for (int x = 0; x < w; ++x) std::memset(&bits[x * 3], 255, 3);
  return bits;
}

BITMAPINFOHEADER Header(int w, int h) {
  BITMAPINFOHEADER b{};
  b.biSize = sizeof b;
  b.biWidth = w;
  b.biHeight = h;
  b.biPlanes = 1;
  b.biBitCount = 24;
  b.biSizeImage = DWORD(((w * 3 + 3) & ~3) * h);
  return b;
}

// Writes a movie of `frames` frames; the sound (when given) for the movie's length.
HRESULT WriteMovie(const std::string& path, int w, int h, int frames, DWORD rate, const std::string& sound, bool repeat,
                   bool* compressed = nullptr) {
  avi::File file(path.c_str(), OF_CREATE | OF_WRITE);
  if (file.Error()) return file.Error();
  if (!sound.empty() && file.PrepareSound(sound.c_str())) return file.Error();
  {
    avi::VideoWriteStream stream(file, true, w, h, rate, 1);
    if (compressed) *compressed = stream.HasCompressor();
    if (stream.Failed()) return stream.error;
    const BITMAPINFOHEADER header = Header(w, h);
    for (int k = 0; k < frames; ++k) AviWriteFrame(stream, Frame(w, h, k).data(), header);
    if (stream.error) return stream.error;
  }
  if (!sound.empty()) return AddSoundToMovie(file, sound.c_str(), LONG(frames * 1000 / LONG(rate)), repeat);
  return 0;
}

// The bytes of the audio chunks ("nnwb") in the file, as a player reads them.
LONG AudioBytes(const std::string& path) {
  const auto b = suitetest::ReadAll(path);
  LONG total = 0;
  // The "movi" list (the stream name may hold the letters too).
  const std::string text(b.begin(), b.end());
  size_t movi = text.find("movi");
  while (movi != std::string::npos && (movi < 8 || text.compare(movi - 8, 4, "LIST") != 0)) movi = text.find("movi", movi + 1);
  for (size_t at = movi == std::string::npos ? b.size() : movi + 4; at + 8 <= b.size();) {
    const uint32_t size = uint32_t(b[at + 4]) | uint32_t(b[at + 5]) << 8 | uint32_t(b[at + 6]) << 16 | uint32_t(b[at + 7]) << 24;
    if (std::memcmp(&b[at], "idx1", 4) == 0) break;
    if (std::memcmp(&b[at], "LIST", 4) == 0) {
      at += 12;
      continue;
    }
    if (std::memcmp(&b[at + 2], "wb", 2) == 0) total += LONG(size);
    at += 8 + ((size + 1) & ~1u);
  }
  return total;
}

struct Streams {
  LONG videoFrames = -1, audioSamples = -1;
  DWORD rate = 0, scale = 0, handler = 0;
  std::string name;
  std::vector<uint8_t> firstFrame;
};

Streams ReadMovie(const std::string& path) {
  Streams s;
  AVIFileInit();
  PAVIFILE file = nullptr;
  if (AVIFileOpenA(&file, path.c_str(), OF_READ, nullptr) == 0) {
    PAVISTREAM video = nullptr, audio = nullptr;
    if (AVIFileGetStream(file, &video, streamtypeVIDEO, 0) == 0) {
      AVISTREAMINFOA info{};
      AVIStreamInfoA(video, &info, sizeof info);
      s.videoFrames = AVIStreamLength(video);
      s.rate = info.dwRate, s.scale = info.dwScale, s.handler = info.fccHandler, s.name = info.szName;
      LONG bytes = 0;
      AVIStreamRead(video, 0, 1, nullptr, 0, &bytes, nullptr);
      s.firstFrame.resize(size_t(bytes > 0 ? bytes : 0));
      AVIStreamRead(video, 0, 1, s.firstFrame.data(), bytes, &bytes, nullptr);
      AVIStreamRelease(video);
    }
    if (AVIFileGetStream(file, &audio, streamtypeAUDIO, 0) == 0) {
      s.audioSamples = AVIStreamLength(audio);
      AVIStreamRelease(audio);
    }
    AVIFileRelease(file);
  }
  AVIFileExit();
  return s;
}

TEST(AviWriter, RawFramesWhenTheCodecCannotCompressThem) {
  suitetest::TempFolder folder("avi");
  const std::string path = folder.File("trip.avi");
  bool compressed = true;
  // Without the compression query, Wine's Video 1 opens, is kept, and every frame fails.
  ASSERT_EQ(0, WriteMovie(path, 40, 30, 12, 10, "", false, &compressed));
  EXPECT_FALSE(compressed);
  const Streams s = ReadMovie(path);
  EXPECT_EQ(12, s.videoFrames);
  EXPECT_EQ(mmioFOURCC('D', 'I', 'B', ' '), s.handler);
  EXPECT_EQ(10u, s.rate);
  EXPECT_EQ(1u, s.scale);
  EXPECT_EQ("trip.avi ﾋﾞﾃﾞｵ #1", s.name);
  ASSERT_EQ(size_t(120 * 30), s.firstFrame.size());
  EXPECT_EQ(Frame(40, 30, 0), s.firstFrame);
  // For the host's players.
  if (const char* keep = std::getenv("AVI_WRITER_OUT")) CopyFileA(path.c_str(), keep, FALSE);
}

// Wine's writer wraps its offsets past 2 GB (a raw 1024 x 768 movie of 960 frames leaves 908
// readable): a frame that would pass the movie's room fails the stream with the write error,
// and nothing more is written.
TEST(AviWriter, AFrameBeyondTheMoviesRoomFailsTheStream) {
  suitetest::TempFolder folder("avi");
  const std::string path = folder.File("long.avi");
  EXPECT_GT(avi::VideoWriteStream::kMovieRoom, 0x70000000ull);
  EXPECT_LT(avi::VideoWriteStream::kMovieRoom, 0x80000000ull);
  {
    avi::File file(path.c_str(), OF_CREATE | OF_WRITE);
    ASSERT_EQ(0, file.Error());
    avi::VideoWriteStream stream(file, false, 40, 30, 10, 1);
    ASSERT_FALSE(stream.Failed());
    const BITMAPINFOHEADER header = Header(40, 30);
    stream.room = 3 * (header.biSizeImage + 24) + 10;  // three frames and a little
    for (int k = 0; k < 5; ++k) AviWriteFrame(stream, Frame(40, 30, k).data(), header);
    EXPECT_EQ(AVIERR_FILEWRITE, stream.error);
    EXPECT_EQ(11229u, AviErrorMessageId(stream.error));
    EXPECT_LE(stream.written, stream.room);
  }
  EXPECT_EQ(3, ReadMovie(path).videoFrames);
}

TEST(AviWriter, TheStreamNameFitsItsField) {
  EXPECT_EQ("trip.avi ﾋﾞﾃﾞｵ #1", avi::VideoStreamName("C:\\movies\\trip.avi"));
  // The name runs from the last separator, never from a trail byte 0x5C (表, ソ).
  const struct {
    const char* path;
    const char* name;
  } names[] = {
      {"C:\\写真\\表紙.avi", "表紙.avi ﾋﾞﾃﾞｵ #1"},
      {"C:\\表\\ソフト.avi", "ソフト.avi ﾋﾞﾃﾞｵ #1"},
      {"C:/movies/能.avi", "能.avi ﾋﾞﾃﾞｵ #1"},
  };
  for (const auto& c : names) EXPECT_EQ(c.name, avi::VideoStreamName(c.path)) << c.path;
  const std::string name = avi::VideoStreamName("C:\\" + std::string(80, 'a') + ".avi");
  EXPECT_EQ(63u, name.size());
  EXPECT_EQ(std::string(63 - std::strlen(" ﾋﾞﾃﾞｵ #1"), 'a') + " ﾋﾞﾃﾞｵ #1", name);
}

TEST(AviWriter, TheSoundIsCopiedOnceOrToTheMoviesLength) {
  suitetest::TempFolder folder("avisound");
  const std::string wav = folder.File("one.wav"), empty = folder.File("empty.wav");
  WriteWav(wav, 8000);  // one second
  WriteWav(empty, 0);
  struct Case {
    const char* sound;
    bool repeat;
    int frames;
    LONG samples;  // -1: no audio stream
  } const cases[] = {
      {"one.wav", false, 25, 8000},   // 2.5 s of movie: the sound once, never longer than itself
      {"one.wav", true, 25, 20000},   // twice whole and half again
      {"one.wav", true, 5, 4000},     // a movie shorter than the sound: its half second
      {"empty.wav", true, 10, -1},    // nothing to copy: no audio, and the movie stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sound) + (c.repeat ? " repeated" : " once"));
    const std::string path = folder.File("movie.avi");
    DeleteFileA(path.c_str());
    EXPECT_EQ(0, WriteMovie(path, 16, 16, c.frames, 10, folder.File(c.sound), c.repeat));
    if (const char* keep = std::getenv("AVI_SOUND_OUT"); keep && c.samples == 8000) CopyFileA(path.c_str(), keep, FALSE);
    const Streams s = ReadMovie(path);
    EXPECT_EQ(c.frames, s.videoFrames);
    EXPECT_EQ(c.samples < 0 ? -1 : 1, s.audioSamples < 0 ? -1 : 1) << "an audio stream";
    // One byte a sample.
    EXPECT_EQ(c.samples < 0 ? 0 : c.samples, AudioBytes(path));
  }
  avi::File probe(folder.File("probe.avi").c_str(), OF_CREATE | OF_WRITE);
  EXPECT_TRUE(probe.CanOpenSound(wav.c_str()));
  EXPECT_FALSE(probe.CanOpenSound(folder.File("none.wav").c_str()));
}

TEST(AviWriter, ErrorCodesGiveTheirMessages) {
  struct Case {
    int n;
    unsigned id;
  } const cases[] = {{101, 11220}, {106, 11225}, {110, 11229}, {117, 11236}, {198, 11237}, {199, 11238}, {100, 11238}};
  for (const Case& c : cases) EXPECT_EQ(c.id, AviErrorMessageId(MAKE_AVIERR(c.n))) << c.n;
  EXPECT_EQ(11238u, AviErrorMessageId(E_FAIL));
}

}  // namespace
