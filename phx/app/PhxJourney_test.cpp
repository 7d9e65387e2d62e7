// PHX.EXE as a user meets it: started from a private copy of the program folder, driven
// with real mouse and key input, checked by reading its windows and by screenshots (saved
// in the build's test output folder).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr const char* kFrameClass = "ov:Phx32Class";

TEST(PhxJourney, TheProbeReadsTheMenusOfPhx) {
  driver::ProgramFolder program("menus");
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phx.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
  const driver::MenuItem* exit = driver::FindMenuItem(menus, 24310);
  ASSERT_NE(nullptr, exit) << menus.size() << " items";
  EXPECT_EQ("ファイル(&F) > 終了(&X)", exit->PathText());
  EXPECT_TRUE(exit->enabled);
  const driver::MenuItem* toolbar = driver::FindMenuItem(menus, 10021);
  ASSERT_NE(nullptr, toolbar);
  EXPECT_TRUE(toolbar->checked) << "the tool bar shows at first";
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
