// The parts libraries as the rest of the retouch program sees them: the part chooser and
// its dialogs, the loaders that fetch a part, a registered pen tip or texture, or a fill
// pattern without a dialog, the library history, and the stamp-roller sets kept in RTX.INI.
//
// Reading and writing the library files is RTXCOM3's (LibraryAccess); everything here is
// the program's side: which library of which kind, what the user is asked, where the
// choices are remembered ("Lib" and "StampRoller" of RTX.INI, the settings blocks).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "rtx/core/RtxSettings.h"
#include "rtxcom3/LibraryAccess.h"

// ---- mode word of SelectLibraryPart ----
enum : uint32_t {
  kPartsChoose = 0x1,           // open for reading, load the chosen part
  kPartsRename = 0x10,          // library management: rename and delete
  kPartsKindStamp = 0x80000000,
  kPartsKindPattern = 0x40000000,
  kPartsKindPattern2 = 0x20000000,
};

// ---- settings the choosers remember ----
inline constexpr SettingsField<int32_t> CorvPartPercent{ProgramSettings, 198};
inline constexpr SettingsField<uint8_t> PartsViewFlags{ProgramSettings, 202};  // 1 sort, 2 icon view
// The input-method mode the name field of registering and renaming was last left in.
inline constexpr SettingsField<uint8_t> PartNameInputMode{ProgramSettings, 222};
inline constexpr SettingsField<uint8_t> StampFirstVisible{ProgramSettings, 205};
inline constexpr SettingsField<uint8_t> StampSelected{ProgramSettings, 206};
inline constexpr SettingsField<uint8_t> PartsFirstVisible{ProgramSettings, 207};
inline constexpr SettingsField<uint8_t> PartsSelected{ProgramSettings, 208};
inline constexpr SettingsField<uint8_t> PartsNameInputMode{ProgramSettings, 222};
inline constexpr SettingsField<uint8_t> PenTipRecord{ProgramSettings, 223};
inline constexpr SettingsField<uint8_t> PatternFirstVisible{ProgramSettings, 693};
inline constexpr SettingsField<uint8_t> PatternSelected{ProgramSettings, 694};
inline constexpr SettingsField<int16_t> CorvPartFlags{ProgramSettings, 709};
inline constexpr SettingsField<int16_t> CorvPartWidth{ProgramSettings, 711};
inline constexpr SettingsField<int16_t> CorvPartHeight{ProgramSettings, 713};
inline constexpr SettingsField<int16_t> TileRecord1{ProgramSettings, 725};
inline constexpr SettingsField<int16_t> TileRecord2{ProgramSettings, 727};
inline constexpr SettingsField<uint8_t> Pattern2FirstVisible{ProgramSettings, 733};
inline constexpr SettingsField<uint8_t> Pattern2Selected{ProgramSettings, 734};
constexpr int kRollerSetNameOffset = 737;  // 25 bytes: the stamp roller's current set
inline constexpr SettingsField<uint8_t> PasteMode{DrawSettings, 11};
inline constexpr SettingsField<uint8_t> FillPattern1{DrawSettings, 13};
inline constexpr SettingsField<uint8_t> FillPattern2{DrawSettings, 14};
inline constexpr SettingsField<int32_t> CurrentStampPosition{DrawSettings, 29};
// Bits of the byte at DrawSettings 18: the slot's pattern is a registered tile.
constexpr uint8_t kTileFlag1 = 0x10, kTileFlag2 = 0x20;

// Size rules of graphics-family parts (flags: 1 the current picture's size, 2 a percentage,
// 4 the given size, 8 fit into the given size, 0x10 anti-aliasing, 0x20 white transparent).
struct CorvPartSize {
  int16_t flags = 8;
  int16_t width = 200;
  int16_t height = 200;
  int32_t percent = 100;
};
CorvPartSize ReadCorvPartSize();
void StoreCorvPartSize(const CorvPartSize& size);
// The size a part of natural size w x h is converted to.
void ComputeCorvPartSize(const CorvPartSize& size, int* w, int* h);

// ---- library history: the last ten libraries, "H%d", "H%dName", "H%dTitle" of "Lib" ----
class LibraryHistory {
 public:
  struct Entry {
    uint8_t used = 0;
    uint8_t type = 0;  // 0 own library, 1 graphics-family parts file, 2 silhouette library
    char path[256] = {};
    char title[41] = {};
  };
  static constexpr int kEntries = 10;
  LibraryHistory();  // reads RTX.INI
  void Save() const;
  void Add(const LibraryAccess* library);
  int Count() const;
  const Entry& At(int i) const { return entries_[i]; }

 private:
  Entry entries_[kEntries];
};

// The text a library is shown under: its file name, for other kinds a blank and its title.
std::string DisplayLibraryTitle(const LibraryAccess* library);

// ---- the one open library of the running chooser ----
struct PartsSelectionState {
  LibraryAccess* library = nullptr;
  int32_t firstVisible = 0;
  int32_t selected = -1;
  int32_t dialogX = (int32_t)0x80000000;
  int32_t dialogY = 0;
  LibraryHistory* history = nullptr;
};
PartsSelectionState& PartsSelection();
// Closes and deletes the state's library.
void ClosePartsSelectionLibrary();

// Read-only files (10269), and outside rename mode the pen-tip and texture libraries of the
// data folder (10239), may not be written through the choosers.
bool CheckWritableLibrary(const char* path, bool renameMode);

// The default library of a kind (mode word) and its key in "Lib".
const char* LibraryKindKey(uint32_t mode);
std::string DefaultLibraryPath(uint32_t mode);
std::string DefaultStampLibraryPath();

// ---- loaders ----
// Tells the library the current picture's depth, palette, background and resolution.
void SetLibraryTarget(LibraryAccess* library);
// The library's loaded record into picture (planes the caller owns); the mode word follows
// the paste mode. False when memory is short.
bool LoadLibraryRecordInto(int option, LibraryAccess* library, Colorpctldef* picture);
bool LoadCurrentStamp(Colorpctldef* picture);
// The part of record number record (as the choosers give it) of the library at path;
// 32540 when the file is missing, false when no listed record has the number.
bool LoadLibraryRecordByIndex(Colorpctldef* picture, const char* path, int record);
// A pattern picture block (record and image in one block, FreeBlock) of the texture library
// (library 0, "RTXTEXTR.DLB") or the pen-tip library (1, "RTX_PEN.DLB"): the part of that
// name, or at list position index without a name. Null when missing.
Colorpctldef* LoadRegisteredTip(int library, const char* name, int index);
// The same for a stored record number (mapped to its list position).
Colorpctldef* LoadRegisteredTipRecord(int library, int record);
Colorpctldef* DefaultPatternPicture();
// The built-in tile patterns of "RTX_TILE.BMP" (192 of 16 x 16 dots).
bool LoadTilePatterns();
Colorpctldef* PatternPicture(int n);  // one block like the loaders', FreeBlock
// The two fill-pattern pictures the painting tools use (slot 0 or 1), never null once
// reloaded.
Colorpctldef* FillPatternPicture(int slot);
void ReloadFillPattern();
void ReloadFillPatterns();
// Gives slot the picture (a block as above, the slot frees it later), freeing the old one.
void SetFillPatternPicture(int slot, Colorpctldef* picture);
// The slot's built-in pattern (its number in DrawSettings 13 or 14).
void LoadFixedPattern(int slot);
// "ﾀｲﾙの選択" for the first (false) or second (true) slot: a click on a built-in pattern or
// a registered tile chooses it; true when one was chosen. Without "RTXTEXTR.DLB" it says
// so and does not open.
bool ShowPatternSelectSheet(bool second);
// The registered pen tips of "RTX_PEN.DLB" to choose from: the chosen tip as a block
// (FreeBlock), null when cancelled or missing (said).
Colorpctldef* ChoosePenTipPart();

// ---- registering pictures in the data folder's pen-tip and texture libraries ----
void RegisterPenTip(Colorpctldef* picture);
void RegisterTexture(Colorpctldef* picture);
// The dialog step is replaceable (tests): it answers whether to add and may set the name.
using ToolRecordAsk = bool (*)(bool askName, char* name);
void SetToolRecordAsk(ToolRecordAsk ask);
// Adds picture to library under name; a refusal shows 10234 (full) or 6132 (write) and
// gives false.
bool AddPartReporting(LibraryAccess* library, const char* name, Colorpctldef* picture);

// ---- the choosers (dialogs) ----
int SelectLibraryPart(HWND parent, Colorpctldef* picture, uint32_t mode, char** name,
                      int32_t* index, char* libraryPath, int useGivenPath);
// Both close the stamp tool's panel, which holds the stamp library open, while they run,
// and open the option panel again afterwards when they closed it.
void ManagePartsLibrary();
// The program's panel calls: close answers whether it closed the stamp panel.
void SetStampPanelHooks(bool (*close)(), void (*reopen)());
void ShowCreateLibraryDialog();
// path: 260 bytes in/out. ownOnly: own libraries only; filter 0 all, 1 DLB, 2 PA3.
bool ChoosePartsFile(HWND parent, int ownOnly, char* path, int filter);
void ShowLibraryCopyDialog();
// The library the copy dialog starts with: "lib" of "Lib", read whole.
std::string LibraryCopyStartPath();
void ManageStampRollers(const char* setName = nullptr);
// Creates an empty own library; 10213, 10238 or 10230 when it cannot; the path made.
bool CreatePartsLibraryFile(const char* folder, const char* name, const char* title,
                            std::string* made);
// Registers the floating selection (picture) as a tile or a pen tip (commands 10048/10049).
void RegisterFloatAsTexture(Colorpctldef* picture);
void RegisterFloatAsPenTip(Colorpctldef* picture);

// ---- stamp-roller sets, section "StampRoller" of RTX.INI ----
struct RollerParams {
  int32_t v[3] = {(int32_t)0x8000000A, (int32_t)0x80000064, (int32_t)0x80000032};
};
#pragma pack(push, 1)
struct RollerPart {
  int32_t record;
  char name[25];
};
#pragma pack(pop)
static_assert(sizeof(RollerPart) == 29, "a roller part entry is 29 bytes");

class SRollerSet {
 public:
  SRollerSet(int count, const char* libraryPath, const char* name);
  ~SRollerSet();
  void SetPart(int i, int record, const char* name);
  const char* GetPart(int i, int* record) const;
  const char* LibraryPath() const { return text_; }
  SRollerSet* next = nullptr;
  char name[29] = {};
  int32_t count = 0;
  RollerParams params;
  RollerPart* parts = nullptr;

  SRollerSet(const SRollerSet&) = delete;
  SRollerSet& operator=(const SRollerSet&) = delete;

 private:
  char* text_ = nullptr;
};
SRollerSet* LoadStampRollerSet(int n);
int FindStampRollerSetIndex(const char* name);
SRollerSet* FindStampRollerSet(const char* name);
// Writes set n with its own parameters (a new set has the defaults); null deletes n.
void SaveStampRollerSet(int n, const SRollerSet* set);
void WriteStampRollerParams(int n, const RollerParams* params);
bool SaveStampRollerParams(const char* name, const RollerParams& params);
