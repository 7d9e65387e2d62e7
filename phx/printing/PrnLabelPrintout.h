// The label printout: one photo on a sheet of photo seals. Every label of the sheet (or a
// chosen run of them) gets the same picture, turned to the label, cropped to its shape,
// optionally framed, clipped to the label's rectangle or ellipse. The picture is made once
// and kept until something that changes it changes.
//
// While the setup dialog is open, sheets of tall labels are shown turned a quarter turn so
// that the labels stand wide; printing always uses the upright sheet, and both views
// number the labels and apply the position correction to the same physical places.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "phx/printing/PrnPrintout.h"

class PhxItemInfo;
class PhxPicture;
class PhxPane;
class PrnPhotoSealPaper;
class TWindow;

enum : uint32_t {
  kLabelFrame = 0x1,
  kLabelRange = 0x2,
  kLabelBleed = 0x1000000,
};

enum : UINT {
  IDS_PRN_NO_SEAL_PAPER = 12210,
};

// The label printout's block of the preferences: flags, the two offsets and the label run
// in the 64 fixed bytes, then the frame file and name, the paper's maker and name.
struct LabelPrintSettings {
  int32_t flags = 0, offsetX = 0, offsetY = 0, firstLabel = 0, lastLabel = 0;
  std::string framePath, frameName, maker = "その他", model = "16面ｼｰﾙ";
};
LabelPrintSettings ReadLabelPrintSettings();
void WriteLabelPrintSettings(const LabelPrintSettings& settings);

class PrnLabelPrintout : public PrnPrintout {
 public:
  // Throws the text of 12210 when no seal paper is defined.
  explicit PrnLabelPrintout(PhxItemInfo* item);
  ~PrnLabelPrintout() override;

  void DrawPage(TDC& dc, int page) override;
  int CountPages() override { return 1; }
  bool FitPaperToDevice(PrnDevInfo& devInfo) override;
  bool RunSetupDialog(TWindow* parent, PrnDevInfo& devInfo) override;

  bool TestFlag(uint32_t bit) const;
  uint32_t StoredFlags() const { return flags_; }
  void SetFlag(uint32_t bit, bool on);
  void SetFrame(int file, int index);
  void SelectPaper(PrnPhotoSealPaper* paper);
  PrnPhotoSealPaper* Paper() const { return paper_; }
  const std::vector<std::string>& FrameFiles() const { return frameFiles_; }
  int FrameFile() const { return frameFile_; }
  int FrameIndex() const { return frameIndex_; }
  int OffsetX() const { return offsetX_; }
  int OffsetY() const { return offsetY_; }
  void SetOffsets(int x, int y);
  int FirstLabel() const { return firstLabel_; }
  int LastLabel() const { return lastLabel_; }
  void SetLabelRun(int first, int last);
  // The bleed when it is in effect, else 0.
  int EffectiveBleed() const;
  // The labels printed: lo..hi (indexes from 0).
  void Run(int& lo, int& hi) const;
  // Label i where it prints, in page space (0.01 mm): corrected, and grown by the bleed.
  RECT PlacedLabel(int i) const;
  // Gives every paper its turned state for the dialog's view (tall labels turned).
  void SetPreviewMode(bool on);
  void FreePicture();
  LabelPrintSettings CurrentSettings() const;
  PhxItemInfo* Item() const { return item_; }

 private:
  PhxPicture* PreparePicture(const TDC& dc);

  PhxItemInfo* item_;
  std::vector<std::string> frameFiles_;
  uint32_t flags_ = 0;
  int offsetX_ = 0, offsetY_ = 0;
  int firstLabel_ = 0, lastLabel_ = 0;
  int frameFile_ = 0, frameIndex_ = 0;
  PrnPhotoSealPaper* paper_ = nullptr;
  std::unique_ptr<PhxPicture> picture_;
  bool pictureFull_ = false;
};

// The label print command: exactly one photo marked in the pane.
void PrintLabelCommand(TWindow* main, PhxPane* pane, PrnDevInfo& device);
