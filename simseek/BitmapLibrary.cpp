// The outside bitmap library, bound by ordinal the first time a member needs it. It is
// looked for by full path in Simseek's own folder only, so that Simseek loads without it
// and no copy elsewhere on the search path is taken; without it the members that need it
// answer 6.
#include <string.h>

#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "simseek/QimsImage.h"

namespace {

constexpr char kBitmapLibraryName[] = "BITMAPLIB.DLL";

HMODULE OwnModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&OwnModule), &module);
  return module;
}

BitmapLibrary Bind() {
  BitmapLibrary lib = {};
  char path[MAX_PATH + 16] = {};
  const DWORD n = GetModuleFileNameA(OwnModule(), path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return lib;
  const char* slash = sjis::FindLast(path, '\\');
  if (!slash) return lib;
  strcpy(path + (slash - path) + 1, kBitmapLibraryName);
  ScopedModule owner(LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!owner) return lib;
  const HMODULE module = owner.Get();
  lib.create = reinterpret_cast<decltype(lib.create)>(GetProcAddress(module, MAKEINTRESOURCEA(162)));
  lib.release = reinterpret_cast<decltype(lib.release)>(GetProcAddress(module, MAKEINTRESOURCEA(163)));
  lib.copy = reinterpret_cast<decltype(lib.copy)>(GetProcAddress(module, MAKEINTRESOURCEA(164)));
  lib.toDib = reinterpret_cast<decltype(lib.toDib)>(GetProcAddress(module, MAKEINTRESOURCEA(168)));
  lib.fromDib = reinterpret_cast<decltype(lib.fromDib)>(GetProcAddress(module, MAKEINTRESOURCEA(169)));
  if (!lib.create || !lib.release || !lib.copy || !lib.toDib || !lib.fromDib) return {};
  owner.Release();  // bound: the library stays loaded for the process
  return lib;
}

}  // namespace

const BitmapLibrary* GetBitmapLibrary() {
  static const BitmapLibrary lib = Bind();
  return lib.create ? &lib : nullptr;
}
