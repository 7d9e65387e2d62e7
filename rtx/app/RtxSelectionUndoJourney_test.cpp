// Selections and undo in RTX.EXE as a user meets them: every Ctrl-drag of a selection leaves
// a copy; Ctrl+X of a moved selection takes only what floats; a selection lifted on the
// background layer stays there when the layer palette's row of another layer is clicked; a
// picture of two layers saved as BMP still asks to be saved when it is closed; Ctrl+Z in
// another picture takes nothing of the first picture's back; a moved selection waits under
// the hand scroll; the pen's square ends its drag when a menu takes the mouse; a copy over a
// layer takes what the picture shows; a move shows in another window on the photo; and a
// selection put down over the mask leaves what the mask keeps; and Ctrl+C leaves a selection
// selected, a moved one put down where it floats.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/RtxJourneyPhotos.h"
#include "rtx/core/base/RtxIds.h"

namespace {

constexpr const char* kTitle = "Corvinaフォトレタッチ";

// A drag with Ctrl held at the display from before the press to after the release. It starts
// after a pause longer than a double-click, as a hand's next drag from where the last one
// ended does.
void CtrlDrag(driver::Program& rtx, HWND view, POINT from, POINT to) {
  Sleep(GetDoubleClickTime() + 100);
  driver::DisplayInput("keydown ctrl");
  rtx.WaitIdle();
  driver::Drag(view, from, to);
  driver::DisplayInput("keyup ctrl");
  rtx.WaitIdle();
}

// The program closed, each question about a changed picture answered No.
void EndAnsweringNo(driver::Program& rtx, HWND frame) {
  PostMessageA(frame, WM_CLOSE, 0, 0);
  for (int i = 0; i < 4 && rtx.Running(); ++i) {
    driver::WaitUntil([&] { return rtx.FindWindow("#32770", kTitle) != nullptr || !rtx.Running(); });
    if (HWND question = rtx.FindWindow("#32770", kTitle)) driver::Key(question, 'N');
    rtx.WaitIdle();
  }
  EXPECT_EQ(0u, rtx.WaitForExit());
}

// Every pixel its own colour: blue the column, green the row.
void Photo(const std::string& path, int w, int h) {
  rtxjourney::WritePhoto(path, w, h, [](int x, int y, unsigned char* p) {
    p[0] = (unsigned char)x, p[1] = (unsigned char)y, p[2] = 60;
  });
}

// RTX started from its program folder on a photo of 240 x 160 (Photo) written there, the
// full menu chosen; before holds the photo's pixels.
struct PhotoRun {
  explicit PhotoRun(const char* tag)
      : folder(tag), photo(folder.File("photo.bmp")), before(Written(photo)),
        rtx(folder, "RTX.EXE", "\"" + photo + "\""), open(rtxjourney::OpenWithFullMenu(rtx)) {}
  driver::ProgramFolder folder;
  std::string photo;
  std::vector<uint32_t> before;
  driver::Program rtx;
  rtxjourney::OpenPhoto open;

 private:
  static std::vector<uint32_t> Written(const std::string& path) {
    Photo(path, 240, 160);
    int w = 0, h = 0;
    return rtxjourney::ReadPhoto(path, &w, &h);
  }
};

TEST(RtxSelectionUndo, CopiesCutsLayersAndTheLayeredSave) {
  if (!driver::DisplayInputAvailable()) GTEST_SKIP() << "no input at the display";
  PhotoRun run("rtxselundo");
  const driver::ProgramFolder& folder = run.folder;
  const std::vector<uint32_t>& before = run.before;
  ASSERT_EQ(240u * 160u, before.size());
  driver::Program& rtx = run.rtx;
  const rtxjourney::OpenPhoto& open = run.open;
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  int w = 0, h = 0;
  HWND frame = open.frame, box = open.box, view = open.view;
  auto at = [](const std::vector<uint32_t>& v, int x, int y) { return v[(size_t)y * 240 + x]; };

  // (20, 20)-(39, 39) selected and Ctrl-dragged twice by 50 dots: the source and two copies.
  rtxjourney::SelectBlock(rtx, box, view, POINT{20, 20}, POINT{39, 39});
  CtrlDrag(rtx, view, POINT{30, 30}, POINT{80, 30});
  driver::Shot::OfWindow(view).Save("rtx-ctrl-drag-1");
  CtrlDrag(rtx, view, POINT{80, 30}, POINT{130, 30});
  driver::Shot::OfWindow(view).Save("rtx-ctrl-drag-2");
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  // (20, 100)-(39, 119) moved by 50 dots and cut with Ctrl+X: its place stays cut, the place
  // it floated over keeps the photo.
  rtxjourney::SelectBlock(rtx, box, view, POINT{20, 100}, POINT{39, 119});
  driver::Drag(view, POINT{30, 110}, POINT{80, 110});
  rtx.WaitIdle();
  driver::Key(view, 'X', MOD_CONTROL);
  rtx.WaitIdle();
  const std::string edited = folder.File("edited.bmp");
  rtxjourney::SaveAs(rtx, frame, edited);
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(edited, &w, &h);
  ASSERT_EQ(240u * 160u, after.size()) << edited;
  for (POINT q : {POINT{20, 20}, POINT{30, 30}, POINT{39, 39}}) {
    EXPECT_EQ(at(before, q.x, q.y), at(after, q.x, q.y)) << "the source " << q.x << "," << q.y;
    EXPECT_EQ(at(before, q.x, q.y), at(after, q.x + 50, q.y)) << "the first copy " << q.x << "," << q.y;
    EXPECT_EQ(at(before, q.x, q.y), at(after, q.x + 100, q.y)) << "the second copy " << q.x << "," << q.y;
  }
  const uint32_t hole = at(after, 30, 110);
  EXPECT_NE(at(before, 30, 110), hole) << "the place the cut selection left";
  EXPECT_EQ(hole, at(after, 20, 100));
  for (POINT q : {POINT{70, 100}, POINT{80, 110}, POINT{89, 119}})
    EXPECT_EQ(at(before, q.x, q.y), at(after, q.x, q.y)) << "under the cut selection " << q.x << "," << q.y;

  // A new layer ("ﾚｲﾔｰ" > new) over the photo; the background's row clicked in the layer
  // palette, a block of it lifted and moved, then the new layer's row clicked and Esc
  // pressed: the move lies on the background, and the new layer stays empty.
  driver::ChooseMenu(frame, "YN");
  rtx.WaitIdle();
  ASSERT_TRUE(rtxjourney::MenuItemOnce(frame, CM_RTX_LAYER_DELETE, [](const driver::MenuItem& item) { return item.enabled; }))
      << "a layer above the background";
  HWND layers = rtx.FindWindow("RtxToolWin", "ﾚｲﾔｰ");
  if (!layers || !IsWindowVisible(layers)) {
    driver::ChooseMenu(frame, "VL");
    layers = rtx.WaitForWindow("RtxToolWin", "ﾚｲﾔｰ");
  }
  ASSERT_NE(nullptr, layers) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  HWND rows = driver::FindChild(layers, "LayerListBox");
  ASSERT_NE(nullptr, rows) << driver::DescribeWindows(layers);
  constexpr int rowHeight = 42;
  RECT listArea{};
  GetClientRect(rows, &listArea);
  // The top row is the new layer, the next the background.
  auto clickRow = [&](int row) {
    driver::Click(rows, POINT{listArea.right * 2 / 3, row * rowHeight + rowHeight / 2});
    rtx.WaitIdle();
  };
  clickRow(1);
  rtxjourney::SelectBlock(rtx, box, view, POINT{150, 100}, POINT{169, 119});
  driver::Drag(view, POINT{160, 110}, POINT{200, 110});
  rtx.WaitIdle();
  clickRow(0);
  driver::Key(view, VK_ESCAPE);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-selection-stays-on-its-layer");
  // Saved as BMP: the file holds the picture merged, and the picture stays changed.
  const std::string layered = folder.File("layered.bmp");
  rtxjourney::SaveAs(rtx, frame, layered);
  const std::vector<uint32_t> merged = rtxjourney::ReadPhoto(layered, &w, &h);
  ASSERT_EQ(240u * 160u, merged.size()) << layered;
  for (POINT q : {POINT{150, 100}, POINT{160, 110}, POINT{169, 119}})
    EXPECT_EQ(at(before, q.x, q.y), at(merged, q.x + 40, q.y)) << "moved on the background " << q.x << "," << q.y;
  EXPECT_EQ(hole, at(merged, 155, 105)) << "the place it left, in the background colour";
  EXPECT_EQ(at(before, 140, 60), at(merged, 140, 60)) << "the new layer shows nothing";
  const std::string caption = rtxjourney::DocumentCaption(frame);
  EXPECT_EQ(" *", caption.substr(caption.size() >= 2 ? caption.size() - 2 : 0)) << caption;
  // Closed, it asks to be saved; Cancel keeps it open.
  driver::Key(frame, VK_F4, MOD_CONTROL);
  HWND ask = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, ask) << "the close asks";
  EXPECT_NE(std::string::npos, driver::DescribeWindows(ask).find("は変更されています。保存しますか？"))
      << driver::DescribeWindows(ask);
  ASSERT_TRUE(rtxjourney::Answer(rtx, ask, VK_ESCAPE));
  EXPECT_FALSE(rtxjourney::DocumentCaption(frame).empty()) << "still open";

  EndAnsweringNo(rtx, frame);
}

// A block selected with the rectangle selection and copied with Ctrl+C is still selected: 切り
// 取り and コピー stay offered in 編集 and its marching frame stays on the picture. Moved and copied
// again, it goes down where it floats and stays selected there: its frame is there, and
// Delete then clears that place (a selection still floating would be dropped by Delete and
// leave the photo under it).
TEST(RtxSelectionUndo, ACopyKeepsTheSelectionAndPutsAMovedOneDown) {
  if (!driver::DisplayInputAvailable()) GTEST_SKIP() << "no input at the display";
  PhotoRun run("rtxselcopy");
  ASSERT_EQ(240u * 160u, run.before.size());
  ASSERT_NE(nullptr, run.open.view) << driver::DescribeWindows(run.open.frame);
  const std::vector<uint32_t>& before = run.before;
  driver::Program& rtx = run.rtx;
  HWND frame = run.open.frame, view = run.open.view;
  auto at = [](const std::vector<uint32_t>& v, int x, int y) { return v[(size_t)y * 240 + x]; };
  // The view shows the photo dot for dot from its top left: the dots of the rectangle's edge
  // band (two dots either side of its border) that show other than the photo: the frame.
  auto framed = [&](RECT r) {
    const driver::Shot shot = driver::Shot::OfWindow(view);
    int other = 0;
    for (int y = r.top - 2; y <= r.bottom + 2; ++y)
      for (int x = r.left - 2; x <= r.right + 2; ++x) {
        const bool band = x <= r.left + 2 || x >= r.right - 2 || y <= r.top + 2 || y >= r.bottom - 2;
        if (!band || x < 0 || y < 0 || x >= 240 || y >= 160) continue;
        const COLORREF c = shot.Pixel(x, y);
        other += at(before, x, y) != ((uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c));
      }
    return other;
  };
  auto offered = [&](UINT id) {
    return rtxjourney::MenuItemOnce(frame, id, [](const driver::MenuItem& item) { return item.enabled; }).has_value();
  };
  const RECT first{20, 20, 79, 59}, moved{80, 60, 139, 99};
  ASSERT_TRUE(driver::WaitUntil([&] { return framed(first) == 0; }, 5000))
      << "the photo shown, no frame before the selection " << driver::Shot::OfWindow(view).Save("rtx-copy-no-frame");
  ASSERT_TRUE(rtxjourney::MenuItemOnce(frame, CM_RTX_CUT, [](const driver::MenuItem& item) { return !item.enabled; }))
      << "切り取り greyed with nothing selected";
  rtxjourney::SelectBlock(rtx, run.open.box, view, POINT{first.left, first.top}, POINT{first.right, first.bottom});
  ASSERT_TRUE(driver::WaitUntil([&] { return framed(first) > 40; }, 5000)) << "the selection's frame";
  ASSERT_TRUE(offered(CM_RTX_CUT)) << "切り取り with a selection";

  driver::Key(view, 'C', MOD_CONTROL);
  rtx.WaitIdle();
  int w = 0, h = 0;
  std::vector<uint32_t> copied;
  ASSERT_TRUE(driver::WaitUntil([&] {
    copied = rtxjourney::ClipboardDib(&w, &h);
    return !copied.empty();
  })) << "the copy on the clipboard";
  ASSERT_EQ(60, w);
  ASSERT_EQ(40, h);
  EXPECT_EQ(at(before, 20, 20), copied[0]);
  EXPECT_EQ(at(before, 79, 59), copied[(size_t)39 * 60 + 59]);
  EXPECT_TRUE(offered(CM_RTX_CUT)) << "切り取り after the copy";
  EXPECT_TRUE(offered(CM_RTX_COPY)) << "コピー after the copy";
  EXPECT_GT(framed(first), 40) << "the frame after the copy " << driver::Shot::OfWindow(view).Save("rtx-copy-kept");

  // Moved by (60, 40), it floats there; Ctrl+C puts it down there and keeps it selected.
  driver::Drag(view, POINT{50, 40}, POINT{110, 80});
  rtx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil([&] { return framed(moved) > 40; }, 5000))
      << "the frame where it floats " << driver::Shot::OfWindow(view).Save("rtx-copy-floating");
  driver::Key(view, 'C', MOD_CONTROL);
  rtx.WaitIdle();
  EXPECT_TRUE(offered(CM_RTX_CUT)) << "切り取り after the copy of the moved selection";
  EXPECT_TRUE(offered(CM_RTX_COPY)) << "コピー after the copy of the moved selection";
  EXPECT_GT(framed(moved), 40) << "the frame after the copy "
                               << driver::Shot::OfWindow(view).Save("rtx-copy-moved-kept");
  driver::Key(view, VK_DELETE);
  rtx.WaitIdle();
  const std::string saved = run.folder.File("copied.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(240u * 160u, after.size()) << saved;
  const uint32_t hole = at(after, 30, 30);
  EXPECT_NE(at(before, 30, 30), hole) << "the place the selection was moved from";
  for (POINT q : {POINT{80, 60}, POINT{110, 80}, POINT{139, 99}})
    EXPECT_EQ(hole, at(after, q.x, q.y)) << "Delete cleared where it was put down: " << q.x << "," << q.y;
  EXPECT_EQ(at(before, 150, 110), at(after, 150, 110)) << "beside it the photo stays";
  EndAnsweringNo(rtx, frame);
}

// "表示イメージを選択対象にする" is on from the start: a block selected over a new layer that covers only part
// of it, copied and pasted elsewhere, brings what the picture shows there, the photo under
// the layer included; the place it was copied from stays as it was.
TEST(RtxSelectionUndo, ACopyOverALayerTakesWhatThePictureShows) {
  if (!driver::DisplayInputAvailable()) GTEST_SKIP() << "no input at the display";
  PhotoRun run("rtxselall");
  const driver::ProgramFolder& folder = run.folder;
  const std::vector<uint32_t>& before = run.before;
  ASSERT_EQ(240u * 160u, before.size());
  driver::Program& rtx = run.rtx;
  const rtxjourney::OpenPhoto& open = run.open;
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  int w = 0, h = 0;
  HWND frame = open.frame, box = open.box, view = open.view;
  auto at = [](const std::vector<uint32_t>& v, int x, int y) { return v[(size_t)y * 240 + x]; };

  // (20, 20)-(39, 39) of the photo copied onto a new layer ("ﾚｲﾔｰ" > new). A paste lies in
  // the middle of the visible picture, at (109, 69) for a block of 20 dots in this window: the
  // layer covers (109, 69)-(128, 88) only.
  const POINT middle{109, 69};
  rtxjourney::SelectBlock(rtx, box, view, POINT{20, 20}, POINT{39, 39});
  driver::Key(view, 'C', MOD_CONTROL);
  rtx.WaitIdle();
  driver::ChooseMenu(frame, "YN");
  rtx.WaitIdle();
  driver::Key(view, 'V', MOD_CONTROL);
  rtx.WaitIdle();
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  // (100, 60)-(119, 79) selected on the layer, its lower right corner from (109, 69) on the
  // layer's: copied, pasted (in the middle again) and dragged to (20, 20).
  rtxjourney::SelectBlock(rtx, box, view, POINT{100, 60}, POINT{119, 79});
  driver::Key(view, 'C', MOD_CONTROL);
  rtx.WaitIdle();
  driver::Key(view, 'V', MOD_CONTROL);
  rtx.WaitIdle();
  driver::Drag(view, POINT{middle.x + 10, middle.y + 10}, POINT{30, 30});
  rtx.WaitIdle();
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-all-layers-copy");
  const std::string saved = folder.File("saved.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(240u * 160u, after.size()) << saved;
  ASSERT_EQ(at(before, 20, 20), at(after, middle.x, middle.y)) << "the first paste lies in the middle";
  // The copy at (20, 20): its pixels from (9, 9) on are the layer's, the others the photo's.
  for (POINT q : {POINT{9, 9}, POINT{19, 19}, POINT{15, 12}})
    EXPECT_EQ(at(before, 20 + q.x - 9, 20 + q.y - 9), at(after, 20 + q.x, 20 + q.y))
        << "the layer's part " << q.x << "," << q.y;
  for (POINT q : {POINT{0, 0}, POINT{8, 8}, POINT{19, 0}, POINT{0, 19}, POINT{15, 4}})
    EXPECT_EQ(at(before, 100 + q.x, 60 + q.y), at(after, 20 + q.x, 20 + q.y)) << "the photo under it " << q.x << "," << q.y;
  EXPECT_EQ(at(before, 105, 65), at(after, 105, 65)) << "the copy's source stays";
  EXPECT_EQ(at(before, 25, 25), at(after, 114, 74));
  EndAnsweringNo(rtx, frame);
}

// A second window on the photo ("ｳｨﾝﾄﾞｳ" > "新しいウィンドウ"): a block moved in the first one
// shows moved in the second at the drag's release, while it still floats; neither window
// moves or changes its size.
TEST(RtxSelectionUndo, AMoveShowsInTheOtherWindowOnThePhoto) {
  if (!driver::DisplayInputAvailable()) GTEST_SKIP() << "no input at the display";
  PhotoRun run("rtxseltwo");
  const std::vector<uint32_t>& before = run.before;
  ASSERT_EQ(240u * 160u, before.size());
  driver::Program& rtx = run.rtx;
  const rtxjourney::OpenPhoto& open = run.open;
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box, view = open.view;
  auto at = [&](int x, int y) { return before[(size_t)y * 240 + x]; };
  HWND client = driver::FindChild(frame, "MDIClient");
  HWND first = GetWindow(client, GW_CHILD);
  driver::ChooseMenu(frame, "WN");
  rtx.WaitIdle();
  HWND second = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    second = GetWindow(client, GW_CHILD);
    return second && second != first;
  })) << "a second window in front; " << driver::DescribeWindows(client);
  // The second window below the first, so that both show the photo whole.
  RECT a{};
  GetWindowRect(first, &a);
  MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&a), 2);
  SetWindowPos(second, nullptr, a.left, a.bottom + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  rtx.WaitIdle();
  HWND other = rtxjourney::ViewOf(second);
  // A click on the first window's photo brings it to the front (the click only activates).
  driver::Click(view, POINT{200, 140});
  rtx.WaitIdle();
  auto place = [](HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
  };
  const std::vector<LONG> firstAt = place(first), secondAt = place(second);
  auto shown = [&](int x, int y) {
    const COLORREF c = driver::Shot::OfWindow(other).Pixel(x, y);
    return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
  };
  ASSERT_EQ(at(120, 80), shown(120, 80)) << "the second window shows the photo";
  rtxjourney::SelectBlock(rtx, box, view, POINT{20, 20}, POINT{39, 39});
  driver::Drag(view, POINT{30, 30}, POINT{130, 90});
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-move-in-two-windows");
  EXPECT_EQ(at(20, 20), shown(120, 80)) << "the moved block in the other window";
  EXPECT_EQ(at(39, 39), shown(139, 99));
  EXPECT_EQ(firstAt, place(first)) << "the window it was moved in stays";
  EXPECT_EQ(secondAt, place(second)) << "the other window stays";
  EndAnsweringNo(rtx, frame);
}

// Two photos open, a stroke on the smaller one, the larger one brought to the front with
// Ctrl+F6 and Ctrl+Z pressed there: it stays as it was; back on the smaller one, Ctrl+Z
// takes the stroke back.
TEST(RtxSelectionUndo, UndoStaysWithItsPicture) {
  driver::ProgramFolder folder("rtxundotwo");
  const std::string small = folder.File("small.bmp"), large = folder.File("large.bmp");
  Photo(small, 120, 80);
  Photo(large, 200, 150);
  driver::Program rtx(folder, "RTX.EXE", "\"" + small + "\" \"" + large + "\"");
  HWND question = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, question);
  driver::Key(question, VK_DOWN);  // the full menu
  driver::Key(question, VK_RETURN);
  HWND frame = rtx.WaitForWindow("ov:QuorTry2PP32Class");
  ASSERT_NE(nullptr, frame);
  HWND client = driver::FindChild(frame, "MDIClient");
  ASSERT_TRUE(driver::WaitUntil([&] {
    HWND first = GetWindow(client, GW_CHILD);
    return first && GetWindow(first, GW_HWNDNEXT);
  })) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  auto front = [&] { return GetWindow(client, GW_CHILD); };
  auto frontIs = [&](const char* name) { return rtxjourney::DocumentCaption(frame).find(name) != std::string::npos; };
  if (!frontIs("small")) {
    driver::Key(frame, VK_F6, MOD_CONTROL);
    ASSERT_TRUE(driver::WaitUntil([&] { return frontIs("small"); })) << rtxjourney::DocumentCaption(frame);
    rtx.WaitIdle();
  }
  HWND smallView = rtxjourney::ViewOf(front());
  HWND box = rtxjourney::ToolBox(rtx);
  ASSERT_NE(nullptr, box);
  RECT toolArea{};
  GetClientRect(box, &toolArea);
  driver::ClickInPlace(box, POINT{toolArea.right * 3 / 4, toolArea.bottom * 7 / 26});  // the brush
  rtx.WaitIdle();
  RECT v{};
  GetClientRect(smallView, &v);
  const POINT middle{v.right / 2, v.bottom / 2};
  const uint32_t unpainted = driver::Shot::OfWindow(smallView).Pixel(middle.x, middle.y);
  driver::Drag(smallView, POINT{v.right / 5, middle.y}, POINT{v.right * 4 / 5, middle.y});
  rtx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil(
      [&] { return driver::Shot::OfWindow(smallView).Pixel(middle.x, middle.y) != unpainted; }, 5000))
      << "the brush painted";

  driver::Key(frame, VK_F6, MOD_CONTROL);
  ASSERT_TRUE(driver::WaitUntil([&] { return frontIs("large"); })) << rtxjourney::DocumentCaption(frame);
  rtx.WaitIdle();
  driver::Key(frame, 'Z', MOD_CONTROL);
  rtx.WaitIdle();
  const std::string largeSaved = folder.File("large2.bmp");
  rtxjourney::SaveAs(rtx, frame, largeSaved);
  int w = 0, h = 0;
  EXPECT_EQ(rtxjourney::ReadPhoto(large, &w, &h), rtxjourney::ReadPhoto(largeSaved, &w, &h))
      << "the larger photo as it was opened";

  driver::Key(frame, VK_F6, MOD_CONTROL);
  ASSERT_TRUE(driver::WaitUntil([&] { return frontIs("small"); })) << rtxjourney::DocumentCaption(frame);
  rtx.WaitIdle();
  driver::Key(frame, 'Z', MOD_CONTROL);
  rtx.WaitIdle();
  const std::string smallSaved = folder.File("small2.bmp");
  rtxjourney::SaveAs(rtx, frame, smallSaved);
  EXPECT_EQ(rtxjourney::ReadPhoto(small, &w, &h), rtxjourney::ReadPhoto(smallSaved, &w, &h))
      << "the stroke taken back";

  EndAnsweringNo(rtx, frame);
}

// The mask in effect keeps what it covers from a selection put down over it. A block of the
// photo, (100, 20)-(139, 59), masked with "ﾏｽｸ" > "選択イメージをマスクに追加"; another block
// dragged half onto it and put down with Enter: the half over the mask is not there, the
// other half is. A third block dragged half onto the mask and freed from it where it floats
// ("選択イメージをマスクから削除") shows there at once and lands whole.
TEST(RtxSelectionUndo, ASelectionPutDownOverTheMaskLeavesWhatTheMaskKeeps) {
  if (!driver::DisplayInputAvailable()) GTEST_SKIP() << "no input at the display";
  PhotoRun run("rtxselmask");
  const driver::ProgramFolder& folder = run.folder;
  const std::vector<uint32_t>& before = run.before;
  ASSERT_EQ(240u * 160u, before.size());
  driver::Program& rtx = run.rtx;
  const rtxjourney::OpenPhoto& open = run.open;
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box, view = open.view;
  auto at = [](const std::vector<uint32_t>& v, int x, int y) { return v[(size_t)y * 240 + x]; };
  auto maskMenu = [&](char item, UINT id) {
    ASSERT_TRUE(driver::WaitUntil([&] {
      const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
      const driver::MenuItem* found = driver::FindMenuItem(menus, id);
      return found && found->enabled;
    })) << item << " offered with the selection";
    driver::ChooseMenu(frame, std::string("M") + item);
    rtx.WaitIdle();
  };
  rtxjourney::SelectBlock(rtx, box, view, POINT{100, 20}, POINT{139, 59});
  maskMenu('G', CM_RTX_MASK_ADD_SELECTION);
  // (20, 100)-(59, 119) moved by (60, -60): (80, 40)-(119, 59), its right half on the mask.
  rtxjourney::SelectBlock(rtx, box, view, POINT{20, 100}, POINT{59, 119});
  driver::Drag(view, POINT{40, 110}, POINT{100, 50});
  rtx.WaitIdle();
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  // (20, 130)-(59, 149) moved by (100, -110): (120, 20)-(159, 39), its left half on the mask,
  // freed there while it floats, then put down.
  rtxjourney::SelectBlock(rtx, box, view, POINT{20, 130}, POINT{59, 149});
  driver::Drag(view, POINT{40, 140}, POINT{140, 30});
  rtx.WaitIdle();
  maskMenu('D', CM_RTX_MASK_REMOVE_SELECTION);
  driver::Shot::OfWindow(view).Save("rtx-selection-freed-on-the-mask");
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-selections-over-the-mask");
  const std::string saved = folder.File("saved.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  int w = 0, h = 0;
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(240u * 160u, after.size()) << saved;
  std::string wrong;
  auto expect = [&](int x, int y, uint32_t want, const char* what) {
    if (at(after, x, y) != want) wrong += std::string(" ") + what + " " + std::to_string(x) + "," + std::to_string(y);
  };
  for (int y = 40; y <= 59; ++y) {
    for (int x = 80; x <= 99; ++x) expect(x, y, at(before, x - 60, y + 60), "landed");
    for (int x = 100; x <= 119; ++x) expect(x, y, at(before, x, y), "kept by the mask");
  }
  for (int y = 20; y <= 39; ++y)
    for (int x = 120; x <= 159; ++x) expect(x, y, at(before, x - 100, y + 110), "freed and landed");
  for (int y = 20; y <= 39; ++y) expect(110, y, at(before, 110, y), "the mask's own");
  EXPECT_EQ("", wrong.substr(0, 600)) << wrong.size();
  const uint32_t hole = at(after, 20, 100);
  EXPECT_NE(at(before, 20, 100), hole) << "the first block's place";
  EXPECT_EQ(hole, at(after, 59, 119));
  EXPECT_EQ(hole, at(after, 40, 140)) << "the second block's place";
  EndAnsweringNo(rtx, frame);
}

}  // namespace

// A moved selection kept under the hand scroll (key W): Esc gives it back still floating,
// and Esc again takes the move back; the photo saved is the photo opened.
TEST(RtxSelectionUndo, TheHandScrollKeepsAMovedSelectionFloating) {
  PhotoRun run("rtxhandkeeps");
  const driver::ProgramFolder& folder = run.folder;
  const std::vector<uint32_t>& before = run.before;
  driver::Program& rtx = run.rtx;
  const rtxjourney::OpenPhoto& open = run.open;
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  int w = 0, h = 0;
  HWND frame = open.frame, box = open.box, view = open.view;
  rtxjourney::SelectBlock(rtx, box, view, POINT{20, 20}, POINT{39, 39});
  driver::Drag(view, POINT{30, 30}, POINT{80, 30});
  rtx.WaitIdle();
  driver::Key(view, 'W');
  rtx.WaitIdle();
  driver::Shot::OfWindow(view).Save("rtx-hand-over-selection");
  driver::Key(view, VK_ESCAPE);
  rtx.WaitIdle();
  driver::Key(view, VK_ESCAPE);
  rtx.WaitIdle();
  const std::string saved = folder.File("saved.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(before.size(), after.size()) << saved;
  for (POINT q : {POINT{25, 25}, POINT{35, 35}, POINT{75, 25}, POINT{85, 35}})
    EXPECT_EQ(before[(size_t)q.y * 240 + q.x], after[(size_t)q.y * 240 + q.x]) << q.x << "," << q.y;
  EndAnsweringNo(rtx, frame);
}

// The pen's square in the 設定 panel of the brush: dragged to its middle it makes a tip of one
// dot and "1ﾄﾞｯﾄ" is ticked; dragged out again the tip grows and the box is cleared. A drag
// that loses the mouse (a right click during it) ends there: the pointer crossing the square
// afterwards resizes nothing.
TEST(RtxSelectionUndo, ThePenSquaresDragEndsAndTheOneDotBoxFollows) {
  driver::ProgramFolder folder("rtxpensquare");
  const std::string photo = folder.File("photo.bmp");
  Photo(photo, 240, 160);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box;
  // The brush from the tool palette (row 3, right).
  RECT c{};
  GetClientRect(box, &c);
  driver::ClickInPlace(box, POINT{c.right * 3 / 4, c.bottom * 7 / 26});
  rtx.WaitIdle();
  HWND panel = rtx.WaitForWindow("RtxToolWin", "設定");
  ASSERT_NE(nullptr, panel) << driver::DescribeWindows(frame);
  HWND square = nullptr, oneDot = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    square = driver::FindChild(panel, "RtxVisualResize", 5636);
    oneDot = driver::FindChild(panel, "Button", 5632);
    return square && oneDot && IsWindowVisible(square) && IsWindowVisible(oneDot);
  })) << driver::DescribeWindows(panel);
  if (SendMessageA(oneDot, BM_GETCHECK, 0, 0) == BST_CHECKED) driver::ClickInPlace(oneDot, POINT{6, 8});
  ASSERT_TRUE(driver::WaitUntil([&] { return SendMessageA(oneDot, BM_GETCHECK, 0, 0) != BST_CHECKED; }));
  rtx.WaitIdle();
  const driver::Shot start = driver::Shot::OfWindow(square);
  start.Save("rtx-pen-square-start");
  // The square's lower right corner, at the tip's half side from its middle (the width box
  // gives the side), dragged in to the middle.
  RECT s{};
  GetClientRect(square, &s);
  const POINT middle{s.right / 2, s.bottom / 2};
  char width[16] = "";
  SendMessageA(driver::FindChild(panel, "Edit", 5738), WM_GETTEXT, sizeof width, (LPARAM)width);
  const int half = std::atoi(width) / 2;
  ASSERT_GT(half, 2) << width;
  driver::Drag(square, POINT{middle.x + half, middle.y + half}, middle);
  rtx.WaitIdle();
  driver::Shot::OfWindow(square).Save("rtx-pen-square-one-dot");
  EXPECT_TRUE(driver::WaitUntil([&] { return SendMessageA(oneDot, BM_GETCHECK, 0, 0) == BST_CHECKED; }))
      << "a tip of one dot ticks 1ﾄﾞｯﾄ";
  driver::Drag(square, middle, POINT{s.right - 12, s.bottom - 12});
  rtx.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil([&] { return SendMessageA(oneDot, BM_GETCHECK, 0, 0) != BST_CHECKED; }))
      << "a larger tip clears it";
  const driver::Shot grown = driver::Shot::OfWindow(square);
  grown.Save("rtx-pen-square-grown");
  // A press, a move, then the right button while the left is still down: the menu's capture
  // ends the drag. The pointer crossing the square after the menu has gone leaves the tip.
  auto button = [](DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
    Sleep(100);
  };
  driver::Hover(square, POINT{s.right - 12, s.bottom - 12});
  button(MOUSEEVENTF_LEFTDOWN);
  driver::Hover(square, POINT{s.right - 18, s.bottom - 18});
  button(MOUSEEVENTF_RIGHTDOWN);
  button(MOUSEEVENTF_RIGHTUP);
  driver::MenuKey(square, VK_ESCAPE);
  button(MOUSEEVENTF_LEFTUP);
  rtx.WaitIdle();
  const driver::Shot after = driver::Shot::OfWindow(square);
  after.Save("rtx-pen-square-after-menu");
  for (POINT q : {POINT{4, 4}, middle, POINT{s.right - 4, s.bottom - 4}}) driver::Hover(square, q);
  rtx.WaitIdle();
  EXPECT_EQ(0, rtxjourney::DifferentPixels(after, driver::Shot::OfWindow(square), s))
      << "no resizing after the press ended";
  EndAnsweringNo(rtx, frame);
}
