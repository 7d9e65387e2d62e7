// Scanning into RTX as a user meets it: with the TWAIN manager file in the Windows folder
// and the stand-in scanner behind Wine's source manager, RTX.EXE started from its program
// folder chooses the source with File › TWAIN機器の選択 and scans three pictures from File ›
// TWAIN機器から取り込み: three documents open and the untouched blank one gives way to them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/InstalledScanner.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/RtxJourneyPhotos.h"

namespace {

std::vector<HWND> Documents(HWND frame) {
  std::vector<HWND> out;
  HWND client = driver::FindChild(frame, "MDIClient");
  for (HWND w = client ? GetWindow(client, GW_CHILD) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w)) out.push_back(w);
  return out;
}

TEST(RtxScanJourney, ThreeScannedPicturesOpenInPlaceOfTheBlankDocument) {
  driver::ProgramFolder program("rtxscan");
  suitetest::TempFolder work("rtxscan");
  const std::string config = work.File("source.ini");
  WritePrivateProfileStringA("source", "pictures", "3", config.c_str());
  for (int k = 0; k < 3; ++k) {
    const std::string s = "picture" + std::to_string(k);
    WritePrivateProfileStringA(s.c_str(), "width", "64", config.c_str());
    WritePrivateProfileStringA(s.c_str(), "height", "48", config.c_str());
  }
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, config.c_str());
  driver::InstalledScanner scanner(config);

  driver::Program rtx(program, "RTX.EXE");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.frame);
  HWND frame = open.frame;
  ASSERT_EQ(1u, Documents(frame).size()) << driver::DescribeWindows(frame);
  const HWND blank = Documents(frame)[0];

  // File › TWAIN機器の選択(&W): the acquisition program shows the source manager's choice of
  // source, which lists the stand-in scanner; RTX's windows wait disabled until it is
  // confirmed.
  HWND client = driver::FindChild(frame, "MDIClient");
  driver::ChooseMenu(frame, "FW");
  HWND choice = nullptr, sources = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    choice = FindWindowA("#32770", "ソースの選択");
    sources = choice ? GetDlgItem(choice, 1001) : nullptr;
    return sources && SendMessageA(sources, LB_GETCOUNT, 0, 0) >= 1;
  })) << driver::DescribeWindows(frame);
  wchar_t first[64] = {};
  SendMessageW(sources, LB_GETTEXT, 0, (LPARAM)first);
  EXPECT_STREQ(L"Stand-in Scanner", first);
  EXPECT_FALSE(IsWindowEnabled(client)) << "RTX waits for the choice";
  driver::Shot::OfWindow(choice).Save("rtx-twain-select");
  const int row = (int)SendMessageA(sources, LB_GETITEMHEIGHT, 0, 0);
  driver::Click(sources, POINT{20, row / 2});
  driver::ClickButton(choice, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(choice) && IsWindowEnabled(client); }))
      << driver::DescribeWindows(frame);
  rtx.WaitIdle();

  // File › TWAIN機器から取り込み(&T)
  driver::ChooseMenu(frame, "FT");
  ASSERT_TRUE(driver::WaitUntil([&] { return Documents(frame).size() == 3 && !IsWindow(blank); }, 30000))
      << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-scanned-three");

  // The scanned pictures live only in memory: closing asks for each, answered No.
  PostMessageA(frame, WM_CLOSE, 0, 0);
  for (int i = 0; i < 3; ++i) {
    HWND ask = rtx.WaitForWindow("#32770", "", 10000);
    if (!ask) break;
    driver::ClickButton(ask, IDNO);
    driver::WaitUntil([&] { return !IsWindow(ask); }, 5000);
  }
  EXPECT_EQ(0u, rtx.WaitForExit());
}

}  // namespace
