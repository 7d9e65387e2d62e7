// The one deletion of the photo a viewer shows.
#include "albumbase/PhxStrings.h"
#include "phx/panels/ViewerDelete.h"

#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "albumbase/PhxFileSystem.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/PhxParts.h"
#include "phx/search/PhxAlbumMatching.h"
#include "phx/windows/PaneEntries.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/PhxWindCommands.h"

namespace {


// Marks only the entry while it lives; the other marks come back afterwards.
class ClearSelected {
 public:
  // The entry itself is not saved, since it may no longer exist when the destructor looks the
  // saved ones up.
  ClearSelected(PhxPane* pane, PhxItemInfo* entry) : pane_(pane) {
    for (int i = 0; i < pane_->Count(); ++i)
      if (pane_->Entry(i)->IsMarked() && pane_->Entry(i) != entry) saved_.push_back(pane_->Entry(i));
    pane_->ClearSelection();
    const int i = pane_->IndexOf(entry);
    if (i >= 0) pane_->Select(i, PhxPane::kSelectAdd);
  }
  ~ClearSelected() {
    pane_->ClearSelection();
    for (PhxItemInfo* e : saved_) {
      // The removal shifts positions, so the marks are restored by entry and not by a remembered
      // index.
      const int i = pane_->IndexOf(e);
      if (i >= 0) pane_->Select(i, PhxPane::kSelectAdd);
    }
    if (!saved_.empty() && pane_->HWindow) pane_->Invalidate(false);
  }

 private:
  PhxPane* pane_;
  std::vector<PhxItemInfo*> saved_;
};

// As the first base class this is constructed before ItemInfoRemove, which takes a pointer to the
// entries, and destroyed after it. A plain member would be constructed too late.
struct EntriesOf {
  explicit EntriesOf(PhxWind& w) : entries(w.Pane(), &w) {}
  PaneEntries entries;
};

class ViewerItemRemove : private EntriesOf, public ItemInfoRemove {
 public:
  explicit ViewerItemRemove(PhxWind& w) : EntriesOf(w), ItemInfoRemove(&entries) {}
};

bool DeleteFolderPhoto(PhxWind& w, PhxItemInfo* entry, HWND owner) {
  PhxCategory* album = w.Album();
  // The stored undo command is dropped before the folder changes, as it could refer to entries
  // that the rescan takes away.
  album->Catalog()->SetLastCommand(nullptr);
  PhxMonitoringLock monitoring;
  PhxInputLock input;
  std::string list = entry->FullPath();
  // The shell expects a list of names: one null ends the name and a second one ends the list.
  list.push_back('\0');
  list.push_back('\0');
  SHFILEOPSTRUCTA op{};
  op.hwnd = owner;
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  // With this flag and a full path the file goes to the recycle bin where the drive has one.
  op.fFlags = FOF_ALLOWUNDO;
  // A user's refusal can come with a return value of 0, so the aborted flag is checked as well.
  if (SHFileOperationA(&op) != 0 || op.fAnyOperationsAborted) return false;
  // The rescan drops the entry of the deleted file; it must not be used from here on.
  album->Rescan(w.Pane(), RefreshPaneEntry, nullptr);
  return true;
}

bool RemoveReference(PhxWind& w, PhxItemInfo* entry) {
  PhxData* catalog = w.Album()->Catalog();
  ViewerItemRemove* command = nullptr;
  try {
    // The command takes what is marked in the pane, so only this entry may be marked while it is
    // constructed. The scope ends before the command is stored, which brings the other marks back.
    ClearSelected scope(w.Pane(), entry);
    command = new ViewerItemRemove(w);
  } catch (...) {
    delete command;
    throw;
  }
  // An applied command passes to the catalog, which keeps it for undo; one that did nothing is
  // still owned here.
  if (command->IsApplied())
    catalog->SetLastCommand(command);
  else
    delete command;
  return true;
}

void DeletePart(PhxCategory* album, PhxItemInfo* entry) {
  std::string library;
  album->GetLibraryPath(library);
  PhxParts parts(library.c_str(), 1);
  // The record holds a lasting slot number, while Delete wants the current index. If the slot is
  // missing, the exception leaves both library and album unchanged.
  const int i = parts.IndexOfSlot(entry->Record().partSlot);
  if (i < 0) throw PhxException(kMsgNoSuchPart);
  parts.Delete(i);
  album->DeleteItem(entry);
}

bool DeleteLibraryPart(PhxWind& w, PhxItemInfo* entry, HWND owner) {
  PhxCategory* album = w.Album();
  // The album's capabilities say whether its library may be written (its record's flag 0x02
  // is the large-thumbnail setting).
  if (!(album->Capabilities() & kCanRemoveEntries) || !album->CheckReachable(true)) return false;
  album->Catalog()->SetLastCommand(nullptr);
  std::string library;
  album->GetLibraryPath(library);
  if (!CanWrite(library.c_str())) throw PhxException(kMsgPartsNotDeletable);
  // Read before the question appears, because the key may be released while the message box is
  // open.
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  PhxMonitoringLock monitoring;
  const std::string question = DeleteQuestionText(album->Kind(), 1, 0, entry->Record().name);
  if (!AskYesNoFor(owner, MB_ICONEXCLAMATION, "%s", question.c_str())) return false;
  // Copied before the rescan, which may free the entry.
  const int32_t slot = entry->Record().partSlot;
  album->Rescan(w.Pane(), RefreshPaneEntry, nullptr);
  // The rescan lets go of the entries whose parts left the library: the part is found again
  // by its slot, and one that went is told as gone.
  entry = nullptr;
  for (PhxItemInfo* e = album->Items().First(); e && !entry; e = static_cast<PhxItemInfo*>(e->Next()))
    if (e->IsPart() && e->Record().partSlot == slot) entry = e;
  if (!entry) throw PhxException(kMsgNoSuchPart);
  if (shift) {
    // Built while the entry still exists; the references are removed only after the part has
    // really been deleted.
    PhxAlbumMatching matching(entry);
    DeletePart(album, entry);
    matching.RemoveReferences();
  } else {
    DeletePart(album, entry);
  }
  album->RefreshLibraryStamp();
  if (w.Pane()) w.Pane()->Reload();
  return true;
}

}  // namespace

void RefreshPaneEntry(void* window, PhxItemInfo* entry) {
  auto* pane = static_cast<PhxPane*>(window);
  // The pointer may belong to a pane that is already destroyed, so its address is compared with
  // the live panes before it is used.
  const std::vector<PhxPane*>& live = PhxPane::LivePanes();
  if (!pane || std::find(live.begin(), live.end(), pane) == live.end()) return;
  if (!entry) {
    pane->Reload();
    return;
  }
  if (!pane->HWindow) return;
  const int i = pane->IndexOf(entry);
  if (i >= 0 && pane->IsItemVisible(i)) pane->RedrawItem(i);
}

PhxWind* FindCatalogAlbumWindow(PhxCategory* album) {
  if (!album) return nullptr;
  // A closed window's objects may outlive its window for a while.
  for (PhxPane* pane : PhxPane::LivePanes()) {
    if (pane->Album() != album) continue;
    // The cast gives null for a pane whose parent is another kind of window, and the search goes
    // on.
    auto* w = dynamic_cast<PhxWind*>(pane->GetParentO());
    if (w && w->HWindow && ::IsWindow(w->HWindow)) return w;
  }
  return nullptr;
}

bool DeletePhotoFromViewer(PhxCategory* album, PhxItemInfo* entry, HWND owner) {
  PhxWind* w = album && entry ? FindCatalogAlbumWindow(album) : nullptr;
  if (!w || !w->Pane()) return false;
  // Failures inside are thrown as exceptions and shown here; the result is then false, which tells
  // the caller to keep its viewer.
  try {
    switch (album->Kind()) {
      case kFolderAlbum: return DeleteFolderPhoto(*w, entry, owner);
      case kReferenceAlbum: return RemoveReference(*w, entry);
      case kPartsAlbum: return DeleteLibraryPart(*w, entry, owner);
      default: return false;
    }
  } catch (...) {
    ShowCaughtException(owner);
  }
  return false;
}
