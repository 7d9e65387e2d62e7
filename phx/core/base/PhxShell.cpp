/*
 * Wraps the Windows shell for the album: opening paths, naming file types, turning paths into
 * item-id lists and back, following dropped shortcuts, and fetching small icons. Paths go to the
 * shell folder interfaces as wide text through Wide and PathToPidl, and whoever receives an
 * item-id list frees it with CoTaskMemFree. Failures come back as false, null, -1 or a fallback
 * value, without a message from here. An icon index from FileTypeInfo belongs to the list from
 * GetSystemSmallImageList, since both ask the shell with the same flags.
 */
#include "phx/core/base/PhxShell.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <cstdio>
#include <vector>

#include "albumbase/DriveQueries.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "albumbase/current_dir.h"
#include "platform/Scoped.h"

namespace {

FileTypeNamer gPartsNamer = nullptr;
FileTypeNamer gPluginNamer = nullptr;

// The length -1 makes the count include the ending null, so "ab" gives n = 3 and the string holds
// that null as a character too. On failure one null remains, so &w[0] can still be passed on.
std::wstring Wide(const char* text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring w(n > 0 ? n : 1, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, &w[0], n);
  return w;
}

// The desktop folder, released at the end of the scope.
class Desktop {
 public:
  Desktop() {
    if (FAILED(SHGetDesktopFolder(&folder_))) folder_ = nullptr;
  }
  ~Desktop() {
    if (folder_) folder_->Release();
  }
  // A copy would release the same folder twice.
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  IShellFolder* operator->() const { return folder_; }
  explicit operator bool() const { return folder_ != nullptr; }

 private:
  IShellFolder* folder_ = nullptr;
};

}  // namespace

void ShellOpen(const char* path, bool isFolder) {
  ShellExecuteA(GetMainWindowHandle(), isFolder ? "explore" : "open", path, nullptr, nullptr,
                SW_SHOWNORMAL);
}

// The order matters to GetFileTypeName: the parts libraries are asked first, and the plug-ins only
// when those have no name. Null switches a source off.
void SetFileTypeNamers(FileTypeNamer partsLibraries, FileTypeNamer formatPlugins) {
  gPartsNamer = partsLibraries;
  gPluginNamer = formatPlugins;
}

std::string GetFileTypeName(const char* path) {
  std::string name;
  if (gPartsNamer && gPartsNamer(path, name)) return name;
  if (gPluginNamer && gPluginNamer(path, name)) return name;
  return "（不明）";
}

// Null when the path is null or the shell cannot parse it. The caller owns the list and frees it
// with CoTaskMemFree.
LPITEMIDLIST PathToPidl(const char* path) {
  Desktop desktop;
  if (!desktop || !path) return nullptr;
  std::wstring wide = Wide(path);
  LPITEMIDLIST list = nullptr;
  ULONG eaten = 0;
  if (FAILED(desktop->ParseDisplayName(GetMainWindowHandle(), nullptr, &wide[0], &eaten, &list,
                                       nullptr)))
    return nullptr;
  return list;
}

namespace {

// A drive path "X:\" or a network path "\\".
bool IsAbsoluteShellName(const std::string& name) {
  // Three characters are needed, so "C:" alone does not pass. Items that are no files, such as
  // Control Panel entries, have parsing names like "::{...}" and fail both tests.
  if (name.size() >= 3 && name[1] == ':' && name[2] == '\\') return true;
  return name.size() >= 2 && name[0] == '\\' && name[1] == '\\';
}

// The shell's parsing name of an item-id list; false when the shell gives none.
bool ParsingNameOf(LPCITEMIDLIST list, std::string& out) {
  Desktop desktop;
  STRRET name{};
  if (!desktop || FAILED(desktop->GetDisplayNameOf(list, SHGDN_FORPARSING, &name))) return false;
  char text[kPathSize] = {};
  // StrRetToBufA also frees a string the shell allocated inside name, so nothing is left to
  // release here.
  if (FAILED(StrRetToBufA(&name, list, text, sizeof text))) return false;
  out = text;
  return !out.empty();
}

}  // namespace

// Out starts as the given path (empty for null) and changes only for a shortcut that could be
// read. KNoPath puts the shell's parsing name there, kTarget the target's file path.
DroppedItem ResolveDroppedItem(const char* path, std::string& out) {
  out = path ? path : "";
  SHFILEINFOA info{};
  // With SHGFI_ATTR_SPECIFIED this field is read as the list of wanted attributes, so it has to be
  // set before the call.
  info.dwAttributes = SFGAO_LINK;
  if (!path || !SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_ATTRIBUTES | SHGFI_ATTR_SPECIFIED) ||
      !(info.dwAttributes & SFGAO_LINK))
    return DroppedItem::kPlain;
  // The program runs with OLE started; a caller without it gets COM for the call.
  const bool ownCom = SUCCEEDED(CoInitialize(nullptr));
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link)))) {
    // CoInitialize also succeeds when COM is already started on this thread, and each success
    // needs its own CoUninitialize. After a failure there is nothing to balance.
    if (ownCom) CoUninitialize();
    return DroppedItem::kPlain;
  }
  DroppedItem result = DroppedItem::kPlain;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    const std::wstring wide = Wide(path);
    if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
      LPITEMIDLIST target = nullptr;
      std::string name;
      const bool named = SUCCEEDED(link->GetIDList(&target)) && target && ParsingNameOf(target, name);
      if (target) CoTaskMemFree(target);
      // Decided from the stored item list before resolving: a target without a drive or network
      // path has no file path to give.
      if (named && !IsAbsoluteShellName(name)) {
        out = name;
        result = DroppedItem::kNoPath;
      } else {
        // Resolves without dialogs, search or tracking. The result is not checked, because GetPath
        // below decides; it can succeed with an empty text, hence the test of the first character.
        link->Resolve(GetMainWindowHandle(), SLR_NO_UI | SLR_NOSEARCH | SLR_NOTRACK);
        char resolved[kPathSize] = {};
        if (SUCCEEDED(link->GetPath(resolved, sizeof resolved, nullptr, 0)) && resolved[0]) {
          out = resolved;
          result = DroppedItem::kTarget;
        }
      }
    }
    file->Release();
  }
  // The interfaces are released before CoUninitialize, which may unload the code behind them.
  link->Release();
  if (ownCom) CoUninitialize();
  return result;
}

bool GetShellPath(const char* file, const char* baseFolder, std::string& out) {
  char full[kPathSize] = {};
  {
    // GetFullPathNameA completes a relative name from the current folder; the inner block keeps cd
    // to this one call.
    current_dir cd(baseFolder);
    DWORD n = GetFullPathNameA(file, sizeof full, full, nullptr);
    // For a buffer that is too small the return value is the size needed, so n >= sizeof full
    // means full was not filled.
    if (n == 0 || n >= sizeof full) return false;
  }
  LPITEMIDLIST list = PathToPidl(full);
  if (!list) return false;
  char shellPath[MAX_PATH] = {};
  bool ok = SHGetPathFromIDListA(list, shellPath) != 0;
  CoTaskMemFree(list);
  if (ok) out = shellPath;
  return ok;
}

// A drive letter that is not a network drive answers true without a look at the folder. Network
// drives and paths without a drive letter are tested by having the shell open the folder and start
// a listing.
bool IsFolderAccessible(const char* path, HWND owner) {
  if (!path || !*path) return false;
  if (path[0] && path[1] == ':') {
    char root[4] = {path[0], ':', '\\', 0};
    if (Drives().DriveType(root) != DRIVE_REMOTE) return true;
  }
  Desktop desktop;
  LPITEMIDLIST list = PathToPidl(path);
  if (!desktop || !list) {
    // The list can exist although the desktop folder failed, so it is freed on this way out as
    // well.
    if (list) CoTaskMemFree(list);
    return false;
  }
  IShellFolder* folder = nullptr;
  HRESULT hr = desktop->BindToObject(list, nullptr, IID_IShellFolder, (void**)&folder);
  CoTaskMemFree(list);
  if (FAILED(hr) || !folder) return false;
  IEnumIDList* items = nullptr;
  hr = folder->EnumObjects(owner, SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, &items);
  if (items) items->Release();
  folder->Release();
  // Only S_OK counts; S_FALSE is a success code too, but comes without a listing.
  return hr == S_OK;
}

bool FindExecutableFor(const char* path, std::string& out) {
  char exe[MAX_PATH] = {};
  std::string folder = GetFolderOf(path);
  std::string name = GetFileNameOf(path);
  HINSTANCE rc = FindExecutableA(name.c_str(), folder.empty() ? nullptr : folder.c_str(), exe);
  // FindExecutableA reports success by a value above 32; smaller values are error codes.
  if ((INT_PTR)rc <= 32) return false;
  out = exe;
  return true;
}

// The image list belongs to the system and must not be destroyed by the caller.
HIMAGELIST GetSystemSmallImageList() {
  SHFILEINFOA info = {};
  return (HIMAGELIST)SHGetFileInfoA(GetProgramFilePath().c_str(), 0, &info, sizeof info,
                                    SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
}

// Creates an empty file of the wanted type, because the shell is asked about a real file. "jpg"
// and ".jpg" both lead to PHXREF00.jpg, or to PHXREF01.jpg if that is taken. When none of the 100
// names can be created, path_ stays empty.
FileTypeInfo::FileTypeInfo(const char* extension) {
  std::string ext = extension ? extension : "";
  if (!ext.empty() && ext[0] != '.') ext = "." + ext;
  std::string folder = GetUserFolder();
  for (int i = 0; i < 100; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "PHXREF%02d", i);
    std::string candidate = folder + name + ext;
    if (FileExists(candidate.c_str())) continue;
    // CREATE_NEW fails if the file has appeared since the check, so an existing file is not taken
    // over and later deleted by the destructor.
    if (!ScopedHandle(CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)))
      continue;
    path_ = candidate;
    return;
  }
}

FileTypeInfo::~FileTypeInfo() {
  if (!path_.empty()) DeleteFileA(path_.c_str());
}

// -1 when no file could be created or the shell gives no answer.
int FileTypeInfo::IconIndex() const {
  if (path_.empty()) return -1;
  SHFILEINFOA info = {};
  if (!SHGetFileInfoA(path_.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
    return -1;
  return info.iIcon;
}
