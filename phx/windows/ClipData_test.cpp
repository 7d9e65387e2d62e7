// The clipboard owner: the "Native" picture block byte for byte, the formats announced and
// rendered on demand through the owner window's messages, and everything rendered when
// the owner window goes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "albumpicture/ImageRecord.h"
#include "phx/windows/PhxClipData.h"

namespace {

PhxClipData* gClip = nullptr;
int gDestroyed = 0;

LRESULT CALLBACK OwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_RENDERFORMAT: gClip->RenderFormat(static_cast<UINT>(wp)); return 0;
    case WM_RENDERALLFORMATS: gClip->RenderAllFormats(); return 0;
    case WM_DESTROYCLIPBOARD: ++gDestroyed; gClip->Clear(); return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

HWND MakeOwner() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "ClipOwnerTest";
  RegisterClassA(&wc);
  return CreateWindowA("ClipOwnerTest", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
}

// An 8-bit picture of 3 x 2 whose pixel (x, y) is the index 10 * y + x.
void Picture8(ImageRecord& p, int paletteCount) {
  ClearImage(p);
  p.bits = 8;
  p.width = 3;
  p.height = 2;
  p.rowBytes = RowBytes(3, 8);
  p.pixelBytes = p.rowBytes * 2;
  p.paletteCount = paletteCount;
  p.keyColour = 7;
  p.reserved = -2;
  AllocImage(p);
  std::memset(p.pixels, 0xEE, size_t(p.pixelBytes));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) p.pixels[y * p.rowBytes + x] = static_cast<uint8_t>(10 * y + x);
  const int n = paletteCount > 0 ? paletteCount : 256;
  for (int i = 0; i < n; ++i) p.palette[i] = PaletteEntry{static_cast<uint8_t>(i), uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)};
}

uint32_t At(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

std::vector<uint8_t> ClipBytes(UINT format) {
  std::vector<uint8_t> out;
  HANDLE h = GetClipboardData(format);
  if (!h) return out;
  const size_t size = GlobalSize(h);
  const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
  if (p) out.assign(p, p + size);
  GlobalUnlock(h);
  return out;
}

class ClipData : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = MakeOwner();
    ASSERT_NE(owner, nullptr);
    clip.SetOwner(owner);
    gClip = &clip;
    gDestroyed = 0;
    Picture8(picture, 2);
  }
  void TearDown() override {
    if (IsWindow(owner)) DestroyWindow(owner);
    FreeImage(picture);
    gClip = nullptr;
  }
  PhxClipData clip;
  HWND owner = nullptr;
  ImageRecord picture{};
};

}  // namespace

// The head, the palette as {0, red, green, blue}, the rows top first, the mask room and the name.
TEST_F(ClipData, NativeBlockByteForByte) {
  picture.maskRowBytes = 4;  // room for a mask although the picture has none
  std::vector<uint8_t> b = BuildClipPictureBlock(picture, "表.bmp");
  const size_t name = std::strlen("表.bmp") + 1;
  ASSERT_EQ(b.size(), 128 + 2 * 4 + 8 + 8 + name);
  const uint32_t head[] = {0x00010001, 0, 0xFFFE, 3, 2, 8, 180, 180, 2, 4, 4, 8, 8, 7, uint32_t(name)};
  for (size_t i = 0; i < sizeof head / 4; ++i) EXPECT_EQ(At(b, 4 * i), head[i]) << "field at " << 4 * i;
  for (size_t i = 60; i < 128; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 128, b.begin() + 136), (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 136, b.begin() + 144),
            (std::vector<uint8_t>{0, 1, 2, 0xEE, 10, 11, 12, 0xEE}));
  for (size_t i = 144; i < 152; ++i) EXPECT_EQ(b[i], 0) << "mask room " << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + 152), "表.bmp");

  // A palette count of 0 means 256 colours; entries the picture does not hold stay zero.
  ImageRecord full{};
  Picture8(full, 0);
  b = BuildClipPictureBlock(full, nullptr);
  EXPECT_EQ(At(b, 32), 256u);
  EXPECT_EQ(At(b, 56), 0u);
  EXPECT_EQ(b.size(), 128u + 1024 + 8);
  EXPECT_EQ(At(b, 128 + 4 * 255), 0xFDFEFF00u);
  PaletteEntry* held = full.palette;
  full.palette = nullptr;
  b = BuildClipPictureBlock(full, nullptr);
  for (size_t i = 128; i < 128 + 1024; ++i) ASSERT_EQ(b[i], 0) << i;
  full.palette = held;
  FreeImage(full);
}

// Announced with delayed rendering and rendered when asked: "Native", "OwnerLink", the
// marker, CF_DIB bottom-up and a metafile picture in MM_ANISOTROPIC; a second copy frees
// the first; when the owner window goes every format keeps its data.
TEST_F(ClipData, DelayedFormatsRenderedOnDemandAndAtTheEnd) {
  ASSERT_TRUE(clip.PutPicture(picture, nullptr, "一"));
  ImageRecord second{};
  Picture8(second, 2);
  second.pixels[0] = 99;
  ASSERT_TRUE(clip.PutPicture(second, nullptr, "二"));
  EXPECT_EQ(gDestroyed, 1);  // the first copy was let go
  const std::vector<uint8_t> expected = BuildClipPictureBlock(second, "二");
  FreeImage(second);

  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(ClipBytes(clip.NativeFormat()), expected);
  std::vector<uint8_t> link = ClipBytes(clip.OwnerLinkFormat());
  ASSERT_GE(link.size(), 18u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(link.data()), 18), std::string("RTX.Document.1\0\0\0\0", 18));
  std::vector<uint8_t> marker = ClipBytes(clip.MarkerFormat());
  ASSERT_GE(marker.size(), 1u);
  EXPECT_EQ(marker[0], 0);
  std::vector<uint8_t> dib = ClipBytes(CF_DIB);
  ASSERT_GE(dib.size(), 40u + 1024 + 8);
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, dib.data(), sizeof bih);
  EXPECT_EQ(bih.biWidth, 3);
  EXPECT_EQ(bih.biHeight, 2);
  EXPECT_EQ(bih.biBitCount, 8);
  EXPECT_EQ(bih.biClrUsed, 256u);
  EXPECT_EQ(bih.biSizeImage, 8u);
  // Colour 1 is {blue 3, green 2, red 1}; the rows come bottom-up.
  EXPECT_EQ(At(dib, 40 + 4), 0x00010203u);
  EXPECT_EQ(dib[40 + 1024 + 0], 10);
  EXPECT_EQ(dib[40 + 1024 + 4], 99);
  HANDLE pict = GetClipboardData(CF_METAFILEPICT);
  ASSERT_NE(pict, nullptr);
  auto* mp = static_cast<METAFILEPICT*>(GlobalLock(pict));
  ASSERT_NE(mp, nullptr);
  EXPECT_EQ(mp->mm, MM_ANISOTROPIC);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(mp->xExt, static_cast<LONG>(3 * 2540.0 / GetDeviceCaps(screen, LOGPIXELSX) + 0.5));
  ReleaseDC(nullptr, screen);
  EXPECT_NE(mp->hMF, nullptr);
  GlobalUnlock(pict);
  CloseClipboard();

  // The program ends: its window goes and the clipboard keeps real data.
  ASSERT_TRUE(clip.PutPicture(picture, nullptr, "三"));
  DestroyWindow(owner);
  owner = nullptr;
  EXPECT_FALSE(clip.IsHolding());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(ClipBytes(clip.NativeFormat()), BuildClipPictureBlock(picture, "三"));
  for (UINT format : {clip.OwnerLinkFormat(), clip.MarkerFormat(), UINT(CF_DIB), UINT(CF_METAFILEPICT)})
    EXPECT_NE(GetClipboardData(format), nullptr) << format;
  CloseClipboard();
}
