/*
 * Finds where a folder shortcut leads and keeps a folder browser asking for its start folder until
 * that is selected. The shortcut half checks the shell version, binds its functions at run time,
 * and goes from the item to its parent folder, a link object, the target's item list and finally
 * its name. The browser half keeps its state on the browser window itself, as a timer and two
 * properties, so several calls need no shared variables. SelectStartFolderUntilShown sets that
 * state up, and both the timer callback and StartFolderShown end it through StopReselecting.
 */
#include "platform/Sjis.h"
#include "platform/classlib/ShellFolders.h"

#include <shlwapi.h>

#include <cstring>
#include <string>

namespace {

// The system folder's copy of a library, never one lying beside the program.
HMODULE LoadSystemLibrary(const char* name) {
  char folder[MAX_PATH] = {};
  const UINT n = ::GetSystemDirectoryA(folder, MAX_PATH);
  // On a buffer that is too small the call returns the size it needs, so a result of MAX_PATH or
  // more means the folder was not filled in.
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::string path = folder;
  if (!sjis::EndsWith(path.c_str(), '\\')) path += '\\';
  return ::LoadLibraryA((path + name).c_str());
}

// Answers 0 when the library, its "DllGetVersion" or the call fails, which then counts as too old.
int MajorVersion(const char* library) {
  HMODULE module = LoadSystemLibrary(library);
  if (!module) return 0;
  int major = 0;
  auto get = reinterpret_cast<DLLGETVERSIONPROC>((void*)::GetProcAddress(module, "DllGetVersion"));
  DLLVERSIONINFO info{};
  // The size must be set before the call, since the library uses it to tell which version
  // structure it was given.
  info.cbSize = sizeof info;
  if (get && SUCCEEDED(get(&info))) major = (int)info.dwMajorVersion;
  ::FreeLibrary(module);
  return major;
}

}  // namespace

bool ShellVersionAtLeast5() {
  // The static is initialised at the first call. Both must pass: versions 5 and 4 give false.
  static const bool answer = MajorVersion("shell32.dll") > 4 && MajorVersion("shlwapi.dll") > 4;
  return answer;
}

namespace {

// The link object of a shortcut item. The shell folder is asked first; where it does not
// hand out links (Wine's binds only sub-folders), the item's file is loaded into a link
// object of the shell's own, as the shell documents for shortcut files.
IShellLinkA* LinkOfItem(IShellFolder* parent, LPCITEMIDLIST last,
                        HRESULT(WINAPI* strRetToBuf)(STRRET*, LPCITEMIDLIST, LPSTR, UINT)) {
  IShellLinkA* link = nullptr;
  if (SUCCEEDED(parent->BindToObject(last, nullptr, IID_IShellLinkA, (void**)&link)) && link) return link;
  link = nullptr;
  STRRET name{};
  char file[MAX_PATH] = {};
  // The name may be stored as an offset into the item, so the conversion has to get the same item
  // it was asked for. The caller releases the link that is returned.
  if (FAILED(parent->GetDisplayNameOf(last, SHGDN_FORPARSING, &name)) ||
      FAILED(strRetToBuf(&name, last, file, MAX_PATH)) || !file[0])
    return nullptr;
  // Only a file can be a shortcut file; a folder's item is never one.
  const DWORD attributes = ::GetFileAttributesA(file);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
  WCHAR wide[MAX_PATH] = {};
  // IPersistFile::Load takes a wide name. The flag makes bytes without a mapping fail instead of
  // loading some other name.
  if (!::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, file, -1, wide, MAX_PATH)) return nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link)) ||
      !link)
    return nullptr;
  IPersistFile* persist = nullptr;
  bool loaded = false;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&persist)) && persist) {
    loaded = SUCCEEDED(persist->Load(wide, STGM_READ));
    persist->Release();
  }
  if (!loaded) {
    link->Release();
    return nullptr;
  }
  return link;
}

}  // namespace

// The path is written only on success, and then all MAX_PATH bytes of it.
bool FolderShortcutTarget(LPCITEMIDLIST item, char* path) {
  if (!item || !ShellVersionAtLeast5()) return false;
  HMODULE shell = LoadSystemLibrary("SHELL32.DLL");
  HMODULE lightweight = LoadSystemLibrary("SHLWAPI.DLL");
  using BindToParentProc = HRESULT(WINAPI*)(LPCITEMIDLIST, REFIID, void**, LPCITEMIDLIST*);
  using StrRetToBufProc = HRESULT(WINAPI*)(STRRET*, LPCITEMIDLIST, LPSTR, UINT);
  auto bindToParent = shell ? (BindToParentProc)(void*)::GetProcAddress(shell, "SHBindToParent") : nullptr;
  auto strRetToBuf = lightweight ? (StrRetToBufProc)(void*)::GetProcAddress(lightweight, "StrRetToBufA") : nullptr;
  bool ok = false;
  if (bindToParent && strRetToBuf) {
    IShellFolder* parent = nullptr;
    LPCITEMIDLIST last = nullptr;
    if (SUCCEEDED(bindToParent(item, IID_IShellFolder, (void**)&parent, &last)) && parent) {
      // An item list of size 0 is the desktop itself, which has no last item to follow. The last
      // item points into the list passed in, so it is not freed.
      IShellLinkA* link = last && last->mkid.cb ? LinkOfItem(parent, last, strRetToBuf) : nullptr;
      if (link) {
        LPITEMIDLIST target = nullptr;
        // The target list belongs to this function. It is freed after the name is read, because
        // targetLast points into it.
        if (SUCCEEDED(link->GetIDList(&target)) && target) {
          IShellFolder* targetParent = nullptr;
          LPCITEMIDLIST targetLast = nullptr;
          if (SUCCEEDED(bindToParent(target, IID_IShellFolder, (void**)&targetParent, &targetLast)) && targetParent) {
            STRRET name{};
            char buffer[MAX_PATH] = {};
            if (SUCCEEDED(targetParent->GetDisplayNameOf(targetLast, SHGDN_FORPARSING, &name)) &&
                SUCCEEDED(strRetToBuf(&name, targetLast, buffer, MAX_PATH))) {
              std::memcpy(path, buffer, MAX_PATH);
              ok = true;
            }
            targetParent->Release();
          }
          ::CoTaskMemFree(target);
        }
        link->Release();
      }
      parent->Release();
    }
  }
  // The libraries go last, after the interfaces obtained through them were released.
  if (lightweight) ::FreeLibrary(lightweight);
  if (shell) ::FreeLibrary(shell);
  return ok;
}

namespace {

constexpr UINT_PTR kReselectTimer = 0x5046;
// At 250 ms a try, 120 tries make 30 seconds.
constexpr UINT_PTR kReselectTries = 120;
constexpr char kReselectTriesProp[] = "SuiteReselectTries";
constexpr char kStartFolderProp[] = "SuiteStartFolder";

void StopReselecting(HWND browser) {
  ::KillTimer(browser, kReselectTimer);
  ::RemovePropA(browser, kReselectTriesProp);
  ::RemovePropA(browser, kStartFolderProp);
}

void CALLBACK AskForStartFolderAgain(HWND browser, UINT, UINT_PTR, DWORD) {
  // The property holds the count itself in place of a handle; a missing one reads as 0, so the
  // first tick is try 1.
  const auto tries = reinterpret_cast<UINT_PTR>(::GetPropA(browser, kReselectTriesProp)) + 1;
  const auto start = reinterpret_cast<LPARAM>(::GetPropA(browser, kStartFolderProp));
  if (!start || tries > kReselectTries) {
    StopReselecting(browser);
    return;
  }
  ::SetPropA(browser, kReselectTriesProp, reinterpret_cast<HANDLE>(tries));
  ::SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, start);
}

}  // namespace

// The property is set before the first message, because selecting can report back at once and
// StartFolderShown needs the property to compare.
void SelectStartFolderUntilShown(HWND browser, const char* start) {
  if (!start || !*start) return;
  ::SetPropA(browser, kStartFolderProp, reinterpret_cast<HANDLE>(const_cast<char*>(start)));
  ::SetTimer(browser, kReselectTimer, 250, AskForStartFolderAgain);
  ::SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(start));
}

void StartFolderShown(HWND browser, LPCITEMIDLIST item) {
  const char* start = static_cast<const char*>(::GetPropA(browser, kStartFolderProp));
  char path[MAX_PATH] = {};
  // Once reselecting has stopped the property is gone, and later selection changes end here.
  if (!start || !item || !::SHGetPathFromIDListA(item, path)) return;
  // Trailing separators are dropped so that "C:\Photos\" equals "C:\Photos", while the length test
  // keeps the root "C:\" whole. The check by whole characters leaves the 5C of a final 表 alone.
  std::string a = path, b = start;
  while (a.size() > 3 && sjis::EndsWith(a.c_str(), '\\')) a.pop_back();
  while (b.size() > 3 && sjis::EndsWith(b.c_str(), '\\')) b.pop_back();
  if (::lstrcmpiA(a.c_str(), b.c_str()) == 0) StopReselecting(browser);
}
