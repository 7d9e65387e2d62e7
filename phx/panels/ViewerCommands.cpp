/*
 * Maps the main window's viewer commands to plain functions through a static response table that
 * BuiltInViewerCommands::Find searches. The functions keep no state of their own: each asks anew
 * for the built-in viewer, the active album pane or that album's viewer manager, and does without
 * whichever is absent. The same functions answer whether a command is checked or enabled.
 */
#include "phx/panels/ViewerCommands.h"

#include "phx/core/base/PhxIds.h"
#include "phx/core/catalog/AlbumViewers.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/panels/PhxBuiltInView.h"
#include "phx/panels/ViewerLayouts.h"
#include "phx/panels/ViewerSettingsDialog.h"
#include "phx/windows/PhxPane.h"
#include "platform/classlib/TEventHandler.h"

void ViewerAreaCommand() {
  PhxBuiltInView* v = GetBuiltInView();
  if (!v) return;
  // Height 0 means the area is collapsed. The area is opened explicitly only when
  // BuiltInViewerSync returns false.
  if (v->Height() == 0) {
    if (!BuiltInViewerSync()) OpenBuiltInViewerArea(0, 100, 0);
  } else {
    CloseBuiltInViewer(0);
    CloseBuiltInViewer(1);
  }
}

bool IsViewerAreaOpen() {
  PhxBuiltInView* v = GetBuiltInView();
  return v && v->Height() != 0;
}

// The quick viewers of the album shown; the other albums' went when it became active.
static AlbumViewers* ShownAlbumViewers() {
  PhxPane* pane = ActiveAlbumPane();
  PhxCategory* album = pane ? pane->Album() : nullptr;
  return album ? album->GetViewerManager() : nullptr;
}

void CloseAllViewersCommand() {
  if (AlbumViewers* viewers = ShownAlbumViewers()) viewers->CloseAll();
  CloseBuiltInViewer(0);
  CloseBuiltInViewer(1);
}

bool AnyViewerShown() {
  AlbumViewers* viewers = ShownAlbumViewers();
  return IsBuiltInViewerShown() || (viewers && viewers->Count() > 0);
}

bool CanShowViewerPair() {
  PhxPane* pane = ActiveAlbumPane();
  return pane && pane->MarkedCount() > 0;
}

void ViewerPairCommand(bool second) {
  PhxPane* pane = ActiveAlbumPane();
  if (!pane || !pane->Album() || pane->MarkedCount() == 0) return;
  PhxItemInfo *a, *b;
  // The pair always comes back in the same order; the second command only swaps it, so that photo
  // a lands in the other viewer.
  ViewerPairOf(pane, a, b);
  if (!a) return;
  if (second)
    BuiltInViewerShowPair(pane->Album(), b, a);
  else
    BuiltInViewerShowPair(pane->Album(), a, b);
}

namespace {

typedef TEventHandler TThis_;

// The call is pasted in as a statement, which is why an entry may hold an if. A comma outside
// parentheses would split the macro's argument.
#define VIEWER_COMMAND(id, call) CLASSLIB_ENTRY(Command, WM_COMMAND, id, 0, call; return 0;)

// The End entry stops the search and must stay last.
const TResponseTableEntry kViewerEntries[] = {
  VIEWER_COMMAND(CM_VIEWER_SYNC, ViewerAreaCommand()),
  VIEWER_COMMAND(CM_VIEWER_SPLIT, if (IsBuiltInViewerShown()) ToggleBuiltInViewerEnlarged()),
  VIEWER_COMMAND(CM_CLOSE_VIEWERS, CloseAllViewersCommand()),
  VIEWER_COMMAND(CM_VIEWER_ZOOM0, SetBuiltInViewerBarPosition(0)),
  VIEWER_COMMAND(CM_VIEWER_ZOOM1, SetBuiltInViewerBarPosition(1)),
  VIEWER_COMMAND(CM_VIEWER_SETTINGS, BuiltInViewerSettingsCommand()),
  VIEWER_COMMAND(CM_VIEWER_ONE, ViewerPairCommand(false)),
  VIEWER_COMMAND(CM_VIEWER_TWO, ViewerPairCommand(true)),
  {TResponseTableEntry::End, 0, 0, 0, nullptr, nullptr},
};

}  // namespace

bool BuiltInViewerCommands::Find(TEventInfo& info) { return SearchEntries(kViewerEntries, info); }
