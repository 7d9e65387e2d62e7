#include "phx/dialogs/CdWriterChoice.h"

#include <cstring>

#include "phx/core/settings/PhxPreferences.h"

namespace {
std::vector<CdWriterProgram> gPrograms;
constexpr size_t kKeySize = 16;

char* StoredKey() { return reinterpret_cast<char*>(&GetGeneralSettingsA().cdWriter); }
}  // namespace

const std::vector<CdWriterProgram>& CdWriterPrograms() { return gPrograms; }
void SetCdWriterProgramsForTesting(const std::vector<CdWriterProgram>& programs) { gPrograms = programs; }

void FillCdWriterCombo(HWND box) {
  ::SendMessageA(box, CB_RESETCONTENT, 0, 0);
  const std::vector<CdWriterProgram>& programs = CdWriterPrograms();
  const std::string stored(StoredKey(), strnlen(StoredKey(), kKeySize));
  int selected = 0;
  for (size_t i = 0; i < programs.size(); ++i) {
    const int at = (int)::SendMessageA(box, CB_ADDSTRING, 0, (LPARAM)programs[i].name.c_str());
    ::SendMessageA(box, CB_SETITEMDATA, at, (LPARAM)i);
    if (programs[i].key == stored) selected = at;
  }
  if (programs.empty()) ::SendMessageA(box, CB_ADDSTRING, 0, (LPARAM) "(なし)");
  ::SendMessageA(box, CB_SETCURSEL, selected, 0);
  ::EnableWindow(box, ::SendMessageA(box, CB_GETCOUNT, 0, 0) > 1);
}

void StoreCdWriterChoice(HWND box) {
  const std::vector<CdWriterProgram>& programs = CdWriterPrograms();
  const int at = (int)::SendMessageA(box, CB_GETCURSEL, 0, 0);
  if (programs.empty() || at < 0) return;
  const size_t index = (size_t)::SendMessageA(box, CB_GETITEMDATA, at, 0);
  if (index >= programs.size()) return;
  char* key = StoredKey();
  std::memset(key, 0, kKeySize);
  std::strncpy(key, programs[index].key.c_str(), kKeySize);
}
