/*
 * Draws outline records on a small view and compares the inverted pixels, read back as text with
 * '#' for an inverted one and '.' for the rest. Drawing inverts, so each test draws a record a
 * second time and expects an untouched view, which also clears it for the next drawing. Records
 * come from the builder functions, and in the last test from the rounded-rectangle shape.
 */
#include "rtx/raster/OutlineRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rtx/core/base/ViewCanvasTestSupport.h"

namespace {

// A 64 x 64 view at the zoom.
class OutlineView : public ViewCanvas {
 public:
  explicit OutlineView(int32_t scale) : ViewCanvas(64, 64, scale) {}
  std::string Rows(int columns, int rows) const { return ViewCanvas::Rows(0, 0, columns, rows); }
  bool Untouched() const { return Count() == 0; }
};

}  // namespace

TEST(OutlineRecord, DrawsEachStyleAtItsZoom) {
  struct Case {
    const char* what;
    int32_t scale;
    OutlineRecord record;
    const char* rows;  // the first 10 columns of the first 5 rows
  };
  // Scale 16 is 100 %, 32 is 200 %. Stepped lines leave out their end point: the solid line from 0
  // to 3 at 200 % covers pixels 0 to 2, six columns. The dotted pattern 0xAAAA gives a set bit
  // first, so of pixels 0 to 3 it paints 0 and 2.
  const Case cases[] = {
      {"solid at 100 %: a thin line", 16, PolylineOutline({{1, 1}, {8, 1}}),
       "..........\n.#######..\n..........\n..........\n..........\n"},
      {"dotted at 100 %: every other pixel", 16, PolylineOutline({{1, 1}, {8, 1}}, false, kOutlineDotted),
       "..........\n.#.#.#.#..\n..........\n..........\n..........\n"},
      {"solid at 200 %: 2 x 2 cells", 32, PolylineOutline({{0, 0}, {3, 0}}),
       "######....\n######....\n..........\n..........\n..........\n"},
      {"dotted at 200 %: every other cell", 32, PolylineOutline({{0, 1}, {4, 1}}, false, kOutlineDotted),
       "..........\n..........\n##..##....\n##..##....\n..........\n"},
      {"a closed rectangle inverts each corner once", 16, RectOutline(1, 1, 4, 3),
       "..........\n.####.....\n.#..#.....\n.####.....\n..........\n"},
  };
  for (const Case& c : cases) {
    OutlineView view(c.scale);
    ASSERT_TRUE(view.Valid());
    DrawOutlinePolygon(c.record);
    EXPECT_EQ(c.rows, view.Rows(10, 5)) << c.what;
    // DrawOutlinePolygon resets the dash pattern and the last cell on every call, so the second
    // pass meets exactly the same pixels.
    DrawOutlinePolygon(c.record);
    EXPECT_TRUE(view.Untouched()) << c.what << ": drawn twice, the view is as it was";
  }
}

TEST(OutlineRecord, AListDrawsItsRecordsInOrder) {
  OutlineView view(16);
  ASSERT_TRUE(view.Valid());
  const OutlineRecord line = PolylineOutline({{0, 0}, {30, 0}});
  const OutlineRecord ring = ArcOutline(20, 20, 8, 6, 0, 5760, 0);
  DrawOutlinePolygon(line);
  DrawOutlinePolygon(ring);
  const std::string both = view.All();
  // The separate drawings are erased first, or the list would cancel them instead of matching
  // them.
  DrawOutlinePolygon(line);
  DrawOutlinePolygon(ring);
  ASSERT_TRUE(view.Untouched());
  const OutlineRecord list = ListOutline({line, ring});
  DrawOutlinePolygon(list);
  EXPECT_EQ(both, view.All());
  EXPECT_EQ('#', both[5]);             // on the line
  // A row of the text is 64 columns and a line end, hence 65; column 28 is the centre 20 plus the
  // radius 8.
  EXPECT_EQ('#', both[20 * 65 + 28]);  // on the ring
  DrawOutlinePolygon(list);
  EXPECT_TRUE(view.Untouched());
}

TEST(OutlineRecord, ADottedRingInvertsEveryOtherPixelOfItsRim) {
  OutlineView view(16);
  ASSERT_TRUE(view.Valid());
  const OutlineRecord solid = ArcOutline(20, 20, 8, 8, 0, 5760, 0);
  const OutlineRecord dotted = ArcOutline(20, 20, 8, 8, 0, 5760, 0, kOutlineDotted);
  DrawOutlinePolygon(solid);
  const std::string whole = view.All();
  DrawOutlinePolygon(solid);
  DrawOutlinePolygon(dotted);
  const std::string dots = view.All();
  const auto count = [](const std::string& s) { return std::count(s.begin(), s.end(), '#'); };
  EXPECT_GT(count(whole), 40);
  // The dots alternate from a painted first pixel, so an odd rim is half a pixel off: 41 would
  // give 21.
  EXPECT_NEAR(count(whole) / 2.0, count(dots), 1.0);
  for (size_t i = 0; i < dots.size(); ++i)
    EXPECT_TRUE(dots[i] != '#' || whole[i] == '#') << "a dot off the rim at " << i;
  DrawOutlinePolygon(dotted);
  EXPECT_TRUE(view.Untouched());
}

TEST(OutlineRecord, TheRoundedRectangleShapeRecordIsAList) {
  OutlineView view(16);
  ASSERT_TRUE(view.Valid());
  ShapeRecord record;
  // The order is left, right, top, bottom: columns 2 to 30, rows 2 to 20. The checks below take
  // the middles, column 16 and row 11.
  EdRect r{2, 30, 2, 20};
  ASSERT_GT(BuildRoundedRectShape(&r, 8, &record), 0);
  DrawOutlinePolygon(reinterpret_cast<const int16_t*>(&record));
  const std::string rows = view.All();
  // The straight parts of the four sides, and no corner of the plain rectangle.
  EXPECT_EQ('#', rows[2 * 65 + 16]);
  EXPECT_EQ('#', rows[20 * 65 + 16]);
  EXPECT_EQ('#', rows[11 * 65 + 2]);
  EXPECT_EQ('#', rows[11 * 65 + 30]);
  EXPECT_EQ('.', rows[2 * 65 + 2]);
  DrawOutlinePolygon(reinterpret_cast<const int16_t*>(&record));
  EXPECT_TRUE(view.Untouched());
}
