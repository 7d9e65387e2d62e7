/*
 * Keeps a list with the newest entry first in a fixed array, loaded from the ini file by the
 * constructor and written back by Save. The used entries are the first count_ slots without gaps,
 * which the menu code and IndexFromCommand rely on. RecentFileList also rebuilds the File menu
 * after a change, which needs both an owner and the function given to SetRecentListMenuWindow.
 * Apart from the lists, KeepOldVersion moves a file aside before a save and fills the record that
 * RestoreOldVersion needs to move it back.
 */
#include "rtx/core/RecentLists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Sjis.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtxcom3/rtxcom3.h"

namespace {

OwnerMenuWindow gMenuWindow = nullptr;

std::string SectionOf(const std::string& kind) { return "Recent " + kind + " List"; }
std::string KeyOf(const std::string& kind, int i) { return kind + std::to_string(i); }

}  // namespace

void SetRecentListMenuWindow(OwnerMenuWindow find) { gMenuWindow = find; }

RecentListBase::RecentListBase(const char* kind) : kind_(kind) {
  const std::string section = SectionOf(kind_);
  for (int i = 1; i <= kRecentListLength; ++i) {
    char value[MAX_PATH] = {};
    ReadIniString(section.c_str(), KeyOf(kind_, i).c_str(), value, sizeof value);
    // Skips empty values, so File3 and File5 alone become entries 0 and 1.
    if (value[0]) entries_[count_++] = value;
  }
}

RecentListBase::~RecentListBase() { Save(); }

void RecentListBase::Save() const {
  const std::string section = SectionOf(kind_);
  for (int i = 1; i <= kRecentListLength; ++i) {
    const std::string& entry = entries_[i - 1];
    // The null removes the key; otherwise an entry that had moved up or been cleared would come
    // back from its old key at the next load.
    WriteIniString(section.c_str(), KeyOf(kind_, i).c_str(), entry.empty() ? nullptr : entry.c_str());
  }
}

const char* RecentListBase::Get(int i) const {
  if (i < 0 || i >= kRecentListLength || entries_[i].empty()) return nullptr;
  return entries_[i].c_str();
}

void RecentListBase::SetOwner(void* owner) { owner_ = owner; }

void RecentListBase::Add(const char* path) {
  if (!path || !*path) return;
  int slot = -1;
  for (int i = 0; i < count_; ++i)
    if (_stricmp(entries_[i].c_str(), path) == 0) slot = i;
  if (slot < 0) {
    // On a full list the last slot is overwritten, which drops the oldest entry.
    slot = kRecentListLength - 1;
    entries_[slot] = path;
    if (count_ < kRecentListLength) {
      // A new entry joins right behind the used slots before it moves to the front.
      entries_[slot].clear();
      slot = count_++;
      entries_[slot] = path;
    }
  }
  // Copied first because the shift overwrites this slot. With a, b, c in the list, adding "B"
  // finds slot 1, moves a down and puts the stored "b" in front: b, a, c.
  std::string moved = entries_[slot];
  for (int i = slot; i > 0; --i) entries_[i] = entries_[i - 1];
  entries_[0] = moved;
}

void RecentListBase::Clear() {
  for (std::string& e : entries_) e.clear();
  count_ = 0;
}

void RecentListBase::AppendToMenu(HMENU menu) const {
  for (int i = 0; i < count_; ++i)
    AppendMenuA(menu, MF_STRING, kRecentListCommandBase + i, MenuItemText(entries_[i].c_str(), i + 1).c_str());
}

int RecentListBase::IndexFromCommand(UINT id) const {
  // With three entries, ids 10022 to 10024 give 0 to 2, and 10025 gives -1.
  if (id >= kRecentListCommandBase && id < kRecentListCommandBase + (UINT)count_)
    return (int)(id - kRecentListCommandBase);
  return -1;
}

void RecentListBase::RebuildFileMenu() {
  if (!owner_ || !gMenuWindow) return;
  HWND window = gMenuWindow(owner_);
  if (!window) return;
  HMENU fileMenu = FindFileMenu(GetMenu(window));
  if (!fileMenu) return;
  // Whatever stands behind Exit is deleted before the entries are appended, so repeated rebuilds
  // do not pile up items. Other items must therefore be placed before Exit.
  const int exitPos = FindMenuItemPosition(fileMenu, kExitCommandId);
  if (exitPos < 0) return;
  while (GetMenuItemCount(fileMenu) > exitPos + 1) DeleteMenu(fileMenu, exitPos + 1, MF_BYPOSITION);
  const int shown = RecentFilesShown.Get();
  if (ShowRecentFiles.Get() && shown > 0 && count_ > 0) {
    const int n = std::min(shown, count_);
    for (int i = 0; i < n; ++i) {
      const std::string name = sjis::FileNameOf(entries_[i].c_str());
      // The break on the first item starts a new column, so the recent files stand beside the
      // ordinary commands.
      AppendMenuA(fileMenu, MF_STRING | (i == 0 ? MF_MENUBARBREAK : 0), kRecentFileMenuFirstId + i,
                  MenuItemText(name.c_str(), i + 1).c_str());
    }
    AppendMenuA(fileMenu, MF_SEPARATOR, 0, nullptr);
  }
  DrawMenuBar(window);
}

void RecentFileList::SetOwner(void* owner) {
  // Compared before the base class overwrites owner_.
  const bool changed = owner != owner_;
  RecentListBase::SetOwner(owner);
  if (changed) RebuildFileMenu();
}

void RecentFileList::Add(const char* path) {
  RecentListBase::Add(path);
  RebuildFileMenu();
}

void RecentFileList::Clear() {
  if (count_ == 0) return;
  RecentListBase::Clear();
  RebuildFileMenu();
}

std::string MenuItemText(const char* path, int n) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "&%d ", n);
  std::string text = prefix;
  if (!path) return text;
  for (const char* p = path; *p;) {
    const char* next = sjis::Next(p);
    // Moving on by whole characters keeps the second byte of a double-byte character from being
    // read as a character of its own.
    if (*p == '&' && next == p + 1) text += '&';
    text.append(p, (size_t)(next - p));
    p = next;
  }
  return text;
}

int FindMenuItemPosition(HMENU menu, UINT id) {
  if (!menu) return -1;
  // Only direct items are found; GetMenuItemID gives -1 for an item that opens a sub-menu.
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i)
    if (GetMenuItemID(menu, i) == id) return i;
  return -1;
}

HMENU FindFileMenu(HMENU menuBar) {
  if (!menuBar) return nullptr;
  const int n = GetMenuItemCount(menuBar);
  for (int i = 0; i < n; ++i) {
    HMENU sub = GetSubMenu(menuBar, i);
    // The menu is recognised by its Exit command, so neither its position nor its caption matters.
    if (sub && FindMenuItemPosition(sub, kExitCommandId) >= 0) return sub;
  }
  return nullptr;
}

// ---- kept old versions ----

std::string KeptVersionPath(const char* path) {
  std::string kept = path ? path : "";
  const char* dot = sjis::ExtensionDot(kept.c_str());
  if (!dot || !dot[1]) {
    // No extension to change: a distinct name, never the file's own.
    if (dot) kept.pop_back();
    return kept + ".$";
  }
  const size_t at = (size_t)(dot - kept.c_str());
  // The comparison is case-sensitive: "photo.txt" takes the general way below and becomes
  // "photo.$xt".
  if (std::strcmp(dot, ".TXT") == 0) return kept.substr(0, at) + ".BAK";
  // The first character of the extension is replaced whole (it may be double-byte).
  const char* first = dot + 1;
  const size_t width = (size_t)(sjis::Next(first) - first);
  kept.replace(at + 1, width, "$");
  return kept;
}

bool MoveReplace(const char* from, const char* to) {
  if (!from || !to || _stricmp(from, to) == 0) return false;
  // Replaces a version kept by an earlier save. Across volumes the move is done as a copy followed
  // by a deletion.
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

void KeepOldVersion(OldVersionRecord& record, const char* path) {
  // These returns leave the record as it is, so pass a fresh one: names from an earlier save would
  // still be acted on by RestoreOldVersion.
  if (!KeepOldVersions.Get() || !path || find_file(path) <= 0) return;
  record.filePath = path;
  record.keptPath = KeptVersionPath(path);
  if (!MoveReplace(record.filePath.c_str(), record.keptPath.c_str())) {
    // Emptied before the throw so that a later RestoreOldVersion does nothing.
    record.filePath.clear();
    record.keptPath.clear();
    throw TXOwl(kMsgWriteFailed);
  }
}

void RestoreOldVersion(OldVersionRecord& record) {
  if (record.filePath.empty() || record.keptPath.empty()) return;
  // Also replaces a partly written file that the failed save left under the original name.
  MoveReplace(record.keptPath.c_str(), record.filePath.c_str());
}
