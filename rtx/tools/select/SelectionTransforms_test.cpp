// The numeric dialog and the selection's menu, handles and quads; the eraser chosen again.

#include <gtest/gtest.h>

#include "rtx/tools/select/SelectTools_test.h"

using namespace selecttest;

namespace {

int gDialogAnswer = 0;
int32_t gDialogWidth = 0, gDialogHeight = 0, gDialogAngle = 0;
int FakeNumericDialog(int32_t* width, int32_t* height, int32_t* angle) {
  *width = gDialogWidth ? gDialogWidth : *width;
  *height = gDialogHeight ? gDialogHeight : *height;
  *angle = gDialogAngle;
  return gDialogAnswer;
}

// The numeric dialog (command 9) through the real command: a half turn maps every pixel to
// its opposite one; Enter commits it as one undo step. Fitting the picture puts the
// selection at the origin in the picture's size; a side of 10,000 pixels is refused.
TEST_F(SelectTools, TheNumericDialogTurnsAndScalesTheSelection) {
  auto* keep = TheToolHost.numericTransformDialog;
  TheToolHost.numericTransformDialog = FakeNumericDialog;
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 14}});
  ASSERT_TRUE(SelectionExists());
  gDialogAnswer = 1, gDialogWidth = 25600, gDialogHeight = 25600, gDialogAngle = 18000;
  Choose(kNumericTransformCommand);
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(10, CurrentSelection().rect.left);
  EXPECT_EQ(19, CurrentSelection().rect.right);
  for (const POINT& at : std::vector<POINT>{{10, 10}, {19, 14}, {12, 13}})
    EXPECT_EQ(Was(29 - at.x, 24 - at.y), Pixel(at.x, at.y)) << at.x << "," << at.y;
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(Was(19, 14), Pixel(10, 10));
  ExpectUndoRedo(original);
  Choose(1);

  // A side of 10,000 pixels is refused; fitting the picture takes it to the origin.
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 14}});
  gDialogAnswer = 3, gDialogWidth = 10000, gDialogHeight = 5, gDialogAngle = 0;
  Choose(kNumericTransformCommand);
  EXPECT_FALSE(SelectionLifted()) << "refused: nothing changes";
  EXPECT_EQ(original, Pixels());
  gDialogAnswer = 2, gDialogWidth = 60, gDialogHeight = 40;
  Choose(kNumericTransformCommand);
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(0, CurrentSelection().rect.left);
  EXPECT_EQ(0, CurrentSelection().rect.top);
  EXPECT_EQ(59, CurrentSelection().rect.right);
  EXPECT_EQ(39, CurrentSelection().rect.bottom);
  EXPECT_EQ(Was(10, 10), Pixel(0, 0));
  EXPECT_EQ(Was(19, 14), Pixel(59, 39));
  Char(VK_ESCAPE);
  EXPECT_EQ(original, Pixels()) << "Esc puts the picture back";
  TheToolHost.numericTransformDialog = keep;
}

// The handles: the free-corner mode from the Edit menu drags a corner, a corner pulled past
// the diagonal (a concave shape) is refused; the scale handle doubles the selection; Shift
// turns in steps of 15 degrees.
// The right button on a selection opens its menu (2 in the full menu, 3 in the simple
// ones) instead of reaching the tool; the menu's scale, rotate and numeric items are
// enabled only while something is selected, and choosing one sets the selection's mode.
TEST_F(SelectTools, TheSelectionsMenuScalesAndTurnsIt) {
  Choose(kRectSelectTool);
  EdBase* tool = CurrentTool();
  ASSERT_NE(nullptr, tool);
  EXPECT_TRUE(tool->WantsContextMenu());
  SetMenuMode(2);
  EXPECT_EQ(kSelectionMenuFull, tool->GetContextMenuIndex());
  SetMenuMode(0);
  EXPECT_EQ(kSelectionMenuSimple, tool->GetContextMenuIndex());
  SetMenuMode(2);

  HWND frame = app.GetMainWindow()->HWindow;
  MenuIconSlots icons;
  auto states = [&](int32_t index) {
    HMENU menu = LoadToolContextMenu(GetModuleHandleA(nullptr), index, icons);
    std::string got;
    if (!menu) return got;
    SendMessageA(frame, WM_INITMENUPOPUP, (WPARAM)menu, 0);
    for (UINT id : {6u, 7u, 9u, 24u, 22u, 23u, 27u, 140u, 137u, 139u, 41u, 40u}) {
      const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
      got += state == (UINT)-1 ? '-' : (state & (MF_GRAYED | MF_DISABLED)) ? '0' : '1';
    }
    DestroyMenu(menu);
    return got;
  };
  EXPECT_EQ("000000000000", states(kSelectionMenuFull)) << "nothing selected";
  Drag({{10, 10}, {19, 19}});
  EXPECT_EQ("111111111101", states(kSelectionMenuFull)) << "no polygon selected to edit again";
  EXPECT_EQ("111111----01", states(kSelectionMenuSimple));

  // During a drag the right button belongs to the drag.
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(2, 2));
  EXPECT_FALSE(CurrentTool()->WantsContextMenu());
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(3, 3));
  PumpMessages();
  Drag({{10, 10}, {19, 19}});

  Menu(CM_RTX_ROTATE_SELECTION);
  EXPECT_EQ(kRotateMode, SelectionTransformMode());
  Menu(CM_RTX_SCALE_SELECTION);
  EXPECT_EQ(kScaleMode, SelectionTransformMode());
  Drag({{20, 20}, {29, 29}});  // twice the size
  EXPECT_EQ(29, CurrentSelection().rect.right);
  EXPECT_EQ(Was(19, 19), Pixel(29, 29));
}

// The crop rectangle is cut to the picture; one wholly outside crops nothing.
TEST(FigureGeometry, TrimmingClampsToThePicture) {
  struct Case {
    int32_t x0, y0, x1, y1;
    bool ok;
    EdRect want;
  };
  const Case cases[] = {{5, 5, 24, 14, true, {5, 24, 5, 14}},      {24, 14, 5, 5, true, {5, 24, 5, 14}},
                        {-10, -3, 70, 50, true, {0, 59, 0, 39}},   {60, 0, 80, 10, false, {}},
                        {-20, -20, -1, -1, false, {}},             {59, 39, 59, 39, true, {59, 59, 39, 39}}};
  for (const Case& c : cases) {
    EdRect r{};
    EXPECT_EQ(c.ok, TrimRect(c.x0, c.y0, c.x1, c.y1, 60, 40, &r)) << c.x0 << "," << c.y0;
    if (!c.ok) continue;
    EXPECT_EQ(c.want.left, r.left);
    EXPECT_EQ(c.want.right, r.right);
    EXPECT_EQ(c.want.top, r.top);
    EXPECT_EQ(c.want.bottom, r.bottom);
  }
}

// Level and upright lines turn nothing; a flat line is levelled, a steep one (steeper
// than 45 degrees) stood upright; one pointing left is taken as pointing right.
TEST(FigureGeometry, StraighteningTurnsTheLineLevelOrUpright) {
  EXPECT_EQ(0, StraightenAngle(10, 10, 50, 10));
  EXPECT_EQ(0, StraightenAngle(10, 10, 10, 50));
  const int32_t flat = StraightenAngle(0, 0, 100, 10);  // 5.71 degrees down to the right
  EXPECT_NEAR(571, flat, 2);
  EXPECT_NEAR(flat, StraightenAngle(100, 10, 0, 0), 1) << "the same line drawn leftwards";
  const int32_t steep = StraightenAngle(0, 0, 10, 100);  // 84.29 degrees
  EXPECT_NEAR(-571, steep, 2);
  EXPECT_NEAR(steep, StraightenAngle(10, 100, 0, 0), 1);
  EXPECT_NEAR(4500, StraightenAngle(0, 0, 10, 10), 1) << "45 degrees counts as flat";
}

// 140 cuts the selection's margins of the background colour off, 27 leaves its pixels of
// that colour out; on a moved selection the floating pixels change. 141 after a move does
// nothing.
TEST_F(SelectTools, TheBackgroundColourLeavesTheSelection) {
  vdatadef* p = document->Picture();
  const uint32_t bg = Background();
  auto paint = [&](int32_t x, int32_t y) {
    unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
    q[0] = (unsigned char)bg, q[1] = (unsigned char)(bg >> 8), q[2] = (unsigned char)(bg >> 16);
  };
  for (int32_t y = 10; y <= 19; ++y)
    for (int32_t x = 10; x <= 12; ++x) paint(x, y);
  paint(15, 15);
  for (int32_t x = 13; x <= 19; ++x) paint(x, 19);
  const std::vector<unsigned char> painted = Pixels();
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  Menu(CM_RTX_TRIM_TO_CONTENT);
  EXPECT_EQ(13, CurrentSelection().rect.left);
  EXPECT_EQ(18, CurrentSelection().rect.bottom);
  EXPECT_EQ(19, CurrentSelection().rect.right);
  EXPECT_EQ(7 * 9, SelectedCount()) << "the background pixel inside stays";
  Menu(CM_RTX_DROP_BACKGROUND);
  EXPECT_EQ(7 * 9 - 1, SelectedCount());
  EXPECT_FALSE(CurrentSelection().Contains(15, 15));
  EXPECT_EQ(painted, Pixels()) << "nothing moved yet";

  KeyDown(VK_RIGHT);
  const EdRect moved = CurrentSelection().rect;
  Menu(CM_RTX_SELECT_REST);
  EXPECT_EQ(moved.left, CurrentSelection().rect.left) << "141 after a move does nothing";
  EXPECT_EQ(7 * 9 - 1, SelectedCount());
  Char(VK_RETURN);
  auto was = [&](int32_t x, int32_t y) { return PixelOf(painted, p, x, y); };
  EXPECT_EQ(was(13, 10), Pixel(14, 10));
  EXPECT_EQ(was(19, 18), Pixel(20, 18));
  EXPECT_EQ(bg, Pixel(13, 12)) << "the place it left";
  EXPECT_EQ(bg, Pixel(16, 15)) << "the background pixel stayed behind, in the hole";
  EXPECT_EQ(was(12, 12), Pixel(12, 12)) << "the margin was never lifted";
}

// The inverse selection takes every pixel the selection leaves out, and a pixel it takes in
// part at what it leaves of it: a widened edge graded at 153 comes back at 102, and the
// inverse keeps the soft edge.
TEST_F(SelectTools, TheInverseTakesWhatAGradedEdgeLeavesOut) {
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 19}});
  ASSERT_TRUE(WidenSelection(2, 60));
  const SelectionRegion old = CurrentSelection();
  auto value = [](const SelectionRegion& r, int32_t x, int32_t y) -> int32_t {
    if (!PointInRect(x, y, &r.rect)) return 0;
    return r.mask[(size_t)(y - r.rect.top) * r.Width() + (x - r.rect.left)];
  };
  ASSERT_EQ(153, value(old, 8, 15)) << "the graded edge";
  ASSERT_EQ(255, value(old, 12, 15));
  Menu(CM_RTX_SELECT_REST);
  ASSERT_TRUE(SelectionExists());
  const SelectionRegion rest = CurrentSelection();
  EXPECT_EQ(102, value(rest, 8, 15));
  EXPECT_EQ(0, value(rest, 12, 15));
  EXPECT_EQ(255, value(rest, 0, 0));
  int32_t wrong = 0;
  for (int32_t y = 0; y < gCurrentPicture->height; ++y)
    for (int32_t x = 0; x < gCurrentPicture->width; ++x) wrong += value(rest, x, y) != 255 - value(old, x, y);
  EXPECT_EQ(0, wrong) << "every pixel at 255 less what the selection took of it";
  EXPECT_TRUE(SelectionSoftEdged());
}

TEST_F(SelectTools, HandlesReshapeTheSelection) {
  Choose(kRectSelectTool);
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_FREE_SHAPE)) << "nothing selected";
  Drag({{10, 10}, {19, 19}});
  ASSERT_TRUE(IsQuorCommandEnabled(CM_RTX_FREE_SHAPE));
  Menu(CM_RTX_FREE_SHAPE);
  EXPECT_EQ(kFreeCornerMode, SelectionTransformMode());
  EXPECT_EQ(original, Pixels()) << "choosing the mode changes nothing";
  // The bottom-right corner (20, 20) to the pixel (24, 19): the corner at (25, 20).
  Drag({{20, 20}, {22, 20}, {24, 19}});
  Quad q = SelectionQuad();
  EXPECT_DOUBLE_EQ(25, q.x[2]);
  EXPECT_DOUBLE_EQ(20, q.y[2]);
  EXPECT_EQ(24, CurrentSelection().rect.right);
  // Past the diagonal: concave, refused.
  Drag({{25, 20}, {12, 12}});
  q = SelectionQuad();
  EXPECT_DOUBLE_EQ(25, q.x[2]) << "the corner stays where it was";

  Char(VK_RETURN);
  const std::vector<unsigned char> distorted = Pixels();
  ResampleQuality.Set(0);  // "しない": the scaled pixels are the nearest ones
  Drag({{10, 10}, {19, 19}});
  Choose(kScaleMode);
  Drag({{20, 20}, {25, 25}, {29, 29}});  // the corner to (30, 30): twice the size
  EXPECT_EQ(10, CurrentSelection().rect.left);
  EXPECT_EQ(29, CurrentSelection().rect.right);
  EXPECT_EQ(PixelOf(distorted, document->Picture(), 10, 10), Pixel(11, 11));
  EXPECT_EQ(PixelOf(distorted, document->Picture(), 19, 19), Pixel(29, 29));

  bool ok = false;
  const Quad square = QuadOfRect(EdRect{0, 9, 0, 9});
  const Quad turned = DragQuad(kRotateMode, square, 3, 5 + 10, 5 + 4, 10, 0, true, &ok);
  ASSERT_TRUE(ok);
  // Seen from the middle (5, 5) the pointer lies 66.8 degrees past the press: with Shift
  // the corner turns 60 degrees.
  const double angle = std::atan2(turned.y[3] - 5, turned.x[3] - 5) - std::atan2(0 - 5, 10 - 5);
  EXPECT_NEAR(60.0, angle * 180 / 3.14159265358979, 0.01);
  DragQuad(kScaleMode, square, 2, 1001, 10, 0, 0, false, &ok);
  EXPECT_FALSE(ok) << "over 10,000 %";
}

}  // namespace

// The quads on small images: the same rectangle gives the image back, a half turn every
// pixel opposite, a quarter turn swaps the sides; outside the quad the mask is 0.
TEST(FigureGeometry, ImagesMapIntoQuads) {
  FloatPixels image;
  image.width = 3, image.height = 2, image.bpp = 1;
  image.pixels = {1, 2, 3, 4, 5, 6};
  image.mask.assign(6, 255);
  FloatPixels out;
  EdRect b;
  ASSERT_TRUE(MapIntoQuad(image, QuadOfRect(EdRect{5, 7, 5, 6}), &out, &b));
  EXPECT_EQ(image.pixels, out.pixels);
  EXPECT_EQ(5, b.left);
  EXPECT_EQ(6, b.bottom);
  ASSERT_TRUE(MapIntoQuad(image, RotateQuad(QuadOfRect(EdRect{5, 7, 5, 6}), 6.5, 6, 18000), &out, &b));
  EXPECT_EQ((std::vector<uint8_t>{6, 5, 4, 3, 2, 1}), out.pixels);
  ASSERT_TRUE(MapIntoQuad(image, RotateQuad(QuadOfRect(EdRect{0, 2, 0, 1}), 1, 1, 9000), &out, &b));
  EXPECT_EQ(2, out.width);
  EXPECT_EQ(3, out.height);
  EXPECT_EQ((std::vector<uint8_t>{4, 1, 5, 2, 6, 3}), out.pixels) << "turned a quarter toward +y";
  Quad kite = QuadOfRect(EdRect{0, 3, 0, 3});
  kite.x[2] = 2, kite.y[2] = 2;
  EXPECT_FALSE(QuadIsConvex(kite));
  Quad bent = QuadOfRect(EdRect{0, 9, 0, 9});
  bent.x[3] = 6;  // a trapezoid: the top-right corner comes in
  ASSERT_TRUE(MapIntoQuad(image, bent, &out, &b));
  EXPECT_EQ(0, out.mask[9]) << "outside the quad";
  EXPECT_EQ(255, out.mask[0]);
}

// A scaled image is resampled at the quality setting ("しない" keeps to the nearest pixel,
// "線形" and "３次（強調）" grade between neighbours), bits always by the nearest pixel; a
// quarter turn of full colour moves every pixel whole, and a turn by another angle maps the
// image with nothing outside the turned rectangle.
TEST(FigureGeometry, ScalingsResampleAtTheQualitySetting) {
  FloatPixels image;
  image.width = 2, image.height = 1, image.bpp = 3, image.bits = 24;
  image.pixels = {0, 0, 0, 255, 255, 255};
  image.mask.assign(2, 255);
  struct Case {
    uint8_t quality;
    int32_t bits;
    bool graded;
  };
  const Case cases[] = {{0, 24, false}, {1, 24, true}, {2, 24, true}, {2, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality * 100 + c.bits);
    ResampleQuality.Set(c.quality);
    FloatPixels source = image;
    if (c.bits == 1) source.bpp = 1, source.bits = 1, source.pixels = {0, 1};
    FloatPixels out;
    EdRect b;
    ASSERT_TRUE(MapIntoQuad(source, QuadOfRect(EdRect{0, 7, 0, 1}), &out, &b));
    ASSERT_EQ(8, out.width);
    ASSERT_EQ(2, out.height);
    bool graded = false;
    for (uint8_t v : out.pixels) graded = graded || (c.bits == 24 ? v != 0 && v != 255 : v > 1);
    EXPECT_EQ(c.graded, graded);
    EXPECT_EQ(source.pixels[0], out.pixels[0]) << "the left end";
    EXPECT_EQ(source.pixels.back(), out.pixels.back()) << "the right end";
    EXPECT_EQ(std::vector<uint8_t>(16, 255), out.mask);
  }
  ResampleQuality.Set(1);
  FloatPixels wide;
  wide.width = 3, wide.height = 2, wide.bpp = 3, wide.bits = 24;
  for (int i = 0; i < 6; ++i) wide.pixels.insert(wide.pixels.end(), {(uint8_t)(10 * i), (uint8_t)(20 * i), 7});
  wide.mask.assign(6, 255);
  FloatPixels out;
  EdRect b;
  ASSERT_TRUE(MapIntoQuad(wide, RotateQuad(QuadOfRect(EdRect{0, 2, 0, 1}), 1, 1, 27000), &out, &b));
  ASSERT_EQ(2, out.width);
  ASSERT_EQ(3, out.height);
  // Turned a quarter back: the right column on top, the top row on the left.
  const int order[6] = {2, 5, 1, 4, 0, 3};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(std::vector<uint8_t>(wide.pixels.begin() + 3 * order[i], wide.pixels.begin() + 3 * order[i] + 3),
              std::vector<uint8_t>(out.pixels.begin() + 3 * i, out.pixels.begin() + 3 * i + 3)) << i;
  FloatPixels square;
  square.width = square.height = 20, square.bpp = 3, square.bits = 24;
  square.pixels.assign(20 * 20 * 3, 200);
  square.mask.assign(400, 255);
  ASSERT_TRUE(MapIntoQuad(square, RotateQuad(QuadOfRect(EdRect{0, 19, 0, 19}), 10, 10, 3000), &out, &b));
  EXPECT_EQ(0, out.mask[0]) << "the corner of the bounds lies outside the turned square";
  const size_t middle = (size_t)(out.height / 2) * out.width + out.width / 2;
  EXPECT_EQ(255, out.mask[middle]);
  EXPECT_EQ(200, out.pixels[middle * 3]);
}

namespace {

bool FailingCopy(Colorpctldef*, const Colorpctldef*) { return false; }

// The eraser chosen again asks "削除します。よろしいですか？" and clears the picture as one
// undo step, then hands back to the tool used before it; No keeps the picture. On a layer
// whose planes cannot be kept for undo nothing is cleared and the memory message shows.
TEST_F(SelectTools, TheEraserChosenAgainClearsAfterAsking) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  gBoxTexts.clear();
  Choose(kLineTool);
  Choose(75);
  ASSERT_EQ(75, CurrentTool()->toolId);
  gBoxAnswer = IDNO;
  Choose(75);
  ASSERT_EQ(1u, gBoxTexts.size());
  EXPECT_NE(std::string::npos, gBoxTexts[0].find("削除します。"));
  EXPECT_EQ(original, Pixels()) << "declined";
  gBoxAnswer = IDYES;
  Choose(75);
  EXPECT_EQ(Background(), Pixel(0, 0));
  EXPECT_EQ(Background(), Pixel(59, 39));
  PumpMessages();
  EXPECT_EQ(kLineTool, CurrentTool()->toolId) << "back to the tool before the eraser";
  ExpectUndoRedo(original);
  Choose(1);
  SetClasslibMessageBoxHook(keep);
  SwitchPenSettingsGroup(kBrushTool);  // the eraser's pen goes back to its slot
}

}  // namespace

// On a layer whose planes cannot be kept for undo nothing is cleared and "メモリが確保でき
// ません。" shows; with memory the layer clears and undo brings its planes back.
TEST(EraserOnALayer, NothingIsClearedThatCouldNotBeTakenBack) {
  RDataIdArray registry;  // the program's id registry: documents get their layer lists
  suitetest::TempFolder dir{"eraserlayer"};
  ResetSettingsToFactory();
  ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
  ASSERT_TRUE(EnsureDocFolder());
  SetViewPlatform(&kViewPlatform);
  QuorAppl app;
  app.InitInstance();
  SetMenuMode(2);
  VDefData* document = new VDefData(&app);
  ASSERT_TRUE(document->MakeBlank(60, 40));
  VDefWind* window = new VDefWind(document, 800, 600);
  ASSERT_TRUE(window->Create());
  SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)window->HWindow, 0);
  PumpMessages();
  VDefView* view = window->GetImagePane()->GetImageView();
  gUnderPointer = view->HWindow;
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  gBoxAnswer = IDYES;
  auto choose = [&](int32_t command) {
    PostViewMessage(command, false);
    PumpMessages();
  };
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_LAYER_NEW, 0);
  PumpMessages();
  VDefLayerList* list = document->Layers();
  ASSERT_NE(nullptr, list);
  VDefLayer* layer = list->Current();
  ASSERT_FALSE(layer->IsBackground());
  // The layer's own planes: opaque mid-grey.
  auto planes = [&] {
    const Colorpctldef& c = layer->picture;
    std::vector<unsigned char> v(c.pixels, c.pixels + (size_t)c.rowBytes * c.height);
    if (c.mask) v.insert(v.end(), c.mask, c.mask + (size_t)c.maskRowBytes * c.height);
    return v;
  };
  std::memset(layer->picture.pixels, 0x80, (size_t)layer->picture.rowBytes * layer->picture.height);
  if (layer->picture.mask) std::memset(layer->picture.mask, 255, (size_t)layer->picture.maskRowBytes * layer->picture.height);
  const std::vector<unsigned char> grey = planes();
  const int32_t undoState = GetUndoRedoState();
  choose(75);
  SetLayerPlaneCopierForClear(FailingCopy);
  gBoxTexts.clear();
  choose(75);
  SetLayerPlaneCopierForClear(nullptr);
  ASSERT_EQ(2u, gBoxTexts.size());
  EXPECT_EQ("メモリが確保できません。", gBoxTexts[1]);
  EXPECT_EQ(grey, planes()) << "nothing cleared";
  EXPECT_EQ(undoState, GetUndoRedoState()) << "no undo step";
  EXPECT_EQ(75, CurrentTool()->toolId) << "the eraser stays";
  choose(75);
  EXPECT_NE(grey, planes()) << "cleared";
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_UNDO, 0);
  PumpMessages();
  layer = list->Current();
  EXPECT_EQ(grey, planes()) << "undo brings the layer back";
  SetClasslibMessageBoxHook(keep);
  SwitchPenSettingsGroup(kBrushTool);  // the eraser's pen goes back to its slot
  DestroyCurrentTool();
  SetViewPlatform(nullptr);
  gUnderPointer = nullptr;
  ResetSettingsToFactory();
}

// Each edit of a floating selection is an undo step of its own: the background colour left
// out (27), the margins trimmed (140), a shadow beside it or around it (135, 136) and a
// widening (139). Undo takes back the edit alone, the selection still floating where it was
// moved; Redo makes the edit again.
TEST_F(SelectTools, EditsOfAFloatingSelectionAreStepsOfTheirOwn) {
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"27", [this] { Menu(CM_RTX_DROP_BACKGROUND); }},
      {"140", [this] { Menu(CM_RTX_TRIM_TO_CONTENT); }},
      {"135", [] { ASSERT_TRUE(ShadowSelection(true)); }},
      {"136", [] { ASSERT_TRUE(ShadowSelection(false)); }},
      {"139", [] { ASSERT_TRUE(WidenSelection(2, 100)); }},
  };
  vdatadef* p = document->Picture();
  const uint32_t bg = Background();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The selection's left columns and one pixel inside it in the background colour.
    std::memcpy(p->pixels, original.data(), original.size());
    for (int32_t y = 10; y <= 19; ++y)
      for (int32_t x = 10; x <= 19; ++x)
        if (x <= 11 || (x == 15 && y == 15)) {
          unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
          q[0] = (unsigned char)bg, q[1] = (unsigned char)(bg >> 8), q[2] = (unsigned char)(bg >> 16);
        }
    Choose(kRectSelectTool);
    Drag({{10, 10}, {19, 19}});
    Drag({{14, 14}, {24, 16}});  // by (10, 2)
    ASSERT_TRUE(SelectionLifted());
    const std::vector<unsigned char> moved = Pixels();
    const SelectionRegion region = CurrentSelection();
    c.edit();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(SelectionLifted());
    const std::vector<unsigned char> edited = Pixels();
    const SelectionRegion changed = CurrentSelection();
    ASSERT_NE(region.mask, changed.mask);
    Choose(1);
    EXPECT_TRUE(SelectionLifted()) << "Undo takes back the edit alone";
    EXPECT_EQ(moved, Pixels());
    EXPECT_EQ(region.rect.left, CurrentSelection().rect.left);
    EXPECT_EQ(region.mask, CurrentSelection().mask);
    Choose(16);
    EXPECT_TRUE(SelectionLifted());
    EXPECT_EQ(edited, Pixels()) << "Redo makes it again";
    EXPECT_EQ(changed.mask, CurrentSelection().mask);
    Char(VK_ESCAPE);
    EXPECT_FALSE(SelectionExists());
  }
}
