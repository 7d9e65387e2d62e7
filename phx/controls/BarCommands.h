// What can stand on the main window's two bars: the tool bar's entries (buttons with 22 x 22
// pictures, and labels), the command bar's entries (48 x 48 buttons, section pictures and
// the help button), the pictures of the sort button, and the program-wide layout record that
// says which entries stand on each bar (kept in the preferences file).
#pragma once
#include <cstdint>

#include "phx/core/base/PhxIds.h"
#include "phx/core/settings/PhxPreferences.h"

struct BarCommandEntry {
  int32_t command;  // -2 on the tool bar: a label; negative on the command bar: a section
  int32_t value;    // bitmap resource id, or for a tool-bar label its index in ToolBarLabels
  const char* tip;  // tool-tip text and name in the customisation lists
};

constexpr int32_t kLabelCommand = -2;
constexpr int32_t kHelpButtonCommand = CM_HELP_CONTENTS;

// Each ends with an entry whose command is 0.
extern const BarCommandEntry ToolBarCommandTable[kToolBarTableSize + 1];
extern const BarCommandEntry CommandBarCommandTable[kCommandBarTableSize + 1];
extern const char* const ToolBarLabels[6];

struct SortPicture {
  int32_t command;
  int32_t bitmap;
};
extern const SortPicture SortPictureTable[8];
// The sort button's picture for a sort command; 0 when the command has none.
int32_t SortPictureFor(int32_t command);

// The program-wide bar layout (inside the preferences blocks).
BarLayoutRecord& GetBarLayout();
void ResetBarLayout();
