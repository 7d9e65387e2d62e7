// The CSV list as a user saves it: PHX started on a folder of camera photos, "CSV形式で
// 保存" chosen, the column dialog visited, a file named in the save dialog, and the file
// read back byte for byte in code page 932; then the list of the album with its window
// closed, after its folder changed.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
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

// The save dialog's own part (quote, target, columns), or null when it did not come.
HWND CsvPart(HWND save) {
  HWND part = nullptr;
  driver::WaitUntil([&] {
    for (HWND c : driver::Children(save, "#32770"))
      if (::GetDlgItem(c, 16207)) part = c;
    return part != nullptr;
  });
  return part;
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
  HWND part = CsvPart(save);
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

// A search for the text, run from the find dialog, seen to its end: the results album shown
// and each named photo counted into it (" 集計中：name " on the status bar), and the main
// window taking input again. The results album is shown before the search starts and fills
// under a progress that lets messages through, so its title alone does not say it is whole.
::testing::AssertionResult SearchedAndCounted(driver::Program& phx, HWND frame, const std::string& text,
                                              const std::vector<std::string>& names) {
  driver::StatusTexts progress(frame);
  if (!progress.Hooked()) return ::testing::AssertionFailure() << "no status bar recorder";
  if (!phxdrive::FindPhotosNamed(phx, frame, text)) return ::testing::AssertionFailure() << "no find dialog";
  if (!driver::WaitUntil([&] { return driver::Text(frame).rfind("検索結果", 0) == 0; }, 8000))
    return ::testing::AssertionFailure() << driver::Shot::OfScreen().Save("search-no-results");
  std::string all;
  const bool counted = driver::WaitUntil([&] {
    const std::vector<std::string> texts = progress.Texts();
    all.clear();
    for (const std::string& t : texts) all += "[" + t + "] ";
    for (const std::string& name : names)
      if (all.find("[ 集計中：" + name + " ]") == std::string::npos) return false;
    return ::IsWindowEnabled(frame) != FALSE;
  }, 10000);
  if (!counted) return ::testing::AssertionFailure() << "the search did not count every photo: " << all;
  phx.WaitIdle();
  return ::testing::AssertionSuccess();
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
  ASSERT_TRUE(SearchedAndCounted(phx, frame, ".jpg", {"camera.jpg", "a&b.jpg"}));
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

// The cursor the program shows with the pointer held at a point of a window. With `before`,
// the cursor it showed before the move and should change from: read once it has changed
// (the program sets it only as it sees the move, which may come after the first reads).
HCURSOR CursorAt(HWND window, POINT at, HCURSOR before = nullptr) {
  driver::Hover(window, at);
  CURSORINFO info{};
  info.cbSize = sizeof info;
  HCURSOR shown = nullptr;
  driver::WaitUntil([&] {
    if (!::GetCursorInfo(&info)) return false;
    const bool same = shown == info.hCursor;
    shown = info.hCursor;
    return same && shown != nullptr && shown != before;
  }, 3000);
  return shown;
}

bool Checked(HWND list, int row) {
  return ((::SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

// The fields of a CSV line quoted with '"'.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  for (size_t at = 0; at < line.size();) {
    if (line[at] != '"') break;
    const size_t end = line.find('"', at + 1);
    if (end == std::string::npos) break;
    out.push_back(line.substr(at + 1, end - at - 1));
    at = end + 2;
  }
  return out;
}

// The column dialog as a user works it: opened from the save dialog that ファイル › CSV形式で
// 保存 brings up, the fifteenth row dragged onto the first (its column comes first in the
// file) and the new second row dropped below the rows (it goes last); the list shows its own
// cursor over the rows' texts and the arrow elsewhere. The sub-group box follows the target:
// an album disables it, a group enables it, the catalog's root disables it.
TEST(CsvExportJourney, TheColumnDialogOrdersByDraggingAndTheSubgroupBoxFollowsTheTarget) {
  driver::ProgramFolder program("csvorder");
  const std::string photos = phxdrive::CameraPhotoFolder(program);
  ASSERT_FALSE(photos.empty());
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForAlbumShown(phx, "写真");
  ASSERT_NE(nullptr, frame);

  driver::ChooseMenu(frame, "FC");  // ファイル > CSV形式で保存(&C)
  HWND save = phx.WaitForWindow("#32770", "CSV形式で保存");
  ASSERT_NE(nullptr, save) << driver::Shot::OfScreen().Save("csvorder-no-dialog");
  HWND part = CsvPart(save);
  ASSERT_NE(nullptr, part) << driver::DescribeWindows(save);
  phx.WaitIdle();
  HWND subgroups = ::GetDlgItem(part, 16208);
  EXPECT_FALSE(::IsWindowEnabled(subgroups)) << "an album has no sub-groups";

  // A target is chosen in the combo's dropped tree, its node clicked and Enter pressed:
  // first the album shown.
  HWND combo = ::GetDlgItem(part, 16206);
  auto chooseTarget = [&](const std::string& text) { return phxdrive::ChooseInGroupCombo(phx, frame, combo, text); };
  ASSERT_TRUE(chooseTarget("写真")) << driver::Shot::OfScreen().Save("csvorder-no-target");

  // The column dialog through its button.
  driver::ClickButton(part, 16207);
  HWND order = phx.WaitForWindow("#32770", "保存項目選択");
  ASSERT_NE(nullptr, order) << driver::Shot::OfScreen().Save("csvorder-no-order");
  phx.WaitIdle();
  HWND list = ::GetDlgItem(order, 16251);
  const std::vector<std::string> rows = driver::ListViewItems(list);
  ASSERT_EQ(15u, rows.size());
  const bool lastChecked = Checked(list, 14), firstChecked = Checked(list, 0);
  const RECT first = driver::ListViewItemRect(list, 0), last = driver::ListViewItemRect(list, 14);
  ASSERT_LT(first.top, first.bottom);

  // The cursor: the list's own over the rows' texts, the arrow over the boxes and beside
  // the list.
  const LONG middle = (first.top + first.bottom) / 2;
  RECT label;
  ::GetClientRect(order, &label);
  const HCURSOR beside = CursorAt(order, POINT{label.right - 4, label.bottom - 4});
  const HCURSOR band = CursorAt(list, POINT{first.left + 40, middle}, beside);
  driver::Shot::OfScreen().Save("csvorder-cursor");
  const HCURSOR box = CursorAt(list, POINT{3, middle}, band);
  EXPECT_NE(band, beside) << "the list's own cursor over the rows' texts";
  EXPECT_EQ(box, beside) << "the arrow over the check boxes";
  EXPECT_EQ(band, CursorAt(list, POINT{(first.right + first.left) / 2, (last.top + last.bottom) / 2}, box));

  // The fifteenth row onto the first. While the drag holds the pointer, the list's own cursor
  // stays wherever it goes, over the check boxes too.
  HCURSOR heldOverBand = nullptr, heldOverBox = nullptr;
  HWND captured = nullptr;
  driver::Drag(list, POINT{first.left + 40, (last.top + last.bottom) / 2}, POINT{first.left + 40, first.top + 1}, [&] {
    heldOverBand = CursorAt(list, POINT{first.left + 40, first.top + 1});
    heldOverBox = CursorAt(list, POINT{3, middle});
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    if (::GetGUIThreadInfo(::GetWindowThreadProcessId(list, nullptr), &gui)) captured = gui.hwndCapture;
    driver::Shot::OfScreen().Save("csvorder-cursor-held");
  });
  EXPECT_NE(nullptr, captured) << "the drag holds the mouse";
  EXPECT_EQ(band, heldOverBand) << "the list's own cursor while the drag holds the mouse";
  EXPECT_EQ(band, heldOverBox) << "the list's own cursor over the check boxes while the drag holds the mouse";
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::ListViewItems(list).front() == rows[14]; }, 5000))
      << driver::Shot::OfScreen().Save("csvorder-not-first");
  EXPECT_EQ(lastChecked, Checked(list, 0)) << "the row keeps its box";
  // The former first row, now second, dropped below the rows.
  const RECT second = driver::ListViewItemRect(list, 1);
  driver::Drag(list, POINT{first.left + 40, (second.top + second.bottom) / 2}, POINT{first.left + 40, last.bottom - 2});
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::ListViewItems(list).back() == rows[0]; }, 5000))
      << driver::Shot::OfScreen().Save("csvorder-not-last");
  std::vector<std::string> expected = rows;
  expected.erase(expected.begin() + 14);
  expected.insert(expected.begin(), rows[14]);
  expected.erase(expected.begin() + 1);
  expected.push_back(rows[0]);
  EXPECT_EQ(expected, driver::ListViewItems(list));
  EXPECT_EQ(firstChecked, Checked(list, 14));
  driver::Shot::OfScreen().Save("csvorder-ordered");
  // Both moved columns written.
  for (int row : {0, 14})
    if (!Checked(list, row)) {
      driver::Click(list, POINT{first.left + 40, (driver::ListViewItemRect(list, row).top + driver::ListViewItemRect(list, row).bottom) / 2});
      driver::Key(list, VK_SPACE);
    }
  EXPECT_TRUE(Checked(list, 0) && Checked(list, 14));
  driver::ClickButton(order, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !::IsWindow(order); }));

  const std::string csv = SaveAs(phx, save, program.File("順序.csv"), program.File("順序.csv"), "csvorder-not-written");
  ASSERT_FALSE(csv.empty());
  // The heading: the first line of more than one field (the album's name stands above it).
  std::vector<std::string> heading;
  for (size_t at = 0, end; heading.size() < 2 && (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
    heading = Fields(csv.substr(at, end - at));
  ASSERT_GT(heading.size(), 1u) << csv;
  EXPECT_EQ(rows[14], heading.front()) << csv;
  EXPECT_EQ(rows[0], heading.back()) << csv;

  // The sub-group box: an album disables it, a group enables it, the catalog's root
  // disables it and takes every sub-group in (the album of the folder group is written).
  driver::ChooseMenu(frame, "FC");
  save = phx.WaitForWindow("#32770", "CSV形式で保存");
  ASSERT_NE(nullptr, save) << driver::Shot::OfScreen().Save("csvorder-no-second-dialog");
  part = CsvPart(save);
  ASSERT_NE(nullptr, part);
  phx.WaitIdle();
  subgroups = ::GetDlgItem(part, 16208);
  combo = ::GetDlgItem(part, 16206);
  EXPECT_FALSE(::IsWindowEnabled(subgroups)) << "the album shown is the target";
  ASSERT_TRUE(chooseTarget("ｱﾙﾊﾞﾑ")) << driver::Shot::OfScreen().Save("csvorder-no-group");
  EXPECT_TRUE(driver::WaitUntil([&] { return ::IsWindowEnabled(subgroups) != FALSE; }, 3000)) << "a group";
  ASSERT_TRUE(chooseTarget("すべての分類")) << driver::Shot::OfScreen().Save("csvorder-no-root");
  EXPECT_TRUE(driver::WaitUntil([&] { return ::IsWindowEnabled(subgroups) == FALSE; }, 3000)) << "the root";
  driver::Shot::OfScreen().Save("csvorder-root");
  const std::string all = SaveAs(phx, save, program.File("全部.csv"), program.File("全部.csv"), "csvorder-root-not-written");
  EXPECT_NE(std::string::npos, all.find(",\"camera\"\r\n")) << all;
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
