// TCollection<T>: an owning list of pointers to T, in insertion order, that grows in
// steps; Flush (and the destructor) delete the items it holds. Used where the programs
// keep a small set of objects they made (conditions, rows of a dialog).
#pragma once
#include <cstddef>
#include <vector>

template <class T>
class TCollection {
 public:
  explicit TCollection(size_t capacity = 5, size_t delta = 5) : delta_(delta ? delta : 1) {
    items_.reserve(capacity);
  }
  ~TCollection() { Flush(); }
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  // Takes ownership of the item; answers its index.
  int Add(T* item) {
    Grow();
    items_.push_back(item);
    return (int)items_.size() - 1;
  }
  T* operator[](size_t i) const { return items_[i]; }
  size_t Count() const { return items_.size(); }
  bool IsEmpty() const { return items_.empty(); }
  size_t Capacity() const { return items_.capacity(); }
  int Find(const T* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == item) return (int)i;
    return -1;
  }
  // Removes the item without deleting it (the caller owns it again).
  bool Detach(const T* item) {
    int i = Find(item);
    if (i < 0) return false;
    items_.erase(items_.begin() + i);
    return true;
  }
  T* DetachAt(size_t index) {
    T* p = items_[index];
    items_.erase(items_.begin() + index);
    return p;
  }
  // Removes and deletes.
  bool Destroy(const T* item) {
    int i = Find(item);
    if (i < 0) return false;
    delete DetachAt(i);
    return true;
  }
  void Flush() {
    for (T* p : items_) delete p;
    items_.clear();
  }
  template <class F>
  void ForEach(F f) const {
    for (T* p : items_) f(*p);
  }
  template <class F>
  T* FirstThat(F test) const {
    for (T* p : items_)
      if (test(*p)) return p;
    return nullptr;
  }

 private:
  void Grow() {
    if (items_.size() == items_.capacity()) items_.reserve(items_.capacity() + delta_);
  }
  std::vector<T*> items_;
  size_t delta_;
};
