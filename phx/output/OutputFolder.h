// The output-folder check of the export dialogs: the folder the user typed is reachable,
// made when it is missing (one level), and never a file. One rule for every dialog that
// writes into a folder; each caller shows its own message for the result.
#pragma once
#include <windows.h>

#include <string>

// "X:\" with a drive letter.
bool IsDriveRootPath(const char* path);
// "\\server\share" with at most one trailing backslash.
bool IsUncShareRoot(const char* path);
// The folder, or its parent when it does not exist yet, can be listed by the shell (which
// may ask or report); a path without a parent to test passes.
bool CanReachOutputFolder(const char* path, HWND owner);

enum class OutputFolderCheck {
  kExisting,      // an existing folder, or a usable drive or share root
  kCreated,       // made just now
  kUnreachable,   // the shell cannot reach it (it told the user, or the user gave up)
  kCannotCreate,  // "出力先のフォルダを作成できませんでした。"
  kNotFolder,     // "出力先にフォルダ名以外は指定できません。"
  kNoRoot,        // 12009: a root of an unknown drive or without root directory
};
// Checks and, where needed, makes the folder; `folder` gets the path without trailing
// backslash (roots keep theirs).
OutputFolderCheck PrepareOutputFolder(const char* text, HWND owner, std::string& folder);
// The message of a failed check (none for kUnreachable), shown to the owner.
void ShowOutputFolderMessage(OutputFolderCheck check, HWND owner);
