// RItemList: the framework's intrusive list with a walking cursor.
//
// The application keeps its documents in one and every document keeps its windows in one.
// Items carry their own links (they derive from RListLinks<T>); the list never owns them.
// Indexed access walks from the position used last, so a caller stepping through the list
// by index pays one step per call. An index outside the list answers null and leaves the
// cursor where it was: a walk that ran past the end must not strand the next caller.
#pragma once

template <class T>
struct RListLinks {
  T* listNext = nullptr;
  T* listPrev = nullptr;
};

template <class T>
class RItemList {
 public:
  int Count() const { return count_; }
  T* First() const { return first_; }
  T* Last() const { return last_; }

  void Append(T* item) {
    item->listPrev = last_;
    item->listNext = nullptr;
    if (last_) last_->listNext = item; else first_ = item;
    last_ = item;
    ++count_;
    ResetCursor();
  }

  void Prepend(T* item) {
    item->listNext = first_;
    item->listPrev = nullptr;
    if (first_) first_->listPrev = item; else last_ = item;
    first_ = item;
    ++count_;
    ResetCursor();
  }

  // Unlinks the item; an item that is not in the list is left alone.
  bool Remove(T* item) {
    if (!Contains(item)) return false;
    if (item->listPrev) item->listPrev->listNext = item->listNext; else first_ = item->listNext;
    if (item->listNext) item->listNext->listPrev = item->listPrev; else last_ = item->listPrev;
    item->listNext = item->listPrev = nullptr;
    --count_;
    ResetCursor();
    return true;
  }

  void MoveToFront(T* item) {
    if (item == first_ || !Remove(item)) return;
    Prepend(item);
  }

  bool Contains(const T* item) const {
    for (T* p = first_; p; p = p->listNext) {
      if (p == item) return true;
    }
    return false;
  }

  // The item at a 0-based index, walking from the cursor; null outside the list.
  T* At(int index) {
    if (index < 0 || index >= count_) return nullptr;
    if (!cursorItem_) {
      cursorItem_ = first_;
      cursorIndex_ = 0;
    }
    while (cursorIndex_ < index) {
      cursorItem_ = cursorItem_->listNext;
      ++cursorIndex_;
    }
    while (cursorIndex_ > index) {
      cursorItem_ = cursorItem_->listPrev;
      --cursorIndex_;
    }
    return cursorItem_;
  }

  void ResetCursor() {
    cursorIndex_ = 0;
    cursorItem_ = first_;
  }

  // Tests and diagnostics: the cursor is always on an item of the list or on none when empty.
  bool CursorValid() const {
    if (!cursorItem_) return count_ == 0 || cursorIndex_ == 0;
    int i = 0;
    for (T* p = first_; p; p = p->listNext, ++i) {
      if (p == cursorItem_) return i == cursorIndex_;
    }
    return false;
  }

 private:
  int count_ = 0;
  T* first_ = nullptr;
  T* last_ = nullptr;
  int cursorIndex_ = 0;
  T* cursorItem_ = nullptr;
};
