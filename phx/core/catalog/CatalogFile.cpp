// The catalog file: reading it when the catalog is built and writing it when it ends.
//
// Layout: file head (128), information block (128), album count and offset table, the
// album entries (record and, but for reference albums, the location), two extension
// sections (each album's detail-column layout and slide-show settings) and the two group
// tree sections whose offsets the information block holds.
//
// The file is written through the safe-rewrite guard: a failure while writing puts the old
// file back. A file that could not be read whole is copied aside first (".OLD", ".OLD2" ...)
// and the user told once, together with the failure; the catalog then keeps what it read
// and is written normally from then on. A group tree that cannot be read only puts its
// albums back into their default groups, quietly. An older format's catalog and its
// per-album files are renamed aside, never deleted.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "phx/core/base/BackupFile.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogStreams.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "albumbase/DriveQueries.h"
#include "phx/core/base/FindFile.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/PhxFileHead.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/catalog/GroupTreeMirror.h"
#include "phx/core/base/PhxFolderSettings.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"

const char kTextCatalogTooOld[] = "現在のデータベースファイルは旧形式のため使用できません。";

namespace {

constexpr int32_t kSectionSlideShow = 0;
constexpr int32_t kSectionColumns = 1;
constexpr int32_t kColumnsVersion = 3;
constexpr int32_t kSlideVersion = 2;
constexpr size_t kStoredGroupMin = sizeof(GroupRecord) + 4;

// Bytes an album's part of a section takes at least, by kind and version.
size_t MinPartSize(int32_t kind, int32_t version) {
  if (kind == kSectionColumns) return version <= 1 ? 96 : version == 2 ? 108 : 120;
  return sizeof(SlideSettings) + (version >= 2 ? kSlideTitleCount * 92 : 0);
}

}  // namespace

void PhxData::OpenCatalogFile() {
  bool exists;
  {
    QuietDriveErrors quiet;
    exists = FileExists(folders_.catalogPath.c_str());
  }
  if (!exists) {
    // Without a catalog file in a folder the user chose, starting empty is the user's call.
    if (!folders_.defaultFolder && !AskCatalogQuestion(kMsgNoCatalogFile)) throw xcancel();
    if (folders_.fromPreferences) {
      GeneralSettingsB& settings = GetGeneralSettingsB();
      settings.catalogInDoc = settings.indexInDoc = 1;
      settings.catalogFolder[0] = settings.indexFolder[0] = 0;
      const bool keep = folders_.keepFileAtExit;
      folders_ = CatalogFolders::ForProgram();
      folders_.keepFileAtExit = keep;
    }
    MirrorCheckGroupTree(nullptr);
    return;
  }
  try {
    ReadCatalogFile();
    CatalogBytes(written_);
    MirrorCheckGroupTree(root_);
  } catch (const xcatalog_too_old&) {
    KeepOlderCatalogAside();
  } catch (const std::exception& e) {
    KeepDamagedCatalogAside(FailureText(e), FailureMessageId(e));
  } catch (...) {
    KeepDamagedCatalogAside(LoadMessageText(kMsgInternalError), kMsgInternalError);
  }
}

// The damaged file is copied, not moved: should this run end before the catalog is written,
// the next start finds the file where it was. When no copy can be made, the file is left
// alone for this run instead, and the changes of the run are not written.
void PhxData::KeepDamagedCatalogAside(const std::string& failure, unsigned failureId) {
  readFailed_ = true;
  const std::string& path = folders_.catalogPath;
  const std::string aside = FreeAsideName(path);
  char note[1024];
  if (CopyFileA(path.c_str(), aside.c_str(), TRUE)) {
    std::snprintf(note, sizeof note, LoadMessageText(kMsgDamagedCatalogKept).c_str(), aside.c_str());
  } else {
    keepDamagedFile_ = true;
    std::snprintf(note, sizeof note, LoadMessageText(kMsgCatalogKept).c_str(), path.c_str());
  }
  ReportCatalogText(failure.empty() ? std::string(note) : failure + "\n" + note, failureId);
}

// The walk goes from the offset table to each album's record and to its part of each
// section and back, so the file is read whole when it can be: through the stream's window
// each of those seeks would cost a call to the system. A file that cannot be read so goes
// through the stream, which also names the failure to open it.
void PhxData::ReadCatalogFile() {
  // A block of its own: building the albums may read other files meanwhile.
  WholeFileBytes whole(folders_.catalogPath, WholeFileBytes::kOwnBuffer);
  if (whole.Bytes()) {
    ifile file(ifile::InMemory{}, whole.Bytes(), whole.Size());
    ReadCatalogFile(file);
  } else {
    ifile file(folders_.catalogPath.c_str());
    ReadCatalogFile(file);
  }
}

void PhxData::ReadCatalogFile(ifile& file) {
  const int64_t length = FileLength(file);
  common_file_head head;
  CatalogInfo info;
  file.Read(&head, sizeof head);
  file.Read(&info, sizeof info);
  if (!IsOwnFileHeader(&head, kTagCatalog)) ThrowMessage(kMsgUnsupportedFormat);
  if (info.formatWord == 0) throw xcatalog_too_old();

  const int32_t count = file.ReadCount(4 + sizeof(AlbumRecord));
  int64_t afterEntries = file.Tell();
  for (int32_t i = 0; i < count; ++i) {
    const int64_t offset = ReadOffset(file, length, sizeof(AlbumRecord));
    const int64_t back = file.Tell();
    file.Seek(offset, 0);
    new PhxCategory(this, file);
    afterEntries = file.Tell();
    file.Seek(back, 0);
  }
  file.Seek(afterEntries, 0);
  ReadSections(file, length);
  ReadTree(file, length, info.folderTreeOffset, root_, false);
  ReadTree(file, length, info.albumTreeOffset, albumRoot_, true);
  MigrateFixedGroups();

  info_ = info;
  SetPath(folders_.catalogPath.c_str());
  head.title[sizeof head.title - 1] = 0;
  catalogTitle_ = head.title;
}

void PhxData::ReadSections(ifile& file, int64_t length) {
  if (file.Remaining() <= 0) return;
  const int32_t sections = file.ReadCount(8);
  for (int32_t s = 0; s < sections; ++s) {
    const int32_t kind = file.ReadInt();
    const int32_t offset = file.ReadInt();
    const int64_t back = file.Tell();
    if (kind == kSectionSlideShow || kind == kSectionColumns) {
      if (offset < 0 || length - offset < 4) ThrowReadError();
      file.Seek(offset, 0);
      const int32_t version = file.ReadInt();
      const size_t partSize = MinPartSize(kind, version);
      for (PhxCategory* a = albums_.First(); a; a = static_cast<PhxCategory*>(a->Next())) {
        const int64_t part = ReadOffset(file, length, partSize);
        const int64_t next = file.Tell();
        file.Seek(part, 0);
        if (kind == kSectionColumns) {
          ReadColumnLayout(a->Columns(), file, version);
        } else {
          ReadSlideSettingsFields(file, a->Slide());
          if (version >= 2) ReadTitleRecords(file, a->Titles());
        }
        file.Seek(next, 0);
      }
    }
    file.Seek(back, 0);
  }
}

// A tree that cannot be read leaves the albums that named a group of it in their default
// groups, without a word: the albums themselves are whole.
void PhxData::ReadTree(ifile& file, int64_t length, int32_t offset, PhxGroup* parent,
                       bool referenceAlbums) {
  auto ofTree = [referenceAlbums](PhxCategory* a) { return (a->Kind() == kReferenceAlbum) == referenceAlbums; };
  if (offset == 0) {
    for (PhxCategory* a = albums_.First(); a; a = static_cast<PhxCategory*>(a->Next()))
      if (ofTree(a)) a->Record().groupId = 0;
    return;
  }
  try {
    if (offset < 0 || offset > length - 4) ThrowReadError();
    file.Seek(offset, 0);
    const int32_t count = file.ReadCount(kStoredGroupMin);
    for (int32_t i = 0; i < count; ++i) new PhxGroup(this, parent, file);
  } catch (...) {
    for (PhxCategory* a = albums_.First(); a; a = static_cast<PhxCategory*>(a->Next()))
      if (ofTree(a) && !FindGroup(a->GetGroupId())) a->Record().groupId = 0;
  }
}

// The older format cannot be used; its catalog file and the per-album files "phx*.qem" of
// the index-file folder are renamed aside so that nothing of the user's is lost.
void PhxData::KeepOlderCatalogAside() {
  std::string renamed;
  const std::string aside = FreeAsideName(folders_.catalogPath);
  if (MoveFileA(folders_.catalogPath.c_str(), aside.c_str())) renamed = aside;
  const std::string pattern = folders_.indexFolder + "phx*.qem";
  std::vector<std::string> olderFiles;
  for (FindFile f(pattern.c_str(), FindFile::kPlainFiles | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
       f.Next();)
    olderFiles.push_back(f.Path());
  for (const std::string& path : olderFiles) MoveFileA(path.c_str(), FreeAsideName(path).c_str());
  const std::string format = LoadMessageText(kMsgOldCatalogRenamed);
  char note[1024];
  std::snprintf(note, sizeof note, format.c_str(), renamed.empty() ? folders_.catalogPath.c_str() : renamed.c_str());
  ReportCatalogText(std::string(kTextCatalogTooOld) + "\n" + note, kMsgOldCatalogRenamed);
}

bool PhxData::SaveCatalog() {
  if (folders_.keepFileAtExit) return false;
  if (keepDamagedFile_) return false;  // the user was told when it was read
  return RunReportingFailure([&] { WriteCatalogFile(); });
}

void PhxData::WriteCatalogFile() {
  if (GetPath().empty()) SetPath(folders_.catalogPath.c_str());
  const std::string path = GetPath();
  BackupFile guard(path.c_str());
  try {
    ofile out(path.c_str());
    WriteCatalog(out, true);
    out.Flush();
  } catch (...) {
    guard.Restore();
    throw;
  }
  guard.Commit();
  CatalogBytes(written_);
}

// Albums and groups hidden by a removal that can still be taken back are left out: the file
// holds what the user sees, as it does at exit once the removal is finished (a start after
// an end by force then shows them removed).
void PhxData::WriteCatalog(ofile& out, bool toFile) {
  common_file_head head;
  MakeFileHeader(&head, kTagCatalog, catalogTitle_.c_str());
  info_.formatWord = 1;
  out.Write(&head, sizeof head);
  out.Write(&info_, sizeof info_);
  std::vector<PhxCategory*> albums;
  for (PhxCategory* a = albums_.First(); a; a = static_cast<PhxCategory*>(a->Next()))
    if (a->IsShown()) albums.push_back(a);
  const int32_t count = static_cast<int32_t>(albums.size());
  out.WriteInt(count);
  const int64_t table = out.Tell();
  for (int32_t i = 0; i < count; ++i) out.WriteInt(0);
  for (int32_t i = 0; i < count; ++i) {
    const int64_t pos = out.Tell();
    albums[static_cast<size_t>(i)]->WriteRecord(out);
    if (toFile) ProbeCatalogWrite(i);
    out.Seek(table + 4 * i, 0);
    out.WriteInt(StoredOffset(pos));
    out.Seek(0, 2);
  }
  WriteSections(out, albums);
  info_.folderTreeOffset = StoredOffset(out.Seek(0, 2));
  root_->WriteTree(out);
  info_.albumTreeOffset = StoredOffset(out.Seek(0, 2));
  albumRoot_->WriteTree(out);
  out.Seek(sizeof head, 0);
  out.Write(&info_, sizeof info_);
}

// What the catalog file would hold after its head (whose time stamp changes with each write).
void PhxData::CatalogBytes(std::string& bytes) {
  ofile out(ofile::InMemory{}, bytes);
  WriteCatalog(out, false);
  out.Flush();
  bytes.erase(0, sizeof(common_file_head));
}

// A crash must not take the work of the run with it: once a command has ended, a catalog
// that differs from what was last read or written goes to its file through the same safe
// rewrite as at exit. A failure is told once for each state, not after every command.
bool PhxData::SaveCatalogIfChanged() {
  if (folders_.keepFileAtExit || keepDamagedFile_) return false;
  std::string now;
  try {
    CatalogBytes(now);
  } catch (...) {
    return false;
  }
  if (now == written_) return false;
  const bool saved = SaveCatalog();
  written_ = std::move(now);
  return saved;
}

void PhxData::WriteSections(ofile& file, const std::vector<PhxCategory*>& albums) {
  file.WriteInt(2);
  const int64_t table = file.Tell();
  for (int i = 0; i < 4; ++i) file.WriteInt(0);
  struct Section {
    int32_t kind, version;
  };
  const Section sections[2] = {{kSectionColumns, kColumnsVersion}, {kSectionSlideShow, kSlideVersion}};
  for (int s = 0; s < 2; ++s) {
    const int64_t start = file.Tell();
    file.WriteInt(sections[s].version);
    const int64_t slots = file.Tell();
    for (size_t i = 0; i < albums.size(); ++i) file.WriteInt(0);
    int i = 0;
    for (PhxCategory* a : albums) {
      const int64_t pos = file.Tell();
      if (sections[s].kind == kSectionColumns) {
        WriteColumnLayout(a->Columns(), file);
      } else {
        WriteSlideSettings(a->Slide(), file);
        WriteTitleRecords(file, a->Titles());
      }
      file.Seek(slots + 4 * i, 0);
      file.WriteInt(StoredOffset(pos));
      file.Seek(0, 2);
      ++i;
    }
    file.Seek(table + 8 * s, 0);
    file.WriteInt(sections[s].kind);
    file.WriteInt(StoredOffset(start));
    file.Seek(0, 2);
  }
}
