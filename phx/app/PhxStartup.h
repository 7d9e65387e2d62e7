// The checks of the album program's start-up that come before anything is built: the
// program folder taken from the program's own path, the common controls, and the
// database folder "DOC" beside the program.
#pragma once
#include <string>

// Keeps drive and folder of the program file's path (either may be empty; the folder
// keeps its trailing backslash). A missing or empty path leaves the program folder unset.
void SetProgramFolderFrom(const char* programPath);
void ClearProgramFolder();
// The program folder, or none while unset.
const char* GetProgramFolderPath();

// True when the common-controls library is older than 4.72.
bool IsCommonControlsTooOld();
bool IsCommonControlsVersionTooOld(int major, int minor);

// Makes sure "<program folder>DOC" exists (created, handle inheritable, when missing);
// false when the program folder is unset or the folder cannot be made.
bool EnsureDatabaseFolder();

// The start-up messages.
constexpr const char* kOldCommonControlsText =
    "ComCtl32.DLLのバージョンが古すぎます。新しいComCtl32.DLLをインストールしてください。";
constexpr const char* kNoDatabaseFolderText = "データベースを作成するフォルダが見つからないため起動できません。";

bool IsSetupMode(int argc, char** argv);

// A command-line word that is a switch: it starts with '/' or '-'.
bool IsSwitch(const char* arg);
