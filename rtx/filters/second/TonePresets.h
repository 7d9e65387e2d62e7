// Named tone-table sets kept in "RTX_TONE.PTN" in the DOC folder: a 15-byte magic, then
// slots of a 20-byte name (empty: free) and the tables (1,024 bytes; 256 in the older
// single-curve layout, which is converted to the current one when the list is shown).
// The list dialog saves the caller's tables under a name, loads a set or deletes one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/RDialog.h"

constexpr int32_t kToneSlotsListed = 200;
constexpr int32_t kToneNameBytes = 20;
constexpr int32_t kToneMagicBytes = 15;
extern const char kToneMagic[kToneMagicBytes];       // "ToneCurveRGBV " and 0
extern const char kToneOldMagic[kToneMagicBytes];    // "ToneCurveValue" and 0

std::string TonePresetsPath();

// The presets file, open for as long as the object lives.
class ToneRecFile {
 public:
  // Read only opens with shared reading; otherwise exclusively, creating the file (with
  // the current magic) when it is missing. A file with neither magic stays closed.
  explicit ToneRecFile(bool readOnly);
  ~ToneRecFile();
  ToneRecFile(const ToneRecFile&) = delete;
  ToneRecFile& operator=(const ToneRecFile&) = delete;

  bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
  int32_t RecordSize() const { return recordSize_; }
  // Whole slots the file holds.
  int32_t SlotCount() const;
  bool ReadName(int32_t slot, char name[kToneNameBytes]);
  // 1,024 bytes into tables; a set of the older layout gives its curve to all four tables.
  bool ReadTables(int32_t slot, uint8_t* tables);
  // At the end of the file; a short write cuts the file back to its former length.
  bool Append(const char* name, const uint8_t* tables);
  bool Overwrite(int32_t slot, const char* name, const uint8_t* tables);
  bool FreeSlot(int32_t slot);
  void Close();

 private:
  bool ReadAt(int64_t offset, void* buffer, uint32_t bytes);
  bool WriteAt(int64_t offset, const void* buffer, uint32_t bytes);
  int64_t SlotOffset(int32_t slot) const { return kToneMagicBytes + (int64_t)slot * (kToneNameBytes + recordSize_); }

  HANDLE file_ = INVALID_HANDLE_VALUE;
  int32_t recordSize_ = 1024;
};

// Rewrites an older-layout file in the current layout, the records in reverse order of
// their old slots, each curve in all four tables. The new file is written beside the old
// one and replaces it only when complete: on any failure the old file stays as it was and
// the answer is false.
bool ConvertOlderTonePresets();

class ToneListDlg : public RDialog {
 public:
  // Resource 3248 in load mode, 3247 in save mode; tables is the caller's 1,024 bytes.
  ToneListDlg(TWindow* parent, bool loadMode, uint8_t* tables);

  void SetupWindow() override;
  void CmOk() override;

 protected:
  void NameChanged();
  void SelectionChanged();
  void DoubleClicked();
  void CmDelete();

 private:
  bool Save();
  bool Load();
  void EnableForSelection(bool on);

  bool loadMode_;
  int32_t firstFree_ = -1;
  uint8_t* tables_;

  DECLARE_RESPONSE_TABLE(ToneListDlg);
};
