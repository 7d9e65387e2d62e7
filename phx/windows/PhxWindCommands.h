// The commands of an album window on the marked entries of its pane: open, delete (with
// or without the files), rename, memo, information, clipboard, wallpaper, composition and
// the retouch program's image adjustments. The album window chains this table after its
// own, so the commands arrive whenever the window (or its pane, through it) has them.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "phx/core/base/PhxIds.h"

class PhxCategory;
class PhxItemInfo;
class PhxPane;
class PhxWind;
struct TEventInfo;

// The album window's command table, searched after the window's own entries.
class PhxWindCommands {
 public:
  static bool Find(TEventInfo& info);
};

// What the enablers count.
struct MarkedKinds {
  int photos = 0;
  int parts = 0;
};
// The marked entries among those the pane shows, in pane order.
std::vector<PhxItemInfo*> MarkedEntries(const PhxPane& pane);
// Folder album: all photos; parts album: all parts; reference album: by each entry's flag.
MarkedKinds CountMarkedKinds(const PhxWind& window);
// The marked entry when exactly one is marked, else none.
PhxItemInfo* SingleMarkedEntry(const PhxWind& window);
// Exactly one marked, not a parts album, and in a reference album not a part.
bool CanEditSingleItem(const PhxWind& window);
// Whether the command is enabled for the window as it stands (commands this window does
// not carry answer false).
bool IsWindCommandEnabled(const PhxWind& window, UINT id);

// The delete question for an album kind: one entry by name (cut to 47 bytes and "..."
// past 50), all entries, or a count.
std::string DeleteQuestionText(int kind, int marked, int shown, const char* firstName);
// Asks the question; false without a marked entry or when the user says no.
bool ConfirmDelete(PhxWind& window);

// The main frame's menu preparation: the Enter entry as open or paste, and the delete
// entry's text by the album's kind.
void UpdateEnterMenuItem(const PhxWind& window, HMENU menu);
void SetDeleteMenuText(const PhxWind& window, HMENU menu);

// The composition program's command line: the quoted program path, then per photo a
// blank and the quoted path, followed by "/degrees" inside the quotes when turned.
struct ComposedPhoto {
  std::string path;
  int degrees = 0;
};
std::string BuildCompositionCommandLine(const std::string& program, const std::vector<ComposedPhoto>& photos);

// Puts the photo on the clipboard as its file holds it (a part with its document block, a
// transparent colour as the mask), with the copy's progress; failures are shown over owner.
void CopyEntryToClipboard(HWND owner, PhxItemInfo* entry);

// The desktop wallpaper file written into the Windows folder.
constexpr const char* kWallpaperFileName = "Orvanta Wallpaper.bmp";
// Writes the photo as the wallpaper file and makes it the desktop's wallpaper; the old
// file comes back on any failure. False when nothing was set.
bool SetAsWallpaper(PhxItemInfo* entry);

// What the commands ask of the system, replaceable where a test cannot have the real
// answer: the shell's file operation (which asks its own confirmation), the Windows
// folder and whether Shift is held.
struct WindCommandHooks {
  int (*fileOperation)(SHFILEOPSTRUCTA* operation) = nullptr;
  std::string (*windowsFolder)() = nullptr;
  bool (*shiftHeld)() = nullptr;
};
// None puts the system's own back.
void SetWindCommandHooks(const WindCommandHooks* hooks);

// The album pane of this thread that shows the album, or none.
PhxPane* FindPaneShowing(PhxCategory& album);
