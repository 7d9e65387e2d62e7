// The catalogue of transition effects as the chooser offers it: fifteen groups of effect
// numbers, each bounded by the string ids of its first and last effect (effect n is string
// 11300 + n). The last group's end follows the screen: on a palette screen the group holds the
// dissolve alone, as EffectCount() then leaves out the last five effects.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace effect {

constexpr int kEffectNameBase = 11300;
constexpr int kEffectGroupCount = 15;

struct EffectGroup {
  int32_t nameId;
  int32_t firstId;  // string id of the group's first effect
  int32_t lastId;   // string id of its last effect, inclusive
};

// The program-wide table. The last record's end is rewritten by every manager's construction.
extern EffectGroup EffectGroupTable[kEffectGroupCount];

// Program start: the table's values (the deep screen's end for the last group) and the
// chooser's registered window messages.
void RegisterEffectChooser();

class EffectGroupManager {
 public:
  // Applies the colour-depth rule to the last group.
  EffectGroupManager();

  std::string GroupName(const EffectGroup* group) const;
  // The first group whose name is text exactly (case-sensitive), or null.
  const EffectGroup* FindGroupByName(const char* text) const;
  // The first group holding effect n, or null.
  const EffectGroup* GroupOfEffect(int n) const;
  // The 15 names into the list box in table order, then the group of current selected (the
  // first when none holds it). Returns the selected index.
  int FillGroupList(HWND list, int current) const;
  int GroupFirstEffect(const EffectGroup* group) const { return group->firstId - kEffectNameBase; }
  int GroupSize(const EffectGroup* group) const { return group->lastId - group->firstId + 1; }
};

}  // namespace effect
