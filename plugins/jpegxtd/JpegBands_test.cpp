// Large photos read through the plug-in's entry as a host reads them, on the threads the
// plug-in chooses and on one thread: the same result, the same pixels byte for byte.
// The photos are made here with the JPEG library: every sampling the library writes, a grey
// one, sizes that are no multiple of a block row, restart markers, a progressive one, one
// that ends early and one without its end marker.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugins/jpegxtd/testing/LibraryJpeg.h"
#include "common/testing/PluginHost.h"
#include "platform/testing/SuiteTest.h"

namespace {

using xtdtest::HostPicture;

struct PhotoKind {
  const char* name;
  uint32_t width, height;
  int components;     // 1 grey, 3 colour
  int h, v;           // the sampling of the first component (the others 1 x 1)
  int restartRows;    // restart markers every this many rows of blocks (0: none)
  bool progressive;
  size_t cut;         // bytes cut off the end of the file
  bool cutInHalf;     // the file ends in the middle of its data
  bool banded;        // read on more than one thread when the machine has the cores
};

// A photo-like picture (gradients, a coarse pattern and noise) written by the library.
std::vector<unsigned char> MakePhoto(const PhotoKind& kind) {
  std::vector<unsigned char> pixels(size_t(kind.width) * kind.height * kind.components);
  uint32_t seed = kind.width * 31 + kind.height;
  for (uint32_t y = 0; y < kind.height; ++y)
    for (uint32_t x = 0; x < kind.width; ++x)
      for (int c = 0; c < kind.components; ++c) {
        seed = seed * 1103515245u + 12345u;
        const int noise = int((seed >> 16) & 31) - 16;
        const int base = c == 0 ? int(x * 255 / kind.width) : c == 1 ? int(y * 255 / kind.height)
                                                                    : 128 + ((x / 40 + y / 40) % 2) * 60;
        const int v = base + noise;
        pixels[(size_t(y) * kind.width + x) * kind.components + c] = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
      }
  libraryjpeg::EncodeOptions o;
  o.h = kind.h;
  o.v = kind.v;
  o.quality = 90;
  o.restartRows = kind.restartRows;
  o.progressive = kind.progressive;
  std::vector<unsigned char> bytes = libraryjpeg::Encode(pixels.data(), int(kind.width), int(kind.height), kind.components, o);
  if (kind.cutInHalf) bytes.resize(bytes.size() / 2);
  bytes.resize(bytes.size() - kind.cut);
  return bytes;
}

class JpegBands : public xtdtest::PluginTest {
 protected:
  JpegBands() : PluginTest("JPEGXTD.XTD") {
    HMODULE plugin = GetModuleHandleA("JPEGXTD.XTD");
    threads_ = reinterpret_cast<Threads>(GetProcAddress(plugin, "JpegDecodeThreads"));
    setThreads_ = reinterpret_cast<SetThreads>(GetProcAddress(plugin, "JpegSetDecodeThreads"));
  }
  ~JpegBands() override {
    if (setThreads_) setThreads_(0);
  }

  struct Result {
    int32_t done = 0;
    uint16_t error = 0;
    int threads = 0;
    std::unique_ptr<HostPicture> picture = std::make_unique<HostPicture>();
  };

  // Command 3 on at most `most` threads (0: as many as the plug-in takes).
  Result Read(const std::string& path, int32_t most) {
    setThreads_(most);
    Result r;
    uint32_t options = 0;
    r.done = host.Entry()(&Request(XTND_CMD_READ), path.c_str(), (char*)nullptr, &r.picture->record, &options, 0,
                          (HWND) nullptr, (XTNDProgressProc) nullptr);
    r.error = request.error;
    r.threads = threads_();
    return r;
  }

  using Threads = int32_t (*)();
  using SetThreads = void (*)(int32_t);
  Threads threads_ = nullptr;
  SetThreads setThreads_ = nullptr;
};

int Processors() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return int(info.dwNumberOfProcessors);
}

TEST_F(JpegBands, ReadOnSeveralThreadsAsOnOne) {
  ASSERT_TRUE(host.Loaded());
  ASSERT_TRUE(threads_ && setThreads_);
  const PhotoKind kinds[] = {
      {"420 odd size", 2501, 1601, 3, 2, 2, 0, false, 0, false, true},
      {"420 whole blocks", 2560, 1600, 3, 2, 2, 0, false, 0, false, true},
      {"422", 2403, 1705, 3, 2, 1, 0, false, 0, false, true},
      {"440", 2403, 1705, 3, 1, 2, 0, false, 0, false, true},
      {"444", 2047, 2049, 3, 1, 1, 0, false, 0, false, true},
      {"grey", 2601, 1603, 1, 1, 1, 0, false, 0, false, true},
      {"restart markers", 2501, 1601, 3, 2, 2, 1, false, 0, false, true},
      {"progressive", 2501, 1601, 3, 2, 2, 0, true, 0, false, false},
      {"no end marker", 2501, 1601, 3, 2, 2, 0, false, 2, false, false},
      {"ends early", 2501, 1601, 3, 2, 2, 0, false, 0, true, false},
      {"ends in its last rows", 2501, 1601, 3, 2, 2, 0, false, 4000, false, false},
  };
  suitetest::TempFolder dir("帯");
  for (const PhotoKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::vector<unsigned char> bytes = MakePhoto(kind);
    const std::string path = dir.File("写真.jpg");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    const Result one = Read(path, 1);
    const Result several = Read(path, 0);
    EXPECT_EQ(one.done, several.done);
    if (!one.done) {
      EXPECT_EQ(one.error, several.error);
    } else {
      EXPECT_EQ(1, one.threads);
      if (!kind.banded) {
        EXPECT_EQ(1, several.threads);
      } else if (Processors() >= 2) {
        EXPECT_LT(1, several.threads);
      }
    }
    const XTNDPicture& a = one.picture->record;
    const XTNDPicture& b = several.picture->record;
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.bitsPerPixel, b.bitsPerPixel);
    if (!one.done) continue;
    EXPECT_EQ(kind.width, a.width);
    EXPECT_EQ(kind.height, a.height);
    const size_t rowBytes = size_t(a.width) * a.bitsPerPixel / 8;
    uint32_t differing = 0, firstDiffering = 0;
    for (uint32_t y = 0; y < a.height; ++y)
      if (std::memcmp(one.picture->pixels.data() + size_t(y) * a.rowBytes,
                      several.picture->pixels.data() + size_t(y) * b.rowBytes, rowBytes) != 0) {
        if (!differing++) firstDiffering = y;
      }
    EXPECT_EQ(0u, differing) << "first at row " << firstDiffering;
  }
}

}  // namespace
