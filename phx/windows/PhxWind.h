// PhxWind: an album window. A document window of the catalog that shows one album through
// one pane filling its client area; it lives in the client layout (PhxSpace), which places
// it. It keeps the album's window placement, titles the main frame with the album's name,
// drops the catalog's last edit when the edit refers to it, and in the program's idle time
// looks for changes of its album while it is the catalog's active window.
//
// The album commands of the window are answered from two tables: the window's own, and
// the command table of PhxWindCommandTable.cpp, which holds the commands on marked photos.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/RDocWind.h"

class PhxCategory;
class PhxData;
class PhxItemInfo;
class PhxPane;
class PhxSpace;

// One of the four edge slots of an album window (left, top, right, bottom): set on the
// edges that meet the split between the two places of the client layout. A pointer near a
// set edge shows the slot's cursor and a press there begins a split drag through it.
struct PaneEdgeSlot {
  PhxSpace* owner = nullptr;
  HCURSOR cursor = nullptr;
  void (*callback)(PhxSpace* owner, bool vertical) = nullptr;
  bool IsSet() const { return owner != nullptr; }
};

class PhxWind : public RDocWind {
 public:
  enum Edge { kLeft, kTop, kRight, kBottom };

  // parent: the client layout to live in; none takes the main frame's client window.
  PhxWind(PhxData* catalog, PhxCategory* album, TWindow* parent = nullptr);
  ~PhxWind() override;

  bool IdleAction(long idleCount) override;
  void SetupWindow() override;
  void OnActivated() override;
  void UpdateCaption() override;

  PhxPane* Pane() const { return pane_; }
  PhxCategory* Album() const { return album_; }
  PhxData* Catalog() const { return catalog_; }

  // Drops the catalog's last edit when it refers to this window.
  void ClearUndoIfMine();
  // Looks for changes of the album's files; true when something was refreshed.
  bool CheckForChanges();
  static void RescanItemCallback(void* pane, PhxItemInfo* entry);
  static void RescanStartCallback(void* pane, PhxItemInfo* entry);

  PaneEdgeSlot& EdgeSlot(int edge) { return edges_[edge]; }
  const PaneEdgeSlot& EdgeSlot(int edge) const { return edges_[edge]; }

  LRESULT EvMoveMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSizeMsg(WPARAM wp, LPARAM lp);
  LRESULT EvDropFilesMsg(WPARAM wp, LPARAM lp);

 private:
  void RefreshTreeNode();

  PhxData* catalog_;
  PhxPane* pane_;
  PhxCategory* album_;
  PaneEdgeSlot edges_[4];

  DECLARE_RESPONSE_TABLE(PhxWind);
};

// The frame caption for an album: its name, and for a folder album whose name is not its
// path (letter case ignored) "name - path" unless the preference bit 0x08 hides it.
std::string AlbumCaption(const char* name, const char* path, bool folderAlbum, int32_t displayFlags);

// The main window's monitoring-due flag, asked by the album windows' idle check. The
// program registers its frame's; without one no check is ever due.
using MonitoringDueQuery = bool (*)();
void SetMonitoringDueQuery(MonitoringDueQuery query);

// The client layout comes with the album windows.
#include "phx/windows/PhxSpace.h"
