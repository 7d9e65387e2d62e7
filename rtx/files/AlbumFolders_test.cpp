// The album program's group-tree file read into the table, the tree's texts, and the
// folder chooser driven through its tree's notifications.
#include "rtx/files/AlbumFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "rtx/core/RtxSettings.h"

namespace {

// A group-tree file of its own in the temp folder (tests may run side by side).
struct TreeFile {
  std::string path;
  explicit TreeFile(const char* text) {
    char dir[MAX_PATH];
    ::GetTempPathA(sizeof dir, dir);
    path = std::string(dir) + "rtx_albumtree_" + std::to_string(::GetCurrentProcessId()) + ".ini";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs(text, f);
    std::fclose(f);
  }
  ~TreeFile() { ::DeleteFileA(path.c_str()); }
};

std::vector<std::string> GroupNames(const PhxRecTable& t) {
  std::vector<std::string> names;
  for (auto& g : t.Groups()) names.push_back(g->name);
  return names;
}

TEST(AlbumTreeTable, SuffixesAreScannedPastTheLastUntilEnoughGroupsWereMet) {
  TreeFile file(
      "[グループ]\r\nLastSuffix=3\r\n"
      "LengthNo_2=2\r\nGroupNo_2=旅\r\n"
      "LengthNo_5=4\r\nGroupNo_5=家族\r\n"
      "LengthNo_9=5\r\nGroupNo_9=Work\r\n"       // length differs: dropped, but met
      "LengthNo_12=4\r\nGroupNo_12=Late\r\n"     // past three met groups: never read
      "[旅]\r\nLastSuffix=2\r\nType_1=Folder\r\nName_1=京都\r\nPath_1=C:\\旅\\京都\r\n"
      "Type_2=Parts\r\nName_2=部品\r\nPath_2=C:\\p.dlb\r\n"
      "[家族]\r\nLastSuffix=3\r\nType_1=Folder\r\nName_1=\r\nPath_1=C:\\x\r\n"
      "Type_2=Folder\r\nName_2=運動会\r\nPath_2=D:\\運動会\r\nDiskName_2=DISK1\r\n"
      "Type_3=Folder\r\nName_3=空\r\n"
      "[Work]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=w\r\nPath_1=C:\\w\r\n"
      "[Late]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=l\r\nPath_1=C:\\l\r\n");
  PhxRecTable table(1, file.path.c_str());
  EXPECT_EQ(GroupNames(table), (std::vector<std::string>{"旅", "家族"}));
  EXPECT_EQ(table.AlbumCount(), 2);
  PhxAlbumRec* kyoto = table.FindAlbumByPath("C:\\旅\\京都");
  ASSERT_NE(kyoto, nullptr);
  EXPECT_EQ(kyoto->name, "京都");
  EXPECT_EQ(kyoto->icon, 0);
  EXPECT_FALSE(kyoto->hasDiskName);
  PhxAlbumRec* sports = table.FindAlbumByPath("D:\\運動会");
  ASSERT_NE(sports, nullptr);
  EXPECT_TRUE(sports->hasDiskName);
  EXPECT_EQ(table.FindAlbumByPath(""), nullptr);
  EXPECT_EQ(table.FindAlbumByPath("c:\\旅\\京都"), nullptr);  // exactly equal only

  EXPECT_EQ(AlbumItemText(*sports, true), "(DISK1)D:\\運動会");
  EXPECT_EQ(AlbumItemText(*kyoto, true), "C:\\旅\\京都");
  EXPECT_EQ(AlbumItemText(*sports, false), "運動会");
}

TEST(AlbumTreeTable, EmptyGroupsGoUnlessALaterGroupIsTheirChild) {
  TreeFile file(
      "[グループ]\r\nLastSuffix=4\r\n"
      "LengthNo_1=4\r\nGroupNo_1=Root\r\n"
      "LengthNo_2=6\r\nGroupNo_2=Root\\A\r\n"
      "LengthNo_3=8\r\nGroupNo_3=Root\\A\\B\r\n"
      "LengthNo_4=6\r\nGroupNo_4=Root\\C\r\n"
      "[Root\\A\\B]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=b\r\nPath_1=C:\\b\r\n");
  PhxRecTable table(1, file.path.c_str());
  EXPECT_EQ(GroupNames(table), (std::vector<std::string>{"Root", "Root\\A", "Root\\A\\B"}));
  ASSERT_EQ(table.GroupCount(), 3);
  EXPECT_EQ(table.Groups()[2]->parent, table.Groups()[1].get());
  EXPECT_EQ(table.Groups()[1]->parent, table.Groups()[0].get());
}

// A stated group-name length is damage when no line of the file could hold it: the tree is
// empty, and nothing of the stated size is asked for.
TEST(AlbumTreeTable, AGroupLengthBeyondTheFileGivesAnEmptyTree) {
  for (const char* length : {"2147483647", "4000000000", "99999999999", "400"}) {
    SCOPED_TRACE(length);
    TreeFile file((std::string("[グループ]\r\nLastSuffix=2\r\nLengthNo_1=2\r\nGroupNo_1=旅\r\n"
                               "LengthNo_2=") + length +
                   "\r\nGroupNo_2=家族\r\n"
                   "[旅]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=京都\r\nPath_1=C:\\k\r\n")
                      .c_str());
    PhxRecTable table(1, file.path.c_str());
    EXPECT_EQ(table.GroupCount(), 0);
    EXPECT_EQ(table.AlbumCount(), 0);
  }
}

TEST(AlbumTreeTable, AMissingFileGivesAnEmptyTableAndNoChooser) {
  PhxRecTable table(1, "C:\\no-such-folder\\PHXTREE.INI");
  EXPECT_EQ(table.GroupCount(), 0);
  EXPECT_EQ(table.AlbumCount(), 0);
  SetAlbumTreeFileForTests("C:\\no-such-folder\\PHXTREE.INI");
  char path[MAX_PATH] = "C:\\写真";
  EXPECT_FALSE(ChooseAlbumFolder(nullptr, path));
  EXPECT_STREQ(path, "C:\\写真");
  SetAlbumTreeFileForTests(nullptr);
}

// The chooser: a keyboard move does not close it, a click on a folder does.
const char kTwoFolders[] =
    "[グループ]\r\nLastSuffix=2\r\nLengthNo_1=6\r\nGroupNo_1=###ﾙｰﾄ\r\nLengthNo_2=2\r\nGroupNo_2=旅\r\n"
    "[###ﾙｰﾄ]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=top\r\nPath_1=C:\\top\r\n"
    "[旅]\r\nLastSuffix=1\r\nType_1=Folder\r\nName_1=京都\r\nPath_1=C:\\旅\\京都\r\n";

struct Chooser {
  static std::vector<HTREEITEM> items;
  static void Notify(HWND dialog, HTREEITEM item, UINT action) {
    NMTREEVIEWA nm{};
    nm.hdr.hwndFrom = ::GetDlgItem(dialog, IDC_ALBUM_TREE);
    nm.hdr.idFrom = IDC_ALBUM_TREE;
    nm.hdr.code = TVN_SELCHANGEDA;
    nm.action = action;
    nm.itemNew.hItem = item;
    ::SendMessageA(dialog, WM_NOTIFY, IDC_ALBUM_TREE, (LPARAM)&nm);
  }
  // The chooser is still open after the keyboard move: a click on a folder closes it.
  static void CALLBACK Click(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    HWND dialog = ::FindWindowA(nullptr, "ﾃﾞｼﾞｶﾒVelmora 登録ﾌｫﾙﾀﾞ");
    stillOpenAfterKeys = dialog && ::IsWindowVisible(dialog);
    if (!dialog) return;
    Notify(dialog, items[3], TVC_BYMOUSE);
    if (::IsWindow(dialog) && ::IsWindowVisible(dialog)) ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }
  static std::vector<std::string> texts;
  static std::vector<int> images;  // image * 10 + selected image, in tree order
  static int iconCount, iconWidth, iconHeight;
  static bool stillOpenAfterKeys;
  static void CALLBACK Drive(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    HWND dialog = ::FindWindowA(nullptr, "ﾃﾞｼﾞｶﾒVelmora 登録ﾌｫﾙﾀﾞ");
    if (!dialog) {
      ADD_FAILURE() << "no chooser";
      return;
    }
    HWND tree = ::GetDlgItem(dialog, IDC_ALBUM_TREE);
    // Texts of every item, in tree order.
    texts.clear();
    images.clear();
    HIMAGELIST icons = (HIMAGELIST)::SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0);
    iconCount = icons ? ImageList_GetImageCount(icons) : 0;
    if (icons) ImageList_GetIconSize(icons, &iconWidth, &iconHeight);
    std::vector<HTREEITEM> order;
    for (HTREEITEM i = (HTREEITEM)::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0); i;
         i = (HTREEITEM)::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, (LPARAM)i)) {
      char text[260] = {};
      TVITEMA item{};
      item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
      item.hItem = i;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      ::SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&item);
      texts.push_back(text);
      images.push_back(item.iImage * 10 + item.iSelectedImage);
      order.push_back(i);
    }
    if (order.size() != 4u) {
      ADD_FAILURE() << "items: " << order.size();
      ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    items = order;
    Notify(dialog, order[1], TVC_BYKEYBOARD);
    ::SetTimer(nullptr, 0, 100, Click);
  }
};
std::vector<std::string> Chooser::texts;
std::vector<int> Chooser::images;
int Chooser::iconCount = 0, Chooser::iconWidth = 0, Chooser::iconHeight = 0;
std::vector<HTREEITEM> Chooser::items;
bool Chooser::stillOpenAfterKeys = false;

TEST(AlbumFolderChooser, AClickChoosesTheFolderWithAFinalBackslash) {
  ResetSettingsToFactory();
  TreeFile file(kTwoFolders);
  SetAlbumTreeFileForTests(file.path.c_str());
  AlbumShowPaths() = false;
  char path[MAX_PATH] = "C:\\前";
  ::SetTimer(nullptr, 0, 50, Chooser::Drive);
  EXPECT_TRUE(ChooseAlbumFolder(nullptr, path));
  EXPECT_STREQ(path, "C:\\旅\\京都\\");
  // The root group's folders hang under the root; groups in file order.
  EXPECT_EQ(Chooser::texts, (std::vector<std::string>{"フォルダ", "top", "旅", "京都"}));
  // The kind icons: the root and the groups image 4, the folders image 0.
  EXPECT_EQ(Chooser::iconCount, 5);
  EXPECT_EQ(Chooser::iconWidth, 16);
  EXPECT_EQ(Chooser::iconHeight, 16);
  EXPECT_EQ(Chooser::images, (std::vector<int>{44, 0, 44, 0}));
  EXPECT_TRUE(Chooser::stillOpenAfterKeys);
  // The size is kept for the next time.
  uint16_t width;
  std::memcpy(&width, ProgramSettings + 721, 2);
  EXPECT_GT(width, 0);
  SetAlbumTreeFileForTests(nullptr);
}

}  // namespace
