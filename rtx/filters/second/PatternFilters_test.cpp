// The displacement and the texturize filters: their pixels against the formulas on small
// pictures, the pattern pictures they take, and their dialogs through their messages, with
// a texture read from a parts library as the dialog opens.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/second/Displacement.h"
#include "rtx/filters/second/FilterPattern.h"
#include "rtx/filters/second/SecondSetTesting.h"
#include "rtx/filters/second/Texturize.h"
#include "rtxcom3/LibraryAccess.h"

namespace {

using secondtest::Picture;

template <class T>
T* Make(int32_t id, Picture& p) {
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(id, -1), &p.record, p.palette, p.backup.data());
  T* t = dynamic_cast<T*>(f);
  if (!t) DeleteFilter(f);
  return t;
}

// A picture in planes of its own (FreePictureBits), every byte value.
Colorpctldef Planes(int w, int h, int bits, uint8_t value) {
  Colorpctldef p{};
  p.bits = (uint16_t)bits;
  p.width = (uint32_t)w;
  p.height = (uint32_t)h;
  EXPECT_TRUE(AllocPictureBits(&p));
  std::memset(p.pixels, value, p.planeSize);
  return p;
}

int64_t Bilinear(int a, int b, int fraction) { return ((int64_t)a * (1024 - fraction) * 1024 + (int64_t)b * fraction * 1024) >> 20; }

TEST(Displacement, CoordinatesClampOrWrapAtTheEdges) {
  struct Case {
    int32_t v, i, f, limit;
    bool wrap;
    int32_t out;
  } const cases[] = {
      {128, 5, 256, 10240, false, 5120},               // the middle level moves nothing
      {0, 100, 256, 1024000, false, 100 * 1024 - 65536},  // 0 at full factor: 64 pixels back
      {255, 0, 256, 1024000, false, 65024},            // 255: 63.5 pixels forward
      {0, 2, 256, 10240, false, 0},                    // clamped before the left edge
      {255, 8, 256, 10240, false, 9216},               // clamped: the last column
      {255, 8, 10, 10240, true, 8 * 1024 + 2540 - 9 * 1024},   // past the right edge: back by width - 1
      {0, 1, 10, 10240, true, 1024 - 2560 + 10240},             // before the left edge: on by the width
      {255, 0, 256, 1024, true, 0},                    // a side of one pixel takes that pixel
      {0, 0, 256, 1024, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.out, DisplaceCoordinate(c.v, c.i, c.f, c.limit, c.wrap)) << c.v << " " << c.i << " " << c.wrap;
}

// Red grows by column, green by row: a horizontal move never changes green, a vertical one
// never red; level 128 changes nothing at all.
TEST(Displacement, PatternLevelsMoveAlongTheChosenDirectionsOnly) {
  for (int directions = 1; directions <= 3; ++directions) {
    Picture p(8, 6, 24);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) p.Set(x, y, x * 20, y * 30, 7);
    ReplaceFilter* f = Make<ReplaceFilter>(kFilterDisplace, p);
    ASSERT_NE(f, nullptr);
    Colorpctldef flat = Planes(3, 2, 24, 128);
    ASSERT_TRUE(f->SetPattern(&flat));
    f->directions = directions;
    f->moveFactor = 4;  // 10 / 256: level 0 moves 2.5 pixels back, 255 2.48 forward
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    EXPECT_EQ(p.pixels, p.backup) << "level 128";

    Colorpctldef levels = Planes(1, 1, 24, 0);
    levels.pixels[1] = 255;  // first byte 0 moves columns back, second 255 rows forward
    ASSERT_TRUE(f->SetPattern(&levels));
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    const uint8_t* at = p.At(3, 1);
    if (directions & 1) EXPECT_EQ(Bilinear(0, 20, 512), at[2]) << "x 3 - 2.5";
    else EXPECT_EQ(60, at[2]);
    if (directions & 2) EXPECT_EQ(Bilinear(90, 120, 2540 - 2048), at[1]) << "y 1 + 2.48";
    else EXPECT_EQ(30, at[1]);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        if (directions == 1) ASSERT_EQ(y * 30, p.At(x, y)[1]);
        if (directions == 2) ASSERT_EQ(x * 20, p.At(x, y)[2]);
        ASSERT_EQ(7, p.At(x, y)[0]);
      }
    DeleteFilter(f);
  }
}

// On a picture of pseudo-random pixels and a pattern of every level, moved both ways with
// wrapping and without: the bytes it gave when every channel worked out its own bilinear
// weights.
TEST(Displacement, MovedPixelsKeepTheirBytesOnAFixture) {
  const uint64_t expected[2] = {16908365403156643817ull, 3419871324106836982ull};
  for (int wrap = 0; wrap < 2; ++wrap) {
    Picture p(53, 41, 24);
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = p.backup[i] = (uint8_t)((i * 2654435761u) >> 13);
    ReplaceFilter* f = Make<ReplaceFilter>(kFilterDisplace, p);
    ASSERT_NE(f, nullptr);
    Colorpctldef levels = Planes(16, 16, 8, 0);
    for (uint32_t i = 0; i < levels.planeSize; ++i) levels.pixels[i] = (uint8_t)(i * 97);
    ASSERT_TRUE(f->SetPattern(&levels));
    f->directions = 3;
    f->moveFactor = 37;
    f->wrap = wrap;
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : p.pixels) h = (h ^ b) * 1099511628211ull;
    EXPECT_EQ(expected[wrap], h) << "wrap " << wrap;
    DeleteFilter(f);
  }
}

TEST(Displacement, WithoutAPatternNothingRuns) {
  Picture p(4, 4, 24);
  ReplaceFilter* f = Make<ReplaceFilter>(kFilterDisplace, p);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(0, f->Displace(nullptr, p.backup.data(), &p.record));
  DeleteFilter(f);
}

// A part's transparent area becomes mid grey (no move, no shade) and its mask goes; a
// picture of another depth is refused and stays the caller's.
TEST(PatternPictures, PartsMasksFillPatternsAndGrey) {
  Colorpctldef part = Planes(2, 1, 24, 0);
  part.flags = 0x1000 | 0x200;
  part.maskRowBytes = 4;
  part.mask = static_cast<uint8_t*>(AllocZeroed(4));
  part.mask[1] = 255;
  part.pixels[3] = 10, part.pixels[4] = 20, part.pixels[5] = 30;
  Colorpctldef pattern{};
  ASSERT_TRUE(AdoptPatternPicture(&part, &pattern, true));
  EXPECT_EQ(nullptr, part.pixels);
  EXPECT_EQ(nullptr, pattern.mask);
  EXPECT_EQ(0u, pattern.flags);
  const uint8_t expected[6] = {128, 128, 128, 21, 21, 21};  // (299 * 30 + 587 * 20 + 114 * 10 + 5) / 1000
  EXPECT_EQ(0, std::memcmp(expected, pattern.pixels, 6));

  Colorpctldef oneBit = Planes(10, 1, 1, 0);
  oneBit.pixels[0] = 0x81;
  oneBit.pixels[1] = 0x40;
  EXPECT_FALSE(AdoptPatternPicture(&oneBit, &pattern, false));
  ASSERT_NE(nullptr, oneBit.pixels);
  Colorpctldef grey{};
  ASSERT_TRUE(GreyPatternCopy(&oneBit, &grey));
  const uint8_t bits[10] = {255, 0, 0, 0, 0, 0, 0, 255, 0, 255};
  EXPECT_EQ(0, std::memcmp(bits, grey.pixels, 10));
  EXPECT_EQ(8, grey.bits);
  FreePictureBits(&oneBit);
  FreePictureBits(&grey);
  FreePictureBits(&pattern);
}

TEST(Texturize, ReliefShadesByStrengthAndDirection) {
  struct Case {
    int strength, direction, bits;
    uint8_t texture[2];
    uint8_t out[2];
  } const cases[] = {
      {25, 4, 8, {200, 100}, {200, 0}},     // relief - 128: +100 towards the next column, -100 at the edge (column 0)
      {100, 4, 8, {140, 128}, {148, 52}},   // four times that
      {1, 4, 8, {200, 100}, {104, 96}},
      {1, 4, 8, {120, 100}, {100, 100}},    // a relief within 25 of 128 does nothing at strength 1
      {100, 3, 8, {200, 100}, {100, 0}},    // to the left: column 0 against itself
      {60, 4, 8, {90, 90}, {100, 100}},     // a flat texture
      {25, 4, 24, {200, 100}, {200, 0}},
  };
  for (const Case& c : cases) {
    Picture p(2, 1, c.bits);
    std::memset(p.pixels.data(), 100, p.pixels.size());
    p.backup = p.pixels;
    Texturize* f = Make<Texturize>(kFilterTexturize, p);
    ASSERT_NE(f, nullptr);
    Colorpctldef t = Planes(2, 1, 8, 0);
    std::memcpy(t.pixels, c.texture, 2);
    ASSERT_TRUE(f->SetTexture(&t));
    f->strength = c.strength;
    f->direction = c.direction;
    f->scale = 100;
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    for (int x = 0; x < 2; ++x)
      for (int k = 0; k < c.bits / 8; ++k)
        EXPECT_EQ(c.out[x], p.At(x, 0)[k]) << c.strength << " " << c.direction << " " << c.bits << " at " << x;
    DeleteFilter(f);
  }
}

TEST(Texturize, TheTextureRepeatsAtItsScale) {
  Picture p(4, 4, 8);
  Texturize* f = Make<Texturize>(kFilterTexturize, p);
  ASSERT_NE(f, nullptr);
  Colorpctldef t = Planes(64, 64, 8, 0);
  for (int x = 0; x < 64; ++x) t.pixels[3 * t.rowBytes + x] = (uint8_t)(x * 3);
  ASSERT_TRUE(f->SetTexture(&t));
  f->direction = 3;
  int32_t u = 0, v = 0;
  f->scale = 100;
  f->TexturePosition(70, 3, &u, &v);
  EXPECT_EQ(6 * 1024, u);
  EXPECT_EQ(3 * 1024, v);
  EXPECT_EQ(131, f->ReliefAt(u, v)) << "texture pixel (6, 3) against (5, 3)";
  f->scale = 200;
  f->TexturePosition(70, 3, &u, &v);
  EXPECT_EQ(35 * 1024, u);
  EXPECT_EQ(1536, v);
  f->TexturePosition(71, 7, &u, &v);
  EXPECT_EQ(35 * 1024 + 512, u);
  EXPECT_EQ(3 * 1024 + 512, v);
  EXPECT_EQ(129, f->ReliefAt(u, v)) << "131 on row 3 and 128 on row 4, half way";
  f->TexturePosition(128 + 70, 3, &u, &v);
  EXPECT_EQ(35 * 1024, u) << "repeats every 128 pixels";
  DeleteFilter(f);
}

class PatternDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const INITDEF_FC callbacks{AllocZeroed, [](void* b) { FreeBlock(b); }, nullptr, nullptr};
    InitComdll(&callbacks);
  }
  void SetUp() override {
    RegisterControlClasses(::GetModuleHandleA(nullptr));
    RegisterFilterDialogClasses(::GetModuleHandleA(nullptr));
    ASSERT_TRUE(SetProgramFolderFromPath(folder.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    ResetSettingsToFactory();
  }
  void TearDown() override { ResetSettingsToFactory(); }
  static void Shoot(RDialog& d, const char* name) {
    ::RedrawWindow(d.GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (int i = 0; i < 20; ++i) {
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_TIMER && !msg.hwnd) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
      ::Sleep(15);
    }
    driver::Shot::OfWindow(d.GetHandle()).Save(name);
  }
  suitetest::TempFolder folder{"patternfilters"};
};

void Gradient(Picture& p) {
  for (uint32_t y = 0; y < p.record.height; ++y)
    for (uint32_t x = 0; x < p.record.width; ++x) p.Set((int)x, (int)y, (int)(x * 2 % 256), (int)(y * 3 % 256), 90);
}

// Clearing the last direction turns the other on; the wrap and the pattern's record are
// kept in the settings word on OK only; the move factor for the run.
TEST_F(PatternDialogs, DisplacementKeepsADirectionAndStoresOnOk) {
  Picture p(120, 90, 24);
  Gradient(p);
  ReplaceFilter* f = Make<ReplaceFilter>(kFilterDisplace, p);
  ASSERT_NE(f, nullptr);
  int32_t result = secondtest::RunWithSteps(f, [&](RDialog& d) {
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 4341));
    EXPECT_EQ(BST_UNCHECKED, ::IsDlgButtonChecked(d.GetHandle(), 4342));
    EXPECT_EQ(16u, f->pattern.width) << "the fill pattern";
    EXPECT_EQ(8, f->pattern.bits);
    ::SendDlgItemMessageA(d.GetHandle(), 4341, BM_CLICK, 0, 0);
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 4342));
    EXPECT_EQ(2, f->directions);
    ::SendDlgItemMessageA(d.GetHandle(), 4348, BM_CLICK, 0, 0);
    EXPECT_TRUE(f->wrap);
    ::SetDlgItemTextA(d.GetHandle(), 4344, "40");
    Shoot(d, "displacement");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, result);
  EXPECT_EQ((int16_t)0x8000, DisplacePatternWord.Get());
  EXPECT_EQ(40, f->moveFactor);
  DeleteFilter(f);

  f = Make<ReplaceFilter>(kFilterDisplace, p);
  result = secondtest::RunWithSteps(f, [&](RDialog& d) {
    EXPECT_EQ(2, f->directions) << "kept for the run";
    EXPECT_EQ(40, f->moveFactor);
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 4348));
    ::SendDlgItemMessageA(d.GetHandle(), 4348, BM_CLICK, 0, 0);
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, result);
  EXPECT_EQ((int16_t)0x8000, DisplacePatternWord.Get()) << "Cancel stores nothing";
  DeleteFilter(f);
}

// The texture library and record named in RTX.INI give the texture as the dialog opens;
// without them the fill pattern stays and the library is the data folder's.
TEST_F(PatternDialogs, TexturizeTakesTheRememberedLibraryRecord) {
  const std::string library = folder.File("布目.DLB");
  ASSERT_EQ(1, CreateQuorLibraryFile(library.c_str(), "布", 1));
  {
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(library.c_str(), 1));
    ASSERT_TRUE(lib);
    for (int i = 0; i < 256; ++i) lib->palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
    for (int w : {6, 9}) {
      Colorpctldef part = Planes(w, 4, 8, 0);
      part.flags = 0x100000;  // grey
      for (uint32_t y = 0; y < 4; ++y)
        for (int x = 0; x < w; ++x) part.pixels[y * part.rowBytes + x] = (uint8_t)(x * 25);
      int n = -1;
      ASSERT_TRUE(lib->AddImage(("t" + std::to_string(w)).c_str(), &part, lib->palette, &n));
      FreePictureBits(&part);
    }
  }
  Picture p(100, 80, 24);
  Gradient(p);
  Texturize* f = Make<Texturize>(kFilterTexturize, p);
  ASSERT_NE(f, nullptr);
  int32_t result = secondtest::RunWithSteps(f, [&](RDialog& d) {
    EXPECT_EQ(16u, f->texture.width) << "the 16 x 16 fill pattern";
    EXPECT_EQ(16u, f->texture.height);
    EXPECT_EQ(DocFolderPath() + "RTXTEXTR.DLB", f->libraryPath);
    EXPECT_EQ(BST_CHECKED, ::IsDlgButtonChecked(d.GetHandle(), 4431));
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(0, result);
  DeleteFilter(f);

  WriteIniString("Lib", "texturize", library.c_str());
  WriteIniInt("Lib", "texturizeno", 1);
  f = Make<Texturize>(kFilterTexturize, p);
  result = secondtest::RunWithSteps(f, [&](RDialog& d) {
    EXPECT_EQ(9u, f->texture.width);
    EXPECT_EQ(25, f->texture.pixels[f->texture.bits == 24 ? 3 : 1]);
    EXPECT_EQ(20, f->strength) << "the run's first values";
    EXPECT_EQ(100, f->scale);
    ::SendDlgItemMessageA(d.GetHandle(), 4435, BM_CLICK, 0, 0);
    EXPECT_EQ(4, f->direction);
    Shoot(d, "texturize");
    ::PostMessageA(d.GetHandle(), WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(1, result);
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  // Column 8 of the texture (200) against column 0 past the edge: relief 255, 127 x 20 / 25
  // = +101; column 1 against column 2: relief 103, -20.
  EXPECT_EQ(16 + 101, p.At(8, 0)[2]);
  EXPECT_EQ(90 + 101, p.At(8, 0)[0]);
  EXPECT_EQ(0, p.At(1, 0)[2]);
  EXPECT_EQ(70, p.At(1, 0)[0]);
  DeleteFilter(f);
}

// A registered colour tile as the fill pattern is the displacement's pattern as it is (its
// first two bytes move), never its bytes read as bits.
TEST_F(PatternDialogs, AColourTileFillPatternIsTakenAsAColourPattern) {
  const std::string textures = sjis::JoinPath(DataFolderPath().c_str(), "RTXTEXTR.DLB");
  ::DeleteFileA(textures.c_str());
  ASSERT_EQ(1, CreateQuorLibraryFile(textures.c_str(), "tiles", 1));
  {
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(textures.c_str(), 1));
    ASSERT_TRUE(lib);
    Colorpctldef tile = Planes(4, 4, 24, 0);
    for (uint32_t i = 0; i + 2 < 12; i += 3) tile.pixels[i] = 10, tile.pixels[i + 1] = 200, tile.pixels[i + 2] = 30;
    int n = -1;
    ASSERT_TRUE(lib->AddImage("色", &tile, lib->palette, &n));
    FreePictureBits(&tile);
  }
  TileRecord1.Set(0);
  PenTipSource.Set((uint8_t)(PenTipSource.Get() | kTileFlag1));
  ReloadFillPatterns();
  ASSERT_EQ(24, FillPatternPicture(0)->bits);
  Picture p(8, 8, 24);
  ReplaceFilter* f = Make<ReplaceFilter>(kFilterDisplace, p);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->UseFillPattern());
  EXPECT_EQ(24, f->pattern.bits);
  EXPECT_EQ(4u, f->pattern.width);
  EXPECT_EQ(10, f->pattern.pixels[0]);
  EXPECT_EQ(200, f->pattern.pixels[1]);
  DeleteFilter(f);
  ResetSettingsToFactory();
  ReloadFillPatterns();
  ::DeleteFileA(textures.c_str());
}

}  // namespace
