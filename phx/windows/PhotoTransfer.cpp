#include "phx/windows/PhotoTransfer.h"
#include "phx/windows/PaneEntries.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <shellapi.h>

#include "phx/controls/PhxErrorLog.h"
#include "phx/controls/Progress.h"
#include "phx/core/base/HoldPaneFocus.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/PhxText.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxParts.h"
#include "albumconverters/XTDList.h"
#include "phx/search/PhxAlbumMatching.h"
#include "phx/core/catalog/PartsLibrary.h"
#include "phx/windows/PhxOle.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/TransferDialogs.h"
#include "phx/windows/TransferStrings.h"
#include "platform/Scoped.h"

namespace {

const TransferQuestions kDialogQuestions{&AskOverwriteFile, &AskNewFileName, &AskOverwriteWithFile,
                                         &RunPartsRegistDialog};
const TransferQuestions* questions = &kDialogQuestions;
void (*errorSink)(PhxErrorLog&) = nullptr;

constexpr uint32_t kAcceptsPhotos = kCanAddEntries;
constexpr uint32_t kLetsPhotosGo = kCanRemoveEntries;
constexpr uint32_t kThumbnailFlags = 0x0E;

bool PlainFileExists(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

void Refill(PhxPane* pane) {
  if (pane) pane->RefillFromAlbum();
}

// The entries of the target album for the run: through its pane when it is shown, else
// read here and written back and freed at the end.
class TargetEntries {
 public:
  TargetEntries(PhxCategory* album, PhxPane* pane) : album_(album), own_(pane == nullptr) {
    if (own_) album_->LoadItems();
  }
  ~TargetEntries() {
    try {
      if (own_)
        album_->ReleaseItems();
      else
        album_->SaveItems();
    } catch (...) {
    }
  }
  TargetEntries(const TargetEntries&) = delete;
  TargetEntries& operator=(const TargetEntries&) = delete;

 private:
  PhxCategory* album_;
  bool own_;
};

void ReportErrors(PhxErrorLog& log) {
  if (errorSink)
    errorSink(log);
  else if (log.HasSomethingToShow())
    log.Show();
}

// The name a failure of the entry is listed under.
std::string ItemName(PhxItemInfo& entry) { return entry.Record().name; }

// The target's entry for a file that has just been written into its folder: an entry
// that was there holds the source's photo now, so it takes the source's rotation, memo and
// keywords and is read again; otherwise a new entry with the source's memo, keywords and
// rotation, given the source's thumbnail when both albums make thumbnails alike.
void TakeIntoFolderAlbum(PhxItemInfo& source, PhxCategory* target, const std::string& destination) {
  const uint32_t rotation = source.Record().flags & kItemRotationMask;
  if (PhxItemInfo* existing = target->FindItemByPath(destination.c_str())) {
    if (existing != &source) {
      existing->SetMemo(source.Memo());
      existing->SetKeywords(source.Keywords());
    }
    existing->SetRotation(rotation);
    existing->RefreshFromFile(nullptr);
    target->SetChanged();
    return;
  }
  PhxCategory* from = source.Album();
  const bool sameThumbnails =
      from == target || (from && (from->Record().flags & kThumbnailFlags) == (target->Record().flags & kThumbnailFlags));
  WIN32_FIND_DATAA found{};
  if (!ScopedFindHandle(sameThumbnails ? ::FindFirstFileA(destination.c_str(), &found) : INVALID_HANDLE_VALUE)) {
    target->AddPictureWithInfo(destination.c_str(), source.Memo(), source.Keywords(), rotation);
    return;
  }
  source.EnsureThumbnail();
  const FoundFile file = FoundFileOf(GetFileNameOf(destination.c_str()).c_str(), found.ftLastWriteTime, found.nFileSizeLow);
  auto* entry = new PhxItemInfo(target, file, &source.Thumbnail(), rotation);
  entry->SetMemo(source.Memo());
  entry->SetKeywords(source.Keywords());
  target->SetChanged();
}

// The common start of the folder workers.
struct FolderRun {
  FolderRun(PhxCategory* target, PhxPane* pane, const char* title, int kind, const char* progressText, int count)
      : focus(pane ? pane->HWindow : nullptr), log(true, false), entries(target, pane), progress(progressText, count) {
    log.SetTitle(title, kind);
  }
  HoldPaneFocus focus;
  PhxErrorLog log;
  TargetEntries entries;
  Progress progress;
};

bool StartOnTarget(PhxCategory* target, PhxPane* pane) {
  if (pane && pane->HWindow) ::SetFocus(pane->HWindow);
  if (!target->CheckReachable(true)) return false;
  target->Catalog()->SetLastCommand(nullptr);
  return true;
}

void FolderWorker(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane, bool move) {
  PhxPane* sourcePane = block.pane;
  PhxCategory* from = sourcePane ? sourcePane->Album() : nullptr;
  if (!from || !target) return;
  if (move) {
    if (!ConfirmMove(sourcePane) || !from->CheckReachable(true)) return;
  } else if (from->Kind() == kFolderAlbum && !from->CheckReachable(true)) {
    return;
  }
  if (!StartOnTarget(target, pane)) return;
  FolderRun run(target, pane, move ? "以下の%sが移動できませんでした。" : "以下の%sがｺﾋﾟｰできませんでした。", from->Kind(),
                move ? " 画像の移動中... " : " 画像のｺﾋﾟｰ中... ", block.count);
  const std::string folder = target->Location().Path();
  bool overwriteAll = false;
  int remaining = block.count;
  // The target's photos written over in this run. A reference album may hold one of them
  // among its marked entries: its file holds another photo now, so that entry is not taken
  // into the target, and once the walk is done it goes from the source as well.
  std::vector<std::unique_ptr<PhxAlbumMatching>> writtenOver;
  const auto isWrittenOver = [&](PhxItemInfo* e) {
    return !e->IsPart() && std::any_of(writtenOver.begin(), writtenOver.end(),
                                       [&](const std::unique_ptr<PhxAlbumMatching>& m) { return m->Matches(e, false); });
  };
  // A photo passed over counts as done for the gauge.
  for (int32_t i = 0; i < block.count; Progress::Step(++i, block.count), --remaining) {
    PhxItemInfo* entry = block.pairs[i].entry;
    if (!entry || isWrittenOver(entry)) continue;
    const std::string name = ItemName(*entry);
    std::string destination;
    bool created = false;
    try {
      if (!move && from->Kind() == kReferenceAlbum && (entry->IsPart() || !entry->CheckReachable(true))) continue;
      Progress::SetMessage(name.c_str(), move ? Progress::kMove : Progress::kCopy);
      destination = JoinDestination(folder, GetFileNameOf(name.c_str()));
      if (entry->RefreshFromFile(nullptr)) Refill(sourcePane);
      // The reference albums that hold a moving photo, found while it is still in place.
      std::unique_ptr<PhxAlbumMatching> references;
      if (move) references = std::make_unique<PhxAlbumMatching>(entry);
      // And those that hold the target's photo of the same name: written over, it is gone,
      // and their entries for it go as for a deleted photo; not when the photo is the one
      // going there, and not in the source album, whose marked entries this walk still holds.
      std::unique_ptr<PhxAlbumMatching> overwritten;
      if (PhxItemInfo* existing = target->FindItemByPath(destination.c_str());
          existing && existing != entry && !sjis::EqualsNoCase(entry->FullPath().c_str(), destination.c_str()))
        overwritten = std::make_unique<PhxAlbumMatching>(existing);
      if (CopyOneFile(move, *entry, destination, overwriteAll, remaining, &created)) {
        if (overwritten && !created) {
          overwritten->RemoveReferences(from);
          writtenOver.push_back(std::move(overwritten));
        }
        if (move) {
          // The file is in its new place: the source entry goes even when the target's
          // entry cannot be made (that failure is listed; the file stays where it is).
          std::string failure;
          try {
            TakeIntoFolderAlbum(*entry, target, destination);
          } catch (const std::exception& e) {
            failure = ExceptionText(e);
          } catch (...) {
            failure = LoadMessageText(kMsgInternalError);
          }
          from->DeleteItem(entry);
          Refill(sourcePane);
          Refill(pane);
          if (!failure.empty()) run.log.AddException(failure.c_str(), name.c_str());
          references->Relink(destination.c_str());
        } else {
          TakeIntoFolderAlbum(*entry, target, destination);
          Refill(pane);
        }
      }
    } catch (const xcancel&) {
      break;
    } catch (const std::exception& e) {
      run.log.AddException(ExceptionText(e).c_str(), name.c_str());
      if (!move && created) ::DeleteFileA(destination.c_str());
    } catch (...) {
      run.log.AddInternalError(name.c_str());
      if (!move && created) ::DeleteFileA(destination.c_str());
    }
  }
  if (!writtenOver.empty()) {
    std::vector<PhxItemInfo*> gone;
    for (PhxItemInfo* e = from->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      if (isWrittenOver(e)) gone.push_back(e);
    for (PhxItemInfo* e : gone) from->DeleteItem(e);
    if (!gone.empty()) Refill(sourcePane);
  }
  from->SaveItems();
  ReportErrors(run.log);
}

}  // namespace

// Each pane's view lives for the program's life: a kept edit may call it after the pane is gone.
EntryPane* EntriesOf(PhxPane* pane) {
  static std::vector<std::unique_ptr<PaneEntries>> all;
  for (const auto& e : all)
    if (e->Pane() == pane && e->Live()) return e.get();
  all.push_back(std::make_unique<PaneEntries>(pane, pane));
  return all.back().get();
}

namespace {

void ReferenceWorker(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane, bool move) {
  PhxPane* sourcePane = block.pane;
  PhxCategory* from = sourcePane ? sourcePane->Album() : nullptr;
  if (!from || !target) return;
  if (pane) {
    // Shown: one undoable edit of the source pane's marked photos.
    EntryPane* source = EntriesOf(sourcePane);
    EntryPane* into = EntriesOf(pane);
    KeepCommand(*target->Catalog(), move ? static_cast<PhxCommand*>(new ItemInfoMove(source, into))
                                         : new ItemInfoCopy(source, into));
    return;
  }
  LocateSelectionFiles(block, false);
  target->LocateItems(false);
  if (!move)
    target->Catalog()->SetLastCommand(nullptr);
  else
    from->Catalog()->DropCommandHolding(from);  // its entries are about to go
  PhxErrorLog log(true, false);
  log.SetTitle(move ? "以下の%sが移動できませんでした。" : "以下の%sがｺﾋﾟｰできませんでした。", kReferenceAlbum);
  {
    TargetEntries entries(target, pane);
    Progress progress(move ? " 画像の移動中... " : " 画像のｺﾋﾟｰ中... ", block.count);
    for (int32_t i = 0; i < block.count; Progress::Step(++i, block.count)) {
      PhxItemInfo* entry = block.pairs[i].entry;
      if (!entry) continue;
      const std::string name = ItemName(*entry);
      try {
        Progress::SetMessage(name.c_str(), move ? Progress::kMove : Progress::kCopy);
        PhxItemInfo* same = target->FindSameItem(*entry, false);
        if (same && same->IsShown()) {
          log.Add(name.c_str(), entry->IsPart() ? 12803 : 12804);
        } else {
          target->CopyItemFrom(*entry);
          Refill(pane);
          if (move) {
            from->DeleteItem(entry);
              Refill(sourcePane);
          }
        }
      } catch (const xcancel&) {
        break;
      } catch (const std::exception& e) {
        log.AddException(ExceptionText(e).c_str(), name.c_str());
      } catch (...) {
        log.AddInternalError(name.c_str());
      }
    }
    if (move) from->SaveItems();
  }
  ReportErrors(log);
}

std::string LibraryOf(PhxCategory* album) {
  std::string path;
  album->GetLibraryPath(path);
  return path;
}

// A picture read for one photo, freed when the photo is done.
struct LoadedPicture {
  LoadedPicture() { ClearImage(picture); }
  ~LoadedPicture() { FreeImage(picture); }
  LoadedPicture(const LoadedPicture&) = delete;
  LoadedPicture& operator=(const LoadedPicture&) = delete;
  ImageRecord picture;
};

// The entry for a part just stored: found again by its slot in the library read anew.
void MakePartEntry(PhxCategory* target, int slot, PhxItemInfo& source) {
  std::unique_ptr<PartsLibrary> parts = OpenPartsLibrary(LibraryOf(target).c_str());
  const int index = parts->IndexOfSlot(slot);
  if (index < 0) ThrowMessage(kMsgInternalError);
  // The picture went in turned as it is shown: the entry turns it no further.
  target->NewItem(*parts, index, source.Memo(), source.Keywords(), 0);
}

void PartsWorker(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane, bool move) {
  PhxPane* sourcePane = block.pane;
  PhxCategory* from = sourcePane ? sourcePane->Album() : nullptr;
  if (!from || !target) return;
  if (move) {
    if (!ConfirmMove(sourcePane) || !from->CheckReachable(true)) return;
    CheckPartsDeletable(from);
  } else {
    if (from->Kind() != kReferenceAlbum && !from->CheckReachable(true)) return;
    CheckPartsWritable(target);
  }
  if (!StartOnTarget(target, pane)) return;
  if (move) CheckPartsWritable(target);
  const std::string sourceLibrary = move ? LibraryOf(from) : std::string();
  {
    FolderRun run(target, pane, move ? "以下の%sが移動できませんでした。" : "以下の%sがｺﾋﾟｰできませんでした。",
                  move ? from->Kind() : kReferenceAlbum, move ? " 部品の移動中... " : " 部品のｺﾋﾟｰ中... ", block.count);
    XTDList* formats = target->Catalog()->Formats();
    for (int32_t i = 0; i < block.count; Progress::Step(++i, block.count)) {
      PhxItemInfo* entry = block.pairs[i].entry;
      if (!entry) continue;
      const std::string name = ItemName(*entry);
      int slot = -1;
      bool entryMade = false;
      try {
        if (!move && from->Kind() == kReferenceAlbum && !entry->CheckReachable(true)) continue;
        Progress::SetMessage(name.c_str(), move ? Progress::kMove : Progress::kCopy);
        if (move && entry->RefreshFromFile(nullptr)) Refill(sourcePane);
        LoadedPicture loaded;
        // Already turned by the entry's rotation.
        entry->LoadPictureQuiet(loaded.picture, 0);
        if (!move && !entry->IsPart()) {
          const uint32_t flags = formats ? formats->FileTypeFlags(entry->GetFullPath().c_str()) : 0;
          if (flags & XTND_FLAG_TRANSPARENT)
            MaskKeyColour(loaded.picture);
          else
            DropImageMask(loaded.picture);
        }
        slot = AddToPartsLibrary(target, PartName(*entry), loaded.picture, pane);
        if (slot >= 0) {
          MakePartEntry(target, slot, *entry);
          entryMade = true;
          Refill(pane);
          if (move) {
            DeletePartFromFile(sourceLibrary.c_str(), entry->GetPartIndex());
            from->DeleteItem(entry);
            Refill(sourcePane);
          }
        }
      } catch (const xcancel&) {
        break;
      } catch (const std::exception& e) {
        run.log.AddException(ExceptionText(e).c_str(), name.c_str());
        // A part that has its entry stays: removing it would leave the entry without one.
        if (!entryMade) RemovePartSilently(target, slot);
      } catch (...) {
        run.log.AddInternalError(name.c_str());
        if (!entryMade) RemovePartSilently(target, slot);
      }
    }
    if (move) {
      from->RefreshLibraryStamp();
      from->SaveItems();
    }
    target->RefreshLibraryStamp();
    ReportErrors(run.log);
  }
}

// Whether a file may be written: not marked read-only (an administrator could open it all
// the same) and open for writing (without changing it).
bool FileWritable(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  return static_cast<bool>(ScopedHandle(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
}

using Worker = void (*)(const SelectedPicturesBlock&, PhxCategory*, PhxPane*);

void RunTransfer(PhxPane* source, PhxPane* target, Worker worker) {
  ScopedGlobal handle(MakeSelectedPicturesBlock(source));
  if (!handle) {
    ShowMessageRes(kMsgOutOfMemory);
    return;
  }
  try {
    PhxOleSelItems items(handle.Get());
    if (items) worker(*items.Block(), target->Album(), target);
    if (target->HWindow && ::GetFocus() == target->HWindow && target->Current() >= target->Count() &&
        target->Count() > 0)
      target->SetCurrent(target->Count() - 1);
    ViewHooks().RefreshFrame();
  } catch (...) {
    ShowCaughtException();
  }
}

}  // namespace

void SetTransferQuestions(const TransferQuestions* q) { questions = q ? q : &kDialogQuestions; }
void SetTransferErrorSink(void (*sink)(PhxErrorLog& log)) { errorSink = sink; }

std::string JoinDestination(const std::string& folder, const std::string& name) {
  const std::string path = WithoutBackslash(folder) + "\\" + name;
  if (path.size() >= MAX_PATH) ThrowMessage(kMsgNameTooLong);
  return path;
}

bool CanCopyPhotos(PhxPane* source, PhxPane* target) {
  if (!source || !target || source->MarkedCount() == 0) return false;
  PhxCategory* from = source->Album();
  PhxCategory* to = target->Album();
  if (!from || !to || from == to || !(to->Capabilities() & kAcceptsPhotos)) return false;
  if (to->Kind() != kFolderAlbum) return true;
  if (from->Kind() == kPartsAlbum) return false;
  if (from->Kind() == kReferenceAlbum) {
    for (int i = 0; i < source->Count(); ++i) {
      PhxItemInfo* e = source->Entry(i);
      if (e && e->IsMarked() && !e->IsPart()) return true;
    }
    return false;
  }
  return true;
}

bool CanMovePhotos(PhxPane* source, PhxPane* target) {
  if (!source || !target || source->MarkedCount() == 0) return false;
  PhxCategory* from = source->Album();
  PhxCategory* to = target->Album();
  return from && to && from != to && (from->Capabilities() & kLetsPhotosGo) && (to->Capabilities() & kAcceptsPhotos) &&
         from->Kind() == to->Kind();
}

void CopyPhotosToPane(PhxPane* source, PhxPane* target) {
  if (!CanCopyPhotos(source, target)) return;
  switch (target->Album()->Kind()) {
    case kFolderAlbum: RunTransfer(source, target, &CopyToFolderAlbum); break;
    case kReferenceAlbum: RunTransfer(source, target, &CopyToReferenceAlbum); break;
    case kPartsAlbum: RunTransfer(source, target, &CopyToPartsAlbum); break;
    default: break;
  }
}

void MovePhotosToPane(PhxPane* source, PhxPane* target) {
  if (!CanMovePhotos(source, target)) return;
  switch (target->Album()->Kind()) {
    case kFolderAlbum: RunTransfer(source, target, &MoveToFolderAlbum); break;
    case kReferenceAlbum: RunTransfer(source, target, &MoveToReferenceAlbum); break;
    case kPartsAlbum: RunTransfer(source, target, &MoveToPartsAlbum); break;
    default: break;
  }
}

void CopyToFolderAlbum(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane) {
  FolderWorker(block, target, pane, false);
}

void MoveToFolderAlbum(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane) {
  FolderWorker(block, target, pane, true);
}

void CopyToReferenceAlbum(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane) {
  ReferenceWorker(block, target, pane, false);
}

void MoveToReferenceAlbum(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane) {
  ReferenceWorker(block, target, pane, true);
}

void CopyToPartsAlbum(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane) {
  PartsWorker(block, target, pane, false);
}

void MoveToPartsAlbum(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane) {
  PartsWorker(block, target, pane, true);
}

int AddToPartsLibrary(PhxCategory* album, const std::string& name, const ImageRecord& picture, PhxPane* pane) {
  PhxParts parts(LibraryOf(album).c_str(), 1);
  const int same = parts.FindName(name.c_str());
  if (same >= 0) {
    bool deleteFirst = false;
    if (!questions->askSamePart(deleteFirst)) return -1;
    if (deleteFirst) {
      if (PhxItemInfo* old = FindPartEntry(album, parts.SlotOfIndex(same))) album->DeleteItem(old);
      parts.Delete(same);
      Refill(pane);
    }
  }
  return parts.AddPicture(name.c_str(), picture);
}

std::string PartName(PhxItemInfo& entry) {
  if (entry.IsPart()) return entry.Record().name;
  std::string name = GetFileNameOf(entry.Record().name);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

PhxItemInfo* FindPartEntry(PhxCategory* album, int slot) {
  for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    if (e->IsPart() && e->Record().partSlot == slot) return e;
  return nullptr;
}

void RemovePartSilently(PhxCategory* album, int slot) {
  if (slot < 0) return;
  try {
    PhxParts parts(LibraryOf(album).c_str(), 1);
    const int index = parts.IndexOfSlot(slot);
    if (index >= 0) parts.Delete(index);
  } catch (...) {
  }
}

void CheckPartsWritable(PhxCategory* album) {
  if (!FileWritable(LibraryOf(album))) ThrowMessage(kMsgPartsNotWritable);
}

void CheckPartsDeletable(PhxCategory* album) {
  if (!FileWritable(LibraryOf(album))) ThrowMessage(kMsgPartsNotDeletable);
}

namespace {

// Asks about a plain file at the destination unless overwrite-all is on: false to skip,
// xcancel to stop; a new name goes into the destination.
template <class Ask>
bool MayWriteDestination(std::string& destination, bool& overwriteAll, Ask ask) {
  if (overwriteAll || !PlainFileExists(destination)) return true;
  for (;;) {
    const int answer = ask();
    if (answer == IDC_OVERWRITE_RENAME) {
      if (questions->askNewName(destination) == IDYES) return true;
      continue;
    }
    if (answer == IDNO) return false;
    if (answer == IDCANCEL) throw xcancel();
    return true;
  }
}

// Copies a file over the destination: 12003 on a full disk, else 12002; a partial new
// file is removed. Returns whether the destination was new.
bool CopyOver(const std::string& source, const std::string& destination) {
  const bool existed = PlainFileExists(destination);
  if (!::CopyFileA(source.c_str(), destination.c_str(), FALSE)) {
    const DWORD error = ::GetLastError();
    if (!existed) ::DeleteFileA(destination.c_str());
    ThrowMessage(error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? kMsgDiskFull : kMsgWriteFailed);
  }
  return !existed;
}

}  // namespace

bool CopyOneFile(bool move, PhxItemInfo& entry, std::string& destination, bool& overwriteAll, int remaining,
                 bool* created) {
  if (created) *created = false;
  const std::string source = entry.GetFullPath();
  // A photo that already is the destination file is neither copied onto itself nor, for
  // a move, deleted.
  if (sjis::EqualsNoCase(source.c_str(), destination.c_str())) return true;
  if (!MayWriteDestination(destination, overwriteAll, [&] {
        return questions->askOverwrite(entry, destination.c_str(), overwriteAll, remaining);
      }))
    return false;
  const bool made = CopyOver(source, destination);
  if (created) *created = made;
  if (move && !::DeleteFileA(source.c_str())) ThrowMessage(kMsgSourceNotDeleted);
  return true;
}

bool ConfirmMove(PhxPane* source) {
  if (!source || source->MarkedCount() == 0 || !source->Album()) return false;
  const char* word = AlbumItemWord(source->Album()->Kind());
  if (source->MarkedCount() == 1) {
    for (int i = 0; i < source->Count(); ++i) {
      PhxItemInfo* e = source->Entry(i);
      if (e && e->IsMarked())
        return AskYesNoResFor(GetMainWindowHandle(), MB_ICONQUESTION, kMsgMoveOne, word,
                              TruncateWithEllipsis(e->Record().name, 50).c_str());
    }
    return false;
  }
  if (source->MarkedCount() == source->Count()) return AskYesNoResFor(GetMainWindowHandle(), MB_ICONQUESTION, kMsgMoveAll, word);
  return AskYesNoResFor(GetMainWindowHandle(), MB_ICONQUESTION, kMsgMoveSome, source->MarkedCount(), word);
}

namespace {

PathRegistrar droppedPathRegistrar = nullptr;

// The pane when it still shows the album, else none: an album registered from a drop may
// be shown in place of the window the files were dropped on.
PhxPane* StillShowing(PhxPane* pane, PhxCategory* album) {
  const std::vector<PhxPane*>& live = PhxPane::LivePanes();
  return pane && std::find(live.begin(), live.end(), pane) != live.end() && pane->Album() == album ? pane : nullptr;
}

// The paths of a file-manager drop that the registrar does not turn into albums, in drop
// order; the main window comes up first when anything was dropped.
std::vector<std::string> OfferDroppedPaths(HDROP drop, PathRegistrar registrar) {
  std::vector<std::string> kept;
  const UINT count = drop ? ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) : 0;
  if (count == 0) return kept;
  if (HWND main = GetMainWindowHandle()) {
    if (::IsIconic(main)) ::ShowWindow(main, SW_RESTORE);
    ::SetForegroundWindow(main);
  }
  for (UINT i = 0; i < count; ++i) {
    char path[MAX_PATH] = {};
    ::DragQueryFileA(drop, i, path, sizeof path);
    if (!registrar || !registrar(path)) kept.push_back(path);
  }
  return kept;
}

}  // namespace

void SetDroppedPathRegistrar(PathRegistrar registrar) { droppedPathRegistrar = registrar; }

bool DropFilesOnAlbum(PhxPane* pane, HDROP drop) {
  PhxCategory* album = pane ? pane->Album() : nullptr;
  if (!album || !drop) return false;
  switch (album->Kind()) {
    case kFolderAlbum: CopyDroppedFiles(pane, drop, droppedPathRegistrar); return true;
    case kReferenceAlbum: AddDroppedFiles(pane, drop, droppedPathRegistrar); return true;
    default:
      // A parts album takes no picture files: the main window registers what it can, and
      // finishes the drop. The drop is posted: an album registered from it may be shown in
      // place of this very window, which must not go while it still handles the message.
      if (HWND main = GetMainWindowHandle())
        return ::PostMessageA(main, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0) != FALSE;
      return false;
  }
}

void AddDroppedFiles(PhxPane* pane, HDROP drop, PathRegistrar registrar) {
  try {
    PhxCategory* album = pane ? pane->Album() : nullptr;
    if (album && album->Kind() != kReferenceAlbum) album = nullptr;
    const std::vector<std::string> kept = album ? OfferDroppedPaths(drop, registrar) : std::vector<std::string>();
    if (!kept.empty()) {
      pane = StillShowing(pane, album);
      if (HWND window = pane && pane->HWindow ? ::GetParent(pane->HWindow) : nullptr) ::SetFocus(window);
      if (auto* window = pane ? dynamic_cast<PhxWind*>(pane->GetParentO()) : nullptr) window->ClearUndoIfMine();
      PhxErrorLog log(true, false);
      {
        TargetEntries entries(album, pane);
        Progress progress(" 画像の登録中... ", static_cast<int>(kept.size()));
        XTDList* formats = album->Catalog()->Formats();
        const int n = static_cast<int>(kept.size());
        for (int i = 0; i < n; ++i) {
          const std::string& path = kept[static_cast<size_t>(i)];
          try {
            Progress::SetMessage(GetFileNameOf(path.c_str()).c_str(), Progress::kRegister);
            if (!formats || !formats->CanRead(path.c_str()))
              log.Add(path.c_str(), kMsgNotThisFormat);
            else if (album->FindItemByPath(path.c_str()))
              log.Add(path.c_str(), kMsgFileRegistered);
            else
              album->AddPicture(path.c_str());
          } catch (const xcancel&) {
            break;
          } catch (const std::exception& e) {
            log.AddException(ExceptionText(e).c_str(), path.c_str());
          } catch (...) {
            log.AddInternalError(path.c_str());
          }
          Progress::Step(i + 1, n);
        }
        Refill(pane);
        album->SaveItems();
      }
      ReportErrors(log);
    }
  } catch (...) {
    ShowCaughtException();
  }
  if (drop) ::DragFinish(drop);
}

void CopyDroppedFiles(PhxPane* pane, HDROP drop, PathRegistrar registrar) {
  try {
    PhxCategory* album = pane ? pane->Album() : nullptr;
    if (album && album->Kind() != kFolderAlbum) album = nullptr;
    const std::vector<std::string> kept = album ? OfferDroppedPaths(drop, registrar) : std::vector<std::string>();
    {
      if (!kept.empty() && album->CheckReachable(true)) {
        pane = StillShowing(pane, album);
        if (pane && pane->HWindow) ::SetFocus(pane->HWindow);
        album->Catalog()->SetLastCommand(nullptr);
        PhxErrorLog log(true, false);
        log.SetTitle("以下の%sがｺﾋﾟｰできませんでした。", album->Kind());
        {
          TargetEntries entries(album, pane);
          Progress progress(" 画像のｺﾋﾟｰ中... ", static_cast<int>(kept.size()));
          XTDList* formats = album->Catalog()->Formats();
          const std::string folder = album->Location().Path();
          bool overwriteAll = false;
          int remaining = static_cast<int>(kept.size());
          int done = 0;
          for (size_t i = 0; i < kept.size(); ++i, --remaining) {
            const std::string& path = kept[i];
            const std::string name = GetFileNameOf(path.c_str());
            if (!formats || !formats->CanRead(path.c_str())) {
              log.Add(name.c_str(), kMsgNotThisFormat);
              continue;
            }
            try {
              Progress::SetMessage(name.c_str(), Progress::kCopy);
              std::string destination = JoinDestination(folder, name);
              // A file of the album's own folder is not copied onto itself.
              if (!sjis::EqualsNoCase(path.c_str(), destination.c_str())) {
                // Asked whenever a file is there, listed in the album or not.
                if (!MayWriteDestination(destination, overwriteAll, [&] {
                      return questions->askOverwriteWithFile(path.c_str(), destination.c_str(), overwriteAll,
                                                             remaining, formats);
                    }))
                  continue;
                CopyOver(path, destination);
              }
              if (PhxItemInfo* entry = album->FindItemByPath(destination.c_str())) {
                entry->Record().flags |= kItemForceRefresh;
                entry->RefreshFromFile(nullptr);
                album->SetChanged();
              } else {
                album->AddPictureWithInfo(destination.c_str(), std::string(), PhxKeyword(), 0);
              }
              Refill(pane);
            } catch (const xcancel&) {
              break;
            } catch (const std::exception& e) {
              log.AddException(ExceptionText(e).c_str(), name.c_str());
            } catch (...) {
              log.AddInternalError(name.c_str());
            }
            Progress::Step(++done, static_cast<int>(kept.size()));
          }
          album->SaveItems();
        }
        ReportErrors(log);
      }
    }
  } catch (...) {
    ShowCaughtException();
  }
  if (drop) ::DragFinish(drop);
}
