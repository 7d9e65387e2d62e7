// Units of the size dialogs: conversions in tables, and the block behind a width edit, a
// height edit and a unit list driven as a dialog drives it.
#include "rtx/controls/SizeUnits.h"

#include <gtest/gtest.h>

#include "rtx/controls/CentiValue.h"
#include "rtx/controls/RFixNumEdit.h"

namespace {

constexpr int32_t px(int32_t pixels) { return pixels * 16; }

// Each row is one ToUnit call; 720 pixels at 72 per inch work out as 11520 * 100 / (16 * 72) =
// 1000.
TEST(SizeUnits, Conversions) {
  struct Case {
    int32_t sixteenths, unit, reference, shown;
  } cases[] = {
      {px(720), kUnitInches, 72, 1000},        // 10.00 in
      {px(720), kUnitCentimetres, 72, 2540},   // 25.40 cm
      {px(100), kUnitDots, 72, 10000},         // shows 100
      {px(180), kUnitCentimetres, 180, 254},   // 2.54 cm
      {px(1), kUnitInches, 300, 1},            // rounded up
      {px(50), kUnitPercent, px(200), 2500},   // 25.00 %
      {px(9999), kUnitPercent, px(1), 99990000},
      {px(9999), kUnitCentimetres, 1, 2539746},
      {px(5), kUnitInches, 0, 0},              // no resolution: nothing to measure by
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shown, ToUnit(c.sixteenths, c.unit, c.reference))
        << c.sixteenths << " unit " << c.unit << " ref " << c.reference;
  }
  // The way back for sizes that convert exactly. Where ToUnit had to round up, as for 1 pixel at
  // 300 per inch, the shown 1 would return as 48 sixteenths, not 16.
  EXPECT_EQ(px(720), FromUnit(1000, kUnitInches, 72));
  EXPECT_EQ(px(720), FromUnit(2540, kUnitCentimetres, 72));
  EXPECT_EQ(px(180), FromUnit(254, kUnitCentimetres, 180));
  EXPECT_EQ(px(100), FromUnit(10000, kUnitDots, 72));
  EXPECT_EQ(px(50), FromUnit(2500, kUnitPercent, px(200)));
  EXPECT_EQ(1, FromUnit(1, kUnitDots, 72));  // up, never to 0
}

TEST(SizeUnits, ProportionsAndPercents) {
  // Products past 32 bits.
  EXPECT_EQ(px(4500), ProportionalSide(px(3000), px(4000), px(6000)));
  // 159984 squared is about 25.6 thousand million, far past 32 bits until the division brings it
  // back.
  EXPECT_EQ(px(9999), ProportionalSide(px(9999), px(9999), px(9999)));
  EXPECT_EQ(0, ProportionalSide(px(10), 0, px(10)));
  EXPECT_EQ(150, SizePercent(px(6000), px(4000)));
  // Half of the start is added before dividing: (1 + 100) / 3 is 33, (1 + 200) / 3 is 67.
  EXPECT_EQ(33, SizePercent(1, 3));
  EXPECT_EQ(67, SizePercent(2, 3));
  EXPECT_EQ(0, SizePercent(5, 0));
}

TEST(CentiValues, TextsBothWays) {
  EXPECT_EQ("-0.05", FormatCentiValue(-5));
  EXPECT_EQ("1.50", FormatCentiValue(150));
  EXPECT_EQ("0.00", FormatCentiValue(0));
  // The lowest value has no positive counterpart in 32 bits, so its sign cannot simply be dropped.
  EXPECT_EQ("-21474836.48", FormatCentiValue(INT32_MIN));
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"0.125", 13}, {"-0.125", -13}, {"-0.004", 0}, {"abc", 0},
               {"", 0},       {"25.4", 2540},  {"7", 700},    {"1e20", INT32_MAX}};
  // Halves round away from zero (0.125 to 13, -0.125 to -13), text without a number reads as 0,
  // and a value too large stops at INT32_MAX.
  for (const Case& c : cases) EXPECT_EQ(c.value, ParseCentiValue(c.text)) << c.text;
  // No parent and no Create: formatting and parsing work without a window.
  RFixNumEdit edit(nullptr, 1, 0, 0, 10, 10);
  // Without decimals the hundredths are cut off towards zero, not rounded.
  EXPECT_EQ("1", edit.FormatValue(199));
  EXPECT_EQ("-1", edit.FormatValue(-199));
  edit.SetShowDecimals(true);
  EXPECT_EQ("1.99", edit.FormatValue(199));
  EXPECT_EQ(-13, edit.ParseValue("-0.125"));
}

TEST(CentiValues, ValidatorRangeAndTexts) {
  RFixRangeValidator decimals(-35999, 35999, true);
  EXPECT_TRUE(decimals.IsValid("359.99"));
  EXPECT_TRUE(decimals.IsValid("-1.5"));
  EXPECT_FALSE(decimals.IsValid("360"));
  EXPECT_FALSE(decimals.IsValid(""));
  EXPECT_FALSE(decimals.IsValid("1,5"));
  EXPECT_EQ("入力された値は無効です。-359.99 ～ 359.99 で入力し直してください。", decimals.ErrorText());
  // Bounds stay in hundredths without decimals, so 100 to 999900 accepts 1 to 9999.
  RFixRangeValidator whole(100, 999900, false);
  EXPECT_FALSE(whole.IsValid("1.5"));  // no decimal point without decimals
  EXPECT_TRUE(whole.IsValid("5"));
  EXPECT_EQ("入力された値は無効です。1 ～ 9999 で入力し直してください。", whole.ErrorText());
  std::string text = "359.00";
  // 359.00 plus 5.00 stops at the upper bound; the result is the change that was applied, 35999 -
  // 35900 = 99.
  EXPECT_EQ(99, decimals.Adjust(text, 500));
  EXPECT_EQ("359.99", text);
}

class Host : public TWindow {
 public:
  Host() : TWindow(nullptr, "SizeUnitHost") {
    Attr.Style = WS_OVERLAPPEDWINDOW;
    Attr.W = 300;
    Attr.H = 200;
  }
};

class UnitBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    host = new Host;
    width = new RFixNumEdit(host, 11, 10, 10, 80, 20);
    height = new RFixNumEdit(host, 12, 10, 40, 80, 20);
    host->Create();
    // The list needs the host's window handle, so it is made after host->Create().
    list = CreateWindowA("COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 10, 70, 80, 100,
                         host->GetHandle(), (HMENU)13, GetModuleHandleA(nullptr), nullptr);
    block.widthEdit = width;
    block.heightEdit = height;
    block.unitList = list;
  }
  void TearDown() override { delete host; }
  std::string TextOf(RFixNumEdit* e) {
    char t[64] = "";
    GetWindowTextA(e->GetHandle(), t, sizeof t);
    return t;
  }
  // CB_SETCURSEL sends no selection notice to the parent, so the block is told by hand, as a
  // dialog's handler would.
  void Select(int unit) {
    SendMessageA(list, CB_SETCURSEL, unit, 0);
    block.UpdateUnits();
  }
  // Stands for typing: the value is set first because the handler reads it back from the edit.
  void Type(RFixNumEdit* e, int32_t value, bool widthSide) {
    e->SetValue(value);
    widthSide ? block.OnWidthEdited() : block.OnHeightEdited();
  }
  Host* host = nullptr;
  RFixNumEdit* width = nullptr;
  RFixNumEdit* height = nullptr;
  HWND list = nullptr;
  SizeUnitBlock block;
};

TEST_F(UnitBlock, UnitsShowAndTypeBack) {
  // Init adds names up to lastUnit, so percent has to be allowed before it runs.
  block.lastUnit = kUnitPercent;
  block.Init();
  EXPECT_EQ(4, SendMessageA(list, CB_GETCOUNT, 0, 0));
  char name[16] = "";
  SendMessageA(list, CB_GETLBTEXT, 0, (LPARAM)name);
  EXPECT_STREQ("ﾄﾞｯﾄ", name);
  block.startWidth = block.width = px(720);
  block.startHeight = block.height = px(360);
  block.resolutionX = block.resolutionY = 72;
  Select(kUnitDots);
  EXPECT_EQ("720", TextOf(width));
  // The block's limits of 16 to 159984 sixteenths, in hundredths of dots: 1 to 9999.
  EXPECT_EQ(100, width->GetMinimum());
  EXPECT_EQ(999900, width->GetMaximum());
  Select(kUnitInches);
  EXPECT_EQ("10.00", TextOf(width));
  EXPECT_EQ("5.00", TextOf(height));
  Select(kUnitCentimetres);
  EXPECT_EQ("25.40", TextOf(width));
  Select(kUnitPercent);
  EXPECT_EQ("100.00", TextOf(width));
  Select(kUnitInches);
  Type(width, 500, true);  // 5.00 in, independent sides
  EXPECT_EQ(px(360), block.width);
  EXPECT_EQ(px(360), block.height);
  // While the block writes, the edits' notices are ignored.
  block.updating = 1;
  // Would store 72 pixels if the flag did not stop it.
  Type(width, 100, true);
  EXPECT_EQ(px(360), block.width);
  block.updating = 0;
  // Out of range: nothing changes.
  Type(width, 20000, true);
  // 200.00 inches at 72 is 14400 pixels, above 9999.
  EXPECT_EQ(px(360), block.width);
}

TEST_F(UnitBlock, KeptProportions) {
  block.Init();
  block.startWidth = block.width = px(4000);
  block.startHeight = block.height = px(3000);
  block.linkMode = 1;
  Select(kUnitDots);
  Type(width, 600000, true);
  EXPECT_EQ(px(6000), block.width);
  EXPECT_EQ(px(4500), block.height);
  EXPECT_EQ("4500", TextOf(height));
  // A height past 9999 pixels is ignored.
  Type(height, 800000, false);
  // A height of 8000 would need a width of 10667 at 4 to 3, so neither side changes.
  EXPECT_EQ(px(4500), block.height);
  EXPECT_EQ(px(6000), block.width);
  // Equal sides.
  block.linkMode = 2;
  Type(height, 12300, false);
  EXPECT_EQ(px(123), block.width);
  EXPECT_EQ("123", TextOf(width));
  EXPECT_EQ(150, SizePercent(px(6000), block.startWidth));
}

TEST_F(UnitBlock, PercentWithKeptProportions) {
  block.lastUnit = kUnitPercent;
  block.Init();
  // Percent measures by the starting sizes, so they are set before the unit is selected.
  block.startWidth = block.width = px(200);
  block.startHeight = block.height = px(100);
  block.linkMode = 1;
  Select(kUnitPercent);
  // Half of each start is stored, while both edits show the typed percentage itself.
  Type(width, 5000, true);  // 50.00 %
  EXPECT_EQ(px(100), block.width);
  EXPECT_EQ(px(50), block.height);
  EXPECT_EQ("50.00", TextOf(height));
  EXPECT_EQ(50, block.WidthPercent());
  EXPECT_EQ(50, block.HeightPercent());
}

}  // namespace
