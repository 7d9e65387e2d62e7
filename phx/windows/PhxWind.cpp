#include "phx/windows/PhxWind.h"

#include <memory>

#include "framework/RDocAppl.h"
#include "framework/StatusWindow.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/Progress.h"
#include "phx/core/base/PathInfo.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/PhxLocks.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxWindCommands.h"
#include "phx/windows/PhxTreeWin.h"

namespace {

MonitoringDueQuery gMonitoringDue = nullptr;

// The tree pane beside the client layout that holds the window, none when there is none.
PhxTreeWin* TreePaneBeside(TWindow* window) {
  TWindow* space = window ? window->GetParentO() : nullptr;
  TWindow* frame = space ? space->GetParentO() : nullptr;
  if (!frame) return nullptr;
  return dynamic_cast<PhxTreeWin*>(
      frame->FirstThat([](TWindow* w, void*) { return dynamic_cast<PhxTreeWin*>(w) != nullptr; }));
}

}  // namespace

void SetMonitoringDueQuery(MonitoringDueQuery query) { gMonitoringDue = query; }

// The commands on the marked photos are searched after the window's own.
DEFINE_RESPONSE_TABLE_(PhxWind, PhxWindCommands::Find(info) || RDocWind::Find(info))
  EV_MESSAGE(WM_MOVE, EvMoveMsg),
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
  EV_MESSAGE(WM_DROPFILES, EvDropFilesMsg),
END_RESPONSE_TABLE;

PhxWind::PhxWind(PhxData* catalog, PhxCategory* album, TWindow* parent)
    : RDocWind(catalog, 1), catalog_(catalog), pane_(nullptr), album_(album) {
  if (parent && GetParentO() != parent) SetParent(parent);
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  Attr.ExStyle &= ~WS_EX_CLIENTEDGE;
  if (album_) {
    const AlbumRecord& r = album_->Record();
    if (r.width != 0 && r.height != 0) {
      Attr.X = r.left;
      Attr.Y = r.top;
      Attr.W = r.width;
      Attr.H = r.height;
    }
  }
  pane_ = new PhxPane(this, catalog, album);
  RefreshTreeNode();
}

PhxWind::~PhxWind() {
  ClearUndoIfMine();
  RefreshTreeNode();
  // The entries stay in memory only while the album is shown.
  if (album_) {
    // An undoable edit that holds entries of the album is finished before they are freed.
    if (catalog_) catalog_->DropCommandHolding(album_);
    album_->ReleaseItems();
  }
}

// The album's node in the tree beside shows the album as it stands when its window opens
// and closes (a window going with its frame finds no tree).
void PhxWind::RefreshTreeNode() {
  PhxTreeWin* tree = TreePaneBeside(this);
  if (album_ && tree && tree->HWindow) tree->RefreshAlbumState(album_);
}

void PhxWind::SetupWindow() {
  RDocWind::SetupWindow();
  const TRect r = GetClientRect();
  if (pane_ && pane_->HWindow) pane_->MoveWindow(0, 0, r.Width(), r.Height(), true);
  DragAcceptFiles(true);
}

void PhxWind::OnActivated() {
  if (PhxTreeWin* tree = TreePaneBeside(this)) tree->SelectAlbum(album_);
  if (const PhxAppLink* link = GetAppLink())
    if (link->restartMonitorTimer) link->restartMonitorTimer();
  if (pane_ && pane_->HWindow) ::SetFocus(pane_->HWindow);
}

void PhxWind::UpdateCaption() {
  auto* space = dynamic_cast<PhxSpace*>(GetParentO());
  if (!space || !space->HWindow || space->Current() != this || !album_) return;
  const std::string caption = AlbumCaption(album_->Name(), album_->PathText().c_str(),
                                           album_->Kind() == kFolderAlbum, GetGeneralSettingsA().displayFlags);
  space->SetDocTitle(caption.c_str());
}

// A command names the windows it worked in by the window or by its pane.
void PhxWind::ClearUndoIfMine() {
  PhxCommand* last = catalog_ ? catalog_->LastCommand() : nullptr;
  if (!last) return;
  const void* mine[] = {this, pane_};
  for (const void* w : mine)
    if (w && (last->FirstWindow() == w || last->SecondWindow() == w)) {
      catalog_->SetLastCommand(nullptr);
      return;
    }
}

// ---- idle change check ------------------------------------------------------------------

bool PhxWind::IdleAction(long idleCount) {
  bool more = RDocWind::IdleAction(idleCount);
  if (!IsFlagSet(wfFullyCreated) || Progress::IsActive() || !catalog_ || catalog_->FirstWindow() != this)
    return more;
  if (!gMonitoringDue || !gMonitoringDue()) return more;
  PhxMonitoringLock lock;
  if (lock.IsOutermost() && CheckForChanges()) more = true;
  return more;
}

bool PhxWind::CheckForChanges() {
  if (!album_ || !pane_) return false;
  try {
    if (album_->Kind() == kReferenceAlbum) {
      bool result = false;
      PhxInputLock input;
      const char* now = GetStatusText();
      Guidance keep(now ? now : "");
      StoreCursor cursor;
      for (int i = 0; i < pane_->Count(); ++i) {
        if (!pane_->IsItemVisible(i)) continue;
        PhxItemInfo* entry = pane_->Entry(i);
        const PathInfo* own = entry->OwnLocation();
        const int32_t drive = own ? own->DriveType() : album_->Location().DriveType();
        if (drive != DRIVE_FIXED) continue;
        // A photo re-read in place leaves every entry where it was: the edit to take back
        // (a removal, a copy) still finds what it holds, so it stays.
        if (entry->CheckReachable(false) &&
            entry->RefreshFromFile(nullptr, [](void*, PhxItemInfo* e) { RescanStartCallback(nullptr, e); })) {
          pane_->RedrawItem(i);
          result = true;
        }
      }
      return result;
    }
    if (!album_->NeedsRescan()) return false;
    PhxInputLock input;
    ClearUndoIfMine();
    const char* now = GetStatusText();
    Guidance keep(now ? now : "");
    StoreCursor cursor;
    return album_->Rescan(pane_, RescanItemCallback, RescanStartCallback);
  } catch (...) {
    return false;
  }
}

void PhxWind::RescanItemCallback(void* pane, PhxItemInfo* entry) {
  auto* p = static_cast<PhxPane*>(pane);
  if (!p) return;
  if (!entry) {
    p->Reload();
    return;
  }
  if (!p->HWindow) return;
  for (int i = 0; i < p->Count(); ++i)
    if (p->Entry(i) == entry) {
      if (p->IsItemVisible(i)) p->RedrawItem(i);
      return;
    }
}

void PhxWind::RescanStartCallback(void*, PhxItemInfo*) {
  ShowStatusText("最新の情報に更新中...");
  ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
}

// ---- messages ---------------------------------------------------------------------------

LRESULT PhxWind::EvMoveMsg(WPARAM, LPARAM) {
  DefaultProcessing();
  if (album_) album_->SaveWindowPlacement(HWindow);
  return 0;
}

LRESULT PhxWind::EvSizeMsg(WPARAM, LPARAM lp) {
  DefaultProcessing();
  if (album_) album_->SaveWindowPlacement(HWindow);
  if (pane_ && pane_->HWindow) pane_->MoveWindow(0, 0, LOWORD(lp), HIWORD(lp), true);
  return 0;
}

// Files from the file manager: the program's drop handler of the pane registers, copies or
// lists them by the album's kind; without one the drop is only finished.
// The client layout takes the drop once this window's handler has returned: a folder
// registered from it may be shown in place of this window.
LRESULT PhxWind::EvDropFilesMsg(WPARAM wp, LPARAM) {
  const HDROP drop = reinterpret_cast<HDROP>(wp);
  auto* space = dynamic_cast<PhxSpace*>(GetParentO());
  if (pane_ && space && space->HWindow &&
      ::PostMessageA(space->HWindow, PhxSpace::kAlbumDropMessage, wp, reinterpret_cast<LPARAM>(pane_)))
    return 0;
  if (!pane_ || !pane_->DropFiles(drop)) ::DragFinish(drop);
  return 0;
}

std::string AlbumCaption(const char* name, const char* path, bool folderAlbum, int32_t displayFlags) {
  std::string caption = name ? name : "";
  if (folderAlbum && !(displayFlags & 0x08) && path && lstrcmpiA(caption.c_str(), path) != 0)
    caption += std::string(" - ") + path;
  return caption;
}
