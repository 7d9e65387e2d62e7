// Pictures for mobile phones: the one marked photo loaded, shrunk to the terminal's size,
// reduced to the colours of the chosen format and written through the format plug-ins into
// an output folder, with a warning when the file came out larger than the terminal's limit.
// The settings last the program's life in the preferences' "mobp" record; the dialog edits
// a copy of them and a preview window beside it shows the converted picture.
// Window thread only.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/RNumEdit.h"
#include "phx/controls/PhxDialogBase.h"
#include "phx/core/settings/PhxPreferences.h"
#include "albumpicture/ImageRecord.h"
#include "platform/classlib/TValidator.h"
#include "platform/Scoped.h"

class PhxItemInfo;
class PhxPane;
class TStaticIcon;

enum MobileDialogIds : int {
  kMobileDialog = 20100,
  kMobileFolder = 20102,
  kMobileBrowse = 20103,
  kMobileMirror = 20104,
  kMobilePictureBox = 20105,
  kMobileTerminal = 20107,
  kMobileNote = 20108,
  kMobileFormat = 20110,
  kMobileWidth = 20113,
  kMobileWidthSpin = 20114,
  kMobileHeight = 20118,
  kMobileHeightSpin = 20119,
  kMobileLimit = 20122,
  kMobilePreviewButton = 20124,
  kMobileDefaults = 20125,
  kMobilePreviewDialog = 20200,
  kMobilePreviewPicture = 20201,
};

constexpr int kMobileFormats = 7;
constexpr int kMobileTerminals = 7;

// The format table by index (0..6); outside it: no name, no extension, 0 colours, option 0.
const char* MobileFormatName(int index);
const char* MobileFormatExtension(int index);
uint32_t MobileFormatColours(int index);
// The fixed palette as 0xRRGGBB values, with its size; none for formats that make theirs.
const uint32_t* MobileFormatPalette(int index, int& count);
uint32_t MobileFormatOption(int index);
// The terminal table: its name (none outside 0..6) and its five values.
const char* MobileTerminalName(int index);
bool MobileTerminalDefaults(int index, MobileRecord& record);

// The program's settings, as the dialog last confirmed them.
MobileRecord& MobileSettings();

// The picture size inside width x height: never enlarged, at least 1 x 1.
void FitMobileSize(int32_t& width, int32_t& height, int32_t maxWidth, int32_t maxHeight);
// A written size in whole kilobytes and started tenths ("4.7" for 4,700 bytes, "5.0" for
// 5,021).
void KilobytesAndTenths(uint64_t bytes, int32_t& kilobytes, int32_t& tenths);
// Whether a written size passes the record's limit.
bool WithinMobileLimit(int32_t kilobytes, int32_t tenths, const MobileRecord& record);
// The output file of the entry under the settings.
std::string MobileOutputPath(const MobileRecord& settings, PhxItemInfo& entry);

// The command 10120 on the pane's one marked photo, and its enabler.
void ConvertForMobileCommand(PhxPane* pane);
bool HasSingleSelection(PhxPane* pane);
// The dialog on a copy of the settings, then the conversion; false when cancelled.
bool RunMobileDialog(PhxItemInfo& entry);
// Loads, fits and reduces the entry's picture as the settings say (the preview's picture).
void LoadMobileImage(const MobileRecord& settings, ImageRecord& image, PhxItemInfo& entry);
// The whole conversion into the output folder; failures are thrown to the caller, the
// questions and the size warning asked and shown here.
void ConvertEntryForMobile(const MobileRecord& settings, PhxItemInfo& entry);

// The size limit in tenths of a kilobyte ("4.5"), read back unchanged from what it shows.
class FileSizeValidator : public TRangeValidator {
 public:
  FileSizeValidator(long minimum, long maximum);
  void Error(TWindow* owner) override;
  bool IsValidInput(char* text, bool suppressFill) override;
  bool IsValid(const char* text) override;
  UINT Transfer(char* text, void* buffer, TTransferDirection direction) override;
  // The value plus the step held within the range, written back; the change made.
  int Adjust(std::string& text, int step);
};

class FileSizeEdit : public RNumEdit {
 public:
  FileSizeEdit(TWindow* parent, int resourceId);
  std::string FormatValue(int value) override;
  int ParseValue(const std::string& text) override;
  void MakeValidator() override;
  LRESULT EvKeyDownMessage(WPARAM key, LPARAM);

  DECLARE_RESPONSE_TABLE(FileSizeEdit);
};

class MobilePreview : public PhxDialogBase {
 public:
  MobilePreview(TWindow* parent, PhxItemInfo& entry);
  ~MobilePreview() override;
  void SetupWindow() override;
  void Update(const MobileRecord& settings);
  const ImageRecord& Picture() const { return picture_; }

 private:
  PhxItemInfo& entry_;
  MobileRecord settings_{};
  ImageRecord picture_{};
  TStaticIcon* icon_;
};

class MobilePictureDialog : public PhxDialogBase {
 public:
  MobilePictureDialog(TWindow* parent, PhxItemInfo& entry, const MobileRecord& settings);
  ~MobilePictureDialog() override;

  void SetupWindow() override;
  void CleanupWindow() override;
  void CmOk() override;
  void CmBrowse();
  void CmMirror();
  void CmDefaults();
  void CmPreview();
  void CbnTerminalChange();
  void CmHelp();

  void ApplyTerminalDefaults();
  void ReadControls(MobileRecord& record);
  void ShowPreview();
  const MobileRecord& Settings() const { return settings_; }
  MobilePreview* Preview() const { return preview_.get(); }

 private:
  PhxItemInfo& entry_;
  MobileRecord settings_;
  std::unique_ptr<MobilePreview> preview_;
  bool previewing_ = false;
  ScopedGdiObject<HFONT> noteFont_;
  FileSizeEdit* limit_;

  DECLARE_RESPONSE_TABLE(MobilePictureDialog);
};
