// RTX3DT as the retouch program uses it: loaded from the program folder and called by
// ordinal, drawing into a picture target and a preview window; and the glyph geometry
// underneath.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx3dt/GlfContext.h"
#include "rtx3dt/GlyphGeometry.h"
#include "rtx3dt/TextScene.h"

namespace {

struct Library {
  HMODULE module = nullptr;
  GlfInitFn init;
  GlfSizeFn size;
  GlfDrawFn draw;
  GlfUpdateFn update;
  GlfTerminateFn terminate;
  GlfCreateBmpFn createBmp;
  GlfRenderImageFn renderImage;
  GlfRenderMaskFn renderMask;
  GlfEventFn event;
  GlfUpdateImageFn updateImage;
  GlfUpdatePoseFn updatePose;

  Library() {
    module = LoadLibraryA((suitetest::ProgramFolder() + "\\RTX3DT.DLL").c_str());
    if (!module) return;
    auto at = [this](int ordinal) { return GetProcAddress(module, MAKEINTRESOURCEA(ordinal)); };
    init = reinterpret_cast<GlfInitFn>(at(kGlfInit));
    size = reinterpret_cast<GlfSizeFn>(at(kGlfSize));
    draw = reinterpret_cast<GlfDrawFn>(at(kGlfDraw));
    update = reinterpret_cast<GlfUpdateFn>(at(kGlfUpdate));
    terminate = reinterpret_cast<GlfTerminateFn>(at(kGlfTerminate));
    createBmp = reinterpret_cast<GlfCreateBmpFn>(at(kGlfCreateBmp));
    renderImage = reinterpret_cast<GlfRenderImageFn>(at(kGlfRenderImage));
    renderMask = reinterpret_cast<GlfRenderMaskFn>(at(kGlfRenderMask));
    event = reinterpret_cast<GlfEventFn>(at(kGlfEvent));
    updateImage = reinterpret_cast<GlfUpdateImageFn>(at(kGlfUpdateImage));
    updatePose = reinterpret_cast<GlfUpdatePoseFn>(at(kGlfUpdatePose));
  }
  ~Library() {
    if (module) FreeLibrary(module);
  }
};

Library& Lib() {
  static Library lib;
  return lib;
}

// A context filled as the filter's sheet fills it.
struct Context {
  GlfContext c{};
  HFONT font = nullptr;
  std::string text;
  explicit Context(const char* t = "abcde", const char* face = "ＭＳ ゴシック", int edgeKind = 2) : text(t) {
    font = CreateFontA(0, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    c.font = font;
    c.text = text.c_str();
    c.charSet = 1;
    c.depth = 10 * 0.025f;
    c.edgeWidth = 10 * 0.0025f;
    c.spacing = 2;
    c.showFace = c.showSide = c.showBack = 1;
    c.edgeKind = edgeKind;
    c.poseAxis[2] = 1;
    c.scale = 20 * 0.05f;
    const float red[4] = {224 / 255.f, 0, 0, 1}, green[4] = {0, 224 / 255.f, 0, 1}, blue[4] = {0, 0, 224 / 255.f, 1},
                grey[4] = {224 / 255.f, 224 / 255.f, 224 / 255.f, 1};
    std::memcpy(c.faceColor, red, 16);
    std::memcpy(c.edgeColor, green, 16);
    std::memcpy(c.sideColor, blue, 16);
    std::memcpy(c.backColor, grey, 16);
    c.shininess = 4;
    for (int i = 0; i < 4; ++i) c.specular[i] = 1;
    c.ambient[0] = c.ambient[1] = c.ambient[2] = 0.3f;
  }
  ~Context() {
    if (c.scene) Lib().terminate(&c);
    DeleteObject(font);
  }
  void SetText(const char* t) {
    text = t;
    c.text = text.c_str();
  }
  glf::TextScene* Scene() { return static_cast<glf::TextScene*>(c.scene); }
};

// The picture target's pixels as packed BGR rows.
std::vector<uint8_t> Pixels(const GlfContext& c, int w, int h) {
  const int stride = (w * 3 + 3) & ~3;
  return std::vector<uint8_t>(c.pictureBits, c.pictureBits + stride * h);
}

// Starts a context in the way the filter's final picture does.
void StartPicture(Context& ctx, int w, int h) {
  ctx.c.bitmapMode = 1;
  ctx.c.finalRender = 1;
  ctx.c.viewWidth = w;
  ctx.c.viewHeight = h;
  ASSERT_EQ(1, Lib().init(&ctx.c));
  Lib().updatePose(&ctx.c);
  ASSERT_EQ(1, Lib().createBmp(&ctx.c, w, h, 24));
  ASSERT_EQ(1, Lib().updateImage(&ctx.c));
}

void SaveBmp(const GlfContext& c, int w, int h, const std::string& name) {
  const int stride = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof ih;
  ih.biWidth = w;
  ih.biHeight = h;
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = fh.bfOffBits + stride * h;
  std::vector<uint8_t> file(fh.bfSize);
  std::memcpy(file.data(), &fh, sizeof fh);
  std::memcpy(file.data() + sizeof fh, &ih, sizeof ih);
  std::memcpy(file.data() + fh.bfOffBits, c.pictureBits, stride * h);
  suitetest::WriteAll(driver::OutputFolder() + "\\" + name + ".bmp", file.data(), file.size());
}

TEST(Rtx3dtExports, NamesAndOrdinalsMatch) {
  ASSERT_NE(nullptr, Lib().module);
  const char* names[] = {"GLFinit",        "GLFsize",       "GLFdraw",  "GLFupdate",      "GLFterminate", "GLFcreateBMP",
                         "GLFrenderIMAGE", "GLFrenderMASK", "GLFevent", "GLFupdateIMAGE", "GLFupdatePose"};
  for (int i = 0; i < 11; ++i) {
    FARPROC byOrdinal = GetProcAddress(Lib().module, MAKEINTRESOURCEA(100 + i));
    ASSERT_NE(nullptr, byOrdinal) << names[i];
    EXPECT_EQ(byOrdinal, GetProcAddress(Lib().module, names[i])) << names[i];
  }
}

TEST(Rtx3dtExports, MaskIsPureWhiteWhereTheTextShowsWhateverColours) {
  const int w = 240, h = 120;
  std::vector<uint8_t> masks[2];
  static const uint8_t texture[4 * 4 * 3 + 4] = {10, 200, 30, 40, 50, 60};
  for (int round = 0; round < 2; ++round) {
    Context ctx;
    if (round == 1) {
      // other colours, a texture, a dimmer light and a red clear colour change nothing
      for (float* colour : {ctx.c.faceColor, ctx.c.edgeColor, ctx.c.sideColor, ctx.c.backColor}) colour[0] = 0.01f, colour[1] = colour[2] = 0;
      ctx.c.faceTexture = GlfTexture{4, 4, texture};
      ctx.c.clearColor[0] = 1;
      ctx.c.ambient[0] = ctx.c.ambient[1] = ctx.c.ambient[2] = 0.01f;
    }
    StartPicture(ctx, w, h);
    Lib().renderMask(&ctx.c);
    masks[round] = Pixels(ctx.c, w, h);
    size_t white = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &masks[round][y * ((w * 3 + 3) & ~3) + x * 3];
        const bool isWhite = p[0] == 255 && p[1] == 255 && p[2] == 255;
        ASSERT_TRUE(isWhite || (p[0] == 0 && p[1] == 0 && p[2] == 0)) << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        white += isWhite;
      }
    EXPECT_GT(white, size_t(w * h / 50));
    // The shaded picture clears to black, never to the clear colour: where the mask is
    // black the picture is black.
    ASSERT_NE(0, Lib().renderImage(&ctx.c));
    const std::vector<uint8_t> image = Pixels(ctx.c, w, h);
    size_t lit = 0;
    for (size_t i = 0; i + 2 < image.size(); i += 3) {
      if (masks[round][i] == 0) {
        ASSERT_EQ(0, image[i] | image[i + 1] | image[i + 2]) << i;
      }
      lit += masks[round][i] && (image[i] | image[i + 1] | image[i + 2]);
    }
    EXPECT_GT(lit, 0u);
  }
  EXPECT_EQ(masks[0], masks[1]);
}

TEST(Rtx3dtExports, ASecondPictureTargetReplacesTheFirstAndTerminateLeavesNothing) {
  Context ctx;
  StartPicture(ctx, 64, 48);
  const HBITMAP firstBitmap = ctx.c.pictureBitmap;
  const HDC firstDC = ctx.c.pictureDC;
  ASSERT_EQ(1, Lib().createBmp(&ctx.c, 100, 80, 24));
  EXPECT_EQ(0u, GetObjectType(firstBitmap));
  EXPECT_EQ(0u, GetObjectType(firstDC));
  ASSERT_EQ(1, Lib().updateImage(&ctx.c));
  EXPECT_NE(0, Lib().renderImage(&ctx.c));
  const HBITMAP bitmap = ctx.c.pictureBitmap;
  const HDC dc = ctx.c.pictureDC;
  Lib().terminate(&ctx.c);
  EXPECT_EQ(0u, GetObjectType(bitmap));
  EXPECT_EQ(0u, GetObjectType(dc));
  EXPECT_EQ(nullptr, ctx.c.scene);
  EXPECT_EQ(nullptr, ctx.c.pictureRC);
  // the caller's font is the caller's
  EXPECT_EQ(static_cast<DWORD>(OBJ_FONT), GetObjectType(ctx.font));
  // without a picture target nothing renders
  EXPECT_EQ(0, Lib().renderImage(&ctx.c));
}

TEST(Rtx3dtExports, TwentyRunsLeaveThePrivateBytesAsTheyWere) {
  auto privateBytes = [] {
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
    // Wine answers PrivateUsage with 0; the commit charge is the same count here.
    return static_cast<long long>(pmc.PagefileUsage);
  };
  auto run = [] {
    Context ctx("abcdefgh");
    StartPicture(ctx, 600, 400);
    Lib().renderMask(&ctx.c);
    Lib().renderImage(&ctx.c);
  };
  run();
  run();
  const long long before = privateBytes();
  for (int i = 0; i < 20; ++i) run();
  // A left-behind run (scene, display lists, two pictures and Mesa's buffers) is about
  // 12 MB; Mesa's own caches settle within a few MB.
  EXPECT_LT(privateBytes() - before, 16ll << 20);
}

TEST(Rtx3dtExports, OnlyChangedCharactersAreRebuilt) {
  Context ctx("abc");
  StartPicture(ctx, 80, 40);
  struct Case {
    const char* text;
    int built;
  } cases[] = {{"abcde", 2}, {"abcde", 5}, {"xbcde", 5}, {"xbc", 0}, {"xbc\x82\xa0", 1}};
  for (const Case& k : cases) {
    ctx.SetText(k.text);
    EXPECT_EQ(1, Lib().updateImage(&ctx.c)) << k.text;
    EXPECT_EQ(k.built, ctx.Scene()->lastBuilt) << k.text;
  }
}

TEST(Rtx3dtExports, TrackballTurnsThePoseOnlyByADrag) {
  Context ctx;
  StartPicture(ctx, 200, 200);
  auto send = [&](UINT message, int x, int y) {
    ctx.c.mouseMessage = message;
    ctx.c.mouseX = x;
    ctx.c.mouseY = y;
    return Lib().event(&ctx.c);
  };
  // a button-up without a button-down, and other messages, change nothing
  EXPECT_EQ(0, send(WM_LBUTTONUP, 100, 100));
  EXPECT_EQ(0, send(WM_KEYDOWN, 150, 100));
  EXPECT_EQ(0.0f, ctx.c.poseAngle);
  // a click without movement redraws and keeps the pose
  EXPECT_EQ(0, send(WM_RBUTTONDOWN, 100, 100));
  EXPECT_EQ(1, send(WM_RBUTTONUP, 100, 100));
  EXPECT_EQ(0.0f, ctx.c.poseAngle);
  EXPECT_EQ(0, ctx.c.dragging);
  // a drag to the right turns about the vertical axis
  send(WM_LBUTTONDOWN, 100, 100);
  EXPECT_EQ(1, ctx.c.dragging);
  EXPECT_EQ(1, send(WM_MOUSEMOVE, 140, 100));
  EXPECT_EQ(1, send(WM_LBUTTONUP, 140, 100));
  EXPECT_GT(ctx.c.poseAngle, 5.0f);
  EXPECT_NEAR(1.0, std::fabs(ctx.c.poseAxis[1]), 1e-4);
  // reloading the pose from axis and angle
  ctx.c.poseAxis[0] = 0, ctx.c.poseAxis[1] = 0, ctx.c.poseAxis[2] = 1, ctx.c.poseAngle = 0;
  Lib().updatePose(&ctx.c);
  send(WM_LBUTTONDOWN, 100, 100);
  send(WM_LBUTTONUP, 100, 100);
  EXPECT_EQ(0.0f, ctx.c.poseAngle);
}

TEST(Rtx3dtExports, WindowTargetSizesAndDrawsEachEdgeKind) {
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 10, 10, 320, 160, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  for (int kind = 0; kind <= 3; ++kind) {
    Context ctx("abcde", "ＭＳ ゴシック", kind);
    ctx.c.window = window;
    ctx.c.viewWidth = 320;
    ctx.c.viewHeight = kind == 0 ? 0 : 160;
    ctx.c.poseAxis[0] = 0.3f, ctx.c.poseAxis[1] = -0.9f, ctx.c.poseAxis[2] = 0.3f, ctx.c.poseAngle = 24;
    ctx.c.clearColor[0] = ctx.c.clearColor[1] = ctx.c.clearColor[2] = 1;
    ASSERT_EQ(1, Lib().init(&ctx.c));
    if (kind == 0) {
      EXPECT_EQ(256, ctx.c.viewHeight);
      ctx.c.viewHeight = 160;
      Lib().size(&ctx.c);
    }
    ASSERT_EQ(1, Lib().update(&ctx.c));
    EXPECT_NE(0, Lib().draw(&ctx.c));
    driver::Shot::OfWindow(window).Save("window-edge" + std::to_string(kind));
    // the same in the picture target
    ASSERT_EQ(1, Lib().createBmp(&ctx.c, 320, 160, 24));
    ctx.c.finalRender = 1;
    ASSERT_EQ(1, Lib().updateImage(&ctx.c));
    ASSERT_NE(0, Lib().renderImage(&ctx.c));
    SaveBmp(ctx.c, 320, 160, "picture-edge" + std::to_string(kind));
    const HDC windowDC = ctx.c.windowDC;
    Lib().terminate(&ctx.c);
    EXPECT_EQ(nullptr, ctx.c.windowRC);
    (void)windowDC;
  }
  DestroyWindow(window);
}

TEST(Rtx3dtText, CopyIsBoundedAndKeepsCharactersWhole) {
  struct Case {
    std::string text;
    int charSet;
    size_t kept;
  } cases[] = {
      {std::string(300, 'a'), 1, 255},
      {std::string(254, 'a') + "\x82\xa0", 1, 254},  // the pair would need bytes 254 and 255
      {std::string(253, 'a') + "\x82\xa0", 1, 255},
      {std::string(254, 'a') + "\x82\xa0", 2, 255},  // a symbol font reads bytes
      {"ab\x82", 1, 2},                               // a lead byte without its trail
  };
  for (const Case& k : cases) {
    char out[glf::kTextBytes];
    std::memset(out, 'x', sizeof out);
    glf::CopyText(k.text.c_str(), k.charSet, out);
    EXPECT_EQ(k.kept, std::strlen(out)) << k.text.size();
  }
  EXPECT_EQ((std::vector<uint32_t>{'a', 0x82a0, 'b'}), glf::CharacterCodes("a\x82\xa0" "b", 1));
  EXPECT_EQ((std::vector<uint32_t>{'a', 0x82, 0xa0}), glf::CharacterCodes("a\x82\xa0", 2));
}

// A native outline of polygons, each a list of straight edges.
std::vector<uint8_t> Outline(const std::vector<std::vector<glf::Point>>& polygons) {
  std::vector<uint8_t> data;
  auto fx = [](float v) {
    const long fixed = std::lround(v * 65536.0 / 0.01);
    FIXED f;
    std::memcpy(&f, &fixed, sizeof f);
    return f;
  };
  for (const auto& poly : polygons) {
    TTPOLYGONHEADER head{};
    head.dwType = TT_POLYGON_TYPE;
    head.pfxStart = POINTFX{fx(poly[0].x), fx(poly[0].y)};
    const uint16_t kind = TT_PRIM_LINE, count = static_cast<uint16_t>(poly.size() - 1);
    head.cb = static_cast<DWORD>(sizeof head + 4 + count * sizeof(POINTFX));
    const size_t at = data.size();
    data.resize(at + head.cb);
    std::memcpy(&data[at], &head, sizeof head);
    std::memcpy(&data[at + sizeof head], &kind, 2);
    std::memcpy(&data[at + sizeof head + 2], &count, 2);
    for (uint16_t i = 0; i < count; ++i) {
      POINTFX p{fx(poly[i + 1].x), fx(poly[i + 1].y)};
      std::memcpy(&data[at + sizeof head + 4 + i * sizeof p], &p, sizeof p);
    }
  }
  return data;
}

TEST(Rtx3dtGeometry, ContoursAreClosedOrientedAndSpecksDropped) {
  // outer square counter-clockwise (reversed), hole clockwise (reversed), a speck
  const std::vector<uint8_t> data = Outline({{{0, 0}, {2, 0}, {2, 2}, {0, 2}},
                                             {{0.5f, 0.5f}, {0.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, 0.5f}},
                                             {{3, 3}, {3.01f, 3}, {3.01f, 3.01f}}});
  std::vector<glf::Contour> contours;
  ASSERT_TRUE(glf::ParseNativeOutline(data.data(), data.size(), &contours));
  ASSERT_EQ(3u, contours.size());
  // no closing point was given: a straight closing segment joins the start
  EXPECT_EQ(1u + 4 * 3, contours[0].size());
  EXPECT_TRUE(contours[0].back() == contours[0].front());
  EXPECT_EQ(1, glf::SegmentSteps(&contours[0][0]));
  glf::NormaliseContours(&contours);
  ASSERT_EQ(2u, contours.size());
  EXPECT_LT(glf::SignedArea(contours[0]), 0);  // outer clockwise
  EXPECT_GT(glf::SignedArea(contours[1]), 0);  // hole counter-clockwise
  // a record that claims more bytes than there are ends the parse
  std::vector<uint8_t> cut(data.begin(), data.begin() + 20);
  EXPECT_FALSE(glf::ParseNativeOutline(cut.data(), cut.size(), &contours));
}

TEST(Rtx3dtGeometry, SharpCornersGetABevelAndGentleOnesAMitre) {
  auto contourOf = [](std::vector<glf::Point> pts) {
    glf::Contour c{pts[0]};
    for (size_t i = 0; i < pts.size(); ++i) {
      const glf::Point a = pts[i], b = pts[(i + 1) % pts.size()];
      c.push_back({(2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3});
      c.push_back({(a.x + 2 * b.x) / 3, (a.y + 2 * b.y) / 3});
      c.push_back(b);
    }
    return c;
  };
  // a clockwise square: four mitres, each grown corner w x sqrt(2) out
  glf::OffsetContour square = glf::OffsetOutline(contourOf({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), 0.1f);
  ASSERT_EQ(4u, square.face.size());
  EXPECT_NEAR(-0.1, square.grown[0].x, 1e-5);
  EXPECT_NEAR(-0.1, square.grown[0].y, 1e-5);
  EXPECT_EQ(square.face.size(), square.control.size());
  // a clockwise spike of about 11 degrees at its tip: the tip is beveled (two points)
  glf::OffsetContour spike = glf::OffsetOutline(contourOf({{0, 0}, {0.5f, 5}, {1, 0}}), 0.1f);
  EXPECT_EQ(spike.face.size(), spike.grown.size());
  int tipPoints = 0;
  for (glf::Point p : spike.face) tipPoints += p.x == 0.5f && p.y == 5.0f;
  EXPECT_EQ(2, tipPoints);
  // width 0: the grown outline is the face outline
  glf::OffsetContour flat = glf::OffsetOutline(contourOf({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), 0);
  for (size_t i = 0; i < flat.face.size(); ++i) EXPECT_TRUE(flat.face[i] == flat.grown[i]);
  // profile steps: one for the flat edge, eight for the round and the hollow
  EXPECT_EQ(8, glf::ProfileSteps(1));
  EXPECT_EQ(1, glf::ProfileSteps(2));
  EXPECT_EQ(8, glf::ProfileSteps(3));
}

}  // namespace
