/*
 * Works out where the catalog and index files live from one global settings record. The paths
 * start in FolderOf, which picks the document folder or the configured one; functions without a
 * settings argument read the global record when called, so an edit through the returned reference
 * shows in the next path built.
 */
#include "phx/core/base/PhxFolderSettings.h"

#include <cstdio>
#include <cstring>

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxPath.h"

namespace {

GeneralSettingsB MakeDefaults() {
  GeneralSettingsB s;
  std::memset(&s, 0, sizeof s);
  s.catalogInDoc = 1;
  s.indexInDoc = 1;
  return s;
}

GeneralSettingsB gSettings = MakeDefaults();

std::string FolderOf(int32_t inDoc, const char* folder) {
  if (inDoc) return GetDocFolder();
  char buf[kPathSize + 1] = {};
  // Copying at most kPathSize - 1 characters into a zeroed buffer of kPathSize + 1 leaves room for
  // the added backslash and the terminator.
  std::strncpy(buf, folder, kPathSize - 1);
  AddBackslashEvenEmpty(buf);
  return buf;
}

}  // namespace

GeneralSettingsB& GetGeneralSettingsB() { return gSettings; }
void ResetGeneralSettingsB() { gSettings = MakeDefaults(); }

std::string MakeCatalogPath() { return MakeCatalogPath(gSettings); }

std::string MakeCatalogPath(const GeneralSettingsB& settings) {
  PathParts folder = SplitPath(FolderOf(settings.catalogInDoc, settings.catalogFolder).c_str());
  PathParts program = SplitPath(GetProgramFilePath().c_str());
  return folder.drive + folder.folder + program.name + ".QAK";
}

std::string GetIconFolder() { return FolderOf(gSettings.indexInDoc, gSettings.indexFolder); }

std::string MakeItemFilePath(const GeneralSettingsB& settings, uint32_t albumId) {
  char name[32];
  std::snprintf(name, sizeof name, "PHX%05X.QAN", albumId);
  return FolderOf(settings.indexInDoc, settings.indexFolder) + name;
}

std::string MakeAlbumItemFilePath(uint32_t albumId) { return MakeItemFilePath(gSettings, albumId); }
