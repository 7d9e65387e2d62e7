// Selections and the layer move tool on layers, the mask and the transparency plane; cuts
// in bands.

#include <gtest/gtest.h>

#include "rtx/tools/select/SelectTools_test.h"

using namespace selecttest;

namespace {

// Two layers over the picture: a red one of 10 x 6 at (5, 5), a blue one of 8 x 8 at
// (20, 10), which is current.
bool AddRedAndBlueLayers(vdatadef* picture, VDefLayer** red, VDefLayer** blue) {
  *red = AddColourLayer(picture, 5, 5, 10, 6, 0xFF0000);
  *blue = AddColourLayer(picture, 20, 10, 8, 8, 0x0000FF);
  return *red && *blue;
}

// What a layer shows at each picture point: its transparency in the high byte over its
// colour, 0 where it is wholly transparent or absent.
std::vector<uint32_t> LayerShows(const VDefLayer* layer, int32_t w, int32_t h) {
  std::vector<uint32_t> v;
  const Colorpctldef& c = layer->picture;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t lx = x - layer->record.x, ly = y - layer->record.y;
      uint32_t value = 0;
      if (lx >= 0 && ly >= 0 && lx < layer->record.width && ly < layer->record.height) {
        const uint32_t alpha = c.mask ? c.mask[(size_t)ly * c.maskRowBytes + lx] : 255;
        const unsigned char* q = c.pixels + (size_t)ly * c.rowBytes + 3 * lx;
        if (alpha) value = alpha << 24 | (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
      }
      v.push_back(value);
    }
  return v;
}

uint32_t ImagePixel(const Colorpctldef& c, int32_t x, int32_t y) {
  const unsigned char* q = c.pixels + (size_t)y * c.rowBytes + 3 * x;
  return (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
}

uint32_t ImageMask(const Colorpctldef& c, int32_t x, int32_t y) {
  return c.mask ? c.mask[(size_t)y * c.maskRowBytes + x] : 255;
}

}  // namespace

// "表示イメージを選択対象にする" (on from the start): a selection on a layer over the shown background takes the
// picture as the layers show it. Copied, pasted, moved and cut, the pixels the layer does not
// cover come with the background's colours, opaque. With the background hidden (the
// composite then holds a checkerboard) or the setting off, the selection takes the layer
// alone: what it does not cover stays out. Only the current layer changes; one undo step
// puts it back.
TEST_F(LayeredPicture, AllLayersSelectionsTakeWhatTheVisibleLayersShow) {
  constexpr int32_t W = 30, H = 20;
  struct Case {
    const char* name;
    bool setting, backgroundShown, composite;
  };
  const Case cases[] = {
      {"on, the background shown", true, true, true},
      {"on, the background hidden", true, false, false},
      {"off", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(W, H, Gradient);
    vdatadef* p = document->Picture();
    VDefLayer* red = AddColourLayer(p, 4, 4, 8, 6, 0xFF0000);
    ASSERT_NE(nullptr, red);
    VDefLayerList* list = LayerListOf(p);
    ASSERT_EQ(red, list->Current());
    SelectVisibleImage.Set(c.setting);
    list->Background()->SetVisible(c.backgroundShown);
    PumpMessages();
    const std::vector<uint8_t> background(p->pixels, p->pixels + p->pixelBytes);
    const std::vector<uint32_t> before = LayerShows(red, W, H);
    // (2, 2)-(13, 11) takes the red layer (4, 4)-(11, 9) and a margin of the background.
    auto select = [&] {
      Choose(kRectSelectTool);
      Drag({{2, 2}, {13, 11}});
      ASSERT_TRUE(SelectionExists());
    };
    select();
    Colorpctldef copied{};
    ASSERT_TRUE(SelectionPicture(&copied));
    ASSERT_EQ(12u, copied.width);
    EXPECT_EQ(c.composite ? 255u : 0u, ImageMask(copied, 0, 0)) << "off the layer";
    if (c.composite) EXPECT_EQ(Gradient(2, 2), ImagePixel(copied, 0, 0)) << "the background's colour";
    EXPECT_EQ(255u, ImageMask(copied, 4, 4)) << "on the layer";
    EXPECT_EQ(0xFF0000u, ImagePixel(copied, 4, 4));
    Menu(CM_RTX_COPY);
    Menu(CM_RTX_PASTE);
    Colorpctldef pasted{};
    ASSERT_TRUE(SelectionPicture(&pasted));
    ASSERT_EQ(copied.width, pasted.width);
    for (int32_t y = 0; y < (int32_t)copied.height; ++y)
      for (int32_t x = 0; x < (int32_t)copied.width; ++x) {
        EXPECT_EQ(ImageMask(copied, x, y), ImageMask(pasted, x, y)) << "pasted " << x << "," << y;
        if (ImageMask(copied, x, y)) EXPECT_EQ(ImagePixel(copied, x, y), ImagePixel(pasted, x, y)) << x << "," << y;
      }
    FreePictureBits(&copied);
    FreePictureBits(&pasted);
    SendMessageA(view->HWindow, WM_CHAR, VK_ESCAPE, 0);
    PumpMessages();
    EXPECT_EQ(before, LayerShows(red, W, H)) << "the paste taken back";

    // Moved by (12, 6) and put down: the layer holds what was selected at its new place.
    select();
    Drag({{6, 6}, {12, 9}, {18, 12}});
    Enter();
    const std::vector<uint32_t> moved = LayerShows(red, W, H);
    EXPECT_EQ(c.composite ? 0xFF000000u | Gradient(2, 2) : 0u, moved[(size_t)8 * W + 14]) << "off the layer, moved";
    EXPECT_EQ(0xFFFF0000u, moved[(size_t)12 * W + 18]) << "the red, moved";
    EXPECT_EQ(0u, moved[(size_t)6 * W + 6]) << "the place it left";
    EXPECT_EQ(0, std::memcmp(background.data(), p->pixels, background.size())) << "the background is not touched";
    Menu(CM_RTX_UNDO);
    EXPECT_EQ(before, LayerShows(red, W, H)) << "one undo step";

    // Cut: the clipboard takes what was selected, the layer loses its part.
    select();
    Menu(CM_RTX_CUT);
    EXPECT_EQ(0u, LayerShows(red, W, H)[(size_t)6 * W + 6]);
    Colorpctldef clip{};
    ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(true, &clip, nullptr, nullptr, false));
    if (c.composite) EXPECT_EQ(Gradient(2, 2), ImagePixel(clip, 0, 0)) << "cut with the background's colour";
    EXPECT_EQ(0xFF0000u, ImagePixel(clip, 4, 4));
    FreeClipboardPicture(&clip);
    EXPECT_EQ(0, std::memcmp(background.data(), p->pixels, background.size())) << "the background is not touched";
    Menu(CM_RTX_UNDO);
    EXPECT_EQ(before, LayerShows(red, W, H)) << "the cut taken back";
    DestroyCurrentTool();
    rtxtest::SharedApplication::CloseMadeDocuments();
    PumpMessages();
  }
}

// With "表示イメージを選択対象にする" on, what a selection not lifted yet is judged by is what a lift would take,
// the picture as its layers show it: the background colour left out (27), the margins of it
// trimmed (140) and a lasso fitted snugly (Ctrl) find the white picture around the red layer;
// the outline tracing reads the grey of the picture under the layer. Off, the layer alone is
// judged: what it does not cover is not the background colour.
TEST_F(LayeredPicture, AllLayersSelectionsAreJudgedByWhatThePictureShows) {
  constexpr int32_t W = 30, H = 20;
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    SelectVisibleImage.Set(on);
    struct Case {
      const char* name;
      std::function<void()> select;
    };
    const Case cases[] = {
        {"27",
         [this] {
           Drag({{2, 2}, {13, 11}});
           Menu(CM_RTX_DROP_BACKGROUND);
         }},
        {"140",
         [this] {
           Drag({{2, 2}, {13, 11}});
           Menu(CM_RTX_TRIM_TO_CONTENT);
         }},
        {"a snug lasso",
         [this] {
           Choose(kFreeSelectTool);
           const std::vector<POINT> around = {{2, 2}, {13, 2}, {13, 11}, {2, 11}, {2, 3}};
           HoldKey(VK_CONTROL, true);
           SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(around[0].x, around[0].y));
           for (size_t i = 1; i < around.size(); ++i)
             SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(around[i].x, around[i].y));
           SendMessageA(view->HWindow, WM_LBUTTONUP, MK_CONTROL, At(around.back().x, around.back().y));
           PumpMessages();
           HoldKey(VK_CONTROL, false);
         }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Open(W, H, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
      ASSERT_EQ(0xFFFFFFu, document->Picture()->background);
      ASSERT_NE(nullptr, AddColourLayer(document->Picture(), 4, 4, 8, 6, 0xFF0000));
      PumpMessages();
      Choose(kRectSelectTool);
      c.select();
      ASSERT_TRUE(SelectionExists());
      const EdRect r = CurrentSelection().rect;
      const EdRect want = on ? EdRect{4, 11, 4, 9} : EdRect{2, 13, 2, 11};
      EXPECT_EQ(want.left, r.left);
      EXPECT_EQ(want.right, r.right);
      EXPECT_EQ(want.top, r.top);
      EXPECT_EQ(want.bottom, r.bottom);
      DestroyCurrentTool();
      ForgetSelection();
      rtxtest::SharedApplication::CloseMadeDocuments();
      PumpMessages();
    }
    Open(W, H, Gradient);
    ASSERT_NE(nullptr, AddColourLayer(document->Picture(), 4, 4, 8, 6, 0xFF0000));
    PumpMessages();
    Choose(kRectSelectTool);
    Drag({{2, 2}, {13, 11}});
    OutlineInput in;
    ASSERT_TRUE(SelectionOutlineInput(&in));
    auto grey = [](uint32_t c) {
      return (uint8_t)((299 * (c >> 16 & 0xFF) + 587 * (c >> 8 & 0xFF) + 114 * (c & 0xFF) + 5) / 1000);
    };
    EXPECT_EQ(grey(on ? Gradient(2, 2) : document->Picture()->background), in.grey[0]) << "off the layer";
    EXPECT_EQ(grey(0xFF0000), in.grey[(size_t)4 * in.width + 4]) << "on the layer";
    DestroyCurrentTool();
    ForgetSelection();
    rtxtest::SharedApplication::CloseMadeDocuments();
    PumpMessages();
  }
}

// On a layer as on the picture's pixels, what the mask in effect protects stays as it was
// under a selection moved onto it and put down; a half-masked dot takes it at half; the
// place it left is clear.
TEST_F(LayeredPicture, ALayersSelectionPutDownOverWhatTheMaskProtectsLeavesIt) {
  constexpr int32_t W = 30, H = 24;
  vdatadef* p = OpenMasked(W, H);
  ASSERT_NE(nullptr, p);
  VDefLayer* layer = AddColourLayer(p, 0, 0, W, H, 0xFF0000);
  ASSERT_NE(nullptr, layer);
  for (int32_t y = 13; y <= 17; ++y)
    for (int32_t x = 12; x <= 22; ++x) {
      unsigned char* q = layer->picture.pixels + (size_t)y * layer->picture.rowBytes + 3 * x;
      q[0] = 0xFF, q[1] = 0, q[2] = 0;  // blue
    }
  SelectVisibleImage.Set(false);  // the layer's own pixels
  PumpMessages();
  const std::vector<uint8_t> background(p->pixels, p->pixels + p->pixelBytes);
  const std::vector<uint32_t> before = LayerShows(layer, W, H);
  Drag({{12, 13}, {22, 17}});
  ASSERT_TRUE(SelectionExists());
  Drag({{15, 15}, {15, 11}, {15, 6}});
  ASSERT_TRUE(SelectionLifted());
  Enter();
  ASSERT_FALSE(SelectionExists());
  const std::vector<uint32_t> after = LayerShows(layer, W, H);
  auto at = [&](int32_t x, int32_t y) { return after[(size_t)y * W + x]; };
  int32_t changed = 0;
  for (int32_t y = 4; y <= 8; ++y)
    for (int32_t x = 12; x <= 19; ++x) changed += at(x, y) != 0xFFFF0000u;
  EXPECT_EQ(0, changed) << "the masked dots of the layer stay red";
  for (int32_t y = 4; y <= 8; ++y) {
    EXPECT_EQ(0xFF0000FFu, at(20, y)) << "free of the mask: blue, row " << y;
    const uint32_t half = at(22, y);
    EXPECT_NEAR(0x80, (int32_t)(half >> 16 & 0xFF), 2) << "half masked: half red, row " << y;
    EXPECT_NEAR(0x7F, (int32_t)(half & 0xFF), 2) << "and half blue";
  }
  EXPECT_EQ(0u, at(15, 15)) << "the place it left is clear";
  EXPECT_EQ(background, std::vector<uint8_t>(p->pixels, p->pixels + p->pixelBytes)) << "the background as it was";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(before, LayerShows(layer, W, H)) << "one undo puts the layer back";
}

// Edit > "元に戻す" takes back a stroke made on another layer of the document: it is offered
// while another layer is current, makes the stroke's layer current and puts its pixels
// back; "やり直し" draws it there again.
TEST_F(LayeredPicture, AStrokeOnAnotherLayerIsUndoneOnThatLayer) {
  Open(40, 30, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  vdatadef* p = document->Picture();
  VDefLayer *a = nullptr, *b = nullptr;
  ASSERT_TRUE(AddRedAndBlueLayers(p, &a, &b));
  VDefLayerList* list = LayerListOf(p);
  auto onA = [&](int32_t x, int32_t y) {
    const unsigned char* q = a->picture.pixels + (size_t)(y - a->record.y) * a->picture.rowBytes + 3 * (x - a->record.x);
    return (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
  };
  list->SetCurrent(a);
  PumpMessages();
  Choose(kPencilTool);
  Drag({{6, 7}, {9, 7}, {12, 7}});
  ASSERT_NE(0xFF0000u, onA(8, 7)) << "the pencil drew on the red layer";
  list->SetCurrent(b);
  PumpMessages();
  ASSERT_EQ(b, list->Current());
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_UNDO)) << "the red layer's step is offered";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(a, list->Current()) << "its layer is current";
  EXPECT_EQ(0xFF0000u, onA(8, 7));
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_REDO));
  list->SetCurrent(b);
  Menu(CM_RTX_REDO);
  EXPECT_EQ(a, list->Current());
  EXPECT_NE(0xFF0000u, onA(8, 7)) << "drawn again";
}

// The layer move tool (M): a drag moves the current layer as one undo step; a place where
// the layer would leave the picture is refused; the arrow keys nudge it; the context menu's
// eleven placements put it at the picture's corners, edges and centre.
TEST_F(LayeredPicture, TheLayerMoveToolDragsNudgesAndPlacesTheLayer) {
  Open(40, 30, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  vdatadef* p = document->Picture();
  VDefLayer *a = nullptr, *b = nullptr;
  ASSERT_TRUE(AddRedAndBlueLayers(p, &a, &b));
  PumpMessages();
  Choose(kLayerMoveTool);
  auto* tool = dynamic_cast<LayerMove*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  EXPECT_EQ(2, tool->Highlight()) << "the current layer is outlined";
  EXPECT_TRUE(tool->WantsContextMenu());

  Drag({{22, 12}, {24, 13}, {27, 15}});
  EXPECT_EQ(25, LayerPlace(b).x);
  EXPECT_EQ(13, LayerPlace(b).y);
  EXPECT_EQ(25, p->layerX) << "the current layer's place in the picture follows";
  EXPECT_EQ(POINT({5, 5}).x, LayerPlace(a).x) << "the other layer stays";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(20, LayerPlace(b).x) << "one undo step";
  EXPECT_EQ(10, LayerPlace(b).y);
  Menu(CM_RTX_REDO);
  EXPECT_EQ(25, LayerPlace(b).x);

  // Dragged far beyond the picture it stays at the last place that still touched it.
  Drag({{26, 14}, {1, 1}, {-60, -60}});
  EXPECT_EQ(0, LayerPlace(b).x);
  EXPECT_EQ(0, LayerPlace(b).y);

  SendMessageA(view->HWindow, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageA(view->HWindow, WM_KEYDOWN, VK_DOWN, 0);
  PumpMessages();
  EXPECT_EQ(1, LayerPlace(b).x) << "an arrow moves the layer a pixel";
  EXPECT_EQ(1, LayerPlace(b).y);

  // The placements from the tool's context menu (W 40, H 30, w h 8).
  struct Case {
    UINT command;
    POINT from, to;
  };
  const Case cases[] = {
      {CM_RTX_PLACE_TOP_LEFT, {3, 4}, {0, 0}},          {CM_RTX_PLACE_TOP_RIGHT, {3, 4}, {32, 0}},
      {CM_RTX_PLACE_BOTTOM_LEFT, {3, 4}, {0, 22}},      {CM_RTX_PLACE_BOTTOM_RIGHT, {3, 4}, {32, 22}},
      {CM_RTX_PLACE_LEFT, {3, 4}, {0, 4}},              {CM_RTX_PLACE_RIGHT, {3, 4}, {32, 4}},
      {CM_RTX_PLACE_TOP, {3, 4}, {3, 0}},               {CM_RTX_PLACE_BOTTOM, {3, 4}, {3, 22}},
      {CM_RTX_PLACE_MIDDLE_ACROSS, {3, 4}, {16, 4}},    {CM_RTX_PLACE_MIDDLE_DOWN, {3, 4}, {3, 11}},
      {CM_RTX_PLACE_CENTRE, {3, 4}, {16, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    b->MoveTo(c.from.x, c.from.y);
    tool->FlushPending();
    Menu(c.command);
    EXPECT_EQ(c.to.x, LayerPlace(b).x);
    EXPECT_EQ(c.to.y, LayerPlace(b).y);
  }
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(3, LayerPlace(b).x) << "a placement is one undo step";
  EXPECT_EQ(4, LayerPlace(b).y);

  // A layer larger than the picture: halves round toward minus infinity.
  int32_t x = 0, y = 0;
  ASSERT_TRUE(PlacementOrigin(CM_RTX_PLACE_CENTRE, 40, 30, 43, 35, &x, &y));
  EXPECT_EQ(-2, x);
  EXPECT_EQ(-3, y);
  EXPECT_FALSE(PlacementOrigin(10121, 40, 30, 8, 8, &x, &y));

  // Another tool takes no placement: a selection stays as it is.
  Choose(kRectSelectTool);
  Drag({{30, 20}, {35, 25}});
  ASSERT_TRUE(SelectionExists());
  Menu(CM_RTX_PLACE_TOP_LEFT);
  EXPECT_TRUE(SelectionExists()) << "not put down as for a change of tool";
  EXPECT_EQ(3, LayerPlace(b).x);
}

// A selection works on the plane the user edits: a layer's pixels with their transparency
// (the layer grows for a move beyond its edge), a picture of one bit a pixel, the mask plane
// and a layer's transparency plane edited as pictures. Moved, the selected values lie at
// their new place and their old place is cleared (transparent on a layer, 0 in the mask and
// transparency planes, the background colour elsewhere); put down, the move is one undo step.
// Copied and pasted, a selection floats again with the values and weights it had.
TEST_F(LayeredPicture, SelectionsMoveOnEveryPlane) {
  constexpr int32_t W = 30, H = 20;
  auto layerValue = [this](int32_t x, int32_t y, bool alphaOnly) -> uint32_t {
    const VDefLayer* layer = LayerListOf(document->Picture())->Current();
    const int32_t lx = x - layer->record.x, ly = y - layer->record.y;
    if (lx < 0 || ly < 0 || lx >= layer->record.width || ly >= layer->record.height) return 0;
    const Colorpctldef& c = layer->picture;
    const uint32_t alpha = c.mask[(size_t)ly * c.maskRowBytes + lx];
    if (alphaOnly || !alpha) return alpha;
    const unsigned char* q = c.pixels + (size_t)ly * c.rowBytes + 3 * lx;
    return alpha << 24 | (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
  };
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::function<uint32_t(int32_t, int32_t)> read;
    uint32_t hole;  // 1: the background colour's index
  };
  const Case cases[] = {
      {"a layer with transparency",
       [&] {
         // The layer alone, with its transparency: "表示イメージを選択対象にする" would take the layers as shown.
         SelectVisibleImage.Set(false);
         Open(W, H, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
         VDefLayer* layer = AddColourLayer(document->Picture(), 4, 4, 8, 6, 0xFF0000);
         ASSERT_NE(nullptr, layer);
         for (int32_t y = 0; y < 6; ++y) std::memset(layer->picture.mask + (size_t)y * layer->picture.maskRowBytes + 4, 128, 4);
       },
       [&](int32_t x, int32_t y) { return layerValue(x, y, false); }, 0},
      {"a picture of one bit a pixel",
       [&] {
         OpenBits(W, H, [](int32_t x, int32_t y) { return (x + 2 * y) % 3 == 0; });
       },
       [&](int32_t x, int32_t y) {
         const vdatadef* p = document->Picture();
         return (uint32_t)GetBit(p->pixels + (size_t)y * p->rowBytes, x);
       },
       1},
      {"the mask plane",
       [&] {
         Open(W, H, Gradient);
         ASSERT_NE(nullptr, document->Masks()->NewFromFile(nullptr));
         vdatadef* p = document->Picture();
         ASSERT_NE(nullptr, p->mask);
         for (int32_t y = 0; y < H; ++y)
           for (int32_t x = 0; x < W; ++x) {
             unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
             if (p->flags & kPictMask8) row[x] = (unsigned char)(1 + (x * 7 + y * 3) % 250);
             else PutBit(row, x, (x + y) % 2);
           }
         Menu(CM_RTX_MASK_DIRECT_EDIT);
         ASSERT_TRUE(document->Picture()->flags & kPictMaskEdit);
       },
       [&](int32_t x, int32_t y) {
         const vdatadef* p = document->Picture();
         const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
         return (p->flags & kPictMask8) ? (uint32_t)row[x] : (uint32_t)GetBit(row, x);
       },
       0},
      {"a layer's transparency plane",
       [&] {
         Open(W, H, Gradient);
         VDefLayer* layer = AddColourLayer(document->Picture(), 0, 0, W, H, 0x00FF00);
         ASSERT_NE(nullptr, layer);
         for (int32_t y = 0; y < H; ++y)
           for (int32_t x = 0; x < W; ++x)
             layer->picture.mask[(size_t)y * layer->picture.maskRowBytes + x] = (unsigned char)(1 + (x * 8 + y * 5) % 250);
         PumpMessages();
         Menu(CM_RTX_LAYER_ALPHA_EDIT);
         ASSERT_TRUE(document->Picture()->flags & kPictAlphaEdit);
       },
       [&](int32_t x, int32_t y) { return layerValue(x, y, true); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    if (HasFatalFailure()) return;
    PumpMessages();
    auto plane = [&] {
      std::vector<uint32_t> v;
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) v.push_back(c.read(x, y));
      return v;
    };
    const std::vector<uint32_t> before = plane();
    Choose(kRectSelectTool);
    Drag({{4, 4}, {11, 9}});
    ASSERT_TRUE(SelectionExists());
    Drag({{6, 6}, {12, 9}, {18, 10}});  // by (12, 4)
    ASSERT_TRUE(SelectionLifted());
    for (int32_t y = 4; y <= 9; ++y)
      for (int32_t x = 4; x <= 11; ++x) {
        EXPECT_EQ(before[(size_t)y * W + x], c.read(x + 12, y + 4)) << x << "," << y;
        EXPECT_EQ(c.hole ? document->Picture()->background & 1 : 0, c.read(x, y)) << x << "," << y;
      }
    Enter();
    EXPECT_FALSE(SelectionExists());
    const std::vector<uint32_t> moved = plane();
    EXPECT_EQ(before[(size_t)4 * W + 4], moved[(size_t)8 * W + 16]) << "put down where it was moved";
    Menu(CM_RTX_UNDO);
    EXPECT_EQ(before, plane()) << "one undo step";
    Menu(CM_RTX_REDO);
    EXPECT_EQ(moved, plane());
    // Copied and pasted, the selection floats again as it was copied: its values and its
    // weights (on a layer, its transparency).
    Drag({{16, 8}, {23, 13}});
    Colorpctldef copied{}, pasted{};
    ASSERT_TRUE(SelectionPicture(&copied));
    Menu(CM_RTX_COPY);
    Menu(CM_RTX_PASTE);
    ASSERT_TRUE(SelectionLifted());
    ASSERT_TRUE(SelectionPicture(&pasted));
    EXPECT_EQ(copied.bits, pasted.bits);
    ASSERT_EQ(copied.width, pasted.width);
    ASSERT_EQ(copied.height, pasted.height);
    EXPECT_EQ(0, std::memcmp(copied.pixels, pasted.pixels, (size_t)copied.rowBytes * copied.height)) << "the values";
    EXPECT_EQ(0, std::memcmp(copied.mask, pasted.mask, (size_t)copied.maskRowBytes * copied.height)) << "the weights";
    FreePictureBits(&copied);
    FreePictureBits(&pasted);
    SendMessageA(view->HWindow, WM_CHAR, VK_ESCAPE, 0);
    DestroyCurrentTool();
    rtxtest::SharedApplication::CloseMadeDocuments();
    PumpMessages();
  }
}

// Cutting a selection out clears its place in the plane through a band image: any band size
// gives what one band gives, on every plane (a soft mask grades the background in, a hard one
// puts it in wholly; on a layer the transparency is cleared the same way). Through the tool,
// a soft-edged selection of more than one band's pixels deleted is that one-band clearing,
// and one undo step puts the picture back byte for byte, as after a move; Esc does too. A
// mask with grades that is not a soft edge clears wholly. A picture under "編集禁止" keeps
// its pixels: the selection floats as a copy and putting it down leaves nothing.
TEST_F(LayeredPicture, ACutClearsItsPlaceInBandsAndUndoPutsThePictureBack) {
  constexpr int32_t W = 40, H = 30;
  auto colour = [](int32_t x, int32_t y) -> uint32_t {
    return 0x500000u | (uint32_t)((y * 9) & 0xFF) << 8 | (uint32_t)((x * 6 + y) & 0xFF);
  };
  const EdRect rect = {-3, W + 2, -2, H - 5};
  const int32_t mw = rect.right - rect.left + 1, mh = rect.bottom - rect.top + 1;
  std::vector<uint8_t> mask((size_t)mw * mh);
  for (int32_t y = 0; y < mh; ++y)
    for (int32_t x = 0; x < mw; ++x)
      mask[(size_t)y * mw + x] = (x * 37 + y * 11) % 7 == 0 ? 0 : (uint8_t)((x * 29 + y * 53) % 256);
  // The plane a selection works on: the picture's pixels, or the current layer's pixels and
  // transparency.
  auto planes = [this]() -> std::vector<std::pair<unsigned char*, size_t>> {
    vdatadef* p = document->Picture();
    if (p->layerPixels && p->layerPixels != p->pixels)
      return {{p->layerPixels, (size_t)p->layerRowBytes * p->layerHeight},
              {p->layerAlpha, (size_t)p->layerAlphaRowBytes * p->layerHeight}};
    return {{p->pixels, (size_t)p->pixelBytes}};
  };
  auto read = [&] {
    std::vector<unsigned char> v;
    for (const auto& [data, size] : planes()) v.insert(v.end(), data, data + size);
    return v;
  };
  auto write = [&](const std::vector<unsigned char>& v) {
    size_t at = 0;
    for (const auto& [data, size] : planes()) std::memcpy(data, v.data() + at, size), at += size;
  };
  struct Plane {
    const char* name;
    std::function<void()> open;
  };
  const Plane cases[] = {
      {"full colour", [&] { Open(W, H, colour); }},
      {"grey levels", [&] { Open(W, H, colour, true); }},
      {"one bit a pixel", [&] { OpenBits(W, H, [](int32_t x, int32_t y) { return (x * 3 + y) % 5 < 2; }); }},
      {"a layer with transparency",
       [&] {
         Open(W, H, colour);
         VDefLayer* layer = AddColourLayer(document->Picture(), 4, 3, 30, 20, 0x3366CC);
         ASSERT_NE(nullptr, layer);
         for (int32_t y = 0; y < 20; ++y)
           for (int32_t x = 0; x < 30; ++x)
             layer->picture.mask[(size_t)y * layer->picture.maskRowBytes + x] = (uint8_t)(90 + x * 5);
         PumpMessages();
         ASSERT_NE(document->Picture()->pixels, document->Picture()->layerPixels);
       }},
  };
  for (const Plane& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    if (HasFatalFailure()) return;
    const std::vector<unsigned char> was = read();
    for (const bool binarise : {false, true}) {
      ASSERT_TRUE(ClearUnderFloatMask(rect, mask.data(), binarise, UINT32_MAX));
      const std::vector<unsigned char> one = read();
      EXPECT_NE(was, one) << "cleared";
      for (const uint32_t bytes : {1u, 300u, 1000u, kCutBandBytes}) {
        write(was);
        ASSERT_TRUE(ClearUnderFloatMask(rect, mask.data(), binarise, bytes));
        EXPECT_EQ(one, read()) << "bands of " << bytes << " bytes, binarise " << binarise;
      }
      write(was);
    }
    rtxtest::SharedApplication::CloseMadeDocuments();
    PumpMessages();
  }
  // The one band itself, on full colour: the background colour mixed in by the mask's grades.
  Open(W, H, colour);
  vdatadef* p = document->Picture();
  ASSERT_TRUE(ClearUnderFloatMask(rect, mask.data(), false, UINT32_MAX));
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const uint32_t m = y <= rect.bottom ? mask[(size_t)(y - rect.top) * mw + (x - rect.left)] : 0;
      for (int32_t k = 0; k < 3; ++k) {
        const uint32_t v = colour(x, y) >> (8 * k) & 0xFF, bg = p->background >> (8 * k) & 0xFF;
        ASSERT_EQ((bg * m + v * (255 - m) + 127) / 255, Pixel(x, y) >> (8 * k) & 0xFF) << x << "," << y;
      }
    }
  rtxtest::SharedApplication::CloseMadeDocuments();
  PumpMessages();

  // Through the tool, on a picture whose selection takes several bands.
  constexpr int32_t BW = 240, BH = 160;
  Open(BW, BH, colour);
  p = document->Picture();
  const std::vector<unsigned char> original = read();
  Choose(kRectSelectTool);
  ASSERT_TRUE(SelectRegion(PolygonRegion({{2, 2}, {237, 10}, {200, 157}, {5, 150}}), kRegionNew));
  ASSERT_TRUE(WidenSelection(2, 60));
  ASSERT_TRUE(SelectionSoftEdged());
  const SelectionRegion region = CurrentSelection();
  ASSERT_GT(PlaneRowBytes(region.Width(), 24) * (uint32_t)region.Height(), kCutBandBytes) << "more than one band";
  SendMessageA(view->HWindow, WM_KEYDOWN, VK_DELETE, 0);
  PumpMessages();
  ASSERT_FALSE(SelectionExists());
  const std::vector<unsigned char> deleted = read();
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(original, read()) << "one undo step";
  ASSERT_TRUE(ClearUnderFloatMask(region.rect, region.mask.data(), false, UINT32_MAX));
  EXPECT_EQ(deleted, read()) << "the cut in bands is the cut in one band";
  write(original);
  // Moved and put down, then taken back; moved and taken back with Esc.
  ASSERT_TRUE(SelectRegion(PolygonRegion({{2, 2}, {237, 10}, {200, 157}, {5, 150}}), kRegionNew));
  ASSERT_TRUE(WidenSelection(2, 60));
  Drag({{120, 80}, {150, 100}, {160, 110}});
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(p->background & 0xFFFFFF, Pixel(20, 20)) << "cut out";
  Enter();
  ASSERT_FALSE(SelectionExists());
  EXPECT_NE(original, read());
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(original, read()) << "undo after a move";
  Drag({{10, 10}, {100, 60}});
  Drag({{50, 30}, {90, 70}});
  ASSERT_TRUE(SelectionLifted());
  SendMessageA(view->HWindow, WM_CHAR, VK_ESCAPE, 0);
  PumpMessages();
  EXPECT_EQ(original, read()) << "Esc";
  // "編集禁止": the selection floats as a copy; put down, nothing is left.
  p->flags |= kPictReadOnly;
  Drag({{10, 10}, {19, 19}});
  Drag({{12, 12}, {42, 12}});
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(colour(10, 10), Pixel(10, 10)) << "the source stays";
  EXPECT_EQ(colour(10, 10), Pixel(40, 10)) << "the copy floats";
  Enter();
  EXPECT_EQ(original, read()) << "nothing put down";
  p->flags &= ~kPictReadOnly;
  rtxtest::SharedApplication::CloseMadeDocuments();
  PumpMessages();

  // On a layer: a soft edge grades the layer's colour to the background colour and its
  // transparency to nothing; a mask of the same grades that is no soft edge clears wholly.
  Open(W, H, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  VDefLayer* layer = AddColourLayer(document->Picture(), 4, 4, 30, 20, 0xFF0000);
  ASSERT_NE(nullptr, layer);
  for (int32_t y = 0; y < 20; ++y) std::memset(layer->picture.mask + (size_t)y * layer->picture.maskRowBytes, 200, 30);
  PumpMessages();
  auto layerAt = [this](int32_t x, int32_t y) -> uint32_t {
    const VDefLayer* l = LayerListOf(document->Picture())->Current();
    const int32_t lx = x - l->record.x, ly = y - l->record.y;
    if (lx < 0 || ly < 0 || lx >= l->record.width || ly >= l->record.height) return 0;
    const Colorpctldef& c = l->picture;
    const unsigned char* q = c.pixels + (size_t)ly * c.rowBytes + 3 * lx;
    return (uint32_t)c.mask[(size_t)ly * c.maskRowBytes + lx] << 24 | (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
  };
  const uint32_t bg = document->Picture()->background & 0xFFFFFF;
  ASSERT_EQ(0xFFFFFFu, bg);
  Choose(kRectSelectTool);
  ASSERT_TRUE(SelectRegion(RectRegion(10, 10, 19, 19), kRegionNew));
  ASSERT_TRUE(WidenSelection(2, 60));
  ASSERT_EQ(153, CurrentSelection().mask[(size_t)(15 - 8) * 14 + 0]) << "the edge at (8, 15)";
  SendMessageA(view->HWindow, WM_KEYDOWN, VK_DELETE, 0);
  PumpMessages();
  EXPECT_EQ((uint32_t)(200 * 102 + 127) / 255 << 24 | 0xFF9999u, layerAt(8, 15)) << "graded";
  EXPECT_EQ(0u, layerAt(12, 15) >> 24) << "inside, nothing";
  EXPECT_EQ(200u << 24 | 0xFF0000u, layerAt(7, 15)) << "outside";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(200u << 24 | 0xFF0000u, layerAt(8, 15));
  SelectionRegion graded = RectRegion(8, 8, 21, 21);
  for (int32_t y = 0; y < 14; ++y)
    for (int32_t x = 0; x < 14; ++x)
      if (x < 2 || y < 2 || x > 11 || y > 11) graded.mask[(size_t)y * 14 + x] = 153;
  ASSERT_TRUE(SelectRegion(graded, kRegionNew));
  ASSERT_FALSE(SelectionSoftEdged());
  SendMessageA(view->HWindow, WM_KEYDOWN, VK_DELETE, 0);
  PumpMessages();
  EXPECT_EQ(0u, layerAt(8, 15) >> 24) << "a hard edge";
  EXPECT_EQ(200u << 24 | 0xFF0000u, layerAt(7, 15));
}

// The bucket on every plane: in mask editing it fills the mask's area of one level with the
// mask drawing level, in transparency editing the layer's transparency within the layer; on
// a layer's transparent area it is refused while that area is protected, and otherwise
// makes the area opaque before it paints (at half opacity the area is then wholly opaque).
// Each fill is one undo step; the picture's pixels stay as they were in plane editing.
TEST_F(LayeredPicture, TheBucketFillsTheMaskTheTransparencyAndALayersTransparentArea) {
  constexpr int32_t W = 30, H = 20;
  constexpr int32_t kLevel = 90;
  const auto white = [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; };
  // The current layer's transparency at a document point, -1 outside the layer.
  const auto layerAlpha = [this](int32_t x, int32_t y) -> int32_t {
    const VDefLayer* layer = LayerListOf(document->Picture())->Current();
    const int32_t lx = x - layer->record.x, ly = y - layer->record.y;
    if (lx < 0 || ly < 0 || lx >= layer->record.width || ly >= layer->record.height) return -1;
    return layer->picture.mask[(size_t)ly * layer->picture.maskRowBytes + lx];
  };
  const auto maskLevel = [this](int32_t x, int32_t y) -> int32_t {
    const vdatadef* p = document->Picture();
    const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
    return (p->flags & kPictMask8) ? row[x] : GetBit(row, x);
  };
  // A layer at (4, 4), 12 x 8, opaque, with a transparent block at its columns 0-5.
  const auto holedLayer = [&] {
    Open(W, H, white);
    VDefLayer* layer = AddColourLayer(document->Picture(), 4, 4, 12, 8, 0xFF0000);
    ASSERT_NE(nullptr, layer);
    for (int32_t y = 0; y < 8; ++y) std::memset(layer->picture.mask + (size_t)y * layer->picture.maskRowBytes, 0, 6);
    PumpMessages();
  };
  struct Case {
    const char* name;
    std::function<void()> setUp;
    POINT click;
    std::function<int32_t(int32_t, int32_t)> read;
    std::vector<std::pair<POINT, int32_t>> expected;  // values read after the fill
    uint8_t opacity = 0x80;                             // the bucket's: full
  };
  const Case cases[] = {
      {"the mask plane, edited",
       [&] {
         Open(W, H, Gradient);
         ASSERT_NE(nullptr, document->Masks()->NewFromFile(nullptr));
         vdatadef* p = document->Picture();
         ASSERT_TRUE(p->flags & kPictMask8);
         // Level 0 left of column 10, 200 from there on.
         for (int32_t y = 0; y < H; ++y) std::memset(p->mask + (size_t)y * p->maskRowBytes + 10, 200, W - 10);
         Menu(CM_RTX_MASK_DIRECT_EDIT);
         ASSERT_TRUE(document->Picture()->flags & kPictMaskEdit);
       },
       {3, 3},
       maskLevel,
       {{{0, 0}, kLevel}, {{9, 19}, kLevel}, {{10, 0}, 200}, {{29, 19}, 200}}},
      {"the layer's transparency, edited: a click outside the layer fills nothing",
       [&] {
         holedLayer();
         Menu(CM_RTX_LAYER_ALPHA_EDIT);
         ASSERT_TRUE(document->Picture()->flags & kPictAlphaEdit);
       },
       {20, 15},
       layerAlpha,
       {{{4, 4}, 0}, {{15, 11}, 255}}},
      {"the layer's transparency, edited",
       [&] {
         holedLayer();
         Menu(CM_RTX_LAYER_ALPHA_EDIT);
       },
       {5, 5},
       layerAlpha,
       {{{4, 4}, kLevel}, {{9, 11}, kLevel}, {{10, 4}, 255}, {{15, 11}, 255}, {{3, 3}, -1}}},
      {"a layer's transparent area, protected: refused",
       [&] {
         holedLayer();
         Menu(CM_RTX_LAYER_PROTECT);
         ASSERT_TRUE(document->Picture()->flags & kPictProtectTransparent);
       },
       {5, 5},
       layerAlpha,
       {{{4, 4}, 0}, {{9, 11}, 0}, {{10, 4}, 255}}},
      {"a layer's transparent area: made opaque, then painted",
       holedLayer,
       {5, 5},
       layerAlpha,
       {{{4, 4}, 255}, {{9, 11}, 255}, {{10, 4}, 255}},
       50},
  };
  PlaneBasicLevel.Set(kLevel);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillToolOpacity.Set(c.opacity);
    c.setUp();
    if (HasFatalFailure()) return;
    PumpMessages();
    const uint32_t paint = 0x0000FF;
    std::memcpy(document->Picture()->drawColours + 8, &paint, 4);
    auto values = [&] {
      std::vector<int32_t> v;
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) v.push_back(c.read(x, y));
      return v;
    };
    const std::vector<int32_t> before = values();
    const std::vector<unsigned char> pixels(document->Picture()->pixels,
                                            document->Picture()->pixels + document->Picture()->pixelBytes);
    const uint32_t steps = UndoStepsMade();
    Choose(kPaintBucketTool);
    Press(WM_LBUTTONDOWN, WM_LBUTTONUP, c.click.x, c.click.y);
    for (const auto& e : c.expected) EXPECT_EQ(e.second, c.read(e.first.x, e.first.y)) << e.first.x << "," << e.first.y;
    const std::vector<int32_t> after = values();
    if (after == before) {
      EXPECT_EQ(steps, UndoStepsMade()) << "nothing filled, no undo step";
    } else {
      EXPECT_EQ(steps + 1, UndoStepsMade());
      Menu(CM_RTX_UNDO);
      EXPECT_EQ(before, values()) << "one undo step";
      Menu(CM_RTX_REDO);
      EXPECT_EQ(after, values());
    }
    if (document->Picture()->flags & (kPictMaskEdit | kPictAlphaEdit)) {
      const vdatadef* p = document->Picture();
      EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), p->pixels)) << "the pixels kept";
    }
    DestroyCurrentTool();
    rtxtest::SharedApplication::CloseMadeDocuments();
    PumpMessages();
  }
}

// A floating selection stays with the layer it was lifted from: a click on another layer's
// row in the layer palette puts it down there first, as an undo step of its own, so that Esc,
// Enter or another tool afterwards leaves the layer chosen as it was, and one undo puts the
// first layer back. A layer made current another way finds no floating pixels to take.
TEST_F(LayeredPicture, AFloatingSelectionStaysWithTheLayerItWasLiftedFrom) {
  struct Case {
    const char* name;
    std::function<void()> then;
  };
  const Case cases[] = {
      {"Esc", [this] { SendMessageA(view->HWindow, WM_CHAR, VK_ESCAPE, 0), PumpMessages(); }},
      {"Enter", [this] { Enter(); }},
      {"a tool change", [this] { Choose(kPencilTool); }},
  };
  auto planeOf = [](const VDefLayer* layer) {
    const Colorpctldef& c = layer->picture;
    std::vector<unsigned char> v(c.pixels, c.pixels + (size_t)c.rowBytes * c.height);
    v.insert(v.end(), c.mask, c.mask + (size_t)c.maskRowBytes * c.height);
    return v;
  };
  auto open = [&](VDefLayer** first, VDefLayer** second) {
    // The first layer's own pixels lift ("表示イメージを選択対象にする" would take the blue layer over them).
    SelectVisibleImage.Set(false);
    Open(30, 20, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
    vdatadef* p = document->Picture();
    *first = AddColourLayer(p, 0, 0, 30, 20, 0xFF0000);
    *second = AddColourLayer(p, 0, 0, 30, 20, 0x0000FF);
    ASSERT_TRUE(*first && *second);
    // A green square on the first layer, lifted and moved by 10 dots to the right.
    for (int32_t y = 4; y <= 7; ++y)
      for (int32_t x = 4; x <= 7; ++x) {
        unsigned char* q = (*first)->picture.pixels + (size_t)y * (*first)->picture.rowBytes + 3 * x;
        q[0] = 0, q[1] = 255, q[2] = 0;
      }
    LayerListOf(p)->SetCurrent(*first);
    PumpMessages();
  };
  auto liftAndMove = [&] {
    Choose(kRectSelectTool);
    Drag({{4, 4}, {7, 7}});
    Drag({{5, 5}, {15, 5}});
    ASSERT_TRUE(SelectionLifted());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VDefLayer *first = nullptr, *second = nullptr;
    open(&first, &second);
    if (HasFatalFailure()) return;
    const std::vector<unsigned char> firstWas = planeOf(first), secondWas = planeOf(second);
    OpenLayerPalette();
    LayerToolWin* palette = TheLayerPalette();
    ASSERT_NE(nullptr, palette);
    liftAndMove();
    if (HasFatalFailure()) return;
    int secondRow = -1;
    for (int row = 0; row < palette->RowCount(); ++row)
      if (palette->LayerOfRow(row) == second) secondRow = row;
    palette->SelectRow(secondRow);
    PumpMessages();
    ASSERT_EQ(second, LayerListOf(document->Picture())->Current());
    EXPECT_FALSE(SelectionLifted()) << "put down before the layer changed";
    c.then();
    EXPECT_EQ(secondWas, planeOf(second)) << "the layer chosen keeps its pixels";
    const Colorpctldef& f = first->picture;
    const unsigned char* moved = f.pixels + (size_t)5 * f.rowBytes + 3 * 15;
    EXPECT_EQ(255, moved[1]) << "the move lies on the first layer";
    EXPECT_EQ(0, moved[2]);
    Menu(CM_RTX_UNDO);
    EXPECT_EQ(firstWas, planeOf(first)) << "one undo puts the first layer back";
    EXPECT_EQ(secondWas, planeOf(second));
    CloseLayerPalette();
    DestroyCurrentTool();
    rtxtest::SharedApplication::CloseMadeDocuments();
    PumpMessages();
  }
  // The current layer changed behind the palette's back: Esc draws nothing into it.
  VDefLayer *first = nullptr, *second = nullptr;
  open(&first, &second);
  if (HasFatalFailure()) return;
  const std::vector<unsigned char> secondWas = planeOf(second);
  liftAndMove();
  if (HasFatalFailure()) return;
  LayerListOf(document->Picture())->SetCurrent(second);
  SendMessageA(view->HWindow, WM_CHAR, VK_ESCAPE, 0);
  PumpMessages();
  EXPECT_EQ(secondWas, planeOf(second)) << "nothing of the first layer lands on the second";
  Enter();
  EXPECT_EQ(secondWas, planeOf(second));
}

// The undo chain belongs to the picture its steps were made on: a stroke on one picture is
// not undone in another activated after it, whether of the same depth and size (two pictures
// of one bit a pixel, which have no layers) or of another depth and size; back on the first
// picture the stroke is taken back and made again as it was; closed, the picture takes its
// steps with it.
TEST_F(LayeredPicture, UndoBelongsToThePictureItsStepsWereMadeOn) {
  struct Case {
    const char* name;
    bool firstBits, secondBits;
    int32_t w, h;  // the second picture's size
  };
  const Case cases[] = {{"two pictures of one bit", true, true, 30, 20},
                        {"full colour, then one bit and larger", false, true, 50, 40},
                        {"one bit, then full colour and larger", true, false, 50, 40}};
  auto planeOf = [](VDefEditData* d) {
    const vdatadef* p = d->Picture();
    return std::vector<unsigned char>(p->pixels, p->pixels + (size_t)p->rowBytes * p->height);
  };
  auto open = [this](bool bits, int32_t w, int32_t h) {
    if (bits) OpenBits(w, h, [](int32_t x, int32_t y) { return (x / 3 + y) % 2 == 0; });
    else Open(w, h, Gradient);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.firstBits, 30, 20);
    if (HasFatalFailure()) return;
    VDefEditData* first = document;
    HWND firstWindow = GetActiveDocumentWindow()->HWindow;
    const std::vector<unsigned char> firstWas = planeOf(first);
    Choose(kPencilTool);
    Drag({{2, 2}, {10, 2}, {20, 5}});
    const std::vector<unsigned char> painted = planeOf(first);
    ASSERT_NE(firstWas, painted);
    open(c.secondBits, c.w, c.h);
    if (HasFatalFailure()) return;
    VDefEditData* second = document;
    ASSERT_NE(first, second);
    ASSERT_EQ(second->Picture(), gCurrentPicture);
    const std::vector<unsigned char> secondWas = planeOf(second);
    EXPECT_EQ(0, GetUndoRedoState()) << "nothing of the first picture to take back here";
    EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_UNDO));
    Menu(CM_RTX_UNDO);
    EXPECT_EQ(secondWas, planeOf(second)) << "the second picture as it was";
    EXPECT_EQ(painted, planeOf(first)) << "the first picture as painted";
    SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)firstWindow, 0);
    PumpMessages();
    ASSERT_EQ(first->Picture(), gCurrentPicture);
    EXPECT_NE(0, GetUndoRedoState());
    Menu(CM_RTX_UNDO);
    EXPECT_EQ(firstWas, planeOf(first)) << "the stroke taken back";
    Menu(CM_RTX_REDO);
    EXPECT_EQ(painted, planeOf(first)) << "and made again";
    EXPECT_EQ(secondWas, planeOf(second));
    DestroyCurrentTool();
    rtxtest::SharedApplication::CloseMadeDocuments();
    PumpMessages();
    EXPECT_EQ(nullptr, UndoBackUpChain().newest) << "the steps went with their pictures";
  }
}

// An edit, a quarter turn of the picture, then undo twice: the picture comes back as it was
// before the edit, and redo twice brings the edit and the turn back. The edit's step is kept
// in the tiles of the picture before the turn, whether or not the turn changes the number of
// tiles.
TEST_F(LayeredPicture, AnEditBeforeAQuarterTurnIsTakenBackAfterIt) {
  struct Case {
    const char* name;
    int32_t tool;
    bool deleteSelection;
    int32_t w, h;
  } cases[] = {{"eraser stroke", kEraserTool, false, 62, 47},
               {"Delete of a selection", kRectSelectTool, true, 62, 47},
               {"Delete of a same-colour selection", kSameColourSelectTool, true, 62, 47},
               // The turn changes the number of tiles across and down as well.
               {"eraser stroke on a wide picture", kEraserTool, false, 200, 47},
               {"Delete on a wide picture", kRectSelectTool, true, 200, 47}};
  auto planeOf = [this] {
    const vdatadef* p = document->Picture();
    return std::vector<unsigned char>(p->pixels, p->pixels + (size_t)p->rowBytes * p->height);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.w, c.h, [](int32_t x, int32_t y) -> uint32_t { return (uint32_t)((x / 6) * 37 + (y / 5) * 91) & 0xFF; }, true);
    if (HasFatalFailure()) return;
    const std::vector<unsigned char> was = planeOf();
    Choose(c.tool);
    if (c.tool == kSameColourSelectTool) Drag({{20, 20}});
    else Drag({{3, 3}, {30, 20}, {50, 40}});
    if (c.deleteSelection) {
      ASSERT_TRUE(SelectionExists());
      SendMessageA(view->HWindow, WM_KEYDOWN, VK_DELETE, 0);
      PumpMessages();
    }
    const std::vector<unsigned char> edited = planeOf();
    ASSERT_NE(was, edited);
    Menu(CM_RTX_ROTATE_RIGHT);
    ASSERT_EQ(c.h, document->Picture()->width);
    const std::vector<unsigned char> turned = planeOf();
    Menu(CM_RTX_UNDO);
    ASSERT_EQ(c.w, document->Picture()->width) << "the turn taken back";
    EXPECT_EQ(edited, planeOf());
    Menu(CM_RTX_UNDO);
    EXPECT_EQ(was, planeOf()) << "the edit taken back";
    Menu(CM_RTX_REDO);
    EXPECT_EQ(edited, planeOf());
    Menu(CM_RTX_REDO);
    EXPECT_EQ(turned, planeOf());
    DestroyCurrentTool();
    ForgetSelection();
    ClearUndoChain();
    rtxtest::SharedApplication::CloseMadeDocuments();
  }
}

// The heaps of the process are sound (a write past a block shows at the next check).
bool HeapsSound() {
  HANDLE heaps[64];
  const DWORD n = GetProcessHeaps(64, heaps);
  for (DWORD i = 0; i < n && i < 64; ++i)
    if (!HeapValidate(heaps[i], 0, nullptr)) return false;
  return true;
}

// A picture of one bit a pixel: an eraser stroke across it and filled rectangles wider than
// its rows have bytes, taken back and made again; nothing is written past the planes or the
// fill's buffers.
TEST_F(LayeredPicture, EditsOfAOneBitPictureAreTakenBackAndMadeAgain) {
  OpenBits(53, 29, [](int32_t x, int32_t y) { return (x / 6 + y / 5) % 2 == 0; });
  if (HasFatalFailure()) return;
  auto planeOf = [this] {
    const vdatadef* p = document->Picture();
    return std::vector<unsigned char>(p->pixels, p->pixels + (size_t)p->rowBytes * p->height);
  };
  const std::vector<unsigned char> was = planeOf();
  Choose(kEraserTool);
  Drag({{-2, 30}, {50, -3}});
  ASSERT_TRUE(HeapsSound()) << "the stroke";
  // Filled, wider than the picture's rows have bytes.
  ShapeMode.Set(1);
  Choose(kRectangleTool);
  Drag({{50, 10}, {8, 8}});
  Enter();
  ASSERT_TRUE(HeapsSound()) << "the rectangle";
  Choose(kRectangleTool);
  Drag({{24, 3}, {36, 21}});
  Enter();
  ASSERT_TRUE(HeapsSound()) << "the second rectangle";
  Choose(CM_RTX_END_TOOL);
  const std::vector<unsigned char> edited = planeOf();
  int undone = 0;
  while ((GetUndoRedoState() & 1) && undone < 10) {
    Menu(CM_RTX_UNDO);
    ++undone;
  }
  EXPECT_EQ(was, planeOf());
  for (int i = 0; i < undone; ++i) Menu(CM_RTX_REDO);
  EXPECT_EQ(edited, planeOf());
  EXPECT_TRUE(HeapsSound());
  rtxtest::SharedApplication::CloseMadeDocuments();
}

namespace {

// A layer's place, size and planes (pixels, then transparency).
struct LayerState {
  LayerRecord record{};
  std::vector<unsigned char> planes;
  bool operator==(const LayerState& o) const {
    return record.x == o.record.x && record.y == o.record.y && record.width == o.record.width &&
           record.height == o.record.height && planes == o.planes;
  }
  bool operator!=(const LayerState& o) const { return !(*this == o); }
};
void PrintTo(const LayerState& s, std::ostream* os) {
  *os << s.record.width << "x" << s.record.height << " at " << s.record.x << "," << s.record.y << ", "
      << s.planes.size() << " bytes";
}

}  // namespace

// A layer smaller than the picture, a pencil stroke on it, everything selected and moved
// (the layer grows to the picture while the selection floats), then a layer step: the
// layer deleted, merged down or moved down by the Layer menu, hidden or renamed in the
// palette. The selection is put down first, so that undo brings the layers back as they lay,
// then the layer as it was before the move, then before the stroke; nothing is written past
// the stroke's tiles, which are those of the layer's own size.
TEST_F(LayeredPicture, ALayerStepUnderAFloatingSelectionIsTakenBackToTheLayerAsItWas) {
  auto stateOf = [this](int32_t index) {
    const VDefLayerList* list = LayerListOf(document->Picture());
    if (!list || index >= list->Count()) return LayerState{};
    const VDefLayer* layer = list->At(index);
    const Colorpctldef& c = layer->picture;
    LayerState s{layer->record, std::vector<unsigned char>(c.pixels, c.pixels + (size_t)c.rowBytes * c.height)};
    if (c.mask) s.planes.insert(s.planes.end(), c.mask, c.mask + (size_t)c.maskRowBytes * c.height);
    return s;
  };
  // The upper layer's palette row.
  auto upperRow = [this] {
    LayerToolWin* palette = TheLayerPalette();
    for (int row = 0; palette && row < palette->RowCount(); ++row)
      if (palette->LayerOfRow(row) == LayerListOf(document->Picture())->At(2)) return row;
    return -1;
  };
  struct Case {
    const char* name;
    std::function<void()> step;
    int32_t layersAfter;
    int32_t upperAfter;  // the upper layer's index after the step
  };
  const Case cases[] = {
      {"削除", [this] { Menu(CM_RTX_LAYER_DELETE); }, 2, -1},
      {"下のレイヤーと結合", [this] { Menu(CM_RTX_LAYER_MERGE_DOWN); }, 2, -1},
      {"下へ", [this] { Menu(CM_RTX_LAYER_DOWN); }, 3, 1},
      {"the palette's eye",
       [&] {
         TheLayerPalette()->ToggleRowVisible(upperRow());
         PumpMessages();
       },
       3, 2},
      {"a name typed in the palette",
       [&] {
         TheLayerPalette()->RenameRow(upperRow(), "上");
         PumpMessages();
       },
       3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(30, 20, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
    if (HasFatalFailure()) return;
    vdatadef* p = document->Picture();
    VDefLayer* lower = AddColourLayer(p, 0, 0, 30, 20, 0x0000FF);
    VDefLayer* upper = AddColourLayer(p, 4, 4, 8, 6, 0xFF0000);
    ASSERT_TRUE(lower && upper);
    ASSERT_EQ(upper, LayerListOf(p)->Current());
    OpenLayerPalette();
    ASSERT_NE(nullptr, TheLayerPalette());
    const LayerState lowerWas = stateOf(1), upperWas = stateOf(2);
    Choose(kPencilTool);
    Drag({{5, 5}, {9, 7}});
    const LayerState stroked = stateOf(2);
    ASSERT_EQ(8, stroked.record.width) << "the stroke stayed inside the layer";
    ASSERT_NE(upperWas, stroked);
    Choose(kRectSelectTool);
    Menu(CM_RTX_SELECT_ALL);
    Drag({{6, 6}, {16, 9}});
    ASSERT_TRUE(SelectionLifted());
    c.step();
    ASSERT_EQ(c.layersAfter, LayerListOf(p)->Count());
    EXPECT_FALSE(SelectionLifted());
    if (c.upperAfter >= 0) {
      const LayerState after = stateOf(c.upperAfter);
      // Put down, the layer is cut back to what it shows: no longer the whole picture it grew
      // to for the lift.
      EXPECT_FALSE(after.record.x == 0 && after.record.y == 0 && after.record.width == 30 && after.record.height == 20)
          << "the layer stayed grown to the picture";
    }
    ASSERT_TRUE(HeapsSound()) << "the step";
    Menu(CM_RTX_UNDO);
    ASSERT_EQ(3, LayerListOf(p)->Count()) << "the step taken back";
    EXPECT_EQ(lowerWas, stateOf(1));
    Menu(CM_RTX_UNDO);
    EXPECT_EQ(stroked, stateOf(2)) << "the move taken back";
    ASSERT_TRUE(HeapsSound()) << "the move taken back";
    Menu(CM_RTX_UNDO);
    EXPECT_EQ(upperWas, stateOf(2)) << "the stroke taken back";
    EXPECT_TRUE(HeapsSound()) << "the stroke taken back";
    CloseLayerPalette();
    DestroyCurrentTool();
    ForgetSelection();
    ClearUndoChain();
    rtxtest::SharedApplication::CloseMadeDocuments();
  }
}

namespace {

// The size dialogs answered from a timer: the width and height typed, then OK.
const char* gSizeCaption = "";
int gSizeWidthField = 0;
std::vector<std::string> gSizeBoxes;
bool gSizeAnswered = false;
void CALLBACK TypeSize(HWND, UINT, UINT_PTR, DWORD) {
  suitetest::CloseThreadBoxes(gSizeCaption, &gSizeBoxes);
  HWND dialog = suitetest::ThreadWindow("#32770", gSizeCaption);
  if (!dialog || gSizeAnswered) return;
  gSizeAnswered = true;
  SetDlgItemTextA(dialog, gSizeWidthField, "70");
  SetDlgItemTextA(dialog, gSizeWidthField + 1, "40");
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

}  // namespace

// A selection moved and left floating, then a command that ends the tool's operation first:
// the end (command 14) sent to the frame's client, as the commands that change the whole
// picture send it, and the image and canvas sizes through their dialogs. The selection goes
// down where it lies before the command acts, so that undo takes back the command and then
// the move, and the picture is as it was.
TEST_F(LayeredPicture, TheCommandsThatEndTheToolsOperationPutAFloatingSelectionDown) {
  const struct {
    const char* name;
    UINT command;  // 0: command 14 to the client
    const char* caption;
    int widthField;
  } cases[] = {{"command 14 to the client", 0, "", 0},
               {"画像のサイズ変更", CM_RTX_CANVAS_SIZE, "画像のサイズ変更", 5241},
               {"画像の拡大縮小", CM_RTX_IMAGE_SIZE, "画像の拡大縮小", 5202}};
  auto pixels = [this] {
    const vdatadef* p = document->Picture();
    return std::vector<unsigned char>(p->pixels, p->pixels + p->pixelBytes);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(60, 40, Gradient);
    if (HasFatalFailure()) return;
    const std::vector<unsigned char> original = pixels();
    Choose(kRectSelectTool);
    Drag({{10, 10}, {19, 14}});
    Drag({{12, 12}, {32, 17}});
    ASSERT_TRUE(SelectionLifted());
    int undos = 1;
    if (!c.command) {
      SendMessageA(TheClient->HWindow, WM_COMMAND, CM_RTX_END_TOOL, 0);
      PumpMessages();
      EXPECT_EQ(Gradient(10, 10), Pixel(30, 15)) << "put down where it lay";
    } else {
      gSizeCaption = c.caption;
      gSizeWidthField = c.widthField;
      gSizeAnswered = false;
      gSizeBoxes.clear();
      const UINT_PTR timer = SetTimer(nullptr, 0, 30, TypeSize);
      Menu(c.command);
      KillTimer(nullptr, timer);
      EXPECT_TRUE(gSizeAnswered);
      for (const std::string& box : gSizeBoxes) ADD_FAILURE() << box;
      ASSERT_EQ(70, document->Picture()->width);
      undos = 2;
    }
    EXPECT_FALSE(SelectionLifted());
    for (int i = 0; i < undos; ++i) Menu(CM_RTX_UNDO);
    ASSERT_EQ(60, document->Picture()->width);
    EXPECT_EQ(original, pixels()) << "the command and the move taken back";
    DestroyCurrentTool();
    ForgetSelection();
    ClearUndoChain();
    rtxtest::SharedApplication::CloseMadeDocuments();
  }
}

// A filter of a selection that takes the displayed image over a layer, made as the filter
// driver makes it (the floating change begun, its pixels changed, kept and accepted), then
// one undo: the selection, still floating (redo gives the filter again), put down leaves the
// layer and the background as they were; the displayed copy never goes into the layer.
TEST_F(LayeredPicture, AFilteredSelectionOfTheDisplayedImageTakenBackLeavesTheLayer) {
  constexpr int32_t W = 30, H = 20;
  Open(W, H, Gradient);
  vdatadef* p = document->Picture();
  VDefLayer* red = AddColourLayer(p, 4, 4, 8, 6, 0xFF0000);
  ASSERT_NE(nullptr, red);
  const LayerId id = red->Id();
  VDefLayerList* list = LayerListOf(p);
  SelectVisibleImage.Set(true);
  PumpMessages();
  const std::vector<uint8_t> background(p->pixels, p->pixels + p->pixelBytes);
  const std::vector<uint32_t> before = LayerShows(red, W, H);
  Choose(kRectSelectTool);
  Drag({{2, 2}, {13, 11}});
  ASSERT_TRUE(SelectionExists());
  ASSERT_FALSE(SelectionLifted());
  FloatingPixelsView view;
  ASSERT_TRUE(BeginFloatingChange(&view));
  for (int32_t y = 0; y < view.height; ++y)
    for (int32_t x = 0; x < view.width * view.bpp; ++x) view.pixels[(size_t)y * view.rowBytes + x] ^= 0xFF;
  EndFloatingChange(true);
  ForwardCommandToMoveTool(MoveToolStep::kAccept);
  PumpMessages();
  ASSERT_TRUE(SelectionLifted()) << "the filtered pixels float";
  // The floating pixels as a filter would find them, left as they are.
  const auto floating = [] {
    std::vector<uint8_t> rows;
    FloatingPixelsView v;
    if (!BeginFloatingChange(&v)) return rows;
    for (int32_t y = 0; y < v.height; ++y)
      rows.insert(rows.end(), v.pixels + (size_t)y * v.rowBytes, v.pixels + (size_t)y * v.rowBytes + v.width * v.bpp);
    EndFloatingChange(false);
    return rows;
  };
  const std::vector<uint8_t> filtered = floating();
  ASSERT_FALSE(filtered.empty());
  Menu(CM_RTX_UNDO);
  EXPECT_TRUE(SelectionLifted()) << "the filter taken back, the selection floats on";
  EXPECT_NE(filtered, floating()) << "the filter taken back";
  Menu(CM_RTX_REDO);
  EXPECT_TRUE(SelectionLifted());
  EXPECT_EQ(filtered, floating()) << "redo gives the filter again";
  Menu(CM_RTX_UNDO);
  EXPECT_NE(filtered, floating()) << "taken back again";
  Menu(CM_RTX_SELECT_NONE);
  ASSERT_NE(nullptr, list->FindLayer(id));
  EXPECT_EQ(before, LayerShows(list->FindLayer(id), W, H)) << "the layer as it was";
  EXPECT_TRUE(std::equal(background.begin(), background.end(), p->pixels)) << "the background as it was";
}
