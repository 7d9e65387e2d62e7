// General settings B: the album program's folder settings (where the catalog file and the
// album index files live), one program-wide record stored raw as a block of the preferences
// file, and the own file names built from it.
#pragma once
#include <cstdint>
#include <string>

struct GeneralSettingsB {
  int32_t catalogInDoc;     // 1: the catalog file lives in "DOC"; 0: in catalogFolder
  char catalogFolder[260];
  int32_t indexInDoc;       // the same pair for the album index files
  char indexFolder[260];
  uint8_t rest[1024 - 528];
};
static_assert(sizeof(GeneralSettingsB) == 1024, "general settings B is a 1024-byte block");

// The program-wide record (defaults: both flags 1, both folders empty).
GeneralSettingsB& GetGeneralSettingsB();
void ResetGeneralSettingsB();

// Catalog folder drive and folder + program file base name + ".QAK".
std::string MakeCatalogPath();
std::string MakeCatalogPath(const GeneralSettingsB& settings);
// The index-file folder with a trailing '\' (an empty setting gives a lone '\').
std::string GetIconFolder();
// "%sPHX%05X.QAN" in the index-file folder of the given settings (MakeAlbumItemFilePath:
// of the current settings).
std::string MakeItemFilePath(const GeneralSettingsB& settings, uint32_t albumId);
std::string MakeAlbumItemFilePath(uint32_t albumId);
