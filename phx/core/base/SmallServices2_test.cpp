#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "phx/core/base/HoldPaneFocus.h"
#include "phx/core/base/PhxAboutBox.h"
#include "phx/core/base/PhxAppLink.h"
#include "phx/core/base/SearchSettingsDefaults.h"

namespace {
HWND gMain, gAlbum, gPane;
}

TEST(HoldPaneFocus, FocusGoesBackToTheCurrentAlbumPane) {
  gMain = CreateWindowA("STATIC", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                        nullptr, nullptr, nullptr, nullptr);
  gAlbum = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, gMain, nullptr,
                         nullptr, nullptr);
  gPane = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, gAlbum, nullptr, nullptr,
                        nullptr);
  HWND other = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 160, 100, 20, gMain, nullptr,
                             nullptr, nullptr);
  PhxAppLink link;
  link.title = "t";
  link.mainWindow = [] { return gMain; };
  link.currentAlbumWindow = [] { return gAlbum; };
  link.currentAlbumPane = [] { return gPane; };
  SetAppLink(&link);
  SetForegroundWindow(gMain);
  SetActiveWindow(gMain);
  SetFocus(gPane);
  ASSERT_EQ(GetFocus(), gPane);
  {
    HoldPaneFocus hold(gPane);
    SetFocus(other);
  }
  EXPECT_EQ(GetFocus(), gPane);
  {
    HoldPaneFocus notFocused(gAlbum);  // had no focus: nothing given back
    SetFocus(other);
  }
  EXPECT_EQ(GetFocus(), other);
  SetAppLink(nullptr);
  DestroyWindow(gMain);
}

TEST(SearchSettings, StartValues) {
  unsigned char block[kSearchSettingsSize];
  std::memset(block, 0xAA, sizeof block);
  SetSearchSettingsDefaults(block);
  for (size_t i = 0; i < sizeof block; ++i) {
    if (i == 256 || i == 257) {
      EXPECT_EQ(block[i], 1) << i;
    } else {
      EXPECT_EQ(block[i], 0) << i;
    }
  }
}

TEST(PhxAboutBox, ShowsTheProductNameCentred) {
  char product[64] = {}, second[64] = {};
  RECT r = {};
  std::thread closer([&] {
    for (int i = 0; i < 500; ++i) {
      HWND box = FindWindowA("#32770", "バージョン情報");
      if (box) {
        Sleep(50);
        GetDlgItemTextA(box, kAboutProductText, product, sizeof product);
        GetDlgItemTextA(box, kAboutSecondText, second, sizeof second);
        GetWindowRect(box, &r);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(20);
    }
  });
  ShowAboutBox();
  closer.join();
  EXPECT_STREQ(product, "デジカメVelmora");
  EXPECT_STRNE(second, "");
  RECT area;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  EXPECT_LE(std::abs((r.left + r.right) / 2 - (area.left + area.right) / 2), 1);
}

TEST(SearchSettings, RecordFieldsOverTheStoredBytes) {
  SearchSettings s;
  SetSearchSettingsDefaults(&s);
  EXPECT_EQ(s.caseSensitive, 1);
  EXPECT_EQ(s.ambiguous, 1);
  EXPECT_EQ(s.scopeId, 0);
  s.scopeId = 0x100005;
  s.albumNameSearch = 1;
  std::strcpy(s.history, "abc");
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&s);
  EXPECT_EQ(std::vector<unsigned char>(b + 265, b + 271), (std::vector<unsigned char>{5, 0, 0x10, 0, 0, 1}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 320)), "abc");
}
