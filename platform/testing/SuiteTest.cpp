/*
 * Gives tests whole-file reading and writing, scratch folders, thread processor time, and access
 * to windows of the calling thread. Failures come back as plain values (an empty vector, false,
 * 0.0 or null) for the test to check. Both window searches hand a local struct through
 * EnumThreadWindows, and its callback reads the conditions from it. TempFolder makes its folder on
 * construction and clears it through RemoveTree on destruction, so files still open there can keep
 * it from going.
 */
#include "platform/testing/SuiteTest.h"

#include <windows.h>
#include <cstdio>

#include "platform/Scoped.h"
#include "platform/Sjis.h"

namespace suitetest {

std::string SourcePath(const std::string& relative) {
  char buf[MAX_PATH] = {};
  DWORD n = GetEnvironmentVariableA("SUITE_SOURCE_DIR", buf, sizeof buf);
  // A value too long for buf makes the call return the size needed, so n >= sizeof buf falls back
  // to "." like an unset variable.
  std::string root = (n > 0 && n < sizeof buf) ? std::string(buf, n) : std::string(".");
  std::string rel = relative;
  for (char& c : rel) {
    if (c == '/') c = '\\';
  }
  return root + "\\" + rel;
}

std::string ProgramFolder() {
  char buf[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, buf, sizeof buf);
  const char* name = sjis::FileNamePart(buf);
  if (name == buf) return std::string(".");
  // The 1 drops the separator: for "C:\dir\t.exe" name starts at 7 and 6 characters are kept,
  // "C:\dir".
  return std::string(buf, size_t(name - buf) - 1);
}

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::vector<unsigned char> data;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return data;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(f);
  return data;
}

bool WriteAll(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  // fclose comes first so the file is closed even after a short write; its flush can fail too,
  // which also counts as failure.
  return std::fclose(f) == 0 && ok;
}

double ThreadCpuSeconds() {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0.0;
  auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;  // 100 ns units
}

bool CanOpenExclusively(const std::string& path) {
  // Share mode 0 makes the open fail beside another open handle, and backup semantics is what lets
  // CreateFile open a folder. A missing path also gives false.
  return ScopedHandle(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr))
      .IsValid();
}

HWND ThreadWindow(const char* cls, const char* caption) {
  struct Search {
    const char* cls;
    const char* caption;
    HWND found;
  } search{cls, caption, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM p) -> BOOL {
        Search& s = *reinterpret_cast<Search*>(p);
        char text[256] = "";
        if (!IsWindowVisible(h)) return TRUE;
        if (s.cls && (!GetClassNameA(h, text, sizeof text) || lstrcmpA(text, s.cls) != 0)) return TRUE;
        if (s.caption && (GetWindowTextA(h, text, sizeof text), lstrcmpA(text, s.caption) != 0)) return TRUE;
        s.found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void CloseThreadBoxes(const char* keep, std::vector<std::string>* texts) {
  struct Closing {
    const char* keep;
    std::vector<std::string>* texts;
  } closing{keep, texts};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM p) -> BOOL {
        const Closing& c = *reinterpret_cast<Closing*>(p);
        char cls[16] = "", caption[256] = "";
        GetClassNameA(h, cls, sizeof cls);
        GetWindowTextA(h, caption, sizeof caption);
        if (lstrcmpA(cls, "#32770") != 0 || !IsWindowVisible(h) || (c.keep && lstrcmpA(caption, c.keep) == 0)) return TRUE;
        char text[256] = "";
        GetDlgItemTextA(h, 0xFFFF, text, sizeof text);
        if (c.texts) c.texts->push_back(text);
        // Posted, not sent: the box closes only when its own message loop runs, so it still exists
        // when this function returns.
        PostMessageA(h, WM_COMMAND, IDOK, 0);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&closing));
}

static void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  ScopedFindHandle find(FindFirstFileA((dir + "\\*").c_str(), &fd));
  if (find) {
    do {
      std::string name = fd.cFileName;
      if (name == "." || name == "..") continue;
      std::string full = dir + "\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        // DeleteFile refuses a read-only file, so the attributes are cleared first.
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(find.Get(), &fd));
    // An open search handle would keep the folder itself from being removed below.
    find.Reset();
  }
  RemoveDirectoryA(dir.c_str());
}

TempFolder::TempFolder(const std::string& tag) {
  char base[MAX_PATH] = {};
  GetTempPathA(sizeof base, base);
  std::string root(base);
  if (sjis::EndsWith(root.c_str(), '\\')) root.pop_back();
  // Process 12 at tick 4567 starts at 12567; names already taken move n up by one.
  for (unsigned n = GetCurrentProcessId() * 1000 + GetTickCount() % 1000;; ++n) {
    std::string candidate = root + "\\suite_" + tag + "_" + std::to_string(n);
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      path_ = candidate;
      break;
    }
    // Any other error would repeat for every n, so the loop ends with path_ empty.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
}

TempFolder::~TempFolder() {
  // With an empty path_, RemoveTree would search "\*", the root of the current drive.
  if (!path_.empty()) RemoveTree(path_);
}

}  // namespace suitetest
