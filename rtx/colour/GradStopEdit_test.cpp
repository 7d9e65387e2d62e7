// The stop operations of a gradation as tables.
#include "rtx/colour/GradStopEdit.h"
#include "rtx/core/base/PictureRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>


namespace {

// Entries past the given stops stay zero; callers pass ten stops at most, the limit of a record.
GradationDef Stops(std::vector<std::pair<int, uint32_t>> stops, uint32_t flags = 0) {
  GradationDef g{};
  g.stopWord = (uint32_t)stops.size() | flags;
  for (size_t i = 0; i < stops.size(); ++i) {
    g.positions[i] = (uint8_t)stops[i].first;
    g.colours[i] = stops[i].second;
  }
  return g;
}
// Takes the count from the record's low byte, not from the editor, so the tests see what was
// really stored.
std::vector<int> Positions(const GradationDef& g) {
  return std::vector<int>(g.positions, g.positions + (g.stopWord & 0xFF));
}

TEST(GradStops, InsertRecolourRemoveAndTheirRefusals) {
  GradationDef g = Stops({{0, 1}, {100, 2}}, kGradationLogarithmic);
  GradStopEdit e;
  e.Bind(&g);
  // The stop at 100 has index 1, so the found bit and the lowest index bit are both set.
  EXPECT_EQ(0x80000001u, e.FindStop(100) & 0x80000001u);
  // No stop at 50: the answer is index 0, the last stop below it, without the found bit.
  EXPECT_EQ(0u, e.FindStop(50));
  EXPECT_TRUE(e.InsertStop(50, 3));
  // 25 goes in after index 0 and pushes 50 and 100 up, which puts colour 4 at index 1.
  EXPECT_TRUE(e.InsertStop(25, 4));
  EXPECT_EQ((std::vector<int>{0, 25, 50, 100}), Positions(g));
  EXPECT_EQ(4u, g.colours[1]);
  EXPECT_EQ(0x8004u, g.stopWord) << "the logarithmic bit stays";
  EXPECT_TRUE(e.InsertStop(50, 9)) << "a stop there is recoloured";
  EXPECT_EQ(4, e.Count());
  EXPECT_EQ(9u, g.colours[2]);
  EXPECT_TRUE(e.SetStopColor(100, 7));
  EXPECT_FALSE(e.SetStopColor(99, 7));

  // The first, the last and a place without a stop cannot be removed.
  for (int at : {0, 100, 60}) EXPECT_FALSE(e.RemoveStop(at)) << at;
  EXPECT_TRUE(e.RemoveStop(25));
  EXPECT_EQ((std::vector<int>{0, 50, 100}), Positions(g));
  EXPECT_EQ(0, g.positions[3]) << "the freed position byte";
  EXPECT_EQ(0x8003u, g.stopWord);

  // Ten stops: an eleventh is refused and changes nothing; recolouring still works.
  for (int at : {10, 20, 30, 40, 60, 70, 80}) ASSERT_TRUE(e.InsertStop(at, (uint32_t)at));
  // Three stops were left and seven went in.
  ASSERT_EQ(10, e.Count());
  const GradationDef full = g;
  EXPECT_FALSE(e.InsertStop(55, 1));
  EXPECT_EQ(0, std::memcmp(&full, &g, sizeof g));
  EXPECT_TRUE(e.InsertStop(60, 66));
  EXPECT_EQ(10, e.Count());

  // Reset: two stops in the picture's background colour, the logarithmic bit kept.
  vdatadef picture{};
  picture.bits = 24;
  picture.background = 0x123456;
  SetCurrentPicture(&picture);
  e.Reset();
  // The global pointer is cleared because picture is a local that ends with this test.
  SetCurrentPicture(nullptr);
  EXPECT_EQ((std::vector<int>{0, 100}), Positions(g));
  EXPECT_EQ(0x123456u, g.colours[0]);
  EXPECT_EQ(0x123456u, g.colours[1]);
  EXPECT_EQ(0x8002u, g.stopWord);
}

TEST(GradStops, EvenSpacing) {
  const struct {
    int stops;
    std::vector<int> positions;
  } cases[] = {
      {2, {0, 100}},
      {3, {0, 50, 100}},
      {4, {0, 33, 67, 100}},
      {10, {0, 11, 22, 33, 44, 56, 67, 78, 89, 100}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int, uint32_t>> stops;
    // Inner stops start bunched at 1, 2, 3 and so on with the last at 100, so the expected
    // positions can come from SpaceEvenly alone; with two stops there is nothing to move.
    for (int i = 0; i < c.stops; ++i) stops.push_back({i == c.stops - 1 ? 100 : i, 0});
    GradationDef g = Stops(stops);
    GradStopEdit e;
    e.Bind(&g);
    e.SpaceEvenly();
    EXPECT_EQ(c.positions, Positions(g)) << c.stops;
  }
}

}  // namespace
