// The album program's registered folders and parts libraries, read from its group-tree
// file (PHXTREE.INI) and shown as a tree grouped like the albums; the folder chooser that
// the image open and save dialogs open with their album-folder button.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/SzDialog.h"
#include "rtx/files/AlbumFolderIds.h"

struct PhxAlbumRec {
  HTREEITEM item = nullptr;
  int icon = 0;  // 0 folder, 1 own library, 2 silhouette library, 3 other parts
  std::string path;
  std::string diskName;
  bool hasDiskName = false;
  std::string name;
};

struct PhxGroupRec {
  std::vector<std::unique_ptr<PhxAlbumRec>> albums;
  PhxGroupRec* parent = nullptr;
  HTREEITEM item = nullptr;
  std::string name;
};

// The index of one kind: 0 parts libraries ("Parts"), 1 folders ("Folder").
class PhxRecTable {
 public:
  // iniPath null: the album program's file beside the program's settings.
  explicit PhxRecTable(int kind, const char* iniPath = nullptr);
  int AlbumCount() const { return albumCount_; }
  int GroupCount() const { return int(groups_.size()); }
  const std::vector<std::unique_ptr<PhxGroupRec>>& Groups() const { return groups_; }
  PhxAlbumRec* FindAlbumByItem(HTREEITEM item) const;
  PhxAlbumRec* FindAlbumByPath(const char* path) const;

 private:
  int kind_;
  std::string path_;
  int albumCount_ = 0;
  std::vector<std::unique_ptr<PhxGroupRec>> groups_;
};

// The text an album item shows: "(disk)path" or the path with show-paths on, else its name.
std::string AlbumItemText(const PhxAlbumRec& album, bool showPaths);
// The show-paths flag shared by the windows that show the tree (for the run only).
bool& AlbumShowPaths();

// The kind icons (bitmap 5156 cut into five 16 x 16 images, teal 0x808000 transparent): 0 folder,
// 1 own library, 2 silhouette library, 3 other parts, 4 the root and the groups. Made once
// from the module and kept for the run.
HIMAGELIST AlbumKindIcons(HINSTANCE module);

// Fills a tree view with the table under a root item captioned root, with the kind icons.
void FillAlbumTree(HWND tree, PhxRecTable& table, const char* root);
// Scrolls the item of the album with exactly this path into view (nothing when none has it).
void EnsureAlbumPathVisible(HWND tree, const PhxRecTable& table, const char* path);
// Answers TVN_GETDISPINFO for album items; true when it was one.
bool AlbumTreeDisplayInfo(PhxRecTable& table, NMTVDISPINFOA& info);

// The stand-alone folder chooser (dialog 5150).
class phxfolderselect : public SzDialog {
 public:
  phxfolderselect(TWindow* parent, char* path, const char* iniPath = nullptr);
  ~phxfolderselect() override;
  void SetupWindow() override;
  void CleanupWindow() override;
  void OnResized(int dWidth, int dHeight) override;
  void CmShowPaths();
  LRESULT EvNotify(UINT id, NMHDR& info) override;
  PhxRecTable* Table() { return table_.get(); }

 private:
  char* path_;
  std::string iniPath_;
  std::unique_ptr<PhxRecTable> table_;
  bool mouseDown_ = false;
  DECLARE_RESPONSE_TABLE(phxfolderselect);
};

// Runs the chooser for path (260 bytes): true with the chosen folder (ending in a
// backslash) in path; false without the group-tree file, or when nothing was chosen.
bool ChooseAlbumFolder(TWindow* parent, char* path);
// Whether the group-tree file the chooser reads exists (the album-folder buttons are
// enabled by it).
bool AlbumTreeFileExists();
// For tests: the chooser reads this file instead of the album program's.
void SetAlbumTreeFileForTests(const char* path);
