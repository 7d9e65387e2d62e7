// The photo cut-out and the framing: the orientation buttons, the shape a part gives, its
// blur, what the cut-out and the frame do to each kind of picture and its mask, and the
// part fitted from a parts library.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/controls/Selector.h"
#include "rtx/files/parts/IconsShow.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/filters/second/SecondSetTesting.h"
#include "rtx/filters/second/ShapeFrame.h"
#include "rtxcom3/LibraryAccess.h"

namespace {

using secondtest::Picture;

ShapeFrame* MakeShapeFrame(int32_t id, Picture& p) {
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(id, -1), &p.record, p.palette, p.backup.data());
  auto* s = dynamic_cast<ShapeFrame*>(f);
  if (!s) DeleteFilter(f);
  return s;
}

Colorpctldef ShapePlanes(int w, int h, int bits, uint32_t flags = 0) {
  Colorpctldef p{};
  p.bits = (uint16_t)bits;
  p.width = (uint32_t)w;
  p.height = (uint32_t)h;
  p.flags = flags;
  EXPECT_TRUE(AllocPictureBits(&p));
  return p;
}

TEST(ShapeFrameOrientation, ButtonsTurnFlipAndInvert) {
  const uint32_t both = kPartUpsideDown | kPartMirrored;
  struct Case {
    uint32_t start;
    int button;
    uint32_t out;
  } const cases[] = {
      {0, 0, 1},                             // forward: one quarter turn
      {1, 0, both},                          // twice forward: a half turn as both flips
      {0, 1, 3},                             // back from the start: three quarters
      {3, 1, both},                          // back twice
      {1, 1, 0},                             // forward then back: the start
      {both | 3, 0, both},                   // a full turn keeps the flips
      {0, 2, kPartUpsideDown},
      {kPartUpsideDown, 2, 0},
      {1, 3, kPartMirrored | 1},
      {kPartInverted | 3, 4, 3},
      {5, 7, 5},                             // no such button
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, TurnPartOrientation(c.start, c.button)) << c.start << " " << c.button;
}

TEST(ShapeFrameParts, TheShapeOfEachPartDepth) {
  Picture target(4, 1, 24);
  ShapeFrame* f = MakeShapeFrame(kFilterPhotoCutout, target);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(1, f->cutout);

  // 24 bits with a mask: the grey where it is above the mask byte, else 255 - mask.
  Colorpctldef part = ShapePlanes(3, 1, 24, CPF_MASK | CPF_MASK8);
  const uint8_t rgb[9] = {10, 20, 30, 200, 200, 200, 255, 255, 255};
  std::memcpy(part.pixels, rgb, 9);
  part.mask[0] = 0, part.mask[1] = 250, part.mask[2] = 255;
  ASSERT_TRUE(MakeCutoutShape(f, &part));
  EXPECT_EQ(8, part.bits);
  EXPECT_EQ(nullptr, part.mask);
  EXPECT_EQ((299 * 30 + 587 * 20 + 114 * 10 + 5) / 1000, part.pixels[0]);
  EXPECT_EQ(5, part.pixels[1]) << "grey 200 under mask 250";
  EXPECT_EQ(0, part.pixels[2]) << "grey 255 is not above 255";
  FreePictureBits(&part);

  // 8 bits through the part's palette; 1 bit as 255 and 0.
  f->partPalette[7] = PalletDef{7, 100, 50, 0};
  part = ShapePlanes(2, 1, 8);
  part.pixels[0] = 7;
  ASSERT_TRUE(MakeCutoutShape(f, &part));
  EXPECT_EQ((299 * 100 + 587 * 50 + 5) / 1000, part.pixels[0]);
  FreePictureBits(&part);
  part = ShapePlanes(10, 1, 1);
  part.pixels[0] = 0x81;
  part.pixels[1] = 0x40;
  ASSERT_TRUE(MakeCutoutShape(f, &part));
  const uint8_t bits[10] = {255, 0, 0, 0, 0, 0, 0, 255, 0, 255};
  EXPECT_EQ(0, std::memcmp(bits, part.pixels, 10));
  FreePictureBits(&part);
  DeleteFilter(f);
}

// "強" (3) averages 7 x 7, fewer at the picture's edges; 0 leaves the shape.
TEST(ShapeFrameParts, TheBlurAveragesItsBoxWithinThePicture) {
  Colorpctldef shape = ShapePlanes(9, 9, 8);
  shape.pixels[4 * shape.rowBytes + 4] = 245;
  BlurShape(&shape, 0);
  EXPECT_EQ(245, shape.pixels[4 * shape.rowBytes + 4]);
  BlurShape(&shape, 3);
  EXPECT_EQ(245 / 49, shape.pixels[4 * shape.rowBytes + 4]);
  EXPECT_EQ(245 / 25, shape.pixels[1 * shape.rowBytes + 7]) << "rows 0 .. 4, columns 4 .. 8";
  EXPECT_EQ(245 / 25, shape.pixels[1 * shape.rowBytes + 1]) << "rows and columns 0 .. 4";
  EXPECT_EQ(245 / 30, shape.pixels[1 * shape.rowBytes + 2]) << "rows 0 .. 4, columns 0 .. 5";
  EXPECT_EQ(245 / 35, shape.pixels[4 * shape.rowBytes + 1]) << "rows 1 .. 7, columns 0 .. 4";
  EXPECT_EQ(0, shape.pixels[0]) << "the centre lies outside the corner's box";
  FreePictureBits(&shape);
}

// Where the shape is set: the background colour blended by it (palette pictures only where
// it is full), or on a layer the mask cleared by it.
TEST(ShapeFrameApply, TheCutoutPaintsTheBackgroundOrClearsTheMask) {
  Colorpctldef shape = ShapePlanes(3, 1, 8);
  shape.pixels[0] = 0, shape.pixels[1] = 128, shape.pixels[2] = 255;
  struct Case {
    int bits;
    bool grey;
    bool maskMode;
    uint8_t out[3];
    int32_t result;
  } const cases[] = {
      {24, false, false, {100, (100 * 127 + 10 * 128) / 255, 10}, 1},
      {8, true, false, {100, (100 * 127 + 10 * 128) / 255, 10}, 1},
      {8, false, false, {100, 100, 10}, 1},
      {24, false, true, {100, 100, 100}, 2},
  };
  for (const Case& c : cases) {
    Picture p(3, 1, c.bits);
    if (c.grey) p.record.flags |= CPF_GREY;
    std::memset(p.pixels.data(), 100, p.pixels.size());
    p.backup = p.pixels;
    std::memset(p.pixels.data(), 0, p.pixels.size());  // the copy of the source comes first
    if (c.maskMode) p.MaskWhere([](int, int) { return true; });
    ShapeFrame* f = MakeShapeFrame(kFilterPhotoCutout, p);
    ASSERT_NE(f, nullptr);
    f->fill = c.bits == 24 ? 0x0A0A0A : 10;
    f->maskCutout = c.maskMode ? 1 : 0;
    EXPECT_EQ(c.result, ApplyCutout(f, nullptr, p.backup.data(), &p.record, &shape, true)) << c.bits;
    for (int x = 0; x < 3; ++x) EXPECT_EQ(c.out[x], p.At(x, 0)[0]) << c.bits << " at " << x;
    if (c.maskMode) {
      EXPECT_EQ(255, p.mask[0]);
      EXPECT_EQ((255 * 127 + 0 * 128) / 255, p.mask[1]);
      EXPECT_EQ(0, p.mask[2]);
    }
    DeleteFilter(f);
  }
  // A 1-bit picture takes the set bit where the shape is full.
  Picture one(3, 1, 1);
  ShapeFrame* f = MakeShapeFrame(kFilterPhotoCutout, one);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(1, ApplyCutout(f, nullptr, one.backup.data(), &one.record, &shape, true));
  EXPECT_EQ(0x20, one.pixels[0]);
  DeleteFilter(f);
  FreePictureBits(&shape);
}

// Pure white frame pixels: skipped while white is transparent; painted on 24-bit pictures
// without it, never on 8-bit ones. An empty layer gets the frame's coverage in its mask.
TEST(ShapeFrameApply, TheFramePaintsOverThePictureOrWritesTheMask) {
  Colorpctldef frame = ShapePlanes(2, 1, 24, CPF_MASK | CPF_MASK8);
  const uint8_t rgb[6] = {255, 255, 255, 0, 0, 200};
  std::memcpy(frame.pixels, rgb, 6);
  frame.mask[0] = 255, frame.mask[1] = 255;
  struct Case {
    int bits;
    int white;
    uint8_t first;  // what the white pixel leaves in byte 0
  } const cases[] = {{24, 1, 50}, {24, 0, 255}, {8, 0, 50}, {8, 1, 50}};
  for (const Case& c : cases) {
    Picture p(2, 1, c.bits);
    p.record.flags |= c.bits == 8 ? CPF_GREY : 0;
    std::memset(p.pixels.data(), 50, p.pixels.size());
    p.backup = p.pixels;
    ShapeFrame* f = MakeShapeFrame(kFilterFraming, p);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(0, f->cutout);
    f->whiteTransparent = c.white;
    EXPECT_EQ(1, ApplyFrame(f, nullptr, p.backup.data(), &p.record, &frame));
    EXPECT_EQ(c.first, p.At(0, 0)[0]) << c.bits << " white " << c.white;
    if (c.bits == 24) EXPECT_EQ(200, p.At(1, 0)[2]);
    else EXPECT_EQ((299 * 200 + 5) / 1000, p.At(1, 0)[0]);
    DeleteFilter(f);
  }
  // A fully transparent layer: the coverage goes into its mask, the answer is 2.
  frame.mask[0] = 0, frame.mask[1] = 90;
  Picture layer(2, 1, 24);
  layer.MaskWhere([](int, int) { return false; });
  ShapeFrame* f = MakeShapeFrame(kFilterFraming, layer);
  ASSERT_NE(f, nullptr);
  f->maskFraming = 1;
  EXPECT_EQ(2, ApplyFrame(f, nullptr, layer.backup.data(), &layer.record, &frame));
  EXPECT_EQ(0, layer.mask[0]);
  EXPECT_EQ(90, layer.mask[1]);
  EXPECT_EQ(200, layer.At(1, 0)[2]) << "copied, the mask carries the edge";
  DeleteFilter(f);
  FreePictureBits(&frame);
}

TEST(ShapeFrameApply, SettingsOutOfRangeComeBackIntoTheDialogsRange) {
  Picture p(2, 2, 24);
  ShapeFrame* f = MakeShapeFrame(kFilterPhotoCutout, p);
  ASSERT_NE(f, nullptr);
  struct Case {
    int16_t part, blur;
    int32_t outPart, outBlur;
  } const cases[] = {{3, 2, 3, 2}, {-4, 9, 0, 3}, {900, -1, 199, 0}};
  for (const Case& c : cases) {
    ShapeFramePart.Set(c.part);
    ShapeFrameBlur.Set(c.blur);
    LoadShapeFrameSettings(f);
    EXPECT_EQ(c.outPart, f->partIndex);
    EXPECT_EQ(c.outBlur, f->blur);
  }
  ResetSettingsToFactory();
  DeleteFilter(f);
}

class ShapeFrameLibraries : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const INITDEF_FC callbacks{AllocZeroed, [](void* b) { FreeBlock(b); }, nullptr, nullptr};
    InitComdll(&callbacks);
  }
  void SetUp() override {
    ASSERT_TRUE(SetProgramFolderFromPath(folder.File("RTX.EXE").c_str()));
    ResetSettingsToFactory();
  }
  // A library of 24-bit parts, each of one colour (red = its index + 1) and the given size.
  std::string MakeLibrary(const char* name, std::initializer_list<std::pair<int, int>> sizes) {
    const std::string path = folder.File(name);
    EXPECT_EQ(1, CreateQuorLibraryFile(path.c_str(), "形", 0));
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 1));
    EXPECT_TRUE(lib);
    int i = 0;
    for (auto [w, h] : sizes) {
      Colorpctldef part = ShapePlanes(w, h, 24);
      for (uint32_t y = 0; y < part.height; ++y)
        for (uint32_t x = 0; x < part.width; ++x) {
          uint8_t* px = part.pixels + y * part.rowBytes + x * 3;
          px[0] = (uint8_t)x, px[1] = (uint8_t)y, px[2] = (uint8_t)(i + 1);
        }
      int n = -1;
      EXPECT_TRUE(lib->AddImage(("s" + std::to_string(i++)).c_str(), &part, lib->palette, &n));
      FreePictureBits(&part);
    }
    return path;
  }
  suitetest::TempFolder folder{"shapeframe"};
};

// A part of the picture's exact size is taken as it is; another size is resized to it; a
// quarter turn asks for the size turned and gives it back upright.
TEST_F(ShapeFrameLibraries, APartIsFittedToThePicture) {
  const std::string path = MakeLibrary("frames.DLB", {{6, 4}, {3, 2}});
  Picture p(6, 4, 24);
  ShapeFrame* f = MakeShapeFrame(kFilterFraming, p);
  ASSERT_NE(f, nullptr);
  f->libraryPath = path;
  for (int index : {0, 1}) {
    f->partIndex = index;
    Colorpctldef part{};
    part.width = 6, part.height = 4;
    ASSERT_TRUE(LoadFittedPart(f, true, &part)) << index;
    EXPECT_EQ(6u, part.width);
    EXPECT_EQ(4u, part.height);
    EXPECT_EQ(24, part.bits);
    EXPECT_EQ(index + 1, part.pixels[2]);
    if (index == 0) EXPECT_EQ(5, part.pixels[5 * 3]) << "column 5 as stored";
    FreePictureBits(&part);
  }
  f->partIndex = 0;
  f->orientation = 1;
  Colorpctldef part{};
  part.width = 4, part.height = 6;
  ASSERT_TRUE(LoadFittedPart(f, true, &part));
  ASSERT_TRUE(ApplyPartOrientation(f, &part));
  EXPECT_EQ(6u, part.width);
  EXPECT_EQ(4u, part.height);
  FreePictureBits(&part);
  DeleteFilter(f);
}

// Through Apply: the cut-out on the background paints the background colour where the
// part is bright, and stores the part and the blur.
TEST_F(ShapeFrameLibraries, TheCutoutAppliesThePartAndKeepsItsChoice) {
  const std::string path = MakeLibrary("shapes.DLB", {{4, 2}});
  {
    // One bright column (x = 3 of 255) in the part: red = 1 elsewhere is nearly black.
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 1));
    ASSERT_TRUE(lib);
    Colorpctldef part = ShapePlanes(4, 2, 24);
    for (uint32_t y = 0; y < 2; ++y) std::memset(part.pixels + y * part.rowBytes + 9, 255, 3);
    int n = -1;
    ASSERT_TRUE(lib->AddImage("bright", &part, lib->palette, &n));
    FreePictureBits(&part);
  }
  Picture p(4, 2, 24);
  p.Fill(100, 100, 100);
  ShapeFrame* f = MakeShapeFrame(kFilterPhotoCutout, p);
  ASSERT_NE(f, nullptr);
  f->libraryPath = path;
  f->partIndex = 1;
  f->blur = 0;
  f->wholeDocument = 1;
  f->fill = 0x0000FF;  // blue, in pixel order
  EXPECT_EQ(1, f->Apply(nullptr));
  EXPECT_EQ(255, p.At(3, 1)[0]);
  EXPECT_EQ(0, p.At(3, 1)[2]);
  EXPECT_EQ(100, p.At(0, 0)[2]) << "a shape of level 0 leaves the pixel";
  EXPECT_EQ(1, ShapeFramePart.Get());
  DeleteFilter(f);
  ResetSettingsToFactory();
}

// The cut-out's dialog driven through its controls: the library's button and icons, a
// part picked by a click, the blur chosen, two clicks on "forward" giving a half turn as
// both flips; OK keeps the part and the blur once applied.
TEST_F(ShapeFrameLibraries, TheCutoutDialogPicksAPartTurnsItAndBlurs) {
  RegisterControlClasses(::GetModuleHandleA(nullptr));
  RegisterFilterDialogClasses(::GetModuleHandleA(nullptr));
  ASSERT_TRUE(EnsureDocFolder());
  const std::string path = MakeLibrary("shapes.DLB", {{30, 20}, {12, 12}, {40, 10}});
  WriteIniString("Lib", "Shape", path.c_str());
  Picture p(120, 80, 24);
  p.Fill(90, 140, 200);
  ShapeFrame* f = MakeShapeFrame(kFilterPhotoCutout, p);
  ASSERT_NE(f, nullptr);
  f->wholeDocument = 1;
  auto click = [](HWND window, POINT at) {
    ::SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  };
  const int32_t result = secondtest::RunWithSteps(f, [&](RDialog& d) {
    HWND h = d.GetHandle();
    char text[64] = "";
    ::GetDlgItemTextA(h, 3332, text, sizeof text);
    EXPECT_STREQ("shapes.DLB", text);
    EXPECT_EQ(4, ::SendDlgItemMessageA(h, 3333, CB_GETCOUNT, 0, 0));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(h, 3333)));
    auto* grid = dynamic_cast<IconsShow*>(d.ChildWithId(3334));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(3, grid->Grid().count);
    POINT cell = grid->Grid().CellOrigin(2);
    click(grid->GetHandle(), POINT{cell.x + 10, cell.y + 10});
    EXPECT_EQ(2, f->partIndex);
    ::GetDlgItemTextA(h, 3335, text, sizeof text);
    EXPECT_STREQ("s2", text);
    ::SendDlgItemMessageA(h, 3333, CB_SETCURSEL, 3, 0);
    ::SendMessageA(h, WM_COMMAND, MAKEWPARAM(3333, CBN_SELCHANGE), (LPARAM)::GetDlgItem(h, 3333));
    EXPECT_EQ(3, f->blur);
    auto* turns = dynamic_cast<Selector*>(d.ChildWithId(3337));
    ASSERT_NE(turns, nullptr);
    ASSERT_EQ(5u, turns->Cells().rects.size());
    const RECT forward = turns->Cells().rects[0];
    for (int i = 0; i < 2; ++i) click(turns->GetHandle(), POINT{(forward.left + forward.right) / 2, (forward.top + forward.bottom) / 2});
    EXPECT_EQ(kPartUpsideDown | kPartMirrored, f->orientation);
    const RECT invert = turns->Cells().rects[4];
    click(turns->GetHandle(), POINT{(invert.left + invert.right) / 2, (invert.top + invert.bottom) / 2});
    EXPECT_EQ(kPartUpsideDown | kPartMirrored | kPartInverted, f->orientation);
    ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    MSG msg;
    for (int i = 0; i < 10; ++i) {
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_TIMER && !msg.hwnd) continue;
        ::DispatchMessageA(&msg);
      }
      ::Sleep(15);
    }
    driver::Shot::OfWindow(h).Save("photo-cutout");
    ::PostMessageA(h, WM_COMMAND, IDOK, 0);
  });
  ASSERT_EQ(1, result);
  EXPECT_EQ(0, ShapeFramePart.Get()) << "kept once applied";
  EXPECT_EQ(1, f->Apply(nullptr));
  EXPECT_EQ(2, ShapeFramePart.Get());
  EXPECT_EQ(3, ShapeFrameBlur.Get());
  DeleteFilter(f);
  ResetSettingsToFactory();
}

// On a layer the cut-out works in the mask; the framing of an empty layer writes its mask,
// of a layer with content paints its pixels only.
TEST_F(ShapeFrameLibraries, TheMaskModesFollowTheLayer) {
  const std::string path = MakeLibrary("frames.DLB", {{8, 8}});
  WriteIniString("Lib", "Frame", path.c_str());
  WriteIniString("Lib", "Shape", path.c_str());
  struct Case {
    int32_t id;
    bool content;
    int32_t maskCutout, maskFraming;
  } const cases[] = {{kFilterPhotoCutout, true, 1, 0}, {kFilterFraming, false, 0, 1}, {kFilterFraming, true, 0, 0}};
  for (const Case& c : cases) {
    Picture p(8, 8, 24);
    p.MaskWhere([&](int x, int) { return c.content && x == 3; });
    ShapeFrame* f = MakeShapeFrame(c.id, p);
    ASSERT_NE(f, nullptr);
    const int32_t result = secondtest::RunWithSteps(f, [&](RDialog& d) {
      EXPECT_EQ(c.maskCutout, f->maskCutout) << c.id << " " << c.content;
      EXPECT_EQ(c.maskFraming, f->maskFraming) << c.id << " " << c.content;
      ::PostMessageA(d.GetHandle(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(0, result);
    DeleteFilter(f);
  }
}

}  // namespace
