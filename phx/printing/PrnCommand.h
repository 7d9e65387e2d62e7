// The start of every print command over an album pane: nothing without photos; an album
// that is not a reference album must be reachable; the marked photos (all when none is
// marked) go to a printout of the album, which prints on the run's printer.
#pragma once
#include <vector>

#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/printing/PrnDevice.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/SelItems.h"
#include "platform/classlib/TWindow.h"

class PhxItemInfo;

template <class Printout>
void RunPrintCommand(TWindow* main, PhxPane* pane, PrnDevInfo& device) {
  if (!pane || pane->Count() == 0 || !pane->Album()) return;
  PhxCategory* album = pane->Album();
  try {
    if (album->Kind() != kReferenceAlbum && !album->CheckReachable(true)) return;
    PhxMonitoringLock lock;
    SelItems selection(pane);
    if (selection.count == 0) selection.SelectAllItems();
    std::vector<PhxItemInfo*> photos;
    for (int i = 0; i < selection.count; ++i) photos.push_back(selection.items[i].item);
    device.EnsurePrinter();
    Printout printout(album->Name(), std::move(photos));
    printout.Print(main, device);
  } catch (...) {
    ShowCaughtException(main ? main->GetHandle() : nullptr);
  }
}
