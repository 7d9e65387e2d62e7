// The document face's collections: a list of object pointers walked by positions, a list
// and an array of strings, and an array of plain values. A position stays valid while its
// own entry is in the list, whatever else is inserted or removed.
#pragma once
#include <vector>

#include "platform/classlib/docview/CObject.h"
#include "platform/classlib/docview/CString.h"

struct DocviewPosition;
typedef DocviewPosition* POSITION;

// A doubly linked list of pointers (not owned). The block size is the allocation hint of
// the callers; entries are allocated one by one here.
template <typename T>
class CTypedPtrListBase {
 public:
  explicit CTypedPtrListBase(int blockSize = 10) : blockSize_(blockSize) {}
  ~CTypedPtrListBase() { RemoveAll(); }
  CTypedPtrListBase(const CTypedPtrListBase&) = delete;
  CTypedPtrListBase& operator=(const CTypedPtrListBase&) = delete;

  int GetCount() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  POSITION GetHeadPosition() const { return Pos(head_); }
  POSITION GetTailPosition() const { return Pos(tail_); }
  T& GetHead() { return head_->value; }
  // The entry at pos; pos moves to the next entry (null after the tail).
  T& GetNext(POSITION& pos) {
    Node* n = AsNode(pos);
    pos = Pos(n->next);
    return n->value;
  }
  T& GetAt(POSITION pos) { return AsNode(pos)->value; }
  void SetAt(POSITION pos, T value) { AsNode(pos)->value = value; }

  POSITION AddHead(T value) { return InsertBefore(GetHeadPosition(), value); }
  POSITION AddTail(T value) { return InsertAfter(GetTailPosition(), value); }
  // Before pos; at the head when pos is null.
  POSITION InsertBefore(POSITION pos, T value) {
    Node* at = pos ? AsNode(pos) : head_;
    Node* n = new Node{value, at ? at->prev : nullptr, at};
    if (n->prev) n->prev->next = n; else head_ = n;
    if (at) at->prev = n; else tail_ = n;
    ++count_;
    return Pos(n);
  }
  // After pos; at the tail when pos is null.
  POSITION InsertAfter(POSITION pos, T value) {
    Node* at = pos ? AsNode(pos) : tail_;
    Node* n = new Node{value, at, at ? at->next : nullptr};
    if (n->next) n->next->prev = n; else tail_ = n;
    if (at) at->next = n; else head_ = n;
    ++count_;
    return Pos(n);
  }
  void RemoveAt(POSITION pos) {
    Node* n = AsNode(pos);
    if (n->prev) n->prev->next = n->next; else head_ = n->next;
    if (n->next) n->next->prev = n->prev; else tail_ = n->prev;
    delete n;
    --count_;
  }
  T RemoveHead() { T v = head_->value; RemoveAt(Pos(head_)); return v; }
  T RemoveTail() { T v = tail_->value; RemoveAt(Pos(tail_)); return v; }
  void RemoveAll() {
    while (head_) RemoveAt(Pos(head_));
  }
  // The position of the index-th entry, or null.
  POSITION FindIndex(int index) const {
    if (index < 0) return nullptr;
    Node* n = head_;
    while (n && index--) n = n->next;
    return Pos(n);
  }
  POSITION Find(T value, POSITION after = nullptr) const {
    for (Node* n = after ? AsNode(after)->next : head_; n; n = n->next)
      if (n->value == value) return Pos(n);
    return nullptr;
  }

 private:
  struct Node {
    T value;
    Node* prev;
    Node* next;
  };
  static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
  static Node* AsNode(POSITION p) { return reinterpret_cast<Node*>(p); }
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
  int blockSize_;
};

class CObList : public CTypedPtrListBase<CObject*> {
 public:
  explicit CObList(int blockSize = 10) : CTypedPtrListBase<CObject*>(blockSize) {}
};

class CStringList : public CTypedPtrListBase<CString> {
 public:
  explicit CStringList(int blockSize = 10) : CTypedPtrListBase<CString>(blockSize) {}
};

// An array of values. SetSize fills new entries with zero bytes' worth (value-initialised)
// and SetSize(0) gives the memory back.
template <typename T, typename ArgT = const T&>
class CArray {
 public:
  int GetSize() const { return (int)items_.size(); }
  bool IsEmpty() const { return items_.empty(); }
  void SetSize(int size, int growBy = -1) {
    (void)growBy;
    if (size <= 0) {
      std::vector<T>().swap(items_);
      return;
    }
    items_.resize((size_t)size, T());
  }
  void RemoveAll() { SetSize(0); }
  T GetAt(int i) const { return items_[(size_t)i]; }
  void SetAt(int i, ArgT v) { items_[(size_t)i] = v; }
  T& operator[](int i) { return items_[(size_t)i]; }
  const T& operator[](int i) const { return items_[(size_t)i]; }
  int Add(ArgT v) { items_.push_back(v); return GetSize() - 1; }
  void RemoveAt(int i, int n = 1) { items_.erase(items_.begin() + i, items_.begin() + i + n); }
  T* GetData() { return items_.empty() ? nullptr : items_.data(); }
  const T* GetData() const { return items_.empty() ? nullptr : items_.data(); }
  size_t Capacity() const { return items_.capacity(); }

 private:
  std::vector<T> items_;
};

class CStringArray : public CArray<CString, const char*> {};
