// The album program starts the composition program: "パノラマ作成(&A)" on the photos' menu of
// an album window starts Mosaro.EXE from the program folder with the marked photos, each
// turned as the album shows it. Then "画像効果(&E)" starts the retouch program on a photo.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mosaro/app/MosaroIds.h"
#include "mosaro/engine/tests/SyntheticScene.h"
#include "phx/app/PhxUserStart.h"
#include "platform/testing/BmpFile.h"
#include "platform/Scoped.h"
#include "platform/testing/ProgramDriver.h"

namespace {

// The album program starts Mosaro.EXE from its folder with the photos marked in an album
// window: "パノラマ作成(&A)" on the photos' menu. The two photos are one view, the second
// stored turned a quarter to the right and turned back to the left in the album first
// ("回転(&S)..." on its menu): Mosaro registers it turned, and its thumbnail in Mosaro's
// list is the first one's, dot for dot.
TEST(MosaroJourney, TheAlbumProgramStartsMosaroWithTheMarkedPhotosTurnedAsShown) {
  driver::ProgramFolder program("mosarophx");
  const std::string photos = program.File("写真");
  CreateDirectoryA(photos.c_str(), nullptr);
  scene::Camera cam;
  const std::vector<uint32_t> view = scene::Render(cam, 1);
  const int w = cam.width, h = cam.height;
  suitetest::WriteBmp24(photos + "\\p0.bmp", w, h, [&](int x, int y) { return view[static_cast<size_t>(y) * w + x]; });
  // Turned a quarter to the right: the stored (row y, column x) is the view's (h - 1 - x, y).
  suitetest::WriteBmp24(photos + "\\p1.bmp", h, w,
                        [&](int x, int y) { return view[static_cast<size_t>(h - 1 - x) * w + y]; });
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(frame, nullptr);
  SetWindowPos(frame, nullptr, 20, 10, 900, 700, SWP_NOZORDER);
  // The album window's pane in front.
  HWND pane = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (pane = phxdrive::FrontPane(frame)) != nullptr; }))
      << driver::DescribeWindows(frame);
  phx.WaitIdle();
  // The second photo (the cells are 116 wide) turned to the left in the rotate dialog, whose
  // "終了" ends it.
  const POINT second = {80 + 116, 60};
  driver::Click(pane, second, true);
  phx.WaitIdle();
  driver::MenuKey(pane, 'S');
  HWND turn = phx.WaitForWindow("#32770", "回転");
  ASSERT_NE(turn, nullptr) << driver::DescribeWindows(frame);
  constexpr int kTurnLeft = 14809;  // "90ﾟ左回転"
  driver::ClickButton(turn, kTurnLeft);
  EXPECT_TRUE(driver::WaitUntil([&] { return IsDlgButtonChecked(turn, kTurnLeft) == BST_CHECKED; }));
  driver::ClickButton(turn, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(turn); }));
  phx.WaitIdle();
  driver::Shot::OfWindow(frame).Save("phx-turned-for-mosaro");
  driver::Click(pane, POINT{80, 60});
  driver::Key(pane, 'A', MOD_CONTROL);
  phx.WaitIdle();
  driver::Click(pane, POINT{80, 60}, true);
  phx.WaitIdle();
  driver::MenuKey(pane, 'A');
  HWND mosaro = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (mosaro = FindWindowA("Mosarine", "Mosarine")) != nullptr; }, 30000))
      << driver::DescribeWindows(frame);
  // Found as soon as it is made: its controls come a moment later.
  HWND list = nullptr;
  if (!driver::WaitUntil([&] {
        list = driver::FindChild(mosaro, "SysListView32", IDC_PHOTO_LIST);
        return list && driver::ListViewItems(list).size() == 2;
      })) {
    driver::Shot::OfScreen().Save("phx-started-mosaro-failed");
    FAIL() << driver::DescribeWindows(mosaro);
  }
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 2);
  // The thumbnails (the first column's left 100 dots) once drawn: the same picture.
  auto thumbnail = [&](int index) {
    RECT r = driver::ListViewItemRect(list, index);
    r.right = r.left + 100;
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
    RECT outer;
    GetWindowRect(mosaro, &outer);
    OffsetRect(&r, -outer.left, -outer.top);
    return r;
  };
  const RECT first = thumbnail(0), turned = thumbnail(1);
  ASSERT_EQ(first.right - first.left, turned.right - turned.left);
  driver::Shot shot;
  int differing = -1;
  EXPECT_TRUE(driver::WaitUntil([&] {
    shot = driver::Shot::OfWindow(mosaro);
    if (shot.CountColours(first) < 100) return false;
    differing = 0;
    for (int y = 2; y < first.bottom - first.top - 2; ++y)
      for (int x = 2; x < first.right - first.left - 2; ++x)
        differing += shot.Pixel(first.left + x, first.top + y) != shot.Pixel(turned.left + x, turned.top + y);
    return differing == 0;
  })) << differing << " dots differ";
  shot.Save("phx-started-mosaro");
  PostMessageA(mosaro, WM_CLOSE, 0, 0);
  HWND box = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    box = FindWindowA("#32770", "Mosarine");
    return box != nullptr;
  }));
  // A click that comes while the box is still being drawn may be lost: the box gets time.
  driver::WaitUntil([&] { return IsWindowVisible(box) && IsWindowEnabled(GetDlgItem(box, IDYES)); });
  Sleep(300);
  driver::ClickButton(box, IDYES);
  if (!driver::WaitUntil([&] { return !IsWindow(mosaro); })) {
    driver::Shot::OfScreen().Save("phx-started-mosaro-stays");
    ADD_FAILURE() << driver::DescribeWindows(box);
  }
  phx.WaitIdle();

  // "画像効果(&E)" > "写真調整(&C)" on the menu of one photo starts the retouch program in its
  // one-shot run on it: "写真調整" over a frame that fills the screen.
  driver::Click(pane, POINT{80, 60});
  phx.WaitIdle();
  driver::Click(pane, POINT{80, 60}, true);
  phx.WaitIdle();
  driver::MenuKey(pane, 'E');
  driver::MenuKey(pane, 'C');
  HWND retouch = nullptr, adjust = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    retouch = FindWindowA("ov:QuorTry2PP32Class", nullptr);
    adjust = FindWindowA("#32770", "写真調整");
    return retouch && adjust && IsWindowVisible(adjust);
  }, 30000)) << driver::Shot::OfScreen().Save("phx-started-retouch-failed");
  RECT desktop{}, client{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  EXPECT_TRUE(driver::WaitUntil([&] {
    GetClientRect(retouch, &client);
    MapWindowPoints(retouch, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return EqualRect(&desktop, &client) != FALSE;
  })) << client.left << "," << client.top << "," << client.right << "," << client.bottom;
  driver::Shot::OfScreen().Save("phx-started-retouch-one-shot");
  DWORD retouchId = 0;
  GetWindowThreadProcessId(retouch, &retouchId);
  ScopedHandle process(OpenProcess(SYNCHRONIZE, FALSE, retouchId));
  driver::Key(adjust, VK_ESCAPE);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(adjust); }));
  PostMessageA(retouch, WM_CLOSE, 0, 0);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.Get(), 30000)) << driver::Shot::OfScreen().Save("phx-started-retouch-stays");
  EXPECT_EQ(phx.Close(frame), 0u);
}

}  // namespace
