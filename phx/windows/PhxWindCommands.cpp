/*
 * Carries out an album window's commands on the entries marked in its pane, and decides which of
 * those commands are enabled. The response table near the end routes a command id to a Cm
 * function, while its enabler rows go through EnablerCall to IsWindCommandEnabled. Deleting splits
 * by album kind: folder files go through the shell, reference entries are removed by a command
 * object given to the catalog, and parts are taken out of their library one at a time. The shell
 * operation, the Windows folder and the Shift key are reached through gHooks, so replacing a hook
 * changes what the commands see from then on. Entry pointers are borrowed from the pane, so the
 * delete paths that rescan collect the marked entries only afterwards.
 */
#include "phx/windows/PhxWindCommands.h"
#include "phx/windows/PaneEntries.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "framework/StatusWindow.h"
#include "phx/controls/PhxErrorLog.h"
#include "phx/controls/PhxInfoDialog.h"
#include "phx/controls/Progress.h"
#include "phx/core/base/BackupFile.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/base/PhxIds.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/base/PhxRetouchLink.h"
#include "albumbase/PhxText.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/settings/PhxPreferences.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImagingError.h"
#include "phx/imaging/PhxParts.h"
#include "phx/search/PhxAlbumMatching.h"
#include "phx/windows/FramePopups.h"
#include "phx/windows/ItemMemoDialog.h"
#include "phx/windows/PaneMenu.h"
#include "phx/windows/PhxClipData.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxPasteLib.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/PictRenameDialog.h"
#include "platform/classlib/TEventHandler.h"
#include "platform/Scoped.h"

namespace {

// ---- what the system answers --------------------------------------------------------------

int SystemFileOperation(SHFILEOPSTRUCTA* op) { return SHFileOperationA(op); }

std::string SystemWindowsFolder() {
  char buffer[MAX_PATH + 1] = {};
  // The call gives the length without the terminator, or the size needed when the buffer is too
  // small, and 0 on failure. Both bad cases therefore become an empty string.
  const UINT n = GetWindowsDirectoryA(buffer, sizeof buffer);
  return n && n < sizeof buffer ? std::string(buffer, n) : std::string();
}

// GetKeyState sets the high bit of its signed 16-bit result while the key is down, so a held key
// reads as negative.
bool SystemShiftHeld() { return GetKeyState(VK_SHIFT) < 0; }

// Starts with the system's own functions, so the commands can call a hook without testing it for
// null. SetWindCommandHooks keeps that true.
WindCommandHooks gHooks{SystemFileOperation, SystemWindowsFolder, SystemShiftHeld};

// Gives Progress::Step the calling convention that the image writer and the clipboard copy take
// for their callback.
void XTND_CALL StepProgress(int32_t done, int32_t total) { Progress::Step(done, total); }

// ---- texts ------------------------------------------------------------------------------

constexpr unsigned kWindNameTooLong = 12812;
constexpr unsigned kWindDeleteOne = 12900;
constexpr unsigned kWindDeleteSome = 12901;
constexpr unsigned kWindDeleteAll = 12902;
constexpr unsigned kWindNoSuchFile = 12007;
constexpr unsigned kWindWriteProtected = 12010;
constexpr unsigned kWindLibraryProtected = 12306;
constexpr unsigned kWindNoSuchPart = 12308;
constexpr const char* kDeleteTitle = "以下の%sが削除できませんでした。";

// The word goes into the delete question through %s; a reference album shares the default with
// unknown kinds.
const char* KindWord(int kind) {
  switch (kind) {
    case kFolderAlbum: return "ファイル";
    case kPartsAlbum: return "部品";
    default: return "画像";
  }
}

std::string LoadText(unsigned id) {
  // The buffer is zeroed first, so an id without a string gives an empty text rather than stray
  // bytes.
  char buffer[1024] = {};
  LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
  return buffer;
}

// ---- failures -----------------------------------------------------------------------------

template <class F>
void RunShowingFailure(HWND owner, F f) {
  // The two cancel types end the command silently, since the user asked for that. Everything else
  // is shown over owner and goes no further, so callers continue normally after a failure.
  try {
    f();
  } catch (const ImagingCancel&) {
  } catch (const xcancel&) {
  } catch (...) {
    ShowCaughtException(owner);
  }
}

// ---- the pane as the undoable commands see it ------------------------------------------------

// Hides the marked entries of a reference album's window; undone by showing them again.
class WindItemRemove : private PaneEntriesHolder, public ItemInfoRemove {
 public:
  // The holder is the first base, so its entries exist before ItemInfoRemove receives their
  // address. Swapping the bases would pass on the address of an unconstructed object.
  explicit WindItemRemove(PhxWind& window)
      : PaneEntriesHolder(window.Pane(), &window), ItemInfoRemove(&entries) {}
};

// ---- helpers ----------------------------------------------------------------------------

PhxPane* PaneOf(const PhxWind& w) { return w.Pane(); }

int MarkedCount(const PhxWind& w) { return PaneOf(w) ? static_cast<int>(MarkedEntries(*PaneOf(w)).size()) : 0; }
int EntryCount(const PhxWind& w) { return PaneOf(w) ? PaneOf(w)->Count() : 0; }

// Message boxes prefer the main window as owner; the album window stands in only when there is
// none.
HWND OwnerOf(const PhxWind& w) {
  HWND main = GetMainWindowHandle();
  return main ? main : w.HWindow;
}

void ReloadPane(PhxWind& w) {
  if (PaneOf(w)) PaneOf(w)->Reload();
}

void RescanWithPane(PhxWind& w) {
  if (!w.Album()) return;
  // The album is brought up to date before the pane, because the pane reloads from what the album
  // then holds.
  w.Album()->Rescan(nullptr, nullptr, nullptr);
  ReloadPane(w);
}

// After a delete: the last entry becomes current when the focus index went past it.
void FixCurrentEntry(PhxWind& w) {
  // With five entries and the last one current (index 4), deleting one leaves a count of 4, so
  // index 4 is out of range and 3 becomes current. An emptied pane is left alone. When the focus
  // is elsewhere, the frame is refreshed instead.
  PhxPane* pane = PaneOf(w);
  if (pane && pane->HWindow && GetFocus() == pane->HWindow) {
    if (pane->Current() >= pane->Count() && pane->Count() > 0) pane->SetCurrent(pane->Count() - 1);
    return;
  }
  ViewHooks().RefreshFrame();
}

// Deletes one entry's picture: a part from its library, a photo file from its folder.
bool DeleteEntryFile(PhxWind& w, PhxItemInfo* entry, PhxErrorLog& log) {
  // Copied up front, because the handlers at the end still need the name after DeleteItem may have
  // been given the entry.
  const std::string name = entry->Record().name;
  PhxCategory* album = entry->Album();
  try {
    if (entry->IsPart()) {
      PhxParts parts(entry->FullPath().c_str(), 1);
      // The part is found by its slot each time rather than by a remembered index. A negative
      // index means the library does not hold that slot, which is logged as a failure of this
      // entry only.
      const int i = parts.IndexOfSlot(entry->Record().partSlot);
      if (i < 0) {
        log.Add(name.c_str(), kWindNoSuchPart);
        return false;
      }
      // The picture goes first and the album entry second, so a delete that throws leaves the
      // entry in the album. The photo branch below keeps the same order.
      parts.Delete(i);
      album->DeleteItem(entry);
      ReloadPane(w);
      return true;
    }
    const std::string path = entry->FullPath();
    if (!CanWrite(path.c_str())) {
      log.Add(name.c_str(), kWindWriteProtected);
      return false;
    }
    if (!DeleteFileA(path.c_str())) {
      // GetLastError is evaluated before log.Add runs, so the log's own calls cannot overwrite it.
      // Access denied is reported as write protection, any other error as a missing file.
      log.Add(name.c_str(), GetLastError() == ERROR_ACCESS_DENIED ? kWindWriteProtected : kWindNoSuchFile);
      return false;
    }
    album->DeleteItem(entry);
    ReloadPane(w);
    return true;
  } catch (const PhxException& e) {
    log.AddException(ExceptionText(e).c_str(), name.c_str());
  } catch (...) {
    log.AddInternalError(name.c_str());
  }
  // Reached after an exception has been logged. Returning false instead of rethrowing lets the
  // caller's loop go on with the next entry.
  return false;
}

// ---- delete -----------------------------------------------------------------------------

void DeleteFolderEntries(PhxWind& w) {
  PhxCategory* album = w.Album();
  if (MarkedCount(w) < 1 || !album->CheckReachable(true)) return;
  // This path records no undoable command of its own, so the catalog's last command is set to none
  // before files go.
  album->Catalog()->SetLastCommand(nullptr);
  PhxMonitoringLock lock;
  const char* status = GetStatusText();
  Guidance keep(status ? status : "");
  // Files may have changed on disk since the pane was filled. The rescan can leave nothing marked,
  // which is why the list is tested again below although the count was checked on entry.
  RescanWithPane(w);
  // Shift is read once, so the shell flags and the handling of references agree even if the key is
  // released while the shell asks its question.
  const bool forGood = gHooks.shiftHeld();
  const std::vector<PhxItemInfo*> marked = MarkedEntries(*PaneOf(w));
  if (marked.empty()) return;
  std::string list;
  // References are gathered while the marked entries still exist, but applied only once the shell
  // has succeeded and the album has been rescanned.
  PhxMatchedAlbumRemove references(album);
  for (PhxItemInfo* e : marked) {
    list += e->FullPath();
    // The shell wants each path ended by a null and the whole list by one more: two files give
    // "C:\a.jpg", null, "C:\b.jpg", null, null. Without the last null it would read on past the
    // list.
    list += '\0';
    if (forGood) references.Add(e);
  }
  list += '\0';
  SHFILEOPSTRUCTA op{};
  op.hwnd = OwnerOf(w);
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  // FOF_ALLOWUNDO sends the files to the recycle bin; with Shift it is left out and they are gone
  // for good. No flag suppresses the shell's confirmation, so this path does not call
  // ConfirmDelete.
  op.fFlags = FOF_SILENT | (forGood ? 0 : FOF_ALLOWUNDO);
  // An error or a partly aborted operation stops here, so references to files that may still exist
  // are kept.
  if (gHooks.fileOperation(&op) != 0 || op.fAnyOperationsAborted) return;
  RescanWithPane(w);
  if (forGood) references.Apply();
}

void DeleteReferenceEntries(PhxWind& w) {
  PhxData* catalog = w.Album()->Catalog();
  // The constructor already tries the removal, and IsApplied tells whether it took place. An
  // applied command is handed to the catalog and must not be deleted here; one that did nothing is
  // freed at once.
  auto* command = new WindItemRemove(w);
  if (command->IsApplied())
    catalog->SetLastCommand(command);
  else
    delete command;
}

void DeletePartsEntries(PhxWind& w) {
  PhxCategory* album = w.Album();
  if (!(album->Capabilities() & kCanRemoveEntries) || !album->CheckReachable(true)) return;
  album->Catalog()->SetLastCommand(nullptr);
  std::string library;
  album->GetLibraryPath(library);
  // All parts lie in one library file, so write protection is tested once for the lot, before the
  // user is asked anything.
  if (!CanWrite(library.c_str())) {
    ShowMessageRes(kWindLibraryProtected);
    return;
  }
  // Read before the question appears, so what counts is Shift at the time of the command, not when
  // the dialog is answered.
  const bool withReferences = gHooks.shiftHeld();
  PhxMonitoringLock lock;
  if (!ConfirmDelete(w)) return;
  PhxErrorLog log;
  log.SetTitle(kDeleteTitle, album->Kind());
  Progress progress(" 部品の削除中... ", 0);
  RescanWithPane(w);
  // Collected after the rescan, so the pointers belong to the album as it now stands. With nothing
  // left marked, n is 0 and the loop does nothing.
  const std::vector<PhxItemInfo*> marked = MarkedEntries(*PaneOf(w));
  const int n = static_cast<int>(marked.size());
  // A cancel leaves the loop at once; parts deleted up to then stay deleted.
  try {
    for (int i = 0; i < n; ++i) {
      PhxItemInfo* e = marked[static_cast<size_t>(i)];
      Progress::SetMessage(e->Record().name, Progress::kDelete);
      if (withReferences) {
        // The matching object must be built while the entry is still in the album, because
        // DeleteEntryFile hands the entry to DeleteItem. Its references are removed only when the
        // delete worked.
        PhxAlbumMatching matching(e);
        if (DeleteEntryFile(w, e, log)) {
          matching.RemoveReferences();
          // Refreshed after each successful delete rather than once at the end, so a cancel
          // halfway does not skip it.
          album->RefreshLibraryStamp();
        }
      } else if (DeleteEntryFile(w, e, log)) {
        album->RefreshLibraryStamp();
      }
      // Failed entries count as steps too: with n = 4 the bar runs through 1, 2, 3 and 4 whatever
      // the results.
      Progress::Step(i + 1, n);
    }
  } catch (const xcancel&) {
  }
}

void CmDelete(PhxWind& w) {
  if (!w.Album() || !PaneOf(w)) return;
  RunShowingFailure(OwnerOf(w), [&] {
    switch (w.Album()->Kind()) {
      case kFolderAlbum: DeleteFolderEntries(w); break;
      case kReferenceAlbum: DeleteReferenceEntries(w); break;
      default: DeletePartsEntries(w); break;
    }
    // Also runs when the user declined or nothing was marked, since the delete functions simply
    // return; only an exception skips it.
    FixCurrentEntry(w);
  });
}

// The album windows beside this one.
std::vector<PhxWind*> OtherAlbumWindows(PhxWind& w) {
  std::vector<PhxWind*> out;
  HWND parent = GetParent(w.HWindow);
  // Walks the siblings under the same parent and keeps those whose window object is a PhxWind.
  // Without a parent the list is empty.
  for (HWND h = parent ? GetWindow(parent, GW_CHILD) : nullptr; h; h = GetWindow(h, GW_HWNDNEXT))
    if (auto* other = dynamic_cast<PhxWind*>(TWindow::GetWindowPtr(h)))
      if (other != &w) out.push_back(other);
  return out;
}

void CmDeleteWithFiles(PhxWind& w) {
  if (!w.Album() || !PaneOf(w) || MarkedCount(w) < 1) return;
  RunShowingFailure(OwnerOf(w), [&] {
    if (!ConfirmDelete(w)) return;
    // Set to none only after the user has agreed, so answering no leaves the last command as it
    // was.
    w.Album()->Catalog()->SetLastCommand(nullptr);
    // Set by the first file that goes and never cleared, so a cancel halfway still leads to the
    // rescans below.
    bool deleted = false;
    {
      // The log, the progress and the entry pointers live only in this block, so they are gone
      // before the other windows are rescanned.
      PhxErrorLog log;
      log.SetTitle(kDeleteTitle, kReferenceAlbum);
      Progress progress(nullptr, 0);
      const std::vector<PhxItemInfo*> marked = MarkedEntries(*PaneOf(w));
      const int n = static_cast<int>(marked.size());
      try {
        for (int i = 0; i < n; ++i) {
          PhxItemInfo* e = marked[static_cast<size_t>(i)];
          Progress::SetMessage(e->Record().name, Progress::kDelete);
          // An entry that cannot be reached is passed over, but still counts as a step.
          if (e->CheckReachable(true) && DeleteEntryFile(w, e, log)) deleted = true;
          Progress::Step(i + 1, n);
        }
      } catch (const xcancel&) {
      }
    }
    if (!deleted) return;
    FixCurrentEntry(w);
    // The files may have lain in another album's folder or library.
    for (PhxWind* other : OtherAlbumWindows(w)) {
      if (!other->Album() || other->Album()->Kind() == kReferenceAlbum) continue;
      PhxMonitoringLock lock;
      std::unique_ptr<PhxInputLock> input;
      std::unique_ptr<Guidance> keep;
      std::unique_ptr<StoreCursor> cursor;
      // Only the outermost lock blocks input, keeps the status text and changes the cursor; inside
      // another lock these are left to whoever holds it. The objects are declared after the lock,
      // so they are undone before it is released.
      if (lock.IsOutermost()) {
        input.reset(new PhxInputLock);
        const char* status = GetStatusText();
        keep.reset(new Guidance(status ? status : ""));
        cursor.reset(new StoreCursor);
      }
      RescanWithPane(*other);
    }
  });
}

// ---- open, adjust, compose ----------------------------------------------------------------

bool AlbumReachableUnlessReference(PhxWind& w) {
  // The entries of a reference album can lie in different places, so callers check each one as
  // they reach it. For the other kinds one check of the album covers them all.
  return w.Album()->Kind() == kReferenceAlbum || w.Album()->CheckReachable(true);
}

// Serves both the open and the paste command. Any marked photo means opening, and parts in a mixed
// selection are skipped; pasting needs exactly one part and no photo.
void CmOpen(PhxWind& w) {
  if (!w.Album() || !PaneOf(w)) return;
  RunShowingFailure(OwnerOf(w), [&] {
    if (!AlbumReachableUnlessReference(w)) return;
    const MarkedKinds kinds = CountMarkedKinds(w);
    if (kinds.photos >= 1) {
      PhxMonitoringLock lock;
      const bool reference = w.Album()->Kind() == kReferenceAlbum;
      for (PhxItemInfo* e : MarkedEntries(*PaneOf(w))) {
        if (e->IsPart()) continue;
        if (reference && !e->CheckReachable(true)) continue;
        e->OpenInEditor();
      }
    } else if (kinds.parts == 1) {
      // Cannot stay null: no photo and one part were counted, and the loop applies the same test
      // to the same entries as CountMarkedKinds.
      PhxItemInfo* part = nullptr;
      for (PhxItemInfo* e : MarkedEntries(*PaneOf(w)))
        if (w.Album()->Kind() == kPartsAlbum || e->IsPart()) part = e;
      if (w.Album()->Kind() == kReferenceAlbum && !part->CheckReachable(true)) return;
      PasteToTargetUnderForeground(part, OwnerOf(w));
    }
  });
}

void CmAdjust(PhxWind& w, UINT id) {
  if (!w.Album() || !PaneOf(w)) return;
  // Turns the id into one bit by its distance from the first adjust command: the first gives 1 <<
  // 0 = 1, an id three higher gives 1 << 3 = 8. The adjust ids must stay close together for the
  // shift to fit.
  const unsigned flag = 1u << (id - CM_ADJUST_AUTO_LEVEL);
  RunShowingFailure(OwnerOf(w), [&] {
    if (!AlbumReachableUnlessReference(w)) return;
    const bool reference = w.Album()->Kind() == kReferenceAlbum;
    for (PhxItemInfo* e : MarkedEntries(*PaneOf(w))) {
      if (e->IsPart()) continue;
      if (reference && !e->CheckReachable(true)) continue;
      OpenInRetouchProgram(nullptr, e->FullPath().c_str(), e->GetRotationDegrees(), flag, kNoWait, 0);
      // Leaves the lambda after the first usable photo, so one photo at most is sent to the
      // retouch program.
      return;
    }
  });
}

void CmCompose(PhxWind& w) {
  if (!w.Album() || !PaneOf(w)) return;
  RunShowingFailure(OwnerOf(w), [&] {
    if (!AlbumReachableUnlessReference(w)) return;
    std::string program;
    if (CountMarkedKinds(w).photos < 1 || !GetCompositionProgramPath(program)) return;
    PhxMonitoringLock lock;
    const bool reference = w.Album()->Kind() == kReferenceAlbum;
    std::vector<ComposedPhoto> photos;
    for (PhxItemInfo* e : MarkedEntries(*PaneOf(w))) {
      if (e->IsPart()) continue;
      if (reference && !e->CheckReachable(true)) continue;
      photos.push_back({e->FullPath(), static_cast<int>(e->GetRotationDegrees())});
    }
    std::string line = BuildCompositionCommandLine(program, photos);
    // CreateProcessA takes the command line as a writable pointer, so it gets its own buffer with
    // a terminating null instead of the string's storage.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The program is named as the application too: a blank in its folder can never make
    // the system start another program.
    if (!CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      throw PhxException(kWindNoSuchFile);
    // Nothing waits for the program; the two handles are only handed over for closing, and it runs
    // on independently.
    ScopedHandle thread(pi.hThread), process(pi.hProcess);
  });
}

// ---- single entries -------------------------------------------------------------------------

void CmRename(PhxWind& w) {
  if (PaneOf(w)) RenameFocusedItem(*PaneOf(w));
}

void CmMemo(PhxWind& w) {
  if (!PaneOf(w)) return;
  PhxMonitoringLock lock;
  const std::vector<PhxItemInfo*> marked = MarkedEntries(*PaneOf(w));
  // Several entries may be marked, but the memo opens for the first one in pane order.
  if (!marked.empty()) ShowMemoDialog(PaneOf(w), marked.front(), nullptr);
}

void CmInformation(PhxWind& w) {
  PhxPane* pane = PaneOf(w);
  if (!pane) return;
  PhxMonitoringLock lock;
  std::vector<PhxItemInfo*> order;
  // The dialog receives every entry of the pane, not just the marked ones; current only picks
  // where it starts.
  for (int i = 0; i < pane->Count(); ++i) order.push_back(pane->Entry(i));
  // The focused entry wins while the pane has the focus. Otherwise, or when there is no such
  // entry, the first marked one is used.
  PhxItemInfo* current = pane->HWindow && GetFocus() == pane->HWindow ? pane->Entry(pane->Current()) : nullptr;
  if (!current) {
    const std::vector<PhxItemInfo*> marked = MarkedEntries(*pane);
    if (marked.empty()) return;
    current = marked.front();
  }
  // The page shown last is kept in the display flags, for the next start too.
  ShowItemInfoDialog(&order, current, GetGeneralSettingsA().displayFlags);
}

void CmCopy(PhxWind& w) { CopyEntryToClipboard(OwnerOf(w), SingleMarkedEntry(w)); }

void CmWallpaper(PhxWind& w) {
  PhxItemInfo* e = SingleMarkedEntry(w);
  if (e && e->CheckReachable(true)) SetAsWallpaper(e);
}

// ---- the reference albums' panes, for album matching -------------------------------------

// Every album pane of the window thread, with its album.
std::vector<PhxPane*> ThreadPanes() {
  // EnumThreadWindows reaches only top-level windows, so each is searched for its descendants,
  // which EnumChildWindows visits at every depth. Both callbacks return TRUE because FALSE would
  // end the search early. The vector travels through the LPARAM.
  std::vector<PhxPane*> panes;
  struct Visit {
    static BOOL CALLBACK Child(HWND w, LPARAM l) {
      if (auto* p = dynamic_cast<PhxPane*>(TWindow::GetWindowPtr(w)))
        reinterpret_cast<std::vector<PhxPane*>*>(l)->push_back(p);
      return TRUE;
    }
    static BOOL CALLBACK Top(HWND h, LPARAM lp) {
      EnumChildWindows(h, &Child, lp);
      return TRUE;
    }
  };
  EnumThreadWindows(GetCurrentThreadId(), &Visit::Top, reinterpret_cast<LPARAM>(&panes));
  return panes;
}

PhxPane* PaneShowing(PhxCategory& album) {
  // Albums are compared by address, so a pane matches only when it shows this very object; the
  // first match is taken.
  for (PhxPane* p : ThreadPanes())
    if (p->Album() == &album) return p;
  return nullptr;
}

class WindowsMatchingView : public MatchingView {
 public:
  // The object registers itself as the matching view and withdraws in its destructor, so one
  // instance, the one below, is meant to exist.
  WindowsMatchingView() { SetMatchingView(this); }
  ~WindowsMatchingView() override { SetMatchingView(nullptr); }
  bool IsAlbumShown(PhxCategory& album) override { return PaneShowing(album) != nullptr; }
  void RedrawItemIfVisible(PhxCategory& album, PhxItemInfo* entry) override {
    PhxPane* pane = PaneShowing(album);
    if (!pane || !pane->HWindow || !IsWindowVisible(pane->HWindow)) return;
    // The entry is looked up by pointer because only its index can be redrawn; entries scrolled
    // out of sight cost no drawing.
    for (int i = 0; i < pane->Count(); ++i)
      if (pane->Entry(i) == entry && pane->IsItemVisible(i)) pane->RedrawItem(i);
  }
  void ReloadAlbumPane(PhxCategory& album) override {
    if (PhxPane* pane = PaneShowing(album)) pane->Reload();
  }
};

WindowsMatchingView gMatchingView;

// ---- enablers ---------------------------------------------------------------------------

class EnablerCall {
 public:
  static void Enable(PhxWind& w, TCommandEnabler& ce) {
    ce.Enable(IsWindCommandEnabled(w, ce.GetId()));
    // The wording depends on the album kind, so the main menu's delete text is renewed whenever
    // this command is asked for its state.
    if (ce.GetId() == CM_DELETE_ENTRIES) {
      if (HMENU popup = FindMainMenuPopup(CM_DELETE_ENTRIES)) SetDeleteMenuText(w, popup);
    }
  }
};

// The call is written in terms of self_, the window that the entry macro supplies, and the message
// then answers 0.
#define WIND_COMMAND(id, call) \
  CLASSLIB_ENTRY(Command, WM_COMMAND, id, 0, call; return 0;)
#define WIND_ENABLE(id) \
  CLASSLIB_ENTRY(CommandEnable, WM_COMMAND_ENABLE, id, 0, EnablerCall::Enable(self_, *(::TCommandEnabler*)lp_); return 0;)

typedef PhxWind TThis_;

// Open and paste share one handler. Some ids have only an enabler row, because their command is
// carried out elsewhere; those that IsWindCommandEnabled does not list come out disabled. The End
// row closes the table, so new rows go before it.
const TResponseTableEntry kWindCommandEntries[] = {
  WIND_COMMAND(CM_CLOSE_WINDOW, ::PostMessageA(self_.HWindow, WM_CLOSE, 0, 0)),
  WIND_COMMAND(CM_DELETE_ENTRIES, CmDelete(self_)),
  WIND_COMMAND(CM_DELETE_WITH_FILES, CmDeleteWithFiles(self_)),
  WIND_COMMAND(CM_OPEN_ENTRIES, CmOpen(self_)),
  WIND_COMMAND(CM_PASTE_ENTRY, CmOpen(self_)),
  WIND_COMMAND(CM_RENAME_ENTRY, CmRename(self_)),
  WIND_COMMAND(CM_COPY_TO_CLIPBOARD, CmCopy(self_)),
  WIND_COMMAND(CM_EDIT_MEMO, CmMemo(self_)),
  WIND_COMMAND(CM_ENTRY_INFORMATION, CmInformation(self_)),
  WIND_COMMAND(CM_SET_WALLPAPER, CmWallpaper(self_)),
  WIND_COMMAND(CM_COMPOSE_PANORAMA, CmCompose(self_)),
  WIND_COMMAND(CM_ADJUST_AUTO_LEVEL, CmAdjust(self_, CM_ADJUST_AUTO_LEVEL)),
  WIND_COMMAND(CM_ADJUST_RESIZE, CmAdjust(self_, CM_ADJUST_RESIZE)),
  WIND_COMMAND(CM_ADJUST_COLOUR, CmAdjust(self_, CM_ADJUST_COLOUR)),
  WIND_COMMAND(CM_ADJUST_HISTOGRAM, CmAdjust(self_, CM_ADJUST_HISTOGRAM)),
  WIND_COMMAND(CM_ADJUST_TONE_CURVE, CmAdjust(self_, CM_ADJUST_TONE_CURVE)),
  WIND_COMMAND(CM_ADJUST_VARIATIONS, CmAdjust(self_, CM_ADJUST_VARIATIONS)),
  WIND_COMMAND(CM_ADJUST_SHARPEN_EDGES, CmAdjust(self_, CM_ADJUST_SHARPEN_EDGES)),
  WIND_COMMAND(CM_ADJUST_WHITE_BALANCE, CmAdjust(self_, CM_ADJUST_WHITE_BALANCE)),
  WIND_COMMAND(CM_ADJUST_MENU, ShowFramePopupMenu(kEffectsPopup)),
  WIND_ENABLE(CM_CLOSE_WINDOW),
  WIND_ENABLE(CM_DELETE_ENTRIES),
  WIND_ENABLE(CM_DELETE_WITH_FILES),
  WIND_ENABLE(CM_OPEN_ENTRIES),
  WIND_ENABLE(CM_PASTE_ENTRY),
  WIND_ENABLE(CM_FULL_SCREEN_VIEWER),
  WIND_ENABLE(CM_RENAME_ENTRY),
  WIND_ENABLE(CM_COPY_TO_CLIPBOARD),
  WIND_ENABLE(CM_EDIT_MEMO),
  WIND_ENABLE(CM_EDIT_KEYWORDS),
  WIND_ENABLE(CM_INPUT_KEYWORDS),
  WIND_ENABLE(CM_ENTRY_INFORMATION),
  WIND_ENABLE(CM_SET_WALLPAPER),
  WIND_ENABLE(CM_CONVERT_FILES),
  WIND_ENABLE(CM_COMPOSE_PANORAMA),
  WIND_ENABLE(CM_ADJUST_AUTO_LEVEL), WIND_ENABLE(CM_ADJUST_RESIZE), WIND_ENABLE(CM_ADJUST_COLOUR),
  WIND_ENABLE(CM_ADJUST_HISTOGRAM), WIND_ENABLE(CM_ADJUST_TONE_CURVE), WIND_ENABLE(CM_ADJUST_VARIATIONS),
  WIND_ENABLE(CM_ADJUST_SHARPEN_EDGES), WIND_ENABLE(CM_ADJUST_WHITE_BALANCE),
  WIND_ENABLE(CM_ADJUST_MENU),
  WIND_ENABLE(CM_CONVERT_FOR_MOBILE),
  WIND_ENABLE(CM_EXTENSION_FIRST), WIND_ENABLE(CM_EXTENSION_FIRST + 1), WIND_ENABLE(CM_EXTENSION_FIRST + 2),
  WIND_ENABLE(CM_EXTENSION_FIRST + 3), WIND_ENABLE(CM_EXTENSION_FIRST + 4), WIND_ENABLE(CM_EXTENSION_FIRST + 5),
  WIND_ENABLE(CM_EXTENSION_FIRST + 6), WIND_ENABLE(CM_EXTENSION_FIRST + 7), WIND_ENABLE(CM_EXTENSION_FIRST + 8),
  WIND_ENABLE(CM_EXTENSION_LAST),
  {TResponseTableEntry::End, 0, 0, 0, nullptr, nullptr},
};

}  // namespace

PhxPane* FindPaneShowing(PhxCategory& album) { return PaneShowing(album); }

bool PhxWindCommands::Find(TEventInfo& info) { return SearchEntries(kWindCommandEntries, info); }

void SetWindCommandHooks(const WindCommandHooks* hooks) {
  // All three are put back first, so hooks never pile up: installing only shiftHeld after an
  // earlier fileOperation restores the system's file operation. Null members keep the system's
  // function.
  gHooks = WindCommandHooks{SystemFileOperation, SystemWindowsFolder, SystemShiftHeld};
  if (!hooks) return;
  if (hooks->fileOperation) gHooks.fileOperation = hooks->fileOperation;
  if (hooks->windowsFolder) gHooks.windowsFolder = hooks->windowsFolder;
  if (hooks->shiftHeld) gHooks.shiftHeld = hooks->shiftHeld;
}

std::vector<PhxItemInfo*> MarkedEntries(const PhxPane& pane) {
  // The result is a snapshot, so callers can walk it while the pane is reloaded under them. The
  // pointers remain the album's and must not be freed.
  std::vector<PhxItemInfo*> out;
  for (int i = 0; i < pane.Count(); ++i)
    if (pane.Entry(i)->IsMarked()) out.push_back(pane.Entry(i));
  return out;
}

MarkedKinds CountMarkedKinds(const PhxWind& w) {
  MarkedKinds kinds;
  if (!w.Album() || !PaneOf(w)) return kinds;
  for (PhxItemInfo* e : MarkedEntries(*PaneOf(w))) {
    // The entry's own flag counts only in a reference album; in the other kinds the album decides
    // for all its entries.
    const bool part = w.Album()->Kind() == kPartsAlbum || (w.Album()->Kind() == kReferenceAlbum && e->IsPart());
    ++(part ? kinds.parts : kinds.photos);
  }
  return kinds;
}

PhxItemInfo* SingleMarkedEntry(const PhxWind& w) {
  if (!PaneOf(w)) return nullptr;
  const std::vector<PhxItemInfo*> marked = MarkedEntries(*PaneOf(w));
  return marked.size() == 1 ? marked.front() : nullptr;
}

bool CanEditSingleItem(const PhxWind& w) {
  PhxItemInfo* e = SingleMarkedEntry(w);
  if (!e || !w.Album() || w.Album()->Kind() == kPartsAlbum) return false;
  return !(w.Album()->Kind() == kReferenceAlbum && e->IsPart());
}

bool IsWindCommandEnabled(const PhxWind& w, UINT id) {
  PhxCategory* album = w.Album();
  // Without an album or a pane there is nothing to work on, and closing the window is all that
  // remains.
  if (!album || !PaneOf(w)) return id == CM_CLOSE_WINDOW;
  const int marked = MarkedCount(w), entries = EntryCount(w);
  const int kind = album->Kind();
  const uint32_t caps = album->Capabilities();
  // A range test, so the adjust ids must be consecutive, with auto level first and white balance
  // last.
  if (id >= CM_ADJUST_AUTO_LEVEL && id <= CM_ADJUST_WHITE_BALANCE) {
    if (!CanEditSingleItem(w)) return false;
    // Not null here, because CanEditSingleItem has just found exactly one marked entry.
    const ItemRecord& r = SingleMarkedEntry(w)->Record();
    return IsRetouchCommandAllowed(id, r.colorType, r.colors);
  }
  switch (id) {
    case CM_CLOSE_WINDOW: return true;
    case CM_DELETE_ENTRIES: return marked >= 1 && (caps & kCanRemoveEntries);
    case CM_DELETE_WITH_FILES: return marked >= 1 && kind == kReferenceAlbum;
    // A reference album needs at least one photo among the marks, a folder album any mark at all,
    // and a parts album never opens.
    case CM_OPEN_ENTRIES:
      if (kind == kReferenceAlbum) return CountMarkedKinds(w).photos >= 1;
      return kind == kFolderAlbum && marked >= 1;
    case CM_PASTE_ENTRY: {
      // One part, and a program to take it under the foreground window.
      const MarkedKinds kinds = CountMarkedKinds(w);
      const PhxPasteLib* targets = PhxPasteLib::Instance();
      return kinds.parts == 1 && kinds.photos == 0 && targets && targets->FindTargetUnderForeground();
    }
    case CM_RENAME_ENTRY: return (caps & kCanRenamePictures) && entries >= 1 && marked == 1;
    case CM_COPY_TO_CLIPBOARD: return entries >= 1 && marked == 1;
    case CM_EDIT_MEMO: return entries >= 1 && marked >= 1;
    case CM_EDIT_KEYWORDS: return entries >= 1 && marked >= 1;
    case CM_INPUT_KEYWORDS: return entries >= 1 && marked >= 1;
    case CM_ENTRY_INFORMATION: return entries >= 1 && marked >= 1;
    case CM_SET_WALLPAPER: return entries >= 1 && marked == 1;
    // The quick viewer itself is the derived window's (it opens a viewer per marked photo).
    case CM_FULL_SCREEN_VIEWER: return entries >= 1 && marked >= 1;
    // The same two conditions that CmCompose tests before it starts, so an enabled command does
    // not stop there for want of a photo or a program.
    case CM_COMPOSE_PANORAMA: {
      std::string program;
      return CountMarkedKinds(w).photos >= 1 && GetCompositionProgramPath(program);
    }
    case CM_ADJUST_MENU:
      if (!CanEditSingleItem(w)) return false;
      return IsRetouchCommandAllowed(CM_ADJUST_MENU, SingleMarkedEntry(w)->Record().colorType,
                                     SingleMarkedEntry(w)->Record().colors);
    // Format conversion is the album window class's own (it stands above these windows);
    // mobile conversion and the extension tools are the main window's commands.
    default: return false;
  }
}

std::string DeleteQuestionText(int kind, int marked, int shown, const char* firstName) {
  char buffer[1024] = {};
  const char* word = KindWord(kind);
  // Tested before the comparison with shown, so a lone entry in an album of one is asked about by
  // name. With five shown, five marked asks about all and three marked gives the count 3.
  if (marked == 1) {
    const std::string name = TruncateWithEllipsis(firstName ? firstName : "", 50);
    // The formats come from the string table, so their placeholders must match these arguments in
    // order: word and name here, the word alone for all, count and word for some.
    std::snprintf(buffer, sizeof buffer, LoadText(kWindDeleteOne).c_str(), word, name.c_str());
  } else if (marked == shown) {
    std::snprintf(buffer, sizeof buffer, LoadText(kWindDeleteAll).c_str(), word);
  } else {
    std::snprintf(buffer, sizeof buffer, LoadText(kWindDeleteSome).c_str(), marked, word);
  }
  return buffer;
}

bool ConfirmDelete(PhxWind& w) {
  if (!PaneOf(w) || !w.Album()) return false;
  const std::vector<PhxItemInfo*> marked = MarkedEntries(*PaneOf(w));
  if (marked.empty()) return false;
  const std::string text = DeleteQuestionText(w.Album()->Kind(), static_cast<int>(marked.size()), EntryCount(w),
                                              marked.front()->Record().name);
  // The text goes in as an argument of "%s", because a file name may contain percent signs that
  // would otherwise be read as placeholders.
  return AskYesNoFor(GetMainWindowHandle(), MB_ICONEXCLAMATION, "%s", text.c_str());
}

void UpdateEnterMenuItem(const PhxWind& w, HMENU menu) {
  if (!menu || !w.Album()) return;
  const MarkedKinds kinds = CountMarkedKinds(w);
  const int kind = w.Album()->Kind();
  // In a reference album paste needs marks that are all parts: two parts and no photo give paste,
  // one of each gives open, and so does no mark at all.
  const bool paste = kind == kPartsAlbum || (kind == kReferenceAlbum && kinds.parts + kinds.photos > 0 && kinds.photos == 0);
  // GetMenuState answers 0xFFFFFFFF when the menu has no such item.
  const bool hasOpen = GetMenuState(menu, CM_OPEN_ENTRIES, MF_BYCOMMAND) != 0xFFFFFFFF;
  const bool hasPaste = GetMenuState(menu, CM_PASTE_ENTRY, MF_BYCOMMAND) != 0xFFFFFFFF;
  // The item changes its id along with its text, so the next call finds it under the other id and
  // can turn it back. A menu that holds both items is left as it is.
  if (paste && hasOpen && !hasPaste)
    ModifyMenuA(menu, CM_OPEN_ENTRIES, MF_BYCOMMAND | MF_STRING, CM_PASTE_ENTRY, "画像の貼り付け(&P)\tEnter");
  else if (!paste && hasPaste && !hasOpen)
    ModifyMenuA(menu, CM_PASTE_ENTRY, MF_BYCOMMAND | MF_STRING, CM_OPEN_ENTRIES, "開く(&O)\tEnter");
  const PhxPasteLib* targets = PhxPasteLib::Instance();
  const PhxPasteApp* target = targets ? targets->FindTargetUnderForeground() : nullptr;
  if (target && GetMenuState(menu, CM_PASTE_ENTRY, MF_BYCOMMAND) != 0xFFFFFFFF) {
    // ModifyMenuA would enable the item if the state were left out, so the grey and disabled bits
    // are read first and passed back.
    const UINT state = GetMenuState(menu, CM_PASTE_ENTRY, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED);
    ModifyMenuA(menu, CM_PASTE_ENTRY, MF_BYCOMMAND | MF_STRING | state, CM_PASTE_ENTRY, target->MenuText().c_str());
  }
}

void SetDeleteMenuText(const PhxWind& w, HMENU menu) {
  if (w.Album()) SetDeleteMenuTextFor(menu, w.Album()->Kind());
}

std::string BuildCompositionCommandLine(const std::string& program, const std::vector<ComposedPhoto>& photos) {
  std::string line = "\"" + program + "\"";
  for (const ComposedPhoto& p : photos) {
    line += " \"";
    line += p.path;
    // A photo turned by 90 degrees becomes "C:\b.jpg/90", an unturned one just "C:\a.jpg"; zero is
    // never written.
    if (p.degrees != 0) line += "/" + std::to_string(p.degrees);
    line += "\"";
  }
  return line;
}

bool SetAsWallpaper(PhxItemInfo* entry) {
  if (!entry) return false;
  PhxMonitoringLock lock;
  std::string folder = gHooks.windowsFolder();
  {
    std::vector<char> buffer(folder.begin(), folder.end());
    // Two extra zero bytes leave room for the backslash and the terminator: "C:\WINDOWS" has 10
    // characters and gets 12 bytes.
    buffer.resize(folder.size() + 2, '\0');
    AddBackslash(buffer.data());
    folder = buffer.data();
  }
  // The full path must leave room for its terminator within MAX_PATH (260). The file name has 21
  // characters, so a folder of 238 with its backslash makes 259 and passes, while 239 is refused.
  if (folder.size() + std::strlen(kWallpaperFileName) >= MAX_PATH) {
    ShowMessageRes(kWindNameTooLong);
    return false;
  }
  const std::string path = folder + kWallpaperFileName;
  bool set = false;
  // Declared outside the try block and zeroed, so FreeImage below gets a defined record even when
  // loading never began.
  ImageRecord picture{};
  std::unique_ptr<BackupFile> backup;
  try {
    // The old file is secured before anything is written. If this step itself throws, backup stays
    // null, which is why the handlers test it.
    backup.reset(new BackupFile(path.c_str()));
    Progress progress(" 壁紙に設定中... ", 0);
    entry->LoadPictureQuiet(picture, 0);
    PhxData* catalog = entry->Album() ? entry->Album()->Catalog() : nullptr;
    // The writer needs the catalog's formats, so an entry without an album or a catalog cannot be
    // written and takes the failure path.
    if (!catalog || !catalog->Formats()) throw PhxException(kWindNoSuchFile);
    WriteImageFile(*catalog->Formats(), path.c_str(), nullptr, picture, 0, StepProgress, nullptr);
    if (!SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()),
                               SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE))
      throw PhxException(kWindWriteProtected);
    // Committed only after the system has accepted the new wallpaper; until then any exception
    // brings the old file back.
    backup->Commit();
    set = true;
  } catch (const ImagingCancel&) {
    if (backup) backup->Restore();
  } catch (...) {
    // The old file is restored before the message appears, so it is already in place while the
    // user reads it.
    if (backup) backup->Restore();
    ShowCaughtException();
  }
  // Reached on success, cancel and failure alike, since neither handler throws on.
  FreeImage(picture);
  return set;
}

void CopyEntryToClipboard(HWND owner, PhxItemInfo* entry) {
  PhxMonitoringLock lock;
  // A null entry is allowed and does nothing; CmCopy relies on this when not exactly one entry is
  // marked.
  if (!entry || !entry->CheckReachable(true)) return;
  RunShowingFailure(owner, [&] {
    Progress progress(nullptr, 0);
    Progress::SetMessage(entry->Record().name, Progress::kCopy);
    entry->PutOnClipboard(StepProgress);
  });
}
