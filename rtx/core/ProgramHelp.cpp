#include "rtx/core/ProgramHelp.h"

#include "platform/Sjis.h"

namespace {

const HelpTopic* gTables[3] = {nullptr, nullptr, nullptr};
bool gHelpOpen = false;

const HelpTopic* Find(const HelpTopic* table, int key) {
  for (const HelpTopic* t = table; t && t->key != 0; ++t) {
    if (t->key == key) return t;
  }
  return nullptr;
}

// The help file beside the program; WinHelp shows an error box for a missing one, so it is
// only asked when the file exists.
bool HelpFile(char* path, DWORD size) {
  DWORD n = GetModuleFileNameA(nullptr, path, size);
  if (n == 0 || n >= size) return false;
  char* dot = nullptr;
  for (char* p = path; *p; p = const_cast<char*>(sjis::Next(p))) {
    if (*p == '.') dot = p;
    if (*p == '\\') dot = nullptr;
  }
  if (!dot || dot + 4 >= path + size) return false;
  lstrcpyA(dot, ".HLP");
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

void SetProgramHelpTables(const HelpTopic* table1, const HelpTopic* table2,
                          const HelpTopic* popups) {
  gTables[0] = table1;
  gTables[1] = table2;
  gTables[2] = popups;
}

int ShowProgramHelp(HWND window, int key, int command) {
  char path[MAX_PATH];
  if (command == 0) {
    if (gHelpOpen && HelpFile(path, sizeof path)) WinHelpA(window, path, HELP_QUIT, 0);
    gHelpOpen = false;
    return 0;
  }
  if (command < 1 || command > 3) return 0;
  const HelpTopic* topic = Find(gTables[command - 1], key);
  if (!topic || !HelpFile(path, sizeof path)) return 0;
  const UINT how = command == 3 ? HELP_CONTEXTPOPUP : HELP_CONTEXT;
  if (!WinHelpA(window, path, how, topic->topic)) return 0;
  if (command != 3) gHelpOpen = true;
  return 1;
}
