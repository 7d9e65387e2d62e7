// Automatic backups: while the user edits, a copy of every changed editable document is
// written into the backup folder ("TMP" under the program folder) from the application's
// idle time, at most every few minutes and never right after something else worked on the
// documents. A document closed normally deletes its copy; copies a crash left behind are
// offered at the next start.
//
// AutoBackupList is the scheduler (one, owned by the application); each editable document
// owns one AutoBackupFile; AutoBackupLock holds backups off while it lives. Window thread
// only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rtx/core/RtxSettings.h"

// What a backup needs of its document (the editable document implements it).
class BackupDocument {
 public:
  virtual ~BackupDocument() = default;
  // The change-since-backup flag; set by the document whenever it changes.
  virtual bool ChangedSinceBackup() = 0;
  virtual void ClearChangedSinceBackup() = 0;
  // The file name without folder and extension, or the title for a document without path.
  virtual std::string BackupBaseName() = 0;
  // Writes the picture with all its data in the native format; false on failure (a
  // partly written file is the writer's to remove).
  virtual bool WriteBackupTo(const char* path) = 0;
};

// The calls a backup pass makes outside this module; null ones are skipped (no question
// means yes).
struct AutoBackupHooks {
  bool (*askBeforeBackup)() = nullptr;          // message 10259, true for Yes
  void (*showStatus)(const char* text) = nullptr;  // null text clears it
  void (*waitCursor)(bool on) = nullptr;
};
AutoBackupHooks& GetAutoBackupHooks();

// The run-time clock in milliseconds; tests replace it.
using BackupClock = uint32_t (*)();
void SetBackupClock(BackupClock clock);
uint32_t BackupNow();

class AutoBackupList;

class AutoBackupFile {
 public:
  AutoBackupFile(BackupDocument* document, AutoBackupList* list = nullptr);
  ~AutoBackupFile();  // the file stays
  AutoBackupFile(const AutoBackupFile&) = delete;
  AutoBackupFile& operator=(const AutoBackupFile&) = delete;

  bool NeedsBackup() const { return document_->ChangedSinceBackup(); }
  // Writes a new backup when the document changed; the previous one is replaced only once
  // the new one is complete. Answers whether a new backup was written.
  bool WriteBackup();
  // Deletes the current backup file (the document closed normally).
  void DeleteFile();
  const std::string& Path() const { return path_; }
  BackupDocument* Document() const { return document_; }
  // The list is going before the file (the application ends before its documents).
  void ForgetList() { list_ = nullptr; }
  // The folder backups go to: the backup folder, or the system's temporary folder.
  static std::string Folder();

 private:
  BackupDocument* document_;
  AutoBackupList* list_;
  std::string path_;
};

class AutoBackupList {
 public:
  AutoBackupList();
  ~AutoBackupList();
  AutoBackupList(const AutoBackupList&) = delete;
  AutoBackupList& operator=(const AutoBackupList&) = delete;

  void SetEnabled(bool on);
  void SetInterval(int minutes);
  void SetAskFirst(bool on) { settings_.askFirst = on ? 1 : 0; }
  void SetQuietTime(int seconds) { settings_.quietTime = seconds; }
  const BackupSettings& Settings() const { return settings_; }
  bool IsDue() const;
  // One idle step: 1 when a backup pass was handled.
  int Tick();
  // The four stored values through an open settings file; false when the read failed (the
  // defaults are then in force).
  bool Read(int handle);
  bool Write(int handle) const;

  void Add(AutoBackupFile* file) { files_.push_back(file); }
  void Remove(AutoBackupFile* file);
  int Count() const { return (int)files_.size(); }
  uint32_t NextDue() const { return nextDue_; }
  void Lock() { ++locks_; }
  void Unlock();
  void* owner = nullptr;

 private:
  void SetDefaults();
  std::vector<AutoBackupFile*> files_;
  BackupSettings settings_;
  uint32_t nextDue_ = 0;
  int locks_ = 0;
};

class AutoBackupLock {
 public:
  explicit AutoBackupLock(AutoBackupList* list = nullptr);
  ~AutoBackupLock();
  AutoBackupLock(const AutoBackupLock&) = delete;
  AutoBackupLock& operator=(const AutoBackupLock&) = delete;

 private:
  AutoBackupList* list_;
};

extern AutoBackupList* TheAutoBackupList;
AutoBackupList* TheAutoBackupListOrNull();
// The backup folder with its trailing backslash, empty when it could not be made.
extern std::string BackupFolder;
const char* BackupFolderOrNull();
std::string BackupFilePattern();
bool IsBackupExtension(const char* extension);   // ".@01" .. ".@99", any case
bool IsBackupFileName(const char* path);

// Reads (write 0) or writes the four backup values at the current position of an open
// RTX.PRF; 0 or -1. Without a backup list, writes the defaults and reads nothing.
int SaveOrLoadBackupSettings(int handle, int write);

// Crash recovery at start: every backup file left in the backup folder is offered once
// (ask, true for Yes); with Yes each is opened through open, which answers whether the
// document was made (and marks it modified: its only copy is now in memory). A backup is
// deleted after it was opened, or when the user declined them all; one that failed to
// open stays for the next start. Answers the number opened.
int RecoverBackupFiles(bool (*ask)(void* context), bool (*open)(void* context, const char* path),
                       void* context);
