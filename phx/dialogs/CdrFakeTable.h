// For tests: the CD-R library's function table filled with fakes, to play the tools and the
// answers no installed writer gives on demand. The fakes record what they were handed.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "phx/dialogs/CdrLibrary.h"

namespace cdrfake {

struct Tool {
  std::string key, name;
};

struct State {
  std::vector<Tool> tools;
  int createResult = 0;
  std::string refusedName;  // a name CheckFileName answers 7 for
  int createCalls = 0;
  std::string createdKey;
  std::vector<std::string> createdPaths;
  bool mainWindowShownDuringCreate = true;
  bool mainWindowEnabledDuringCreate = true;
  std::vector<std::string> stagedEntriesSeen;  // the paths as handed over
};

inline State& Current() {
  static State state;
  return state;
}

inline int NumToolKeys() { return static_cast<int>(Current().tools.size()); }
inline char* EnumToolKey(int index, char* buffer) {
  if (index < 0 || index >= NumToolKeys()) return nullptr;
  std::strcpy(buffer, Current().tools[index].key.c_str());
  return buffer;
}
inline int FindToolKey(const char* key) {
  for (int i = 0; i < NumToolKeys(); ++i)
    if (key && ::lstrcmpiA(Current().tools[i].key.c_str(), key) == 0) return i;
  return -1;
}
inline char* GetToolName(const char* key, char* buffer) {
  const int i = FindToolKey(key);
  if (i < 0) return nullptr;
  std::strcpy(buffer, Current().tools[i].name.c_str());
  return buffer;
}
inline int CheckFileName(const char*, const char* name) {
  return !Current().refusedName.empty() && Current().refusedName == name ? 7 : 0;
}
inline int CreateDataCD(const char* key, int count, const char* const* paths, HWND owner, CdrIdleFn idle) {
  State& s = Current();
  ++s.createCalls;
  s.createdKey = key;
  s.createdPaths.assign(paths, paths + count);
  s.mainWindowShownDuringCreate = owner && ::IsWindowVisible(owner);
  s.mainWindowEnabledDuringCreate = owner && ::IsWindowEnabled(owner);
  if (idle) idle();
  return s.createResult;
}

// Installs the fakes with the given tools (the table's library handle stays empty).
inline void Install(std::vector<Tool> tools) {
  Current() = State{};
  Current().tools = std::move(tools);
  CdrFunctionTable& t = GetCdrFunctionTable();
  t = CdrFunctionTable{};
  t.numToolKeys = &NumToolKeys;
  t.enumToolKey = &EnumToolKey;
  t.findToolKey = &FindToolKey;
  t.getToolName = &GetToolName;
  t.checkFileName = &CheckFileName;
  t.createDataCD = &CreateDataCD;
}

inline void Uninstall() {
  GetCdrFunctionTable() = CdrFunctionTable{};
  Current() = State{};
}

}  // namespace cdrfake
