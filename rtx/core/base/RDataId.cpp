/*
 * Hands out ids and keeps the live objects in a doubly linked list, in the order they were made.
 * An object picks its id and then joins the list in its constructor, and leaves it in its
 * destructor. The registry must exist before the first object.
 */
#include "rtx/core/base/RDataId.h"

#include "platform/classlib/TXOwl.h"
#include "rtx/core/base/BaseTexts.h"

namespace {

RDataIdArray* gDataIds = nullptr;
constexpr uint32_t kIdsExhausted = 0xFFFFFFFFu;

}  // namespace

RDataIdArray::RDataIdArray() {
  // Throws before gDataIds is touched, and the destructor of a half-made object does not run, so
  // the first registry stays in place.
  if (gDataIds) throw TXOwl(kIdsUnknownException);
  gDataIds = this;
}

// Objects still registered are let go, so that their own destruction later does not touch
// a registry that is gone.
RDataIdArray::~RDataIdArray() {
  for (RDataId* o = first_; o;) {
    // Read before the links are cleared, or the walk would stop at the first object.
    RDataId* next = o->next_;
    o->next_ = o->prev_ = nullptr;
    o->registered_ = false;
    o = next;
  }
  if (gDataIds == this) gDataIds = nullptr;
}

RDataIdArray* RDataIdArray::Current() { return gDataIds; }

RDataId* RDataIdArray::Find(uint32_t id) const {
  for (RDataId* o = first_; o; o = o->next_)
    if (o->id_ == id) return o;
  return nullptr;
}

void RDataIdArray::Register(RDataId* object) {
  object->prev_ = last_;
  object->next_ = nullptr;
  if (last_)
    last_->next_ = object;
  else
    first_ = object;
  last_ = object;
  object->registered_ = true;
}

// The object must be in the list: one with both links null is taken as the sole entry, and the
// list becomes empty.
void RDataIdArray::Unregister(RDataId* object) {
  if (object->prev_)
    object->prev_->next_ = object->next_;
  else
    first_ = object->next_;
  if (object->next_)
    object->next_->prev_ = object->prev_;
  else
    last_ = object->prev_;
  object->next_ = object->prev_ = nullptr;
  object->registered_ = false;
}

RDataId::RDataId(uint32_t id) : id_(id) {
  RDataIdArray* ids = gDataIds;
  if (!ids) throw TXOwl(kIdsUnknownException);
  if (id == 0) {
    if (ids->next_ == kIdsExhausted) throw TXOwl(kIdsUnknownException);
    id_ = ids->next_++;
  } else if (id >= ids->next_) {
    // A stored id: the next new object must not get it again.
    ids->next_ = id == kIdsExhausted ? kIdsExhausted : id + 1;
  }
  ids->Register(this);
}

RDataId::~RDataId() {
  if (registered_ && gDataIds) gDataIds->Unregister(this);
}

RDataId* FindDataById(uint32_t id) { return gDataIds ? gDataIds->Find(id) : nullptr; }
