/*
 * Opens a movie entry with the program registered for its extension. The extension's default value
 * under HKEY_CLASSES_ROOT names a file type, and that type's Shell\Open\Command value is the
 * template the path is put into before CreateProcessA runs the result. A gap in that chain comes
 * back as an empty string and ends the attempt with false; only the entry-level call turns this
 * into a message.
 */
#include "albumbase/PhxStrings.h"
#include "phx/output/OpenAssociated.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "albumbase/PhxMessages.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxPath.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "platform/Scoped.h"
#include "plugins/contract/XtndInterface.h"

std::string ReadClassesRootString(const char* keyName, const char* valueName) {
  HKEY opened = nullptr;
  if (!keyName || RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName, 0, KEY_READ, &opened) != ERROR_SUCCESS) return {};
  ScopedRegKey owner(opened);
  const HKEY key = owner.Get();
  std::string value;
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0 &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // The first query only yields type and size. Registry text may be stored without its
    // terminator, so the extra zeroed byte ends it in that case.
    std::vector<char> text(size + 1, 0);
    if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) == ERROR_SUCCESS)
      value = text.data();
  }
  return value;
}

std::string GetOpenCommand(const char* path) {
  const std::string extension = SplitPath(path ? path : "").ext;
  if (extension.empty()) return {};
  const std::string type = ReadClassesRootString(extension.c_str(), nullptr);
  if (type.empty()) return {};
  return ReadClassesRootString((type + "\\Shell\\Open\\Command").c_str(), nullptr);
}

std::string BuildOpenCommandLine(const char* command, const char* path, const char* givenShortPath) {
  const std::string c = command ? command : "";
  const size_t percent = c.find('%');
  if (percent == std::string::npos) return c;
  std::string out = c.substr(0, percent);
  // With "%1" in quotes, the copied part already ends in the opening quote and the rest resumes at
  // the closing one, so "%1" /p becomes "C:\a b.avi" /p. If the closing quote is missing, one is
  // added.
  if (percent > 0 && c[percent - 1] == '"') {
    out += path;
    const size_t quote = c.find('"', percent + 1);
    out += quote == std::string::npos ? std::string("\"") : c.substr(quote);
  } else {
    char shortPath[MAX_PATH] = {};
    if (givenShortPath) {
      lstrcpynA(shortPath, givenShortPath, sizeof shortPath);
    } else {
      const DWORD n = GetShortPathNameA(path, shortPath, sizeof shortPath);
      // Zero means failure, and a count of at least the buffer size means the path did not fit;
      // the command is then returned without a path.
      if (n == 0 || n >= sizeof shortPath) return out;
    }
    // Without 8.3 names the "short" path may hold spaces: quoted, it still names one file.
    out += QuoteIfSpaced(shortPath);
    // The character after the percent sign is skipped and copying resumes at the next space: P.EXE
    // %1 /play keeps " /play".
    const size_t space = percent + 1 < c.size() ? c.find(' ', percent + 2) : std::string::npos;
    if (space != std::string::npos) out += c.substr(space);
  }
  return out;
}

std::string QuoteIfSpaced(const std::string& path) {
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

void ShowProgramNotStarted(const char* name, HWND owner) {
  const std::string format = LoadMessageText(kMsgNotStarted);
  if (format.empty()) return;
  char text[1024];
  std::snprintf(text, sizeof text, format.c_str(), name ? name : "");
  ShowMessage(text, owner);
}

bool RunOpenCommand(const char* path, PROCESS_INFORMATION* out) {
  const std::string command = GetOpenCommand(path);
  if (command.empty()) return false;
  std::string line = BuildOpenCommandLine(command.c_str(), path);
  // CreateProcessA takes the command line as a writable, zero-terminated buffer, hence the copy.
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back(0);
  STARTUPINFOA start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &info)) return false;
  // Waits up to 20 seconds until the program is ready for input. The result is ignored: the
  // process exists by now and counts as started.
  WaitForInputIdle(info.hProcess, 20000);
  if (out) {
    *out = info;
  } else {
    ScopedHandle thread(info.hThread), process(info.hProcess);
  }
  return true;
}

int OpenWithAssociatedProgram(PhxItemInfo* entry, PROCESS_INFORMATION* out) {
  if (!entry || !(entry->Record().fileTypeFlags & XTND_KIND_VIDEO)) return 0;
  const std::string path = entry->GetFullPath();
  if (path.empty()) return 0;
  // The callers count a movie as handled either way; the user hears why nothing opened.
  if (!RunOpenCommand(path.c_str(), out)) {
    const PathParts parts = SplitPath(path.c_str());
    ShowProgramNotStarted((parts.name + parts.ext).c_str());
  }
  return 1;
}
