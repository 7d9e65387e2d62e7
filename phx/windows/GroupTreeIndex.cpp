#include "phx/windows/GroupTreeIndex.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "albumbase/PhxEnvironment.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/GroupTreeMirror.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "albumtree/AlbumFolderIndex.h"
#include "albumtree/ProfileText.h"
#include "platform/Sjis.h"

namespace {

std::string gPath;

// The group slots are read by the rule the other programs read them by.
static_assert(kLongestGroupText == static_cast<long>(PhxGroup::kMaxDepth) * 256,
              "a group text as long as the deepest nesting takes must read back");

const char* File() { return GroupTreeIndexPath().c_str(); }

// While set, the operations below read and write this text instead of the file, which is
// written once at the end: every profile call reads the whole file again and every write
// writes it again, so an album's entry took a second in a file of a thousand albums and
// a rebuild many minutes.
ProfileText* gText = nullptr;

// Points the operations at a text for the life of one call.
class UseText {
 public:
  explicit UseText(ProfileText& text) { gText = &text; }
  ~UseText() { gText = nullptr; }
  UseText(const UseText&) = delete;
  UseText& operator=(const UseText&) = delete;
};

std::string Read(const char* section, const char* key, size_t size = 1024) {
  if (gText) return gText->Read(section, key, size);
  std::vector<char> buffer(size + 1, 0);
  const DWORD n = GetPrivateProfileStringA(section, key, "", buffer.data(), static_cast<DWORD>(buffer.size()), File());
  return std::string(buffer.data(), n);
}

bool Write(const char* section, const char* key, const char* value) {
  if (gText) {
    gText->Write(section, key, value);
    return true;
  }
  return WritePrivateProfileStringA(section, key, value, File()) != FALSE;
}

bool WriteNumber(const char* section, const char* key, long value) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", value);
  return Write(section, key, text);
}

void DeleteKey(const char* section, const char* key) { Write(section, key, nullptr); }
void DeleteSection(const char* section) {
  if (gText)
    gText->DeleteSection(section);
  else
    WritePrivateProfileStringA(section, nullptr, nullptr, File());
}

long ReadNumber(const char* section, const char* key) { return std::atol(Read(section, key, 32).c_str()); }
long LastSuffix(const char* section) { return ReadNumber(section, "LastSuffix"); }

std::string Key(const char* stem, long n) { return stem + std::to_string(n); }

// A slot's name; false when the slot is free or does not read.
bool ReadSlot(long n, std::string& name) {
  return ReadGroupSlot([](const char* section, const char* key, size_t size) { return Read(section, key, size); }, n,
                       name);
}

// The last slot holding the name, or 0.
long FindSlot(const char* name) {
  long found = 0;
  const long last = LastSuffix(kGroupListSection);
  std::string slot;
  for (long n = 1; n <= last; ++n)
    if (ReadSlot(n, slot) && slot == name) found = n;
  return found;
}

bool IsPresent(const char* section, long n) {
  return !Read(section, Key("Path_", n).c_str(), 260).empty() && !Read(section, Key("Name_", n).c_str(), 256).empty();
}

long FindEntry(const char* section, const char* path, long last) {
  for (long n = 1; n <= last; ++n)
    if (Read(section, Key("Path_", n).c_str(), 260) == path) return n;
  return 0;
}

void DeleteEntryKeys(const char* section, long n) {
  for (const char* stem : {"Path_", "Name_", "DiskName_", "Media_", "SerialNo_", "Type_"})
    DeleteKey(section, Key(stem, n).c_str());
}

const char* MediaWord(int32_t media) {
  switch (media) {
    case -1: return "UNC";
    case 0: return "Unknown";
    case DRIVE_REMOVABLE: return "Removable";
    case DRIVE_FIXED: return "Fixed";
    case DRIVE_REMOTE: return "Remote";
    case DRIVE_CDROM: return "CD-ROM";
    case DRIVE_RAMDISK: return "Ramdisk";
    default: return nullptr;
  }
}

// The keys in their order, stopping at the first failed write.
bool WriteEntryKeys(const char* section, long n, const AlbumIndexEntry& entry) {
  if (!Write(section, Key("Path_", n).c_str(), entry.path)) return false;
  if (!Write(section, Key("Name_", n).c_str(), entry.name)) return false;
  if (entry.diskName[0] && !Write(section, Key("DiskName_", n).c_str(), entry.diskName)) return false;
  const char* media = entry.media == kIndexNone ? nullptr : MediaWord(entry.media);
  if (media) {
    if (!Write(section, Key("Media_", n).c_str(), media)) return false;
  } else {
    DeleteKey(section, Key("Media_", n).c_str());
  }
  char serial[16];
  std::snprintf(serial, sizeof serial, "%lx", static_cast<unsigned long>(entry.serial));
  if (!Write(section, Key("SerialNo_", n).c_str(), serial)) return false;
  return Write(section, Key("Type_", n).c_str(), entry.type == 1 ? "Parts" : "Folder");
}

void CopyText(char* to, size_t size, const std::string& text) {
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  // Never cut a double-byte character in two.
  if (n < text.size()) {
    size_t whole = 0;
    for (const char* p = text.c_str(); static_cast<size_t>(p - text.c_str()) < n;) {
      const char* next = sjis::Next(p);
      if (static_cast<size_t>(next - text.c_str()) > n) break;
      whole = static_cast<size_t>(next - text.c_str());
      p = next;
    }
    n = whole;
  }
  std::memcpy(to, text.data(), n);
  to[n] = 0;
}

// A folder without its trailing '\', except a drive root ("D:\").
std::string NormalisedFolder(const char* path) {
  std::string folder = path ? path : "";
  if (!folder.empty() && sjis::EndsWithSeparator(folder.c_str()) && !(folder.size() == 3 && folder[1] == ':'))
    folder.pop_back();
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  return folder;
}

bool SectionOfAlbum(PhxCategory* album, std::string& section) {
  PhxGroup* group = album ? album->GetGroup() : nullptr;
  if (!group) return false;
  section = GroupSectionName(*group);
  return !section.empty();
}

// Each group before the groups below it, children in the catalog's order.
template <class F>
void ForGroupAndBelow(PhxGroup* group, F visit) {
  visit(group);
  for (tree_node* c = group->FirstChild(); c; c = c->NextSibling()) ForGroupAndBelow(static_cast<PhxGroup*>(c), visit);
}

bool IsInSubtree(const PhxGroup* group, const PhxGroup* top) {
  for (; group; group = group->ParentGroup())
    if (group == top) return true;
  return false;
}

// Runs one operation on the file's text in memory and writes the file once, when it
// changed; an operation inside another runs on the outer one's text. A file that does not
// load as plain text is changed through the profile calls instead.
template <class F>
bool ChangeInMemory(F change) {
  if (gText) return change();
  ProfileText text;
  if (!text.Load(File())) return change();
  bool ok;
  {
    UseText use(text);
    ok = change();
  }
  if (!text.Changed()) return ok;
  return text.Save(File()) && ok;
}

// The entry under the section's next number, the section's list slot taken as written.
bool AppendEntryKeys(const char* section, const AlbumIndexEntry& entry) {
  const long n = LastSuffix(section) + 1;
  return WriteNumber(section, "LastSuffix", n) && WriteEntryKeys(section, n, entry);
}

const GroupTreeMirror kMirror = {CheckGroupTreeIndex, RegisterAlbumFolder};

}  // namespace

const std::string& GroupTreeIndexPath() {
  if (gPath.empty()) gPath = GetProgramFolder() + "DOC\\PHXTREE.INI";
  return gPath;
}

void SetGroupTreeIndexPath(const std::string& path) { gPath = path; }

std::string GroupSectionName(const PhxGroup& group) {
  if (!group.ParentGroup()) return kRootAlbumsSection;
  std::string path = group.GetPathText();
  if (sjis::EndsWith(path.c_str(), '\\')) path.pop_back();
  if (path == kGroupListSection || path == kRootAlbumsSection) return std::string();
  return path;
}

bool MakeAlbumEntry(const PhxCategory& album, AlbumIndexEntry& entry) {
  if (album.Kind() != kFolderAlbum && album.Kind() != kPartsAlbum) return false;
  std::memset(&entry, 0, sizeof entry);
  const PathInfo& place = album.Location();
  const std::string path = album.Kind() == kFolderAlbum ? NormalisedFolder(place.Path().c_str()) : place.Path();
  CopyText(entry.path, sizeof entry.path, path);
  CopyText(entry.name, sizeof entry.name, album.Name());
  entry.type = album.Kind() == kPartsAlbum ? 1 : 0;
  const int32_t drive = place.DriveType();
  entry.media = (drive == -1 || (drive >= DRIVE_REMOVABLE && drive <= DRIVE_RAMDISK)) ? drive : kIndexNone;
  entry.serial = place.Serial();
  if (drive != -1) CopyText(entry.diskName, sizeof entry.diskName, place.MediumName());
  return true;
}

bool AddGroupSection(const char* name) {
  return ChangeInMemory([&] {
    if (FindSlot(name)) return true;
    const long last = LastSuffix(kGroupListSection);
    long slot = 0;
    std::string ignored;
    for (long n = 1; n <= last && !slot; ++n)
      if (!ReadSlot(n, ignored)) slot = n;
    if (!slot) {
      slot = last + 1;
      if (!WriteNumber(kGroupListSection, "LastSuffix", slot)) return false;
    }
    const std::string lengthKey = Key("LengthNo_", slot), nameKey = Key("GroupNo_", slot);
    if (WriteNumber(kGroupListSection, lengthKey.c_str(), static_cast<long>(std::strlen(name))) &&
        Write(kGroupListSection, nameKey.c_str(), name))
      return true;
    DeleteKey(kGroupListSection, lengthKey.c_str());
    DeleteKey(kGroupListSection, nameKey.c_str());
    if (slot > last) WriteNumber(kGroupListSection, "LastSuffix", last);
    return false;
  });
}

bool RemoveGroupSection(const char* name) {
  return ChangeInMemory([&] {
    const long slot = FindSlot(name);
    if (!slot) return true;
    DeleteKey(kGroupListSection, Key("LengthNo_", slot).c_str());
    DeleteKey(kGroupListSection, Key("GroupNo_", slot).c_str());
    const long last = LastSuffix(kGroupListSection);
    if (slot == last) return WriteNumber(kGroupListSection, "LastSuffix", last - 1);
    return true;
  });
}

bool WriteAlbumEntry(const char* section, const AlbumIndexEntry& entry) {
  return ChangeInMemory([&] {
    if (!AddGroupSection(section)) return false;
    const long last = LastSuffix(section);
    long n = FindEntry(section, entry.path, last);
    for (long i = 1; i <= last && !n; ++i)
      if (Read(section, Key("Path_", i).c_str(), 260).empty()) n = i;
    bool written = true;
    if (!n) {
      n = last + 1;
      written = WriteNumber(section, "LastSuffix", n);
    }
    written = written && WriteEntryKeys(section, n, entry);
    if (!written) RemoveGroupSection(section);
    return written;
  });
}

bool RemoveAlbumEntry(const char* section, const char* path) {
  return ChangeInMemory([&] {
    const long last = LastSuffix(section);
    const long n = FindEntry(section, path, last);
    if (!n) return false;
    DeleteEntryKeys(section, n);
    if (n != last) return true;
    for (long below = n - 1; below >= 1; --below) {
      if (IsPresent(section, below)) return WriteNumber(section, "LastSuffix", below);
      DeleteEntryKeys(section, below);
    }
    DeleteSection(section);
    return true;
  });
}

bool UpdateAlbumFolder(PhxCategory* album) {
  std::string section;
  AlbumIndexEntry entry;
  if (!SectionOfAlbum(album, section) || !MakeAlbumEntry(*album, entry)) return false;
  return WriteAlbumEntry(section.c_str(), entry);
}

bool RemoveAlbumFolder(PhxCategory* album) {
  std::string section;
  AlbumIndexEntry entry;
  if (!SectionOfAlbum(album, section) || !MakeAlbumEntry(*album, entry)) return false;
  return RemoveAlbumEntry(section.c_str(), entry.path);
}

bool RegisterAlbumFolder(PhxCategory* album, const char* oldPath) {
  return ChangeInMemory([&] {
    std::string section;
    if (oldPath && SectionOfAlbum(album, section)) {
      const std::string old = album->Kind() == kFolderAlbum ? NormalisedFolder(oldPath) : std::string(oldPath);
      RemoveAlbumEntry(section.c_str(), old.c_str());
    }
    return UpdateAlbumFolder(album);
  });
}

bool AddGroupToIndex(PhxGroup* group) {
  if (!group) return false;
  return ChangeInMemory([group] {
    bool ok = true;
    ForGroupAndBelow(group, [&](PhxGroup* g) {
      const std::string section = GroupSectionName(*g);
      if (!section.empty()) ok = AddGroupSection(section.c_str()) && ok;
    });
    for (obj_list_item* item = group->Catalog()->Albums().First(); item; item = item->Next()) {
      PhxCategory* album = static_cast<PhxCategory*>(item);
      if (album->Kind() != kReferenceAlbum && IsInSubtree(album->GetGroup(), group)) UpdateAlbumFolder(album);
    }
    return ok;
  });
}

bool RemoveGroupFromIndex(PhxGroup* group) {
  if (!group) return false;
  std::vector<PhxGroup*> order;
  ForGroupAndBelow(group, [&](PhxGroup* g) { order.push_back(g); });
  // The groups below first, each before the groups below it; the group itself last.
  order.push_back(order.front());
  order.erase(order.begin());
  return ChangeInMemory([&order] {
    for (PhxGroup* g : order) {
      const std::string section = GroupSectionName(*g);
      if (section.empty()) continue;
      DeleteSection(section.c_str());
      RemoveGroupSection(section.c_str());
    }
    return true;
  });
}

void CheckGroupTreeIndex(PhxGroup* root) {
  const std::string version = Read(kGroupListSection, "Version", 32);  // missing: -1, not a number: 0
  if (root && ReadNumber(kGroupListSection, "LastSuffix") >= root->ChildCount() && !version.empty() &&
      std::atol(version.c_str()) == kIndexVersion)
    return;
  // Nothing of the old file is kept: the new one is built from nothing and put in its place.
  // Should that fail, the old file stays and fails this check again at the next start.
  ProfileText text;
  {
    UseText use(text);
    WriteNumber(kGroupListSection, "Version", kIndexVersion);
    if (root) {
      // The sections listed so far: adding one again changes nothing, and looking for it
      // walks the whole list for every album.
      std::unordered_set<std::string> listed;
      const auto list = [&listed](const std::string& section) {
        if (listed.insert(section).second) AddGroupSection(section.c_str());
      };
      for (tree_node* c = root->FirstChild(); c; c = c->NextSibling())
        ForGroupAndBelow(static_cast<PhxGroup*>(c), [&list](PhxGroup* g) {
          const std::string section = GroupSectionName(*g);
          if (!section.empty()) list(section);
        });
      for (obj_list_item* item = root->Catalog()->Albums().First(); item; item = item->Next()) {
        PhxCategory* album = static_cast<PhxCategory*>(item);
        std::string section;
        AlbumIndexEntry entry;
        if (IsInSubtree(album->GetGroup(), root) && SectionOfAlbum(album, section) && MakeAlbumEntry(*album, entry)) {
          list(section);
          AppendEntryKeys(section.c_str(), entry);
        }
      }
    }
  }
  text.Save(File());
}

void ConnectGroupTreeIndex() { ConnectGroupTreeMirror(&kMirror); }
