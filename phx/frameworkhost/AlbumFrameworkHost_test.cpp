// The album program's answers to the framework, and a dialog made while it is the host.
#include "phx/frameworkhost/AlbumFrameworkHost.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "framework/DialogGeometry.h"
#include "framework/RDialog.h"

namespace {

struct HelpCall {
  int key, command;
  bool operator==(const HelpCall& o) const { return key == o.key && command == o.command; }
};
std::vector<HelpCall> gHelp;
int RecordHelp(HWND, int key, int command) {
  gHelp.push_back({key, command});
  return 1;
}

class AlbumHost : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFrameworkHost(&AlbumFrameworkHost::Instance());
    gHelp.clear();
  }
  void TearDown() override {
    AlbumFrameworkHost::Instance().SetHelpFunction(nullptr);
    SetFrameworkHost(nullptr);
  }
};

TEST_F(AlbumHost, FontsAreTheProgramsGothicFaces) {
  struct Case {
    HFONT font;
    LONG height;
  };
  const Case kCases[] = {{AlbumFrameworkHost::Instance().DialogFont(), -15},
                         {AlbumFrameworkHost::Instance().WindowFont(), -12}};
  for (const Case& c : kCases) {
    ASSERT_NE(nullptr, c.font);
    LOGFONTA lf{};
    ASSERT_EQ((int)sizeof lf, ::GetObjectA(c.font, sizeof lf, &lf));
    EXPECT_EQ(c.height, lf.lfHeight);
    EXPECT_EQ(SHIFTJIS_CHARSET, lf.lfCharSet);
    EXPECT_EQ(std::string("ＭＳ Ｐゴシック"), lf.lfFaceName);
  }
  EXPECT_EQ(AlbumFrameworkHost::Instance().DialogFont(), GetFrameworkHost().DialogFont());
}

// A dialog places itself by the album's rule: in the screen less the task bar.
TEST_F(AlbumHost, DialogPlacedByTheAlbumRule) {
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  APPBARDATA bar{};
  bar.cbSize = sizeof bar;
  const bool haveBar = SHAppBarMessage(ABM_GETTASKBARPOS, &bar) != 0;
  const RECT area = AlbumUsableArea(screen, haveBar ? &bar.rc : nullptr);
  for (int code : {0x40000000, 5000, -70}) {
    RDialog d(nullptr, 100);
    d.Attr.W = 300;
    d.Attr.H = 200;
    d.SetPlacement(code, 40);
    int x = code, y = 40;
    PlaceAlbumWindow(x, y, 300, 200, area, nullptr);
    EXPECT_EQ(x, d.Attr.X) << code;
    EXPECT_EQ(y, d.Attr.Y) << code;
    EXPECT_GE(d.Attr.X, area.left) << code;
    EXPECT_LE(d.Attr.X + 300, area.right) << code;
  }
}

// The help button asks the installed help function; a topic it showed is closed with the
// dialog. Without a function nothing is asked.
TEST_F(AlbumHost, HelpGoesToTheInstalledFunction) {
  {
    RDialog d(nullptr, 100);
    d.CmHelpButton();
  }
  EXPECT_TRUE(gHelp.empty());
  AlbumFrameworkHost::Instance().SetHelpFunction(RecordHelp);
  {
    RDialog d(nullptr, 100);
    d.CmHelpButton();
    EXPECT_EQ(std::vector<HelpCall>({{100, 2}}), gHelp);
  }
  EXPECT_EQ(std::vector<HelpCall>({{100, 2}, {0, 0}}), gHelp);
}

}  // namespace
