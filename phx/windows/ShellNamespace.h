// Small value classes over the platform shell's namespace objects, for the folder tree of
// the registration dialog: an item-ID list, a shell folder, an enumeration of a folder's
// items and the system's small icon list. Item-ID lists are held with the shell's
// allocator, which is taken when the first list object is made and let go with the last.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <cstddef>
#include <string>

class COvShellPidl {
 public:
  COvShellPidl();
  COvShellPidl(const COvShellPidl& other);
  // Takes ownership of a list made with the shell's allocator.
  explicit COvShellPidl(LPITEMIDLIST adopt);
  virtual ~COvShellPidl();

  COvShellPidl& operator=(const COvShellPidl& other);
  void Attach(LPITEMIDLIST adopt);

  LPITEMIDLIST Get() const { return list_; }
  void Clear();
  // Clears and gives the address of the list pointer, for the shell's out-parameters.
  LPITEMIDLIST* Out();

  COvShellPidl& operator+=(const COvShellPidl& other);
  COvShellPidl operator+(const COvShellPidl& other) const;
  bool operator==(const COvShellPidl& other) const;
  bool operator!=(const COvShellPidl& other) const { return !(*this == other); }

  // Bytes of the items and the 2-byte terminator; 0 without a list.
  size_t Size() const;
  int Count() const;
  // No list, or one that starts with the terminator (the desktop).
  bool IsEmpty() const;
  // Item i as a one-item list; past the last item a list of the terminator alone.
  COvShellPidl Item(int i) const;
  // The file-system path, empty when there is none.
  std::string Path() const;

  // Whether the shell's allocator is held now (while any list object lives).
  static bool AllocatorHeld();

 private:
  LPITEMIDLIST list_ = nullptr;
};

class COvEnumIDList;

class COvShellFolder {
 public:
  // The desktop folder (none when the shell refuses).
  COvShellFolder();
  COvShellFolder(const COvShellFolder& other);
  explicit COvShellFolder(IShellFolder* adopt);
  // The folder of an absolute list, bound item by item from the desktop; TXShell when a
  // bind fails.
  explicit COvShellFolder(const COvShellPidl& absolute);
  virtual ~COvShellFolder();
  COvShellFolder& operator=(const COvShellFolder& other);

  IShellFolder* Get() const { return folder_; }
  // The child's folder; the desktop's when the bind fails.
  COvShellFolder BindToChild(const COvShellPidl& child) const;
  // CompareIDs with column 0; a missing list sorts before a present one.
  int Compare(const COvShellPidl& a, const COvShellPidl& b) const;
  // The child's display name (cut to 259 bytes); empty when the shell refuses.
  std::string DisplayName(const COvShellPidl& child, DWORD flags) const;
  COvEnumIDList Enumerate(HWND owner, DWORD flags) const;
  // The attributes asked for in `attributes` (preset by the caller).
  void Attributes(const COvShellPidl& child, ULONG& attributes) const;

 private:
  void Let();
  IShellFolder* folder_ = nullptr;
  LONG* refs_ = nullptr;
};

class COvEnumIDList {
 public:
  COvEnumIDList() = default;
  COvEnumIDList(const COvEnumIDList& other);
  explicit COvEnumIDList(IEnumIDList* adopt);
  virtual ~COvEnumIDList();
  COvEnumIDList& operator=(const COvEnumIDList& other);

  // Fetches up to n items; the number fetched. TXShell on failure.
  int Next(int n, COvShellPidl* items);
  // One item; empty at the end.
  COvShellPidl Next();

 private:
  void Let();
  IEnumIDList* list_ = nullptr;
  LONG* refs_ = nullptr;
};

class COvShellIconList {
 public:
  COvShellIconList();
  virtual ~COvShellIconList();
  COvShellIconList(const COvShellIconList&) = delete;
  COvShellIconList& operator=(const COvShellIconList&) = delete;

  HIMAGELIST SystemImageList() const;
  // The small icon of an absolute list; `extra` may add SHGFI_OPENICON.
  int IconIndex(const COvShellPidl& absolute, UINT extra = 0) const;

 private:
  unsigned char desktop_[2] = {0, 0};
};

// The file information of an absolute list; an attribute word of all ones reads as 0.
DWORD_PTR ShellFileInfo(const COvShellPidl& absolute, SHFILEINFOA& info, UINT flags);
