#include "phx/dialogs/PhotoImport.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "phx/controls/PhxErrorLog.h"
#include "phx/controls/Progress.h"
#include "phx/core/base/PhxException.h"
#include "phx/core/base/PhxMessages.h"
#include "phx/core/base/PhxPath.h"
#include "phx/core/base/PhxSjis.h"
#include "phx/imaging/XTDList.h"

namespace {

constexpr int kDiskFull = 12003;
constexpr int kNotWritten = 12002;

bool EntryExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string WithoutTrailingBackslash(std::string path) {
  while (path.size() > 1 && path.back() == '\\' && sjis::CharStart(path.c_str(), path.size() - 1) == path.size() - 1)
    path.pop_back();
  return path;
}

// The readable plain files of the folder in listing order (no folders, hidden or system files).
std::vector<std::string> ReadablePictures(const std::string& folder, const XTDList& formats) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA((WithoutTrailingBackslash(folder) + "\\*.*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    if (formats.CanRead(found.cFileName)) names.push_back(found.cFileName);
  } while (::FindNextFileA(find, &found));
  ::FindClose(find);
  return names;
}

}  // namespace

PhotoImportRecord& GetPhotoImportRecord() { return GetPreferenceBlocks().photoImport; }

std::string NextPhotoPath(const std::string& folder, int& number, const std::string& extension) {
  const std::string base = WithoutTrailingBackslash(folder);
  for (;; ++number) {
    char name[64];
    std::snprintf(name, sizeof name, number < 1000 ? "\\PHOTO%03d." : "\\PHOTO%d.", number);
    const std::string path = base + name + extension;
    if (!EntryExists(path)) return path;
  }
}

std::string NormalizeFolderPath(const char* path) {
  std::string p = path ? path : "";
  if (p.size() == 3 && p[1] == ':' && p[2] == '\\') return p;
  return WithoutTrailingBackslash(p);
}

bool IsSameFolderPath(const char* a, const char* b) {
  if (!a || !b || !*a || !*b) return false;
  const std::string x = WithoutTrailingBackslash(a), y = WithoutTrailingBackslash(b);
  if (sjis::EqualsNoCase(x.c_str(), y.c_str())) return true;
  char shortX[MAX_PATH] = {}, shortY[MAX_PATH] = {};
  if (!::GetShortPathNameA(x.c_str(), shortX, sizeof shortX) || !::GetShortPathNameA(y.c_str(), shortY, sizeof shortY))
    return false;
  return sjis::EqualsNoCase(shortX, shortY);
}

void PrepareImportDestination(const char* folder) {
  const std::string path = NormalizeFolderPath(folder);
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  if (path.size() <= 3) ThrowMessage(IDS_NO_SUCH_FOLDER);
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
  if (!::CreateDirectoryA(path.c_str(), &security)) ThrowMessage(IDS_FOLDER_NOT_MADE);
}

bool CopyPicturesToFolder(const char* sourceFolder, const char* destinationFolder, const XTDList& formats,
                          const ImportTarget& target, int albumKind) {
  const std::string source = WithoutTrailingBackslash(sourceFolder ? sourceFolder : "");
  const std::vector<std::string> names = ReadablePictures(source, formats);
  if (names.empty()) return false;
  PhxErrorLog errors;
  errors.SetTitle("以下の%sがｺﾋﾟｰできませんでした。", albumKind);
  Progress progress(" 画像のｺﾋﾟｰ中... ", (int)names.size());
  int number = 1, done = 0;
  for (const std::string& name : names) {
    const std::string from = source + "\\" + name;
    const size_t dot = name.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    const std::string to = NextPhotoPath(destinationFolder, number, extension);
    const std::string toName = GetFileNameOf(to.c_str());
    Progress::SetMessage(toName.c_str(), Progress::kCopy);
    try {
      if (!::CopyFileA(from.c_str(), to.c_str(), FALSE))
        ThrowMessage(::GetLastError() == ERROR_DISK_FULL ? kDiskFull : kNotWritten);
      const DWORD attributes = ::GetFileAttributesA(to.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        ::SetFileAttributesA(to.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
      if (target.addPicture) target.addPicture(to.c_str());
      if (target.reload) target.reload();
    } catch (const std::exception& e) {
      if (EntryExists(to)) {
        ::SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(to.c_str());
      }
      errors.AddException(ExceptionText(e).c_str(), toName.c_str());
    } catch (...) {
      if (EntryExists(to)) ::DeleteFileA(to.c_str());
      errors.AddInternalError(toName.c_str());
    }
    Progress::Step(++done, (int)names.size());
  }
  return true;
}
