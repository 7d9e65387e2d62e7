// What the search asks of the album program's windows: the album panes that hold albums,
// the tree pane's two trees, and the main frame's active pane. The find command itself, and
// the similar search and keyword input on an album window's marked photos.
#include "phx/app/SearchHost.h"

#include <windows.h>

#include <vector>

#include "phx/app/PhxAppl.h"
#include "phx/app/PhxFrame.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/search/KeywordDialogs.h"
#include "phx/search/SearchResults.h"
#include "phx/search/SearchRun.h"
#include "phx/search/SimilarSearch.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/PhxWindCommands.h"
#include "phx/windows/PhxTree.h"
#include "phx/windows/PhxTreeWin.h"

namespace {

PhxPane* PaneOf(PhxCategory& album) { return FindPaneShowing(album); }

PhxTreeWin* TreeWin() {
  PhxAppl* app = GetAppl();
  PhxFrame* frame = app ? app->Frame() : nullptr;
  return frame ? dynamic_cast<PhxTreeWin*>(frame->TreePane()) : nullptr;
}

HWND TreeHandle(PhxTree* tree) { return tree ? tree->HWindow : nullptr; }

class ProgramSearchView : public SearchView {
 public:
  bool HasAlbumWindow(PhxCategory& album) override { return PaneOf(album) != nullptr; }
  void ReloadAlbumPane(PhxCategory& album) override {
    if (PhxPane* p = PaneOf(album)) {
      p->ClearSelection();
      p->Reload();
      ::UpdateWindow(p->HWindow);
    }
  }
  void RefreshAlbumPane(PhxCategory& album) override {
    if (PhxPane* p = PaneOf(album)) p->RefreshAll();
  }
  // An album a search names is chosen in the tree whether or not the tree has the focus, so
  // that the next find goes on from it; the results album keeps following the focus.
  void SelectAlbumInTree(PhxCategory* album) override {
    if (!album) return;
    if (PhxData* catalog = GetCatalog()) catalog->SetActiveAlbum(album);
    PhxTreeWin* t = TreeWin();
    if (!t) return;
    if (IsSearchResultsAlbum(album))
      t->SelectAlbum(album);
    else
      t->SelectAlbumInTree(album);
  }
  void OpenActiveAlbum() override {
    if (PhxTreeWin* t = TreeWin()) t->OpenActiveAlbum();
  }
  void ShowNewAlbum(PhxCategory& album) override {
    if (PhxData* catalog = GetCatalog()) catalog->SetActiveAlbum(&album);
    PhxTreeWin* t = TreeWin();
    if (!t) return;
    t->ShowAlbum(album);
    if (t->AlbumTree() && t->AlbumTree()->HWindow) ::SetFocus(t->AlbumTree()->HWindow);
    t->SelectAlbum(&album);
  }
  void ForgetAlbum(PhxCategory& album) override {
    if (PhxTreeWin* t = TreeWin()) {
      t->RemoveAlbumNode(&album);
      t->CloseAlbumWindow(album);
    }
  }
  void PumpMessages() override {
    MSG msg;
    for (int i = 0; i < 64 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      if (msg.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  PhxCategory* CurrentAlbum() override {
    PhxAppl* app = GetAppl();
    PhxFrame* frame = app ? app->Frame() : nullptr;
    auto* space = frame ? dynamic_cast<PhxSpace*>(frame->GetClientWindow()) : nullptr;
    PhxWind* window = space ? space->Current() : nullptr;
    return window ? window->Album() : nullptr;
  }
  HWND FocusedTree() override {
    PhxTreeWin* t = TreeWin();
    return t ? TreeHandle(t->FocusedTree()) : nullptr;
  }
  HWND AlbumTree() override {
    PhxTreeWin* t = TreeWin();
    return t ? TreeHandle(t->AlbumTree()) : nullptr;
  }
  HWND FolderTree() override {
    PhxTreeWin* t = TreeWin();
    return t ? TreeHandle(t->FolderTree()) : nullptr;
  }
  void SelectGroupInTree(PhxGroup& group) override {
    if (PhxTreeWin* t = TreeWin()) t->RevealGroup(&group, false);
  }
};

ProgramSearchView gSearchView;

// The results album's pane after a similar search: the listed photos first in list order
// (the reference, then the most alike), the best one current and in view. The pane's order
// is only shown; the album keeps its own until the user sorts or saves.
class ProgramSimilarResultsView : public SimilarResultsView {
 public:
  void ShowInScoreOrder(PhxCategory& results, ScoreList& list) override {
    PhxPane* pane = PaneOf(results);
    if (!pane) return;
    pane->RefreshAll();
    FoundItems items;
    for (int i = 0; i < pane->Count(); ++i) AppendFound(items, pane->Entry(i));
    if (items.Count() == 0) return;
    PhxFeatureSorter(items, list).Sort();
    std::vector<PhxItemInfo*> order;
    order.reserve(items.Count());
    for (int i = 0; i < items.Count(); ++i) order.push_back(items.At(i));
    pane->SetCurrent(pane->IndexOf(order.front()));
    pane->GoToItem(order.front());
    pane->ApplyOrder(order);
  }
};

ProgramSimilarResultsView gSimilarView;

}  // namespace

void UseProgramSearchView() {
  SetSearchView(&gSearchView);
  SetSimilarResultsView(&gSimilarView);
}

void ForgetProgramSearchView() {
  SetSearchView(nullptr);
  SetSimilarResultsView(nullptr);
}

// The first marked photo of the window's pane; nothing without one.
void RunSimilarSearchCommand(PhxWind& window) {
  UseProgramSearchView();
  PhxPane* pane = window.Pane();
  PhxCategory* album = window.Album();
  if (!pane || !album) return;
  const std::vector<PhxItemInfo*> marked = MarkedEntries(*pane);
  if (marked.empty()) return;
  RunSimilarSearch(album, marked.front());
}

void AddKeywordsToSelection(PhxPane* pane) {
  if (!pane) return;
  try {
    std::vector<PhxItemInfo*> photos;
    pane->MarkedItems(photos);
    PhxItemInfo* first = photos.empty() ? nullptr : photos.front();
    AddKeywordDialog(nullptr, std::move(photos)).Execute();
    WriteChangedAlbum(first);
  } catch (...) {
    ShowCaughtException();
  }
}

void RunFindCommand(PhxData& catalog) {
  UseProgramSearchView();
  // The find command ends the last edit's undo first.
  catalog.SetLastCommand(nullptr);
  RunSearch(catalog);
}
