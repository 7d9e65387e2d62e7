// An album's index file: its photo entries with their thumbnails, memos, keywords and Exif
// texts. Layout: file head (128), entry count, entry offset table, the entry blocks.
//
// The file travels with photo folders, so nothing in it is trusted: counts, offsets and
// lengths are bounded by the file (12001) and entry names that would leave the album's
// folder are refused. It is written through the safe-rewrite guard, so a failure part-way
// leaves the old file whole under its own name.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "phx/core/base/BackupFile.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogStreams.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/EntryWorkers.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileHead.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "albumconverters/XTDList.h"
#include "platform/Scoped.h"

namespace {
constexpr size_t kIndexHeadSize = 128 + 4;

// A file too large to be read whole is walked through the stream with a buffer this size.
constexpr int32_t kIndexReadBufferSize = 64 * 1024;

char* IndexReadBuffer() {
  thread_local std::unique_ptr<char[]> buffer(new (std::nothrow) char[kIndexReadBufferSize]);
  return buffer.get();
}

bool EntryExists(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
}  // namespace

std::string PhxCategory::GetItemFilePath() {
  if (IsIndexInFolder()) {
    CheckReachable(false);
    return ItemFilePathInFolder((pathText_ + "\\").c_str());
  }
  char name[32];
  std::snprintf(name, sizeof name, "PHX%05X.QAN", static_cast<unsigned>(record_.id));
  return catalog_->Folders().indexFolder + name;
}

bool PhxCategory::IsIndexFile(const char* path) {
  if (!path || !SamePath(path, GetItemFilePath().c_str())) return false;
  return !IsIndexInFolder() || IsAtPath(WithoutBackslash(GetFolderOf(path)).c_str());
}

void PhxCategory::LoadItems() {
  if (keptUnwritten_) return;  // newer than the file, which could not take them
  DeleteAllItems();
  const std::string path = GetItemFilePath();
  // The file is opened first and its path looked up again only when that fails: reading
  // a whole catalog then pays one look-up of each path, not two. An album whose index file
  // is missing, or is no plain file (hidden, system, a folder), is read as empty and
  // nothing is reported; a plain file that cannot be opened is reported.
  WholeFileBytes whole(path, WholeFileBytes::kThreadBuffer);
  if (whole.Opened() ? !IsPlainFileAttributes(whole.Attributes()) : !FileExists(path.c_str())) {
    changed_ = false;
    return;
  }
  damagedIndex_.clear();
  if (!RunReportingFailure([&] {
        if (whole.Bytes()) {
          ifile file(ifile::InMemory{}, whole.Bytes(), whole.Size());
          ReadIndexFile(file);
        } else {
          // Not read whole (empty, very large, or out of memory): through the stream,
          // which also names the failure to open.
          ReadIndexFile(path);
        }
      }))
    damagedIndex_ = path;
  whole.Close();
  // What could be read is shown; the file itself stays until the album really changes.
  changed_ = false;
  const int32_t drive = location_.DriveType();
  if (IsIndexInFolder() && record_.kind != kReferenceAlbum && (drive == DRIVE_REMOVABLE || drive == DRIVE_CDROM)) {
    RunReportingFailure([&] { EnsureAllThumbnails(); });
  }
}

void PhxCategory::ReadIndexFile(const std::string& path) {
  ifile file(path.c_str(), IndexReadBuffer(), kIndexReadBufferSize);
  ReadIndexFile(file);
}

void PhxCategory::ReadIndexFile(ifile& file) {
  const int64_t length = FileLength(file);
  common_file_head head;
  file.Read(&head, sizeof head);
  if (!IsOwnFileHeader(&head, kTagIndex)) ThrowMessage(kMsgUnsupportedFormat);
  // The offset table is taken in one read, so that each entry costs one seek.
  const int32_t count = file.ReadCount(4 + sizeof(ItemRecord));
  std::vector<int32_t> offsets(static_cast<size_t>(count));
  if (count) file.Read(offsets.data(), 4 * offsets.size());
  // The blocks follow the table in album order. A block may not start inside the table or
  // an earlier block: a table that names one block many times would otherwise make a
  // small file hold memos and keywords many times its size.
  int64_t firstFree = static_cast<int64_t>(kIndexHeadSize) + 4 * static_cast<int64_t>(count);
  PhxItemInfo::BlockReader blocks(count);
  for (int32_t offset : offsets) {
    if (offset < firstFree || length - offset < static_cast<int64_t>(sizeof(ItemRecord)))
      ThrowMessage(kMsgReadFailed);
    file.Seek(offset, 0);
    new (blocks) PhxItemInfo(this, file, length, offset, blocks);
    firstFree = file.Tell();
  }
  changed_ = false;
}

bool PhxCategory::SaveItems(const char* path) {
  if (!changed_) return false;
  return RunReportingFailure([&] {
    EnsureAllThumbnails();
    const std::string target = path ? std::string(path) : GetItemFilePath();
    KeepDamagedIndexAside(target);
    WriteIndexFile(target);
  });
}

// Before a file that was read only part-way is first written over, a copy of it is kept
// beside it and the user told which album it belongs to; without the copy nothing is
// written (12002) and the album stays changed.
void PhxCategory::KeepDamagedIndexAside(const std::string& target) {
  if (damagedIndex_.empty() || !SamePath(target.c_str(), damagedIndex_.c_str())) return;
  if (!EntryExists(target)) {
    damagedIndex_.clear();
    return;
  }
  const std::string aside = FreeAsideName(target);
  if (!CopyFileA(target.c_str(), aside.c_str(), TRUE)) ThrowMessage(kMsgWriteFailed);
  damagedIndex_.clear();
  char text[1024];
  std::snprintf(text, sizeof text, LoadMessageText(kMsgDamagedIndexKept).c_str(), record_.name, aside.c_str());
  ReportCatalogText(text, kMsgDamagedIndexKept);
}

void PhxCategory::WriteIndexFile(const std::string& path) {
  BackupFile guard(path.c_str());
  try {
    ofile out(path.c_str());
    common_file_head head;
    MakeFileHeader(&head, kTagIndex, nullptr);
    out.Write(&head, sizeof head);
    const int32_t count = items_.Count();
    out.WriteInt(count);
    for (int32_t i = 0; i < count; ++i) out.WriteInt(0);
    int32_t i = 0;
    for (PhxItemInfo* item = items_.First(); item; item = static_cast<PhxItemInfo*>(item->Next()), ++i) {
      const int64_t pos = out.Tell();
      item->Write(out);
      ProbeCatalogWrite(i);
      out.Seek(static_cast<int64_t>(kIndexHeadSize) + 4 * i, 0);
      out.WriteInt(StoredOffset(pos));
      out.Seek(0, 2);
    }
    out.Flush();
  } catch (...) {
    guard.Restore();
    throw;
  }
  guard.Commit();
  changed_ = false;
}

void PhxCategory::DeleteIndexFile() {
  if (IsIndexInFolder()) return;
  const std::string path = GetItemFilePath();
  if (!EntryExists(path)) return;
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
}

void PhxCategory::SetItemFileInFolder(bool inFolder) {
  if (record_.kind != kFolderAlbum) return;
  const int32_t drive = location_.DriveType();
  if (drive == DRIVE_REMOTE || drive == -1) return;
  if (IsIndexInFolder() == inFolder) return;
  char name[32];
  std::snprintf(name, sizeof name, "PHX%05X.QAN", static_cast<unsigned>(record_.id));
  const std::string inIndexFolder = catalog_->Folders().indexFolder + name;
  const std::string inPhotoFolder = ItemFilePathInFolder((pathText_ + "\\").c_str());
  const std::string& from = inFolder ? inIndexFolder : inPhotoFolder;
  const std::string& to = inFolder ? inPhotoFolder : inIndexFolder;
  if (!CopyFileIfPresent(from.c_str(), to.c_str())) {
    ReportCatalogMessage(kMsgIndexFileNotMoved);
    return;
  }
  if (EntryExists(from)) {
    SetFileAttributesA(from.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(from.c_str());
  }
  SetFlag(kAlbumIndexInFolder, inFolder);
}

void PhxCategory::EnsureAllThumbnails() {
  for (PhxItemInfo* item = items_.First(); item; item = static_cast<PhxItemInfo*>(item->Next()))
    item->EnsureThumbnail();
}

// Every plain file of the folder that a converter reads becomes an entry; a file that fails
// goes to the error list with its message and the others go on. The progress counts the
// readable files only.
void PhxCategory::AddFolderFiles(AlbumErrorList* errors, ProgressCallback progress, void* progressContext) {
  XTDList* formats = catalog_->Formats();
  if (!formats) return;
  const std::vector<FoundFile> found = ListFolderPictures(*formats, pathText_);
  const int total = static_cast<int>(found.size());
  if (progress) progress(progressContext, 0, total);
  ViewHooks().EntriesAdded(0, total);
  // The pictures are read and their thumbnails made on worker threads; the entries join
  // the album here, in the folder's order, with their failures and progress in that order.
  EntryWorkers workers(*this, found);
  int done = 0;
  for (size_t i = 0; i < found.size(); ++i) {
    ViewHooks().AddingEntry(found[i].name.c_str());
    try {
      workers.Take(i).release()->AttachTo(this);
      changed_ = true;
    } catch (const std::exception& e) {
      if (errors) errors->AddException(found[i].name, e);
    }
    ++done;
    if (progress) progress(progressContext, done, total);
    ViewHooks().EntriesAdded(done, total);
  }
}

void AlbumErrorList::Report() const {
  if (lines_.empty()) return;
  std::string text = title_;
  for (const std::string& line : lines_) text += (text.empty() ? "" : "\n") + line;
  ReportCatalogText(text, 0);
}
