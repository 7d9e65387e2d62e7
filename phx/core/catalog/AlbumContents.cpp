// An album's side of its photo entries: adding, finding, ordering and removing them, filling
// a new album from its folder or library, and bringing an album up to date when pictures
// appear, change or disappear.
//
// A rescan may stop part-way (a folder that went away, a cancelled progress): every change
// marks the album changed as it is made, so the index file written at close always lists
// exactly the entries the album holds. Entries that an undoable edit holds hidden are
// never deleted behind its back: the edit is finished first.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "phx/core/base/FindFile.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxStrings.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/PartsLibrary.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/XTDList.h"
#include "platform/Scoped.h"

namespace {

const char kUpdateTitle[] = "以下の%sが更新できませんでした。";

PhxItemInfo* NextOf(PhxItemInfo* e) { return static_cast<PhxItemInfo*>(e->Next()); }

// Compares addresses and never looks into entry, so it may be asked about an entry that has been
// deleted.
bool Contains(PhxCategory* album, PhxItemInfo* entry) {
  for (PhxItemInfo* e = album->Items().First(); e; e = NextOf(e))
    if (e == entry) return true;
  return false;
}

// Lets an entry's refresh call the pane's before hook through a plain function and a context
// pointer. The rescans cast const away to pass their hooks; here it is put back and nothing is
// written through it.
void BeforeCallbackAdapter(void* context, PhxItemInfo* entry) {
  const PhxCategory::RescanHooks* hooks = static_cast<const PhxCategory::RescanHooks*>(context);
  if (hooks->before) hooks->before(hooks->pane, entry);
}

}  // namespace

// ---- error lists ---------------------------------------------------------------------------

const char* AlbumItemWord(int kind) {
  switch (kind) {
    case kFolderAlbum: return "ファイル";
    case kPartsAlbum: return "部品";
    default: return "画像";
  }
}

const char* AlbumItemHeading(int kind) {
  switch (kind) {
    case kFolderAlbum: return "ﾌｧｲﾙ名";
    case kPartsAlbum: return "部品名";
    default: return "画像名";
  }
}

void AlbumErrorList::SetTitle(const char* format, int kind) {
  // format should hold one %s, which takes the word for this kind of album; a null format gives
  // the word alone. Text beyond 1023 bytes is cut.
  char text[1024];
  std::snprintf(text, sizeof text, format ? format : "%s", AlbumItemWord(kind));
  title_ = text;
  heading_ = AlbumItemHeading(kind);
}

void AlbumErrorList::AddException(const std::string& item, const std::exception& failure) {
  Add(item, FailureText(failure));
}

void AlbumErrorList::AddInternalError(const std::string& item) { Add(item, LoadMessageText(kMsgInternalError)); }

// Must be called from inside a catch block: the bare throw raises the exception being handled
// again to learn its type, and with none in flight it ends the program. Anything not derived from
// std::exception is listed as an internal error.
void AlbumErrorList::AddCurrent(const std::string& item) {
  try {
    throw;
  } catch (const std::exception& e) {
    AddException(item, e);
  } catch (...) {
    AddInternalError(item);
  }
}

// ---- adding --------------------------------------------------------------------------------

PhxItemInfo* PhxCategory::AddPicture(const char* path) {
  if (!path) return nullptr;
  PhxItemInfo* entry = nullptr;
  if (record_.kind == kReferenceAlbum) {
    entry = new PhxItemInfo(this, path);
  } else if (record_.kind == kFolderAlbum) {
    // The entry is made from what the search finds, so it carries the name as the disk spells it
    // and not as the caller did. A folder of that name is refused with the same message as a
    // missing file.
    WIN32_FIND_DATAA data;
    ScopedFindHandle find(FindFirstFileA(path, &data));
    if (find.Get() == INVALID_HANDLE_VALUE) ThrowMessage(kMsgNoSuchFile);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ThrowMessage(kMsgNoSuchFile);
    entry = new PhxItemInfo(this, FoundFileOf(data.cFileName, data.ftLastWriteTime, data.nFileSizeLow), nullptr, 0);
  } else {
    return nullptr;
  }
  changed_ = true;
  return entry;
}

PhxItemInfo* PhxCategory::AddPictureWithInfo(const char* path, const std::string& memo, const PhxKeyword& keywords,
                                             uint32_t rotation) {
  // A null path throws here, whereas AddPicture answers it with null. The null below is thus left
  // for albums of a kind that AddPicture does not fill.
  if (!path || !::FileExists(path)) ThrowMessage(kMsgNoSuchFile);
  PhxItemInfo* entry = AddPicture(path);
  if (!entry) return nullptr;
  entry->SetMemo(memo);
  entry->SetKeywords(keywords);
  // Bits outside the mask are dropped; with none left the entry keeps the rotation it was made
  // with.
  if (rotation & kItemRotationMask) entry->SetRotation(rotation & kItemRotationMask);
  changed_ = true;
  return entry;
}

PhxItemInfo* PhxCategory::NewItem(PartsLibrary& parts, int index, const std::string& memo,
                                  const PhxKeyword& keywords, uint32_t rotation) {
  PhxItemInfo* entry = new PhxItemInfo(this, parts, index, record_.libraryDate, record_.libraryTime, rotation);
  entry->SetMemo(memo);
  entry->SetKeywords(keywords);
  changed_ = true;
  return entry;
}

PhxItemInfo* PhxCategory::CopyItemFrom(PhxItemInfo& source) {
  PhxItemInfo* entry = new PhxItemInfo(this, source);
  changed_ = true;
  return entry;
}

// ---- finding -------------------------------------------------------------------------------

PhxItemInfo* PhxCategory::FindSameItem(PhxItemInfo& entry, bool locateFirst) {
  // entry may belong to this album, so it is passed over; otherwise it would be found as its own
  // double.
  for (PhxItemInfo* e = items_.First(); e; e = NextOf(e))
    if (e != &entry && e->IsSameFile(entry, locateFirst)) return e;
  return nullptr;
}

PhxItemInfo* PhxCategory::FindItemByPath(const char* path) {
  if (!path) return nullptr;
  if (record_.kind == kFolderAlbum) {
    // The entries share the album's folder, so the folder is compared once and then the name
    // alone: for C:\photos\a.jpg first C:\photos, then a.jpg.
    const std::string folder = WithoutBackslash(GetFolderOf(path));
    if (!IsAtPath(folder.c_str())) return nullptr;
    return FindEntryByName(GetFileNameOf(path).c_str());
  }
  if (record_.kind == kReferenceAlbum) {
    // Parts are left out because a path does not tell the parts of one library apart; FindItem
    // looks for those by path and index together.
    for (PhxItemInfo* e = items_.First(); e; e = NextOf(e))
      if (!e->IsPart() && e->IsAtPath(path, false)) return e;
  }
  return nullptr;
}

PhxItemInfo* PhxCategory::FindItem(const char* path, int partIndex) {
  if (!path) return nullptr;
  // A parts album stands for a single library, so the path is checked against the album. In a
  // reference album each entry is asked for its own path.
  if (record_.kind == kPartsAlbum) return IsAtPath(path) ? FindEntryByPartIndex(partIndex) : nullptr;
  if (record_.kind == kReferenceAlbum) {
    for (PhxItemInfo* e = items_.First(); e; e = NextOf(e))
      if (e->IsPart() && e->IsAtPath(path, false) && e->GetPartIndex() == partIndex) return e;
  }
  return nullptr;
}

PhxItemInfo* PhxCategory::FindEntryByName(const char* name) {
  if (!name) return nullptr;
  for (PhxItemInfo* e = items_.First(); e; e = NextOf(e))
    if (sjis::EqualsNoCase(e->Record().name, name)) return e;
  return nullptr;
}

PhxItemInfo* PhxCategory::FindEntryByPartIndex(int index) {
  if (index < 0) return nullptr;
  // Opened when the first part is met and then used for the rest of the walk, so an album without
  // parts opens nothing. A library that cannot be opened gives null, the same answer as an index
  // not found.
  std::unique_ptr<PartsLibrary> parts;
  std::string library;
  for (PhxItemInfo* e = items_.First(); e; e = NextOf(e)) {
    if (!e->IsPart()) continue;
    if (record_.kind == kPartsAlbum) {
      if (!parts) {
        GetLibraryPath(library);
        try {
          parts = OpenPartsLibrary(library.c_str());
        } catch (const std::exception&) {
          return nullptr;
        }
      }
      // The record keeps a slot, which is not the index: the open library translates one into the
      // other.
      if (parts->IndexOfSlot(e->Record().partSlot) == index) return e;
    } else if (e->GetPartIndex() == index) {
      return e;
    }
  }
  return nullptr;
}

// The walk goes over what the user sees: entries hidden by an undoable edit are left out.
// It walks a snapshot, so the predicate may delete entries; one already deleted by an
// earlier call is passed over.
PhxItemInfo* PhxCategory::FindItemIf(ItemPredicate predicate, AlbumErrorList* errors, void* context) {
  PhxItemInfoPtrArray snapshot(this);
  bool deleted = false;
  for (int i = 0; i < snapshot.Count(); ++i) {
    PhxItemInfo* e = snapshot[i];
    // The search through the album is made only after something was deleted, so a walk that
    // deletes nothing does not pay for it.
    if (deleted && !Contains(this, e)) continue;
    if (!e->IsShown()) continue;
    // Copied before the call, because the predicate may delete the entry and then throw, and the
    // error list still needs the name.
    const std::string name = e->Record().name;
    const int before = items_.Count();
    try {
      // True means go on; false ends the walk and returns this entry, so a predicate answering
      // false must leave it alive.
      if (!predicate(this, e, context)) return e;
    } catch (...) {
      if (!errors) throw;
      errors->AddCurrent(name);
    }
    // Stands after the catch so that a deletion is noticed even when the predicate threw
    // afterwards.
    if (items_.Count() != before) deleted = true;
  }
  return nullptr;
}

// ---- removing and ordering -------------------------------------------------------------------

void PhxCategory::DeleteItem(PhxItemInfo* entry) {
  if (!entry) return;
  delete entry;
  changed_ = true;
}

void PhxCategory::ApplyOrder(PhxItemInfo* const* entries, int count) {
  if (count > items_.Count()) count = items_.Count();
  if (count <= 0 || !entries) return;
  // Going backwards and moving each entry to the front leaves entries[0] first. With A B C D and
  // the order C, A: A goes to the front, then C, giving C A B D. Entries not named keep their
  // order behind the others.
  for (int i = count - 1; i >= 0; --i) {
    PhxItemInfo* e = entries[i];
    // Null pointers and entries of another album are passed over; unlinking the latter from this
    // list would damage both.
    if (!e || e->Owner() != &items_) continue;
    items_.Unlink(e);
    items_.Prepend(e);
  }
  changed_ = true;
}

// ---- filling and bringing up to date -------------------------------------------------------

void PhxCategory::SetSubKindFrom(const PartsLibrary& parts) {
  // Kinds 2 and 3 share a sub-kind. The three flags are only ever added here: a library of kind 1
  // to 3 leaves them as they stand.
  switch (parts.Kind()) {
    case 1: record_.subKind = 1; break;
    case 2:
    case 3: record_.subKind = 2; break;
    default:
      record_.subKind = 0;
      record_.flags |= 0x100 | 0x200 | 0x400;
      break;
  }
  UpdateCapabilities();
}

void PhxCategory::AddLibraryParts(PartsLibrary& parts, AlbumErrorList* errors) {
  SetSubKindFrom(parts);
  const int count = parts.Count();
  for (int i = 0; i < count; ++i) {
    // Declared outside the try so that the handler can name the part; it is still empty when
    // ItemName itself throws.
    std::string name;
    try {
      name = parts.ItemName(i);
      new PhxItemInfo(this, parts, i, record_.libraryDate, record_.libraryTime, 0);
      changed_ = true;
    } catch (...) {
      // One bad part does not stop the others. Without an error list its failure is dropped.
      if (errors) errors->AddCurrent(name);
    }
  }
  // Set even for a library without parts, since the sub-kind has been written to the record.
  changed_ = true;
}

bool PhxCategory::Rescan(void* pane, UpdateCallback update, BeforeCallback before) {
  RescanHooks hooks;
  hooks.pane = pane;
  hooks.update = update;
  hooks.before = before;
  bool result = false;
  // No error list is passed, so a file or part that fails is skipped without a report. A reference
  // album has nothing to scan and gives false.
  if (record_.kind == kFolderAlbum)
    result = RescanFolder(hooks, nullptr);
  else if (record_.kind == kPartsAlbum)
    result = RescanLibrary(hooks, nullptr);
  if (result) changed_ = true;
  return result;
}

bool PhxCategory::RemoveMissingEntries(void* pane, UpdateCallback update, BeforeCallback before) {
  // Counted before the pending edit is finished, because that may delete the entries it held
  // hidden. If 10 become 8, the album has changed even when every remaining file exists. The
  // snapshot comes afterwards so that it holds no deleted entry.
  const int held = items_.Count();
  catalog_->DropCommandHolding(this);
  PhxItemInfoPtrArray snapshot(this);
  bool any = items_.Count() != held;
  for (int i = 0; i < snapshot.Count(); ++i) {
    PhxItemInfo* e = snapshot[i];
    if (e->FileExists()) continue;
    // The pane is told while the entry still exists; after the deletion update gets null, as there
    // is no entry left to name.
    if (before) before(pane, e);
    DeleteItem(e);
    any = true;
    if (update) update(pane, nullptr);
  }
  return any;
}

bool PhxCategory::RescanFolder(const RescanHooks& hooks, AlbumErrorList* errors) {
  // Missing files go first, so a picture renamed from a.jpg to b.jpg loses its old entry here and
  // gets a new one below.
  bool result = RemoveMissingEntries(hooks.pane, hooks.update, hooks.before);
  if (errors) errors->SetTitle(kUpdateTitle, record_.kind);
  XTDList* formats = catalog_->Formats();
  const std::string pattern = JoinWithBackslash(pathText_.c_str(), "*.*");
  // Counted in a walk of its own, so that progress has a total before CanRead is asked about any
  // file.
  int total = 0;
  for (FindFile f(pattern.c_str(), FindFile::kPlainFiles); f.Next();)
    if (!f.IsFolder()) ++total;
  if (hooks.progress) hooks.progress(hooks.progressContext, 0, total);
  // The files are listed first: the search holds the folder as the current directory,
  // which the callbacks must not see.
  std::vector<FoundFile> found;
  // readable[i] belongs to found[i], so both must grow together. Unreadable files are listed as
  // well, because an entry that already exists is refreshed whether or not a format can read it.
  std::vector<bool> readable;
  for (FindFile f(pattern.c_str(), FindFile::kPlainFiles); f.Next();) {
    if (f.IsFolder()) continue;
    found.push_back(FoundFileOf(f.Name(), f.LastWriteTime(), f.Size()));
    readable.push_back(formats && IsSafeEntryName(f.Name()) && formats->CanRead(f.Path()));
  }
  int done = 0;
  for (size_t i = 0; i < found.size(); ++i) {
    const FoundFile& file = found[i];
    try {
      // A known name is refreshed in place and update gets that entry. For a new file both
      // callbacks get null: before it no entry exists yet, and after it the set of entries has
      // changed.
      if (PhxItemInfo* e = FindEntryByName(file.name.c_str())) {
        if (e->RefreshFromFoundFile(file, errors, BeforeCallbackAdapter, const_cast<RescanHooks*>(&hooks))) {
          result = true;
          if (hooks.update) hooks.update(hooks.pane, e);
        }
      } else if (readable[i]) {
        if (hooks.before) hooks.before(hooks.pane, nullptr);
        // The pointer is not kept: the entry is given its album in the constructor.
        new PhxItemInfo(this, file, nullptr, 0);
        changed_ = true;
        result = true;
        if (hooks.update) hooks.update(hooks.pane, nullptr);
      }
    } catch (...) {
      if (errors) errors->AddCurrent(file.name);
    }
    // Outside the try on purpose: an exception thrown by progress must leave the loop and stop the
    // rescan, not be listed as a failure of this file.
    if (hooks.progress) hooks.progress(hooks.progressContext, ++done, total);
  }
  return result;
}

bool PhxCategory::RescanLibrary(const RescanHooks& hooks, AlbumErrorList* errors) {
  bool result = RemoveMissingEntries(hooks.pane, hooks.update, hooks.before);
  if (errors) errors->SetTitle(kUpdateTitle, record_.kind);
  std::string library;
  GetLibraryPath(library);
  uint16_t date = 0, time = 0;
  uint32_t size = 0;
  // Without the library's date and size there is nothing to compare, so the record stays as it is
  // and the answer covers the removals alone.
  if (!GetFileDateTimeSize(library.c_str(), date, time, size)) return result;
  // NeedsRescan compares the file with these two values, so storing them ends its reports until
  // the library is written again.
  record_.libraryDate = date;
  record_.libraryTime = time;
  if (size != record_.librarySize) {
    record_.librarySize = size;
    changed_ = true;
    result = true;
  }
  std::unique_ptr<PartsLibrary> parts = OpenPartsLibrary(library.c_str());
  const int count = parts->Count();
  if (hooks.progress) hooks.progress(hooks.progressContext, 0, count);
  for (int i = 0; i < count; ++i) {
    std::string name;
    try {
      name = parts->ItemName(i);
      PhxItemInfo* e = nullptr;
      // Entries are matched to part i through their slot, so their order in the album, which the
      // user may have changed, does not matter.
      for (PhxItemInfo* x = items_.First(); x; x = NextOf(x))
        if (x->IsPart() && parts->IndexOfSlot(x->Record().partSlot) == i) {
          e = x;
          break;
        }
      if (e) {
        if (e->RefreshFromPart(*parts, date, time, errors, BeforeCallbackAdapter, const_cast<RescanHooks*>(&hooks))) {
          result = true;
          if (hooks.update) hooks.update(hooks.pane, e);
        }
      } else {
        if (hooks.before) hooks.before(hooks.pane, nullptr);
        new PhxItemInfo(this, *parts, i, date, time, 0);
        changed_ = true;
        result = true;
        if (hooks.update) hooks.update(hooks.pane, nullptr);
      }
    } catch (...) {
      if (errors) errors->AddCurrent(name);
    }
    if (hooks.progress) hooks.progress(hooks.progressContext, i + 1, count);
  }
  return result;
}

bool PhxCategory::UpdateEntries(void* pane, UpdateCallback update, AlbumErrorList* errors, ProgressCallback progress,
                                void* progressContext) {
  bool result = false;
  // The entries of a reference album have their own locations, so they are refreshed one by one
  // and none is added or removed.
  if (record_.kind == kReferenceAlbum) {
    if (errors) errors->SetTitle(kUpdateTitle, record_.kind);
    PhxItemInfoPtrArray snapshot(this);
    const int total = snapshot.Count();
    if (progress) progress(progressContext, 0, total);
    for (int i = 0; i < total; ++i) {
      PhxItemInfo* e = snapshot[i];
      try {
        // The order matters: an entry whose place cannot be reached is left as it is and its file
        // is not looked at.
        if (e->CheckReachable(true) && e->RefreshFromFile(errors)) {
          result = true;
          if (update) update(pane, e);
        }
      } catch (...) {
        if (errors) errors->AddCurrent(e->Record().name);
      }
      if (progress) progress(progressContext, i + 1, total);
    }
  } else {
    RescanHooks hooks;
    hooks.pane = pane;
    hooks.update = update;
    hooks.progress = progress;
    hooks.progressContext = progressContext;
    // Guards the entries: with the folder or library out of reach, RemoveMissingEntries would find
    // no file and delete them all.
    if (CheckReachable(true))
      result = record_.kind == kFolderAlbum ? RescanFolder(hooks, errors) : RescanLibrary(hooks, errors);
  }
  if (result) changed_ = true;
  return result;
}

bool PhxCategory::NeedsRescan() {
  if (record_.kind == kFolderAlbum) {
    if (!IsWatchedDrive()) return false;
    // The watch is polled only once the folder is known to be reachable.
    return CheckReachable(false) && watch_.Poll();
  }
  if (record_.kind == kPartsAlbum && location_.DriveType() == DRIVE_FIXED) {
    if (!CheckReachable(false)) return false;
    std::string library;
    GetLibraryPath(library);
    uint16_t date = 0, time = 0;
    if (!GetFolderDateTime(library.c_str(), date, time)) return false;
    if (date == record_.libraryDate && time == record_.libraryTime) return false;
    try {
      // Opened just to see whether it can be read. A changed library that fails to open gives
      // false, and as the stored date and time are not touched, the next call tries again.
      OpenPartsLibrary(library.c_str());
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  return false;
}
