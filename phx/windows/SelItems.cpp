/*
 * Collects a pane's marked entries as pairs of position and item; SelectAllItems swaps in the
 * whole pane, and ApplyToAll checks that what was collected can be reached.
 */
#include "phx/windows/SelItems.h"

#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/PhxPane.h"

SelItems::SelItems(PhxPane* p) : pane(p) {
  count = pane ? pane->MarkedCount() : 0;
  if (count <= 0) {
    count = 0;
    return;
  }
  items = new SelItem[static_cast<size_t>(count)];
  int32_t n = 0;
  // Stopping at n == count keeps the writes inside the array even if more entries are marked than
  // MarkedCount() told.
  for (int i = 0; i < pane->Count() && n < count; ++i) {
    PhxItemInfo* e = pane->Entry(i);
    if (e && e->IsMarked()) items[n++] = SelItem{i, e};
  }
  // The pane's count and its marks agree; should they not, only what was found is kept.
  count = n;
}

SelItems::~SelItems() { delete[] items; }

void SelItems::SelectAllItems() {
  delete[] items;
  // Nulled at once, so the destructor does not free the old array again should the new below
  // throw.
  items = nullptr;
  count = pane ? pane->Count() : 0;
  if (count == 0) return;
  items = new SelItem[static_cast<size_t>(count)];
  for (int32_t i = 0; i < count; ++i) items[i] = SelItem{i, pane->Entry(i)};
}

void SelItems::ApplyToAll(bool ask) {
  if (count == 0 || !pane || !pane->Album()) return;
  PhxCategory* album = pane->Album();
  if (album->Kind() == kReferenceAlbum) {
    for (int32_t i = 0; i < count; ++i) items[i].item->CheckReachable(ask);
  } else {
    album->CheckReachable(ask);
  }
}
