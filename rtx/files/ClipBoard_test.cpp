// Pictures through the real clipboard: the private block and its standard forms byte for
// byte, delayed rendering to an owner window, what is left when the owner goes, and the
// readers of every stored form with hostile and oversized input.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/files/ClipBlock.h"
#include "rtx/files/ClipBoard.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes BytesOf(HGLOBAL block) {
  Bytes out;
  if (!block) return out;
  const auto* p = static_cast<const unsigned char*>(GlobalLock(block));
  out.assign(p, p + GlobalSize(block));
  GlobalUnlock(block);
  return out;
}

HGLOBAL BlockOf(const Bytes& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

template <class T>
void Put(Bytes& b, size_t at, T v) {
  if (b.size() < at + sizeof v) b.resize(at + sizeof v);
  std::memcpy(&b[at], &v, sizeof v);
}

Bytes EntryBytes(const PalletDef& e) { return Bytes{e.index, e.red, e.green, e.blue}; }

int32_t I32(const Bytes& b, size_t at) {
  int32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

// A picture record with planes of its own.
struct TestPicture {
  Colorpctldef record{};
  Bytes pixels, mask;
  TestPicture(uint16_t bits, uint32_t w, uint32_t h, uint32_t maskBits = 0) {
    record.bits = bits;
    record.width = w;
    record.height = h;
    record.rowBytes = (int32_t)((w * bits + 31) / 32 * 4);
    record.planeSize = record.rowBytes * h;
    pixels.resize(record.planeSize);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (unsigned char)(i * 37 + 11);
    record.pixels = pixels.data();
    if (maskBits) {
      record.flags = CPF_MASK | (maskBits == 8 ? CPF_MASK8 : 0u);
      record.maskRowBytes = (int32_t)((w * maskBits + 31) / 32 * 4);
      mask.resize((size_t)record.maskRowBytes * h);
      record.mask = mask.data();
    }
  }
};

// The current picture that lends a copy its resolution, palette and background.
struct CurrentPicture {
  vdatadef picture{};
  vdatadef* kept = gCurrentPicture;
  CurrentPicture(uint32_t bits, int32_t dpi, uint32_t background) {
    picture.bits = bits;
    picture.width = picture.height = 1;
    picture.xDpi = dpi;
    picture.yDpi = dpi / 2;
    picture.colourCount = 4;
    picture.background = background;
    if (bits == 8 && background == 0) picture.flags |= kPictGrey;
    for (int i = 0; i < 256; ++i) picture.palette[i] = PalletDef{(uint8_t)i, (uint8_t)(i * 3), (uint8_t)(i * 5), (uint8_t)(i * 7)};
    SetCurrentPicture(&picture);
  }
  ~CurrentPicture() { SetCurrentPicture(kept); }
};

// The owner window: the program's frame answers the same three messages.
LRESULT CALLBACK OwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_RENDERFORMAT: RenderClipboardFormat((UINT)wp); return 0;
    case WM_RENDERALLFORMATS: RenderAllClipboardFormats(); return 0;
    case WM_DESTROYCLIPBOARD: FreeClipboardCache(); return 0;
    default: return DefWindowProcA(w, m, wp, lp);
  }
}

HWND MakeOwner() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "ClipOwnerTest";
  RegisterClassA(&wc);
  HWND owner = CreateWindowA("ClipOwnerTest", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  RegisterImageClipboardFormat(owner);
  return owner;
}

void EmptyByAnotherProgram() {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
}

// What an owner's clipboard gives for the format (rendered on request).
Bytes ClipboardBytes(UINT format) {
  Bytes out;
  if (!OpenClipboard(nullptr)) return out;
  out = BytesOf(GetClipboardData(format));
  CloseClipboard();
  return out;
}

}  // namespace

TEST(ClipBoard, BuildersByteForByte) {
  CurrentPicture current(24, 144, 0x102030);
  // 24 bits, no mask, no name: 128 + image bytes, palette, mask and name fields 0.
  TestPicture p(24, 3, 2);
  HGLOBAL block = MakeClipBlock(p.record, 144, 72, 0, nullptr, 0x102030, nullptr);
  const Bytes b = BytesOf(block);
  ASSERT_EQ(128u + 24u, b.size());
  const int32_t head[] = {0x20001, 0, 0, 3, 2, 24, 144, 72, 0, 12, 0, 24, 0, 0x102030, 0};
  for (size_t i = 0; i < sizeof head / 4; ++i) EXPECT_EQ(head[i], I32(b, 4 * i)) << "field at " << 4 * i;
  for (size_t i = 60; i < 128; ++i) EXPECT_EQ(0, b[i]) << i;
  EXPECT_EQ(0, std::memcmp(&b[128], p.pixels.data(), 24));

  // Its DIB: the header, then the rows bottom-up at 4-byte strides.
  const Bytes dib = BytesOf(PackedDibFromClipBlock(block));
  ASSERT_EQ(40u + 24u, dib.size());
  const int32_t dibHead[] = {40, 3, 2};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(dibHead[i], I32(dib, 4 * i));
  EXPECT_EQ(0x180001, I32(dib, 12));  // planes 1, 24 bits
  EXPECT_EQ(0, I32(dib, 16));
  EXPECT_EQ(24, I32(dib, 20));
  EXPECT_EQ(5669, I32(dib, 24));  // 144 dpi
  EXPECT_EQ(2834, I32(dib, 28));  // 72 dpi
  EXPECT_EQ(0, I32(dib, 32));
  EXPECT_EQ(0, std::memcmp(&dib[40], &p.pixels[12], 12));
  EXPECT_EQ(0, std::memcmp(&dib[52], &p.pixels[0], 12));
  EXPECT_EQ(b, BytesOf(block));  // no mask: the block is left as it was
  HGLOBAL copy = DuplicateGlobalMemory(block);
  EXPECT_EQ(b, BytesOf(copy));
  GlobalFree(copy);
  GlobalFree(block);
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  EXPECT_EQ(nullptr, DuplicateGlobalMemory(empty));
  EXPECT_EQ(nullptr, DuplicateGlobalMemory(nullptr));
  EXPECT_EQ(nullptr, PackedDibFromClipBlock(nullptr));
  EXPECT_EQ(nullptr, MetafilePictFromClipBlock(nullptr));
  GlobalFree(empty);

  // An 8-bit picture with 2 entries, an 8-bit mask and a 300-character name.
  TestPicture q(8, 2, 2, 8);
  q.mask = {0xFF, 0x00, 0, 0, 0x00, 0xFF, 0, 0};
  q.record.mask = q.mask.data();
  const std::string longName(300, 'n');
  PalletDef palette[PALLET_ENTRIES] = {};
  palette[0] = {9, 10, 20, 30};
  palette[1] = {9, 40, 50, 60};
  block = MakeClipBlock(q.record, 96, 96, 2, palette, 1, longName.c_str());
  Bytes c = BytesOf(block);
  ASSERT_EQ(128u + 8u + 8u + 8u + 256u, c.size());
  EXPECT_EQ(256, I32(c, 56));
  EXPECT_EQ(std::string(255, 'n'), std::string(reinterpret_cast<const char*>(&c[128 + 24])));
  EXPECT_EQ((Bytes{0, 10, 20, 30, 0, 40, 50, 60}), Bytes(&c[128], &c[136]));
  // Outside the mask the DIB shows the background (index 1); the table holds 256 entries,
  // of which the block gave two.
  const Bytes d = BytesOf(PackedDibFromClipBlock(block));
  ASSERT_EQ(40u + 1024u + 8u, d.size());
  EXPECT_EQ(256, I32(d, 32));
  EXPECT_EQ((Bytes{30, 20, 10, 0, 60, 50, 40, 0, 0, 0, 0, 0}), Bytes(&d[40], &d[52]));
  EXPECT_EQ(1, d[40 + 1024 + 0]);               // bottom row first: x 0 outside
  EXPECT_EQ(q.pixels[4 + 1], d[40 + 1024 + 1]);  // x 1 kept
  EXPECT_EQ(q.pixels[0], d[40 + 1024 + 4]);      // top row: x 0 kept
  EXPECT_EQ(1, d[40 + 1024 + 5]);                // x 1 outside
  GlobalFree(block);

  // The metafile picture: extents in 0.01 mm at the screen's resolution.
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  HGLOBAL pict = MakeMetafilePict(p.record, nullptr, 72, 72);
  ASSERT_NE(nullptr, pict);
  auto* mf = static_cast<METAFILEPICT*>(GlobalLock(pict));
  EXPECT_EQ(MM_ANISOTROPIC, mf->mm);
  EXPECT_EQ((LONG)(3 * 2540.0 / dpi + 0.5), mf->xExt);
  EXPECT_NE(nullptr, mf->hMF);
  DeleteMetaFile(mf->hMF);
  GlobalUnlock(pict);
  GlobalFree(pict);

  EXPECT_EQ((Bytes{'A', 0, 0, 0, 0}), BytesOf(MakeStringPairBlock("A", nullptr)));
  EXPECT_EQ((Bytes{'A', 0, 'B', 'C', 0, 0, 0}), BytesOf(MakeStringPairBlock("A", "BC")));
  EXPECT_EQ(nullptr, MakeStringPairBlock(std::string(2045, 'x').c_str(), nullptr));
  EXPECT_EQ(2048u, BytesOf(MakeStringPairBlock(std::string(2044, 'x').c_str(), nullptr)).size());
}

TEST(ClipBoard, DelayedRenderingToTheOwnerWindow) {
  HWND owner = MakeOwner();
  ASSERT_NE(nullptr, owner);
  CurrentPicture current(24, 144, 0x102030);
  TestPicture p(24, 5, 3, 1);
  p.mask.assign(p.mask.size(), 0xFF);
  ASSERT_NE(0, PutPictureOnClipboard(p.record, "名前"));
  EXPECT_TRUE(ClipboardCacheHeld());
  EXPECT_EQ(owner, GetClipboardOwner());
  for (UINT f : {NativeClipboardFormat(), OwnerLinkClipboardFormat(), PrivateClipboardFormat(), (UINT)CF_DIB,
                 (UINT)CF_METAFILEPICT})
    EXPECT_TRUE(IsClipboardFormatAvailable(f)) << f;
  EXPECT_TRUE(ClipboardHasPicture());

  // Asked for, each format is made from the kept block.
  HGLOBAL expected = MakeClipBlock(p.record, 144, 72, 4, current.picture.palette, 0x102030, "名前");
  EXPECT_EQ(BytesOf(expected), ClipboardBytes(NativeClipboardFormat()));
  EXPECT_EQ(Bytes(1, 0), ClipboardBytes(PrivateClipboardFormat()));
  EXPECT_EQ((Bytes{'R', 'T', 'X', '.', 'D', 'o', 'c', 'u', 'm', 'e', 'n', 't', '.', '1', 0, 0, 0, 0}),
            ClipboardBytes(OwnerLinkClipboardFormat()));
  EXPECT_EQ(BytesOf(PackedDibFromClipBlock(expected)), ClipboardBytes(CF_DIB));
  GlobalFree(expected);

  // Read back exactly, with its name, palette record and mask.
  Colorpctldef back{};
  char* name = nullptr;
  ClipPaletteRecord record{};
  ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(false, &back, &name, &record, false));
  ASSERT_NE(nullptr, name);
  EXPECT_STREQ("名前", name);
  FreeBlock(name);
  EXPECT_EQ(144, record.xDpi);
  EXPECT_EQ(0, record.entries);
  EXPECT_EQ(5u, back.width);
  EXPECT_EQ((uint32_t)CPF_MASK, back.flags & (CPF_MASK | CPF_MASK8));
  for (uint32_t y = 0; y < 3; ++y)
    EXPECT_EQ(0, std::memcmp(back.pixels + y * back.rowBytes, &p.pixels[y * p.record.rowBytes], 15));
  EXPECT_EQ(0xFF, back.mask[0]);
  FreeClipboardPicture(&back);
  // Converted for a grey current picture: one luminance byte a pixel and an 8-bit mask, as
  // for every picture brought into a grey one.
  {
    CurrentPicture grey(8, 72, 0);
    ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(true, &back, nullptr, nullptr, false));
    EXPECT_EQ(8u, back.bits);
    EXPECT_TRUE(back.flags & CPF_GREY);
    const unsigned char* q = p.pixels.data();
    EXPECT_EQ((299 * q[2] + 587 * q[1] + 114 * q[0] + 5) / 1000, back.pixels[0]);
    EXPECT_EQ((uint32_t)(CPF_MASK | CPF_MASK8), back.flags & (CPF_MASK | CPF_MASK8));
    FreeClipboardPicture(&back);
  }

  // Another program takes the clipboard: the kept blocks go.
  EmptyByAnotherProgram();
  EXPECT_FALSE(ClipboardCacheHeld());
  EXPECT_FALSE(ClipboardHasPicture());

  // The owner goes: every format is left with its data ...
  ClearClipboardAtExit.Set(0);
  ASSERT_NE(0, PutPictureOnClipboard(p.record, nullptr));
  EXPECT_EQ(1, RenderAllClipboardFormats());
  EXPECT_FALSE(ClipboardCacheHeld());
  const Bytes native = ClipboardBytes(NativeClipboardFormat());
  ASSERT_EQ(128u + 16u * 3u + 4u * 3u, native.size());
  EXPECT_EQ(5, I32(native, 12));
  EXPECT_EQ(40u + 16u * 3u, ClipboardBytes(CF_DIB).size());
  EXPECT_EQ(Bytes(1, 0), ClipboardBytes(PrivateClipboardFormat()));
  // ... or, with "erase at exit", nothing when it was ours ...
  ClearClipboardAtExit.Set(1);
  ASSERT_NE(0, PutPictureOnClipboard(p.record, nullptr));
  EXPECT_EQ(0, RenderAllClipboardFormats());
  EXPECT_FALSE(IsClipboardFormatAvailable(NativeClipboardFormat()));
  EXPECT_FALSE(ClipboardCacheHeld());
  // ... and another program's contents untouched.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL text = BlockOf(Bytes{'h', 'i', 0});
  SetClipboardData(CF_TEXT, text);
  CloseClipboard();
  EXPECT_EQ(0, RenderAllClipboardFormats());
  EXPECT_EQ((Bytes{'h', 'i', 0}), ClipboardBytes(CF_TEXT));
  ClearClipboardAtExit.Set(0);

  // Destroying the owner window renders what it announced.
  ASSERT_NE(0, PutPictureOnClipboard(p.record, "x"));
  DestroyWindow(owner);
  const Bytes left = ClipboardBytes(NativeClipboardFormat());
  ASSERT_EQ(128u + 48u + 12u + 2u, left.size());
  EXPECT_EQ('x', left[128 + 60]);
  EmptyByAnotherProgram();
  RegisterImageClipboardFormat(nullptr);
}

TEST(ClipBoard, ThePrivateBlockComesFirstAndHostileBlocksAreRefused) {
  HWND owner = MakeOwner();
  CurrentPicture current(24, 96, 0);
  // Another program's private marker with "Native" and a DIB beside it: the block is read.
  TestPicture p(8, 2, 1);
  PalletDef palette[PALLET_ENTRIES] = {};
  palette[p.pixels[0]] = {0, 1, 2, 3};
  HGLOBAL native = MakeClipBlock(p.record, 300, 300, 256, palette, 0, "他");
  TestPicture other(24, 7, 7);
  HGLOBAL dib = MakePackedDib(other.record, nullptr, 0, 0);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(PrivateClipboardFormat(), BlockOf(Bytes(1, 0)));
  SetClipboardData(NativeClipboardFormat(), native);
  SetClipboardData(CF_DIB, dib);
  CloseClipboard();
  Colorpctldef back{};
  ClipPaletteRecord record{};
  char* name = nullptr;
  ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(false, &back, &name, &record, false));
  EXPECT_EQ(2u, back.width);
  EXPECT_EQ(256, record.entries);
  EXPECT_EQ(300, record.xDpi);
  EXPECT_EQ((Bytes{p.pixels[0], 1, 2, 3}), EntryBytes(record.palette[p.pixels[0]]));
  EXPECT_STREQ("他", name);
  FreeBlock(name);
  FreeClipboardPicture(&back);
  // Converted to the full-colour current picture through the block's palette.
  ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(true, &back, nullptr, nullptr, false));
  EXPECT_EQ(24u, back.bits);
  EXPECT_EQ((Bytes{3, 2, 1}), Bytes(back.pixels, back.pixels + 3));
  FreeClipboardPicture(&back);

  // Hostile blocks: nothing is read or allocated, the record stays as it was.
  const Bytes sound = BytesOf(MakeClipBlock(p.record, 0, 0, 256, palette, 0, nullptr));
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
    size_t cut;
    int expected;
  };
  const Case cases[] = {
      {"16 bits", 20, 16, 0, kClipReadNone},
      {"row bytes below the width", 36, 1, 0, kClipReadNone},
      {"image bytes not rows x height", 44, 2, 0, kClipReadNone},
      {"image past the block", 0, 0x20001, 1, kClipReadNone},
      {"mask flag without a mask", 4, 0x1000, 0, kClipReadNone},
      {"palette of 300", 32, 300, 0, kClipReadNone},
      {"negative width", 12, -2, 0, kClipReadNone},
      {"zero height", 16, 0, 0, kClipReadNone},
      {"10000 wide", 12, 10000, 0, kClipReadTooLarge},
  };
  for (const Case& c : cases) {
    Bytes b = sound;
    Put(b, c.at, c.value);
    b.resize(b.size() - c.cut);
    // A real picture of 10000 x 1, every byte present.
    if (c.expected == kClipReadTooLarge) Put(b, 36, 10000), Put(b, 44, 10000), b.resize(128 + 1024 + 10000);
    HGLOBAL block = BlockOf(b);
    Colorpctldef untouched{};
    untouched.width = 77;
    char* hostileName = nullptr;
    EXPECT_EQ(c.expected, ReadPrivateClipBlock(block, false, &untouched, &hostileName, nullptr)) << c.what;
    EXPECT_EQ(c.expected, ReadPrivateClipBlock(block, true, &untouched, nullptr, nullptr)) << c.what;
    EXPECT_EQ(77u, untouched.width) << c.what;
    EXPECT_EQ(nullptr, untouched.pixels) << c.what;
    EXPECT_EQ(nullptr, hostileName) << c.what;
    GlobalFree(block);
  }
  // A name that runs past the block's end gives what lies inside it.
  Bytes named = BytesOf(MakeClipBlock(p.record, 0, 0, 256, palette, 0, "abcdef"));
  named.resize(named.size() - 4);
  HGLOBAL block = BlockOf(named);
  ASSERT_EQ(kClipReadDone, ReadPrivateClipBlock(block, false, &back, &name, nullptr));
  EXPECT_STREQ("abc", name);
  FreeBlock(name);
  FreeClipboardPicture(&back);
  GlobalFree(block);
  EmptyByAnotherProgram();
  DestroyWindow(owner);
  RegisterImageClipboardFormat(nullptr);
}

namespace {

// A packed DIB: header fields, a colour table and rows given bottom-up as they are stored.
Bytes Dib(int32_t w, int32_t h, uint16_t bits, const Bytes& table, const Bytes& rows, uint32_t compression = BI_RGB,
          int32_t ppm = 0, uint32_t used = 0) {
  Bytes b;
  Put<int32_t>(b, 0, 40);
  Put<int32_t>(b, 4, w);
  Put<int32_t>(b, 8, h);
  Put<uint16_t>(b, 12, 1);
  Put<uint16_t>(b, 14, bits);
  Put<uint32_t>(b, 16, compression);
  Put<int32_t>(b, 24, ppm);
  Put<int32_t>(b, 28, ppm);
  Put<uint32_t>(b, 32, used);
  b.resize(40);
  b.insert(b.end(), table.begin(), table.end());
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

Bytes GreyTable() {
  Bytes t;
  for (int i = 0; i < 256; ++i) t.insert(t.end(), {(unsigned char)i, (unsigned char)i, (unsigned char)i, 0});
  return t;
}

}  // namespace

TEST(ClipBoard, DibsOfEveryDepthAndHostileOnes) {
  NewImageResolutionX.Set(180);
  NewImageResolutionY.Set(180);
  struct Case {
    const char* what;
    Bytes dib;
    uint16_t bits;
    Bytes firstRow;  // the picture's top row, its first bytes
    bool grey;
  };
  const Bytes twoColours = {0, 0, 0, 0, 255, 255, 255, 0};
  Bytes sixteen(64, 0);
  sixteen[4 * 3 + 0] = 30, sixteen[4 * 3 + 1] = 20, sixteen[4 * 3 + 2] = 10;
  const Case cases[] = {
      {"1 bit, rows flipped", Dib(8, 2, 1, twoColours, {0x0F, 0, 0, 0, 0xA5, 0, 0, 0}), 1, {0xA5}, false},
      {"4 bits: 8-bit plane of 16 colours", Dib(3, 1, 4, sixteen, {0x31, 0x20, 0, 0}), 8, {3, 1, 2}, false},
      {"8 bits with the grey ramp", Dib(2, 1, 8, GreyTable(), {7, 9, 0, 0}), 8, {7, 9}, true},
      {"8 bits, other colours", Dib(2, 1, 8, Bytes(1024, 1), {7, 9, 0, 0}), 8, {7, 9}, false},
      {"24 bits, top-down", Dib(1, -2, 24, {}, {1, 2, 3, 0, 4, 5, 6, 0}), 24, {1, 2, 3}, false},
      {"16 bits 0x7FFF is white", Dib(1, 1, 16, {}, {0xFF, 0x7F, 0, 0}), 24, {255, 255, 255}, false},
      {"16 bits 5-6-5 by masks",
       [] {
         Bytes masks;
         Put<uint32_t>(masks, 0, 0xF800);
         Put<uint32_t>(masks, 4, 0x07E0);
         Put<uint32_t>(masks, 8, 0x001F);
         return Dib(1, 1, 16, masks, {0x1F, 0x00, 0, 0}, BI_BITFIELDS);
       }(),
       24, {255, 0, 0}, false},
      {"32 bits", Dib(1, 1, 32, {}, {9, 8, 7, 0}), 24, {9, 8, 7}, false},
  };
  for (const Case& c : cases) {
    HGLOBAL dib = BlockOf(c.dib);
    Colorpctldef out{};
    ClipPaletteRecord record{};
    ASSERT_EQ(kClipReadDone, ReadClipboardDib(dib, false, &out, &record)) << c.what;
    EXPECT_EQ(c.bits, out.bits) << c.what;
    EXPECT_EQ(50, out.dispKind) << c.what;
    EXPECT_EQ(c.grey, (out.flags & CPF_GREY) != 0) << c.what;
    EXPECT_EQ(c.firstRow, Bytes(out.pixels, out.pixels + c.firstRow.size())) << c.what;
    EXPECT_EQ(180, record.xDpi) << c.what;
    FreeClipboardPicture(&out);
    // Without a palette record the picture still comes.
    ASSERT_EQ(kClipReadDone, ReadClipboardDib(dib, false, &out, nullptr)) << c.what;
    FreeClipboardPicture(&out);
    GlobalFree(dib);
  }
  // The 4-bit palette goes to the record as 16 entries {index, red, green, blue}.
  {
    HGLOBAL dib = BlockOf(cases[1].dib);
    Colorpctldef out{};
    ClipPaletteRecord record{};
    ASSERT_EQ(kClipReadDone, ReadClipboardDib(dib, false, &out, &record));
    EXPECT_EQ(16, record.entries);
    EXPECT_EQ((Bytes{3, 10, 20, 30}), EntryBytes(record.palette[3]));
    FreeClipboardPicture(&out);
    // Into a 1-bit current picture: (128, 128, 128) sets its bit.
    Bytes grey = cases[1].dib;
    grey[40 + 4 * 3] = grey[40 + 4 * 3 + 1] = grey[40 + 4 * 3 + 2] = 128;
    HGLOBAL mid = BlockOf(grey);
    CurrentPicture mono(1, 72, 1);
    ASSERT_EQ(kClipReadDone, ReadClipboardDib(mid, true, &out, nullptr));
    EXPECT_EQ(1u, out.bits);
    EXPECT_EQ(0x80, out.pixels[0] & 0x80);
    FreeClipboardPicture(&out);
    GlobalFree(mid);
    GlobalFree(dib);
  }
  // Resolution: 2835 pixels per metre is 72 dpi.
  EXPECT_EQ(72, DibDpiFromPelsPerMetre(2835));
  EXPECT_EQ(10, DibDpiFromPelsPerMetre(1));
  EXPECT_EQ(9999, DibDpiFromPelsPerMetre(INT_MAX));
  {
    HGLOBAL dib = BlockOf(Dib(1, 1, 24, {}, {1, 2, 3, 0}, BI_RGB, 2835));
    Colorpctldef out{};
    ClipPaletteRecord record{};
    ASSERT_EQ(kClipReadDone, ReadClipboardDib(dib, false, &out, &record));
    EXPECT_EQ(72, record.yDpi);
    FreeClipboardPicture(&out);
    GlobalFree(dib);
  }

  // Hostile and oversized DIBs: refused before anything is read or allocated.
  Bytes shortHeader = Dib(1, 1, 24, {}, {1, 2, 3, 0});
  Put<int32_t>(shortHeader, 0, 12);
  Bytes longHeader = Dib(1, 1, 24, {}, {1, 2, 3, 0});
  Put<int32_t>(longHeader, 0, 4000);
  Bytes manyColours = Dib(1, 1, 8, Bytes(1024, 0), {1, 0, 0, 0}, BI_RGB, 0, 100000);
  struct Hostile {
    const char* what;
    Bytes dib;
    int expected;
  };
  const Hostile hostile[] = {
      {"header of 12", shortHeader, kClipReadNone},
      {"header past the block", longHeader, kClipReadNone},
      {"no width", Dib(0, 1, 24, {}, {0, 0, 0, 0}), kClipReadNone},
      {"the lowest height", Dib(1, INT_MIN, 24, {}, {0, 0, 0, 0}), kClipReadNone},
      {"2 bits", Dib(1, 1, 2, Bytes(16, 0), {0, 0, 0, 0}), kClipReadNone},
      {"run-length rows", Dib(1, 1, 8, Bytes(1024, 0), {0, 0, 0, 0}, BI_RLE8), kClipReadNone},
      {"100000 colours", manyColours, kClipReadNone},
      {"rows past the block", Dib(4, 4, 24, {}, Bytes(47, 0)), kClipReadNone},
      {"table past the block", Dib(1, 1, 8, Bytes(100, 0), {}), kClipReadNone},
      {"10000 wide", Dib(10000, 1, 24, {}, {}), kClipReadTooLarge},
      {"10000 high, top-down", Dib(1, -10000, 24, {}, {}), kClipReadTooLarge},
      {"a header alone", Bytes(20, 0), kClipReadNone},
  };
  for (const Hostile& c : hostile) {
    HGLOBAL dib = BlockOf(c.dib);
    Colorpctldef out{};
    out.width = 77;
    EXPECT_EQ(c.expected, ReadClipboardDib(dib, false, &out, nullptr)) << c.what;
    EXPECT_EQ(77u, out.width) << c.what;
    EXPECT_EQ(nullptr, out.pixels) << c.what;
    GlobalFree(dib);
  }
}

TEST(ClipBoard, BitmapsAndEnhancedMetafiles) {
  HWND owner = MakeOwner();
  CurrentPicture current(24, 96, 0);
  // A bitmap of another program: read as 24 bits through a DIB.
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 2);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, 4, 2, WHITENESS);
  SetPixel(dc, 1, 0, RGB(10, 20, 30));
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_BITMAP, bitmap);
  CloseClipboard();
  Colorpctldef out{};
  ClipPaletteRecord record{};
  ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(false, &out, nullptr, &record, false));
  EXPECT_EQ(24u, out.bits);
  EXPECT_EQ(4u, out.width);
  EXPECT_EQ((Bytes{255, 255, 255, 30, 20, 10}), Bytes(out.pixels, out.pixels + 6));
  FreeClipboardPicture(&out);

  // An enhanced metafile drawn black on its left half, rendered with a mask: 0 where all
  // nine samples are white, 255 where none is.
  HDC meta = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, meta);
  HGDIOBJ brush = SelectObject(meta, GetStockObject(BLACK_BRUSH));
  HGDIOBJ pen = SelectObject(meta, GetStockObject(NULL_PEN));
  Rectangle(meta, 0, 0, 21, 21);
  SelectObject(meta, brush);
  SelectObject(meta, pen);
  // A white dot at the far corner fixes the frame's extent.
  SetPixel(meta, 39, 19, RGB(255, 255, 255));
  HENHMETAFILE emf = CloseEnhMetaFile(meta);
  ASSERT_NE(nullptr, emf);
  ENHMETAHEADER h{};
  GetEnhMetaFileHeader(emf, sizeof h, &h);
  ASSERT_EQ(kClipReadDone, ReadEnhMetafile(emf, true, false, &out, nullptr));
  EXPECT_EQ(24u, out.bits);
  EXPECT_EQ((uint32_t)(CPF_MASK | CPF_MASK8), out.flags & (CPF_MASK | CPF_MASK8));
  const uint32_t w = out.width, ht = out.height;
  ASSERT_GT(w, 30u);
  ASSERT_GT(ht, 15u);
  EXPECT_EQ(255, out.mask[(ht / 4) * out.maskRowBytes + 4]);
  EXPECT_EQ(0, out.pixels[(ht / 4) * out.rowBytes + 12]);
  EXPECT_EQ(0, out.mask[(ht / 4) * out.maskRowBytes + w - 4]);
  EXPECT_EQ(255, out.pixels[(ht / 4) * out.rowBytes + 3 * (w - 4)]);
  FreeClipboardPicture(&out);
  ASSERT_EQ(kClipReadDone, ReadEnhMetafile(emf, false, false, &out, nullptr));
  EXPECT_EQ(0u, out.flags & CPF_MASK);
  EXPECT_EQ(w, out.width);
  EXPECT_EQ(0, out.pixels[(ht / 4) * out.rowBytes + 12]);
  FreeClipboardPicture(&out);
  // Through the clipboard: only with "metafile only" is it rendered with a mask.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_ENHMETAFILE, CopyEnhMetaFileA(emf, nullptr));
  CloseClipboard();
  EXPECT_TRUE(ClipboardHasEnhMetafile());
  ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(false, &out, nullptr, nullptr, true));
  EXPECT_TRUE(out.flags & CPF_MASK);
  FreeClipboardPicture(&out);
  DeleteEnhMetaFile(emf);
  EmptyByAnotherProgram();
  EXPECT_EQ(kClipReadNone, GetPictureFromClipboard(false, &out, nullptr, nullptr, false));
  DestroyWindow(owner);
  RegisterImageClipboardFormat(nullptr);
}

// The size of the clipboard's text block as a reader gets it.
size_t GlobalSizeOfClipboardText() {
  size_t size = 0;
  if (!OpenClipboard(nullptr)) return size;
  if (HANDLE h = GetClipboardData(CF_TEXT)) size = GlobalSize(h);
  CloseClipboard();
  return size;
}

// Text for the text tools: round trips below 200 bytes, nothing from 200 bytes on, and a
// block without its terminator read no further than its own size.
TEST(ClipBoard, TextIsReadNoFurtherThanItsBlock) {
  HWND owner = MakeOwner();
  ASSERT_NE(nullptr, owner);
  struct {
    std::string put;
    bool comesBack;
  } cases[] = {{"表紙の文字", true}, {std::string(199, 'a'), true}, {std::string(200, 'a'), false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(SetClipboardText(c.put));
    EXPECT_TRUE(ClipboardHasText());
    const std::optional<std::string> back = GetClipboardText();
    EXPECT_EQ(c.comesBack, back.has_value()) << c.put.size();
    if (back) EXPECT_EQ(c.put, *back);
  }

  // The bytes after a block are not its text, whatever they hold.
  const char buffer[] = {'a', 'b', 'c', 'X', 'Y', 'Z'};
  EXPECT_EQ("abc", TextOfClipboardBlock(buffer, 3));
  const char stopped[] = {'a', 0, 'c'};
  EXPECT_EQ("a", TextOfClipboardBlock(stopped, 3));
  EXPECT_EQ("", TextOfClipboardBlock(buffer, 0));

  // Another program's block of ten bytes without a terminator: ten bytes are pasted.
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 10);
  std::memset(GlobalLock(block), 'q', 10);
  GlobalUnlock(block);
  ASSERT_NE(nullptr, SetClipboardData(CF_TEXT, block));
  CloseClipboard();
  // (Wine hands the block back with its last byte made a terminator; Windows as it was.)
  const std::optional<std::string> foreign = GetClipboardText();
  ASSERT_TRUE(foreign.has_value());
  EXPECT_GE(foreign->size(), 9u);
  EXPECT_LE(foreign->size(), GlobalSizeOfClipboardText());
  EXPECT_EQ(std::string(foreign->size(), 'q'), *foreign);
  ClearOwnClipboard();
  DestroyWindow(owner);
}

// A pasted picture is centred in the visible part of the view; where its corner would fall
// outside that part, it starts at the part's top-left.
TEST(ClipBoard, PastedPicturesAreCentredInTheView) {
  struct {
    int32_t w, h;
    EdRect visible, want;
  } cases[] = {
      {100, 80, {0, 399, 0, 299}, {149, 248, 109, 188}},
      {100, 80, {200, 399, 100, 299}, {249, 348, 159, 238}},
      {1, 1, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {500, 400, {0, 99, 0, 99}, {0, 499, 0, 399}},
      {101, 81, {10, 209, 20, 119}, {59, 159, 29, 109}},
  };
  for (const auto& c : cases) {
    const EdRect r = CenterPictureInView(c.w, c.h, c.visible);
    EXPECT_EQ(c.want.left, r.left) << c.w << "x" << c.h;
    EXPECT_EQ(c.want.right, r.right);
    EXPECT_EQ(c.want.top, r.top);
    EXPECT_EQ(c.want.bottom, r.bottom);
  }
}

// Every picture that comes into another goes through one conversion to the depth and
// palette of the current picture; read from a private block, as a paste reads it.
TEST(ClipBoard, APastedPictureTakesTheDepthAndPaletteOfThePictureItGoesInto) {
  MaskThreshold.Set(128);
  vdatadef current{};
  current.width = current.height = 1;
  vdatadef* kept = gCurrentPicture;
  SetCurrentPicture(&current);
  auto setCurrent = [&](uint32_t bits, bool grey) {
    current.bits = bits;
    current.flags = grey ? kPictGrey : 0;
    current.colourCount = bits == 1 ? 2 : 256;
    for (int i = 0; i < 256; ++i) {
      const uint8_t v = bits == 1 ? (uint8_t)(i ? 255 : 0) : (uint8_t)i;
      current.palette[i] = grey || bits == 1 ? PalletDef{(uint8_t)i, v, v, v} : PalletDef{(uint8_t)i, 0, 0, 0};
    }
    if (bits == 8 && !grey) {
      // The colour picture's palette has one colour twice.
      current.palette[1] = current.palette[5] = PalletDef{0, 10, 20, 30};
      current.palette[1].index = 1, current.palette[5].index = 5;
      current.palette[2] = PalletDef{2, 200, 0, 0};
      current.palette[3] = PalletDef{3, 0, 0, 200};
    }
  };
  PalletDef blockPalette[PALLET_ENTRIES] = {};
  for (int i = 0; i < 256; ++i) blockPalette[i] = PalletDef{(uint8_t)i, 0, 0, 0};
  blockPalette[5] = PalletDef{5, 10, 20, 30};
  blockPalette[7] = PalletDef{7, 255, 0, 0};
  PalletDef ramp[PALLET_ENTRIES];
  for (int i = 0; i < 256; ++i) ramp[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
  struct Case {
    const char* what;
    uint16_t bits;
    Bytes row;          // two pixels
    bool greyBlock;
    uint32_t targetBits;
    bool greyTarget;
    Bytes want;         // the first bytes of the converted row
    Bytes wantMask;     // the first bytes of the converted mask row (an 8-bit mask [100, 0])
  };
  const Case cases[] = {
      // Full colour into 256 colours: the nearest entries; the mask packed, any cover set.
      {"24 into 256 colours", 24, {0, 0, 190, 190, 0, 0}, false, 8, false, {2, 3}, {0x80}},
      // Dark greys into black and white: the threshold comes from their histogram.
      {"24 into 2 colours", 24, {40, 40, 40, 80, 80, 80}, false, 1, false, {0x40}, {0x80}},
      // A palette picture keeps an index whose entry both palettes share.
      {"256 into 256 colours", 8, {5, 7}, false, 8, false, {5, 2}, {0x80}},
      // A colour entry goes to the nearest grey entry.
      {"256 colours into grey", 8, {5, 7}, false, 8, true, {20, 85}, {100, 0}},
      {"grey into full colour", 8, {9, 200}, true, 24, false, {9, 9, 9, 200, 200, 200}, {100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setCurrent(c.targetBits, c.greyTarget);
    TestPicture p(c.bits, 2, 1, 8);
    std::copy(c.row.begin(), c.row.end(), p.pixels.begin());
    p.mask[0] = 100, p.mask[1] = 0;
    if (c.greyBlock) p.record.flags |= CPF_GREY;
    HGLOBAL block = MakeClipBlock(p.record, 72, 72, c.bits == 8 ? 256 : 0, c.greyBlock ? ramp : blockPalette, 0, nullptr);
    Colorpctldef out{};
    ASSERT_EQ(kClipReadDone, ReadPrivateClipBlock(block, true, &out, nullptr, nullptr));
    EXPECT_EQ(c.targetBits, out.bits);
    EXPECT_EQ(c.want, Bytes(out.pixels, out.pixels + c.want.size()));
    EXPECT_EQ(c.greyTarget, (out.flags & CPF_GREY) != 0);
    ASSERT_NE(nullptr, out.mask);
    EXPECT_EQ(c.targetBits == 24 || c.greyTarget, (out.flags & CPF_MASK8) != 0);
    EXPECT_EQ(c.wantMask, Bytes(out.mask, out.mask + c.wantMask.size()));
    EXPECT_EQ(0xFFFFFFu, out.color1);
    FreeClipboardPicture(&out);
    GlobalFree(block);
  }
  SetCurrentPicture(kept);
}
