/*
 * Passes a folder's direct entries to the chosen CD-writing program in one call and turns its
 * numeric result into a message. WriteFolderToCD lists the folder, stops silently when nothing is
 * found, and makes the call under locks that end before a failure is shown.
 */
#include "phx/output/CdrWriting.h"

#include <cstring>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxException.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "platform/Scoped.h"

namespace {

constexpr unsigned kCdrMsgWriteFailed = 12002;
constexpr unsigned kCdrMsgDiskFull = 12003;
constexpr unsigned kCdrMsgNoMemory = 12004;
constexpr unsigned kCdrMsgWriterFailed = 12830;

}  // namespace

std::vector<std::string> ListFolderEntries(const std::string& folder) {
  std::vector<std::string> entries;
  WIN32_FIND_DATAA found;
  ScopedFindHandle h(::FindFirstFileA((folder + "\\*").c_str(), &found));
  // A folder that cannot be listed looks the same as an empty one.
  if (h.Get() == INVALID_HANDLE_VALUE) return entries;
  do {
    if (!std::strcmp(found.cFileName, ".") || !std::strcmp(found.cFileName, "..")) continue;
    const std::string path = folder + "\\" + found.cFileName;
    bool known = false;
    for (const std::string& e : entries) known = known || ::lstrcmpiA(e.c_str(), path.c_str()) == 0;
    if (!known) entries.push_back(path);
  } while (::FindNextFileA(h.Get(), &found));
  return entries;
}

unsigned CdrResultMessage(int result) {
  switch (result) {
    case 2: return kCdrMsgWriteFailed;
    case 3: return kCdrMsgDiskFull;
    case 4: return kCdrMsgNoMemory;
    case 5: return kCdrMsgWriterFailed;
    // Results 0 and 1 end here too, so they stay silent.
    default: return 0;
  }
}

void WriteFolderToCD(const std::string& folder) {
  PhxMonitoringLock monitoring;
  const std::vector<std::string> entries = ListFolderEntries(folder);
  if (entries.empty()) return;
  // These pointers refer to the strings in entries, which must stay unchanged until the call
  // returns.
  std::vector<const char*> paths;
  for (const std::string& e : entries) paths.push_back(e.c_str());
  const std::string key = CurrentCdWriterKey();
  // Declared outside the block so that the message appears after the main window, its owner, is
  // back.
  unsigned message = 0;
  {
    // The main window is hidden and disabled until the writing program has ended; the idle
    // pump keeps the program's windows painting meanwhile.
    PhxVisibleLock visible;
    PhxMonitoringLock held;
    PhxInputLock input;
    message = CdrResultMessage(CdrCreateDataCD(key.c_str(), static_cast<int>(paths.size()), paths.data()));
  }
  if (message) ShowExceptionMessage(PhxException(message), GetMainWindowHandle());
}
