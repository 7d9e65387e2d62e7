#include "phx/core/base/BackupFile.h"

#include <windows.h>

#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxStrings.h"

std::string BackupFile::BackupNameFor(const char* path, NameRule rule) {
  PathParts p = SplitPath(path);
  std::string ext = p.ext;
  int chars = 0;
  for (const char* c = ext.c_str() + (ext.empty() ? 0 : 1); *c; c = sjis::Next(c)) ++chars;
  if (rule == kShortExtension && chars < 2) {
    ext = ".$";
  } else if (chars < 2 || (rule == kDefaultNames && ext == ".TXT")) {
    ext = ".BAK";
  } else {
    // The first character after the dot becomes '$'; a double-byte one is replaced whole,
    // so that no stray trail byte (possibly '\') is left behind.
    size_t width = sjis::Next(ext.c_str() + 1) - (ext.c_str() + 1);
    ext.replace(1, width, "$");
  }
  // An extension that already starts with '$' would name the file itself: deleting the
  // "older backup" would then delete the only copy. Such files are backed up as .BAK.
  if (sjis::EqualsNoCase(ext.c_str(), p.ext.c_str())) ext = ".BAK";
  return p.drive + p.folder + p.name + ext;
}

BackupFile::BackupFile(const char* path, NameRule rule) {
  if (!FileExists(path)) return;
  path_ = path;
  backup_ = BackupNameFor(path, rule);
  DeleteFileA(backup_.c_str());
  if (!MoveFileA(path_.c_str(), backup_.c_str())) {
    path_.clear();
    backup_.clear();
    ThrowMessage(kMsgWriteFailed);
  }
}

void BackupFile::Commit() {
  if (!backup_.empty()) DeleteFileA(backup_.c_str());
  // Once committed, a later Restore must not delete the finished new file.
  path_.clear();
  backup_.clear();
}

void BackupFile::Finish() {
  if (path_.empty() || backup_.empty()) return;
  if (FileExists(path_.c_str()))
    DeleteFileA(backup_.c_str());
  else
    MoveFileA(backup_.c_str(), path_.c_str());
  path_.clear();
  backup_.clear();
}

void BackupFile::Restore() {
  if (path_.empty() || backup_.empty()) return;
  DeleteFileA(path_.c_str());
  MoveFileA(backup_.c_str(), path_.c_str());
  path_.clear();
  backup_.clear();
}
