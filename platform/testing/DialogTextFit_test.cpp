// The text-fit checker on controls of known sizes: a text that fits, one a pixel too wide,
// the box of a check box taken off its room, a wrapped static with one line too many, the
// mnemonic marks that take no room, the controls that reach over their group box's frame, and
// the statics lower than their letters.
#include "platform/testing/DialogTextFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class TextFit : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, parent);
    font = CreateFontA(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐゴシック");
    ASSERT_NE(nullptr, font);
  }
  void TearDown() override {
    DestroyWindow(parent);
    DeleteObject(font);
  }
  SIZE Extent(const std::string& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE s{};
    GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &s);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return s;
  }
  TEXTMETRICA Metrics() {
    TEXTMETRICA m{};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsA(dc, &m);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return m;
  }
  HWND Add(const char* cls, const std::string& text, DWORD style, int id, int w, int h) {
    HWND c = CreateWindowExA(0, cls, text.c_str(), WS_CHILD | style, 0, 0, w, h, parent, (HMENU)(INT_PTR)id,
                             nullptr, nullptr);
    SendMessageA(c, WM_SETFONT, (WPARAM)font, FALSE);
    return c;
  }
  HWND parent = nullptr;
  HFONT font = nullptr;
};

TEST_F(TextFit, OneLineTextsAgainstTheirRoom) {
  const std::string text = "ファイルの場所(&I):";
  const SIZE s = Extent("ファイルの場所(I):");
  Add("Static", text, SS_LEFTNOWORDWRAP, 1, s.cx, 20);       // fits exactly
  Add("Static", text, SS_LEFTNOWORDWRAP, 2, s.cx - 1, 20);   // a pixel short
  Add("Static", "a&&b", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 3, Extent("a&&b").cx, 20);
  const int box = GetSystemMetrics(SM_CXMENUCHECK) + 4;
  Add("Button", "反転(&R)", BS_AUTOCHECKBOX, 4, Extent("反転(R)").cx + box, 20);
  Add("Button", "反転(&R)", BS_AUTOCHECKBOX, 5, Extent("反転(R)").cx + box - 1, 20);
  Add("Button", "OK", BS_PUSHBUTTON, 6, 60, 20);
  const std::vector<textfit::Misfit> misfits = textfit::MisfitTexts(parent);
  ASSERT_EQ(2u, misfits.size()) << textfit::Describe(0, misfits);
  EXPECT_EQ(2, misfits[0].controlId);
  EXPECT_EQ("static", misfits[0].kind);
  EXPECT_EQ("ファイルの場所(I):", misfits[0].text);
  EXPECT_EQ(s.cx, misfits[0].needed.cx);
  EXPECT_EQ(s.cx - 1, misfits[0].room.cx);
  EXPECT_EQ(5, misfits[1].controlId);
  EXPECT_EQ("check box", misfits[1].kind);
}

TEST_F(TextFit, AWrappedStaticNeedsAllItsLinesShown) {
  const TEXTMETRICA m = Metrics();
  const int line = m.tmHeight + m.tmExternalLeading;
  const std::string words = "one two three four";
  // two lines: "one two" and "three four"
  const int width = std::max(Extent("one two").cx, Extent("three four").cx) + 2;
  ASSERT_GT(Extent("one two three").cx, width);
  Add("Static", words, SS_LEFT, 1, width, 2 * line);
  Add("Static", words, SS_LEFT, 2, width, 2 * line - 1);
  Add("Static", "unbreakablewordhere", SS_LEFT, 3, Extent("unbreakable").cx, 3 * line);
  const std::vector<textfit::Misfit> misfits = textfit::MisfitTexts(parent);
  ASSERT_EQ(2u, misfits.size()) << textfit::Describe(0, misfits);
  EXPECT_EQ(2, misfits[0].controlId);
  EXPECT_EQ(3, misfits[1].controlId);
  EXPECT_NE(std::string::npos, textfit::Describe(7, misfits).find("template 7, control 2 (static)"));
}

TEST_F(TextFit, AControlThatStartsInAGroupBoxEndsInsideItsFrame) {
  const TEXTMETRICA m = Metrics();
  auto place = [&](const char* cls, DWORD style, int id, RECT r) {
    HWND c = Add(cls, "項目", WS_VISIBLE | style, id, r.right - r.left, r.bottom - r.top);
    SetWindowPos(c, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // The frame's inside, a dot clear of its line: (13, 10 + the caption's height) to (207, 107).
  place("Button", BS_GROUPBOX, 1, RECT{10, 10, 210, 110});
  const int below = 10 + m.tmHeight;
  place("Button", BS_AUTORADIOBUTTON, 2, RECT{20, below, 120, below + 20});  // well inside
  place("Static", SS_LEFT, 3, RECT{13, 88, 207, 107});                        // up to the gap
  place("Button", BS_AUTORADIOBUTTON, 4, RECT{20, 90, 120, 108});            // touches the bottom line
  place("Edit", 0, 5, RECT{150, below + 24, 209, below + 40});               // on the right line
  place("Static", SS_LEFT, 6, RECT{12, below + 44, 60, below + 60});         // touches the left line
  place("Button", BS_AUTOCHECKBOX, 7, RECT{150, 12, 260, 12 + m.tmHeight});  // on the caption's line
  place("Static", SS_LEFT, 8, RECT{220, 40, 300, 60});                        // beside the group
  HWND hidden = Add("Button", "隠れた", BS_AUTORADIOBUTTON, 9, 100, 40);       // not shown
  SetWindowPos(hidden, nullptr, 20, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const std::vector<textfit::Misfit> past = textfit::ControlsPastTheirGroups(parent);
  ASSERT_EQ(3u, past.size()) << textfit::Describe(0, past);
  EXPECT_EQ(4, past[0].controlId);
  EXPECT_EQ(textfit::kPastItsGroup, past[0].kind);
  EXPECT_EQ("項目", past[0].text);
  EXPECT_EQ(108, past[0].needed.cy);
  EXPECT_EQ(107, past[0].room.cy);
  EXPECT_EQ(5, past[1].controlId);
  EXPECT_EQ(209, past[1].needed.cx);
  EXPECT_EQ(207, past[1].room.cx);
  EXPECT_EQ(6, past[2].controlId);
  EXPECT_NE(std::string::npos, textfit::Describe(7, past).find("the frame's inside at 207, 107"));
}

TEST_F(TextFit, AStaticLowerThanItsLettersCutsTheirFeet) {
  Add("Static", "解像度(&R)：", SS_LEFT, 1, 200, 8);
  std::vector<textfit::Misfit> cut = textfit::StaticsCutBelow(parent);
  ASSERT_EQ(1u, cut.size()) << textfit::Describe(0, cut);
  EXPECT_EQ(textfit::kCutBelow, cut[0].kind);
  EXPECT_EQ("解像度(R)：", cut[0].text);
  EXPECT_EQ(Extent("解像度(R)：").cx, cut[0].needed.cx);
  EXPECT_EQ(8, cut[0].room.cy);
  const int depth = cut[0].needed.cy;
  EXPECT_GT(depth, 10);
  EXPECT_LE(depth, 15 + 6) << "the letters of a font of 15 dots";
  DestroyWindow(GetDlgItem(parent, 1));
  // As low as its letters reach: whole; a dot lower: cut. Centred on the height, or wrapped
  // onto two lines, it is not this check's.
  Add("Static", "解像度(&R)：", SS_LEFTNOWORDWRAP, 2, 200, depth);
  Add("Static", "解像度(&R)：", SS_LEFTNOWORDWRAP, 3, 200, depth - 1);
  Add("Static", "解像度(&R)：", SS_LEFT | SS_CENTERIMAGE, 4, 200, 8);
  Add("Static", "解像度 解像度", SS_LEFT, 5, Extent("解像度").cx + 2, 8);
  cut = textfit::StaticsCutBelow(parent);
  ASSERT_EQ(1u, cut.size()) << textfit::Describe(0, cut);
  EXPECT_EQ(3, cut[0].controlId);
  EXPECT_EQ(depth, cut[0].needed.cy);
}

}  // namespace
