// The album's registry of quick viewers and launched players, and the dialog guard that
// keeps a viewer's dialog in front of the program's other windows.
#include <windows.h>

#include <algorithm>
#include <ctime>

#include "albumbase/PhxAppLink.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/panels/PhxQView.h"

namespace {
MovieOpener gMovieOpener = nullptr;
}

void SetMovieOpener(MovieOpener opener) { gMovieOpener = opener; }

AlbumViewers* MakeQViewManager(PhxCategory* album) { return new PhxQViewManager(album); }

PhxQViewManager* QViewManagerOf(PhxCategory* album) {
  // The cast gives null for a registry of another class as well as for a null one, so callers test
  // a single result.
  return album ? dynamic_cast<PhxQViewManager*>(album->GetViewerManager()) : nullptr;
}

// ---- launched players -----------------------------------------------------------------------

bool PhxVideoControl::Owns(HWND window) const {
  // Windows of the player without a system menu, or hidden ones, do not count, so they are neither
  // raised nor told to close.
  if (!IsWindowVisible(window) || !(GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU)) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid == process.dwProcessId;
}

// ---- the registry -------------------------------------------------------------------------------

PhxQViewManager::~PhxQViewManager() { CloseProgramsExcept(nullptr); }

PhxQViewControl* PhxQViewManager::ViewerFor(const PhxItemInfo* entry) const {
  for (PhxQViewControl* v : viewers_)
    if (v->Data().entry == entry) return v;
  return nullptr;
}

bool PhxQViewManager::Open(PhxItemInfo* entry, PhxCategory* album) {
  // The destructor clears opening_ on each way out of Open, the early returns and the catch branch
  // included.
  struct Opening {
    bool& flag;
    explicit Opening(bool& f) : flag(f) { flag = true; }
    ~Opening() { flag = false; }
  } opening(opening_);

  if (PhxQViewControl* v = ViewerFor(entry)) {
    const HWND frame = v->FrameHandle();
    SetActiveWindow(frame);
    // Only a minimised frame is restored; one that is already up keeps its present size and place.
    if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
    SetForegroundWindow(frame);
    return true;
  }
  DropEndedPrograms();
  for (auto& p : launched_) {
    if (p->entry != entry) continue;
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
      if (!p->Owns(w)) continue;
      ShowWindow(w, IsIconic(w) ? SW_RESTORE : SW_SHOW);
      SetForegroundWindow(w);
      return true;
    }
    // The player runs but shows no window that Owns accepts, so the search ends here and the entry
    // is opened afresh below.
    break;
  }
  PROCESS_INFORMATION info{};
  try {
    if (gMovieOpener && gMovieOpener(entry, &info)) {
      // A non-zero answer without a process handle means the entry was dealt with but there is no
      // process to keep: nothing is listed and Open still succeeds.
      if (info.hProcess) {
        // The handles are closed once, by these owners until the control takes them over,
        // then by the control (even when it cannot be kept in the list).
        ScopedHandle thread(info.hThread), child(info.hProcess);
        auto control = std::make_unique<PhxVideoControl>(info, entry);
        thread.Release();
        child.Release();
        launched_.push_back(std::move(control));
      }
      return true;
    }
    auto viewer = std::make_unique<PhxQViewControl>(this, entry, album);
    // Posted, not sent, so that the full-screen placement runs from the message loop, after the
    // viewer has been put in the list.
    PostMessageA(viewer->FrameHandle(), WM_COMMAND, CM_QV_FULL_SCREEN, 0);
    viewers_.push_back(viewer.release());
    return true;
  } catch (...) {
    ShowCaughtException(GetMainWindowHandle());
    return false;
  }
}

// Counting also purges: players whose process has ended leave the list first, and their handles
// are closed.
int PhxQViewManager::Count() {
  DropEndedPrograms();
  return int(viewers_.size() + launched_.size());
}

void PhxQViewManager::CloseAll() {
  // A frame's close takes its viewer out of the list.
  const std::vector<PhxQViewControl*> viewers = viewers_;
  // The walk goes over a copy because each close shortens viewers_. The search skips a viewer that
  // went during an earlier close, whose pointer must no longer be followed.
  for (PhxQViewControl* v : viewers)
    if (std::find(viewers_.begin(), viewers_.end(), v) != viewers_.end()) SendMessageA(v->FrameHandle(), WM_CLOSE, 0, 0);
  CloseProgramsExcept(nullptr);
}

void PhxQViewManager::CloseFor(PhxItemInfo* entry) {
  if (PhxQViewControl* v = ViewerFor(entry)) SendMessageA(v->FrameHandle(), WM_CLOSE, 0, 0);
  DropEndedPrograms();
  for (auto& p : launched_)
    if (p->entry == entry) {
      // The player's record stays in the list, since the close is only requested; the player is
      // counted until its process ends.
      CloseProgramWindows(*p);
      break;
    }
  // A player that stays keeps no entry that is going.
  for (auto& p : launched_)
    if (p->entry == entry) p->entry = nullptr;
}

// Walks the top-level windows from the top of the Z order downwards. The first one that belongs to
// a viewer or a player decides what stays, and all the others are closed.
void PhxQViewManager::KeepFrontmost() {
  DropEndedPrograms();
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    for (PhxQViewControl* v : viewers_) {
      if (v->FrameHandle() != w) continue;
      CloseProgramsExcept(nullptr);
      const std::vector<PhxQViewControl*> others = viewers_;
      for (PhxQViewControl* o : others)
        if (o != v && std::find(viewers_.begin(), viewers_.end(), o) != viewers_.end())
          SendMessageA(o->FrameHandle(), WM_CLOSE, 0, 0);
      return;
    }
    for (auto& p : launched_) {
      if (!p->Owns(w)) continue;
      const PhxVideoControl* keep = p.get();
      const std::vector<PhxQViewControl*> all = viewers_;
      for (PhxQViewControl* o : all)
        if (std::find(viewers_.begin(), viewers_.end(), o) != viewers_.end())
          SendMessageA(o->FrameHandle(), WM_CLOSE, 0, 0);
      // The kept record is only compared by address here, so it need not still be in the list
      // after the viewers have closed.
      CloseProgramsExcept(keep);
      return;
    }
  }
  // No top-level window belonged to a viewer or to a player, so there is nothing to keep.
  CloseAll();
}

void PhxQViewManager::Remove(PhxQViewControl* viewer) {
  viewers_.erase(std::remove(viewers_.begin(), viewers_.end(), viewer), viewers_.end());
}

void PhxQViewManager::SetViewersEnabled(bool enable, HWND skip) {
  for (PhxQViewControl* v : viewers_) {
    const HWND frame = v->FrameHandle();
    if (frame && IsWindow(frame) && frame != skip) EnableWindow(frame, enable);
  }
}

// The flag pairs this with EnableViewers: a second call in a row changes nothing and answers
// false. The window to skip is the dialog's owner, which stays enabled.
bool PhxQViewManager::DisableViewers(HWND skip) {
  if (viewersDisabled_) return false;
  SetViewersEnabled(false, skip);
  viewersDisabled_ = true;
  return true;
}

bool PhxQViewManager::EnableViewers(HWND skip) {
  if (!viewersDisabled_) return false;
  SetViewersEnabled(true, skip);
  viewersDisabled_ = false;
  return true;
}

void PhxQViewManager::DropEndedPrograms() {
  for (auto it = launched_.begin(); it != launched_.end();) {
    DWORD code = STILL_ACTIVE;
    // A process that cannot be asked for its exit code is dropped like one that has ended.
    if (!GetExitCodeProcess((*it)->process.hProcess, &code) || code != STILL_ACTIVE)
      it = launched_.erase(it);
    else
      ++it;
  }
}

// Asks the player's windows to close without waiting for its process to end. The counter limits
// the walk to 99999 steps, because it starts again from the top whenever a window vanishes.
void PhxQViewManager::CloseProgramWindows(const PhxVideoControl& program) {
  HWND w = GetWindow(GetDesktopWindow(), GW_CHILD);
  int guard = 0;
  while (w && ++guard < 100000) {
    if (program.Owns(w)) {
      // The timeout of 2 seconds keeps a hung player from blocking the program. The answer is not
      // looked at; WM_CLOSE follows if the window still exists.
      SendMessageTimeoutA(w, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 2000, nullptr);
      Sleep(0);
      if (IsWindow(w)) {
        PostMessageA(w, WM_CLOSE, 0, 0);
        Sleep(0);
      }
    }
    // A window that went takes its place in the Z order with it: start again.
    w = IsWindow(w) ? GetWindow(w, GW_HWNDNEXT) : GetWindow(GetDesktopWindow(), GW_CHILD);
  }
}

void PhxQViewManager::CloseProgramsExcept(const PhxVideoControl* keep) {
  DropEndedPrograms();
  for (auto it = launched_.begin(); it != launched_.end();) {
    if (it->get() == keep) {
      ++it;
      continue;
    }
    CloseProgramWindows(**it);
    // Dropping the record closes the handles only; a player that refused to close runs on, no
    // longer counted.
    it = launched_.erase(it);
  }
}

// ---- the dialog guard ---------------------------------------------------------------------------

namespace {

struct GuardSlot {
  HWND window;
  time_t time;
};

constexpr int kGuardSlots = 10;
GuardSlot gSlots[kGuardSlots];
HHOOK gHook = nullptr;
int gGuardUsers = 0;
PhxInputLock* gHeldLock = nullptr;
ActiveAlbumQuery gAlbumQuery = nullptr;

PhxQViewManager* ActiveManager() { return gAlbumQuery ? QViewManagerOf(gAlbumQuery()) : nullptr; }

bool IsDialogClass(HWND w) {
  char name[16] = {};
  GetClassNameA(w, name, sizeof name);
  if (lstrcmpA(name, "#32770") == 0) return true;
  // 0x8002 is 32770, the atom behind the dialog class name "#32770".
  return GetClassLongPtrA(w, GCW_ATOM) == 0x8002;
}

// Unlike DialogGuardRecordCount, this leaves out slots whose window no longer exists.
int AliveCount() {
  int n = 0;
  for (const GuardSlot& s : gSlots)
    if (s.window && IsWindow(s.window)) ++n;
  return n;
}

GuardSlot* SlotOf(HWND w) {
  for (GuardSlot& s : gSlots)
    if (s.window == w) return &s;
  return nullptr;
}

void DialogCreated(HWND w, HWND parent) {
  for (GuardSlot& s : gSlots)
    if (!s.window) {
      s.window = w;
      s.time = time(nullptr);
      break;
    }
  // Only the first living dialog disables the viewers. With all ten slots taken, a further dialog
  // is not recorded, the count stays at 10 and this returns.
  if (AliveCount() != 1) return;
  if (PhxQViewManager* m = ActiveManager()) m->DisableViewers(parent);
  // The lock is taken only for a dialog whose parent is not the main window. If it cannot be made,
  // the exception must not leave the hook procedure.
  if (parent != GetMainWindowHandle() && !gHeldLock) {
    try {
      gHeldLock = new PhxInputLock;
    } catch (...) {
      gHeldLock = nullptr;
    }
  }
}

void WindowDestroyed(HWND w) {
  GuardSlot* s = SlotOf(w);
  if (!s) return;
  // The slot is cleared before counting because the window still exists while the hook runs and
  // would otherwise count as alive.
  s->window = nullptr;
  if (AliveCount() != 0) return;
  if (PhxQViewManager* m = ActiveManager()) m->EnableViewers(GetWindow(w, GW_OWNER));
  delete gHeldLock;
  gHeldLock = nullptr;
}

// False refuses the activation.
bool MayActivate(HWND w) {
  if (GuardSlot* s = SlotOf(w)) {
    s->time = time(nullptr);
    return true;
  }
  // Child windows and owned popups pass; only unowned top-level windows are held back by an open
  // dialog.
  if (GetParent(w)) return true;
  const GuardSlot* latest = nullptr;
  // Looks for the enabled dialog activated last. A dialog disabled by one of its own is passed
  // over, so the focus goes to one that can take it.
  for (const GuardSlot& s : gSlots)
    if (s.window && IsWindow(s.window) && IsWindowEnabled(s.window) && (!latest || s.time > latest->time))
      latest = &s;
  if (!latest || GetWindow(latest->window, GW_OWNER) == w) return true;
  MessageBeep(0xFFFFFFFF);
  SetFocus(latest->window);
  return false;
}

LRESULT CALLBACK GuardHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_CREATEWND) {
    const HWND w = reinterpret_cast<HWND>(wp);
    const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lp);
    // The class may be given as an atom instead of a string: the high word is then 0 and the low
    // word holds the atom.
    const bool dialog = IsDialogClass(w) || (create && create->lpcs && HIWORD(create->lpcs->lpszClass) == 0 &&
                                             LOWORD(create->lpcs->lpszClass) == 0x8002);
    if (dialog) DialogCreated(w, create && create->lpcs ? create->lpcs->hwndParent : nullptr);
  } else if (code == HCBT_DESTROYWND) {
    WindowDestroyed(reinterpret_cast<HWND>(wp));
  } else if (code == HCBT_ACTIVATE) {
    if (!MayActivate(reinterpret_cast<HWND>(wp))) return 1;
  }
  return CallNextHookEx(gHook, code, wp, lp);
}

}  // namespace

void SetDialogGuardAlbumQuery(ActiveAlbumQuery query) { gAlbumQuery = query; }

int DialogGuardRecordCount() {
  int n = 0;
  for (const GuardSlot& s : gSlots)
    if (s.window) ++n;
  return n;
}

void AddDialogGuardUser() {
  if (gGuardUsers++ > 0) return;
  // Clears what an earlier installation left, so that old records cannot count as open dialogs.
  for (GuardSlot& s : gSlots) s = GuardSlot{nullptr, 0};
  gHook = SetWindowsHookExA(WH_CBT, GuardHook, GetModuleHandleA(nullptr), GetCurrentThreadId());
}

// Only the last user removes the hook. The lock goes with it, since no later destroy notice could
// release it.
void ReleaseDialogGuardUser() {
  if (gGuardUsers <= 0 || --gGuardUsers > 0) return;
  if (gHook) UnhookWindowsHookEx(gHook);
  gHook = nullptr;
  delete gHeldLock;
  gHeldLock = nullptr;
}
