// The send targets: the items of the shell's SendTo folder that are shortcuts with a target
// path, and the system's mail item when mail is on. A send hands its prepared files to one:
// the default printer prints them, a folder shortcut gets copies, a program shortcut starts
// with the paths, the mail item opens a new message, anything else is opened by the shell
// with the paths as parameters.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct SendTarget {
  std::string parsingName;  // the item's file-system path
  std::string caption;      // its display name, with "(MAPI)" behind the mail item's
  bool mapi = false;
  HICON smallIcon = nullptr;  // owned by the list that collected it
};

// The kept items of the folder (the user's SendTo folder when none), in the shell's order.
std::vector<SendTarget> CollectSendTargets(const char* folder = nullptr);
void FreeSendTargetIcons(std::vector<SendTarget>& targets);
// The user's SendTo folder (or a test's), empty when the system has none.
std::string SendToFolderPath();
void SetSendToFolderForTesting(const std::string& folder);

// A shortcut file's target: the path (short form when asked) or empty, and whether it is
// a folder.
std::string GetShortcutTarget(const std::string& shortcut, bool shortForm, bool* isFolder = nullptr);

bool IsDefaultPrinterTarget(const SendTarget& target);
// A send tool of our own: its file name begins "OM_SEND" or "OVSEND" (any case).
bool IsOwnSendTool(const std::string& parsingName);
// The command line a program shortcut is started with: the program path quoted (cut before
// a '%' placeholder), a space, the argument text.
std::string ShortcutCommandLine(const std::string& program, const std::string& arguments);
// The argument text of a program target: "/AOMSENDE/3 " for our own send tools, then the
// paths (short forms; one that holds a space in quotes) separated by spaces.
std::string SendArgumentText(const SendTarget& target, const std::vector<std::string>& paths);

// What printing the files and starting a shell item do; tests put recorders in place.
using SendShellFunction = bool (*)(const char* verb, const char* file, const char* parameters);
void SetSendShellForTesting(SendShellFunction fn);
