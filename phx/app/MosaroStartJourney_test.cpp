// The album program starts the composition program: "パノラマ作成(&A)" on the photos' menu of
// an album window starts Mosaro.EXE from the program folder with the marked photos.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mosaro/app/MosaroIds.h"
#include "mosaro/engine/tests/SyntheticScene.h"
#include "phx/app/PhxUserStart.h"
#include "platform/testing/BmpFile.h"
#include "platform/testing/ProgramDriver.h"

namespace {

// The album program starts Mosaro.EXE from its folder with the photos marked in an album
// window: "パノラマ作成(&A)" on the photos' menu.
TEST(MosaroJourney, TheAlbumProgramStartsMosaroWithTheMarkedPhotos) {
  driver::ProgramFolder program("mosarophx");
  const std::string photos = program.File("写真");
  CreateDirectoryA(photos.c_str(), nullptr);
  for (int i = 0; i < 2; ++i) {
    scene::Camera cam;
    cam.yaw = 0.55 * i;
    const std::vector<uint32_t> view = scene::Render(cam, 1);
    suitetest::WriteBmp24(photos + "\\p" + std::to_string(i) + ".bmp", cam.width, cam.height,
                          [&](int x, int y) { return view[static_cast<size_t>(y) * cam.width + x]; });
  }
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(frame, nullptr);
  SetWindowPos(frame, nullptr, 20, 10, 900, 700, SWP_NOZORDER);
  // The album window's pane in front.
  HWND pane = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (pane = phxdrive::FrontPane(frame)) != nullptr; }))
      << driver::DescribeWindows(frame);
  phx.WaitIdle();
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
  driver::Shot::OfWindow(mosaro).Save("phx-started-mosaro");
  PostMessageA(mosaro, WM_CLOSE, 0, 0);
  HWND box = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    box = FindWindowA("#32770", "{3F6C2B8E-91A4-4D27-B5E0-7C1D9A2E4F63}");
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
  EXPECT_EQ(phx.Close(frame), 0u);
}

}  // namespace
