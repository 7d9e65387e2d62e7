#include "rtx/core/ProgramHelp.h"

#include "rtx/core/base/ProgramHelpFile.h"

namespace {

const HelpTopic* gTables[3] = {nullptr, nullptr, nullptr};
bool gHelpOpen = false;

const HelpTopic* Find(const HelpTopic* table, int key) {
  for (const HelpTopic* t = table; t && t->key != 0; ++t) {
    if (t->key == key) return t;
  }
  return nullptr;
}

}  // namespace

void SetProgramHelpTables(const HelpTopic* table1, const HelpTopic* table2,
                          const HelpTopic* popups) {
  gTables[0] = table1;
  gTables[1] = table2;
  gTables[2] = popups;
}

int ShowProgramHelp(HWND window, int key, int command) {
  if (command == 0) {
    if (gHelpOpen) CloseHelp(window);
    gHelpOpen = false;
    return 0;
  }
  if (command < 1 || command > 3) return 0;
  const HelpTopic* topic = Find(gTables[command - 1], key);
  if (!topic) return 0;
  const UINT how = command == 3 ? HELP_CONTEXTPOPUP : HELP_CONTEXT;
  if (!ShowHelp(window, how, topic->topic)) return 0;
  if (command != 3) gHelpOpen = true;
  return 1;
}
