/*
 * Maps effect numbers to the chooser's groups by comparing string ids with the inclusive ranges of
 * one shared, writable table. RegisterEffectChooser resets that table to its constant values, and
 * constructing a manager then sets the last range's end from EffectCount(), so a reset must come
 * before the manager that is to be used. Lookups scan in table order and return pointers into the
 * table itself, so a later construction changes what they show.
 */
#include "slideengine/EffectGroups.h"

#include "slidefiles/SlideTiming.h"

namespace effect {

namespace {

constexpr EffectGroup kGroups[kEffectGroupCount] = {
    {11450, 11300, 11319}, {11451, 11320, 11323}, {11452, 11324, 11327}, {11453, 11328, 11351},
    {11454, 11352, 11363}, {11455, 11364, 11375}, {11456, 11376, 11387}, {11457, 11388, 11389},
    {11458, 11390, 11391}, {11459, 11392, 11393}, {11460, 11394, 11409}, {11461, 11410, 11413},
    {11462, 11414, 11417}, {11463, 11418, 11425}, {11464, 11426, 11431},
};

UINT gStatic = 0, gSelection = 0;

}  // namespace

EffectGroup EffectGroupTable[kEffectGroupCount] = {
    kGroups[0], kGroups[1], kGroups[2],  kGroups[3],  kGroups[4],  kGroups[5],  kGroups[6], kGroups[7],
    kGroups[8], kGroups[9], kGroups[10], kGroups[11], kGroups[12], kGroups[13], kGroups[14],
};

void RegisterEffectChooser() {
  for (int i = 0; i < kEffectGroupCount; ++i) EffectGroupTable[i] = kGroups[i];
  gStatic = RegisterWindowMessageA("PhxEffectStatic");
  gSelection = RegisterWindowMessageA("PhxEffectSelection");
}

// The last group follows the same screen test as EffectCount(), so the chooser never offers an
// effect the handler tables would fold onto another.
EffectGroupManager::EffectGroupManager() {
  // With 11431 the group spans effects 126 to 131, six in all; with 11426 it holds 126 alone.
  EffectGroupTable[kEffectGroupCount - 1].lastId = EffectCount() > 127 ? 11431 : 11426;
}

std::string EffectGroupManager::GroupName(const EffectGroup* group) const {
  if (!group) return {};
  char buffer[128];
  // A missing string gives length 0 and so an empty name; longer text is cut to 127 characters.
  const int length = LoadStringA(GetModuleHandleA(nullptr), UINT(group->nameId), buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, size_t(length)) : std::string();
}

const EffectGroup* EffectGroupManager::FindGroupByName(const char* text) const {
  if (!text) return nullptr;
  for (const EffectGroup& group : EffectGroupTable)
    if (lstrcmpA(GroupName(&group).c_str(), text) == 0) return &group;
  return nullptr;
}

const EffectGroup* EffectGroupManager::GroupOfEffect(int n) const {
  // Effect 20 becomes id 11320 and lands in the second group, 11320 to 11323.
  const int id = kEffectNameBase + n;
  for (const EffectGroup& group : EffectGroupTable)
    if (group.firstId <= id && id <= group.lastId) return &group;
  return nullptr;
}

int EffectGroupManager::FillGroupList(HWND list, int current) const {
  // Stays 0 when no range holds current, so the first row is selected.
  int selected = 0;
  for (int i = 0; i < kEffectGroupCount; ++i) {
    const EffectGroup& group = EffectGroupTable[i];
    SendMessageA(list, LB_ADDSTRING, 0, LPARAM(GroupName(&group).c_str()));
    const int id = kEffectNameBase + current;
    if (group.firstId <= id && id <= group.lastId) selected = i;
  }
  SendMessageA(list, LB_SETCURSEL, WPARAM(selected), 0);
  return selected;
}

}  // namespace effect
