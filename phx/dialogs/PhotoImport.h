// Photo import: copies the readable pictures of a source folder (typically a camera's memory
// card) into a folder album under new numbered names "PHOTO001.JPG" ..., after making sure
// the destination folder exists. The last choices (mode, source, destination) are a block of
// the preferences file.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "phx/app/PhxPreferences.h"

class PhxCategory;
class XTDList;

enum PhotoImportIds : int {
  IDS_SAME_IMPORT_FOLDER = 12813,
  IDS_NO_SUCH_FOLDER = 12009,
  IDS_FOLDER_NOT_MADE = 12012,
};

// "<folder>\PHOTO%03d.<ext>" (from 1000 on without leading zeros) for the first number from
// `number` on whose file does not exist; `number` is left at the one taken.
std::string NextPhotoPath(const std::string& folder, int& number, const std::string& extension);

// Two folder paths name the same folder: equal without case after dropping a trailing '\',
// or with equal short names; a missing path is never the same.
bool IsSameFolderPath(const char* a, const char* b);

// A drive root keeps its '\', every other path loses a trailing one.
std::string NormalizeFolderPath(const char* path);

// Makes sure the destination exists: a missing drive root raises 12009, any other missing
// path is made as one folder, and a failure raises 12012.
void PrepareImportDestination(const char* folder);

// What copying reports to its caller: each copy added to the album, and the album's pane
// refreshed.
struct ImportTarget {
  std::function<void(const char* path)> addPicture;
  std::function<void()> reload;
};

// Copies every plain file of the source folder (no subfolders, hidden or system files) that a
// format converter reads into the destination folder, named by NextPhotoPath with the
// file's own extension; copies lose the read-only mark. A file that cannot be copied is
// logged and the others go on. False when the folder holds no readable picture.
bool CopyPicturesToFolder(const char* sourceFolder, const char* destinationFolder, const XTDList& formats,
                          const ImportTarget& target, int albumKind);

// The preferences block, by field.
PhotoImportRecord& GetPhotoImportRecord();
