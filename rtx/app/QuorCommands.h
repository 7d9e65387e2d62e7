// The retouch program's availability rule and its program-wide commands. Every enabler of
// the application object asks IsQuorCommandEnabled and QuorCommandCheck, so the menus and
// the tool bar grey the same items for the same reasons; the commands here need nothing
// but the active document window, the current picture and the settings.
#pragma once
#include <windows.h>

#include <string>

class TCommandEnabler;
class TWindow;

// Whether a command the application object handles can run now.
bool IsQuorCommandEnabled(UINT id);
// The check mark of a toggle: 1 checked, 0 unchecked, -1 for a command without one.
int QuorCommandCheck(UINT id);
// Both for an enabler: its state and, for a toggle, its check mark.
void EnableQuorCommand(TCommandEnabler& ce);
// The undo fader (10055) and the effect palette's fader button: the picture's last pixel
// step can be faded, the picture's own pixels are edited (not its mask or transparency
// plane) and neither a text tool nor a floating selection's own steps are in force.
bool IsFaderAvailable();

// Program-wide commands: edit prohibition (10027), the cross-hair cursor (10032), clearing
// the undo chain (10042, after asking), repainting the current view (6142) and taking the
// shown picture as the selection target (209). frame owns the question boxes.
void RunProgramCommand(UINT id, TWindow* frame);

// Help > Contents (10065): the help file's contents page; nothing when the help file is
// not installed (the item is greyed then).
void ShowHelpContents(HWND owner);
// The rest of the Help menu: the help file's keyword search (10066) and index (10067), the
// maker's online catalogue in the browser (10068) and the user guide of the program folder
// (10070); Contents (10065) as above.
void RunHelpMenuCommand(UINT id, HWND owner);
// The user guide's path: the program folder and "tips\q3_index.htm".
std::string UserGuidePath();
// How a page is opened in the browser (the shell's "open"); tests record it instead.
using ShellOpener = void (*)(HWND owner, const char* target);
void SetShellOpener(ShellOpener opener);
