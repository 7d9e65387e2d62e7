#include "phx/panels/ViewerCommands.h"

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
  ViewerPairOf(pane, a, b);
  if (!a) return;
  if (second)
    BuiltInViewerShowPair(pane->Album(), b, a);
  else
    BuiltInViewerShowPair(pane->Album(), a, b);
}

namespace {

struct Enable {
  static void Area(TCommandEnabler& ce) {
    ce.Enable(GetBuiltInView() != nullptr);
    ce.SetCheck(IsViewerAreaOpen() ? 1 : 0);
  }
  static void CloseAll(TCommandEnabler& ce) { ce.Enable(AnyViewerShown()); }
  static void Enlarge(TCommandEnabler& ce) {
    ce.Enable(IsBuiltInViewerShown());
    ce.SetCheck(IsBuiltInViewerEnlarged() ? 1 : 0);
  }
  static void Bar(TCommandEnabler& ce, int position) {
    ce.Enable(IsBuiltInViewerShown());
    ce.SetCheck(GetBuiltInViewerBarPosition() == position ? 1 : 0);
  }
  static void Pair(TCommandEnabler& ce) { ce.Enable(CanShowViewerPair()); }
};

typedef TEventHandler TThis_;

#define VIEWER_COMMAND(id, call) CLASSLIB_ENTRY(Command, WM_COMMAND, id, 0, call; return 0;)
#define VIEWER_ENABLE(id, call) \
  CLASSLIB_ENTRY(CommandEnable, WM_COMMAND_ENABLE, id, 0, Enable::call(*(::TCommandEnabler*)lp_); return 0;)
#define VIEWER_BAR_ENABLE(id, position) \
  CLASSLIB_ENTRY(CommandEnable, WM_COMMAND_ENABLE, id, 0, Enable::Bar(*(::TCommandEnabler*)lp_, position); return 0;)

const TResponseTableEntry kViewerEntries[] = {
  VIEWER_COMMAND(10038, ViewerAreaCommand()),
  VIEWER_ENABLE(10038, Area),
  VIEWER_COMMAND(10039, if (IsBuiltInViewerShown()) ToggleBuiltInViewerEnlarged()),
  VIEWER_ENABLE(10039, Enlarge),
  VIEWER_COMMAND(10063, CloseAllViewersCommand()),
  VIEWER_ENABLE(10063, CloseAll),
  VIEWER_COMMAND(25064, SetBuiltInViewerBarPosition(0)),
  VIEWER_BAR_ENABLE(25064, 0),
  VIEWER_COMMAND(25065, SetBuiltInViewerBarPosition(1)),
  VIEWER_BAR_ENABLE(25065, 1),
  VIEWER_COMMAND(10423, BuiltInViewerSettingsCommand()),
  VIEWER_COMMAND(10035, ViewerPairCommand(false)),
  VIEWER_ENABLE(10035, Pair),
  VIEWER_COMMAND(10036, ViewerPairCommand(true)),
  VIEWER_ENABLE(10036, Pair),
  {TResponseTableEntry::End, 0, 0, 0, nullptr, nullptr},
};

}  // namespace

bool BuiltInViewerCommands::Find(TEventInfo& info) { return SearchEntries(kViewerEntries, info); }
