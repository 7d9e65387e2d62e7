// Painting a photo in RTX.EXE as a user does: the brush chosen on the tool palette, the
// spray and the pencil by their keys over the picture, strokes dragged with the mouse, and
// each stroke taken back by Undo, one a step. Screenshots go to the test output.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "rtx/app/RtxJourneyPhotos.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr const char* kFrameClass = "ov:QuorTry2PP32Class";
constexpr const char* kTitle = "Corvinaフォトレタッチ";

void WritePhoto(const std::string& path, int w, int h) {
  rtxjourney::WritePhoto(path, w, h, [](int x, int y, unsigned char* p) {
    p[0] = (unsigned char)(255 - x), p[1] = (unsigned char)(y * 2), p[2] = 220;
  });
}

using rtxjourney::ViewOf;

int DifferentPixels(const driver::Shot& a, const driver::Shot& b) {
  int n = 0;
  for (int y = 0; y < a.Height() && y < b.Height(); ++y)
    for (int x = 0; x < a.Width() && x < b.Width(); ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

POINT Part(HWND view, int xPercent, int yPercent) {
  RECT c{};
  GetClientRect(view, &c);
  return POINT{c.right * xPercent / 100, c.bottom * yPercent / 100};
}

TEST(RtxPaint, StrokesOfTheBrushSprayAndPencilUndoOneByOne) {
  driver::ProgramFolder folder("rtxpaint");
  const std::string photo = folder.File("photo.bmp");
  WritePhoto(photo, 240, 160);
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
  HWND view = ViewOf(document);
  HWND box = rtxjourney::ToolBox(rtx);
  ASSERT_NE(nullptr, box) << driver::DescribeWindows(frame);

  // The picture clear of the palette.
  SetWindowPos(document, nullptr, 300, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  rtx.WaitIdle();
  std::vector<driver::Shot> shots{driver::Shot::OfWindow(view)};
  auto stroke = [&](int x1, int y1, int x2, int y2, const char* name) {
    driver::Drag(view, Part(view, x1, y1), Part(view, x2, y2));
    rtx.WaitIdle();
    shots.push_back(driver::Shot::OfWindow(view));
    shots.back().Save(name);
    EXPECT_LT(50, DifferentPixels(shots[shots.size() - 2], shots.back())) << name << " painted";
  };
  // Then the spray and the pencil by their keys over the picture (the palette shows their
  // buttons, so the keys act).
  // The brush from the palette (row 3, right): a click lays one dab.
  RECT c{};
  GetClientRect(box, &c);
  driver::ClickInPlace(box, POINT{c.right * 3 / 4, c.bottom * 7 / 26});
  rtx.WaitIdle();
  driver::Click(view, Part(view, 50, 50));
  rtx.WaitIdle();
  shots[0] = driver::Shot::OfWindow(view);
  stroke(10, 20, 90, 30, "rtx-paint-brush");
  driver::Key(view, '5');
  rtx.WaitIdle();
  stroke(20, 60, 80, 70, "rtx-paint-spray");
  driver::Key(view, '1');
  rtx.WaitIdle();
  stroke(10, 85, 90, 90, "rtx-paint-pencil");
  driver::Shot::OfWindow(frame).Save("rtx-paint-strokes");

  // Undo takes the strokes back one by one.
  for (int i = 3; i >= 1; --i) {
    driver::Key(document, 'Z', MOD_CONTROL);
    rtx.WaitIdle();
    const driver::Shot now = driver::Shot::OfWindow(view);
    EXPECT_GT(50, DifferentPixels(shots[i - 1], now)) << "undo " << i;
  }
  driver::Shot::OfWindow(view).Save("rtx-paint-undone");

  // The status bar: the rectangle selection (key D) gives its guidance; the Edit menu
  // opened by its key highlights "元に戻す", whose help covers the guidance until the menu
  // closes; a palette button's help covers it while the pointer rests on the button. The guidance part's text is told by its length (the control of the other
  // process gives no text): "選択したい範囲をクリックしてください。" has 19 characters,
  // "直前の操作を取り消します｡" 13.
  HWND status = driver::FindChild(frame, "msctls_statusbar32");
  ASSERT_NE(nullptr, status);
  const auto lengths = [&] {
    std::string all;
    for (int i = 0; i < 4; ++i) all += std::to_string(LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, i, 0))) + " ";
    return all;
  };
  const auto guidance = [&] { return (int)LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, 1, 0)); };
  driver::Key(view, 'D');
  EXPECT_TRUE(driver::WaitUntil([&] { return guidance() == 19; })) << lengths();
  rtx.WaitIdle();
  driver::Shot::OfWindow(frame).Save("rtx-status-guidance");
  driver::Key(frame, 'E', MOD_ALT);
  EXPECT_TRUE(driver::WaitUntil([&] { return guidance() == 13; })) << lengths();
  driver::Shot::OfWindow(frame).Save("rtx-status-menu-help");
  driver::LeaveMenus(frame);
  EXPECT_TRUE(driver::WaitUntil([&] { return guidance() == 19; })) << lengths();
  // The pointer over the palette's brush button shows the brush's help, "ブラシを使って自由な
  // 線を描きます｡" (17 characters), until it leaves the palette for the picture.
  // A hand coming to rest moves the pointer a few times on the way; so does the test, a dot
  // at a time, until the help shows (one move could come while the menu's end still held
  // the input).
  const POINT button{c.right * 3 / 4, c.bottom * 7 / 26};
  int step = 0;
  EXPECT_TRUE(driver::WaitUntil([&] {
    driver::Hover(box, POINT{button.x + (step++ & 1), button.y});
    return guidance() == 17;
  })) << lengths();
  driver::Shot::OfWindow(frame).Save("rtx-status-button-help");
  EXPECT_TRUE(driver::HoverUntil(view, Part(view, 50, 50), [&] { return guidance() == 19; })) << lengths();
  // The key hints beside the guidance: while a new rectangle is dragged, Shift makes it
  // square ("SHIFT:正方形", 9 characters, the Ctrl part "CTRL :" alone); once the block is
  // selected, Ctrl copies it, Shift adds to it ("SHIFT:範囲追加" 10, "CTRL :ｺﾋﾟｰ" 10) and a
  // part of its own tells that Space takes from it ("ｽﾍﾟｰｽ:範囲削除" 10).
  const auto hints = [&] {
    std::string all;
    for (int i = 2; i < 5; ++i) all += std::to_string(LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, i, 0))) + " ";
    return all;
  };
  if (driver::DisplayInputAvailable()) {
    rtxjourney::HoldDrag(view, Part(view, 20, 20), Part(view, 60, 70));
    EXPECT_TRUE(driver::WaitUntil([&] { return hints() == "9 6 0 "; })) << lengths() << "| " << hints();
    driver::Shot::OfWindow(frame).Save("rtx-status-drag-hints");
    driver::DisplayInput("mouseup 1");
    rtx.WaitIdle();
    EXPECT_TRUE(driver::WaitUntil([&] { return hints() == "10 10 10 "; })) << lengths() << "| " << hints();
    driver::Shot::OfWindow(frame).Save("rtx-status-key-hints");
  }
  // The picture is changed: its close question answered No.
  PostMessageA(frame, WM_CLOSE, 0, 0);
  driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
  if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
  EXPECT_EQ(0u, rtx.WaitForExit());
}

// A photo's left part selected with the rectangle selection (key D) and the mouse, its
// marching outline on the screen, moved by a drag and put down with Enter; a rectangle drawn
// (key 7) in the white right part and filled with the bucket (key 4); saved: the file holds
// the moved block, the background where it was, and the filled rectangle. Edit >
// "図形の複写" repeats the floating block while no figure is drawn, and the rectangle after.
// The same-colour selection's "再選択" takes a wider range from the same dot.
TEST(RtxPaint, ASelectionMovesAndARectangleIsFilled) {
  driver::ProgramFolder folder("rtxselect");
  const std::string photo = folder.File("select.bmp");
  rtxjourney::WritePhoto(photo, 240, 160, [](int x, int y, unsigned char* p) {
    if (x >= 120) p[0] = p[1] = p[2] = 255;
    else p[0] = (unsigned char)(x * 2), p[1] = (unsigned char)(y + 40), p[2] = 200;
  });
  int w = 0, h = 0;
  const std::vector<uint32_t> before = rtxjourney::ReadPhoto(photo, &w, &h);
  ASSERT_EQ(240, w);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box, view = open.view;
  // The photo shows at 100 %: view points are picture points.
  RECT c{};
  GetClientRect(view, &c);
  ASSERT_EQ(240, c.right);

  // The photo as shown, once the view has painted it (its left part is not white).
  driver::Shot plain = driver::Shot::OfWindow(view);
  ASSERT_TRUE(driver::WaitUntil([&] {
    plain = driver::Shot::OfWindow(view);
    return plain.Pixel(30, 25) != RGB(255, 255, 255);
  })) << "the photo shows";
  // The rectangle selection: the palette's first button.
  RECT b{};
  GetClientRect(box, &b);
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom / 26});
  rtx.WaitIdle();
  driver::Drag(view, POINT{10, 10}, POINT{49, 39});
  rtx.WaitIdle();
  // The outline shows on the left edge once the view has painted the selection.
  driver::Shot ants = driver::Shot::OfWindow(view);
  int marked = 0;
  EXPECT_TRUE(driver::WaitUntil([&] {
    ants = driver::Shot::OfWindow(view);
    marked = 0;
    for (int y = 12; y < 38; ++y) marked += ants.Pixel(10, y) != plain.Pixel(10, y);
    return marked > 10;
  })) << "the outline on the left edge: " << marked;
  ants.Save("rtx-select-ants");
  EXPECT_EQ(plain.Pixel(30, 25), ants.Pixel(30, 25)) << "inside the outline the photo shows";

  driver::Drag(view, POINT{20, 20}, POINT{80, 60});  // by (60, 40)
  rtx.WaitIdle();
  // The block shows where it was moved to.
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(view).Pixel(90, 65) == plain.Pixel(30, 25); }))
      << driver::Shot::OfWindow(view).Save("rtx-select-not-moved");
  const driver::Shot moved = driver::Shot::OfWindow(view);
  moved.Save("rtx-select-moved");
  // Edit > "図形の複写" with no figure drawn yet puts the block down and floats a copy of it
  // in the middle of the visible picture, here the whole picture; Enter puts the copy down
  // too, and the view shows both. Undo then takes the copy back alone.
  driver::ChooseMenu(frame, "EY");
  rtx.WaitIdle();
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  {
    const int left = 70 + (0 + 239 - 70 - 109) / 2, top = 50 + (0 + 159 - 50 - 79) / 2;
    int same = 0;
    const bool shown = driver::WaitUntil([&] {
      const driver::Shot now = driver::Shot::OfWindow(view);
      same = 0;
      for (int y = 1; y < 29; ++y)
        for (int x = 1; x < 39; ++x) same += now.Pixel(left + x, top + y) == moved.Pixel(70 + x, 50 + y);
      return same == 38 * 28 && now.Pixel(75, 55) == moved.Pixel(75, 55);
    });
    driver::Shot::OfWindow(view).Save("rtx-select-repeated");
    EXPECT_TRUE(shown) << "the copy at " << left << "," << top << ": " << same << " dots alike";
  }
  driver::Key(view, 'Z', MOD_CONTROL);
  rtx.WaitIdle();

  // The block (10, 100)-(29, 119) selected; the right button on it opens its menu, whose
  // 拡大縮小(&S) puts scaling handles on it: the bottom-right one dragged from (30, 120)
  // to (50, 140) doubles it.
  driver::Drag(view, POINT{10, 100}, POINT{29, 119});
  rtx.WaitIdle();
  driver::Click(view, POINT{20, 110}, true);
  ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32768") != nullptr; }, 5000)) << "the selection's menu";
  driver::Shot::OfScreen().Save("rtx-select-menu");
  driver::MenuKey(frame, 'S');
  ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32768") == nullptr; }, 5000));
  rtx.WaitIdle();
  driver::Drag(view, POINT{30, 120}, POINT{50, 140});
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-select-scaled");
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();

  // The block (60, 100)-(79, 119) selected, the stamp (key 0) shows it under the pointer
  // over the white part, centred on the pointer; moved on by 6 dots, the image follows and
  // the strip it left is white again. Nothing is pressed: the picture stays as it was.
  driver::Drag(view, POINT{60, 100}, POINT{79, 119});
  rtx.WaitIdle();
  driver::Key(view, '0');
  rtx.WaitIdle();
  EXPECT_TRUE(driver::HoverUntil(view, POINT{180, 120}, [&] {
    return driver::Shot::OfWindow(view).Pixel(180, 120) == plain.Pixel(70, 110);
  })) << driver::Shot::OfWindow(view).Save("rtx-stamp-not-shown");
  {
    driver::Shot now = driver::Shot::OfWindow(view);
    const bool followed = driver::HoverUntil(view, POINT{186, 120}, [&] {
      now = driver::Shot::OfWindow(view);
      return now.Pixel(186, 120) == plain.Pixel(70, 110) && now.Pixel(172, 120) == RGB(255, 255, 255);
    });
    now.Save("rtx-stamp-preview");
    EXPECT_TRUE(followed) << "the stamp's image under the pointer, the strip it left bare";
    EXPECT_EQ(plain.Pixel(61, 101), now.Pixel(177, 111)) << "its top-left corner";
    EXPECT_EQ(RGB(255, 255, 255), now.Pixel(175, 111)) << "left of it";
  }

  driver::Key(view, '7');
  rtx.WaitIdle();
  driver::Drag(view, POINT{140, 40}, POINT{200, 100});
  rtx.WaitIdle();
  driver::Key(view, '4');
  rtx.WaitIdle();
  driver::Click(view, POINT{170, 70});
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-select-filled");

  const std::string saved = folder.File("saved.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(240u * 160u, after.size());
  auto at = [&](const std::vector<uint32_t>& v, int x, int y) { return v[(size_t)y * 240 + x]; };
  // The block (10, 10)-(49, 39) now lies at (70, 50)-(109, 79).
  for (int y = 10; y <= 39; y += 7)
    for (int x = 10; x <= 49; x += 9) EXPECT_EQ(at(before, x, y), at(after, x + 60, y + 40)) << x << "," << y;
  const uint32_t hole = at(after, 10, 10);
  EXPECT_NE(at(before, 10, 10), hole);
  EXPECT_EQ(hole, at(after, 49, 39)) << "the place it left is one colour";
  EXPECT_EQ(hole, at(after, 30, 25));
  EXPECT_EQ(at(before, 60, 30), at(after, 60, 30)) << "beside the block";
  // The doubled block: each picture point from the pixel at half its distance from the
  // block's corner (blue is 2 x, green y + 40: one pixel off is at most 2 levels).
  auto alike = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs((int)((a >> shift) & 255) - (int)((b >> shift) & 255)) > 4) return false;
    return true;
  };
  for (int y = 101; y <= 139; y += 6)
    for (int x = 11; x <= 49; x += 6)
      EXPECT_TRUE(alike(at(before, 10 + (x - 10) / 2, 100 + (y - 100) / 2), at(after, x, y)))
          << x << "," << y << ": " << std::hex << at(after, x, y);
  EXPECT_FALSE(alike(at(before, 45, 135), at(after, 45, 135))) << "the block grew over it";
  // The rectangle's inside is one colour other than white; its outside stays white.
  const uint32_t fill = at(after, 170, 70);
  EXPECT_NE(0xFFFFFFu, fill);
  EXPECT_EQ(fill, at(after, 185, 85));
  EXPECT_EQ(fill, at(after, 155, 55));
  EXPECT_EQ(0xFFFFFFu, at(after, 220, 70));
  EXPECT_EQ(0xFFFFFFu, at(after, 170, 120));

  // Edit > "図形の複写" now opens the last figure, the rectangle, in its editor where it
  // was drawn; a drag on its top side moves it by (30, 55) and Enter draws it there as the
  // first was drawn.
  driver::ChooseMenu(frame, "EY");
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-figure-repeated");
  driver::Drag(view, POINT{155, 40}, POINT{185, 95});
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-figure-repeated-moved");
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-figure-repeated-drawn");
  const std::string twice = folder.File("twice.bmp");
  rtxjourney::SaveAs(rtx, frame, twice);
  const std::vector<uint32_t> again = rtxjourney::ReadPhoto(twice, &w, &h);
  ASSERT_EQ(240u * 160u, again.size());
  // The rectangle drawn again as it was drawn first, filled, at (170, 95)-(230, 155).
  for (const POINT p : {POINT{200, 130}, POINT{225, 100}, POINT{215, 150}, POINT{175, 140}})
    EXPECT_EQ(fill, at(again, p.x, p.y)) << "the repeated rectangle at " << p.x << "," << p.y;
  for (const POINT p : {POINT{239, 80}, POINT{160, 140}, POINT{220, 70}, POINT{200, 30}})
    EXPECT_EQ(0xFFFFFFu, at(again, p.x, p.y)) << "beside both: " << p.x << "," << p.y;
  EXPECT_EQ(fill, at(again, 170, 70)) << "the first one stays";

  // The same-colour selection (the palette's second row, right) with its settings window:
  // "近い色" and a range of 0 select the one dot of the clicked colour in the photo's
  // gradation at (90, 130); the range raised to 5 offers "再選択", which selects again from
  // the same dot the colours within the range (a blue step is 2, a green one 1), and Delete
  // cuts them. The settings window does not take the activation: its list and its field
  // take the keys at the display.
  if (driver::DisplayInputAvailable()) {
    driver::ClickInPlace(box, POINT{b.right * 3 / 4, b.bottom * 3 / 26});
    HWND settings = rtx.WaitForWindow("RtxToolWin", "同色選択 感度設定");
    ASSERT_NE(nullptr, settings) << driver::DescribeWindows(frame);
    rtx.WaitIdle();
    HWND basis = GetDlgItem(settings, 5292), range = GetDlgItem(settings, 5290), reselect = GetDlgItem(settings, 5297);
    ASSERT_TRUE(basis && range && reselect);
    driver::ClickInPlace(basis, POINT{10, 8});
    ASSERT_TRUE(driver::WaitUntil([&] { return SendMessageA(basis, CB_GETDROPPEDSTATE, 0, 0) != 0; })) << "the list open";
    driver::DisplayInput("key End sleep 0.2 key Return");
    ASSERT_TRUE(driver::WaitUntil([&] {
      return SendMessageA(basis, CB_GETCURSEL, 0, 0) == 3 && SendMessageA(basis, CB_GETDROPPEDSTATE, 0, 0) == 0;
    })) << "近い色";
    rtx.WaitIdle();
    // A typed range counts once the field has let it go to the slider, whose thumb then
    // moves (the field waits a little after the last key).
    HWND slider = GetDlgItem(settings, 5291);
    ASSERT_NE(nullptr, slider);
    const auto typeRange = [&](const char* text) {
      const driver::Shot thumb = driver::Shot::OfWindow(slider);
      POINT at{5, 5};
      ClientToScreen(range, &at);
      driver::DisplayInput("mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
      const DWORD thread = GetWindowThreadProcessId(range, nullptr);
      EXPECT_TRUE(driver::WaitUntil([&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(thread, &info) && info.hwndFocus == range;
      })) << "the field has the keys";
      SendMessageA(range, EM_SETSEL, 0, -1);  // typed over
      driver::DisplayInput(std::string("type ") + text);
      EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(range) == text; })) << driver::Text(range);
      EXPECT_TRUE(driver::WaitUntil([&] { return DifferentPixels(thumb, driver::Shot::OfWindow(slider)) > 0; }))
          << "the slider took " << text;
      rtx.WaitIdle();
    };
    typeRange("0");
    driver::Click(view, POINT{90, 130});
    rtx.WaitIdle();
    typeRange("5");
    ASSERT_TRUE(driver::WaitUntil([&] { return IsWindowEnabled(reselect) != 0; })) << "the range changed";
    driver::Shot::OfScreen().Save("rtx-same-colour-reselect");
    driver::ClickInPlace(reselect, POINT{10, 8});
    EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindowEnabled(reselect); })) << "selected again";
    rtx.WaitIdle();
    driver::Key(view, VK_DELETE);
    rtx.WaitIdle();
    const std::string reselected = folder.File("reselected.bmp");
    rtxjourney::SaveAs(rtx, frame, reselected);
    const std::vector<uint32_t> cut = rtxjourney::ReadPhoto(reselected, &w, &h);
    ASSERT_EQ(240u * 160u, cut.size());
    for (const POINT p : {POINT{90, 130}, POINT{92, 130}, POINT{88, 130}, POINT{90, 133}, POINT{90, 127}, POINT{91, 132}})
      EXPECT_EQ(hole, at(cut, p.x, p.y)) << "cut at " << p.x << "," << p.y;
    for (const POINT p : {POINT{96, 130}, POINT{84, 130}, POINT{90, 141}, POINT{90, 119}})
      EXPECT_EQ(at(before, p.x, p.y), at(cut, p.x, p.y)) << "beyond the range at " << p.x << "," << p.y;
  }

  PostMessageA(frame, WM_CLOSE, 0, 0);
  driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
  if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
  EXPECT_EQ(0u, rtx.WaitForExit());
}

}  // namespace

namespace {

// Options > 入力編集: figures are left open for editing after their input.
void TurnOnEditAfterDrawing(driver::Program& rtx, HWND frame) {
  driver::ChooseMenu(frame, "VO");
  HWND sheet = rtx.WaitForWindow("#32770", "ｵﾌﾟｼｮﾝ");
  ASSERT_NE(nullptr, sheet) << driver::DescribeWindows(frame);
  HWND tabs = driver::FindChild(sheet, "SysTabControl32");
  ASSERT_NE(nullptr, tabs) << driver::DescribeWindows(sheet);
  driver::Click(tabs, POINT{12, 8});
  HWND check = nullptr;
  for (int step = 0; step < 8 && !(check = driver::FindChild(sheet, "Button", 5264)); ++step) {
    driver::Key(tabs, VK_RIGHT);
    rtx.WaitIdle();
  }
  ASSERT_NE(nullptr, check) << driver::DescribeWindows(sheet);
  if (SendMessageA(check, BM_GETCHECK, 0, 0) != BST_CHECKED) driver::Click(check, POINT{5, 5});
  ASSERT_TRUE(driver::WaitUntil([&] { return SendMessageA(check, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  driver::ClickButton(sheet, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }));
}

}  // namespace

// With editing after drawing on, an ellipse (key 8) dragged on a white photo stays open in
// its editor with handles on the corners of its box; a corner handle dragged makes it
// larger, a press on a side of the box moves it, Enter draws it; the saved file holds the
// ellipse where it was moved to. Then a selection around it is bent into a trapezoid by its
// handle and committed; the second file holds the narrowed ellipse.
TEST(RtxPaint, AnEllipseIsEditedByItsHandlesAndDrawn) {
  driver::ProgramFolder folder("rtxellipse");
  const std::string photo = folder.File("white.bmp");
  rtxjourney::WritePhoto(photo, 240, 160, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 255; });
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
  SetWindowPos(document, nullptr, 300, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  rtx.WaitIdle();
  TurnOnEditAfterDrawing(rtx, frame);
  HWND view = ViewOf(document);
  RECT c{};
  GetClientRect(view, &c);
  ASSERT_EQ(240, c.right);  // 100 %: view points are picture points
  const driver::Shot plain = driver::Shot::OfWindow(view);

  // The ellipse: the palette's ninth row, left column.
  HWND box = rtxjourney::ToolBox(rtx);
  ASSERT_NE(nullptr, box);
  RECT b{};
  GetClientRect(box, &b);
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom * 17 / 26});
  rtx.WaitIdle();
  // Figures draw with the current pen: its panel's "1ﾄﾞｯﾄ" makes it one dot.
  HWND panel = rtx.WaitForWindow("RtxToolWin", "設定");
  ASSERT_NE(nullptr, panel);
  HWND oneDot = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    oneDot = driver::FindChild(panel, "Button", 5632);
    return oneDot && IsWindowVisible(oneDot);
  }));
  if (SendMessageA(oneDot, BM_GETCHECK, 0, 0) != BST_CHECKED) driver::ClickInPlace(oneDot, POINT{6, 8});
  ASSERT_TRUE(driver::WaitUntil([&] { return SendMessageA(oneDot, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  rtx.WaitIdle();
  driver::Drag(view, POINT{40, 40}, POINT{120, 100});
  rtx.WaitIdle();
  const driver::Shot editing = driver::Shot::OfWindow(view);
  editing.Save("rtx-ellipse-editor");
  EXPECT_NE(plain.Pixel(37, 40), editing.Pixel(37, 40)) << "a handle on the box's corner";
  EXPECT_NE(plain.Pixel(80, 40), editing.Pixel(80, 40)) << "the outline shows";
  EXPECT_EQ(plain.Pixel(80, 70), editing.Pixel(80, 70)) << "nothing drawn inside yet";

  driver::Drag(view, POINT{120, 100}, POINT{140, 120});  // the corner: centre (90, 80), radii 50 x 40
  rtx.WaitIdle();
  driver::Drag(view, POINT{90, 40}, POINT{100, 50});  // the box's top side: moved by (10, 10)
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-ellipse-edited");
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();

  const std::string saved = folder.File("ellipse.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  int w = 0, h = 0;
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(240u * 160u, after.size());
  auto at = [&](int x, int y) { return after[(size_t)y * 240 + x]; };
  // The ellipse centred at (100, 90), 50 x 40.
  for (const POINT p : {POINT{100, 90}, POINT{53, 90}, POINT{147, 90}, POINT{100, 53}, POINT{100, 127}})
    EXPECT_NE(0xFFFFFFu, at(p.x, p.y)) << p.x << "," << p.y;
  for (const POINT p : {POINT{45, 80}, POINT{100, 134}, POINT{155, 90}, POINT{52, 52}})
    EXPECT_EQ(0xFFFFFFu, at(p.x, p.y)) << p.x << "," << p.y;

  // The block (30, 30)-(179, 149) selected (key D) and bent into a trapezoid (Edit > 変形 >
  // 台形): its top-left handle dragged 30 pixels right brings the top-right corner 30 in.
  driver::Key(view, 'D');
  rtx.WaitIdle();
  driver::Drag(view, POINT{30, 30}, POINT{179, 149});
  rtx.WaitIdle();
  driver::ChooseMenu(frame, "ES" + std::string(3, driver::kMenuDown) + "\n");
  rtx.WaitIdle();
  driver::Drag(view, POINT{30, 30}, POINT{60, 30});
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-selection-trapezoid");
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  const std::string bent = folder.File("bent.bmp");
  rtxjourney::SaveAs(rtx, frame, bent);
  const std::vector<uint32_t> trapezoid = rtxjourney::ReadPhoto(bent, &w, &h);
  ASSERT_EQ(240u * 160u, trapezoid.size());
  auto inBent = [&](int x, int y) { return trapezoid[(size_t)y * 240 + x]; };
  // Row 90 lies half way down: the block's left edge is at 45 and it is 120 wide, so the
  // ellipse's rim came in from 50 to 61 and from 150 to 141.
  EXPECT_NE(0xFFFFFFu, inBent(100, 90));
  EXPECT_NE(0xFFFFFFu, inBent(65, 90));
  EXPECT_EQ(0xFFFFFFu, inBent(55, 90));
  EXPECT_EQ(0xFFFFFFu, inBent(147, 90));
  EXPECT_NE(0xFFFFFFu, inBent(137, 90));

  // Trimming (T): the box (20, 20)-(119, 79) dragged, adjusted in its editor, and Enter
  // crops the picture to it.
  driver::Key(view, 'T');
  rtx.WaitIdle();
  driver::Drag(view, POINT{20, 20}, POINT{119, 79});
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-trimming-editor");
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  // The palette's selection button remembers the last tool of its group, trimming now,
  // for the program's next start: the rectangle selection is chosen again.
  driver::Key(view, 'D');
  rtx.WaitIdle();
  const std::string trimmedFile = folder.File("trimmed.bmp");
  rtxjourney::SaveAs(rtx, frame, trimmedFile);
  const std::vector<uint32_t> trimmed = rtxjourney::ReadPhoto(trimmedFile, &w, &h);
  EXPECT_EQ(100, w);
  EXPECT_EQ(60, h);
  if (trimmed.size() == 100u * 60u) {
    for (const POINT q : {POINT{0, 0}, POINT{45, 40}, POINT{99, 59}, POINT{80, 10}})
      EXPECT_EQ(inBent(q.x + 20, q.y + 20), trimmed[(size_t)q.y * 100 + q.x]) << q.x << "," << q.y;
  }

  // Image > 直線で傾き補正: a line drawn along a slope of about 7 degrees, Enter, and the
  // picture turns onto a larger canvas.
  driver::ChooseMenu(frame, "IK");
  rtx.WaitIdle();
  driver::Drag(view, POINT{10, 10}, POINT{90, 20});
  rtx.WaitIdle();
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  const std::string levelled = folder.File("levelled.bmp");
  rtxjourney::SaveAs(rtx, frame, levelled);
  rtxjourney::ReadPhoto(levelled, &w, &h);
  EXPECT_LT(100, w) << "turned onto a wider canvas";
  EXPECT_LT(60, h);

  PostMessageA(frame, WM_CLOSE, 0, 0);
  driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
  if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
  EXPECT_EQ(0u, rtx.WaitForExit());
}

// Each tool group keeps its own tip, and option sets are stored by their dialog. On a white
// photo the brush takes the set "ﾍｱﾗｲﾝ" from its panel's "ｶｽﾀﾑ" tab: its stroke is one pixel
// wide. The rectangle (key 7) then draws with the figures' own soft tip, wider than the
// brush's; the brush chosen again is one pixel wide again. "登録" opens "ﾌﾞﾗｼ設定値登録",
// where the brush's settings are stored as "thin". Saved, the file holds the strokes; at
// the end RTX.PRF holds the new set and each group's tip size.
TEST(RtxPaint, FiguresKeepTheirTipAndOptionSetsAreStored) {
  driver::ProgramFolder folder("rtxpengroups");
  const std::string photo = folder.File("white.bmp");
  rtxjourney::WritePhoto(photo, 240, 160, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 255; });
  {
    driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
    const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
    ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
    HWND frame = open.frame, box = open.box, view = open.view;
    RECT c{};
    GetClientRect(view, &c);
    ASSERT_EQ(240, c.right) << "100 %: view points are picture points";
    GetClientRect(box, &c);
    const POINT brushButton = {c.right * 3 / 4, c.bottom * 7 / 26};
    driver::ClickInPlace(box, brushButton);
    HWND panel = rtx.WaitForWindow("RtxToolWin", "設定");
    ASSERT_NE(nullptr, panel) << driver::DescribeWindows(frame);
    ASSERT_NE(nullptr, rtxjourney::ShowTabWith(panel, 5638)) << "ｶｽﾀﾑ: " << driver::DescribeWindows(panel);
    rtx.WaitIdle();
    HWND sets = driver::FindChild(panel, "ListBox", 5635);
    ASSERT_NE(nullptr, sets) << driver::DescribeWindows(panel);
    ASSERT_EQ(4, (int)SendMessageA(sets, LB_GETCOUNT, 0, 0));
    const int line = (int)SendMessageA(sets, LB_GETITEMHEIGHT, 0, 0);
    driver::ClickInPlace(sets, POINT{20, line + line / 2});  // "ﾍｱﾗｲﾝ"
    rtx.WaitIdle();
    EXPECT_EQ(LB_ERR, (int)SendMessageA(sets, LB_GETCURSEL, 0, 0)) << "the choice is not kept selected";
    driver::Drag(view, POINT{20, 30}, POINT{200, 30});
    rtx.WaitIdle();
    driver::Key(view, '7');
    rtx.WaitIdle();
    driver::Drag(view, POINT{60, 60}, POINT{180, 120});
    rtx.WaitIdle();
    driver::ClickInPlace(box, brushButton);
    rtx.WaitIdle();
    driver::Drag(view, POINT{20, 145}, POINT{200, 145});
    rtx.WaitIdle();
    driver::Shot::OfScreen().Save("rtx-pen-groups");

    // "登録": the set stored under a name typed into the dialog.
    panel = rtx.WaitForWindow("RtxToolWin", "設定");
    ASSERT_NE(nullptr, panel);
    HWND store = rtxjourney::ShowTabWith(panel, 5638);
    ASSERT_NE(nullptr, store);
    rtx.WaitIdle();
    driver::ClickInPlace(store, POINT{10, 8});
    HWND dialog = rtx.WaitForWindow("#32770", "ﾌﾞﾗｼ設定値登録");
    ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
    driver::Shot::OfScreen().Save("rtx-pen-option-set-dialog");
    HWND name = driver::FindChild(dialog, "Edit", 6191);
    ASSERT_NE(nullptr, name);
    driver::Click(name, POINT{5, 5});
    driver::Type(name, "thin");
    driver::Key(name, VK_RETURN);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }));
    rtx.WaitIdle();
    sets = driver::FindChild(panel, "ListBox", 5635);
    ASSERT_NE(nullptr, sets);
    EXPECT_EQ(5, (int)SendMessageA(sets, LB_GETCOUNT, 0, 0)) << "the new set listed";

    const std::string saved = folder.File("groups.bmp");
    rtxjourney::SaveAs(rtx, frame, saved);
    int w = 0, h = 0;
    const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
    ASSERT_EQ(240u * 160u, after.size());
    auto at = [&](int x, int y) { return after[(size_t)y * 240 + x] & 0xFFFFFF; };
    EXPECT_NE(0xFFFFFFu, at(100, 30)) << "the brush's stroke";
    EXPECT_EQ(0xFFFFFFu, at(100, 32)) << "one pixel wide";
    EXPECT_NE(0xFFFFFFu, at(57, 90)) << "the rectangle's own soft tip reaches 3 pixels out";
    const auto sum = [&](int x, int y) { return (at(x, y) & 0xFF) + (at(x, y) >> 8 & 0xFF) + (at(x, y) >> 16); };
    EXPECT_LT(sum(60, 90), sum(53, 90)) << "the outline is laid by the soft tip: lighter toward its edge";
    EXPECT_EQ(0xFFFFFFu, at(40, 90));
    EXPECT_NE(0xFFFFFFu, at(100, 145)) << "the brush again";
    EXPECT_EQ(0xFFFFFFu, at(100, 147)) << "with its own tip";
    PostMessageA(frame, WM_CLOSE, 0, 0);
    driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
    if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
    EXPECT_EQ(0u, rtx.WaitForExit());
  }
  const std::vector<unsigned char> prf = suitetest::ReadAll(folder.File("DOC\\RTX.PRF"));
  constexpr size_t kDraw = 128, kPens = 1243;
  ASSERT_GT(prf.size(), kPens + 3200);
  const unsigned char* set = prf.data() + kPens + 4 * 40;
  EXPECT_STREQ("thin", (const char*)set + 24);
  EXPECT_NE(0, set[0] | set[1]) << "a set that applies";
  EXPECT_EQ(1, set[9]) << "the brush's tip width";
  EXPECT_EQ(4, prf[kDraw + 85]) << "the last set applied";
  EXPECT_EQ(1, prf[kDraw + 183 + 9]) << "the brush group's tip";
  EXPECT_EQ(17, prf[kDraw + 183 + 2 * 16 + 9]) << "the figures' tip";
}

// The retouching tools by their keys over a grey photo with a black band: lighten (B) on
// the grey, blur (H) along the band's left edge, smudge (J) out of the band to the right,
// and quick copy (C) with its reference set by a right click in the band and painted
// elsewhere; the marker cross shows; saved, the file holds each change.
TEST(RtxPaint, RetouchToolsByTheirKeys) {
  driver::ProgramFolder folder("rtxretouch");
  const std::string photo = folder.File("retouch.bmp");
  rtxjourney::WritePhoto(photo, 240, 160, [](int x, int y, unsigned char* p) {
    (void)y;
    p[0] = p[1] = p[2] = x >= 100 && x < 140 ? 0 : 128;
  });
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  HWND question = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, question);
  driver::Key(question, VK_DOWN);  // the full menu
  driver::Key(question, VK_RETURN);
  HWND frame = rtx.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  HWND client = driver::FindChild(frame, "MDIClient");
  ASSERT_TRUE(driver::WaitUntil([&] { return client && GetWindow(client, GW_CHILD); }));
  HWND tools = rtx.WaitForWindow("RtxToolWin", "ﾂｰﾙ");
  ASSERT_NE(nullptr, tools);
  rtx.WaitIdle();
  HWND document = GetWindow(client, GW_CHILD);
  SetWindowPos(document, nullptr, 300, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  rtx.WaitIdle();
  HWND view = ViewOf(document);
  RECT c{};
  GetClientRect(view, &c);
  ASSERT_EQ(240, c.right) << "the photo shows at 100 %: view points are picture points";

  auto use = [&](char key) {
    driver::Key(view, key);
    rtx.WaitIdle();
  };
  // The brush from the palette and a dab in the corner: the view has the keys.
  HWND box = rtxjourney::ToolBox(rtx);
  ASSERT_NE(nullptr, box);
  GetClientRect(box, &c);
  driver::ClickInPlace(box, POINT{c.right * 3 / 4, c.bottom * 7 / 26});
  rtx.WaitIdle();
  driver::Click(view, POINT{5, 5});
  rtx.WaitIdle();
  use('B');
  driver::Drag(view, POINT{10, 80}, POINT{80, 80});
  rtx.WaitIdle();
  use('H');
  driver::Drag(view, POINT{100, 20}, POINT{100, 140});
  rtx.WaitIdle();
  use('J');
  driver::Drag(view, POINT{130, 80}, POINT{200, 80});
  rtx.WaitIdle();
  use('C');
  driver::Click(view, POINT{120, 80}, true);  // the reference, in the band
  rtx.WaitIdle();
  driver::Drag(view, POINT{215, 80}, POINT{222, 80});
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-retouch-strokes");

  const std::string saved = folder.File("retouched.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  int w = 0, h = 0;
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(240u * 160u, after.size());
  auto grey = [&](int x, int y) { return (int)(after[(size_t)y * 240 + x] & 0xFF); };
  EXPECT_GT(grey(45, 80), 128) << "lightened";
  EXPECT_EQ(128, grey(45, 150)) << "beyond the lighten stroke";
  EXPECT_LT(grey(98, 80), 128) << "the band's edge blurred into the grey";
  EXPECT_GT(grey(100, 80), 0) << "and the grey into the band";
  EXPECT_LT(grey(142, 80), 128) << "black smudged out of the band";
  EXPECT_LT(grey(218, 80), 64) << "the band's black copied";
  EXPECT_EQ(128, grey(230, 150));
  PostMessageA(frame, WM_CLOSE, 0, 0);
  driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
  if (HWND ask = rtx.FindWindow("#32770", kTitle)) driver::Key(ask, 'N');
  EXPECT_EQ(0u, rtx.WaitForExit());
}
