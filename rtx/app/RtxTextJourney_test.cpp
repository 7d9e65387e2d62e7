// Text put into a photo in RTX.EXE as a user does: the line-text tool chosen on the tool
// palette, a click for the anchor, characters typed, the line dragged by its frame's edge,
// lengthened by a handle and partly selected and copied with the mouse, Enter, the text
// showing in the picture and Undo taking it back; then a line made a text layer and taken
// back into the tool by "文字再編集" after 画像サイズ, a crop, 取り消し and a save and
// reopening; the box-text tool's "文字編集" giving two lines that are saved, and Ctrl+C and
// Ctrl+X taking its text while it is edited, never the stamped text; a text typed with
// real keys taken away by undo, and a line in two faces with a symbol edited again unchanged;
// the layer menu under a right click whose pointer drifts before the release.
// Screenshots go to the test output.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/RtxJourneyPhotos.h"
#include "rtx/files/QrpFile.h"
#include "rtx/tools/EdBase.h"

namespace {

constexpr const char* kTextTitle = "Corvinaフォトレタッチ";

int Differing(const driver::Shot& a, const driver::Shot& b) {
  int n = 0;
  for (int y = 0; y < a.Height() && y < b.Height(); ++y)
    for (int x = 0; x < a.Width() && x < b.Width(); ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

// The smallest rectangle (inclusive) holding the pixels that differ between the shots.
RECT DifferingArea(const driver::Shot& a, const driver::Shot& b) {
  RECT r{b.Width(), b.Height(), -1, -1};
  for (int y = 0; y < a.Height() && y < b.Height(); ++y)
    for (int x = 0; x < a.Width() && x < b.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) {
        r.left = std::min<LONG>(r.left, x);
        r.right = std::max<LONG>(r.right, x);
        r.top = std::min<LONG>(r.top, y);
        r.bottom = std::max<LONG>(r.bottom, y);
      }
  return r;
}

// The smallest rectangle (inclusive) holding the dark pixels of the shot: a black text with
// its caret and frame, whatever the picture around it.
RECT DarkArea(const driver::Shot& shot) {
  RECT r{shot.Width(), shot.Height(), -1, -1};
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x) {
      const COLORREF c = shot.Pixel(x, y);
      if (GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64) {
        r.left = std::min<LONG>(r.left, x);
        r.right = std::max<LONG>(r.right, x);
        r.top = std::min<LONG>(r.top, y);
        r.bottom = std::max<LONG>(r.bottom, y);
      }
    }
  return r;
}

std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(h))) {
      text.assign(p, strnlen(p, GlobalSize(h)));
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

// "文字再編集(&E)" on the layer palette's menu of its top row (the palette opened from the
// View menu when it is not shown), its warning answered.
void StartReEdit(driver::Program& rtx, HWND frame, const char* name, int rowY = 20) {
  // A layered picture just opened brings the palette by itself: it is given the time to come
  // before the menu would open it (or, come meanwhile, close it again).
  HWND layers = nullptr;
  driver::WaitUntil([&] {
    layers = rtx.FindWindow("RtxToolWin", "ﾚｲﾔｰ");
    return layers && IsWindowVisible(layers);
  }, 3000);
  if (!layers || !IsWindowVisible(layers)) {
    driver::ChooseMenu(frame, "VL");  // the layer palette
    layers = rtx.WaitForWindow("RtxToolWin", "ﾚｲﾔｰ");
    rtx.WaitIdle();
  }
  HWND rows = driver::FindChild(layers, "LayerListBox");
  EXPECT_NE(nullptr, rows);
  RECT rowsClient{};
  GetClientRect(rows, &rowsClient);
  driver::Click(rows, POINT{rowsClient.right + 6, 5});  // the first rows in sight
  rtx.WaitIdle();
  // A lower row is made the current layer first: the command edits the current layer's text.
  if (rowY != 20) {
    driver::Click(rows, POINT{120, rowY});
    rtx.WaitIdle();
  }
  // The layer commands, 文字再編集 among them. Now and then under load a press on the row
  // opens nothing and its release brings up the palette's own menu (its help alone): that
  // one is closed and the row pressed again.
  const auto offersReEdit = [&] {
    for (const driver::MenuItem& item : driver::ReadOpenPopup(rows))
      if (item.id == kEditLayerTextCommand) return true;
    return false;
  };
  HWND layerMenu = nullptr;
  for (int attempt = 0; attempt < 3 && !layerMenu; ++attempt) {
    driver::Click(rows, POINT{120, rowY}, true);  // the text's row (the top layer's by default)
    layerMenu = rtx.WaitForWindow("#32768", "", 5000);
    if (layerMenu && !offersReEdit()) {
      driver::Shot::OfScreen().Save(std::string(name) + "-palette-menu-" + std::to_string(attempt));
      driver::LeaveMenus(frame);
      rtx.WaitIdle();
      layerMenu = nullptr;
    }
  }
  EXPECT_NE(nullptr, layerMenu) << "the layer commands";
  driver::MenuKey(rows, 'E');
  HWND warning = rtx.WaitForWindow("#32770", kTextTitle);
  EXPECT_NE(nullptr, warning) << driver::Shot::OfScreen().Save(std::string(name) + "-no-warning");
  if (warning) rtxjourney::Answer(rtx, warning, VK_RETURN);
  rtx.WaitIdle();
}

// The pixels that differ between the shots inside r (inclusive).
int DifferingIn(const driver::Shot& a, const driver::Shot& b, const RECT& r) {
  int n = 0;
  for (int y = std::max<LONG>(r.top, 0); y <= r.bottom && y < a.Height() && y < b.Height(); ++y)
    for (int x = std::max<LONG>(r.left, 0); x <= r.right && x < a.Width() && x < b.Width(); ++x)
      n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

// The white photo of 240 x 160 the text journeys write on.
void WriteWhitePhoto(const std::string& path) {
  rtxjourney::WritePhoto(path, 240, 160, [](int, int, unsigned char* p) { p[0] = p[1] = p[2] = 255; });
}

// The program closed, its changed picture not saved.
void QuitUnsaved(driver::Program& rtx, HWND frame) {
  PostMessageA(frame, WM_CLOSE, 0, 0);
  driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTextTitle) != nullptr || !rtx.Running(); });
  if (HWND ask = rtx.FindWindow("#32770", kTextTitle)) driver::Key(ask, 'N');
  EXPECT_EQ(0u, rtx.WaitForExit());
}

// "新規ﾚｲﾔｰ" ticked on the text tool's panel "設定" (the panel; null when it did not come).
HWND NewLayerOn(driver::Program& rtx) {
  HWND panel = rtx.WaitForWindow("RtxToolWin", "設定");
  HWND newLayer = panel ? driver::FindChild(panel, "Button", 5553) : nullptr;
  EXPECT_NE(nullptr, newLayer) << (panel ? driver::DescribeWindows(panel) : std::string("no panel"));
  if (!newLayer) return nullptr;
  driver::ClickInPlace(newLayer, POINT{5, 7});
  EXPECT_TRUE(driver::WaitUntil([&] { return SendMessageA(newLayer, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  return panel;
}

// "１行文字入力" chosen in the tool box and "新規ﾚｲﾔｰ" ticked on its panel (the panel; null
// when it did not come).
HWND LineTextWithNewLayer(driver::Program& rtx, HWND box) {
  RECT b{};
  GetClientRect(box, &b);
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom * 11 / 26});
  rtx.WaitIdle();
  return NewLayerOn(rtx);
}

// Whether the palette's caption shows on the screen: most of its strip in the caption's blue,
// not the frame or the pane that would show where the palette lay hidden behind the frame.
bool CaptionShows(HWND palette) {
  RECT r{};
  GetWindowRect(palette, &r);
  const driver::Shot screen = driver::Shot::OfScreen();
  const int top = r.top + 3, bottom = r.top + GetSystemMetrics(SM_CYSMCAPTION) - 2;
  int blue = 0, all = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = r.left + 4; x < r.right - 24; ++x, ++all) {
      const COLORREF c = screen.Pixel(x, y);
      blue += GetBValue(c) > 150 && GetBValue(c) > GetRValue(c) + 60;
    }
  return all > 0 && blue * 2 > all;
}

// As a user: with 新規ﾚｲﾔｰ, "AB" typed in bold at the panel's size; "AB" typed plain, selected
// and given size 12 in the panel's field; 文字再編集 of the first from the layer palette,
// Enter. The panel then shows the size and bold of the next text: "AB" typed once more comes
// out as the text with those settings.
TEST(RtxText, AfterAReEditThePanelShowsWhatTheNextTextGets) {
  driver::ProgramFolder folder("rtxtextpanel");
  const std::string photo = folder.File("plain.bmp");
  WriteWhitePhoto(photo);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box, view = open.view;
  HWND panel = LineTextWithNewLayer(rtx, box);
  ASSERT_NE(nullptr, panel);
  HWND size = driver::FindChild(panel, "Edit", 5554);
  // 太字, the first of the style buttons: down or up as its picture shows.
  HWND styles = driver::FindChild(panel, "RtxLetterButtons");
  ASSERT_NE(nullptr, size) << driver::DescribeWindows(panel);
  ASSERT_NE(nullptr, styles) << driver::DescribeWindows(panel);
  const std::string firstSize = driver::Text(size);
  ASSERT_NE("12", firstSize);
  RECT stylesClient{};
  GetClientRect(styles, &stylesClient);
  const RECT boldButton{0, 0, stylesClient.right / 5 - 1, stylesClient.bottom - 1};
  const POINT boldAt{stylesClient.right / 10, stylesClient.bottom / 2};
  const driver::Shot boldUp = driver::Shot::OfWindow(styles);
  const auto boldShown = [&] { return DifferingIn(boldUp, driver::Shot::OfWindow(styles), boldButton) > 0; };
  ASSERT_FALSE(boldShown());
  const auto setBold = [&](bool wantBold) {
    if (boldShown() != wantBold) driver::ClickInPlace(styles, boldAt);
    EXPECT_TRUE(driver::WaitUntil([&] { return boldShown() == wantBold; }));
    rtx.WaitIdle();
  };
  // The view once it has stayed the same between two looks.
  const auto settled = [&] {
    driver::Shot last = driver::Shot::OfWindow(view);
    driver::WaitUntil([&] {
      const driver::Shot now = driver::Shot::OfWindow(view);
      const bool still = now.SameAs(last);
      last = now;
      return still;
    }, 5000);
    return last;
  };
  // "AB" typed at x with the panel's settings (with a size, both letters selected and the
  // size typed into the field: they take it once the field's pause has passed), committed by
  // a click below it; the area it took.
  const auto typeAt = [&](int x, const char* shot, const char* points) {
    const driver::Shot before = driver::Shot::OfWindow(view);
    driver::Click(view, POINT{x, 30});
    rtx.WaitIdle();
    driver::Type(view, "AB");
    rtx.WaitIdle();
    if (points) {
      driver::Key(view, VK_LEFT, MOD_SHIFT);
      driver::Key(view, VK_LEFT, MOD_SHIFT);
      rtx.WaitIdle();
      const driver::Shot typed = settled();
      driver::DoubleClick(size, POINT{8, 6});
      driver::Key(size, VK_END);
      driver::Key(size, VK_HOME, MOD_SHIFT);
      driver::Type(size, points);
      // The letters' frame follows their new size (the caret and the selection's looks,
      // which change with the focus, lie inside it).
      const RECT framed = DarkArea(typed);
      EXPECT_TRUE(driver::WaitUntil([&] {
        const RECT now = DarkArea(driver::Shot::OfWindow(view));
        return now.right != framed.right || now.bottom != framed.bottom;
      })) << "the selected letters did not take the typed size";
      rtx.WaitIdle();
      EXPECT_EQ(points, driver::Text(size));
    }
    driver::Click(view, POINT{x, 150});
    rtx.WaitIdle();
    driver::WaitUntil([&] { return Differing(before, settled()) > 50; }, 5000);
    const driver::Shot after = settled();
    after.Save(shot);
    // Only the columns of this text: the caret left where an earlier text ended goes.
    RECT r{after.Width(), after.Height(), -1, -1};
    for (int y = 0; y < after.Height(); ++y)
      for (int c = std::max(0, x - 4); c < std::min(after.Width(), x + 60); ++c)
        if (before.Pixel(c, y) != after.Pixel(c, y)) {
          r.left = std::min<LONG>(r.left, c);
          r.right = std::max<LONG>(r.right, c);
          r.top = std::min<LONG>(r.top, y);
          r.bottom = std::max<LONG>(r.bottom, y);
        }
    return r;
  };
  setBold(true);
  const RECT large = typeAt(10, "rtx-text-panel-bold", nullptr);
  setBold(false);
  const RECT small = typeAt(100, "rtx-text-panel-12", "12");
  ASSERT_LT(small.bottom - small.top, large.bottom - large.top) << "the two sizes differ";
  // The first text (the palette's second row, under the second text) edited again, ended by
  // Enter.
  StartReEdit(rtx, frame, "rtx-text-panel-re-edit", 63);
  // While its layer is lifted out, no new layer can be made; once it is back, again.
  HWND newLayer = driver::FindChild(panel, "Button", 5553);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindowEnabled(newLayer); })) << "新規ﾚｲﾔｰ during the re-edit";
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil([&] { return IsWindowEnabled(newLayer) != 0; })) << "新規ﾚｲﾔｰ after the re-edit";
  driver::Shot::OfScreen().Save("rtx-text-panel-after-re-edit");
  const std::string shownSize = driver::Text(size);
  const bool shownBold = boldShown();
  const RECT next = typeAt(175, "rtx-text-panel-next", nullptr);
  SCOPED_TRACE("the panel shows size " + shownSize + (shownBold ? ", bold" : ", not bold"));
  ASSERT_TRUE((shownSize == firstSize && shownBold) || (shownSize == "12" && !shownBold))
      << "the panel shows one of the two texts' settings";
  const RECT& like = shownSize == firstSize ? large : small;
  EXPECT_EQ(like.right - like.left, next.right - next.left) << "the next text's width";
  EXPECT_EQ(like.bottom - like.top, next.bottom - next.top) << "the next text's height";
  QuitUnsaved(rtx, frame);
}

}  // namespace

TEST(RtxText, ALineTypedIntoThePictureAndTakenBack) {
  driver::ProgramFolder folder("rtxtext");
  const std::string photo = folder.File("plain.bmp");
  WriteWhitePhoto(photo);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box, view = open.view;
  RECT c{};
  GetClientRect(view, &c);
  const driver::Shot before = driver::Shot::OfWindow(view);
  // "１行文字入力" on the tool palette (row 6 of 13, left); a click sets the anchor.
  RECT b{};
  GetClientRect(box, &b);
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom * 11 / 26});
  rtx.WaitIdle();
  driver::Click(view, POINT{c.right / 5, c.bottom / 2});
  rtx.WaitIdle();
  for (char ch : std::string("Text 123")) PostMessageA(view, WM_CHAR, (WPARAM)(unsigned char)ch, 0);
  rtx.WaitIdle();
  // The characters are posted: under load the view may paint them a moment later.
  driver::Shot typing = driver::Shot::OfWindow(view);
  driver::WaitUntil([&] {
    typing = driver::Shot::OfWindow(view);
    return Differing(before, typing) > 100;
  }, 5000);
  typing.Save("rtx-text-typing");
  EXPECT_LT(100, Differing(before, typing)) << "the text shows while it is typed";
  // The line's frame with its handles shows around it: what the typing changed in the view.
  // The view's shot starts at its client area (it has no border).
  const auto waitForChange = [&](const driver::Shot& from, const char* name) {
    driver::Shot now = driver::Shot::OfWindow(view);
    driver::WaitUntil([&] {
      now = driver::Shot::OfWindow(view);
      return !now.SameAs(from);
    }, 5000);
    now.Save(name);
    return now;
  };
  const RECT typed = DifferingArea(before, typing);
  // The frame's left edge, dragged right and down: the whole line goes with it.
  const POINT edge{typed.left + 2, (typed.top + typed.bottom) / 2};
  driver::Drag(view, edge, POINT{edge.x + 30, edge.y + 20});
  rtx.WaitIdle();
  const driver::Shot moved = waitForChange(typing, "rtx-text-moved");
  const RECT m = DifferingArea(before, moved);
  EXPECT_NEAR(typed.left + 30, m.left, 3) << "moved by the drag";
  EXPECT_NEAR(typed.top + 20, m.top, 3);
  EXPECT_NEAR(typed.right - typed.left, m.right - m.left, 3) << "the same line";
  // The bottom-right handle, dragged right: the letters spread to fill the longer frame and
  // the line keeps its height.
  const POINT handle{m.right - 2, m.bottom - 2};
  driver::Drag(view, handle, POINT{handle.x + 40, handle.y + 10});
  rtx.WaitIdle();
  const driver::Shot resized = waitForChange(moved, "rtx-text-resized");
  const RECT r = DifferingArea(before, resized);
  EXPECT_LT(m.right - m.left + 30, r.right - r.left) << "the frame is longer";
  EXPECT_NEAR(m.left, r.left, 2) << "its left side stays";
  EXPECT_NEAR(m.top, r.top, 2) << "a line keeps its height";
  EXPECT_NEAR(m.bottom, r.bottom, 2);
  // A drag inside from a quarter to three quarters of the line selects the characters
  // between, shown inverted; Ctrl+C puts them on the clipboard.
  const int middle = (r.top + r.bottom) / 2;
  const int width = r.right - r.left;
  driver::Drag(view, POINT{r.left + width / 4, middle}, POINT{r.left + width * 3 / 4, middle});
  rtx.WaitIdle();
  const driver::Shot selected = waitForChange(resized, "rtx-text-selected");
  EXPECT_LT(Differing(before, resized) + 200, Differing(before, selected)) << "the selection shows inverted";
  HWND document = GetWindow(driver::FindChild(frame, "MDIClient"), GW_CHILD);
  driver::Key(document, 'C', MOD_CONTROL);
  rtx.WaitIdle();
  const std::string copied = ClipboardText();
  EXPECT_FALSE(copied.empty());
  EXPECT_LT(copied.size(), 8u) << copied;
  EXPECT_NE(std::string::npos, std::string("Text 123").find(copied)) << copied;
  PostMessageA(view, WM_CHAR, VK_RETURN, 0);
  rtx.WaitIdle();
  const driver::Shot stamped = driver::Shot::OfWindow(view);
  stamped.Save("rtx-text-stamped");
  EXPECT_LT(100, Differing(before, stamped)) << "Enter stamps the text";
  driver::Shot::OfWindow(frame).Save("rtx-text-frame");
  // Undo takes the stamped text back.
  driver::Key(document, 'Z', MOD_CONTROL);
  rtx.WaitIdle();
  // Only the caret of the next line (3 pixels by a line's height) is left to differ.
  const driver::Shot undone = driver::Shot::OfWindow(view);
  undone.Save("rtx-text-undone");
  EXPECT_GT(120, Differing(before, undone)) << "undo";
  EXPECT_LT(300, Differing(stamped, undone)) << "undo";

  // With "新規ﾚｲﾔｰ" on the tool's panel a line becomes a text layer. "文字再編集(&E)" on the
  // layer palette's menu of its row (after the warning, answered) takes it back into the
  // tool with its frame, where the picture shows it: after 画像サイズ at half the size, half
  // as far from the corner; after a crop moved by the crop's corner; after 取り消し where it
  // was. Saved as the program's own file, closed and opened again, the layer still holds
  // its text. Esc leaves each re-edit as it was.
  HWND panel = NewLayerOn(rtx);
  ASSERT_NE(nullptr, panel);
  driver::Click(view, POINT{40, 60});
  rtx.WaitIdle();
  for (char ch : std::string("AB")) PostMessageA(view, WM_CHAR, (WPARAM)(unsigned char)ch, 0);
  PostMessageA(view, WM_CHAR, VK_RETURN, 0);
  rtx.WaitIdle();
  const auto reEdit = [&](HWND v, const char* name) {
    const driver::Shot shown = driver::Shot::OfWindow(v);
    StartReEdit(rtx, frame, name);
    // The line with its frame, once the view is still (the palettes that the warning's
    // box left behind the frame are shown again over it a moment later).
    driver::Shot editing = driver::Shot::OfWindow(v);
    driver::WaitUntil([&] {
      const driver::Shot now = driver::Shot::OfWindow(v);
      const bool settled = now.SameAs(editing) && !now.SameAs(shown);
      editing = now;
      if (settled) Sleep(200);
      return settled && driver::Shot::OfWindow(v).SameAs(editing);
    }, 5000);
    editing.Save(name);
    PostMessageA(v, WM_CHAR, VK_ESCAPE, 0);
    rtx.WaitIdle();
    return DarkArea(editing);
  };
  const RECT first = reEdit(view, "rtx-text-layer-re-edited");
  ASSERT_LT(first.left, first.right) << "the line shows";
  EXPECT_NEAR(40, first.left, 6);
  // 画像サイズ: 120 x 80
  driver::ChooseMenu(frame, "IS");
  HWND size = rtx.WaitForWindow("#32770", "画像の拡大縮小");
  ASSERT_NE(nullptr, size) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  for (const auto& field : {std::make_pair(5202, "120"), std::make_pair(5203, "80")}) {
    HWND edit = GetDlgItem(size, field.first);
    driver::Click(edit, POINT{5, 5});
    SendMessageA(edit, EM_SETSEL, 0, -1);
    driver::Type(edit, field.second);
    rtx.WaitIdle();
  }
  EXPECT_EQ("120", driver::Text(GetDlgItem(size, 5202)));
  EXPECT_EQ("80", driver::Text(GetDlgItem(size, 5203)));
  driver::ClickButton(size, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(size); }));
  rtx.WaitIdle();
  const RECT half = reEdit(view, "rtx-text-layer-after-image-size");
  EXPECT_NEAR(first.left / 2, half.left, 6) << "half as far from the corner";
  EXPECT_NEAR(first.top / 2, half.top, 8);
  EXPECT_LT(half.right - half.left, (first.right - first.left) * 3 / 4) << "smaller";
  // A crop from (10, 10) to (110, 70) with the trimming tool (key T, the view clicked with
  // the rectangle selection first to take the keys), Enter. The refitted window is moved
  // clear of the tool box first.
  SetWindowPos(document, nullptr, 300, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  rtx.WaitIdle();
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom / 26});
  rtx.WaitIdle();
  driver::Click(view, POINT{100, 70});
  rtx.WaitIdle();
  driver::Key(view, 'T');
  rtx.WaitIdle();
  driver::Drag(view, POINT{10, 10}, POINT{110, 70});
  rtx.WaitIdle();
  driver::Key(view, VK_RETURN);
  const auto viewWidth = [&] {
    RECT r{};
    GetClientRect(view, &r);
    return r.right;
  };
  ASSERT_TRUE(driver::WaitUntil([&] { return viewWidth() == 101; }))
      << viewWidth() << driver::Shot::OfScreen().Save("rtx-text-layer-not-cropped");
  rtx.WaitIdle();
  const RECT cropped = reEdit(view, "rtx-text-layer-after-crop");
  EXPECT_NEAR(half.left - 10, cropped.left, 4) << "moved with the crop's corner";
  EXPECT_NEAR(half.top - 10, cropped.top, 4);
  // 元に戻す with the rectangle selection chosen (with the text tool it would undo its typing).
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom / 26});
  rtx.WaitIdle();
  driver::ChooseMenu(frame, "EU");
  ASSERT_TRUE(driver::WaitUntil([&] { return viewWidth() == 120; })) << viewWidth();
  rtx.WaitIdle();
  const RECT undone2 = reEdit(view, "rtx-text-layer-after-undo");
  EXPECT_NEAR(half.left, undone2.left, 4) << "back where it was before the crop";
  EXPECT_NEAR(half.top, undone2.top, 4);
  // Saved, closed, opened again from the recent files.
  const std::string saved = folder.File("text.qrp");
  rtxjourney::SaveAs(rtx, frame, saved);
  driver::ChooseMenu(frame, "FC");
  ASSERT_TRUE(driver::WaitUntil([&] { return rtxjourney::DocumentCaption(frame).empty(); }));
  driver::ChooseMenu(frame, "F1");
  ASSERT_TRUE(driver::WaitUntil([&] { return rtxjourney::DocumentCaption(frame).find("text.qrp") == 0; }))
      << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  HWND reopenedView = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    RECT r{};
    reopenedView = rtxjourney::ViewOf(GetWindow(driver::FindChild(frame, "MDIClient"), GW_CHILD));
    return reopenedView && GetClientRect(reopenedView, &r) && r.right == 120;
  })) << driver::DescribeWindows(frame);
  const RECT again = reEdit(reopenedView, "rtx-text-layer-reopened");
  EXPECT_NEAR(half.left, again.left, 4) << "the text layer came with the file";
  EXPECT_NEAR(half.top, again.top, 4);
  QuitUnsaved(rtx, frame);
}

// The box-text button beside the line-text one, a click in the picture: "文字編集" opens,
// two lines are typed into it and "終了(&Q)" lays them out; Enter stamps them, and the saved
// file holds black text in both lines' places while the rest stays white.
TEST(RtxText, BoxTextFromItsDialogIsStampedAndSaved) {
  driver::ProgramFolder folder("rtxboxtext");
  const std::string photo = folder.File("box.bmp");
  WriteWhitePhoto(photo);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box, view = open.view;
  RECT b{};
  GetClientRect(box, &b);
  // "複数文字入力": row 6 of 13, right.
  driver::ClickInPlace(box, POINT{b.right * 3 / 4, b.bottom * 11 / 26});
  rtx.WaitIdle();
  driver::Click(view, POINT{20, 40});
  HWND dialog = rtx.WaitForWindow("#32770", "文字編集");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  HWND edit = driver::FindChild(dialog, "Edit");
  ASSERT_NE(nullptr, edit);
  driver::Click(edit, POINT{5, 5});
  driver::Type(edit, "Box");
  driver::Key(edit, VK_RETURN);
  driver::Type(edit, "Lines");
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-boxtext-dialog");
  driver::ClickInPlace(driver::FindChild(dialog, "Button", 6232), POINT{5, 5});
  ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32770", "文字編集") == nullptr; }, 5000));
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-boxtext-laid-out");
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-boxtext-stamped");
  const std::string saved = folder.File("saved.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  int w = 0, h = 0;
  const std::vector<uint32_t> pixels = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(240, w);
  // Two bands of dark pixels below the anchor (the first line's baseline at y = 40), the
  // second one line further down; nothing dark far from the text.
  auto darkIn = [&](int top, int bottom, int left, int right) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += (pixels[size_t(y) * w + x] & 0xFF) < 128;
    return n;
  };
  const int first = darkIn(20, 42, 18, 120), second = darkIn(44, 80, 18, 120);
  EXPECT_LT(20, first) << "the first line";
  EXPECT_LT(20, second) << "the second line";
  EXPECT_EQ(0, darkIn(100, 160, 0, 240)) << "nothing far below";
  EXPECT_EQ(0, darkIn(0, 160, 150, 240)) << "nothing far to the right";
  QuitUnsaved(rtx, frame);
}

// Ctrl+C and Ctrl+X with the box-text tool: while a text laid out from "文字編集" is being
// edited they take that text, Ctrl+X clearing it from the picture; once a text is stamped
// they leave it, in the picture and on the clipboard: the saved file holds the stamped text.
TEST(RtxText, BoxTextsCopyAndCutTakeTheTextBeingEdited) {
  driver::ProgramFolder folder("rtxboxclip");
  const std::string photo = folder.File("box.bmp");
  WriteWhitePhoto(photo);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box, view = open.view;
  HWND document = GetWindow(driver::FindChild(frame, "MDIClient"), GW_CHILD);
  RECT b{};
  GetClientRect(box, &b);
  driver::ClickInPlace(box, POINT{b.right * 3 / 4, b.bottom * 11 / 26});  // "複数文字入力"
  rtx.WaitIdle();
  // A click in the picture, "文字編集", the text typed and "終了(&Q)".
  auto layOut = [&](POINT at, const char* text) {
    driver::Click(view, at);
    HWND dialog = rtx.WaitForWindow("#32770", "文字編集");
    ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
    HWND edit = driver::FindChild(dialog, "Edit");
    ASSERT_NE(nullptr, edit);
    driver::Click(edit, POINT{5, 5});
    driver::Type(edit, text);
    driver::ClickInPlace(driver::FindChild(dialog, "Button", 6232), POINT{5, 5});
    ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32770", "文字編集") == nullptr; }, 5000));
    rtx.WaitIdle();
  };
  const driver::Shot white = driver::Shot::OfWindow(view);
  layOut(POINT{20, 40}, "Boxed");
  // The view draws the laid-out text once the dialog's end has reached it.
  driver::Shot laidOut = driver::Shot::OfWindow(view);
  ASSERT_TRUE(driver::WaitUntil([&] {
    laidOut = driver::Shot::OfWindow(view);
    return Differing(white, laidOut) > 20;
  })) << "the text shows";
  const DWORD clipboardBefore = GetClipboardSequenceNumber();
  driver::Key(document, 'C', MOD_CONTROL);
  rtx.WaitIdle();
  // The key's command may run after the idle wait has returned: the clipboard is read once it
  // has changed (looked at without opening it, which would keep the program out).
  EXPECT_TRUE(driver::WaitUntil(
      [&] { return GetClipboardSequenceNumber() != clipboardBefore && IsClipboardFormatAvailable(CF_TEXT); }, 5000));
  EXPECT_EQ("Boxed", ClipboardText()) << "copied while edited";
  driver::Key(document, 'X', MOD_CONTROL);
  rtx.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil([&] { return Differing(white, driver::Shot::OfWindow(view)) < 20; }, 3000))
      << "cut: the text is gone " << driver::Shot::OfWindow(view).Save("rtx-boxtext-cut");
  EXPECT_EQ("Boxed", ClipboardText());
  // Laid out again, stamped with Enter: Ctrl+X and Ctrl+C now leave it.
  layOut(POINT{20, 40}, "Stamp");
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  driver::Key(document, 'X', MOD_CONTROL);
  rtx.WaitIdle();
  driver::Key(document, 'C', MOD_CONTROL);
  rtx.WaitIdle();
  EXPECT_EQ("Boxed", ClipboardText()) << "the clipboard as it was";
  driver::Shot::OfWindow(view).Save("rtx-boxtext-stamped-kept");
  const std::string saved = folder.File("saved.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  int w = 0, h = 0;
  const std::vector<uint32_t> pixels = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(240, w);
  int dark = 0;
  for (int y = 20; y < 60; ++y)
    for (int x = 18; x < 120; ++x) dark += (pixels[size_t(y) * w + x] & 0xFF) < 128;
  EXPECT_LT(20, dark) << "the stamped text stays";
  QuitUnsaved(rtx, frame);
}

// The line-text tool's panel "設定" opens with the tool; one click on its "記号..." opens
// "記号入力ﾊﾟﾚｯﾄ" (the panel is the palette in use, not one to be brought forward first),
// and the symbol window lies wholly on the desktop.
TEST(RtxText, OneClickOnTheSymbolButtonOpensTheSymbolWindow) {
  driver::ProgramFolder folder("rtxsymbols");
  const std::string photo = folder.File("plain.bmp");
  WriteWhitePhoto(photo);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  RECT b{};
  GetClientRect(open.box, &b);
  driver::ClickInPlace(open.box, POINT{b.right / 4, b.bottom * 11 / 26});
  rtx.WaitIdle();
  HWND panel = rtx.WaitForWindow("RtxToolWin", "設定");
  ASSERT_NE(nullptr, panel);
  HWND symbols = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    symbols = driver::FindChild(panel, "Button", 5550);
    return symbols && IsWindowVisible(symbols);
  }));
  driver::Shot::OfScreen().Save("rtx-symbols-panel");
  // The style toggles are picture buttons: a click on the first (bold) shows it pressed and
  // leaves the others as they were.
  HWND styles = driver::FindChild(panel, "RtxLetterButtons");
  ASSERT_NE(nullptr, styles) << driver::DescribeWindows(panel);
  const driver::Shot before = driver::Shot::OfWindow(styles);
  driver::ClickInPlace(styles, POINT{11, 11});
  rtx.WaitIdle();
  const driver::Shot after = driver::Shot::OfWindow(styles);
  int boldChanged = 0, othersChanged = 0;
  for (int y = 0; y < before.Height() && y < after.Height(); ++y)
    for (int x = 0; x < before.Width() && x < after.Width(); ++x)
      (x * 5 < before.Width() ? boldChanged : othersChanged) += before.Pixel(x, y) != after.Pixel(x, y);
  EXPECT_GT(boldChanged, 20) << after.Save("rtx-text-bold-pressed");
  EXPECT_EQ(0, othersChanged);
  after.Save("rtx-text-bold-pressed");
  driver::ClickInPlace(styles, POINT{11, 11});  // bold off again
  rtx.WaitIdle();
  // The page "字間・影" shows the five alignments as picture buttons, the stored one pressed.
  HWND tabs = driver::FindChild(panel, "SysTabControl32", 5642);
  ASSERT_NE(nullptr, tabs);
  driver::ClickInPlace(tabs, POINT{95, 10});
  rtx.WaitIdle();
  HWND aligns = nullptr;
  EXPECT_TRUE(driver::WaitUntil([&] {
    aligns = driver::FindChild(panel, "RtxLetterButtons");
    return aligns && aligns != styles && IsWindowVisible(aligns);
  })) << driver::DescribeWindows(panel);
  driver::Shot::OfScreen().Save("rtx-text-alignments");
  driver::ClickInPlace(tabs, POINT{30, 10});
  rtx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil([&] {
    symbols = driver::FindChild(panel, "Button", 5550);
    return symbols && IsWindowVisible(symbols);
  })) << "the first page again";
  driver::ClickInPlace(symbols, POINT{10, 8});
  rtx.WaitIdle();
  HWND window = nullptr;
  driver::WaitUntil([&] { return (window = rtx.FindWindow("RtxToolWin", "記号入力ﾊﾟﾚｯﾄ")) != nullptr; }, 5000);
  driver::Shot::OfScreen().Save("rtx-symbols-window");
  ASSERT_NE(nullptr, window) << "the first click opens it";
  RECT r{}, desk{};
  GetWindowRect(window, &r);
  GetWindowRect(GetDesktopWindow(), &desk);
  EXPECT_LE(r.right, desk.right);
  EXPECT_LE(r.bottom, desk.bottom);
  EXPECT_GE(r.left, desk.left);
  EXPECT_GE(r.top, desk.top);
  QuitUnsaved(rtx, open.frame);
}

// As a new user: "Hello Photo" typed with real keys into the line-text tool, Enter, Esc on
// the next line and Ctrl+Z: the text goes, and やり直し puts it back. Then with "新規ﾚｲﾔｰ" a
// line in two faces (Western letters, Japanese characters pasted) with a symbol from
// "記号入力ﾊﾟﾚｯﾄ", committed by a click beside it; "文字再編集" shows it as it was, a click
// beside it commits it unchanged and the picture is as before; Ctrl+Z takes the text away.
// Edited again once more, the keys go to the text at once: a letter typed and taken back,
// Enter makes the layer anew as it was, and the palettes stay where they were.
TEST(RtxText, TypedTextIsUndoneAndAReEditedLineKeepsItsLook) {
  driver::ProgramFolder folder("rtxtextlook");
  const std::string photo = folder.File("plain.bmp");
  WriteWhitePhoto(photo);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box, view = open.view;
  HWND document = GetWindow(driver::FindChild(frame, "MDIClient"), GW_CHILD);
  RECT b{};
  GetClientRect(box, &b);
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom * 11 / 26});  // "１行文字入力"
  rtx.WaitIdle();
  const driver::Shot white = driver::Shot::OfWindow(view);
  driver::Click(view, POINT{20, 40});
  rtx.WaitIdle();
  driver::Type(view, "Hello Photo");
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  driver::Shot stamped = driver::Shot::OfWindow(view);
  driver::WaitUntil([&] {
    stamped = driver::Shot::OfWindow(view);
    return Differing(white, stamped) > 300;
  }, 5000);
  stamped.Save("rtx-text-hello-stamped");
  ASSERT_LT(300, Differing(white, stamped)) << "Enter stamps the text";
  driver::Key(view, VK_ESCAPE);
  rtx.WaitIdle();
  driver::Key(document, 'Z', MOD_CONTROL);
  rtx.WaitIdle();
  driver::Shot undone = driver::Shot::OfWindow(view);
  driver::WaitUntil([&] {
    undone = driver::Shot::OfWindow(view);
    return Differing(white, undone) < 120;
  }, 5000);
  undone.Save("rtx-text-hello-undone");
  EXPECT_GT(120, Differing(white, undone)) << "undo takes the text away (the next line's caret is left)";
  driver::ChooseMenu(frame, "ER");  // やり直し
  rtx.WaitIdle();
  driver::Shot redone = driver::Shot::OfWindow(view);
  driver::WaitUntil([&] {
    redone = driver::Shot::OfWindow(view);
    return Differing(white, redone) > 300;
  }, 5000);
  EXPECT_LT(300, Differing(white, redone)) << "redo puts it back";
  driver::Key(document, 'Z', MOD_CONTROL);
  rtx.WaitIdle();

  HWND panel = NewLayerOn(rtx);
  ASSERT_NE(nullptr, panel);
  driver::Click(view, POINT{20, 100});
  rtx.WaitIdle();
  driver::Type(view, "Ab");
  driver::Type(view, "写真");  // pasted: the Japanese face
  rtx.WaitIdle();
  HWND symbols = driver::FindChild(panel, "Button", 5550);
  ASSERT_NE(nullptr, symbols);
  driver::ClickInPlace(symbols, POINT{10, 8});
  HWND symbolWindow = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (symbolWindow = rtx.FindWindow("RtxToolWin", "記号入力ﾊﾟﾚｯﾄ")) != nullptr; }));
  rtx.WaitIdle();
  HWND grid = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (grid = GetDlgItem(symbolWindow, 5610)) != nullptr && IsWindowVisible(grid); }));
  // The face "Symbol", chosen in the window's list by its first letter.
  HWND faces = GetDlgItem(symbolWindow, 5609);
  ASSERT_NE(nullptr, faces);
  driver::ClickInPlace(faces, POINT{20, 8});
  rtx.WaitIdle();
  driver::Key(faces, 'S');
  driver::Key(faces, VK_RETURN);
  rtx.WaitIdle();
  EXPECT_EQ("Symbol", driver::Text(faces));
  driver::ClickInPlace(grid, POINT{30, 30});
  rtx.WaitIdle();
  driver::ClickInPlace(GetDlgItem(symbolWindow, 5608), POINT{10, 8});  // the symbol goes into the line
  rtx.WaitIdle();
  driver::Shot typed = driver::Shot::OfWindow(view);
  typed.Save("rtx-text-look-typed");
  // A click beside the line commits it.
  driver::Click(view, POINT{200, 20});
  rtx.WaitIdle();
  driver::Shot committed = driver::Shot::OfWindow(view);
  driver::WaitUntil([&] {
    const driver::Shot now = driver::Shot::OfWindow(view);
    const bool still = now.SameAs(committed);
    committed = now;
    return still && Differing(white, committed) > 200;
  }, 5000);
  committed.Save("rtx-text-look-committed");
  const RECT text = DifferingArea(white, committed);
  ASSERT_LT(text.left, text.right) << "the line shows";
  // Edited again, the line shows as it was committed (its frame lies around it; the caret
  // stands at its end).
  StartReEdit(rtx, frame, "rtx-text-look-re-edit");
  driver::Shot editing = driver::Shot::OfWindow(view);
  driver::WaitUntil([&] {
    editing = driver::Shot::OfWindow(view);
    return !editing.SameAs(committed);
  }, 5000);
  editing.Save("rtx-text-look-re-edited");
  EXPECT_EQ(view, driver::FocusOf(frame)) << "typing goes to the text at once";
  const RECT inner{text.left + 4, text.top + 4, text.right - 10, text.bottom - 4};
  EXPECT_GT(12, DifferingIn(committed, editing, inner))
      << "the faces, the symbol and the colours as committed" << driver::Shot::OfScreen().Save("rtx-text-look-screen");
  // The view once it shows the committed line again (or the last shot after a while), and
  // the palettes where they were.
  const auto committedAgain = [&](const char* name) {
    driver::Shot shot = driver::Shot::OfWindow(view);
    driver::WaitUntil([&] {
      shot = driver::Shot::OfWindow(view);
      return shot.SameAs(committed);
    }, 5000);
    shot.Save(name);
    for (const char* palette : {"ﾚｲﾔｰ", "設定", "ﾂｰﾙ"}) {
      HWND shownPalette = rtx.FindWindow("RtxToolWin", palette);
      EXPECT_TRUE(shownPalette && IsWindowVisible(shownPalette)) << palette << driver::Shot::OfScreen().Save(std::string(name) + "-palettes");
      EXPECT_TRUE(shownPalette && CaptionShows(shownPalette))
          << palette << " on the screen, not behind the frame" << driver::Shot::OfScreen().Save(std::string(name) + "-palettes");
    }
    return shot;
  };
  // Nothing changed: a click beside it commits, and the picture is as before.
  driver::Click(view, POINT{200, 20});
  rtx.WaitIdle();
  EXPECT_EQ(0, Differing(committed, committedAgain("rtx-text-look-again"))) << "the layer's pixels as before";
  // Undo takes the committed text away.
  driver::Key(document, 'Z', MOD_CONTROL);
  rtx.WaitIdle();
  driver::Shot gone = driver::Shot::OfWindow(view);
  driver::WaitUntil([&] {
    gone = driver::Shot::OfWindow(view);
    return DifferingIn(white, gone, text) == 0;
  }, 5000);
  gone.Save("rtx-text-look-undone");
  EXPECT_EQ(0, DifferingIn(white, gone, text)) << "the text layer is gone";
  // Back with redo; edited again with a key typed and taken back, the layer is made anew
  // from the loaded line and looks as before, and the palettes stay.
  driver::ChooseMenu(frame, "ER");
  rtx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(view).SameAs(committed); }, 5000));
  StartReEdit(rtx, frame, "rtx-text-look-changed");
  driver::Type(view, "x");
  driver::Key(view, VK_BACK);
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  EXPECT_EQ(0, Differing(committed, committedAgain("rtx-text-look-remade"))) << "made anew as it was";
  QuitUnsaved(rtx, frame);
}

// A line stamped into the photo ("新規ﾚｲﾔｰ" off, committed by a click beside it) stays
// selected where it lies: 編集 › 図形の複写 floats a copy of it in the middle of the view, and
// Enter puts the copy down. Ctrl+Z takes the copy away, and Ctrl+Z once more the text: one
// step each.
TEST(RtxText, AStampedLineIsCopiedByTheFigureCopyAndUndoneStepByStep) {
  driver::ProgramFolder folder("rtxtextcopy");
  const std::string photo = folder.File("plain.bmp");
  WriteWhitePhoto(photo);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box, view = open.view;
  HWND document = GetWindow(driver::FindChild(frame, "MDIClient"), GW_CHILD);
  RECT b{};
  GetClientRect(box, &b);
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom * 11 / 26});  // "１行文字入力"
  rtx.WaitIdle();
  const driver::Shot white = driver::Shot::OfWindow(view);
  driver::Click(view, POINT{20, 30});
  rtx.WaitIdle();
  driver::Type(view, "Copy me");
  rtx.WaitIdle();
  driver::Click(view, POINT{200, 20});  // committed beside it: stamped, no caret left
  rtx.WaitIdle();
  // The view once it has stood still for a moment (or the last shot after a while).
  const auto still = [&](const char* name, auto&& done) {
    driver::Shot shot = driver::Shot::OfWindow(view);
    driver::WaitUntil([&] {
      const driver::Shot now = driver::Shot::OfWindow(view);
      const bool same = now.SameAs(shot);
      shot = now;
      return same && done(shot);
    }, 5000);
    shot.Save(name);
    return shot;
  };
  const driver::Shot stamped = still("rtx-text-copy-stamped", [&](const driver::Shot& s) { return Differing(white, s) > 200; });
  const RECT text = DifferingArea(white, stamped);
  ASSERT_LT(text.left, text.right) << "the line is stamped";
  const RECT below{0, text.bottom + 3, stamped.Width() - 1, stamped.Height() - 1};
  driver::ChooseMenu(frame, "EY");  // 図形の複写
  rtx.WaitIdle();
  driver::LeaveMenus(frame);  // left open when the item is greyed
  driver::Shot floating = driver::Shot::OfWindow(view);
  EXPECT_TRUE(driver::WaitUntil([&] {
    floating = driver::Shot::OfWindow(view);
    return DifferingIn(stamped, floating, below) > 100;
  }, 5000)) << "a copy floats below the line" << floating.Save("rtx-text-copy-floating");
  floating.Save("rtx-text-copy-floating");
  driver::Key(view, VK_RETURN);  // put down
  rtx.WaitIdle();
  const driver::Shot both = still("rtx-text-copy-put-down", [&](const driver::Shot& s) { return DifferingIn(stamped, s, below) > 100; });
  EXPECT_EQ(0, DifferingIn(stamped, both, text)) << "the line as it was";
  const RECT copy = DifferingArea(stamped, both);
  ASSERT_EQ(text.right - text.left, copy.right - copy.left) << "the copy is the line's size";
  ASSERT_EQ(text.bottom - text.top, copy.bottom - copy.top);
  int unlike = 0;
  for (int y = text.top; y <= text.bottom; ++y)
    for (int x = text.left; x <= text.right; ++x)
      unlike += stamped.Pixel(x, y) != both.Pixel(x + copy.left - text.left, y + copy.top - text.top);
  EXPECT_EQ(0, unlike) << "the copy shows the line dot for dot";
  // Undo: the copy goes first, then the line.
  driver::Key(document, 'Z', MOD_CONTROL);
  rtx.WaitIdle();
  EXPECT_EQ(0, Differing(stamped, still("rtx-text-copy-undone", [&](const driver::Shot& s) { return s.SameAs(stamped); })))
      << "the first undo takes the copy away";
  driver::Key(document, 'Z', MOD_CONTROL);
  rtx.WaitIdle();
  EXPECT_EQ(0, Differing(white, still("rtx-text-copy-line-undone", [&](const driver::Shot& s) { return s.SameAs(white); })))
      << "the second the line";
  QuitUnsaved(rtx, frame);
}

// The right button on the text layer's row as a hand gives it: pressed, the pointer drifting
// a dot or two before the release. The menu opens with its fifth item, "選択レイヤーのみ表示",
// under the pointer; the release that ends the opening click chooses nothing, the menu stays
// open for a choice, and the picture stays as it is (no checkerboard of the current layer
// shown alone). A second right click soon after the menu went opens it again (not the
// palette's help menu). Then "文字再編集(&E)" by its key edits the text as it was.
TEST(RtxText, TheLayerMenuOpensUnderADriftingRightClickWithoutChoosing) {
  driver::ProgramFolder folder("rtxtextmenu");
  const std::string photo = folder.File("plain.bmp");
  WriteWhitePhoto(photo);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box, view = open.view;
  HWND panel = LineTextWithNewLayer(rtx, box);
  ASSERT_NE(nullptr, panel);
  driver::Click(view, POINT{20, 60});
  rtx.WaitIdle();
  driver::Type(view, "Menu");
  rtx.WaitIdle();
  driver::Click(view, POINT{200, 20});  // committed: a text layer
  rtx.WaitIdle();
  driver::Shot layered = driver::Shot::OfWindow(view);
  driver::WaitUntil([&] {
    const driver::Shot now = driver::Shot::OfWindow(view);
    const bool still = now.SameAs(layered);
    layered = now;
    return still;
  }, 5000);
  HWND layers = rtx.FindWindow("RtxToolWin", "ﾚｲﾔｰ");
  if (!layers || !IsWindowVisible(layers)) {
    driver::ChooseMenu(frame, "VL");
    layers = rtx.WaitForWindow("RtxToolWin", "ﾚｲﾔｰ");
  }
  ASSERT_NE(nullptr, layers);
  HWND rows = driver::FindChild(layers, "LayerListBox");
  ASSERT_NE(nullptr, rows);
  rtx.WaitIdle();
  driver::WaitForStillScreen();
  // Pressed on the top row, the text layer; once the menu shows, the pointer drifts two dots
  // down and the button is let go.
  POINT at{120, 20};
  ClientToScreen(rows, &at);
  driver::Hover(rows, POINT{120, 20});
  const auto mouse = [](DWORD flags, POINT p) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in.mi.dx = (p.x * 65536 + GetSystemMetrics(SM_CXSCREEN) - 1) / GetSystemMetrics(SM_CXSCREEN);
    in.mi.dy = (p.y * 65536 + GetSystemMetrics(SM_CYSCREEN) - 1) / GetSystemMetrics(SM_CYSCREEN);
    SendInput(1, &in, sizeof in);
  };
  mouse(MOUSEEVENTF_RIGHTDOWN, at);
  HWND menu = rtx.WaitForWindow("#32768", "", 10000);
  ASSERT_NE(nullptr, menu) << "the layer commands";
  Sleep(300);
  mouse(0, POINT{at.x, at.y + 1});
  Sleep(100);
  mouse(0, POINT{at.x, at.y + 2});
  Sleep(100);
  mouse(MOUSEEVENTF_RIGHTUP, POINT{at.x, at.y + 2});
  Sleep(500);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-text-layer-menu-drift");
  EXPECT_TRUE(IsWindow(menu) && IsWindowVisible(menu)) << "the release chose nothing: the menu waits";
  EXPECT_TRUE(driver::Shot::OfWindow(view).SameAs(layered)) << "the picture as it was, the background shown";
  driver::MenuKey(rows, VK_ESCAPE);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(menu) || !IsWindowVisible(menu); }));
  rtx.WaitIdle();
  // A release after the pointer went further along the item under it chooses that item:
  // the current layer alone shows, over the checkerboard.
  driver::Hover(rows, POINT{120, 20});
  mouse(MOUSEEVENTF_RIGHTDOWN, at);
  menu = rtx.WaitForWindow("#32768", "", 10000);
  ASSERT_NE(nullptr, menu) << "the layer commands again";
  Sleep(300);
  for (int dx = 3; dx <= 15; dx += 3) {
    mouse(0, POINT{at.x + dx, at.y});
    Sleep(60);
  }
  mouse(MOUSEEVENTF_RIGHTUP, POINT{at.x + 15, at.y});
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(menu) || !IsWindowVisible(menu); })) << "the release chose";
  driver::Shot alone = driver::Shot::OfWindow(view);
  driver::WaitUntil([&] {
    alone = driver::Shot::OfWindow(view);
    return Differing(layered, alone) > 5000;
  }, 5000);
  alone.Save("rtx-text-layer-menu-alone");
  EXPECT_LT(5000, Differing(layered, alone)) << "選択レイヤーのみ表示 chosen by the release";
  // Given back by its key in the menu of a plain right click, given where the palette lies as
  // a hand gives it (a click on a palette leaves the activation with the frame). A click is
  // given again only while no menu loop runs: a menu that came late would take a second
  // click on the item under the pointer for a choice.
  const DWORD rtxThread = GetWindowThreadProcessId(rows, nullptr);
  const auto threadState = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(rtxThread, &info);
    return info;
  };
  const auto inMenu = [&] { return (threadState().flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) != 0; };
  const auto openMenu = [&] {
    HWND shown = nullptr;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
      if (!inMenu()) {
        driver::Hover(rows, POINT{120, 20});
        mouse(MOUSEEVENTF_RIGHTDOWN, at);
        Sleep(50);
        mouse(MOUSEEVENTF_RIGHTUP, at);
      }
      shown = rtx.WaitForWindow("#32768", "", 5000);
    }
    return shown;
  };
  // What the keys met when a menu key went without acting: the menu loop, the window the
  // display gives the keys to, and keys held.
  const auto keysMet = [&] {
    const GUITHREADINFO info = threadState();
    HWND front = GetForegroundWindow();
    std::string held;
    for (const auto& [key, name] : {std::pair<int, const char*>{VK_CONTROL, " Ctrl"}, {VK_SHIFT, " Shift"},
                                    {VK_MENU, " Alt"}, {VK_LBUTTON, " left button"}, {VK_RBUTTON, " right button"}})
      if (GetAsyncKeyState(key) < 0) held += name;
    return std::string(" (menu loop ") + ((info.flags & GUI_POPUPMENUMODE) ? "on" : "off") + ", keys go to " +
           driver::ClassOf(front) + (GetWindowThreadProcessId(front, nullptr) == rtxThread ? " of RTX" : " of another program") +
           ", RTX's active window " + driver::ClassOf(info.hwndActive) + ", its focus " + driver::ClassOf(info.hwndFocus) +
           ", held:" + (held.empty() ? " none" : held) + ")";
  };
  // The layer menu, not the palette's help menu of one item.
  const auto isLayerMenu = [](HWND menu) {
    RECT r{};
    GetWindowRect(menu, &r);
    return r.bottom - r.top > 4 * GetSystemMetrics(SM_CYMENU);
  };
  HWND shown = openMenu();
  ASSERT_NE(nullptr, shown);
  EXPECT_TRUE(isLayerMenu(shown)) << driver::Shot::OfScreen().Save("rtx-text-layer-menu-not-shown");
  driver::MenuKey(rows, VK_ESCAPE);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(shown) || !IsWindowVisible(shown); }));
  // Clicked again at once, the second press comes as a double click of the row: the layer
  // menu opens again all the same.
  shown = openMenu();
  ASSERT_NE(nullptr, shown);
  EXPECT_TRUE(isLayerMenu(shown)) << "a right click soon after the last opens the layer menu"
                                  << driver::Shot::OfScreen().Save("rtx-text-layer-menu-again");
  driver::MenuKey(rows, 'L');
  rtx.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(view).SameAs(layered); }, 5000))
      << "the background shows again";
  // The menu's key for "文字再編集(&E)": the text comes back into the tool as it was.
  // Under load Wine may let the key go by before the menu takes input: pressed again while
  // the menu stays open, the menu opened again when it went without acting.
  HWND warning = nullptr;
  for (int attempt = 0; attempt < 3 && !warning; ++attempt) {
    if (!rtx.FindWindow("#32768")) ASSERT_NE(nullptr, openMenu());
    driver::MenuKey(rows, 'E');
    warning = rtx.WaitForWindow("#32770", kTextTitle, 5000);
  }
  ASSERT_NE(nullptr, warning) << driver::Shot::OfScreen().Save("rtx-text-layer-menu-no-warning") << keysMet();
  rtxjourney::Answer(rtx, warning, VK_RETURN);
  rtx.WaitIdle();
  driver::Shot editing = driver::Shot::OfWindow(view);
  driver::WaitUntil([&] {
    editing = driver::Shot::OfWindow(view);
    return !editing.SameAs(layered);
  }, 5000);
  editing.Save("rtx-text-layer-menu-re-edit");
  EXPECT_GT(5000, Differing(layered, editing)) << "only the frame and caret come: no checkerboard";
  driver::Click(view, POINT{200, 20});
  rtx.WaitIdle();
  QuitUnsaved(rtx, frame);
}

namespace {

// Two white pictures A.bmp and B.bmp opened together, their windows placed A above B, for
// the journeys that leave text in one for the other.
struct TwoWhitePictures {
  explicit TwoWhitePictures(const char* tag) : folder(tag), rtx(folder, "RTX.EXE", Photos(folder)) {}
  // Waits for both windows and places them; fails the test when they do not come.
  void Open() {
    const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
    ASSERT_NE(nullptr, open.box) << driver::DescribeWindows(open.frame);
    frame = open.frame, box = open.box;
    client = driver::FindChild(frame, "MDIClient");
    ASSERT_TRUE(driver::WaitUntil([&] {
      for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        const std::string caption = driver::Text(w);
        if (caption.rfind("A.bmp", 0) == 0) docA = w;
        if (caption.rfind("B.bmp", 0) == 0) docB = w;
      }
      return docA && docB;
    })) << driver::DescribeWindows(frame);
    SetWindowPos(docA, nullptr, 300, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(docB, nullptr, 300, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    rtx.WaitIdle();
    viewA = rtxjourney::ViewOf(docA), viewB = rtxjourney::ViewOf(docB);
  }
  // Whether the document's caption carries the change mark.
  static bool Marked(HWND document) {
    const std::string caption = driver::Text(document);
    return caption.size() >= 2 && caption.compare(caption.size() - 2, 2, " *") == 0;
  }
  // A click on a document's caption makes it the front one.
  void Activate(HWND document) {
    driver::ClickInPlace(document, POINT{60, -GetSystemMetrics(SM_CYCAPTION) / 2 - 2});
    EXPECT_TRUE(driver::WaitUntil([&] { return GetWindow(client, GW_CHILD) == document; }))
        << driver::Text(GetWindow(client, GW_CHILD));
    rtx.WaitIdle();
  }
  // B made the front picture by its caption and clicked as `click` does, the screen then
  // saved as `shot`: nothing of A's `what` came into B, which stays unmarked. A's view as it
  // settles, for the caller to look at.
  driver::Shot LeaveForB(const std::function<void()>& click, const driver::Shot& whiteB, const char* what,
                         const char* shot) {
    Activate(docB);
    click();
    const driver::Shot leftA = Settled(viewA), clickedB = Settled(viewB);
    driver::Shot::OfScreen().Save(shot);
    // Only the caret of an anchor set in B (3 pixels by a line's height) may differ there.
    EXPECT_GT(120, Differing(whiteB, clickedB)) << "nothing of A's " << what << " came into B";
    EXPECT_FALSE(Marked(docB)) << driver::Text(docB);
    return leftA;
  }
  // The view as it settles, painted anew.
  driver::Shot Settled(HWND view) {
    InvalidateRect(view, nullptr, TRUE);
    rtx.WaitIdle();
    driver::Shot shot = driver::Shot::OfWindow(view);
    driver::WaitUntil([&] {
      const driver::Shot now = driver::Shot::OfWindow(view);
      const bool still = now.SameAs(shot);
      shot = now;
      return still;
    }, 5000);
    return shot;
  }

  driver::ProgramFolder folder;
  driver::Program rtx;
  HWND frame = nullptr, box = nullptr, client = nullptr, docA = nullptr, docB = nullptr, viewA = nullptr,
       viewB = nullptr;

 private:
  // The two photos written into the folder: the program's command line.
  static std::string Photos(const driver::ProgramFolder& folder) {
    const std::string photoA = folder.File("A.bmp"), photoB = folder.File("B.bmp");
    WriteWhitePhoto(photoA);
    WriteWhitePhoto(photoB);
    return "\"" + photoA + "\" \"" + photoB + "\"";
  }
};

}  // namespace

// Two white pictures, A above B. A line typed into A, then B's caption clicked and a click
// in B's picture: the line went into A where it was typed, and B is as it was, unchanged
// and unmarked. With "新規ﾚｲﾔｰ" a line committed in A as a text layer and edited again
// ("文字再編集"), then B's caption clicked: A's text layer shows again. Edited once more into
// a longer line and taken back with Ctrl+Z, the layer comes back as it was, shown.
TEST(RtxText, TextLeftForAnotherPictureStaysInItsOwn) {
  TwoWhitePictures two("rtxtextleave");
  ASSERT_NO_FATAL_FAILURE(two.Open());
  driver::Program& rtx = two.rtx;
  HWND frame = two.frame, box = two.box, docA = two.docA, docB = two.docB, viewA = two.viewA, viewB = two.viewB;
  two.Activate(docA);
  const driver::Shot whiteA = two.Settled(viewA), whiteB = two.Settled(viewB);
  RECT b{};
  GetClientRect(box, &b);
  const POINT lineTool{b.right / 4, b.bottom * 11 / 26}, rectangleTool{b.right / 4, b.bottom / 26};
  driver::ClickInPlace(box, lineTool);  // "１行文字入力"
  rtx.WaitIdle();
  driver::Click(viewA, POINT{30, 40});
  rtx.WaitIdle();
  driver::Type(viewA, "AAAA");
  rtx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil([&] { return Differing(whiteA, driver::Shot::OfWindow(viewA)) > 100; }, 5000))
      << "the line shows in A" << driver::Shot::OfScreen().Save("rtx-text-leave-typed");
  const driver::Shot leftA = two.LeaveForB(
      [&] {
        driver::Click(viewB, POINT{30, 40});
        rtx.WaitIdle();
      },
      whiteB, "line", "rtx-text-leave-b-clicked");
  EXPECT_LT(100, Differing(whiteA, leftA)) << "the line is in A";
  EXPECT_TRUE(TwoWhitePictures::Marked(docA)) << driver::Text(docA);
  driver::ClickInPlace(box, rectangleTool);
  rtx.WaitIdle();

  // A text layer in A, edited again, and B's caption clicked.
  two.Activate(docA);
  driver::ClickInPlace(box, lineTool);
  rtx.WaitIdle();
  ASSERT_NE(nullptr, NewLayerOn(rtx));
  driver::Click(viewA, POINT{30, 100});
  rtx.WaitIdle();
  driver::Type(viewA, "Hello");
  driver::Key(viewA, VK_RETURN);
  rtx.WaitIdle();
  driver::ClickInPlace(box, rectangleTool);
  rtx.WaitIdle();
  const driver::Shot layered = two.Settled(viewA);
  ASSERT_LT(Differing(leftA, layered), Differing(whiteA, layered)) << "the text layer shows";
  StartReEdit(rtx, frame, "rtx-text-leave-re-edit");
  ASSERT_TRUE(driver::WaitUntil([&] { return !driver::Shot::OfWindow(viewA).SameAs(layered); }, 5000))
      << "the frame of the text edited again" << driver::Shot::OfScreen().Save("rtx-text-leave-re-edit-screen");
  const driver::Shot reEditLeft = two.LeaveForB([] {}, whiteB, "text edited again", "rtx-text-leave-re-edit-left");
  EXPECT_EQ(0, Differing(layered, reEditLeft)) << "A's text layer shows again, as it was";

  // Edited into a longer line, then taken back: the layer is back, shown, its tick in the
  // layer palette as before the edit. やり直し gives the longer line again and Ctrl+Z takes
  // it back once more, the old layer shown again each time.
  two.Activate(docA);
  HWND rows = driver::FindChild(rtx.WaitForWindow("RtxToolWin", "ﾚｲﾔｰ"), "LayerListBox");
  ASSERT_NE(nullptr, rows);
  // The top row's visibility tick (the text layer's): the first 14 dots of its 42.
  const RECT tick{0, 0, 13, 41};
  const driver::Shot shownTick = driver::Shot::OfWindow(rows);
  StartReEdit(rtx, frame, "rtx-text-leave-re-edit-2");
  driver::Type(viewA, " 2");
  driver::Key(viewA, VK_RETURN);
  rtx.WaitIdle();
  driver::ClickInPlace(box, rectangleTool);
  rtx.WaitIdle();
  const driver::Shot longer = two.Settled(viewA);
  EXPECT_LT(50, Differing(layered, longer)) << "the longer line";
  struct Turn {
    bool undo;
    const char* name;
  };
  for (const Turn turn : {Turn{true, "rtx-text-leave-undone"}, Turn{false, "rtx-text-leave-redone"},
                          Turn{true, "rtx-text-leave-undone-again"}}) {
    SCOPED_TRACE(turn.name);
    if (turn.undo) {
      driver::Key(docA, 'Z', MOD_CONTROL);
    } else {
      driver::ChooseMenu(frame, "ER");  // 編集 › やり直し
    }
    rtx.WaitIdle();
    const driver::Shot& want = turn.undo ? layered : longer;
    driver::Shot shown = two.Settled(viewA);
    driver::WaitUntil([&] { return (shown = two.Settled(viewA)).SameAs(want); }, 5000);
    shown.Save(turn.name);
    EXPECT_EQ(0, Differing(want, shown)) << (turn.undo ? "the old text layer is back, shown" : "the longer line again")
                                         << driver::Shot::OfScreen().Save(std::string(turn.name) + "-screen");
    driver::Shot ticks = driver::Shot::OfWindow(rows);
    driver::WaitUntil([&] { return DifferingIn(shownTick, ticks = driver::Shot::OfWindow(rows), tick) == 0; }, 5000);
    EXPECT_EQ(0, DifferingIn(shownTick, ticks, tick)) << "the top layer's tick on" << ticks.Save(std::string(turn.name) + "-layers");
  }
  // The picture as the program keeps it: the text layer "Hello" shown over the background.
  const std::string kept = two.folder.File("kept.qrp");
  rtxjourney::SaveAs(rtx, frame, kept);
  QrpContent back;
  ASSERT_EQ(kQrpOk, ReadQrpFile(kept.c_str(), back, nullptr));
  ASSERT_EQ(2u, back.layers.size());
  EXPECT_EQ("Hello", back.layers[1].name);
  EXPECT_EQ(2u, back.layers[1].flags & 2) << "the text layer shown";
  EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, frame));
}

// Two white pictures, A above B. A box text laid out in A from "文字編集", then B's caption
// clicked and a click in B's picture (its own "文字編集" answered with Esc): the text went into
// A, and B is as it was, unchanged and unmarked. Then with "新規ﾚｲﾔｰ" a line typed into A and B
// clicked the same way: the line is a layer of A; B, saved in the program's own format, still
// holds its one layer.
TEST(RtxText, BoxTextAndALayerLineLeftForAnotherPictureStayInTheirOwn) {
  TwoWhitePictures two("rtxboxleave");
  ASSERT_NO_FATAL_FAILURE(two.Open());
  driver::Program& rtx = two.rtx;
  HWND frame = two.frame, box = two.box, docA = two.docA, docB = two.docB, viewA = two.viewA, viewB = two.viewB;
  // A click in B with a text tool in force: the box-text tool asks for its text there, and
  // the question is put away.
  const auto clickInB = [&](POINT at) {
    driver::Click(viewB, at);
    rtx.WaitIdle();
    if (HWND dialog = rtx.WaitForWindow("#32770", "文字編集", 3000)) {
      driver::Key(dialog, VK_ESCAPE);
      EXPECT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32770", "文字編集") == nullptr; }, 5000));
      rtx.WaitIdle();
    }
  };
  two.Activate(docA);
  const driver::Shot whiteA = two.Settled(viewA), whiteB = two.Settled(viewB);
  RECT b{};
  GetClientRect(box, &b);
  const POINT boxTool{b.right * 3 / 4, b.bottom * 11 / 26}, lineTool{b.right / 4, b.bottom * 11 / 26},
      rectangleTool{b.right / 4, b.bottom / 26};
  driver::ClickInPlace(box, boxTool);  // "複数文字入力"
  rtx.WaitIdle();
  driver::Click(viewA, POINT{20, 40});
  HWND dialog = rtx.WaitForWindow("#32770", "文字編集");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(frame);
  HWND edit = driver::FindChild(dialog, "Edit");
  ASSERT_NE(nullptr, edit);
  driver::Click(edit, POINT{5, 5});
  driver::Type(edit, "BBBB");
  driver::ClickInPlace(driver::FindChild(dialog, "Button", 6232), POINT{5, 5});
  ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32770", "文字編集") == nullptr; }, 5000));
  rtx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil([&] { return Differing(whiteA, driver::Shot::OfWindow(viewA)) > 100; }, 5000))
      << "the box text shows in A" << driver::Shot::OfScreen().Save("rtx-box-leave-laid-out");
  const driver::Shot boxLeftA =
      two.LeaveForB([&] { clickInB(POINT{30, 40}); }, whiteB, "box text", "rtx-box-leave-b-clicked");
  EXPECT_LT(100, Differing(whiteA, boxLeftA)) << "the box text is in A";
  EXPECT_TRUE(TwoWhitePictures::Marked(docA)) << driver::Text(docA);
  driver::ClickInPlace(box, rectangleTool);
  rtx.WaitIdle();

  // A line with "新規ﾚｲﾔｰ" typed into A, B clicked.
  two.Activate(docA);
  driver::ClickInPlace(box, lineTool);  // "１行文字入力"
  rtx.WaitIdle();
  ASSERT_NE(nullptr, NewLayerOn(rtx));
  driver::Click(viewA, POINT{30, 110});
  rtx.WaitIdle();
  driver::Type(viewA, "CCCC");
  rtx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil([&] { return Differing(boxLeftA, driver::Shot::OfWindow(viewA)) > 100; }, 5000))
      << "the line shows in A" << driver::Shot::OfScreen().Save("rtx-box-leave-line-typed");
  const driver::Shot lineLeftA =
      two.LeaveForB([&] { clickInB(POINT{30, 110}); }, whiteB, "line", "rtx-box-leave-line-left");
  EXPECT_LT(100, Differing(boxLeftA, lineLeftA)) << "the line is in A";
  driver::ClickInPlace(box, rectangleTool);
  rtx.WaitIdle();
  // Each saved in the program's own format: B with its one layer (no layer list is written
  // for it), A with the line as a layer of its own over the background.
  const std::string savedB = two.folder.File("B.qrp"), savedA = two.folder.File("A.qrp");
  rtxjourney::SaveAs(rtx, frame, savedB);
  two.Activate(docA);
  rtxjourney::SaveAs(rtx, frame, savedA);
  QrpContent backB, backA;
  ASSERT_EQ(kQrpOk, ReadQrpFile(savedB.c_str(), backB, nullptr));
  ASSERT_EQ(kQrpOk, ReadQrpFile(savedA.c_str(), backA, nullptr));
  EXPECT_EQ(0u, backB.layers.size()) << "B gained no layer";
  ASSERT_EQ(2u, backA.layers.size());
  EXPECT_EQ("CCCC", backA.layers[1].name);
  EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, frame));
}

// A text layer saved in the program's own format, edited again ("文字再編集", a few letters
// typed), then ファイル › 上書き保存 (its question answered はい) while the edit goes on: the file holds the text layer
// shown, as the user sees it, not lifted out; the edit still goes on after the save.
TEST(RtxText, ASaveDuringAReEditWritesTheTextLayerShown) {
  driver::ProgramFolder folder("rtxtextsavere");
  const std::string photo = folder.File("white.bmp"), saved = folder.File("text.qrp");
  WriteWhitePhoto(photo);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box, view = open.view;
  RECT b{};
  GetClientRect(box, &b);
  const POINT lineTool{b.right / 4, b.bottom * 11 / 26}, rectangleTool{b.right / 4, b.bottom / 26};
  driver::ClickInPlace(box, lineTool);  // "１行文字入力"
  rtx.WaitIdle();
  ASSERT_NE(nullptr, NewLayerOn(rtx));
  driver::Click(view, POINT{30, 60});
  rtx.WaitIdle();
  driver::Type(view, "Hello");
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  driver::ClickInPlace(box, rectangleTool);
  rtx.WaitIdle();
  rtxjourney::SaveAs(rtx, frame, saved);
  const auto writeTime = [&] {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(saved.c_str(), GetFileExInfoStandard, &data);
    return (uint64_t)data.ftLastWriteTime.dwHighDateTime << 32 | data.ftLastWriteTime.dwLowDateTime;
  };
  const uint64_t first = writeTime();
  const driver::Shot layered = driver::Shot::OfWindow(view);
  StartReEdit(rtx, frame, "rtx-text-save-re-edit");
  driver::Type(view, "!");
  rtx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil([&] { return !driver::Shot::OfWindow(view).SameAs(layered); }, 5000))
      << "the text edited again" << driver::Shot::OfScreen().Save("rtx-text-save-re-edit-screen");
  // The file's time moves on a coarse clock: a moment is let pass before the save.
  driver::WaitUntil([&] {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return ((uint64_t)now.dwHighDateTime << 32 | now.dwLowDateTime) > first + 20000000;
  }, 5000);
  driver::ChooseMenu(frame, "FS");
  // The question whether the file is to be written over, answered はい.
  HWND ask = rtx.WaitForWindow("#32770", kTextTitle);
  ASSERT_NE(nullptr, ask) << driver::Shot::OfScreen().Save("rtx-text-save-re-edit-no-question");
  ASSERT_TRUE(rtxjourney::Answer(rtx, ask, 'Y'));
  ASSERT_TRUE(driver::WaitUntil([&] { return writeTime() != first && !rtx.FindWindow("#32770"); }, 30000))
      << driver::DescribeWindows(rtx.FindWindow("#32770")) << driver::Shot::OfScreen().Save("rtx-text-save-re-edit-not-saved");
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-text-save-re-edit-saved");
  QrpContent back;
  ASSERT_EQ(kQrpOk, ReadQrpFile(saved.c_str(), back, nullptr));
  ASSERT_EQ(2u, back.layers.size());
  EXPECT_EQ("Hello", back.layers[1].name);
  EXPECT_EQ(2u, back.layers[1].flags & 2) << "the text layer shown";
  EXPECT_FALSE(driver::Shot::OfWindow(view).SameAs(layered)) << "the edit goes on";
  EXPECT_EQ(0u, rtxjourney::CloseWithoutSaving(rtx, frame));
}
