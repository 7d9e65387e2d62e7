// The retouch program's help: topics by key from two help tables and a pop-up table.
#pragma once
#include <windows.h>

// command 0 closes the help; 1 and 2 show the topic that help table 1 or 2 gives for the
// key; 3 shows the pop-up table's topic as a context pop-up. Answers non-zero when a topic
// was shown. Nothing is shown when the program's help file is missing.
int ShowProgramHelp(HWND window, int key, int command);

// One entry of a help table: a key (dialog or control id) and its topic.
struct HelpTopic {
  int key;
  DWORD topic;
};

// Installs the three tables (each ended by key 0); the retouch core fills them at start-up.
void SetProgramHelpTables(const HelpTopic* table1, const HelpTopic* table2,
                          const HelpTopic* popups);

// Reads the program's "HELPTBL" resources 6150 (commands), 6151 (dialogs) and 6152
// (pop-ups) into the three tables: pairs of signed 16-bit values {key, topic} ended by key
// -1. A missing resource leaves that table empty.
void LoadProgramHelpTables(HINSTANCE module);
// The topic of key in table 1, 2 or 3 (0 when none).
DWORD ProgramHelpTopic(int table, int key);
