// The CSV list as a user saves it: PHX started on a folder of camera photos, "CSV形式で
// 保存" chosen, the column dialog visited, a file named in the save dialog, and the file
// read back byte for byte in code page 932; then the list of the album with its window
// closed, after its folder changed.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr UINT kCmSaveCsv = 10009;

std::string Read(const std::string& path) {
  const auto v = suitetest::ReadAll(path);
  return std::string(v.begin(), v.end());
}

// The name typed into the save dialog's file field and the dialog confirmed: the written
// file's bytes once the program has closed it, or empty when it did not come.
std::string SaveAs(const driver::Program& phx, HWND save, const std::string& typed, const std::string& written,
                   const char* shot) {
  HWND field = ::GetDlgItem(save, 1152) ? ::GetDlgItem(save, 1152) : ::GetDlgItem(save, 1148);
  if (!field) {
    ADD_FAILURE() << "no file field: " << driver::DescribeWindows(save);
    return "";
  }
  ::SendMessageA(field, WM_SETTEXT, 0, LPARAM(typed.c_str()));
  ::PostMessageA(save, WM_COMMAND, IDOK, 0);
  if (!driver::WaitUntil([&] { return ::GetFileAttributesA(written.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000)) {
    ADD_FAILURE() << "not written: " << driver::Shot::OfScreen().Save(shot);
    return "";
  }
  EXPECT_TRUE(driver::WaitUntil([&] { return !::IsWindow(save); }));
  phx.WaitIdle();
  // Whole once the program has closed it.
  EXPECT_TRUE(driver::WaitUntil([&] { return suitetest::CanOpenExclusively(written); }));
  return Read(written);
}

TEST(CsvExportJourney, TheAlbumsPhotosBecomeLinesOfTheChosenColumns) {
  driver::ProgramFolder program("csvexport");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  for (const char* name : {"camera.jpg", "a&b.jpg"})
    ASSERT_TRUE(::CopyFileA(suitetest::SourcePath(std::string("phx/output/testdata/") + name).c_str(),
                            (photos + "\\" + name).c_str(), FALSE));
  // A camera's own name, in capitals.
  ASSERT_TRUE(::CopyFileA((photos + "\\camera.jpg").c_str(), (photos + "\\IMG_0001.JPG").c_str(), FALSE));
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000));
  phx.WaitIdle();

  ::PostMessageA(frame, WM_COMMAND, kCmSaveCsv, 0);
  HWND save = phx.WaitForWindow("#32770", "CSV形式で保存");
  ASSERT_NE(nullptr, save) << driver::Shot::OfScreen().Save("csv-no-dialog");
  phx.WaitIdle();
  driver::Shot::OfScreen().Save("csv-save-dialog");
  HWND part = nullptr;
  driver::WaitUntil([&] {
    for (HWND c : driver::Children(save, "#32770"))
      if (::GetDlgItem(c, 16207)) part = c;
    return part != nullptr;
  });
  ASSERT_NE(nullptr, part) << driver::DescribeWindows(save);
  EXPECT_EQ(BST_CHECKED, ::SendMessageA(::GetDlgItem(part, 16203), BM_GETCHECK, 0, 0));

  // The column dialog: nothing checked is refused; cancelled, the columns stay.
  ::PostMessageA(part, WM_COMMAND, MAKEWPARAM(16207, BN_CLICKED), LPARAM(::GetDlgItem(part, 16207)));
  HWND order = phx.WaitForWindow("#32770", "保存項目選択");
  ASSERT_NE(nullptr, order) << driver::Shot::OfScreen().Save("csv-no-order");
  phx.WaitIdle();
  driver::Shot::OfScreen().Save("csv-order-dialog");
  HWND list = ::GetDlgItem(order, 16251);
  EXPECT_EQ(15, ::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  // Each row's box switched off with the space bar, as a user does from the keyboard.
  driver::Key(list, VK_HOME);
  for (int i = 0; i < 15; ++i) {
    driver::Key(list, VK_SPACE);
    driver::Key(list, VK_DOWN);
  }
  phx.WaitIdle();
  driver::Shot::OfScreen().Save("csv-order-unchecked");
  ::PostMessageA(order, WM_COMMAND, IDOK, 0);
  HWND refusal = phxdrive::WaitForBoxSaying(phx, "保存する項目が１つも選択されていません。");
  ASSERT_NE(nullptr, refusal) << driver::Shot::OfScreen().Save("csv-no-refusal");
  ::PostMessageA(refusal, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(refusal); }));
  EXPECT_TRUE(::IsWindow(order));
  ::PostMessageA(order, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(order); }));

  // The apostrophe as quote, and the file.
  ::SendMessageA(::GetDlgItem(part, 16203), BM_SETCHECK, BST_UNCHECKED, 0);
  ::SendMessageA(::GetDlgItem(part, 16204), BM_SETCHECK, BST_CHECKED, 0);
  const std::string csv = SaveAs(phx, save, program.File("一覧.CSV"), program.File("一覧.csv"), "csv-not-written");
  ASSERT_FALSE(csv.empty());
  const std::string heading =
      "'名前＋拡張子','ファイルサイズ','ファイルパス','画像サイズ','画像幅','画像高さ','種類','日付','撮影日付',"
      "'撮影情報','色数','解像度','メモ','キーワード'\r\n";
  EXPECT_NE(std::string::npos, csv.find(heading)) << csv;
  const size_t camera = csv.find("\r\n'camera.jpg',");
  ASSERT_NE(std::string::npos, camera) << csv;
  const std::string line = csv.substr(camera + 2, csv.find("\r\n", camera + 2) - camera - 2);
  const std::string size = std::to_string(suitetest::ReadAll(photos + "\\camera.jpg").size());
  EXPECT_EQ(0u, line.find("'camera.jpg'," + size + ",'" + photos + "','640 x 480 ﾄﾞｯﾄ',640,480,'JPEGﾌｧｲﾙ',")) << line;
  // The type is the JPEG plug-in's, whatever the case of the extension.
  const size_t capitals = csv.find("\r\n'IMG_0001.JPG',");
  ASSERT_NE(std::string::npos, capitals) << csv;
  const std::string capitalsLine = csv.substr(capitals + 2, csv.find("\r\n", capitals + 2) - capitals - 2);
  EXPECT_NE(std::string::npos, capitalsLine.find(",640,480,'JPEGﾌｧｲﾙ',")) << capitalsLine;
  EXPECT_NE(std::string::npos, line.find("'2024/03/09 12:30'")) << line;
  EXPECT_NE(std::string::npos, csv.find("'a&b.jpg',")) << csv;

  // The album's window closed (Ctrl+W), a photo deleted from its folder and another added:
  // the list of the album, which no window shows now, is the folder as it is.
  HWND pane = phxdrive::FrontPane(frame);
  ASSERT_NE(nullptr, pane);
  driver::Click(pane, POINT{80, 60});
  driver::Key(pane, 'W', MOD_CONTROL);
  ASSERT_TRUE(driver::WaitUntil([&] { return phxdrive::FrontPane(frame) == nullptr; }, 5000)) << "the window closed";
  phx.WaitIdle();
  ASSERT_TRUE(::DeleteFileA((photos + "\\a&b.jpg").c_str()));
  ASSERT_TRUE(::CopyFileA((photos + "\\camera.jpg").c_str(), (photos + "\\追加.jpg").c_str(), FALSE));
  ::PostMessageA(frame, WM_COMMAND, kCmSaveCsv, 0);
  save = phx.WaitForWindow("#32770", "CSV形式で保存");
  ASSERT_NE(nullptr, save) << driver::Shot::OfScreen().Save("csv-closed-no-dialog");
  phx.WaitIdle();
  const std::string closed = program.File("閉じた.csv");
  const std::string now = SaveAs(phx, save, closed, closed, "csv-closed-not-written");
  ASSERT_FALSE(now.empty());
  EXPECT_NE(std::string::npos, now.find("\r\n'追加.jpg',")) << now;
  EXPECT_NE(std::string::npos, now.find("\r\n'camera.jpg',")) << now;
  EXPECT_EQ(std::string::npos, now.find("a&b.jpg")) << "the deleted photo: " << now;
  EXPECT_EQ(0u, phx.Close(frame));
}

// The line of a photo in a CSV list, or "".
std::string LineOf(const std::string& csv, const std::string& name) {
  const size_t at = csv.find("\r\n\"" + name + "\",");
  if (at == std::string::npos) return "";
  return csv.substr(at + 2, csv.find("\r\n", at + 2) - at - 2);
}

// The list of the album shown, saved through "CSV形式で保存" with the dialog's defaults.
std::string SaveCsv(driver::Program& phx, HWND frame, const std::string& path, const char* shot) {
  ::PostMessageA(frame, WM_COMMAND, kCmSaveCsv, 0);
  HWND save = phx.WaitForWindow("#32770", "CSV形式で保存");
  if (!save) {
    ADD_FAILURE() << "no save dialog: " << driver::Shot::OfScreen().Save(shot);
    return "";
  }
  phx.WaitIdle();
  return SaveAs(phx, save, path, path, shot);
}

// 機種 unticked under オプション › 撮影情報 leaves the camera's model out of the Exif text
// of the list at once, and again after a restart, where the preferences bring the choice back.
TEST(CsvExportJourney, AnExifItemUntickedInTheOptionsIsLeftOut) {
  driver::ProgramFolder program("csvexif");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA(suitetest::SourcePath("phx/output/testdata/camera.jpg").c_str(),
                          (photos + "\\camera.jpg").c_str(), FALSE));
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = phxdrive::WaitForFrame(phx);
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000));
    phx.WaitIdle();
    const std::string all = LineOf(SaveCsv(phx, frame, program.File("all.csv"), "csvexif-all"), "camera.jpg");
    ASSERT_NE(std::string::npos, all.find("撮影日:")) << all;
    ASSERT_NE(std::string::npos, all.find("機種:")) << all;

    ::PostMessageA(frame, WM_COMMAND, 10055, 0);  // オプション
    HWND sheet = phx.WaitForWindow("#32770", "ｵﾌﾟｼｮﾝ");
    ASSERT_NE(nullptr, sheet) << driver::Shot::OfScreen().Save("csvexif-no-options");
    phx.WaitIdle();
    HWND tabs = ::GetDlgItem(sheet, 13101);
    ASSERT_NE(nullptr, tabs);
    const std::vector<RECT> rects = driver::TabRects(tabs);
    ASSERT_GE(rects.size(), 4u);
    driver::Click(tabs, POINT{(rects[3].left + rects[3].right) / 2, (rects[3].top + rects[3].bottom) / 2});
    HWND page = nullptr;
    driver::WaitUntil([&] {
      for (HWND c : driver::Children(sheet, "#32770"))
        if (::GetDlgItem(c, 13353) && ::IsWindowVisible(c)) page = c;
      return page != nullptr;
    }, 5000);
    ASSERT_NE(nullptr, page) << driver::Shot::OfScreen().Save("csvexif-no-page");
    HWND model = ::GetDlgItem(page, 13353);
    ASSERT_EQ(BST_CHECKED, ::SendMessageA(model, BM_GETCHECK, 0, 0));
    driver::ClickButton(page, 13353);
    ASSERT_TRUE(driver::WaitUntil([&] { return ::SendMessageA(model, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }, 3000));
    driver::Shot::OfScreen().Save("csvexif-options");
    driver::ClickButton(sheet, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(sheet); }, 5000));
    phx.WaitIdle();
    const std::string hidden = LineOf(SaveCsv(phx, frame, program.File("hidden.csv"), "csvexif-hidden"), "camera.jpg");
    EXPECT_NE(std::string::npos, hidden.find("撮影日:")) << hidden;
    EXPECT_EQ(std::string::npos, hidden.find("機種:")) << hidden;
    EXPECT_EQ(0u, phx.Close(frame));
  }
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  phx.WaitIdle();
  ASSERT_TRUE(phxdrive::ShowAlbumFromFolderTree(phx, frame, "写真"));
  const std::string again = LineOf(SaveCsv(phx, frame, program.File("again.csv"), "csvexif-again"), "camera.jpg");
  EXPECT_NE(std::string::npos, again.find("撮影日:")) << again;
  EXPECT_EQ(std::string::npos, again.find("機種:")) << "the choice came back with the preferences: " << again;
  EXPECT_EQ(0u, phx.Close(frame));
}

// A photo taken out of the search results with Del can still be brought back with Ctrl+Z:
// the list of the results leaves it out meanwhile, as the window does, and names it again
// once it is back.
TEST(CsvExportJourney, APhotoTakenOutWithDelIsLeftOutUntilCtrlZBringsItBack) {
  driver::ProgramFolder program("csvhidden");
  const std::string photos = program.File("写真");
  ::CreateDirectoryA(photos.c_str(), nullptr);
  for (const char* name : {"camera.jpg", "a&b.jpg"})
    ASSERT_TRUE(::CopyFileA(suitetest::SourcePath(std::string("phx/output/testdata/") + name).c_str(),
                            (photos + "\\" + name).c_str(), FALSE));
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000));
  phx.WaitIdle();
  ASSERT_TRUE(phxdrive::FindPhotosNamed(phx, frame, ".jpg"));
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("検索結果", 0) == 0; }, 8000))
      << driver::Shot::OfScreen().Save("csvhidden-no-results");
  phx.WaitIdle();
  const std::string both = SaveCsv(phx, frame, program.File("both.csv"), "csvhidden-both");
  ASSERT_NE(std::string::npos, both.find("\"a&b.jpg\"")) << both;
  ASSERT_NE(std::string::npos, both.find("\"camera.jpg\"")) << both;

  // The first photo, a&b.jpg, clicked and taken out with Del.
  HWND pane = phxdrive::FrontPane(frame);
  ASSERT_NE(nullptr, pane);
  driver::Click(pane, POINT{80, 60});
  phx.WaitIdle();
  driver::Key(pane, VK_DELETE);
  phx.WaitIdle();
  const std::string taken = SaveCsv(phx, frame, program.File("taken.csv"), "csvhidden-taken");
  EXPECT_EQ(std::string::npos, taken.find("a&b.jpg")) << "the photo taken out: " << taken;
  EXPECT_NE(std::string::npos, taken.find("\"camera.jpg\"")) << taken;

  driver::Key(pane, 'Z', MOD_CONTROL);
  phx.WaitIdle();
  const std::string back = SaveCsv(phx, frame, program.File("back.csv"), "csvhidden-back");
  EXPECT_NE(std::string::npos, back.find("\"a&b.jpg\"")) << "the photo brought back: " << back;
  EXPECT_NE(std::string::npos, back.find("\"camera.jpg\"")) << back;
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
