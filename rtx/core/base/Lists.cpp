/*
 * Links and unlinks caller-owned items while keeping first_, last_ and count_ in step. Prepend and
 * Append are insertions at the current ends, so linking happens only in InsertBefore and
 * InsertAfter.
 */
#include "rtx/core/base/Lists.h"

// In an empty list first_ is null, which InsertBefore handles.
void list_base::Prepend(list_item* item) { InsertBefore(first_, item); }

void list_base::Append(list_item* item) { InsertAfter(last_, item); }

// The item must be in this list: membership is not checked, and an item without neighbours would
// reset both ends.
list_item* list_base::Remove(list_item* item) {
  if (item->prev)
    item->prev->next = item->next;
  else
    first_ = item->next;
  if (item->next)
    item->next->prev = item->prev;
  else
    last_ = item->prev;
  item->next = item->prev = nullptr;
  --count_;
  return item;
}

void list_base::InsertBefore(list_item* position, list_item* item) {
  if (!position) position = first_;
  if (!position) {  // empty list
    item->next = item->prev = nullptr;
    first_ = last_ = item;
  } else {
    item->next = position;
    item->prev = position->prev;
    // Must run before position->prev is overwritten, since it reaches the old neighbour through
    // that link.
    if (position->prev)
      position->prev->next = item;
    else
      first_ = item;
    position->prev = item;
  }
  ++count_;
}

void list_base::InsertAfter(list_item* position, list_item* item) {
  if (!position) position = last_;
  if (!position) {
    item->next = item->prev = nullptr;
    first_ = last_ = item;
  } else {
    item->prev = position;
    item->next = position->next;
    if (position->next)
      position->next->prev = item;
    else
      last_ = item;
    position->next = item;
  }
  ++count_;
}

list_item* ListCursorNext(ListCursor* cursor) {
  // Reads the current item's link, so step past an item before removing it; Remove clears its
  // links.
  if (cursor->current) cursor->current = cursor->current->next;
  return cursor->current;
}

list_item* ListCursorPrev(ListCursor* cursor) {
  if (cursor->current) cursor->current = cursor->current->prev;
  return cursor->current;
}
