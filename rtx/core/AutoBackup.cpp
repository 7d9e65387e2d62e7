/*
 * Writes numbered copies of changed documents into one folder and offers those left over at the
 * next start. Each AutoBackupFile enters itself in a list; once the due time has passed and no
 * lock is held, Tick lets every listed file write itself and then sets the next due time.
 * Releasing the last lock can push that time back. Files and locks made without a list use
 * TheAutoBackupList, so the list has to exist before them. Its constructor also sets BackupFolder,
 * on which writing, name checks and recovery rely, so the program folder must be known by then.
 */
#include "rtx/core/AutoBackup.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/Scoped.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/base/Streams.h"
#include "rtxcom3/rtxcom3.h"

AutoBackupList* TheAutoBackupList = nullptr;
std::string BackupFolder;

namespace {

// Clock times are unsigned milliseconds, so three minutes are 180000.
constexpr uint32_t kMinute = 60u * 1000u;
constexpr const char* kBackupStatusText = "自動バックアップ中です";

uint32_t StartTick() {
  static const uint32_t start = GetTickCount();
  return start;
}
uint32_t DefaultClock() { return GetTickCount() - StartTick(); }
BackupClock gClock = DefaultClock;

// Compares two times of the wrapping millisecond clock.
bool NotBefore(uint32_t now, uint32_t due) { return (int32_t)(now - due) >= 0; }

// The four stored values through the program's file streams.
bool ReadSettings(int handle, BackupSettings& settings) {
  try {
    rtx::ifile in(handle);
    // The struct is stored as raw bytes, so its layout is the file format: changing its members
    // changes what older settings files mean.
    in.Read(&settings, sizeof settings);
    return true;
  } catch (const rtx::ifile::failure&) {
    return false;
  }
}

bool WriteSettings(int handle, const BackupSettings& settings) {
  try {
    rtx::ofile out(handle);
    out.Write(&settings, sizeof settings);
  } catch (const rtx::ofile::failure&) {
    return false;
  }
  return true;
}

}  // namespace

AutoBackupHooks& GetAutoBackupHooks() {
  static AutoBackupHooks hooks;
  return hooks;
}

// Null brings the default clock back. Due times already set are not converted, so change the clock
// before a list is made.
void SetBackupClock(BackupClock clock) { gClock = clock ? clock : DefaultClock; }
uint32_t BackupNow() { return gClock(); }

// ---- AutoBackupFile ----

AutoBackupFile::AutoBackupFile(BackupDocument* document, AutoBackupList* list)
    : document_(document), list_(list ? list : TheAutoBackupList) {
  // Without a list the file can still be written by a direct call, but no Tick reaches it.
  if (list_) list_->Add(this);
}

AutoBackupFile::~AutoBackupFile() {
  if (list_) list_->Remove(this);
}

std::string AutoBackupFile::Folder() {
  if (!BackupFolder.empty()) return BackupFolder;
  char temp[MAX_PATH] = {};
  const DWORD n = GetTempPathA(sizeof temp, temp);
  // GetTempPathA answers 0 on failure and the needed size when the buffer is too small, so both
  // ends are checked.
  std::string folder = (n > 0 && n < sizeof temp) ? temp : "";
  if (!folder.empty()) AppendBackslash(folder);
  return folder;
}

bool AutoBackupFile::WriteBackup() {
  if (!document_->ChangedSinceBackup()) return false;
  const std::string base = Folder() + document_->BackupBaseName();
  std::string claimed;
  // CREATE_NEW fails when the name exists, so finding a free number and reserving it are one step,
  // and two documents of one name cannot get the same file. The handle is closed at the end of
  // each turn, which leaves an empty file for the document to write.
  for (int n = 1; n <= 99 && claimed.empty(); ++n) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".@%02d", n);
    const std::string candidate = base + suffix;
    ScopedHandle file(CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) claimed = candidate;
  }
  if (claimed.empty()) return false;  // all 99 names taken: the previous backup stays

  AutoBackupHooks& hooks = GetAutoBackupHooks();
  if (hooks.waitCursor) hooks.waitCursor(true);
  const bool written = document_->WriteBackupTo(claimed.c_str());
  if (hooks.waitCursor) hooks.waitCursor(false);
  if (!written) {
    // The previous backup stays the document's copy, and the change stays pending so that
    // the next pass tries again.
    ::DeleteFileA(claimed.c_str());
    return false;
  }
  // The two names are equal when the old copy was removed from outside and its number was claimed
  // again, say .@01 both times. Deleting without the comparison would then destroy the new backup.
  if (!path_.empty() && _stricmp(path_.c_str(), claimed.c_str()) != 0) ::DeleteFileA(path_.c_str());
  path_ = claimed;
  document_->ClearChangedSinceBackup();
  return true;
}

void AutoBackupFile::DeleteFile() {
  if (!path_.empty()) ::DeleteFileA(path_.c_str());
  // With the path cleared, a second call does nothing and the next backup has no predecessor to
  // delete.
  path_.clear();
}

// ---- AutoBackupList ----

AutoBackupList::AutoBackupList() {
  nextDue_ = BackupNow() + 3 * kMinute;
  // The first list becomes the default; a later one leaves it in place.
  if (!TheAutoBackupList) TheAutoBackupList = this;
  BackupFolder.clear();
  std::string folder = TempFolderPath();
  if (ProgramFolder) {
    // The path is tested and created without its final backslash, which is put back for
    // BackupFolder. If neither works, BackupFolder stays empty.
    folder.pop_back();
    if (find_file(folder.c_str()) == 0 || wlmkdir(folder.c_str()) == 0) BackupFolder = folder + "\\";
  }
}

AutoBackupList::~AutoBackupList() {
  if (TheAutoBackupList == this) TheAutoBackupList = nullptr;
  // Documents outlive the application's list; their files must not reach back into it.
  for (AutoBackupFile* file : files_) file->ForgetList();
}

void AutoBackupList::Remove(AutoBackupFile* file) {
  files_.erase(std::remove(files_.begin(), files_.end(), file), files_.end());
}

void AutoBackupList::SetDefaults() {
  settings_ = BackupSettings{};
  nextDue_ = BackupNow() + 3 * kMinute;
}

void AutoBackupList::SetEnabled(bool on) {
  const int32_t value = on ? 1 : 0;
  // An unchanged value leaves the due time alone, so setting the same preferences again does not
  // postpone a pass.
  if (value == settings_.enabled) return;
  settings_.enabled = value;
  if (on) nextDue_ = BackupNow() + (uint32_t)settings_.interval * kMinute;
}

void AutoBackupList::SetInterval(int minutes) {
  if (minutes == settings_.interval) return;
  settings_.interval = minutes;
  nextDue_ = BackupNow() + (uint32_t)minutes * kMinute;
}

bool AutoBackupList::IsDue() const {
  // The signed difference survives the clock's wrap: due at 0xFFFFFFFB and now at 5 differ by 10,
  // so the time has come. This holds while the two are less than 2^31 ms apart, about 24 days.
  if (!NotBefore(BackupNow(), nextDue_)) return false;
  for (AutoBackupFile* file : files_)
    if (file->NeedsBackup()) return true;
  return false;
}

int AutoBackupList::Tick() {
  // Leaving here does not move the due time, so an overdue pass stays pending until the conditions
  // allow it.
  if (!settings_.enabled || files_.empty() || locks_ > 0 || !IsDue()) return 0;
  AutoBackupHooks& hooks = GetAutoBackupHooks();
  bool go = true;
  if (settings_.askFirst == 1 && hooks.askBeforeBackup) go = hooks.askBeforeBackup();
  if (go) {
    if (hooks.showStatus) hooks.showStatus(kBackupStatusText);
    // A document may close while its backup is written (a message pumped by the writer);
    // walk a copy and skip files that left.
    const std::vector<AutoBackupFile*> files = files_;
    for (AutoBackupFile* file : files)
      if (std::find(files_.begin(), files_.end(), file) != files_.end()) file->WriteBackup();
    if (hooks.showStatus) hooks.showStatus(nullptr);
  }
  // Counted from the end of the pass, so the time spent on the question and the writing is not
  // part of the wait. A refused pass is rescheduled too, or the question would return at the next
  // Tick.
  if (settings_.interval == 0) nextDue_ = BackupNow() + (uint32_t)settings_.quietTime * 1000u;
  else nextDue_ = BackupNow() + (uint32_t)settings_.interval * kMinute;
  return 1;
}

void AutoBackupList::Unlock() {
  // An unlock too many must not make the count negative, or the next lock would only bring it back
  // to 0 and hold nothing off.
  if (locks_ > 0) --locks_;
  if (locks_ == 0 && settings_.enabled) {
    const uint32_t earliest = BackupNow() + (uint32_t)settings_.quietTime * 1000u;
    // The due time is only moved later. With 30 seconds of quiet time and now at 181000, a due
    // time of 181000 becomes 211000, while 300000 stays.
    if (!NotBefore(nextDue_, earliest)) nextDue_ = earliest;
  }
}

bool AutoBackupList::Read(int handle) {
  BackupSettings stored;
  if (!ReadSettings(handle, stored)) {
    SetDefaults();
    return false;
  }
  settings_ = stored;
  // Values no preference can set would stall or flood the scheduler.
  if (settings_.enabled != 0 && settings_.enabled != 1) settings_.enabled = 1;
  if (settings_.askFirst != 0 && settings_.askFirst != 1) settings_.askFirst = 0;
  // Values out of range are replaced, not clamped: 121 becomes 3. An interval of 0 is valid and
  // makes Tick use the quiet time instead.
  if (settings_.interval < 0 || settings_.interval > 120) settings_.interval = 3;
  if (settings_.quietTime < 3 || settings_.quietTime > 120) settings_.quietTime = 30;
  if (settings_.enabled) nextDue_ = BackupNow() + (uint32_t)settings_.interval * kMinute;
  return true;
}

bool AutoBackupList::Write(int handle) const {
  return WriteSettings(handle, settings_);
}

// ---- AutoBackupLock ----

AutoBackupLock::AutoBackupLock(AutoBackupList* list) : list_(list ? list : TheAutoBackupList) {
  // The lock remembers its list so that the destructor releases the same one; that list must
  // outlive the lock.
  if (list_) list_->Lock();
}

AutoBackupLock::~AutoBackupLock() {
  if (list_) list_->Unlock();
}

// ---- names ----

AutoBackupList* TheAutoBackupListOrNull() { return TheAutoBackupList; }

const char* BackupFolderOrNull() { return BackupFolder.empty() ? nullptr : BackupFolder.c_str(); }

std::string BackupFilePattern() { return BackupFolder + "*.@??"; }

bool IsBackupExtension(const char* extension) {
  if (!extension || std::strlen(extension) != 4) return false;
  if (extension[0] != '.' || extension[1] != '@') return false;
  if (extension[2] < '0' || extension[2] > '9' || extension[3] < '0' || extension[3] > '9') return false;
  // ".@07" gives 0 * 10 + 7 = 7. ".@00" is refused because WriteBackup numbers from 1.
  const int n = (extension[2] - '0') * 10 + (extension[3] - '0');
  return n >= 1 && n <= 99;
}

bool IsBackupFileName(const char* path) {
  if (BackupFolder.empty() || !path) return false;
  // In Shift-JIS the second byte of a character can equal the backslash, so a plain byte search
  // could cut the path in the wrong place.
  const std::string folder = sjis::FolderOf(path);
  if (_stricmp(folder.c_str(), BackupFolder.c_str()) != 0) return false;
  const char* dot = sjis::ExtensionDot(path);
  return dot && IsBackupExtension(dot);
}

int SaveOrLoadBackupSettings(int handle, int write) {
  if (write) {
    if (TheAutoBackupList) return TheAutoBackupList->Write(handle) ? 0 : -1;
    const BackupSettings defaults;
    return WriteSettings(handle, defaults) ? 0 : -1;
  }
  if (!TheAutoBackupList) {
    // The values are read and dropped, which still moves the file position past them for whatever
    // is read next.
    BackupSettings skipped;
    return ReadSettings(handle, skipped) ? 0 : -1;
  }
  return TheAutoBackupList->Read(handle) ? 0 : -1;
}

int RecoverBackupFiles(bool (*ask)(void* context), bool (*open)(void* context, const char* path),
                       void* context) {
  if (!BackupFolderOrNull()) return 0;
  // The names are collected first: opening a document may write into the same folder.
  std::vector<std::string> found;
  WIN32_FIND_DATAA data;
  const std::string pattern = BackupFilePattern();
  {
    ScopedFindHandle search(FindFirstFileA(pattern.c_str(), &data));
    if (!search) return 0;
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const char* dot = sjis::ExtensionDot(data.cFileName);
      // The pattern's question marks also match letters, so the digits are checked again before a
      // file can be opened or deleted.
      if (dot && IsBackupExtension(dot)) found.push_back(BackupFolder + data.cFileName);
    } while (FindNextFileA(search.Get(), &data));
  }
  int opened = 0;
  bool asked = false, yes = false;
  for (const std::string& path : found) {
    // The question is put once, and only when something was found. A null ask counts as No, which
    // deletes the files.
    if (!asked) {
      yes = ask ? ask(context) : false;
      asked = true;
    }
    if (yes) {
      if (!open || !open(context, path.c_str())) continue;  // kept for the next start
      ++opened;
    }
    ::DeleteFileA(path.c_str());
  }
  return opened;
}
