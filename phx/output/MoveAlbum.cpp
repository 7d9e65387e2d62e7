/*
 * Moves an album, or the albums of a group, to another folder, or moves just the index files
 * between the photo folder and the index folder. RunMove lets the dialog fill a PhxCategoryOutput
 * with a destination and a placement, then Perform acts on them: with a destination the files
 * move, without one MoveIndexFiles changes the index placement alone. MoveAlbum passes each album
 * on to the parts or the folder variant, and false from it means that the user cancelled. The
 * "overwrite all" answer is kept in the object and so lasts for one whole run. Questions, lists
 * and the free space query go through gHooks, so that they can be replaced.
 */
#include "phx/output/MoveAlbum.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "phx/controls/PhxBitmapButton.h"
#include "phx/controls/PhxErrorLog.h"
#include "phx/controls/PhxFreeFormText.h"
#include "phx/controls/Progress.h"
#include "albumbase/DriveQueries.h"
#include "phx/core/base/HelpContext.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/base/PhxShell.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/PhxText.h"
#include "phx/core/base/PhxFolderSettings.h"
#include "phx/core/base/RecentPaths.h"
#include "albumbase/PhxSjis.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/catalog/PhxKeyword.h"
#include "phx/dialogs/FolderDialogs.h"
#include "phx/output/OutputShared.h"
#include "phx/output/CdrStaging.h"
#include "phx/search/PhxAlbumMatching.h"
#include "phx/windows/PhxCategoryAccess.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/TransferDialogs.h"
#include "platform/classlib/TApplication.h"

namespace {

constexpr unsigned kAskMoveGroup = 12917;
constexpr unsigned kAskMoveAlbum = 12918;
constexpr unsigned kAskMoveGroupIndexes = 12919;
constexpr unsigned kAskMoveAlbumIndex = 12920;
// The overwrite question's answer for "under another name". The callers must turn it into a new
// path or a refusal before any file is copied.
constexpr int kRename = 14406;
constexpr int kHelpButton = 9;
// Counts the closing null as MAX_PATH does, so lengths are tested with >= and the longest accepted
// path has 259 bytes.
constexpr size_t kMaxPath = 260;
constexpr size_t kMaxName = 255;
// Ends the name of the album that ReportResult makes for photos that could not leave. Its length
// is taken off kMaxName there, so that it is never cut.
constexpr char kLeftBehind[] = "（元の場所）";

// A photo is asked about through its entry. A parts library has none, so its question is built
// from the two file paths. Both forms can set overwriteAll, which silences the later questions of
// the run.
int AskOverwriteDialog(PhxItemInfo* entry, const char* source, const char* existing, bool& overwriteAll) {
  if (entry) return AskOverwriteFile(*entry, existing, overwriteAll, 2);
  return AskOverwriteWithFile(source, existing, overwriteAll, 2, nullptr);
}

void ShowListDialog(PhxErrorLog& list) { list.Show(); }

bool PlatformFreeBytes(const char* folder, uint64_t& bytes) {
  ULARGE_INTEGER available{}, total{}, free{};
  // 64-bit counts: clusters times sectors times bytes wraps a 32-bit sum on today's disks.
  if (!::GetDiskFreeSpaceExA(folder, &available, &total, &free)) return false;
  // The count for the calling user, which a disk quota can hold below the disk's free total.
  bytes = available.QuadPart;
  return true;
}

const MoveAlbumHooks kPlatformHooks{&AskOverwriteDialog, &AskNewFileName, &ShowListDialog, &PlatformFreeBytes};
const MoveAlbumHooks* gHooks = &kPlatformHooks;

HWND MainWindow() { return GetMainWindowHandle(); }
void Tell(unsigned id) { ShowMessageRes(id, MainWindow()); }

// "C:" and "C:\" are roots, "C:\a" and a network share are not. The length is tested first, so
// that the fixed positions exist when they are read.
bool IsDriveRoot(const std::string& path) {
  return (path.size() == 2 || path.size() == 3) && path[1] == ':' && (path.size() == 2 || path[2] == '\\');
}

// Without trailing backslash, except at a drive root, which keeps one.
std::string NormalFolder(std::string path) {
  while (path.size() > 1 && FindLastChar(path.c_str(), '\\') == path.size() - 1) path.pop_back();
  // The loop has turned "C:\" into "C:", which Windows reads as the current folder of that drive,
  // so the backslash is put back.
  if (path.size() == 2 && path[1] == ':') path += '\\';
  return path;
}

// True for a folder as well as for a file, so either one at the target leads to the overwrite
// question.
bool EntryExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file that cannot be queried counts as 0 bytes, so a missing photo adds nothing to the room
// needed. Both halves of the size are joined for files of 4 GB and more.
uint64_t FileBytes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A drive root, an existing folder, or a hidden or system folder counts as there; otherwise
// one level is made.
bool EnsureFolderExists(const std::string& folder) {
  if (IsDriveRoot(folder)) return true;
  const DWORD a = ::GetFileAttributesA(folder.c_str());
  // A plain file of this name fails the test and goes on to CreateDirectoryA, which fails on it,
  // so the caller gets false.
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return true;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateDirectoryA(folder.c_str(), &inherit) != FALSE;
}

// The folder of the album's photos, or of its parts library.
std::string SourceFolderOf(PhxCategory& album) {
  // A parts album is one library file, so its folder is cut from that file's path. When the
  // library path cannot be had, the album's own path serves as for the other kinds.
  std::string library;
  if (album.Kind() == kPartsAlbum && album.GetLibraryPath(library)) return NormalFolder(sjis::FolderOf(library));
  return NormalFolder(album.PathText());
}

// A format with one %s for the item word: a '%' of the inserted name must stay a character.
std::string FormatWithName(const char* format, const char* name) {
  // With the name "50%" the second %s becomes "50%%" and the first stays for the caller's
  // formatting, which turns the doubled sign back into one. Going byte by byte is correct, as '%'
  // is never the second byte of a Shift-JIS character. The format must hold two %s, since neither
  // search is checked.
  std::string escaped;
  for (const char* p = name; *p; ++p) {
    escaped += *p;
    if (*p == '%') escaped += '%';
  }
  std::string out;
  const char* second = std::strstr(std::strstr(format, "%s") + 2, "%s");
  out.assign(format, second);
  out += escaped;
  out += second + 2;
  return out;
}

// One folder album is enough for the group's dialog to offer the index placement. Albums of other
// kinds are passed over when it is applied.
bool HoldsFolderAlbum(PhxGroup& group) {
  for (PhxCategory* album : CollectGroupAlbums(group))
    if (album->Kind() == kFolderAlbum) return true;
  return false;
}

}  // namespace

// What a moved album's entry carried, for the album that keeps what stayed behind.
struct PhxCategoryOutput::EntryInfo {
  // The values are copied before the first photo moves. A photo renamed on the way gets a new name
  // in its record, while this one stays the name in the source folder.
  std::string name;
  std::string memo;
  std::vector<std::string> keywords;
  // Only the rotation bits of the record's flags, not the flags as a whole.
  uint32_t rotation;
};

// The table is not copied, so it must outlive its use. Null brings the platform's own functions
// back.
void SetMoveAlbumHooks(const MoveAlbumHooks* hooks) { gHooks = hooks ? hooks : &kPlatformHooks; }

// Started kilobytes count whole: 1 and 1024 bytes give 1, 1025 give 2, and 0 stays 0.
uint64_t KilobytesNeeded(uint64_t bytes) { return (bytes + 1023) / 1024; }

// Looks for a numbered name that no album in the catalog holds. The result is empty when that name
// reaches kMaxPath, which the callers report as too long.
std::string FindFreeAlbumPath(PhxCategory& anyAlbum, const std::string& path, bool folder) {
  PhxData* catalog = anyAlbum.Catalog();
  std::string free = NumberedPathWhile(NormalFolder(path), !folder, [catalog](const std::string& p) {
    return catalog && catalog->FindAlbumByPath(p.c_str()) != nullptr;
  });
  return free.size() < kMaxPath ? free : std::string();
}

// Moves by copying and then deleting, which also works between drives. There are three outcomes:
// true with copied set is a full move, false with copied set means that the file now stands in
// both places, and false without it means that the source was left untouched. Failures go to the
// list, or to a message box when there is none.
bool MoveFileLogged(const std::string& source, const std::string& target, PhxErrorLog* list, bool& copied) {
  copied = false;
  const std::string name = sjis::FileNameOf(source);
  // FALSE lets the copy replace an existing target, so the overwrite question has to be settled
  // before this call.
  if (!::CopyFileA(source.c_str(), target.c_str(), FALSE)) {
    // Read at once, before another system call can replace the code.
    const DWORD error = ::GetLastError();
    const unsigned id = (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) ? kMsgDiskFull : kMsgWriteFailed;
    if (list) list->Add(name.c_str(), int32_t(id));
    else Tell(id);
    return false;
  }
  // The copy already carries the source's attributes, so clearing them on the source costs it
  // nothing. They are cleared because DeleteFileA refuses a read-only file.
  copied = true;
  ::SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!::DeleteFileA(source.c_str())) {
    if (list) list->Add(name.c_str(), int32_t(kMsgSourceNotDeleted));
    else Tell(kMsgSourceNotDeleted);
    return false;
  }
  return true;
}

// ---- the move -----------------------------------------------------------------------------

PhxCategoryOutput::PhxCategoryOutput(PhxCategory* album, PhxGroup* group, AlbumTreeView* tree)
    : album_(album), group_(album ? nullptr : group), tree_(tree), errorMode_(::SetErrorMode(SEM_FAILCRITICALERRORS)) {
  // An album takes precedence, and group_ is null whenever album_ is set. The error mode set above
  // makes a drive without a medium fail the call instead of raising a system box.
  if (album_) {
    // The starting placement is remembered beside the current one, so that the dialog can tell
    // whether anything would change.
    initial_ = placement_ = album_->IsIndexInFolder() ? kPlacePhotoFolder : kPlaceIndexFolder;
    choosable_ = album_->Kind() == kFolderAlbum;
  } else if (group_) {
    // The albums of a group may keep their index files in different places, so the start is to
    // leave each where it is.
    initial_ = placement_ = kPlaceAsItIs;
    choosable_ = HoldsFolderAlbum(*group_);
  }
}

// The error mode belongs to the whole process, so the previous one is put back when the move ends,
// by an exception too.
PhxCategoryOutput::~PhxCategoryOutput() { ::SetErrorMode(errorMode_); }

// Covers both ways to name a network place: a path beginning with two backslashes, and a drive
// letter that Windows reports as remote.
bool PhxCategoryOutput::IsNetworkPlace(const std::string& folder) const {
  if (folder.size() >= 2 && folder[0] == '\\' && folder[1] == '\\') return true;
  if (folder.size() >= 2 && folder[1] == ':') {
    const char root[4] = {folder[0], ':', '\\', 0};
    return Drives().DriveType(root) == DRIVE_REMOTE;
  }
  return false;
}

// The placement that will be carried out, as opposed to the one chosen. On a network place it is
// the index folder whatever was chosen, but placement_ is left alone, so the choice is back once a
// local destination is picked. Without a destination an album is judged by its present folder; a
// group has no single folder, so its choice stands.
int32_t PhxCategoryOutput::EffectivePlacement() const {
  if (!choosable_) return kPlaceIndexFolder;
  std::string folder = destination_;
  if (folder.empty()) {
    if (!album_) return placement_;
    folder = album_->PathText();
  }
  return IsNetworkPlace(folder) ? kPlaceIndexFolder : placement_;
}

// Goes through the same cases as EffectivePlacement and must be changed with it, or the dialog
// would enable buttons whose choice is then overruled.
bool PhxCategoryOutput::PlacementSelectable() const {
  if (!choosable_) return false;
  std::string folder = destination_;
  if (folder.empty()) {
    if (!album_) return true;
    folder = album_->PathText();
  }
  return !IsNetworkPlace(folder);
}

std::string PhxCategoryOutput::TargetFolderOf(PhxCategory& album) {
  const std::string folder = NormalFolder(album.PathText());
  // A root has no folder name to carry over, so the medium's name is used, or the bare letter:
  // "E:\" without a name gives "E".
  if (IsDriveRoot(folder)) {
    const std::string& label = album.Location().MediumName();
    return label.empty() ? folder.substr(0, 1) : label;
  }
  return sjis::FileNameOf(folder);
}

std::vector<PhxCategory*> PhxCategoryOutput::CollectAlbums(PhxGroup& group) {
  // Each album's place is brought up to date first, so that the order is the one of where
  // the albums are now.
  for (PhxCategory* album : CollectGroupAlbums(group)) album->CheckAccessible(false);
  return CollectGroupAlbums(group);
}

// Changes the album's registered place and then its tree node, which is sorted again because its
// text may have changed. The photos and libraries are moved by the callers. On false the tree is
// left alone.
bool PhxCategoryOutput::MoveAlbumLocation(PhxCategory& album, const std::string& path) {
  if (!album.MoveLocation(path.c_str())) return false;
  if (tree_) {
    tree_->UpdateAlbum(album);
    tree_->SortAlbumNode(album);
  }
  return true;
}

void PhxCategoryOutput::Perform() {
  if (!destination_.empty() && album_) {
    const std::string name = TruncateWithEllipsis(album_->Name(), 50);
    if (!AskYesNoResFor(MainWindow(), MB_YESNO | MB_ICONQUESTION, kAskMoveAlbum, name.c_str())) return;
    Progress progress(" 画像の移動中... ", 0);
    Progress::SetMessage(album_->Name(), Progress::kMove);
    Progress::Step(0, 100);
    overwriteAll_ = false;
    MoveAlbum(*album_, destination_, false);
    return;
  }
  if (!destination_.empty() && group_) {
    if (!AskYesNoResFor(MainWindow(), MB_YESNO | MB_ICONQUESTION, kAskMoveGroup, group_->Name())) return;
    // The common folder is made before the loop because EnsureFolderExists makes one level only,
    // and each folder album needs its own folder inside this one.
    if (!EnsureFolderExists(NormalFolder(destination_))) {
      Tell(kMsgFolderNotMade);
      return;
    }
    const std::vector<PhxCategory*> albums = CollectAlbums(*group_);
    Progress progress(" 画像の移動中... ", 0);
    // Reset once for the run and not for each album, so "overwrite all" given for the first album
    // also holds for the rest.
    overwriteAll_ = false;
    const int n = int(albums.size());
    for (int i = 0; i < n; ++i) {
      PhxCategory& album = *albums[i];
      char text[600];
      std::snprintf(text, sizeof text, " (%d/%d) %s", i + 1, n, album.Name());
      Progress::SetMessage(text, Progress::kMove);
      Progress::Step(0, 100);
      std::string target = NormalFolder(destination_);
      // A folder album gets a subfolder named after its present folder, so that photos of
      // different albums do not mix. The library file of a parts album goes straight into the
      // destination.
      if (album.Kind() == kFolderAlbum) {
        target = sjis::JoinPath(target, TargetFolderOf(album));
        if (target.size() >= kMaxPath) {
          Tell(kMsgFolderNameTooLong);
          // Only this album is left out; the others still get their turn.
          continue;
        }
      }
      // False comes from a cancelled question and ends the whole run. An album that merely failed
      // returns true and the next one follows.
      if (!MoveAlbum(album, target, true)) break;
    }
    return;
  }
  MoveIndexFiles();
}

void PhxCategoryOutput::MoveIndexFiles() {
  const int32_t placement = EffectivePlacement();
  // Leaving the files as they are needs no question and no work.
  if (placement == kPlaceAsItIs) return;
  const bool inFolder = placement == kPlacePhotoFolder;
  if (album_) {
    // Tested before the question, so that the user is not asked to confirm a change that would do
    // nothing.
    if (album_->Kind() != kFolderAlbum || album_->IsIndexInFolder() == inFolder) return;
    if (!album_->CheckReachable(true)) return;
    if (!AskYesNoResFor(MainWindow(), MB_YESNO | MB_ICONQUESTION, kAskMoveAlbumIndex, album_->Name())) return;
    album_->SetItemFileInFolder(inFolder);
    if (tree_) tree_->UpdateAlbum(*album_);
    return;
  }
  if (!group_) return;
  if (!AskYesNoResFor(MainWindow(), MB_YESNO | MB_ICONQUESTION, kAskMoveGroupIndexes, group_->Name())) return;
  const std::vector<PhxCategory*> albums = CollectAlbums(*group_);
  Progress progress(" 画像の移動中... ", 0);
  const int n = int(albums.size());
  for (int i = 0; i < n; ++i) {
    PhxCategory& album = *albums[i];
    char text[600];
    std::snprintf(text, sizeof text, " (%d/%d) %s", i + 1, n, album.Name());
    Progress::SetMessage(text, Progress::kMove);
    // Reachability is tested last, so albums that need no change are not checked for it. Albums
    // passed over still count in the progress.
    if (album.Kind() == kFolderAlbum && album.IsIndexInFolder() != inFolder && album.CheckReachable(true)) {
      album.SetItemFileInFolder(inFolder);
      if (tree_) tree_->UpdateAlbum(album);
    }
    Progress::Step(i + 1, n);
  }
}

// True means that a group run may go on, not that something was moved: refusals and failures
// return it as well. Only a cancelled question gives false.
bool PhxCategoryOutput::MoveAlbum(PhxCategory& album, const std::string& destination, bool groupMove) {
  if (destination.empty() || album.Kind() == kReferenceAlbum || !album.CheckReachable(true)) return true;
  // Taken before the album's location changes, since afterwards the album would answer with the
  // target.
  const std::string source = SourceFolderOf(album);
  const std::string target = NormalFolder(destination);
  if (!EnsureFolderExists(target)) {
    Tell(kMsgFolderNotMade);
    return true;
  }
  if (album.Kind() == kPartsAlbum) return MovePartsAlbum(album, source, target, groupMove);
  return MoveFolderAlbum(album, source, target, groupMove);
}

bool PhxCategoryOutput::MovePartsAlbum(PhxCategory& album, const std::string& source, const std::string& target,
                                       bool groupMove) {
  std::string library, name;
  if (!album.GetLibraryPath(library) || !album.GetLibraryFileName(name)) return true;
  std::string moved = sjis::JoinPath(target, name);
  if (moved.size() >= kMaxPath) {
    Tell(kMsgNameTooLong);
    return true;
  }
  if (album.IsAtPath(moved.c_str())) return true;
  // Another album registered under this very path would clash with the moved one. A single move is
  // refused, as the user can choose another place; a group move takes a numbered name by itself.
  PhxCategory* holder = album.Catalog()->FindAlbumByPath(moved.c_str());
  if (holder && holder != &album) {
    if (!groupMove) {
      Tell(kMsgFolderRegistered);
      return true;
    }
    moved = FindFreeAlbumPath(album, moved, false);
    if (moved.empty()) {
      Tell(kMsgFolderNameTooLong);
      return true;
    }
  }
  PhxCategoryAccess access(&album);
  // The catalog was asked above. This is about a file on disk, which may belong to no album at
  // all.
  if (!overwriteAll_ && EntryExists(moved)) {
    const int answer = gHooks->askOverwrite(nullptr, library.c_str(), moved.c_str(), overwriteAll_);
    if (answer == IDCANCEL) return false;
    if (answer == IDNO) return true;
    if (answer == kRename && gHooks->askNewName(moved) != IDYES) return true;
  }
  // Built while the library is still registered at its old path, and relinked once the file is at
  // the new one.
  PhxAlbumMatching references(&album);
  bool copied = false;
  // A copy whose source could not be deleted still counts as moved, because the library is usable
  // at the target. The album stays where it was only when nothing was copied.
  if (!MoveFileLogged(library, moved, nullptr, copied) && !copied) return true;
  references.Relink(moved.c_str());
  MoveAlbumLocation(album, moved);
  // One file was moved however many items it holds, so the progress is run through to its end at
  // once.
  const int n = album.Items().Count();
  for (int i = 1; i <= n; ++i) Progress::Step(i, n);
  (void)source;
  return true;
}

bool PhxCategoryOutput::MoveFolderAlbum(PhxCategory& album, const std::string& source, std::string target,
                                        bool groupMove) {
  const int32_t placement = EffectivePlacement();
  // The album is already there, so no photo moves and only the index file may change its place.
  if (album.IsAtPath(target.c_str())) {
    if (placement != kPlaceAsItIs) {
      album.SetItemFileInFolder(placement == kPlacePhotoFolder);
      if (tree_) tree_->UpdateAlbum(album);
    }
    return true;
  }
  PhxCategory* holder = album.Catalog()->FindAlbumByPath(target.c_str());
  if (holder && holder != &album) {
    if (!groupMove) {
      Tell(kMsgFolderRegistered);
      return true;
    }
    if (!IsDriveRoot(target)) {
      target = FindFreeAlbumPath(album, target, true);
      if (target.empty()) {
        Tell(kMsgFolderNameTooLong);
        return true;
      }
      // The caller made the folder of the first name; the numbered one does not exist through that
      // and is made here.
      if (!EnsureFolderExists(target)) {
        Tell(kMsgFolderNotMade);
        return true;
      }
    }
  }

  PhxCategoryAccess access(&album);
  // A copy, because the album's location is changed before the photos move, while the references
  // of each photo are looked up under the old place.
  const PathInfo oldLocation = album.Location();
  // Written out first, so that the index file has its current size when the room is added up.
  album.SaveItems();

  // Room for the photos, and for the index file where it will lie beside them.
  if (!(target.size() >= 2 && target[0] == '\\' && target[1] == '\\')) {
    // Counted in kilobytes with each file rounded up, while the free space is rounded down. Three
    // photos of 1,500 bytes need 2 each, so 6; with 6,143 bytes free that is 5 and the move is
    // refused before anything has changed.
    uint64_t needed = 0;
    for (PhxItemInfo* e = album.Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      needed += KilobytesNeeded(FileBytes(sjis::JoinPath(source, e->Record().name)));
    // The index file matters only when it will lie in the target folder, and it is then counted
    // twice.
    if (placement == kPlacePhotoFolder || (placement == kPlaceAsItIs && album.IsIndexInFolder()))
      needed += 2 * KilobytesNeeded(FileBytes(album.GetItemFilePath()));
    uint64_t freeBytes = 0;
    // A query that fails counts as no free space, so an album that needs any room is not moved on
    // a guess.
    const uint64_t freeKilobytes = gHooks->freeBytes(sjis::JoinPath(target, "").c_str(), freeBytes) ? freeBytes / 1024 : 0;
    if (freeKilobytes < needed) {
      Tell(kMsgDiskFull);
      return true;
    }
  }

  // The order follows the folder meant. An index file bound for the index folder leaves while the
  // album still stands at its old place; one bound for the photo folder goes in only when the
  // album points to the target.
  if (placement == kPlaceIndexFolder) album.SetItemFileInFolder(false);
  if (!MoveAlbumLocation(album, target)) return true;
  if (placement == kPlacePhotoFolder) album.SetItemFileInFolder(true);

  // The entries are put into an array, and infos is filled in the same order, so one index serves
  // both throughout the loop.
  std::vector<PhxItemInfo*> entries;
  FillItemArray(&album, entries);
  std::vector<EntryInfo> infos;
  for (PhxItemInfo* e : entries) {
    std::vector<std::string> keywords;
    for (int k = 0; k < e->Keywords().Count(); ++k) keywords.push_back(e->Keywords().At(k));
    infos.push_back({e->Record().name, e->Memo(), keywords, e->Record().flags & kItemRotationMask});
  }
  // A new name for a clashing photo must name no other photo of the album besides being free
  // in the target: the others follow it there, and two entries of one name would share one
  // file and one memo.
  auto askFreeName = [&](size_t self, std::string& path) {
    // Asks again until the name is free or the user gives up. The names are compared without
    // regard to case, as Windows does with files: with "a.jpg" in the album, "A.JPG" is refused
    // for another photo. The photo's own name is allowed through self.
    while (gHooks->askNewName(path) == IDYES) {
      const std::string chosen = sjis::FileNameOf(path);
      bool taken = false;
      for (size_t k = 0; k < infos.size() && !taken; ++k)
        taken = k != self && sjis::EqualsNoCase(infos[k].name.c_str(), chosen.c_str());
      if (!taken) return true;
      Tell(kMsgFileRegistered);
    }
    return false;
  };
  PhxErrorLog list(true, false);
  list.SetTitle("以下の%sが移動できませんでした。", album.Kind());
  const int total = int(entries.size());
  // copied is at least moved. The difference is the photos that reached the target but could not
  // be deleted at the source.
  int moved = 0, copied = 0;
  bool cancelled = false;
  for (int i = 0; i < total; ++i) {
    PhxItemInfo* entry = entries[i];
    Progress::Step(i + 1, total);
    const std::string name = infos[size_t(i)].name;
    const std::string from = sjis::JoinPath(source, name);
    std::string to = sjis::JoinPath(target, name);
    if (!overwriteAll_ && EntryExists(to)) {
      int answer = gHooks->askOverwrite(entry, from.c_str(), to.c_str(), overwriteAll_);
      // The new name ends up in "to", and the answer becomes a plain yes or no, so that the tests
      // below need not know about renaming.
      if (answer == kRename) answer = askFreeName(size_t(i), to) ? IDYES : IDNO;
      if (answer == IDNO) {
        list.Add(name.c_str(), int32_t(kMsgNotMoved));
        continue;
      }
      if (answer == IDCANCEL) {
        // The current photo and those after it are listed as not moved. Photos already moved stay
        // in the target and are not brought back.
        for (int k = i; k < total; ++k) list.Add(infos[size_t(k)].name.c_str(), int32_t(kMsgNotMoved));
        cancelled = true;
        break;
      }
    }
    // Given the old location explicitly, since the album itself already points to the target.
    PhxAlbumMatching references(entry, oldLocation);
    bool fileCopied = false;
    if (MoveFileLogged(from, to, &list, fileCopied)) {
      ++moved;
      // Relinked only after a full move. If the source could not be deleted, the file that the
      // references name is still there.
      references.Relink(to.c_str());
    }
    // A photo moved under a new name takes its entry along (memo, keywords, rotation), so
    // that the rescan below does not give them to the file that stood at the old name.
    if (fileCopied) {
      ++copied;
      const std::string newName = sjis::FileNameOf(to);
      if (newName != name) {
        CopyRecordName(entry->Record().name, newName.c_str());
        album.SetChanged(true);
      }
    }
  }
  // When nothing could be copied the album goes back before it is brought up to date, so
  // that its entries (memos, keywords) are found again where they are.
  const bool nothingCopied = total > 0 && copied == 0;
  if (nothingCopied) {
    list.SetTitle("すべての%sが移動できなかったため、元の場所に戻りました。", album.Kind());
    MoveAlbumLocation(album, source);
  }
  album.Rescan(access.Pane(), access.Pane() ? RedrawEntryCallback : nullptr, nullptr);
  if (!nothingCopied) ReportResult(album, infos, total, moved, copied, list, source);
  if (!IsDriveRoot(source)) ::RemoveDirectoryA(source.c_str());  // only when nothing is left in it
  // Shown last, because ReportResult may have given the list a title that names the album holding
  // the remaining photos.
  if (list.HasSomethingToShow()) gHooks->showList(list);
  return !cancelled;
}

// Gives the photos that stayed an album of their own at the old place, with their memos, keywords
// and rotation, since the moved album now points elsewhere. It puts the new album's name into the
// title of the caller's list.
void PhxCategoryOutput::ReportResult(PhxCategory& album, const std::vector<EntryInfo>& entries, int total, int moved,
                                     int copied, PhxErrorLog& list, const std::string& source) {
  // With 10 photos, 10 moved needs no second album, while 7 moved and 8 copied does, for the 3
  // files still at the source.
  if (total == 0 || moved == total || copied == 0) return;
  PhxData* catalog = album.Catalog();
  // The room left for the album's own name, so that name and ending together stay within kMaxName.
  const size_t room = kMaxName - std::strlen(kLeftBehind);
  const std::string name = TruncateWithEllipsis(album.Name(), room) + kLeftBehind;
  PhxCategory* kept = nullptr;
  try {
    kept = catalog->NewAlbumFromRecord(album, name.c_str(), sjis::JoinPath(source, "").c_str());
    // What the user gave the photos that stayed goes with them into the new album.
    PhxErrorLog unregistered(true, false);
    unregistered.SetTitle("以下の%sが登録できませんでした。", album.Kind());
    for (const EntryInfo& e : entries) {
      const std::string path = sjis::JoinPath(source, e.name);
      // What is no longer in the source folder has moved. The old name is right here, because a
      // photo is renamed only at the target.
      if (!EntryExists(path)) continue;
      PhxItemInfo* added = nullptr;
      // A photo that cannot be added must not cost the others their entries. Its exception ends
      // here, added stays null, and it is listed.
      try {
        PhxKeyword keywords;
        for (const std::string& k : e.keywords) keywords.Add(k);
        added = kept->AddPictureWithInfo(path.c_str(), e.memo, keywords, e.rotation);
      } catch (...) {
      }
      if (!added) unregistered.Add(e.name.c_str(), int32_t(kMsgWriteFailed));
    }
    kept->Rescan(nullptr, nullptr, nullptr);
    // Saving has to come before DeleteAllItems, or no entries would be left to save.
    kept->SaveItems();
    kept->DeleteAllItems();
    if (tree_) {
      tree_->ShowAlbum(*kept);
      tree_->SelectAlbum(kept);
    }
    if (unregistered.HasSomethingToShow()) gHooks->showList(unregistered);
    list.SetTitle(FormatWithName("以下の%sが '%s' に残りました。", kept->Name()).c_str(), album.Kind());
  } catch (...) {
    // Takes a half-made album out of the catalog again; kept is still null when making it was what
    // failed. The exception goes no further, so the move that has already happened is finished
    // normally.
    if (kept) catalog->RemoveAlbum(kept);
    ShowCaughtException(MainWindow());
  }
}

bool PhxCategoryOutput::RunSetupDialog(TWindow* parent) {
  MoveAlbumDialog dialog(parent, *this);
  if (dialog.Execute() != IDOK) return false;
  // An empty destination is valid and means that only the index placement changes, so there is no
  // folder to test.
  return destination_.empty() || IsFolderAccessible(destination_.c_str(), MainWindow());
}

// ---- the dialog ---------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(MoveAlbumDialog, PhxDialogBase)
  EV_COMMAND(kMoveNewFolder, CmNewFolder),
  EV_COMMAND(kMoveBrowse, CmBrowse),
  EV_COMMAND(kMoveMirror, CmMirror),
  EV_COMMAND_AND_ID(kMovePlaceIndexFolder, CmPlacement),
  EV_COMMAND_AND_ID(kMovePlacePhotoFolder, CmPlacement),
  EV_COMMAND_AND_ID(kMovePlaceAsItIs, CmPlacement),
  EV_COMMAND(kHelpButton, CmHelp),
END_RESPONSE_TABLE;

// Albums and groups have dialog templates of their own. Code that looks up placement controls
// therefore allows for one that is absent.
MoveAlbumDialog::MoveAlbumDialog(TWindow* parent, PhxCategoryOutput& output)
    : TWindow(parent, nullptr, nullptr),
      PhxDialogBase(output.Album() ? kMoveAlbumDialog : kMoveGroupDialog, parent),
      output_(output),
      path_(new PhxPathNameText(this, kMovePath)) {
  new PhxBitmapButton(this, kMoveNewFolder, 462);
}

void MoveAlbumDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  // The caption in the template is itself a format, read back here and filled with the name.
  char format[128] = {};
  ::GetWindowTextA(GetHandle(), format, sizeof format);
  // An album is named as the tree names it: by its folder while the tree shows paths.
  std::string name = output_.Album() ? output_.Album()->Name() : output_.Group() ? output_.Group()->Name() : "";
  if (PhxCategory* album = output_.Album()) {
    if (output_.Tree() && output_.Tree()->ShowsAlbumPaths(*album)) {
      name = album->PathText();
      // A path of up to three characters is a drive root such as "D:\" and keeps its backslash.
      if (name.size() > 3 && EndsWithBackslash(name.c_str())) name.pop_back();
    }
  }
  char caption[600];
  std::snprintf(caption, sizeof caption, format, name.c_str());
  ::SetWindowTextA(GetHandle(), caption);
  ShowIndexFolderOption();
  // Help only where the help file is installed.
  ::EnableWindow(GetDlgItem(kHelpButton), !HelpContext::HelpPath().empty());
  Update();
}

// With an own folder for the index files (the preferences' 保存するﾌｫﾙﾀﾞを指定する), the
// first choice names that folder, cut with "..." at its end to fit, instead of ｼｽﾃﾑﾌｫﾙﾀﾞ.
void MoveAlbumDialog::ShowIndexFolderOption() {
  const GeneralSettingsB& b = GetGeneralSettingsB();
  // The length is bounded by the field, which may be filled to its end without a closing null.
  std::string folder(b.indexFolder, strnlen(b.indexFolder, sizeof b.indexFolder));
  if (b.indexInDoc != 0 || folder.empty()) return;
  if (folder.size() > 3 && EndsWithBackslash(folder.c_str())) folder.pop_back();
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  HWND option = GetDlgItem(kMovePlaceIndexFolder);
  if (!option) return;
  RECT r;
  ::GetClientRect(option, &r);
  // The text beside the radio button's box.
  const int room = r.right - ::GetSystemMetrics(SM_CXMENUCHECK) - 6;
  HDC dc = ::GetDC(option);
  // A fresh device context has the system font selected, so the control's own font is put in for
  // measuring and taken out again before the release.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(option, WM_GETFONT, 0, 0)));
  auto width = [&](const std::string& text) {
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    return int(size.cx);
  };
  std::string shown = folder;
  if (width(shown) > room) {
    size_t keep = folder.size();
    do {
      // Goes back one whole character at a time. If the last character takes bytes 4 and 5 of a
      // 6-byte path, keep goes from 6 to 4, so a double-byte character is never split. At 0 only
      // "..." is left and the loop ends.
      keep = sjis::CharStart(folder.c_str(), keep > 0 ? keep - 1 : 0);
      shown = folder.substr(0, keep) + "...";
    } while (keep > 0 && width(shown) > room);
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(option, dc);
  ::SetWindowTextA(option, shown.c_str());
}

void MoveAlbumDialog::CmHelp() {
  if (!HelpContext::HelpPath().empty()) HelpContext(0, nullptr).ShowTopic(GetHandle());
}

// Brings all controls in line with the output object and has to be called after each change to it.
// The buttons show the effective placement, so a network destination shows the index folder
// checked and disabled.
void MoveAlbumDialog::Update() {
  HWND dialog = GetHandle();
  const int32_t effective = output_.EffectivePlacement();
  HWND ok = ::GetDlgItem(dialog, IDOK);
  // OK needs something to do: a destination, or a placement other than the starting one.
  const bool enable = !output_.Destination().empty() || effective != output_.InitialPlacement();
  // The focus is moved before the button is disabled, as a disabled window that holds it would
  // leave the keyboard without effect.
  if (!enable && ::GetFocus() == ok) ::SetFocus(::GetDlgItem(dialog, IDCANCEL));
  ::EnableWindow(ok, enable);

  std::string shown = output_.Destination();
  if (shown.empty() && output_.Album()) shown = SourceFolderOf(*output_.Album());
  shown = shown.empty() ? std::string("選択されていません") : NormalFolder(shown);
  if (shown.size() > 3 && EndsWithBackslash(shown.c_str())) shown.pop_back();
  ::SetWindowTextA(path_->GetHandle(), shown.c_str());

  const bool selectable = output_.PlacementSelectable();
  // Relies on the ids from the group box to the last button being consecutive.
  for (int id = kMovePlacementBox; id <= kMovePlaceAsItIs; ++id)
    if (HWND control = ::GetDlgItem(dialog, id)) ::EnableWindow(control, selectable);
  ::CheckDlgButton(dialog, kMovePlaceIndexFolder, effective == kPlaceIndexFolder ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(dialog, kMovePlacePhotoFolder, effective == kPlacePhotoFolder ? BST_CHECKED : BST_UNCHECKED);
  if (::GetDlgItem(dialog, kMovePlaceAsItIs))
    ::CheckDlgButton(dialog, kMovePlaceAsItIs, effective == kPlaceAsItIs ? BST_CHECKED : BST_UNCHECKED);
}

void MoveAlbumDialog::CmPlacement(WPARAM id) {
  output_.SetPlacement(id == kMovePlaceIndexFolder ? kPlaceIndexFolder
                       : id == kMovePlacePhotoFolder ? kPlacePhotoFolder
                                                     : kPlaceAsItIs);
  Update();
}

bool MoveAlbumDialog::SetDestination(const std::string& chosen, int button) {
  const std::string folder = NormalFolder(chosen);
  PhxCategory* album = output_.Album();
  // Choosing the folder where the album already is means no move. The destination is emptied,
  // which also drops an earlier choice, while the placement can still be changed.
  if (album && album->Kind() == kFolderAlbum && album->IsAtPath(folder.c_str())) {
    output_.SetDestinationPath(std::string());
    Update();
    return false;
  }
  // A parts album is registered by its library file, so both the length and the "already there"
  // test need the full file path. A path that is too long leaves the earlier destination in force.
  if (album && album->Kind() == kPartsAlbum) {
    std::string name;
    album->GetLibraryFileName(name);
    const std::string library = sjis::JoinPath(folder, name);
    if (library.size() >= kMaxPath) {
      ShowMessageRes(kMsgFolderNameTooLong, GetHandle());
      return false;
    }
    if (album->IsAtPath(library.c_str())) {
      output_.SetDestinationPath(std::string());
      Update();
      return false;
    }
  }
  output_.SetDestinationPath(folder);
  Update();
  // The button that chose the place gives the default look back to OK, which takes the focus.
  if (HWND pressed = ::GetDlgItem(GetHandle(), button)) ::SendMessageA(pressed, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  ::SendMessageA(GetHandle(), DM_SETDEFID, IDOK, 0);
  ::SetFocus(::GetDlgItem(GetHandle(), IDOK));
  return true;
}

void MoveAlbumDialog::CmNewFolder() {
  RememberedPaths& remembered = GetRememberedPaths();
  char location[MAX_PATH] = {};
  // The buffer starts zeroed and at most MAX_PATH - 1 bytes are copied, so the text always ends
  // with a null.
  std::strncpy(location, remembered.Get(0) ? remembered.Get(0) : "", MAX_PATH - 1);
  char made[MAX_PATH * 2] = {};
  if (!AskNewFolderName(made, location, GetHandle())) return;
  // Kept for the next time even if SetDestination then turns the new folder down.
  remembered.Set(0, location);
  SetDestination(made, kMoveNewFolder);
}

void MoveAlbumDialog::CmBrowse() {
  std::string start = output_.Destination();
  // Browsing starts at the destination chosen so far, or else at the album's present folder. A
  // group has no single folder and starts without one.
  if (start.empty() && output_.Album()) start = SourceFolderOf(*output_.Album());
  char chosen[MAX_PATH] = {};
  if (!BrowseForFolder(chosen, "移動先を選択してください。", GetHandle(), start.empty() ? nullptr : start.c_str(), false))
    return;
  SetDestination(chosen, kMoveBrowse);
}

void MoveAlbumDialog::CmMirror() {
  std::string mirror;
  if (ChooseMirrorFolder(mirror, GetHandle())) SetDestination(mirror, kMoveMirror);
}

// ---- the commands -------------------------------------------------------------------------

namespace {

TWindow* MainTWindow() {
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

// Exactly one of album and group must be given, as the catalog is taken from whichever it is. The
// catalog's last command is cleared before the dialog opens, so it is gone even after a cancel.
void RunMove(PhxCategory* album, PhxGroup* group, AlbumTreeView* tree) {
  PhxData* catalog = album ? album->Catalog() : group->Catalog();
  if (catalog) catalog->SetLastCommand(nullptr);
  PhxMonitoringLock monitoring;
  // Exceptions of the dialog and the move end here. The output object is destroyed before the
  // handler runs, so the error mode is already restored when the message appears.
  try {
    PhxCategoryOutput output(album, group, tree);
    if (output.RunSetupDialog(MainTWindow())) output.Perform();
  } catch (...) {
    ShowCaughtException(MainWindow());
  }
}

}  // namespace

void CategoryOutputCommand(PhxCategory* album, AlbumTreeView* tree) {
  if (!album || !album->CheckReachable(true)) return;
  RunMove(album, nullptr, tree);
}

void GroupOutputCommand(PhxGroup* group, AlbumTreeView* tree) {
  // Reachability is not tested for the group as a whole: each album is checked when its turn
  // comes, so one missing medium does not stop the others.
  if (!group) return;
  RunMove(nullptr, group, tree);
}
