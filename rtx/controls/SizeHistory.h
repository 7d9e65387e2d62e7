// The remembered value pairs behind the history buttons of the size dialogs: ten pairs of
// unsigned 16-bit values kept in a settings block, newest first, an entry whose first value
// is 0 empty. The pop-up lists them sorted; its items send kHistoryCommandFirst + the
// entry's index in the sorted copy.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

constexpr int kHistoryEntries = 10;
constexpr int kHistoryBytes = kHistoryEntries * 4;
constexpr UINT kHistoryCommandFirst = 10130;
constexpr UINT kHistoryCommandLast = 10139;

struct HistoryPair {
  uint16_t first;
  uint16_t second;
};
using HistoryCopy = std::array<HistoryPair, kHistoryEntries>;

// Reads and writes the ten pairs at list (kHistoryBytes, little-endian).
HistoryCopy ReadHistory(const uint8_t* list);
void WriteHistory(uint8_t* list, const HistoryCopy& entries);

// Moves {a, b} to the front: an equal entry moves up, else the tenth drops out. A pair that
// does not fit 16 bits is not stored (it would come back as a value never used): false.
bool PushSizeHistory(int64_t a, int64_t b, uint8_t* list);

// The copy the pop-up shows: descending by first value, ties by second.
HistoryCopy SortedHistory(const HistoryCopy& entries);

// "%d.%.2d" of a value in hundredths, "-%d.%.2d" below 0.
std::string CentiText(int32_t hundredths);
// Item texts of the pop-ups.
std::string WholePairText(int32_t a, int32_t b);     // "%4d x %4d"
std::string CentiPairText(int32_t a, int32_t b);     // "%3d.%.2d x %3d.%.2d"
std::string PercentPairText(int32_t a, int32_t b);   // "%4d.%.2d x %4d.%.2d"

// Builds the pop-up for the sorted copy (ascending from the top) with texts from itemText
// (the entry) and tracks it at the button: the left edge a third into the button, centred
// on its middle and kept on the screen. The chosen command, or 0.
template <typename F>
HMENU BuildHistoryMenu(const HistoryCopy& sorted, F itemText) {
  HMENU menu = ::CreatePopupMenu();
  for (int i = 0; i < kHistoryEntries; ++i) {
    if (sorted[i].first == 0) continue;
    const std::string text = itemText(sorted[i]);
    ::InsertMenuA(menu, 0, MF_BYPOSITION | MF_STRING, kHistoryCommandFirst + i, text.c_str());
  }
  return menu;
}
// Shows menu beside button; returns the chosen command (0 for none) and sends it to owner.
UINT TrackHistoryMenu(HMENU menu, HWND button, HWND owner);
