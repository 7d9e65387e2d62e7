// An intrusive doubly linked list with a cursor. An item starts with its two links; the
// rest of the item is its owner's. The list never allocates or frees an item: it only links
// and unlinks them.
#pragma once

#include <cstdint>

struct list_item {
  list_item* next = nullptr;
  list_item* prev = nullptr;
};

class list_base {
 public:
  void Prepend(list_item* item);
  void Append(list_item* item);
  // Unlinks the item, clears its links and returns it.
  list_item* Remove(list_item* item);
  // A null position prepends / appends.
  void InsertBefore(list_item* position, list_item* item);
  void InsertAfter(list_item* position, list_item* item);

  int32_t Count() const { return count_; }
  list_item* First() const { return first_; }
  list_item* Last() const { return last_; }

 private:
  int32_t count_ = 0;
  list_item* first_ = nullptr;
  list_item* last_ = nullptr;
};

// A walk over a list: set up with the list's first item (or its last, to walk backward);
// a step past either end gives null, and a null cursor stays null.
struct ListCursor {
  list_base* list;
  list_item* current;
};

list_item* ListCursorNext(ListCursor* cursor);
list_item* ListCursorPrev(ListCursor* cursor);
