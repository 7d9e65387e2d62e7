/*
 * Finds the items of the SendTo folder that can receive files and hands a prepared set of files to
 * the one chosen. CollectSendTargets walks the folder through the shell and keeps mail items and
 * shortcuts with a target path. Deliver later takes such a record and tries its routes in a fixed
 * order: default printer, folder copy, shortcut program, mail, shell open. A record carries only
 * the item's path, so the shortcut is read again at delivery. Shortcuts are read through COM,
 * which must be initialised on the calling thread. Two file-wide variables let tests replace the
 * shell call and the folder.
 */
#include "albumbase/PhxStrings.h"
#include "phx/output/SendToTarget.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxMessages.h"
#include "phx/output/MapiMail.h"
#include "phx/output/OpenAssociated.h"
#include "phx/output/SendFiles.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"

namespace {

// Counts the bytes of the argument text alone, without the program path. Deliver shows a message
// above this length and then sends all the same; exactly 256 passes silently.
constexpr size_t kLongCommandLine = 256;
constexpr const char* kOwnToolPrefix = "/AOMSENDE/3 ";

SendShellFunction gSendShell = nullptr;
std::string gSendToForTesting;

// The length -1 makes the count include the terminating null, which the last resize cuts off
// again: "abc" gives n = 4 and a result of 3 characters. A failed conversion gives an empty
// string.
std::wstring Wide(const std::string& text) {
  const int n = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring w(n > 0 ? n : 1, L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &w[0], n);
  w.resize(n > 0 ? n - 1 : 0);
  return w;
}

// The shell may return a name in one of several forms inside the STRRET; StrRetToBufA turns each
// into plain text and frees what the shell allocated. Failure gives an empty name.
std::string NameOf(IShellFolder* folder, LPCITEMIDLIST item, SHGDNF form) {
  STRRET r{};
  if (FAILED(folder->GetDisplayNameOf(item, form, &r))) return {};
  char text[MAX_PATH * 2] = {};
  if (FAILED(::StrRetToBufA(&r, item, text, sizeof text))) return {};
  return text;
}

// The caller owns the returned icon and must destroy it; for collected targets FreeSendTargetIcons
// does so.
HICON SmallIconOf(const std::string& path) {
  SHFILEINFOA info{};
  if (::SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON) && info.hIcon)
    return info.hIcon;
  return nullptr;
}

std::string ShortForm(const std::string& path) {
  char shortPath[MAX_PATH] = {};
  const DWORD n = ::GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
  // On success n is the length without the null; with too small a buffer it is the size needed,
  // and on failure 0. In the last two cases the path stays as it was.
  return n > 0 && n < sizeof shortPath ? std::string(shortPath) : path;
}

bool RunShell(const char* verb, const char* file, const char* parameters) {
  if (gSendShell) return gSendShell(verb, file, parameters);
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.lpVerb = verb;
  info.lpFile = file;
  info.lpParameters = parameters;
  info.nShow = SW_SHOWNORMAL;
  return ::ShellExecuteExA(&info) != FALSE;
}

bool RunShortcutTarget(const std::string& program, const std::string& arguments) {
  std::string line = ShortcutCommandLine(program, arguments);
  // CreateProcessA takes a writable, null-terminated command line, so the text is copied into a
  // buffer of its own.
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back(0);
  STARTUPINFOA start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION info{};
  // With no application name given, Windows takes the program from the first token of the line,
  // which ShortcutCommandLine has put in quotes.
  if (!::CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &info))
    return false;
  // Closing the handles does not end the program. The wait below gives it up to ten seconds to
  // become ready for input, and its result is not looked at: a slow program still counts as
  // started.
  ScopedHandle thread(info.hThread), process(info.hProcess);
  ::WaitForInputIdle(process.Get(), 10000);
  return true;
}

}  // namespace

std::string SendToFolderPath() {
  if (!gSendToForTesting.empty()) return gSendToForTesting;
  char path[MAX_PATH] = {};
  return ::SHGetSpecialFolderPathA(nullptr, path, CSIDL_SENDTO, FALSE) ? std::string(path) : std::string();
}

// Reads the path stored in the shortcut without resolving it, so a target that has moved is not
// searched for. Any failure on the way leaves the result empty and isFolder false.
std::string GetShortcutTarget(const std::string& shortcut, bool shortForm, bool* isFolder) {
  if (isFolder) *isFolder = false;
  IShellLinkA* link = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
    return {};
  std::string target;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(Wide(shortcut).c_str(), 0))) {
      char path[MAX_PATH] = {};
      WIN32_FIND_DATAA found{};
      found.dwFileAttributes = INVALID_FILE_ATTRIBUTES;
      // GetPath also succeeds, with S_FALSE and an empty buffer, for a shortcut that has no file
      // path, so the text must be tested too.
      if (SUCCEEDED(link->GetPath(path, sizeof path, &found, shortForm ? SLGP_SHORTPATH : 0)) && path[0]) {
        target = path;
        if (isFolder) {
          DWORD a = found.dwFileAttributes;
          // A shortcut that recorded no attributes is asked about its target as it is now.
          if (a == INVALID_FILE_ATTRIBUTES || a == 0) a = ::GetFileAttributesA(path);
          *isFolder = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
        }
      }
    }
    file->Release();
  }
  link->Release();
  return target;
}

std::vector<SendTarget> CollectSendTargets(const char* folderPath) {
  std::vector<SendTarget> targets;
  const std::string path = folderPath ? folderPath : SendToFolderPath();
  if (path.empty()) return targets;
  IShellFolder* desktop = nullptr;
  if (FAILED(::SHGetDesktopFolder(&desktop))) return targets;
  LPITEMIDLIST folderId = nullptr;
  // ParseDisplayName wants a writable string, hence a named copy instead of a temporary.
  std::wstring wide = Wide(path);
  IShellFolder* folder = nullptr;
  if (SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, &wide[0], nullptr, &folderId, nullptr)) &&
      SUCCEEDED(desktop->BindToObject(folderId, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder)))) {
    IEnumIDList* items = nullptr;
    // An empty folder may answer S_FALSE with no enumerator, which SUCCEEDED would let through.
    if (folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items) == S_OK && items) {
      LPITEMIDLIST item = nullptr;
      while (items->Next(1, &item, nullptr) == S_OK) {
        SendTarget t;
        t.parsingName = NameOf(folder, item, SHGDN_FORPARSING);
        t.mapi = IsMapiTarget(t.parsingName);
        // A mail item is kept without being read as a shortcut; any other item must yield a target
        // path. The icon is loaded after this test, so a dropped item leaves no handle to free.
        if (t.mapi || !GetShortcutTarget(t.parsingName, true).empty()) {
          t.caption = NameOf(folder, item, SHGDN_NORMAL);
          if (t.mapi) t.caption += "(MAPI)";
          t.smallIcon = SmallIconOf(t.parsingName);
          targets.push_back(t);
        }
        ::CoTaskMemFree(item);
      }
      items->Release();
    }
    folder->Release();
  }
  if (folderId) ::CoTaskMemFree(folderId);
  desktop->Release();
  return targets;
}

// The icons stay plain handles in the records (tests build them as plain aggregates), and
// the list that collected them frees them here in one call.
void FreeSendTargetIcons(std::vector<SendTarget>& targets) {
  for (SendTarget& t : targets)
    if (t.smallIcon) {
      ::DestroyIcon(t.smallIcon);
      // Cleared so that a second call does not destroy the handle twice. A copy of the record made
      // earlier still holds the old value.
      t.smallIcon = nullptr;
    }
}

bool IsDefaultPrinterTarget(const SendTarget& target) {
  char device[512] = {};
  ::GetProfileStringA("windows", "device", ",,,", device, sizeof device);
  // The entry reads "name,driver,port", and the part before the first comma is compared exactly.
  // The default ",,," gives an empty name, which matches no target.
  std::string printer = device;
  printer = printer.substr(0, printer.find(','));
  return !printer.empty() && printer == target.parsingName;
}

bool IsOwnSendTool(const std::string& parsingName) {
  // In Shift-JIS the second byte of a character can have the value of a backslash, so the
  // separator is looked up through the sjis helper.
  const size_t slash = sjis::LastIndexOf(parsingName.c_str(), '\\');
  if (slash == std::string::npos) return false;
  const std::string name = parsingName.substr(slash + 1);
  for (const char* prefix : {"OM_SEND", "OVSEND"}) {
    const size_t n = std::char_traits<char>::length(prefix);
    // Just the first n bytes are compared, so "ovsend2.lnk" matches "OVSEND". The length test
    // keeps the comparison inside the name.
    if (name.size() >= n && ::CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, name.c_str(), int(n), prefix,
                                             int(n)) == CSTR_EQUAL)
      return true;
  }
  return false;
}

std::string ShortcutCommandLine(const std::string& program, const std::string& arguments) {
  std::string path = program;
  const size_t percent = path.find('%');
  // A quote right before the '%' goes too. For "C:\a.exe" "%1" this leaves "C:\a.exe" and a space;
  // the next steps drop the space and the outer quotes, which the return puts back.
  if (percent != std::string::npos) path.resize(percent > 0 && path[percent - 1] == '"' ? percent - 1 : percent);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  // Quoted, so that a space in the path can never start another program.
  return "\"" + path + "\" " + arguments;
}

std::string SendArgumentText(const SendTarget& target, const std::vector<std::string>& paths) {
  std::string text = IsOwnSendTool(target.parsingName) ? kOwnToolPrefix : "";
  bool first = true;
  for (const std::string& p : paths) {
    if (!first) text += ' ';
    first = false;
    // Quoting is decided after shortening, so a long path with spaces goes unquoted when its short
    // form has none. The tool prefix ends in a space already, so none is added before the first
    // path.
    text += QuoteIfSpaced(ShortForm(p));
  }
  return text;
}

// Null brings back the real shell call, as an empty folder below brings back the user's SendTo
// folder.
void SetSendShellForTesting(SendShellFunction fn) { gSendShell = fn; }
void SetSendToFolderForTesting(const std::string& folder) { gSendToForTesting = folder; }

// Each route returns once it has taken the files, so the order decides who gets them. Only the
// folder route deletes the staged files, because its copy is over on return; another receiver may
// still be reading them.
void SendFiles::Deliver(const SendTarget& target, HWND owner) {
  try {
    if (IsDefaultPrinterTarget(target)) {
      const std::string files = JoinPaths(false);
      if (!RunShell("print", files.c_str(), nullptr)) ShowProgramNotStarted(target.caption.c_str(), owner);
      return;
    }
    bool isFolder = false;
    const std::string folder = GetShortcutTarget(target.parsingName, false, &isFolder);
    if (!folder.empty() && isFolder) {
      // SHFileOperationA reads lists that end in two nulls; the one pushed onto the target joins
      // the one c_str supplies.
      const std::string from = MakeDoubleNulList();
      std::string to = folder;
      to.push_back('\0');
      SHFILEOPSTRUCTA op{};
      op.hwnd = owner ? owner : GetMainWindowHandle();
      op.wFunc = FO_COPY;
      op.pFrom = from.c_str();
      op.pTo = to.c_str();
      ::SHFileOperationA(&op);
      // The folder holds the copies now; the staged files have done their work.
      DeleteTemporaries();
      return;
    }
    std::vector<std::string> paths;
    for (const Element& e : Files()) paths.push_back(e.path);
    const std::string arguments = SendArgumentText(target, paths);
    if (arguments.size() > kLongCommandLine) ShowMessageRes(kMsgLongCommandLine, owner);
    const std::string program = GetShortcutTarget(target.parsingName, true);
    // A target that cannot be started as a process, such as a document, falls through to mail or
    // to the shell, which opens the item with its default verb.
    if (!program.empty() && RunShortcutTarget(program, arguments)) return;
    if (target.mapi) {
      MapiSendMail(arguments, owner, target.caption.c_str());
      return;
    }
    if (!RunShell(nullptr, target.parsingName.c_str(), arguments.c_str()))
      ShowProgramNotStarted(target.caption.c_str(), owner);
  } catch (...) {
    // The files stay staged; the age clean-up takes them.
  }
}
