// The catalog as a user builds and takes apart in PHX.EXE: folders registered, memos and
// keywords written, albums and groups removed through the tree's shortcut menu and taken
// back and forth with Ctrl+Z and Shift+Ctrl+Z, the program ended with a removal still to
// take back, and started again: what should be there is there, nothing else.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr int kFolderTree = 100, kAlbumTree = 110;
constexpr int kMemoEdit = 10304;
constexpr int kKeywordCombo = 10252, kKeywordEdit = 10253, kKeywordList = 10254, kKeywordAdd = 10255;

// Three small photos in a new folder of the program folder.
std::string MakePhotos(const driver::ProgramFolder& program, const std::string& name) {
  const std::string folder = program.File(name);
  CreateDirectoryA(folder.c_str(), nullptr);
  const char* sources[] = {"colour.jpg", "camera3.jpg", "camera6.jpg"};
  const char* names[] = {"a_海.jpg", "b_山.jpg", "c_川.jpg"};
  for (int i = 0; i < 3; ++i) {
    const std::string from = suitetest::SourcePath(std::string("phx\\imaging\\testdata\\") + sources[i]);
    EXPECT_TRUE(CopyFileA(from.c_str(), (folder + "\\" + names[i]).c_str(), FALSE)) << from;
  }
  return folder;
}

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// The tree's items without their indentation.
std::vector<std::string> Items(HWND tree) {
  std::vector<std::string> items;
  for (std::string item : driver::TreeViewItems(tree)) items.push_back(item.erase(0, item.find_first_not_of(' ')));
  return items;
}

bool Holds(HWND tree, const std::string& name) {
  for (const std::string& item : Items(tree))
    if (item == name) return true;
  return false;
}

std::string Listed(HWND tree) {
  std::string text;
  for (const std::string& item : driver::TreeViewItems(tree)) text += item + "|";
  return text;
}

// The album windows the album area shows: each holds its pane.
std::vector<HWND> AlbumPanes(HWND frame) {
  std::vector<HWND> panes;
  HWND area = phxdrive::AlbumArea(frame);
  for (HWND w = area ? GetWindow(area, GW_CHILD) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsWindowVisible(w) || driver::ClassOf(w) != "ClasslibWindow") continue;
    if (HWND pane = driver::FindChild(w, "ClasslibWindow")) panes.push_back(pane);
  }
  return panes;
}

// The frame is titled with the album in front and its pane shows photos.
::testing::AssertionResult Shows(HWND frame, const std::string& album, const std::string& shot) {
  const bool titled = driver::WaitUntil([&] {
    const std::string title = driver::Text(frame);
    return title == album || StartsWith(title, album + " - ");
  }, 8000);
  if (titled) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the title is \"" << driver::Text(frame) << "\": "
                                       << driver::Shot::OfScreen().Save(shot + "-failed");
}

// A new item's name label, when the tree opens one, taken as offered or as typed.
void NameLabel(HWND tree, const std::string& name = "") {
  HWND label = nullptr;
  if (!driver::WaitUntil([&] { return (label = driver::FindChild(tree, "Edit")) != nullptr; }, name.empty() ? 1500 : 5000)) {
    EXPECT_TRUE(name.empty()) << "the label for " << name << " opens";
    return;
  }
  if (!name.empty()) {
    driver::Key(label, 'A', MOD_CONTROL);
    driver::Type(label, name);
  }
  driver::Key(label, VK_RETURN);
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::FindChild(tree, "Edit") == nullptr; }, 5000));
}

// The main window once the program started on the album shows it, placed where the steps
// click, the folder tree's name label (offered for a folder just registered) taken as
// offered; null when it did not come.
HWND StartedOn(driver::Program& phx, const std::string& album, const std::string& shot) {
  HWND frame = phxdrive::WaitForFrame(phx);
  if (!frame) return nullptr;
  SetWindowPos(frame, nullptr, 20, 10, 900, 700, SWP_NOZORDER);
  if (!Shows(frame, album, shot)) return nullptr;
  NameLabel(driver::FindChild(frame, "SysTreeView32", kFolderTree));
  return frame;
}

// A folder handed to the running program by a second start, as the shell's open does.
void HandOver(driver::Program& phx, const driver::ProgramFolder& program, const std::string& folder, HWND folders) {
  {
    driver::Program second(program, "PHX.EXE", "\"" + folder + "\"");
    EXPECT_EQ(0u, second.WaitForExit());
  }
  phx.WaitIdle();
  NameLabel(folders);
}

// The first photo of the album in front, marked by a click; the album's pane, or null.
HWND ClickFirstPhoto(driver::Program& phx, HWND frame) {
  HWND pane = phxdrive::FrontPane(frame);
  EXPECT_NE(nullptr, pane);
  if (!pane) return nullptr;
  driver::Click(pane, POINT{80, 60});
  phx.WaitIdle();
  return pane;
}

// The first photo of the album in front, clicked, and a key pressed on it; the dialog it
// opens.
HWND KeyOnFirstPhoto(driver::Program& phx, HWND frame, WORD key, const std::string& caption) {
  HWND pane = ClickFirstPhoto(phx, frame);
  if (!pane) return nullptr;
  driver::Key(pane, key);
  return phx.WaitForWindow("#32770", caption, 8000);
}

void WriteMemo(driver::Program& phx, HWND frame, const std::string& memo) {
  HWND dialog = KeyOnFirstPhoto(phx, frame, 'M', "ﾒﾓ");
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("catalog-no-memo-dialog");
  HWND edit = GetDlgItem(dialog, kMemoEdit);
  // The photo's own comment is the memo at first: the memo typed takes its place.
  driver::Click(edit, POINT{10, 10});
  driver::Key(edit, VK_HOME, MOD_CONTROL);
  driver::Key(edit, VK_END, MOD_CONTROL | MOD_SHIFT);
  driver::Type(edit, memo);
  driver::ClickButton(dialog, IDOK);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }, 5000));
}

std::string ReadMemo(driver::Program& phx, HWND frame) {
  HWND dialog = KeyOnFirstPhoto(phx, frame, 'M', "ﾒﾓ");
  if (!dialog) return "(no memo dialog: " + driver::Shot::OfScreen().Save("catalog-no-memo") + ")";
  const std::string memo = driver::Text(GetDlgItem(dialog, kMemoEdit));
  driver::ClickButton(dialog, IDOK);
  driver::WaitUntil([&] { return !IsWindow(dialog); }, 5000);
  return memo;
}

// The keyword dialog's list shows the keywords of the photo it was opened on; a keyword
// typed is added with 追加.
std::vector<std::string> Keywords(driver::Program& phx, HWND frame, const std::string& add = "") {
  HWND dialog = KeyOnFirstPhoto(phx, frame, 'K', "キーワード入力");
  if (!dialog) {
    ADD_FAILURE() << "no keyword dialog: " << driver::Shot::OfScreen().Save("catalog-no-keywords");
    return {};
  }
  if (!add.empty()) {
    HWND input = driver::FindChild(dialog, "Edit", kKeywordEdit);
    if (!input) input = driver::FindChild(driver::FindChild(dialog, "ComboBox", kKeywordCombo), "Edit");
    EXPECT_NE(nullptr, input) << driver::DescribeWindows(dialog);
    if (input) {
      driver::Click(input, POINT{10, 6});
      driver::Type(input, add);
      driver::WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, kKeywordAdd)) != FALSE; }, 3000);
      driver::ClickButton(dialog, kKeywordAdd);
      driver::WaitUntil([&] { return !driver::ListViewItems(GetDlgItem(dialog, kKeywordList)).empty(); }, 3000);
    }
  }
  const std::vector<std::string> keywords = driver::ListViewItems(GetDlgItem(dialog, kKeywordList));
  driver::ClickButton(dialog, IDOK);
  driver::WaitUntil([&] { return !IsWindow(dialog); }, 5000);
  return keywords;
}

// The tree item's shortcut menu, and the letter of one of its items.
void TreeMenu(driver::Program& phx, HWND frame, HWND tree, const std::string& item, WORD letter) {
  ASSERT_TRUE(driver::ClickTreeItem(tree, item)) << item;
  phx.WaitIdle();
  ASSERT_TRUE(driver::ClickTreeItem(tree, item, true)) << item;
  ASSERT_TRUE(driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000))
      << driver::Shot::OfScreen().Save("catalog-no-tree-menu");
  driver::MenuKey(frame, letter);
}

// The question of a removal, answered Yes.
void AnswerYes(driver::Program& phx, const std::string& question) {
  HWND box = phxdrive::WaitForBoxSaying(phx, question);
  ASSERT_NE(nullptr, box) << driver::Shot::OfScreen().Save("catalog-no-question");
  driver::ClickButton(box, IDYES);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(box); }, 5000));
}

// A button of a question clicked until the question goes: a click that reaches the box
// before it takes input is lost under Wine. False when it stays.
bool ClickUntilGone(driver::Program& phx, HWND box, int button) {
  phx.WaitIdle();
  for (int attempt = 0; attempt < 3 && IsWindow(box); ++attempt) {
    driver::ClickButton(box, button);
    driver::WaitUntil([&] { return !IsWindow(box); }, 3000);
  }
  return !IsWindow(box);
}

void Undo(driver::Program& phx, HWND frame, bool redo) {
  driver::Key(frame, 'Z', redo ? MOD_CONTROL | MOD_SHIFT : MOD_CONTROL);
  phx.WaitIdle();
}

// Wine's heap fills every freed block for the programs started while it lives, so that a
// window or command used after it was freed ends the program instead of going on unseen.
class FreedMemoryFilled {
 public:
  FreedMemoryFilled() {
    char old[256] = {};
    had_ = GetEnvironmentVariableA("WINEDEBUG", old, sizeof old) > 0;
    old_ = old;
    SetEnvironmentVariableA("WINEDEBUG", "-all,warn+heap");
  }
  ~FreedMemoryFilled() { SetEnvironmentVariableA("WINEDEBUG", had_ ? old_.c_str() : nullptr); }
  FreedMemoryFilled(const FreedMemoryFilled&) = delete;
  FreedMemoryFilled& operator=(const FreedMemoryFilled&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace

// Two folders registered with memos and a keyword; an album removed, taken back, removed
// again and taken back once more; a group of the album tree removed while its album shows
// beside another one, and the program ended with that removal still to take back. The next
// start shows both folders with their memos and keyword, and neither the group nor its
// album; a folder album removed and the program ended at once is gone at the start after.
TEST(CatalogJourney, RemovalsTakenBackAndForthAndKeptAtTheEndLoseNothing) {
  FreedMemoryFilled filled;
  driver::ProgramFolder program("catalog");
  const std::string photos = MakePhotos(program, "写真");
  const std::string trip = MakePhotos(program, "旅行");
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = StartedOn(phx, "写真", "catalog-1");
    ASSERT_NE(nullptr, frame);
    HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
    HWND albums = driver::FindChild(frame, "SysTreeView32", kAlbumTree);
    ASSERT_NE(nullptr, folders);
    ASSERT_NE(nullptr, albums);
    HandOver(phx, program, trip, folders);
    ASSERT_TRUE(Shows(frame, "旅行", "catalog-2"));

    ASSERT_NO_FATAL_FAILURE(WriteMemo(phx, frame, "旅の海"));
    ASSERT_TRUE(driver::ClickTreeItem(folders, "写真"));
    ASSERT_TRUE(Shows(frame, "写真", "catalog-3"));
    ASSERT_NO_FATAL_FAILURE(WriteMemo(phx, frame, "家の海"));
    EXPECT_EQ((std::vector<std::string>{"海辺"}), Keywords(phx, frame, "海辺"));

    // A group of the album tree with a new album in it.
    ASSERT_TRUE(driver::ClickTreeItem(albums, Items(albums).front()));
    phx.WaitIdle();
    driver::ChooseMenu(frame, "FNG");
    NameLabel(albums, "行事");
    ASSERT_TRUE(driver::WaitUntil([&] { return Holds(albums, "行事"); }, 5000)) << Listed(albums);
    driver::ChooseMenu(frame, "FNA");
    NameLabel(albums, "家族");
    ASSERT_TRUE(driver::WaitUntil([&] { return Holds(albums, "家族"); }, 5000)) << Listed(albums);
    driver::Shot::OfWindow(frame).Save("catalog-4-organised");

    // 旅行 removed, back, removed again, and back once more: the command taken back is the
    // same each time.
    ASSERT_NO_FATAL_FAILURE(TreeMenu(phx, frame, folders, "旅行", 'D'));
    ASSERT_NO_FATAL_FAILURE(AnswerYes(phx, "一覧表示 '旅行' を抹消します。よろしいですか？"));
    EXPECT_TRUE(driver::WaitUntil([&] { return !Holds(folders, "旅行"); }, 5000)) << Listed(folders);
    Undo(phx, frame, false);
    EXPECT_TRUE(driver::WaitUntil([&] { return Holds(folders, "旅行"); }, 5000)) << "取り消し: " << Listed(folders);
    EXPECT_TRUE(Shows(frame, "旅行", "catalog-5-undone")) << "its window opens again";
    Undo(phx, frame, true);
    EXPECT_TRUE(driver::WaitUntil([&] { return !Holds(folders, "旅行"); }, 5000)) << "取り消しを戻す: " << Listed(folders);
    Undo(phx, frame, false);
    EXPECT_TRUE(driver::WaitUntil([&] { return Holds(folders, "旅行"); }, 5000))
        << "取り消し once more: " << Listed(folders) << driver::Shot::OfScreen().Save("catalog-6-undone-again");
    ASSERT_TRUE(phx.Running());
    EXPECT_EQ("旅の海", ReadMemo(phx, frame)) << "the album came back with its memo";

    // 家族 beside 写真, then their group removed: 家族's window goes, 写真's stays.
    ASSERT_TRUE(driver::ClickTreeItem(folders, "写真"));
    ASSERT_TRUE(Shows(frame, "写真", "catalog-7"));
    ASSERT_TRUE(driver::ClickTreeItem(albums, "家族"));
    ASSERT_TRUE(Shows(frame, "家族", "catalog-7"));
    driver::ChooseMenu(frame, "VH");  // 左右に並べて表示(&H)
    ASSERT_TRUE(driver::WaitUntil([&] { return AlbumPanes(frame).size() == 2; }, 5000))
        << driver::Shot::OfScreen().Save("catalog-7-no-pair");
    driver::Shot::OfWindow(frame).Save("catalog-7-pair");
    ASSERT_NO_FATAL_FAILURE(TreeMenu(phx, frame, albums, "行事", 'D'));
    ASSERT_NO_FATAL_FAILURE(AnswerYes(phx, "グループ '行事' とグループ内のすべての分類を抹消します。よろしいですか？"));
    EXPECT_TRUE(driver::WaitUntil([&] { return !Holds(albums, "行事") && !Holds(albums, "家族"); }, 5000))
        << Listed(albums);
    EXPECT_TRUE(driver::WaitUntil([&] { return AlbumPanes(frame).size() == 1; }, 5000))
        << "only the removed album's window goes: " << AlbumPanes(frame).size() << " shown, "
        << driver::Shot::OfScreen().Save("catalog-8-group-removed");
    EXPECT_TRUE(Shows(frame, "写真", "catalog-8"));
    driver::Shot::OfWindow(frame).Save("catalog-8-group-removed");
    // Ended with the group's removal still to take back.
    EXPECT_EQ(0u, phx.Close(frame)) << driver::Shot::OfScreen().Save("catalog-8-exit-failed");
  }
  {
    driver::Program phx(program, "PHX.EXE", "/nologo");
    HWND frame = phxdrive::WaitForFrame(phx);
    ASSERT_NE(nullptr, frame);
    HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
    HWND albums = driver::FindChild(frame, "SysTreeView32", kAlbumTree);
    EXPECT_TRUE(Holds(folders, "写真") && Holds(folders, "旅行")) << Listed(folders);
    EXPECT_FALSE(Holds(albums, "行事")) << Listed(albums);
    EXPECT_FALSE(Holds(albums, "家族")) << Listed(albums);
    ASSERT_TRUE(driver::ClickTreeItem(folders, "写真"));
    ASSERT_TRUE(Shows(frame, "写真", "catalog-9"));
    EXPECT_EQ("家の海", ReadMemo(phx, frame));
    EXPECT_EQ((std::vector<std::string>{"海辺"}), Keywords(phx, frame));
    ASSERT_TRUE(driver::ClickTreeItem(folders, "旅行"));
    ASSERT_TRUE(Shows(frame, "旅行", "catalog-9"));
    EXPECT_EQ("旅の海", ReadMemo(phx, frame));

    // 旅行 removed and the program ended at once.
    ASSERT_NO_FATAL_FAILURE(TreeMenu(phx, frame, folders, "旅行", 'D'));
    ASSERT_NO_FATAL_FAILURE(AnswerYes(phx, "一覧表示 '旅行' を抹消します。よろしいですか？"));
    EXPECT_TRUE(driver::WaitUntil([&] { return !Holds(folders, "旅行"); }, 5000)) << Listed(folders);
    EXPECT_EQ(0u, phx.Close(frame)) << driver::Shot::OfScreen().Save("catalog-10-exit-failed");
  }
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  EXPECT_FALSE(Holds(folders, "旅行")) << Listed(folders);
  ASSERT_TRUE(Holds(folders, "写真")) << Listed(folders);
  ASSERT_TRUE(driver::ClickTreeItem(folders, "写真"));
  ASSERT_TRUE(Shows(frame, "写真", "catalog-11"));
  EXPECT_EQ("家の海", ReadMemo(phx, frame));
  EXPECT_EQ((std::vector<std::string>{"海辺"}), Keywords(phx, frame));
  EXPECT_EQ(0u, phx.Close(frame));
}

namespace {

// The search results album filled with the photos whose names hold the text.
::testing::AssertionResult Found(driver::Program& phx, HWND frame, const std::string& text, const std::string& shot) {
  if (!phxdrive::FindPhotosNamed(phx, frame, text)) return ::testing::AssertionFailure() << "no find dialog";
  return Shows(frame, "検索結果", shot);
}

::testing::AssertionResult NoLabel(HWND tree) {
  Sleep(GetDoubleClickTime() + 300);  // the control's own label edit would have begun by now
  if (!driver::FindChild(tree, "Edit")) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "a rename box opened: " << driver::Shot::OfScreen().Save("catalog-label");
}

}  // namespace

// Two folders registered, the one shown first removed through the tree's shortcut menu
// while the other album's window is the one remembered, the other shown, then the pair: no
// second window opens, as the tree shows no other album (the removed one, the catalog's
// next, was opened there, and quitting then ended the program with a fault). Ended, and
// started again: the removed album is gone and the other is there.
TEST(CatalogJourney, ThePairNeverOpensAnAlbumJustRemoved) {
  FreedMemoryFilled filled;
  driver::ProgramFolder program("pairremoved");
  const std::string photos = MakePhotos(program, "写真");
  const std::string trip = MakePhotos(program, "旅行");
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = StartedOn(phx, "写真", "pairremoved-1");
    ASSERT_NE(nullptr, frame);
    HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
    ASSERT_NE(nullptr, folders);
    HandOver(phx, program, trip, folders);
    ASSERT_TRUE(Shows(frame, "旅行", "pairremoved-2"));

    ASSERT_NO_FATAL_FAILURE(TreeMenu(phx, frame, folders, "写真", 'D'));
    ASSERT_NO_FATAL_FAILURE(AnswerYes(phx, "一覧表示 '写真' を抹消します。よろしいですか？"));
    ASSERT_TRUE(driver::WaitUntil([&] { return !Holds(folders, "写真"); }, 5000)) << Listed(folders);
    ASSERT_TRUE(driver::ClickTreeItem(folders, "旅行"));
    ASSERT_TRUE(Shows(frame, "旅行", "pairremoved-3"));
    driver::ChooseMenu(frame, "VH");  // 左右に並べて表示(&H)
    phx.WaitIdle();
    EXPECT_FALSE(driver::WaitUntil([&] { return AlbumPanes(frame).size() == 2; }, 3000))
        << "a second window opened: " << driver::Shot::OfScreen().Save("pairremoved-4-pair");
    EXPECT_TRUE(Shows(frame, "旅行", "pairremoved-4"));
    EXPECT_FALSE(Holds(folders, "写真")) << Listed(folders);
    EXPECT_EQ(0u, phx.Close(frame)) << driver::Shot::OfScreen().Save("pairremoved-5-exit-failed");
  }
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  EXPECT_FALSE(Holds(folders, "写真")) << Listed(folders);
  ASSERT_TRUE(driver::ClickTreeItem(folders, "旅行"));
  ASSERT_TRUE(Shows(frame, "旅行", "pairremoved-6"));
  EXPECT_EQ(0u, phx.Close(frame));
}

// A folder handed to the running program that it holds already comes up in front; after a
// search filled the results album, one click, a double-click or Enter on the album still
// selected in the folder tree shows that album again, and opens no rename box.
TEST(CatalogJourney, OneClickOnAnAlbumShowsIt) {
  driver::ProgramFolder program("oneclick");
  const std::string photos = MakePhotos(program, "写真");
  const std::string trip = MakePhotos(program, "旅行");
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartedOn(phx, "写真", "oneclick-1");
  ASSERT_NE(nullptr, frame);
  HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  ASSERT_NE(nullptr, folders);
  for (const std::string* folder : {&trip, &photos}) HandOver(phx, program, *folder, folders);
  EXPECT_TRUE(Shows(frame, "写真", "oneclick-2")) << "the folder registered already is handed over";
  EXPECT_EQ("写真", driver::TreeViewSelection(folders));
  // 写真 chosen in the tree, whatever the hand-over did.
  for (const char* album : {"旅行", "写真"}) {
    ASSERT_TRUE(driver::ClickTreeItem(folders, album));
    EXPECT_TRUE(Shows(frame, album, "oneclick-2"));
  }

  ASSERT_TRUE(Found(phx, frame, "b_", "oneclick-3"));
  ASSERT_TRUE(driver::ClickTreeItem(folders, "写真"));
  EXPECT_TRUE(Shows(frame, "写真", "oneclick-4")) << "one click";
  EXPECT_TRUE(NoLabel(folders));
  // The item's place: the click left the pointer on it.
  POINT item{};
  GetCursorPos(&item);
  ScreenToClient(folders, &item);

  ASSERT_TRUE(Found(phx, frame, "b_", "oneclick-5"));
  phx.WaitIdle();
  driver::WaitForStillScreen();
  driver::DoubleClick(folders, item);
  EXPECT_TRUE(Shows(frame, "写真", "oneclick-6")) << "a double-click";
  EXPECT_TRUE(NoLabel(folders));
  EXPECT_EQ(0u, phx.Close(frame));
}

namespace {

// The colours the album pane in front shows: a photo brings many, an empty pane one or two.
size_t PaneColours(HWND frame) {
  HWND pane = phxdrive::FrontPane(frame);
  if (!pane) return 0;
  const driver::Shot shot = driver::Shot::OfWindow(frame);
  return shot.CountColours(driver::RectInShot(frame, pane));
}

}  // namespace

// The keys of the album window and the tree, pressed as keys: Del takes a marked photo out
// of a reference album (the search results) without a question and Ctrl+Z brings it back;
// Ctrl+Del asks before it deletes the file too; Alt+Enter opens the photo's information;
// Del on an album of the tree removes it after its question, and the keys stay in the tree:
// Ctrl+Z brings the album back, Up shows the album above, one click the one below.
TEST(CatalogJourney, DelCtrlDelAndAltEnterReachTheirCommands) {
  driver::ProgramFolder program("keys");
  const std::string photos = MakePhotos(program, "写真");
  const std::string trip = MakePhotos(program, "旅行");
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartedOn(phx, "写真", "keys-1");
  ASSERT_NE(nullptr, frame);
  HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  ASSERT_NE(nullptr, folders);
  HandOver(phx, program, trip, folders);
  ASSERT_TRUE(Shows(frame, "旅行", "keys-2"));
  ASSERT_TRUE(driver::ClickTreeItem(folders, "写真"));
  ASSERT_TRUE(Shows(frame, "写真", "keys-3"));

  // Alt+Enter on a photo: 画像情報.
  HWND pane = ClickFirstPhoto(phx, frame);
  ASSERT_NE(nullptr, pane);
  driver::Key(pane, VK_RETURN, MOD_ALT);
  HWND info = phx.WaitForWindow("#32770", "画像情報", 8000);
  EXPECT_NE(nullptr, info) << driver::Shot::OfScreen().Save("keys-no-information");
  if (info) {
    driver::Key(info, VK_ESCAPE);
    EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(info); }, 5000));
  }

  // Del and Ctrl+Z in the search results.
  ASSERT_TRUE(Found(phx, frame, "a_", "keys-4"));
  ASSERT_TRUE(driver::WaitUntil([&] { return PaneColours(frame) > 50; }, 8000)) << "the photo found shows";
  pane = ClickFirstPhoto(phx, frame);
  ASSERT_NE(nullptr, pane);
  driver::Key(pane, VK_DELETE);
  EXPECT_TRUE(driver::WaitUntil([&] { return PaneColours(frame) < 10; }, 5000))
      << "Del takes the photo out: " << driver::Shot::OfScreen().Save("keys-5-deleted");
  EXPECT_EQ(nullptr, phx.FindWindow("#32770")) << "no question";
  driver::Key(pane, 'Z', MOD_CONTROL);
  EXPECT_TRUE(driver::WaitUntil([&] { return PaneColours(frame) > 50; }, 5000)) << "Ctrl+Z brings it back";

  // Ctrl+Del asks before it deletes the file; No leaves it. The click waits out the
  // double-click time of the last one, which would open the photo.
  Sleep(GetDoubleClickTime() + 100);
  driver::Click(pane, POINT{80, 60});
  phx.WaitIdle();
  driver::Key(pane, VK_DELETE, MOD_CONTROL);
  HWND box = phxdrive::WaitForBoxSaying(phx, "'a_海.jpg' を削除します。元に戻すことはできません。");
  EXPECT_NE(nullptr, box) << driver::Shot::OfScreen().Save("keys-6-no-question");
  if (box) {
    EXPECT_TRUE(ClickUntilGone(phx, box, IDNO)) << driver::DescribeWindows(box);
  }
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((photos + "\\a_海.jpg").c_str()));

  // Del on an album of the tree.
  ASSERT_TRUE(driver::ClickTreeItem(folders, "旅行"));
  ASSERT_TRUE(Shows(frame, "旅行", "keys-7"));
  driver::Key(folders, VK_DELETE);
  ASSERT_NO_FATAL_FAILURE(AnswerYes(phx, "一覧表示 '旅行' を抹消します。よろしいですか？"));
  EXPECT_TRUE(driver::WaitUntil([&] { return !Holds(folders, "旅行"); }, 5000)) << Listed(folders);
  EXPECT_TRUE(Holds(folders, "写真"));
  // The keys stay in the tree after the question: Ctrl+Z brings 旅行 back in its window,
  // Up moves to 写真 and shows it, and one click on 旅行 shows 旅行 again.
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::FocusOf(frame) == folders; }, 3000))
      << "the focus after the question: \"" << driver::ClassOf(driver::FocusOf(frame)) << "\"";
  driver::Key(frame, 'Z', MOD_CONTROL);
  phx.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil([&] { return Holds(folders, "旅行"); }, 5000)) << Listed(folders);
  EXPECT_TRUE(Shows(frame, "旅行", "keys-8-undone"));
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::FocusOf(frame) == folders; }, 3000))
      << "the focus after Ctrl+Z: \"" << driver::ClassOf(driver::FocusOf(frame)) << "\"";
  driver::Key(frame, VK_UP);
  EXPECT_TRUE(Shows(frame, "写真", "keys-9-up")) << "Up in the tree";
  EXPECT_EQ("写真", driver::TreeViewSelection(folders));
  Sleep(GetDoubleClickTime() + 100);
  ASSERT_TRUE(driver::ClickTreeItem(folders, "旅行"));
  EXPECT_TRUE(Shows(frame, "旅行", "keys-10-click")) << "one click";
  EXPECT_TRUE(NoLabel(folders));
  EXPECT_EQ(0u, phx.Close(frame));
}

// The album pane keeps its keys once a dialog it opened has closed: an arrow moves the
// caret to the next photo (whose memo the next M opens), and Tab moves into the tree.
TEST(CatalogJourney, ThePaneKeepsItsKeysAfterADialogAndTabGoesToTheTree) {
  driver::ProgramFolder program("focus");
  const std::string photos = MakePhotos(program, "写真");
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartedOn(phx, "写真", "focus-1");
  ASSERT_NE(nullptr, frame);
  HWND memo = KeyOnFirstPhoto(phx, frame, 'M', "ﾒﾓ");
  ASSERT_NE(nullptr, memo);
  EXPECT_EQ("a_海.jpg", driver::Text(GetDlgItem(memo, 10303)));
  driver::ClickButton(memo, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(memo); }, 5000));
  phx.WaitIdle();
  HWND pane = phxdrive::FrontPane(frame);
  ASSERT_NE(nullptr, pane);
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::FocusOf(frame) == pane; }, 3000))
      << "the focus is back in the pane: " << driver::ClassOf(driver::FocusOf(frame));
  driver::Key(frame, VK_RIGHT);
  driver::Key(frame, 'M');
  memo = phx.WaitForWindow("#32770", "ﾒﾓ", 5000);
  ASSERT_NE(nullptr, memo) << "M reached the pane: " << driver::Shot::OfScreen().Save("focus-2-no-memo");
  EXPECT_EQ("b_山.jpg", driver::Text(GetDlgItem(memo, 10303))) << "the arrow moved the caret";
  driver::ClickButton(memo, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(memo); }, 5000));
  phx.WaitIdle();
  driver::Key(frame, VK_TAB);
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::ClassOf(driver::FocusOf(frame)) == "SysTreeView32"; }, 3000))
      << "Tab moves into the tree: " << driver::ClassOf(driver::FocusOf(frame));
  EXPECT_EQ(0u, phx.Close(frame));
}

// 画像一覧設定 opened from the 表示 menu: its eighteenth item (its letter is 並べ替え's
// too, so the arrows reach it). Null when the dialog did not come.
HWND OpenDrawingOptions(driver::Program& phx, HWND frame) {
  driver::ChooseMenu(frame, "V" + std::string(17, driver::kMenuDown) + "\n");
  HWND dialog = phx.WaitForWindow("#32770", "画像一覧設定", 8000);
  if (dialog) phx.WaitIdle();
  return dialog;
}

// 画像一覧設定 offers the frames and wallpapers the program folder holds: three frames
// with "使わない" and "変更しない" after them, and four wallpapers.
TEST(CatalogJourney, TheDrawingOptionsListTheFramesAndWallpapersOfTheProgramFolder) {
  driver::ProgramFolder program("paneart");
  const std::string photos = MakePhotos(program, "写真");
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartedOn(phx, "写真", "paneart-1");
  ASSERT_NE(nullptr, frame);
  HWND dialog = OpenDrawingOptions(phx, frame);
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("paneart-no-dialog");
  EXPECT_EQ(5, SendMessageA(GetDlgItem(dialog, 10724), CB_GETCOUNT, 0, 0)) << "three frames, 使わない, 変更しない";
  EXPECT_EQ(4, SendMessageA(GetDlgItem(dialog, 10732), CB_GETCOUNT, 0, 0)) << "four wallpapers";
  driver::Shot::OfWindow(dialog).Save("paneart-2-dialog");
  // 黒の額, the one before 使わない, in the sample cell.
  HWND frames = GetDlgItem(dialog, 10724);
  driver::Click(frames, POINT{20, 8});
  driver::Key(frames, VK_UP);
  driver::Key(frames, VK_RETURN);
  EXPECT_TRUE(driver::WaitUntil([&] { return SendMessageA(frames, CB_GETCURSEL, 0, 0) == 2; }, 5000));
  phx.WaitIdle();
  driver::Shot::OfWindow(dialog).Save("paneart-3-framed");
  driver::ClickButton(dialog, IDCANCEL);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }, 5000));
  EXPECT_EQ(0u, phx.Close(frame));
}

// The display style a user gives "すべての分類" in 画像一覧設定 is kept with the
// preferences: with the catalog file removed, the next start's new catalog gives it to its
// root, and the folder registered again there wears it.
TEST(CatalogJourney, TheStyleGivenToAllAlbumsOutlivesTheCatalogFile) {
  constexpr int kTarget = 10709, kViewList = 10704, kViewDetails = 10705;
  driver::ProgramFolder program("rootstyle");
  const std::string photos = MakePhotos(program, "写真");
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = StartedOn(phx, "写真", "rootstyle-1");
    ASSERT_NE(nullptr, frame);
    HWND dialog = OpenDrawingOptions(phx, frame);
    ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("rootstyle-no-dialog");
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, kViewList)) << "a first start's style";
    ASSERT_TRUE(phxdrive::ChooseInGroupCombo(phx, frame, GetDlgItem(dialog, kTarget), "すべての分類"))
        << driver::Shot::OfScreen().Save("rootstyle-no-target");
    driver::ClickButton(dialog, kViewDetails);
    EXPECT_TRUE(driver::WaitUntil([&] { return IsDlgButtonChecked(dialog, kViewDetails) == BST_CHECKED; }, 3000));
    driver::Shot::OfWindow(dialog).Save("rootstyle-2-chosen");
    driver::ClickButton(dialog, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }, 5000));
    EXPECT_EQ(0u, phx.Close(frame));
  }
  const std::string catalog = program.File("DOC\\PHX.QAK");
  ASSERT_TRUE(DeleteFileA(catalog.c_str())) << catalog;
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartedOn(phx, "写真", "rootstyle-3");
  ASSERT_NE(nullptr, frame);
  driver::Shot::OfScreen().Save("rootstyle-3-again");
  HWND dialog = OpenDrawingOptions(phx, frame);
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("rootstyle-no-dialog-again");
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, kViewDetails)) << driver::Shot::OfWindow(dialog).Save("rootstyle-4-not-kept");
  EXPECT_NE(BST_CHECKED, IsDlgButtonChecked(dialog, kViewList));
  driver::ClickButton(dialog, IDCANCEL);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }, 5000));
  EXPECT_EQ(0u, phx.Close(frame));
}

// A start without "nologo" shows the start-up picture the program folder holds, over the
// main window and the start-up guide that come up meanwhile, until it goes after its time.
TEST(CatalogJourney, AStartWithoutNologoShowsTheSplash) {
  driver::ProgramFolder program("splash");
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(program.File("PHX.TBL").c_str())) << "delivered";
  driver::Program phx(program, "PHX.EXE");
  // Looked for from the first moment: the splash shows while the program starts, before
  // it waits for input.
  HWND splash = nullptr;
  size_t dots = 0;
  EXPECT_TRUE(driver::WaitUntil([&] {
    if (!splash) splash = phx.FindWindow("PhxLogoWindow");
    if (!splash) return false;
    // The cream of the program's name in block letters.
    const driver::Shot shot = driver::Shot::OfWindow(splash);
    dots = shot.CountPixels(RGB(255, 244, 214));
    if (dots > 500) shot.Save("splash-1");
    return dots > 500;
  }, 15000)) << (splash ? "" : "no splash window; ") << dots << " dots of the name: "
             << driver::Shot::OfScreen().Save("splash-not-shown");
  ASSERT_NE(nullptr, splash);
  RECT r{};
  GetWindowRect(splash, &r);
  EXPECT_EQ(400, r.right - r.left);
  EXPECT_EQ(240, r.bottom - r.top);
  // While it lives it stays over the main window and the start-up guide that come up
  // beneath it: once the guide has been up a moment, every look at the splash's place shows
  // the picture (a look counts when the splash was there before and after it).
  DWORD guideAt = 0;
  size_t looks = 0, covered = 0;
  std::string coveredShot;
  driver::WaitUntil([&] {
    if (!IsWindow(splash) || !IsWindowVisible(splash)) return true;
    const bool guide = phx.FindWindow("#32770", "ワンポイント") != nullptr;
    const DWORD now = GetTickCount();
    const driver::Shot shot = driver::Shot::OfWindow(splash);
    if (!IsWindow(splash) || !IsWindowVisible(splash)) return true;
    if (guide && !guideAt) guideAt = now;
    if (!guide || now - guideAt < 400) return false;
    ++looks;
    if (shot.CountPixels(RGB(255, 244, 214)) <= 500 && covered++ == 0)
      coveredShot = driver::Shot::OfScreen().Save("splash-covered");
    return false;
  }, 10000);
  EXPECT_NE(0u, looks) << "the guide came up while the splash showed";
  EXPECT_EQ(0u, covered) << "of " << looks << " looks with the guide up, the splash was covered: " << coveredShot;
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(splash) || !IsWindowVisible(splash); }, 10000))
      << "the splash goes after its time";
  EXPECT_EQ(0u, phx.Close(frame));
}

// 情報(&J)... of a folder album's shortcut menu in the tree opens its information.
TEST(CatalogJourney, TheTreesShortcutMenuOpensTheAlbumInformation) {
  driver::ProgramFolder program("albuminfo");
  const std::string photos = MakePhotos(program, "写真");
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartedOn(phx, "写真", "albuminfo-1");
  ASSERT_NE(nullptr, frame);
  HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  ASSERT_NO_FATAL_FAILURE(TreeMenu(phx, frame, folders, "写真", 'J'));
  HWND info = phx.WaitForWindow("#32770", "ﾌｫﾙﾀﾞ情報", 8000);
  ASSERT_NE(nullptr, info) << driver::Shot::OfScreen().Save("albuminfo-none");
  driver::Shot::OfWindow(info).Save("albuminfo-2");
  driver::Key(info, VK_ESCAPE);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(info); }, 5000));
  EXPECT_EQ(0u, phx.Close(frame));
}

namespace {

// The album's index file as the program keeps it: in the photo folder, or in the index
// folder ("DOC") of the program folder; empty when there is none, or when that folder holds
// more than one.
std::string IndexFileOf(const driver::ProgramFolder& program, const std::string& folder) {
  for (const std::string& place : {folder, program.File("DOC")}) {
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((place + "\\*.QAN").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    const std::string name = found.cFileName;
    const bool more = FindNextFileA(search, &found) != FALSE;
    FindClose(search);
    return more ? "" : place + "\\" + name;
  }
  return "";
}

// The shell's question before it deletes files, answered Yes: a dialog of the program that
// is not one of its own message boxes.
bool AnswerShellQuestion(driver::Program& phx, HWND frame) {
  HWND box = nullptr;
  if (!driver::WaitUntil([&] {
        box = phx.FindWindow("#32770");
        return box && IsWindowVisible(box) && GetDlgItem(box, IDYES) && box != frame;
      }, 8000))
    return false;
  return ClickUntilGone(phx, box, IDYES);
}

}  // namespace

// An album's index file handed to the running program shows that album; Enter on the album
// selected in the folder tree brings its window to the front when another window took the
// front; Shift+Del on a marked photo of a folder album deletes its file for good after the
// shell's question and takes its reference out of the search results.
TEST(CatalogJourney, TheIndexFileAndEnterShowTheirAlbumsAndShiftDelDeletesForGood) {
  driver::ProgramFolder program("treekeys");
  const std::string photos = MakePhotos(program, "写真");
  const std::string trip = MakePhotos(program, "旅行");
  // b_ names a photo of 写真 alone.
  ASSERT_TRUE(MoveFileA((trip + "\\b_山.jpg").c_str(), (trip + "\\d_森.jpg").c_str()));
  // 写真 registered alone first: its index file is the only one.
  ASSERT_TRUE(phxdrive::RegisterFolderAndClose(program, photos, "写真"));
  const std::string index = IndexFileOf(program, photos);
  ASSERT_FALSE(index.empty()) << "no index file of 写真";
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + trip + "\"");
  HWND frame = StartedOn(phx, "旅行", "treekeys-1");
  ASSERT_NE(nullptr, frame);
  HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  ASSERT_NE(nullptr, folders);
  ASSERT_TRUE(Shows(frame, "旅行", "treekeys-2"));

  // 写真's index file, as the shell opens it, brings 写真 to the front.
  {
    driver::Program second(program, "PHX.EXE", "\"" + index + "\"");
    EXPECT_EQ(0u, second.WaitForExit());
  }
  phx.WaitIdle();
  EXPECT_TRUE(Shows(frame, "写真", "treekeys-3")) << index;
  EXPECT_EQ("写真", driver::TreeViewSelection(folders));

  // 旅行 beside 写真, the window shown before it; the folder tree selects 写真 while 旅行's
  // window stays in front. Tab from 旅行's pane takes the keys to the tree, and Enter on 写真
  // brings 写真's window to the front.
  ASSERT_TRUE(driver::ClickTreeItem(folders, "旅行"));
  ASSERT_TRUE(Shows(frame, "旅行", "treekeys-4"));
  driver::ChooseMenu(frame, "VH");  // 左右に並べて表示(&H)
  ASSERT_TRUE(driver::WaitUntil([&] { return AlbumPanes(frame).size() == 2; }, 5000))
      << driver::Shot::OfScreen().Save("treekeys-4-no-pair");
  phx.WaitIdle();
  for (HWND pane : AlbumPanes(frame)) {
    driver::Click(pane, POINT{80, 60});
    phx.WaitIdle();
    if (StartsWith(driver::Text(frame), "旅行")) break;
    Sleep(GetDoubleClickTime() + 100);
  }
  ASSERT_TRUE(Shows(frame, "旅行", "treekeys-5"));
  ASSERT_EQ("写真", driver::TreeViewSelection(folders));
  driver::Key(frame, VK_TAB);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::FocusOf(frame) == folders; }, 3000))
      << driver::ClassOf(driver::FocusOf(frame));
  phx.WaitIdle();
  ASSERT_TRUE(Shows(frame, "旅行", "treekeys-5")) << "the tree took the keys and showed nothing else";
  driver::Key(folders, VK_RETURN);
  EXPECT_TRUE(Shows(frame, "写真", "treekeys-6")) << "Enter on 写真";
  EXPECT_TRUE(NoLabel(folders));
  driver::ChooseMenu(frame, "VS");  // 画像一覧１つだけ表示(&S)
  ASSERT_TRUE(driver::WaitUntil([&] { return AlbumPanes(frame).size() == 1; }, 5000))
      << driver::Shot::OfScreen().Save("treekeys-6-still-pair");

  // Shift+Del on b_山.jpg, the second photo, marked by the arrow from the first; the
  // search results hold it.
  ASSERT_TRUE(Found(phx, frame, "b_", "treekeys-7"));
  ASSERT_TRUE(driver::ClickTreeItem(folders, "写真"));
  ASSERT_TRUE(Shows(frame, "写真", "treekeys-7"));
  HWND pane = ClickFirstPhoto(phx, frame);
  ASSERT_NE(nullptr, pane);
  driver::Key(pane, VK_RIGHT);
  phx.WaitIdle();
  driver::Key(pane, VK_DELETE, MOD_SHIFT);
  ASSERT_TRUE(AnswerShellQuestion(phx, frame)) << driver::Shot::OfScreen().Save("treekeys-8-no-question");
  EXPECT_TRUE(driver::WaitUntil([&] {
    return GetFileAttributesA((photos + "\\b_山.jpg").c_str()) == INVALID_FILE_ATTRIBUTES;
  }, 8000)) << "the file is deleted";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((photos + "\\a_海.jpg").c_str()));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((photos + "\\c_川.jpg").c_str()));
  // The search results held b_山.jpg alone: nothing of it is left there.
  HWND albums = driver::FindChild(frame, "SysTreeView32", kAlbumTree);
  ASSERT_TRUE(driver::ClickTreeItem(albums, "検索結果"));
  ASSERT_TRUE(Shows(frame, "検索結果", "treekeys-9"));
  EXPECT_TRUE(driver::WaitUntil([&] { return PaneColours(frame) < 10; }, 5000))
      << "the reference went with the file: " << driver::Shot::OfScreen().Save("treekeys-9-reference");
  EXPECT_EQ(0u, phx.Close(frame));
}

namespace {

// Photos copied from test pictures into a new folder of the program folder, by name.
std::string MakeFolder(const driver::ProgramFolder& program, const std::string& name,
                       const std::vector<std::pair<const char*, const char*>>& photos) {
  const std::string folder = program.File(name);
  CreateDirectoryA(folder.c_str(), nullptr);
  for (const auto& [source, photo] : photos) {
    const std::string from = suitetest::SourcePath(std::string("phx\\imaging\\testdata\\") + source);
    EXPECT_TRUE(CopyFileA(from.c_str(), (folder + "\\" + photo).c_str(), FALSE)) << from;
  }
  return folder;
}

// The memo of the album's photo at the place (0 the first), reached from the first photo by
// the arrow key.
std::string MemoAt(driver::Program& phx, HWND frame, int place) {
  HWND pane = ClickFirstPhoto(phx, frame);
  if (!pane) return "(no pane)";
  for (int i = 0; i < place; ++i) driver::Key(pane, VK_RIGHT);
  phx.WaitIdle();
  driver::Key(pane, 'M');
  HWND dialog = phx.WaitForWindow("#32770", "ﾒﾓ", 8000);
  if (!dialog) return "(no memo dialog: " + driver::Shot::OfScreen().Save("clash-no-memo") + ")";
  const std::string memo = driver::Text(GetDlgItem(dialog, kMemoEdit));
  driver::ClickButton(dialog, IDOK);
  driver::WaitUntil([&] { return !IsWindow(dialog); }, 5000);
  return memo;
}

}  // namespace

// The search results hold the photo b_山.jpg of 旅行 and the one of the same name in 写真,
// each with its memo; both marked (Ctrl+A) and copied into 写真 by the split bar's copy
// button, the name clash answered はい: 写真's b_山.jpg is the photo of 旅行 now, with its
// memo, and the search results show no photo under the memo of the photo written over.
TEST(CatalogJourney, SearchResultsCopiedOverTheirOwnPhotoKeepEachMemoWithItsPhoto) {
  FreedMemoryFilled filled;
  driver::ProgramFolder program("clashcopy");
  const std::string photos = MakeFolder(program, "写真", {{"camera3.jpg", "b_山.jpg"}, {"camera6.jpg", "c_川.jpg"}});
  const std::string trip = MakeFolder(program, "旅行", {{"colour.jpg", "b_山.jpg"}});
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartedOn(phx, "写真", "clash-1");
  ASSERT_NE(nullptr, frame);
  HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  ASSERT_NE(nullptr, folders);
  WriteMemo(phx, frame, "家の山");
  HandOver(phx, program, trip, folders);
  ASSERT_TRUE(Shows(frame, "旅行", "clash-2"));
  WriteMemo(phx, frame, "旅の山");

  // The folder tree's top item chosen: the find looks through every album.
  ASSERT_TRUE(driver::ClickTreeItem(folders, "ﾌｫﾙﾀﾞ")) << Listed(folders);
  phx.WaitIdle();
  ASSERT_TRUE(Found(phx, frame, "b_", "clash-3"));
  phx.WaitIdle();
  driver::ChooseMenu(frame, "VV");  // 上下に並べて表示(&V)
  ASSERT_TRUE(driver::WaitUntil([&] { return AlbumPanes(frame).size() == 2; }, 5000))
      << driver::Shot::OfScreen().Save("clash-4-no-pair");
  phx.WaitIdle();
  // 写真 into the lower window: a click into it, then its item in the folder tree.
  std::vector<HWND> panes = AlbumPanes(frame);
  std::sort(panes.begin(), panes.end(), [](HWND x, HWND y) {
    RECT rx{}, ry{};
    GetWindowRect(x, &rx);
    GetWindowRect(y, &ry);
    return rx.top < ry.top;
  });
  driver::Click(panes[1], POINT{400, 250});
  phx.WaitIdle();
  ASSERT_TRUE(driver::ClickTreeItem(folders, "写真"));
  ASSERT_TRUE(Shows(frame, "写真", "clash-5"));
  ASSERT_EQ(2u, AlbumPanes(frame).size()) << driver::Shot::OfScreen().Save("clash-5-pair");
  // Both photos of the search results, in the upper window, marked; the split bar's copy
  // button of the upper window (the second button after the bar's fold) copies them down.
  driver::Click(panes[0], POINT{80, 60});
  phx.WaitIdle();
  driver::Key(panes[0], 'A', MOD_CONTROL);
  phx.WaitIdle();
  HWND bar = driver::FindChild(phxdrive::AlbumArea(frame), "ov:Phx32FlatToolBar");
  ASSERT_NE(nullptr, bar) << driver::DescribeWindows(phxdrive::AlbumArea(frame));
  driver::Click(bar, POINT{37, 10});
  HWND clash = phx.WaitForWindow("#32770", "b_山.jpg", 8000);
  ASSERT_NE(nullptr, clash) << driver::Shot::OfScreen().Save("clash-6-no-question");
  ASSERT_TRUE(ClickUntilGone(phx, clash, IDYES));
  phx.WaitIdle();
  driver::Shot::OfScreen().Save("clash-6-copied");

  // 写真's b_山.jpg is 旅行's photo, with its memo.
  EXPECT_EQ(suitetest::ReadAll(trip + "\\b_山.jpg"), suitetest::ReadAll(photos + "\\b_山.jpg"));
  ASSERT_TRUE(driver::ClickTreeItem(folders, "写真"));
  ASSERT_TRUE(Shows(frame, "写真", "clash-7"));
  EXPECT_EQ("旅の山", MemoAt(phx, frame, 0));
  // The search results show 旅行's photo with its memo, and nothing under 写真's old memo.
  HWND albums = driver::FindChild(frame, "SysTreeView32", kAlbumTree);
  ASSERT_TRUE(driver::ClickTreeItem(albums, "検索結果"));
  ASSERT_TRUE(Shows(frame, "検索結果", "clash-8"));
  for (int place : {0, 1}) EXPECT_EQ("旅の山", MemoAt(phx, frame, place)) << "photo " << place + 1;
  EXPECT_EQ(0u, phx.Close(frame));
}

// A folder handed to the running program is registered under the progress display: the
// status bar names each photo as its entry is made, " 登録中：name ", in the folder's
// order, and the gauge moves with them.
TEST(CatalogJourney, RegistrationNamesEachPhotoAndMovesTheGauge) {
  driver::ProgramFolder program("registering");
  const std::string photos = MakePhotos(program, "写真");
  const std::string trip = program.File("旅行");
  CreateDirectoryA(trip.c_str(), nullptr);
  const char* sources[] = {"colour.jpg", "camera3.jpg", "camera6.jpg"};
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) {
    names.push_back(std::string(1, static_cast<char>('a' + i)) + "_旅.jpg");
    const std::string from = suitetest::SourcePath(std::string("phx\\imaging\\testdata\\") + sources[i % 3]);
    ASSERT_TRUE(CopyFileA(from.c_str(), (trip + "\\" + names.back()).c_str(), FALSE)) << from;
  }
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartedOn(phx, "写真", "registering-1");
  ASSERT_NE(nullptr, frame);
  HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  ASSERT_NE(nullptr, folders);
  driver::StatusTexts progress(frame);
  ASSERT_TRUE(progress.Hooked());
  HandOver(phx, program, trip, folders);
  EXPECT_TRUE(Shows(frame, "旅行", "registering-2"));
  const std::vector<std::string> texts = progress.Texts();
  size_t at = 0;
  std::string all;
  for (const std::string& t : texts) {
    if (at < names.size() && t == " 登録中：" + names[at] + " ") ++at;
    all += "[" + t + "] ";
  }
  EXPECT_EQ(names.size(), at) << "each photo named in the folder's order: " << all;
  const std::vector<long> looks = progress.GaugeLooks();
  const std::set<long> widths(looks.begin(), looks.end());
  EXPECT_LE(3u, widths.size()) << "the gauge moves";
  EXPECT_EQ(0u, phx.Close(frame));
}

namespace {

// A failure box of the program (the text given), acknowledged; false when none came.
bool AcknowledgeFailure(driver::Program& phx, const std::string& text) {
  HWND box = phxdrive::WaitForBoxSaying(phx, text);
  return box && ClickUntilGone(phx, box, IDOK);
}

constexpr const char kWriteFailed[] = "データを正しく書き込めませんでした。";

// The main window of a program started again, the album chosen in the folder tree and
// shown; null when it did not come.
HWND ShownAfterStart(driver::Program& phx, const std::string& album, const std::string& shot) {
  HWND frame = phxdrive::WaitForFrame(phx);
  if (!frame) return nullptr;
  HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  EXPECT_TRUE(Holds(folders, album)) << Listed(folders) << driver::Shot::OfScreen().Save(shot + "-no-album");
  if (!driver::ClickTreeItem(folders, album) || !Shows(frame, album, shot)) return nullptr;
  return frame;
}

// The memo dialog of the first photo, a text typed over its memo, and the dialog ended by a
// key (Escape, or Enter for 終了).
void TypeMemoAndEnd(driver::Program& phx, HWND frame, const std::string& memo, WORD key) {
  HWND dialog = KeyOnFirstPhoto(phx, frame, 'M', "ﾒﾓ");
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("memo-no-dialog");
  HWND edit = GetDlgItem(dialog, kMemoEdit);
  driver::Click(edit, POINT{10, 10});
  driver::Key(edit, VK_HOME, MOD_CONTROL);
  driver::Key(edit, VK_END, MOD_CONTROL | MOD_SHIFT);
  driver::Type(edit, memo);
  if (key == VK_RETURN)
    driver::ClickButton(dialog, IDOK);
  else
    driver::Key(edit, key);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }, 5000));
  phx.WaitIdle();
}

}  // namespace

// An album whose index file cannot be written (a folder of its name stands in its place,
// as a full or pulled memory card refuses the write): the memo written is told as not
// written when the dialog ends and again when the window closes (Ctrl+W), and stays in
// memory; at the quit, still unwritable, the program offers to try again, and once the
// place can be written the retry writes it. The next start shows the memo.
TEST(CatalogJourney, AMemoWhoseIndexFileCannotBeWrittenIsKeptAndWrittenAtTheQuitOnceItCan) {
  driver::ProgramFolder program("keptmemo");
  const std::string photos = MakePhotos(program, "写真");
  const std::string index = program.File("DOC") + "\\aside.QAN";
  std::string place;
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = StartedOn(phx, "写真", "keptmemo-1");
    ASSERT_NE(nullptr, frame);
    place = IndexFileOf(program, photos);
    ASSERT_FALSE(place.empty());
    ASSERT_TRUE(MoveFileA(place.c_str(), index.c_str()));
    ASSERT_TRUE(CreateDirectoryA(place.c_str(), nullptr));
    ASSERT_NO_FATAL_FAILURE(TypeMemoAndEnd(phx, frame, "消えない海", VK_RETURN));
    EXPECT_TRUE(AcknowledgeFailure(phx, kWriteFailed)) << "the memo's write is told: "
                                                        << driver::Shot::OfScreen().Save("keptmemo-2");
    HWND pane = phxdrive::FrontPane(frame);
    ASSERT_NE(nullptr, pane);
    driver::Key(pane, 'W', MOD_CONTROL);
    EXPECT_TRUE(AcknowledgeFailure(phx, kWriteFailed)) << "the window's close is told: "
                                                        << driver::Shot::OfScreen().Save("keptmemo-3");
    EXPECT_TRUE(driver::WaitUntil([&] { return AlbumPanes(frame).empty(); }, 5000));
    driver::ChooseMenu(frame, "FX");  // ファイル › 終了
    EXPECT_TRUE(AcknowledgeFailure(phx, kWriteFailed)) << "the quit's write is told: "
                                                        << driver::Shot::OfScreen().Save("keptmemo-4");
    HWND again = phxdrive::WaitForBoxSaying(phx, "もう一度書き込みます");
    ASSERT_NE(nullptr, again) << "the quit offers to try again: " << driver::Shot::OfScreen().Save("keptmemo-5");
    driver::Shot::OfScreen().Save("keptmemo-5-question");
    ASSERT_TRUE(RemoveDirectoryA(place.c_str()));
    ASSERT_TRUE(MoveFileA(index.c_str(), place.c_str()));
    EXPECT_TRUE(ClickUntilGone(phx, again, IDYES));
    EXPECT_EQ(0u, phx.WaitForExit()) << driver::Shot::OfScreen().Save("keptmemo-6-exit-failed");
  }
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = ShownAfterStart(phx, "写真", "keptmemo-7");
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ("消えない海", ReadMemo(phx, frame));
  EXPECT_EQ(0u, phx.Close(frame));
}

// A folder registered and a memo written, then the program ended by force: the next start
// shows the album with its memo (the catalog was written when the registration ended, the
// index file when the memo dialog did).
TEST(CatalogJourney, AnEndByForceLosesNeitherTheRegisteredFolderNorTheMemo) {
  driver::ProgramFolder program("forced");
  const std::string photos = MakePhotos(program, "写真");
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = StartedOn(phx, "写真", "forced-1");
    ASSERT_NE(nullptr, frame);
    ASSERT_NO_FATAL_FAILURE(WriteMemo(phx, frame, "残る山"));
    phx.WaitIdle();
    phx.Kill();
  }
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = ShownAfterStart(phx, "写真", "forced-2");
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ("残る山", ReadMemo(phx, frame));
  EXPECT_EQ(0u, phx.Close(frame));
}

// A memo typed and cancelled with Escape, then another typed and ended with 終了, and the
// program ended through ファイル › 終了: the next start shows the second memo. A word typed
// into the keyword dialog and Enter pressed: the photo's keywords hold it.
TEST(CatalogJourney, AMemoAfterACancelledOneAndAKeywordEndedWithEnterAreKept) {
  driver::ProgramFolder program("cancelmemo");
  const std::string photos = MakePhotos(program, "写真");
  {
    driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
    HWND frame = StartedOn(phx, "写真", "cancelmemo-1");
    ASSERT_NE(nullptr, frame);
    ASSERT_NO_FATAL_FAILURE(TypeMemoAndEnd(phx, frame, "捨てる", VK_ESCAPE));
    ASSERT_NO_FATAL_FAILURE(TypeMemoAndEnd(phx, frame, "残す", VK_RETURN));
    EXPECT_EQ("残す", ReadMemo(phx, frame));
    HWND dialog = KeyOnFirstPhoto(phx, frame, 'K', "キーワード入力");
    ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save("cancelmemo-no-keywords");
    HWND input = driver::FindChild(dialog, "Edit", kKeywordEdit);
    if (!input) input = driver::FindChild(driver::FindChild(dialog, "ComboBox", kKeywordCombo), "Edit");
    ASSERT_NE(nullptr, input) << driver::DescribeWindows(dialog);
    driver::Click(input, POINT{10, 6});
    driver::Type(input, "夕焼け");
    driver::Key(input, VK_RETURN);
    EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }, 5000)) << "Enter ends the dialog";
    EXPECT_EQ((std::vector<std::string>{"夕焼け"}), Keywords(phx, frame)) << "the word typed was added";
    driver::ChooseMenu(frame, "FX");
    EXPECT_EQ(0u, phx.WaitForExit()) << driver::Shot::OfScreen().Save("cancelmemo-exit-failed");
  }
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = ShownAfterStart(phx, "写真", "cancelmemo-2");
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ("残す", ReadMemo(phx, frame));
  EXPECT_EQ((std::vector<std::string>{"夕焼け"}), Keywords(phx, frame));
  EXPECT_EQ(0u, phx.Close(frame));
}

namespace {

// A child of the frame by what it holds: the frame's own child with the descendant in it.
HWND FrameChildHolding(HWND frame, HWND descendant) {
  HWND w = descendant;
  while (w && GetParent(w) != frame) w = GetParent(w);
  return w;
}

RECT ScreenRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

}  // namespace

// The album window maximised, the bars switched off and on and the tree moved through the
// View menu in several orders (the first as a new user once did, ending in a crash): after
// each command the program runs, the tool bar shows when it is ticked, sits over the album
// area, and the tree lies on the side chosen.
TEST(CatalogJourney, BarsSwitchedAndTheTreeMovedInAnyOrderTakeEffectAtOnce) {
  driver::ProgramFolder program("bars");
  const std::string photos = MakePhotos(program, "写真");
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartedOn(phx, "写真", "bars-1");
  ASSERT_NE(nullptr, frame);
  ShowWindow(frame, SW_MAXIMIZE);
  phx.WaitIdle();
  HWND tree = FrameChildHolding(frame, driver::FindChild(frame, "SysTreeView32", kFolderTree));
  ASSERT_NE(nullptr, tree);
  constexpr int kToolPager = 104;
  // Menu paths of 表示: ツールバー, コマンドバー, 情報表示, 分類一覧の位置 › 左側 右側 上側 下側.
  const std::vector<std::vector<std::string>> orders = {
      {"VT", "VT", "VC", "VC", "VJ", "VJ", "VPR"},
      {"VPT", "VT", "VPB", "VT", "VC", "VPL", "VC"},
      {"VJ", "VPR", "VT", "VPT", "VT", "VJ", "VPL"},
  };
  bool toolBar = IsWindowVisible(GetDlgItem(frame, kToolPager)) != FALSE;
  char side = 'L';
  int shot = 0;
  for (const auto& order : orders)
    for (const std::string& path : order) {
      SCOPED_TRACE(path);
      driver::ChooseMenu(frame, path);
      phx.WaitIdle();
      ASSERT_TRUE(phx.Running()) << "the program ended after 表示 " << path;
      if (path == "VT") toolBar = !toolBar;
      if (path.size() == 3) side = path[2];
      // The command runs once the menu loop has ended: the layout is waited for.
      auto misplaced = [&]() -> std::string {
        HWND pager = GetDlgItem(frame, kToolPager);
        if ((IsWindowVisible(pager) != FALSE) != toolBar) return "the tool bar does not follow its tick";
        const RECT album = ScreenRect(phxdrive::AlbumArea(frame)), at = ScreenRect(tree);
        if (toolBar && ScreenRect(pager).bottom != album.top) return "the tool bar is not over the albums";
        switch (side) {
          case 'L': return at.right <= album.left ? "" : "the tree is not at the left";
          case 'R': return at.left >= album.right ? "" : "the tree is not at the right";
          case 'T': return at.bottom <= album.top ? "" : "the tree is not at the top";
          default: return at.top >= album.bottom ? "" : "the tree is not at the bottom";
        }
      };
      driver::WaitUntil([&] { return misplaced().empty(); }, 5000);
      EXPECT_EQ("", misplaced()) << driver::Shot::OfWindow(frame).Save("bars-misplaced-" + path);
      if (path.size() == 3) driver::Shot::OfWindow(frame).Save("bars-" + std::to_string(++shot) + "-" + path);
    }
  EXPECT_EQ(0u, phx.Close(frame));
}

// A photo marked, then スライド表示 and オートブラウズ each ended with Esc: the photo is still
// marked, and 画像情報 then opens its information.
TEST(CatalogJourney, ThePhotoMarkedBeforeAShowStaysMarkedAndItsCommandsWork) {
  driver::ProgramFolder program("aftershow");
  const std::string photos = MakePhotos(program, "写真");
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartedOn(phx, "写真", "aftershow-1");
  ASSERT_NE(nullptr, frame);
  // S on the photo starts the slide show; オートブラウズ, which shares its access key with
  // アルバムのみ表示, is the last item of 表示: Up from the first reaches it.
  for (const char* show : {"S", "VA"}) {
    SCOPED_TRACE(show);
    HWND pane = ClickFirstPhoto(phx, frame);
    ASSERT_NE(nullptr, pane);
    if (show[1]) {
      driver::ChooseMenu(frame, "V");
      driver::MenuKey(frame, VK_UP);
      driver::MenuKey(frame, VK_RETURN);
    } else {
      driver::Key(pane, 'S');
    }
    HWND view = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] { return (view = phx.FindWindow("#32770")) != nullptr && IsWindowVisible(view); }, 8000))
        << driver::Shot::OfScreen().Save("aftershow-no-show");
    phx.WaitIdle();
    driver::Key(GetForegroundWindow(), VK_ESCAPE);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(view) || !IsWindowVisible(view); }, 8000))
        << driver::Shot::OfScreen().Save("aftershow-show-stays");
    phx.WaitIdle();
    driver::ChooseMenu(frame, "II");  // 画像 › 画像情報
    HWND info = nullptr;
    EXPECT_TRUE(driver::WaitUntil([&] { return (info = phx.FindWindow("#32770")) != nullptr && IsWindowVisible(info); }, 8000))
        << "画像情報 opens: " << driver::Shot::OfScreen().Save(std::string("aftershow-no-info-") + (show[1] ? "browse" : "slides"));
    if (info) {
      driver::Shot::OfScreen().Save(std::string("aftershow-info-") + (show[1] ? "browse" : "slides"));
      driver::Key(info, VK_ESCAPE);
      driver::WaitUntil([&] { return !IsWindow(info); }, 5000);
    }
  }
  EXPECT_EQ(0u, phx.Close(frame));
}

namespace {

// The parts-file dialog the menu opened, a name typed, a title when given, and OK.
void NameInPartsDialog(driver::Program& phx, HWND frame, const char* keys, const char* caption, const std::string& name,
                       const char* title, const std::string& shot) {
  driver::ChooseMenu(frame, keys);
  HWND dialog = phx.WaitForWindow("#32770", caption);
  ASSERT_NE(nullptr, dialog) << driver::Shot::OfScreen().Save(shot + "-no-dialog");
  phx.WaitIdle();
  if (title) {
    HWND field = driver::FindChild(dialog, "Edit", 13052);
    ASSERT_NE(nullptr, field) << driver::DescribeWindows(dialog);
    driver::Click(field, POINT{6, 6});
    SendMessageA(field, EM_SETSEL, 0, -1);
    driver::Type(field, title);
  }
  ASSERT_TRUE(driver::TypeFileDialogName(dialog, name));
  driver::Shot::OfWindow(dialog).Save(shot);
  driver::ClickButton(dialog, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); }, 8000)) << driver::Shot::OfScreen().Save(shot + "-kept");
}

}  // namespace

// ファイル › 部品ファイル作成: a new library is made under the title typed, registered and
// shown; the same name again is refused as existing (the file left as it was), and a name
// the library cannot be written under (a folder stands there) is told as not written.
// ファイル › 部品ファイル登録 then registers the library chosen.
TEST(CatalogJourney, APartsFileMadeOrChosenFromTheMenuIsRegisteredAndShown) {
  driver::ProgramFolder program("partsfile");
  const std::string photos = MakePhotos(program, "写真");
  const std::string parts = program.File("部品");
  CreateDirectoryA(parts.c_str(), nullptr);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = StartedOn(phx, "写真", "partsfile-1");
  ASSERT_NE(nullptr, frame);
  HWND folders = driver::FindChild(frame, "SysTreeView32", kFolderTree);
  ASSERT_NE(nullptr, folders);

  const std::string flower = parts + "\\花.dlb";
  NameInPartsDialog(phx, frame, "FP", "部品ﾌｧｲﾙの新規作成", parts + "\\花", "花の部品", "partsfile-new");
  phx.WaitIdle();
  ASSERT_NE(GetFileAttributesA(flower.c_str()), INVALID_FILE_ATTRIBUTES) << driver::Shot::OfScreen().Save("partsfile-not-made");
  // The library shows in the folder tree under its name and title, and in front.
  EXPECT_TRUE(Holds(folders, "花 - 花の部品")) << Listed(folders);
  EXPECT_TRUE(Shows(frame, "花 - 花の部品", "partsfile-registered"));
  driver::Shot::OfScreen().Save("partsfile-registered");
  const std::vector<unsigned char> written = suitetest::ReadAll(flower);
  ASSERT_FALSE(written.empty());

  NameInPartsDialog(phx, frame, "FP", "部品ﾌｧｲﾙの新規作成", parts + "\\花", "別の部品", "partsfile-again");
  EXPECT_TRUE(AcknowledgeFailure(phx, "すでに同名の部品ファイルが存在しているため、新規作成できません。"))
      << driver::Shot::OfScreen().Save("partsfile-no-exists-box");
  EXPECT_EQ(suitetest::ReadAll(flower), written) << "the library that was there is left as it was";

  CreateDirectoryA((parts + "\\葉.dlb").c_str(), nullptr);
  NameInPartsDialog(phx, frame, "FP", "部品ﾌｧｲﾙの新規作成", parts + "\\葉", "葉の部品", "partsfile-unwritable");
  EXPECT_TRUE(AcknowledgeFailure(phx, "部品を正しく書き込めませんでした。"))
      << driver::Shot::OfScreen().Save("partsfile-no-write-box");
  phx.WaitIdle();
  for (const std::string& item : Items(folders)) EXPECT_EQ(item.find("葉"), std::string::npos) << Listed(folders);

  const std::string copy = parts + "\\実.dlb";
  ASSERT_TRUE(CopyFileA(flower.c_str(), copy.c_str(), TRUE));
  NameInPartsDialog(phx, frame, "FE", "部品ﾌｧｲﾙの登録", copy, nullptr, "partsfile-register");
  phx.WaitIdle();
  EXPECT_TRUE(Holds(folders, "実 - 花の部品")) << Listed(folders);
  EXPECT_TRUE(Shows(frame, "実 - 花の部品", "partsfile-chosen"));
  EXPECT_TRUE(Holds(folders, "花 - 花の部品")) << Listed(folders);
  EXPECT_EQ(0u, phx.Close(frame));
}
