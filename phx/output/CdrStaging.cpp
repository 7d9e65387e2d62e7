/*
 * Copies pictures, part libraries and whole albums into a temporary staging folder, has that
 * folder written to CD and then deletes it. The staging functions answer the folder's path, or an
 * empty string once they have removed a folder with nothing usable in it, so the two commands at
 * the top of the path delete only what they were given. File and folder names are checked against
 * the rules of the current writing program. A selection asks the user about name clashes through
 * replaceable question functions, while albums get numbered names instead.
 */
#include "albumbase/PhxStrings.h"
#include "phx/output/CdrStaging.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "phx/controls/PhxErrorLog.h"
#include "phx/controls/Progress.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/PhxParts.h"
#include "phx/output/CdrWriting.h"
#include "phx/windows/PhxCategoryAccess.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/SelItems.h"
#include "phx/windows/TransferDialogs.h"

namespace {

// The one answer of CdrCheckFileName told apart from the rest; other non-zero answers are reported
// as a bad name.
constexpr int kNameTooLong = 7;
// The overwrite question's answer that leads on to the question for a new name.
constexpr int kRename = 14406;

const CdrStagingQuestions kDialogQuestions{&AskOverwriteFile, &AskNewFileName};
const CdrStagingQuestions* gQuestions = &kDialogQuestions;

// False for a folder as well as for a path whose attributes cannot be read.
bool IsFile(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The row a name refused by the writing program gets.
unsigned RefusedNameMessage(int check) { return check == kNameTooLong ? kMsgNameTooLong : kMsgBadName; }

unsigned CopyFailureMessage(DWORD error) { return error == ERROR_DISK_FULL ? kMsgDiskFull : kMsgWriteFailed; }

}  // namespace

// Null brings the dialogs back. Only the pointer is kept, so the given object must outlive its use
// here.
void SetCdrStagingQuestions(const CdrStagingQuestions* questions) {
  gQuestions = questions ? questions : &kDialogQuestions;
}

std::string StageSelectionForCD(PhxPane& pane) {
  std::string folder = MakeCdStagingFolder();
  if (folder.empty()) return folder;
  PhxCategory* album = pane.Album();
  const bool reference = album && album->Kind() == kReferenceAlbum;
  const std::string key = CurrentCdWriterKey();
  SelItems selection(&pane);
  // With nothing selected, the whole pane is taken.
  if (selection.count == 0) selection.SelectAllItems();
  int copied = 0;
  bool cancelled = false;
  try {
    PhxErrorLog errors;
    errors.SetTitle("以下の%sがCD保存できません。", 0);
    Progress progress(" CD-R保存の準備中... ", 0);
    bool overwriteAll = false;
    const int n = selection.count;
    for (int j = 0; j < n && !cancelled; ++j) {
      PhxItemInfo& entry = *selection.items[j].item;
      const char* name = entry.Record().name;
      // Parts in a reference album are left out without a row in the error list;
      // CanWriteSelectionToCd leaves them out too.
      if (reference && entry.IsPart()) continue;
      if (reference && !entry.CheckReachable(true)) {
        errors.Add(name, kMsgNoSuchFile);
        continue;
      }
      if (const int check = CdrCheckFileName(key.c_str(), name)) {
        errors.Add(name, RefusedNameMessage(check));
        continue;
      }
      const std::string source = entry.GetFullPath();
      std::string destination = folder + "\\" + name;
      bool skip = false;
      // The staging folder is flat, so entries from different folders may share a name. Once
      // overwriteAll is true, the question is skipped and the later file replaces the earlier one.
      if (!overwriteAll && IsFile(destination)) {
        int answer = 0;
        for (;;) {
          // The last argument is the number of entries still to do, this one included: at j = 2 of
          // 5 it is 3.
          answer = gQuestions->askOverwrite(entry, destination.c_str(), overwriteAll, n - j);
          if (answer != kRename) break;
          std::string renamed = destination;
          // Refusing the new name goes back to the overwrite question; accepting it counts as a
          // yes and ends the loop.
          if (gQuestions->askNewName(renamed) == IDYES) {
            destination = renamed;
            answer = IDYES;
            break;
          }
        }
        if (answer == IDCANCEL) cancelled = true;
        // Any answer but yes leaves this entry out; cancel also ends the whole run before the
        // copy.
        skip = answer != IDYES;
      }
      if (cancelled) break;
      if (!skip) {
        if (::CopyFileA(source.c_str(), destination.c_str(), FALSE)) ++copied;
        else errors.Add(name, CopyFailureMessage(::GetLastError()));
      }
      Progress::Step(j + 1, n);
    }
  } catch (...) {
    ShowCaughtException(GetMainWindowHandle());
  }
  if (copied > 0 && !cancelled) return folder;
  DeleteFolderTree(folder.c_str());
  return std::string();
}

// Tells whether staging would have anything to copy. In a reference album at least one entry must
// be no part, looked for among the marked entries, or among all when none is marked. If only parts
// are marked the answer is false, even with pictures beside them.
bool CanWriteSelectionToCd(const PhxPane& pane) {
  PhxCategory* album = pane.Album();
  if (!album || pane.Count() == 0 || album->Kind() == kPartsAlbum) return false;
  if (album->Kind() != kReferenceAlbum) return true;
  const bool marked = pane.MarkedCount() > 0;
  for (int i = 0; i < pane.Count(); ++i) {
    const PhxItemInfo* e = pane.Entry(i);
    if (e && (!marked || e->IsMarked()) && !e->IsPart()) return true;
  }
  return false;
}

void WriteSelectionToCdCommand(PhxPane& pane) {
  PhxCategory* album = pane.Album();
  if (!album) return;
  if (PhxData* catalog = album->Catalog()) catalog->SetLastCommand(nullptr);
  if (pane.Count() == 0 || album->Kind() == kPartsAlbum) return;
  if (album->Kind() == kReferenceAlbum && !CanWriteSelectionToCd(pane)) return;
  // Checked before staging, so that an unreachable folder gives one message instead of a failure
  // for each file.
  if (album->Kind() == kFolderAlbum && !album->CheckReachable(true)) {
    ShowMessageRes(kMsgNoSuchFolder, GetMainWindowHandle());
    return;
  }
  if (!IsCdWritingAvailable()) {
    ShowMessageRes(kMsgNoWriter, GetMainWindowHandle());
    return;
  }
  const std::string folder = StageSelectionForCD(pane);
  if (folder.empty()) return;
  // The writing must be finished with the files when this returns, because the folder is deleted
  // next.
  WriteFolderToCD(folder);
  DeleteFolderTree(folder.c_str());
}

// ---- albums and groups --------------------------------------------------------------------

namespace {

constexpr size_t kMaxName = 255;
// Compared with lengths that leave out the terminator, so the longest accepted path has 259 bytes.
constexpr size_t kMaxPath = 260;

void ShowCdrMessage(unsigned id) { ShowMessageRes(id, GetMainWindowHandle()); }

// The text albums are sorted by: a parts album's library path if it has one, otherwise the album's
// own path.
std::string AlbumLocationText(PhxCategory& album) {
  std::string path;
  if (album.Kind() == kPartsAlbum && album.GetLibraryPath(path)) return path;
  return album.PathText();
}

// The base cut, never inside a double-byte character, so that base + tail fit in 255 bytes.
std::string CutBase(const std::string& base, size_t tail) {
  if (base.size() + tail <= kMaxName) return base;
  // A tail of 255 bytes or more leaves no room for the base. A 300-byte base with the 7-byte tail
  // "(2).jpg" is cut at 248, or at 247 when a double-byte character straddles that point.
  const size_t room = tail < kMaxName ? kMaxName - tail : 0;
  return base.substr(0, sjis::CharStart(base.c_str(), room));
}

std::string NumberedPath(const std::string& path, bool file) {
  return NumberedPathWhile(path, file, [file](const std::string& p) {
    return file ? FileExists(p.c_str()) : FolderExists(p.c_str());
  });
}

}  // namespace

// Answers the path itself while it is free, otherwise the first free numbered one. The number goes
// before a file's extension, "a.jpg" becoming "a(2).jpg", but after a folder's whole name, "a.b"
// becoming "a.b(2)". The test is a parameter, so the caller decides what counts as taken.
std::string NumberedPathWhile(const std::string& path, bool file, const std::function<bool(const std::string&)>& taken) {
  if (!taken(path)) return path;
  const std::string folder = sjis::FolderOf(path);
  const std::string name = sjis::FileNameOf(path);
  const size_t dot = file ? name.rfind('.') : std::string::npos;
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  for (unsigned n = 2;; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "(%u)", n);
    const std::string candidate = folder + CutBase(base, std::strlen(number) + ext.size()) + number + ext;
    // Ends the search with a path that is too long and was not tested. Callers must check the
    // length, as the two MakeUnique functions do.
    if (candidate.size() >= kMaxPath) return candidate;
    if (!taken(candidate)) return candidate;
  }
}

namespace {

// Copies over an existing file; a failure is a row of the list, or a message without one.
bool CopyFileLogged(const std::string& source, const std::string& destination, PhxErrorLog* errors) {
  if (::CopyFileA(source.c_str(), destination.c_str(), FALSE)) return true;
  // The error code is read straight after the copy, before another system call can change it.
  const unsigned message = CopyFailureMessage(::GetLastError());
  if (errors) errors->Add(GetFileNameOf(source.c_str()).c_str(), message);
  else ShowCdrMessage(message);
  return false;
}

// A library that cannot be opened is reported and counts as empty, so the caller does not stage
// it.
int CountParts(const std::string& library) {
  try {
    PhxParts parts(library.c_str(), 0);
    return parts.Count();
  } catch (...) {
    ShowCaughtException(GetMainWindowHandle());
  }
  return 0;
}

// The reachability, name and part count checks come before the copy, so a refused library leaves
// nothing in the staging folder.
bool StagePartsAlbum(const std::string& staging, PhxCategory& album, const std::string& key) {
  if (!album.CheckReachable(true)) return false;
  const std::string copy = MakeLibraryCopyPath(staging, album);
  if (copy.empty()) {
    ShowCdrMessage(kMsgNameTooLong);
    return false;
  }
  if (const int check = CdrCheckFileName(key.c_str(), GetFileNameOf(copy.c_str()).c_str())) {
    ShowCdrMessage(RefusedNameMessage(check));
    return false;
  }
  std::string library;
  album.GetLibraryPath(library);
  if (CountParts(library) == 0) {
    ShowCdrMessage(kMsgNoPartsForCd);
    return false;
  }
  // A single file needs no error list, so a failure is shown as a message at once.
  if (!CopyFileLogged(library, copy, nullptr)) return false;
  Progress::Step(100, 100);
  return true;
}

bool StageFolderAlbum(const std::string& staging, PhxCategory& album, const std::string& key) {
  if (!album.CheckReachable(true)) return false;
  const std::string folder = MakeAlbumFolderPath(staging, album);
  if (folder.empty()) {
    ShowCdrMessage(kMsgNameTooLong);
    return false;
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!FolderExists(folder.c_str()) && !::CreateDirectoryA(folder.c_str(), &inherit)) {
    ShowCdrMessage(kMsgFolderNotMade);
    return false;
  }
  // The folder already exists at this point, so a refused name has to remove it again.
  if (const int check = CdrCheckFileName(key.c_str(), GetFileNameOf(folder.c_str()).c_str())) {
    DeleteFolderTree(folder.c_str());
    ShowCdrMessage(check == kNameTooLong ? kMsgFolderNameTooLong : kMsgBadName);
    return false;
  }
  // The entries brought up to date with the folder (a shown album's pane is told).
  PhxCategoryAccess access(&album);
  std::vector<PhxItemInfo*> entries;
  FillItemArray(&album, entries);
  int copies = 0;
  if (!entries.empty()) {
    PhxErrorLog errors;
    errors.SetTitle("以下の%sがｺﾋﾟｰできませんでした。", 0);
    const int n = static_cast<int>(entries.size());
    for (int i = 0; i < n; ++i) {
      PhxItemInfo& entry = *entries[i];
      const char* name = entry.Record().name;
      // A refused name or a failed copy costs only that file; the remaining entries go on.
      if (const int check = CdrCheckFileName(key.c_str(), name)) {
        errors.Add(name, RefusedNameMessage(check));
      } else if (CopyFileLogged(entry.GetFullPath(), folder + "\\" + name, &errors)) {
        ++copies;
      }
      Progress::Step(i + 1, n);
    }
  }
  // One copied file is enough. An album without entries, or with none copied, gives its folder
  // back so that no empty folder is written.
  if (copies > 0) return true;
  DeleteFolderTree(folder.c_str());
  ShowCdrMessage(kMsgNoFilesForCd);
  return false;
}

bool StageOneAlbum(const std::string& staging, PhxCategory& album, const std::string& key) {
  if (album.Kind() == kReferenceAlbum) return false;
  Progress::Step(0, 100);
  if (album.Kind() == kPartsAlbum) return StagePartsAlbum(staging, album, key);
  if (album.Kind() == kFolderAlbum) return StageFolderAlbum(staging, album, key);
  return true;
}

// Stages the albums into a new staging folder, with the critical-error boxes off so that a
// missing removable medium fails quietly.
std::string StageAlbums(const std::vector<PhxCategory*>& albums, PhxData* catalog) {
  std::string staging = MakeCdStagingFolder();
  if (staging.empty()) return staging;
  if (catalog) catalog->SetLastCommand(nullptr);
  bool staged = false;
  try {
    PhxMonitoringLock monitoring;
    const UINT oldMode = ::SetErrorMode(SEM_FAILCRITICALERRORS);
    // Restores the process-wide error mode when the block is left, by an exception as well.
    struct ModeBack {
      UINT mode;
      ~ModeBack() { ::SetErrorMode(mode); }
    } back{oldMode};
    if (albums.empty()) {
      ShowCdrMessage(kMsgNoAlbumForCd);
    } else {
      const std::string key = CurrentCdWriterKey();
      Progress progress(" 画像のｺﾋﾟｰ中... ", 0);
      const int n = static_cast<int>(albums.size());
      for (int i = 0; i < n; ++i) {
        char text[600];
        if (n == 1) std::snprintf(text, sizeof text, "%s", albums[i]->Name());
        else std::snprintf(text, sizeof text, " (%d/%d) %s", i + 1, n, albums[i]->Name());
        Progress::SetMessage(text, Progress::kPrepare);
        // One staged album is enough to keep the folder; the others have reported their own
        // failures.
        if (StageOneAlbum(staging, *albums[i], key)) staged = true;
      }
    }
  } catch (...) {
    // An exception discards albums staged earlier too: the folder is deleted below.
    staged = false;
    ShowCaughtException(GetMainWindowHandle());
  }
  if (staged) return staging;
  DeleteFolderTree(staging.c_str());
  return std::string();
}

// Takes every album: the walk goes on while the predicate answers true.
bool CollectAlbum(PhxGroup*, PhxCategory* album, void* context) {
  static_cast<std::vector<PhxCategory*>*>(context)->push_back(album);
  return true;
}

}  // namespace

std::vector<PhxCategory*> CollectGroupAlbums(PhxGroup& group) {
  std::vector<PhxCategory*> albums;
  group.FindAlbumIfDeep(&CollectAlbum, true, &albums);
  // Sorted by location without regard to case; equal locations keep the order of the walk. The
  // order decides the names: of two folder albums both called "Trip", the first keeps "Trip" and
  // the second becomes "Trip(2)".
  std::stable_sort(albums.begin(), albums.end(), [](PhxCategory* a, PhxCategory* b) {
    return ::lstrcmpiA(AlbumLocationText(*a).c_str(), AlbumLocationText(*b).c_str()) < 0;
  });
  return albums;
}

// Empty when the free name would make the path 260 bytes or longer, which callers report as a name
// too long.
std::string MakeUniqueFolderPath(const std::string& path) {
  const std::string unique = NumberedPath(path, false);
  return unique.size() < kMaxPath ? unique : std::string();
}

std::string MakeUniqueFilePath(const std::string& path) {
  const std::string unique = NumberedPath(path, true);
  return unique.size() < kMaxPath ? unique : std::string();
}

// Trailing backslashes go first, so "D:\" becomes "D:" and is recognised as a drive root by its
// two bytes. Without an album name the folder is then called "D".
std::string MakeAlbumFolderPath(const std::string& staging, PhxCategory& album) {
  std::string folder = album.PathText();
  while (EndsWithBackslash(folder.c_str())) folder.pop_back();
  std::string name;
  if (folder.size() <= 2 && folder.size() >= 1) {
    // A drive root: the album's name, or the drive letter alone.
    name = *album.Name() ? GetFileNameOf(album.Name()) : folder.substr(0, 1);
  } else {
    name = GetFileNameOf(folder.c_str());
  }
  if (name.empty()) return std::string();
  const std::string path = staging + "\\" + CutBase(name, 0);
  return path.size() < kMaxPath ? MakeUniqueFolderPath(path) : std::string();
}

// Empty when the album has no library file name or the path gets too long.
std::string MakeLibraryCopyPath(const std::string& staging, PhxCategory& album) {
  std::string name;
  if (!album.GetLibraryFileName(name) || name.empty()) return std::string();
  const std::string path = staging + "\\" + name;
  return path.size() < kMaxPath ? MakeUniqueFilePath(path) : std::string();
}

std::string StageAlbumForCD(PhxCategory& album) { return StageAlbums({&album}, album.Catalog()); }

std::string StageGroupForCD(PhxGroup& group) { return StageAlbums(CollectGroupAlbums(group), group.Catalog()); }

// When both are given the album is staged and the group ignored.
void WriteTreeNodeToCdCommand(PhxGroup* group, PhxCategory* album) {
  if (!IsCdWritingAvailable()) {
    ShowCdrMessage(kMsgNoWriter);
    return;
  }
  if (!group && !album) return;
  const std::string folder = album ? StageAlbumForCD(*album) : StageGroupForCD(*group);
  if (folder.empty()) return;
  WriteFolderToCD(folder);
  DeleteFolderTree(folder.c_str());
}
