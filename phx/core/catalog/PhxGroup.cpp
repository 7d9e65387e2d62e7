/*
 * Keeps the catalog's groups as a tree whose nodes are also entries of the catalog's id hash. A
 * group gets its record and id first and is linked to its parent after that; from then on the
 * parent owns it and deletes it. Albums are not held here: they name their group by id, so
 * finding, counting or removing a group's albums walks the catalog's whole album list. Display
 * settings are copied from the parent when a group is made, and subtrees are written to and read
 * from the catalog file recursively, with the nesting limited by kMaxDepth.
 */
#include "phx/core/catalog/PhxGroup.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"

namespace {

// A group subtree in a file nests no deeper than the groups that can be made; a deeper one
// is a damaged file and would otherwise run the reader (and later the destructor) out of
// stack.
thread_local int gReadDepth = 0;

// A stored group without children is its record and a 4-byte child count of 0, so no child takes
// fewer bytes than this.
constexpr size_t kStoredGroupMin = sizeof(GroupRecord) + 4;


// In Shift-JIS the second byte of a two-byte character can have the backslash's value, as in 表
// (0x95 0x5C). A plain byte search would refuse such names.
bool HasBackslash(const char* text) { return sjis::Find(text, '\\') != nullptr; }

}  // namespace

// One mask for the whole process, not for each catalog: SetExpanded records the fixed groups here,
// and the fixed-id constructor reads it, so a fixed group made later starts as the last one was
// left.
uint32_t& FixedGroupExpandedMask() {
  static uint32_t mask = 0;
  return mask;
}

// The bits do not follow the order of the ids. The result 0 means that the group has no bit, and
// callers then leave the mask alone.
uint32_t FixedGroupExpandedBit(uint32_t id) {
  switch (id) {
    case 0x100001: return 0x01;
    case 0x100002: return 0x04;
    case 0x100003: return 0x08;
    case 0x100004: return 0x10;
    case 0x100005: return 0x02;
    default: return 0;
  }
}

// List view, normal cells, switches 2, no wallpaper, no frame, white background.
void SetDefaultDisplayStyle(GroupRecord& r) {
  r.viewMode = kViewList;
  r.smallCells = 0;
  r.displaySwitch2 = 2;
  r.cellFrameStyle = 2;
  r.wallpaperSwitch = 2;
  r.displaySwitch1 = 2;
  r.wallpaperIndex = 0;
  r.frameIndex = 0;
  r.backgroundColor = 0xFFFFFF;
  r.textSetting = 0;
}

namespace {

// The display fields of a group record: what a group gives the albums filed in it.
void CopyDisplayStyle(GroupRecord& to, const GroupRecord& from) {
  // Copies every byte from viewMode up to reserved, so the order of the fields in GroupRecord
  // matters: a field placed between the two is inherited by new groups, and one that must stay a
  // group's own has to lie outside.
  const size_t first = offsetof(GroupRecord, viewMode);
  const size_t end = offsetof(GroupRecord, reserved);
  std::memcpy(reinterpret_cast<char*>(&to) + first, reinterpret_cast<const char*>(&from) + first, end - first);
}

}  // namespace

GroupRecord& DefaultGroupStyle(int which) {
  static GroupRecord styles[2] = {};
  // The initializer runs once, on the first call. Callers get a reference they may write to, and
  // their changes last for the process and reach groups that take the style later.
  static const bool made = [] {
    for (GroupRecord& r : styles) SetDefaultDisplayStyle(r);
    return true;
  }();
  (void)made;
  return styles[which == 1 ? 1 : 0];
}

void ApplyDefaultGroupStyle(PhxGroup& group) { CopyDisplayStyle(group.Record(), DefaultGroupStyle(0)); }
void ApplySecondDefaultGroupStyle(PhxGroup& group) { CopyDisplayStyle(group.Record(), DefaultGroupStyle(1)); }

// Gives the lowest id not in the hash, so the id of a deleted group is handed out again. When the
// range is full the result is kNoKey, which the constructor of user groups reports as too many
// groups.
int32_t PhxGroupHash::NewKey() {
  for (uint32_t id = kFirstUserGroupId; id <= kLastUserGroupId; ++id)
    if (!Find(static_cast<int32_t>(id))) return static_cast<int32_t>(id);
  return hash_entry::kNoKey;
}

void PhxGroup::InitRecord(uint32_t id, const char* name) {
  // WriteTree stores the record as raw bytes, so fields that nobody sets must still have a defined
  // value.
  std::memset(&record_, 0, sizeof record_);
  record_.id = id;
  CopyRecordName(record_.name, name);
}

void PhxGroup::TakeStyleOf(const PhxGroup* parent) { CopyDisplayStyle(record_, parent->record_); }

void PhxGroup::Join(uint32_t id) {
  if (!SetKey(static_cast<int32_t>(id))) ThrowMessage(kMsgInternalError);
}

PhxGroup::PhxGroup(PhxData* catalog)
    : hash_entry(&catalog->GroupHash(), false), tree_node(nullptr), catalog_(catalog) {
  InitRecord(kRootGroupId, "ﾌｫﾙﾀﾞ");
  ApplyDefaultGroupStyle(*this);
  Join(kRootGroupId);
  // The pointer need not be kept: the new group links itself below this one, which deletes it, and
  // the catalog looks it up by its id. It copies this group's style while it is built, so the next
  // line has to come after it.
  PhxGroup* albumRoot = new PhxGroup(catalog, this, kAlbumTreeRootId, "ｱﾙﾊﾞﾑ");
  ApplySecondDefaultGroupStyle(*albumRoot);
}

PhxGroup::PhxGroup(PhxData* catalog, PhxGroup* parent, uint32_t fixedId, const char* name)
    : hash_entry(&catalog->GroupHash(), false), tree_node(nullptr), catalog_(catalog) {
  InitRecord(fixedId, name);
  if (const uint32_t bit = FixedGroupExpandedBit(fixedId))
    if (FixedGroupExpandedMask() & bit) record_.flags |= kGroupExpanded;
  if (fixedId == kAlbumTreeRootId) record_.flags |= kGroupAlbumTree;
  if (parent)
    TakeStyleOf(parent);
  else
    ApplyDefaultGroupStyle(*this);
  // The id is claimed before the group is linked, so a failure here leaves the parent's children
  // untouched.
  Join(fixedId);
  SetParent(parent);
}

PhxGroup::PhxGroup(PhxData* catalog, PhxGroup* parent, const char* name)
    : hash_entry(&catalog->GroupHash(), true), tree_node(nullptr), catalog_(catalog) {
  if (Key() == kNoKey) ThrowMessage(kMsgTooManyGroups);
  // Roots count as depth 0 and their direct children as 1, so a parent already at kMaxDepth takes
  // no more groups.
  if (parent && parent->Depth() + 1 > kMaxDepth) ThrowMessage(kMsgGroupTooDeep);
  std::memset(&record_, 0, sizeof record_);
  record_.id = static_cast<uint32_t>(Key());
  if (name && *name) {
    CopyRecordName(record_.name, name);
  } else {
    char text[32];
    // Takes the first number free among the parent's children: with 1 and 3 present the new group
    // gets 2.
    for (int n = 1;; ++n) {
      std::snprintf(text, sizeof text, "ｸﾞﾙｰﾌﾟ%d", n);
      if (!parent || !parent->FindChild(text)) break;
    }
    CopyRecordName(record_.name, text);
  }
  if (parent) {
    // The flag passes down to each new group, which lets SetActiveAlbum tell from the group alone
    // which of the two trees an album is in.
    record_.flags |= parent->record_.flags & kGroupAlbumTree;
    TakeStyleOf(parent);
  }
  SetParent(parent);
}

// Stored ids are user ids, each taken once; anything else is a damaged file (12001).
PhxGroup::PhxGroup(PhxData* catalog, PhxGroup* parent, ifile& file)
    : hash_entry(&catalog->GroupHash(), false), tree_node(nullptr), catalog_(catalog) {
  // Children are read inside their parent's constructor, so the number of live guards is the
  // nesting depth. The destructor also counts down when a read throws, leaving the next read to
  // start from the right depth.
  struct DepthGuard {
    DepthGuard() { ++gReadDepth; }
    ~DepthGuard() { --gReadDepth; }
  } depth;
  if (gReadDepth > kMaxDepth) ThrowMessage(kMsgReadFailed);
  file.Read(&record_, sizeof record_);
  // The name bytes come from the file and may lack a terminator; comparing names or building paths
  // would then run past the field.
  record_.name[255] = 0;
  if (!IsUserGroupId(record_.id) || !SetKey(static_cast<int32_t>(record_.id)))
    ThrowMessage(kMsgReadFailed);
  SetParent(parent);
  try {
    const int32_t count = file.ReadCount(kStoredGroupMin);
    for (int32_t i = 0; i < count; ++i) new PhxGroup(catalog, this, file);
  } catch (...) {
    // A constructor that throws does not get its own destructor run, so the children already read
    // and the link to the parent are undone by hand. Each level does the same as the exception
    // passes up.
    DeleteChildren();
    SetParent(nullptr);
    throw;
  }
}

// Counts this group and the user groups above it, stopping at the first that is none: C in A\B\C
// gives 3, a root gives 0.
int PhxGroup::Depth() const {
  int depth = 0;
  for (const PhxGroup* g = this; g && IsUserGroupId(g->record_.id); g = g->ParentGroup()) ++depth;
  return depth;
}

int PhxGroup::SubtreeDepth() const {
  int below = 0;
  for (tree_node* c = FirstChild(); c; c = c->NextSibling())
    below = std::max(below, static_cast<PhxGroup*>(c)->SubtreeDepth());
  return below + 1;
}

void PhxGroup::CheckMoveTo(const PhxGroup* parent) const {
  if (!parent || parent == ParentGroup()) return;
  for (const PhxGroup* g = parent; g; g = g->ParentGroup())
    if (g == this) ThrowMessage(kMsgInternalError);  // into its own subtree
  // SubtreeDepth counts the group itself, so the sum is the new depth of its deepest member: a
  // group with one level of children moved below a parent at depth 3 gives 3 + 2 = 5.
  if (parent->Depth() + SubtreeDepth() > kMaxDepth) ThrowMessage(kMsgGroupMoveTooDeep);
}

void PhxGroup::MoveTo(PhxGroup* parent) {
  if (!parent || parent == ParentGroup()) return;
  CheckMoveTo(parent);
  // Albums refer to their group by id, so they follow the move without being changed.
  SetParent(parent);
}

// Ends only because a deleted child takes itself out of this list, which makes FirstChild give the
// next one.
void PhxGroup::DeleteChildren() {
  while (tree_node* child = FirstChild()) delete static_cast<PhxGroup*>(child);
}

PhxGroup::~PhxGroup() { DeleteChildren(); }

PhxGroup* PhxGroup::FindChild(const char* name) {
  if (!name || !*name) return nullptr;
  for (tree_node* c = FirstChild(); c; c = c->NextSibling()) {
    PhxGroup* g = static_cast<PhxGroup*>(c);
    if (std::strcmp(g->record_.name, name) == 0) return g;
  }
  return nullptr;
}

// Names are stored cut to 255 bytes, so a longer name is looked for as it would be stored:
// asking twice for the same long name finds the group the first call made.
PhxGroup* PhxGroup::GetOrAddChild(const char* name) {
  char stored[sizeof record_.name];
  CopyRecordName(stored, name);
  // An empty name is never found, so each call with one makes another group with a numbered name.
  if (PhxGroup* g = FindChild(stored)) return g;
  return new PhxGroup(catalog_, this, name);
}

PhxGroup* PhxGroup::FindGroupIf(GroupPredicate predicate, bool deep, void* context) {
  for (tree_node* c = FirstChild(); c;) {
    PhxGroup* g = static_cast<PhxGroup*>(c);
    // The next sibling is taken before the predicate runs, so in a shallow walk the predicate may
    // delete the group it accepts. A deep walk goes on into that group, which must then still
    // exist. Returning false ends the search with that group.
    c = c->NextSibling();
    if (!predicate(g, context)) return g;
    if (deep)
      if (PhxGroup* found = g->FindGroupIf(predicate, true, context)) return found;
  }
  return nullptr;
}

void PhxGroup::CheckName(const char* name) {
  if (!name || !*name) return;
  // The backslash separates the names in a group path, so a name containing one could not be found
  // again by its path.
  if (HasBackslash(name)) ThrowMessage(kMsgGroupNameBackslash);
  if (PhxGroup* parent = ParentGroup()) {
    char stored[sizeof record_.name];
    CopyRecordName(stored, name);
    PhxGroup* same = parent->FindChild(stored);
    // Finding the group itself is no clash, so a group can be given the name it already has.
    if (same && same != this) ThrowMessage(kMsgGroupNameTaken);
  }
}

void PhxGroup::Rename(const char* name) {
  if (!name || !*name) return;
  CheckName(name);
  CopyRecordName(record_.name, name);
}

void PhxGroup::RemoveFromParent(PhxGroup* parent) {
  // The caller has to name the real parent; otherwise nothing happens. The root has none and so
  // cannot be removed this way.
  if (ParentGroup() != parent || !parent) return;
  // Albums of this group and of every group below it leave the catalog first.
  struct Collect {
    // Climbs from the album's group towards the root until it meets top. An id without a group
    // gives false, and that album stays.
    static bool InSubtree(PhxGroup* top, uint32_t id) {
      PhxGroup* g = top->Catalog()->FindGroup(id);
      for (; g; g = g->ParentGroup())
        if (g == top) return true;
      return false;
    }
  };
  PhxData* catalog = catalog_;
  obj_list_cursor cursor = catalog->Albums().Begin();
  while (obj_list_item* item = cursor.current) {
    // RemoveAlbum deletes the album, so the cursor has to be past it first.
    cursor.StepNext();
    PhxCategory* album = static_cast<PhxCategory*>(item);
    if (Collect::InSubtree(this, album->GetGroupId())) catalog->RemoveAlbum(album);
  }
  // Comes last because InSubtree needs the groups and their parent links. The caller's pointer is
  // dead after this.
  delete this;
}

PhxCategory* PhxGroup::FindAlbumIf(AlbumPredicate predicate, void* context) {
  obj_list_cursor cursor = catalog_->Albums().Begin();
  while (obj_list_item* item = cursor.current) {
    cursor.StepNext();
    PhxCategory* album = static_cast<PhxCategory*>(item);
    if (album->GetGroupId() == record_.id && album->IsShownFlag() && !predicate(this, album, context)) return album;
  }
  return nullptr;
}

// Tries the group's own albums before those of its children. A disabled child is skipped with its
// whole branch, but the group the search starts from is not tested.
PhxCategory* PhxGroup::FindAlbumIfDeep(AlbumPredicate predicate, bool deep, void* context) {
  if (PhxCategory* album = FindAlbumIf(predicate, context)) return album;
  if (!deep) return nullptr;
  for (tree_node* c = FirstChild(); c; c = c->NextSibling())
    if (static_cast<PhxGroup*>(c)->IsEnabled())
      if (PhxCategory* album = static_cast<PhxGroup*>(c)->FindAlbumIfDeep(predicate, true, context))
        return album;
  return nullptr;
}

namespace {
int CountIn(PhxGroup* group, bool deep, bool foldersOnly) {
  int n = 0;
  // The whole album list is walked once for each group counted: 50 groups and 200 albums make
  // 10,000 checks.
  for (obj_list_item* item = group->Catalog()->Albums().First(); item; item = item->Next()) {
    PhxCategory* album = static_cast<PhxCategory*>(item);
    if (album->GetGroupId() == group->Id() && album->IsShownFlag() && (!foldersOnly || album->Kind() == kFolderAlbum))
      ++n;
  }
  if (deep)
    for (tree_node* c = group->FirstChild(); c; c = c->NextSibling())
      if (static_cast<PhxGroup*>(c)->IsEnabled()) n += CountIn(static_cast<PhxGroup*>(c), true, foldersOnly);
  return n;
}
}  // namespace

int PhxGroup::CountAlbums(bool deep) { return CountIn(this, deep, false); }
// Counts folder albums only.
int PhxGroup::CountAlbumsOfKind(bool deep) { return CountIn(this, deep, true); }

void PhxGroup::SetExpanded(bool on) {
  if (on)
    record_.flags |= kGroupExpanded;
  else
    record_.flags &= ~kGroupExpanded;
  if (const uint32_t bit = FixedGroupExpandedBit(record_.id)) {
    if (on)
      FixedGroupExpandedMask() |= bit;
    else
      FixedGroupExpandedMask() &= ~bit;
  }
}

bool PhxGroup::IsEnabledChain() const {
  for (const PhxGroup* g = this; g; g = g->ParentGroup())
    if (!g->enabled_) return false;
  return true;
}

std::string PhxGroup::GetPathText() const {
  std::string text;
  // Stops before the root, whose name is left out; the root itself gives an empty text. The
  // album-tree root has a parent, so its name does appear.
  for (const PhxGroup* g = this; g && g->ParentGroup(); g = g->ParentGroup())
    text.insert(0, std::string(g->record_.name) + "\\");
  return text;
}

std::vector<uint32_t> PhxGroup::GetIdPath() const {
  std::vector<uint32_t> ids;
  for (const PhxGroup* g = this; g && g->ParentGroup(); g = g->ParentGroup())
    ids.insert(ids.begin(), g->record_.id);
  // The number of ids goes in front: a group 9 inside a group 5 gives 2, 5, 9, and the root gives
  // a single 0.
  ids.insert(ids.begin(), static_cast<uint32_t>(ids.size()));
  return ids;
}

// The roots write only the count and their user-group children; user groups also their
// record first. The album-tree root, though a child of the root, is no user group and is
// written as a section of its own.
void PhxGroup::WriteTree(ofile& file) const {
  const bool user = IsUserGroupId(record_.id);
  if (!user && record_.id != kRootGroupId && record_.id != kAlbumTreeRootId) return;
  if (user) file.Write(&record_, sizeof record_);
  // A group whose removal can still be taken back is left out with the groups in it.
  auto written = [](const PhxGroup* g) { return IsUserGroupId(g->record_.id) && g->enabled_; };
  int32_t count = 0;
  for (tree_node* c = FirstChild(); c; c = c->NextSibling())
    if (written(static_cast<PhxGroup*>(c))) ++count;
  // The reader builds exactly this many children, so the count has to use the same test as the
  // loop below: of three user groups with one disabled, 2 is written and two follow.
  file.WriteInt(count);
  for (tree_node* c = FirstChild(); c; c = c->NextSibling()) {
    const PhxGroup* g = static_cast<const PhxGroup*>(c);
    if (written(g)) g->WriteTree(file);
  }
}

PhxGroup::NameList::NameList(const char* text) {
  if (!text) return;
  std::string current;
  for (const char* p = text; *p;) {
    const char* next = sjis::Next(p);
    if (*p == '\\' && next == p + 1) {
      if (!current.empty()) names_.push_back(current);
      current.clear();
    } else {
      current.append(p, next);
    }
    p = next;
  }
  if (!current.empty()) names_.push_back(current);
}

const char* PhxGroup::NameList::Next() {
  if (next_ >= names_.size()) return nullptr;
  // The text belongs to the list and is valid only while the list lives.
  return names_[next_++].c_str();
}
