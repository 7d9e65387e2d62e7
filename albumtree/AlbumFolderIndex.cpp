#include "albumtree/AlbumFolderIndex.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "albumtree/ProfileText.h"
#include "platform/Sjis.h"

namespace {

constexpr char kGroupList[] = "グループ";
// The slot numbers the reading walks at most, whatever "LastSuffix" says.
constexpr long kLastSlot = 2000;

std::string Key(const char* stem, long n) { return stem + std::to_string(n); }

long ReadNumber(const ProfileRead& read, const char* section, const char* key) {
  return std::atol(read(section, key, 13).c_str());
}

// The part of the text before its last single-byte '\'; false without one.
bool ParentText(const std::string& text, std::string& parent) {
  const char* last = sjis::FindLast(text.c_str(), '\\');
  if (!last) return false;
  parent.assign(text.c_str(), last);
  return true;
}

}  // namespace

bool ReadGroupSlot(const ProfileRead& read, long n, std::string& text, long* declared) {
  if (declared) *declared = 0;
  const std::string length = read(kGroupList, Key("LengthNo_", n).c_str(), 17);
  if (length.empty()) return false;
  const long bytes = std::atol(length.c_str());
  if (bytes <= 0 || bytes > kLongestGroupText) return false;
  if (declared) *declared = bytes;
  text = read(kGroupList, Key("GroupNo_", n).c_str(), static_cast<size_t>(bytes));
  return !text.empty();
}

std::string GroupLeafName(const std::string& text) {
  std::string parent;
  return ParentText(text, parent) ? text.substr(parent.size() + 1) : text;
}

AlbumFolderIndex ReadAlbumFolderIndex(const char* file, const char* type,
                                      const std::function<bool(const AlbumFolderEntry&)>& keep) {
  AlbumFolderIndex index;
  // No value can be longer than the file that holds it.
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!file || !GetFileAttributesExA(file, GetFileExInfoStandard, &data)) return index;
  const unsigned long long fileBytes = static_cast<unsigned long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  // The file is read once: every profile call would read it whole again.
  ProfileText text;
  ProfileRead read;
  // Whether the section has the key at all (a key with an empty value has it).
  std::function<bool(const char*, const char*)> has;
  if (text.Load(file)) {
    read = [&text](const char* section, const char* key, size_t size) { return text.Read(section, key, size); };
    has = [&text](const char* section, const char* key) { return text.Has(section, key); };
  } else {
    const std::string path = file;
    read = [path](const char* section, const char* key, size_t size) {
      std::vector<char> buffer(size + 1, 0);
      const DWORD n = GetPrivateProfileStringA(section, key, "", buffer.data(), static_cast<DWORD>(buffer.size()),
                                               path.c_str());
      return std::string(buffer.data(), n);
    };
  }
  if (!has) {
    const std::string path = file;
    has = [path](const char* section, const char* key) {
      char probe[4] = {};
      GetPrivateProfileStringA(section, key, "\x01", probe, sizeof probe, path.c_str());
      return probe[0] != '\x01';
    };
  }

  const long groups = ReadNumber(read, kGroupList, "LastSuffix");
  if (groups <= 0) return index;
  long found = 0;
  for (long i = 1; i < kLastSlot && found < groups; ++i) {
    // A length no line of the file could hold is damage: no groups at all.
    const std::string length = read(kGroupList, Key("LengthNo_", i).c_str(), 17);
    const long long stated = std::strtoll(length.c_str(), nullptr, 10);
    if (stated > 0 && static_cast<unsigned long long>(stated) >= fileBytes) {
      index.groups.clear();
      return index;
    }
    std::string name;
    long declared = 0;
    const bool read_ = ReadGroupSlot(read, i, name, &declared);
    if (declared == 0) continue;
    ++found;
    // A text shorter or longer than its slot claims is damage: the group is left out.
    if (!read_ || static_cast<long>(name.size()) != declared) continue;
    AlbumFolderGroup group;
    group.text = name;
    index.groups.push_back(std::move(group));
  }

  // A group's parent is the first other group named by its text before the last '\'.
  for (size_t g = 0; g < index.groups.size(); ++g) {
    std::string parent;
    if (!ParentText(index.groups[g].text, parent)) continue;
    for (size_t p = 0; p < index.groups.size(); ++p)
      if (p != g && index.groups[p].text == parent) {
        index.groups[g].parent = static_cast<int>(p);
        break;
      }
  }

  for (AlbumFolderGroup& group : index.groups) {
    const char* section = group.text.c_str();
    const long entries = ReadNumber(read, section, "LastSuffix");
    for (long j = 1; j <= entries && j < kLastSlot; ++j) {
      if (read(section, Key("Type_", j).c_str(), 259) != type) continue;
      AlbumFolderEntry entry;
      entry.name = read(section, Key("Name_", j).c_str(), 259);
      entry.path = read(section, Key("Path_", j).c_str(), 259);
      if (entry.name.empty() || entry.path.empty()) continue;
      entry.diskName = read(section, Key("DiskName_", j).c_str(), 259);
      entry.hasDiskName = !entry.diskName.empty() || has(section, Key("DiskName_", j).c_str());
      entry.displayPath = entry.diskName.empty() ? entry.path : "(" + entry.diskName + ")" + entry.path;
      if (keep && !keep(entry)) continue;
      group.folders.push_back(std::move(entry));
      ++index.folderCount;
    }
  }

  // Groups with no folder and no group below them go, until a pass removes none; the
  // parent indexes are renumbered as groups go.
  for (bool removed = true; removed;) {
    removed = false;
    for (size_t g = 0; g < index.groups.size(); ++g) {
      if (!index.groups[g].folders.empty()) continue;
      bool hasChild = false;
      for (const AlbumFolderGroup& other : index.groups)
        if (other.parent == static_cast<int>(g)) hasChild = true;
      if (hasChild) continue;
      index.groups.erase(index.groups.begin() + static_cast<long>(g));
      for (AlbumFolderGroup& other : index.groups)
        if (other.parent > static_cast<int>(g)) --other.parent;
      removed = true;
      --g;
    }
  }
  return index;
}
