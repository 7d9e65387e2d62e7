// Picture and text controls: a borrowed picture fitted and centred, a file no converter
// reads, and the text functions that fit texts to pixel widths on whole characters.
#include <gtest/gtest.h>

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
  int Width(const std::string& s) const {
    SIZE z{};
    ::GetTextExtentPoint32A(dc_, s.c_str(), (int)s.size(), &z);
    return z.cx;
  }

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

// The face drawn into a memory bitmap: light grey with a white-and-black outer ring and a
// grey inner ring, the colours swapped when pressed; the colour inset by 3 pixels.
TEST(ColourButton, DrawsItsFaceAndColour) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 12);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  struct Case {
    bool pressed;
    COLORREF outerTopLeft, innerTopLeft;
  } const cases[] = {{false, RGB(255, 255, 255), RGB(192, 192, 192)}, {true, RGB(0, 0, 0), RGB(128, 128, 128)}};
  for (const Case& c : cases) {
    const RECT r{0, 0, 20, 12};
    TColorButton::DrawButtonFace(dc, r, c.pressed);
    EXPECT_EQ(c.outerTopLeft, GetPixel(dc, 0, 0)) << c.pressed;
    EXPECT_EQ(c.outerTopLeft, GetPixel(dc, 10, 0)) << c.pressed;
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 19, 11)) << c.pressed;
    EXPECT_EQ(c.innerTopLeft, GetPixel(dc, 1, 1)) << c.pressed;
    EXPECT_EQ(RGB(128, 128, 128), GetPixel(dc, 18, 10)) << c.pressed;
    EXPECT_EQ(RGB(192, 192, 192), GetPixel(dc, 2, 2)) << c.pressed;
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
  EXPECT_EQ(RGB(10, 200, 30), GetPixel(dc, 3, 3));
  EXPECT_EQ(RGB(10, 200, 30), GetPixel(dc, 16, 8));
  EXPECT_EQ(RGB(192, 192, 192), GetPixel(dc, 2, 2));
  EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 0, 0));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
