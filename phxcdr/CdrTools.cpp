/*
 * Two CD-writing programs are found through the registry and driven by a temporary list file that
 * names the files to record. Detect stores the program's path, and for the second program its work
 * folder, in members that CreateDataCD then relies on, so a successful Detect has to come first.
 * CreateDataCD writes the list, picks a switch by the program's product version, and blocks in
 * RunAndWait until the program ends. A local ListFile owns the list, so the file lives exactly as
 * long as the call and is still there while the program reads it.
 */
#include "phxcdr/CdrTools.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "phxcdr/Ofile.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"

namespace {

// A registry text that fits a 260-byte field with its terminator; a missing value, one of
// another type or a longer one counts as none.
bool ReadText(HKEY root, const char* subkey, const char* name, char (&out)[MAX_PATH]) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(root, subkey, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return false;
  ScopedRegKey key(opened);
  DWORD type = 0, size = 0;
  if (::RegQueryValueExA(key.Get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  // The size counts the stored bytes, with the terminator if one was stored, so 260 bytes still
  // pass here.
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > MAX_PATH) return false;
  // One byte more than the largest accepted value, all zero, so the text ends even when the value
  // was stored without its terminator.
  char text[MAX_PATH + 1] = {};
  if (::RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS)
    return false;
  const size_t length = strnlen(text, size);
  // A value of 260 bytes without a terminator passes the size check but gives length 260, and 261
  // > 260 refuses it; 259 bytes just fit.
  if (length + 1 > MAX_PATH) return false;
  std::memcpy(out, text, length);
  out[length] = 0;
  return true;
}

bool HasValue(HKEY root, const char* subkey, const char* name) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExA(root, subkey, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return false;
  ScopedRegKey key(opened);
  // With no buffers given, the query only tells whether the name exists; type and contents don't
  // matter.
  return ::RegQueryValueExA(key.Get(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool IsFile(const char* path) {
  const DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Starts the program by its registered path (never by a search for its bare name) in its
// own folder, leaving the caller's current folder alone, and waits for its end: first until
// it takes input, then in 50 ms steps, calling the idle callback after each step that ends
// with the program still running. False when it cannot start.
bool RunAndWait(const char* exe, char* commandLine, cdr::IdleFn idle) {
  const std::string folder = sjis::FolderOf(exe);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // With exe given as the application name, Windows does no search, and the first word of the
  // command line is only what the program sees as its own name.
  if (!::CreateProcessA(exe, commandLine, nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP | NORMAL_PRIORITY_CLASS,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info))
    return false;
  ScopedHandle process(info.hProcess);
  ScopedHandle thread(info.hThread);
  // The zero wait ends this loop when the program has already gone; any answer of WaitForInputIdle
  // but a timeout ends it too, as for a program without a message queue.
  while (::WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT &&
         ::WaitForInputIdle(process.Get(), 50) == WAIT_TIMEOUT) {
    if (idle) idle();
  }
  while (::WaitForSingleObject(process.Get(), 50) == WAIT_TIMEOUT) {
    if (idle) idle();
  }
  // True says that the program was started and the wait is over; its exit code is not looked at.
  return true;
}

// Deletes the list file on every way out of one writing.
class ListFile {
 public:
  ListFile() = default;
  ~ListFile() {
    // The path stays empty until GetTempFileNameA fills it, so a failure before that deletes
    // nothing.
    if (path[0]) ::DeleteFileA(path);
  }
  // A copy would delete the same file a second time, possibly while the other owner still needs
  // it.
  ListFile(const ListFile&) = delete;
  ListFile& operator=(const ListFile&) = delete;
  char path[MAX_PATH] = {};
};

}  // namespace

namespace cdr {

// Works in place and may lengthen the text: "D:" becomes "D:\", so the buffer needs at least four
// bytes.
void NormalizeWorkFolder(char* folder) {
  const size_t length = std::strlen(folder);
  const bool drive = ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z')) &&
                     folder[1] == ':' && (length == 2 || (length == 3 && folder[2] == '\\'));
  if (drive) {
    folder[2] = '\\';
    folder[3] = 0;
    return;
  }
  if (sjis::EndsWith(folder, '\\')) folder[length - 1] = 0;
}

void ProductVersion(const char* exe, char (&text)[17]) {
  text[0] = 0;
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(exe, &handle);
  if (!size) return;
  // VerQueryValueA returns a pointer into this block, so the block must outlive the use of fixed.
  std::string block(size, '\0');
  if (!::GetFileVersionInfoA(exe, 0, size, &block[0])) return;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!::VerQueryValueA(&block[0], "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
      length < sizeof *fixed)
    return;
  std::snprintf(text, sizeof text, "%08lx%08lx", static_cast<unsigned long>(fixed->dwProductVersionMS),
                static_cast<unsigned long>(fixed->dwProductVersionLS));
}

}  // namespace cdr

bool BsGOLD::Detect() {
  // Cleared first, so that a program removed since the last call leaves no old path behind.
  exe_[0] = 0;
  char path[MAX_PATH];
  // The null name reads the key's default value, where App Paths keeps the full path.
  if (!ReadText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\BSGOLD.EXE", nullptr,
                path) ||
      !IsFile(path))
    return false;
  std::strcpy(exe_, path);
  return true;
}

// The program takes names (name and extension) of at most 64 UTF-16 characters.
int BsGOLD::CheckFileName(const char* path) const {
  if (!path) return cdr::kDone;
  // The -1 makes the count include the terminator, which is taken off again. Only the name counts,
  // not its folder: 60 double-byte characters and ".jpg" make 64 and pass, with ".jpeg" they make
  // 65 and are refused.
  const int characters = ::MultiByteToWideChar(sjis::kCodePage, 0, sjis::FileNamePart(path), -1, nullptr, 0) - 1;
  return characters > 64 ? cdr::kNameRefused : cdr::kDone;
}

int BsGOLD::CreateDataCD(int count, const char* const* paths, cdr::IdleFn idle) {
  char temp[MAX_PATH];
  const DWORD length = ::GetTempPathA(sizeof temp, temp);
  // When the buffer is too small the call returns the size it needs, so a length at or above the
  // buffer's size is a failure as well.
  if (!length || length >= sizeof temp) return cdr::kNoListFile;
  ListFile list;
  // The number 0 makes the call pick an unused name and create the file, which from here on is
  // deleted by list.
  if (!::GetTempFileNameA(temp, "PHX", 0, list.path)) return cdr::kNoListFile;
  char number[16];
  std::snprintf(number, sizeof number, "%d", count);
  if (!::WritePrivateProfileStringA("DATACD", "PathMax", number, list.path)) return cdr::kNoListFile;
  for (int i = 0; i < count; ++i) {
    char key[24];
    // Keys count from 1: two files give PathMax=2, Path1 and Path2.
    std::snprintf(key, sizeof key, "Path%d", i + 1);
    if (!::WritePrivateProfileStringA("DATACD", key, paths[i], list.path)) return cdr::kNoListFile;
  }
  ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, list.path);

  char version[17];
  cdr::ProductVersion(exe_, version);
  // An empty version sorts before any digits, so a program without a version resource gets "-L".
  const char* option = std::strcmp(version, "0002000400000000") >= 0 ? "-X" : "-L";
  char commandLine[2 * MAX_PATH + 16];
  // The list's path follows the switch directly, with neither blank nor quotes.
  std::snprintf(commandLine, sizeof commandLine, "\"%s\" %s%s", exe_, option, list.path);
  if (!RunAndWait(exe_, commandLine, idle)) return cdr::kFailed;

  // The answer is read from the list file itself, so this must happen before list goes out of
  // scope. A missing entry counts as 0.
  const int status = static_cast<int>(::GetPrivateProfileIntA("GOLD", "Status", 0, list.path));
  // The cast lets a stored -1 come out negative and count as done; 2 means cancelled and other
  // positive values, such as 7, a failure.
  if (status <= 0) return cdr::kDone;
  return status == 2 ? cdr::kCancelled : cdr::kFailed;
}

bool WinCDR::Detect() {
  exe_[0] = workFolder_[0] = 0;
  // Local buffers, so the members stay empty unless all checks pass.
  char work[MAX_PATH], exe[MAX_PATH];
  // Only the name "Package" is asked for, whatever its value.
  if (!HasValue(HKEY_USERS, ".DEFAULT\\Software\\Aplix\\WinCDR\\CDWriter", "Package")) return false;
  if (!ReadText(HKEY_CURRENT_USER, "Software\\Aplix\\WinCDR\\CDWriter", "WorkDirectory", work) ||
      !ReadText(HKEY_CURRENT_USER, "Software\\Aplix\\WinCDR\\CDWriter", "Exe", exe) || !IsFile(exe))
    return false;
  cdr::NormalizeWorkFolder(work);
  std::strcpy(workFolder_, work);
  std::strcpy(exe_, exe);
  return true;
}

int WinCDR::CreateDataCD(int count, const char* const* paths, cdr::IdleFn idle) {
  ListFile list;
  if (!::GetTempFileNameA(workFolder_, "PHX", 0, list.path)) return cdr::kNoListFile;
  try {
    ofile out;
    out.open(list.path);
    for (int i = 0; i < count; ++i) {
      out.write(paths[i]);
      out.write("\r\n");
    }
    // An empty line closes the list; with a count of 0 it is the whole list.
    out.write("\r\n");
    out.flush();
    // Closing inside the try block lets a late write error be caught, and it must come before the
    // start because the file is opened without sharing.
    out.close();
  } catch (const ofile::error& e) {
    return e.number == 28 ? cdr::kDiskFull : cdr::kNoListFile;
  }

  char version[17];
  cdr::ProductVersion(exe_, version);
  const char* option = std::strcmp(version, "0006000700000001") >= 0 ? "/addoniso" : "/addon";
  char commandLine[2 * MAX_PATH + 32];
  // The command line names the program without its folder; RunAndWait still starts it by exe_.
  std::snprintf(commandLine, sizeof commandLine, "%s %s \"%s\"", sjis::FileNamePart(exe_), option, list.path);
  if (!RunAndWait(exe_, commandLine, idle)) return cdr::kFailed;
  return cdr::kDone;
}
