// An album pane as the catalog's undoable edits see it. A kept edit may call it after its
// pane is gone (the window closed): it then answers as an empty pane.
#pragma once
#include <windows.h>

#include <algorithm>
#include <vector>

#include "phx/core/catalog/PhxCommand.h"
#include "phx/windows/PhxPane.h"

class PaneEntries : public EntryPane {
 public:
  // identity: what the edit names as its window (the album window, or the pane itself).
  PaneEntries(PhxPane* pane, const void* identity)
      : pane_(pane), identity_(identity), album_(pane ? pane->Album() : nullptr) {}
  PhxCategory* Album() const override { return album_; }
  const void* Window() const override { return identity_; }
  int Count() const override { return Live() ? pane_->Count() : 0; }
  PhxItemInfo* At(int index) const override { return Live() ? pane_->Entry(index) : nullptr; }
  // A reorder sets every place in turn, from the first to the last: after the last the
  // album takes the pane's order.
  void SetAt(int index, PhxItemInfo* entry) override {
    if (!Live()) return;
    pane_->PutEntryAt(index, entry);
    if (index == pane_->Count() - 1) pane_->OrderPlaced();
  }
  void Reload() override {
    if (Live()) pane_->Reload();
  }
  void Focus() override {
    if (Live() && pane_->HWindow) ::SetFocus(pane_->HWindow);
  }
  // The pane still exists and still shows the album.
  bool Live() const {
    const std::vector<PhxPane*>& live = PhxPane::LivePanes();
    return pane_ && std::find(live.begin(), live.end(), pane_) != live.end() && pane_->Album() == album_;
  }
  PhxPane* Pane() const { return pane_; }

 private:
  PhxPane* pane_;
  const void* identity_;
  PhxCategory* album_;
};

// Lets an edit own the pane view it works through: the edit's class derives from this
// before the command, so the view is made first and goes last.
struct PaneEntriesHolder {
  PaneEntriesHolder(PhxPane* pane, const void* identity) : entries(pane, identity) {}
  PaneEntries entries;
};
