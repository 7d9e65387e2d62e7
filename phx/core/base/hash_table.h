// hash_table_base: 1024 buckets of entries keyed by a 32-bit id. The bucket of a key is
// its low ten bits, so keys that differ only above bit 9 share a chain; a new entry goes
// to the head of its chain. Keys are unique by construction: SetKey refuses a key another
// entry holds and derived tables' NewKey hands out free keys. The table does not own its
// entries; an entry leaves its table when it is destroyed. Window thread only.
#pragma once
#include <cstdint>

class hash_table_base;

class hash_entry {
 public:
  static constexpr int32_t kNoKey = -1;

  // drawKey: take the table's NewKey() (and join the table unless it is -1); else no key.
  hash_entry(hash_table_base* table, bool drawKey);
  virtual ~hash_entry();
  hash_entry(const hash_entry&) = delete;
  hash_entry& operator=(const hash_entry&) = delete;

  int32_t Key() const { return key_; }
  hash_table_base* Table() const { return table_; }
  // False (nothing changes) when another entry holds key; -1 takes the entry out.
  bool SetKey(int32_t key);
  // False (nothing changes) when the table has no fresh key.
  bool AssignNewKey();

 private:
  friend class hash_table_base;
  hash_table_base* table_;
  int32_t key_ = kNoKey;
  hash_entry* previous_ = nullptr;
  hash_entry* next_ = nullptr;
};

class hash_table_base {
 public:
  static constexpr int kBuckets = 1024;
  static constexpr uint32_t kBucketMask = 0x3FF;

  hash_table_base();
  virtual ~hash_table_base() = default;
  hash_table_base(const hash_table_base&) = delete;
  hash_table_base& operator=(const hash_table_base&) = delete;

  // A fresh key for a new entry; the base has none to give (-1).
  virtual int32_t NewKey() { return hash_entry::kNoKey; }
  hash_entry* Find(int32_t key) const;
  hash_entry* BucketHead(int bucket) const {
    return bucket >= 0 && bucket < kBuckets ? buckets_[bucket] : nullptr;
  }

 private:
  friend class hash_entry;
  void Insert(hash_entry* entry);
  void Remove(hash_entry* entry);
  hash_entry* buckets_[kBuckets];
};

template <class T>
class hash_table : public hash_table_base {
 public:
  T* Find(int32_t key) const { return static_cast<T*>(hash_table_base::Find(key)); }
};
