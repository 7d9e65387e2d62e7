// Shell services of the album program: opening a file or folder, file type names, item-id
// lists, paths in the shell's long form, network folders that may need a log-on, the
// program registered for a file, and the shell's small system image list.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <string>

// "explore" a folder or "open" a file, shown normally.
void ShellOpen(const char* path, bool isFolder);

// Namers of file types, tried in order by GetFileTypeName: the parts-library access gives
// its type names, the format plug-in host those of the formats. Each fills name and
// answers true when it knows the file.
using FileTypeNamer = bool (*)(const char* path, std::string& name);
void SetFileTypeNamers(FileTypeNamer partsLibraries, FileTypeNamer formatPlugins);
// The type name, or "（不明）".
std::string GetFileTypeName(const char* path);

// The shell's item-id list for path (free with CoTaskMemFree); none on failure.
LPITEMIDLIST PathToPidl(const char* path);
// The full path of file relative to baseFolder in the shell's form with long names; false
// when it does not fit 260 bytes or the shell refuses.
bool GetShellPath(const char* file, const char* baseFolder, std::string& out);
// Local drives pass at once; a network folder is enumerated with owner so that the system
// may ask the user to log on; true when the enumeration starts.
bool IsFolderAccessible(const char* path, HWND owner);
// What a dropped item stands for. A plain item is itself (kPlain). A shortcut's target is
// named by the shell: a parsing name that is no drive or network path (a namespace item such
// as the computer's own top-level view) is kNoPath with that name in out; otherwise the
// shortcut resolves to its target's path (kTarget, the path in out).
enum class DroppedItem { kPlain, kTarget, kNoPath };
DroppedItem ResolveDroppedItem(const char* path, std::string& out);
// The program registered to open the file; false when the platform reports 32 or less.
bool FindExecutableFor(const char* path, std::string& out);
HIMAGELIST GetSystemSmallImageList();

// FileTypeInfo: a temporary empty file "PHXREF%02d<ext>" in the user folder that lets the
// shell describe a file type (its icon); deleted when the object ends.
class FileTypeInfo {
 public:
  explicit FileTypeInfo(const char* extension);
  ~FileTypeInfo();
  FileTypeInfo(const FileTypeInfo&) = delete;
  FileTypeInfo& operator=(const FileTypeInfo&) = delete;

  const std::string& Path() const { return path_; }
  // The small icon's index in the system image list; -1 without file or icon.
  int IconIndex() const;

 private:
  std::string path_;
};
