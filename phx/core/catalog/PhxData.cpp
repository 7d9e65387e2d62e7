#include "phx/core/catalog/PhxData.h"

#include "phx/imaging/PhxParts.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxCommand.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/base/PhxFolderSettings.h"
#include "albumbase/PhxPath.h"
#include "albumpicture/Drawing.h"
#include "albumpicture/ImageRecord.h"
#include "platform/Scoped.h"

namespace {

struct FixedGroup {
  uint32_t id;
  const char* name;
  int32_t icon;
};
const FixedGroup kFixedGroups[] = {
    {0x100001, "ﾌｫﾙﾀﾞ", 1},
    {0x100002, "Corvinaﾌｫﾄﾚﾀｯﾁ 部品", 9},
    {0x100003, "Corvina 部品", 13},
    {0x100004, "ｼﾙｴｯﾄ 部品", 17},
};

const FixedGroup* FixedGroupOf(uint32_t id) {
  for (const auto& g : kFixedGroups)
    if (g.id == id) return &g;
  return nullptr;
}

}  // namespace

CatalogFolders CatalogFolders::ForProgram() {
  CatalogFolders f;
  f.catalogPath = MakeCatalogPath();
  f.indexFolder = GetIconFolder();
  f.defaultFolder = GetGeneralSettingsB().catalogInDoc != 0;
  f.fromPreferences = true;
  return f;
}

uint32_t PhxData::DefaultGroupIdOf(uint16_t kind, uint16_t subKind) {
  switch (kind) {
    case kFolderAlbum: return kFolderGroupId;
    case kReferenceAlbum: return kAlbumTreeRootId;
    default: return kPartsGroupId + subKind;
  }
}

// The blank thumbnail: 1 bit, 96 x 96, white (entry 0) and black (entry 1), all pixels 0.
PhxData::PhxData(const CatalogFolders& folders, XTDList* formats, RDocAppl* application)
    : RDocData(application), folders_(folders), formats_(formats), blank_(new ImageRecord) {
  std::memset(&info_, 0, sizeof info_);
  info_.carried4 = 96;
  info_.carried8 = kViewList;
  info_.carried12 = info_.carried16 = info_.carried20 = 1;
  ClearImage(*blank_);
  try {
    root_ = new PhxGroup(this);
    albumRoot_ = FindGroup(kAlbumTreeRootId);
    if (!albumRoot_) ThrowMessage(kMsgInternalError);
    palette_.Reset(NewScreenPalette());
    ImageRecord& b = *blank_;
    b.bits = 1;
    b.width = b.height = 96;
    b.rowBytes = RowBytes(96, 1);
    b.pixelBytes = b.rowBytes * b.height;
    b.paletteCount = 2;
    AllocImage(b);
    b.palette[0] = {0, 255, 255, 255};
    b.palette[1] = {1, 0, 0, 0};
    std::memset(b.pixels, 0, static_cast<size_t>(b.pixelBytes));
  } catch (...) {
    FreeImage(*blank_);
    delete root_;
    throw;
  }
  try {
    OpenCatalogFile();
  } catch (...) {
    while (PhxCategory* album = albums_.First()) delete album;
    FreeImage(*blank_);
    delete root_;
    throw;
  }
}

PhxData::~PhxData() {
  SetLastCommand(nullptr);
  WriteKeptItems();
  SaveCatalog();
  while (PhxCategory* album = albums_.First()) delete album;
  FreeImage(*blank_);
  delete root_;
}

// Entries whose index file could not be written when their album closed are the user's
// only copy: before they go with the program, each album is written again for as long as
// the user asks to try once more.
void PhxData::WriteKeptItems() {
  for (PhxCategory* a = albums_.First(); a; a = static_cast<PhxCategory*>(a->Next()))
    while (a->KeepsUnwrittenItems() && !a->ReleaseItems() &&
           AskYesNoResFor(nullptr, MB_YESNO | MB_ICONEXCLAMATION, kAskWriteKeptItemsAgain, a->Name())) {
    }
}

PhxCategory* PhxData::FindAlbum(int32_t id) const { return albumHash_.Find(id); }

// Albums hidden by an edit that can still be undone are not walked.
PhxCategory* PhxData::FindAlbumIf(AlbumPredicate predicate, void* context) {
  obj_list_cursor cursor = albums_.Begin();
  while (obj_list_item* item = cursor.current) {
    cursor.StepNext();
    PhxCategory* album = static_cast<PhxCategory*>(item);
    if (album->IsShownFlag() && !predicate(this, album, context)) return album;
  }
  return nullptr;
}

PhxCategory* PhxData::FindAlbumByPath(const char* path) {
  if (!path) return nullptr;
  uint16_t kind = kFolderAlbum;
  if (!PathExists(path)) {
    if (!IsPartsFileName(path)) return nullptr;
    kind = kPartsAlbum;
  }
  const std::string place = WithoutBackslash(path);
  for (PhxCategory* a = albums_.First(); a; a = static_cast<PhxCategory*>(a->Next()))
    if (a->Kind() == kind && a->IsAtPath(place.c_str())) return a;
  return nullptr;
}

PhxCategory* PhxData::FindAlbumAt(const PathInfo& location) {
  for (PhxCategory* a = albums_.First(); a; a = static_cast<PhxCategory*>(a->Next()))
    if (a->IsAtLocation(location)) return a;
  return nullptr;
}

PhxCategory* PhxData::FindAlbumByIndexFile(const char* path) {
  for (PhxCategory* a = albums_.First(); a; a = static_cast<PhxCategory*>(a->Next()))
    if (a->IsIndexFile(path)) return a;
  return nullptr;
}

void PhxData::CheckAlbumCount() {
  if (albums_.Count() >= static_cast<int>(kMaxAlbumId)) ThrowMessage(kMsgTooManyAlbums);
}

PhxCategory* PhxData::NewReferenceAlbum() {
  CheckAlbumCount();
  const int32_t id = NextAlbumId();
  return new PhxCategory(this, id, NextDefaultAlbumNumber());
}

PhxCategory* PhxData::NewFolderAlbum(const char* name, const char* folder, AlbumErrorList* errors) {
  CheckAlbumCount();
  return new PhxCategory(this, NextAlbumId(), name, folder, errors);
}

PhxCategory* PhxData::NewPartsAlbum(const char* library, AlbumErrorList* errors) {
  CheckAlbumCount();
  return new PhxCategory(this, NextAlbumId(), library, errors);
}

PhxCategory* PhxData::NewAlbumAt(const char* name, const PathInfo& location, PhxGroup* group) {
  CheckAlbumCount();
  return new PhxCategory(this, NextAlbumId(), name, location, group);
}

PhxCategory* PhxData::NewAlbumFromRecord(const PhxCategory& source, const char* name, const char* path) {
  CheckAlbumCount();
  return new PhxCategory(this, NextAlbumId(), source, name, path);
}

PhxCategory* PhxData::NewAlbumForSetup(uint16_t kind, const char* path, const char* name, const char* indexFile) {
  CheckAlbumCount();
  return new PhxCategory(this, NextAlbumId(), kind, path, name, indexFile);
}

void PhxData::RemoveAlbum(PhxCategory* album) {
  if (!album) return;
  album->DeleteIndexFile();
  if (active_ == album) active_ = nullptr;
  delete album;
  if (albums_.Count() == 0) info_.nextAlbumId = 0;
}

// Ids are handed out in order and not reused while the counter lasts; past it, the
// smallest id no album has. An id that an album already holds is passed over: after a
// catalog file that could not be read whole, the counter is a new catalog's while albums
// read from the file hold their ids.
int32_t PhxData::NextAlbumId() {
  while (static_cast<uint32_t>(info_.nextAlbumId) <= kMaxAlbumId) {
    const int32_t id = info_.nextAlbumId++;
    if (!FindAlbum(id)) return id;
  }
  for (int32_t id = 0; id <= static_cast<int32_t>(kMaxAlbumId); ++id)
    if (!FindAlbum(id)) return id;
  ThrowMessage(kMsgTooManyAlbums);
}

bool PhxData::IsDefaultAlbumNameUsed(int n) {
  char name[64];
  std::snprintf(name, sizeof name, "ｱﾙﾊﾞﾑ%d", n);
  for (PhxCategory* a = albums_.First(); a; a = static_cast<PhxCategory*>(a->Next()))
    if (std::strcmp(a->Name(), name) == 0) return true;
  return false;
}

int PhxData::NextDefaultAlbumNumber() {
  int n = 1;
  while (IsDefaultAlbumNameUsed(n)) ++n;
  return n;
}

PhxCategory* PhxData::SetActiveAlbum(PhxCategory* album) {
  if (album == active_) return active_;
  if (active_) {
    active_->SetMonitoring(false);
    // The viewers of an album leave with its windows.
    if (AlbumViewers* viewers = active_->GetViewerManager()) viewers->CloseAll();
  }
  active_ = nullptr;
  // An album whose index file lies in a folder that cannot be reached now (its medium is
  // out) cannot be read: the user is told why, and no album is active.
  if (!album || !album->IsAvailable(true)) return nullptr;
  active_ = album;
  album->SetMonitoring(true);
  PhxGroup* group = album->GetGroup();
  if (group && (group->Record().flags & kGroupAlbumTree))
    info_.albumTreeGroup = group->Id();
  else
    info_.folderTreeGroup = album->GetGroupId();
  return active_;
}

PhxGroup* PhxData::FindGroup(uint32_t id) const {
  return static_cast<PhxGroup*>(groupHash_.Find(static_cast<int32_t>(id)));
}

PhxGroup* PhxData::GetDefaultGroup(const PhxCategory& album) {
  return GetFixedGroup(DefaultGroupIdOf(album.Kind(), album.Record().subKind));
}

PhxGroup* PhxData::GetFixedGroup(uint32_t id) {
  if (id == kAlbumTreeRootId) return albumRoot_;
  const FixedGroup* fixed = FixedGroupOf(id);
  if (!fixed) return root_;
  if (PhxGroup* g = FindGroup(id)) return g;
  PhxGroup* g = GetOrAddGroup(root_, fixed->name);
  g->Record().iconNumber = fixed->icon;
  return g;
}

PhxGroup* PhxData::GetOrAddGroup(PhxGroup* parent, const char* name) {
  if (!parent) {
    parent = FindGroup(info_.folderTreeGroup);
    if (!parent) parent = root_;
  }
  if (FixedGroupOf(parent->Id())) parent = root_;
  return parent->GetOrAddChild(name);
}

PhxGroup* PhxData::GetOrAddGroupPath(const char* text) {
  PhxGroup::NameList names(text);
  const char* name = names.Next();
  if (!name) ThrowMessage(kMsgNoGroupName);
  PhxGroup* group = root_;
  for (; name; name = names.Next()) group = group->GetOrAddChild(name);
  return group;
}

void PhxData::RemoveGroup(PhxGroup* group) {
  if (!group || !group->ParentGroup()) return;
  group->RemoveFromParent(group->ParentGroup());
}

void PhxData::RealizePalette(bool background) {
  if (CountWindows() == 0 || !palette_) return;
  const HWND main = GetMainWindowHandle();
  ScopedGetDC dc(main);
  if (!dc) return;
  ScopedSelectPalette select(dc.Get(), palette_.Get(), background);
  const UINT changed = ::RealizePalette(dc.Get());
  if (changed != GDI_ERROR && changed > 0) {
    RefreshWindows(nullptr);
    if (main) InvalidateRect(main, nullptr, TRUE);
  }
}

const char* xcatalog_too_old::what() const noexcept { return kTextCatalogTooOld; }

// Albums that still name an old fixed group (by id, or by group 0 and their kind) move to a
// user group of that group's name directly under the root, made once.
void PhxData::MigrateFixedGroups() {
  for (const FixedGroup& fixed : kFixedGroups) {
    PhxGroup* group = nullptr;
    for (PhxCategory* a = albums_.First(); a; a = static_cast<PhxCategory*>(a->Next())) {
      if (a->GetGroupId() != fixed.id) continue;
      if (!group) {
        group = GetOrAddGroup(root_, fixed.name);
        group->Record().iconNumber = fixed.icon;
      }
      a->SetGroupId(group->Id());
    }
  }
}

// The kept command is taken out of the catalog before it is deleted: its destructor may
// remove albums and groups, and nothing may find it half gone meanwhile.
void PhxData::SetLastCommand(PhxCommand* command) {
  PhxCommand* old = lastCommand_;
  lastCommand_ = command;
  if (old != command) delete old;
}

bool PhxData::CanUndo() const { return lastCommand_ && lastCommand_->IsUndoable(); }
bool PhxData::CanRedo() const { return lastCommand_ && lastCommand_->IsRedoable(); }

void PhxData::Undo() {
  if (CanUndo()) lastCommand_->Undo();
}

void PhxData::Redo() {
  if (CanRedo()) lastCommand_->Redo();
}

void PhxData::DropCommandHolding(const PhxCategory* album) {
  if (lastCommand_ && lastCommand_->Holds(album)) SetLastCommand(nullptr);
}
