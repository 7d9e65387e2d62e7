// The album program's preferences file: one file of fixed-layout blocks, read while the
// application object is built and written when it ends. Every module with settings
// contributes one block, always in the same order; there are no block tags, so each block
// is read and written at its own size whatever the program does with it yet. Blocks whose
// modules are not part of the program keep their bytes here (with the start values those
// modules define), so that a file written by this program carries every setting.
//
// The file: "<DOC folder><program base name>.PRF", the suite's 128-byte head with kind
// tag "PHXPREF " and version 3.9.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "phx/core/base/SimilarSearchSettings.h"
#include "phx/core/settings/PaneStyle.h"
#include "rtxcom3/rtxcom3.h"

class ifile;
class ofile;

// ---- general settings A ---------------------------------------------------------------

// Display flags (GeneralSettingsA::displayFlags).
constexpr int32_t kShowToolBar = 0x01;
constexpr int32_t kHideFolderInTitle = 0x08;
constexpr int32_t kMonitorNetworkFolders = 0x10;
constexpr int32_t kShowInfoBar = 0x20;
constexpr int32_t kNoStartupGuide = 0x40;
constexpr int32_t kHideCommandBar = 0x80;
constexpr int32_t kDesignChosen = 0x100;
constexpr int32_t kPictureInfoOption = 0x200;

// Album-tree positions.
constexpr int16_t kTreeLeft = 0, kTreeRight = 1, kTreeTop = 2, kTreeBottom = 3;

#pragma pack(push, 1)
struct GeneralSettingsA {
  int32_t maximized;          // 0: the main window was maximised
  int32_t left, top;          // 4, 8   (0x80000000: the system chooses)
  int32_t width, height;      // 12, 16
  int32_t treeWidth;          // 20: album tree in the left or right position
  int32_t displayFlags;       // 24
  int32_t openInRetouch;      // 28: open pictures in the retouch program
  int32_t expandedGroups;     // 32: fixed groups 0x100001..0x100005, one bit each
  uint8_t carried36[58];      // 36..93: kept, never read
  int32_t monitorInterval;    // 94: milliseconds
  int32_t partsResolution;    // 98: dpi
  int16_t treePosition;       // 102
  uint8_t pad104[2];
  int32_t treeHeight;         // 106: album tree in the top or bottom position
  int32_t viewerSetting;      // 110
  uint8_t pad114[4];
  int32_t paneSettings[6];    // 118..141: album tree and album panes
  int32_t designNumber;       // 142
  int32_t paneSettings2[2];   // 146, 150
  int32_t exifHidden;         // 154
  int16_t infoLineKind;       // 158
  int16_t slidePackage;       // 160
  int32_t cdWriter;           // 162
  uint8_t pad166[12];
  int32_t layoutMark1;        // 178: 4 in the current layout
  int32_t layoutMark2;        // 182: 1 in the current layout
  uint8_t rest[512 - 186];
};
#pragma pack(pop)
static_assert(sizeof(GeneralSettingsA) == 512, "general settings A is a 512-byte block");
static_assert(offsetof(GeneralSettingsA, displayFlags) == 24, "display flags at 24");
static_assert(offsetof(GeneralSettingsA, monitorInterval) == 94, "interval at 94");
static_assert(offsetof(GeneralSettingsA, treePosition) == 102, "tree position at 102");
static_assert(offsetof(GeneralSettingsA, treeHeight) == 106, "tree height at 106");
static_assert(offsetof(GeneralSettingsA, paneSettings) == 118, "pane settings at 118");
static_assert(offsetof(GeneralSettingsA, designNumber) == 142, "design at 142");
static_assert(offsetof(GeneralSettingsA, exifHidden) == 154, "Exif mask at 154");
static_assert(offsetof(GeneralSettingsA, cdWriter) == 162, "CD writer at 162");
static_assert(offsetof(GeneralSettingsA, layoutMark1) == 178, "layout mark at 178");

GeneralSettingsA& GetGeneralSettingsA();
void ResetGeneralSettingsA();

// ---- the mobile pictures' record and the bars' layout --------------------------------------

#pragma pack(push, 1)
// The picture settings for mobile terminals, the record inside the "mobp" section.
struct MobileRecord {
  int32_t terminal;
  int32_t format;
  int32_t width, height;
  int32_t limitKilobytes, limitTenths;
  char outputFolder[260];
  int32_t reservedFlag;
};
// Tool bar and command bar: which entries stand on each bar.
struct BarLayoutRecord {
  int32_t toolCount;
  int32_t commandCount;
  uint8_t tool[70];
  uint8_t command[30];
};
#pragma pack(pop)
static_assert(sizeof(MobileRecord) == 288, "the mobile record is 288 bytes");
static_assert(sizeof(BarLayoutRecord) == 108, "the bar layout is 108 bytes");

#pragma pack(push, 1)
// The photo import's last choices.
struct PhotoImportRecord {
  int32_t mode;            // 0: from a folder (memory card), 1: from a TWAIN device
  char source[260];        // source folder
  char destination[260];   // destination folder
};
#pragma pack(pop)
static_assert(sizeof(PhotoImportRecord) == 524, "the photo import block is 524 bytes");
// Mode 1 where a TWAIN library is installed, else 0; no source; the "DOC" folder.
void DefaultPhotoImport(PhotoImportRecord& record);
// "TWAIN_32.DLL" lies in the Windows folder.
bool IsTwainLibraryInstalled();

struct PrintBlock {
  uint8_t fixed[128];       // 64 bytes, 128 for the image print
  std::string texts[4];
};

struct PreferenceBlocks {
  uint8_t search[512];
  PrintBlock tablePrint, imagePrint, photoPrint, labelPrint, albumPrint;
  uint8_t printService[68];
  uint8_t html[4 + 256 + 260 + 260 + 2304 + 2340];
  uint8_t htmlFlag;
  int32_t htmlValues[2];
  char scannerSaveType[256];
  PhotoImportRecord photoImport;
  SimilarSearchSettings similarSearch;
  PaneStyle paneStyles[2];  // the first and second default style
  uint8_t renameRules[288], renameDate[64], renameTime[64];
  uint8_t viewer[144];
  BarLayoutRecord bars;
  MobileRecord mobile;
};

PreferenceBlocks& GetPreferenceBlocks();

// What the bar layout may hold: up to 70 tool-bar entries, each an index below 58 into the
// tool bar's command table or 255 for a separator, and up to 30 command-bar entries below 25.
constexpr int32_t kToolBarSlots = 70;
constexpr int32_t kCommandBarSlots = 30;
constexpr int32_t kToolBarTableSize = 58;
constexpr int32_t kCommandBarTableSize = 25;
constexpr uint8_t kBarSeparator = 255;
// The default counts and their first entries; the bytes beyond the counts stay as they are.
void ResetBarLayout(BarLayoutRecord& record);
// True when the bars can be built from the record as it is: counts in range, every counted
// entry an index into its table (or a tool-bar separator).
bool IsBarLayoutSound(const BarLayoutRecord& record);
// The start values of every block above (and of general settings A and B, the slide-show
// settings, the opening-page titles and the remembered lists).
void ResetPreferenceDefaults();

// ---- the file --------------------------------------------------------------------------

constexpr int16_t kPreferencesMajor = 3;
constexpr uint8_t kPreferencesMinor = 9;

// The version code of a head: 0.9 -> 1, 2.2 -> 2, 3.9 -> 3, anything else 0.
int PreferencesVersion(const common_file_head& head);
// "<DOC folder><program base name>.PRF".
std::string GetPreferencesPath();

// Reads every block the file's version holds over the program-wide records; a missing or
// foreign file changes nothing, a damaged one stops where it breaks. Never throws.
void ReadPreferences(const char* path);
// Writes the whole file through a backup copy: when anything fails the file that was there
// stays as it was (and a partly written new file is removed). Never throws; false when the
// file could not be written.
bool WritePreferences(const char* path);

// For tests: makes the writer fail before the given block (2..23); 0 writes normally.
void SetPreferencesWriteFailureBefore(int block);
