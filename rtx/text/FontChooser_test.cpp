// The installed-face list and "ﾌｫﾝﾄ選択": which faces are listed with which kind, the bound
// of 400 faces that holds even when the faces change between the counting and the filling
// pass, and the chooser run as the 3-D text runs it.
#include "rtx/text/FontChooser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "platform/testing/ProgramDriver.h"


namespace {

struct Face {
  const char* name;
  BYTE charset;
  DWORD type;
  BYTE pitch;
};

int gExtraOnSecondPass = 0;
int gPasses = 0;
int gManyFaces = 0;

void Report(FONTENUMPROCA take, LPARAM data, const Face& f) {
  ENUMLOGFONTEXA lf{};
  std::snprintf(lf.elfLogFont.lfFaceName, LF_FACESIZE, "%s", f.name);
  lf.elfLogFont.lfCharSet = f.charset;
  NEWTEXTMETRICEXA tm{};
  tm.ntmTm.tmPitchAndFamily = f.pitch;
  take(&lf.elfLogFont, reinterpret_cast<const TEXTMETRICA*>(&tm), f.type, data);
}

// A fixed set of faces, then gManyFaces numbered ones (more of them on the second pass).
void FakeFaces(HDC, FONTENUMPROCA take, LPARAM data) {
  ++gPasses;
  const Face fixed[] = {
      {"ＭＳ ゴシック", SHIFTJIS_CHARSET, TRUETYPE_FONTTYPE, TMPF_TRUETYPE},
      {"Arial", ANSI_CHARSET, TRUETYPE_FONTTYPE, TMPF_TRUETYPE},
      {"Symbol", SYMBOL_CHARSET, TRUETYPE_FONTTYPE, TMPF_TRUETYPE},
      {"System", ANSI_CHARSET, RASTER_FONTTYPE, 0},
      {"@ＭＳ ゴシック", SHIFTJIS_CHARSET, TRUETYPE_FONTTYPE, TMPF_TRUETYPE},
      {"#Hidden", ANSI_CHARSET, TRUETYPE_FONTTYPE, TMPF_TRUETYPE},
      {"Modern", ANSI_CHARSET, 0, TMPF_VECTOR},
      {"Greek", GREEK_CHARSET, TRUETYPE_FONTTYPE, TMPF_TRUETYPE},
  };
  for (const Face& f : fixed) Report(take, data, f);
  const int n = gManyFaces + (gPasses % 2 == 0 ? gExtraOnSecondPass : 0);
  for (int i = 0; i < n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d", i);
    Report(take, data, Face{name, ANSI_CHARSET, TRUETYPE_FONTTYPE, TMPF_TRUETYPE});
  }
}

// The list of the fixed faces alone, as the chooser is handed it.
std::unique_ptr<FontList> FixedFaceList() {
  SetFontEnumerator(FakeFaces);
  gManyFaces = gExtraOnSecondPass = gPasses = 0;
  std::unique_ptr<FontList> list = BuildFontList(nullptr);
  SetFontEnumerator(nullptr);
  return list;
}

int32_t FlagsIn(const FontList& list, const char* name) {
  for (const FontEntry& e : list.entries)
    if (std::strcmp(e.name, name) == 0) return e.flags;
  return -1;
}

}  // namespace

TEST(FontList, FacesAreListedWithTheirKind) {
  SetFontEnumerator(FakeFaces);
  gManyFaces = gExtraOnSecondPass = gPasses = 0;
  std::unique_ptr<FontList> list = BuildFontList(nullptr);
  ASSERT_TRUE(list);
  EXPECT_EQ(kFontJapanese | kFontTrueTypeJapanese, FlagsIn(*list, "ＭＳ ゴシック"));
  EXPECT_EQ(kFontTrueTypeWestern, FlagsIn(*list, "Arial"));
  EXPECT_EQ(kFontSymbol | kFontTrueTypeSymbol, FlagsIn(*list, "Symbol"));
  EXPECT_EQ(0, FlagsIn(*list, "System")) << "a bitmap face without a TrueType bit";
  EXPECT_EQ(-1, FlagsIn(*list, "@ＭＳ ゴシック")) << "vertical faces are never listed";
  EXPECT_EQ(-1, FlagsIn(*list, "#Hidden"));
  EXPECT_EQ(-1, FlagsIn(*list, "Modern")) << "a vector font";
  EXPECT_EQ(-1, FlagsIn(*list, "Greek")) << "another character set";
  EXPECT_EQ(4u, list->entries.size());
  SetFontEnumerator(nullptr);
}

// At most 400 faces; and a second pass that meets more faces than the first counted never
// stores more than that count.
TEST(FontList, TheListHoldsAtMostWhatWasCountedAndNeverMoreThan400) {
  SetFontEnumerator(FakeFaces);
  struct Case {
    int many, extra;
    size_t want;
  } const cases[] = {{450, 0, 400}, {392, 0, 396}, {100, 50, 104}};
  for (const Case& c : cases) {
    gManyFaces = c.many;
    gExtraOnSecondPass = c.extra;
    gPasses = 0;
    std::unique_ptr<FontList> list = BuildFontList(nullptr);
    ASSERT_TRUE(list);
    EXPECT_EQ(c.want, list->entries.size()) << c.many << "+" << c.extra;
    if (c.many == 450) EXPECT_EQ(-1, FlagsIn(*list, "F396")) << "the 401st face";
  }
  gManyFaces = gExtraOnSecondPass = 0;
  SetFontEnumerator(nullptr);
}

TEST(FontList, InstalledFlagsAndTheChoosersListHeight) {
  FreeInstalledFontList();
  EXPECT_EQ(-1, GetInstalledFontFlags("Arial")) << "no list yet";
  HDC dc = GetDC(nullptr);
  ASSERT_NE(nullptr, GetInstalledFontList(dc));
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(-1, GetInstalledFontFlags("No Such Face"));
  EXPECT_EQ(kFontTrueTypeSymbol | kFontSymbol, GetInstalledFontFlags("Symbol"));
  FreeInstalledFontList();
  EXPECT_EQ(135, FontChooserListHeight(3));
  EXPECT_EQ(510, FontChooserListHeight(30));
}

namespace {

std::function<void(HWND)> gChooserScript;

void CALLBACK RunChooserScript(HWND, UINT, UINT_PTR id, DWORD) {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM out) -> BOOL {
        char caption[32] = {};
        GetWindowTextA(w, caption, sizeof caption);
        if (std::string(caption) == "ﾌｫﾝﾄ選択" && IsWindowVisible(w)) *reinterpret_cast<HWND*>(out) = w;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  if (!found) return;
  KillTimer(nullptr, id);
  auto script = std::move(gChooserScript);
  script(found);
}

void Pick(HWND chooser, const char* face) {
  HWND list = GetDlgItem(chooser, 5603);
  const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(face));
  SendMessageA(list, LB_SETCURSEL, WPARAM(at), 0);
  SendMessageA(chooser, WM_COMMAND, MAKEWPARAM(5603, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

}  // namespace

// Picking another face answers 1 with its name; picking the current
// one answers nothing; opened from a button near the bottom of the screen it lies above it.
TEST(FontChooser, ThreeDTextFacesAreChosenFromThePopUp) {
  HWND anchor = CreateWindowExA(0, "BUTTON", "face", WS_POPUP | WS_VISIBLE, 100, 0, 120, 20, nullptr, nullptr,
                                nullptr, nullptr);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  SetWindowPos(anchor, nullptr, 100, work.bottom - 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  char name[33] = "ＭＳ ゴシック";
  RECT placed{};
  gChooserScript = [&](HWND chooser) {
    GetWindowRect(chooser, &placed);
    Pick(chooser, "Tahoma");
  };
  SetTimer(nullptr, 0, 50, RunChooserScript);
  EXPECT_EQ(1, ChooseFontFor3DText(nullptr, name, anchor));
  EXPECT_STREQ("Tahoma", name);
  EXPECT_LE(placed.bottom, work.bottom - 40) << "above the button";
  EXPECT_GT(placed.bottom - placed.top, 135);
  gChooserScript = [&](HWND chooser) { Pick(chooser, "Tahoma"); };
  SetTimer(nullptr, 0, 50, RunChooserScript);
  EXPECT_EQ(0, ChooseFontFor3DText(nullptr, name, anchor)) << "the current face again";
  DestroyWindow(anchor);
}

// In the list a TrueType face carries the TrueType mark at the left of its name, drawn over
// the list's face through its mask: its own colours where the mark is, the list showing
// through around it. A bitmap face has none.
TEST(FontChooser, TrueTypeFacesCarryTheTrueTypeMark) {
  std::unique_ptr<FontList> list = FixedFaceList();
  ASSERT_TRUE(list);
  char name[33] = "";
  bool trueTypeOnly = false;
  // The pixels at the mark's place of an item: a pixel of the mark's upright, one of its
  // crossbar's shadow, and one of the gap beside the upright that the mask leaves clear.
  struct Seen {
    COLORREF upright = 0, shadow = 0, clear = 0;
  };
  Seen arial, system;
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  gChooserScript = [&](HWND chooser) {
    HWND box = GetDlgItem(chooser, 5603);
    UpdateWindow(box);
    auto look = [&](const char* face, Seen* seen) {
      const LRESULT at = SendMessageA(box, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(face));
      RECT item{};
      SendMessageA(box, LB_GETITEMRECT, WPARAM(at), reinterpret_cast<LPARAM>(&item));
      HDC dc = GetDC(box);
      const int x = item.left + 1, y = item.top + 4;
      seen->upright = GetPixel(dc, x + 9, y + 8);
      seen->shadow = GetPixel(dc, x + 1, y + 0);
      seen->clear = GetPixel(dc, x + 12, y + 8);
      ReleaseDC(box, dc);
    };
    look("Arial", &arial);
    look("System", &system);
    SendMessageA(chooser, WM_COMMAND, IDCANCEL, 0);
  };
  SetTimer(nullptr, 0, 50, RunChooserScript);
  EXPECT_EQ(2, ChooseFontOfKind(nullptr, 1, list.get(), name, nullptr, &trueTypeOnly, nullptr));
  EXPECT_EQ(RGB(0, 0, 128), arial.upright) << "the mark's front letter";
  EXPECT_EQ(RGB(128, 128, 128), arial.shadow) << "the letter behind it";
  EXPECT_EQ(window, arial.clear) << "the list shows through beside the mark";
  EXPECT_EQ(window, system.upright) << "a bitmap face has no mark";
  EXPECT_EQ(window, system.shadow);
}

// The current face's row comes selected: filled with the highlight colour but for its top
// line and left column of dots, which keep the list's colour and part it from its
// neighbours; the TrueType mark lies over the fill, the fill showing through beside it.
// (The focus dots may lie over the row's edge: they turn every other dot, never into the
// highlight colour.)
TEST(FontChooser, TheCurrentFacesRowIsHighlightedButForItsTopAndLeftDots) {
  std::unique_ptr<FontList> list = FixedFaceList();
  ASSERT_TRUE(list);
  char name[33] = "Arial";
  bool trueTypeOnly = false;
  const COLORREF window = GetSysColor(COLOR_WINDOW), highlight = GetSysColor(COLOR_HIGHLIGHT);
  ASSERT_NE(window, highlight);
  int topHighlighted = -1, leftHighlighted = -1, topPlain = -1, leftPlain = -1;
  COLORREF inside = 0, upright = 0, clear = 0;
  LRESULT selected = LB_ERR, arialAt = LB_ERR;
  gChooserScript = [&](HWND chooser) {
    HWND box = GetDlgItem(chooser, 5603);
    UpdateWindow(box);
    selected = SendMessageA(box, LB_GETCURSEL, 0, 0);
    arialAt = SendMessageA(box, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("Arial"));
    RECT item{};
    SendMessageA(box, LB_GETITEMRECT, WPARAM(arialAt), reinterpret_cast<LPARAM>(&item));
    HDC dc = GetDC(box);
    topHighlighted = leftHighlighted = topPlain = leftPlain = 0;
    for (int x = item.left + 1; x < item.right - 1; ++x) {
      const COLORREF c = GetPixel(dc, x, item.top);
      topHighlighted += c == highlight;
      topPlain += c == window;
    }
    for (int y = item.top + 1; y < item.bottom - 1; ++y) {
      const COLORREF c = GetPixel(dc, item.left, y);
      leftHighlighted += c == highlight;
      leftPlain += c == window;
    }
    inside = GetPixel(dc, item.right - 3, item.bottom - 3);
    upright = GetPixel(dc, item.left + 1 + 9, item.top + 4 + 8);
    clear = GetPixel(dc, item.left + 1 + 12, item.top + 4 + 8);
    ReleaseDC(box, dc);
    driver::Shot::OfWindow(box).Save("font-chooser-current-face");
    SendMessageA(chooser, WM_COMMAND, IDCANCEL, 0);
  };
  SetTimer(nullptr, 0, 50, RunChooserScript);
  EXPECT_EQ(2, ChooseFontOfKind(nullptr, 1, list.get(), name, nullptr, &trueTypeOnly, nullptr));
  ASSERT_NE(LB_ERR, arialAt);
  EXPECT_EQ(arialAt, selected) << "the current face comes selected";
  EXPECT_EQ(highlight, inside) << "the row is highlighted";
  EXPECT_EQ(0, topHighlighted) << "its top line keeps the list's colour";
  EXPECT_EQ(0, leftHighlighted) << "its left column too";
  EXPECT_LT(0, topPlain);
  EXPECT_LT(0, leftPlain);
  EXPECT_EQ(RGB(0, 0, 128), upright) << "the mark over the fill";
  EXPECT_EQ(highlight, clear) << "the fill beside the mark";
}
