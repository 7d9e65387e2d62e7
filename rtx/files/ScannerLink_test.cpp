// The scanner link: acquired pictures (packed bitmaps) opened with their depth, colours,
// resolution and rows; damaged headers open nothing; whole acquisitions with the stand-in
// acquisition program (counts, refusals, input dropped, a wait that does not spin).
#include "rtx/files/ScannerLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/SuiteTest.h"
#include "rtx/core/RtxFolders.h"

namespace {

// Holds deep copies, because ImportScannedDib frees the pixels as soon as the opener returns.
struct Opened {
  uint16_t bits;
  uint32_t width, height;
  int32_t rowBytes;
  std::vector<uint8_t> pixels;
  int32_t xDpi, yDpi;
  uint32_t parameter;
  std::vector<PalletDef> palette;
};
// Shared by all tests here; the fixture clears it before each test, and table-driven tests clear
// it again for each case.
std::vector<Opened> gOpened;

bool Record(const Colorpctldef& image, int32_t xDpi, int32_t yDpi, uint32_t parameter, const PalletDef* palette) {
  Opened o{image.bits, image.width, image.height, image.rowBytes,
           std::vector<uint8_t>(image.pixels, image.pixels + image.planeSize), xDpi, yDpi, parameter, {}};
  // A null palette leaves the vector empty, which is how the 24-bit cases recognise that none was
  // passed.
  if (palette) o.palette.assign(palette, palette + PALLET_ENTRIES);
  gOpened.push_back(o);
  return true;
}

// A packed bitmap: header, colour table (entry i red 200 + i, entry 0 as given), rows whose
// first byte is their stored number + 1 (bottom row first).
std::vector<uint8_t> Packed(int bits, int width, int height, int32_t perMetre = 3937, bool grey = false,
                            int used = 0, uint8_t firstRed = 0) {
  // With used at 0, depths up to 8 get a full table, such as 16 entries for 4 bits, and deeper
  // ones get none.
  const int colours = bits <= 8 ? (used ? used : (1 << bits)) : used;
  // Three pixels at 4 bits make (12 + 31) / 32 * 4 = 4 bytes, the same padding rule
  // ImportScannedDib applies.
  const int rowBytes = (width * bits + 31) / 32 * 4;
  std::vector<uint8_t> out(40 + colours * 4 + rowBytes * height, 0);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = (WORD)bits;
  h.biClrUsed = (DWORD)used;
  h.biXPelsPerMeter = perMetre;
  h.biYPelsPerMeter = perMetre;
  std::memcpy(out.data(), &h, sizeof h);
  // Byte 3 is the highest byte of the little-endian size field, so this sets its top bit and
  // leaves the length of 40 readable under the mask.
  if (grey) out[3] |= 0x80;
  for (int i = 0; i < colours; ++i) out[40 + 4 * i + 2] = (uint8_t)(200 + i);
  // Offset 42 is the red byte of entry 0. ImportScannedDib tests this byte to decide whether 1-bit
  // pixels are inverted.
  if (colours) out[42] = firstRed;
  // With two rows the stored bytes are 1 and 2. A correct flip therefore puts 2 first in the
  // opened picture.
  for (int r = 0; r < height; ++r) out[40 + colours * 4 + r * rowBytes] = (uint8_t)(r + 1);
  return out;
}

class ScannerLink : public ::testing::Test {
 protected:
  void SetUp() override {
    gOpened.clear();
    SetScannedPictureOpener(Record);
  }
  // The opener is a global, so it is removed to keep Record from being called after the test.
  void TearDown() override { SetScannedPictureOpener(nullptr); }
};

TEST_F(ScannerLink, PicturesOpenWithTheirDepthColoursResolutionAndRows) {
  // In the 4-bit case the top row starts with byte 0x02, whose high nibble gives a first pixel of
  // 0. In the inverted case 2 becomes 0xFD.
  const struct {
    const char* what;
    std::vector<uint8_t> dib;
    uint16_t bits;
    uint32_t parameter;
    int32_t dpi;
    uint8_t topFirst;  // first pixel byte of the picture's top row
  } cases[] = {
      {"24 bits, no resolution", Packed(24, 3, 2, 0), 24, 256, 100, 2},
      {"24 bits, 11811 per metre", Packed(24, 3, 2, 11811), 24, 256, 300, 2},
      {"4 bits widen to 8 with 16 colours", Packed(4, 3, 2), 8, 16, 100, 0},
      {"8-bit grey", Packed(8, 3, 2, 3937, true), 8, 0x80000100u, 100, 2},
      {"8 bits", Packed(8, 3, 2, 3937), 8, 256, 100, 2},
      {"1 bit, black first", Packed(1, 3, 2, 3937, false, 0, 0), 1, 2, 100, 2},
      {"1 bit, white first: inverted", Packed(1, 3, 2, 3937, false, 0, 255), 1, 2, 100, (uint8_t)~2},
      {"tiny resolution held at 10", Packed(24, 3, 2, 5), 24, 256, 10, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gOpened.clear();
    ASSERT_TRUE(ImportScannedDib(c.dib.data(), c.dib.size()));
    ASSERT_EQ(gOpened.size(), 1u);
    const Opened& o = gOpened[0];
    EXPECT_EQ(o.bits, c.bits);
    EXPECT_EQ(o.width, 3u);
    EXPECT_EQ(o.height, 2u);
    EXPECT_EQ(o.parameter, c.parameter);
    EXPECT_EQ(o.xDpi, c.dpi);
    EXPECT_EQ(o.yDpi, c.dpi);
    EXPECT_EQ(o.pixels[0], c.topFirst) << "the last stored row is the top one";
    if (c.bits == 24) {
      EXPECT_TRUE(o.palette.empty());
    } else {
      // The palette has its full length at every indexed depth, even when the bitmap's table has
      // only 2 entries.
      ASSERT_EQ(o.palette.size(), 256u);
      EXPECT_EQ(o.palette[1].red, 201);
      EXPECT_EQ(o.palette[1].index, 1);
    }
  }
  // 4 bits: the high nibble first (stored top row begins 0x02: pixels 0, 2).
  gOpened.clear();
  std::vector<uint8_t> four = Packed(4, 3, 2);
  ASSERT_TRUE(ImportScannedDib(four.data(), four.size()));
  EXPECT_EQ(gOpened[0].pixels[0], 0);
  EXPECT_EQ(gOpened[0].pixels[1], 2);
}

// Whatever the other process wrote, nothing is read beyond the bytes it mapped and nothing
// opens from a header that does not fit them.
TEST_F(ScannerLink, DamagedHeadersOpenNothing) {
  // The intact bitmap is 40 + 256 * 4 + 3 * 4 = 1076 bytes; each altered copy departs from it in
  // one field.
  std::vector<uint8_t> good = Packed(8, 4, 3);
  // Overwrites four bytes at a header offset in a copy: 0 is the size, 4 the width, 8 the height
  // and 32 the colour count. Offset 12 covers two 16-bit fields, so 0x00050001 means one plane and
  // 5 bits.
  auto with = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> d = good;
    std::memcpy(&d[at], &value, 4);
    return d;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> dib;
    size_t available;  // 0: the whole
  } cases[] = {
      {"rows beyond the view", with(8, 100000), 0},
      {"one byte short", good, good.size() - 1},
      {"header larger than the view", with(0, 0x10000), 0},
      {"header too small", with(0, 12), 0},
      {"colours beyond the depth", with(32, 300), 0},
      {"no width", with(4, 0), 0},
      {"negative width", with(4, 0xFFFFFFFFu), 0},
      {"top-down", with(8, (uint32_t)-3), 0},
      {"16 bits", Packed(16, 4, 3), 0},
      {"32 bits", Packed(32, 4, 3), 0},
      {"5 bits", with(12, 0x00050001u), 0},
      {"only a count", good, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ImportScannedDib(c.dib.data(), c.available ? c.available : c.dib.size()));
  }
  // Checks that the opener was not called at all, which the false results alone would not show.
  EXPECT_TRUE(gOpened.empty());
}

// The stand-in acquisition program in place of RTXTWIO2.EXE.
class Acquisition : public ScannerLink {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(SetProgramFolderFromPath((suitetest::ProgramFolder() + "\\rtxtwio\\RTXTWIO2.EXE").c_str()));
  }
  void TearDown() override {
    // Passing null deletes the variable, so no mode is left set for a later test.
    SetEnvironmentVariableA("RTXTWIO_STANDIN", nullptr);
    ScannerLink::TearDown();
  }
  static void Mode(const char* mode) { SetEnvironmentVariableA("RTXTWIO_STANDIN", mode); }
};

TEST_F(Acquisition, EveryHandedOverPictureOpensAndCountsAreBounded) {
  // The result and the number opened are separate. A bad picture among three still leaves two, and
  // a count of 501 or 0 opens none yet returns 1, because mapping 0 was read.
  const struct {
    const char* mode;
    int result;
    size_t opened;
  } cases[] = {
      {"pictures:24,4,g", 1, 3},
      {"pictures:24,bad,8", 1, 2},
      {"pictures:count:501,24,24", 1, 0},
      {"pictures:count:0,24", 1, 0},
      {"quit", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    gOpened.clear();
    Mode(c.mode);
    EXPECT_EQ(TwainAcquire(), c.result);
    EXPECT_EQ(gOpened.size(), c.opened);
    EXPECT_FALSE(IsScanInProgress());
  }
  // The command line: the switch, the caller's window, the title.
  Mode("quit");
  EXPECT_EQ(TwainSelectSource(), 0);
  const std::vector<unsigned char> line = suitetest::ReadAll(suitetest::ProgramFolder() + "\\rtxtwio\\RTXTWIO2.EXE.cmdline");
  // Position 0 means the line starts with this text. The 0 after the switch is the window value,
  // as the test has no main window.
  EXPECT_EQ(std::string(line.begin(), line.end()).find("-Select2-0 -APNAME-\""), 0u);
}

// While the acquisition program runs, input meant for the program is dropped and the
// waiting thread sleeps.
TEST_F(Acquisition, TheWaitDropsInputAndDoesNotSpin) {
  // Static, because a lambda used as a window procedure cannot capture a local.
  static int received = 0;
  WNDCLASSA wc{};
  wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_KEYDOWN || m == WM_LBUTTONDOWN) ++received;
    return DefWindowProcA(w, m, wp, lp);
  };
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "RtxScanWaitProbe";
  RegisterClassA(&wc);
  HWND probe = CreateWindowA("RtxScanWaitProbe", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(nullptr, probe);
  Mode("wait:2500");
  // Posted before the run so that both messages are already queued when the wait begins.
  PostMessageA(probe, WM_KEYDOWN, VK_SPACE, 0);
  PostMessageA(probe, WM_LBUTTONDOWN, 0, 0);
  FILETIME created, ended, kernelBefore, userBefore, kernelAfter, userAfter;
  GetThreadTimes(GetCurrentThread(), &created, &ended, &kernelBefore, &userBefore);
  const DWORD start = GetTickCount();
  EXPECT_EQ(TwainAcquire(), 1);
  const DWORD elapsed = GetTickCount() - start;
  GetThreadTimes(GetCurrentThread(), &created, &ended, &kernelAfter, &userAfter);
  // Anything the wait left in the queue is delivered now and counted. This must come before
  // DestroyWindow, or leftover input would vanish unnoticed.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  DestroyWindow(probe);
  EXPECT_EQ(received, 0);
  EXPECT_EQ(gOpened.size(), 2u);
  // Thread times count units of 100 ns, so dividing by 10000 gives milliseconds.
  auto ticks = [](const FILETIME& f) { return (int64_t)f.dwHighDateTime << 32 | f.dwLowDateTime; };
  const int64_t cpuMs = (ticks(kernelAfter) - ticks(kernelBefore) + ticks(userAfter) - ticks(userBefore)) / 10000;
  // The limit sits 100 ms under the requested 2500 to allow for the coarse tick counter. A busy
  // loop would use processor time close to the whole wait, far above 300 ms.
  EXPECT_GE(elapsed, 2400u);
  EXPECT_LT(cpuMs, 300) << "over a wait of " << elapsed << " ms";
}

}  // namespace
