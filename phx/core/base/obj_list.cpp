#include "phx/core/base/obj_list.h"

obj_list_item::obj_list_item(obj_list_base* list) {
  if (list) {
    list->Append(this);
    list->ResetCursor();
  }
}

obj_list_item::~obj_list_item() {
  if (owner_) {
    obj_list_base* list = owner_;
    list->Unlink(this);
    list->ResetCursor();
  }
}

obj_list_item* obj_list_cursor::StepNext() {
  current = current ? current->Next() : nullptr;
  return current;
}

obj_list_base::~obj_list_base() {
  // Each item unlinks itself in its destructor, so the list stays valid for it.
  while (count_ > 0) delete At(0);
}

void obj_list_base::ResetCursor() {
  cursorIndex_ = 0;
  cursor_ = obj_list_cursor{this, first_};
}

void obj_list_base::Link(obj_list_item* item, bool atFront) {
  if (!item || item->owner_) return;
  item->owner_ = this;
  if (atFront) {
    item->previous_ = nullptr;
    item->next_ = first_;
    if (first_) first_->previous_ = item; else last_ = item;
    first_ = item;
  } else {
    item->next_ = nullptr;
    item->previous_ = last_;
    if (last_) last_->next_ = item; else first_ = item;
    last_ = item;
  }
  ++count_;
}

void obj_list_base::Prepend(obj_list_item* item) {
  Link(item, true);
  // Every index moved up by one: a kept cursor would now name the wrong item.
  ResetCursor();
}

void obj_list_base::Append(obj_list_item* item) {
  Link(item, false);
  if (!cursor_.current) ResetCursor();
}

void obj_list_base::Unlink(obj_list_item* item) {
  if (!item || item->owner_ != this) return;
  if (item->previous_) item->previous_->next_ = item->next_; else first_ = item->next_;
  if (item->next_) item->next_->previous_ = item->previous_; else last_ = item->previous_;
  item->next_ = item->previous_ = nullptr;
  item->owner_ = nullptr;
  --count_;
  // The cursor may have stood on the item or behind it; never walk from a stale position.
  ResetCursor();
}

obj_list_item* obj_list_base::At(int index) {
  if (count_ == 0 || index < 0 || index >= count_) return nullptr;
  if (!cursor_.current) ResetCursor();
  while (cursorIndex_ < index && cursor_.current) {
    cursor_.current = cursor_.current->next_;
    ++cursorIndex_;
  }
  while (cursorIndex_ > index && cursor_.current) {
    cursor_.current = cursor_.current->previous_;
    --cursorIndex_;
  }
  return cursor_.current;
}
