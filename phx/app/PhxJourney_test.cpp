// PHX.EXE as a user meets it: started from a private copy of the program folder, driven
// with real mouse and key input, checked by reading its windows and by screenshots (saved
// in the build's test output folder).
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/PictureKinds.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/Shortcuts.h"
#include "platform/testing/SuiteTest.h"

namespace {

using phxdrive::kFrameClass;
constexpr int kFolderTree = 100, kAlbumTree = 110;
constexpr const char* kHeaderClass = "SysHeader32";
constexpr int kViewerArea = 777;
// View > 並べ替え > 日付順(&D) and 名前順(&N).
const std::string kByDate = "VOD", kByName = "VON";

// Six small photos, dated so that no two of the orders a sort can make (name or date, up or
// down) begin with the same photo: a, c, f and b come first in them.
std::string MakePhotoFolder(const driver::ProgramFolder& program, const std::string& name) {
  const std::string folder = program.File(name);
  CreateDirectoryA(folder.c_str(), nullptr);
  const char* sources[] = {"colour.jpg", "camera3.jpg", "camera6.jpg", "camera8.jpg", "progressive.jpg", "restart.jpg"};
  const char* names[] = {"a_海.jpg", "b_山.jpg", "c_川.jpg", "d_空.jpg", "e_花.jpg", "f_森.jpg"};
  const WORD days[] = {18, 20, 15, 19, 16, 17};
  for (int i = 0; i < 6; ++i) {
    const std::string from = suitetest::SourcePath(std::string("phx\\imaging\\testdata\\") + sources[i]);
    const std::string to = folder + "\\" + names[i];
    EXPECT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << from;
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 6;
    st.wDay = days[i];
    st.wHour = 10;
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    HANDLE h = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(h, &ft, &ft, &ft);
    CloseHandle(h);
  }
  return folder;
}

// The album area: the frame's client window, the one beside the bars and the tree pane.
using phxdrive::AlbumArea;

// Whether the album area shows an album window (a child of its own) with photos on it.
size_t AlbumAreaColours(HWND frame, const std::string& shotName) {
  const driver::Shot shot = driver::Shot::OfWindow(frame);
  shot.Save(shotName);
  HWND area = AlbumArea(frame);
  return area ? shot.CountColours(driver::RectInShot(frame, area)) : 0;
}

TEST(PhxJourney, TheProbeReadsTheMenusOfPhx) {
  driver::ProgramFolder program("menus");
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(phx);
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

// ヘルプ › バージョン情報 shows the about box in the middle of the usable screen area, its
// controls whole inside it, the product's name beside the picture; OK closes it.
TEST(PhxJourney, TheAboutBoxComesFromTheHelpMenu) {
  driver::ProgramFolder program("about");
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  driver::ChooseMenu(frame, "HA");
  HWND box = phx.WaitForWindow("#32770", "バージョン情報");
  ASSERT_NE(nullptr, box) << driver::Shot::OfScreen().Save("about-none");
  driver::Shot::OfWindow(box).Save("about-box");
  EXPECT_EQ(GetWindow(box, GW_OWNER), frame);
  EXPECT_EQ(driver::Text(GetDlgItem(box, 100)), "デジカメVelmora");
  RECT area, r, client;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  GetWindowRect(box, &r);
  EXPECT_LE(std::abs((r.left + r.right) / 2 - (area.left + area.right) / 2), 1);
  EXPECT_LE(std::abs((r.top + r.bottom) / 2 - (area.top + area.bottom) / 2), 1);
  GetClientRect(box, &client);
  for (int id : {10401, 100, 101, IDOK}) {
    RECT c;
    GetWindowRect(GetDlgItem(box, id), &c);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&c), 2);
    EXPECT_TRUE(c.left >= 0 && c.top >= 0 && c.right <= client.right && c.bottom <= client.bottom) << id;
  }
  driver::ClickButton(box, IDOK);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(box); }, 8000));
  EXPECT_EQ(0u, phx.Close(frame));
}

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// The frame is titled with the album of the album window in front.
::testing::AssertionResult ShowsAlbum(HWND frame, const std::string& album, const std::string& shotName) {
  // A folder album's title adds its folder, a reference album's is its name alone.
  const bool titled = driver::WaitUntil([&] {
    const std::string title = driver::Text(frame);
    return title == album || StartsWith(title, album + " - ");
  }, 8000);
  const bool photos = titled && driver::WaitUntil([&] { return AlbumAreaColours(frame, shotName) > 50; }, 8000);
  if (photos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the title is \"" << driver::Text(frame) << "\"; the screen is in "
                                       << driver::Shot::OfScreen().Save(shotName + "-failed");
}

// The started program's frame, placed where the journeys' shots expect it, once it shows
// the album; none (and the failure told) when it does not.
HWND PlacedFrameShowing(driver::Program& phx, const std::string& album, const std::string& shotName) {
  HWND frame = phxdrive::WaitForFrame(phx);
  if (!frame) return nullptr;
  SetWindowPos(frame, nullptr, 20, 10, 900, 700, SWP_NOZORDER);
  const ::testing::AssertionResult shown = ShowsAlbum(frame, album, shotName);
  if (shown) return frame;
  ADD_FAILURE() << shown.message() << driver::DescribeWindows(frame);
  return nullptr;
}

// The next start of the program shows the album, and the program ends normally.
::testing::AssertionResult ShowsAlbumAtNextStart(const driver::ProgramFolder& program, const std::string& album,
                                                 const std::string& shotName) {
  driver::Program again(program, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(again);
  if (!frame) return ::testing::AssertionFailure() << "no main window at the next start";
  ::testing::AssertionResult shown = ShowsAlbum(frame, album, shotName);
  const DWORD code = again.Close(frame);
  if (shown && code != 0) return ::testing::AssertionFailure() << "the program ended with " << code;
  return shown;
}

// The main road: a folder registered opens in its album window; choosing an album in the
// tree, by mouse or keys, brings up its window; the next start shows the album that was
// active at exit.
TEST(PhxJourney, ARegisteredFolderOpensInItsAlbumWindowAndTheTreeChoosesAlbums) {
  driver::ProgramFolder program("road");
  const std::string photos = MakePhotoFolder(program, "写真");
  const std::string trip = MakePhotoFolder(program, "旅行");
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = phxdrive::WaitForFrame(phx);
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(ShowsAlbum(frame, "写真", "road-registered")) << driver::DescribeWindows(frame);

    // A second start hands its folder to the running copy, which registers and shows it.
    driver::Program second(program, "PHX.EXE", "\"" + trip + "\"");
    EXPECT_EQ(0u, second.WaitForExit());
    EXPECT_TRUE(ShowsAlbum(frame, "旅行", "road-second"));
    // The folder tree offers the new album's name for editing; it is taken as offered.
    if (HWND label = driver::FindChild(frame, "Edit")) {
      driver::Key(label, VK_RETURN);
      EXPECT_TRUE(driver::WaitUntil([&] { return driver::FindChild(frame, "Edit") == nullptr; }, 5000));
    }

    HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
    ASSERT_NE(nullptr, folders);
    ASSERT_TRUE(driver::ClickTreeItem(folders, "写真"));
    EXPECT_TRUE(ShowsAlbum(frame, "写真", "road-clicked"));
    driver::Key(folders, VK_DOWN);
    EXPECT_TRUE(ShowsAlbum(frame, "旅行", "road-key"));
    EXPECT_EQ("旅行", driver::TreeViewSelection(folders));
    EXPECT_EQ(0u, phx.Close(frame));
  }
  EXPECT_TRUE(ShowsAlbumAtNextStart(program, "旅行", "road-restarted")) << "the album active at exit is shown again";
}

// A movie whose index names a stream the file does not have: without the movie plug-in's
// structure check, Video for Windows takes it for a stream of its own and ends the program.
void WriteDamagedMovie(const std::string& path) {
  const std::string source = suitetest::SourcePath("plugins\\common\\testing\\movies\\raw24.avi");
  std::vector<unsigned char> bytes = suitetest::ReadAll(source);
  const std::string text(bytes.begin(), bytes.end());
  const size_t index = text.rfind("idx1");
  ASSERT_NE(std::string::npos, index) << source;
  std::memcpy(&bytes[index + 8], "01dc", 4);
  ASSERT_TRUE(suitetest::WriteAll(path, bytes.data(), bytes.size()));
}

using phxdrive::FrontPane;

// The pixels of an area of the album window in front (in its client coordinates; all of
// it without one), row by row.
std::vector<COLORREF> FrontPanePixels(HWND frame, const RECT* area = nullptr) {
  HWND pane = FrontPane(frame);
  std::vector<COLORREF> pixels;
  if (!pane) return pixels;
  const driver::Shot shot = driver::Shot::OfWindow(frame);
  const RECT r = driver::RectInShot(frame, pane);
  const RECT a = area ? *area : RECT{0, 0, r.right - r.left, r.bottom - r.top};
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) pixels.push_back(shot.Pixel(r.left + x, r.top + y));
  return pixels;
}

// The pixels of the first cell's picture, to tell one order of the photos from another:
// inside the small photo at the cell's middle, so that the cell's selection colour around
// it does not count.
std::vector<COLORREF> FirstCell(HWND frame) {
  const RECT inPhoto{76, 50, 100, 64};
  return FrontPanePixels(frame, &inPhoto);
}

// A file extension the registry marks as video while a test runs: the video plug-in offers
// it (its list is made when a program loads it).
class VideoType {
 public:
  VideoType(const char* extension, const char* type) : extension_(extension) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, extension, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
        ERROR_SUCCESS)
      return;
    created_ = disposition == REG_CREATED_NEW_KEY;
    RegSetValueExA(key, "Content Type", 0, REG_SZ, reinterpret_cast<const BYTE*>(type), (DWORD)std::strlen(type) + 1);
    RegCloseKey(key);
  }
  ~VideoType() {
    if (created_) RegDeleteKeyA(HKEY_CLASSES_ROOT, extension_.c_str());
  }
  VideoType(const VideoType&) = delete;
  VideoType& operator=(const VideoType&) = delete;

 private:
  std::string extension_;
  bool created_ = false;
};

// Whether most of the first cell's picture is blue.
bool FirstCellIsBlue(HWND frame) {
  const std::vector<COLORREF> cell = FirstCell(frame);
  const size_t blue = std::count_if(cell.begin(), cell.end(), [](COLORREF c) {
    return GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 60;
  });
  return !cell.empty() && blue * 4 >= cell.size() * 3;
}

// A folder holding movies beside photos registers: a movie of a type the video plug-in
// owns shows its frame (blue) as its thumbnail; a damaged AVI and a damaged video, which
// once kept the media framework busy for good, are listed with their messages within
// moments, the photos are shown, and the next start finds the album as it was left.
TEST(PhxJourney, MoviesBesidePhotosRegisterAndTheDamagedOnesAreListed) {
  VideoType video(".zqv", "video/x-zq");
  driver::ProgramFolder program("movie");
  const std::string photos = MakePhotoFolder(program, "動画");
  WriteDamagedMovie(photos + "\\g_壊れた動画.avi");
  const std::string movies = suitetest::SourcePath("plugins\\common\\testing\\movies\\");
  ASSERT_TRUE(CopyFileA((movies + "raw24.avi").c_str(), (photos + "\\0_青い動画.zqv").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((movies + "damaged-913012.mpg").c_str(), (photos + "\\h_壊れた動画.mpg").c_str(), FALSE));
  {
    const ULONGLONG start = GetTickCount64();
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    // The registration's list of failures comes before anything else can be used.
    HWND errors = phx.WaitForWindow("#32770", "以下のファイルが登録できませんでした。");
    ASSERT_NE(nullptr, errors) << driver::Shot::OfScreen().Save("movie-no-error-list");
    std::printf("The registration's failures are listed %llu ms after the start\n", GetTickCount64() - start);
    HWND list = driver::FindChild(errors, "SysListView32", 101);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ((std::vector<std::string>{"g_壊れた動画.avi", "h_壊れた動画.mpg"}), driver::ListViewItems(list));
    // The AVI plug-in's refusal, code 1, in the program's words; the video plug-in's, in the
    // framework's.
    const std::vector<std::string> texts = driver::ListViewItems(list, 1);
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ("データを正しく読み込めませんでした。", texts[0]);
    EXPECT_FALSE(texts[1].empty());
    EXPECT_NE(texts[0], texts[1]);
    driver::Shot::OfWindow(errors).Save("movie-error-list");
    driver::ClickButton(errors, 1);
    EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(errors); }, 5000));
    HWND frame = phxdrive::WaitForFrame(phx);
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(ShowsAlbum(frame, "動画", "movie-registered"));
    EXPECT_TRUE(driver::WaitUntil([&] { return FirstCellIsBlue(frame); }, 8000))
        << "the movie's frame as its thumbnail: " << driver::Shot::OfWindow(frame).Save("movie-no-frame");
    driver::Shot::OfWindow(frame).Save("movie-thumbnails");
    EXPECT_TRUE(phx.Running());
    EXPECT_EQ(0u, phx.Close(frame));
  }
  EXPECT_TRUE(ShowsAlbumAtNextStart(program, "動画", "movie-restarted")) << "the catalog keeps the album";
}

// A menu step and the effect it should have; a menu the step left open is closed again,
// so that the next steps get their input. The first Alt after a click in the album pane
// sometimes only ends the pane's own mouse handling, so a step that did nothing is tried
// once more, as a user would.
bool MenuDoes(HWND frame, const std::string& keys, const std::function<bool()>& effect) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    driver::ChooseMenu(frame, keys);
    if (driver::WaitUntil(effect, 5000)) return true;
    driver::CloseMenus(frame);
  }
  static int failures = 0;
  driver::Shot::OfScreen().Save("menu-step-failed-" + std::to_string(++failures));
  return false;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A tree item's text, without the indentation the tree gives it.
bool TreeHolds(HWND tree, const std::string& name) {
  for (std::string item : driver::TreeViewItems(tree)) {
    item.erase(0, item.find_first_not_of(' '));
    if (item == name) return true;
  }
  return false;
}

// Files dropped on a window of the program from this one, as the shell hands a drop over:
// the drop's block (its header, then the paths one after the other and an empty one) is
// written into the program's own memory, whose address is the drop's handle there.
bool DropFiles(const driver::Program& phx, HWND window, const std::vector<std::string>& paths) {
  DROPFILES head{};
  head.pFiles = sizeof head;
  std::string block(reinterpret_cast<const char*>(&head), sizeof head);
  for (const std::string& p : paths) block += p + '\0';
  block += '\0';
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, phx.ProcessId());
  if (!process) return false;
  void* there = VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  SIZE_T written = 0;
  const bool put = there && WriteProcessMemory(process, there, block.data(), block.size(), &written);
  CloseHandle(process);
  return put && written == block.size() && PostMessageA(window, WM_DROPFILES, WPARAM(there), 0);
}

// The folder tree offers a registered album's name for editing: it is taken as offered.
void TakeOfferedName(HWND folders) {
  if (HWND label = driver::FindChild(folders, "Edit")) {
    driver::Key(label, VK_RETURN);
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::FindChild(folders, "Edit") == nullptr; }, 5000));
  }
}

// The list of the error-list window ("ｴﾗｰ一覧"): the item names, then the messages.
constexpr int kErrorRows = 101;

// Tab in the folder tree hands the focus to the album window. A find of album names run from
// there chooses in the tree the first album after the chosen one whose name matches; F3 in
// the tree goes on to the next, Shift+F3 back.
TEST(PhxJourney, TabGoesFromTheTreeToTheAlbumWindowAndF3ToTheNextAlbumFound) {
  driver::ProgramFolder program("treekeys");
  const std::string photos = MakePhotoFolder(program, "写真");
  const std::string trip = MakePhotoFolder(program, "旅行");
  const std::string inn = MakePhotoFolder(program, "旅の宿");
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\" \"" + trip + "\" \"" + inn + "\"");
  HWND frame = PlacedFrameShowing(phx, "旅の宿", "treekeys-1");
  ASSERT_NE(nullptr, frame);
  HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  ASSERT_NE(nullptr, folders);
  TakeOfferedName(folders);
  for (const char* name : {"写真", "旅行", "旅の宿"}) ASSERT_TRUE(TreeHolds(folders, name)) << name;

  ASSERT_TRUE(driver::ClickTreeItem(folders, "写真"));
  ASSERT_TRUE(ShowsAlbum(frame, "写真", "treekeys-2"));
  phx.WaitIdle();
  driver::Key(folders, VK_TAB);
  EXPECT_TRUE(driver::WaitUntil([&] {
    const HWND pane = FrontPane(frame), focus = driver::FocusOf(frame);
    return pane && focus && (focus == pane || IsChild(pane, focus));
  }, 5000)) << "the album window has the focus: " << driver::ClassOf(driver::FocusOf(frame));
  EXPECT_EQ("写真", driver::TreeViewSelection(folders));

  // 検索 with album names from the album window: the tree chooses the first album after 写真
  // whose name holds 旅, though it has not the focus, so that F3 there goes on from it.
  ASSERT_NE(nullptr, FrontPane(frame));
  driver::Key(FrontPane(frame), 'F', MOD_CONTROL);
  HWND find = phx.WaitForWindow("#32770", "検索", 5000);
  ASSERT_NE(nullptr, find) << driver::Shot::OfScreen().Save("treekeys-no-find");
  if (!IsDlgButtonChecked(find, 10502)) driver::ClickButton(find, 10502);
  ASSERT_TRUE(driver::WaitUntil([&] { return IsDlgButtonChecked(find, 10502) == BST_CHECKED; }, 5000));
  HWND value = driver::FindChild(find, "Edit", 10516);
  if (!value) value = driver::FindChild(find, "ComboBox", 10515);
  ASSERT_NE(nullptr, value);
  driver::Click(value, POINT{10, 6});
  driver::Key(value, VK_HOME);
  driver::Key(value, VK_END, MOD_SHIFT);
  driver::Type(value, "旅");
  driver::Shot::OfWindow(find).Save("treekeys-3-find");
  driver::ClickButton(find, IDOK);
  std::string found;
  ASSERT_TRUE(driver::WaitUntil([&] {
    found = driver::TreeViewSelection(folders);
    return found != "写真" && !IsWindow(find);
  }, 8000)) << found << " " << driver::Text(frame) << driver::Shot::OfScreen().Save("treekeys-4-not-found");
  EXPECT_TRUE(found == "旅行" || found == "旅の宿") << found;
  const std::string other = found == "旅行" ? "旅の宿" : "旅行";
  phx.WaitIdle();

  driver::Key(folders, VK_F3);
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::TreeViewSelection(folders) == other; }, 5000))
      << "F3: " << driver::TreeViewSelection(folders) << driver::Shot::OfWindow(frame).Save("treekeys-5-f3");
  EXPECT_TRUE(ShowsAlbum(frame, other, "treekeys-5"));
  phx.WaitIdle();
  driver::Key(folders, VK_F3, MOD_SHIFT);
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::TreeViewSelection(folders) == found; }, 5000))
      << "Shift+F3: " << driver::TreeViewSelection(folders) << driver::Shot::OfWindow(frame).Save("treekeys-6-back");
  driver::Shot::OfWindow(frame).Save("treekeys-6");
  EXPECT_EQ(0u, phx.Close(frame));
}

// Keys typed into an album's name after F2 belong to the name: Ctrl+A selects its text and
// Ctrl+Z takes back typing, neither marks photos nor takes back the last sort. The jump
// from a photo of the search results finds its album for a name with the separator's byte
// (表紙.jpg). The movie command is on the File menu; closing the last album window hands
// the focus to the tree. Items dropped from another program are taken as the shell's.
TEST(PhxJourney, TreeNamesTakeTheirKeysTheJumpFindsTheCoverAndTheTreeGetsTheFocusBack) {
  driver::ProgramFolder program("names");
  const std::string photos = MakePhotoFolder(program, "写真");
  ASSERT_TRUE(CopyFileA(suitetest::SourcePath("phx\\imaging\\testdata\\colour.jpg").c_str(),
                        (photos + "\\表紙.jpg").c_str(), FALSE));
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = PlacedFrameShowing(phx, "写真", "names-1-album");
  ASSERT_NE(nullptr, frame);
  HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  ASSERT_NE(nullptr, folders);
  TakeOfferedName(folders);
  // A sort leaves an edit to take back.
  const std::vector<COLORREF> byName = FirstCell(frame);
  ASSERT_TRUE(MenuDoes(frame, kByDate, [&] { return FirstCell(frame) != byName; })) << "日付順";
  const std::vector<COLORREF> byDate = FirstCell(frame);

  ASSERT_TRUE(driver::ClickTreeItem(folders, "写真"));
  phx.WaitIdle();
  driver::Key(folders, VK_F2);
  HWND edit = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (edit = driver::FindChild(folders, "Edit")) != nullptr; }, 5000))
      << driver::Shot::OfScreen().Save("names-no-label");
  driver::Type(edit, "家族");
  driver::Key(edit, VK_HOME);
  driver::Key(edit, 'A', MOD_CONTROL);
  driver::Type(edit, "旅行");
  driver::Key(edit, 'Z', MOD_CONTROL);
  driver::Key(edit, 'A', MOD_CONTROL);
  driver::Type(edit, "休日");
  driver::Shot::OfWindow(frame).Save("names-2-label");
  driver::Key(edit, VK_RETURN);
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::FindChild(folders, "Edit") == nullptr; }, 5000));
  EXPECT_TRUE(driver::WaitUntil([&] { return TreeHolds(folders, "休日"); }, 5000))
      << "Ctrl+A selected the name's text: " << driver::Shot::OfWindow(frame).Save("names-3-renamed");
  phx.WaitIdle();
  EXPECT_EQ(byDate, FirstCell(frame)) << "the sort was not taken back";
  const std::vector<driver::MenuItem> menus = driver::ReadMenus(frame);
  const driver::MenuItem* clear = driver::FindMenuItem(menus, 10013);
  ASSERT_NE(nullptr, clear);
  EXPECT_FALSE(clear->enabled) << "no photo was marked";
  const driver::MenuItem* undo = driver::FindMenuItem(menus, 24321);
  ASSERT_NE(nullptr, undo);
  EXPECT_TRUE(undo->enabled) << "the sort is still there to take back";

  // ファイル > AVI形式で保存(&A)... opens its dialog.
  HWND movie = nullptr;
  EXPECT_TRUE(MenuDoes(frame, "FA", [&] { return (movie = phx.FindWindow("#32770", "AVI形式で保存")) != nullptr; }))
      << "AVI形式で保存";
  if (movie) {
    driver::Shot::OfScreen().Save("names-4-movie");
    driver::ClickButton(movie, IDCANCEL);
    EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(movie); }, 5000));
  }

  // The cover found by name lands in the results album; its jump shows its folder album.
  ASSERT_TRUE(phxdrive::FindPhotosNamed(phx, frame, "表紙")) << driver::Shot::OfScreen().Save("names-no-find");
  ASSERT_TRUE(driver::WaitUntil([&] { return StartsWith(driver::Text(frame), "検索結果"); }, 8000)) << driver::Text(frame);
  ASSERT_TRUE(ShowsAlbum(frame, "検索結果", "names-5-found"));
  HWND pane = FrontPane(frame);
  ASSERT_NE(nullptr, pane);
  driver::Click(pane, POINT{80, 60});
  driver::Click(pane, POINT{80, 60}, true);
  ASSERT_TRUE(driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000));
  driver::MenuKey(frame, 'J');  // 元画像にジャンプ(&J)
  EXPECT_TRUE(ShowsAlbum(frame, "休日", "names-6-jumped"))
      << "the jump shows the cover's album; a box says: " << driver::Text(phx.FindWindow("#32770"));
  EXPECT_EQ(nullptr, phx.FindWindow("#32770")) << "no message";

  // Ctrl+W closes the album windows: the last one's going leaves the focus in the tree.
  pane = FrontPane(frame);
  ASSERT_NE(nullptr, pane);
  driver::Click(pane, POINT{80, 60});
  driver::Key(pane, 'W', MOD_CONTROL);
  EXPECT_TRUE(driver::WaitUntil([&] { return FrontPane(frame) == nullptr; }, 5000)) << "no album window is left";
  EXPECT_TRUE(driver::WaitUntil([&] {
    const HWND focus = driver::FocusOf(frame);
    const HWND trees = GetParent(folders);
    return focus && (focus == trees || IsChild(trees, focus));
  }, 5000)) << "the focus is in the tree: " << driver::ClassOf(driver::FocusOf(frame));
  phx.WaitIdle();
  driver::WaitForStillScreen();
  driver::Shot::OfWindow(frame).Save("names-7-closed");

  // Dropped on the main window from another program: a shortcut to a folder registers the
  // folder, a plain file is listed (12805) and the drop goes on; a shortcut to an item
  // without a path is listed (12015) and ends the drop.
  for (const char* f : {"落とし物", "旅先", "後"}) CreateDirectoryA(program.File(f).c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(suitetest::SourcePath("phx\\imaging\\testdata\\colour.jpg").c_str(),
                        program.File("一枚.jpg").c_str(), FALSE));
  ASSERT_NO_FATAL_FAILURE(suitetest::MakeFolderAndComputerShortcuts(
      program.File("落とし物へ.lnk"), program.File("落とし物"), program.File("コンピュータ.lnk")));
  ASSERT_TRUE(DropFiles(phx, frame, {program.File("落とし物へ.lnk"), program.File("一枚.jpg"), program.File("旅先")}));
  HWND listed = phx.WaitForWindow("#32770", "ｴﾗｰ一覧");
  ASSERT_NE(nullptr, listed) << driver::Shot::OfScreen().Save("names-8-no-list");
  driver::Shot::OfWindow(listed).Save("names-8-list");
  EXPECT_EQ(driver::ListViewItems(GetDlgItem(listed, kErrorRows), 0), std::vector<std::string>{program.File("一枚.jpg")});
  EXPECT_EQ(driver::ListViewItems(GetDlgItem(listed, kErrorRows), 1),
            std::vector<std::string>{"フォルダと部品ファイル以外は登録できません。"});
  PostMessageA(listed, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(driver::WaitUntil([&] { return TreeHolds(folders, "落とし物") && TreeHolds(folders, "旅先"); }, 8000))
      << driver::Shot::OfWindow(frame).Save("names-8-dropped");
  phx.WaitIdle();
  ASSERT_TRUE(DropFiles(phx, frame, {program.File("コンピュータ.lnk"), program.File("後")}));
  listed = phx.WaitForWindow("#32770", "ｴﾗｰ一覧");
  ASSERT_NE(nullptr, listed) << driver::Shot::OfScreen().Save("names-9-no-list");
  EXPECT_EQ(driver::ListViewItems(GetDlgItem(listed, kErrorRows), 1), std::vector<std::string>{"このフォルダは指定できません。"});
  const std::vector<std::string> shellNames = driver::ListViewItems(GetDlgItem(listed, kErrorRows), 0);
  ASSERT_EQ(shellNames.size(), 1u);
  EXPECT_EQ(std::string::npos, shellNames[0].find("コンピュータ.lnk")) << "listed under the shell's name: " << shellNames[0];
  PostMessageA(listed, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(listed); }, 5000));
  phx.WaitIdle();
  EXPECT_FALSE(TreeHolds(folders, "後")) << "the items after it are left";
  driver::Shot::OfWindow(frame).Save("names-9-dropped");
  EXPECT_EQ(0u, phx.Close(frame));
}

// A similar search names the photo it started from "元画像" in the results album. Renamed
// in the album tree, the album shows the photo under its own name at once; taking the
// rename back names it "元画像" again.
TEST(PhxJourney, TheSimilarSearchsSourcePhotoIsNamedAsSuchInTheResultsAlbumOnly) {
  driver::ProgramFolder program("source");
  const std::string photos = MakePhotoFolder(program, "写真");
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = PlacedFrameShowing(phx, "写真", "source-1-album");
  ASSERT_NE(nullptr, frame);
  HWND albums = driver::FindChild(frame, "SysTreeView32", kAlbumTree);
  ASSERT_NE(nullptr, albums);
  HWND pane = FrontPane(frame);
  ASSERT_NE(nullptr, pane);
  driver::Click(pane, POINT{80, 60});
  phx.WaitIdle();
  HWND similar = nullptr;
  ASSERT_TRUE(MenuDoes(frame, "EP", [&] { return (similar = phx.FindWindow("#32770", "類似検索")) != nullptr; }))
      << "類似検索";
  driver::ClickButton(similar, IDOK);
  ASSERT_TRUE(ShowsAlbum(frame, "検索結果", "source-2-found"));
  ASSERT_EQ("検索結果", driver::TreeViewSelection(albums));
  // The tree takes the keys (a click below its items), the pane shows its photos unfocused.
  driver::Click(albums, POINT{60, 200});
  phx.WaitIdle();
  driver::WaitForStillScreen();
  const std::vector<COLORREF> found = FrontPanePixels(frame);
  driver::Shot::OfWindow(frame).Save("source-3-results");

  driver::Key(albums, VK_F2);
  HWND edit = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (edit = driver::FindChild(albums, "Edit")) != nullptr; }, 5000));
  driver::Key(edit, 'A', MOD_CONTROL);
  driver::Type(edit, "旅行");
  driver::Key(edit, VK_RETURN);
  ASSERT_TRUE(driver::WaitUntil([&] { return TreeHolds(albums, "旅行"); }, 5000));
  phx.WaitIdle();
  driver::WaitForStillScreen();
  const std::vector<COLORREF> renamed = FrontPanePixels(frame);
  EXPECT_TRUE(found != renamed) << "the first photo shows its own name: "
                                << driver::Shot::OfWindow(frame).Save("source-4-renamed");

  ASSERT_TRUE(MenuDoes(frame, "EU", [&] { return TreeHolds(albums, "検索結果"); })) << "取り消し";
  phx.WaitIdle();
  driver::WaitForStillScreen();
  EXPECT_TRUE(driver::WaitUntil([&] { return FrontPanePixels(frame) == found; }, 5000))
      << "named 元画像 again: " << driver::Shot::OfWindow(frame).Save("source-5-undone");
  EXPECT_EQ(0u, phx.Close(frame));
}

// The program's own value of a registry key's default value, put back when the test ends.
class DefaultValueOverride {
 public:
  DefaultValueOverride(HKEY root, const char* key, const std::string& value) : root_(root), key_(key) {
    char old[1024] = {};
    LONG size = sizeof old;
    had_ = RegQueryValueA(root_, key_.c_str(), old, &size) == ERROR_SUCCESS;
    old_ = old;
    RegSetValueA(root_, key_.c_str(), REG_SZ, value.c_str(), (DWORD)value.size());
  }
  ~DefaultValueOverride() {
    if (had_)
      RegSetValueA(root_, key_.c_str(), REG_SZ, old_.c_str(), (DWORD)old_.size());
    else
      RegDeleteKeyA(root_, key_.c_str());
  }

 private:
  HKEY root_;
  std::string key_, old_;
  bool had_ = false;
};

// "Webページ", put on the tool bar through ツール > コマンドバー/ツールバーの設定(&T)...,
// opens the program's page in the browser (a stand-in that records its command line).
TEST(PhxJourney, TheWebPageButtonPlacedOnTheToolBarOpensThePageInTheBrowser) {
  suitetest::TempFolder work("browser");
  const std::string browser = work.File("BROWSER.EXE");
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\cdwriter\\gold24\\BSGOLD.EXE").c_str(), browser.c_str(), FALSE));
  const std::string record = work.File("record.txt");
  SetEnvironmentVariableA("CDWRITER_RECORD", record.c_str());
  DefaultValueOverride opener(HKEY_CLASSES_ROOT, "https\\shell\\open\\command", "\"" + browser + "\" \"%1\"");
  driver::ProgramFolder program("webpage");
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  phx.WaitIdle();
  driver::ChooseMenu(frame, "TT");
  HWND sheet = phx.WaitForWindow("#32770", "ｺﾏﾝﾄﾞﾊﾞｰ/ﾂｰﾙﾊﾞｰの設定", 8000);
  ASSERT_NE(nullptr, sheet) << driver::Shot::OfScreen().Save("webpage-no-sheet");
  phx.WaitIdle();
  // The sheet opens on the command bar; the tool bar's page is the second tab.
  HWND tab = driver::FindChild(sheet, "SysTabControl32");
  ASSERT_NE(nullptr, tab);
  const std::vector<RECT> tabs = driver::TabRects(tab);
  ASSERT_EQ(2u, tabs.size());
  driver::Click(tab, POINT{(tabs[1].left + tabs[1].right) / 2, (tabs[1].top + tabs[1].bottom) / 2});
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::FindChild(sheet, "SysListView32", 19903) != nullptr; }, 5000))
      << driver::DescribeWindows(sheet);
  phx.WaitIdle();
  HWND bar = driver::FindChild(sheet, "SysListView32", 19903);
  HWND available = driver::FindChild(sheet, "SysListView32", 19904);
  ASSERT_NE(nullptr, bar) << driver::DescribeWindows(sheet);
  ASSERT_NE(nullptr, available);
  const std::vector<std::string> items = driver::ListViewItems(available);
  const auto web = std::find(items.begin(), items.end(), "Webページ");
  ASSERT_NE(items.end(), web) << "offered";
  const int index = (int)(web - items.begin());
  SendMessageA(available, LVM_ENSUREVISIBLE, index, FALSE);
  const RECT from = driver::ListViewItemRect(available, index);
  const RECT to = driver::ListViewItemRect(bar, 0);
  // The drop lands before the bar's first button.
  POINT target{to.left + 20, to.top + 1};
  MapWindowPoints(bar, available, &target, 1);
  // Pressed on the item and moved in steps, as a hand drags it, to the bar's list.
  POINT start{from.left + 20, (from.top + from.bottom) / 2};
  ClientToScreen(available, &start);
  ClientToScreen(available, &target);
  driver::BringToFront(available);
  driver::DisplayInput("mousemove " + std::to_string(start.x) + " " + std::to_string(start.y));
  driver::DisplayInput("mousedown 1");
  for (int i = 1; i <= 10; ++i)
    driver::DisplayInput("mousemove " + std::to_string(start.x + (target.x - start.x) * i / 10) + " " +
                         std::to_string(start.y + (target.y - start.y) * i / 10));
  driver::DisplayInput("mouseup 1");
  ASSERT_TRUE(driver::WaitUntil([&] {
    const std::vector<std::string> placed = driver::ListViewItems(bar);
    return !placed.empty() && placed[0] == "Webページ";
  }, 5000)) << driver::Shot::OfScreen().Save("webpage-not-placed");
  driver::Shot::OfWindow(sheet).Save("webpage-1-placed");
  driver::ClickButton(sheet, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }, 5000));
  phx.WaitIdle();
  // The first button of the tool bar (in its pager, 104 and 103).
  HWND toolBar = GetDlgItem(GetDlgItem(frame, 104), 103);
  ASSERT_NE(nullptr, toolBar) << driver::DescribeWindows(frame);
  RECT r{};
  GetClientRect(toolBar, &r);
  driver::Shot::OfWindow(frame).Save("webpage-2-toolbar");
  driver::Click(toolBar, POINT{14, r.bottom / 2});
  ASSERT_TRUE(driver::WaitUntil([&] { return GetFileAttributesA(record.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000))
      << driver::Shot::OfScreen().Save("webpage-no-browser");
  std::string line;
  ASSERT_TRUE(driver::WaitUntil([&] {
    const std::vector<unsigned char> bytes = suitetest::ReadAll(record);
    line.assign(bytes.begin(), bytes.end());
    return line.find("\r\n") != std::string::npos;
  }, 5000));
  EXPECT_NE(std::string::npos, line.find("https://www.velmora.example/")) << line;
  EXPECT_NE(std::string::npos, line.find("BROWSER.EXE")) << line;
  driver::WaitUntil([] { return FindWindowA("CdWriterStandIn", nullptr) == nullptr; }, 10000);
  SetEnvironmentVariableA("CDWRITER_RECORD", nullptr);
  EXPECT_EQ(0u, phx.Close(frame));
}

// A user's first session and the next start, in one run of the program each.
TEST(PhxJourney, RegisterViewSortRenameOrganiseFindAndStartAgain) {
  driver::ProgramFolder program("journey");
  const std::string photos = MakePhotoFolder(program, "写真");
  RECT placed{};
  std::vector<COLORREF> byName, byDate, byNameDown;
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = phxdrive::WaitForFrame(phx);
    ASSERT_NE(nullptr, frame);
    SetWindowPos(frame, nullptr, 20, 10, 900, 700, SWP_NOZORDER);
    ASSERT_TRUE(ShowsAlbum(frame, "写真", "journey-1-album")) << driver::DescribeWindows(frame);
    HWND pane = FrontPane(frame);
    ASSERT_NE(nullptr, pane);

    // The first photo in the built-in viewer (Space), and back to the album.
    driver::Click(pane, POINT{80, 60});
    driver::Key(pane, VK_SPACE);
    // The built-in viewers' area below the album area (no height while no viewer shows).
    EXPECT_TRUE(driver::WaitUntil([&] {
      RECT r{};
      GetWindowRect(GetDlgItem(frame, kViewerArea), &r);
      return r.bottom - r.top > 40;
    })) << "the viewer shows the photo below the album\n" << driver::DescribeWindows(frame);
    driver::Shot::OfWindow(frame).Save("journey-2-viewer");
    driver::Click(pane, POINT{196, 60});
    EXPECT_TRUE(driver::WaitUntil([&] { return AlbumAreaColours(frame, "journey-3-back") > 50; }));

    // Sorting: by name and by date from the menu, by a column header of the detail view.
    // The photos came in by name, so the first cell shows the first name. 並べ替え(&O) comes
    // before 画像一覧設定(&O), so its letter opens it (with 名前順 selected: an Enter would
    // sort by name); the sort's own letter chooses it. The order shows in the first cell.
    // Every sort turns the album's direction round first, and a new album's direction is
    // "reversed": so the first sort runs up, the next one down, and so on.
    byName = FirstCell(frame);
    EXPECT_TRUE(MenuDoes(frame, kByDate, [&] { return FirstCell(frame) != byName; }))
        << "日付順: the oldest photo comes first";
    byDate = FirstCell(frame);
    driver::Shot::OfWindow(frame).Save("journey-4-by-date");
    EXPECT_TRUE(MenuDoes(frame, kByName, [&] {
      const auto first = FirstCell(frame);
      return !first.empty() && first != byName && first != byDate;
    })) << "名前順, down: the last name comes first";
    byNameDown = FirstCell(frame);
    EXPECT_TRUE(MenuDoes(frame, kByDate, [&] { return FirstCell(frame) == byDate; })) << "日付順 again, up";

    // Rename a photo from its context menu. A photo's new name is not an undoable edit:
    // Ctrl+Z takes back the last one kept, the date sort, and Shift+Ctrl+Z makes it again.
    driver::Click(pane, POINT{80, 60});
    driver::Click(pane, POINT{80, 60}, true);
    HWND rename = nullptr;
    if (driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000)) {
      driver::MenuKey(frame, 'R');  // 名前の変更(&R)...
      rename = phx.WaitForWindow("#32770", "", 5000);
    }
    EXPECT_NE(nullptr, rename) << "the rename dialog";
    if (rename) {
      HWND edit = GetDlgItem(rename, 13802);
      const std::string before = driver::Text(edit);
      driver::Key(edit, 'A', MOD_CONTROL);
      driver::Type(edit, "z_夜");  // the name without its extension, which stays
      driver::ClickButton(rename, IDOK);
      EXPECT_TRUE(driver::WaitUntil([&] { return Exists(photos + "\\z_夜.jpg"); }, 5000)) << before;
    }
    driver::Key(pane, 'Z', MOD_CONTROL);
    EXPECT_TRUE(driver::WaitUntil([&] { return FirstCell(frame) == byNameDown; }, 5000)) << "取り消し: the name order again";
    EXPECT_TRUE(Exists(photos + "\\z_夜.jpg")) << "the photo keeps its new name";
    driver::Key(pane, 'Z', MOD_CONTROL | MOD_SHIFT);
    EXPECT_TRUE(driver::WaitUntil([&] { return FirstCell(frame) == byDate; }, 5000)) << "取り消しを戻す: the date order";

    // A new album and a new group in the album tree, named as their labels open.
    HWND albums = driver::FindChild(frame, "SysTreeView32", kAlbumTree);
    ASSERT_NE(nullptr, albums);
    const size_t before = driver::TreeViewItems(albums).size();
    EXPECT_TRUE(MenuDoes(frame, "FNA", [&] { return driver::TreeViewItems(albums).size() == before + 1; }))
        << "新規作成 アルバム";
    // The item comes first, its label's editor a moment later: the name typed into it, and
    // Enter closes it.
    auto nameNewItem = [&](const char* name, const char* what) {
      HWND editor = nullptr;
      driver::WaitUntil([&] { return (editor = driver::FindChild(albums, "Edit")) != nullptr; }, 5000);
      EXPECT_NE(nullptr, editor) << what << "'s label opens";
      if (!editor) return;
      driver::Type(editor, name);
      driver::Key(editor, VK_RETURN);
      EXPECT_TRUE(driver::WaitUntil([&] { return driver::FindChild(albums, "Edit") == nullptr; }, 5000));
    };
    nameNewItem("家族", "the new album");
    EXPECT_TRUE(MenuDoes(frame, "FNG", [&] { return driver::TreeViewItems(albums).size() == before + 2; }))
        << "新規作成 グループ";
    nameNewItem("行事", "the new group");
    driver::Shot::OfWindow(frame).Save("journey-6-organised");

    // Find a photo by its name, in the album chosen in the folder tree (the search looks in
    // the tree's choice: the new group would hold no photo).
    ASSERT_TRUE(driver::ClickTreeItem(driver::FindChild(frame, "SysTreeView32", kFolderTree), "写真"));
    EXPECT_TRUE(ShowsAlbum(frame, "写真", "journey-7-chosen"));
    const bool find = phxdrive::FindPhotosNamed(phx, frame, "e_");
    EXPECT_TRUE(find) << "the find dialog";
    if (find) {
      EXPECT_TRUE(driver::WaitUntil([&] { return StartsWith(driver::Text(frame), "検索結果"); }, 8000))
          << driver::Text(frame);
      // "該当する画像は見つかりませんでした。" would come now, over the empty results album.
      Sleep(1000);
      HWND box = phx.FindWindow("#32770");
      EXPECT_EQ(nullptr, box) << "a message instead of the photo: " << driver::Shot::OfScreen().Save("journey-7-message");
      while ((box = phx.FindWindow("#32770")) != nullptr) driver::Key(box, VK_ESCAPE);
      EXPECT_TRUE(ShowsAlbum(frame, "検索結果", "journey-7-found")) << "the results album shows the photo found";
    }

    GetWindowRect(frame, &placed);
    driver::Shot::OfScreen().Save("journey-8-before-exit");
    EXPECT_EQ(0u, phx.Close(frame)) << driver::Shot::OfScreen().Save("journey-8-exit-failed");
  }

  // The next start: the albums, the sort order and the window's place are as they were.
  driver::Program again(program, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(again);
  ASSERT_NE(nullptr, frame);
  RECT r{};
  GetWindowRect(frame, &r);
  EXPECT_EQ(placed.left, r.left);
  EXPECT_EQ(placed.top, r.top);
  EXPECT_EQ(placed.right, r.right);
  EXPECT_EQ(placed.bottom, r.bottom);
  const std::vector<std::string> folders = driver::TreeViewItems(driver::FindChild(frame, "SysTreeView32", kFolderTree));
  EXPECT_NE(folders.end(), std::find(folders.begin(), folders.end(), "  写真"));
  const std::vector<std::string> albums = driver::TreeViewItems(driver::FindChild(frame, "SysTreeView32", kAlbumTree));
  std::string albumList;
  for (const std::string& a : albums) albumList += a + "|";
  EXPECT_NE(std::string::npos, albumList.find("家族")) << albumList;
  EXPECT_NE(std::string::npos, albumList.find("行事")) << albumList;
  driver::ClickTreeItem(driver::FindChild(frame, "SysTreeView32", kFolderTree), "写真");
  EXPECT_TRUE(ShowsAlbum(frame, "写真", "journey-9-again"));
  EXPECT_TRUE(driver::WaitUntil([&] { return FirstCell(frame) == byDate; }, 5000)) << "the album keeps its date order";

  // A column title of the detail view sorts too. 詳細(&P) shares its letter with the
  // submenu 分類一覧の位置(&P): the arrow keys reach it, the sixteenth item.
  HWND pane = FrontPane(frame);
  ASSERT_NE(nullptr, pane);
  HWND header = nullptr;
  const std::string details = "V" + std::string(15, driver::kMenuDown) + "\n";
  EXPECT_TRUE(MenuDoes(frame, details, [&] { return (header = driver::FindChild(pane, kHeaderClass)) != nullptr; }))
      << "詳細";
  if (header) {
    // The detail rows are drawn by the pane itself, with no list control to read: the order
    // a title click made shows in the first cell once the thumbnails are back (一覧, the
    // fifteenth item).
    driver::Click(header, POINT{120, 8});  // the name column, beside the thumbnails' one
    driver::Shot::OfWindow(frame).Save("journey-10-header");
    EXPECT_TRUE(MenuDoes(frame, "V" + std::string(14, driver::kMenuDown) + "\n",
                         [&] { return driver::FindChild(pane, kHeaderClass) == nullptr; }))
        << "一覧";
    EXPECT_TRUE(driver::WaitUntil([&] { return FirstCell(frame) == byName; }, 5000))
        << "the name column's title sorts the album by name, up: the direction starts reversed again";
  }
  EXPECT_EQ(0u, again.Close(frame));
}

// The size and colour text the album must give a picture file, read from the file's own
// header: a PNG's IHDR and PLTE, a JPEG's frame header (such pictures are full colour).
struct PictureFacts {
  int width = 0, height = 0;
  std::string colours;  // as the album writes them: ﾓﾉｸﾛ, ｸﾞﾚｰ, <n>色, ﾌﾙｶﾗｰ
};
PictureFacts FactsOf(const std::string& path) {
  const std::vector<unsigned char> b = suitetest::ReadAll(path);
  const auto get = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b[at + i];
    return v;
  };
  PictureFacts f;
  if (b.size() > 33 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
    f.width = int(get(16, 4));
    f.height = int(get(20, 4));
    const int depth = b[24], type = b[25];
    uint32_t entries = 0;
    for (size_t at = 8; at + 12 <= b.size(); at += 12 + get(at, 4))
      if (std::memcmp(&b[at + 4], "PLTE", 4) == 0) entries = get(at, 4) / 3;
    f.colours = type == 3 ? (depth == 1 ? "ﾓﾉｸﾛ" : std::to_string(entries) + "色") : (type & 2) ? "ﾌﾙｶﾗｰ" : "ｸﾞﾚｰ";
  } else {
    for (size_t at = 2; at + 9 < b.size(); at += 2 + get(at + 2, 2)) {
      if (b[at + 1] == 0xC0 || b[at + 1] == 0xC1 || b[at + 1] == 0xC2) {
        f.height = int(get(at + 5, 2));
        f.width = int(get(at + 7, 2));
        break;
      }
    }
    f.colours = "ﾌﾙｶﾗｰ";
  }
  return f;
}

// The album's list saved as CSV (with apostrophes as quotes) through its dialog; the file's
// text, or empty when it did not come.
std::string SavedCsv(driver::Program& phx, HWND frame, const std::string& path) {
  PostMessageA(frame, WM_COMMAND, 10009, 0);  // ファイル > CSV形式で保存
  HWND save = phx.WaitForWindow("#32770", "CSV形式で保存");
  if (!save) return "";
  phx.WaitIdle();
  HWND part = nullptr;
  driver::WaitUntil([&] {
    for (HWND c : driver::Children(save, "#32770"))
      if (GetDlgItem(c, 16204)) part = c;
    return part != nullptr;
  });
  HWND field = GetDlgItem(save, 1152) ? GetDlgItem(save, 1152) : GetDlgItem(save, 1148);
  if (!part || !field) return "";
  SendMessageA(GetDlgItem(part, 16203), BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageA(GetDlgItem(part, 16204), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(field, WM_SETTEXT, 0, LPARAM(path.c_str()));
  PostMessageA(save, WM_COMMAND, IDOK, 0);
  if (!driver::WaitUntil([&] { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }) ||
      !driver::WaitUntil([&] { return !IsWindow(save) && suitetest::CanOpenExclusively(path); }))
    return "";
  const std::vector<unsigned char> text = suitetest::ReadAll(path);
  return std::string(text.begin(), text.end());
}

// A folder of pictures of every kind a user meets (PNG files of each colour type, depth
// and transparency, interlaced ones, CMYK and YCCK photos) registers with no list of
// failures, shows its thumbnails, a refresh (F5) brings no list either, and the album's
// list gives each picture the size and colours of its file.
TEST(PhxJourney, PicturesOfEveryKindRegisterWithoutAListOfFailures) {
  driver::ProgramFolder program("kinds");
  const std::string pictures = program.File("画像");
  const std::vector<std::string> names = suitetest::CopyPictureKinds(pictures);
  ASSERT_GE(names.size(), 22u);
  const char* const kFailures = "以下のファイルが登録できませんでした。";
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + pictures + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame) << driver::Shot::OfScreen().Save("kinds-no-frame");
  EXPECT_TRUE(ShowsAlbum(frame, "画像", "kinds-registered"));
  phx.WaitIdle();
  HWND failures = phx.FindWindow("#32770", kFailures);
  EXPECT_EQ(nullptr, failures) << "listed: " << (failures ? driver::DescribeWindows(failures) : "");
  if (failures) driver::ClickButton(failures, 1);
  driver::Shot::OfWindow(frame).Save("kinds-thumbnails");
  HWND pane = FrontPane(frame);
  ASSERT_NE(nullptr, pane);
  driver::Key(pane, VK_F5);
  phx.WaitIdle();
  failures = phx.WaitForWindow("#32770", kFailures, 3000);
  EXPECT_EQ(nullptr, failures) << "listed at F5: " << (failures ? driver::DescribeWindows(failures) : "");
  if (failures) driver::ClickButton(failures, 1);
  EXPECT_TRUE(ShowsAlbum(frame, "画像", "kinds-refreshed"));

  const std::string csv = SavedCsv(phx, frame, program.File("画像.csv"));
  ASSERT_FALSE(csv.empty()) << driver::Shot::OfScreen().Save("kinds-no-csv");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const size_t at = csv.find("\r\n'" + name + "',");
    ASSERT_NE(std::string::npos, at) << csv;
    const std::string line = csv.substr(at + 2, csv.find("\r\n", at + 2) - at - 2);
    const PictureFacts f = FactsOf(pictures + "\\" + name);
    const std::string w = std::to_string(f.width), h = std::to_string(f.height);
    EXPECT_NE(std::string::npos, line.find(",'" + w + " x " + h + " ﾄﾞｯﾄ'," + w + "," + h + ",")) << line;
    EXPECT_NE(std::string::npos, line.find(",'" + f.colours + "',")) << line;
  }
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
