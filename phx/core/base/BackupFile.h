// BackupFile: the safe-rewrite guard. Made for an existing file, it moves the file aside
// to a backup name (extension QAN -> $AN; a short extension or exactly ".TXT" -> .BAK);
// the writer then makes the new file, flushes it and calls Commit, which deletes the
// backup. When writing fails the handler calls Restore, which puts the old file back.
// When no file exists nothing is backed up and Restore leaves the partial file. A guard
// left by an exception (one that passes the writer uncommitted) restores, so declare the
// guard before the output stream: the stream is closed first. A guard that ends normally
// without Commit undoes nothing: the new file stays and so does the backup.
#pragma once
#include <exception>
#include <string>

class BackupFile {
 public:
  // Throws message 12002 when the existing file cannot be moved aside; the old file is
  // then untouched and the writer must not start.
  // How the backup is named. kShortExtension (the slide and movie outputs): '$' for the
  // first character of the extension, ".$" for an extension under two characters.
  enum NameRule { kDefaultNames, kShortExtension };
  explicit BackupFile(const char* path, NameRule rule = kDefaultNames);
  ~BackupFile() {
    if (std::uncaught_exceptions() > exceptionsAtStart_) Restore();
  }
  BackupFile(const BackupFile&) = delete;
  BackupFile& operator=(const BackupFile&) = delete;

  void Commit();
  void Restore();
  // Ends the guard by what is on the disk: a written output keeps, and the backup goes;
  // with no output the backup takes its name back.
  void Finish();
  const std::string& Path() const { return path_; }
  const std::string& BackupPath() const { return backup_; }

  // The backup name for a path, by the rule above.
  static std::string BackupNameFor(const char* path, NameRule rule = kDefaultNames);

 private:
  std::string path_;
  std::string backup_;
  int exceptionsAtStart_ = std::uncaught_exceptions();
};
