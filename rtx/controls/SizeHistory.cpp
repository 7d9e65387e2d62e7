/*
 * Maintains a short list of 16-bit number pairs, latest first, in a packed byte array, and formats
 * such pairs as text. Changes go through an unpacked copy: PushSizeHistory reads the list,
 * reorders it and writes it back. TrackHistoryMenu shows a menu beside a button and passes the
 * choice to the owner.
 */
#include "rtx/controls/SizeHistory.h"

#include <cstdio>
#include <cstring>

#include "platform/Scoped.h"

// The list must hold kHistoryEntries * 4 bytes. Each number is stored low byte first, so 640
// (0x0280) is 0x80, 0x02.
HistoryCopy ReadHistory(const uint8_t* list) {
  HistoryCopy out{};
  for (int i = 0; i < kHistoryEntries; ++i) {
    out[i].first = uint16_t(list[i * 4] | list[i * 4 + 1] << 8);
    out[i].second = uint16_t(list[i * 4 + 2] | list[i * 4 + 3] << 8);
  }
  return out;
}

void WriteHistory(uint8_t* list, const HistoryCopy& entries) {
  for (int i = 0; i < kHistoryEntries; ++i) {
    list[i * 4] = uint8_t(entries[i].first);
    list[i * 4 + 1] = uint8_t(entries[i].first >> 8);
    list[i * 4 + 2] = uint8_t(entries[i].second);
    list[i * 4 + 3] = uint8_t(entries[i].second >> 8);
  }
}

// Values that do not fit 16 bits are refused before the list is touched.
bool PushSizeHistory(int64_t a, int64_t b, uint8_t* list) {
  if (a < 0 || a > 0xFFFF || b < 0 || b > 0xFFFF) return false;
  HistoryCopy e = ReadHistory(list);
  int found = -1;
  for (int i = 0; i < kHistoryEntries; ++i)
    if (e[i].first == a && e[i].second == b) {
      found = i;
      break;
    }
  // A known pair moves to the front and only the entries before it shift; a new pair pushes out
  // the last one. Pushing C onto A, B, C, D gives C, A, B, D.
  const int last = found >= 0 ? found : kHistoryEntries - 1;
  for (int i = last; i > 0; --i) e[i] = e[i - 1];
  e[0] = {uint16_t(a), uint16_t(b)};
  WriteHistory(list, e);
  return true;
}

// Sorts a copy, larger first number first and ties by the second, so the stored order of use is
// kept.
HistoryCopy SortedHistory(const HistoryCopy& entries) {
  HistoryCopy s = entries;
  auto before = [](const HistoryPair& x, const HistoryPair& y) {
    return x.first > y.first || (x.first == y.first && x.second > y.second);
  };
  for (int i = 0; i < kHistoryEntries - 1; ++i) {
    int best = i;
    for (int j = i + 1; j < kHistoryEntries; ++j)
      if (before(s[j], s[best])) best = j;
    if (best != i) std::swap(s[i], s[best]);
  }
  return s;
}

std::string CentiText(int32_t v) {
  char text[32];
  // The sign is printed separately because -50 / 100 is 0 and would lose it: -50 gives "-0.50".
  // Widening first lets the smallest int32_t be negated.
  const int64_t a = v < 0 ? -int64_t(v) : v;
  std::snprintf(text, sizeof text, v < 0 ? "-%d.%.2d" : "%d.%.2d", int(a / 100), int(a % 100));
  return text;
}

std::string WholePairText(int32_t a, int32_t b) {
  char text[48];
  std::snprintf(text, sizeof text, "%4d x %4d", int(a), int(b));
  return text;
}

std::string CentiPairText(int32_t a, int32_t b) {
  char text[64];
  std::snprintf(text, sizeof text, "%3d.%.2d x %3d.%.2d", int(a / 100), int(a % 100), int(b / 100),
                int(b % 100));
  return text;
}

std::string PercentPairText(int32_t a, int32_t b) {
  char text[64];
  std::snprintf(text, sizeof text, "%4d.%.2d x %4d.%.2d", int(a / 100), int(a % 100), int(b / 100),
                int(b % 100));
  return text;
}

UINT TrackHistoryMenu(HMENU menu, HWND button, HWND owner) {
  RECT r{};
  ::GetWindowRect(button, &r);
  const int items = ::GetMenuItemCount(menu);
  int x = r.left + (r.right - r.left) / 3;
  int y = (r.top + r.bottom) / 2;
  // Lifts the menu by half its estimated height, to centre it on the button.
  if (items > 1) y -= items * ::GetSystemMetrics(SM_CYMENU) / 2;
  const int screenBottom = ::GetSystemMetrics(SM_CYSCREEN);
  const int height = items * ::GetSystemMetrics(SM_CYMENU);
  if (y + height > screenBottom) y = screenBottom - height;
  // Comes after the bottom limit so that a menu taller than the screen starts at the top.
  if (y < 0) y = 0;
  ScopedMenu owned(menu);  // the menu is ours to end once chosen from
  const UINT chosen = items > 0 ? (UINT)::TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                                         x, y, 0, owner, nullptr)
                                : 0;
  // The menu is released before the command is sent. TPM_RETURNCMD only returns the choice, so the
  // owner has to be told here; 0 means nothing was chosen.
  owned.Reset();
  if (chosen) ::SendMessageA(owner, WM_COMMAND, chosen, 0);
  return chosen;
}
