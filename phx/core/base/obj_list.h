// obj_list_base: the album program's owning doubly linked list. Items carry their own
// links (obj_list_item); an item made for a list appends itself and leaves the list when
// it is destroyed, and the list deletes its remaining items front to back when it ends.
//
// At(index) walks from the list's cursor (the last index reached), so visiting indexes in
// order costs one step each. Callers that change the list while walking use a cursor pair
// the take-then-step way: take the current item, step the pair, then work on (or delete)
// the taken item. Window thread only; no locking.
#pragma once
#include <cstdint>

class obj_list_base;

class obj_list_item {
 public:
  // Appends the new item to `list` (none: the item belongs to no list yet).
  explicit obj_list_item(obj_list_base* list = nullptr);
  virtual ~obj_list_item();
  obj_list_item(const obj_list_item&) = delete;
  obj_list_item& operator=(const obj_list_item&) = delete;

  obj_list_item* Next() const { return next_; }
  obj_list_item* Previous() const { return previous_; }
  obj_list_base* Owner() const { return owner_; }

 private:
  friend class obj_list_base;
  obj_list_item* next_ = nullptr;
  obj_list_item* previous_ = nullptr;
  obj_list_base* owner_ = nullptr;
};

// A walking position {list, current item}; the same record the list keeps as its cursor.
struct obj_list_cursor {
  obj_list_base* list = nullptr;
  obj_list_item* current = nullptr;
  // Step to the following (preceding) item and return it; none past the end.
  obj_list_item* StepNext();
};

class obj_list_base {
 public:
  obj_list_base() = default;
  virtual ~obj_list_base();
  obj_list_base(const obj_list_base&) = delete;
  obj_list_base& operator=(const obj_list_base&) = delete;

  int Count() const { return count_; }
  obj_list_item* First() const { return first_; }
  obj_list_item* Last() const { return last_; }
  obj_list_cursor Begin() { return obj_list_cursor{this, first_}; }

  void Prepend(obj_list_item* item);
  void Append(obj_list_item* item);
  // Unlinks the item and clears its links and owner; the list no longer deletes it.
  void Unlink(obj_list_item* item);
  obj_list_item* At(int index);

 private:
  friend class obj_list_item;
  void ResetCursor();
  void Link(obj_list_item* item, bool atFront);

  int32_t count_ = 0;
  obj_list_item* first_ = nullptr;
  obj_list_item* last_ = nullptr;
  int32_t cursorIndex_ = 0;
  obj_list_cursor cursor_;
};

template <class T>
class obj_list : public obj_list_base {
 public:
  T* At(int index) { return static_cast<T*>(obj_list_base::At(index)); }
  T* First() const { return static_cast<T*>(obj_list_base::First()); }
  T* Last() const { return static_cast<T*>(obj_list_base::Last()); }
};
