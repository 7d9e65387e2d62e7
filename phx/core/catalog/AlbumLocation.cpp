// Where an album is and how it follows its place: a folder album's folder or a parts
// album's library file, on fixed, removable, CD or network drives. A medium that moved to
// another drive letter or network mapping is followed silently on every check; a place that
// cannot be found is looked for only where the caller allows it, after asking the user.
#include <windows.h>

#include <cstdio>

#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxStrings.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/GroupTreeMirror.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"

namespace {

CatalogViewHooks gQuietHooks;
CatalogViewHooks* gHooks = nullptr;
ClipboardSink gClipboard;

bool IsNetworkType(int32_t type) { return type == DRIVE_REMOTE || type == PathInfo::kNoDriveLetter; }

bool RemoveFile(const std::string& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileA(path.c_str()) != 0;
}

}  // namespace

CatalogViewHooks& ViewHooks() { return gHooks ? *gHooks : gQuietHooks; }
void SetViewHooks(CatalogViewHooks* hooks) { gHooks = hooks; }
void SetClipboardSink(const ClipboardSink& sink) { gClipboard = sink; }
const ClipboardSink& GetClipboardSink() { return gClipboard; }

bool PhxCategory::GetLibraryPath(std::string& out) const {
  if (record_.kind != kPartsAlbum) return false;
  out = location_.Path();
  return true;
}

bool PhxCategory::GetLibraryFileName(std::string& out) const {
  std::string path;
  if (!GetLibraryPath(path)) return false;
  out = GetFileNameOf(path.c_str());
  return true;
}

// The path text is what the program shows and matches names against: the folder itself,
// or the folder of the library file, never with a trailing backslash.
void PhxCategory::RebuildPathText() {
  pathText_ = record_.kind == kPartsAlbum ? WithoutBackslash(GetFolderOf(location_.Path().c_str()))
                                          : WithoutBackslash(location_.Path());
  if (record_.kind == kFolderAlbum) watch_.Watch(IsMonitored() && IsWatchedDrive() ? pathText_.c_str() : nullptr);
}

void PhxCategory::FollowedMove(const std::string& oldPath, bool refreshFrame) {
  RebuildPathText();
  ViewHooks().RefreshAlbumCaption(*this);
  if (refreshFrame) ViewHooks().RefreshFrame();
  MirrorRegisterAlbum(this, oldPath.c_str());
}

std::string PhxCategory::NotedPath() const {
  std::string path;
  if (!GetLibraryPath(path)) path = pathText_;
  return path;
}

bool PhxCategory::IsAtPath(const char* path) {
  if (record_.kind == kReferenceAlbum || !path) return false;
  const std::string old = NotedPath();
  bool moved = false;
  const bool same = location_.IsSameAs(path, &moved);
  if (moved) FollowedMove(old, false);
  return same;
}

bool PhxCategory::IsAtLocation(const PathInfo& location) {
  if (record_.kind == kReferenceAlbum) return false;
  const std::string old = NotedPath();
  bool moved = false;
  location_.Relocate(false, &moved);
  if (moved) FollowedMove(old, false);
  return location_.Equals(location);
}

PhxCategory* PhxCategory::FindOtherAlbumAt(const PathInfo& location) {
  const uint16_t kind = location.IsFolder() ? kFolderAlbum : kPartsAlbum;
  for (PhxCategory* a = catalog_->Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()))
    if (a != this && a->Kind() == kind && a->IsAtLocation(location)) return a;
  return nullptr;
}

bool PhxCategory::CheckAccessible(bool report) {
  if (record_.kind == kReferenceAlbum) return true;
  const std::string old = NotedPath();
  bool moved = false;
  const bool ok = location_.CheckAvailable(report, &moved);
  if (moved) FollowedMove(old, true);
  return ok;
}

bool PhxCategory::CheckReachable(bool allowSearch) {
  if (record_.kind == kReferenceAlbum) return false;
  std::string noted = NotedPath();
  bool moved = false;
  bool reachable = location_.Locate(false, &moved);
  if (moved) {
    FollowedMove(noted, true);
    noted = NotedPath();
  }
  if (!reachable && allowSearch && Relocate()) {
    MirrorRegisterAlbum(this, noted.c_str());
    ViewHooks().AlbumRelocated(*this, noted);
    reachable = true;
  }
  return reachable;
}

// Another album at the place: when the user sees it, the place is taken and the message
// says so; when it is only hidden by an edit that can still be undone, that edit is
// finished, which removes the hidden album for good.
bool PhxCategory::DropHiddenHolder(PhxCategory* other, unsigned shownMessage) {
  if (!other) return true;
  if (other->IsShown()) {
    ReportCatalogMessage(shownMessage);
    return false;
  }
  const int32_t id = other->Id();
  catalog_->SetLastCommand(nullptr);
  return catalog_->FindAlbum(id) == nullptr;
}

bool PhxCategory::Relocate() {
  if (record_.kind == kReferenceAlbum) return false;
  try {
    PathInfo found = location_;
    if (!found.Locate(true)) return false;
    if (!DropHiddenHolder(FindOtherAlbumAt(found),
                          found.IsFolder() ? kMsgFolderRegistered : kMsgPartRegistered))
      return false;
    location_ = found;
    RebuildPathText();
    ViewHooks().RefreshAlbumCaption(*this);
    ViewHooks().RefreshFrame();
    return true;
  } catch (const std::exception& e) {
    ReportCatalogFailure(e);
  } catch (...) {
    ReportCatalogFailure();
  }
  return false;
}

bool PhxCategory::LocateItems(bool allowAsking) {
  if (record_.kind == kReferenceAlbum) {
    bool any = false;
    for (PhxItemInfo* e = items_.First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      if (e->LocateOwnPath(allowAsking)) any = true;
    return any;
  }
  const std::string old = NotedPath();
  bool moved = false;
  const bool ok = location_.Relocate(allowAsking, &moved);
  if (moved) FollowedMove(old, false);
  return ok;
}

bool PhxCategory::CheckEntriesReachable(bool allowSearch) {
  if (record_.kind != kReferenceAlbum) return CheckReachable(allowSearch);
  bool all = true;
  for (PhxItemInfo* e = items_.First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    if (!e->CheckReachable(allowSearch)) all = false;
  return all;
}

void PhxCategory::TakeLocation(const PathInfo& location) {
  const std::string old = NotedPath();
  location_ = location;
  FollowedMove(old, true);
}

bool PhxCategory::MoveLocation(const char* path) {
  if (!path) return false;
  const bool folder = record_.kind == kFolderAlbum;
  if (record_.kind == kPartsAlbum) {
    if (!FileExists(path) && !IsHiddenOrSystemFile(path)) {
      ReportCatalogMessage(kMsgNoSuchFile);
      return false;
    }
  } else if (!PathExists(path) && !IsHiddenOrSystemFolder(path)) {
    ReportCatalogMessage(kMsgNoSuchFolder);
    return false;
  }
  if (record_.kind == kReferenceAlbum || IsAtPath(path)) return true;
  PathInfo target(path, folder);
  if (!DropHiddenHolder(FindOtherAlbumAt(target), folder ? kMsgFolderRegistered : kMsgPartRegistered))
    return false;
  if (folder && IsIndexInFolder()) {
    // The index file goes with the album: into the new folder, or back into the index-file
    // folder when the new place is on the network. The old file goes only once the copy
    // is there, so a failure leaves the album whole where it was.
    const std::string from = GetItemFilePath();
    const bool toNetwork = IsNetworkType(target.DriveType());
    char name[32];
    std::snprintf(name, sizeof name, "PHX%05X.QAN", static_cast<unsigned>(record_.id));
    const std::string to = toNetwork ? catalog_->Folders().indexFolder + name
                                     : ItemFilePathInFolder((WithoutBackslash(path) + "\\").c_str());
    if (!CopyFileIfPresent(from.c_str(), to.c_str())) {
      ReportCatalogMessage(kMsgIndexFileNotMoved);
      return false;
    }
    if (GetFileAttributesA(from.c_str()) != INVALID_FILE_ATTRIBUTES) RemoveFile(from);
    if (toNetwork) record_.flags &= ~kAlbumIndexInFolder;
  }
  TakeLocation(target);
  return true;
}

void PhxCategory::RefreshLibraryStamp() {
  if (record_.kind != kPartsAlbum) return;
  uint16_t date = 0, time = 0;
  uint32_t size = 0;
  if (!GetFileDateTimeSize(location_.Path().c_str(), date, time, size)) return;
  if (date == record_.libraryDate && time == record_.libraryTime) return;
  record_.libraryDate = date;
  record_.libraryTime = time;
  record_.librarySize = size;
  for (PhxItemInfo* e = items_.First(); e; e = static_cast<PhxItemInfo*>(e->Next())) {
    e->Record().date = date;
    e->Record().time = time;
  }
  changed_ = true;
}

bool PhxCategory::IsAvailable(bool report) { return !IsIndexInFolder() || CheckAccessible(report); }

bool PhxCategory::IsWatchedDrive() const {
  const int32_t type = location_.DriveType();
  return type == DRIVE_FIXED || (IsNetworkType(type) && ViewHooks().MonitorNetworkDrives());
}

void PhxCategory::SetMonitoring(bool on) {
  SetFlag(kAlbumMonitoring, on);
  if (record_.kind != kFolderAlbum) return;
  watch_.Watch(on && IsWatchedDrive() ? pathText_.c_str() : nullptr);
}
