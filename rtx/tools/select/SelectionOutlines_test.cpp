// Closed pictures, shadows, the last figure and polygon, and the object's outline traced into
// an editable polygon.

#include <gtest/gtest.h>

#include "rtx/tools/select/SelectTools_test.h"

using namespace selecttest;

// A picture closed takes its selection and its last polygon with it: the next picture made
// in the same memory (as the heap often hands out) starts with neither.
TEST(ClosedPictures, LeaveNoSelectionNorPolygonToTheNextPicture) {
  alignas(VDefData) unsigned char place[sizeof(VDefData)];
  auto* first = new (place) VDefData(nullptr);
  ASSERT_TRUE(first->MakeBlank(20, 10));
  SetCurrentPicture(first->Picture());
  RememberSelectionPolygon({{1, 1}, {8, 1}, {8, 8}});
  ASSERT_TRUE(SelectRegion(RectRegion(2, 2, 6, 6), 0));
  ASSERT_TRUE(SelectionExists());
  ASSERT_FALSE(LastSelectionPolygon().empty());
  first->~VDefData();

  auto* next = new (place) VDefData(nullptr);
  ASSERT_TRUE(next->MakeBlank(20, 10));
  SetCurrentPicture(next->Picture());
  EXPECT_FALSE(SelectionExists());
  EXPECT_TRUE(LastSelectionPolygon().empty());
  next->~VDefData();
  ForgetSelection();
  ForgetSelectionPolygon();
}

// A picture closed takes its undo steps with it: the next picture made in the same memory
// has none to take back; the last picture takes the undo buffers with it.
TEST(ClosedPictures, TakeTheirUndoStepsAndTheLastOneTheBuffers) {
  alignas(VDefData) unsigned char place[sizeof(VDefData)];
  auto* first = new (place) VDefData(nullptr);
  ASSERT_TRUE(first->MakeBlank(20, 10));
  first->MakeCurrent();
  ASSERT_NE(nullptr, LiveSaveBuffer());
  BeginUndoStep(kPencilTool);
  const EdRect r = {0, 5, 0, 5};
  SaveAreaForUndo(0, &r);
  first->Picture()->pixels[0] ^= 0xFF;
  PushPixelUndoStep();
  ASSERT_TRUE(UndoChainBelongsTo(first->Picture()));
  ASSERT_NE(0, GetUndoRedoState());
  first->~VDefData();
  EXPECT_EQ(nullptr, UndoBackUpChain().newest) << "the steps went with their picture";
  EXPECT_EQ(nullptr, LiveSaveBuffer()) << "no picture is left";

  auto* next = new (place) VDefData(nullptr);
  ASSERT_TRUE(next->MakeBlank(20, 10));
  next->MakeCurrent();
  EXPECT_EQ(0, GetUndoRedoState());
  next->~VDefData();
}

// The shadow's parts: the circular blur's weights, one layer over another, and the shadow
// beside and around a small image on fixtures small enough to count.
TEST(SelectionShadow, KernelsAndLayersOverLayers) {
  EXPECT_EQ(std::vector<int32_t>{255}, CircularKernel(0)) << "no blur: one weight";
  EXPECT_EQ((std::vector<int32_t>{0, 64, 0, 64, 127, 64, 0, 64, 0}), CircularKernel(1));
  struct Case {
    int32_t e, f;         // source and target coverage
    uint8_t source, target;
    int32_t mask, value;  // afterwards
  };
  const Case cases[] = {
      {255, 255, 200, 10, 255, 200},  // opaque over anything
      {128, 255, 200, 10, 255, (127 * 255 * 10) / (255 * 255) + 128 * 200 / 255},
      {128, 128, 200, 10, 192, (127 * 128 * 10) / (192 * 255) + 128 * 200 / 192},
      {100, 0, 200, 10, 100, 200},    // only the source covers: taken as it is
      {0, 77, 200, 10, 77, 10},       // only the target: it stays
  };
  for (const Case& c : cases) {
    EdgeImage dst, src;
    dst.width = dst.height = src.width = src.height = 1;
    dst.bpp = src.bpp = 1;
    dst.mask = {(uint8_t)c.f};
    dst.pixels = {c.target};
    src.mask = {(uint8_t)c.e};
    src.pixels = {c.source};
    CompositeOver(dst, src, 0, 0);
    EXPECT_EQ(c.mask, dst.mask[0]) << c.e << " over " << c.f;
    EXPECT_EQ(c.value, dst.pixels[0]) << c.e << " over " << c.f;
  }
}

TEST(SelectionShadow, BesideAndAroundOnSmallImages) {
  // A 4 x 3 image of one grey level 200, wholly selected.
  EdgeImage in;
  in.width = 4, in.height = 3, in.bpp = 1;
  in.mask.assign(12, 255);
  in.pixels.assign(12, 200);
  GradationDef blackToWhite{};
  blackToWhite.stopWord = 2;
  blackToWhite.colours[1] = 0xFFFFFF;
  blackToWhite.positions[1] = 100;
  auto make = [&](const ShadowRequest& q, EdgeImage* out, int32_t* x, int32_t* y) {
    return MakeShadowImage(in, q, 99, out, x, y);
  };
  auto at = [](const EdgeImage& e, int32_t x, int32_t y) { return (int32_t)e.pixels[(size_t)y * e.width + x]; };
  auto maskAt = [](const EdgeImage& e, int32_t x, int32_t y) { return (int32_t)e.mask[(size_t)y * e.width + x]; };
  EdgeImage out;
  int32_t x = -1, y = -1;

  // A drop shadow at (5, 5) without blur: 5 wider and higher, one copy of the mask.
  ShadowRequest drop;
  drop.x = 5, drop.y = 5, drop.kind = kShadowDrop, drop.colour = 0x303030, drop.gradation = blackToWhite;
  ASSERT_TRUE(make(drop, &out, &x, &y));
  EXPECT_EQ(9, out.width);
  EXPECT_EQ(8, out.height);
  EXPECT_EQ(0, x);
  EXPECT_EQ(0, y);
  int32_t shadowPixels = 0;
  for (int32_t j = 0; j < out.height; ++j)
    for (int32_t i = 0; i < out.width; ++i) {
      const bool image = i < 4 && j < 3, shadow = i >= 5 && j >= 5;
      if (shadow) shadowPixels += at(out, i, j) == 0x30 && maskAt(out, i, j) == 255;
      else if (image) EXPECT_EQ(200, at(out, i, j));
      else {
        EXPECT_EQ(0, maskAt(out, i, j)) << i << "," << j;
        EXPECT_EQ(99, at(out, i, j)) << "the background colour";
      }
    }
  EXPECT_EQ(12, shadowPixels);
  // Half transparent: the mask at half.
  drop.opacity = 50;
  ASSERT_TRUE(make(drop, &out, &x, &y));
  EXPECT_EQ(127, maskAt(out, 6, 6));
  drop.opacity = 100;

  // A continuous shadow of one colour to the left: the image moves 4 to the right inside,
  // the copies fill every column before it.
  ShadowRequest left;
  left.x = -4, left.y = 0, left.colour = 0x303030;
  ASSERT_TRUE(make(left, &out, &x, &y));
  EXPECT_EQ(8, out.width);
  EXPECT_EQ(3, out.height);
  EXPECT_EQ(4, x);
  EXPECT_EQ(0, y);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(0x30, at(out, i, 1)) << i;
  EXPECT_EQ(200, at(out, 4, 1));
  EXPECT_EQ(255, maskAt(out, 0, 2));

  // A blur widens the image by twice the radius on each axis and softens the far edge.
  drop.blur = 2;
  ASSERT_TRUE(make(drop, &out, &x, &y));
  EXPECT_EQ(13, out.width);
  EXPECT_EQ(2, x) << "the image lies inside the blur's margin";
  EXPECT_GT(maskAt(out, 12, 10), 0);
  EXPECT_LT(maskAt(out, 12, 10), 255) << "a soft edge";

  // Around, 2 on every side: the shrinking area takes the gradation's colours step by step
  // from the shadow colour (3 steps: ramp entries 66 and 133 of 200, black to white).
  ShadowRequest around;
  around.beside = false, around.x = 2, around.y = 2, around.colour = 0x000000, around.gradation = blackToWhite;
  ASSERT_TRUE(make(around, &out, &x, &y));
  EXPECT_EQ(8, out.width);
  EXPECT_EQ(7, out.height);
  EXPECT_EQ(2, x);
  EXPECT_EQ(2, y);
  EXPECT_EQ(0, at(out, 0, 0));
  EXPECT_EQ(66 * 255 / 199, at(out, 1, 1));
  EXPECT_EQ(66 * 255 / 199, at(out, 6, 5));
  EXPECT_EQ(200, at(out, 2, 2));
  EXPECT_EQ(255, maskAt(out, 7, 6));
  // Reversed, the first growing step takes the ramp from its white end.
  around.kind = kShadowReversed;
  ASSERT_TRUE(make(around, &out, &x, &y));
  EXPECT_EQ((199 - 66) * 255 / 199, at(out, 1, 1));

  // The grey level of a colour is the mean of its three bytes.
  left.colour = 0x000030;
  ASSERT_TRUE(make(left, &out, &x, &y));
  EXPECT_EQ(0x10, at(out, 0, 1));
}

namespace {
void (*gShadowSteps)(HWND) = nullptr;
void CALLBACK ShadowStepTimer(HWND, UINT, UINT_PTR id, DWORD) {
  RDialog* top = RDialog::TopDialog();
  if (!top || !top->GetHandle() || !IsWindowVisible(top->GetHandle())) return;
  KillTimer(nullptr, id);
  gShadowSteps(top->GetHandle());
}
}  // namespace

// The shadows through the program's own dialogs: from the menu command or the selection
// panel's button, cancelled, beside a selection still in the picture and around a moved one,
// each committed as one undo step; palette pictures have none.
TEST_F(SelectTools, ShadowsAreCastBesideAndAroundTheSelection) {
  // The dialogs' sliders, as the program registers them at its start.
  RegisterControlClasses(GetModuleHandleA(nullptr));
  auto shadow = [&](UINT command, bool ok, bool fromPanel) {
    gShadowSteps = ok ? [](HWND d) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(d, IDOK)); }
                      : [](HWND d) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(d, IDCANCEL)); };
    SetTimer(nullptr, 0, 20, ShadowStepTimer);
    if (fromPanel) Choose((int32_t)command);
    else Menu(command);
  };
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_SHADOW_BESIDE)) << "no selection";
  ShadowOffsetX.Set(3);
  ShadowOffsetY.Set(2);
  ShadowColour.Set(0x00102030);
  ShadowOpacity.Set(100);
  ShadowKind.Set(kShadowDrop);
  ShadowBlur.Set(0);
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  ASSERT_TRUE(IsQuorCommandEnabled(CM_RTX_SHADOW_BESIDE));
  ASSERT_TRUE(IsQuorCommandEnabled(CM_RTX_SHADOW_AROUND));

  shadow(CM_RTX_SHADOW_BESIDE, false, false);
  EXPECT_FALSE(SelectionLifted()) << "cancelled: nothing happens";
  EXPECT_EQ(original, Pixels());

  shadow(CM_RTX_SHADOW_BESIDE, true, false);
  EXPECT_EQ(3, ShadowOffsetX.Get()) << "the dialog kept the settings";
  EXPECT_EQ(kShadowDrop, ShadowKind.Get());
  ASSERT_TRUE(SelectionLifted());
  const EdRect r = CurrentSelection().rect;
  EXPECT_EQ(10, r.left);
  EXPECT_EQ(22, r.right);
  EXPECT_EQ(10, r.top);
  EXPECT_EQ(21, r.bottom);
  EXPECT_EQ(Was(10, 10), Pixel(10, 10)) << "the image stays where it was";
  EXPECT_EQ(0x00102030u, Pixel(22, 21)) << "the drop shadow's far corner";
  EXPECT_EQ(0x00102030u, Pixel(20, 12));
  EXPECT_EQ(Was(20, 11), Pixel(20, 11)) << "beside the shadow the picture shows";
  EXPECT_EQ(0, MaskAt(20, 11));
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(0x00102030u, Pixel(13, 21));
  ExpectUndoRedo(original);
  Choose(1);

  // Around a moved selection (the panel's button): 2 dots on every side, graded from the
  // shadow colour along the shadow gradation (black to white).
  ShadowAroundX.Set(2);
  ShadowAroundY.Set(2);
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  KeyDown(VK_RIGHT);
  shadow(CM_RTX_SHADOW_AROUND, true, true);
  const EdRect a = CurrentSelection().rect;
  EXPECT_EQ(9, a.left);
  EXPECT_EQ(22, a.right);
  EXPECT_EQ(8, a.top);
  EXPECT_EQ(21, a.bottom);
  EXPECT_EQ(Was(10, 10), Pixel(11, 10)) << "the moved image on top";
  EXPECT_EQ(0x00545454u, Pixel(10, 15)) << "the moved image's place, under its shadow";
  Char(VK_RETURN);
  EXPECT_EQ(0x00102030u, Pixel(9, 8)) << "the outer ring in the shadow colour";
  EXPECT_EQ(0x00545454u, Pixel(10, 9)) << "the next ring a third along the gradation";
  Choose(1);
  EXPECT_EQ(original, Pixels()) << "move and shadow are one step";

  // 256-colour pictures have no shadows.
  vdatadef* p = document->Picture();
  const uint16_t bits = p->bits;
  const uint32_t flags = p->flags;
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  p->bits = 8;
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_SHADOW_BESIDE));
  EXPECT_FALSE(ShadowSelection(true));
  p->flags |= kPictGrey;
  EXPECT_TRUE(ShadowPossible()) << "grey pictures have them";
  p->flags = flags;
  p->bits = bits;
  Char(VK_ESCAPE);
}

namespace {
int32_t VertexAt(const std::vector<ShapePoint>& points, int32_t x, int32_t y) {
  for (size_t i = 0; i < points.size(); ++i)
    if (points[i].x == x && points[i].y == y) return (int32_t)i;
  return -1;
}
}  // namespace

// A figure stored as the last one lets the selection go, wherever it comes from: one still
// in the picture is forgotten, a lifted one is put down where it floats as one undo step.
TEST_F(SelectTools, StoringTheLastFigureLetsTheSelectionGo) {
  const ShapePoint line[2] = {{2, 2}, {8, 8}};
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  ASSERT_TRUE(SelectionExists());
  StoreLastShape(kLineTool, 2, line);
  EXPECT_FALSE(SelectionExists());
  EXPECT_TRUE(LastShapeExists());
  EXPECT_EQ(original, Pixels());

  Drag({{10, 10}, {19, 19}});
  Drag({{15, 15}, {35, 20}});
  ASSERT_TRUE(SelectionLifted());
  const std::vector<unsigned char> moved = Pixels();
  StoreLastShape(kLineTool, 2, line);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(moved, Pixels()) << "put down where it floated";
  EXPECT_EQ(Was(10, 10), Pixel(30, 15));
  ExpectUndoRedo(original);
}

// After a polygon selection, 41 brings the polygon back with handles: a vertex dragged, a
// vertex added on a side and removed with Ctrl, the first vertex moving with its closing
// copy; a press away asks "選択を確定します。" (No keeps editing, Yes selects the inside).
TEST_F(SelectTools, TheLastPolygonComesBackToBeEdited) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  gBoxTexts.clear();
  Choose(kRectSelectTool);
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_EDIT_LAST_POLYGON)) << "no polygon selected yet";
  Menu(CM_RTX_EDIT_LAST_POLYGON);
  EXPECT_EQ(nullptr, dynamic_cast<PolyEditSelect*>(CurrentTool()));

  Choose(kPolygonSelectTool);
  auto click = [&](int32_t x, int32_t y, WPARAM keys = 0) {
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON | keys, At(x, y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, keys, At(x, y));
    PumpMessages();
  };
  click(5, 5);
  click(25, 5);
  click(25, 25);
  click(5, 25);
  SendMessageA(view->HWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, At(5, 25));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(5, 25));
  PumpMessages();
  ASSERT_TRUE(SelectionExists());
  Char(VK_ESCAPE);
  // A selection made since is let go: the polygon becomes the last figure in its place.
  Choose(kRectSelectTool);
  Drag({{40, 20}, {50, 30}});
  ASSERT_TRUE(SelectionExists());
  ASSERT_TRUE(IsQuorCommandEnabled(CM_RTX_EDIT_LAST_POLYGON));
  Menu(CM_RTX_EDIT_LAST_POLYGON);
  EXPECT_FALSE(SelectionExists()) << "the last figure stored drops the selection";
  auto* tool = dynamic_cast<PolyEditSelect*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  auto points = [&] { return tool->Editor().Points(); };
  const size_t count = points().size();
  ASSERT_GE(count, 5u);
  EXPECT_EQ(points().front().x, points().back().x) << "closed by a copy of the first point";
  ASSERT_GE(VertexAt(points(), 25, 25), 0);

  Drag({{25, 25}, {30, 30}, {35, 35}});
  EXPECT_GE(VertexAt(points(), 35, 35), 0) << "the vertex was dragged";
  EXPECT_LT(VertexAt(points(), 25, 25), 0);
  click(15, 5);
  EXPECT_EQ(count + 1, points().size()) << "a click on a side adds a vertex";
  EXPECT_GE(VertexAt(points(), 15, 5), 0);
  HoldKey(VK_CONTROL, true);
  click(15, 5, MK_CONTROL);
  HoldKey(VK_CONTROL, false);
  EXPECT_EQ(count, points().size()) << "Ctrl-click removes it";
  EXPECT_LT(VertexAt(points(), 15, 5), 0);
  Drag({{5, 5}, {4, 4}, {3, 3}});
  EXPECT_EQ(3, points().front().x);
  EXPECT_EQ(3, points().back().y) << "the closing copy follows the first vertex";

  gBoxAnswer = IDNO;
  click(50, 36);
  ASSERT_EQ(1u, gBoxTexts.size());
  EXPECT_NE(std::string::npos, gBoxTexts[0].find("選択を確定します。"));
  EXPECT_EQ(tool, CurrentTool()) << "No keeps editing";
  gBoxAnswer = IDYES;
  click(50, 36);
  PumpMessages();
  ASSERT_TRUE(SelectionExists());
  EXPECT_TRUE(CurrentSelection().Contains(33, 33)) << "the dragged corner's part";
  EXPECT_TRUE(CurrentSelection().Contains(3, 3));
  EXPECT_FALSE(CurrentSelection().Contains(40, 10));
  EXPECT_NE(nullptr, dynamic_cast<PictSel*>(CurrentTool())) << "the selection tool takes over";
  EXPECT_EQ(original, Pixels());
  SetClasslibMessageBoxHook(keep);
}

namespace {

// The 60 x 40 picture white with a black block from (20, 12) to (39, 27): one clear object.
void PaintBlockOnWhite(vdatadef* p) {
  auto paint = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t v) {
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * x, v, 3);
  };
  paint(0, 0, 59, 39, 255);
  paint(20, 12, 39, 27, 0);
}

}  // namespace

// Command 40 traces the object inside the selection into the polygon editor. Without a
// selection it fails silently and the rectangle selection takes over, even with a line
// stored as the last figure; a plain selection and one mostly plain say why.
TEST_F(SelectTools, TheObjectsOutlineBecomesAnEditablePolygon) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  gBoxTexts.clear();
  PaintBlockOnWhite(document->Picture());

  Choose(kLineTool);
  const ShapePoint line[2] = {{2, 2}, {50, 30}};
  StoreLastShape(kLineTool, 2, line);
  Menu(CM_RTX_AUTO_OUTLINE);
  PumpMessages();
  EXPECT_EQ(nullptr, dynamic_cast<PolyEditSelect*>(CurrentTool())) << "no selection: no polygon";
  ASSERT_NE(nullptr, CurrentTool());
  EXPECT_EQ(kRectSelectTool, CurrentTool()->toolId) << "the rectangle selection instead";
  EXPECT_TRUE(gBoxTexts.empty()) << "silently";

  struct Case {
    const char* name;
    EdRect box;
    const char* message;
    bool greyField;  // the block's corner in a grey field: no margin of background to cut off
  };
  const Case plain[] = {
      {"all white", {42, 55, 2, 35}, "選択できる画像がありません。", false},
      {"three quarters plain", {34, 58, 22, 38}, "範囲を狭めて", true},
  };
  for (const Case& c : plain) {
    SCOPED_TRACE(c.name);
    gBoxTexts.clear();
    if (c.greyField) {
      vdatadef* p = document->Picture();
      for (int32_t y = 22; y < p->height; ++y)
        for (int32_t x = 34; x < p->width; ++x)
          if (x > 39 || y > 27) std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * x, 200, 3);
    }
    Choose(kRectSelectTool);
    Drag({{c.box.left, c.box.top}, {c.box.right, c.box.bottom}});
    Menu(CM_RTX_AUTO_OUTLINE);
    PumpMessages();
    ASSERT_EQ(1u, gBoxTexts.size());
    EXPECT_NE(std::string::npos, gBoxTexts[0].find(c.message)) << gBoxTexts[0];
    EXPECT_EQ(nullptr, dynamic_cast<PolyEditSelect*>(CurrentTool()));
  }
  PaintBlockOnWhite(document->Picture());

  gBoxTexts.clear();
  ForgetSelectionPolygon();
  Choose(kRectSelectTool);
  Drag({{10, 4}, {49, 35}});
  ClearLastShape();
  const std::vector<unsigned char> before(document->Picture()->pixels,
                                          document->Picture()->pixels + document->Picture()->pixelBytes);
  Menu(CM_RTX_AUTO_OUTLINE);
  EXPECT_TRUE(gBoxTexts.empty());
  auto* tool = dynamic_cast<PolyEditSelect*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  EXPECT_FALSE(SelectionExists()) << "the outline, stored as the last figure, takes the selection's place";
  EXPECT_EQ(before, std::vector<unsigned char>(document->Picture()->pixels,
                                               document->Picture()->pixels + document->Picture()->pixelBytes));
  const std::vector<ShapePoint>& q = tool->Editor().Points();
  ASSERT_GE(q.size(), 5u);
  // The outline is the last figure, a polygon of the lines tool without the closing copy,
  // and 73 is offered; it is not the last selection's polygon until it is selected.
  ASSERT_EQ(kLineTool, LastShapeToolId());
  const std::vector<ShapePoint> stored = LastShapePoints();
  ASSERT_EQ(q.size() - 1, stored.size());
  EXPECT_EQ(0, std::memcmp(q.data(), stored.data(), stored.size() * sizeof(ShapePoint)));
  EXPECT_TRUE(GetEditStateFlags() & 0x02) << "73 is offered";
  EXPECT_TRUE(LastSelectionPolygon().empty());
  for (const ShapePoint& v : q) {
    // Every vertex hugs the block's border.
    const bool nearX = v.x >= 17 && v.x <= 42, nearY = v.y >= 9 && v.y <= 30;
    const bool onBorder = std::abs(v.x - 20) <= 2 || std::abs(v.x - 39) <= 2 || std::abs(v.y - 12) <= 2 ||
                          std::abs(v.y - 27) <= 2;
    EXPECT_TRUE(nearX && nearY && onBorder) << v.x << "," << v.y;
  }
  // And it goes all the way round the block.
  int32_t minX = 9999, maxX = -1, minY = 9999, maxY = -1;
  for (const ShapePoint& v : q) {
    minX = std::min<int32_t>(minX, v.x), maxX = std::max<int32_t>(maxX, v.x);
    minY = std::min<int32_t>(minY, v.y), maxY = std::max<int32_t>(maxY, v.y);
  }
  EXPECT_LE(minX, 21);
  EXPECT_GE(maxX, 38);
  EXPECT_LE(minY, 13);
  EXPECT_GE(maxY, 26);
  gBoxAnswer = IDYES;
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(55, 37));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(55, 37));
  PumpMessages();
  ASSERT_TRUE(SelectionExists());
  EXPECT_TRUE(CurrentSelection().Contains(30, 20));
  EXPECT_FALSE(CurrentSelection().Contains(12, 6));
  EXPECT_LE(CurrentSelection().rect.left, 21);
  EXPECT_GE(CurrentSelection().rect.right, 38);
  EXPECT_EQ(stored.size(), LastSelectionPolygon().size()) << "selected, it is the last polygon selection";
  SetClasslibMessageBoxHook(keep);
}

// The traced outline is edited by its anchors alone: at most nine, ascending from point 0.
// Space moves nothing; an anchor dragged off the edge comes back onto the nearest edge with
// the outline between its neighbours traced again and the rest kept; with Ctrl it is joined
// to them by two straight sides; dragged across the object, its traced ways round would
// run along the rest of the outline and stay straight; a vertex that is no anchor becomes
// one at a click, and '.' takes a vertex away with the anchors kept on their points.
TEST_F(SelectTools, TheOutlinesAnchorsAreDraggedAndTracedAgain) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  gBoxTexts.clear();
  PaintBlockOnWhite(document->Picture());
  PolyEditSelect* tool = TraceOutlineIn({10, 49, 4, 35});
  ASSERT_NE(nullptr, tool);
  const PolylineEd& editor = tool->Editor();
  ASSERT_TRUE(editor.Automatic());
  auto dump = [&] {
    std::string d;
    for (const ShapePoint& v : editor.Points()) d += std::to_string(v.x) + "," + std::to_string(v.y) + " ";
    d += "| ";
    for (int32_t a : editor.Anchors()) d += std::to_string(a) + " ";
    return d;
  };
  auto checkAnchors = [&] {
    const std::vector<int32_t>& a = editor.Anchors();
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(0, a.front()) << dump();
    for (size_t i = 1; i < a.size(); ++i) EXPECT_LT(a[i - 1], a[i]) << dump();
    EXPECT_LT(a.back(), (int32_t)editor.Points().size() - 1) << dump();
    EXPECT_EQ(editor.Points().front().x, editor.Points().back().x);
    EXPECT_EQ(editor.Points().front().y, editor.Points().back().y);
  };
  checkAnchors();
  EXPECT_LE(editor.Anchors().size(), 9u) << dump();
  EXPECT_GE(editor.Anchors().size(), 4u) << dump();
  // The anchor on the right-hand side, nearest its middle.
  auto rightAnchor = [&] {
    int32_t best = -1;
    for (int32_t a : editor.Anchors()) {
      const ShapePoint v = editor.Points()[(size_t)a];
      if (v.x >= 36 && (best < 0 || std::abs(v.y - 20) < std::abs(editor.Points()[(size_t)best].y - 20))) best = a;
    }
    return best;
  };
  const int32_t a = rightAnchor();
  ASSERT_GE(a, 0) << dump();
  const ShapePoint va = editor.Points()[(size_t)a];
  const std::vector<ShapePoint> before = editor.Points();
  const std::vector<int32_t> anchorsBefore = editor.Anchors();

  HoldKey(VK_SPACE, true);
  Drag({{va.x, va.y}, {va.x + 4, va.y}, {va.x + 8, va.y + 2}});
  HoldKey(VK_SPACE, false);
  EXPECT_EQ(before.size(), editor.Points().size());
  EXPECT_EQ(0, std::memcmp(before.data(), editor.Points().data(), before.size() * sizeof(ShapePoint)))
      << "Space moves nothing";

  // Off the edge and back: the moved anchor snaps onto the block's edge again.
  const size_t anchors = editor.Anchors().size();
  Drag({{va.x, va.y}, {va.x + 4, va.y}, {va.x + 8, va.y + 1}});
  checkAnchors();
  // The last figure follows the edit, so 73 draws the outline as it now is.
  ASSERT_EQ(kLineTool, LastShapeToolId());
  EXPECT_EQ(editor.Points().size(), LastShapePoints().size());
  EXPECT_EQ(0, std::memcmp(editor.Points().data(), LastShapePoints().data(),
                           std::min(editor.Points().size(), LastShapePoints().size()) * sizeof(ShapePoint)));
  EXPECT_EQ(anchors, editor.Anchors().size()) << dump();
  for (const ShapePoint& v : editor.Points()) {
    const bool onBorder = std::abs(v.x - 20) <= 2 || std::abs(v.x - 39) <= 2 || std::abs(v.y - 12) <= 2 ||
                          std::abs(v.y - 27) <= 2;
    EXPECT_TRUE(onBorder && v.x >= 17 && v.x <= 42) << v.x << "," << v.y << " " << dump();
  }
  // Only the stretch between the moved anchor's neighbours changed.
  {
    const size_t b = (size_t)(std::find(anchorsBefore.begin(), anchorsBefore.end(), a) - anchorsBefore.begin());
    const int32_t n = (int32_t)before.size() - 1;
    const int32_t previous = b ? anchorsBefore[b - 1] : anchorsBefore.back();
    const int32_t next = b + 1 < anchorsBefore.size() ? anchorsBefore[b + 1] : n;
    for (int32_t i = 0; i < n; ++i) {
      const bool inside = a == 0 ? (i > previous || i < next) : (i > previous && i < next);
      if (!inside) {
        EXPECT_GE(VertexAt(editor.Points(), before[(size_t)i].x, before[(size_t)i].y), 0) << i << " " << dump();
      }
    }
    EXPECT_LT(VertexAt(editor.Points(), va.x + 8, va.y + 1), 0) << "not where it was let go";
  }

  // With Ctrl the moved anchor is joined to its neighbours by straight sides.
  {
    const std::vector<ShapePoint> was = editor.Points();
    const std::vector<int32_t> an = editor.Anchors();
    size_t b = 0;
    for (size_t i = 0; i < an.size(); ++i) {
      const ShapePoint v = was[(size_t)an[i]];
      if (v.x <= 23 && (b == 0 || std::abs(v.y - 20) < std::abs(was[(size_t)an[b]].y - 20))) b = i;
    }
    const int32_t g = an[b], previous = b ? an[b - 1] : an.back();
    const int32_t next = b + 1 < an.size() ? an[b + 1] : (int32_t)was.size() - 1;
    const ShapePoint from = was[(size_t)g], to = {(int16_t)(from.x - 6), (int16_t)(from.y + 1)};
    std::vector<ShapePoint> expected;
    if (g == 0) {
      expected.push_back(to);
      for (int32_t i = next; i <= previous; ++i) expected.push_back(was[(size_t)i]);
      expected.push_back(to);
    } else {
      for (int32_t i = 0; i <= previous; ++i) expected.push_back(was[(size_t)i]);
      expected.push_back(to);
      for (int32_t i = next; i < (int32_t)was.size(); ++i) expected.push_back(was[(size_t)i]);
    }
    HoldKey(VK_CONTROL, true);
    Drag({{from.x, from.y}, {from.x - 3, from.y}, {to.x, to.y}}, MK_CONTROL);
    HoldKey(VK_CONTROL, false);
    ASSERT_EQ(expected.size(), editor.Points().size()) << dump();
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(expected[i].x, editor.Points()[i].x) << i;
      EXPECT_EQ(expected[i].y, editor.Points()[i].y) << i;
    }
    checkAnchors();
    EXPECT_EQ(an.size(), editor.Anchors().size());
  }

  // Dragged across the object, the anchor lands on the far edge. The traced way round from
  // the previous anchor would run along the rest of the outline, so it becomes a straight
  // side; the way on follows the far edge to the next anchor (pulled off it with Ctrl
  // before), which comes back onto the edge.
  {
    const std::vector<ShapePoint> was = editor.Points();
    const std::vector<int32_t> an = editor.Anchors();
    size_t b = an.size();
    for (size_t i = 0; i < an.size(); ++i)
      if (was[(size_t)an[i]].x >= 37 && was[(size_t)an[i]].y >= 20) b = i;
    ASSERT_LT(b, an.size()) << dump();
    ASSERT_GT(b, 0u);
    ASSERT_LT(b + 1, an.size());
    const ShapePoint from = was[(size_t)an[b]], previous = was[(size_t)an[b - 1]], next = was[(size_t)an[b + 1]];
    Drag({{from.x, from.y}, {30, 30}, {16, 18}});
    checkAnchors();
    ASSERT_EQ(an.size(), editor.Anchors().size()) << dump();
    const int32_t g = editor.Anchors()[b];
    const std::vector<ShapePoint>& q = editor.Points();
    EXPECT_LE(std::abs(q[(size_t)g].x - 20), 2) << "on the block's left edge: " << dump();
    EXPECT_EQ(previous.x, q[(size_t)g - 1].x) << "straight from the previous anchor: " << dump();
    EXPECT_EQ(previous.y, q[(size_t)g - 1].y);
    const ShapePoint onward = q[(size_t)editor.Anchors()[b + 1]];
    EXPECT_LT(next.x, 18) << "the next anchor was off the edge";
    EXPECT_LE(std::abs(onward.x - 20), 2) << "and is on it again: " << dump();
    EXPECT_LE(std::abs(onward.y - next.y), 2) << dump();
    for (int32_t i = g; i <= editor.Anchors()[b + 1]; ++i)
      EXPECT_LE(std::abs(q[(size_t)i].x - 20), 2) << "along the left edge: " << dump();
  }

  // A click on a vertex that is no anchor makes it one.
  {
    const std::vector<int32_t> an = editor.Anchors();
    const std::vector<ShapePoint>& q = editor.Points();
    int32_t plain = -1;
    for (int32_t i = 1; i + 1 < (int32_t)q.size() && plain < 0; ++i)
      if (!std::binary_search(an.begin(), an.end(), i)) plain = i;
    ASSERT_GE(plain, 0) << dump();
    const ShapePoint v = q[(size_t)plain];
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(v.x, v.y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(v.x, v.y));
    PumpMessages();
    EXPECT_EQ(an.size() + 1, editor.Anchors().size()) << dump();
    checkAnchors();
  }

  // '.' takes the vertex under the pointer away; the anchors keep to their points.
  {
    const std::vector<ShapePoint> was = editor.Points();
    const std::vector<int32_t> an = editor.Anchors();
    const int32_t gone = an[1];
    const ShapePoint v = was[(size_t)gone];
    SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(v.x, v.y));
    Char('.');
    ASSERT_EQ(was.size() - 1, editor.Points().size()) << dump();
    EXPECT_EQ(an.size() - 1, editor.Anchors().size()) << dump();
    checkAnchors();
    for (size_t i = 2; i < an.size(); ++i) {
      const ShapePoint w = was[(size_t)an[i]], q = editor.Points()[(size_t)editor.Anchors()[i - 1]];
      EXPECT_TRUE(w.x == q.x && w.y == q.y) << i << " " << dump();
    }
  }

  // Yes at a click away selects the outline's inside.
  gBoxAnswer = IDYES;
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(57, 38));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(57, 38));
  PumpMessages();
  ASSERT_TRUE(SelectionExists());
  EXPECT_GE(CurrentSelection().rect.left, 15);
  EXPECT_LE(CurrentSelection().rect.right, 41);
  EXPECT_EQ(nullptr, CurrentAutoOutline()) << "the traced outline ends with its editor";
  SetClasslibMessageBoxHook(keep);
}

namespace {

// Every vertex of a traced outline (closed) lies where the disc's ramp leaves its dark inside,
// and the outline winds once round the disc's middle.
void ExpectOnceRoundDisc(const std::vector<ShapePoint>& q, double cx, double cy, double radius, double soft) {
  std::string dump;
  for (const ShapePoint& v : q) dump += std::to_string(v.x) + "," + std::to_string(v.y) + " ";
  double turned = 0;
  for (size_t i = 0; i + 1 < q.size(); ++i) {
    EXPECT_NEAR(radius - soft / 2, std::hypot(q[i].x - cx, q[i].y - cy), 2.5) << q[i].x << "," << q[i].y << " " << dump;
    double a = std::atan2(q[i + 1].y - cy, q[i + 1].x - cx) - std::atan2(q[i].y - cy, q[i].x - cx);
    if (a > M_PI) a -= 2 * M_PI;
    if (a < -M_PI) a += 2 * M_PI;
    turned += a;
  }
  EXPECT_NEAR(2 * M_PI, std::abs(turned), 0.01) << "once round: " << dump;
}

// The 60 x 40 picture white with a black disc whose edge fades to white over soft dots:
// black within radius - soft / 2 of the centre, white from radius + soft / 2 on.
void PaintSoftDisc(vdatadef* p, double cx, double cy, double radius, double soft) {
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) {
      const double d = std::hypot(x - cx, y - cy), t = (d - (radius - soft / 2)) / soft;
      std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * x, (int)std::lround(std::clamp(t, 0.0, 1.0) * 255), 3);
    }
}

}  // namespace

// The outline of an object with a soft edge goes all the way round it: every vertex lies
// where the ramp leaves the dark object (a pixel darker than its neighbours' mean makes the
// edge), and the polygon winds once round the object's middle.
TEST_F(SelectTools, TheOutlineGoesRoundSoftObjects) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  struct Case {
    const char* name;
    double cx, cy, radius, soft;
    EdRect box;
  };
  const Case cases[] = {
      {"a large disc with a broad edge", 30, 20, 14, 6, {8, 52, 1, 38}},
      {"a small disc", 22, 17, 7, 3, {8, 36, 3, 31}},
      {"a disc off the selection's middle", 36, 21, 10, 4, {20, 56, 5, 38}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gBoxTexts.clear();
    PaintSoftDisc(document->Picture(), c.cx, c.cy, c.radius, c.soft);
    PolyEditSelect* tool = TraceOutlineIn(c.box);
    EXPECT_TRUE(gBoxTexts.empty());
    ASSERT_NE(nullptr, tool);
    ExpectOnceRoundDisc(tool->Editor().Points(), c.cx, c.cy, c.radius, c.soft);
    KeyDown(VK_ESCAPE);
  }
  SetClasslibMessageBoxHook(keep);
}

// Before tracing, command 40 closes a rough selection in on the object inside it: cut down to
// the pixels that differ from the background colour, a dot of margin, and one dot more with
// the widening's soft edge. A selection that holds nothing else keeps its extent. A small
// object in a corner of the whole picture, which would leave three quarters of the selection
// plain, is traced all round.
TEST_F(SelectTools, ARoughSelectionClosesInOnItsObject) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  const double cx = 13, cy = 11, radius = 7, soft = 2;
  PaintSoftDisc(document->Picture(), cx, cy, radius, soft);
  const vdatadef* p = document->Picture();
  EdRect content{p->width, -1, p->height, -1};
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x)
      if (Pixel(x, y) != 0xFFFFFFu) {
        content.left = std::min(content.left, x), content.right = std::max(content.right, x);
        content.top = std::min(content.top, y), content.bottom = std::max(content.bottom, y);
      }
  ASSERT_LT(content.right, 30) << "the disc lies in the top-left quarter";
  SelectionWidenEdge.Set(60);

  Choose(kRectSelectTool);
  Drag({{0, 0}, {59, 39}});
  ASSERT_TRUE(CloseSelectionInOnObject());
  const EdRect r = CurrentSelection().rect;
  EXPECT_EQ(content.left - 2, r.left);
  EXPECT_EQ(content.right + 2, r.right);
  EXPECT_EQ(content.top - 2, r.top);
  EXPECT_EQ(content.bottom + 2, r.bottom);
  const int32_t midY = (int32_t)cy;
  EXPECT_EQ(153, MaskAt(r.left, midY)) << "the soft dot at 60 %";
  EXPECT_EQ(255, MaskAt(r.left + 1, midY)) << "the margin, wholly";
  EXPECT_EQ(255, MaskAt(r.left + 1, r.top + 1)) << "the margin's corner: the whole rectangle";
  EXPECT_TRUE(SelectionSoftEdged());
  // While the mask plane is edited as a picture the selection is left alone, and that is no
  // shortage of memory.
  const EdRect closed = CurrentSelection().rect;
  document->Picture()->flags |= kPictMaskEdit;
  EXPECT_TRUE(CloseSelectionInOnObject());
  document->Picture()->flags &= ~kPictMaskEdit;
  EXPECT_EQ(closed.left, CurrentSelection().rect.left);
  EXPECT_EQ(closed.right, CurrentSelection().rect.right);
  // Wholly inside the object, nothing is cut off and nothing added.
  Char(VK_ESCAPE);
  Drag({{10, 8}, {16, 14}});
  ASSERT_TRUE(CloseSelectionInOnObject());
  EXPECT_EQ(10, CurrentSelection().rect.left);
  EXPECT_EQ(16, CurrentSelection().rect.right);
  EXPECT_EQ(8, CurrentSelection().rect.top);
  EXPECT_EQ(14, CurrentSelection().rect.bottom);
  EXPECT_FALSE(SelectionSoftEdged());

  gBoxTexts.clear();
  Char(VK_ESCAPE);
  PolyEditSelect* tool = TraceOutlineIn({0, 59, 0, 39});
  EXPECT_TRUE(gBoxTexts.empty()) << (gBoxTexts.empty() ? "" : gBoxTexts[0]);
  ASSERT_NE(nullptr, tool);
  ExpectOnceRoundDisc(tool->Editor().Points(), cx, cy, radius, soft);
  KeyDown(VK_ESCAPE);
  SetClasslibMessageBoxHook(keep);
}

// An anchor drag that would leave the outline four points or fewer (its closing copy
// counted) is taken back: the outline and its anchors stay as they were. Traced along the
// edges instead, the same drag is kept.
TEST_F(SelectTools, AnAnchorDragLeavingFourPointsIsTakenBack) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  PaintBlockOnWhite(document->Picture());
  PolyEditSelect* tool = TraceOutlineIn({10, 49, 4, 35});
  ASSERT_NE(nullptr, tool);
  const PolylineEd& editor = tool->Editor();
  ASSERT_TRUE(editor.Automatic());
  ASSERT_GE(editor.Anchors().size(), 2u);
  // Every vertex but those of three anchors far apart goes with '.', down to a triangle of
  // anchors.
  ShapePoint kept[3] = {};
  {
    const std::vector<ShapePoint>& q = editor.Points();
    const std::vector<int32_t>& an = editor.Anchors();
    ASSERT_GE(an.size(), 3u);
    int64_t best = -1;
    for (size_t i = 0; i < an.size(); ++i)
      for (size_t j = i + 1; j < an.size(); ++j)
        for (size_t k = j + 1; k < an.size(); ++k) {
          const ShapePoint u = q[(size_t)an[i]], v = q[(size_t)an[j]], w = q[(size_t)an[k]];
          const int64_t area = std::abs((int64_t)(v.x - u.x) * (w.y - u.y) - (int64_t)(w.x - u.x) * (v.y - u.y));
          if (area > best) best = area, kept[0] = u, kept[1] = v, kept[2] = w;
        }
  }
  auto same = [](ShapePoint a, ShapePoint b) { return a.x == b.x && a.y == b.y; };
  while (editor.Points().size() > 4) {
    const std::vector<ShapePoint> q = editor.Points();
    int32_t gone = -1;
    for (int32_t i = (int32_t)q.size() - 2; i >= 0 && gone < 0; --i) {
      if (same(q[(size_t)i], kept[0]) || same(q[(size_t)i], kept[1]) || same(q[(size_t)i], kept[2])) continue;
      // The pointer finds the first vertex whose handle it touches.
      bool first = true;
      for (int32_t j = 0; j < i; ++j)
        if (std::abs(q[(size_t)j].x - q[(size_t)i].x) <= 3 && std::abs(q[(size_t)j].y - q[(size_t)i].y) <= 3) first = false;
      if (first) gone = i;
    }
    ASSERT_GE(gone, 0) << "a vertex to take away";
    SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(q[(size_t)gone].x, q[(size_t)gone].y));
    Char('.');
    ASSERT_EQ(q.size() - 1, editor.Points().size());
  }
  const std::vector<ShapePoint> triangle = editor.Points();
  const std::vector<int32_t> anchors = editor.Anchors();
  ASSERT_EQ(std::vector<int32_t>({0, 1, 2}), anchors) << "a triangle of anchors";
  // The middle anchor pulled away from the block by four dots.
  const ShapePoint from = triangle[1];
  const int32_t dx = from.x > 30 ? 4 : from.x < 29 ? -4 : 0, dy = from.y > 20 ? 4 : from.y < 19 ? -4 : 0;
  HoldKey(VK_CONTROL, true);
  Drag({{from.x, from.y}, {from.x + dx / 2, from.y + dy / 2}, {from.x + dx, from.y + dy}}, MK_CONTROL);
  HoldKey(VK_CONTROL, false);
  ASSERT_EQ(triangle.size(), editor.Points().size());
  for (size_t i = 0; i < triangle.size(); ++i) EXPECT_TRUE(same(triangle[i], editor.Points()[i])) << i;
  EXPECT_EQ(anchors, editor.Anchors());
  EXPECT_EQ(triangle.size(), LastShapePoints().size()) << "the last figure as it was";

  Drag({{from.x, from.y}, {from.x + dx / 2, from.y + dy / 2}, {from.x + dx, from.y + dy}});
  EXPECT_LT(triangle.size(), editor.Points().size()) << "traced along the edges, the outline is kept";
  KeyDown(VK_ESCAPE);
  SetClasslibMessageBoxHook(keep);
}

// With the turn asked for and a free arc chosen, the ellipse's size is followed by three
// clicks: its turn, then the start and the end of its arc, each the pointer's direction
// from the centre; only then is it drawn.
TEST_F(SelectTools, AnEllipseTakesItsTurnAndArcByClicks) {
  EllipseTilted.Set(1);
  EllipsePortion.Set(4);
  NoEditAfterDrawing.Set(1);
  Choose(kEllipseTool);
  Drag({{10, 10}, {25, 20}, {40, 30}});  // centre (25, 20)
  EXPECT_EQ(original, Pixels()) << "the size alone draws nothing yet";
  auto clickAt = [&](int32_t x, int32_t y) {
    SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(x, y));
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(x, y));
    PumpMessages();
  };
  clickAt(25, 36);  // turned a quarter, toward +y
  EXPECT_EQ(original, Pixels());
  clickAt(45, 20);  // the arc starts at the direction 0, a quarter back in its own axes
  EXPECT_EQ(original, Pixels());
  clickAt(5, 20);   // and ends half a turn further
  EllipseOutline e{};
  ASSERT_TRUE(LastEllipse(kEllipseTool, &e));
  EXPECT_EQ(1440, e.rotation);
  EXPECT_EQ(4320, e.start);
  EXPECT_EQ(2880, e.end - e.start);
  EXPECT_NE(original, Pixels()) << "drawn after the last click";
}
