// RTX.PRF, the retouch program's settings file in the DOC folder: a 128-byte common head
// and then the images of the four settings blocks, the automatic-backup values and the pen
// option sets. Read once while the main window is set up, written once when the program
// closes (never in a one-shot run).
#pragma once
#include <string>

constexpr const char* kSettingsFileName = "RTX.PRF";
constexpr const char* kSettingsFileTitle = "Corvinaﾌｫﾄﾚﾀｯﾁ設定ﾌｧｲﾙ";
constexpr int kSettingsFileVersion = 4;

// Offsets of the pieces of a version-4 file.
constexpr int kPrfDrawOffset = 128;
constexpr int kPrfProgramOffset = 375;
constexpr int kPrfPenOffset = 1243;
constexpr int kPrfFilterOffset = 4443;
constexpr int kPrfBackupOffset = 4710;
constexpr int kPrfPenSetCountOffset = 4726;

std::string SettingsFilePath();

// Sets the run-time values, reads RTX.PRF when it is there (versions 3 to 254) and finishes
// the processor set-up. False only when the file does not exist (the first start).
bool ReadSettingsFile();
// Converts a version-3 file positioned just behind its head; false when its work buffer
// cannot be had (nothing changed then).
bool ReadOldSettingsFile(int handle);
// Writes RTX.PRF as version 4. The new file is written beside the old one and replaces it
// only when every write succeeded, so a full disk or a failing write keeps the last good
// settings. Answers whether the file was replaced.
bool WriteSettingsFile();

// Puts fields whose stored value lies outside what the program can use back to their
// factory values (a damaged or foreign file must not drive the program out of range).
void RepairSettingsFields();

// Calls of other modules made while the file is read: the pen engine's group slots and the
// fill patterns (which also fill the two pattern slots of the drawing block). Null ones are
// skipped.
struct SettingsFileHooks {
  void (*resetPenSettingsGroups)() = nullptr;
  void (*reloadFillPatterns)() = nullptr;
};
SettingsFileHooks& GetSettingsFileHooks();
