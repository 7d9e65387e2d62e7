/*
 * Carries out the main window's menu and tool bar commands. FrameCommands::Find looks an event up
 * in kFrameEntries, and the entry found either runs a command function or, for an enable request,
 * answers through the state functions of FrameCommandStates.cpp. Each command finds the window,
 * pane, tree or catalog it works on afresh and does nothing when that is missing. Work that may
 * throw mostly runs inside RunReportingFailure, so an inner handler that cleans up has to rethrow
 * for the user to see the failure. A sort shares its keys with the comparison through gSortRun,
 * which is set only while the sort command is being built.
 */
#include "albumbase/PhxStrings.h"
#include "phx/app/FrameCommands.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "phx/app/AlbumErrorLog.h"
#include "phx/app/EntrySort.h"
#include "phx/app/PhxAppl.h"
#include "phx/app/PhxFrame.h"
#include "phx/core/base/PhxIds.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/BarGadgets.h"
#include "phx/controls/MainBars.h"
#include "phx/controls/PhxErrorLog.h"
#include "phx/controls/Progress.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/base/RecentPaths.h"
#include "phx/output/CsvDialogs.h"
#include "phx/output/SendToDialog.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/OlderCatalog.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/dialogs/FileDialogs.h"
#include "phx/dialogs/FolderDialogs.h"
#include "albumpicture/ImagingError.h"
#include "phx/imaging/PhxParts.h"
#include "phx/windows/FramePopups.h"
#include "phx/windows/PaneEntries.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxTreeWin.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/TreePaneSettings.h"
#include "platform/classlib/TEventHandler.h"

namespace {


// ---- where the commands act ---------------------------------------------------------------

PhxFrame* Frame() { return GetAppl() ? GetAppl()->Frame() : nullptr; }

PhxSpace* Space() {
  PhxFrame* frame = Frame();
  return frame ? dynamic_cast<PhxSpace*>(frame->GetClientWindow()) : nullptr;
}

PhxWind* ActiveWind() {
  PhxSpace* space = Space();
  return space ? space->Current() : nullptr;
}

// Answers null for a pane without an album, so the commands use pane->Album() without testing it.
PhxPane* ActivePane() {
  PhxWind* w = ActiveWind();
  return w && w->Pane() && w->Pane()->Album() ? w->Pane() : nullptr;
}

// Null also when the frame's tree pane is a window of another class; the commands then carry on
// without updating the tree.
PhxTreeWin* TreePane() {
  PhxFrame* frame = Frame();
  return frame ? dynamic_cast<PhxTreeWin*>(frame->TreePane()) : nullptr;
}

HWND MainHandle() {
  PhxFrame* frame = Frame();
  return frame ? frame->HWindow : nullptr;
}

// A command's failure is shown once, here; a cancel by the user is no failure.
template <class F>
void RunReportingFailure(F f) {
  // Runs f at once. The two cancel types must be caught before the catch-all, or a cancel would be
  // shown as an error. ShowCaughtException gets no exception passed, so it has to be called inside
  // the handler, while the exception is still the current one.
  try {
    f();
  } catch (const ImagingCancel&) {
  } catch (const xcancel&) {
  } catch (...) {
    ShowCaughtException(MainHandle());
  }
}

// ---- sorting --------------------------------------------------------------------------------

// The sort keys of one run, which the comparator (a plain function, as the edit wants it)
// reads: each entry's key is taken once, not at every comparison.
struct SortRun {
  // Looked up by the entry's address. A SortKey holds pointers as well as copies, so the entries
  // have to stay in place while the run lasts.
  std::map<const PhxItemInfo*, SortKey> keys;
  EntryComparison compare = nullptr;
};
// The run in progress, or null when no sort is being built. There is one pointer for the whole
// program, so sorts cannot be nested or run side by side.
SortRun* gSortRun = nullptr;

// Works only while gSortRun is set. An entry for which no key was taken makes at() throw instead
// of being compared with an empty key. The album's direction plays no part in the answer.
int CompareEntries(const PhxItemInfo* a, const PhxItemInfo* b) {
  return gSortRun->compare(gSortRun->keys.at(a), gSortRun->keys.at(b));
}

// An undoable sort that carries its own entries. The order of the bases matters: they are built as
// declared, so the holder exists before ItemInfoSort is given the address of entries, and it is
// destroyed after it.
class WindItemSort : private PaneEntriesHolder, public ItemInfoSort {
 public:
  WindItemSort(PhxWind& w, Comparator compare) : PaneEntriesHolder(w.Pane(), &w), ItemInfoSort(&entries, compare) {}
};

// The picture is also the button's memory: SortWithButton reads it back to repeat the last order.
// Without a tool bar or sort button nothing is remembered.
void SetSortButtonPicture(int id) {
  PhxFrame* frame = Frame();
  PhxToolBar* bar = frame ? FindToolBar(frame) : nullptr;
  if (bar && bar->SortButton()) {
    bar->SortButton()->SetPicture(id);
    bar->Invalidate(false);
  }
}

// Each sort flips the album's direction, so the same order asked twice turns round; the
// new order becomes the undoable edit only when anything moved.
void SortActiveWindow(int id) {
  PhxWind* w = ActiveWind();
  PhxPane* pane = ActivePane();
  if (!w || !pane) return;
  PhxCategory* album = pane->Album();
  // Flipped before the sort and outside the failure handling, so it stays flipped even when no
  // entry moves: 0 becomes 1, and any other value becomes 0.
  album->SetSortDirection(album->SortDirection() ? 0 : 1);
  SetSortButtonPicture(id);
  RunReportingFailure([&] {
    PhxMonitoringLock lock;
    SortRun run;
    run.compare = GetEntryComparison(id);
    // All the keys are taken before gSortRun is set, so a failure while reading an entry leaves
    // the pointer null. An entry that appeared twice would keep its first key, as emplace does not
    // replace.
    for (int i = 0; i < pane->Count(); ++i) run.keys.emplace(pane->Entry(i), SortKeyOf(*pane->Entry(i)));
    gSortRun = &run;
    std::unique_ptr<WindItemSort> command;
    try {
      // The comparison is needed during this construction, which is why gSortRun is set just
      // before and cleared just after. The handler clears it on a failure too, because run is a
      // local and the pointer would otherwise outlive it.
      command = std::make_unique<WindItemSort>(*w, CompareEntries);
    } catch (...) {
      gSortRun = nullptr;
      throw;
    }
    gSortRun = nullptr;
    // release() gives the command up to the catalog as the edit to undo. When nothing was applied,
    // the unique_ptr deletes the command and the previous edit stays. From here on gSortRun is
    // null, so CompareEntries can no longer be called.
    if (command->IsApplied()) album->Catalog()->SetLastCommand(command.release());
  });
}

void SortWithButton() {
  PhxFrame* frame = Frame();
  PhxToolBar* bar = frame ? FindToolBar(frame) : nullptr;
  // Repeats the order whose picture the button shows. A missing bar or button, or a picture key
  // outside the sort ids, falls back to the name order, so SortActiveWindow gets an id of the sort
  // range.
  const int id = bar && bar->SortButton() ? bar->SortButton()->PictureKey() : CM_SORT_NAME;
  SortActiveWindow(id >= CM_SORT_NAME && id <= CM_SORT_EXIF ? id : CM_SORT_NAME);
}

// ---- undo, marks, cells, views ---------------------------------------------------------------

void UndoOrRedo(bool redo) {
  PhxData* catalog = GetCatalog();
  if (!catalog) return;
  RunReportingFailure([&] {
    if (redo)
      catalog->Redo();
    else
      catalog->Undo();
  });
}

void MarkCommand(UINT id) {
  PhxPane* pane = ActivePane();
  if (!pane) return;
  if (id == CM_MARK_ALL)
    pane->MarkAll();
  else if (id == CM_INVERT_MARKS)
    pane->InvertMarks();
  else
    pane->ClearSelection();
  // A menu or tool bar click may have left the focus elsewhere; giving it to the pane lets the
  // keyboard act on the marks just changed.
  if (pane->HWindow) ::SetFocus(pane->HWindow);
}

void CellSizeCommand(UINT id) {
  PhxPane* pane = ActivePane();
  if (!pane) return;
  // The album's thumbnail flag picks the pair of sizes, as it does for the check marks: large
  // means 144 with the flag and 96 without. Using the same two functions in both places keeps the
  // tick in step with the size set here.
  const bool large = (pane->Album()->Record().flags & kAlbumLargeThumbnails) != 0;
  pane->SetCellSize(id == CM_CELL_LARGE ? LargeCellSize(large) : SmallCellSize(large));
  pane->Album()->SetChanged();
}

// The list view over a wallpaper is the list view of an album that has one.
void ViewModeCommand(UINT id) {
  PhxPane* pane = ActivePane();
  if (!pane) return;
  int mode = static_cast<int>(id);
  // Only the list is replaced; the details and memo views are set as asked, whether or not the
  // album has a wallpaper. The check mark counts kViewWallpaper as the list view.
  if (mode == CM_VIEW_LIST && pane->Album()->Record().wallpaperIndex != 0) mode = kViewWallpaper;
  pane->SetViewMode(mode);
}

void RefreshCommand() {
  PhxPane* pane = ActivePane();
  if (!pane) return;
  // Repeats the test behind the enabled state, so that the command does nothing for an empty
  // reference album even if it arrives without that state having been asked.
  if (pane->Album()->Kind() == kReferenceAlbum && pane->Count() == 0) return;
  PhxMonitoringLock lock;
  pane->RefreshAll();
}

// Keeps the active album window and closes the others.
void OnlyOneWindowCommand() {
  PhxSpace* space = Space();
  PhxWind* keep = space ? space->Current() : nullptr;
  if (!keep) return;
  for (PhxWind* w = space->FirstWind(); w;) {
    // The next window is fetched before w is closed, because w can no longer be asked for its
    // neighbour afterwards.
    PhxWind* next = space->NextWind(w);
    if (w != keep) space->CloseWind(w);
    w = next;
  }
  // One layout after the loop, when the remaining window is the only one left to place.
  space->Layout();
}

// The tool bar's pair buttons: with two windows shown they leave one, else they show the
// pair side by side (10431) or stacked (10432).
void ToolPairCommand(UINT id) {
  PhxSpace* space = Space();
  if (!space) return;
  // Either button closes the pair, whichever way it is arranged: pressing the stacked button while
  // two windows stand side by side leaves one window and does not rearrange them.
  if (space->CountWinds() >= 2)
    OnlyOneWindowCommand();
  else
    space->ShowPair(id == CM_TOOL_SIDE_BY_SIDE);
}

// Swaps the shares of the album tree and the album area: the tree takes what the album
// area has now.
void TreeSplitCommand() {
  PhxFrame* frame = Frame();
  TWindow* tree = frame ? frame->TreePane() : nullptr;
  TWindow* client = frame ? frame->GetClientWindow() : nullptr;
  // Both windows need a handle, since their rectangles are read from Windows below.
  if (!tree || !tree->HWindow || !client || !client->HWindow) return;
  // The frame's client rectangle starts at 0,0, while GetWindowRect answers in screen coordinates.
  // The tree's and the album area's rectangles are therefore mapped into the frame before they are
  // compared with it; a RECT is mapped as its two corner points.
  RECT fc, tr, cr;
  ::GetClientRect(frame->HWindow, &fc);
  ::GetWindowRect(tree->HWindow, &tr);
  ::GetWindowRect(client->HWindow, &cr);
  ::MapWindowPoints(nullptr, frame->HWindow, reinterpret_cast<POINT*>(&tr), 2);
  ::MapWindowPoints(nullptr, frame->HWindow, reinterpret_cast<POINT*>(&cr), 2);
  const int position = GetGeneralSettingsA().treePosition;
  int size;
  // Positions from 2 up split the height; 0 and 1 split the width, with the tree on the left at 0
  // and on the right at 1.
  if (position >= 2) {
    size = fc.bottom - TreePaneHeight();
  } else {
    // Starts from the left edge of whichever pane stands on the left, so that anything docked
    // before it is not counted. With a frame 1000 wide, that edge at 20 and a tree of 250, the
    // tree gets 1000 - 20 - 250 = 730.
    const int left = position == 0 ? tr.left : cr.left;
    size = fc.right - left - TreePaneWidth();
  }
  frame->SetTreePaneSize(size);
}

// ---- new albums, groups, folders and parts files ----------------------------------------------

// A new reference album in the album tree's remembered group: its window opens and the
// tree starts renaming it. A failure takes the album away again.
void NewAlbumCommand() {
  PhxData* catalog = GetCatalog();
  if (!catalog) return;
  // The last command is cleared before the catalog gains an album, and stays cleared if making the
  // album fails.
  catalog->SetLastCommand(nullptr);
  // Declared outside the lambda's try block so that the handler can tell how far the work got:
  // still null means that no album was made and there is nothing to take back.
  PhxCategory* album = nullptr;
  RunReportingFailure([&] {
    try {
      album = catalog->NewReferenceAlbum();
      catalog->SetActiveAlbum(album);
      // The window and the tree are both optional; without them the album is still made and set
      // active.
      if (PhxSpace* space = Space()) space->ShowAlbum(album);
      if (PhxTreeWin* tree = TreePane()) tree->AddAlbumNode(album, 0);
    } catch (...) {
      if (album) {
        // Taken back in the reverse sense: the window and the tree node, which show the album, go
        // before the catalog removes the album itself. The failure may have come before the window
        // opened, so WindOfAlbum is tested.
        if (PhxSpace* space = Space())
          if (PhxWind* w = space->WindOfAlbum(album)) space->CloseWind(w);
        if (PhxTreeWin* tree = TreePane()) tree->RemoveAlbumNode(album);
        catalog->RemoveAlbum(album);
      }
      // Passed on to RunReportingFailure, which shows the message; without it the album would
      // vanish with no word to the user.
      throw;
    }
  });
}

// A new group under the remembered group of the tree that has the focus, else under the
// root; the tree starts renaming it.
void NewGroupCommand() {
  PhxData* catalog = GetCatalog();
  if (!catalog) return;
  catalog->SetLastCommand(nullptr);
  PhxTreeWin* tree = TreePane();
  PhxTree* focused = tree ? tree->FocusedTree() : nullptr;
  PhxGroup* parent = focused ? focused->RememberedGroup() : nullptr;
  // Reached when there is no tree, when no tree has the focus, or when the focused one remembers
  // no group.
  if (!parent) parent = catalog->Root();
  PhxGroup* group = nullptr;
  RunReportingFailure([&] {
    try {
      // The group gets its catalog and parent on construction and is not deleted here; on a
      // failure RemoveGroup takes it back. If the constructor itself throws, group is still null
      // and the handler has nothing to undo.
      group = new PhxGroup(catalog, parent, nullptr);
      if (tree) tree->AddGroupNode(group, 0);
    } catch (...) {
      if (group) {
        // The node goes before the group it shows.
        if (tree) tree->RemoveGroupNode(group);
        catalog->RemoveGroup(group);
      }
      throw;
    }
  });
}

// A new folder below the remembered parent, registered as a folder album.
void NewFolderCommand() {
  PhxAppl* app = GetAppl();
  if (!app) return;
  RememberedPaths& remembered = GetRememberedPaths();
  char location[MAX_PATH] = {};
  // Nothing may be remembered yet, in which case the dialog starts with an empty location.
  // snprintf cuts a path that is too long for the buffer and still ends it with a zero.
  std::snprintf(location, sizeof location, "%s", remembered.Get(0) ? remembered.Get(0) : "");
  char path[MAX_PATH] = {};
  if (!AskNewFolderName(path, location, MainHandle())) return;
  std::string folder = path;
  RemoveBackslash(&folder[0]);
  // RemoveBackslash shortens the text in place, but the string keeps its old length. Assigning
  // from c_str() cuts it at the new end: "D:\Photos\" has 10 characters before and "D:\Photos" has
  // 9 after. Without this the string would carry a zero character at its end.
  folder = folder.c_str();
  // A folder that appeared since the name was asked (another program made it) was not made
  // here: it is not registered as the new one.
  if (IsDriveRoot(folder.c_str()) || !::CreateDirectoryA(folder.c_str(), nullptr)) {
    // Reached for a drive root, for which no folder creation is tried, and whenever Windows
    // refuses to make the folder, including when one of that name exists.
    ShowMessageRes(kMsgFolderNotMade, MainHandle());
    return;
  }
  RunReportingFailure([&] {
    app->RegisterPath(folder.c_str());
    std::string parent = GetFolderOf(folder.c_str());
    RemoveBackslash(&parent[0]);
    // Done after the registration, so a folder that could not be registered does not change where
    // the next dialog starts. The parent needs no cutting as above, since it is read through
    // c_str() here.
    remembered.Set(0, parent.c_str());
  });
}

void RegisterPartsCommand() {
  PhxAppl* app = GetAppl();
  char path[MAX_PATH] = {};
  // A cancelled dialog ends the command without a message, as does a missing application.
  if (!app || !OpenPartsFileDialog(path, &GetRecentFolders())) return;
  RunReportingFailure([&] { app->RegisterPath(path); });
}

void NewPartsFileCommand() {
  PhxAppl* app = GetAppl();
  char path[MAX_PATH] = {};
  char title[64] = {};
  if (!app || !SavePartsFileDialog(path, title, &GetRecentFolders())) return;
  // Asked before the library is created, so an existing parts file is refused and not written
  // over.
  if (FileExists(path)) {
    ShowMessageRes(kMsgPartsFileExists, MainHandle());
    return;
  }
  if (!CreatePartsLibraryFile(path, title)) {
    ShowMessageRes(kMsgPartsWrite, MainHandle());
    return;
  }
  // Registration comes last, when the file is known to exist. If it fails, the user sees the error
  // and the new file stays on disk.
  RunReportingFailure([&] { app->RegisterPath(path); });
}

// ---- the older catalog --------------------------------------------------------------------

// What the user sees of the import: each album's name (numbered among several) as progress,
// and each new album shown in the tree and opened in its window.
class ImportShown : public OlderImportObserver {
 public:
  // Keeps a reference, so the catalog has to outlive the observer; ImportOlderCommand makes it as
  // a local for the length of one import.
  explicit ImportShown(PhxData& catalog) : catalog_(catalog) {}
  void AlbumStarting(int number, int count, const char* name) override {
    Progress::SetMessage(OlderImportProgressText(number, count, name).c_str(), Progress::kImport);
  }
  void AlbumImported(PhxCategory& album) override {
    if (PhxTreeWin* tree = TreePane()) {
      // The tree is filled again first, so that it holds a node for the new album before it is
      // told to show it.
      tree->Fill();
      tree->ShowAlbum(album);
    }
    // The open command carries no album, so the album has to be made the active one before the
    // message goes out. SendMessage returns after the command has been handled, so each window is
    // opened before the import goes on.
    catalog_.SetActiveAlbum(&album);
    if (HWND main = MainHandle()) ::SendMessageA(main, WM_COMMAND, CM_OPEN_ACTIVE_ALBUM, 0);
  }

 private:
  PhxData& catalog_;
};

void ImportOlderCommand() {
  PhxData* catalog = GetCatalog();
  if (!catalog || !ZkbDatabaseExists()) return;
  // Asked before anything is changed: a refusal leaves the last command in place.
  if (!AskYesNoResFor(MainHandle(), MB_ICONQUESTION, kMsgStartImport)) return;
  catalog->SetLastCommand(nullptr);
  // Lives outside the lambda so that it can be read after a failure; it then still holds 0,
  // because the assignment is not reached when the import throws.
  int made = 0;
  RunReportingFailure([&] {
    PhxMonitoringLock lock;
    PhxErrorLog log(true, false);
    // Writes into log, so log is declared first and destroyed last. The same holds for shown and
    // database, which must stay alive until the import returns.
    AlbumErrorLog errors(log);
    errors.SetTitle("以下の%sがｲﾝﾎﾟｰﾄできませんでした。", kFolderAlbum);
    Progress progress(" 分類のｲﾝﾎﾟｰﾄ中... ", 0);
    ZkbDatabase database;
    ImportShown shown(*catalog);
    made = ImportOlderCatalog(*catalog, database, &errors, &shown);
  });
  // A last fill for the finished import. It is skipped when nothing was made or the import broke
  // off; albums shown before that have already refreshed the tree one by one.
  if (made > 0)
    if (PhxTreeWin* tree = TreePane()) tree->Fill();
}

// The CSV list of the album tree's albums; the catalog may not be there in a test's frame.
void CsvListCommand() {
  if (PhxData* catalog = GetCatalog()) CsvExportCommand(*catalog);
}

// The active album window's marked photos (all of them when none is marked) to a SendTo target.
void SendCommand() {
  if (PhxPane* pane = ActivePane(); pane && pane->Count() > 0) SendPicturesCommand(*pane, 0);
}

// ---- commands of the album window ----------------------------------------------------------

void PassOnToAlbumWindow(UINT id) {
  // Sent only when the window exists, the album has entries and the window answers for the
  // command, the same conditions that set its bit in the command state. With SendMessage the
  // command is finished when this returns.
  PhxWind* w = ActiveWind();
  PhxPane* pane = ActivePane();
  // Only to a window that carries the command: one that does not would hand it back here.
  if (w && pane && pane->Count() > 0 && w->HWindow && w->HandlesCommand(id))
    ::SendMessageA(w->HWindow, WM_COMMAND, id, 0);
}

// ---- the table --------------------------------------------------------------------------------

void Enable(TCommandEnabler& ce) {
  // Takes a fresh state for each command asked about, so the answer cannot be out of date within
  // one round of menu updates.
  const FrameCommandAvailability a = GetFrameCommandAvailability(CurrentFrameCommandState(), ce.GetId());
  ce.Enable(a.enabled);
  // A negative check means the command has no check mark to speak of, and the enabler's mark is
  // left as it is; 0 clears it and any higher value sets it.
  if (a.check >= 0) ce.SetCheck(a.check ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

typedef TEventHandler TThis_;

// The call is pasted in as a statement and followed by return 0, so it is evaluated when the
// command arrives, not when the table is built.
#define FRAME_COMMAND(id, call) CLASSLIB_ENTRY(Command, WM_COMMAND, id, 0, call; return 0;)
// An enable request brings its TCommandEnabler as a pointer in the message's long parameter;
// Enable writes the answer into that object.
#define FRAME_ENABLE(id) CLASSLIB_ENTRY(CommandEnable, WM_COMMAND_ENABLE, id, 0, Enable(*(::TCommandEnabler*)lp_); return 0;)
// Two entries under one id, the command and its state. The list further down uses FRAME_ENABLE
// alone for commands that are carried out elsewhere.
#define FRAME_ENTRY(id, call) FRAME_COMMAND(id, call), FRAME_ENABLE(id)

// A new command needs its entry here and an answer in GetFrameCommandAvailability, or it falls to
// the default there. CM_NOTHING_3 has an empty call: it is taken and does nothing. The extension
// tools are written out one id at a time, so a longer range needs more entries. The End entry has
// to stay last, as it closes the table.
const TResponseTableEntry kFrameEntries[] = {
  FRAME_ENTRY(CM_SORT_NAME, SortActiveWindow(CM_SORT_NAME)),
  FRAME_ENTRY(CM_SORT_TYPE, SortActiveWindow(CM_SORT_TYPE)),
  FRAME_ENTRY(CM_SORT_FILE_SIZE, SortActiveWindow(CM_SORT_FILE_SIZE)),
  FRAME_ENTRY(CM_SORT_DATE, SortActiveWindow(CM_SORT_DATE)),
  FRAME_ENTRY(CM_SORT_COLOURS, SortActiveWindow(CM_SORT_COLOURS)),
  FRAME_ENTRY(CM_SORT_PICTURE_SIZE, SortActiveWindow(CM_SORT_PICTURE_SIZE)),
  FRAME_ENTRY(CM_SORT_COLUMN_SIZE, SortActiveWindow(CM_SORT_COLUMN_SIZE)),
  FRAME_ENTRY(CM_SORT_MEMO, SortActiveWindow(CM_SORT_MEMO)),
  FRAME_ENTRY(CM_SORT_KEYWORDS, SortActiveWindow(CM_SORT_KEYWORDS)),
  FRAME_ENTRY(CM_SORT_RESOLUTION, SortActiveWindow(CM_SORT_RESOLUTION)),
  FRAME_ENTRY(CM_SORT_SHOOTING_DATE, SortActiveWindow(CM_SORT_SHOOTING_DATE)),
  FRAME_ENTRY(CM_SORT_EXIF, SortActiveWindow(CM_SORT_EXIF)),
  FRAME_ENTRY(CM_SORT_POPUP, ShowFramePopupMenu(kSortPopup)),
  FRAME_ENTRY(CM_SORT_BUTTON, SortWithButton()),
  FRAME_ENTRY(CM_UNDO, UndoOrRedo(false)),
  FRAME_ENTRY(CM_REDO, UndoOrRedo(true)),
  FRAME_ENTRY(CM_MARK_ALL, MarkCommand(CM_MARK_ALL)),
  FRAME_ENTRY(CM_INVERT_MARKS, MarkCommand(CM_INVERT_MARKS)),
  FRAME_ENTRY(CM_CLEAR_MARKS, MarkCommand(CM_CLEAR_MARKS)),
  FRAME_ENTRY(CM_CELL_LARGE, CellSizeCommand(CM_CELL_LARGE)),
  FRAME_ENTRY(CM_CELL_SMALL, CellSizeCommand(CM_CELL_SMALL)),
  FRAME_ENTRY(CM_VIEW_LIST, ViewModeCommand(CM_VIEW_LIST)),
  FRAME_ENTRY(CM_VIEW_DETAILS, ViewModeCommand(CM_VIEW_DETAILS)),
  FRAME_ENTRY(CM_VIEW_MEMO, ViewModeCommand(CM_VIEW_MEMO)),
  FRAME_ENTRY(CM_REFRESH, RefreshCommand()),
  FRAME_ENTRY(CM_ONLY_ONE_WINDOW, OnlyOneWindowCommand()),
  FRAME_ENTRY(CM_TREE_SPLIT, TreeSplitCommand()),
  FRAME_ENTRY(CM_NEW_ALBUM, NewAlbumCommand()),
  FRAME_ENTRY(CM_NEW_GROUP, NewGroupCommand()),
  FRAME_ENTRY(CM_NEW_FOLDER, NewFolderCommand()),
  FRAME_ENTRY(CM_REGISTER_PARTS, RegisterPartsCommand()),
  FRAME_ENTRY(CM_NEW_PARTS_FILE, NewPartsFileCommand()),
  FRAME_ENTRY(CM_IMPORT_OLDER, ImportOlderCommand()),
  FRAME_ENTRY(CM_TOOL_SIDE_BY_SIDE, ToolPairCommand(CM_TOOL_SIDE_BY_SIDE)),
  FRAME_ENTRY(CM_TOOL_STACKED, ToolPairCommand(CM_TOOL_STACKED)),
  FRAME_ENTRY(CM_NOTHING_3, (void)0),
  FRAME_ENTRY(CM_SAVE_HTML, PassOnToAlbumWindow(CM_SAVE_HTML)),
  FRAME_ENTRY(CM_SAVE_CSV, CsvListCommand()),
  FRAME_ENTRY(CM_SEND_MAIL, SendCommand()),
  FRAME_ENTRY(CM_CONVERT_FILES, PassOnToAlbumWindow(CM_CONVERT_FILES)),
  FRAME_ENTRY(CM_CONVERT_FOR_MOBILE, PassOnToAlbumWindow(CM_CONVERT_FOR_MOBILE)),
  FRAME_ENTRY(CM_RENAME_TITLE, PassOnToAlbumWindow(CM_RENAME_TITLE)),
  FRAME_ENTRY(CM_RENAME_DATE, PassOnToAlbumWindow(CM_RENAME_DATE)),
  FRAME_ENTRY(CM_RENAME_TIME, PassOnToAlbumWindow(CM_RENAME_TIME)),
  FRAME_ENTRY(CM_RENAME_UPPER, PassOnToAlbumWindow(CM_RENAME_UPPER)),
  FRAME_ENTRY(CM_RENAME_LOWER, PassOnToAlbumWindow(CM_RENAME_LOWER)),
  FRAME_ENTRY(CM_SLIDE_SETTINGS, PassOnToAlbumWindow(CM_SLIDE_SETTINGS)),
  FRAME_ENTRY(CM_SAVE_AVI, PassOnToAlbumWindow(CM_SAVE_AVI)),
  FRAME_ENTRY(CM_SLIDE_SHOW, PassOnToAlbumWindow(CM_SLIDE_SHOW)),
  FRAME_ENTRY(CM_SAVE_SLIDES, PassOnToAlbumWindow(CM_SAVE_SLIDES)),
  FRAME_ENTRY(CM_WRITE_CD, PassOnToAlbumWindow(CM_WRITE_CD)),
  FRAME_ENTRY(CM_EXTENSION_FIRST, PassOnToAlbumWindow(CM_EXTENSION_FIRST)),
  FRAME_ENTRY(CM_EXTENSION_FIRST + 1, PassOnToAlbumWindow(CM_EXTENSION_FIRST + 1)),
  FRAME_ENTRY(CM_EXTENSION_FIRST + 2, PassOnToAlbumWindow(CM_EXTENSION_FIRST + 2)),
  FRAME_ENTRY(CM_EXTENSION_FIRST + 3, PassOnToAlbumWindow(CM_EXTENSION_FIRST + 3)),
  FRAME_ENTRY(CM_EXTENSION_FIRST + 4, PassOnToAlbumWindow(CM_EXTENSION_FIRST + 4)),
  FRAME_ENTRY(CM_EXTENSION_FIRST + 5, PassOnToAlbumWindow(CM_EXTENSION_FIRST + 5)),
  FRAME_ENTRY(CM_EXTENSION_FIRST + 6, PassOnToAlbumWindow(CM_EXTENSION_FIRST + 6)),
  FRAME_ENTRY(CM_EXTENSION_FIRST + 7, PassOnToAlbumWindow(CM_EXTENSION_FIRST + 7)),
  FRAME_ENTRY(CM_EXTENSION_FIRST + 8, PassOnToAlbumWindow(CM_EXTENSION_FIRST + 8)),
  FRAME_ENTRY(CM_EXTENSION_LAST, PassOnToAlbumWindow(CM_EXTENSION_LAST)),
  // The application carries these commands; their states are decided here with the rest.
  FRAME_ENABLE(CM_TOOLBAR), FRAME_ENABLE(CM_COMMANDBAR), FRAME_ENABLE(CM_INFOBAR),
  FRAME_ENABLE(CM_TREE_LEFT), FRAME_ENABLE(CM_TREE_RIGHT), FRAME_ENABLE(CM_TREE_TOP), FRAME_ENABLE(CM_TREE_BOTTOM),
  FRAME_ENABLE(CM_SIDE_BY_SIDE), FRAME_ENABLE(CM_STACKED), FRAME_ENABLE(CM_MAXIMISE_FIRST),
  FRAME_ENABLE(CM_MAXIMISE_SECOND), FRAME_ENABLE(CM_SLIM_SPLIT), FRAME_ENABLE(CM_SIMILAR_SEARCH),
  FRAME_ENABLE(CM_REBUILD_THUMBNAILS), FRAME_ENABLE(CM_START_ASSOCIATION),
  FRAME_ENABLE(CM_IMPORT_TWAIN), FRAME_ENABLE(CM_CHOOSE_SOURCE), FRAME_ENABLE(CM_SCAN),
  FRAME_ENABLE(CM_HELP_CONTENTS), FRAME_ENABLE(CM_HELP_INDEX), FRAME_ENABLE(CM_HELP_KEYWORD),
  FRAME_ENABLE(CM_VIEWER_SYNC), FRAME_ENABLE(CM_VIEWER_SPLIT), FRAME_ENABLE(CM_VIEWER_ZOOM0),
  FRAME_ENABLE(CM_VIEWER_ZOOM1), FRAME_ENABLE(CM_CLOSE_VIEWERS), FRAME_ENABLE(CM_VIEWER_ONE),
  FRAME_ENABLE(CM_VIEWER_TWO), FRAME_ENABLE(CM_AUTO_BROWSE),
  FRAME_ENABLE(CM_PHOTO_PRINT), FRAME_ENABLE(CM_IMAGE_PRINT), FRAME_ENABLE(CM_PRINT_SERVICE),
  FRAME_ENABLE(CM_TABLE_PRINT), FRAME_ENABLE(CM_LABEL_PRINT), FRAME_ENABLE(CM_ALBUM_PRINT),
  {TResponseTableEntry::End, 0, 0, 0, nullptr, nullptr},
};

}  // namespace

// Answers whether the table has an entry for the event; the details of the match are left in info
// for the caller to dispatch.
bool FrameCommands::Find(TEventInfo& info) { return SearchEntries(kFrameEntries, info); }
