// The current layer floated to be scaled, selections carried into another picture, the mask
// menu, the selection's own window, and the stamp.

#include <gtest/gtest.h>

#include "rtx/tools/select/SelectTools_test.h"

using namespace selecttest;

// The layer palette's "拡大/回転/変形(&R)" (37): the current layer floats whole with the
// handles to scale it; a handle's drag scales it, Enter puts it down trimmed to what is not
// wholly transparent, as one undo step, and the tool used before comes back. The
// background takes no such command.
TEST_F(LayeredPicture, TheCurrentLayerFloatsToBeScaled) {
  Open(40, 30, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  vdatadef* p = document->Picture();
  VDefLayer* layer = AddColourLayer(p, 4, 4, 8, 6, 0xFF0000);
  ASSERT_NE(nullptr, layer);
  for (int32_t y = 0; y < 6; ++y) layer->picture.mask[(size_t)y * layer->picture.maskRowBytes] = 0;
  PumpMessages();
  // What the picture shows (its layers composed).
  auto shown = [p](int32_t x, int32_t y) {
    const unsigned char* q = p->composite + (size_t)y * p->rowBytes + 3 * x;
    return (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
  };
  Choose(kBrushTool);
  ASSERT_EQ(kBrushTool, ToolEvents.toolId);
  // The layer floats at once; the selection tool takes it into scaling (the deferred 38)
  // once the view has painted it.
  view->RunToolCommand(CM_RTX_LAYER_TRANSFORM);
  ASSERT_TRUE(SelectionLifted()) << "the layer floats";
  EXPECT_EQ(nullptr, CurrentTool());
  PumpMessages();
  EXPECT_NE(nullptr, dynamic_cast<PictSel*>(CurrentTool()));
  EXPECT_EQ(kScaleMode, SelectionTransformMode()) << "with the handles to scale it";
  EXPECT_EQ(1, LayerLifted);
  const uint32_t steps = UndoStepsMade();
  // The bottom-right corner (12, 10) dragged to (20, 16): twice as large, by the nearest
  // pixels ("しない"), so that the transparent column stays wholly transparent.
  ResampleQuality.Set(0);
  Drag({{12, 10}, {16, 13}, {19, 15}});
  Enter();
  PumpMessages();
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(0, LayerLifted);
  layer = LayerListOf(p)->Current();
  EXPECT_EQ(6, layer->record.x) << "trimmed: the transparent columns went";
  EXPECT_EQ(4, layer->record.y);
  EXPECT_EQ(14, layer->record.width);
  EXPECT_EQ(12, layer->record.height);
  EXPECT_EQ(255, layer->picture.mask[0]);
  EXPECT_EQ(0xFF0000u, shown(19, 15)) << "the picture shows it";
  EXPECT_EQ(steps + 1, UndoStepsMade()) << "one undo step";
  EXPECT_EQ(kBrushTool, ToolEvents.toolId) << "the brush comes back";
  EXPECT_EQ(nullptr, dynamic_cast<PictSel*>(CurrentTool()));
  Menu(CM_RTX_UNDO);
  layer = LayerListOf(p)->Current();
  EXPECT_EQ(4, layer->record.x);
  EXPECT_EQ(8, layer->record.width);
  EXPECT_EQ(6, layer->record.height);
  EXPECT_EQ(0xFFFFFFu, shown(19, 15));
  Menu(CM_RTX_REDO);
  EXPECT_EQ(14, LayerListOf(p)->Current()->record.width);

  // Esc takes it back as it was; the background floats nothing.
  Choose(CM_RTX_LAYER_TRANSFORM);
  ASSERT_TRUE(SelectionLifted());
  Drag({{19, 15}, {25, 20}});
  SendMessageA(view->HWindow, WM_CHAR, VK_ESCAPE, 0);
  PumpMessages();
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(14, LayerListOf(p)->Current()->record.width);
  EXPECT_EQ(0xFF0000u, shown(19, 15));
  VDefLayerList* list = LayerListOf(p);
  list->SetCurrent(list->Background());
  Choose(CM_RTX_LAYER_TRANSFORM);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(0, LayerLifted);
}

// Under the limited drag display ("一部分のみ") a dragged layer shows only in the drag window
// about the pointer; elsewhere the picture shows without it until the drop, which puts all
// of it down as one undo step.
TEST_F(LayeredPicture, UnderTheLimitedDragDisplayOnlyTheDragWindowShowsTheLayer) {
  Open(60, 40, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  vdatadef* p = document->Picture();
  VDefLayer* layer = AddColourLayer(p, 5, 5, 40, 30, 0xFF0000);
  ASSERT_NE(nullptr, layer);
  // At 800 % the drag window is 19 dots across; the document window shows all the picture.
  VDefWind* window = GetActiveDocumentWindow();
  MoveWindow(window->HWindow, 0, 0, 640, 480, TRUE);
  ASSERT_TRUE(window->GetImagePane()->SetZoom(128));
  window->GetImagePane()->ScrollTo(0, 0, true);
  PumpMessages();
  auto shown = [p](int32_t x, int32_t y) {
    const unsigned char* q = p->composite + (size_t)y * p->rowBytes + 3 * x;
    return (uint32_t)q[2] << 16 | q[1] << 8 | q[0];
  };
  SelectionMoveMode.Set(4);
  Choose(kLayerMoveTool);
  const uint32_t steps = UndoStepsMade();
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(12, 10));
  PumpMessages();
  EXPECT_EQ(7, LayerPlace(layer).x);
  const int32_t oldScale = gViewScale;
  gViewScale = view->GetZoom();
  EdRect w;
  ASSERT_TRUE(DragWindow(EdRect{7, 46, 5, 34}, 12, 10, &w));
  gViewScale = oldScale;
  ASSERT_FALSE(PointInRect(40, 30, &w)) << "the window leaves part of the layer out";
  EXPECT_EQ(0xFF0000u, shown(12, 10)) << "the layer in the window";
  EXPECT_EQ(0xFF0000u, shown(w.right, w.bottom));
  EXPECT_EQ(0xFFFFFFu, shown(40, 30)) << "outside it the picture without the layer";
  EXPECT_EQ(0xFFFFFFu, shown(5, 5));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(12, 10));
  PumpMessages();
  for (const POINT& q : {POINT{12, 10}, POINT{40, 30}, POINT{46, 34}}) EXPECT_EQ(0xFF0000u, shown(q.x, q.y)) << q.x << "," << q.y;
  EXPECT_EQ(0xFFFFFFu, shown(6, 10)) << "the place it left";
  EXPECT_TRUE(layer->IsVisible());
  EXPECT_EQ(steps + 1, UndoStepsMade()) << "one undo step";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(5, LayerPlace(layer).x);
  EXPECT_EQ(0xFF0000u, shown(5, 5));
}

// With the background current the pointer picks the topmost layer under it, never the
// background; Ctrl keeps the topmost layer fixed; a press where no layer lies drags the
// background's pixels (the background colour fills what they leave); Shift drags the mask
// plane, but not on a picture without one.
TEST_F(LayeredPicture, TheLayerMoveToolPicksLayersAndDragsTheBackgroundAndTheMask) {
  Open(20, 10, Gradient);
  vdatadef* p = document->Picture();
  VDefLayer* a = AddColourLayer(p, 2, 2, 6, 4, 0xFF0000);
  VDefLayer* b = AddColourLayer(p, 4, 3, 6, 4, 0x00FF00);
  ASSERT_TRUE(a && b);
  VDefLayerList* list = LayerListOf(p);
  list->SetCurrent(list->Background());
  PumpMessages();
  Choose(kLayerMoveTool);
  auto* tool = dynamic_cast<LayerMove*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  auto hover = [&](int32_t x, int32_t y) {
    SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(x, y));
    PumpMessages();
    return tool->Highlight();
  };
  EXPECT_EQ(0, hover(15, 8)) << "no layer: the background, outlined as the picture";
  EXPECT_FALSE(tool->WantsContextMenu()) << "the background is never placed";
  EXPECT_EQ(1, hover(2, 2));
  EXPECT_EQ(2, hover(5, 4)) << "the topmost layer";
  tool->OnModifierKeys(kToolModCtrl);
  EXPECT_EQ(2, hover(3, 2)) << "Ctrl keeps the topmost layer from where Ctrl went down";
  tool->OnModifierKeys(0);
  EXPECT_EQ(1, hover(3, 2));
  tool->OnModifierKeys(kToolModShift);
  EXPECT_FALSE(tool->MaskMode()) << "no mask plane";
  tool->OnModifierKeys(0);

  const uint32_t background = p->background & 0xFFFFFF;
  Drag({{15, 8}, {17, 8}, {18, 9}});
  EXPECT_EQ(Gradient(0, 0), Pixel(3, 1)) << "the background's pixels moved by (3, 1)";
  EXPECT_EQ(Gradient(10, 5), Pixel(13, 6));
  EXPECT_EQ(background, Pixel(0, 0));
  EXPECT_EQ(background, Pixel(2, 9));
  EXPECT_EQ(2, LayerPlace(a).x) << "the layers stay";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(Gradient(0, 0), Pixel(0, 0));
  EXPECT_EQ(Gradient(3, 1), Pixel(3, 1));

  // The mask plane: Shift outlines the whole picture and the drag shifts the mask.
  ASSERT_TRUE(EnsureMaskPlane(document));
  ASSERT_NE(nullptr, p->mask);
  const bool bytes = (p->flags & kPictMask8) != 0;
  auto maskAt = [&](int32_t x, int32_t y) {
    const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
    return bytes ? row[x] != 0 : GetBit(row, x) != 0;
  };
  if (bytes) p->mask[0] = 255;
  else PutBit(p->mask, 0, 1);
  hover(1, 1);
  tool->OnModifierKeys(kToolModShift);
  EXPECT_TRUE(tool->MaskMode());
  EXPECT_EQ(0, tool->Highlight());
  Drag({{1, 1}, {3, 2}});
  EXPECT_FALSE(maskAt(0, 0));
  EXPECT_TRUE(maskAt(2, 1)) << "the mask moved by (2, 1)";
  EXPECT_EQ(Gradient(0, 0), Pixel(0, 0)) << "the pixels stay";
  EXPECT_FALSE(tool->MaskMode()) << "one drag";
  Menu(CM_RTX_UNDO);
  EXPECT_TRUE(maskAt(0, 0));
  EXPECT_FALSE(maskAt(2, 1));
}

// A layer dragged out of its window and released over another document's view comes in
// there as a new layer where it was dropped; the layer it came from stays where it was. A
// picture of another kind (an indexed one) takes nothing.
TEST_F(LayeredPicture, ALayerDroppedOnAnotherDocumentComesInAsANewLayer) {
  Open(30, 20, Gradient);
  VDefEditData* first = document;
  VDefView* firstView = view;
  VDefLayer* a = AddColourLayer(first->Picture(), 4, 4, 6, 5, 0xFF0000);
  ASSERT_NE(nullptr, a);
  Open(30, 20, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  VDefEditData* second = document;
  VDefView* secondView = view;
  ASSERT_NE(first, second);
  VDefLayerList* secondList = LayerListOf(second->Picture());
  ASSERT_NE(nullptr, secondList);
  ASSERT_EQ(1, secondList->Count());

  // Back to the first window, then the drag.
  SendMessageA(GetParent(firstView->GetDocWindow()->HWindow), WM_MDIACTIVATE, (WPARAM)firstView->GetDocWindow()->HWindow, 0);
  PumpMessages();
  document = first;
  view = firstView;
  gUnderPointer = firstView->HWindow;
  Choose(kLayerMoveTool);
  ASSERT_NE(nullptr, dynamic_cast<LayerMove*>(CurrentTool()));
  DragAcross(firstView, secondView, {5, 5}, {8, 7}, {12, 10});
  ASSERT_EQ(2, secondList->Count()) << "a new layer in the other document";
  VDefLayer* dropped = secondList->At(1);
  EXPECT_EQ(11, dropped->record.x) << "where it was dropped, by the point it was held at";
  EXPECT_EQ(9, dropped->record.y);
  EXPECT_EQ(6, dropped->record.width);
  EXPECT_EQ(4, LayerPlace(a).x) << "the layer it came from stays";
  EXPECT_EQ(4, LayerPlace(a).y);
  gUnderPointer = nullptr;
}

// A selection dragged out of its picture's view and released over another picture's view
// floats there where the pointer carried it, in that picture's kind (here grey levels); the
// picture it left is as before. Put down, it is one undo step of the other picture.
TEST_F(LayeredPicture, ASelectionDraggedIntoAnotherPicturesViewFloatsThere) {
  Open(30, 20, Gradient);
  VDefEditData* first = document;
  VDefView* firstView = view;
  const std::vector<unsigned char> before(first->Picture()->pixels,
                                          first->Picture()->pixels + first->Picture()->pixelBytes);
  Open(30, 20, [](int32_t, int32_t) -> uint32_t { return 0xFF; }, true);
  VDefEditData* second = document;
  VDefView* secondView = view;
  ASSERT_NE(first, second);
  auto grey = [&](int32_t x, int32_t y) { return second->Picture()->pixels[(size_t)y * second->Picture()->rowBytes + x]; };

  SendMessageA(GetParent(firstView->GetDocWindow()->HWindow), WM_MDIACTIVATE, (WPARAM)firstView->GetDocWindow()->HWindow, 0);
  PumpMessages();
  document = first;
  view = firstView;
  gUnderPointer = firstView->HWindow;
  Choose(kRectSelectTool);
  Drag({{2, 2}, {9, 7}});
  ASSERT_TRUE(SelectionExists());
  DragAcross(firstView, secondView, {5, 5}, {8, 7}, {12, 10});
  document = second;
  view = secondView;
  ASSERT_EQ(second->Picture(), gCurrentPicture);
  EXPECT_EQ(before, std::vector<unsigned char>(first->Picture()->pixels, first->Picture()->pixels + first->Picture()->pixelBytes))
      << "the picture it left is as it was";
  ASSERT_TRUE(SelectionLifted()) << "floating in the other picture";
  EXPECT_EQ(9, CurrentSelection().rect.left) << "held at (5, 5), dropped at (12, 10)";
  EXPECT_EQ(7, CurrentSelection().rect.top);
  EXPECT_EQ(16, CurrentSelection().rect.right);
  auto level = [](uint32_t c) { return (uint8_t)((299 * (c >> 16) + 587 * ((c >> 8) & 0xFF) + 114 * (c & 0xFF) + 5) / 1000); };
  EXPECT_EQ(level(Gradient(2, 2)), grey(9, 7)) << "as grey levels";
  EXPECT_EQ(level(Gradient(9, 7)), grey(16, 12));
  EXPECT_EQ(0xFF, grey(8, 7));
  Enter();
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(level(Gradient(5, 5)), grey(12, 10));
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(0xFF, grey(12, 10)) << "one undo step of the other picture";
  EXPECT_EQ(0xFF, grey(9, 7));
  gUnderPointer = nullptr;
}

// The Mask menu takes the selection into the mask: a block not yet moved serves and goes,
// and the status bar's key hints go back to what the keys do before a selection; a moved
// block floats on with its hints. A block inside what the mask protects is drawn with the
// mask out of effect (169): in effect, the mask would leave nothing of it to select.
TEST_F(LayeredPicture, TheMaskMenuTakesTheSelectionAndTheKeyHintsFollow) {
  ASSERT_NE(nullptr, StatusWindow::Main());
  const auto hints = KeyHints;
  const std::string selected = "SHIFT:範囲追加|CTRL :ｺﾋﾟｰ|ｽﾍﾟｰｽ:範囲削除", chosen = "SHIFT:|CTRL :同始点";
  Open(30, 20, Gradient);
  const auto masked = [&](int32_t x, int32_t y) {
    const vdatadef* p = document->Picture();
    const unsigned char* row = p->mask + (size_t)y * p->maskRowBytes;
    return (p->flags & kPictMask8) ? row[x] != 0 : GetBit(row, x) != 0;
  };
  Choose(kRectSelectTool);
  EXPECT_EQ(chosen, hints());
  struct Case {
    UINT command;
    POINT from, to;
    bool moved;
    POINT in, out;  // a point the command masks or frees, and one it leaves as it was
    bool maskedIn, maskedOut;
    bool insideMask;
  } cases[] = {
      {CM_RTX_MASK_ADD_SELECTION, {2, 2}, {9, 7}, false, {5, 5}, {12, 5}, true, false, false},
      {CM_RTX_MASK_REMOVE_SELECTION, {4, 4}, {6, 6}, false, {5, 5}, {8, 7}, false, true, true},
      {CM_RTX_MASK_OUTSIDE_SELECTION, {0, 0}, {14, 9}, false, {20, 15}, {12, 5}, true, false, false},
      {CM_RTX_MASK_REMOVE_SELECTION, {16, 12}, {19, 15}, true, {21, 15}, {17, 12}, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    if (c.insideMask && (document->Picture()->flags & kPictSelectionActive)) Menu(CM_RTX_MASK_EFFECTIVE);
    Drag({c.from, c.to});
    ASSERT_TRUE(SelectionExists());
    if (c.moved) Drag({{c.from.x + 1, c.from.y + 1}, {c.from.x + 3, c.from.y + 1}});
    EXPECT_EQ(selected, hints());
    Menu(c.command);
    ASSERT_NE(nullptr, document->Picture()->mask);
    EXPECT_EQ(c.maskedIn, masked(c.in.x, c.in.y));
    EXPECT_EQ(c.maskedOut, masked(c.out.x, c.out.y));
    EXPECT_EQ(c.moved, SelectionExists());
    EXPECT_EQ(c.moved ? selected : chosen, hints());
  }
  Enter();
  EXPECT_EQ(chosen, hints());
}

// With the mask in effect a new selection leaves out what the mask protects, at its
// strength: a move, a cut or Delete of a selection drawn half over the masked area changes
// none of the masked pixels and moves none of them; a half-masked pixel is taken at half.
TEST_F(LayeredPicture, WhatTheMaskProtectsStaysUnderAMoveOrACut) {
  vdatadef* p = OpenMasked(30, 20);
  ASSERT_NE(nullptr, p);
  const uint32_t bg = p->background & 0xFFFFFF;
  struct Case {
    const char* name;
    std::function<void()> act;
    bool moved;
  } cases[] = {
      {"moved down by 10", [&] { Drag({{5, 5}, {5, 10}, {5, 15}}); Enter(); }, true},
      {"cut", [&] { Menu(CM_RTX_CUT); }, false},
      {"deleted", [&] { SendMessageA(view->HWindow, WM_KEYDOWN, VK_DELETE, 0); PumpMessages(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drag({{2, 4}, {25, 8}});
    ASSERT_TRUE(SelectionExists());
    c.act();
    int32_t changed = 0;
    for (int32_t y = 2; y <= 8; ++y)
      for (int32_t x = 10; x <= 19; ++x) changed += Pixel(x, y) != Gradient(x, y);
    EXPECT_EQ(0, changed) << "the masked pixels stay";
    EXPECT_EQ(bg, Pixel(3, 6)) << "the place the selection left";
    EXPECT_EQ(bg, Pixel(24, 6));
    const uint32_t half = Pixel(22, 6);
    EXPECT_NE(bg, half) << "half masked: half cleared";
    EXPECT_NE(Gradient(22, 6), half);
    if (c.moved) {
      EXPECT_EQ(Gradient(3, 6), Pixel(3, 16));
      EXPECT_EQ(Gradient(15, 16), Pixel(15, 16)) << "nothing of the masked part came along";
    }
    Menu(CM_RTX_UNDO);
    ASSERT_EQ(Gradient(3, 6), Pixel(3, 6));
  }
}

// The mask in effect protects the pixels it covers from whatever comes over them as well: a
// selection moved, copied by a Ctrl-drag, pasted or copied by 図形の複写 onto masked pixels
// leaves them as they were, while it floats there and once it is put down; a half-masked
// pixel takes the selection at half. Where the mask is free the selection lands as always.
TEST_F(LayeredPicture, ASelectionPutDownOverWhatTheMaskProtectsLeavesIt) {
  vdatadef* p = OpenMasked(30, 24);
  ASSERT_NE(nullptr, p);
  // The source, rows 13 to 17 of columns 12 to 22, lies clear of the mask; it lands on rows
  // 4 to 8, nine rows up.
  auto dragUp = [&](WPARAM keys) {
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON | keys, At(15, 15));
    SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON | keys, At(15, 11));
    SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON | keys, At(15, 6));
    SendMessageA(view->HWindow, WM_LBUTTONUP, keys, At(15, 6));
    PumpMessages();
  };
  // A copy floating in the middle of the view dragged to the same place.
  auto dragCopyUp = [&] {
    ASSERT_TRUE(SelectionLifted());
    const EdRect at = CurrentSelection().rect;
    const int32_t x = (at.left + at.right) / 2, y = (at.top + at.bottom) / 2;
    Drag({{x, y}, {x + (12 - at.left) / 2, y + (4 - at.top) / 2}, {x + 12 - at.left, y + 4 - at.top}});
    ASSERT_EQ(12, CurrentSelection().rect.left);
    ASSERT_EQ(4, CurrentSelection().rect.top);
  };
  struct Case {
    const char* name;
    std::function<void()> bring;
    bool sourceStays;
  } cases[] = {
      {"moved", [&] { dragUp(0); }, false},
      {"copied by a Ctrl-drag",
       [&] {
         HoldKey(VK_CONTROL, true);
         dragUp(MK_CONTROL);
         HoldKey(VK_CONTROL, false);
       },
       true},
      {"pasted",
       [&] {
         Menu(CM_RTX_COPY);
         ASSERT_TRUE(SelectionExists()) << "the copy leaves the selection";
         Menu(CM_RTX_PASTE);
         dragCopyUp();
       },
       true},
      {"copied by 図形の複写",
       [&] {
         Menu(CM_RTX_REPEAT_FIGURE);
         dragCopyUp();
       },
       true},
  };
  auto expectLanded = [&](const char* when, bool sourceStays) {
    SCOPED_TRACE(when);
    int32_t changed = 0;
    for (int32_t y = 4; y <= 8; ++y)
      for (int32_t x = 12; x <= 19; ++x) changed += Pixel(x, y) != Gradient(x, y);
    EXPECT_EQ(0, changed) << "the masked pixels stay";
    for (int32_t y = 4; y <= 8; ++y) {
      EXPECT_EQ(Gradient(20, y + 9), Pixel(20, y)) << "free of the mask: the selection lands, row " << y;
      EXPECT_EQ(Gradient(21, y + 9), Pixel(21, y));
      // the half-masked column: the green half way from its own level to the selection's
      const int32_t green = (int32_t)(Pixel(22, y) >> 8 & 0xFF);
      EXPECT_NEAR((y * 4 + (y + 9) * 4) / 2, green, 1) << "half masked: taken at half, row " << y;
    }
    EXPECT_EQ(sourceStays ? Gradient(15, 15) : (p->background & 0xFFFFFF), Pixel(15, 15)) << "the source";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drag({{12, 13}, {22, 17}});
    ASSERT_TRUE(SelectionExists());
    c.bring();
    ASSERT_TRUE(SelectionLifted());
    ASSERT_EQ(4, CurrentSelection().rect.top);
    expectLanded("floating", c.sourceStays);
    Enter();
    ASSERT_FALSE(SelectionExists());
    expectLanded("put down", c.sourceStays);
    Menu(CM_RTX_UNDO);
    for (int32_t y = 0; y < 24; ++y)
      for (int32_t x = 0; x < 30; ++x) ASSERT_EQ(Gradient(x, y), Pixel(x, y)) << "undone, at " << x << "," << y;
  }
}

// A selection floating over masked pixels follows the mask as it changes under it: freed
// from the mask where it floats (171), the mask inverted (174) or taken out of effect (169,
// which puts it down), it shows and lands where the mask now lets it, and nowhere else.
TEST_F(LayeredPicture, AFloatingSelectionFollowsTheMaskChangedUnderIt) {
  struct Case {
    const char* name;
    UINT command;
    bool maskedPartLands, freePartLands;
  } cases[] = {
      {"freed where it floats", CM_RTX_MASK_REMOVE_SELECTION, true, true},
      {"the mask inverted", CM_RTX_MASK_INVERT, true, false},
      {"the mask out of effect", CM_RTX_MASK_EFFECTIVE, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vdatadef* p = OpenMasked(30, 24);
    ASSERT_NE(nullptr, p);
    // Columns 12 to 21 of rows 13 to 17 moved nine rows up: 12 to 19 land on the mask.
    Drag({{12, 13}, {21, 17}});
    ASSERT_TRUE(SelectionExists());
    Drag({{15, 15}, {15, 11}, {15, 6}});
    ASSERT_TRUE(SelectionLifted());
    ASSERT_EQ(Gradient(15, 6), Pixel(15, 6)) << "hidden on the mask";
    ASSERT_EQ(Gradient(20, 15), Pixel(20, 6)) << "shown beside it";
    Menu(c.command);
    if (SelectionExists()) Enter();
    ASSERT_FALSE(SelectionExists());
    for (int32_t y = 4; y <= 8; ++y) {
      EXPECT_EQ(c.maskedPartLands ? Gradient(15, y + 9) : Gradient(15, y), Pixel(15, y)) << "on the mask, row " << y;
      EXPECT_EQ(c.freePartLands ? Gradient(20, y + 9) : Gradient(20, y), Pixel(20, y)) << "beside it, row " << y;
    }
    EXPECT_EQ(p->background & 0xFFFFFF, Pixel(15, 15)) << "the place it left";
  }
}

// "別ウインドウ編集" (the selection panel's 26): the selection, as it floats now, opens as a
// picture of its own with the picture's resolution and background colour, under a clip
// document's title; the picture it came from is as before. A lasso's left-out corner comes
// as the new picture's mask, shown and in effect; a whole rectangle brings no mask.
TEST_F(LayeredPicture, TheSelectionOpensInAWindowOfItsOwn) {
  Open(30, 20, Gradient);
  VDefEditData* first = document;
  VDefView* firstView = view;
  first->Picture()->background = 0x123456;
  first->Picture()->xDpi = 150;
  const std::vector<unsigned char> before(first->Picture()->pixels,
                                          first->Picture()->pixels + first->Picture()->pixelBytes);
  struct Case {
    int32_t tool;
    std::vector<POINT> outline;
    bool masked;
  } cases[] = {
      {kRectSelectTool, {{2, 2}, {20, 14}}, false},
      {kFreeSelectTool, {{2, 2}, {20, 2}, {2, 14}, {2, 3}}, true},
  };
  for (const Case& c : cases) {
    gUnderPointer = nullptr;  // no click goes to the activation
    SendMessageA(GetParent(firstView->GetDocWindow()->HWindow), WM_MDIACTIVATE,
                 (WPARAM)firstView->GetDocWindow()->HWindow, 0);
    PumpMessages();
    document = first;
    view = firstView;
    gUnderPointer = view->HWindow;
    ASSERT_EQ(first->Picture(), gCurrentPicture);
    Choose(c.tool);
    Drag(c.outline);
    ASSERT_TRUE(SelectionExists()) << c.masked;
    EXPECT_EQ(c.masked, SelectionMasked());
    Drag({{3, 3}, {6, 5}, {8, 7}});  // lifted and moved by (5, 4)
    ASSERT_TRUE(SelectionLifted());
    Choose(CM_RTX_EDIT_IN_WINDOW);
    EXPECT_FALSE(SelectionExists()) << "taken back";
    EXPECT_EQ(before, std::vector<unsigned char>(first->Picture()->pixels,
                                                 first->Picture()->pixels + first->Picture()->pixelBytes))
        << "the picture is as it was";
    VDefWind* window = GetActiveDocumentWindow();
    ASSERT_NE(nullptr, window);
    auto* made = dynamic_cast<VDefEditData*>(window->GetDocument());
    ASSERT_NE(nullptr, made);
    ASSERT_NE(first, made);
    document = made;
    const vdatadef* p = made->Picture();
    ASSERT_EQ(19, p->width);
    ASSERT_EQ(13, p->height);
    EXPECT_EQ(24u, p->bits);
    EXPECT_EQ(150, p->xDpi);
    EXPECT_EQ(0x123456u, p->background);
    EXPECT_TRUE(p->flags & kPictClipDocument);
    char title[MAX_PATH] = "";
    made->GetTitle(title);
    EXPECT_NE(std::string::npos, std::string(title).find(" (ｸﾘｯﾌﾟ)")) << title;
    EXPECT_EQ(Gradient(2, 2), Pixel(0, 0));
    EXPECT_EQ(Gradient(10, 5), Pixel(8, 3));
    if (c.masked) {
      ASSERT_TRUE(p->flags & kPictHasMask);
      EXPECT_EQ(0, p->mask[(size_t)3 * p->maskRowBytes + 1]) << "selected: open to changes";
      EXPECT_EQ(255, p->mask[(size_t)12 * p->maskRowBytes + 18]) << "left out: protected";
      EXPECT_TRUE(p->flags & kPictMaskShown);
      EXPECT_TRUE(p->flags & kPictSelectionActive) << "the mask in effect";
    } else {
      EXPECT_FALSE(p->flags & kPictHasMask);
    }
    made->Picture()->flags &= ~kPictClipDocument;  // closed without the clipboard question
    gUnderPointer = nullptr;
    SendMessageA(window->HWindow, WM_CLOSE, 0, 0);
    PumpMessages();
  }
}

// Between pictures of different kinds the dropped layer takes the target's kind: a red
// layer comes into a grey picture as its grey level, and that grey layer back into a full
// colour picture as grey; the transparency comes with it.
TEST_F(LayeredPicture, ALayerDroppedOnAPictureOfTheOtherKindTakesItsKind) {
  struct Window {
    VDefEditData* document;
    VDefView* view;
  };
  auto opened = [&] { return Window{document, view}; };
  auto activate = [&](const Window& w) {
    SendMessageA(GetParent(w.view->GetDocWindow()->HWindow), WM_MDIACTIVATE, (WPARAM)w.view->GetDocWindow()->HWindow, 0);
    PumpMessages();
    document = w.document;
    view = w.view;
    gUnderPointer = w.view->HWindow;
  };
  // Drags the layer held at (5, 5) of from to (12, 10) of to; the new layer of to.
  auto dropAcross = [&](const Window& from, const Window& to) -> VDefLayer* {
    activate(from);
    Choose(kLayerMoveTool);
    DragAcross(from.view, to.view, {5, 5}, {8, 7}, {12, 10});
    VDefLayerList* list = LayerListOf(to.document->Picture());
    return list && list->Count() == 2 ? list->At(1) : nullptr;
  };
  Open(30, 20, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  const Window colour = opened();
  VDefLayer* red = AddColourLayer(colour.document->Picture(), 4, 4, 6, 5, 0xFF0000);
  ASSERT_NE(nullptr, red);
  red->picture.mask[0] = 100;  // one pixel partly transparent
  Open(30, 20, [](int32_t, int32_t) -> uint32_t { return 0xFF; }, true);
  const Window grey = opened();
  ASSERT_EQ(8, grey.document->Picture()->bits);
  ASSERT_TRUE(grey.document->Picture()->flags & kPictGrey);

  VDefLayer* intoGrey = dropAcross(colour, grey);
  ASSERT_NE(nullptr, intoGrey) << "the grey picture takes the full-colour layer";
  EXPECT_EQ(8, intoGrey->picture.bits);
  EXPECT_EQ(11, intoGrey->record.x);
  const uint8_t level = intoGrey->picture.pixels[0];
  EXPECT_NEAR(76, level, 1) << "red's grey level";
  EXPECT_EQ(100, intoGrey->picture.mask[0]) << "the transparency comes along";
  EXPECT_EQ(255, intoGrey->picture.mask[1]);

  // And the grey layer into a second full-colour picture.
  VDefLayerList* greyList = LayerListOf(grey.document->Picture());
  greyList->SetCurrent(intoGrey);
  Open(30, 20, [](int32_t, int32_t) -> uint32_t { return 0x000000; });
  const Window colour2 = opened();
  // Hold the grey layer where it lies now (11, 9): the drop moves by the grab.
  activate(grey);
  Choose(kLayerMoveTool);
  SendMessageA(grey.view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(12, 10));
  SendMessageA(grey.view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(13, 11));
  gUnderPointer = colour2.view->HWindow;
  view = colour2.view;
  const LPARAM there = At(12, 10);
  view = grey.view;
  POINT inGrey{(SHORT)LOWORD(there), (SHORT)HIWORD(there)};
  MapWindowPoints(colour2.view->HWindow, grey.view->HWindow, &inGrey, 1);
  SendMessageA(grey.view->HWindow, WM_LBUTTONUP, 0, MAKELPARAM(inGrey.x, inGrey.y));
  PumpMessages();
  VDefLayerList* list2 = LayerListOf(colour2.document->Picture());
  ASSERT_EQ(2, list2->Count()) << "the full-colour picture takes the grey layer";
  VDefLayer* intoColour = list2->At(1);
  EXPECT_EQ(24, intoColour->picture.bits);
  const unsigned char* q = intoColour->picture.pixels;
  EXPECT_EQ(level, q[0]);
  EXPECT_EQ(level, q[1]);
  EXPECT_EQ(level, q[2]);
  EXPECT_EQ(100, intoColour->picture.mask[0]);
  gUnderPointer = nullptr;
}

// The stamp (0): it takes the selection's pixels and leaves the selection as it was; a drag
// presses them centred on the pointer at every move when the least distance is off, only
// at moves that far apart when it is on; the drag is one undo step. Without a selection and
// without a stamp part it is a blank 16 x 16 square.
TEST_F(LayeredPicture, TheStampPressesTheSelectionAlongADrag) {
  auto red = [](int32_t x, int32_t y) -> uint32_t { return x >= 2 && x <= 4 && y >= 2 && y <= 4 ? 0xFF0000u : 0xFFFFFFu; };
  Open(30, 20, red);
  Choose(kRectSelectTool);
  Drag({{2, 2}, {3, 3}, {5, 5}});
  ASSERT_TRUE(SelectionExists());
  const EdRect selected = CurrentSelection().rect;
  const int32_t sw = selected.right - selected.left + 1, sh = selected.bottom - selected.top + 1;
  StampInterval.Set((int32_t)(0x80000000u | 20));
  Choose(kStampTool);
  auto* stamp = dynamic_cast<PictStamp*>(CurrentTool());
  ASSERT_NE(nullptr, stamp);
  EXPECT_TRUE(SelectionExists()) << "the selection stays";
  EXPECT_EQ((uint32_t)sw, stamp->Stamp().width);
  EXPECT_EQ((uint32_t)sh, stamp->Stamp().height);

  Drag({{12, 10}, {20, 10}});
  const uint32_t inside = Pixel(selected.left, selected.top);
  EXPECT_EQ(inside, Pixel(12 - sw / 2, 10 - sh / 2)) << "pressed at the press";
  EXPECT_EQ(inside, Pixel(20 - sw / 2, 10 - sh / 2)) << "and at the move";
  EXPECT_EQ(0xFFFFFFu, Pixel(16, 10)) << "nothing between";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(0xFFFFFFu, Pixel(12 - sw / 2, 10 - sh / 2)) << "the drag is one undo step";
  EXPECT_EQ(0xFFFFFFu, Pixel(20 - sw / 2, 10 - sh / 2));

  StampInterval.Set(20);
  Drag({{12, 10}, {16, 10}, {20, 10}, {24, 12}});
  EXPECT_EQ(inside, Pixel(12 - sw / 2, 10 - sh / 2));
  EXPECT_EQ(0xFFFFFFu, Pixel(20 - sw / 2, 10 - sh / 2)) << "closer than the least distance";
  EXPECT_EQ(0xFFFFFFu, Pixel(24 - sw / 2, 12 - sh / 2));

  Choose(kLineTool);
  EXPECT_FALSE(SelectionExists()) << "another tool puts the selection down";
  Choose(kStampTool);
  stamp = dynamic_cast<PictStamp*>(CurrentTool());
  ASSERT_NE(nullptr, stamp);
  EXPECT_EQ(16u, stamp->Stamp().width) << "no selection and no stamp part: a blank square";
  EXPECT_EQ(16u, stamp->Stamp().height);
}

// A paste while the stamp is chosen makes the pasted picture the stamp's image: the stamp
// stays the tool, and nothing floats.
TEST_F(LayeredPicture, APasteGivesTheStampItsImage) {
  auto red = [](int32_t x, int32_t y) -> uint32_t { return x >= 2 && x <= 4 && y >= 2 && y <= 4 ? 0xFF0000u : 0xFFFFFFu; };
  Open(30, 20, red);
  Choose(kRectSelectTool);
  Drag({{2, 2}, {4, 4}});
  ASSERT_TRUE(SelectionExists());
  Menu(CM_RTX_COPY);
  SendMessageA(view->HWindow, WM_CHAR, VK_ESCAPE, 0);
  PumpMessages();
  ASSERT_FALSE(SelectionExists());
  Choose(kStampTool);
  auto* stamp = dynamic_cast<PictStamp*>(CurrentTool());
  ASSERT_NE(nullptr, stamp);
  ASSERT_EQ(16u, stamp->Stamp().width) << "a blank square to start with";
  Menu(CM_RTX_PASTE);
  stamp = dynamic_cast<PictStamp*>(CurrentTool());
  ASSERT_NE(nullptr, stamp) << "the stamp stays";
  EXPECT_EQ(kStampTool, ToolEvents.toolId);
  EXPECT_FALSE(SelectionExists()) << "nothing floats";
  EXPECT_EQ(3u, stamp->Stamp().width) << "the pasted picture";
  EXPECT_EQ(3u, stamp->Stamp().height);
  Drag({{20, 10}});
  EXPECT_EQ(0xFF0000u, Pixel(20, 10)) << "pressed";
  EXPECT_EQ(0xFF0000u, Pixel(19, 9));
  EXPECT_EQ(0xFFFFFFu, Pixel(22, 10)) << "three wide";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(0xFFFFFFu, Pixel(20, 10)) << "the press is one undo step";
}

// Makes an own parts library at path with one 4 x 4 part of each colour (0xRRGGBB), named
// by names, recorded as numbers 0, 1, ...
void MakeColourLibrary(const std::string& path, const std::vector<std::pair<const char*, uint32_t>>& parts) {
  ASSERT_EQ(1, CreateQuorLibraryFile(path.c_str(), "stamps", 0));
  LibraryAccess* lib = OpenPartsLibrary(path.c_str(), 1);
  ASSERT_NE(nullptr, lib);
  for (const auto& part : parts) {
    std::vector<uint8_t> bytes(48);
    for (size_t i = 0; i < 16; ++i) {
      bytes[i * 3] = (uint8_t)part.second;
      bytes[i * 3 + 1] = (uint8_t)(part.second >> 8);
      bytes[i * 3 + 2] = (uint8_t)(part.second >> 16);
    }
    Colorpctldef image{};
    image.bits = 24;
    image.width = 4;
    image.height = 4;
    image.rowBytes = 12;
    image.planeSize = 48;
    image.pixels = bytes.data();
    int n = -1;
    EXPECT_TRUE(lib->AddImage(part.first, &image, lib->palette, &n));
  }
  delete lib;
}

// The stamp roller (-): the parts of the set press one after the other, back to the first
// after the last, a part whose name no longer matches the library left out; the distance is
// a quarter of both parts' sides, in percent of the roller interval. The set's parameters
// are the settings while the roller is chosen; changed ones go back into the set ("Parm"),
// and the settings in force before come back.
TEST_F(LayeredPicture, TheStampRollerPressesItsPartsInTurn) {
  Open(48, 20, [](int32_t, int32_t) { return 0xFFFFFFu; });
  const std::string path = dir.File("ROLLER.DLB");
  MakeColourLibrary(path, {{"赤", 0xFF0000u}, {"緑", 0x00FF00u}, {"青", 0x0000FFu}});
  WriteIniString("StampRoller", "File000", path.c_str());
  WriteIniString("StampRoller", "Set000", "3,花");
  WriteIniString("StampRoller", "Parts000", "0,赤,1,別名,2,青,");
  WriteIniString("StampRoller", "Parm000", "200,-2147483548,-2147483598");
  StampRollerInterval.Set(150);
  Choose(kStampRollerTool);
  auto* roller = dynamic_cast<PictStampRoller*>(CurrentTool());
  ASSERT_NE(nullptr, roller);
  ASSERT_EQ(2, roller->Count()) << "the renamed part is left out";
  EXPECT_EQ(nullptr, roller->GetStamp(2));
  EXPECT_EQ(200, StampRollerInterval.Get()) << "the set's interval";
  char name[26] = {};
  std::memcpy(name, ProgramSettings + kRollerSetNameOffset, 25);
  EXPECT_STREQ("花", name) << "the first set becomes the current one";

  // 200 %: (4 + 4) / 4 + (4 + 4) / 4 = 4 pixels, doubled.
  std::vector<POINT> line;
  for (int32_t x = 5; x <= 45; ++x) line.push_back({x, 10});
  Drag(line);
  struct Press {
    int32_t x;
    uint32_t colour;
  };
  for (const Press& p : {Press{5, 0xFF0000u}, Press{9, 0xFFFFFFu}, Press{13, 0x0000FFu}, Press{21, 0xFF0000u},
                         Press{29, 0x0000FFu}, Press{37, 0xFF0000u}, Press{45, 0x0000FFu}})
    EXPECT_EQ(p.colour, Pixel(p.x, 10)) << p.x;
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(0xFFFFFFu, Pixel(13, 10)) << "one undo step";

  StampRollerInterval.Set(100);
  Drag({{5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}, {10, 3}, {11, 3}, {12, 3}, {13, 3}});
  // Six presses before: the first part is next again.
  EXPECT_EQ(0xFF0000u, Pixel(5, 3)) << "pressed at the press";
  EXPECT_EQ(0x0000FFu, Pixel(9, 3)) << "the next part four pixels on";
  EXPECT_EQ(0xFF0000u, Pixel(13, 3));

  Choose(kLineTool);
  EXPECT_EQ(150, StampRollerInterval.Get()) << "the settings before the roller";
  char parm[64] = {};
  ReadIniString("StampRoller", "Parm000", parm, sizeof parm);
  EXPECT_STREQ("100,-2147483548,-2147483598", parm);
}

// A part deleted from the set's library while the roller is chosen (in the parts manager) is
// no longer pressed: the next stroke reads the set's library again.
TEST_F(LayeredPicture, TheStampRollerFollowsAPartDeletedFromItsLibrary) {
  Open(48, 20, [](int32_t, int32_t) { return 0xFFFFFFu; });
  const std::string path = dir.File("ROLLER2.DLB");
  MakeColourLibrary(path, {{"赤", 0xFF0000u}, {"緑", 0x00FF00u}, {"青", 0x0000FFu}});
  WriteIniString("StampRoller", "File000", path.c_str());
  WriteIniString("StampRoller", "Set000", "3,花");
  WriteIniString("StampRoller", "Parts000", "0,赤,1,緑,2,青,");
  WriteIniString("StampRoller", "Parm000", "200,-2147483548,-2147483598");
  Choose(kStampRollerTool);
  auto* roller = dynamic_cast<PictStampRoller*>(CurrentTool());
  ASSERT_NE(nullptr, roller);
  ASSERT_EQ(3, roller->Count());
  {
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(path.c_str(), 1));
    ASSERT_NE(nullptr, lib);
    lib->MakeNameList();
    ASSERT_STREQ("緑", lib->PartsName(1));
    lib->Delete(1);
  }
  std::vector<POINT> line;
  for (int32_t x = 5; x <= 45; ++x) line.push_back({x, 10});
  Drag(line);
  EXPECT_EQ(2, roller->Count()) << "the deleted part left the roller";
  for (int32_t x = 5; x <= 45; ++x)
    EXPECT_NE(0x00FF00u, Pixel(x, 10)) << "the deleted green part pressed at " << x;
  EXPECT_EQ(0xFF0000u, Pixel(5, 10));
  EXPECT_EQ(0x0000FFu, Pixel(13, 10)) << "blue follows red at once";
  Choose(kLineTool);
}

// The stamp's panel shows the stamp library's parts: a click on one makes it the stamp of
// the stamp tool once the view has run what is pending, and the panel opened again shows
// the same part chosen.
TEST_F(LayeredPicture, TheStampPanelsGridChoosesTheStamp) {
  Open(30, 20, [](int32_t, int32_t) { return 0xFFFFFFu; });
  const std::string path = dir.File("STAMPS.DLB");
  MakeColourLibrary(path, {{"赤", 0xFF0000u}, {"緑", 0x00FF00u}, {"青", 0x0000FFu}});
  WriteIniString("Lib", "stamp", path.c_str());
  CurrentStampPosition.Set(0);
  StampSelected.Set(255);
  RegisterToolOptionPanels();
  Choose(kStampTool);
  auto* stamp = dynamic_cast<PictStamp*>(CurrentTool());
  ASSERT_NE(nullptr, stamp);
  ASSERT_NE(nullptr, stamp->Stamp().pixels);
  EXPECT_EQ(0xFF, stamp->Stamp().pixels[2]) << "the chosen part: red";
  ToolEvents.toolId = kStampTool;
  UpdateToolOptionPanel();
  auto* panel = dynamic_cast<StampPanel*>(TheOptionPanel());
  ASSERT_NE(nullptr, panel);
  ASSERT_NE(nullptr, panel->Grid());
  HWND grid = panel->Grid()->GetHandle();
  ASSERT_NE(nullptr, grid);
  EXPECT_EQ(3, panel->Grid()->Grid().count);
  EXPECT_EQ(-1, panel->Grid()->GetSelection());

  // The second cell (38 pixels wide).
  SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(38 + 19, 19));
  SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(38 + 19, 19));
  EXPECT_EQ(0xFF, stamp->Stamp().pixels[2]) << "the chosen part waits for the view (deferred 12)";
  PumpMessages();
  EXPECT_EQ(1, CurrentStampPosition.Get());
  ASSERT_EQ(stamp, CurrentTool());
  const unsigned char* q = stamp->Stamp().pixels;
  EXPECT_EQ(0x00, q[0]);
  EXPECT_EQ(0xFF, q[1]) << "green";
  EXPECT_EQ(0x00, q[2]);
  Drag({{10, 10}, {10, 10}});
  EXPECT_EQ(0x00FF00u, Pixel(10, 10)) << "pressed green";

  CloseToolOptionPanel();
  EXPECT_EQ(1, StampSelected.Get());
  UpdateToolOptionPanel();
  panel = dynamic_cast<StampPanel*>(TheOptionPanel());
  ASSERT_NE(nullptr, panel);
  EXPECT_EQ(1, panel->Grid()->GetSelection()) << "the part chosen before";

  // 部品間コピー closes the panel, which holds the stamp library open, while it runs, and
  // the panel comes back after it.
  static int seen = 0;
  static bool panelWhileOpen = true;
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
    RDialog* top = RDialog::TopDialog();
    if (!top || !top->GetHandle() || !IsWindowVisible(top->GetHandle())) return;
    KillTimer(nullptr, id);
    ++seen;
    panelWhileOpen = TheOptionPanel() != nullptr;
    PostMessageA(top->GetHandle(), WM_COMMAND, IDCANCEL, 0);
  });
  ShowLibraryCopyDialog();
  KillTimer(nullptr, timer);
  EXPECT_EQ(1, seen);
  EXPECT_FALSE(panelWhileOpen);
  EXPECT_NE(nullptr, dynamic_cast<StampPanel*>(TheOptionPanel())) << "open again";
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
}

// The roller's panel lists the sets by name with the current one chosen and shows its
// parts; choosing another name makes that set the roller's.
TEST_F(LayeredPicture, TheRollerPanelListsTheSetsAndSwitchesBetweenThem) {
  Open(30, 20, [](int32_t, int32_t) { return 0xFFFFFFu; });
  const std::string path = dir.File("ROLLER.DLB");
  MakeColourLibrary(path, {{"赤", 0xFF0000u}, {"緑", 0x00FF00u}, {"青", 0x0000FFu}});
  WriteIniString("StampRoller", "File000", path.c_str());
  WriteIniString("StampRoller", "Set000", "2,花");
  WriteIniString("StampRoller", "Parts000", "0,赤,1,緑,");
  WriteIniString("StampRoller", "File001", path.c_str());
  WriteIniString("StampRoller", "Set001", "3,空");
  WriteIniString("StampRoller", "Parts001", "2,青,0,赤,1,緑,");
  std::memset(ProgramSettings + kRollerSetNameOffset, 0, 25);
  RegisterToolOptionPanels();
  Choose(kStampRollerTool);
  auto* roller = dynamic_cast<PictStampRoller*>(CurrentTool());
  ASSERT_NE(nullptr, roller);
  ASSERT_EQ(2, roller->Count());
  ToolEvents.toolId = kStampRollerTool;
  UpdateToolOptionPanel();
  auto* panel = dynamic_cast<StampPanel*>(TheOptionPanel());
  ASSERT_NE(nullptr, panel);
  ASSERT_NE(nullptr, panel->SetBox());
  HWND box = panel->SetBox()->GetHandle();
  ASSERT_EQ(2, (int)SendMessageA(box, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(0, (int)SendMessageA(box, CB_GETCURSEL, 0, 0)) << "the current set";
  char text[32] = {};
  SendMessageA(box, CB_GETLBTEXT, 1, (LPARAM)text);
  EXPECT_STREQ("空", text);
  EXPECT_EQ(2, panel->Icons()->Grid().count) << "the set's parts";

  SendMessageA(box, CB_SETCURSEL, 1, 0);
  SendMessageA(panel->GetHandle(), WM_COMMAND, MAKEWPARAM(kRollerSetBox, CBN_SELCHANGE), (LPARAM)box);
  PumpMessages();
  char name[26] = {};
  std::memcpy(name, ProgramSettings + kRollerSetNameOffset, 25);
  EXPECT_STREQ("空", name);
  EXPECT_EQ(3, roller->Count()) << "the roller took the other set";
  EXPECT_EQ(3, panel->Icons()->Grid().count);
  ASSERT_NE(nullptr, roller->Stamp().pixels);
  EXPECT_EQ(0xFF, roller->Stamp().pixels[0]) << "its first part, blue, is next";
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
}

// Without any set the roller is chosen but presses nothing.
TEST_F(LayeredPicture, TheStampRollerWithoutASetPressesNothing) {
  Open(20, 20, [](int32_t, int32_t) { return 0xFFFFFFu; });
  Choose(kStampRollerTool);
  auto* roller = dynamic_cast<PictStampRoller*>(CurrentTool());
  ASSERT_NE(nullptr, roller);
  EXPECT_EQ(0, roller->Count());
  Drag({{10, 10}, {12, 10}});
  EXPECT_EQ(0xFFFFFFu, Pixel(10, 10));
}

// The stamp settings: the scale (unscaled when off, at 100, or when a side would be 0 or
// above 9,998), the transparency (25 % makes a full pixel 191) and the least distance.
TEST(StampSettings, ScaleTransparencyAndDistance) {
  struct Case {
    int32_t setting, w, h;
    bool scaled;
    int32_t sw, sh;
  };
  const Case cases[] = {
      {(int32_t)0x800000C8, 50, 40, false, 0, 0}, {100, 50, 40, false, 0, 0}, {200, 50, 40, true, 100, 80},
      {0, 50, 40, false, 0, 0},                   {10, 5, 40, false, 0, 0},   {200, 5000, 40, false, 0, 0},
      {50, 3, 40, true, 1, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    int32_t w = -1, h = -1;
    EXPECT_EQ(c.scaled, StampScaledSize(c.setting, c.w, c.h, &w, &h));
    if (c.scaled) {
      EXPECT_EQ(c.sw, w);
      EXPECT_EQ(c.sh, h);
    }
  }
  EXPECT_EQ(0, StampDistanceSquared(0));
  EXPECT_EQ(400, StampDistanceSquared(20));
  EXPECT_EQ(0, StampDistanceSquared((int32_t)(0x80000000u | 20)));

  Colorpctldef image{};
  image.bits = 24;
  image.width = 2;
  image.height = 1;
  ASSERT_NE(nullptr, AllocPictureBits(&image));
  EXPECT_TRUE(ApplyStampTransparency(&image, (int32_t)(0x80000000u | 25)));
  EXPECT_EQ(nullptr, image.mask) << "switched off: nothing";
  EXPECT_TRUE(ApplyStampTransparency(&image, 25));
  ASSERT_NE(nullptr, image.mask);
  EXPECT_EQ(191, image.mask[0]);
  EXPECT_EQ(191, image.mask[1]);
  FreePictureBits(&image);
}

// Keys go to the view of a new document window, and keep going there when it is maximised:
// maximising and restoring leave the focus in it, and focus given to the window goes on to
// the view.
TEST_F(SelectTools, AMaximisedWindowKeepsTheKeysInTheView) {
  EXPECT_EQ(view->HWindow, GetFocus()) << "a new window";
  SetFocus(view->HWindow);
  SendMessageA(window->HWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  PumpMessages();
  ASSERT_TRUE(IsZoomed(window->HWindow));
  EXPECT_EQ(view->HWindow, GetFocus()) << "maximised";
  SetFocus(TheClient->HWindow);
  SetFocus(window->HWindow);
  PumpMessages();
  EXPECT_EQ(view->HWindow, GetFocus()) << "focus given to the window";
  SendMessageA(window->HWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
  PumpMessages();
  EXPECT_FALSE(IsZoomed(window->HWindow));
  EXPECT_EQ(view->HWindow, GetFocus()) << "restored";
}

// Posts OK to the part chooser "部品呼出" once it shows (the first part is selected in it).
bool gChooserAnswered = false;
void CALLBACK TakeTheFirstPart(HWND, UINT, UINT_PTR, DWORD) {
  HWND chooser = suitetest::ThreadWindow(nullptr, "部品呼出");
  if (!chooser || gChooserAnswered) return;
  gChooserAnswered = true;
  PostMessageA(chooser, WM_COMMAND, IDOK, 0);
}

// A part called up (command 5) while the stamp is chosen becomes the stamp's image: the
// stamp stays the tool, and nothing floats.
TEST_F(LayeredPicture, APartCalledUpGivesTheStampItsImage) {
  Open(30, 20, [](int32_t, int32_t) { return 0xFFFFFFu; });
  const std::string path = dir.File("PARTS.DLB");
  MakeColourLibrary(path, {{"赤", 0xFF0000u}});
  WriteIniString("Lib", "lib", path.c_str());
  Choose(kStampTool);
  ASSERT_NE(nullptr, dynamic_cast<PictStamp*>(CurrentTool()));
  gChooserAnswered = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, TakeTheFirstPart);
  Menu(CM_RTX_PARTS_CALL);
  KillTimer(nullptr, timer);
  ASSERT_TRUE(gChooserAnswered) << "the chooser came";
  auto* stamp = dynamic_cast<PictStamp*>(CurrentTool());
  ASSERT_NE(nullptr, stamp) << "the stamp stays";
  EXPECT_EQ(kStampTool, ToolEvents.toolId);
  EXPECT_FALSE(SelectionExists()) << "nothing floats";
  EXPECT_EQ(4u, stamp->Stamp().width) << "the part";
  Drag({{10, 10}});
  EXPECT_EQ(0xFF0000u, Pixel(10, 10)) << "pressed";
  WriteIniString("Lib", "lib", nullptr);
}
