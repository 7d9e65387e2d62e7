// ptr_array_base: the album program's growable array of pointers. It never owns what it
// points to: destroying the array or removing an element frees only the pointer block.
// Each pointer is held at most once (Add and Insert refuse one already present).
//
// The block grows and shrinks in whole granules: n elements take ceil(4n / granularity)
// granules of `granularity` pointers each, so the block holds about four times what is
// needed and most Add/RemoveAt calls never touch the allocator. A count of 0 frees it.
// Slots gained by raising the count are not cleared. Window thread only; no locking.
#pragma once
#include <cstdint>

class ptr_array_base {
 public:
  explicit ptr_array_base(int initialCount = 0, uint32_t granularity = 1024);
  virtual ~ptr_array_base();
  ptr_array_base(const ptr_array_base&) = delete;
  ptr_array_base& operator=(const ptr_array_base&) = delete;

  int Count() const { return count_; }
  // Resizes the block when the granules n needs differ from those held; throws the
  // out-of-memory exception (message 32761) and keeps block and count when it cannot.
  void SetCount(int n);
  void Add(void* p);
  void Insert(int index, void* p);
  void RemoveAt(int index);
  int IndexOf(const void* p) const;

  int GranuleCount() const { return granules_; }

 protected:
  void* Get(int index) const { return index >= 0 && index < count_ ? block_[index] : nullptr; }
  void Put(int index, void* p) {
    if (index >= 0 && index < count_) block_[index] = p;
  }

 private:
  int GranulesFor(int n) const;

  void** block_ = nullptr;
  int32_t count_ = 0;
  uint32_t granularity_;
  int32_t granules_ = 0;
};

// Typed form: element access by index; the pointed-to objects stay the caller's.
template <class T>
class ptr_array : public ptr_array_base {
 public:
  explicit ptr_array(int initialCount = 0, uint32_t granularity = 1024)
      : ptr_array_base(initialCount, granularity) {}
  T* operator[](int index) const { return static_cast<T*>(Get(index)); }
  T* At(int index) const { return static_cast<T*>(Get(index)); }
  void SetAt(int index, T* p) { Put(index, p); }
};
