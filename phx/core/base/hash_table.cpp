/*
 * Chains entries through links stored in the entries themselves, so joining or leaving a table
 * allocates nothing. Entries drive it: their constructor, destructor and key setters call Insert
 * and Remove, which pick the bucket from key_. A table must outlive its keyed entries, since their
 * destructors reach back into it.
 */
#include "phx/core/base/hash_table.h"

hash_table_base::hash_table_base() {
  for (hash_entry*& head : buckets_) head = nullptr;
}

hash_entry* hash_table_base::Find(int32_t key) const {
  if (key == hash_entry::kNoKey) return nullptr;
  for (hash_entry* e = buckets_[(uint32_t)key & kBucketMask]; e; e = e->next_)
    if (e->key_ == key) return e;
  return nullptr;
}

void hash_table_base::Insert(hash_entry* entry) {
  hash_entry*& head = buckets_[(uint32_t)entry->key_ & kBucketMask];
  entry->previous_ = nullptr;
  entry->next_ = head;
  if (head) head->previous_ = entry;
  head = entry;
}

void hash_table_base::Remove(hash_entry* entry) {
  if (entry->previous_) entry->previous_->next_ = entry->next_;
  else buckets_[(uint32_t)entry->key_ & kBucketMask] = entry->next_;
  if (entry->next_) entry->next_->previous_ = entry->previous_;
  entry->previous_ = entry->next_ = nullptr;
}

hash_entry::hash_entry(hash_table_base* table, bool drawKey) : table_(table) {
  if (drawKey && table_) {
    key_ = table_->NewKey();
    if (key_ != kNoKey) table_->Insert(this);
  }
}

hash_entry::~hash_entry() {
  if (key_ != kNoKey && table_) table_->Remove(this);
}

bool hash_entry::SetKey(int32_t key) {
  // Past this test, a key of kNoKey means the entry holds a real one, so it is linked and Remove
  // may run.
  if (key == key_) return true;
  if (!table_) return false;
  if (key == kNoKey) {
    table_->Remove(this);
    key_ = kNoKey;
    return true;
  }
  if (table_->Find(key)) return false;
  // Unlink while key_ is still the old key: Remove needs it to find the bucket when the entry
  // heads its chain.
  if (key_ != kNoKey) table_->Remove(this);
  key_ = key;
  table_->Insert(this);
  return true;
}

bool hash_entry::AssignNewKey() {
  if (!table_) return false;
  int32_t key = table_->NewKey();
  if (key == kNoKey) return false;
  if (key_ != kNoKey) table_->Remove(this);
  key_ = key;
  table_->Insert(this);
  return true;
}
