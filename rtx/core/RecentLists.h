// The recent lists: the last nine image files and the last nine folders the program used,
// kept in RTX.INI ("Recent File List" / "File1".."File9", the same for "Folder"), loaded
// when the application starts and written back when it ends. The file list is shown at the
// end of the File menu. Also the kept old version of a file that a save overwrites.
#pragma once
#include <windows.h>

#include <string>

#include "rtx/core/base/Messages.h"

constexpr int kRecentListLength = 9;
constexpr UINT kRecentFileMenuFirstId = 10010;   // File menu items for entries 0-8
constexpr UINT kRecentListCommandBase = 10022;   // pop-up menus of the file dialogs
constexpr UINT kExitCommandId = 24310;

class RecentListBase {
 public:
  explicit RecentListBase(const char* kind);
  virtual ~RecentListBase();
  RecentListBase(const RecentListBase&) = delete;
  RecentListBase& operator=(const RecentListBase&) = delete;

  virtual void SetOwner(void* owner);
  virtual void Add(const char* path);
  virtual void Clear();

  const char* Get(int i) const;
  int Count() const { return count_; }
  const std::string& Kind() const { return kind_; }
  void AppendToMenu(HMENU menu) const;
  int IndexFromCommand(UINT id) const;
  // The File menu: the entries after Exit are the recent files (only the file list has a
  // menu; the menu comes from its owner's main window).
  void RebuildFileMenu();
  // Writes the list back to RTX.INI (also done by the destructor).
  void Save() const;

 protected:
  std::string kind_;
  void* owner_ = nullptr;
  int count_ = 0;
  std::string entries_[kRecentListLength];
};

class RecentFileList : public RecentListBase {
 public:
  RecentFileList() : RecentListBase("File") {}
  void SetOwner(void* owner) override;
  void Add(const char* path) override;
  void Clear() override;
};

class RecentFolderList : public RecentListBase {
 public:
  RecentFolderList() : RecentListBase("Folder") {}
};

// How the recent-file menu finds the main window's menu of its owner; set by the program.
using OwnerMenuWindow = HWND (*)(void* owner);
void SetRecentListMenuWindow(OwnerMenuWindow find);

// "&n " followed by the path with every '&' doubled (double-byte characters copied whole).
std::string MenuItemText(const char* path, int n);
int FindMenuItemPosition(HMENU menu, UINT id);
// The sub-menu of the menu that holds Exit, or null.
HMENU FindFileMenu(HMENU menuBar);

// A file that a save is about to overwrite, moved aside first and back when the save fails.
struct OldVersionRecord {
  std::string filePath;
  std::string keptPath;
};
// The kept name of a file: ".TXT" becomes ".BAK", any other extension has its first
// character replaced by '$'; a name without extension (or with a lone dot) gets ".$", so the
// kept file never takes the file's own name.
std::string KeptVersionPath(const char* path);
// Moves an existing file aside when keeping old versions is on. When the move fails the
// record is emptied, the file stays where it was and the class library's exception with
// message 6132 stops the save.
void KeepOldVersion(OldVersionRecord& record, const char* path);
void RestoreOldVersion(OldVersionRecord& record);
// Replaces to with from; false when the move failed (from is never deleted).
bool MoveReplace(const char* from, const char* to);
