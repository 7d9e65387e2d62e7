// The library's entry points: the table of the installed writing programs, filled by
// _CDR_LibInit (the first program before the second), and the calls by key.
#include <cstring>

#include "phxcdr/CdrTools.h"

namespace {

BsGOLD gold;
WinCDR winCdr;
// Points at the two objects above and owns nothing; only the first toolCount entries count.
CDRTool* tools[2];
int toolCount = 0;

// Keys match without regard to case; null for an unknown key or before _CDR_LibInit has found a
// program.
CDRTool* Find(const char* key) {
  if (!key) return nullptr;
  for (int i = 0; i < toolCount; ++i)
    if (::lstrcmpiA(tools[i]->GetKey(), key) == 0) return tools[i];
  return nullptr;
}

}  // namespace

extern "C" {

int _CDR_LibInit() {
  // Starting from an empty table lets the call be repeated without doubling entries.
  toolCount = 0;
  if (gold.Detect()) tools[toolCount++] = &gold;
  const bool found = winCdr.Detect();
  if (found) tools[toolCount++] = &winCdr;
  // The result speaks for the second program only: with just the first installed it is 0 while
  // toolCount is 1.
  return found ? 1 : 0;
}

int _CDR_NumToolKeys() { return toolCount; }

char* _CDR_EnumToolKey(int index, char* buffer) {
  if (index < 0 || index >= toolCount || !buffer) return nullptr;
  std::strcpy(buffer, tools[index]->GetKey());
  return buffer;
}

int _CDR_FindToolKey(const char* key) {
  const CDRTool* tool = Find(key);
  // An unknown key gives a null tool, which equals no filled entry, so -1 follows.
  for (int i = 0; i < toolCount; ++i)
    if (tools[i] == tool) return i;
  return -1;
}

char* _CDR_GetToolName(const char* key, char* buffer) {
  const CDRTool* tool = Find(key);
  if (!tool || !buffer) return nullptr;
  std::strcpy(buffer, tool->GetName());
  return buffer;
}

int _CDR_CheckFileName(const char* key, const char* path) {
  const CDRTool* tool = Find(key);
  return tool && path ? tool->CheckFileName(path) : cdr::kDone;
}

int _CDR_CreateDataCD(const char* key, int count, const char* const* paths, HWND, cdr::IdleFn idle) {
  CDRTool* tool = Find(key);
  // A count of 0 may come with null paths.
  if (!tool || count < 0 || (count && !paths)) return cdr::kFailed;
  return tool->CreateDataCD(count, paths, idle);
}

}  // extern "C"
