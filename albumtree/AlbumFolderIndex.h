// AlbumFolderIndex: the reading side of "DOC\PHXTREE.INI", for the programs that offer the
// album program's registered folders and parts libraries (the composition program's folder
// picker, the retouch program's folder and parts choosers). The album program writes the
// file (GroupTreeIndex) and reads its group slots by the same rule here, so one reader
// serves them all.
//
// A group slot i of section "グループ" is "LengthNo_"i (the byte length of the group's text)
// and "GroupNo_"i (the text, the group names joined by '\'). A length the file could not
// hold is damage: the slot reads as free, whatever size it claims.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The longest group text the album program writes: its deepest nesting of groups, each name
// at most 255 bytes with its separator.
constexpr long kLongestGroupText = 512L * 256;

// A profile read: the value of the key, at most size bytes (as GetPrivateProfileStringA with
// an empty default and a buffer of size + 1 bytes).
using ProfileRead = std::function<std::string(const char* section, const char* key, size_t size)>;

// The text of group slot n; false when the slot is free, empty or damaged. declared, when
// given, receives the length the slot claims (0 when it has none).
bool ReadGroupSlot(const ProfileRead& read, long n, std::string& text, long* declared = nullptr);

struct AlbumFolderEntry {
  std::string name;
  std::string path;         // at most 259 bytes
  std::string diskName;     // at most 259 bytes
  bool hasDiskName = false; // the entry has the key, even with an empty value
  std::string displayPath;  // "(disk)path" when the folder has a disk name, else the path
};

struct AlbumFolderGroup {
  std::string text;  // the group names from the top joined by '\'; "###ﾙｰﾄ" for the root
  int parent = -1;   // index of the parent group in the index, -1 for a top-level group
  std::vector<AlbumFolderEntry> folders;
};

// The registered entries of a type ("Folder" for folders, "Parts" for parts libraries; each
// with a name and a path, and taken by keep when given) by group, in file order. Groups whose
// text does not have the length their slot claims are dropped; groups with no entry of their
// own or below them are pruned. A missing file gives no groups, and so does a damaged one: a
// group length that no line of the file could hold stops the reading with no groups (and
// nothing of that size is asked for).
struct AlbumFolderIndex {
  std::vector<AlbumFolderGroup> groups;
  int folderCount = 0;
};
AlbumFolderIndex ReadAlbumFolderIndex(const char* file, const char* type = "Folder",
                                      const std::function<bool(const AlbumFolderEntry&)>& keep = nullptr);

// The last name of a group's text (what follows its last '\'), the whole text without one.
std::string GroupLeafName(const std::string& text);
