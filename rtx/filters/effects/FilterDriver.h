// Turns a filter command into one applied, undoable filter run on the active picture:
// whether a filter may run, what it works on (the document's own planes while the
// background layer is current, else the current layer's planes), the undo step, the
// filter's dialog, the application under a stoppable progress display, and then either
// the commit into the document and the undo chain or the unfiltered pixels put back. It
// also remembers the last filter for the repeat command (Ctrl+F) and answers the menu
// enablers of the filter commands.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "rtx/core/base/RtxIds.h"
#include "rtx/filters/effects/FilterTable.h"

// Runs the filter of a table index on the current target; 1 when applied, 0 otherwise.
int32_t RunFilter(int32_t index);
// A document is open and editable, in no mask or transparency editing, and the target is
// at least 2 x 2.
bool CanRunFilter();
// The entry's kind bits hold the kind of the active picture.
bool FilterSupportsPicture(const FilterEntry& entry);
// Whether a filter command (12009 .. 13009) or one of the image menu's filter items is
// enabled now; false for any other id.
bool IsFilterCommandEnabled(int32_t command);
bool IsFilterCommandId(int32_t command);

// The remembered last filter: a negative index forgets it (the repeat text stays and the
// repeat command is disabled); otherwise the repeat item reads "<name>\tCtrl+F" (at most
// 99 bytes, cut between characters).
void RememberLastFilter(int32_t index, const char* name);
int32_t LastFilterIndex();
// The repeat item's text again (after the frame rebuilt its menu).
void RefreshRepeatFilterMenu();
// Cuts a filter's menu text to at most bytes, between two characters.
void CutFilterText(std::string& text, size_t bytes);
// The text of the repeat item as it would be set for a name.
void FormatRepeatFilterText(const char* name, char* out, size_t size);

// The current filter group and each group's last position (the palette reads them).
int32_t CurrentFilterGroup();
int32_t FilterGroupPosition(int32_t group);
void SetCurrentFilterGroup(int32_t group);
void SetFilterGroupPosition(int32_t group, int32_t position);

// What the driver asks of its surroundings; tests replace these. null restores the
// default (the progress display, the main frame's menu).
struct FilterRunHost {
  // The progress callback during application (non-zero stops).
  FilterProgress progress;
  // The window that owns the filters' dialogs.
  HWND (*owner)();
  // Sets the text of the repeat item 12009 in the frame's menu.
  void (*setRepeatText)(const char* text);
};
void SetFilterRunHost(const FilterRunHost* host);
// Called for the filter of the palette when a filter command runs (the palette selects it).
using FilterSelectedHook = void (*)(int32_t index);

// Who asked for a filter command. The menus, the keys and the repeat command: the entry's
// group becomes the current group and the palette marks it. The effect palette: it marked
// the entry itself and keeps its place. The command line's letters: as the menus, and the
// filter becomes the remembered one even when the run did not apply.
enum class FilterCommandSource : int32_t { kMenu = 0, kPalette = 1, kCommandLine = 2 };
// The main frame's message that runs a filter command once the current view has painted
// what is pending: the command in wParam, its FilterCommandSource in lParam. Every filter
// command comes this way.
constexpr UINT kRunFilterCommandMessage = WM_USER + 11;
// Sends a filter command to the main frame's message and returns once it has run; false
// without a main frame.
bool SendFilterCommand(int32_t command, FilterCommandSource source);
// The one entry for filter commands, which the frame's message calls: 12009 repeats the
// remembered filter, 12010 .. 13009 name their filter, the image menu's own items (10052,
// 10054, 10060, 10061, 11062) theirs. False for another command.
bool RunFilterCommand(int32_t command, FilterCommandSource source);
// The palette follows the filter commands that run.
void InstallFilterCommands();
