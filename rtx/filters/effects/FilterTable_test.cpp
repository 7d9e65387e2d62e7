/*
 * Checks the index arithmetic, the Shift-JIS bytes of the names, plug-in entries, the blend after
 * applying, and the order in which makers are asked. The tests work on the table's real global
 * state through small fakes: a one-entry plug-in list, a filter that blackens its target and two
 * counting makers. The plug-in test takes its list out again, but makers cannot be removed, so the
 * last test needs a program in which none was added before it.
 */
#include "rtx/filters/effects/FilterTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(FilterTable, CommandsAndMenuPositionsNameTheirIndexes) {
  // Pairs around the block borders. 12029 is position 19 of the colour block and so gives index
  // 19, although that row belongs to the next group, whose own block starts at 12030 with index
  // 16.
  struct Case {
    int32_t command;
    int32_t index;
  } const commands[] = {{12009, -1}, {12010, 0}, {12025, 15}, {12029, 19}, {12030, 16},
                        {12050, 26}, {12070, 40}, {12087, 57}, {12090, 58}, {12093, 61}};
  for (const Case& c : commands) EXPECT_EQ(FilterIndexOfCommand(c.command), c.index) << c.command;
  // Position -1 turns the first number into a filter id: 3330 is found at row 24, while 7 is no id
  // and gives -1.
  struct Item {
    int32_t group, position, index;
  } const items[] = {{3020, -1, 16}, {0, 0, 0}, {3, 17, 57}, {4, 0, 58}, {2000, -1, 56}, {3330, -1, 24}, {7, -1, -1}};
  for (const Item& i : items)
    EXPECT_EQ(FilterIndexOfMenuItem(i.group, i.position), i.index) << i.group << "," << i.position;
  // every row's command leads back to it, and the groups lie together in menu order
  const int32_t groupSizes[4] = {16, 10, 14, 18};
  int32_t seen[4] = {};
  for (int32_t i = 0; i < kBuiltInFilterCount; ++i) {
    EXPECT_EQ(FilterIndexOfCommand(FilterCommandOfIndex(i)), i);
    const int32_t g = kFilterTable[i].group;
    ASSERT_TRUE(g >= 0 && g < 4);
    // Group numbers may not fall from row to row. The command of a row is its distance from the
    // group's first row, which holds just while a group's rows are adjacent.
    if (i > 0) {
      EXPECT_GE(g, kFilterTable[i - 1].group);
    }
    ++seen[g];
  }
  for (int g = 0; g < 4; ++g) EXPECT_EQ(seen[g], groupSizes[g]);
}

// Compares bytes rather than literals, so a build that stores the names in another encoding fails
// here.
TEST(FilterTable, NamesAreTheProgramsShiftJisTexts) {
  struct Case {
    int32_t index;
    std::vector<uint8_t> bytes;
  } const cases[] = {
      {10, {0xC8, 0xB6, 0xDE, 0xA5, 0xCE, 0xDF, 0xBC, 0xDE, 0x82, 0xCC, 0x94, 0xBD, 0x93, 0x5D}},
      {57, {0xD0, 0xD7, 0xB0, 0x28, 0x8F, 0xE3, 0x89, 0xBA, 0x29}},
      {0, {0x8E, 0xCA, 0x90, 0x5E, 0x92, 0xB2, 0x90, 0xAE, 0x2E, 0x2E, 0x2E}},
  };
  for (const Case& c : cases) {
    const char* name = kFilterTable[c.index].name;
    // The lengths must agree before the comparison below, which reads as many bytes as the
    // expected text has.
    ASSERT_EQ(std::strlen(name), c.bytes.size()) << c.index;
    EXPECT_EQ(std::memcmp(name, c.bytes.data(), c.bytes.size()), 0) << c.index;
  }
}

const char kPluginName[] = "Grey only";
const char kPluginCategory[] = "Test";
int32_t OnePlugin() { return 1; }
// Answers for entry 0 alone, so index 59 runs past the list and has to be refused.
bool DescribeGreyPlugin(int32_t i, const char** name, const char** category, int32_t* modes) {
  if (i != 0) return false;
  *name = kPluginName;
  *category = kPluginCategory;
  *modes = 2 | 1 | 4;  // grey, and modes a plug-in may name but never gets
  return true;
}

TEST(FilterTable, PluginEntriesRunOnGreyAndRgbOnly) {
  // The third callback is left out and therefore null, which stands for a list that is never being
  // scanned.
  const PluginFilterList list{OnePlugin, DescribeGreyPlugin};
  SetPluginFilterList(&list);
  EXPECT_EQ(FilterCount(), 59);
  FilterEntry e{};
  ASSERT_TRUE(GetFilterEntry(58, &e));
  // The described modes 2 | 1 | 4 = 7 are cut to grey and RGB, which leaves 2.
  EXPECT_EQ(e.kinds, kFilterKindGrey);
  EXPECT_EQ(e.group, 4);
  EXPECT_STREQ(e.category, kPluginCategory);
  EXPECT_FALSE(GetFilterEntry(59, &e));
  // The list is a local whose address the table holds, so it must be taken out before the test
  // returns.
  SetPluginFilterList(nullptr);
  EXPECT_EQ(FilterCount(), 58);
  EXPECT_FALSE(GetFilterEntry(58, &e));
}

// A filter that writes 0 everywhere and answers a chosen result.
class Blacken : public FilterClass {
 public:
  Blacken(Colorpctldef* t, uint8_t* b, int32_t result) : FilterClass(t, nullptr, b), result_(result) {}
  int32_t Apply(FilterProgress) override {
    std::memset(target->pixels, 0, target->planeSize);
    return result_;
  }
  int32_t result_;
};

TEST(FilterTable, ApplyBlendsOutsideTheMaskOnlyForResultOne) {
  // The three results a filter may give; the pixels after result 1 must differ from those after 0
  // and 2.
  for (int32_t result : {0, 1, 2}) {
    uint8_t pixels[4] = {9, 9, 9, 9};
    uint8_t backup[4] = {200, 200, 200, 200};
    // 255 keeps the filtered 0, 0 brings back the backup's 200, and 100 mixes the two: -200 * 100
    // / 255 is cut to -78, giving 122.
    uint8_t mask[4] = {255, 0, 100, 255};
    Colorpctldef p{};
    p.bits = 8;
    p.width = 4;
    p.height = 1;
    p.rowBytes = 4;
    p.maskRowBytes = 4;
    p.planeSize = 4;
    p.flags = 0x1000 | 0x200;
    p.pixels = pixels;
    p.mask = mask;
    Blacken f(&p, backup, result);
    EXPECT_EQ(ApplyFilter(&f, nullptr), result);
    if (result == 1) {
      // (0 - 200) * 100 / 255 + 200 = 122
      EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), (std::vector<uint8_t>{0, 200, 122, 0}));
    } else {
      EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    }
  }
}

// Two sets that both claim the negative's id (index 10), and one that claims the mirror's
// (index 56).
int32_t gFirstAsked = 0, gSecondAsked = 0;
// Counts the question before looking at the id, so a refusal is counted too.
FilterClass* MakeFirstSet(int32_t id, Colorpctldef* target, PalletDef*, void* backup) {
  ++gFirstAsked;
  return id == 1020 ? new Blacken(target, static_cast<uint8_t*>(backup), 1) : nullptr;
}
FilterClass* MakeSecondSet(int32_t id, Colorpctldef* target, PalletDef*, void* backup) {
  ++gSecondAsked;
  return id == 1020 || id == 2000 ? new Blacken(target, static_cast<uint8_t*>(backup), 2) : nullptr;
}

TEST(FilterTable, MakesOnlyWhatTheRegisteredSetsMakeAskingThemInTheirOrder) {
  Colorpctldef p{};
  // Holds just while no maker has been added, so it must stay ahead of the registrations below.
  EXPECT_EQ(CreateFilter(10, &p, nullptr, nullptr), nullptr);  // nothing registered yet
  EXPECT_FALSE(FilterIsBuilt(10));
  AddBuiltInFilterMaker(MakeFirstSet);
  AddBuiltInFilterMaker(MakeSecondSet);
  AddBuiltInFilterMaker(MakeFirstSet);  // a second time changes nothing
  AddBuiltInFilterMaker(nullptr);
  gFirstAsked = gSecondAsked = 0;
  FilterClass* f = CreateFilter(10, &p, nullptr, nullptr);
  ASSERT_NE(f, nullptr);
  // The two sets' filters differ in their result, 1 or 2, which tells who made the object. The
  // target has no pixels, so nothing is written.
  EXPECT_EQ(f->Apply(nullptr), 1);  // the first set's filter; the second was not asked
  EXPECT_EQ(gFirstAsked, 1);
  EXPECT_EQ(gSecondAsked, 0);
  DeleteFilter(f);
  f = CreateFilter(56, &p, nullptr, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Apply(nullptr), 2);
  // The first set refuses id 2000 and raises its count from 1 to 2, then the second is asked for
  // the first time.
  EXPECT_EQ(gFirstAsked, 2);  // each set asked once
  EXPECT_EQ(gSecondAsked, 1);
  DeleteFilter(f);
  EXPECT_TRUE(FilterIsBuilt(56));
  // Row 57 has id 2010, which neither set claims.
  EXPECT_FALSE(FilterIsBuilt(57));
  EXPECT_EQ(CreateFilter(57, &p, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateFilter(-1, &p, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateFilter(58, &p, nullptr, nullptr), nullptr);  // no plug-in host
}

}  // namespace
