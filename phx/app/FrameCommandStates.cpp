/*
 * Decides which commands of the main window are enabled and which carry a check mark. The work is
 * in two steps: CurrentFrameCommandState reads the live windows, catalog, settings and viewers
 * into one plain state, and GetFrameCommandAvailability answers for a command id from that state
 * alone, without touching a window. Commands passed on to the album window are described by a bit
 * mask whose bit numbers are positions in kPassedOnCommands, so both steps have to walk the same
 * list. The cell sizes defined here also serve the commands that set them.
 */
#include "phx/app/FrameCommands.h"

#include "phx/app/PhxAppl.h"
#include "phx/app/PhxFrame.h"
#include "phx/core/base/PhxIds.h"
#include "phx/core/base/PhxRetouchLink.h"
#include "albumbase/PhxEnvironment.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/core/base/HelpContext.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/OlderCatalog.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/dialogs/ScannerAcquisition.h"
#include "phx/output/CdrStaging.h"
#include "phx/output/ExtensionTools.h"
#include "phx/panels/PhxBuiltInView.h"
#include "phx/panels/ViewerCommands.h"
#include "phx/panels/ViewerLayouts.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/PhxWindCommands.h"

namespace {

// The client layout of the main window and the pane of its current album window.
PhxSpace* LayoutOfFrame() {
  // Each step may be missing, and a client window of another class gives null through the
  // dynamic_cast, so callers test the result.
  PhxFrame* frame = GetAppl() ? GetAppl()->Frame() : nullptr;
  return frame ? dynamic_cast<PhxSpace*>(frame->GetClientWindow()) : nullptr;
}

// Answers a pane only together with its album; callers use pane->Album() without a further test.
PhxPane* PaneShown() {
  PhxSpace* space = LayoutOfFrame();
  PhxWind* w = space ? space->Current() : nullptr;
  return w && w->Pane() && w->Pane()->Album() ? w->Pane() : nullptr;
}

// Relies on the sort ids forming one run from CM_SORT_NAME to CM_SORT_EXIF. A different command
// numbered inside that run would be taken for a sort.
bool IsSortCommand(UINT id) { return id >= CM_SORT_NAME && id <= CM_SORT_EXIF; }

// Parts libraries have no file type, file date, shooting date or Exif text per entry.
bool SortsInPartsAlbums(UINT id) {
  // Names the refused orders and lets through everything else, even ids that are no sort, so it is
  // asked after IsSortCommand.
  return !(id == CM_SORT_TYPE || id == CM_SORT_FILE_SIZE || id == CM_SORT_DATE || id == CM_SORT_SHOOTING_DATE ||
           id == CM_SORT_EXIF);
}

}  // namespace

// 96 belongs to both sizes: it is the large cell of an album with ordinary thumbnails and the
// small cell of one with large thumbnails. A cell size can therefore be judged only together with
// the album's kAlbumLargeThumbnails flag.
int32_t LargeCellSize(bool largeThumbnails) { return largeThumbnails ? 144 : 96; }
int32_t SmallCellSize(bool largeThumbnails) { return largeThumbnails ? 96 : 64; }

// Fills in what can be found and leaves the defaults of FrameCommandState for the rest, so it can
// be called with no frame, no album window or no catalog. Enable in FrameCommands.cpp calls it
// anew for each command asked about, so a slow query added here is paid many times over.
FrameCommandState CurrentFrameCommandState() {
  FrameCommandState s;
  if (PhxSpace* space = LayoutOfFrame()) s.windows = space->CountWinds();
  if (PhxPane* pane = PaneShown()) {
    PhxCategory* album = pane->Album();
    s.pane = true;
    s.items = pane->Count();
    s.marked = pane->MarkedCount();
    s.albumKind = album->Kind();
    s.cellSize = album->Record().cellSize;
    s.largeThumbnails = (album->Record().flags & kAlbumLargeThumbnails) != 0;
    s.viewMode = album->Record().viewMode;
  }
  if (PhxData* catalog = GetCatalog()) {
    s.canUndo = catalog->CanUndo();
    s.canRedo = catalog->CanRedo();
  }
  s.olderCatalog = ZkbDatabaseExists();
  // A maker that is set says the bar can be made, not that it is on screen; whether it is ticked
  // comes from displayFlags and treePosition.
  const PhxDecorationMakers& makers = GetDecorationMakers();
  s.toolBarMade = makers.toolBar != nullptr;
  s.commandBarMade = makers.commandBar != nullptr;
  s.infoBarMade = makers.infoBar != nullptr;
  s.treePaneMade = makers.treePane != nullptr;
  s.displayFlags = GetGeneralSettingsA().displayFlags;
  s.treePosition = GetGeneralSettingsA().treePosition;
  if (PhxSpace* space = LayoutOfFrame()) {
    s.layout = true;
    s.sideBySide = space->IsSideBySide();
    // The window is tested first, so IsHeld is not asked about a window that does not exist.
    s.firstHeld = space->FirstWind() && space->IsHeld(space->FirstWind());
    s.secondHeld = space->SecondWind() && space->IsHeld(space->SecondWind());
    s.slimBar = space->IsSlimBarInUse();
    if (PhxWind* w = space->Current()) s.singleMarked = SingleMarkedEntry(*w) != nullptr;
  }
  s.twain = IsTwainLibraryInstalled();
  std::string associationTool;
  // The path itself is not used here. The search for a running window is made only when no path
  // was found.
  s.associationTool = GetRetouchExtPath(associationTool) || FindRetouchExtWindow() != nullptr;
  if (PhxPane* pane = PaneShown()) s.albumTakesScans = CanScanIntoAlbum(*pane->Album());
  if (PhxPane* pane = PaneShown()) {
    s.photoFilesForCd = CanWriteSelectionToCd(*pane);
    // One bit for each tool, counted from CM_EXTENSION_FIRST: the tool three ids after the first
    // sets 1u << 3, which is 8. The mask has room for 32 ids.
    for (UINT id = CM_EXTENSION_FIRST; id <= CM_EXTENSION_LAST; ++id)
      if (IsExtensionFunctionEnabled(id, pane)) s.extensionTools |= 1u << (id - CM_EXTENSION_FIRST);
  }
  s.helpFile = IsProgramHelpInstalled();
  s.viewerMade = GetBuiltInView() != nullptr;
  s.viewerAreaOpen = IsViewerAreaOpen();
  s.viewerShown = IsBuiltInViewerShown();
  s.viewerEnlarged = IsBuiltInViewerEnlarged();
  s.viewerBarPosition = GetBuiltInViewerBarPosition();
  s.anyViewer = AnyViewerShown();
  // Bit i stands for kPassedOnCommands[i], the same index PassedOnIndex answers. With 1u as the
  // base, the list may hold at most 32 commands.
  if (PhxSpace* space = LayoutOfFrame())
    if (PhxWind* w = space->Current())
      for (int i = 0; i < int(sizeof kPassedOnCommands / sizeof *kPassedOnCommands); ++i)
        if (w->HandlesCommand(kPassedOnCommands[i])) s.albumWindowCommands |= 1u << i;
  return s;
}

// Answers the bit number of a passed-on command in albumWindowCommands, or -1 for a command that
// is not in the list.
int PassedOnIndex(UINT id) {
  for (int i = 0; i < int(sizeof kPassedOnCommands / sizeof *kPassedOnCommands); ++i)
    if (kPassedOnCommands[i] == id) return i;
  return -1;
}

// The order of the tests matters: passed-on commands and sorts are answered first and return, so a
// case in the switch for one of their ids would not be reached.
FrameCommandAvailability GetFrameCommandAvailability(const FrameCommandState& s, UINT id) {
  FrameCommandAvailability a;
  a.handled = true;
  if (const int passed = PassedOnIndex(id); passed >= 0) {
    // A command at index 2 needs bit value 4 in the mask, and an album with at least one entry.
    // The CD and extension tests below can only narrow this answer.
    a.enabled = s.items > 0 && (s.albumWindowCommands & (1u << passed));
    if (id == CM_WRITE_CD) a.enabled = a.enabled && s.photoFilesForCd;
    if (id >= CM_EXTENSION_FIRST && id <= CM_EXTENSION_LAST)
      a.enabled = a.enabled && (s.extensionTools & (1u << (id - CM_EXTENSION_FIRST)));
    return a;
  }
  // Sets check to 1 or 0. A command that does not call it keeps the default of
  // FrameCommandAvailability and so makes no statement about a check mark.
  auto tick = [&](bool on) { a.check = on ? 1 : 0; };
  if (IsSortCommand(id)) {
    a.enabled = s.items > 0 && (s.albumKind != kPartsAlbum || SortsInPartsAlbums(id));
    return a;
  }
  switch (id) {
    case CM_SORT_POPUP: a.enabled = true; break;
    case CM_SORT_BUTTON: a.enabled = s.items > 0; break;
    case CM_UNDO: a.enabled = s.canUndo; break;
    case CM_REDO: a.enabled = s.canRedo; break;
    case CM_MARK_ALL:
    case CM_INVERT_MARKS: a.enabled = s.items > 0; break;
    case CM_CLEAR_MARKS: a.enabled = s.items > 0 && s.marked > 0; break;
    case CM_CELL_LARGE:
      a.enabled = s.pane;
      tick(s.pane && s.cellSize == LargeCellSize(s.largeThumbnails));
      break;
    case CM_CELL_SMALL:
      a.enabled = s.pane;
      tick(s.pane && s.cellSize == SmallCellSize(s.largeThumbnails));
      break;
    case CM_VIEW_LIST:
      a.enabled = s.pane;
      // Both modes are the list view to the user: ViewModeCommand turns the list into
      // kViewWallpaper when the album has a wallpaper.
      tick(s.pane && (s.viewMode == CM_VIEW_LIST || s.viewMode == kViewWallpaper));
      break;
    case CM_VIEW_DETAILS:
    case CM_VIEW_MEMO:
      a.enabled = s.pane;
      tick(s.pane && s.viewMode == static_cast<int32_t>(id));
      break;
    // The rebuild of the thumbnails starts from the album shown, as the refresh.
    case CM_REFRESH:
    // An empty reference album is refused, the same test RefreshCommand makes before it acts;
    // change the two together.
    case CM_REBUILD_THUMBNAILS: a.enabled = s.pane && (s.albumKind != kReferenceAlbum || s.items > 0); break;
    case CM_ONLY_ONE_WINDOW:
      a.enabled = s.windows > 0;
      tick(s.windows == 1);
      break;
    case CM_TREE_SPLIT:
    case CM_NEW_ALBUM:
    case CM_NEW_GROUP:
    case CM_NEW_FOLDER:
    case CM_REGISTER_PARTS:
    case CM_NEW_PARTS_FILE:
    case CM_SAVE_CSV: a.enabled = true; break;
    case CM_IMPORT_OLDER: a.enabled = s.olderCatalog; break;
    case CM_SEND_MAIL: a.enabled = s.items > 0; break;
    // The bars can be switched once their modules make them.
    case CM_TOOLBAR:
      a.enabled = s.toolBarMade;
      tick(s.displayFlags & kShowToolBar);
      break;
    case CM_COMMANDBAR:
      a.enabled = s.commandBarMade;
      // This flag hides, while those of the other two bars show. With displayFlags 0 the command
      // bar is ticked and the tool bar and info bar are not.
      tick(!(s.displayFlags & kHideCommandBar));
      break;
    case CM_INFOBAR:
      a.enabled = s.infoBarMade;
      tick(s.displayFlags & kShowInfoBar);
      break;
    case CM_TREE_LEFT:
    case CM_TREE_RIGHT:
    case CM_TREE_TOP:
    case CM_TREE_BOTTOM:
      a.enabled = s.treePaneMade;
      // The distance from CM_TREE_LEFT is the stored position: 0 ticks CM_TREE_LEFT itself, and 2
      // ticks the id two above it.
      tick(static_cast<int>(id) - CM_TREE_LEFT == s.treePosition);
      break;
    case CM_SIDE_BY_SIDE:
    case CM_STACKED:
    case CM_TOOL_SIDE_BY_SIDE:
    case CM_TOOL_STACKED:
      a.enabled = s.windows > 0;
      // Both sides of the comparison are yes or no, so exactly one command of a pair is ticked
      // when two windows are shown: with sideBySide false, the stacked ones match as false ==
      // false. With a single window the commands are enabled but unticked.
      tick(s.windows >= 2 && s.sideBySide == (id == CM_SIDE_BY_SIDE || id == CM_TOOL_SIDE_BY_SIDE));
      break;
    case CM_NOTHING_3: a.enabled = s.items > 0; break;
    // Each while its window exists; the first alone is not held (it fills the layout).
    case CM_MAXIMISE_FIRST:
      a.enabled = s.windows >= 1;
      tick(s.firstHeld);
      break;
    case CM_MAXIMISE_SECOND:
      a.enabled = s.windows >= 2;
      tick(s.secondHeld);
      break;
    case CM_SLIM_SPLIT:
      a.enabled = s.layout;
      tick(s.slimBar);
      break;
    case CM_SIMILAR_SEARCH: a.enabled = s.singleMarked; break;
    // The file-association tool is started from the program folder, or brought up running.
    case CM_START_ASSOCIATION: a.enabled = s.associationTool; break;
    // Scanning needs an installed TWAIN library; none is here without one.
    case CM_IMPORT_TWAIN:
    case CM_CHOOSE_SOURCE: a.enabled = s.twain; break;
    case CM_SCAN: a.enabled = s.twain && s.albumTakesScans; break;
    case CM_HELP_CONTENTS:
    case CM_HELP_INDEX:
    case CM_HELP_KEYWORD: a.enabled = s.helpFile; break;
    // The viewers: the area, its enlarged layout and its control bars while it shows.
    case CM_VIEWER_SYNC:
      a.enabled = s.viewerMade;
      tick(s.viewerAreaOpen);
      break;
    case CM_VIEWER_SPLIT:
      a.enabled = s.viewerShown;
      tick(s.viewerEnlarged);
      break;
    case CM_VIEWER_ZOOM0:
    case CM_VIEWER_ZOOM1:
      a.enabled = s.viewerShown;
      // The id's distance from CM_VIEWER_ZOOM0 is compared with the bar's position, so the two ids
      // must follow the order of the positions.
      tick(s.viewerBarPosition == static_cast<int>(id - CM_VIEWER_ZOOM0));
      break;
    case CM_CLOSE_VIEWERS: a.enabled = s.anyViewer; break;
    case CM_VIEWER_ONE:
    case CM_VIEWER_TWO: a.enabled = s.marked > 0; break;
    case CM_AUTO_BROWSE: a.enabled = s.pane; break;
    case CM_PHOTO_PRINT:
    case CM_ALBUM_PRINT:
    case CM_TABLE_PRINT:
    case CM_IMAGE_PRINT: a.enabled = s.items > 0; break;
    case CM_LABEL_PRINT:
    case CM_PRINT_SERVICE: a.enabled = s.marked == 1; break;
    // The active album window converts its marked photos.
    case CM_CONVERT_FILES: a.enabled = s.marked > 0; break;
    // The picture for mobile phones takes exactly one marked photo.
    case CM_CONVERT_FOR_MOBILE: a.enabled = s.marked == 1; break;
    // So does the batch rename, in a folder album.
    case CM_RENAME_TITLE:
    case CM_RENAME_DATE:
    case CM_RENAME_TIME:
    case CM_RENAME_UPPER:
    case CM_RENAME_LOWER: a.enabled = s.pane && s.marked > 0 && s.albumKind == kFolderAlbum; break;
    // The one place that clears handled: it tells the caller that this function has no answer for
    // the id, which is different from a command that is disabled.
    default: a.handled = false; break;
  }
  return a;
}

