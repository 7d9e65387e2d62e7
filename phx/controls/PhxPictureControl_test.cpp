// Picture and text controls: a borrowed picture fitted and centred, a file no converter
// reads, and the text functions that fit texts to pixel widths on whole characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/PhxDialogBase.h"
#include "phx/controls/PhxPictureControl.h"
#include "phx/imaging/DrawShapes.h"
#include "albumconverters/XTDList.h"
#include "slidefiles/SlideSettings.h"

namespace {

int TextWidth(HDC dc, const std::string& s) {
  SIZE z{};
  ::GetTextExtentPoint32A(dc, s.c_str(), (int)s.size(), &z);
  return z.cx;
}

// A memory device context with a Japanese font selected.
class FontDC {
 public:
  FontDC() {
    dc_ = ::CreateCompatibleDC(nullptr);
    font_ = ::CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                          "ＭＳ Ｐゴシック");
    old_ = ::SelectObject(dc_, font_);
  }
  ~FontDC() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(font_);
    ::DeleteDC(dc_);
  }
  operator HDC() const { return dc_; }
  int Width(const std::string& s) const { return TextWidth(dc_, s); }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

TEST(TextFitting, FitCharsOnWholeCharacters) {
  FontDC dc;
  const std::string text = "表ソ能あいう";
  for (int chars = 0; chars <= 6; ++chars) {
    const std::string head = text.substr(0, chars * 2);
    EXPECT_EQ(FitChars(dc, text.c_str(), dc.Width(head)), chars * 2) << chars;
    if (chars > 0) EXPECT_EQ(FitChars(dc, text.c_str(), dc.Width(head) - 1), (chars - 1) * 2);
  }
  EXPECT_EQ(FitChars(dc, "表", 0), 0);
}

TEST(TextFitting, FitTextWidthCutsWithTheEnding) {
  FontDC dc;
  std::string fits = "あいう";
  EXPECT_FALSE(FitTextWidth(dc, fits, dc.Width(fits), "..."));
  EXPECT_EQ(fits, "あいう");
  std::string cut = "表ソ能表ソ能";
  const int width = dc.Width("表ソ...") + 1;
  EXPECT_TRUE(FitTextWidth(dc, cut, width, "..."));
  EXPECT_EQ(cut, "表ソ...");
  std::string plain = "表ソ能表ソ能";
  EXPECT_TRUE(FitTextWidth(dc, plain, dc.Width("表ソ能") + 1, nullptr));
  EXPECT_EQ(plain, "表ソ能");
}

TEST(TextFitting, SplitIntoColumns) {
  FontDC dc;
  const std::string text = "ああああああ";
  const int width = dc.Width("ああ");
  int lengths[5] = {-1, -1, -1, -1, -1};
  EXPECT_EQ(SplitTextColumns(dc, text.c_str(), width, lengths, 2), 2);
  EXPECT_EQ(lengths[0], 4);
  EXPECT_EQ(lengths[1], 4);
  EXPECT_EQ(lengths[2], -1);
  EXPECT_EQ(SplitTextColumns(dc, text.c_str(), width, lengths, 5), 3);
  EXPECT_EQ(lengths[3], 0);  // the text ended before five pieces
}

class Host : public PhxDialogBase {
 public:
  Host() : PhxDialogBase(110) { icon = new TStaticIcon(this, 121, nullptr); }
  TStaticIcon* icon;
};

TEST(PictureControl, BorrowedPictureFittedAndCentred) {
  ctltest::App();
  Host host;
  host.Create();
  host.Show(SW_SHOWNA);
  ImageRecord red{};
  red.bits = 24;
  red.width = 4;
  red.height = 2;
  AllocImage(red);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = red.pixels + y * red.rowBytes + x * 3;
      p[0] = 0;
      p[1] = 0;
      p[2] = 255;
    }
  host.icon->SetImage(&red);
  EXPECT_TRUE(host.icon->Borrowed());
  ::RedrawWindow(host.GetHandle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const RECT client = host.icon->GetClientRect();
  const RECT target = FitImageRect(red, client);
  HDC dc = ::GetDC(host.icon->GetHandle());
  EXPECT_EQ(::GetPixel(dc, (target.left + target.right) / 2, (target.top + target.bottom) / 2),
            RGB(255, 0, 0));
  if (target.top > 1) EXPECT_NE(::GetPixel(dc, (target.left + target.right) / 2, 0), RGB(255, 0, 0));
  ::ReleaseDC(host.icon->GetHandle(), dc);
  host.icon->SetImage(nullptr);
  FreeImage(red);
}

TEST(PictureControl, FileNoConverterReads) {
  ctltest::App();
  XTDList none(XTDListSetup{});
  Host host;
  EXPECT_ANY_THROW(TStaticIcon(&host, 121, none, "C:\\no\\such.jpg"));
  host.Create();
  host.icon->LoadFile(none, "C:\\no\\such.jpg");
  EXPECT_EQ(host.icon->Image(), nullptr);
}

TEST(ColourButton, SharesTheProgramWideCustomColours) {
  Host host;
  COLORREF own[16] = {};
  auto* shared = new TColorButton(&host, 1, RGB(1, 2, 3));
  auto* mine = new TColorButton(&host, 1, RGB(4, 5, 6), own);
  EXPECT_EQ(shared->Colour(), RGB(1, 2, 3));
  EXPECT_EQ((void*)shared->CustomColours(), (void*)GetDefaultSlideSettings().customColors);
  EXPECT_EQ(mine->CustomColours(), own);
}

// A custom colour added in the chooser and then cancelled: the button keeps its colour, and
// every button of the program sees the new custom colour.
TEST(ColourButton, CancelChangesTheCustomColoursButNotTheColour) {
  ctltest::App();
  Host host;
  host.Create();
  uint32_t* shared = GetDefaultSlideSettings().customColors;
  const uint32_t kept = shared[0];
  shared[0] = RGB(255, 255, 255);
  auto* first = new TColorButton(&host, 1, RGB(1, 2, 3));
  first->Create();
  bool answered = false;
  const bool showed = ctltest::WhileModal([&] { EXPECT_FALSE(first->ChooseColor()); },
                                          [&](HWND chooser) {
    // The chooser's red, green and blue boxes, then "add to custom colours".
    SetDlgItemInt(chooser, 706, 10, FALSE);
    SetDlgItemInt(chooser, 707, 20, FALSE);
    SetDlgItemInt(chooser, 708, 30, FALSE);
    SendMessageA(chooser, WM_COMMAND, MAKEWPARAM(712, BN_CLICKED), (LPARAM)GetDlgItem(chooser, 712));
    answered = true;
    PostMessageA(chooser, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_TRUE(showed);
  EXPECT_TRUE(answered);
  EXPECT_EQ(RGB(1, 2, 3), first->Colour()) << "cancel keeps the colour";
  EXPECT_EQ(RGB(10, 20, 30), shared[0]) << "but the added custom colour stays";
  Host other;
  auto* second = new TColorButton(&other, 1, RGB(0, 0, 0));
  EXPECT_EQ(RGB(10, 20, 30), second->CustomColours()[0]) << "and every button sees it";
  shared[0] = kept;
}

}  // namespace

namespace {

// The system's button colours, changed for a test and put back after it.
class ButtonColours {
 public:
  static constexpr int kIds[5] = {COLOR_BTNFACE, COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW};
  // Face, highlight, light, shadow, dark shadow.
  explicit ButtonColours(const COLORREF (&colours)[5]) {
    for (int i = 0; i < 5; ++i) kept_[i] = ::GetSysColor(kIds[i]);
    ::SetSysColors(5, kIds, colours);
  }
  ~ButtonColours() { ::SetSysColors(5, kIds, kept_); }

 private:
  COLORREF kept_[5];
};

// The face drawn into a memory bitmap in the system's button colours: the face colour with a
// highlight-and-dark-shadow outer ring and a light-and-shadow inner ring, the top and left
// sides dark shadow and shadow when pressed; the colour inset by 3 pixels.
TEST(ColourButton, DrawsItsFaceInTheSystemsButtonColours) {
  const COLORREF face = RGB(200, 190, 180), highlight = RGB(250, 240, 230), light = RGB(220, 210, 200),
                 shadow = RGB(100, 90, 80), dark = RGB(20, 10, 5);
  const ButtonColours colours({face, highlight, light, shadow, dark});
  ASSERT_EQ(face, GetSysColor(COLOR_BTNFACE));
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 12);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  struct Case {
    bool pressed;
    COLORREF outerTopLeft, innerTopLeft;
  } const cases[] = {{false, highlight, light}, {true, dark, shadow}};
  for (const Case& c : cases) {
    const RECT r{0, 0, 20, 12};
    TColorButton::DrawButtonFace(dc, r, c.pressed);
    EXPECT_EQ(c.outerTopLeft, GetPixel(dc, 0, 0)) << c.pressed;
    EXPECT_EQ(c.outerTopLeft, GetPixel(dc, 10, 0)) << c.pressed;
    EXPECT_EQ(dark, GetPixel(dc, 19, 11)) << c.pressed;
    EXPECT_EQ(c.innerTopLeft, GetPixel(dc, 1, 1)) << c.pressed;
    EXPECT_EQ(shadow, GetPixel(dc, 18, 10)) << c.pressed;
    EXPECT_EQ(face, GetPixel(dc, 2, 2)) << c.pressed;
  }
  // The whole item as the dialog asks for it: the colour 3 pixels in.
  Host host;
  auto* button = new TColorButton(&host, 1, RGB(10, 200, 30));
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.itemAction = ODA_DRAWENTIRE;
  item.hDC = dc;
  item.rcItem = RECT{0, 0, 20, 12};
  button->ODADrawEntire(item);
  EXPECT_FALSE(button->Frame());
  EXPECT_EQ(RGB(10, 200, 30), GetPixel(dc, 3, 3));
  EXPECT_EQ(RGB(10, 200, 30), GetPixel(dc, 16, 8));
  EXPECT_EQ(face, GetPixel(dc, 2, 2));
  EXPECT_EQ(highlight, GetPixel(dc, 0, 0));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// The dialog's default button: a black one-pixel frame, the face inside it; a press draws the
// sunken face inside the frame too.
TEST(ColourButton, TheDefaultButtonKeepsItsBlackFrameWhenPressed) {
  ctltest::App();
  Host host;
  auto* button = new TColorButton(&host, 1, RGB(10, 200, 30));
  host.Create();
  ::SendMessageA(host.GetHandle(), DM_SETDEFID, 1, 0);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 12);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.hDC = dc;
  item.rcItem = RECT{0, 0, 20, 12};
  const COLORREF black = RGB(0, 0, 0);
  item.itemAction = ODA_DRAWENTIRE;
  button->DrawItem(item);
  EXPECT_TRUE(button->Frame());
  EXPECT_EQ(black, GetPixel(dc, 0, 0));
  EXPECT_EQ(black, GetPixel(dc, 19, 11));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), GetPixel(dc, 1, 1));
  EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), GetPixel(dc, 2, 2));
  item.itemAction = ODA_SELECT;
  item.itemState = ODS_SELECTED;
  button->DrawItem(item);
  EXPECT_EQ(black, GetPixel(dc, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), GetPixel(dc, 1, 1));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), GetPixel(dc, 2, 2));
  EXPECT_EQ(RGB(10, 200, 30), GetPixel(dc, 3, 3));
  // A whole repaint while the button is held down (the dialog uncovered meanwhile) draws
  // the sunken face too.
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = ODS_SELECTED;
  button->DrawItem(item);
  EXPECT_TRUE(button->Frame());
  EXPECT_EQ(black, GetPixel(dc, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), GetPixel(dc, 1, 1));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), GetPixel(dc, 2, 2));
  EXPECT_EQ(RGB(10, 200, 30), GetPixel(dc, 3, 3));
  // No longer the default: the next whole drawing leaves the frame away.
  ::SendMessageA(host.GetHandle(), DM_SETDEFID, 2, 0);
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = 0;
  button->DrawItem(item);
  EXPECT_FALSE(button->Frame());
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), GetPixel(dc, 0, 0));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace

namespace {

// A white 24-bit memory picture with the dialog font selected, drawn on in black with a
// transparent background as the text controls draw; its pixels read back for comparing.
class TextCanvas {
 public:
  TextCanvas(int width, int height, HFONT font) : width_(width), height_(height) {
    HDC screen = ::GetDC(nullptr);
    dc_ = ::CreateCompatibleDC(screen);
    bitmap_ = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    oldBitmap_ = ::SelectObject(dc_, bitmap_);
    oldFont_ = ::SelectObject(dc_, font);
    const RECT all{0, 0, width, height};
    ::FillRect(dc_, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    ::SetBkMode(dc_, TRANSPARENT);
    ::SetTextColor(dc_, RGB(0, 0, 0));
  }
  ~TextCanvas() {
    ::SelectObject(dc_, oldFont_);
    ::SelectObject(dc_, oldBitmap_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
  }
  operator HDC() const { return dc_; }
  int Width(const std::string& s) const { return TextWidth(dc_, s); }
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> p;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) p.push_back(::GetPixel(dc_, x, y));
    return p;
  }
  int Inked() const {
    int n = 0;
    for (COLORREF c : Pixels()) n += c != RGB(255, 255, 255);
    return n;
  }

 private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ oldBitmap_, oldFont_;
};

constexpr UINT kShownLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_EXTERNALLEADING | DT_NOPREFIX;

HFONT DialogFont() {
  static HFONT font = ::CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0,
                                    "ＭＳ Ｐゴシック");
  return font;
}

// Lines of whole characters filling the width, each centred in its band of the rectangle;
// the last line takes the rest of the text, cut with "..." where it does not fit, and the
// lines stand at the top or in the middle of the rectangle.
TEST(TextLines, LinesOfWholeCharactersTheLastCutWithDots) {
  struct Case {
    const char* name;
    std::string text;
    int bands;      // rectangle height in line heights
    bool centre;
    std::vector<std::string> shown;
  } const cases[] = {
      {"overflowing", "あいうえおかきくけこさしすせそ", 2, false, {"あいう", "えお..."}},
      {"overflowing, centred", "あいうえおかきくけこさしすせそ", 2, true, {"あいう", "えお..."}},
      {"fitting", "あいうえお", 3, false, {"あいう", "えお"}},
      {"fitting, centred", "あいうえお", 4, true, {"あいう", "えお"}},
  };
  for (const Case& c : cases) {
    TextCanvas probe(8, 8, DialogFont());
    TEXTMETRICA tm{};
    ::GetTextMetricsA(probe, &tm);
    const int lineHeight = tm.tmHeight;
    // Wide enough for three characters and for "えお..." but not for "えおか...".
    const int width = std::max(probe.Width("あいう"), probe.Width("えお...")) + 1;
    ASSERT_LT(width, probe.Width("あいうえ")) << c.name;
    ASSERT_LT(width, probe.Width("えおか...")) << c.name;
    const RECT rect{0, 0, width, c.bands * lineHeight};
    TextCanvas drawn(width, rect.bottom, DialogFont()), expected(width, rect.bottom, DialogFont());
    DrawTextLines(drawn, rect, c.text.c_str(), lineHeight, c.centre);
    const int pieces = (int)c.shown.size();
    RECT box{0, 0, width, lineHeight};
    if (c.centre) ::OffsetRect(&box, 0, (rect.bottom - pieces * lineHeight) / 2);
    for (const std::string& line : c.shown) {
      ::DrawTextA(expected, line.c_str(), (int)line.size(), &box, kShownLine);
      ::OffsetRect(&box, 0, lineHeight);
    }
    EXPECT_GT(drawn.Inked(), 40) << c.name;
    EXPECT_TRUE(drawn.Pixels() == expected.Pixels()) << c.name;
  }
}

class TextHost : public PhxDialogBase {
 public:
  TextHost() : PhxDialogBase(110) { text = new TStaticText(this, 111); }
  TStaticText* text;
};

// The control as a dialog shows it: its own font, lines of its font's height, and a text
// longer than its lines ends in "..." on the last line.
TEST(TextLines, StaticTextShowsItsTextInLinesEndingInDots) {
  ctltest::App();
  TextHost host;
  host.Create();
  host.Show(SW_SHOWNA);
  HWND control = host.text->GetHandle();
  const RECT client = host.text->GetClientRect();
  const int width = client.right, height = client.bottom;
  // The control draws with the font it was given, else with the device's own.
  HFONT font = (HFONT)host.text->SendMessage(WM_GETFONT);
  if (!font) font = (HFONT)::GetStockObject(SYSTEM_FONT);
  auto shown = [&](const char* text) {
    host.text->SetWindowText(text);
    ::RedrawWindow(host.GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    TextCanvas canvas(width, height, font);
    HDC dc = ::GetDC(control);
    ::BitBlt(canvas, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    ::ReleaseDC(control, dc);
    return canvas.Pixels();
  };
  const std::vector<COLORREF> blank = shown("");
  std::string text;
  while (text.size() < 400) text += "写真の説明文がここに続きます。";
  const std::vector<COLORREF> pixels = shown(text.c_str());

  // The same lines drawn from the text: every line but the last filled with whole
  // characters, the last cut with "...".
  TextCanvas probe(8, 8, font);
  TEXTMETRICA tm{};
  ::GetTextMetricsA(probe, &tm);
  const int lines = height / tm.tmHeight;
  ASSERT_GE(lines, 2);
  std::vector<int> lengths(lines + 1, 0);
  ASSERT_EQ(SplitTextColumns(probe, text.c_str(), width, lengths.data(), lines), lines);
  int used = 0;
  for (int i = 0; i < lines - 1; ++i) used += lengths[i];
  std::string last = text.substr(used);
  ASSERT_TRUE(FitTextWidth(probe, last, width, "..."));
  ASSERT_EQ(last.substr(last.size() - 3), "...");

  // The reference drawn over the control's own blank background.
  TextCanvas expected(width, height, font);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ::SetPixel(expected, x, y, blank[y * width + x]);
  const int step = height / lines;
  RECT box{0, 0, width, step};
  const char* p = text.c_str();
  for (int i = 0; i < lines - 1; ++i) {
    ::DrawTextA(expected, p, lengths[i], &box, kShownLine);
    p += lengths[i];
    ::OffsetRect(&box, 0, step);
  }
  ::DrawTextA(expected, last.c_str(), (int)last.size(), &box, kShownLine);
  EXPECT_NE(pixels, blank);
  EXPECT_TRUE(pixels == expected.Pixels());
}

}  // namespace
