// Pasting a part into the retouch program as a user does it: RTX.EXE started from the
// program folder lies under PHX.EXE, which shows a parts library with its one part marked.
// Enter hands the part over: it lies on the retouch program's picture as a selection.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/imaging/PhxParts.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr UINT kCmMarkAll = 10011;
constexpr const char* kRetouchFrame = "ov:QuorTry2PP32Class";
constexpr UINT kRetouchCopy = 2;  // on while the picture holds a selection

bool RetouchCanCopy(HWND frame) {
  const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
  const driver::MenuItem* item = driver::FindMenuItem(menus, kRetouchCopy);
  return item && item->enabled;
}

uint32_t Orange(int, int) { return 0xFF8000; }

int DocumentCount(HWND frame) {
  HWND client = driver::FindChild(frame, "MDIClient");
  int n = 0;
  for (HWND c = client ? ::GetWindow(client, GW_CHILD) : nullptr; c; c = ::GetWindow(c, GW_HWNDNEXT)) ++n;
  return n;
}

TEST(PasteJourney, EnterPastesTheMarkedPartIntoTheRetouchProgram) {
  driver::ProgramFolder program("pastejourney");
  const std::string folder = program.File("部品");
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const std::string library = folder + "\\花.DLB";
  ASSERT_TRUE(CreatePartsLibraryFile(library.c_str(), "花の部品"));
  ImageRecord picture{};
  catalogtest::MakePicture24(picture, 40, 30, Orange);
  AddPictureToPartsFile(library.c_str(), "橙", picture);
  FreeImage(picture);

  // The retouch program first: it answers the paste once its frame is up.
  driver::Program rtx(program, "RTX.EXE", "/nologo");
  ASSERT_TRUE(rtx.Started());
  HWND mode = rtx.WaitForWindow("#32770", "Corvinaフォトレタッチ");
  ASSERT_NE(nullptr, mode);
  driver::Key(mode, VK_RETURN);
  HWND retouch = rtx.WaitForWindow(kRetouchFrame);
  ASSERT_NE(nullptr, retouch);
  rtx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil([&] { return DocumentCount(retouch) > 0; }));
  EXPECT_FALSE(RetouchCanCopy(retouch)) << "nothing selected before the paste";

  driver::Program phx(program, "PHX.EXE", "/nologo \"" + library + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame) << driver::Shot::OfScreen().Save("paste-no-frame");
  phx.WaitIdle();
  // The part clicked, which marks it and brings PHX in front of the retouch program, and
  // Enter pressed on it: a parts album pastes.
  HWND pane = phxdrive::FrontPane(frame);
  ASSERT_NE(nullptr, pane);
  driver::Click(pane, POINT{80, 60});
  phx.WaitIdle();
  ::PostMessageA(frame, WM_COMMAND, kCmMarkAll, 0);
  phx.WaitIdle();
  driver::Key(pane, VK_RETURN);
  // The part lies on the picture as a floating selection.
  ASSERT_TRUE(driver::WaitUntil([&] { return RetouchCanCopy(retouch); }, 20000))
      << driver::Shot::OfScreen().Save("paste-not-pasted") << driver::DescribeWindows(retouch);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("paste-done");
  EXPECT_EQ(0u, phx.Close(frame));
  rtx.Close(retouch);
  // The part went through the desktop's clipboard, which later tests find as they left it.
  if (::OpenClipboard(nullptr)) {
    ::EmptyClipboard();
    ::CloseClipboard();
  }
}

}  // namespace
