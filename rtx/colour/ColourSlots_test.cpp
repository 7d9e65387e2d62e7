// The colour slots of a picture: the DRWC record byte for byte, the last-used list, where a
// pick goes, when a gradation may be chosen, and the repair of records read from files.
#include "rtx/colour/ColourSlots.h"

#include <gtest/gtest.h>

#include <cstring>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/RtxSettingsFile.h"
#include "rtx/tools/EdBase.h"

namespace {

struct SlotsTest : ::testing::Test {
  vdatadef picture{};
  void SetUp() override {
    ResetSettingsToFactory();
    picture.bits = 24;
    SetCurrentPicture(&picture);
    CurrentColourSlot = kFillBasicSlot;
    ToolEvents.toolId = 0;
  }
  void TearDown() override { SetCurrentPicture(nullptr); }
  DrawingColours& C() { return ColoursOf(picture); }
  uint16_t U16(int offset) {
    uint16_t v;
    std::memcpy(&v, picture.drawColours + offset, 2);
    return v;
  }
  uint32_t U32(int offset) {
    uint32_t v;
    std::memcpy(&v, picture.drawColours + offset, 4);
    return v;
  }
};

TEST_F(SlotsTest, AddingToAnEmptyListWritesCountEntryMarkAndHighlightAtTheirOffsets) {
  C().highlighted = 3;
  AddLastUsedColor(0x123456);
  EXPECT_EQ(U16(32), 1);
  EXPECT_EQ(U32(36), 0x123456u);
  EXPECT_EQ(U16(100), 1000);
  EXPECT_EQ(U16(34), 0);
}

TEST_F(SlotsTest, LastUsedListKeepsSixteenMostRecentFirstAndMovesARepeatToTheFront) {
  for (uint32_t c = 1; c <= 17; ++c) AddLastUsedColor(c);
  EXPECT_EQ(C().lastUsedCount, 16);
  EXPECT_EQ(C().lastUsed[0], 17u);
  EXPECT_EQ(C().lastUsed[15], 2u);  // 1 dropped out
  AddLastUsedColor(9);              // listed at 8
  EXPECT_EQ(C().lastUsedCount, 16);
  const uint32_t expected[16] = {9, 17, 16, 15, 14, 13, 12, 11, 10, 8, 7, 6, 5, 4, 3, 2};
  EXPECT_EQ(0, std::memcmp(C().lastUsed, expected, sizeof expected));
  C().highlighted = 5;
  C().addedMark = 0;
  AddLastUsedColor(9);  // already in front: the list stays, the marks are set
  EXPECT_EQ(0, std::memcmp(C().lastUsed, expected, sizeof expected));
  EXPECT_EQ(C().highlighted, 0);
  EXPECT_EQ(C().addedMark, 1000);
}

TEST_F(SlotsTest, ADamagedCountNeverWalksPastTheSixteenEntries) {
  // The bytes behind the list (the added mark and the reserved run) must survive.
  C().lastUsedCount = 400;
  std::memset(C().reserved2, 0x5A, sizeof C().reserved2);
  AddLastUsedColor(0xABCDEF);
  EXPECT_EQ(C().lastUsedCount, 16);
  EXPECT_EQ(C().lastUsed[0], 0xABCDEFu);
  for (uint8_t b : C().reserved2) ASSERT_EQ(b, 0x5A);
}

TEST_F(SlotsTest, PalettePicturesListIndexesSoEqualColoursAtTwoIndexesAreTwoEntries) {
  picture.bits = 8;
  picture.palette[3] = {3, 10, 20, 30};
  picture.palette[7] = {7, 10, 20, 30};
  AddLastUsedColor(3);
  AddLastUsedColor(7);
  EXPECT_EQ(C().lastUsedCount, 2);
  EXPECT_EQ(PaletteEntryRGB(7), 0x0A141Eu);
}

TEST_F(SlotsTest, PicksGoToTheSlotTheirButtonAndCurrentColourSlotName) {
  struct Case {
    int slot;
    bool ground;
    int rgbOffset, indexOffset;
  } cases[] = {
      {kFillGroundSlot, false, 12, 23}, {kFillBasicSlot, false, 8, 22}, {kLineGroundSlot, false, 4, 21},
      {kLineBasicSlot, false, 0, 20},   {kLineBasicSlot, true, 4, 21},  {kFillBasicSlot, true, 12, 23},
  };
  for (const Case& k : cases) {
    std::memset(picture.drawColours, 0, sizeof picture.drawColours);
    CurrentColourSlot = k.slot;
    WriteColourToSlot(0x112233, 77, k.ground);
    SCOPED_TRACE(k.slot * 2 + k.ground);
    EXPECT_EQ(U32(k.rgbOffset), 0x112233u);
    EXPECT_EQ(picture.drawColours[k.indexOffset], 77);
    EXPECT_EQ(CurrentColourSlot, k.slot);  // a right pick leaves the slot choice
    int written = 0;
    for (uint8_t b : picture.drawColours) written += b != 0;
    EXPECT_EQ(written, 4);  // three colour bytes and the index, nothing else
  }
}

TEST_F(SlotsTest, BasicPicksInAFullColourPictureAreKeptForTheNextPicture) {
  CurrentColourSlot = kLineBasicSlot;
  WriteColourToSlot(0x0000FF, 0, false);
  CurrentColourSlot = kFillBasicSlot;
  WriteColourToSlot(0x00FF00, 0, false);
  EXPECT_EQ(DrawingColour.Get(), 0x0000FFu);
  EXPECT_EQ(GroundColour.Get(), 0x00FF00u);
  picture.bits = 8;
  WriteColourToSlot(0xFF0000, 5, false);
  EXPECT_EQ(GroundColour.Get(), 0x00FF00u);
}

TEST_F(SlotsTest, WhileAPlaneIsEditedPicksSetGreyLevelsAndNoSlot) {
  picture.flags = kPictMaskEdit;
  CurrentColourSlot = kLineBasicSlot;
  WriteColourToSlot(0x204080, 3, false);
  EXPECT_EQ(PlaneBasicLevel.Get(), 0x80);
  WriteColourToSlot(0x103020, 3, true);
  EXPECT_EQ(PlaneGroundLevel.Get(), 0x30);
  for (uint8_t b : picture.drawColours) ASSERT_EQ(b, 0);
}

TEST_F(SlotsTest, GradationAllowedOnlyForBasicSlotsOfDeepPicturesAndPaintingTools) {
  struct Case {
    uint32_t bits, flags;
    int32_t tool;
    int slot;
    bool allowed;
  } cases[] = {
      {24, 0, 64, kLineBasicSlot, true},          {8, kPictGrey, 64, kFillBasicSlot, true},
      {8, 0, 64, kLineBasicSlot, false},          {1, 0, 64, kLineBasicSlot, false},
      {24, 0, 64, kLineGroundSlot, false},        {24, 0, kToolLineText, kLineBasicSlot, false},
      {24, 0, kToolPencil, kLineBasicSlot, false}, {24, 0, kToolEraser, kLineBasicSlot, false},
      {24, 0, kToolStamp, kLineBasicSlot, false}, {24, 0, kToolMultiLineText, kLineBasicSlot, false},
      {24, 0, kToolSpray, kLineBasicSlot, true},
  };
  for (const Case& k : cases) {
    picture.bits = k.bits, picture.flags = k.flags, ToolEvents.toolId = k.tool, CurrentColourSlot = k.slot;
    EXPECT_EQ(GradationAllowed(), k.allowed) << k.bits << " " << k.tool << " " << k.slot;
  }
  SetCurrentPicture(nullptr);
  EXPECT_FALSE(GradationAllowed());
}

TEST_F(SlotsTest, TheSprayKeepsItsOwnGradationFlag) {
  C().linePenFlags = 0x80;
  ToolEvents.toolId = kToolSpray;
  SetLineGradation(true);
  EXPECT_EQ(U16(30), 1);
  EXPECT_EQ(picture.drawColours[25], 0x80);
  ToolEvents.toolId = 64;
  SetLineGradation(true);
  EXPECT_EQ(picture.drawColours[25], 0x81);
  SetLineGradation(false);
  EXPECT_EQ(picture.drawColours[25], 0x80);
}

TEST(ColourRecords, DamagedDrawingColoursAreClampedOnReading) {
  struct Case {
    uint16_t count, highlighted, wantCount, wantHighlighted;
  } cases[] = {{16, 15, 16, 15}, {17, 3, 16, 3}, {65535, 65535, 16, 0}, {4, 4, 4, 0}, {0, 2, 0, 0}};
  for (const Case& k : cases) {
    DrawingColours c{};
    c.lastUsedCount = k.count, c.highlighted = k.highlighted;
    RepairDrawingColours(c);
    EXPECT_EQ(c.lastUsedCount, k.wantCount);
    EXPECT_EQ(c.highlighted, k.wantHighlighted);
  }
}

TEST(ColourRecords, GradationsWithBadStopCountsOrPositionsBecomeUndefined) {
  struct Case {
    uint32_t stopWord;
    uint8_t positions[10];
    bool kept;
  } cases[] = {
      {0, {}, true},
      {2, {0, 100}, true},
      {0x8003, {0, 40, 100}, true},
      {0x80000002, {0, 100}, true},  // the file's own mark
      {1, {0}, false},
      {11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
      {3, {0, 50, 50}, false},
      {3, {0, 60, 40}, false},
      {2, {0, 101}, false},
  };
  for (const Case& k : cases) {
    uint8_t record[54] = {};
    std::memcpy(record, &k.stopWord, 4);
    std::memset(record + 4, 0x77, 40);
    std::memcpy(record + 44, k.positions, 10);
    EXPECT_EQ(RepairGradationRecord(record), k.kept) << k.stopWord;
    uint32_t word;
    std::memcpy(&word, record, 4);
    EXPECT_EQ(word, k.kept ? k.stopWord : 0u);
    EXPECT_EQ(record[4], 0x77);  // only the stop word changes
  }
}

TEST(ColourRecords, TheSettingsGradationPairAndPaletteByteAreRepairedAfterReading) {
  ResetSettingsToFactory();
  ProgramSettings[kGradationSettingsOffset] = 12;       // line gradation: 12 stops
  ProgramSettings[kGradationSettingsOffset + 54] = 2;   // fill: two stops at 0 and 100
  ProgramSettings[kGradationSettingsOffset + 54 + 45] = 100;
  ColourPalettePage.Set(9);
  RepairSettingsFields();
  EXPECT_EQ(ProgramSettings[kGradationSettingsOffset], 0);
  EXPECT_EQ(ProgramSettings[kGradationSettingsOffset + 54], 2);
  EXPECT_EQ(ColourPalettePage.Get(), FactoryProgramSettings()[225]);
}

}  // namespace

// ---- the pick-up tool's panel ----

#include "rtx/colour/PickUpPanel.h"
#include "rtx/toolwindows/palettes/OptionPanel.h"

namespace {

TEST(PickUpPanelGrid, FourColumnsOfSixteenByTwentyOneAndCellsByPoint) {
  struct Case {
    int count, rows;
    int x, y, cell;
  };
  const Case cases[] = {{16, 4, 0, 2, 0},    {16, 4, 63, 2, 3},   {16, 4, 16, 23, 5}, {16, 4, 63, 85, 15},
                        {16, 4, 0, 1, -1},   {16, 4, -3, 10, -1}, {8, 2, 5, 45, -1},  {8, 2, 40, 30, 6},
                        {16, 4, 64, 10, -1}, {16, 4, 10, 85, 12}, {16, 4, 10, 86, -1}};
  for (const Case& c : cases) {
    const PickUpGrid g = PickUpGridOf(c.count);
    EXPECT_EQ(16, g.cellWidth);
    EXPECT_EQ(21, g.cellHeight);
    EXPECT_EQ(c.rows, g.rows);
    EXPECT_EQ(c.cell, PickUpCellAt(g, c.x, c.y)) << c.count << " at " << c.x << "," << c.y;
  }
}

COLORREF PixelOf(HWND w, int x, int y) {
  HDC screen = GetDC(w);
  const COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(w, screen);
  return c;
}

// The panel of the pick-up tool, opened as the program opens it: the picture's last-used
// colours in their cells, the highlighted one framed, the free cells patterned; a colour
// added repaints it; a count of colours out of range in RTX.PRF gives the 16 cells.
TEST(PickUpPanel, ShowsTheLastUsedColoursAndFollowsTheList) {
  ResetSettingsToFactory();
  PickUpColourCount.Set(200);
  vdatadef picture{};
  picture.bits = 24;
  SetCurrentPicture(&picture);
  AddLastUsedColor(0x0000FF);  // program order: blue
  AddLastUsedColor(0x00FF00);
  AddLastUsedColor(0xFF0000);  // red, the most recent
  ColoursOf(picture).highlighted = 1;
  RegisterPickUpPanel();
  ToolEvents.toolId = 64;
  UpdateToolOptionPanel();
  auto* panel = dynamic_cast<PickUpTool*>(TheOptionPanel());
  ASSERT_NE(nullptr, panel);
  ASSERT_NE(nullptr, panel->GetHandle());
  EXPECT_EQ(4, panel->Grid().rows) << "a count of 200 is taken as 16";
  SetWindowPos(panel->GetHandle(), HWND_TOP, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  UpdateWindow(panel->GetHandle());
  HWND h = panel->GetHandle();
  EXPECT_EQ(RGB(255, 0, 0), PixelOf(h, 8, 12));
  EXPECT_EQ(RGB(0, 255, 0), PixelOf(h, 16 + 8, 12));
  EXPECT_EQ(RGB(0, 0, 255), PixelOf(h, 32 + 8, 12));
  EXPECT_NE(RGB(0, 255, 0), PixelOf(h, 16, 2)) << "the highlighted cell is framed";
  EXPECT_NE(RGB(0, 0, 255), PixelOf(h, 32 + 8, 2 + 21 + 8)) << "a free cell shows the pattern";
  // A colour picked: the list changes and the panel shows it.
  AddLastUsedColor(0xFFFF00);
  UpdateWindow(h);
  EXPECT_EQ(RGB(255, 255, 0), PixelOf(h, 8, 12));
  EXPECT_EQ(RGB(255, 0, 0), PixelOf(h, 16 + 8, 12));
  EXPECT_EQ(RGB(0, 0, 255), PixelOf(h, 48 + 8, 12));
  CloseToolOptionPanel();
  RegisterOptionPanelMaker(64, nullptr);
  SetLastUsedColourListener(nullptr);
  TheToolHost.addLastUsedColour = nullptr;
  ToolEvents.toolId = 0;
  SetCurrentPicture(nullptr);
  ResetSettingsToFactory();
}

// The mask picks' panel: one row of cells under the reference and the range. A range of 80
// for hue is kept; another reference shows 64 and keeps 64, so the next pick runs with what
// is shown; "再選択" waits for a pick and for a picture whose range applies; the caption
// follows the pick that is current.
TEST(PickUpPanel, MaskModeKeepsTheRangeItShowsAndOffersAPickAgain) {
  ResetSettingsToFactory();
  const PickUpGrid row = PickUpGridOf(16, 1);
  EXPECT_EQ(1, row.rows);
  EXPECT_EQ(16, row.columns);
  EXPECT_EQ(234 / 16, row.cellWidth);
  EXPECT_EQ(19, row.cellHeight);
  EXPECT_EQ(1, PickUpCellAt(row, 234 / 16 + 1, 65));
  EXPECT_EQ(-1, PickUpCellAt(row, 5, 59));

  MaskColourPick.Set(0x3000 | 80);  // hue, 80; bits 12-13 are not the panel's
  vdatadef picture{};
  picture.bits = 24;
  SetCurrentPicture(&picture);
  RegisterPickUpPanel();
  ToolEvents.toolId = 172;
  UpdateToolOptionPanel();
  auto* panel = dynamic_cast<PickUpTool*>(TheOptionPanel());
  ASSERT_NE(nullptr, panel);
  ASSERT_NE(nullptr, panel->GetHandle());
  HWND h = panel->GetHandle();
  EXPECT_EQ(1, panel->Mode());
  char caption[64] = {};
  GetWindowTextA(h, caption, sizeof caption);
  EXPECT_STREQ("マスク 色の追加 設定", caption);
  HWND edit = GetDlgItem(h, kMaskPickRangeEdit), reference = GetDlgItem(h, kMaskPickReference);
  HWND reselect = GetDlgItem(h, kMaskPickReselect);
  ASSERT_TRUE(edit && reference && reselect);
  EXPECT_EQ(80, (int)GetDlgItemInt(h, kMaskPickRangeEdit, nullptr, FALSE));
  EXPECT_EQ(0, SendMessageA(reference, CB_GETCURSEL, 0, 0));
  EXPECT_FALSE(IsWindowEnabled(reselect)) << "nothing picked yet";

  auto choose = [&](int index) {
    SendMessageA(reference, CB_SETCURSEL, index, 0);
    SendMessageA(h, WM_COMMAND, MAKEWPARAM(kMaskPickReference, CBN_SELCHANGE), (LPARAM)reference);
  };
  choose(1);  // saturation: at most 64
  EXPECT_EQ(64, (int)GetDlgItemInt(h, kMaskPickRangeEdit, nullptr, FALSE));
  EXPECT_EQ(0x7000 | 64, MaskColourPick.Get()) << "saturation, 64 as shown, the other bits kept";
  EXPECT_FALSE(IsWindowEnabled(reselect)) << "still nothing picked";
  choose(0);
  EXPECT_EQ(64, (int)GetDlgItemInt(h, kMaskPickRangeEdit, nullptr, FALSE)) << "hue comes back with 64";
  EXPECT_EQ(0x3000 | 64, MaskColourPick.Get());

  PickUpPanelMarkPicked();
  EXPECT_TRUE(IsWindowEnabled(reselect));
  // "再選択" clicked while a typed range still waits in the field (it waits a little after
  // the last key): the pick repeats with the range typed.
  SetWindowTextA(edit, "30");
  SendMessageA(reselect, BM_CLICK, 0, 0);
  EXPECT_EQ(0x3000 | 30, MaskColourPick.Get()) << "the range typed, at the click";
  EXPECT_FALSE(IsWindowEnabled(reselect));
  PickUpPanelMarkPicked();
  // A palette picture: the range does not apply; a new picture has no pick to repeat.
  picture.bits = 8;
  panel->OnToolChanged();
  EXPECT_FALSE(IsWindowEnabled(reselect));
  EXPECT_FALSE(IsWindowEnabled(edit));
  picture.bits = 24;
  panel->OnToolChanged();
  EXPECT_TRUE(IsWindowEnabled(edit));
  EXPECT_FALSE(IsWindowEnabled(reselect));

  ToolEvents.toolId = 173;
  UpdateToolOptionPanel();
  EXPECT_EQ(panel, TheOptionPanel()) << "the same kind keeps its panel";
  GetWindowTextA(h, caption, sizeof caption);
  EXPECT_STREQ("マスク 色の削除 設定", caption);

  CloseToolOptionPanel();
  RegisterOptionPanelMaker(64, nullptr);
  RegisterOptionPanelMaker(172, nullptr);
  SetLastUsedColourListener(nullptr);
  TheToolHost.addLastUsedColour = nullptr;
  ToolEvents.toolId = 0;
  SetCurrentPicture(nullptr);
  ResetSettingsToFactory();
}

}  // namespace
