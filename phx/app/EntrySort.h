// The sort orders of album entries: one comparison for each sort command (the menu's sort
// orders and the detail view's column headers), and the Shell sort the sort command runs.
// Every comparison answers negative, zero or positive; equal keys fall through to the
// name order, so that entries with equal keys keep name order among themselves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "phx/core/base/PhxIds.h"
#include "phx/core/catalog/CatalogRecords.h"

class PhxItemInfo;
class PhxKeyword;


// What the comparisons look at of one entry.
struct SortKey {
  const ItemRecord* record = nullptr;
  std::string memo;
  const PhxKeyword* keywords = nullptr;  // none: no keyword list
  std::string exif;                      // the Exif display text, empty when none
  std::string ownLocation;               // a part's own file location, empty when none
};
SortKey SortKeyOf(const PhxItemInfo& entry);

using EntryComparison = int (*)(const SortKey& a, const SortKey& b);
// The comparison of a sort command; any other id sorts by name.
EntryComparison GetEntryComparison(int commandId);

// Sorts keys in place with the comparison of commandId (its sign inverted when descending):
// gap n/2 halving, neighbours at the gap distance swapped while out of order. True when
// the order changed.
bool ShellSortKeys(std::vector<const SortKey*>& keys, int commandId, bool descending);
