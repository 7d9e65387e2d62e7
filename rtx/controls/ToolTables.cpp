/*
 * Holds the command tables of the main tool bar and the tool palette with the lookups on them, and
 * passes a rebuild request to the registered callback. Tool bar entries carry a menu flag in bit
 * 15, palette entries their usability flags above the low 16 bits, so a raw word must be masked
 * before it is compared with a command. The tables are constant; the callback is the one piece of
 * changing state.
 */
#include "rtx/controls/ToolTables.h"

namespace {
constexpr uint16_t F = kFullMenuOnlyCommand;
CommandToolRebuild gCommandToolRebuild = nullptr;
}  // namespace

// The position matters as well as the contents: the name string is 6882 + index, so entry 3 has
// string 6885, and moving an entry would give it another's name.
const MainToolBarEntry MainToolBarTips[kMainToolBarCommands] = {
    {10020, 5100},     {10021, 5101},     {24333, 5102}, {10009, 5124}, {3, 5103},
    {2, 5104},         {4, 5105},         {1, 5106},     {16, 5107},    {10008, 5123},
    {24337, 5108},     {10002, 5109},     {10000, 5122}, {5, 5110},     {31, 5111},
    {32, 5128},        {10041, 5119},     {242, 5112},   {169 | F, 5127}, {168 | F, 5125},
    {176 | F, 5113},   {177 | F, 5114},   {174 | F, 5126}, {10023, 5115}, {24363, 5116},
    {24367, 5117},     {24361, 5118},     {10006, 5120}, {10065, 5121}, {10003, 5129},
    {10004, 5130},     {10052, 5131},     {11062, 5132}, {141 | F, 5133}, {10054, 5134},
    {175 | F, 5135},   {12012, 5136},     {12015 | F, 5137}, {12017 | F, 5138}, {12013, 5139},
};

int MainToolBarIndexOf(int command) {
  // Bit 15 is ignored on both sides, so 169 and 169 | F both find index 18.
  command &= ~kFullMenuOnlyCommand;
  for (int i = 0; i < kMainToolBarCommands; ++i)
    if (MainToolBarCommand(i) == command) return i;
  return -1;
}

// An arrangement names tools by their position here, so reordering would change what it means.
// Bitmap and command can differ, as in {5072, 85}.
const PaletteItem FullPaletteItems[kFullPaletteCount] = {
    {17, 17 | 0x20000000},   {18, 18 | 0x20000000},   {19, 19 | 0x20000000},
    {20, 20 | 0x30000000},   {35, 35 | 0x04000000},   {34, 34},
    {64, 64 | 0x80000000},   {67, 67 | 0x80000000},   {75, 75 | 0x80000000},
    {74, 74 | 0x80000000},   {66, 66},                {5072, 85},
    {72, 72 | 0x80000000},   {5045, 68 | 0x80000000}, {5015, 65 | 0x10000000},
    {5022, 70 | 0x10000000}, {5034, 71 | 0x10000000}, {69, 69 | 0x10000000},
    {81, 81 | 0x40000000},   {5046, 80 | 0x40000000}, {82, 82},
    {78, 78 | 0x50000000},   {4990, 76},              {4992, 83},
    {4996, 10 | 0xA0000000}, {4994, 33 | 0xA0000000},
};

const PaletteItem SimplePaintPaletteItems[kSimplePaintPaletteCount] = {
    {17, 17 | 0x20000000}, {18, 18 | 0x20000000}, {64, 64 | 0x80000000}, {67, 67 | 0x80000000},
    {75, 75 | 0x80000000}, {74, 74 | 0x80000000}, {72, 72 | 0x80000000}, {66, 66},
    {5045, 68 | 0x80000000}, {5015, 65},          {5034, 71},            {5022, 70},
    {4990, 76},            {4992, 83},            {4996, 10 | 0xA0000000}, {4994, 33 | 0xA0000000},
};

// Pictures and flags are set per mode: command 18 has bitmap 5013 and the shape flag here, but
// bitmap 18 without that flag in the full table.
const PaletteItem SimpleRetouchPaletteItems[kSimpleRetouchPaletteCount] = {
    {17, 17 | 0x20000000}, {5013, 18 | 0x30000000}, {35, 35 | 0x04000000}, {20, 20 | 0x20000000},
    {81, 81 | 0x40000000}, {5046, 80 | 0x40000000}, {82, 82},               {78, 78 | 0x50000000},
    {4996, 10 | 0xA0000000}, {4994, 33 | 0xA0000000},
};

const PaletteItem* PaletteItemsOfMode(int menuMode, int* count) {
  if (menuMode == 0) {
    if (count) *count = kSimplePaintPaletteCount;
    return SimplePaintPaletteItems;
  }
  if (menuMode == 1) {
    if (count) *count = kSimpleRetouchPaletteCount;
    return SimpleRetouchPaletteItems;
  }
  if (count) *count = kFullPaletteCount;
  return FullPaletteItems;
}

bool IsPaletteOrder(const uint8_t* order) {
  bool seen[kFullPaletteCount] = {};
  for (int i = 0; i < kFullPaletteCount; ++i) {
    if (order[i] >= kFullPaletteCount || seen[order[i]]) return false;
    seen[order[i]] = true;
  }
  // 26 entries in range with no repeat must cover all 26 indices, so no second pass is needed.
  return true;
}

void UpdateCommandTool() {
  if (gCommandToolRebuild) gCommandToolRebuild();
}

// One callback is held at a time; null makes UpdateCommandTool do nothing again.
void SetCommandToolRebuild(CommandToolRebuild rebuild) { gCommandToolRebuild = rebuild; }
