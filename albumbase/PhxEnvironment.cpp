/*
 * Builds the program's folders from one cached program file path and reads the shared and mirror
 * folders from the registry. The folder getters derive their result from that cached path at each
 * call, while suite programs, once found, are remembered in strings of their own.
 * SetProgramFilePath has to clear those strings, or they would go on naming files in the previous
 * folder. GetStartDirectory succeeds only after RememberStartDirectory has run.
 */
#include "albumbase/PhxEnvironment.h"

#include <windows.h>

#include <cstring>

#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "platform/Scoped.h"

namespace {

std::string gProgramFile;
std::string gRetouchPath, gRetouchExtPath, gCompositionPath;
std::string gStartDirectory;

bool ReadSharedFolderValue(const char* name, std::string& out) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedFolderKey, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
    return false;
  ScopedRegKey key(opened);
  char value[kPathSize] = {};
  DWORD type = 0, size = sizeof value - 1;
  LONG rc = RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  value[sizeof value - 1] = 0;
  AddBackslash(value);
  out = value;
  return true;
}

bool FindSuiteProgram(std::string& remembered, const char* fileName, std::string& out) {
  // A failed search stores nothing, so a program that appears later is found by the next call.
  // Once remembered, the file is not checked again until ForgetProgramPaths.
  if (remembered.empty()) {
    std::string path = GetProgramFolder() + fileName;
    if (!FileExists(path.c_str())) return false;
    remembered = path;
  }
  out = remembered;
  return true;
}

}  // namespace

void SetProgramFilePath(const char* path) {
  // Null empties the path, which makes the next GetProgramFilePath ask for the running module
  // again.
  gProgramFile = path ? path : "";
  ForgetProgramPaths();
}

std::string GetProgramFilePath() {
  if (gProgramFile.empty()) {
    char buf[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    // A path that does not fit gives n equal to the buffer size; it is then not stored, and the
    // next call tries again.
    if (n > 0 && n < sizeof buf) gProgramFile = buf;
  }
  return gProgramFile;
}

std::string GetProgramFolder() { return GetFolderOf(GetProgramFilePath().c_str()); }

std::string GetDocFolder() { return GetProgramFolder() + "DOC\\"; }
std::string GetTempFolder() { return GetProgramFolder() + "TMP\\"; }
std::string GetPartsFolder() { return GetProgramFolder() + "BUHIN\\"; }
std::string GetPrintPhotoFolder() { return GetProgramFolder() + "PRINT\\PHOTO"; }
std::string GetPrintFrameFolder() { return GetProgramFolder() + "PRINT\\FRAME\\"; }
std::string GetPrintLabelFolder() { return GetProgramFolder() + "PRINT\\LABEL"; }
std::string GetLabelFrameFolder() { return GetProgramFolder() + "PRINT\\FRAME\\"; }
std::string GetPrintAlbumFolder() { return GetProgramFolder() + "PRINT\\ALBUM\\"; }

std::string GetUserFolder() {
  std::string out;
  return ReadSharedFolderValue("Ovlib32User", out) ? out : GetProgramFolder();
}

bool GetOlderProductFolder(std::string& out) {
  return ReadSharedFolderValue("Ovlib32UserTintora", out);
}

bool GetRetouchProgramPath(std::string& out) { return FindSuiteProgram(gRetouchPath, "RTX.EXE", out); }
bool GetRetouchExtPath(std::string& out) { return FindSuiteProgram(gRetouchExtPath, "RTXEXT.EXE", out); }
bool GetCompositionProgramPath(std::string& out) {
  return FindSuiteProgram(gCompositionPath, "Mosaro.EXE", out);
}

void ForgetProgramPaths() {
  gRetouchPath.clear();
  gRetouchExtPath.clear();
  gCompositionPath.clear();
}

void RememberStartDirectory() {
  char buf[MAX_PATH] = {};
  DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
  // When the buffer is too small the call returns the size it needs, which is above 259, so the
  // directory is kept as empty.
  gStartDirectory = n > 0 && n < 260 ? buf : "";
}

bool GetStartDirectory(std::string& out) {
  if (gStartDirectory.empty()) return false;
  out = gStartDirectory;
  return true;
}

bool GetMirrorFolderPath(std::string& out) {
  std::string keyName = std::string("CLSID\\") + kOnlineDiskClientClsid + "\\InprocServer32";
  char server[kPathSize] = {};
  LONG size = sizeof server;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, keyName.c_str(), server, &size) != ERROR_SUCCESS) return false;
  // The library is taken only from the server's own folder: a bare or relative name would
  // let the search order pick a file from the current (photo) folder.
  std::string folder = GetFolderOf(server);
  // The size tests come first so that no index passes the end. "C:\X\" passes the first form and
  // "\\srv\x\" the second; "C:X\" fails both, because its third character is not a backslash.
  bool absolute = (folder.size() >= 3 && folder[1] == ':' && folder[2] == '\\') ||
                  (folder.size() >= 2 && folder[0] == '\\' && folder[1] == '\\');
  if (!absolute) return false;
  std::string library = folder + "ovivltcn.dll";
  // The flag makes the loader look for the library's own dependencies in the library's folder. It
  // needs an absolute path, which the test above guarantees.
  ScopedModule module(LoadLibraryExA(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module) return false;
  using MirrorFn = BOOL(WINAPI*)(char*);
  auto fn = reinterpret_cast<MirrorFn>(GetProcAddress(module.Get(), "iVltGetMirrorFolderPath"));
  char path[kPathSize] = {};
  bool ok = fn && fn(path);
  // The result is already in the local buffer; fn points into the module and must not be called
  // after this.
  module.Reset();
  if (!ok) return false;
  // Leaves room for the added backslash: at most kPathSize - 2 characters, then '\' and the
  // terminating zero.
  path[kPathSize - 2] = 0;
  AddBackslash(path);
  out = path;
  return true;
}
