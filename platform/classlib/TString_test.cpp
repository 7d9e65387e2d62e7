// The string class's comparison switch, the collection and menus.
#include <gtest/gtest.h>

#include "platform/classlib/TCollection.h"
#include "platform/classlib/TColor.h"
#include "platform/classlib/TMenu.h"
#include "platform/classlib/TString.h"
#include "platform/classlib/tests/sample_ids.h"

namespace {

struct CompareCase {
  const char* A;
  const char* B;
  int Sensitive;
  int Insensitive;
};

class StringCompare : public ::testing::TestWithParam<CompareCase> {
 protected:
  // The switch is static and outlives a test, so each case puts the default back for the tests
  // that follow.
  void TearDown() override { TString::SetCaseSensitive(true); }
};

TEST_P(StringCompare, FollowsTheCaseSwitch) {
  const CompareCase& c = GetParam();
  TString::SetCaseSensitive(true);
  EXPECT_EQ(TString(c.A).Compare(c.B), c.Sensitive);
  TString::SetCaseSensitive(false);
  EXPECT_EQ(TString(c.A).Compare(c.B), c.Insensitive);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CompareCase. The first row prints as "-1_0".
void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.Sensitive << "_" << c.Insensitive; }

// Each row gives the expected result with the switch on, then off. "Photo" sorts before "photo"
// because 'P' (0x50) is less than 'p' (0x70); once folded they are equal.
INSTANTIATE_TEST_SUITE_P(
    Table, StringCompare,
    ::testing::Values(CompareCase{"Photo", "photo", -1, 0}, CompareCase{"abc", "abc", 0, 0},
                      CompareCase{"abc", "abd", -1, -1}, CompareCase{"ab", "abc", -1, -1},
                      // Second bytes of double-byte characters never fold, even when they
                      // equal 'a' (0x61) and 'A' (0x41).
                      CompareCase{"\x82\x61", "\x82\x41", 1, 1},
                      CompareCase{"表ソA", "表ソa", -1, 0}));

TEST(StringFind, NeverMatchesInsideADoubleByteCharacter) {
  TString s("表示");  // 95 5C 8E A6: a '\' hides in 表
  EXPECT_EQ(s.find("\\"), TString::npos);
  EXPECT_EQ(TString("a\\b").find("\\"), 1u);
  TString::SetCaseSensitive(false);
  // The result is a byte offset, not a character count: the two double-byte characters before
  // "PHOTO" take 4 bytes.
  EXPECT_EQ(TString("写真PHOTO").find("photo"), 4u);
  TString::SetCaseSensitive(true);
  EXPECT_EQ(TString("写真PHOTO").find("photo"), TString::npos);
  TString u("ａbcソ");
  u.to_upper();
  EXPECT_EQ(u.str(), "ａBCソ");
}

// Counts its living instances, so the test can tell whether the collection deleted an item or only
// let go of it.
struct Item {
  explicit Item(int v) : value(v) { ++live; }
  ~Item() { --live; }
  int value;
  static int live;
};
int Item::live = 0;

TEST(Collection, OwnsItsItemsAndGrowsInSteps) {
  {
    TCollection<Item> c(5, 5);
    for (int i = 0; i < 7; ++i) c.Add(new Item(i));
    EXPECT_EQ(c.Count(), 7u);
    // Room for 5 at first and steps of 5: the sixth item brings the capacity to 10, and the
    // seventh still fits.
    EXPECT_EQ(c.Capacity(), 10u);
    EXPECT_EQ(Item::live, 7);
    Item* three = c[3];
    EXPECT_TRUE(c.Detach(three));
    // Detach hands the item back undeleted, so the test deletes it and live drops from 7 to 6.
    delete three;
    EXPECT_EQ(c.FirstThat([](Item& i) { return i.value > 4; })->value, 5);
    int sum = 0;
    c.ForEach([&](Item& i) { sum += i.value; });
    EXPECT_EQ(sum, 0 + 1 + 2 + 4 + 5 + 6);
    // Destroy removes and deletes in one call, taking live from 6 to 5.
    c.Destroy(c[0]);
    EXPECT_EQ(Item::live, 5);
  }
  // The inner block ends the collection's life first; its destructor must have deleted the 5 items
  // left.
  EXPECT_EQ(Item::live, 0);
}

TEST(Menu, LoadsAndFindsItems) {
  TModule program("");
  TMenu menu(program, IDM_SAMPLE);
  ASSERT_TRUE(menu.IsOK());
  EXPECT_EQ(menu.GetMenuItemCount(), 2);
  EXPECT_EQ(menu.FindItemPosition(CM_SAMPLE_SAVE, true), 0);
  TMenu file(menu.GetSubMenu(0));
  // The text is expected with its '&' mnemonic mark, and further down with the tab and shortcut
  // text as well.
  EXPECT_EQ(file.GetMenuString(CM_SAMPLE_SAVE, MF_BYCOMMAND), "上書保存(&S)");
  TPopupMenu popup;
  popup.AppendMenu(MF_STRING, 5, "削除(&D)\tDel");
  EXPECT_EQ(popup.GetMenuItemCount(), 1);
  EXPECT_EQ(popup.GetMenuString(0, MF_BYPOSITION), "削除(&D)\tDel");
}

}  // namespace

namespace {

TEST(Colors, NamedColoursAndSystemColoursFollowTheScheme) {
  EXPECT_EQ(TColor::LtGray.GetValue(), RGB(192, 192, 192));
  EXPECT_TRUE(TColor::None.IsNone());
  EXPECT_TRUE(TColor::Transparent.IsTransparent());
  EXPECT_TRUE(TColor::Sys3dFace.IsSysColor());
  // Compared with the live system colour rather than a fixed value, so the test holds under any
  // colour scheme.
  EXPECT_EQ(TColor::Sys3dFace.GetValue(), ::GetSysColor(COLOR_BTNFACE));
}

}  // namespace

#include "platform/classlib/TSystem.h"

namespace {

TEST(System, ThreeDimensionalInterfaceAndShell) {
  EXPECT_GE(TSystem::GetMajorVersion(), 4u);
  EXPECT_TRUE(TSystem::Has3dUI());
  EXPECT_TRUE(TSystem::HasNewShell());
  EXPECT_TRUE(TSystem::IsNT());
}

}  // namespace
