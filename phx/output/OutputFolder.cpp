/*
 * Checks the folder given as an output target and creates its last level if it is missing.
 * PrepareOutputFolder tests reachability first, then handles drive and share roots apart from
 * ordinary folders, and returns a result that ShowOutputFolderMessage can put into words.
 * Backslashes are searched through the sjis helpers, because the second byte of a Shift-JIS
 * character can have the same value.
 */
#include "phx/output/OutputFolder.h"

#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/base/PhxShell.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxStrings.h"

namespace {

bool IsFolder(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The part before the last backslash, after one trailing backslash is dropped.
std::string ParentOf(const std::string& path) {
  const std::string s = WithoutBackslash(path);
  const size_t last = sjis::LastIndexOf(s.c_str(), '\\');
  return last == std::string::npos ? std::string() : s.substr(0, last);
}

}  // namespace

bool IsDriveRootPath(const char* path) {
  return path && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':' &&
         path[2] == '\\' && path[3] == 0;
}

bool IsUncShareRoot(const char* path) {
  if (!path || path[0] != '\\' || path[1] != '\\') return false;
  const std::string rest = path + 2;
  const size_t slash = sjis::IndexOf(rest.c_str(), '\\');
  if (slash == 0 || slash == std::string::npos || slash + 1 >= rest.size()) return false;
  const std::string share = rest.substr(slash + 1);
  const size_t more = sjis::IndexOf(share.c_str(), '\\');
  return more == std::string::npos || more + 1 == share.size();
}

bool CanReachOutputFolder(const char* path, HWND owner) {
  std::string folder = path ? path : "";
  if (!IsFolder(folder)) {
    folder = ParentOf(folder);
    // The parent of C:\photos comes out as "C:", which Windows reads as the drive's current
    // folder, so the test adds the backslash. A missing parent counts as reachable here; the
    // creation later reports it.
    if (folder.empty() || !IsFolder(folder + (folder.size() == 2 ? "\\" : ""))) return true;
  }
  return IsFolderAccessible(folder.c_str(), owner);
}

OutputFolderCheck PrepareOutputFolder(const char* text, HWND owner, std::string& folder) {
  folder = text ? text : "";
  if (!CanReachOutputFolder(folder.c_str(), owner)) return OutputFolderCheck::kUnreachable;
  if (IsDriveRootPath(folder.c_str()) || IsUncShareRoot(folder.c_str())) {
    std::string root = folder;
    // GetDriveTypeA needs the trailing backslash on a root, above all for \\server\share.
    if (!EndsWithBackslash(root.c_str())) root += '\\';
    const UINT type = ::GetDriveTypeA(root.c_str());
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) return OutputFolderCheck::kNoRoot;
    return OutputFolderCheck::kExisting;
  }
  folder = WithoutBackslash(folder);
  const DWORD a = ::GetFileAttributesA(folder.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) {
    // CreateDirectoryA makes one level only, so a missing parent ends in kCannotCreate.
    return ::CreateDirectoryA(folder.c_str(), nullptr) ? OutputFolderCheck::kCreated
                                                       : OutputFolderCheck::kCannotCreate;
  }
  return (a & FILE_ATTRIBUTE_DIRECTORY) ? OutputFolderCheck::kExisting : OutputFolderCheck::kNotFolder;
}

void ShowOutputFolderMessage(OutputFolderCheck check, HWND owner) {
  switch (check) {
    case OutputFolderCheck::kCannotCreate: ShowMessage("出力先のフォルダを作成できませんでした。", owner); break;
    case OutputFolderCheck::kNotFolder: ShowMessage("出力先にフォルダ名以外は指定できません。", owner); break;
    case OutputFolderCheck::kNoRoot: ShowMessageRes(kMsgNoSuchFolder, owner); break;
    // kUnreachable gets no message here, nor do the two successful results.
    default: break;
  }
}
