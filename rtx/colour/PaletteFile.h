// The gradation and palette file "RTX_GRAD.PTN" in the document folder: named palettes and
// named gradations, back to back behind a 128-byte head. Three palettes are built in; they
// always head the entry list and are generated, never stored.
//
// The file travels between users, so nothing read from it is trusted: listing stops at an
// entry shorter than its fixed part or reaching past the end of the file, a palette's
// colour count is bounded by its entry's length, and a gradation that breaks the record's
// rules is read as undefined.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "rtx/core/base/PictureRecord.h"
#include "rtx/raster/FillEngine.h"

constexpr int kPaletteFileSlots = 100;
constexpr int kBuiltinPaletteCount = 3;
constexpr uint32_t kBuiltinEntryPosition = 0x7FFFFFFF;
constexpr uint32_t kGradationEntryBit = 0x80000000u;
constexpr int kPaletteFileHeadSize = 128;
constexpr int kEntryNameLength = 24;
constexpr int kEntryFixedSize = 2 + kEntryNameLength + 4;  // length, name, first data word
constexpr int kGradationEntrySize = 2 + kEntryNameLength + (int)sizeof(GradationDef);

// One listed entry: its place in the file (bit 31 marks a gradation; built-ins sit at
// kBuiltinEntryPosition) and its name with a terminating NUL.
struct PaletteFileSlot {
  uint32_t position;
  char name[kEntryNameLength + 1];
};

// The palette name last typed in the palette dialog or taken from the settings; the
// built-in palettes are generated from it.
extern char CurrentPaletteName[kEntryNameLength + 1];

class QuorPalletReadWrite {
 public:
  QuorPalletReadWrite();
  ~QuorPalletReadWrite();
  QuorPalletReadWrite(const QuorPalletReadWrite&) = delete;
  QuorPalletReadWrite& operator=(const QuorPalletReadWrite&) = delete;

  // Opens the file (making it when asked and missing) and lists its entries; the entry
  // count (3 or more), 0 when a file that was to be made cannot be had. Without the create
  // request a missing file is no failure: the list holds only the built-ins.
  int Open(bool create);
  void Close();
  // Makes a new file of its head alone and leaves it open; 0 on success, 1 on failure.
  int CreateFile();

  // The names of the palettes (built-ins first) or of the gradations, in list order, each
  // with its list index as item data.
  void FillPaletteList(HWND listBox) const;
  void FillGradationList(HWND listBox) const;
  // First entry of the wanted kind whose name matches; -1 when none.
  int FindEntry(const char* name, bool gradation) const;

  // The colour count read (0 for a built-in, a damaged entry or a failed read); entries of
  // the picture's palette past the stored count become black.
  int ReadPalette(int index, vdatadef& picture);
  bool ReadGradation(int index, GradationDef& gradation);
  // Appends the entry and then drops an older one of the same name and kind. Refused
  // (false) when the list is full or a write fails; the file is then as it was.
  bool WritePalette(const vdatadef& picture, const char* name);
  bool WriteGradation(const char* name, GradationDef& gradation);
  // Writes the file without the entry beside the old one and puts it in its place; false
  // (file and list unchanged) when anything fails.
  bool DeleteEntry(int index);

  int Count() const { return count_; }
  const PaletteFileSlot& Slot(int index) const { return slots_[index]; }
  bool IsGradation(int index) const;
  bool IsOpen() const { return handle_ != -1; }
  const std::string& Path() const { return path_; }

 private:
  void ListEntries();
  bool Append(const unsigned char* entry, int size, const char* name, bool gradation);

  int handle_ = -1;
  int count_ = 0;
  std::string path_;
  PaletteFileSlot slots_[kPaletteFileSlots]{};
};

// The palette a settings name gives becomes the picture's palette: slot 0 the name chosen
// for new pictures (offset 311), slot 1 the remembered one (offset 335). A built-in name is
// generated, any other read from the file (made when missing); a name the file does not
// hold leaves the palette as it was.
void LoadNamedPalette(vdatadef& picture, int slot);
// Appends the palette names of the file (built-ins first) to a list or combo box; the file
// is not made when missing.
void FillPaletteNameList(HWND list);

// 1, 2 or 3 for the built-in names (exact comparison), 0 for any other name.
int BuiltinPaletteIndex(const char* name);
// The built-in palette CurrentPaletteName names into the picture's palette (1-bit pictures
// are left alone).
void FillBuiltinPalette(vdatadef& picture);
