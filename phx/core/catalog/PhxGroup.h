// PhxGroup: a group of albums in the catalog's group tree. The root (0x100000) heads the
// folder tree, which files folder and parts albums; its child 0x100005 heads the album tree,
// which files reference albums; user groups take ids 0x200000 to 0x2FFFFF from the catalog's
// group hash. A group owns its children (deleting it deletes its subtree) and holds no list
// of albums: an album names its group by id, and the group finds its albums by walking the
// catalog's album list. The root is owned by the catalog.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/base/hash_table.h"
#include "phx/core/base/tree_node.h"

class PhxData;
class PhxCategory;
class ifile;
class ofile;

// The catalog's group hash; hands out the smallest free user group id.
class PhxGroupHash : public hash_table_base {
 public:
  int32_t NewKey() override;
};

class PhxGroup : public hash_entry, public tree_node {
 public:
  using GroupPredicate = bool (*)(PhxGroup* group, void* context);
  using AlbumPredicate = bool (*)(PhxGroup* group, PhxCategory* album, void* context);

  // The root, which makes the album-tree root as its child.
  explicit PhxGroup(PhxData* catalog);
  // A group with a fixed id (0x100000 to 0x100005), appended to the parent's children.
  PhxGroup(PhxData* catalog, PhxGroup* parent, uint32_t fixedId, const char* name);
  // A new user group; a null or empty name takes the first free default name.
  PhxGroup(PhxData* catalog, PhxGroup* parent, const char* name);
  // A group subtree read from the catalog file.
  PhxGroup(PhxData* catalog, PhxGroup* parent, ifile& file);
  ~PhxGroup() override;

  uint32_t Id() const { return record_.id; }
  const char* Name() const { return record_.name; }
  GroupRecord& Record() { return record_; }
  const GroupRecord& Record() const { return record_; }
  PhxData* Catalog() const { return catalog_; }
  PhxGroup* ParentGroup() const { return static_cast<PhxGroup*>(Parent()); }
  PhxGroup* ChildGroup(int index) { return static_cast<PhxGroup*>(Child(index)); }

  PhxGroup* FindChild(const char* name);
  PhxGroup* GetOrAddChild(const char* name);
  PhxGroup* FindGroupIf(GroupPredicate predicate, bool deep, void* context);
  // Throws 12824 for a name with '\' and 12823 for a sibling's name.
  void Rename(const char* name);
  // Throws what Rename would throw for the name, changing nothing.
  void CheckName(const char* name);
  void RemoveFromParent(PhxGroup* parent);

  PhxCategory* FindAlbumIf(AlbumPredicate predicate, void* context);
  PhxCategory* FindAlbumIfDeep(AlbumPredicate predicate, bool deep, void* context);
  int CountAlbums(bool deep);
  int CountAlbumsOfKind(bool deep);

  void SetExpanded(bool on);
  bool IsExpanded() const { return (record_.flags & kGroupExpanded) != 0; }
  void SetEnabled(bool value) { enabled_ = value; }
  bool IsEnabled() const { return enabled_; }
  bool IsEnabledChain() const;
  std::string GetPathText() const;
  // The count, then the ids from below the root down to this group.
  std::vector<uint32_t> GetIdPath() const;

  void WriteTree(ofile& file) const;

  // User groups nest at most this deep below a tree root; a catalog file holds no deeper
  // tree, so no deeper group is made (12864) or moved there (12865).
  static constexpr int kMaxDepth = 512;
  // The levels of user groups from the tree root down to this group (0 for a root).
  int Depth() const;
  // The levels of this group's subtree, itself included.
  int SubtreeDepth() const;
  // Attaches the group with its subtree as the last child of another parent.
  void MoveTo(PhxGroup* parent);
  // Throws what MoveTo would throw for the parent, changing nothing.
  void CheckMoveTo(const PhxGroup* parent) const;

  // Walks the names of a group path text split at '\' (double-byte aware), skipping
  // empty ones.
  class NameList {
   public:
    explicit NameList(const char* text);
    // The current name and a step to the next; none after the last.
    const char* Next();

   private:
    std::vector<std::string> names_;
    size_t next_ = 0;
  };

 private:
  void InitRecord(uint32_t id, const char* name);
  void TakeStyleOf(const PhxGroup* parent);
  void Join(uint32_t id);
  void DeleteChildren();

  PhxData* catalog_;
  GroupRecord record_;
  bool enabled_ = true;
};

// The expanded state of the fixed groups, one bit per group, as the preferences keep it.
uint32_t& FixedGroupExpandedMask();
uint32_t FixedGroupExpandedBit(uint32_t id);

// The display style a group gives new albums by default.
void SetDefaultDisplayStyle(GroupRecord& record);
// The program's first and second default display styles (0, 1), as the preferences keep
// them: only the display fields of the record count. Until the program sets them, both are
// the default style.
GroupRecord& DefaultGroupStyle(int which);
// The first and second default display styles given to the two tree roots.
void ApplyDefaultGroupStyle(PhxGroup& group);
void ApplySecondDefaultGroupStyle(PhxGroup& group);
