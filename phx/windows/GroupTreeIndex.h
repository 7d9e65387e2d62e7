// GroupTreeIndex: "DOC\PHXTREE.INI", the plain-text mirror of the folder tree that the
// retouch and composition programs read to list the albums' folders and parts libraries by
// group. The album program alone writes it, in code page 932: each operation reads the
// file once, makes its changes in memory as the profile calls would, and writes it back
// in one piece, in the text the profile calls write.
//
// Section "グループ" lists the group sections in numbered slots ("LengthNo_"n then
// "GroupNo_"n, "LastSuffix" the highest slot ever used, "Version"=3). A group's section is
// its path of names below the root joined by '\'; albums of the root go to "###ﾙｰﾄ". Each
// section holds numbered entries ("Path_", "Name_", "DiskName_", "Media_", "SerialNo_",
// "Type_") of its folder and parts albums; reference albums never appear. Holes left by
// removals are filled first.
//
// A top-level group named "グループ" or "###ﾙｰﾄ" would share the section of the group list
// or of the root's albums, and removing it would wipe that section: such a group gets no
// section, and its own albums are left out of the file.
//
// Window thread only. Nothing here throws or tells the user: a failed profile write makes
// the operation return false, and callers go on.
#pragma once
#include <cstdint>
#include <string>

class PhxGroup;
class PhxCategory;

// One album's entry as the file holds it.
struct AlbumIndexEntry {
  char path[260];
  char name[256];
  char diskName[260];
  int32_t media;    // drive type: -1 UNC, 2, 3, 4, 5, 6; kIndexNone = not written
  uint32_t serial;
  int32_t type;     // 0 folder album, 1 parts album
};

constexpr int32_t kIndexNone = -10;
constexpr int32_t kIndexVersion = 3;
constexpr const char kGroupListSection[] = "グループ";
constexpr const char kRootAlbumsSection[] = "###ﾙｰﾄ";

// The file's path: the program folder's "DOC\PHXTREE.INI", formed on first use. Tests
// point it elsewhere; an empty path goes back to the program folder's.
const std::string& GroupTreeIndexPath();
void SetGroupTreeIndexPath(const std::string& path);

// The entry of a folder or parts album; false for a reference album.
bool MakeAlbumEntry(const PhxCategory& album, AlbumIndexEntry& entry);
// The section of a group ("###ﾙｰﾄ" for the root); empty for a group kept out of the file.
std::string GroupSectionName(const PhxGroup& group);

bool UpdateAlbumFolder(PhxCategory* album);
bool RemoveAlbumFolder(PhxCategory* album);
bool RegisterAlbumFolder(PhxCategory* album, const char* oldPath);
bool AddGroupToIndex(PhxGroup* group);
bool RemoveGroupFromIndex(PhxGroup* group);
// Keeps the file when its version and group list fit the catalog; otherwise writes it anew.
void CheckGroupTreeIndex(PhxGroup* root);

// The group list and the entries of one section, as the operations above use them.
bool AddGroupSection(const char* name);
bool RemoveGroupSection(const char* name);
bool WriteAlbumEntry(const char* section, const AlbumIndexEntry& entry);
bool RemoveAlbumEntry(const char* section, const char* path);

// Connects the catalog's mirror calls to this file (the album program at start-up).
void ConnectGroupTreeIndex();
