/*
 * Both registrations take the same steps: refuse a path that does not exist, select the album
 * already shown for it, or else let MakeAlbum create a new one. MakeAlbum shows progress, turns an
 * exception into a message, hands the new album to the view and reports the collected errors last.
 * A null result therefore covers a refusal, an earlier registration and a failure alike.
 */
#include "phx/windows/RegisterAlbum.h"

#include <cstdio>
#include <cstring>

#include "phx/controls/Progress.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxStrings.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "platform/Sjis.h"

namespace {

constexpr size_t kAlbumNameBytes = 255;

// The group's search goes on while the predicate holds.
bool OtherNameNoCase(PhxGroup*, PhxCategory* album, void* context) {
  // True means "keep looking", so the search stops at the first album with an equal name, and a
  // found album means the name is taken.
  return !sjis::EqualsNoCase(album->Name(), static_cast<const char*>(context));
}

bool NameTaken(PhxGroup* group, const std::string& name) {
  // The cast only fits the void* context; the predicate just reads it. Without a group no name is
  // taken.
  return group && group->FindAlbumIf(&OtherNameNoCase, const_cast<char*>(name.c_str())) != nullptr;
}

// The group a new folder album is filed into: the catalog's remembered folder-tree group,
// else the root of the folder tree.
PhxGroup* FolderAlbumGroup(PhxData& catalog) {
  // Falls back to the root both when the id is 0 and when its group is not found.
  PhxGroup* g = catalog.Info().folderTreeGroup ? catalog.FindGroup(catalog.Info().folderTreeGroup) : nullptr;
  return g ? g : catalog.Root();
}

// An album that exists and is shown for the path, or none.
PhxCategory* ShownAlbumFor(PhxData& catalog, const char* path) {
  // An album that is found but not shown doesn't count, so its path can be registered again.
  PhxCategory* album = catalog.FindAlbumByPath(path);
  return album && album->IsShown() ? album : nullptr;
}

template <class Make>
PhxCategory* MakeAlbum(PhxData& catalog, AlbumErrorList& errors, int kind, const char* progressText, bool quiet,
                       const RegistrationView& view, Make make) {
  errors.SetTitle("以下の%sが登録できませんでした。", kind);
  catalog.SetLastCommand(nullptr);
  PhxCategory* album = nullptr;
  {
    // The inner block ends the progress display before the view shows the album or the errors are
    // reported.
    Progress progress(progressText, 0);
    // The album is made whole or not at all: a failure leaves nothing to take back.
    try {
      album = make();
    } catch (...) {
      ShowCaughtException();
    }
  }
  if (album && view.showNew) view.showNew(album, quiet);
  if (!errors.Empty()) errors.Report();
  return album;
}

}  // namespace

std::string UniqueAlbumName(PhxGroup* group, const std::string& base) {
  if (!NameTaken(group, base)) return base;
  for (int n = 2;; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "(%d)", n);
    const size_t room = kAlbumNameBytes - std::strlen(suffix);
    // Counts the bytes of whole characters that fit beside the number. For "(2)" room is 255 - 3 =
    // 252; for "(10)" it is 251, so a name of two-byte characters keeps 250.
    size_t keep = 0;
    for (const char* p = base.c_str(); *p;) {
      const char* next = sjis::Next(p);
      if (static_cast<size_t>(next - base.c_str()) > room) break;
      keep = static_cast<size_t>(next - base.c_str());
      p = next;
    }
    const std::string name = base.substr(0, keep) + suffix;
    if (!NameTaken(group, name)) return name;
  }
}

PhxCategory* RegisterPhotoFolder(PhxData& catalog, const char* name, const char* path, bool quiet,
                                 AlbumErrorList& errors, const RegistrationView& view) {
  if (!path || !PathExists(path) || !FolderExists(path)) {
    ShowMessageRes(kMsgNoSuchFolder);
    return nullptr;
  }
  if (PhxCategory* existing = ShownAlbumFor(catalog, path)) {
    ShowMessageRes(kMsgFolderRegistered);
    if (view.selectExisting) view.selectExisting(existing);
    return nullptr;
  }
  std::string albumName = name ? name : path;
  // A null name has become the path by now and is treated the same. Only this branch makes the
  // name unique; a name given by the caller is used as it stands.
  if (albumName == path) albumName = UniqueAlbumName(FolderAlbumGroup(catalog), GetLastComponent(path));
  return MakeAlbum(catalog, errors, kFolderAlbum, " 画像の登録中... ", quiet, view,
                   [&] { return catalog.NewFolderAlbum(albumName.c_str(), path, &errors); });
}

PhxCategory* RegisterPartsFile(PhxData& catalog, const char* path, AlbumErrorList& errors,
                               const RegistrationView& view) {
  if (!path || !FileExists(path)) {
    ShowMessageRes(kMsgPartsMissing);
    return nullptr;
  }
  if (PhxCategory* existing = ShownAlbumFor(catalog, path)) {
    ShowMessageRes(kMsgPartRegistered);
    if (view.selectExisting) view.selectExisting(existing);
    return nullptr;
  }
  return MakeAlbum(catalog, errors, kPartsAlbum, " 部品の登録中... ", false, view,
                   [&] { return catalog.NewPartsAlbum(path, &errors); });
}
