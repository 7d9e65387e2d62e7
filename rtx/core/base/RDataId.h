// Program-wide numeric ids of document objects (layers, masks and the other document data).
//
// Exactly one RDataIdArray exists, made at start-up and living as long as the application;
// every RDataId registers with it when constructed and unregisters when destroyed. An
// object made with id 0 takes the next id; one made with a stored id (read back from a
// file) keeps it, and the counter is raised past it so that later new objects never take
// an id a loaded object already has.
#pragma once

#include <cstdint>

class RDataIdArray;

class RDataId {
 public:
  // Throws the class library's exception (string 0x7FFF) when there is no registry or the
  // ids have run out.
  explicit RDataId(uint32_t id = 0);
  virtual ~RDataId();
  RDataId(const RDataId&) = delete;
  RDataId& operator=(const RDataId&) = delete;

  uint32_t Id() const { return id_; }

 private:
  friend class RDataIdArray;
  uint32_t id_;
  RDataId* next_ = nullptr;
  RDataId* prev_ = nullptr;
  bool registered_ = false;
};

class RDataIdArray {
 public:
  // Becomes the program's registry; a second one throws the class library's exception
  // (string 0x7FFF).
  RDataIdArray();
  ~RDataIdArray();
  RDataIdArray(const RDataIdArray&) = delete;
  RDataIdArray& operator=(const RDataIdArray&) = delete;

  // The first registered object with the id, in registration order, or null.
  RDataId* Find(uint32_t id) const;
  uint32_t NextId() const { return next_; }

  // The program's registry, or null.
  static RDataIdArray* Current();

 private:
  friend class RDataId;
  void Register(RDataId* object);
  void Unregister(RDataId* object);

  uint32_t next_ = 1;
  RDataId* first_ = nullptr;
  RDataId* last_ = nullptr;
};

// RDataIdArray::Find on the program's registry; null when there is none.
RDataId* FindDataById(uint32_t id);
