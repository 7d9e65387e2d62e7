// The slide-show package as a user saves it: PHX started from a private program folder
// with a folder of photos, "スライド保存" chosen, a name typed into the save dialog, the
// terms of use read once, and the data file then opened as the player opens it; the save
// dialog's own "ﾗｲｾﾝｽ(&L)..." shows the terms over it.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "slidefiles/SqvDocData.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

void WriteGreyBmp(const std::string& path, int w, int h, int level) {
  const int row = (w * 3 + 3) & ~3;
  std::string file(54 + size_t(row) * h, char(level));
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = char(v >> (8 * i));
  };
  for (int i = 0; i < 54; ++i) file[i] = 0;
  file[0] = 'B', file[1] = 'M';
  put32(2, (uint32_t)file.size()), put32(10, 54), put32(14, 40), put32(18, (uint32_t)w), put32(22, (uint32_t)h);
  file[26] = 1, file[28] = 24;
  put32(34, (uint32_t)(row * h));
  ASSERT_TRUE(suitetest::WriteAll(path, file.data(), file.size()));
}

// A silent 8-bit mono sound of `bytes` samples at 22,050 Hz.
void WriteSilentWav(const std::string& path, uint32_t bytes) {
  std::string file(44 + size_t(bytes), char(0x80));
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = char(v >> (8 * i));
  };
  file.replace(0, 4, "RIFF");
  put32(4, 36 + bytes);
  file.replace(8, 8, "WAVEfmt ");
  put32(16, 16);
  put32(20, 1 | (1u << 16));  // PCM, one channel
  put32(24, 22050);
  put32(28, 22050);
  put32(32, 1 | (8u << 16));  // one byte a frame, 8 bits a sample
  file.replace(36, 4, "data");
  put32(40, bytes);
  ASSERT_TRUE(suitetest::WriteAll(path, file.data(), file.size()));
}

TEST(SlidePackageJourney, TheCommandWritesADataFileThePlayerCanWalk) {
  driver::ProgramFolder program("slidepackage");
  const std::string photos = program.File("写真");
  CreateDirectoryA(photos.c_str(), nullptr);
  const struct { const char* name; int w, h; } shots[] = {{"a.bmp", 320, 240}, {"b.bmp", 120, 160}, {"c.bmp", 200, 100}};
  for (int i = 0; i < 3; ++i) WriteGreyBmp(photos + "\\" + shots[i].name, shots[i].w, shots[i].h, 60 + 60 * i);
  const std::string out = program.File("出力");
  CreateDirectoryA(out.c_str(), nullptr);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000)) << driver::Text(frame);
  phx.WaitIdle();

  // The command from the menu, passed on to the album window.
  driver::ChooseMenu(frame, "FS");  // ファイル > スライド保存(&S)
  HWND dialog = phx.WaitForWindow("#32770", "スライド保存");
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("package-no-dialog");
  phx.WaitIdle();
  Sleep(800);  // let the dialog paint for the record
  driver::Shot::OfScreen().Save("package-save-dialog");
  // Only the data file here: the package with the player is sqv/SqvJourney_test.cpp's.
  HWND check = driver::FindChild(dialog, "Button", 15253);
  ASSERT_NE(nullptr, check);
  EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED) << "copying the player is the first choice";
  driver::ClickButton(GetParent(check), 15253);
  ASSERT_TRUE(driver::WaitUntil([&] { return SendMessageA(check, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }, 3000));
  const std::string path = out + "\\trip.sqv";
  ASSERT_TRUE(driver::TypeFileDialogName(dialog, path)) << driver::DescribeWindows(dialog);
  driver::ClickButton(dialog, IDOK);

  // The first package ever shows the terms of use.
  HWND terms = phx.WaitForWindow("#32770", "デジカメVelmora スライド再生プログラムについて");
  ASSERT_NE(nullptr, terms) << driver::Shot::OfScreen().Save("package-no-terms");
  driver::Shot::OfScreen().Save("package-terms");
  driver::ClickButton(terms, IDOK);

  ASSERT_TRUE(driver::WaitUntil([&] { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000))
      << driver::Shot::OfScreen().Save("package-not-written");
  phx.WaitIdle();
  // The file shows as soon as its writing starts, and the writing lets messages through:
  // it is read once it opens whole.
  SqvDocData doc;
  ASSERT_TRUE(driver::WaitUntil([&] {
    try {
      doc.Open(path.c_str());
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }, 20000)) << "the data file opens";
  ASSERT_EQ(doc.SlideCount(), 3);
  ASSERT_EQ(doc.PictureCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(doc.PictureName(i), std::string(shots[i].name).substr(0, 1) + ".JPG");
    // Each picture is a JPEG stream.
    const auto bytes = suitetest::ReadAll(path);
    const int64_t at = doc.PictureOffset(i);
    ASSERT_GT(at, 0);
    EXPECT_EQ(bytes[(size_t)at], 0xFF);
    EXPECT_EQ(bytes[(size_t)at + 1], 0xD8);
  }
  EXPECT_EQ(GetFileAttributesA((out + "\\trip.htm").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA((out + "\\a.JPG").c_str()), INVALID_FILE_ATTRIBUTES) << "no temporary picture left";

  // Saved again over it while a stale read-only "trip.$qv" stands where its backup goes: the
  // failure is told and the package written before stays as it was.
  const auto before = suitetest::ReadAll(path);
  const std::string stale = out + "\\trip.$qv";
  ASSERT_TRUE(suitetest::WriteAll(stale, "stale", 5));
  ASSERT_TRUE(SetFileAttributesA(stale.c_str(), FILE_ATTRIBUTE_READONLY));
  driver::ChooseMenu(frame, "FS");
  dialog = phx.WaitForWindow("#32770", "スライド保存");
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("package-no-again-dialog");
  phx.WaitIdle();
  check = driver::FindChild(dialog, "Button", 15253);
  ASSERT_NE(nullptr, check);
  if (SendMessageA(check, BM_GETCHECK, 0, 0) == BST_CHECKED) driver::ClickButton(GetParent(check), 15253);
  ASSERT_TRUE(driver::TypeFileDialogName(dialog, path));
  driver::ClickButton(dialog, IDOK);
  HWND update = phxdrive::WaitForBoxSaying(phx, "更新します。よろしいですか？");
  ASSERT_NE(nullptr, update) << driver::Shot::OfScreen().Save("package-no-update-question");
  driver::ClickButton(update, IDYES);
  HWND failed = phxdrive::WaitForBoxSaying(phx, "データを正しく書き込めませんでした。");
  ASSERT_NE(nullptr, failed) << driver::Shot::OfScreen().Save("package-backup-not-told");
  driver::Shot::OfScreen().Save("package-backup-failed");
  driver::ClickButton(failed, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(failed); }, 5000));
  phx.WaitIdle();
  EXPECT_EQ(before, suitetest::ReadAll(path)) << "the earlier package is kept";
  EXPECT_EQ(5u, suitetest::ReadAll(stale).size());
  SetFileAttributesA(stale.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(stale.c_str());

  // "ﾗｲｾﾝｽ(&L)..." shows the terms over the save dialog, which waits behind them.
  driver::ChooseMenu(frame, "FS");
  dialog = phx.WaitForWindow("#32770", "スライド保存");
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("package-no-second-dialog");
  phx.WaitIdle();
  HWND licence = driver::FindChild(dialog, "Button", 15254);
  ASSERT_NE(nullptr, licence);
  driver::ClickButton(GetParent(licence), 15254);
  terms = phx.WaitForWindow("#32770", "デジカメVelmora スライド再生プログラムについて");
  ASSERT_NE(nullptr, terms) << driver::Shot::OfScreen().Save("package-no-licence");
  EXPECT_EQ(dialog, GetWindow(terms, GW_OWNER));
  EXPECT_FALSE(IsWindowEnabled(dialog)) << "the save dialog waits behind the terms";
  driver::ClickButton(terms, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(terms) && IsWindowEnabled(dialog); }, 5000));

  // The same dialog's "詳細設定" gives the show a sound; the package with the player then
  // shows its progress in the status bar: the sound's copy, the pictures, the player's
  // files, while the gauge beside the text moves.
  const std::string wav = program.File("曲.wav");
  WriteSilentWav(wav, 300000);
  HWND details = driver::FindChild(dialog, "Button", 15251);
  ASSERT_NE(nullptr, details);
  driver::ClickButton(GetParent(details), 15251);
  HWND sheet = phx.WaitForWindow("#32770", "ｽﾗｲﾄﾞ設定");
  ASSERT_NE(nullptr, sheet) << driver::Shot::OfScreen().Save("package-no-sheet");
  phx.WaitIdle();
  // The sound page's tab clicked, "音声ﾌｧｲﾙ" chosen and the sound's name typed into its field.
  HWND tabs = GetDlgItem(sheet, 12001);
  ASSERT_NE(nullptr, tabs);
  const std::vector<RECT> tabRects = driver::TabRects(tabs);
  ASSERT_GE(tabRects.size(), 4u);
  driver::Click(tabs, POINT{(tabRects[3].left + tabRects[3].right) / 2, (tabRects[3].top + tabRects[3].bottom) / 2});
  HWND sound = nullptr;
  driver::WaitUntil([&] {
    for (HWND c : driver::Children(sheet, "#32770"))
      if (IsWindowVisible(c) && GetDlgItem(c, 12081)) sound = c;
    return sound != nullptr;
  }, 5000);
  ASSERT_NE(nullptr, sound) << driver::DescribeWindows(sheet);
  driver::ClickButton(sound, 12078);
  ASSERT_TRUE(driver::WaitUntil([&] { return IsDlgButtonChecked(sound, 12078) == BST_CHECKED; }, 3000));
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(sound, 12077));
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(sound, 12079));
  HWND name = driver::FindChild(GetDlgItem(sound, 12081), "Edit");
  ASSERT_NE(nullptr, name);
  driver::Click(name, POINT{6, 6});
  SendMessageA(name, EM_SETSEL, 0, -1);
  driver::Type(name, wav);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(name) == wav; }, 5000)) << driver::Text(name);
  driver::ClickButton(sheet, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }, 8000)) << driver::Shot::OfScreen().Save("package-sheet-kept");
  phx.WaitIdle();
  check = driver::FindChild(dialog, "Button", 15253);
  ASSERT_NE(nullptr, check);
  driver::ClickButton(GetParent(check), 15253);
  ASSERT_TRUE(driver::WaitUntil([&] { return SendMessageA(check, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3000));
  const std::string whole = program.File("全部");
  CreateDirectoryA(whole.c_str(), nullptr);
  ASSERT_TRUE(driver::TypeFileDialogName(dialog, whole + "\\trip.sqv"));
  HWND status = driver::FindChild(frame, "msctls_statusbar32");
  ASSERT_NE(nullptr, status);
  driver::StatusTexts progress(frame);
  ASSERT_TRUE(progress.Hooked());
  driver::ClickButton(dialog, IDOK);
  // The gauge shows while the package is written: its filled part, as the program drew it
  // step by step, takes several widths.
  const bool written = driver::WaitUntil(
      [&] { return GetFileAttributesA((whole + "\\trip.htm").c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000);
  ASSERT_TRUE(written) << driver::Shot::OfScreen().Save("package-whole-not-written");
  phx.WaitIdle();
  const std::vector<long> looks = progress.GaugeLooks();
  EXPECT_FALSE(looks.empty()) << "the gauge shows";
  const std::set<long> widths(looks.begin(), looks.end());
  EXPECT_LE(3u, widths.size()) << "the gauge moves";
  const std::vector<std::string> texts = progress.Texts();
  const std::vector<std::string> shown = {"音声ﾌｧｲﾙを保存中...", "画像ﾃﾞｰﾀを保存中...", " 再生ｴﾝｼﾞﾝを保存中です..."};
  size_t at = 0;
  std::string all;
  for (const std::string& t : texts) {
    if (at < shown.size() && t == shown[at]) ++at;
    all += "[" + t + "] ";
  }
  EXPECT_EQ(shown.size(), at) << "the three texts in their order: " << all;
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((whole + "\\曲.wav").c_str())) << "the sound went with it";
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
