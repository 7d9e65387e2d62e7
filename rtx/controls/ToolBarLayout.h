// The tool-bar layout the options page edits, apart from its list views: the bar's entries
// (a command index 0..39 or the separator 255) as stored in the 74 bytes of the settings,
// read leniently and never written or grown past that room.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kToolBarCommandCount = 40;
constexpr uint8_t kToolBarSeparator = 255;
constexpr size_t kToolBarRoom = 74;

// The stored entries: a count above the room reads the room only, and entries that are
// neither a command index nor the separator are skipped.
std::vector<uint8_t> ReadToolBarEntries(const uint8_t* stored, unsigned count);
// Writes at most the room; answers the count stored.
uint8_t WriteToolBarEntries(const std::vector<uint8_t>& entries, uint8_t* stored);
// Whether one more entry may go onto the bar (a move within the bar always may).
bool ToolBarHasRoom(size_t barCount);

// The layout "初期化" restores (36 entries) and the one "全追加" makes (the 40 commands).
std::vector<uint8_t> DefaultToolBarEntries();
std::vector<uint8_t> AllToolBarCommands();
