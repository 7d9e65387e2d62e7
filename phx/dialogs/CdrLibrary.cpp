/*
 * Binds an optional library into one shared function table and lets the rest of the program call
 * it through wrappers that check each entry first. PhxCDRModule owns the library and must live as
 * long as the table is used. The writer key lives in the general settings: the constructor clears
 * it, and ChooseDefaultCdWriter settles it once the preferences have been read. Staging folders
 * are created separately and need only the file system.
 */
#include "phx/dialogs/CdrLibrary.h"

#include <cstdio>
#include <cstring>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/settings/PhxPreferences.h"
#include "platform/Scoped.h"
#include "platform/classlib/TApplication.h"

namespace {

CdrFunctionTable gTable{};

constexpr int kCdrToolFailedResult = 5;
constexpr unsigned kCdrLastStagingNumber = 0xFFFFF;

template <typename F>
void BindCdrExport(F& member, const char* name) {
  // GetProcAddress gives null for a missing export, which is what the wrappers test for. The
  // member's own type decides the cast, so it has to match the export's signature.
  member = reinterpret_cast<F>(::GetProcAddress(gTable.library, name));
}

std::string CdrFolderWithoutSeparator(std::string folder) {
  // A path of three characters such as "C:\" keeps its backslash, because "C:" alone means the
  // current folder on that drive.
  if (folder.size() > 3 && EndsWithBackslash(folder.c_str())) folder.pop_back();
  return folder;
}

}  // namespace

CdrFunctionTable& GetCdrFunctionTable() { return gTable; }

PhxCDRModule::PhxCDRModule() {
  const std::string folder = GetProgramFolder();
  if (!folder.empty()) {
    // The full path: the library sits beside the program, whatever the current folder.
    library_.Reset(::LoadLibraryA((folder + "PHXCDR.DLL").c_str()));
    // Set before the binding below, which takes the module from the table.
    gTable.library = library_.Get();
  }
  if (gTable.library) {
    BindCdrExport(gTable.libInit, "_CDR_LibInit");
    BindCdrExport(gTable.numToolKeys, "_CDR_NumToolKeys");
    BindCdrExport(gTable.enumToolKey, "_CDR_EnumToolKey");
    BindCdrExport(gTable.findToolKey, "_CDR_FindToolKey");
    BindCdrExport(gTable.getToolName, "_CDR_GetToolName");
    BindCdrExport(gTable.checkFileName, "_CDR_CheckFileName");
    BindCdrExport(gTable.createDataCD, "_CDR_CreateDataCD");
  }
  if (gTable.libInit) gTable.libInit();
  // Done even when no library was loaded. A key read from the preferences earlier than this would
  // be lost.
  std::memset(CdWriterKey(), 0, kCdWriterKeySize);
}

// The table is emptied before the library goes with its owner.
PhxCDRModule::~PhxCDRModule() { gTable = CdrFunctionTable{}; }

HMODULE IsCdrLibraryLoaded() { return gTable.library; }

int CdrNumToolKeys() { return gTable.numToolKeys ? gTable.numToolKeys() : 0; }
char* CdrEnumToolKey(int index, char* buffer) {
  return gTable.enumToolKey ? gTable.enumToolKey(index, buffer) : nullptr;
}
// -1 rather than 0, because the callers take any result from 0 up as a tool that was found.
int CdrFindToolKey(const char* key) { return gTable.findToolKey ? gTable.findToolKey(key) : -1; }
char* CdrGetToolName(const char* key, char* buffer) {
  return gTable.getToolName ? gTable.getToolName(key, buffer) : nullptr;
}
int CdrCheckFileName(const char* key, const char* name) {
  return gTable.checkFileName ? gTable.checkFileName(key, name) : 0;
}
int CdrCreateDataCD(const char* key, int count, const char* const* paths) {
  // Without the export the caller gets the result of a failed tool, so it never takes the disc for
  // written.
  if (!gTable.createDataCD) return kCdrToolFailedResult;
  return gTable.createDataCD(key, count, paths, GetMainWindowHandle(), &CdrIdlePump);
}

void CdrIdlePump() {
  if (TApplication* app = TApplication::Current()) app->PumpWaitingMessages();
}

bool IsCdWritingAvailable() { return CdrNumToolKeys() > 0; }

char* CdWriterKey() { return reinterpret_cast<char*>(&GetGeneralSettingsA().cdWriter); }

void SetCdWriterKey(const char* key) {
  char* stored = CdWriterKey();
  std::memset(stored, 0, kCdWriterKeySize);
  // At most 15 bytes are copied into the zeroed 16, so the last byte stays as the terminator. A
  // null key just clears the choice.
  if (key) std::strncpy(stored, key, kCdWriterKeySize - 1);
}

// The length is bounded because a key read from the preferences may fill all 16 bytes and leave no
// terminator.
std::string CurrentCdWriterKey() { return std::string(CdWriterKey(), strnlen(CdWriterKey(), kCdWriterKeySize)); }

std::string MigrateCdrIniKey() {
  const std::string path = GetDocFolder() + "PHXCDR.INI";
  if (!FileExists(path.c_str())) return std::string();
  // A nonzero mark means the key was taken over before, so a file that could not be deleted does
  // not override a later choice.
  if (::GetPrivateProfileIntA("Writing", "CDRToolKeyUsed", 0, path.c_str()) != 0) return std::string();
  char key[kCdWriterKeySize] = {};
  ::GetPrivateProfileStringA("Writing", "CDRToolKey", "", key, sizeof key, path.c_str());
  if (!key[0] || CdrFindToolKey(key) < 0) return std::string();
  // The mark is written before the deletion and must succeed; otherwise a file that stays behind
  // would be taken over again at the next start.
  if (!::WritePrivateProfileStringA("Writing", "CDRToolKeyUsed", "1", path.c_str())) return std::string();
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
  ::DeleteFileA(path.c_str());
  return key;
}

void ChooseDefaultCdWriter() {
  const int n = CdrNumToolKeys();
  if (n <= 0) return;
  // With a single tool neither the old file nor the stored key matters, and the first tool is
  // taken directly.
  if (n > 1) {
    const std::string migrated = MigrateCdrIniKey();
    if (!migrated.empty()) {
      SetCdWriterKey(migrated.c_str());
      return;
    }
    // A stored key whose tool is no longer listed falls through to the first tool.
    if (CdrFindToolKey(CurrentCdWriterKey().c_str()) >= 0) return;
  }
  char first[kCdWriterKeySize] = {};
  SetCdWriterKey(CdrEnumToolKey(0, first) ? first : "");
}

// ---- staging folders ----------------------------------------------------------------------

std::string MakeCdStagingFolder() {
  const std::string temp = GetTempFolder();
  if (temp.empty() || !EnsureFolder(CdrFolderWithoutSeparator(temp).c_str())) return std::string();
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  for (unsigned n = 0; n <= kCdrLastStagingNumber; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "CDR%05X", n);
    const std::string path = temp + name;
    if (FolderExists(path.c_str())) continue;
    // Creation itself claims the number: if another process makes the folder after the check
    // above, this call fails and the next number is tried.
    if (::CreateDirectoryA(path.c_str(), &inherit)) return path;
  }
  return std::string();
}
