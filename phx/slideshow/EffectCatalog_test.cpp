// The effect catalogue as the program's resources hold it: every effect's name and the groups
// the chooser offers, on a deep and on a forced palette screen.
#include "slideengine/EffectGroups.h"

#include <gtest/gtest.h>

#include <string>

#include "slidefiles/SlideTiming.h"
#include "slideengine/EffectThread.h"
#include "rtxcom3/ScreenDither.h"

namespace {

const char* const kNames[132] = {
    "ﾜｲﾌﾟ1-1", "ﾜｲﾌﾟ1-2", "ﾜｲﾌﾟ1-3", "ﾜｲﾌﾟ1-4", "三角ﾜｲﾌﾟ1-1", "三角ﾜｲﾌﾟ1-2",
    "三角ﾜｲﾌﾟ1-3", "三角ﾜｲﾌﾟ1-4", "ﾜｲﾌﾟ2-1", "ﾜｲﾌﾟ2-2", "ﾜｲﾌﾟ2-3", "ﾜｲﾌﾟ2-4",
    "三角ﾜｲﾌﾟ2-1", "三角ﾜｲﾌﾟ2-2", "三角ﾜｲﾌﾟ2-3", "三角ﾜｲﾌﾟ2-4", "ﾜｲﾌﾟ3-1", "ﾜｲﾌﾟ3-2",
    "ﾜｲﾌﾟ3-3", "ﾜｲﾌﾟ3-4", "ﾍﾟｰｼﾞﾀｰﾝ1-1", "ﾍﾟｰｼﾞﾀｰﾝ1-2", "ﾍﾟｰｼﾞﾀｰﾝ1-3", "ﾍﾟｰｼﾞﾀｰﾝ1-4",
    "ﾌﾞﾗｲﾝﾄﾞ1-1", "ﾌﾞﾗｲﾝﾄﾞ1-2", "ﾌﾞﾗｲﾝﾄﾞ1-3", "ﾌﾞﾗｲﾝﾄﾞ1-4", "ｽﾗｲﾄﾞ1-1", "ｽﾗｲﾄﾞ1-2",
    "ｽﾗｲﾄﾞ1-3", "ｽﾗｲﾄﾞ1-4", "ｽﾗｲﾄﾞ2-1", "ｽﾗｲﾄﾞ2-2", "ｽﾗｲﾄﾞ2-3", "ｽﾗｲﾄﾞ2-4",
    "ｽﾗｲﾄﾞ3-1", "ｽﾗｲﾄﾞ3-2", "ｽﾗｲﾄﾞ3-3", "ｽﾗｲﾄﾞ3-4", "四方ｽﾗｲﾄﾞ1-1", "四方ｽﾗｲﾄﾞ1-2",
    "三角ｽﾗｲﾄﾞ1-1", "三角ｽﾗｲﾄﾞ1-2", "交互ｽﾗｲﾄﾞ1-1", "交互ｽﾗｲﾄﾞ1-2", "交互ｽﾗｲﾄﾞ1-3", "交互ｽﾗｲﾄﾞ1-4",
    "交互ｽﾗｲﾄﾞ2-1", "交互ｽﾗｲﾄﾞ2-2", "交互ｽﾗｲﾄﾞ2-3", "交互ｽﾗｲﾄﾞ2-4", "ｽｸﾛｰﾙ1-1", "ｽｸﾛｰﾙ1-2",
    "ｽｸﾛｰﾙ1-3", "ｽｸﾛｰﾙ1-4", "ｽｸﾛｰﾙ2-1", "ｽｸﾛｰﾙ2-2", "ｽｸﾛｰﾙ2-3", "ｽｸﾛｰﾙ2-4",
    "ｽｸﾛｰﾙ3-1", "ｽｸﾛｰﾙ3-2", "ｽｸﾛｰﾙ3-3", "ｽｸﾛｰﾙ3-4", "ｽﾄﾚｯﾁ1-1", "ｽﾄﾚｯﾁ1-2",
    "ｽﾄﾚｯﾁ1-3", "ｽﾄﾚｯﾁ1-4", "ｽﾄﾚｯﾁ2-1", "ｽﾄﾚｯﾁ2-2", "ｽﾄﾚｯﾁ2-3", "ｽﾄﾚｯﾁ2-4",
    "ｽﾄﾚｯﾁ3-1", "ｽﾄﾚｯﾁ3-2", "ｽﾄﾚｯﾁ3-3", "ｽﾄﾚｯﾁ3-4", "ﾎﾞｯｸｽｲﾝ", "ﾎﾞｯｸｽｱｳﾄ",
    "円ﾜｲﾌﾟｲﾝ", "円ﾜｲﾌﾟｱｳﾄ", "楕円ﾜｲﾌﾟｲﾝ", "楕円ﾜｲﾌﾟｱｳﾄ", "星ﾜｲﾌﾟｲﾝ", "星ﾜｲﾌﾟｱｳﾄ",
    "ﾊｰﾄﾜｲﾌﾟｲﾝ", "ﾊｰﾄﾜｲﾌﾟｱｳﾄ", "ﾀﾞｲｱﾜｲﾌﾟｲﾝ", "ﾀﾞｲｱﾜｲﾌﾟｱｳﾄ", "ｽﾞｰﾑｱｳﾄ", "ｽﾞｰﾑｲﾝ",
    "ｸﾛｯｸﾜｲﾌﾟ1-1", "ｸﾛｯｸﾜｲﾌﾟ1-2", "ﾏﾙﾁﾜｲﾌﾟ1-1", "ﾏﾙﾁﾜｲﾌﾟ1-2", "放射ﾜｲﾌﾟ1-1", "放射ﾜｲﾌﾟ1-2",
    "放射ﾜｲﾌﾟ2-1", "放射ﾜｲﾌﾟ2-2", "放射ﾜｲﾌﾟ3-1", "放射ﾜｲﾌﾟ3-2", "放射ﾜｲﾌﾟ4-1", "放射ﾜｲﾌﾟ4-2",
    "放射ﾜｲﾌﾟ5-1", "放射ﾜｲﾌﾟ5-2", "放射ﾜｲﾌﾟ6-1", "放射ﾜｲﾌﾟ6-2", "放射ﾜｲﾌﾟ7-1", "放射ﾜｲﾌﾟ7-2",
    "放射ﾜｲﾌﾟ8-1", "放射ﾜｲﾌﾟ8-2", "ｼｬｯﾀｰ1", "ｼｬｯﾀｰ2", "ｼｬｯﾀｰ3", "ｼｬｯﾀｰ4",
    "ﾍﾟｰｼﾞﾀｰﾝ2-1", "ﾍﾟｰｼﾞﾀｰﾝ2-2", "ﾍﾟｰｼﾞﾀｰﾝ2-3", "ﾍﾟｰｼﾞﾀｰﾝ2-4", "帯状ﾜｲﾌﾟ1-1", "帯状ﾜｲﾌﾟ1-2",
    "帯状ﾜｲﾌﾟ1-3", "帯状ﾜｲﾌﾟ1-4", "帯状ﾜｲﾌﾟ2-1", "帯状ﾜｲﾌﾟ2-2", "帯状ﾜｲﾌﾟ2-3", "帯状ﾜｲﾌﾟ2-4",
    "ﾃﾞｨｿﾞﾙﾌﾞ", "ﾌｪｰﾄﾞｱｳﾄ1", "ﾌｪｰﾄﾞｱｳﾄ2", "ﾓｻﾞｲｸ", "ｵｰﾊﾞｰﾗｯﾌﾟ", "ﾃﾞｨｻﾞﾘﾝｸﾞ",};

struct GroupRow {
  const char* name;
  int first, last;  // effect numbers on a deep screen
};
const GroupRow kGroupRows[15] = {
    {"ﾜｲﾌﾟ", 0, 19},       {"ﾍﾟｰｼﾞﾀｰﾝ", 20, 23},  {"ﾌﾞﾗｲﾝﾄﾞ", 24, 27}, {"ｽﾗｲﾄﾞ", 28, 51},
    {"ｽｸﾛｰﾙ", 52, 63},     {"ｽﾄﾚｯﾁ", 64, 75},     {"変形ﾜｲﾌﾟ", 76, 87}, {"ｽﾞｰﾑ", 88, 89},
    {"ｸﾛｯｸﾜｲﾌﾟ", 90, 91}, {"ﾏﾙﾁﾜｲﾌﾟ", 92, 93},    {"放射ﾜｲﾌﾟ", 94, 109}, {"ｼｬｯﾀｰ", 110, 113},
    {"ﾍﾟｰｼﾞﾀｰﾝ2", 114, 117}, {"帯状ﾜｲﾌﾟ", 118, 125}, {"特殊", 126, 131},
};

struct ScreenDepth {
  explicit ScreenDepth(bool palette) { ForcePaletteScreen(palette); }
  ~ScreenDepth() { ForcePaletteScreen(false); }
};

HWND MakeListBox() {
  return CreateWindowExA(0, "LISTBOX", "", WS_POPUP | LBS_HASSTRINGS, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                         nullptr);
}

TEST(EffectCatalog, NamesAndGroupsMatchTheTable) {
  effect::RegisterEffectChooser();
  ScreenDepth deep(false);
  for (int n = 0; n < 132; ++n) {
    std::string name;
    EXPECT_TRUE(LoadEffectName(name, n)) << n;
    EXPECT_EQ(kNames[n], name) << "effect " << n;
  }
  std::string name = "x";
  EXPECT_FALSE(LoadEffectName(name, 132));
  EXPECT_EQ("", name);
  effect::EffectGroupManager manager;
  int total = 0;
  for (int i = 0; i < 15; ++i) {
    const effect::EffectGroup* group = &effect::EffectGroupTable[i];
    EXPECT_EQ(11450 + i, group->nameId);
    EXPECT_EQ(kGroupRows[i].name, manager.GroupName(group)) << "group " << i + 1;
    EXPECT_EQ(kGroupRows[i].first, manager.GroupFirstEffect(group)) << "group " << i + 1;
    EXPECT_EQ(kGroupRows[i].last - kGroupRows[i].first + 1, manager.GroupSize(group)) << "group " << i + 1;
    EXPECT_EQ(group, manager.FindGroupByName(kGroupRows[i].name));
    EXPECT_EQ(group, manager.GroupOfEffect(kGroupRows[i].last));
    total += manager.GroupSize(group);
  }
  EXPECT_EQ(132, total);
  // Exact names only.
  EXPECT_EQ(nullptr, manager.FindGroupByName("ﾜｲﾌﾟ "));
  EXPECT_EQ(nullptr, manager.FindGroupByName("ワイプ"));
  EXPECT_EQ(nullptr, manager.FindGroupByName(""));
  EXPECT_EQ(nullptr, manager.GroupOfEffect(132));
  EXPECT_EQ(nullptr, manager.GroupOfEffect(-1));
  HWND list = MakeListBox();
  EXPECT_EQ(14, manager.FillGroupList(list, 130));
  EXPECT_EQ(15, SendMessageA(list, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(14, SendMessageA(list, LB_GETCURSEL, 0, 0));
  DestroyWindow(list);
}

// On a palette screen the last group holds the dissolve alone, and the effect the last
// manager left out belongs to no group until a manager is built on a deeper screen.
TEST(EffectCatalog, PaletteScreenShortensTheLastGroup) {
  effect::RegisterEffectChooser();
  {
    ScreenDepth palette(true);
    ASSERT_EQ(127, EffectCount());
    effect::EffectGroupManager manager;
    const effect::EffectGroup* last = &effect::EffectGroupTable[14];
    EXPECT_EQ(11426, last->lastId);
    EXPECT_EQ(1, manager.GroupSize(last));
    EXPECT_EQ(last, manager.GroupOfEffect(126));
    EXPECT_EQ(nullptr, manager.GroupOfEffect(127));
    int total = 0;
    for (const effect::EffectGroup& group : effect::EffectGroupTable) total += manager.GroupSize(&group);
    EXPECT_EQ(127, total);
    HWND list = MakeListBox();
    EXPECT_EQ(0, manager.FillGroupList(list, 127));  // no group holds it: the first is selected
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(0, manager.FillGroupList(list, 130 % EffectCount()));  // effect 3
    DestroyWindow(list);
    std::string name;
    EXPECT_FALSE(LoadEffectName(name, 127));
  }
  effect::EffectGroupManager deeper;
  EXPECT_EQ(&effect::EffectGroupTable[14], deeper.GroupOfEffect(127));
  EXPECT_EQ(6, deeper.GroupSize(&effect::EffectGroupTable[14]));
}

}  // namespace
