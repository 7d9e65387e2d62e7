// The split bar's small gadgets: sizes by direction, the slanted piece and the start line
// pixel by pixel, the pressed picture of the sink buttons and their lines, and the
// album-name rules (icon, overlay, length).
#include "phx/controls/SplitBarGadgets.h"

#include <gtest/gtest.h>

#include "phx/controls/BarsTestFixture.h"

namespace {

using Canvas = barstest::MemoryCanvas;

// The background is near black but equal to none of the other four colours, so an untouched pixel
// can be told from one painted black.
constexpr COLORREF kBack = RGB(9, 9, 9), kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255),
                   kGrey = RGB(128, 128, 128), kLight = RGB(192, 192, 192);

// The size s is used for both gadgets in turn, so each GetDesiredSize has to set both cx and cy; a
// field left alone would show the other gadget's value.
TEST(SplitBarGadgets, DesiredSizesByDirection) {
  const struct {
    bool horizontal;
    int paddingW, paddingH, lineW, lineH;
  } cases[] = {{true, 34, 22, 1, 22}, {false, 22, 34, 22, 1}};
  for (const auto& c : cases) {
    PhxPaddingGadget padding(c.horizontal);
    PhxOneLineGadget line(c.horizontal);  // a vertical line on a horizontal bar
    TSize s;
    padding.GetDesiredSize(s);
    EXPECT_EQ(c.paddingW, s.cx);
    EXPECT_EQ(c.paddingH, s.cy);
    line.GetDesiredSize(s);
    EXPECT_EQ(c.lineW, s.cx);
    EXPECT_EQ(c.lineH, s.cy);
  }
}

// The canvas is exactly the size of the piece, W = 34. Probes lie on both sides of the places
// where the top row changes: light grey at 21 and black at 22, then black at 32 (W - 2) and bare
// background at 33.
TEST(SplitBarGadgets, SlantedPieceOnAHorizontalBar) {
  PhxPaddingGadget padding(true);
  Canvas c(34, 22, kBack);
  padding.Draw(c.dc, 34, 22);
  EXPECT_EQ(kLight, c.At(21, 0)) << "light grey along the top up to (22, 0)";
  EXPECT_EQ(kBlack, c.At(22, 0)) << "outline along the top from (22, 0)";
  EXPECT_EQ(kBlack, c.At(32, 0));
  EXPECT_EQ(kBack, c.At(33, 0)) << "the outline stops at W - 2";
  EXPECT_EQ(kWhite, c.At(5, 1)) << "white second row";
  EXPECT_EQ(kBlack, c.At(1, 21)) << "outline up from the bottom left";
  EXPECT_EQ(kGrey, c.At(30, 21)) << "grey along the bottom right";
  EXPECT_EQ(kBack, c.At(0, 5)) << "outside the slant";
}

// The probes fit the horizontal piece turned a quarter anticlockwise, not one with x and y
// swapped: (x, y) goes to (y, 33 - x). The outline's end (32, 0) lands on (0, 1), and its foot (1,
// 21) on (21, 32), which is H - 2. That is why the left column starts black and has its light grey
// further down.
TEST(SplitBarGadgets, SlantedPieceAcrossAVerticalBar) {
  PhxPaddingGadget padding(false);
  Canvas c(22, 34, kBack);
  padding.Draw(c.dc, 22, 34);
  EXPECT_EQ(kBlack, c.At(0, 1)) << "outline start";
  EXPECT_EQ(kBlack, c.At(21, 25)) << "outline down the right column to H - 2";
  EXPECT_EQ(kLight, c.At(0, 30)) << "light grey along the left column's lower part";
  EXPECT_EQ(kGrey, c.At(21, 0)) << "grey line at the top of the right column";
}

// Each canvas is larger than the line, so a line one pixel too long shows at index 22 and one too
// thick shows beside it. The 22 pixels run from 0 to 21.
TEST(SplitBarGadgets, StartLine) {
  {
    PhxOneLineGadget line(true);
    Canvas c(3, 24, kBack);
    TDC dc(c.dc);
    line.Paint(dc);
    EXPECT_EQ(kBlack, c.At(0, 0));
    EXPECT_EQ(kBlack, c.At(0, 21));
    EXPECT_EQ(kBack, c.At(0, 22));
    EXPECT_EQ(kBack, c.At(1, 5));
  }
  {
    PhxOneLineGadget line(false);
    Canvas c(24, 3, kBack);
    TDC dc(c.dc);
    line.Paint(dc);
    EXPECT_EQ(kBlack, c.At(21, 0));
    EXPECT_EQ(kBack, c.At(22, 0));
    EXPECT_EQ(kBack, c.At(5, 1));
  }
}

// Pictures 101 and 102 (22 x 22) differ at (8, 8): teal in 101, blue in 102.
template <typename G>
struct Open : G {
  using G::G;
  using G::Draw;
};

// Pressed and down are tried one at a time, with the other off, so each alone has to bring up the
// second picture. A fresh canvas at every step keeps pixels of the step before from answering for
// this one.
TEST(SplitBarGadgets, SinkButtonShowsThePressedPictureWhilePressedOrDown) {
  Open<PhxSinkImageGadget> g(9101, 7, 9102, nullptr);  // BarsFixtures_test.rc
  g.SetEnabled(true);
  const COLORREF normal = RGB(31, 143, 143), pressed = RGB(31, 95, 191);
  {
    Canvas c(22, 22, kBack);
    g.Draw(c.dc, 22, 22);
    EXPECT_EQ(normal, c.At(8, 8));
  }
  g.SetPressed(true);
  {
    Canvas c(22, 22, kBack);
    g.Draw(c.dc, 22, 22);
    // The pressed picture is drawn shifted by one, so what lies at (8, 8) in the picture is looked
    // for at (9, 9).
    EXPECT_EQ(pressed, c.At(9, 9)) << "one pixel down and right";
  }
  g.SetPressed(false);
  g.SetState(1);
  {
    Canvas c(22, 22, kBack);
    g.Draw(c.dc, 22, 22);
    EXPECT_EQ(pressed, c.At(9, 9));
  }
  g.SetState(0);
  {
    Canvas c(22, 22, kBack);
    g.Draw(c.dc, 22, 22);
    EXPECT_EQ(normal, c.At(8, 8)) << "its own picture again";
  }
}

// The flag picks the edge: right column (x 21) when true, bottom row (y 21) when false. The second
// pixel of each case lies on the edge not chosen and must not be black, so drawing both lines
// would fail.
TEST(SplitBarGadgets, LinesOfTheBlackLineAndSplitButtons) {
  const struct {
    bool flag;
    int x, y;      // a pixel on the line
    int ox, oy;    // a pixel of the other edge, not on it
  } lines[] = {{true, 21, 5, 5, 21}, {false, 5, 21, 21, 5}};
  for (const auto& l : lines) {
    Open<PhxBlackLineGadget> g(101, 7, 102, nullptr, l.flag);
    g.SetEnabled(true);
    Canvas c(22, 22, kBack);
    g.Draw(c.dc, 22, 22);
    EXPECT_EQ(kBlack, c.At(l.x, l.y)) << l.flag;
    EXPECT_NE(kBlack, c.At(l.ox, l.oy)) << l.flag;
  }
  // Two pixels in from an edge of 22 gives 22 - 2 = 20: a column on a horizontal bar, a row on a
  // vertical one.
  const struct {
    bool horizontal;
    int x, y;
  } splits[] = {{true, 20, 3}, {false, 3, 20}};
  for (const auto& s : splits) {
    Open<PhxSplitGadget> g(101, 7, nullptr, s.horizontal);
    Canvas c(22, 22, kBack);
    g.Draw(c.dc, 22, 22);
    EXPECT_EQ(kBlack, c.At(s.x, s.y)) << s.horizontal;
  }
}

// Sub-kind counts only for kind 2, where 0, 1 and 2 give 11, 15 and 19; an unknown sub-kind (9)
// and an unknown kind (5) both end at 19. The last case shows the album's own number winning: 27,
// though a folder would give 3.
TEST(CategoryNameRules, IconByKind) {
  const struct {
    int32_t own;
    uint16_t kind, sub;
    int want;
  } cases[] = {{0, 0, 0, 3},  {0, 1, 0, 7},  {0, 2, 0, 11}, {0, 2, 1, 15},
               {0, 2, 2, 19}, {0, 2, 9, 19}, {0, 5, 0, 19}, {27, 0, 0, 27}};
  for (const auto& c : cases) EXPECT_EQ(c.want, AlbumIconNumber(c.own, c.kind, c.sub)) << c.kind << "/" << c.sub;
}

// The flag is looked at before kind and drive: a reference album, otherwise without overlay, still
// gets 4, and a flagged album on a CD gets 4 instead of 1. A UNC path (-1) counts as a network
// drive, and a RAM disk as a removable one.
TEST(CategoryNameRules, OverlayByFlagAndMedium) {
  const struct {
    uint32_t flags;
    uint16_t kind;
    int32_t drive;
    int want;
  } cases[] = {{0, 0, DRIVE_CDROM, 1},        {0, 0, DRIVE_REMOTE, 2},     {0, 0, -1, 2},
               {0, 0, DRIVE_REMOVABLE, 3},    {0, 0, DRIVE_RAMDISK, 3},    {0, 0, DRIVE_FIXED, 0},
               {0, 1, DRIVE_CDROM, 0},        {0x80000000u, 1, DRIVE_FIXED, 4}, {0x80000000u, 0, DRIVE_CDROM, 4},
               {0, 2, DRIVE_REMOTE, 2}};
  for (const auto& c : cases) EXPECT_EQ(c.want, AlbumOverlay(c.flags, c.kind, c.drive)) << c.kind << " " << c.drive;
}

// With a bar of 1000 the upper limit is 500 - 94 = 406, so a width of 50 passes as 86 and 900 is
// cut. With a bar of 100 the limit would be 50 - 94 = -44 and is raised to 22. Having no text
// differs from having text of width 0: the first takes 22, the second 0 + 36.
TEST(CategoryNameRules, LengthAlongTheBar) {
  const struct {
    bool hasText;
    int text, bar, want;
  } cases[] = {
      {false, 0, 1000, 44},      // no text: 22 + 22
      {true, 50, 1000, 108},     // 22 + (50 + 36)
      {true, 0, 1000, 58},       // an empty width still takes the 36
      {true, 900, 1000, 428},    // cut to half the bar less 94: 22 + 406
      {true, 900, 100, 44},      // a short bar still leaves 22
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, CategoryNameLength(c.hasText, c.text, c.bar)) << c.text << " " << c.bar;
}


// Escapement is in tenths of a degree: 2700 makes the first place's text run downwards on a
// vertical bar, 900 makes the second's run upwards. The negative height asks for 14-pixel
// characters, not 14-pixel cells. Font and image list stay the gadget's own, so the test must not
// free them.
TEST(CategoryNameGadget, FontIconsAndAlignmentByPlace) {
  const struct {
    bool first, horizontal;
    int escapement, iconW, iconH;
    uint32_t align;
  } cases[] = {{true, true, 0, 20, 16, 0}, {false, true, 0, 20, 16, 0},
               {true, false, 2700, 20, 20, TA_BOTTOM}, {false, false, 900, 20, 20, TA_RIGHT}};
  for (const auto& c : cases) {
    PhxCategoryNameGadget g(c.first, c.horizontal);
    ASSERT_NE(nullptr, g.Images()) << c.first << c.horizontal;
    int w = 0, h = 0;
    ImageList_GetIconSize(g.Images(), &w, &h);
    EXPECT_EQ(c.iconW, w);
    EXPECT_EQ(c.iconH, h);
    EXPECT_EQ(47, ImageList_GetImageCount(g.Images()));
    LOGFONTA lf{};
    ASSERT_NE(nullptr, g.Font());
    GetObjectA(g.Font(), sizeof lf, &lf);
    EXPECT_EQ(-14, lf.lfHeight);
    EXPECT_EQ(c.escapement, lf.lfEscapement);
    EXPECT_EQ(c.align, g.TextAlignment());
    // Before SetAlbum the icon is -1 and not 0, since 0 is a valid index into an image list.
    EXPECT_EQ(-1, g.Icon());
  }
}

TEST(CategoryNameGadget, AlbumGivesIconOverlayAndTextAndNoneClearsThem) {
  PhxCategoryNameGadget g(true, true);
  // No icon number of its own, kind 2 with sub-kind 1, no flags, on a CD: the rules give icon 15
  // and overlay 1.
  const CategoryNameFacts cd{0, 2, 1, 0, DRIVE_CDROM, "部品"};
  g.SetAlbum(&cd);
  EXPECT_EQ(15, g.Icon());
  EXPECT_EQ(1, g.Overlay());
  EXPECT_STREQ("部品", g.GetText());
  TSize s;
  g.GetDesiredSize(s);
  EXPECT_EQ(22, s.cy);
  // Here it is the bar's side of the rule that decides: with no bar length, 0 - 94 is raised to
  // 22, so the text's width does not matter and 22 + 22 = 44.
  EXPECT_EQ(44, s.cx) << "outside a bar the length rule leaves 22";
  g.SetAlbum(nullptr);
  EXPECT_EQ(-1, g.Icon());
  EXPECT_EQ(0, g.Overlay());
  EXPECT_STREQ("", g.GetText());
  // On a vertical bar the two sizes change places: cx is the fixed thickness of 22 and cy the
  // length.
  PhxCategoryNameGadget across(false, false);
  across.GetDesiredSize(s);
  EXPECT_EQ(22, s.cx);
  EXPECT_EQ(44, s.cy) << "a name gadget without text takes 44 pixels along the bar";
}

TEST(CategoryNameGadget, PaintsIconTextAndEdgesOnAHorizontalBar) {
  PhxCategoryNameGadget g(true, true);
  const CategoryNameFacts album{0, 0, 0, 0, DRIVE_FIXED, "ＡＢＣ"};
  g.SetAlbum(&album);
  Canvas c(120, 22, kLight);
  g.Draw(c.dc, 120, 22);
  // Edges of the first place: light grey top row, white second row and left column, black
  // bottom row from x 1.
  EXPECT_EQ(kLight, c.At(60, 0));
  EXPECT_EQ(kWhite, c.At(60, 1));
  EXPECT_EQ(kWhite, c.At(0, 10));
  EXPECT_EQ(kBlack, c.At(60, 21));
  EXPECT_EQ(kWhite, c.At(0, 21)) << "the bottom line starts at x 1";
  // The icon (folder album: picture 3) in its 20 x 16 box, vertically centred at y 3.
  int drawn = 0;
  // Rows 3 to 18 are the 16 icon rows centred in 22: (22 - 16) / 2 = 3. Of these 304 pixels more
  // than 100 must differ from the canvas colour.
  for (int y = 3; y < 19; ++y)
    for (int x = 1; x < 20; ++x) drawn += c.At(x, y) != kLight;
  EXPECT_GT(drawn, 100);
  // Text in the button-text colour right of the icon.
  int text = 0;
  // Rows 4 to 17 are 14 rows centred in 22, and x 24 lies past the icon's 20 pixels, so icon
  // pixels cannot count as text.
  for (int y = 4; y < 18; ++y)
    for (int x = 24; x < 120; ++x) text += c.At(x, y) == GetSysColor(COLOR_BTNTEXT);
  EXPECT_GT(text, 10);
}

TEST(CategoryNameGadget, DisabledShowsAnEmbossedIconAndGreyText) {
  PhxCategoryNameGadget g(false, true);
  const CategoryNameFacts album{0, 1, 0, 0, DRIVE_FIXED, "ＡＢＣ"};
  g.SetAlbum(&album);
  g.SetEnabled(false);
  Canvas c(120, 22, kLight);
  g.Draw(c.dc, 120, 22);
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  // Any colour besides shadow, highlight and the canvas counts as other, so a picture drawn in its
  // own colours would fail.
  int shadows = 0, others = 0;
  for (int y = 3; y < 19; ++y)
    for (int x = 1; x < 19; ++x) {
      const COLORREF p = c.At(x, y);
      if (p == shadow) ++shadows;
      else if (p != light && p != kLight) ++others;
    }
  EXPECT_GT(shadows, 20);
  EXPECT_EQ(0, others) << "only the two emboss colours";
  int grey = 0;
  // The scan stops at x 117 to stay clear of the right column, whose grey may equal the system's
  // grey text colour and would then be counted as text.
  for (int y = 4; y < 18; ++y)
    for (int x = 24; x < 118; ++x) grey += c.At(x, y) == GetSysColor(COLOR_GRAYTEXT);
  EXPECT_GT(grey, 10);
  // Second place edges: black top row, grey right column.
  EXPECT_EQ(kBlack, c.At(60, 0));
  EXPECT_EQ(kGrey, c.At(119, 10));
}

// The gadget only lends its image list here. The icon covers x 2 to 21 and y 2 to 17, and its
// highlight reaches one further, so the 24 x 20 canvas leaves a margin all round. The shadow is
// drawn last and covers most of the highlight, which is why many shadow pixels are expected but
// just some highlight ones.
TEST(CategoryNameGadget, DisabledIconIsTheShapeInTwoColours) {
  PhxCategoryNameGadget g(true, true);
  Canvas c(24, 20, kBack);
  DrawDisabledIcon(c.dc, 2, 2, g.Images(), 7, 0);
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  int shadows = 0, lights = 0, others = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      const COLORREF p = c.At(x, y);
      shadows += p == shadow;
      lights += p == light;
      others += p != shadow && p != light && p != kBack;
    }
  EXPECT_GT(shadows, 50);
  EXPECT_GT(lights, 0) << "the highlight shows one pixel down and right";
  EXPECT_EQ(0, others);
  EXPECT_EQ(kBack, c.At(1, 1)) << "nothing outside the icon";
  EXPECT_EQ(kBack, c.At(2, 2)) << "the picture's transparent corner";
}

}  // namespace
