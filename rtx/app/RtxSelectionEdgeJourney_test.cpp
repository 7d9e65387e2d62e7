// A selection's edge in RTX.EXE as a user changes it: the selection's menu (right button)
// widens it through "領域の拡大縮小" with a fixed transparency, makes it transparent through
// the transparency dialog, brings the last polygon selection back to be edited and traces
// an object's outline into an editable polygon; each result is moved or cut, saved and
// read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/RtxJourneyPhotos.h"

namespace {

constexpr const char* kFrameClass = "ov:QuorTry2PP32Class";
constexpr const char* kTitle = "Corvinaフォトレタッチ";

// The selection's menu at a view point, and one of its items by its access key.
void SelectionMenu(driver::Program& rtx, HWND frame, HWND view, POINT at, WORD key) {
  driver::Click(view, at, true);
  ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32768") != nullptr; }, 5000)) << "the selection's menu";
  driver::MenuKey(frame, key);
  ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32768") == nullptr; }, 5000));
}

int Channel(uint32_t c, int i) { return (int)(c >> (8 * i) & 255); }

// The dots of a selection's marching outline in a rectangle of the view: the dashes are
// inverted on the view and move on every half second, so the dots that turn over between
// two looks are the outline's (the picture around them stays as it is).
size_t OutlineDots(HWND view, RECT area) {
  const driver::Shot first = driver::Shot::OfWindow(view);
  size_t changed = 0;
  driver::WaitUntil([&] {
    const driver::Shot now = driver::Shot::OfWindow(view);
    changed = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) changed += now.Pixel(x, y) != first.Pixel(x, y);
    return changed > 5;
  }, 2000);
  return changed;
}

TEST(RtxSelectionEdge, WidenedMadeTransparentAndPolygonEdited) {
  driver::ProgramFolder folder("rtxedge");
  const std::string photo = folder.File("edge.bmp");
  // The left half a gradation, the right half white.
  rtxjourney::WritePhoto(photo, 240, 160, [](int x, int y, unsigned char* p) {
    if (x >= 120) p[0] = p[1] = p[2] = 255;
    else p[0] = (unsigned char)(x * 2), p[1] = (unsigned char)(y + 40), p[2] = 60;
  });
  int w = 0, h = 0;
  const std::vector<uint32_t> before = rtxjourney::ReadPhoto(photo, &w, &h);
  ASSERT_EQ(240, w);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box, view = open.view;
  RECT c{};
  GetClientRect(view, &c);
  ASSERT_EQ(240, c.right);  // 100 %: view points are picture points

  // Widening: (20, 20)-(49, 49) selected, widened by 4 dots with a 40 % transparent edge,
  // then dragged by (150, 0) onto the white half.
  RECT b{};
  GetClientRect(box, &b);
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom / 26});
  rtx.WaitIdle();
  driver::Drag(view, POINT{20, 20}, POINT{49, 49});
  rtx.WaitIdle();
  SelectionMenu(rtx, frame, view, POINT{35, 35}, 'W');
  HWND dialog = rtx.WaitForWindow("#32770", "領域の拡大縮小");
  ASSERT_NE(nullptr, dialog);
  driver::Shot::OfScreen().Save("rtx-edge-widen-dialog");
  HWND size = driver::FindChild(dialog, "Edit", 6211);
  ASSERT_NE(nullptr, size);
  driver::ClickInPlace(size, POINT{4, 4});
  SendMessageA(size, EM_SETSEL, 0, -1);  // the old value is typed over
  driver::Type(size, "4");
  driver::ClickInPlace(driver::FindChild(dialog, "Button", 6218), POINT{6, 6});  // 指定値
  HWND percent = driver::FindChild(dialog, "Edit", 6215);
  ASSERT_TRUE(driver::WaitUntil([&] { return IsWindowEnabled(percent) != FALSE; }));
  driver::ClickInPlace(percent, POINT{4, 4});
  SendMessageA(percent, EM_SETSEL, 0, -1);
  driver::Type(percent, "40");
  driver::ClickButton(dialog, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32770", "領域の拡大縮小") == nullptr; }));
  rtx.WaitIdle();
  // The outline goes round the wider selection: along the column 4 dots left of the old edge.
  EXPECT_TRUE(driver::WaitUntil([&] { return OutlineDots(view, RECT{16, 20, 17, 50}) > 5; }))
      << driver::Shot::OfWindow(view).Save("rtx-edge-not-widened");
  driver::Shot::OfWindow(view).Save("rtx-edge-widened");
  driver::Drag(view, POINT{35, 35}, POINT{185, 35});
  rtx.WaitIdle();
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();

  // Transparency: (20, 100)-(49, 129) made transparent at its edge by the dialog's first
  // method, then dragged onto the white half.
  driver::Drag(view, POINT{20, 100}, POINT{49, 129});
  rtx.WaitIdle();
  SelectionMenu(rtx, frame, view, POINT{35, 115}, 'T');  // 透明(&T)...
  HWND trans = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    trans = rtx.FindWindow("#32770");
    return trans && trans != frame && IsWindowVisible(trans);
  })) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-edge-transparency-dialog");
  driver::ClickButton(trans, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(trans) || !IsWindowVisible(trans); }));
  rtx.WaitIdle();
  driver::Drag(view, POINT{35, 115}, POINT{185, 115});
  rtx.WaitIdle();
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();

  // The polygon: (60, 60), (100, 60), (100, 100), (60, 100) by the polygon tool (key E), put
  // back in its editor from the selection's menu, its corner (100, 100) dragged to (110, 140);
  // a press away answered Yes selects it and Delete cuts it.
  driver::Key(view, 'E');
  rtx.WaitIdle();
  for (POINT q : {POINT{60, 60}, POINT{100, 60}, POINT{100, 100}}) {
    // Points 40 dots apart: no two clicks make a double-click, however quick.
    driver::Click(view, q);
    rtx.WaitIdle();
  }
  driver::DoubleClick(view, POINT{60, 100});
  rtx.WaitIdle();
  driver::Key(view, VK_ESCAPE);
  rtx.WaitIdle();
  SelectionMenu(rtx, frame, view, POINT{200, 150}, 'P');
  rtx.WaitIdle();
  driver::Drag(view, POINT{100, 100}, POINT{110, 140});
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-edge-polygon-editor");
  driver::Click(view, POINT{220, 150});
  HWND ask = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, ask);
  driver::Key(ask, 'Y');
  ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) == nullptr; }));
  rtx.WaitIdle();
  // The polygon is the selection: its outline runs along its top side.
  EXPECT_TRUE(driver::WaitUntil([&] { return OutlineDots(view, RECT{66, 59, 95, 62}) > 5; }))
      << driver::Shot::OfWindow(view).Save("rtx-edge-polygon-not-selected");
  driver::Shot::OfWindow(view).Save("rtx-edge-polygon-selected");
  driver::Key(view, VK_DELETE);
  rtx.WaitIdle();

  const std::string saved = folder.File("saved.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(240u * 160u, after.size());
  auto at = [&](const std::vector<uint32_t>& v, int x, int y) { return v[(size_t)y * 240 + x]; };
  // The widened block: its inside moved as it was, its new edge 60 % over white.
  EXPECT_EQ(at(before, 30, 30), at(after, 180, 30));
  for (POINT q : {POINT{17, 30}, POINT{52, 40}, POINT{30, 17}}) {
    const uint32_t was = at(before, q.x, q.y), got = at(after, q.x + 150, q.y);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR((Channel(was, i) * 153 + 255 * 102 + 127) / 255, Channel(got, i), 1) << q.x << "," << q.y;
  }
  EXPECT_EQ(0xFFFFFFu, at(after, 150 + 13, 30)) << "beyond the 4 dots";
  // The place it left: the background colour inside, graded in by the same 60 % on the edge.
  const uint32_t background = at(after, 30, 30);
  for (POINT q : {POINT{17, 30}, POINT{52, 40}, POINT{30, 17}}) {
    const uint32_t was = at(before, q.x, q.y), got = at(after, q.x, q.y);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR((Channel(background, i) * 153 + Channel(was, i) * 102 + 127) / 255, Channel(got, i), 1)
          << "left at " << q.x << "," << q.y;
  }
  EXPECT_EQ(at(before, 14, 30), at(after, 14, 30)) << "beyond the edge of the place it left";
  // The transparent block: its inside as it was, its rim lighter over the white.
  EXPECT_EQ(at(before, 35, 115), at(after, 185, 115));
  EXPECT_NE(at(before, 20, 115), at(after, 170, 115)) << "the rim is see-through";
  EXPECT_NE(0xFFFFFFu, at(after, 170, 115));
  EXPECT_EQ(at(after, 35, 115), at(after, 25, 125)) << "the place it left is one colour";
  EXPECT_NE(at(before, 35, 115), at(after, 35, 115));
  // The edited polygon is cut: the dragged corner's part too; outside it the photo stays.
  const uint32_t hole = at(after, 80, 80);
  EXPECT_NE(at(before, 80, 80), hole);
  EXPECT_EQ(hole, at(after, 100, 120)) << "the corner dragged down";
  EXPECT_EQ(at(before, 110, 70), at(after, 110, 70));

  // The widened block's outline: a rough rectangle round it, "輪郭を抽出して選択" from the
  // selection's menu; the anchor over its top side (found on the way up from the middle)
  // pulled off the edge snaps back onto it; Yes at a click away selects the block and
  // Delete cuts it, the white round it untouched.
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom / 26});
  rtx.WaitIdle();
  driver::Drag(view, POINT{150, 4}, POINT{220, 66});
  rtx.WaitIdle();
  SelectionMenu(rtx, frame, view, POINT{185, 35}, 'O');
  rtx.WaitIdle();
  driver::Drag(view, POINT{185, 16}, POINT{188, 8});
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-edge-outline-anchors");
  driver::Click(view, POINT{230, 150});
  HWND askOutline = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, askOutline) << "a click away asks";
  driver::Key(askOutline, 'Y');
  ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) == nullptr; }));
  rtx.WaitIdle();
  // The traced outline is the selection: its dashes run down the block's left side.
  EXPECT_TRUE(driver::WaitUntil([&] { return OutlineDots(view, RECT{158, 22, 178, 48}) > 5; }))
      << driver::Shot::OfWindow(view).Save("rtx-edge-outline-not-selected");
  driver::Shot::OfWindow(view).Save("rtx-edge-outline-selected");
  driver::Key(view, VK_DELETE);
  rtx.WaitIdle();
  const std::string cut = folder.File("outline.bmp");
  rtxjourney::SaveAs(rtx, frame, cut);
  const std::vector<uint32_t> outlined = rtxjourney::ReadPhoto(cut, &w, &h);
  ASSERT_EQ(240u * 160u, outlined.size());
  EXPECT_NE(at(after, 185, 35), at(outlined, 185, 35)) << "the block is cut";
  EXPECT_EQ(at(outlined, 185, 35), at(outlined, 175, 45)) << "its place is one colour";
  for (POINT q : {POINT{155, 8}, POINT{215, 62}, POINT{230, 30}})
    EXPECT_EQ(at(after, q.x, q.y), at(outlined, q.x, q.y)) << q.x << "," << q.y << " outside the outline";

  PostMessageA(frame, WM_CLOSE, 0, 0);
  driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
  if (HWND q = rtx.FindWindow("#32770", kTitle)) driver::Key(q, 'N');
  EXPECT_EQ(0u, rtx.WaitForExit());
}

}  // namespace

namespace {

// The stamp (key 0) in RTX.EXE: a rectangle selection is pressed along a drag, the first
// press centred on the pointer, the next ones once the pointer has gone the least distance
// (20 dots until changed); the selection stays, the picture is saved and read back; the
// stamp's menu floats its image as the selection. Then a selection turned by a handle, and
// then by a drag inside it, has each turn taken back alone by Ctrl+Z. A selection dragged
// into a new picture's view is put down there.
TEST(RtxSelectionEdge, TheStampPressesTheSelectionAlongADrag) {
  driver::ProgramFolder folder("rtxstamp");
  const std::string photo = folder.File("stamp.bmp");
  rtxjourney::WritePhoto(photo, 240, 160, [](int x, int y, unsigned char* p) {
    if (x >= 120) p[0] = p[1] = p[2] = 255;
    else p[0] = (unsigned char)(x * 2), p[1] = (unsigned char)(y + 40), p[2] = 60;
  });
  int w = 0, h = 0;
  const std::vector<uint32_t> before = rtxjourney::ReadPhoto(photo, &w, &h);
  ASSERT_EQ(240, w);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box, view = open.view;

  // The rectangle selection from the tool box, then the stamp by its key.
  RECT b{};
  GetClientRect(box, &b);
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom / 26});
  rtx.WaitIdle();
  driver::Drag(view, POINT{20, 20}, POINT{39, 39});
  rtx.WaitIdle();
  driver::Key(view, '0');
  rtx.WaitIdle();
  driver::Drag(view, POINT{150, 80}, POINT{200, 80});
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-stamp-pressed");

  const std::string saved = folder.File("saved.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(240u * 160u, after.size());
  auto at = [&](const std::vector<uint32_t>& v, int x, int y) { return v[(size_t)y * 240 + x]; };
  EXPECT_EQ(at(before, 30, 30), at(after, 150, 80)) << "the first press, centred on the pointer";
  EXPECT_EQ(at(before, 20, 20), at(after, 140, 70));
  EXPECT_EQ(0xFFFFFFu, at(after, 150, 69)) << "nothing above the presses";
  EXPECT_EQ(0xFFFFFFu, at(after, 230, 150));

  // The stamp's menu (right button) has one item, "呼出終了(X)": the stamp's image floats in
  // the middle of the view as the selection, and Enter puts it there.
  driver::Click(view, POINT{200, 140}, true);
  ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32768") != nullptr; }, 5000)) << "the stamp's menu";
  driver::MenuKey(frame, VK_DOWN);
  driver::MenuKey(frame, VK_RETURN);
  ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32768") == nullptr; }, 5000));
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-stamp-call-up-ended");
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();

  // A turn by a handle taken back alone: (60, 100)-(79, 119) selected, its menu's "回転(&R)",
  // its top-right corner dragged round; Ctrl+Z takes the turn back and the selection still
  // floats, unturned: a drag moves it 20 dots down, and Enter puts it there.
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom / 26});
  rtx.WaitIdle();
  driver::Drag(view, POINT{60, 100}, POINT{79, 119});
  rtx.WaitIdle();
  SelectionMenu(rtx, frame, view, POINT{70, 110}, 'R');
  rtx.WaitIdle();
  driver::Drag(view, POINT{79, 100}, POINT{92, 116});
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-selection-turned");
  driver::Key(view, 'Z', MOD_CONTROL);
  rtx.WaitIdle();
  // In the rotate mode a drag inside the selection, away from the ring about its middle,
  // turns it too: from (76, 104) to (78, 112) about (70, 110); Ctrl+Z takes it back alone.
  const driver::Shot unturned = driver::Shot::OfWindow(view);
  driver::Drag(view, POINT{76, 104}, POINT{78, 112});
  rtx.WaitIdle();
  const driver::Shot turnedInside = driver::Shot::OfWindow(view);
  turnedInside.Save("rtx-selection-turned-inside");
  // Inside the block, clear of its outline and of the ring, the photo shows turned.
  int moved = 0;
  for (int y = 103; y <= 117; ++y)
    for (int x = 63; x <= 77; ++x)
      if (std::abs(x - 70) > 4 || std::abs(y - 110) > 4) moved += turnedInside.Pixel(x, y) != unturned.Pixel(x, y);
  EXPECT_LT(100, moved) << "the selection turned on the screen";
  // Turned by about 59 degrees about its middle, its corners reach past the square it was,
  // above it and left of it, where a move down and right would leave the photo as it was.
  for (const POINT p : {POINT{58, 108}, POINT{72, 98}})
    EXPECT_NE(unturned.Pixel(p.x, p.y), turnedInside.Pixel(p.x, p.y)) << "a corner out at " << p.x << "," << p.y;
  driver::Key(view, 'Z', MOD_CONTROL);
  rtx.WaitIdle();
  // Still in the rotate mode, Ctrl+Shift+Down turns the selection by 50 degrees about its
  // middle; Ctrl+Z takes that turn back alone and the selection shows as before it.
  const auto unlike = [&](const driver::Shot& shot) {
    int n = 0;
    for (int y = 103; y <= 117; ++y)
      for (int x = 63; x <= 77; ++x)
        if (std::abs(x - 70) > 4 || std::abs(y - 110) > 4) n += shot.Pixel(x, y) != unturned.Pixel(x, y);
    return n;
  };
  EXPECT_TRUE(driver::WaitUntil([&] { return unlike(driver::Shot::OfWindow(view)) == 0; }))
      << "the drag's turn taken back: " << unlike(driver::Shot::OfWindow(view));
  driver::Key(view, VK_DOWN, MOD_CONTROL | MOD_SHIFT);
  rtx.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil([&] { return unlike(driver::Shot::OfWindow(view)) > 100; }))
      << "turned by the keys: " << unlike(driver::Shot::OfWindow(view));
  const driver::Shot keyTurned = driver::Shot::OfWindow(view);
  keyTurned.Save("rtx-selection-turned-by-keys");
  for (const POINT p : {POINT{58, 108}, POINT{72, 98}})
    EXPECT_NE(unturned.Pixel(p.x, p.y), keyTurned.Pixel(p.x, p.y)) << "a corner out at " << p.x << "," << p.y;
  driver::Key(view, 'Z', MOD_CONTROL);
  rtx.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil([&] { return unlike(driver::Shot::OfWindow(view)) == 0; }))
      << "the keys' turn taken back: " << unlike(driver::Shot::OfWindow(view));
  driver::Drag(view, POINT{70, 110}, POINT{70, 130});
  rtx.WaitIdle();
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  const std::string turned = folder.File("turned.bmp");
  rtxjourney::SaveAs(rtx, frame, turned);
  const std::vector<uint32_t> back = rtxjourney::ReadPhoto(turned, &w, &h);
  ASSERT_EQ(240u * 160u, back.size());
  for (int y = 100; y <= 119; ++y)
    for (int x = 60; x <= 79; x += 19) EXPECT_EQ(at(after, x, y), at(back, x, y + 20)) << x << "," << y;
  EXPECT_EQ(0xFFFFFFu, at(back, 60, 100)) << "the background colour where it was lifted";
  // The stamp's image put down in the middle of the 240 x 160 view.
  EXPECT_EQ(at(before, 20, 20), at(back, 109, 69));
  EXPECT_EQ(at(before, 39, 39), at(back, 128, 88));
  EXPECT_EQ(at(before, 108, 69), at(back, 108, 69));

  // Into a second picture: File > "新規作成" makes a white full-colour one of 120 x 100 and
  // Window > "並べて表示" puts the two side by side. The photo's block (10, 10)-(29, 29)
  // selected and dragged by (20, 20) into the new picture's view, released at (40, 50),
  // floats there; Enter puts it down. Saved, the new picture holds the block at (30, 40),
  // and the photo is as it was.
  HWND client = driver::FindChild(frame, "MDIClient");
  ASSERT_NE(nullptr, client);
  HWND photoWindow = GetWindow(client, GW_CHILD);
  HWND newWindow = rtxjourney::NewPictureWindow(rtx, frame, "120", "100", {5210, 5213});  // "ﾌﾙｶﾗｰ", "白"
  ASSERT_NE(nullptr, newWindow);
  driver::ChooseMenu(frame, "WT");
  rtx.WaitIdle();
  HWND newView = rtxjourney::ViewOf(newWindow);
  ASSERT_NE(newView, view);
  // The new picture is the active one: a click on the photo's caption brings it forward. A
  // click while the windows are still being laid out may miss: it is given again until the
  // photo's window is in front.
  driver::WaitForStillScreen();
  bool front = false;
  for (int attempt = 0; attempt < 3 && !front; ++attempt) {
    driver::Click(photoWindow, POINT{60, -GetSystemMetrics(SM_CYCAPTION) / 2});
    front = driver::WaitUntil([&] { return GetWindow(client, GW_CHILD) == photoWindow; }, 5000);
  }
  ASSERT_TRUE(front) << driver::Shot::OfScreen().Save("rtx-tiled-photo-not-in-front");
  rtx.WaitIdle();
  driver::Drag(view, POINT{10, 10}, POINT{29, 29});
  rtx.WaitIdle();
  POINT drop{40, 50};
  MapWindowPoints(newView, view, &drop, 1);
  driver::Drag(view, POINT{20, 20}, drop);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-selection-dragged-across");
  ASSERT_TRUE(driver::WaitUntil([&] { return GetWindow(client, GW_CHILD) == newWindow; })) << "the new picture in front";
  driver::Key(newView, VK_RETURN);
  rtx.WaitIdle();
  EXPECT_EQ(std::string::npos, driver::Text(photoWindow).find(" *")) << driver::Text(photoWindow);
  const std::string across = folder.File("across.bmp");
  rtxjourney::SaveAs(rtx, frame, across);
  const std::vector<uint32_t> dropped = rtxjourney::ReadPhoto(across, &w, &h);
  ASSERT_EQ(120u * 100u, dropped.size()) << w << " x " << h;
  for (int y = 10; y <= 29; y += 19)
    for (int x = 10; x <= 29; ++x) EXPECT_EQ(at(before, x, y), dropped[(size_t)(y + 30) * 120 + x + 20]) << x << "," << y;
  EXPECT_EQ(0xFFFFFFu, dropped[(size_t)39 * 120 + 30]) << "white above it";
  EXPECT_EQ(0xFFFFFFu, dropped[(size_t)40 * 120 + 50]) << "and beside it";

  PostMessageA(frame, WM_CLOSE, 0, 0);
  driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
  if (HWND q = rtx.FindWindow("#32770", kTitle)) driver::Key(q, 'N');
  EXPECT_EQ(0u, rtx.WaitForExit());
}

}  // namespace
