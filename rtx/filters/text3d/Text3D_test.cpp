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
#include "rtx/controls/ControlClasses.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "platform/classlib/TDialog.h"
#include "rtx/controls/Selector.h"
#include "rtx/filters/dialogs/FilterColour.h"
#include "rtx/filters/dialogs/OneColorBtn.h"
#include "rtx/filters/text3d/Text3D.h"
#include "rtx/toolwindows/palettes/SymbolWindow.h"
#include "rtx/filters/text3d/Text3DAlignList.h"
#include "rtx/filters/text3d/Text3DIds.h"
#include "rtx/filters/text3d/Text3DSheet.h"
#include "rtx/filters/text3d/Text3DPatterns.h"
#include "rtxcom3/LibraryAccess.h"

namespace {

// A 24-bit picture in blocks of AllocZeroed, optionally with an 8-bit mask.
struct Picture {
  // The zeroed descriptor leaves mask null and the mask flags off, so a picture counts as unmasked
  // until AddMask runs.
  Colorpctldef p{};
  Picture(uint32_t w, uint32_t h, uint32_t colour = 0x336699) {
    p.bits = 24;
    p.width = w;
    p.height = h;
    // Rows are padded to a multiple of four bytes: a width of 19 gives 57 bytes of pixels in a row
    // of 60.
    p.rowBytes = static_cast<int32_t>((w * 3 + 3) & ~3u);
    p.planeSize = p.rowBytes * h;
    p.pixels = static_cast<uint8_t*>(AllocZeroed(p.planeSize));
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        uint8_t* px = p.pixels + y * p.rowBytes + 3 * x;
        // The colour is 0xRRGGBB and the pixels are stored blue first, so 0x336699 becomes the
        // bytes 99, 66, 33. The merge test compares against exactly this order.
        px[0] = colour & 0xFF, px[1] = (colour >> 8) & 0xFF, px[2] = (colour >> 16) & 0xFF;
      }
  }
  // Call it at most once per picture, because the new block's address simply overwrites p.mask. A
  // value of 0 makes a mask that is present but empty, which differs from having no mask.
  void AddMask(uint8_t value) {
    p.maskRowBytes = static_cast<int32_t>((p.width + 3) & ~3u);
    p.mask = static_cast<uint8_t*>(AllocZeroed(p.maskRowBytes * p.height));
    // The padding at the row ends is filled too, which lets a test compare the whole mask block
    // against one value.
    std::memset(p.mask, value, p.maskRowBytes * p.height);
    p.flags |= CPF_MASK | CPF_MASK8;
  }
  // The picture owns both blocks. Tests declare it before the worker that gets its address, so the
  // worker is destroyed first and never outlives the pixels.
  ~Picture() {
    FreeBlock(p.pixels);
    FreeBlock(p.mask);
  }
  const uint8_t* At(uint32_t x, uint32_t y) const { return p.pixels + y * p.rowBytes + 3 * x; }
};

// Message boxes of this thread are answered with OK; their texts are kept.
std::vector<std::string> gMessages;
// A timer procedure, run when WM_TIMER is dispatched. A message box runs its own message loop, so
// this gets its turn even while the test is blocked inside the call that opened the box.
void CALLBACK AnswerBoxes(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM) -> BOOL {
        char cls[32] = {};
        GetClassNameA(w, cls, sizeof cls);
        // Message boxes have the system dialog class "#32770", which other dialogs share. The
        // check for the tab control keeps the sheet itself from being answered with OK.
        if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(w) && !GetDlgItem(w, IDC_T3D_TABS)) {
          gMessages.push_back(driver::Text(GetDlgItem(w, 0xFFFF)));
          // Posted rather than sent, so the enumeration is over before the box closes.
          PostMessageA(w, WM_COMMAND, IDOK, 0);
        }
        return TRUE;
      },
      0);
}
// Keeps the answering timer alive for the length of a test and starts it with an empty message
// list, so counts don't include texts of an earlier test.
struct BoxAnswerer {
  UINT_PTR timer;
  BoxAnswerer() {
    gMessages.clear();
    // A timer without a window gets its id from the system. The returned id, not the 0 passed in,
    // is what KillTimer needs.
    timer = SetTimer(nullptr, 0, 50, AnswerBoxes);
  }
  ~BoxAnswerer() { KillTimer(nullptr, timer); }
};

// The sheet's part without its window: the context filled from the settings and the
// renderer started in picture mode at a small size.
int32_t QuietSheet(Text3D* worker, HWND) {
  // The context has to be filled before the next lines, which override its mode and size, and
  // before init, which receives the finished context.
  FillText3DContext(worker);
  worker->context->bitmapMode = 1;
  worker->context->viewWidth = 64;
  worker->context->viewHeight = 48;
  // A failed start gives 0, the same answer the real sheet gives for Cancel; 1 stands for OK.
  if (!worker->entry.init(worker->context)) return 0;
  worker->entry.updatePose(worker->context);
  worker->entry.update(worker->context);
  return 1;
}

// A control of the sheet or of one of its pages.
HWND SheetItem(HWND sheet, int id) {
  // The callback must be a plain function pointer and cannot capture, so the wanted id and the
  // result travel together through the LPARAM.
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  // The enumeration visits grandchildren as well, so it reaches controls lying on a page inside
  // the sheet, where GetDlgItem looks at direct children alone. The first match ends the search;
  // without a match the result is null.
  EnumChildWindows(
      sheet,
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (GetDlgCtrlID(w) != s->id) return TRUE;
        s->found = w;
        return FALSE;
      },
      LPARAM(&search));
  return search.found;
}

// A click of a button of the sheet or of a page, as the button tells its parent.
void ClickItem(HWND sheet, int id, bool post = false) {
  // The notification goes to the button's direct parent. For a control on a page that is the
  // page's dialog, not the sheet.
  HWND item = SheetItem(sheet, id);
  const WPARAM wp = MAKEWPARAM(id, BN_CLICKED);
  // A sent click returns after the handler has finished, so its effects can be read at once.
  // Posting is for a button whose handler opens another window: the caller returns first and its
  // timer callback isn't held up.
  if (post) PostMessageA(GetParent(item), WM_COMMAND, wp, LPARAM(item));
  else SendMessageA(GetParent(item), WM_COMMAND, wp, LPARAM(item));
}

// Runs the real sheet over a small target; once it shows, the script acts on it (a
// handler of the sheet's own message loop). Answers the sheet's result.
using SheetScript = void (*)(HWND sheet, GlfContext* c);
// The timer callback cannot capture, so the script and the running worker are handed over in these
// two globals. gRunning points to a local of RunSheetWith and is valid just while that function
// runs.
SheetScript gScript = nullptr;
Text3D* gRunning = nullptr;
// RunDialog blocks in the sheet's message loop until the sheet closes, so the script is started
// from a timer set beforehand. The script must end by posting IDOK or IDCANCEL to the sheet,
// otherwise this call doesn't return.
int32_t RunSheetWith(SheetScript script) {
  gScript = script;
  Picture target(100, 60);
  Text3D worker(&target.p, nullptr, target.p.pixels);
  gRunning = &worker;
  const UINT_PTR timer = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND sheet = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
          // The sheet is recognised by its tab control. Until it is visible the result stays null
          // and the next tick, 300 ms later, looks again.
          if (GetDlgItem(w, IDC_T3D_TABS) && IsWindowVisible(w)) *reinterpret_cast<HWND*>(p) = w;
          return TRUE;
        },
        LPARAM(&sheet));
    if (!sheet) return;
    // The timer is stopped before the script runs. A script may dispatch messages itself, and a
    // further tick would then start it a second time within the first.
    KillTimer(nullptr, id);
    gScript(sheet, gRunning->context);
  });
  const int32_t result = worker.RunDialog(nullptr);
  // Needed when RunDialog came back without the sheet ever having shown, in which case the
  // callback hasn't stopped its timer.
  KillTimer(nullptr, timer);
  gRunning = nullptr;
  return result;
}

// The program registers the retouch controls' window classes at start; so does the test.
const bool kControlClasses = (RegisterControlClasses(GetModuleHandleA(nullptr)), true);

// The runner is shared by the whole process. Putting it back in the destructor also covers a
// failed ASSERT, which leaves the test by return, so later tests get the real sheet again.
struct QuietSheetScope {
  QuietSheetScope() { SetText3DSheetRunner(QuietSheet); }
  ~QuietSheetScope() { SetText3DSheetRunner(nullptr); }
};

// The cases sit on both sides of each limit. A side of 20 passes and 19 fails. With a short side
// of 20, a long side of 1019 passes and 1020 fails, in either direction; as whole-number quotients
// that is 50 against 51.
TEST(Text3DFilter, TargetsTooSmallOrTooLongAreRefusedWithTheirMessage) {
  QuietSheetScope quiet;
  BoxAnswerer boxes;
  struct Case {
    uint32_t w, h;
    int32_t result;
  } cases[] = {{20, 20, 1}, {19, 200, 0}, {200, 19, 0}, {1000, 20, 1}, {1019, 20, 1}, {1020, 20, 0}, {20, 1020, 0}};
  for (const Case& k : cases) {
    // BoxAnswerer empties the list just once, so each case clears it to count its own boxes.
    gMessages.clear();
    Picture target(k.w, k.h);
    Text3D worker(&target.p, nullptr, target.p.pixels);
    EXPECT_EQ(k.result, worker.RunDialog(nullptr)) << k.w << "x" << k.h;
    if (k.result == 0) {
      ASSERT_EQ(1u, gMessages.size()) << k.w << "x" << k.h;
      // Position 0 means the message begins with this text; what follows it isn't compared.
      EXPECT_EQ(0u, gMessages[0].find("サイズが小さすぎます")) << gMessages[0];
    } else {
      EXPECT_TRUE(gMessages.empty()) << k.w << "x" << k.h;
    }
  }
}

TEST(Text3DFilter, MissingOpenGlIsRefusedWithItsMessage) {
  QuietSheetScope quiet;
  BoxAnswerer boxes;
  // The name points to a file that doesn't exist, so loading OpenGL fails whatever the machine has
  // installed.
  SetText3DOpenGlName("Z:\\nowhere\\OPENGL32.DLL");
  Picture target(64, 48);
  Text3D worker(&target.p, nullptr, target.p.pixels);
  EXPECT_EQ(0, worker.RunDialog(nullptr));
  // The name is process-wide and is put back before the first ASSERT, which could leave the test
  // early.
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
  // The program folder, which holds the real renderer, becomes the current folder while
  // LoadRenderer is pointed at an empty one. A loader that fell back to the current folder would
  // find the library and return a module here.
  SetCurrentDirectoryA(suitetest::ProgramFolder().c_str());
  EXPECT_EQ(nullptr, LoadRenderer(empty.Path().c_str(), &entry));
  SetCurrentDirectoryA(before);
  // A library without the eleven ordinals counts as missing.
  suitetest::TempFolder other("t3d");
  // The copy is a genuine library that Windows can load, just under the renderer's name. This way
  // the refusal comes from the missing entries and not from a failed load.
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\RTXCOM3.DLL").c_str(), other.File("RTX3DT.DLL").c_str(), FALSE));
  EXPECT_EQ(nullptr, LoadRenderer(other.Path().c_str(), &entry));
  // The real one binds every entry.
  HMODULE real = LoadRenderer(suitetest::ProgramFolder().c_str(), &entry);
  ASSERT_NE(nullptr, real);
  EXPECT_NE(nullptr, entry.event);
  EXPECT_NE(nullptr, entry.updatePose);
  // On success the caller holds the module reference. The pointers in entry lead into that module
  // and must not be called after this line.
  FreeLibrary(real);
}

// The merge on small targets: which pixels and mask bytes change, and the result.
TEST(Text3DFilter, MergeResultsAndMasks) {
  QuietSheetScope quiet;
  // Settings and text are shared by the tests of this process, so a test that renders begins from
  // the factory record and its own text.
  ResetSettingsToFactory();
  SetText3DText("abcde");
  // Result 1 means the pixels changed and the mask, if there is one, did not; 2 means the mask was
  // rewritten as well. outsideFilled tells whether the pixels around the text took the fill
  // colour.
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
    // Here -1 and 0 are different cases: no mask at all against a mask of zeros. The first leaves
    // the descriptor without the mask flags.
    if (k.mask >= 0) target.AddMask(static_cast<uint8_t>(k.mask));
    Text3D worker(&target.p, nullptr, nullptr);
    worker.wholeDocument = k.wholeDocument;
    // White occurs neither in the target's 0x336699 nor as an untouched pixel, so the counting
    // below can tell filled pixels from original ones.
    worker.fill = 0xFFFFFF;
    // RunDialog prepares the context that Apply renders from, so without its success the rest of
    // the case would mean nothing and the test stops.
    ASSERT_EQ(1, worker.RunDialog(nullptr)) << k.name;
    EXPECT_EQ(k.result, worker.Apply(nullptr)) << k.name;
    size_t text = 0, outside = 0, filled = 0;
    for (uint32_t y = 0; y < 60; ++y)
      for (uint32_t x = 0; x < 120; ++x) {
        const uint8_t* p = target.At(x, y);
        const bool original = p[0] == 0x99 && p[1] == 0x66 && p[2] == 0x33;
        const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
        // Whatever is neither the original colour nor the fill counts as text, including pixels
        // blended at the edge of a letter.
        if (!original && !white) ++text;
        outside += original;
        filled += white;
        // After a result of 2 the mask must be exactly 255 on text pixels and 0 elsewhere. A
        // blended edge pixel counts as text and gets the full 255.
        if (target.p.mask && k.result == 2)
          EXPECT_EQ(!original && !white ? 255 : 0, target.p.mask[y * target.p.maskRowBytes + x]) << k.name;
      }
    // The target has 7200 pixels. The floors of 300 and 1000 are deliberately loose, so small
    // differences in how the letters are drawn don't matter.
    EXPECT_GT(text, 300u) << k.name;
    if (k.outsideFilled) {
      EXPECT_EQ(0u, outside) << k.name;
      EXPECT_GT(filled, 1000u) << k.name;
    } else {
      EXPECT_GT(outside, 1000u) << k.name;
    }
    // Two cases have a mask of 200. The replacing one gives 2 and is excluded here, because its
    // mask has been rewritten.
    if (k.mask == 200 && k.result == 1) {
      // a selection's mask is left as it was
      for (uint32_t i = 0; i < 60u * target.p.maskRowBytes; ++i) ASSERT_EQ(200, target.p.mask[i]) << k.name;
    }
  }
  // The setting would otherwise carry over into later tests.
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
  // Set after RunDialog has succeeded, so the failing allocation is met by Apply alone. The
  // replacement refuses any size.
  SetText3DSilhouetteAllocator([](uint32_t) -> void* { return nullptr; });
  EXPECT_EQ(0, worker.Apply(nullptr));
  SetText3DSilhouetteAllocator(nullptr);
  // the message is shown while the box timer runs
  MSG msg;
  // The box timer ticks every 50 ms but acts when messages are dispatched. Up to 20 rounds of 20
  // ms give it about eight chances, and the loop ends as soon as a text has been collected.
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
  // Static, because the callbacks below are captureless and can still use static locals. closeWith
  // is switched to IDCANCEL for the second half, so both runs share one callback.
  static UINT closeWith = IDOK;
  static bool shot = false;
  auto closer = [](HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM) -> BOOL {
          if (GetDlgItem(w, IDC_T3D_TABS) && IsWindowVisible(w)) {
            // The picture is taken at the first tick that finds the sheet; later ticks and the
            // Cancel run skip it.
            if (!shot) {
              shot = true;
              RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
              driver::Shot::OfWindow(w).Save("text3d-sheet");
            }
            // The command is posted, so the callback returns to the sheet's message loop before
            // the sheet starts to close.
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
    // The worker still has its context and the renderer's scene after OK; Apply renders from them
    // later.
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
  // 55 differs from the factory size of 20, so a Cancel that put defaults into the record would
  // show up here.
  EXPECT_EQ(55, Text3DSize.Get());
}

TEST(Text3DFilter, DamagedRecordFieldsFallBackToTheirDefaults) {
  ResetSettingsToFactory();
  // Each field is damaged in its own way and repaired on its own: 500 falls back to 20, a bend of
  // -400 to 0 and edge kind 0 to 2.
  Text3DSize.Set(500);
  Text3DBend.Set(-400);
  Text3DEdgeKind.Set(0);
  // The whole field is filled, so the name has no terminating zero inside it. Reading it as a
  // string without the repair would run past its end.
  std::memset(Text3DFontFace(), 'A', kText3DFontFaceSize);
  const Text3DWorkingSettings s = Text3DLoadSettings();
  EXPECT_EQ(20, s.size);
  EXPECT_EQ(0, s.bend);
  EXPECT_EQ(2, s.edgeKind);
  EXPECT_STREQ("ＭＳ ゴシック", s.fontFace);
}

TEST(Text3DSheetRules, TextIsCutOnACharacterBoundary) {
  // The text is 27 single bytes, one two-byte character of code page 932 and a "b". Keeping 28
  // bytes would split the character, so 27 remain. The literal is broken before the "b" because b
  // is a hex digit and would be read as part of the escape.
  SetText3DText((std::string(27, 'a') + "\x82\xa0" "b").c_str());
  EXPECT_EQ(27u, std::strlen(Text3DText()));
  // With 26 bytes in front the two-byte character ends at byte 28 and fits whole; the "b" after it
  // is dropped.
  SetText3DText((std::string(26, 'a') + "\x82\xa0" "b").c_str());
  EXPECT_EQ(28u, std::strlen(Text3DText()));
  SetText3DText("abcde");
}

// Checks the rules that need no window: texture sizes and blending, the preview's fit, and what
// the shape and alignment tables write into the context and the working copy.
TEST(Text3DSheetRules, TexturesPreviewShapesAndAlignments) {
  // tw and th are w and h rounded down to a power of two, each side on its own: 300 becomes 256,
  // 100 becomes 64, 3 becomes 2. Sizes that are powers already stay.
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
    // A texture made successfully belongs to the caller, who must free its pixels.
    FreeBlock(texture.pixels);
  }
  // a transparent part shows the fill colour; a 1-bit mask is read as bits
  Picture clear(8, 8, 0x102030);
  // With opacity 0 the blend comes down to the fill. For red that is (0x10 * 0 + 0xAB * 255 + 127)
  // / 255 = 0xAB; the 127 rounds to the nearest value.
  clear.AddMask(0);
  Colorpctldef texture;
  ASSERT_TRUE(MakeText3DTexture(clear.p, 0xABCDEF, &texture));
  EXPECT_EQ(0xAB, texture.pixels[0]);
  EXPECT_EQ(0xEF, texture.pixels[2]);
  FreeBlock(texture.pixels);
  // CPF_MASK stays set, so the mask still counts but its bits are read instead of its bytes. The
  // eight pixels of a row then come from one byte, and 0xFF makes each of them opaque, which
  // leaves the part's own 0x10.
  clear.p.flags &= ~CPF_MASK8;
  std::memset(clear.p.mask, 0xFF, clear.p.maskRowBytes * 8);
  ASSERT_TRUE(MakeText3DTexture(clear.p, 0xABCDEF, &texture));
  EXPECT_EQ(0x10, texture.pixels[0]);
  FreeBlock(texture.pixels);

  int w = 0, h = 0;
  // A target of 100 x 400 is taller than the 190 x 150 template, so the height fills 150 and the
  // width is 150 * 100 / 400 = 37.5, cut to 37.
  Text3DFitPreview(190, 150, 100, 400, &w, &h);
  EXPECT_EQ(37, w);
  EXPECT_EQ(150, h);
  Text3DFitPreview(190, 150, 400, 100, &w, &h);
  EXPECT_EQ(190, w);
  EXPECT_EQ(37, h);

  Picture target(40, 40);
  Text3D worker(&target.p, nullptr, nullptr);
  // A zeroed context on the stack is enough here: the renderer isn't started, and the rules are
  // judged by the fields they write.
  GlfContext context{};
  worker.context = &context;
  ResetSettingsToFactory();
  Text3DWorkingSettings s = Text3DLoadSettings();
  // Matches the edge kind in the freshly loaded working copy, so context and copy agree before the
  // first shape is applied.
  context.edgeKind = 2;
  // The order of the rows matters, because s and the context carry over from one to the next. Item
  // 1 turns the edge off and sets the width to 0; item 5 finds that 0 and makes it 30; item 0 then
  // brings the edge back as kind 2.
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
  // The last row, item 4, leaves 0 in the context while the working copy holds 12. The copy
  // therefore still knows which kind to bring back when the edge is switched on again.
  EXPECT_EQ(12, s.edgeKind);  // off, kind 2 remembered
  // Item 9 is the last one of the table, the nearest valid neighbour of the refused 10 below.
  Text3DSetAlignment(&worker, &s, 9);
  EXPECT_EQ(70, context.spacing);
  EXPECT_EQ(360, context.bendAngle);
  EXPECT_EQ(-90, context.charRotX);
  EXPECT_EQ(-180, context.charRotZ);
  Text3DSetAlignment(&worker, &s, 10);  // outside the list: nothing
  EXPECT_EQ(9, s.alignment);
  // The context is declared after the worker and so is destroyed before it. Detaching it keeps the
  // worker's destructor from meeting a dead pointer.
  worker.context = nullptr;
}

TEST(Text3DSheetRules, ShiftKeepsADragOnOneAxis) {
  GlfContext c{};
  int x = 50, y = 50;
  // The press at (50, 50) gives the point from which the later moves are measured.
  int32_t message = WM_LBUTTONDOWN;
  Text3DLockAxis(&c, MK_LBUTTON, &x, &y, &message);
  c.dragging = 1;
  message = WM_MOUSEMOVE;
  // From the press the mouse has gone 30 across and 10 down. Across wins, so y is put back to 50
  // and x is kept.
  x = 80, y = 60;
  Text3DLockAxis(&c, MK_LBUTTON | MK_SHIFT, &x, &y, &message);
  EXPECT_EQ(80, x);
  EXPECT_EQ(50, y);
  // The axis is chosen afresh at each move: now 5 across against 40 down, so x goes back to 50
  // although the previous move ran along x.
  x = 55, y = 90;
  Text3DLockAxis(&c, MK_LBUTTON | MK_SHIFT, &x, &y, &message);
  EXPECT_EQ(50, x);
  EXPECT_EQ(90, y);
  // The same position as before with Ctrl added. The lock would give 50 again; an x that stays 55
  // shows it was not applied.
  x = 55, y = 90;
  Text3DLockAxis(&c, MK_LBUTTON | MK_SHIFT | MK_CONTROL, &x, &y, &message);  // the pose is shown instead
  EXPECT_EQ(55, x);
}

// The face pattern read from a parts library file made here, through the library access
// that the default pattern source uses: a 300 x 100 part becomes a 256 x 64 texture.
TEST(Text3DPatterns, APartOfALibraryBecomesItsFaceTexture) {
  // The library access gets the same allocation pair the tests use, so blocks can pass between the
  // two sides. The structure is static and stays valid after the test returns.
  static const INITDEF_FC host = {AllocZeroed, [](void* b) { FreeBlock(b); }, nullptr, nullptr};
  InitComdll(&host);
  suitetest::TempFolder folder("t3dlib");
  const std::string path = folder.File("模様.dlb");
  ASSERT_EQ(1, CreateQuorLibraryFile(path.c_str(), "patterns", 0));
  {
    // The inner scope closes the library through the unique_ptr before LoadText3DTextures opens
    // the same file by its path.
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 1));
    ASSERT_TRUE(lib);
    // The first part is a decoy. Records count from 0, so record 1 is "stripes"; taking the wrong
    // one would give a 16 x 16 texture with a red of 0.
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
  // Each part is loaded on its own: the missing library of the back leaves that texture empty and
  // doesn't stop the face from loading.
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
  // The value 3 contains bit 2, the pattern bit. Without it the texture would stay with the worker
  // and not reach the context.
  s.faceMaterial = 3;
  Text3DApplyMaterials(&worker, s);
  EXPECT_EQ(256, context.faceTexture.width);
  // The context gets the worker's own pixel pointer, not a copy, so the texture must live as long
  // as the context uses it.
  EXPECT_EQ(worker.textures[kTexFace].pixels, context.faceTexture.pixels);
  EXPECT_EQ(nullptr, context.edgeTexture.pixels);
  // As with the other stack context, it is detached before it goes out of scope.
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
  // Static so that the chooser callback, which cannot capture, can read it. It is assigned below
  // on each run because the temporary folder changes.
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
  // The initialiser of a static runs once per process; this assignment starts the count afresh
  // when the test is repeated.
  asked = 0;
  // Answers in place of the library window. It writes at most 256 bytes including the terminator,
  // names record 1, and returns true for a part that was chosen.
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
            // Stopped before anything else, so no later tick can press the button a second time
            // and upset the count in asked.
            KillTimer(nullptr, UINT_PTR(id));
            // The click is sent, so the chooser has answered and the pattern box is up to date
            // when the next line reads it.
            ClickItem(w, IDC_T3D_FACE_PART);
            ticked = SendMessageA(SheetItem(w, IDC_T3D_FACE_PATTERN), BM_GETCHECK, 0, 0) == BST_CHECKED;
            HWND tabs = GetDlgItem(w, IDC_T3D_TABS);
            SendMessageA(tabs, TCM_SETCURSEL, 1, 0);
            // Selecting a tab by TCM_SETCURSEL doesn't make the control send TCN_SELCHANGE. The
            // notification is sent by hand so that the sheet really changes its page.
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
  // The chooser is process-wide; later tests must not get this one, whose library lies in a
  // temporary folder.
  SetText3DPartChooser(nullptr);
  EXPECT_EQ(1, asked);
  EXPECT_TRUE(ticked) << "the pattern box is ticked once the face has a part";
  // Just the pattern bit is tested; the other bits of the material word are left open.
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
  // Two timers share this. The opener stores the sheet's handle, and until then the chooser
  // callback skips its second half.
  static HWND sheet = nullptr;
  static std::string shown;
  // Does two jobs at each tick: when the chooser window is open it picks the face, and once the
  // sheet's button shows that face it closes the sheet with OK. Waiting for the button means OK
  // comes after the sheet has taken over the choice.
  auto chooser = [](HWND, UINT, UINT_PTR id, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM id) -> BOOL {
          char caption[32] = {};
          GetWindowTextA(w, caption, sizeof caption);
          if (std::string(caption) == "ﾌｫﾝﾄ選択" && IsWindowVisible(w)) {
            HWND list = GetDlgItem(w, 5603);
            // Starting at -1 searches the list from its beginning, and the whole name must match.
            // The test needs the Tahoma face on the machine: without it nothing is picked and the
            // sheet isn't closed.
            const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Tahoma"));
            SendMessageA(list, LB_SETCURSEL, WPARAM(at), 0);
            // LB_SETCURSEL changes the selection without telling the parent, so the notification a
            // user's click would cause is posted here.
            PostMessageA(w, WM_COMMAND, MAKEWPARAM(5603, LBN_SELCHANGE), LPARAM(list));
          }
          return TRUE;
        },
        LPARAM(id));
    if (sheet) {
      const std::string text = driver::Text(SheetItem(sheet, IDC_T3D_FONT));
      if (text == "Tahoma") {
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
            // Posted, so this callback returns at once. A sent click could keep it waiting for as
            // long as the face chooser stays open.
            ClickItem(w, IDC_T3D_FONT, true);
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
  // The window is gone; a stale handle would mislead the chooser callback if the test were
  // repeated.
  sheet = nullptr;
  EXPECT_EQ("Tahoma", shown);
  EXPECT_STREQ("Tahoma", Text3DFontFace());
}

// A bitmap as a 24-bit BMP file in the test's output folder, to be looked at.
static void SaveBitmap(HBITMAP bitmap, const std::string& name) {
  // The bitmap must not be selected into a device context at the call, as GetDIBits requires. The
  // caller therefore puts the old bitmap back first.
  BITMAP b{};
  GetObjectA(bitmap, sizeof b, &b);
  // The positive height asks for the bottom row first, the order a BMP file has. At 24 bits there
  // is no colour table, so this header alone can serve as the BITMAPINFO below.
  BITMAPINFOHEADER head{sizeof head, b.bmWidth, b.bmHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const int rowBytes = (b.bmWidth * 3 + 3) & ~3;
  std::vector<unsigned char> pixels(size_t(rowBytes) * b.bmHeight);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, b.bmHeight, pixels.data(), reinterpret_cast<BITMAPINFO*>(&head), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // 0x4D42 is "BM" as it lies in the file, low byte first. The last field is the offset of the
  // pixels, right behind the two headers: 14 + 40 = 54 bytes.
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
  // A start value other than 0 shows that the selection really comes from the record, and it
  // differs from the item 5 clicked later.
  Text3DAlignment.Set(3);
  // The callback just gathers what it sees, and the expectations follow after the sheet has
  // closed. A failure therefore can't leave the modal sheet standing open.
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
  // The callback works as three states, at most one per tick. State 0 reads the closed combo box
  // and opens its list, 1 checks the painted list and clicks item 5, and 2 waits for the list to
  // close, reads the outcome and presses OK.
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
      combo = SheetItem(sheet, IDC_T3D_ALIGNMENT);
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
      // The first member is the structure's size and must be set before the call. The dropped list
      // is a window of its own and is not among the sheet's children, so its handle has to come
      // from here.
      COMBOBOXINFO info{sizeof info};
      GetComboBoxInfo(combo, &info);
      list = info.hwndList;
      SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
      step = 1;
    } else if (step == 1) {
      // The list may not be up yet at this tick; the state stays the same and the next tick tries
      // again.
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
        // Items not wholly inside the open list are left out, since their missing rows would count
        // as wrong pixels. The expectation on itemsChecked keeps this from skipping too many.
        if (SendMessageA(list, LB_GETITEMRECT, i, LPARAM(&item)) == LB_ERR || item.bottom > client.bottom) continue;
        // Kept in the list's client coordinates, which is what the mouse messages below carry.
        if (i == 5) itemFive = item;
        HBITMAP picture = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kText3DAlignFirstPicture + i));
        HDC pictureDc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(pictureDc, picture);
        // The see-through pixels must show what lies behind them: the highlight colour for the
        // selected item and the window colour for the others.
        const COLORREF ground = GetSysColor(i == selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        int wrong = 0, ink = 0;
        for (int y = 0; y < kText3DAlignPictureHeight; ++y)
          for (int x = 0; x < kText3DAlignPictureWidth; ++x) {
            const COLORREF want = GetPixel(pictureDc, x, y);
            const COLORREF got = GetPixel(dc, item.left + x, item.top + y);
            // Black pixels must arrive unchanged, and light grey ones must have given way to the
            // ground; other colours aren't judged. The count of black pixels also exposes a
            // picture that failed to load, since it would have none and so nothing wrong either.
            if (want == RGB(0, 0, 0)) ++ink, wrong += got != RGB(0, 0, 0);
            if (want == RGB(192, 192, 192)) wrong += got != ground;
          }
        // The old bitmap goes back first, because a bitmap can't be deleted while it is selected
        // into a device context.
        SelectObject(pictureDc, old);
        DeleteDC(pictureDc);
        DeleteObject(picture);
        // the name beside the picture: text pixels in the area from 83 on
        std::set<COLORREF> colourSet;
        for (int y = item.top; y < item.bottom; ++y)
          for (int x = item.left + kText3DAlignTextLeft; x < item.right; ++x) colourSet.insert(GetPixel(dc, x, y));
        const size_t colours = colourSet.size();
        // Two colours in the name's area mean something is written there besides the ground; a
        // blank name would give one.
        if (ink == 0 || wrong != 0 || colours < 2)
          seen.faults.push_back("item " + std::to_string(i) + ": " + std::to_string(wrong) + " of the picture wrong, " +
                                std::to_string(colours) + " colours in the name");
        ++seen.itemsChecked;
      }
      // The shot must leave its device context before SaveBitmap reads it with GetDIBits.
      SelectObject(dc, oldShot);
      SaveBitmap(shot, "text3d-alignment-list");
      DeleteObject(shot);
      DeleteDC(dc);
      // a click on item 5 of the open list
      const LPARAM at = MAKELPARAM((itemFive.left + itemFive.right) / 2, (itemFive.top + itemFive.bottom) / 2);
      // The three messages are posted, so they are handled in this order after the callback has
      // returned to the message loop.
      PostMessageA(list, WM_MOUSEMOVE, 0, at);
      PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
      PostMessageA(list, WM_LBUTTONUP, 0, at);
      step = 2;
    } else if (step == 2) {
      // A closed list means the choice has been made. Reading earlier could still give the old
      // selection and the old figures.
      if (IsWindowVisible(list)) return;
      seen.chosen = SendMessageA(combo, CB_GETCURSEL, 0, 0);
      seen.spacing = driver::Text(SheetItem(sheet, IDC_T3D_SPACING));
      seen.bend = driver::Text(SheetItem(sheet, IDC_T3D_BEND));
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
  // The click must agree in three places: the combo box's selection, the edit fields of spacing
  // and bend, and after OK the stored record.
  EXPECT_EQ(5, seen.chosen);
  EXPECT_EQ("20", seen.spacing);
  EXPECT_EQ("90", seen.bend);
  EXPECT_EQ(5, Text3DAlignment.Get());
  EXPECT_EQ(20, Text3DSpacing.Get());
  EXPECT_EQ(90, Text3DBend.Get());
}

// The alignment names byte for byte in code page 932 (the first padded with eleven blanks);
// nothing outside the list.
TEST(Text3DSheetRules, TheAlignmentNamesAreTheirBytes) {
  // Written as escapes, so the comparison holds whatever encoding the compiler assumes for the
  // source.
  const char* const names[kText3DAlignItems] = {
      "\x92\xBC\x90\xFC\x81\x46\x92\xCA\x8F\xED           ",          // 直線：通常
      "\x92\xBC\x90\xFC\x81\x46\x89\x45\x89\xBA\x82\xAA\x82\xE8",      // 直線：右下がり
      "\x92\xBC\x90\xFC\x81\x46\x8F\x63\x8F\x91\x82\xAB",              // 直線：縦書き
      "\x92\xBC\x90\xFC\x81\x46\x91\x4F\x81\xA8\x8C\xE3 60\x81\x8B",   // 直線：前→後 60°
      "\x92\xBC\x90\xFC\x81\x46\x89\x45\x81\xA8\x8D\xB6",              // 直線：右→左
      "\x8B\xC8\x90\xFC\x81\x46\x8F\xE3\x82\xC9\x93\xCA",              // 曲線：上に凸
      "\x8B\xC8\x90\xFC\x81\x46\x89\x9C\x82\xC9\x93\xCA",              // 曲線：奥に凸
      "\x8B\xC8\x90\xFC\x81\x46\x91\x4F\x81\xA8\x8C\xE3 \x93\xCA",     // 曲線：前→後 凸
      "\x8B\xC8\x90\xFC\x81\x46\x8E\x9E\x8C\x76",                      // 曲線：時計
      "\x8B\xC8\x90\xFC\x81\x46\x83\x8A\x83\x93\x83\x4F"};             // 曲線：リング
  for (int i = 0; i < kText3DAlignItems; ++i) EXPECT_STREQ(names[i], Text3DAlignName(i)) << i;
  // Both ends outside the list give an empty string and not null, so callers can use the result
  // without a check.
  EXPECT_STREQ("", Text3DAlignName(kText3DAlignItems));
  EXPECT_STREQ("", Text3DAlignName(-1));
}

// The list's operations reach the combo box's messages, for a list made by position too.
TEST(Text3DSheetRules, TheAlignmentComboAnswersTheListOperations) {
  // The class has to be registered before Create can make a window of it; no sheet has done this
  // for a combo box standing alone.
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
  // Each call returns the item's position. "alpha" inserted at 0 pushes "beta" to 1, so "gamma" is
  // added at 2. The later positions rely on the order alpha, beta, gamma.
  EXPECT_EQ(0, combo->AddString("beta"));
  EXPECT_EQ(0, combo->InsertString("alpha", 0));
  EXPECT_EQ(2, combo->AddString("gamma"));
  EXPECT_EQ(3, combo->GetCount());
  // FindString matches the beginning of an item, so "be" finds "beta" at 1. FindExactString wants
  // the whole text and answers -1.
  EXPECT_EQ(1, combo->FindString("be"));
  EXPECT_EQ(-1, combo->FindExactString("be"));
  EXPECT_EQ(2, combo->FindExactString("gamma"));
  EXPECT_EQ(2, combo->SetSelString("ga"));
  EXPECT_EQ(2, combo->GetSelIndex());
  EXPECT_EQ(0, combo->SetSelIndex(0));
  EXPECT_EQ(0, combo->GetSelIndex());
  EXPECT_EQ(5, combo->GetStringLen(2));
  EXPECT_EQ("beta", combo->GetString(1));
  // The number is kept beside the item's string and doesn't replace it, because the combo box was
  // made with CBS_HASSTRINGS.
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

// The sheet's six pages are dialogs of their own under the tabs; the size and brightness
// sliders act while their thumbs are dragged, the edge width and the layout rows once
// they are let go; the edge kinds are a row of pictures; a swatch opens the colour
// chooser beside itself; a tab change closes the symbol window. OK keeps all of it.
TEST(Text3DFilter, ThePagesSlidersEdgeKindsAndSwatchesOfTheSheet) {
  ResetSettingsToFactory();
  SetText3DText("abcde");
  struct Asked {
    HWND owner, anchor;
    std::string title;
    int help;
  };
  static std::vector<Asked> asked;
  asked.clear();
  // Records who asked and answers at once with a fixed colour, so no window opens and the script
  // can go on within the same callback.
  SetFilterColourChooser([](HWND owner, uint32_t, const char* title, int help, HWND anchor) -> int64_t {
    asked.push_back({owner, anchor, title ? title : "", help});
    return 0x123456;
  });
  struct Seen {
    std::vector<std::string> tabs;
    std::vector<int> pageTemplates;
    bool helpEnabled = false;
    float scaleDragged = 0, ambientDragged = 0, widthDragged = 0, widthReleased = 0;
    int32_t bendDragged = -1, bendReleased = -1, edgeKind = 0;
    std::string sizeEdit;
    std::string kindsClass;
    uint32_t swatchColour = 0;
    float edgeColour[3] = {};
    HWND sheet = nullptr, swatch = nullptr;
    bool symbolsOpened = false, symbolsAfterTab = true, edgePageShown = false;
  };
  static Seen seen;
  seen = Seen{};
  // The steps depend on their order: each value is copied from the context right after the action,
  // before the next one can change it.
  auto script = [](HWND sheet, GlfContext* c) {
    seen.sheet = sheet;
    HWND tabs = GetDlgItem(sheet, IDC_T3D_TABS);
    for (int i = 0; i < int(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0)); ++i) {
      char text[32] = {};
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(tabs, TCM_GETITEMA, i, LPARAM(&item));
      seen.tabs.push_back(text);
    }
    // each page's first control lies in a child dialog made from the page's template
    for (int control : {IDC_T3D_TEXT, IDC_T3D_FACE_ON, IDC_T3D_EDGE_ON, IDC_T3D_SIDE_ON, IDC_T3D_BACK_ON, IDC_T3D_SPACING}) {
      HWND page = GetParent(SheetItem(sheet, control));
      // The control's parent must be a dialog different from the sheet; a control lying directly
      // on the sheet would leave a 0 in the list. The six pages are found while the first tab is
      // still selected, so they exist before they are shown.
      auto* dialog = page != sheet ? dynamic_cast<TDialog*>(TWindow::GetWindowPtr(page)) : nullptr;
      seen.pageTemplates.push_back(dialog ? int(dialog->GetResId().GetInt()) : 0);
    }
    seen.helpEnabled = IsWindowEnabled(GetDlgItem(sheet, 9)) != FALSE;
    // Imitates the track bar's message to its parent. Code 5 is SB_THUMBTRACK, sent while the
    // thumb is dragged, and 4 is SB_THUMBPOSITION, sent when it is let go; the position is in the
    // high word.
    auto scroll = [&](int slider, int code, int value) {
      HWND s = SheetItem(sheet, slider);
      SendMessageA(GetParent(s), WM_HSCROLL, MAKEWPARAM(code, value), LPARAM(s));
    };
    // Size 60 must reach the renderer during the drag as a scale of 3.0, the size divided by 20,
    // and appear in the edit field as well.
    scroll(IDC_T3D_SIZE_SLIDER, 5, 60);
    seen.scaleDragged = c->scale;
    seen.sizeEdit = driver::Text(GetDlgItem(sheet, IDC_T3D_SIZE));
    scroll(IDC_T3D_BRIGHTNESS_SLIDER, 5, 70);
    seen.ambientDragged = c->ambient[0];
    // The drag to 40 must leave the factory width in the context, 10 * 0.0025 = 0.025. The release
    // that follows brings 40 * 0.0025 = 0.1.
    scroll(IDC_T3D_EDGE_WIDTH_SLIDER, 5, 40);
    seen.widthDragged = c->edgeWidth;
    scroll(IDC_T3D_EDGE_WIDTH_SLIDER, 4, 40);
    seen.widthReleased = c->edgeWidth;
    scroll(IDC_T3D_BEND_SLIDER, 5, 45);
    seen.bendDragged = c->bendAngle;
    scroll(IDC_T3D_BEND_SLIDER, 4, 45);
    seen.bendReleased = c->bendAngle;
    // the third picture of the edge kinds, clicked
    HWND kinds = SheetItem(sheet, IDC_T3D_EDGE_KIND);
    seen.kindsClass = driver::ClassOf(kinds);
    if (auto* selector = dynamic_cast<Selector*>(TWindow::GetWindowPtr(kinds))) {
      // Cells count from 0 and edge kinds from 1, so a click in the middle of cell 2 gives kind 3.
      const RECT r = selector->Cells().rects.at(2);
      const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      SendMessageA(kinds, WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessageA(kinds, WM_LBUTTONUP, 0, at);
    }
    seen.edgeKind = c->edgeKind;
    // the edge colour's swatch
    seen.swatch = SheetItem(sheet, IDC_T3D_EDGE_SWATCH);
    // Sent and not posted, so the swatch and the context already hold the chosen colour in the
    // next lines.
    ClickItem(sheet, IDC_T3D_EDGE_SWATCH);
    if (auto* swatch = dynamic_cast<OneColorBtn*>(TWindow::GetWindowPtr(seen.swatch))) seen.swatchColour = swatch->Color;
    for (int i = 0; i < 3; ++i) seen.edgeColour[i] = c->edgeColor[i];
    // the symbol window, then the edge page
    ClickItem(sheet, IDC_T3D_SYMBOLS);
    seen.symbolsOpened = TheSymbolWindow() && TheSymbolWindow()->GetHandle();
    SendMessageA(tabs, TCM_SETCURSEL, 2, 0);
    // The sheet is told of the change by hand, because TCM_SETCURSEL on its own sends no
    // notification.
    NMHDR change{tabs, UINT_PTR(IDC_T3D_TABS), UINT(TCN_SELCHANGE)};
    SendMessageA(sheet, WM_NOTIFY, IDC_T3D_TABS, LPARAM(&change));
    // Counts as closed both when the symbol window's object is gone and when it is still there
    // without a window handle.
    seen.symbolsAfterTab = TheSymbolWindow() && TheSymbolWindow()->GetHandle();
    seen.edgePageShown = IsWindowVisible(GetParent(kinds)) != FALSE;
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    driver::Shot::OfWindow(sheet).Save("text3d-edge-page");
    PostMessageA(sheet, WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(1, RunSheetWith(script));
  // Put back before the expectations, since the ASSERT below may leave the test early.
  SetFilterColourChooser(nullptr);
  EXPECT_EQ((std::vector<std::string>{"文字", "表面", "縁面", "側面", "背面", "配置"}), seen.tabs);
  EXPECT_EQ((std::vector<int>{4095, 4105, 4111, 4124, 4133, 4139}), seen.pageTemplates);
  EXPECT_TRUE(seen.helpEnabled);
  EXPECT_FLOAT_EQ(3.0f, seen.scaleDragged) << "size follows the thumb while it is dragged";
  EXPECT_EQ("60", seen.sizeEdit);
  EXPECT_FLOAT_EQ(0.7f, seen.ambientDragged);
  EXPECT_FLOAT_EQ(10 * 0.0025f, seen.widthDragged) << "the edge width waits for the thumb to be let go";
  EXPECT_FLOAT_EQ(40 * 0.0025f, seen.widthReleased);
  EXPECT_EQ(0, seen.bendDragged);
  EXPECT_EQ(45, seen.bendReleased);
  EXPECT_EQ("QuorSelector", seen.kindsClass);
  EXPECT_EQ(3, seen.edgeKind);
  ASSERT_EQ(1u, asked.size());
  // The sheet, not the page, owns the chooser, while the swatch on the page is the window it is
  // placed beside.
  EXPECT_EQ(seen.sheet, asked[0].owner);
  EXPECT_EQ(seen.swatch, asked[0].anchor);
  EXPECT_EQ("文字の色", asked[0].title);
  EXPECT_EQ(7092, asked[0].help);
  EXPECT_EQ(0x123456u, seen.swatchColour);
  EXPECT_FLOAT_EQ(0x12 / 255.0f, seen.edgeColour[0]);
  EXPECT_FLOAT_EQ(0x56 / 255.0f, seen.edgeColour[2]);
  EXPECT_TRUE(seen.symbolsOpened);
  EXPECT_FALSE(seen.symbolsAfterTab) << "a tab change closes the symbol window";
  EXPECT_TRUE(seen.edgePageShown);
  EXPECT_EQ(60, Text3DSize.Get());
  EXPECT_EQ(70, Text3DBrightness.Get());
  EXPECT_EQ(40, Text3DEdgeWidth.Get());
  EXPECT_EQ(45, Text3DBend.Get());
  EXPECT_EQ(3, Text3DEdgeKind.Get());
  EXPECT_EQ(0x123456u, Text3DEdgeColor.Get());
}

TEST(Text3DSheetRules, ThePoseFiguresReadAsThePreviewShowsThem) {
  GlfContext c{};
  // The axis figures have two decimals, right-aligned in six characters, so the sign of a negative
  // value doesn't shift the columns. The angle appears in whole degrees: 180.4 reads 180.
  struct Row {
    float x, y, z, angle;
    const char* text;
  };
  for (const Row& row : {Row{0, 0, 1, 0, "  0.00,  0.00,  1.00,   0"}, Row{0.3f, -0.9f, 0.3f, 24, "  0.30, -0.90,  0.30,  24"},
                         Row{-0.25f, 1, -1, 180.4f, " -0.25,  1.00, -1.00,  180"}}) {
    c.poseAxis[0] = row.x, c.poseAxis[1] = row.y, c.poseAxis[2] = row.z, c.poseAngle = row.angle;
    EXPECT_EQ(row.text, Text3DPoseText(c));
  }
}

// The preview is the control "R3DView": a press with Shift and Ctrl shows the pose in its
// top-left corner, in white on the dark fill colour, from then until the sheet closes; the
// caption stays. The right and middle buttons reach nothing.
TEST(Text3DFilter, ShiftCtrlAtAPressShowsThePoseInThePreviewsCorner) {
  ResetSettingsToFactory();
  SetText3DText("abcde");
  // The starting values of -1 mark what the script didn't reach, which keeps a skipped step apart
  // from a measured 0.
  struct Seen {
    std::string cls, caption;
    int lightBefore = -1, lightAfterPress = -1, lightAfterRelease = -1;
    uint32_t rightMessage = 0, middleMessage = 0;
    int32_t sphereOnMove = -1, sphereAfterLeaving = -1;
    HCURSOR cursorBefore = nullptr, cursorPressed = nullptr, cursorReleased = nullptr;
  };
  static Seen seen;
  seen = Seen{};
  // White dots in the preview's top-left corner, where the figures go, as the screen shows
  // them: looked at again (the sheet's messages handled meanwhile) until there are more than
  // 40 or the time is up.
  auto light = [](HWND view, DWORD ms) {
    // The difference from the end time is taken as a signed number, so the comparison stays right
    // when the tick counter wraps round to 0.
    const DWORD end = GetTickCount() + ms;
    for (;;) {
      RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      const driver::Shot shot = driver::Shot::OfWindow(view);
      int n = 0;
      // The corner examined is 150 x 14 pixels, cut down to the picture's size where the preview
      // is smaller.
      for (int y = 0; y < 14 && y < shot.Height(); ++y)
        for (int x = 0; x < 150 && x < shot.Width(); ++x) {
          const COLORREF c = shot.Pixel(x, y);
          n += GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200;
        }
      // With a time of 0 the corner is looked at once and the count returned, which is how the
      // state before the press is measured.
      if (n > 40 || LONG(end - GetTickCount()) <= 0) return n;
      MSG m;
      // Timers and repaints of the sheet get their turn here. RunSheetWith has stopped its own
      // timer by now, so the script isn't started again from within this loop.
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      Sleep(50);
    }
  };
  // The script must convert to a plain function pointer and can't capture light, so it calls it
  // through this static pointer.
  static int (*lightOf)(HWND, DWORD) = nullptr;
  lightOf = light;
  auto script = [](HWND sheet, GlfContext* c) {
    HWND view = GetDlgItem(sheet, IDC_T3D_PREVIEW);
    seen.cls = driver::ClassOf(view);
    SetForegroundWindow(sheet);
    seen.cursorBefore = HCURSOR(GetClassLongPtrA(view, GCLP_HCURSOR));
    seen.lightBefore = lightOf(view, 0);
    // Cleared first, so a 0 after the right and middle presses shows that neither message was
    // passed on to the context.
    c->mouseMessage = 0;
    SendMessageA(view, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    seen.rightMessage = c->mouseMessage;
    SendMessageA(view, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(20, 20));
    seen.middleMessage = c->mouseMessage;
    SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_CONTROL, MAKELPARAM(20, 20));
    // The cursor is read from the window class, because the preview changes it there: one for the
    // resting state, another while the button is down, and the first again after the release.
    seen.cursorPressed = HCURSOR(GetClassLongPtrA(view, GCLP_HCURSOR));
    seen.lightAfterPress = lightOf(view, 5000);
    SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    seen.cursorReleased = HCURSOR(GetClassLongPtrA(view, GCLP_HCURSOR));
    seen.lightAfterRelease = lightOf(view, 5000);
    seen.caption = driver::Text(sheet);
    driver::Shot::OfWindow(sheet).Save("text3d-pose-figures");
    // The guide sphere shows while the mouse moves over the preview and goes at the hover
    // timer's tick once the pointer is elsewhere.
    SetCursorPos(0, 0);
    // The real pointer was just moved to the screen's corner, while this message claims a position
    // over the preview. It therefore shows the sphere, and the hover timer's next look finds the
    // pointer elsewhere.
    SendMessageA(view, WM_MOUSEMOVE, 0, MAKELPARAM(30, 20));
    seen.sphereOnMove = c->showSphere;
    const DWORD end = GetTickCount() + 5000;
    // The timer needs its messages dispatched to act, so the wait pumps them. It ends when the
    // sphere is gone or after five seconds.
    while (c->showSphere && LONG(end - GetTickCount()) > 0) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      Sleep(20);
    }
    seen.sphereAfterLeaving = c->showSphere;
    PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_EQ(0, RunSheetWith(script));
  EXPECT_EQ("R3DView", seen.cls);
  EXPECT_EQ(0u, seen.rightMessage);
  EXPECT_EQ(0u, seen.middleMessage);
  EXPECT_EQ(0, seen.lightBefore);
  EXPECT_GT(seen.lightAfterPress, 40) << "the figures are written in white";
  EXPECT_GT(seen.lightAfterRelease, 40) << "they stay after the release";
  EXPECT_EQ("立体文字", seen.caption);
  HINSTANCE module = GetModuleHandleA(nullptr);
  // LoadCursorA returns the same shared handle each time for one resource, so handles can be
  // compared directly.
  EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCEA(22)), seen.cursorBefore);
  EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCEA(16)), seen.cursorPressed);
  EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCEA(22)), seen.cursorReleased);
  // Guards the comparisons above: if the cursor were missing from the resources, both sides could
  // be null and still be equal.
  EXPECT_NE(nullptr, seen.cursorBefore);
  EXPECT_EQ(1, seen.sphereOnMove);
  EXPECT_EQ(0, seen.sphereAfterLeaving);
}
