// The arithmetic of the document dialogs, by tables: histories, canvas placement and
// information texts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/controls/CanvasLayout.h"
#include "rtx/controls/DocInfoText.h"
#include "rtx/controls/SizeHistory.h"

namespace {

// Entries without a pair stay 0, 0, which counts as unused. The list must not hold more pairs than
// the history has places, as the index is not checked.
HistoryCopy MakeHistory(std::initializer_list<HistoryPair> pairs) {
  HistoryCopy h{};
  int i = 0;
  for (const HistoryPair& p : pairs) h[i++] = p;
  return h;
}

TEST(SizeHistory, PushMovesToFrontAndDropsTheTenth) {
  uint8_t list[kHistoryBytes];
  HistoryCopy full{};
  // Fills all ten places, 100 x 200 to 109 x 209, so that the next new pair has to push one out.
  for (int i = 0; i < kHistoryEntries; ++i) full[i] = {uint16_t(100 + i), uint16_t(200 + i)};
  WriteHistory(list, full);
  // An entry already present moves to the front, nothing lost.
  ASSERT_TRUE(PushSizeHistory(104, 204, list));
  HistoryCopy h = ReadHistory(list);
  // 104 leaves the fifth place, 100 to 103 each move down by one, and 105 to 109 stay where they
  // are.
  const uint16_t order1[] = {104, 100, 101, 102, 103, 105, 106, 107, 108, 109};
  for (int i = 0; i < kHistoryEntries; ++i) EXPECT_EQ(order1[i], h[i].first) << i;
  // An eleventh distinct pair drops the oldest.
  ASSERT_TRUE(PushSizeHistory(7, 8, list));
  h = ReadHistory(list);
  // 7 takes the front and everything moves down, so 109 falls off the end.
  const uint16_t order2[] = {7, 104, 100, 101, 102, 103, 105, 106, 107, 108};
  for (int i = 0; i < kHistoryEntries; ++i) EXPECT_EQ(order2[i], h[i].first) << i;
  EXPECT_EQ(8, h[0].second);
  // Stored little-endian, four bytes an entry.
  EXPECT_EQ(7, list[0]);
  // The high byte of 7. The pair 7, 8 is stored as 7, 0, 8, 0, and the next entry starts at byte
  // 4.
  EXPECT_EQ(0, list[1]);
  EXPECT_EQ(8, list[2]);
  EXPECT_EQ(104, list[4]);
}

// Both values must lie in 0 to 65535. 4095 * 16 is 65520 and fits; 4096 * 16 is 65536 and would be
// cut to 0. A negative value is refused and not wrapped round.
TEST(SizeHistory, PairsThatDoNotFitSixteenBitsAreNotStored) {
  uint8_t list[kHistoryBytes];
  WriteHistory(list, MakeHistory({{2500, 2500}, {5000, 5000}}));
  uint8_t before[kHistoryBytes];
  std::memcpy(before, list, sizeof list);
  struct Case {
    int64_t a, b;
    bool stored;
  } cases[] = {
      {65535, 65535, true},            // 655.35 %
      {65536, 100, false},             // 655.36 % would come back as 0.00 %
      {100, 70000, false},
      {4096 * 16, 4096 * 16, false},   // a grid spacing of 4096 pixels in sixteenths
      {4095 * 16, 4095 * 16, true},
      {-1, 5, false},
  };
  for (const Case& c : cases) {
    // Each case starts from the same list, so a pair stored by one can't affect the next.
    std::memcpy(list, before, sizeof list);
    EXPECT_EQ(c.stored, PushSizeHistory(c.a, c.b, list)) << c.a << "x" << c.b;
    // A refused pair must leave every byte as it was, the order of the entries included.
    if (!c.stored) EXPECT_EQ(0, std::memcmp(before, list, sizeof list));
    else EXPECT_EQ(uint16_t(c.a), ReadHistory(list)[0].first);
  }
}

TEST(SizeHistory, SortedForThePopUp) {
  // The default size history: the pop-up inserts each at the top, so the last in the
  // sorted copy comes first: 256 x 256 first, 1600 x 1200 last.
  const HistoryCopy h = MakeHistory({{256, 256}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}});
  // The largest first value comes first, and unused entries, being 0, go to the end.
  const HistoryCopy s = SortedHistory(h);
  EXPECT_EQ(1600, s[0].first);
  EXPECT_EQ(256, s[5].first);
  EXPECT_EQ(0, s[6].first);
  HMENU menu = BuildHistoryMenu(s, [](const HistoryPair& p) { return WholePairText(p.first, p.second); });
  // Four of the ten entries are unused and get no menu item.
  ASSERT_EQ(6, GetMenuItemCount(menu));
  char text[64];
  GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(" 256 x  256", text);
  // The command number follows the place in the sorted copy and not the place in the menu: the top
  // item is entry 5 of that copy.
  EXPECT_EQ(kHistoryCommandFirst + 5, GetMenuItemID(menu, 0));
  GetMenuStringA(menu, 5, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ("1600 x 1200", text);
  // The menu belongs to no window, so nothing else would free it.
  DestroyMenu(menu);
  // Ties by the second value.
  const HistoryCopy t = SortedHistory(MakeHistory({{72, 72}, {72, 100}}));
  // With equal first values, the larger second value comes first.
  EXPECT_EQ(100, t[0].second);
}

TEST(SizeHistory, Texts) {
  EXPECT_EQ("10.00", CentiText(1000));
  EXPECT_EQ("0.05", CentiText(5));
  EXPECT_EQ("-1.50", CentiText(-150));
  // Each number is padded on the left, to six characters here and to seven for percentages, so the
  // entries line up.
  EXPECT_EQ("  2.54 x  25.40", CentiPairText(254, 2540));
  EXPECT_EQ("  50.00 x   50.00", PercentPairText(5000, 5000));
}

TEST(CanvasLayout, CentreAndShrink) {
  CanvasLayout l{300, 200, 100, 100, 0, 0};
  CentreContent(l);
  EXPECT_EQ(100, l.contentX);
  EXPECT_EQ(50, l.contentY);
  CanvasLayout odd{100, 100, 103, 100, 0, 0};
  CentreContent(odd);
  // 100 - 103 is -3, and half of it rounded down is -2; plain division would give -1.
  EXPECT_EQ(-2, odd.contentX);  // towards minus infinity
  CanvasLayout s{300, 200, 100, 100, 150, 20};
  ApplyNewWidth(s, 120);
  // 150 lies past the new width of 120 and moves to column 119. The top of 20 fits into a height
  // of 30 and stays.
  EXPECT_EQ(119, s.contentX);
  ApplyNewHeight(s, 30);
  EXPECT_EQ(20, s.contentY);
  EXPECT_TRUE(ContentPlaceable({300, 200, 100, 100, 0, 0}, true, 100, 100));
  // The refusals in turn: no content, a picture that is not movable, and a canvas of 90 that is
  // narrower than the picture's 100.
  EXPECT_FALSE(ContentPlaceable({300, 200, 0, 0, 0, 0}, true, 100, 100));
  EXPECT_FALSE(ContentPlaceable({300, 200, 100, 100, 0, 0}, false, 100, 100));
  EXPECT_FALSE(ContentPlaceable({90, 200, 100, 100, 0, 0}, true, 100, 100));
}

TEST(CanvasLayout, SampleScaleStopsAt9999) {
  const SampleScale s = ComputeSampleScale(200, 100, 5000, 1000, 5000, 1000);
  // Three times 5000 is 15000, cut to 9999; the height is 100 * 9999 / 200 = 4999.
  EXPECT_EQ(9999, s.virtualWidth);
  EXPECT_EQ(4999, s.virtualHeight);
  EXPECT_EQ(199, s.maxCornerX);
  // 400 * 9999 / 200 is 19998, kept to 9999; position 0 is raised to 1, as a canvas side can't be
  // empty.
  EXPECT_EQ(9999, CanvasSideFromControl(400, s.virtualWidth, 200));
  EXPECT_EQ(1, CanvasSideFromControl(0, s.virtualWidth, 200));
  // A small picture: the thumbnail is never enlarged.
  const SampleScale t = ComputeSampleScale(200, 100, 10, 10, 10, 10);
  // The first scale would give 200 * 10 / 30 = 66 pixels, which is cut to the picture's 10.
  EXPECT_LE(t.thumbWidth, 10);
  EXPECT_LE(t.thumbHeight, 10);
}

TEST(DocInfoText, Values) {
  // 640 * 2.54 / 72 is 22.577, rounded to two decimals.
  EXPECT_EQ("22.58", CentimetresText(640, 72));
  EXPECT_EQ("16.93", CentimetresText(480, 72));
  EXPECT_EQ("8.89", InchesText(640, 72));
  EXPECT_EQ("6.67", InchesText(480, 72));
  EXPECT_EQ("999", GroupedDigits(999));
  EXPECT_EQ("1,000", GroupedDigits(1000));
  EXPECT_EQ("1,234,567", GroupedDigits(1234567));
  EXPECT_EQ("R 255, G  16, B   0", ColourValueText(0xFF1000));
  EXPECT_EQ("ﾌﾙｶﾗｰ", ColourKindText(24, 0, false));
  // One bit decides before the colour count is looked at, so a count of 2 changes nothing.
  EXPECT_EQ("ﾓﾉｸﾛ", ColourKindText(1, 2, false));
  EXPECT_EQ("16色", ColourKindText(8, 16, false));
  // Grey and 256 colours have the same depth and count; the flag alone separates them.
  EXPECT_EQ("ｸﾞﾚｰ", ColourKindText(8, 256, true));
  EXPECT_EQ("256色", ColourKindText(8, 256, false));
}

TEST(DocInfoText, DoubleByteNamesWrapWhole) {
  const char* name = "ab写真の名前.bmp";  // 2 + 5 double-byte + 4
  // The 16 bytes break into 4, 4, 5 and 3.
  const std::vector<std::string> lines = WrapLines(name, 5);
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ("ab写", lines[0]);  // the next lead byte would be the 6th: the line ends before
  EXPECT_EQ("真の", lines[1]);
  EXPECT_EQ("名前.", lines[2]);
  EXPECT_EQ("bmp", lines[3]);
  // The line limit drops the rest of the name without any mark.
  EXPECT_EQ(2u, WrapLines(name, 5, 2).size());
}

}  // namespace
