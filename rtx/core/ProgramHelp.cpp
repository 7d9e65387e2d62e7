/*
 * Looks up help topics by key and shows them. LoadProgramHelpTables copies the three resources
 * into vectors owned here and installs pointers to them, which ShowProgramHelp and
 * ProgramHelpTopic then search. Before tables are installed, lookups find nothing.
 */
#include "rtx/core/ProgramHelp.h"

#include "rtx/core/base/ProgramHelpFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const HelpTopic* gTables[3] = {nullptr, nullptr, nullptr};
bool gHelpOpen = false;

// Accepts a null table. The first of several equal keys wins, and key 0 is never found because it
// ends the search.
const HelpTopic* Find(const HelpTopic* table, int key) {
  for (const HelpTopic* t = table; t && t->key != 0; ++t) {
    if (t->key == key) return t;
  }
  return nullptr;
}

}  // namespace

// Only the pointers are kept, so the tables must stay alive and unmoved while they are installed.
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
  // A pop-up does not count as open help, so command 0 after nothing but pop-ups does not call
  // CloseHelp.
  if (command != 3) gHelpOpen = true;
  return 1;
}

namespace {

std::vector<HelpTopic> gLoaded[3];

void LoadTable(HINSTANCE module, int id, std::vector<HelpTopic>& out) {
  out.clear();
  HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(id), "HELPTBL");
  HGLOBAL block = found ? ::LoadResource(module, found) : nullptr;
  const auto* bytes = block ? static_cast<const uint8_t*>(::LockResource(block)) : nullptr;
  const DWORD size = found ? ::SizeofResource(module, found) : 0;
  // A remainder of fewer than four bytes at the end is ignored.
  for (DWORD at = 0; bytes && at + 4 <= size; at += 4) {
    // The topic is widened as unsigned when stored: 0x9C40 gives 40000, not a sign-extended value.
    int16_t key, topic;
    std::memcpy(&key, bytes + at, 2);
    std::memcpy(&topic, bytes + at + 2, 2);
    if (key == -1) break;
    // Key 0 ends a table in memory: such a pair could never be asked for.
    if (key != 0) out.push_back({key, DWORD(uint16_t(topic))});
  }
  // Added even when the resource is missing, so that Find has an entry to stop at.
  out.push_back({0, 0});
}

}  // namespace

void LoadProgramHelpTables(HINSTANCE module) {
  for (int i = 0; i < 3; ++i) LoadTable(module, 6150 + i, gLoaded[i]);
  // Installed after all three loads, since filling a vector can move its storage.
  SetProgramHelpTables(gLoaded[0].data(), gLoaded[1].data(), gLoaded[2].data());
}

DWORD ProgramHelpTopic(int table, int key) {
  if (table < 1 || table > 3) return 0;
  const HelpTopic* t = Find(gTables[table - 1], key);
  return t ? t->topic : 0;
}
