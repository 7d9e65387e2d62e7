// Automatic backups through the running program: a picture that only a menu command made
// is backed up, the program ended by force comes back with it at the next start, and the
// recovered picture counts as changed, under its own name, so that quitting asks to save.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "rtx/app/RtxJourneyPhotos.h"
#include "rtx/core/RtxSettingsFile.h"

namespace {

constexpr const char* kFrameClass = "ov:QuorTry2PP32Class";
constexpr const char* kTitle = "Corvinaフォトレタッチ";

std::string StaticTexts(HWND dialog) {
  std::string said;
  for (HWND text : driver::Children(dialog, "Static")) said += driver::Text(text);
  return said;
}

// The backup files in the folder's TMP.
std::vector<std::string> BackupFiles(const driver::ProgramFolder& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(folder.File("TMP\\*.@??").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

int CountDocuments(HWND client) {
  int n = 0;
  for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
  return n;
}

TEST(RtxBackup, APictureMadeByAMenuCommandIsBackedUpRecoveredAsChangedAndAskedForAtTheEnd) {
  driver::ProgramFolder folder("rtxbackup");
  const std::string photo = folder.File("写真.bmp");
  rtxjourney::WritePhoto(photo, 120, 80, [](int x, int y, unsigned char* p) {
    p[0] = (unsigned char)(x * 2), p[1] = (unsigned char)(y * 3), p[2] = 200;
  });
  // A first run leaves the settings file; backups are then made due every three quiet
  // seconds (interval 0), as the preferences can set them.
  {
    driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
    const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
    ASSERT_NE(nullptr, open.frame);
    ASSERT_EQ(0u, rtx.Close(open.frame));
  }
  std::vector<unsigned char> prf = suitetest::ReadAll(folder.File("DOC\\RTX.PRF"));
  ASSERT_GE(prf.size(), (size_t)kPrfBackupOffset + 16);
  const int32_t backup[4] = {1, 0, 0, 3};  // on, no question, interval 0, 3 quiet seconds
  std::memcpy(&prf[kPrfBackupOffset], backup, sizeof backup);
  ASSERT_TRUE(suitetest::WriteAll(folder.File("DOC\\RTX.PRF"), prf.data(), prf.size()));

  {
    driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
    const rtxjourney::OpenPhoto open = rtxjourney::ShownPhoto(rtx);
    ASSERT_NE(nullptr, open.frame);
    HWND client = driver::FindChild(open.frame, "MDIClient");
    std::vector<HWND> before;
    for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) before.push_back(c);
    // イメージ › 画像の色数変更 to grey: a new picture, changed and never painted in.
    driver::ChooseMenu(open.frame, "IC");
    HWND dialog = rtx.WaitForWindow("#32770", "画像の色数変更");
    ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(open.frame);
    driver::ClickButton(dialog, 5211);
    driver::ClickButton(dialog, IDOK);
    HWND notice = rtx.WaitForWindow("#32770", kTitle);
    ASSERT_NE(nullptr, notice);
    driver::Key(notice, VK_RETURN);
    // The new window is looked for by who it is, not by its place: it may be counted
    // before it is brought to the front.
    HWND made = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
      for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (std::find(before.begin(), before.end(), c) == before.end()) made = c;
      return made != nullptr;
    }));
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(made).find(" *") != std::string::npos; }))
        << driver::Text(made);
    const std::string title = driver::Text(made);
    ASSERT_EQ(0u, title.find("写真(2)")) << title;
    // The backup comes from idle time once the quiet seconds have passed.
    std::vector<std::string> files;
    EXPECT_TRUE(driver::WaitUntil([&] { return !(files = BackupFiles(folder)).empty(); }, 30000))
        << "no backup of the picture the menu made";
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ("写真(2).@01", files[0]);
    rtx.Kill();
  }
  ASSERT_EQ(1u, BackupFiles(folder).size()) << "the forced end leaves the backup";

  driver::Program rtx(folder, "RTX.EXE", "");
  HWND question = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, question);
  EXPECT_EQ(0u, StaticTexts(question).find("自動バックアップされたファイルがあります。")) << StaticTexts(question);
  driver::ClickButton(question, IDYES);
  HWND frame = rtx.WaitForWindow(kFrameClass);
  ASSERT_NE(nullptr, frame);
  HWND client = driver::FindChild(frame, "MDIClient");
  ASSERT_TRUE(driver::WaitUntil([&] { return GetWindow(client, GW_CHILD) != nullptr; }));
  rtx.WaitIdle();
  HWND recovered = GetWindow(client, GW_CHILD);
  EXPECT_EQ(1, CountDocuments(client)) << "the recovered picture only, no blank one";
  // Its name is the one the backup was written under; it is marked changed.
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(recovered) == "写真(2) *"; }))
      << driver::Text(recovered);
  EXPECT_TRUE(BackupFiles(folder).empty()) << "the backup read back is gone";

  // ファイル › 終了 asks before the recovered picture is thrown away.
  driver::ChooseMenu(frame, "FX");
  HWND save = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, save) << "the program ended without asking";
  EXPECT_EQ("写真(2) は変更されています。保存しますか？", StaticTexts(save));
  driver::ClickButton(save, IDCANCEL);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(save); }));
  EXPECT_TRUE(rtx.Running()) << "Cancel keeps the program and the picture";
  EXPECT_TRUE(IsWindow(recovered));
  driver::ChooseMenu(frame, "FX");
  save = rtx.WaitForWindow("#32770", kTitle);
  ASSERT_NE(nullptr, save);
  driver::ClickButton(save, IDNO);
  EXPECT_EQ(0u, rtx.WaitForExit());
}

}  // namespace
