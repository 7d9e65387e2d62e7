// The fixed command tables of the retouch program's bars: the 40 commands the main tool bar
// can show (with their pictures and names) and the tool palette's buttons in the three menu
// modes, with the arrangement of the full palette the user may choose.
#pragma once
#include <cstdint>

// ---- main tool bar ----

constexpr int kMainToolBarCommands = 40;
// Bit 15 of a command: shown only in the full menu.
constexpr uint16_t kFullMenuOnlyCommand = 0x8000;
// The names are strings kMainToolBarNameFirst + index; the large picture of a command is the
// bitmap whose id is the command, the small one its own id below.
constexpr int kMainToolBarNameFirst = 6882;
constexpr int kToolBarSeparatorPicture = 5149;
constexpr int kToolBarSeparatorWidth = 8;
// Light grey is the transparent colour of every bar and palette picture.
constexpr uint32_t kToolPictureMask = 0xC0C0C0;

struct MainToolBarEntry {
  uint16_t command;       // with kFullMenuOnlyCommand for the full menu only
  uint16_t smallPicture;  // 16 x 16
};
extern const MainToolBarEntry MainToolBarTips[kMainToolBarCommands];

inline int MainToolBarCommand(int index) { return MainToolBarTips[index].command & ~kFullMenuOnlyCommand; }
inline bool MainToolBarFullMenuOnly(int index) { return (MainToolBarTips[index].command & kFullMenuOnlyCommand) != 0; }
// The table index of a command (bit 15 ignored), -1 when the bar has none.
int MainToolBarIndexOf(int command);

// ---- tool palette ----

// Usability flags in the high bits of a palette entry's command word.
constexpr uint32_t kToolUsableInMaskModes = 0x80000000;
constexpr uint32_t kToolNeedsFullColour = 0x40000000;
constexpr uint32_t kToolUsableReadOnly = 0x20000000;
constexpr uint32_t kToolShapeKind = 0x10000000;
constexpr uint32_t kToolNotOnLockedLayer = 0x04000000;

struct PaletteItem {
  uint32_t bitmap;  // 25 x 21
  uint32_t command;  // tool command in the low 16 bits, flags above
};

constexpr int kFullPaletteCount = 26;
constexpr int kSimplePaintPaletteCount = 16;
constexpr int kSimpleRetouchPaletteCount = 10;
constexpr int kPaletteButtonWidth = 25;
constexpr int kPaletteButtonHeight = 21;
extern const PaletteItem FullPaletteItems[kFullPaletteCount];
extern const PaletteItem SimplePaintPaletteItems[kSimplePaintPaletteCount];
extern const PaletteItem SimpleRetouchPaletteItems[kSimpleRetouchPaletteCount];

// The table of a menu mode (0 simple paint, 1 simple retouch, 2 full) and its length.
const PaletteItem* PaletteItemsOfMode(int menuMode, int* count);

// Whether 26 bytes arrange the full palette: every tool index 0..25 exactly once.
bool IsPaletteOrder(const uint8_t* order);

// Asks the open command palette to rebuild its buttons from the stored arrangement; nothing
// while no palette is open (none has registered its rebuilding).
void UpdateCommandTool();
using CommandToolRebuild = void (*)();
void SetCommandToolRebuild(CommandToolRebuild rebuild);
