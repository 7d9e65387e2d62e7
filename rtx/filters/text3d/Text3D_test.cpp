// The 3-D text filter as the filter driver runs it: the worker loading RTX3DT.DLL beside
// the program, its refusals, the merge of the rendered text into small targets, the
// sheet closed with OK and with Cancel, and the rules of the sheet's lists and textures.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/filters/dialogs/FilterColour.h"
#include "rtx/filters/text3d/Text3D.h"
#include "rtx/filters/text3d/Text3DAlignList.h"
#include "rtx/filters/text3d/Text3DIds.h"
#include "rtx/filters/text3d/Text3DSheet.h"
#include "rtx/filters/text3d/Text3DPatterns.h"
#include "rtxcom3/LibraryAccess.h"

namespace {

// A 24-bit picture in blocks of AllocZeroed, optionally with an 8-bit mask.
struct Picture {
  Colorpctldef p{};
  Picture(uint32_t w, uint32_t h, uint32_t colour = 0x336699) {
    p.bits = 24;
    p.width = w;
    p.height = h;
    p.rowBytes = static_cast<int32_t>((w * 3 + 3) & ~3u);
    p.planeSize = p.rowBytes * h;
    p.pixels = static_cast<uint8_t*>(AllocZeroed(p.planeSize));
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t* px = p.pixels + y * p.rowBytes + 3 * x;
        px[0] = colour & 0xFF, px[1] = (colour >> 8) & 0xFF, px[2] = (colour >> 16) & 0xFF;
      }
  }
  void AddMask(uint8_t value) {
    p.maskRowBytes = static_cast<int32_t>((p.width + 3) & ~3u);
    p.mask = static_cast<uint8_t*>(AllocZeroed(p.maskRowBytes * p.height));
    std::memset(p.mask, value, p.maskRowBytes * p.height);
    p.flags |= CPF_MASK | CPF_MASK8;
  }
  ~Picture() {
    FreeBlock(p.pixels);
    FreeBlock(p.mask);
  }
  const uint8_t* At(uint32_t x, uint32_t y) const { return p.pixels + y * p.rowBytes + 3 * x; }
};

// Message boxes of this thread are answered with OK; their texts are kept.
std::vector<std::string> gMessages;
void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM) -> BOOL {
        char cls[32] = {};
        GetClassNameA(w, cls, sizeof cls);
        if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(w) && !GetDlgItem(w, IDC_T3D_TABS)) {
          gMessages.push_back(driver::Text(GetDlgItem(w, 0xFFFF)));
          PostMessageA(w, WM_COMMAND, IDOK, 0);
        }
        return TRUE;
      },
      0);
}
struct BoxAnswerer {
  UINT_PTR timer;
  BoxAnswerer() {
    gMessages.clear();
    timer = SetTimer(nullptr, 0, 50, AnswerBoxes);
  }
  ~BoxAnswerer() { KillTimer(nullptr, timer); }
};

// The sheet's part without its window: the context filled from the settings and the
// renderer started in picture mode at a small size.
int32_t QuietSheet(Text3D* worker, HWND) {
  FillText3DContext(worker);
  worker->context->bitmapMode = 1;
  worker->context->viewWidth = 64;
  worker->context->viewHeight = 48;
  if (!worker->entry.init(worker->context)) return 0;
  worker->entry.updatePose(worker->context);
  worker->entry.update(worker->context);
  return 1;
}

struct QuietSheetScope {
  QuietSheetScope() { SetText3DSheetRunner(QuietSheet); }
  ~QuietSheetScope() { SetText3DSheetRunner(nullptr); }
};

TEST(Text3DFilter, TargetsTooSmallOrTooLongAreRefusedWithTheirMessage) {
  QuietSheetScope quiet;
  BoxAnswerer boxes;
  struct Case {
    uint32_t w, h;
    int32_t result;
  } cases[] = {{20, 20, 1}, {19, 200, 0}, {200, 19, 0}, {1000, 20, 1}, {1019, 20, 1}, {1020, 20, 0}, {20, 1020, 0}};
  for (const Case& k : cases) {
    gMessages.clear();
    Picture target(k.w, k.h);
    Text3D worker(&target.p, nullptr, target.p.pixels);
    EXPECT_EQ(k.result, worker.RunDialog(nullptr)) << k.w << "x" << k.h;
    if (k.result == 0) {
      ASSERT_EQ(1u, gMessages.size()) << k.w << "x" << k.h;
      EXPECT_EQ(0u, gMessages[0].find("サイズが小さすぎます")) << gMessages[0];
    } else {
      EXPECT_TRUE(gMessages.empty()) << k.w << "x" << k.h;
    }
  }
}

TEST(Text3DFilter, MissingOpenGlIsRefusedWithItsMessage) {
  QuietSheetScope quiet;
  BoxAnswerer boxes;
  SetText3DOpenGlName("Z:\\nowhere\\OPENGL32.DLL");
  Picture target(64, 48);
  Text3D worker(&target.p, nullptr, target.p.pixels);
  EXPECT_EQ(0, worker.RunDialog(nullptr));
  SetText3DOpenGlName(nullptr);
  ASSERT_EQ(1u, gMessages.size());
  EXPECT_EQ("この機能にはOpenGLライブラリ(OPENGL32.DLL)が必要です。", gMessages[0]);
}

TEST(Text3DFilter, TheRendererComesOnlyFromTheProgramFolderWithAllItsOrdinals) {
  suitetest::TempFolder empty("t3d");
  Rtx3dtEntries entry{};
  // A library of that name in the current folder is not taken.
  char before[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, before);
  SetCurrentDirectoryA(suitetest::ProgramFolder().c_str());
  EXPECT_EQ(nullptr, LoadRenderer(empty.Path().c_str(), &entry));
  SetCurrentDirectoryA(before);
  // A library without the eleven ordinals counts as missing.
  suitetest::TempFolder other("t3d");
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\RTXCOM3.DLL").c_str(), other.File("RTX3DT.DLL").c_str(), FALSE));
  EXPECT_EQ(nullptr, LoadRenderer(other.Path().c_str(), &entry));
  // The real one binds every entry.
  HMODULE real = LoadRenderer(suitetest::ProgramFolder().c_str(), &entry);
  ASSERT_NE(nullptr, real);
  EXPECT_NE(nullptr, entry.event);
  EXPECT_NE(nullptr, entry.updatePose);
  FreeLibrary(real);
}

// The merge on small targets: which pixels and mask bytes change, and the result.
TEST(Text3DFilter, MergeResultsAndMasks) {
  QuietSheetScope quiet;
  ResetSettingsToFactory();
  SetText3DText("abcde");
  struct Case {
    const char* name;
    bool wholeDocument;
    int mask;  // -1 none, else every byte
    int16_t replace;
    int32_t result;
    bool outsideFilled;
  } cases[] = {
      {"document", true, -1, 0, 1, false},
      {"layer with empty mask", false, 0, 0, 2, true},
      {"layer with a selection", false, 200, 0, 1, false},
      {"replace with a mask", false, 200, 1, 2, true},
  };
  for (const Case& k : cases) {
    Text3DReplace.Set(k.replace);
    Picture target(120, 60, 0x336699);
    if (k.mask >= 0) target.AddMask(static_cast<uint8_t>(k.mask));
    Text3D worker(&target.p, nullptr, nullptr);
    worker.wholeDocument = k.wholeDocument;
    worker.fill = 0xFFFFFF;
    ASSERT_EQ(1, worker.RunDialog(nullptr)) << k.name;
    EXPECT_EQ(k.result, worker.Apply(nullptr)) << k.name;
    size_t text = 0, outside = 0, filled = 0;
    for (uint32_t y = 0; y < 60; ++y)
      for (uint32_t x = 0; x < 120; ++x) {
        const uint8_t* p = target.At(x, y);
        const bool original = p[0] == 0x99 && p[1] == 0x66 && p[2] == 0x33;
        const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
        if (!original && !white) ++text;
        outside += original;
        filled += white;
        if (target.p.mask && k.result == 2)
          EXPECT_EQ(!original && !white ? 255 : 0, target.p.mask[y * target.p.maskRowBytes + x]) << k.name;
      }
    EXPECT_GT(text, 300u) << k.name;
    if (k.outsideFilled) {
      EXPECT_EQ(0u, outside) << k.name;
      EXPECT_GT(filled, 1000u) << k.name;
    } else {
      EXPECT_GT(outside, 1000u) << k.name;
    }
    if (k.mask == 200 && k.result == 1) {
      // a selection's mask is left as it was
      for (uint32_t i = 0; i < 60u * target.p.maskRowBytes; ++i) ASSERT_EQ(200, target.p.mask[i]) << k.name;
    }
  }
  Text3DReplace.Set(0);
}

TEST(Text3DFilter, NoMemoryForTheSilhouetteIsAFailureNotATextOnBlack) {
  QuietSheetScope quiet;
  BoxAnswerer boxes;
  ResetSettingsToFactory();
  Picture target(80, 40, 0x336699);
  Text3D worker(&target.p, nullptr, nullptr);
  worker.wholeDocument = 1;
  ASSERT_EQ(1, worker.RunDialog(nullptr));
  SetText3DSilhouetteAllocator([](uint32_t) -> void* { return nullptr; });
  EXPECT_EQ(0, worker.Apply(nullptr));
  SetText3DSilhouetteAllocator(nullptr);
  // the message is shown while the box timer runs
  MSG msg;
  for (int i = 0; i < 20 && gMessages.empty(); ++i) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(20);
  }
  ASSERT_EQ(1u, gMessages.size());
  EXPECT_EQ("メモリが確保できません。", gMessages[0]);
}

// The real sheet: OK stores the record as the first run shows it; Cancel stores nothing.
TEST(Text3DFilter, SheetOkStoresTheRecordAndCancelNothing) {
  ResetSettingsToFactory();
  SetText3DText("abcde");
  static UINT closeWith = IDOK;
  static bool shot = false;
  auto closer = [](HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM) -> BOOL {
          if (GetDlgItem(w, IDC_T3D_TABS) && IsWindowVisible(w)) {
            if (!shot) {
              shot = true;
              RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
              driver::Shot::OfWindow(w).Save("text3d-sheet");
            }
            PostMessageA(w, WM_COMMAND, closeWith, 0);
          }
          return TRUE;
        },
        0);
  };
  Picture target(100, 60);
  {
    Text3D worker(&target.p, nullptr, target.p.pixels);
    const UINT_PTR timer = SetTimer(nullptr, 0, 1500, closer);
    EXPECT_EQ(1, worker.RunDialog(nullptr));
    KillTimer(nullptr, timer);
    EXPECT_NE(nullptr, worker.context->scene);
  }
  // The first-run record: pose (0, 0, 100, 0), size 20, brightness 30, edge width 10,
  // depth 10, the face, charset 1, the four colours, materials 1, faces on, edge kind 2,
  // spacing 2.
  EXPECT_EQ(0, std::memcmp(FilterSettings + 126, FactoryFilterSettings() + 126, 121));
  EXPECT_STREQ("ＭＳ ゴシック", Text3DFontFace());
  EXPECT_EQ(100, Text3DPoseAxisZ.Get());
  EXPECT_EQ(0xE00000u, Text3DFaceColor.Get());
  EXPECT_EQ(2, Text3DEdgeKind.Get());
  // Cancel leaves the record as it was.
  Text3DSize.Set(55);
  closeWith = IDCANCEL;
  {
    Text3D worker(&target.p, nullptr, target.p.pixels);
    const UINT_PTR timer = SetTimer(nullptr, 0, 800, closer);
    EXPECT_EQ(0, worker.RunDialog(nullptr));
    KillTimer(nullptr, timer);
  }
  EXPECT_EQ(55, Text3DSize.Get());
}

// The preview "R3DView", 130 x 130 dialog units for a square picture: a press with Shift
// and Ctrl writes the pose in its corner (and it stays); a drag with the right button turns
// nothing.
TEST(Text3DFilter, ThePreviewShowsThePoseAfterAShiftCtrlPress) {
  ResetSettingsToFactory();
  SetText3DText("abcde");
  GlfContext front{};
  front.poseAxis[2] = 1.0f;
  EXPECT_EQ("  0.00,  0.00,  1.00,   0", Text3DPoseText(front));
  front.poseAxis[0] = -0.5f;
  front.poseAngle = 123.4f;
  EXPECT_EQ(" -0.50,  0.00,  1.00,  123", Text3DPoseText(front));

  static std::string viewClass;
  static int width = 0, templateWidth = 0, cornerAfter = -1;
  static float poseBefore[4] = {}, poseAfter[4] = {};
  static Text3D* running = nullptr;
  static bool done = false;
  done = false;
  auto step = [](HWND, UINT, UINT_PTR, DWORD) {
    if (done) return;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM) -> BOOL {
          HWND view = GetDlgItem(w, IDC_T3D_PREVIEW);
          if (!view || !IsWindowVisible(w) || done) return TRUE;
          done = true;
          GlfContext* context = running->context;  // made when the sheet runs
          char cls[32] = {};
          GetClassNameA(view, cls, sizeof cls);
          viewClass = cls;
          RECT units{0, 0, 130, 130}, r{};
          MapDialogRect(w, &units);
          templateWidth = units.right;
          GetWindowRect(view, &r);
          width = r.right - r.left;
          // The dots of the corner where the pose is written that differ between two shots.
          const auto cornerShot = [&] {
            RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            return driver::Shot::OfWindow(w);
          };
          const RECT at = driver::RectInShot(w, view);
          std::memcpy(poseBefore, context->poseAxis, sizeof(float) * 3);
          poseBefore[3] = context->poseAngle;
          // The right button dragged across: nothing turns.
          SendMessageA(view, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
          SendMessageA(view, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(90, 70));
          SendMessageA(view, WM_RBUTTONUP, 0, MAKELPARAM(90, 70));
          std::memcpy(poseAfter, context->poseAxis, sizeof(float) * 3);
          poseAfter[3] = context->poseAngle;
          const driver::Shot same = cornerShot();
          SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_CONTROL, MAKELPARAM(40, 40));
          SendMessageA(view, WM_LBUTTONUP, MK_SHIFT | MK_CONTROL, MAKELPARAM(40, 40));
          const driver::Shot posed = cornerShot();
          posed.Save("text3d-pose");
          const auto differing = [&](const driver::Shot& a, const driver::Shot& b) {
            int n = 0;
            for (int y = at.top; y < at.top + 14 && y < a.Height(); ++y)
              for (int x = at.left; x < at.left + 120 && x < a.Width(); ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
            return n;
          };
          cornerAfter = differing(same, posed);
          PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
          return TRUE;
        },
        0);
  };
  Picture target(100, 100);
  {
    Text3D worker(&target.p, nullptr, target.p.pixels);
    running = &worker;
    const UINT_PTR timer = SetTimer(nullptr, 0, 1500, step);
    EXPECT_EQ(0, worker.RunDialog(nullptr));
    KillTimer(nullptr, timer);
  }
  EXPECT_EQ("R3DView", viewClass);
  EXPECT_EQ(templateWidth, width);
  EXPECT_EQ(0, std::memcmp(poseBefore, poseAfter, sizeof poseBefore)) << "the right button turns nothing";
  EXPECT_LT(30, cornerAfter) << "the pose written in the corner";
}

// A colour swatch shows its part's colour and opens the program's colour chooser "文字の色"
// beside itself; the chosen colour becomes the face's colour, shows on the swatch, and OK
// keeps it.
TEST(Text3DFilter, ASwatchChoosesItsColourInTheProgramsChooser) {
  ResetSettingsToFactory();
  SetText3DText("abcde");
  static std::string title;
  static int help = 0, anchorId = 0;
  SetFilterColourChooser([](HWND, uint32_t, const char* t, int h, HWND anchor) -> int64_t {
    title = t ? t : "";
    help = h;
    anchorId = GetDlgCtrlID(anchor);
    return 0x123456;
  });
  // The face swatch's middle dot on the face page: before the choice, then after it.
  static COLORREF faces[2] = {};
  static int phase = 0;
  phase = 0;
  auto press = [](HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM) -> BOOL {
          if (!GetDlgItem(w, IDC_T3D_PREVIEW) || !IsWindowVisible(w) || phase > 1) return TRUE;
          HWND tabs = GetDlgItem(w, IDC_T3D_TABS);
          SendMessageA(tabs, TCM_SETCURSEL, 1, 0);
          NMHDR n{tabs, IDC_T3D_TABS, TCN_SELCHANGE};
          SendMessageA(w, WM_NOTIFY, IDC_T3D_TABS, (LPARAM)&n);
          RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
          HWND swatch = GetDlgItem(w, IDC_T3D_FACE_SWATCH);
          const RECT at = driver::RectInShot(w, swatch);
          const driver::Shot shot = driver::Shot::OfWindow(w);
          faces[phase] = shot.Pixel((at.left + at.right) / 2, (at.top + at.bottom) / 2);
          if (phase++ == 0) {
            PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDC_T3D_FACE_SWATCH, BN_CLICKED), (LPARAM)swatch);
          } else {
            shot.Save("text3d-swatch");
            PostMessageA(w, WM_COMMAND, IDOK, 0);
          }
          return TRUE;
        },
        0);
  };
  Picture target(100, 60);
  {
    Text3D worker(&target.p, nullptr, target.p.pixels);
    const UINT_PTR timer = SetTimer(nullptr, 0, 1000, press);
    EXPECT_EQ(1, worker.RunDialog(nullptr));
    KillTimer(nullptr, timer);
  }
  SetFilterColourChooser(nullptr);
  EXPECT_EQ("文字の色", title);
  EXPECT_EQ(7092, help);
  EXPECT_EQ(IDC_T3D_FACE_SWATCH, anchorId);
  EXPECT_EQ(0x123456u, Text3DFaceColor.Get());
  EXPECT_EQ(RGB(224, 0, 0), faces[0]) << "the swatch shows the face's colour";
  EXPECT_EQ(RGB(0x12, 0x34, 0x56), faces[1]) << "and the chosen one";
}

TEST(Text3DFilter, DamagedRecordFieldsFallBackToTheirDefaults) {
  ResetSettingsToFactory();
  Text3DSize.Set(500);
  Text3DBend.Set(-400);
  Text3DEdgeKind.Set(0);
  std::memset(Text3DFontFace(), 'A', kText3DFontFaceSize);
  const Text3DWorkingSettings s = Text3DLoadSettings();
  EXPECT_EQ(20, s.size);
  EXPECT_EQ(0, s.bend);
  EXPECT_EQ(2, s.edgeKind);
  EXPECT_STREQ("ＭＳ ゴシック", s.fontFace);
}

TEST(Text3DSheetRules, TextIsCutOnACharacterBoundary) {
  SetText3DText((std::string(27, 'a') + "\x82\xa0" "b").c_str());
  EXPECT_EQ(27u, std::strlen(Text3DText()));
  SetText3DText((std::string(26, 'a') + "\x82\xa0" "b").c_str());
  EXPECT_EQ(28u, std::strlen(Text3DText()));
  SetText3DText("abcde");
}

TEST(Text3DSheetRules, TexturesPreviewShapesAndAlignments) {
  struct Size {
    uint32_t w, h, tw, th;
  } sizes[] = {{300, 100, 256, 64}, {2000, 2000, 1024, 1024}, {64, 64, 64, 64}, {1, 3, 1, 2}};
  for (const Size& k : sizes) {
    Picture part(k.w, k.h, 0x102030);
    Colorpctldef texture;
    ASSERT_TRUE(MakeText3DTexture(part.p, 0xFFFFFF, &texture));
    EXPECT_EQ(k.tw, texture.width);
    EXPECT_EQ(k.th, texture.height);
    EXPECT_EQ(0x10, texture.pixels[0]);  // red first
    EXPECT_EQ(0x30, texture.pixels[2]);
    FreeBlock(texture.pixels);
  }
  // a transparent part shows the fill colour; a 1-bit mask is read as bits
  Picture clear(8, 8, 0x102030);
  clear.AddMask(0);
  Colorpctldef texture;
  ASSERT_TRUE(MakeText3DTexture(clear.p, 0xABCDEF, &texture));
  EXPECT_EQ(0xAB, texture.pixels[0]);
  EXPECT_EQ(0xEF, texture.pixels[2]);
  FreeBlock(texture.pixels);
  clear.p.flags &= ~CPF_MASK8;
  std::memset(clear.p.mask, 0xFF, clear.p.maskRowBytes * 8);
  ASSERT_TRUE(MakeText3DTexture(clear.p, 0xABCDEF, &texture));
  EXPECT_EQ(0x10, texture.pixels[0]);
  FreeBlock(texture.pixels);

  int w = 0, h = 0;
  Text3DFitPreview(190, 150, 100, 400, &w, &h);
  EXPECT_EQ(37, w);
  EXPECT_EQ(150, h);
  Text3DFitPreview(190, 150, 400, 100, &w, &h);
  EXPECT_EQ(190, w);
  EXPECT_EQ(37, h);

  Picture target(40, 40);
  Text3D worker(&target.p, nullptr, nullptr);
  GlfContext context{};
  worker.context = &context;
  ResetSettingsToFactory();
  Text3DWorkingSettings s = Text3DLoadSettings();
  context.edgeKind = 2;
  struct Shape {
    int item;
    int face, edge, side, back, edgeWidth;
  } shapes[] = {{1, 1, 0, 1, 1, 0}, {5, 0, 0, 1, 0, 30}, {0, 1, 2, 1, 1, 30}, {4, 1, 0, 0, 1, 0}};
  for (const Shape& k : shapes) {
    Text3DSetShape(&worker, &s, k.item);
    EXPECT_EQ(k.face, context.showFace) << k.item;
    EXPECT_EQ(k.edge, context.edgeKind) << k.item;
    EXPECT_EQ(k.side, context.showSide) << k.item;
    EXPECT_EQ(k.back, context.showBack) << k.item;
    EXPECT_EQ(k.edgeWidth, s.edgeWidth) << k.item;
  }
  EXPECT_EQ(12, s.edgeKind);  // off, kind 2 remembered
  Text3DSetAlignment(&worker, &s, 9);
  EXPECT_EQ(70, context.spacing);
  EXPECT_EQ(360, context.bendAngle);
  EXPECT_EQ(-90, context.charRotX);
  EXPECT_EQ(-180, context.charRotZ);
  Text3DSetAlignment(&worker, &s, 10);  // outside the list: nothing
  EXPECT_EQ(9, s.alignment);
  worker.context = nullptr;
}

TEST(Text3DSheetRules, ShiftKeepsADragOnOneAxis) {
  GlfContext c{};
  int x = 50, y = 50;
  int32_t message = WM_LBUTTONDOWN;
  Text3DLockAxis(&c, MK_LBUTTON, &x, &y, &message);
  c.dragging = 1;
  message = WM_MOUSEMOVE;
  x = 80, y = 60;
  Text3DLockAxis(&c, MK_LBUTTON | MK_SHIFT, &x, &y, &message);
  EXPECT_EQ(80, x);
  EXPECT_EQ(50, y);
  x = 55, y = 90;
  Text3DLockAxis(&c, MK_LBUTTON | MK_SHIFT, &x, &y, &message);
  EXPECT_EQ(50, x);
  EXPECT_EQ(90, y);
  x = 55, y = 90;
  Text3DLockAxis(&c, MK_LBUTTON | MK_SHIFT | MK_CONTROL, &x, &y, &message);  // the pose is shown instead
  EXPECT_EQ(55, x);
}

// The face pattern read from a parts library file made here, through the library access
// that the default pattern source uses: a 300 x 100 part becomes a 256 x 64 texture.
TEST(Text3DPatterns, APartOfALibraryBecomesItsFaceTexture) {
  static const INITDEF_FC host = {AllocZeroed, [](void* b) { FreeBlock(b); }, nullptr, nullptr};
  InitComdll(&host);
  suitetest::TempFolder folder("t3dlib");
  const std::string path = folder.File("模様.dlb");
  ASSERT_EQ(1, CreateQuorLibraryFile(path.c_str(), "patterns", 0));
  {
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 1));
    ASSERT_TRUE(lib);
    Picture first(16, 16, 0x00FF00), part(300, 100, 0x204060);
    int n = -1;
    ASSERT_TRUE(lib->AddImage("first", &first.p, nullptr, &n));
    ASSERT_TRUE(lib->AddImage("stripes", &part.p, nullptr, &n));
  }
  Picture target(40, 40);
  Text3D worker(&target.p, nullptr, nullptr);
  Text3DLibraryChoice choice{};
  std::strcpy(choice.name[kTexFace], path.c_str());
  choice.record[kTexFace] = 1;
  std::strcpy(choice.name[kTexBack], folder.File("gone.dlb").c_str());  // missing: no texture
  LoadText3DTextures(&worker, choice);
  ASSERT_NE(nullptr, worker.textures[kTexFace].pixels);
  EXPECT_EQ(256u, worker.textures[kTexFace].width);
  EXPECT_EQ(64u, worker.textures[kTexFace].height);
  EXPECT_EQ(0x20, worker.textures[kTexFace].pixels[0]);
  EXPECT_EQ(nullptr, worker.textures[kTexBack].pixels);
  EXPECT_EQ(nullptr, worker.textures[kTexCommon].pixels);
  // the face material's pattern bit hands it to the renderer
  GlfContext context{};
  worker.context = &context;
  Text3DWorkingSettings s{};
  s.faceMaterial = 3;
  Text3DApplyMaterials(&worker, s);
  EXPECT_EQ(256, context.faceTexture.width);
  EXPECT_EQ(worker.textures[kTexFace].pixels, context.faceTexture.pixels);
  EXPECT_EQ(nullptr, context.edgeTexture.pixels);
  worker.context = nullptr;
}

}  // namespace

// The face page's "部品(&B)" takes a part of a library as the face's pattern: the pattern
// box is ticked, and OK keeps the library and record in section "3DText" and the pattern
// bit in the face material.
TEST(Text3DPatterns, ThePartsButtonGivesTheFaceItsPatternAndOkKeepsIt) {
  static const INITDEF_FC host = {AllocZeroed, [](void* b) { FreeBlock(b); }, nullptr, nullptr};
  InitComdll(&host);
  ResetSettingsToFactory();
  SetText3DText("abcde");
  suitetest::TempFolder folder("t3dpart");
  static std::string path;
  path = folder.File("模様.dlb");
  ASSERT_EQ(1, CreateQuorLibraryFile(path.c_str(), "patterns", 0));
  {
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 1));
    ASSERT_TRUE(lib);
    Picture first(16, 16, 0x00FF00), part(64, 32, 0x204060);
    int n = -1;
    ASSERT_TRUE(lib->AddImage("first", &first.p, nullptr, &n));
    ASSERT_TRUE(lib->AddImage("stripes", &part.p, nullptr, &n));
  }
  static int asked = 0;
  asked = 0;
  SetText3DPartChooser([](HWND, char* library, int32_t* record) {
    ++asked;
    std::snprintf(library, 256, "%s", path.c_str());
    *record = 1;
    return true;
  });
  static bool ticked = false;
  auto script = [](HWND, UINT, UINT_PTR id, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM id) -> BOOL {
          if (GetDlgItem(w, IDC_T3D_TABS) && IsWindowVisible(w)) {
            KillTimer(nullptr, UINT_PTR(id));
            SendMessageA(w, WM_COMMAND, IDC_T3D_FACE_PART, 0);
            ticked = IsDlgButtonChecked(w, IDC_T3D_FACE_PATTERN) == BST_CHECKED;
            HWND tabs = GetDlgItem(w, IDC_T3D_TABS);
            SendMessageA(tabs, TCM_SETCURSEL, 1, 0);
            NMHDR change{tabs, UINT_PTR(IDC_T3D_TABS), UINT(TCN_SELCHANGE)};
            SendMessageA(w, WM_NOTIFY, IDC_T3D_TABS, LPARAM(&change));
            RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            driver::Shot::OfWindow(w).Save("text3d-face-page-pattern");
            PostMessageA(w, WM_COMMAND, IDOK, 0);
          }
          return TRUE;
        },
        LPARAM(id));
  };
  Picture target(100, 60);
  {
    Text3D worker(&target.p, nullptr, target.p.pixels);
    const UINT_PTR timer = SetTimer(nullptr, 0, 500, script);
    EXPECT_EQ(1, worker.RunDialog(nullptr));
    KillTimer(nullptr, timer);
  }
  SetText3DPartChooser(nullptr);
  EXPECT_EQ(1, asked);
  EXPECT_TRUE(ticked) << "the pattern box is ticked once the face has a part";
  EXPECT_EQ(2u, Text3DFaceMaterial.Get() & 2);
  Text3DLibraryChoice choice{};
  ReadText3DLibraries(&choice);
  EXPECT_EQ(path, choice.name[kTexFace]);
  EXPECT_EQ(1, choice.record[kTexFace]);
}

// The text page's face button opens "ﾌｫﾝﾄ選択" beside it; the face picked there is shown on
// the button and kept by OK.
TEST(Text3DFilter, TheFaceButtonChoosesFromTheFaceChooser) {
  ResetSettingsToFactory();
  SetText3DText("abcde");
  static HWND sheet = nullptr;
  static std::string shown;
  auto chooser = [](HWND, UINT, UINT_PTR id, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM id) -> BOOL {
          char caption[32] = {};
          GetWindowTextA(w, caption, sizeof caption);
          if (std::string(caption) == "ﾌｫﾝﾄ選択" && IsWindowVisible(w)) {
            HWND list = GetDlgItem(w, 5603);
            const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Tahoma"));
            SendMessageA(list, LB_SETCURSEL, WPARAM(at), 0);
            PostMessageA(w, WM_COMMAND, MAKEWPARAM(5603, LBN_SELCHANGE), LPARAM(list));
          }
          return TRUE;
        },
        LPARAM(id));
    if (sheet) {
      char text[64] = {};
      GetDlgItemTextA(sheet, IDC_T3D_FONT, text, sizeof text);
      if (std::string(text) == "Tahoma") {
        shown = text;
        KillTimer(nullptr, id);
        PostMessageA(sheet, WM_COMMAND, IDOK, 0);
      }
    }
  };
  auto opener = [](HWND, UINT, UINT_PTR id, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM id) -> BOOL {
          if (GetDlgItem(w, IDC_T3D_TABS) && IsWindowVisible(w)) {
            KillTimer(nullptr, UINT_PTR(id));
            sheet = w;
            PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDC_T3D_FONT, BN_CLICKED), LPARAM(GetDlgItem(w, IDC_T3D_FONT)));
          }
          return TRUE;
        },
        LPARAM(id));
  };
  Picture target(100, 60);
  {
    Text3D worker(&target.p, nullptr, target.p.pixels);
    const UINT_PTR first = SetTimer(nullptr, 0, 300, opener);
    const UINT_PTR second = SetTimer(nullptr, 0, 200, chooser);
    EXPECT_EQ(1, worker.RunDialog(nullptr));
    KillTimer(nullptr, first);
    KillTimer(nullptr, second);
  }
  sheet = nullptr;
  EXPECT_EQ("Tahoma", shown);
  EXPECT_STREQ("Tahoma", Text3DFontFace());
}

// A bitmap as a 24-bit BMP file in the test's output folder, to be looked at.
static void SaveBitmap(HBITMAP bitmap, const std::string& name) {
  BITMAP b{};
  GetObjectA(bitmap, sizeof b, &b);
  BITMAPINFOHEADER head{sizeof head, b.bmWidth, b.bmHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const int rowBytes = (b.bmWidth * 3 + 3) & ~3;
  std::vector<unsigned char> pixels(size_t(rowBytes) * b.bmHeight);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, b.bmHeight, pixels.data(), reinterpret_cast<BITMAPINFO*>(&head), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER file{0x4D42, DWORD(sizeof(BITMAPFILEHEADER) + sizeof head + pixels.size()), 0, 0,
                        DWORD(sizeof(BITMAPFILEHEADER) + sizeof head)};
  std::vector<unsigned char> all(reinterpret_cast<unsigned char*>(&file), reinterpret_cast<unsigned char*>(&file) + sizeof file);
  all.insert(all.end(), reinterpret_cast<unsigned char*>(&head), reinterpret_cast<unsigned char*>(&head) + sizeof head);
  all.insert(all.end(), pixels.begin(), pixels.end());
  suitetest::WriteAll(driver::OutputFolder() + "\\" + name + ".bmp", all.data(), all.size());
}

// The text page's alignment list is the drop-down "ITCOMBOBOX" of pictures and names: its
// open list shows each alignment's picture at the item's corner (light grey see-through)
// with the name beside it, and a click on an item lays the text out by it.
TEST(Text3DFilter, TheAlignmentListShowsPicturesAndNamesAndAClickLaysTheTextOut) {
  ResetSettingsToFactory();
  SetText3DText("abcde");
  Text3DAlignment.Set(3);
  struct Seen {
    std::string cls;
    LRESULT count = 0, selected = -1, itemHeight = 0;
    int images = 0, iconW = 0, iconH = 0;
    bool isAlignList = false;
    int itemsChecked = 0;
    std::vector<std::string> faults;
    LRESULT chosen = -1;
    std::string spacing, bend;
  };
  static Seen seen;
  seen = Seen{};
  static int step = 0;
  step = 0;
  static HWND sheet = nullptr, combo = nullptr, list = nullptr;
  static RECT itemFive{};
  auto script = [](HWND, UINT, UINT_PTR id, DWORD) {
    if (!sheet) {
      EnumThreadWindows(
          GetCurrentThreadId(),
          [](HWND w, LPARAM) -> BOOL {
            if (GetDlgItem(w, IDC_T3D_TABS) && IsWindowVisible(w)) sheet = w;
            return TRUE;
          },
          0);
      if (!sheet) return;
    }
    if (step == 0) {
      combo = GetDlgItem(sheet, IDC_T3D_ALIGNMENT);
      char cls[32] = {};
      GetClassNameA(combo, cls, sizeof cls);
      seen.cls = cls;
      seen.count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
      seen.selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
      seen.itemHeight = SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0);
      if (auto* align = dynamic_cast<R3DAlignComboBox*>(TWindow::GetWindowPtr(combo))) {
        seen.isAlignList = true;
        seen.images = ImageList_GetImageCount(align->GetImageList());
        ImageList_GetIconSize(align->GetImageList(), &seen.iconW, &seen.iconH);
      }
      COMBOBOXINFO info{sizeof info};
      GetComboBoxInfo(combo, &info);
      list = info.hwndList;
      SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
      step = 1;
    } else if (step == 1) {
      if (!IsWindowVisible(list)) return;
      // The open list as it paints itself (whatever lies over it on the shared desktop).
      RECT client;
      GetClientRect(list, &client);
      HDC screen = GetDC(nullptr);
      HDC dc = CreateCompatibleDC(screen);
      HBITMAP shot = CreateCompatibleBitmap(screen, client.right, client.bottom);
      ReleaseDC(nullptr, screen);
      HGDIOBJ oldShot = SelectObject(dc, shot);
      SendMessageA(list, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT | PRF_ERASEBKGND);
      const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
      for (int i = 0; i < kText3DAlignItems; ++i) {
        RECT item;
        if (SendMessageA(list, LB_GETITEMRECT, i, LPARAM(&item)) == LB_ERR || item.bottom > client.bottom) continue;
        if (i == 5) itemFive = item;
        HBITMAP picture = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kText3DAlignFirstPicture + i));
        HDC pictureDc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(pictureDc, picture);
        const COLORREF ground = GetSysColor(i == selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        int wrong = 0, ink = 0;
        for (int y = 0; y < kText3DAlignPictureHeight; ++y)
          for (int x = 0; x < kText3DAlignPictureWidth; ++x) {
            const COLORREF want = GetPixel(pictureDc, x, y);
            const COLORREF got = GetPixel(dc, item.left + x, item.top + y);
            if (want == RGB(0, 0, 0)) ++ink, wrong += got != RGB(0, 0, 0);
            if (want == RGB(192, 192, 192)) wrong += got != ground;
          }
        SelectObject(pictureDc, old);
        DeleteDC(pictureDc);
        DeleteObject(picture);
        // the name beside the picture: text pixels in the area from 83 on
        std::set<COLORREF> colourSet;
        for (int y = item.top; y < item.bottom; ++y)
          for (int x = item.left + kText3DAlignTextLeft; x < item.right; ++x) colourSet.insert(GetPixel(dc, x, y));
        const size_t colours = colourSet.size();
        if (ink == 0 || wrong != 0 || colours < 2)
          seen.faults.push_back("item " + std::to_string(i) + ": " + std::to_string(wrong) + " of the picture wrong, " +
                                std::to_string(colours) + " colours in the name");
        ++seen.itemsChecked;
      }
      SelectObject(dc, oldShot);
      SaveBitmap(shot, "text3d-alignment-list");
      DeleteObject(shot);
      DeleteDC(dc);
      // a click on item 5 of the open list
      const LPARAM at = MAKELPARAM((itemFive.left + itemFive.right) / 2, (itemFive.top + itemFive.bottom) / 2);
      PostMessageA(list, WM_MOUSEMOVE, 0, at);
      PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
      PostMessageA(list, WM_LBUTTONUP, 0, at);
      step = 2;
    } else if (step == 2) {
      if (IsWindowVisible(list)) return;
      seen.chosen = SendMessageA(combo, CB_GETCURSEL, 0, 0);
      seen.spacing = driver::Text(GetDlgItem(sheet, IDC_T3D_SPACING));
      seen.bend = driver::Text(GetDlgItem(sheet, IDC_T3D_BEND));
      RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      driver::Shot::OfWindow(sheet).Save("text3d-alignment-chosen");
      KillTimer(nullptr, id);
      PostMessageA(sheet, WM_COMMAND, IDOK, 0);
    }
  };
  Picture target(100, 60);
  {
    Text3D worker(&target.p, nullptr, target.p.pixels);
    const UINT_PTR timer = SetTimer(nullptr, 0, 400, script);
    EXPECT_EQ(1, worker.RunDialog(nullptr));
    KillTimer(nullptr, timer);
  }
  sheet = combo = list = nullptr;
  EXPECT_EQ("ITCOMBOBOX", seen.cls);
  EXPECT_TRUE(seen.isAlignList);
  EXPECT_EQ(10, seen.count);
  EXPECT_EQ(3, seen.selected);
  EXPECT_EQ(20, seen.itemHeight);
  EXPECT_EQ(10, seen.images);
  EXPECT_EQ(60, seen.iconW);
  EXPECT_EQ(20, seen.iconH);
  EXPECT_GE(seen.itemsChecked, 6) << "the open list shows most of the items";
  EXPECT_TRUE(seen.faults.empty()) << ::testing::PrintToString(seen.faults);
  EXPECT_EQ(5, seen.chosen);
  EXPECT_EQ("20", seen.spacing);
  EXPECT_EQ("90", seen.bend);
  EXPECT_EQ(5, Text3DAlignment.Get());
  EXPECT_EQ(20, Text3DSpacing.Get());
  EXPECT_EQ(90, Text3DBend.Get());
}

// The list's operations reach the combo box's messages, for a list made by position too.
TEST(Text3DSheetRules, TheAlignmentComboAnswersTheListOperations) {
  R3DAlignComboBox::RegisterWindowClass(GetModuleHandleA(nullptr));
  TWindow parent(static_cast<TWindow*>(nullptr));
  parent.Attr.Style = WS_OVERLAPPEDWINDOW;
  parent.Attr.W = 300, parent.Attr.H = 300;
  parent.Create();
  auto* combo = new R3DAlignComboBox(&parent, 4099, 5, 5, 200, 200, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 10);
  combo->Create();
  char cls[32] = {};
  GetClassNameA(*combo, cls, sizeof cls);
  EXPECT_STREQ("ITCOMBOBOX", cls);
  // (the combo box hands the scroll bar on to its list)
  const DWORD style = combo->Attr.Style;
  for (DWORD bit : {DWORD(WS_CHILD), DWORD(WS_VISIBLE), DWORD(WS_VSCROLL), DWORD(WS_GROUP), DWORD(WS_TABSTOP),
                    DWORD(CBS_AUTOHSCROLL), DWORD(CBS_OWNERDRAWFIXED)})
    EXPECT_EQ(bit, style & bit);
  EXPECT_EQ(DWORD(WS_CHILD | WS_VISIBLE), DWORD(GetWindowLongA(*combo, GWL_STYLE)) & (WS_CHILD | WS_VISIBLE));
  EXPECT_EQ(0, combo->AddString("beta"));
  EXPECT_EQ(0, combo->InsertString("alpha", 0));
  EXPECT_EQ(2, combo->AddString("gamma"));
  EXPECT_EQ(3, combo->GetCount());
  EXPECT_EQ(1, combo->FindString("be"));
  EXPECT_EQ(-1, combo->FindExactString("be"));
  EXPECT_EQ(2, combo->FindExactString("gamma"));
  EXPECT_EQ(2, combo->SetSelString("ga"));
  EXPECT_EQ(2, combo->GetSelIndex());
  EXPECT_EQ(0, combo->SetSelIndex(0));
  EXPECT_EQ(0, combo->GetSelIndex());
  EXPECT_EQ(5, combo->GetStringLen(2));
  EXPECT_EQ("beta", combo->GetString(1));
  combo->SetItemData(1, 77);
  EXPECT_EQ(77, combo->GetItemData(1));
  combo->SetItemHeight(0, 20);
  EXPECT_EQ(20, combo->GetItemHeight(0));
  EXPECT_EQ(0, combo->GetTopIndex());
  combo->SetHorizontalExtent(400);
  EXPECT_EQ(400, combo->GetHorizontalExtent());
  EXPECT_EQ(2, combo->DeleteString(0));  // the items left
  combo->ClearList();
  EXPECT_EQ(0, combo->GetCount());
  // a list box of its own serves the same calls through the list box's messages
  auto* list = new R3DAlignListBox(&parent, 4100, 5, 100, 200, 100);
  list->Create();
  EXPECT_EQ(0, list->AddString("one"));
  EXPECT_EQ(1, list->AddString("two"));
  EXPECT_EQ(1, list->SetSelString("tw"));
  EXPECT_EQ(1, list->GetSelIndex());
}
