// The floating palettes of RTX.EXE as a user meets them: started from a private program
// folder with a photo, the full menu chosen; the tool palette at start and tools chosen on
// it; the layer palette, the information window and parking from the View menu; a layer
// added and hidden from the layer palette and the hiding undone, renamed in place and its
// menu; the places
// and the closed layer palette kept for the next start; the effect palette's groups, hint,
// filter and fader, and its place kept for the next start. Screenshots go to the test output.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "rtx/app/RtxJourneyPhotos.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/core/base/RtxIds.h"

namespace {

constexpr const char* kFrameClass = "ov:QuorTry2PP32Class";
constexpr const char* kTitle = "Corvinaフォトレタッチ";
constexpr const char* kPaletteClass = "RtxToolWin";

using rtxjourney::DocumentCaption;

using rtxjourney::WritePhoto;

const driver::MenuItem* Item(const std::vector<driver::MenuItem>& menus, UINT id) {
  return driver::FindMenuItem(menus, id);
}

bool Checked(HWND frame, UINT id) {
  const auto menus = driver::ReadMenus(frame);
  const driver::MenuItem* item = Item(menus, id);
  return item && item->checked;
}

bool Enabled(HWND frame, UINT id) {
  const auto menus = driver::ReadMenus(frame);
  const driver::MenuItem* item = Item(menus, id);
  return item && item->enabled;
}

using rtxjourney::DifferentPixels;

// Two clicks at one place make a double-click unless the double-click time lies between
// them: waits out what is left of it since the first click.
void WaitOutDoubleClick(DWORD firstClick) {
  const LONG left = (LONG)(firstClick + GetDoubleClickTime() + 100 - GetTickCount());
  if (left > 0) Sleep((DWORD)left);
}

// The height of a palette's small caption.
int ToolCaption() { return GetSystemMetrics(SM_CYSMCAPTION); }

RECT WindowRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

// The client point of a palette box's cell: column and row of 2 columns, cells as wide as
// the box's client over 2 and as tall as its client over rows.
POINT CellOf(HWND box, int column, int row, int rows) {
  RECT c{};
  GetClientRect(box, &c);
  return POINT{c.right * (2 * column + 1) / 4, c.bottom * (2 * row + 1) / (2 * rows)};
}

// A check box ticked by a click on its box unless it is ticked already; whether it is.
bool Tick(HWND box) {
  if (SendMessageA(box, BM_GETCHECK, 0, 0) != BST_CHECKED) {
    RECT r{};
    GetClientRect(box, &r);
    driver::ClickInPlace(box, POINT{6, r.bottom / 2});
  }
  return driver::WaitUntil([&] { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; });
}

TEST(RtxPalettes, ShownHiddenAndUsedFromTheMenusAndKeptForTheNextStart) {
  driver::ProgramFolder folder("rtxpalettes");
  const std::string photo = folder.File("photo.bmp");
  WritePhoto(photo, 64, 48);
  RECT toolPlace{}, effectPlace{};
  {
    driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
    HWND question = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, question);
    driver::Key(question, VK_DOWN);  // the full menu
    driver::Key(question, VK_RETURN);
    HWND frame = rtx.WaitForWindow(kFrameClass);
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("photo.bmp") == 0; }));
    rtx.WaitIdle();

    // The tool palette is there from the start: 26 buttons in 13 rows of two.
    HWND tools = rtx.WaitForWindow(kPaletteClass, "ﾂｰﾙ");
    ASSERT_NE(nullptr, tools) << driver::DescribeWindows(frame);
    HWND box = rtxjourney::ToolBox(rtx);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(frame, GetForegroundWindow()) << "the palette does not take the activation";
    // Painted: many colours in the box.
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(box).CountColours() > 10; }))
        << "the palette shows above the frame";
    const driver::Shot before = driver::Shot::OfWindow(box);
    before.Save("rtx-tool-palette");
    // The pencil (row 4, right) chosen by a click: its button goes down, the frame stays active.
    driver::ClickInPlace(box, CellOf(box, 1, 4, 13));
    rtx.WaitIdle();
    const driver::Shot pencil = driver::Shot::OfWindow(box);
    pencil.Save("rtx-tool-palette-pencil");
    RECT c{};
    GetClientRect(box, &c);
    // The cells less 3 pixels a side, so that a neighbour's border stays out.
    const RECT pencilCell{c.right / 2 + 3, c.bottom * 4 / 13 + 3, c.right - 3, c.bottom * 5 / 13 - 3};
    const RECT brushCell{c.right / 2 + 3, c.bottom * 3 / 13 + 3, c.right - 3, c.bottom * 4 / 13 - 3};
    EXPECT_LT(20, DifferentPixels(before, pencil, pencilCell)) << "the pencil's button is drawn pressed";
    EXPECT_EQ(frame, GetForegroundWindow()) << driver::ClassOf(GetForegroundWindow()) << " "
                                            << driver::Text(GetForegroundWindow());
    // The brush (row 3, right) next: its button goes down, the pencil's comes up.
    driver::ClickInPlace(box, CellOf(box, 1, 3, 13));
    rtx.WaitIdle();
    // The two buttons are drawn anew one after the other: the shot once both are.
    driver::Shot brush = driver::Shot::OfWindow(box);
    driver::WaitUntil([&] {
      brush = driver::Shot::OfWindow(box);
      return DifferentPixels(pencil, brush, brushCell) > 20 && DifferentPixels(before, brush, pencilCell) == 0;
    });
    brush.Save("rtx-tool-palette-brush");
    EXPECT_LT(20, DifferentPixels(pencil, brush, brushCell)) << "the brush's button is drawn pressed";
    EXPECT_EQ(0, DifferentPixels(before, brush, pencilCell)) << "and the pencil's released";
    HWND client = driver::FindChild(frame, "MDIClient");
    HWND document = GetWindow(client, GW_CHILD);

    // The layer palette from the View menu, checked there.
    EXPECT_FALSE(Checked(frame, CM_RTX_LAYER_PALETTE));
    driver::ChooseMenu(frame, "VL");
    HWND layers = rtx.WaitForWindow(kPaletteClass, "ﾚｲﾔｰ");
    ASSERT_NE(nullptr, layers) << driver::DescribeWindows(frame);
    EXPECT_TRUE(Checked(frame, CM_RTX_LAYER_PALETTE));
    HWND bar = driver::FindChild(layers, "RtxLayerCmdTool");
    HWND rows = driver::FindChild(layers, "LayerListBox");
    ASSERT_NE(nullptr, bar);
    ASSERT_NE(nullptr, rows);
    EXPECT_FALSE(Enabled(frame, CM_RTX_LAYER_DELETE)) << "the background alone";
    // Two layers added with the bar's first button ("新規レイヤー").
    RECT barRect{};
    GetClientRect(bar, &barRect);
    driver::ClickInPlace(bar, POINT{12, barRect.bottom / 2});
    ASSERT_TRUE(driver::WaitUntil([&] { return Enabled(frame, CM_RTX_LAYER_DELETE); })) << "a layer over the background";
    EXPECT_FALSE(Enabled(frame, CM_RTX_LAYER_MERGE_VISIBLE)) << "one visible layer over the background";
    driver::ClickInPlace(bar, POINT{12, barRect.bottom / 2});
    ASSERT_TRUE(driver::WaitUntil([&] { return Enabled(frame, CM_RTX_LAYER_MERGE_VISIBLE); })) << "two visible layers";
    rtx.WaitIdle();
    driver::Shot::OfScreen().Save("rtx-layer-palette-two");
    // The new layer (the top row) hidden by its eye: fewer than two visible layers.
    driver::ClickInPlace(rows, POINT{10, 21});
    ASSERT_TRUE(driver::WaitUntil([&] { return !Enabled(frame, CM_RTX_LAYER_MERGE_VISIBLE); })) << "the layer hidden";
    rtx.WaitIdle();
    driver::Shot::OfScreen().Save("rtx-layer-palette-hidden");
    // The hiding is one undo step.
    driver::Key(document, 'Z', MOD_CONTROL);
    ASSERT_TRUE(driver::WaitUntil([&] { return Enabled(frame, CM_RTX_LAYER_MERGE_VISIBLE); })) << "shown again by undo";
    rtx.WaitIdle();

    // A click on the current layer's name renames it in place; Return keeps the name.
    driver::ClickInPlace(rows, POINT{120, 21});
    HWND editor = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
      editor = driver::FindChild(rows, "Edit");
      return editor && IsWindowVisible(editor);
    })) << driver::DescribeWindows(layers);
    EXPECT_FALSE(driver::Text(editor).empty()) << "the name it had";
    driver::Type(editor, "Sky");
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(editor) == "Sky"; })) << driver::Text(editor);
    driver::Shot::OfScreen().Save("rtx-layer-palette-rename");
    driver::Key(editor, VK_RETURN);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(editor); })) << "the name kept";
    rtx.WaitIdle();
    // The right button on the current layer: the layer commands.
    driver::Click(rows, POINT{120, 21}, true);
    HWND layerMenu = rtx.WaitForWindow("#32768");
    ASSERT_NE(nullptr, layerMenu) << "the layer commands";
    driver::Shot::OfScreen().Save("rtx-layer-palette-layer-menu");
    const RECT layerMenuRect = WindowRect(layerMenu);
    driver::MenuKey(layerMenu, VK_ESCAPE);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindowVisible(layerMenu); }));
    rtx.WaitIdle();

    // Ctrl+click on the second row marks it beside the current layer (both drawn chosen);
    // the right button on a marked row gives the alignments instead of the layer commands.
    if (driver::DisplayInputAvailable()) {
      RECT rowsRect{};
      GetClientRect(rows, &rowsRect);
      const RECT firstRow{0, 0, rowsRect.right, 42}, secondRow{0, 42, rowsRect.right, 84};
      const driver::Shot unmarked = driver::Shot::OfWindow(rows);
      POINT target{120, 63};
      ClientToScreen(rows, &target);
      driver::DisplayInput("mousemove --sync " + std::to_string(target.x) + " " + std::to_string(target.y) +
                   " keydown ctrl click 1 keyup ctrl");
      EXPECT_TRUE(driver::WaitUntil([&] {
        return DifferentPixels(unmarked, driver::Shot::OfWindow(rows), secondRow) > 20;
      })) << "the second row drawn marked";
      EXPECT_TRUE(driver::WaitUntil([] { return !(GetAsyncKeyState(VK_CONTROL) & 0x8000); })) << "Ctrl let go";
      rtx.WaitIdle();
      EXPECT_GT(20, DifferentPixels(unmarked, driver::Shot::OfWindow(rows), firstRow)) << "the current layer stays marked";
      driver::Shot::OfScreen().Save("rtx-layer-palette-marked");
      driver::Click(rows, POINT{120, 63}, true);
      HWND alignMenu = rtx.WaitForWindow("#32768");
      ASSERT_NE(nullptr, alignMenu) << "the alignments";
      const RECT alignRect = WindowRect(alignMenu);
      EXPECT_NE(layerMenuRect.bottom - layerMenuRect.top, alignRect.bottom - alignRect.top)
          << "the alignments' menu, not the layer commands";
      driver::Shot::OfScreen().Save("rtx-layer-palette-alignments");
      driver::MenuKey(alignMenu, VK_ESCAPE);
      ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindowVisible(alignMenu); }));
      rtx.WaitIdle();

      // A plain click on the top row drops the marks and makes its layer current again.
      // That layer dragged down shows an inverted frame under the pointer; Escape while the
      // pointer moves stops the drag and nothing moves.
      const driver::Shot marked = driver::Shot::OfWindow(rows);
      driver::ClickInPlace(rows, POINT{120, 21});
      EXPECT_TRUE(driver::WaitUntil([&] {
        return DifferentPixels(marked, driver::Shot::OfWindow(rows), RECT{30, 46, rowsRect.right, 84}) > 200;
      })) << "the second row no longer drawn chosen";
      rtx.WaitIdle();
      const driver::Shot unmoved = driver::Shot::OfWindow(rows);
      POINT top{120, 21};
      ClientToScreen(rows, &top);
      auto at = [&](int dy) { return std::to_string(top.x) + " " + std::to_string(top.y + dy); };
      // Moves made at once come as one: each waits for the one before to be taken.
      driver::DisplayInput("mousemove --sync " + at(0) + " mousedown 1 sleep 0.3 mousemove --sync " + at(25) +
                           " sleep 0.3 mousemove --sync " + at(47) + " sleep 0.3 mousemove --sync " + at(49));
      // The frame's top lines lie a pixel above and at the pointer less half a row (the
      // shot has the list's 2-pixel edge).
      const int frameTop = 21 + 49 - 21 - 1 + 2;
      const RECT frameBand{30, frameTop, rowsRect.right - 2, frameTop + 2};
      EXPECT_TRUE(driver::WaitUntil([&] {
        return DifferentPixels(unmoved, driver::Shot::OfWindow(rows), frameBand) > 40;
      })) << "the drag frame";
      driver::Shot::OfScreen().Save("rtx-layer-palette-drag");
      driver::DisplayInput("keydown Escape sleep 0.3 mousemove --sync " + at(53) + " sleep 0.3 keyup Escape mouseup 1");
      EXPECT_TRUE(driver::WaitUntil([&] {
        return DifferentPixels(unmoved, driver::Shot::OfWindow(rows), RECT{0, 0, rowsRect.right, rowsRect.bottom}) == 0;
      })) << "Escape took the frame away and moved nothing";
      rtx.WaitIdle();
      // Dragged again to the end: the top layer goes under the other one, which now shows
      // on the top row, not chosen.
      driver::Drag(rows, POINT{120, 21}, POINT{120, 63});
      EXPECT_TRUE(driver::WaitUntil([&] {
        return DifferentPixels(unmoved, driver::Shot::OfWindow(rows), RECT{30, 2, rowsRect.right, 42}) > 200;
      })) << "the layers' order changed";
      rtx.WaitIdle();
      driver::Shot::OfScreen().Save("rtx-layer-palette-dropped");
    }

    // The information window: shown and hidden from the menu.
    driver::ChooseMenu(frame, "VJ");
    HWND info = rtx.WaitForWindow(kPaletteClass, "座標情報");
    ASSERT_NE(nullptr, info);
    EXPECT_TRUE(Checked(frame, CM_RTX_INFO_WINDOW));
    driver::Shot::OfScreen().Save("rtx-palettes");

    // While a line is dragged (key 6) the window shows its rows for the side being drawn:
    // the pointer, the width and height, the length, the direction and the points left,
    // four rows of 22 pixels more than the pointer's one row of the tool chosen.
    if (driver::DisplayInputAvailable()) {
      HWND client = driver::FindChild(frame, "MDIClient");
      HWND view = rtxjourney::ViewOf(GetWindow(client, GW_CHILD));
      ASSERT_NE(nullptr, view);
      driver::Key(view, '6');
      rtx.WaitIdle();
      const int idle = WindowRect(info).bottom - WindowRect(info).top;
      RECT c{};
      GetClientRect(view, &c);
      rtxjourney::HoldDrag(view, POINT{c.right / 4, c.bottom / 4}, POINT{c.right * 3 / 4, c.bottom * 3 / 4});
      EXPECT_TRUE(driver::WaitUntil([&] { return WindowRect(info).bottom - WindowRect(info).top == idle + 4 * 22; }))
          << idle << " " << WindowRect(info).bottom - WindowRect(info).top;
      rtx.WaitIdle();
      driver::Shot::OfScreen().Save("rtx-info-line-drag");
      driver::DisplayInput("mouseup 1");
      rtx.WaitIdle();
    }
    driver::ChooseMenu(frame, "VJ");
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(info); }));
    EXPECT_FALSE(Checked(frame, CM_RTX_INFO_WINDOW));

    // F2 parks the palettes at the bottom of the work area, F2 again brings them back.
    const RECT toolsBefore = WindowRect(tools), layersBefore = WindowRect(layers);
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    driver::Key(frame, VK_F2);
    EXPECT_TRUE(driver::WaitUntil([&] {
      return WindowRect(tools).top > work.bottom - 40 && WindowRect(layers).top > work.bottom - 40;
    })) << WindowRect(tools).top << " " << WindowRect(layers).top;
    EXPECT_TRUE(Checked(frame, CM_RTX_PARK_PALETTES));
    driver::Key(frame, VK_F2);
    EXPECT_TRUE(driver::WaitUntil([&] {
      return WindowRect(tools).top == toolsBefore.top && WindowRect(layers).top == layersBefore.top;
    }));
    EXPECT_EQ(layersBefore.left, WindowRect(layers).left);
    EXPECT_FALSE(Checked(frame, CM_RTX_PARK_PALETTES));
    toolPlace = WindowRect(tools);

    // The layer palette closed from the menu stays closed at the next start.
    driver::ChooseMenu(frame, "VL");
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(layers); }));

    // The effect palette from the View menu: picture buttons for the groups, the hint of the
    // one under the pointer in the status line, a group chosen by a click; dragged by its
    // caption, it is back at that place at the next start, where a filter runs by a click on
    // its name and the fader button opens the undo fader.
    driver::ChooseMenu(frame, "VF");
    HWND effects = rtx.WaitForWindow(kPaletteClass, "効果");
    ASSERT_NE(nullptr, effects) << driver::DescribeWindows(frame);
    EXPECT_TRUE(driver::WaitUntil([&] { return Checked(frame, CM_RTX_EFFECT_PALETTE); }));
    const std::vector<HWND> boxes = driver::Children(effects, "RtxFlatICToolBox");
    HWND list = driver::FindChild(effects, "ListBox");
    ASSERT_EQ(2u, boxes.size()) << driver::DescribeWindows(effects);
    ASSERT_NE(nullptr, list);
    HWND groups = WindowRect(boxes[0]).left < WindowRect(boxes[1]).left ? boxes[0] : boxes[1];
    RECT groupsClient{};
    GetClientRect(groups, &groupsClient);
    const int cell = groupsClient.right / 5;
    rtx.WaitIdle();
    driver::Shot::OfScreen().Save("rtx-effect-palette");
    // The status line's guidance part holds the hint: "画像を変形したり、動きを付けたりします｡"
    // has 20 characters.
    HWND status = driver::FindChild(frame, "msctls_statusbar32");
    ASSERT_NE(nullptr, status);
    const auto guidance = [&] { return (int)LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, 1, 0)); };
    if (driver::DisplayInputAvailable()) {
      POINT over{3 * cell + cell / 2, groupsClient.bottom / 2};
      ClientToScreen(groups, &over);
      driver::DisplayInput("mousemove --sync " + std::to_string(over.x) + " " + std::to_string(over.y));
      EXPECT_TRUE(driver::WaitUntil([&] { return guidance() == 20; })) << guidance();
      driver::Shot::OfWindow(frame).Save("rtx-effect-palette-hint");
    }
    driver::ClickInPlace(groups, POINT{3 * cell + cell / 2, groupsClient.bottom / 2});
    EXPECT_TRUE(driver::WaitUntil([&] { return SendMessageA(list, LB_GETCOUNT, 0, 0) == 18; }))
        << "the deformation group: " << SendMessageA(list, LB_GETCOUNT, 0, 0);
    driver::ClickInPlace(groups, POINT{cell / 2, groupsClient.bottom / 2});
    EXPECT_TRUE(driver::WaitUntil([&] { return SendMessageA(list, LB_GETCOUNT, 0, 0) == 16; })) << "the colour group";
    rtx.WaitIdle();
    if (driver::DisplayInputAvailable()) {
      const RECT before = WindowRect(effects);
      const int x = (before.left + before.right) / 2, y = before.top + ToolCaption() / 2 + 1;
      // Up when there is room, so that the palette stays wholly on the screen: one that would
      // reach past its foot comes back pulled onto it at the next start.
      const int dy = before.top > 200 ? -80 : 80;
      driver::DisplayInput("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1" +
                           " mousemove --sync " + std::to_string(x - 150) + " " + std::to_string(y + dy / 2) +
                           " mousemove --sync " + std::to_string(x - 300) + " " + std::to_string(y + dy) + " mouseup 1");
      EXPECT_TRUE(driver::WaitUntil([&] { return WindowRect(effects).left < before.left - 200; }))
          << WindowRect(effects).left << " " << before.left;
      rtx.WaitIdle();
    }
    effectPlace = WindowRect(effects);
    // The picture is changed: its close question answered No.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
    if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
    EXPECT_EQ(0u, rtx.WaitForExit());
  }
  {
    driver::Program rtx(folder, "RTX.EXE");
    HWND frame = rtx.WaitForWindow(kFrameClass);
    ASSERT_NE(nullptr, frame);
    rtx.WaitIdle();
    HWND tools = rtx.WaitForWindow(kPaletteClass, "ﾂｰﾙ");
    ASSERT_NE(nullptr, tools);
    EXPECT_EQ(toolPlace.left, WindowRect(tools).left);
    EXPECT_EQ(toolPlace.top, WindowRect(tools).top);
    EXPECT_EQ(nullptr, rtx.FindWindow(kPaletteClass, "ﾚｲﾔｰ"));
    HWND effects = rtx.WaitForWindow(kPaletteClass, "効果");
    ASSERT_NE(nullptr, effects) << "open when the program ended";
    EXPECT_EQ(effectPlace.left, WindowRect(effects).left);
    EXPECT_EQ(effectPlace.top, WindowRect(effects).top);
    // "ﾈｶﾞ･ﾎﾟｼﾞの反転", the eleventh of the colour group it was left at, runs at one click on
    // the new picture; the fader button then opens the undo fader, cancelled.
    HWND list = driver::FindChild(effects, "ListBox");
    ASSERT_NE(nullptr, list);
    EXPECT_FALSE(Enabled(frame, CM_RTX_UNDO_FADER)) << "nothing to fade yet";
    SendMessageA(list, LB_SETTOPINDEX, 5, 0);
    rtx.WaitIdle();
    const int top = (int)SendMessageA(list, LB_GETTOPINDEX, 0, 0);
    driver::ClickInPlace(list, POINT{60, (10 - top) * 16 + 8});
    ASSERT_TRUE(driver::WaitUntil([&] { return Enabled(frame, CM_RTX_UNDO_FADER); }))
        << "a filter step to fade " << driver::Shot::OfScreen().Save("rtx-effect-palette-no-step");
    rtx.WaitIdle();
    // The palette's two button boxes, once the step's idle has drawn them.
    std::vector<HWND> boxes;
    driver::WaitUntil([&] {
      boxes = driver::Children(effects, "RtxFlatICToolBox");
      return boxes.size() == 2u;
    });
    ASSERT_EQ(2u, boxes.size()) << IsWindow(effects) << " " << driver::DescribeWindows(frame);
    HWND faderBox = WindowRect(boxes[0]).left > WindowRect(boxes[1]).left ? boxes[0] : boxes[1];
    RECT faderClient{};
    GetClientRect(faderBox, &faderClient);
    driver::ClickInPlace(faderBox, POINT{faderClient.right / 2, faderClient.bottom / 2});
    HWND fade = rtx.WaitForWindow("#32770", "取り消しﾌｪｰﾀﾞｰ");
    ASSERT_NE(nullptr, fade) << driver::DescribeWindows(frame);
    driver::Shot::OfScreen().Save("rtx-effect-palette-fader");
    driver::Key(fade, VK_ESCAPE);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(fade); }));
    rtx.WaitIdle();
    // The picture is changed: its close question answered No.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); }, 5000);
    if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
    EXPECT_EQ(0u, rtx.WaitForExit());
  }
}

// A one-shot run (an action letter on the command line) shows the dark menu palette at the
// top-right instead of the menu bar; its "メニュー表示" ends the run's mode: the menu bar and
// the tool palette come, the menu palette goes.
TEST(RtxPalettes, OneShotMenuPaletteEndsIntoTheToolPalette) {
  driver::ProgramFolder folder("rtxoneshot");
  const std::string photo = folder.File("shot.bmp");
  WritePhoto(photo, 64, 48);
  driver::Program rtx(folder, "RTX.EXE", "-V0/" + photo);
  HWND frame = rtx.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCaption(frame).find("shot.bmp") == 0; }));
  // The letter's filter asks first; cancelled, the picture stays as it was.
  HWND variations = rtx.WaitForWindow("#32770", "ﾊﾞﾘｴｰｼｮﾝ");
  ASSERT_NE(nullptr, variations);
  PostMessageA(variations, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(variations); }));
  HWND menu = rtx.WaitForWindow(kPaletteClass, "メニュー (x1)");
  ASSERT_NE(nullptr, menu) << driver::DescribeWindows(frame);
  EXPECT_EQ(nullptr, rtx.FindWindow(kPaletteClass, "ﾂｰﾙ"));
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work.right, WindowRect(menu).right) << "at the top-right corner";
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-one-shot-menu");
  driver::ClickInPlace(menu, POINT{20, 4 + 17 * 9 + 8});  // "メニュー表示"
  HWND tools = rtx.WaitForWindow(kPaletteClass, "ﾂｰﾙ");
  ASSERT_NE(nullptr, tools);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(menu); }));
  EXPECT_EQ(0u, rtx.Close(frame));
}

// Clicks along the tab strip from the left until the page showing the control comes.
using rtxjourney::ShowTabWith;

// The brush's panel "設定" set by clicks on its tabs: a transparency of 30 typed on "詳細" lays
// a black stroke as a grey one; the tip dragged on "ﾍﾟﾝ" to 21 x 21 lays a stroke that wide,
// Shift keeps it square and the square's menu turns it; the spray's circle dragged; the fill
// up to a border colour taken from "境界色"; the stamp's panel; a shadow asked for in
// "影付け"; "筆圧" with the stand-in tablet beside the program. The pen's opacity of 70, the
// last tab, the pressure in force and the stamp's scale are in RTX.PRF after the run.
TEST(RtxPalettes, PenPanelTabsChangeTheStrokeAndTheSettingsFile) {
  driver::ProgramFolder folder("rtxpanels");
  // The stand-in pressure tablet beside the program, where it looks for the tablet library
  // first; Wine takes a library of that name from there only when told to.
  {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string tests(path);
    tests.resize(tests.find_last_of('\\') + 1);
    ASSERT_TRUE(CopyFileA((tests + "wintab\\wintab32.dll").c_str(), folder.File("wintab32.dll").c_str(), FALSE));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\RTX.EXE\\DllOverrides", 0,
                                             nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
    static const char kNativeFirst[] = "native,builtin";
    RegSetValueExA(key, "wintab32", 0, REG_SZ, reinterpret_cast<const BYTE*>(kNativeFirst), sizeof kNativeFirst);
    RegCloseKey(key);
  }
  const std::string photo = folder.File("grey.bmp");
  rtxjourney::WritePhoto(photo, 240, 160, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 230; });
  {
    driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
    HWND question = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, question);
    driver::Key(question, VK_DOWN);  // the full menu
    driver::Key(question, VK_RETURN);
    HWND frame = rtx.WaitForWindow(kFrameClass);
    ASSERT_NE(nullptr, frame);
    HWND client = driver::FindChild(frame, "MDIClient");
    ASSERT_TRUE(driver::WaitUntil([&] { return client && GetWindow(client, GW_CHILD); }));
    rtx.WaitIdle();
    HWND document = GetWindow(client, GW_CHILD);
    HWND view = rtxjourney::ViewOf(document);
    HWND tools = rtx.WaitForWindow(kPaletteClass, "ﾂｰﾙ");
    ASSERT_NE(nullptr, tools);
    HWND box = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] { return (box = driver::FindChild(tools, "RtxSideToolBox")) != nullptr; }));
    SetWindowPos(document, nullptr, 300, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    rtx.WaitIdle();

    // The brush from the palette (row 3, right): its panel comes with the tab "ﾍﾟﾝ". (The
    // palette makes its box anew when the tools change its pictures: found each time.)
    auto toolBox = [&] { return driver::FindChild(tools, "RtxSideToolBox"); };
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(toolBox()).CountColours() > 10; }))
        << "the palette shows above the frame";
    rtx.WaitIdle();
    driver::ClickInPlace(toolBox(), CellOf(toolBox(), 1, 3, 13));
    HWND panel = rtx.WaitForWindow(kPaletteClass, "設定");
    ASSERT_NE(nullptr, panel) << driver::DescribeWindows(frame);
    ASSERT_NE(nullptr, ShowTabWith(panel, 5738)) << driver::DescribeWindows(panel);
    rtx.WaitIdle();
    driver::Shot::OfWindow(panel).Save("rtx-pen-panel-pen");

    // "詳細": the transparency typed.
    HWND value = ShowTabWith(panel, 5731);
    if (!value) driver::Shot::OfScreen().Save("rtx-pen-panel-no-details");
    ASSERT_NE(nullptr, value) << driver::DescribeWindows(panel);
    HWND transparent = driver::FindChild(panel, "", 5633);
    ASSERT_NE(nullptr, transparent);
    ASSERT_TRUE(Tick(transparent));
    ASSERT_TRUE(driver::WaitUntil([&] { return IsWindowEnabled(value) != 0; }));
    HWND slider = driver::FindChild(panel, "", 5732);
    ASSERT_NE(nullptr, slider) << driver::DescribeWindows(panel);
    const bool taken = driver::Text(value) == "30";
    const driver::Shot sliderBefore = driver::Shot::OfWindow(slider);
    driver::DoubleClick(value, POINT{8, 6});
    driver::Key(value, VK_END);
    driver::Key(value, VK_HOME, MOD_SHIFT);
    driver::Type(value, "30");
    // The typed value is taken after the typing pause: the slider beside it moves.
    RECT sliderArea{};
    GetClientRect(slider, &sliderArea);
    EXPECT_TRUE(taken || driver::WaitUntil([&] {
      return DifferentPixels(sliderBefore, driver::Shot::OfWindow(slider), sliderArea) > 0;
    })) << "the slider did not take the typed value";
    rtx.WaitIdle();
    EXPECT_EQ("30", driver::Text(value));
    driver::Shot::OfWindow(panel).Save("rtx-pen-panel-details");
    // The other two tabs, looked at.
    ASSERT_NE(nullptr, ShowTabWith(panel, 5638)) << "ｶｽﾀﾑ";
    rtx.WaitIdle();
    driver::Shot::OfWindow(panel).Save("rtx-pen-panel-custom");
    ASSERT_NE(nullptr, ShowTabWith(panel, 5641)) << "筆圧";
    rtx.WaitIdle();
    driver::Shot::OfWindow(panel).Save("rtx-pen-panel-pressure");

    // The curve (row 8, right) brings its own panel (replacing the brush's, which held the
    // keyboard); chosen again it offers its pair beside its button: the right one (the
    // preset shapes) clicked.
    driver::ClickInPlace(toolBox(), CellOf(toolBox(), 1, 8, 13));
    const DWORD curveClicked = GetTickCount();
    ASSERT_TRUE(driver::WaitUntil([&] {
      panel = rtx.FindWindow(kPaletteClass, "設定");
      return panel && driver::FindChild(panel, "", 5738) != nullptr;
    })) << "the curve's panel on \"ﾍﾟﾝ\"";
    rtx.WaitIdle();
    driver::Shot::OfWindow(panel).Save("rtx-pen-panel-curve");
    WaitOutDoubleClick(curveClicked);  // two clicks, not a double-click
    driver::ClickInPlace(toolBox(), CellOf(toolBox(), 1, 8, 13));
    HWND chooser = rtx.WaitForWindow("RtxVariantChooser");
    ASSERT_NE(nullptr, chooser) << driver::DescribeWindows(frame);
    driver::Shot::OfScreen().Save("rtx-variant-chooser");
    driver::ClickInPlace(chooser, POINT{1 + 25 + 12, 10});
    EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(chooser); }));
    rtx.WaitIdle();
    // The same-colour selection (row 1, right) brings its sensitivity settings.
    driver::ClickInPlace(toolBox(), CellOf(toolBox(), 1, 1, 13));
    HWND sameColour = rtx.WaitForWindow(kPaletteClass, "同色選択 感度設定");
    ASSERT_NE(nullptr, sameColour) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    driver::Shot::OfWindow(sameColour).Save("rtx-same-colour-settings");
    // The brush (row 3, right) again: the settings window goes. It lies over the tool
    // palette, so the first click only raises the palette.
    driver::ClickInPlace(toolBox(), CellOf(toolBox(), 1, 3, 13));
    const DWORD brushClicked = GetTickCount();
    rtx.WaitIdle();
    WaitOutDoubleClick(brushClicked);
    if (IsWindow(sameColour)) driver::ClickInPlace(toolBox(), CellOf(toolBox(), 1, 3, 13));
    EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(sameColour); }));
    rtx.WaitIdle();
    // The fill (row 6, left): its own panel.
    driver::ClickInPlace(toolBox(), CellOf(toolBox(), 0, 6, 13));
    HWND fill = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
      fill = rtx.FindWindow(kPaletteClass, "設定");
      return fill && driver::FindChild(fill, "", 5402) != nullptr;
    })) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    driver::Shot::OfWindow(fill).Save("rtx-fill-panel");
    // The brush again for the stroke. The curve's panel, which has no pressure tab, went
    // back to "ﾍﾟﾝ": "筆圧" chosen again.
    HWND pen = nullptr;
    // The brush chosen from the palette: its panel once it stands (not the fill's, which
    // has 5402), on the tab that shows the control; the control, or null.
    auto brushPanelOn = [&](int control) -> HWND {
      driver::ClickInPlace(toolBox(), CellOf(toolBox(), 1, 3, 13));
      const bool stands = driver::WaitUntil([&] {
        pen = rtx.FindWindow(kPaletteClass, "設定");
        return pen && !driver::FindChild(pen, "", 5402) && driver::FindChild(pen, "SysTabControl32") != nullptr;
      });
      rtx.WaitIdle();
      HWND shown = stands ? ShowTabWith(pen, control) : nullptr;
      rtx.WaitIdle();
      return shown;
    };
    ASSERT_NE(nullptr, brushPanelOn(5641)) << "筆圧";

    // A stroke in black across the light grey picture: at 70 % it leaves 30 % of the grey
    // (about 69) where a stroke without transparency is black.
    RECT v{};
    GetClientRect(view, &v);
    driver::Drag(view, POINT{v.right / 5, v.bottom / 2}, POINT{v.right * 4 / 5, v.bottom / 2});
    rtx.WaitIdle();
    const driver::Shot after = driver::Shot::OfWindow(view);
    after.Save("rtx-pen-panel-stroke");
    int darkest = 255 * 3;
    for (int y = v.bottom / 2 - 4; y <= v.bottom / 2 + 4; ++y) {
      const COLORREF c = after.Pixel(v.right / 2, y);
      darkest = std::min(darkest, GetRValue(c) + GetGValue(c) + GetBValue(c));
    }
    EXPECT_LT(3 * 40, darkest) << "lighter than black";
    EXPECT_GT(3 * 110, darkest) << "but painted";

    // The brush once more: the "ﾍﾟﾝ" square's corner dragged to 10 pixels from its centre
    // makes a tip of 21 x 21, and a stroke with it is that wide. (Later, dragged to 21 x 35
    // and turned right from the square's menu (right button, R), the tip is 35 wide.)
    ASSERT_NE(nullptr, brushPanelOn(5738)) << "ﾍﾟﾝ";
    HWND tipSquare = driver::FindChild(pen, "RtxVisualResize", 5636);
    HWND tipWidth = driver::FindChild(pen, "", 5738);
    ASSERT_NE(nullptr, tipSquare) << driver::DescribeWindows(pen);
    ASSERT_NE(nullptr, tipWidth);
    const int side = std::atoi(driver::Text(tipWidth).c_str());
    ASSERT_GT(side, 1);
    // Dragged at the display, so that the palette does not take the activation from the
    // frame (the picture's next click would then only activate it).
    // A drag in a window's client points, through its middle, Shift held when asked.
    const auto dragAtDisplay = [](HWND window, POINT from, POINT to, bool shift) {
      ClientToScreen(window, &from);
      ClientToScreen(window, &to);
      driver::DisplayInput("mousemove --sync " + std::to_string(from.x) + " " + std::to_string(from.y) +
                           (shift ? " keydown shift" : "") + " mousedown 1 mousemove --sync " +
                           std::to_string((from.x + to.x) / 2) + " " + std::to_string((from.y + to.y) / 2) +
                           " mousemove --sync " + std::to_string(to.x) + " " + std::to_string(to.y) + " mouseup 1" +
                           (shift ? " keyup shift" : ""));
    };
    const auto dragTip = [&](POINT from, POINT to) { dragAtDisplay(tipSquare, from, to, false); };
    if (!driver::DisplayInputAvailable()) GTEST_SKIP() << "no input at the display";
    dragTip(POINT{28 + side / 2, 28 + side / 2}, POINT{38, 38});
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(tipWidth) == "21"; })) << driver::Text(tipWidth);
    rtx.WaitIdle();
    driver::Shot::OfWindow(pen).Save("rtx-pen-panel-dragged");
    // A stroke with it, lower down: 21 rows painted across it.
    const int lowY = v.bottom * 3 / 4;
    driver::Drag(view, POINT{v.right / 5, lowY}, POINT{v.right * 4 / 5, lowY});
    rtx.WaitIdle();
    const driver::Shot wide = driver::Shot::OfWindow(view);
    wide.Save("rtx-pen-panel-wide-stroke");
    // The soft tip leaves its outermost rows blank: the rows painted lie within the tip's
    // 21, 19 of them.
    int first = -1, last = -1;
    std::string profile;
    for (int y = lowY - 20; y <= lowY + 20; ++y) {
      const COLORREF c = wide.Pixel(v.right / 2, y);
      profile += std::to_string(GetRValue(c)) + " ";
      if (c == RGB(230, 230, 230)) continue;
      if (first < 0) first = y;
      last = y;
    }
    EXPECT_LE(lowY - 10, first) << profile;
    EXPECT_GE(lowY + 10, last) << profile;
    EXPECT_LE(19, last - first + 1) << "the stroke is as wide as the tip: " << profile;

    // The pick-up tool (row 3, left): its panel shows the picture's last-used colours, the
    // stroke's black first. A pick on the picture hands back to the brush; chosen again, its
    // panel shows the picked grey first.
    driver::ClickInPlace(toolBox(), CellOf(toolBox(), 0, 3, 13));
    HWND pickUp = rtx.WaitForWindow("RtxPickUpPanel");
    ASSERT_NE(nullptr, pickUp) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    auto cellColour = [&](HWND w, int x, int y) {
      POINT at{x, y};
      ClientToScreen(w, &at);
      RECT r = WindowRect(w);
      return driver::Shot::OfWindow(w).Pixel(at.x - r.left, at.y - r.top);
    };
    EXPECT_EQ(RGB(0, 0, 0), cellColour(pickUp, 8, 12)) << "the brush's colour, used by the stroke";
    driver::Shot::OfWindow(pickUp).Save("rtx-pick-up-panel-empty");
    {
      RECT c{};
      GetClientRect(view, &c);
      driver::Click(view, POINT{c.right / 2, c.bottom / 5});  // above the stroke
    }
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(pickUp); })) << "back to the brush";
    rtx.WaitIdle();
    driver::ClickInPlace(toolBox(), CellOf(toolBox(), 0, 3, 13));
    pickUp = rtx.WaitForWindow("RtxPickUpPanel");
    ASSERT_NE(nullptr, pickUp) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    driver::Shot::OfWindow(pickUp).Save("rtx-pick-up-panel");
    EXPECT_EQ(RGB(230, 230, 230), cellColour(pickUp, 8, 12)) << "the picked grey first";

    // The brush again, on "ﾍﾟﾝ": its panel is made anew.
    ASSERT_NE(nullptr, brushPanelOn(5738)) << "ﾍﾟﾝ";
    tipSquare = driver::FindChild(pen, "RtxVisualResize", 5636);
    tipWidth = driver::FindChild(pen, "", 5738);
    ASSERT_NE(nullptr, tipSquare) << driver::DescribeWindows(pen);
    ASSERT_NE(nullptr, tipWidth);
    ASSERT_EQ("21", driver::Text(tipWidth));
    // Dragged down with Shift held, the tip stays square (35 x 35); dragged left from its
    // corner without Shift, it is 21 x 35.
    HWND tipHeight = driver::FindChild(pen, "", 5739);
    ASSERT_NE(nullptr, tipHeight);
    dragAtDisplay(tipSquare, POINT{38, 38}, POINT{38, 45}, true);
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(tipWidth) == "35" && driver::Text(tipHeight) == "35"; }))
        << driver::Text(tipWidth) << " x " << driver::Text(tipHeight);
    EXPECT_TRUE(driver::WaitUntil([] { return !(GetAsyncKeyState(VK_SHIFT) & 0x8000); })) << "Shift let go";
    rtx.WaitIdle();
    driver::Shot::OfWindow(pen).Save("rtx-pen-panel-square");
    dragTip(POINT{45, 45}, POINT{38, 45});
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(tipWidth) == "21" && driver::Text(tipHeight) == "35"; }))
        << driver::Text(tipWidth) << " x " << driver::Text(tipHeight);
    rtx.WaitIdle();
    driver::Click(tipSquare, POINT{28, 28}, true);
    HWND turns = rtx.WaitForWindow("#32768");
    ASSERT_NE(nullptr, turns) << "the turns of the tip";
    driver::Shot::OfScreen().Save("rtx-pen-panel-turns");
    driver::MenuKey(turns, 'R');
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(tipWidth) == "35"; })) << driver::Text(tipWidth);
    rtx.WaitIdle();

    // The spray (row 6, right): its "ﾍﾟﾝ" circle dragged out from its lower right to 20 and
    // 21 pixels from the centre makes a radius of 29, a diameter of 58.
    driver::ClickInPlace(toolBox(), CellOf(toolBox(), 1, 6, 13));
    HWND spray = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
      spray = rtx.FindWindow(kPaletteClass, "設定");
      return spray && driver::FindChild(spray, "SysTabControl32") && !driver::FindChild(spray, "", 5636);
    })) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    HWND sprayCircle = ShowTabWith(spray, 5434);
    ASSERT_NE(nullptr, sprayCircle) << driver::DescribeWindows(spray);
    HWND diameter = driver::FindChild(spray, "", 5738);
    ASSERT_NE(nullptr, diameter) << driver::DescribeWindows(spray);
    rtx.WaitIdle();
    const int radius = std::atoi(driver::Text(diameter).c_str()) / 2;
    ASSERT_GT(radius, 0) << driver::Text(diameter);
    dragAtDisplay(sprayCircle, POINT{28 + radius, 28 + radius}, POINT{48, 49}, false);
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(diameter) == "58"; })) << driver::Text(diameter);
    rtx.WaitIdle();
    driver::Shot::OfWindow(spray).Save("rtx-spray-panel-dragged");

    // The fill (row 6, left) up to a colour: "指定色まで塗る" ticked, its sample opens
    // "境界色" with the picture's recent colours, the strokes' black taken. A fill on the
    // grey then covers the strokes too, which are not black; a plain fill would stop at them.
    driver::ClickInPlace(toolBox(), CellOf(toolBox(), 0, 6, 13));
    ASSERT_TRUE(driver::WaitUntil([&] {
      fill = rtx.FindWindow(kPaletteClass, "設定");
      return fill && driver::FindChild(fill, "", 5402) != nullptr;
    })) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    HWND toBorder = driver::FindChild(fill, "", 5401), borderSample = driver::FindChild(fill, "", 5405);
    ASSERT_NE(nullptr, toBorder);
    ASSERT_NE(nullptr, borderSample);
    ASSERT_TRUE(Tick(toBorder));
    rtx.WaitIdle();
    driver::ClickInPlace(borderSample, POINT{10, 8});
    HWND border = rtx.WaitForWindow("#32770", "境界色");
    ASSERT_NE(nullptr, border) << driver::DescribeWindows(frame);
    HWND recent = GetDlgItem(border, 5501);
    ASSERT_NE(nullptr, recent) << driver::DescribeWindows(border);
    rtx.WaitIdle();
    const driver::Shot recentShot = driver::Shot::OfWindow(recent);
    driver::Shot::OfWindow(border).Save("rtx-fill-border-colours");
    POINT blackCell{-1, -1};
    for (int cell = 0; cell < 20 && blackCell.x < 0; ++cell) {
      const POINT at{(cell % 5) * 27 + 13, (cell / 5) * 27 + 13};
      if (recentShot.Pixel(at.x, at.y) == RGB(0, 0, 0)) blackCell = at;
    }
    ASSERT_GE(blackCell.x, 0) << "the strokes' black among the recent colours";
    driver::ClickInPlace(recent, blackCell);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(border); })) << "a pick ends it";
    rtx.WaitIdle();
    // The sample is drawn again after the pick's window has gone.
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(borderSample).Pixel(10, 8) == RGB(0, 0, 0); }))
        << "the sample shows the border";
    driver::Click(view, POINT{v.right / 2, v.bottom / 5});
    const auto strokeFilled = [&] {
      const driver::Shot s = driver::Shot::OfWindow(view);
      return s.Pixel(v.right / 2, v.bottom / 2) == s.Pixel(v.right / 2, v.bottom / 5) &&
             s.Pixel(v.right / 2, lowY) == s.Pixel(v.right / 2, v.bottom / 5);
    };
    EXPECT_TRUE(driver::WaitUntil(strokeFilled)) << "the strokes filled with the background's colour";
    rtx.WaitIdle();
    driver::Shot::OfWindow(view).Save("rtx-fill-to-border");

    // The stamp (row 11, left): its panel "ｽﾀﾝﾌﾟ" with the library's parts and the details;
    // a scale of 50 typed there is in RTX.PRF after the run.
    driver::ClickInPlace(toolBox(), CellOf(toolBox(), 0, 11, 13));
    HWND stamp = rtx.WaitForWindow("RtxStampPanel", "ｽﾀﾝﾌﾟ");
    ASSERT_NE(nullptr, stamp) << driver::DescribeWindows(frame);
    HWND scale = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] { return (scale = driver::FindChild(stamp, "", 6282)) != nullptr; }))
        << driver::DescribeWindows(stamp);
    EXPECT_NE(nullptr, driver::FindChild(stamp, "", 6992)) << "the library's parts";
    rtx.WaitIdle();
    // "倍率" ticked first: its value can be typed then.
    HWND scaleBox = driver::FindChild(stamp, "", 6280);
    ASSERT_NE(nullptr, scaleBox);
    ASSERT_TRUE(Tick(scaleBox));
    ASSERT_TRUE(driver::WaitUntil([&] { return IsWindowEnabled(scale) != 0; }));
    HWND scaleSlider = driver::FindChild(stamp, "", 6281);
    ASSERT_NE(nullptr, scaleSlider);
    const driver::Shot scaleBefore = driver::Shot::OfWindow(scaleSlider);
    driver::DoubleClick(scale, POINT{8, 6});
    driver::Key(scale, VK_END);
    driver::Key(scale, VK_HOME, MOD_SHIFT);
    driver::Type(scale, "50");
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(scale) == "50"; })) << driver::Text(scale);
    // The typed value is taken after the typing pause: the slider beside it moves.
    RECT scaleArea{};
    GetClientRect(scaleSlider, &scaleArea);
    EXPECT_TRUE(driver::WaitUntil([&] {
      return DifferentPixels(scaleBefore, driver::Shot::OfWindow(scaleSlider), scaleArea) > 0;
    })) << "the slider did not take the typed scale";
    rtx.WaitIdle();
    driver::Shot::OfWindow(stamp).Save("rtx-stamp-panel");

    // A shadow: a rectangle selected (row 0, left), "斜めに影を付ける" pressed on the panel
    // "選択範囲" (fifth row, left) asks in "影付け"; its OK lays the shadow beside the selection.
    driver::ClickInPlace(toolBox(), CellOf(toolBox(), 0, 0, 13));
    HWND selection = rtx.WaitForWindow("RtxSelectionPanel");
    ASSERT_NE(nullptr, selection) << driver::DescribeWindows(frame);
    HWND editBox = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] { return (editBox = driver::FindChild(selection, "RtxSelectionEditBox")) != nullptr; }));
    rtx.WaitIdle();
    const driver::Shot unshadowed = driver::Shot::OfWindow(view);
    driver::Drag(view, POINT{v.right / 2 - 20, v.bottom / 2 - 20}, POINT{v.right / 2 + 20, v.bottom / 2 + 20});
    rtx.WaitIdle();
    RECT boxArea{};
    GetClientRect(editBox, &boxArea);
    HWND shadow = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
      driver::ClickInPlace(editBox, POINT{boxArea.right / 4, boxArea.bottom * 9 / 14});
      return (shadow = rtx.WaitForWindow("#32770", "影付け", 2000)) != nullptr;
    })) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    driver::Shot::OfWindow(shadow).Save("rtx-shadow-dialog");
    driver::ClickButton(shadow, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(shadow); }));
    // Outside the selection, below and right of it, the picture changes.
    const RECT shadowBand{v.right / 2 + 21, v.bottom / 2 + 21, v.right / 2 + 25, v.bottom / 2 + 25};
    EXPECT_TRUE(driver::WaitUntil([&] {
      return DifferentPixels(unshadowed, driver::Shot::OfWindow(view), shadowBand) > 0;
    })) << "the shadow beside the selection";
    rtx.WaitIdle();
    driver::Shot::OfWindow(view).Save("rtx-shadow-laid");
    driver::Key(view, VK_RETURN);  // the selection put down
    rtx.WaitIdle();

    // The brush again, its "筆圧" tab: with the stand-in tablet in the program folder,
    // "筆圧の反映" can be ticked, and then what it acts on can be chosen.
    HWND pressure = brushPanelOn(5641);
    ASSERT_NE(nullptr, pressure) << "筆圧, the tab the settings keep";
    EXPECT_TRUE(IsWindowEnabled(pressure)) << "a tablet is there";
    HWND density = driver::FindChild(pen, "", 5307);
    ASSERT_NE(nullptr, density);
    EXPECT_FALSE(IsWindowEnabled(density));
    {
      RECT r{};
      GetClientRect(pressure, &r);
      driver::ClickInPlace(pressure, POINT{6, r.bottom / 2});
    }
    EXPECT_TRUE(driver::WaitUntil([&] { return IsWindowEnabled(density) != 0; })) << "pressure in force";
    rtx.WaitIdle();
    driver::Shot::OfWindow(pen).Save("rtx-pen-panel-tablet");

    PostMessageA(frame, WM_CLOSE, 0, 0);
    driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
    if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
    EXPECT_EQ(0u, rtx.WaitForExit());
  }
  const std::vector<unsigned char> prf = suitetest::ReadAll(folder.File("DOC\\RTX.PRF"));
  ASSERT_GT(prf.size(), 375u + 211u);
  EXPECT_EQ(70, prf[128 + 34]) << "the pen's opacity";
  EXPECT_EQ(3, prf[375 + 211]) << "the pen panel's last tab";
  EXPECT_EQ(0x80, prf[128 + 27] & 0x80) << "the tablet's pressure in force";
  EXPECT_EQ(50, prf[128 + 143]) << "the stamp's scale";
  EXPECT_EQ(1, prf[128 + 84] & 1) << "the preset shapes chosen for the curve";
}

// The status bar's write-mode buttons in the full menu: the normal mode pressed at first; a
// click on "only on other colours" presses that one instead, and the mode is in RTX.PRF
// after the program ends.
TEST(RtxPalettes, WriteModeButtonsChooseTheModeAndItIsKept) {
  driver::ProgramFolder folder("rtxwritemode");
  const std::string photo = folder.File("photo.bmp");
  WritePhoto(photo, 64, 48);
  {
    driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
    const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
    ASSERT_NE(nullptr, open.view);
    HWND bar = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
      bar = driver::FindChild(open.frame, "RtxWriteModeBar");
      return bar && IsWindowVisible(bar);
    })) << driver::DescribeWindows(open.frame);
    RECT c{};
    GetClientRect(bar, &c);
    EXPECT_EQ(4 * 23, c.right) << "four buttons of 23 pixels";
    rtx.WaitIdle();
    const driver::Shot before = driver::Shot::OfWindow(bar);
    before.Save("rtx-write-mode-bar");
    const RECT normal{0, 0, 23, c.bottom}, others{23, 0, 46, c.bottom};
    driver::ClickInPlace(bar, POINT{23 + 11, c.bottom / 2});  // "only on other colours"
    driver::Shot after = driver::Shot::OfWindow(bar);
    ASSERT_TRUE(driver::WaitUntil([&] {
      after = driver::Shot::OfWindow(bar);
      return DifferentPixels(before, after, normal) > 0 && DifferentPixels(before, after, others) > 0;
    })) << "the pressed button changes";
    after.Save("rtx-write-mode-bar-others");
    // Pressed again, it stays pressed.
    driver::ClickInPlace(bar, POINT{23 + 11, c.bottom / 2});
    rtx.WaitIdle();
    EXPECT_GT(DifferentPixels(before, driver::Shot::OfWindow(bar), others), 0);

    // The rectangle selection brings "選択範囲": nothing to press until a selection is made;
    // then "拡大縮小" puts handles on it and stays latched.
    auto toolBox = [&] { return driver::FindChild(rtx.FindWindow(kPaletteClass, "ﾂｰﾙ"), "RtxSideToolBox"); };
    driver::ClickInPlace(toolBox(), CellOf(toolBox(), 0, 0, 13));
    HWND selection = rtx.WaitForWindow("RtxSelectionPanel");
    if (!selection) driver::Shot::OfScreen().Save("rtx-selection-panel-missing");
    ASSERT_NE(nullptr, selection) << driver::DescribeWindows(open.frame);
    EXPECT_EQ("選択範囲", driver::Text(selection));
    HWND editBox = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] { return (editBox = driver::FindChild(selection, "RtxSelectionEditBox")) != nullptr; }));
    rtx.WaitIdle();
    const driver::Shot idle = driver::Shot::OfWindow(editBox);
    driver::Drag(open.view, POINT{10, 10}, POINT{40, 30});
    rtx.WaitIdle();
    driver::Shot offered = driver::Shot::OfWindow(editBox);
    RECT boxArea{};
    GetClientRect(editBox, &boxArea);
    ASSERT_TRUE(driver::WaitUntil([&] {
      offered = driver::Shot::OfWindow(editBox);
      return DifferentPixels(idle, offered, boxArea) > 0;
    })) << "the buttons come alive with the selection";
    offered.Save("rtx-selection-panel");
    driver::ClickInPlace(editBox, POINT{boxArea.right / 4, boxArea.bottom / 14});  // "拡大縮小"
    rtx.WaitIdle();
    driver::Shot latched = driver::Shot::OfWindow(editBox);
    ASSERT_TRUE(driver::WaitUntil([&] {
      latched = driver::Shot::OfWindow(editBox);
      return DifferentPixels(offered, latched, RECT{0, 0, boxArea.right / 2, boxArea.bottom / 7}) > 0;
    })) << "the scale button stays pressed";
    latched.Save("rtx-selection-panel-scale");
    // "別ウインドウ編集" opens the selection as a picture of its own, a clip document, which
    // asks whether its picture goes to the clipboard when it is closed.
    HWND client = driver::FindChild(open.frame, "MDIClient");
    HWND photoWindow = GetWindow(client, GW_CHILD);
    driver::ClickInPlace(editBox, POINT{3 * boxArea.right / 4, 7 * boxArea.bottom / 14});
    HWND clipWindow = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
      clipWindow = GetWindow(client, GW_CHILD);
      return clipWindow && clipWindow != photoWindow && driver::Text(clipWindow).find(" (ｸﾘｯﾌﾟ)") != std::string::npos;
    })) << driver::DescribeWindows(open.frame);
    rtx.WaitIdle();
    driver::Shot::OfScreen().Save("rtx-selection-window");
    PostMessageA(clipWindow, WM_CLOSE, 0, 0);
    HWND clipQuestion = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, clipQuestion) << "the clipboard question";
    driver::Key(clipQuestion, 'N');
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(clipWindow); }));
    rtx.WaitIdle();

    // The mask stored (Mask › "新規作成") and the layer palette from the View menu: the
    // mask's row comes first, its name in the masks' colour; the right button on it offers
    // the mask commands.
    driver::ChooseMenu(open.frame, "MN");
    rtx.WaitIdle();
    driver::ChooseMenu(open.frame, "VL");
    HWND layers = rtx.WaitForWindow(kPaletteClass, "ﾚｲﾔｰ");
    if (!layers) driver::Shot::OfScreen().Save("rtx-layer-palette-missing");
    ASSERT_NE(nullptr, layers) << driver::DescribeWindows(open.frame);
    HWND rows = driver::FindChild(layers, "LayerListBox");
    ASSERT_NE(nullptr, rows);
    auto maskNamePixels = [&] {
      const driver::Shot shot = driver::Shot::OfWindow(rows);
      return shot.CountPixels(RGB(0, 0x60, 0x60), RECT{0, 0, shot.Width(), 42});
    };
    ASSERT_TRUE(driver::WaitUntil([&] { return maskNamePixels() > 0; })) << "a mask row on top";
    driver::Shot::OfWindow(layers).Save("rtx-layer-palette-mask");
    driver::Click(rows, POINT{120, 21}, true);
    HWND menu = rtx.WaitForWindow("#32768");
    ASSERT_NE(nullptr, menu) << "the mask commands";
    driver::Shot::OfScreen().Save("rtx-layer-palette-mask-menu");
    driver::MenuKey(menu, VK_ESCAPE);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindowVisible(menu); }));
    rtx.WaitIdle();

    // Mask › "指定色をマスクに追加": the panel in its mask mode; a pick offers "再選択".
    driver::ChooseMenu(open.frame, "MO");
    HWND mask = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
      mask = rtx.FindWindow("RtxPickUpPanel");
      return mask && driver::Text(mask) == "マスク 色の追加 設定";
    })) << driver::DescribeWindows(open.frame);
    HWND reselect = GetDlgItem(mask, 5297);
    ASSERT_NE(nullptr, reselect);
    EXPECT_FALSE(IsWindowEnabled(reselect));
    rtx.WaitIdle();
    const driver::Shot unpicked = driver::Shot::OfWindow(mask);
    driver::Click(open.view, POINT{20, 20});
    ASSERT_TRUE(driver::WaitUntil([&] { return IsWindowEnabled(reselect) != 0; })) << "a colour was picked";
    rtx.WaitIdle();
    const driver::Shot picked = driver::Shot::OfWindow(mask);
    picked.Save("rtx-mask-colour-panel");
    // The picked colour fills the first cell of the row below the settings.
    RECT maskArea{};
    GetClientRect(mask, &maskArea);
    EXPECT_GT(DifferentPixels(unpicked, picked, RECT{0, maskArea.bottom - 30, 20, maskArea.bottom}), 0);
    driver::Key(open.view, VK_RETURN);  // the picks kept
    rtx.WaitIdle();

    PostMessageA(open.frame, WM_CLOSE, 0, 0);
    driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
    if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
    EXPECT_EQ(0u, rtx.WaitForExit());
  }
  const std::vector<unsigned char> prf = suitetest::ReadAll(folder.File("DOC\\RTX.PRF"));
  ASSERT_GT(prf.size(), 128u + 11u);
  EXPECT_EQ('9', prf[128 + 11]) << "the write mode's character";
}

}  // namespace
