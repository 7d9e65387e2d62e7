#include "phx/search/OvQims.h"

#include <cstdio>
#include <type_traits>

#include "albumbase/PhxException.h"
#include "phx/search/SearchStrings.h"
#include "platform/Scoped.h"
#include "platform/classlib/TXOwl.h"
#include "platform/Sjis.h"

namespace {

constexpr char kSimseekName[] = "simseek.dll";
std::string gTestFolder;

// The program's folder (the folder of the running program), without a trailing backslash.
std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::string();
  // The last backslash that is not the trail byte of a double-byte character.
  if (const char* slash = sjis::LastSeparator(path)) path[slash - path] = 0;
  return path;
}

}  // namespace

const char* SimseekFileName() { return kSimseekName; }

void SetSimseekFolderForTesting(const std::string& folder) { gTestFolder = folder; }

OvQims& GetOvQims() {
  static OvQims binding;
  return binding;
}

void OvQims::Load() {
  if (module_) return;
  // By full path from the program's folder, so that no copy in the current directory, the
  // system folders or along the path can stand in for it; its own dependencies are looked
  // for beside it.
  const std::string folder = gTestFolder.empty() ? ProgramFolder() : gTestFolder;
  const std::string path = folder + "\\" + kSimseekName;
  ScopedModule loaded(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!loaded) throw TXOwl(FormatSearchText(kStrLibraryMissing, kSimseekName));
  const HMODULE module = loaded.Get();
  auto bind = [module](auto& entry, const char* name) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(GetProcAddress(module, name));
    return entry != nullptr;
  };
  const bool all = bind(setCreate, "_QIMS_FeatureSet_Create@0") &
                   bind(setCalcValueByDib, "_QIMS_FeatureSet_CalcValueByDIB@12") &
                   bind(setDelete, "_QIMS_FeatureSet_Delete@4") &
                   bind(setGetSingleScore, "_QIMS_FeatureSet_GetSingleScore@16") &
                   bind(weightsCreate, "_QIMS_FeatureWeights_Create@0") &
                   bind(weightsSetValue, "_QIMS_FeatureWeights_SetValue@16") &
                   bind(setGetScore, "_QIMS_FeatureSet_GetScore@16") &
                   bind(weightsDelete, "_QIMS_FeatureWeights_Delete@4");
  if (!all) {
    *this = OvQims();
    throw TXOwl(FormatSearchText(kStrLibraryVersion, kSimseekName));
  }
  module_ = loaded.Release();
}

void OvQims::Unload() {
  if (!module_) return;
  // Held raw on purpose: the binding is a program-long object, and an owner would free the
  // library at exit under feature sets that still call into it.
  FreeLibrary(module_);
  *this = OvQims();
}

void ThrowSimseekCallError(const char* name, int32_t code) {
  const std::string format = LoadMessageText(kStrSimilarCallFailed);
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format.c_str(), name, (int)code);
  throw TXOwl(std::string(buffer));
}
