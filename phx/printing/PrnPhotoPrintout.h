// The photo printout: the marked photos of an album window (all when none is marked) on a
// photo paper, each cell one photo scaled to cover it and trimmed, with reprints, index
// sheets of numbered thumbnails (twenty a cell) first, shooting dates and frames.
//
// The pages are filled from slots: the index slots first (each sheet's copies together),
// then each photo as many times as its copies. While the setup dialog is open the papers
// with upright cells are "turned" so that the preview shows the photos standing; printing
// always uses the sheet as defined, and both number their cells to the same order.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "phx/printing/PrnPhotoPaper.h"
#include "phx/printing/PrnPrintout.h"

class PhxItemInfo;
class PhxPicture;
class PrnEpsonInfo;
class PhxPane;
class TWindow;

enum : uint32_t {
  kPhotoDate = 0x1,
  kPhotoFrame = 0x2,
  kPhotoDateInBorder = 0x8,
  kPhotoIndex = 0x10,
  kPhotoLarger = 0x1000000,
};

// The photo printout's block of the preferences: flags, date format and the two offsets
// in the 64 fixed bytes, then the paper's maker and name, the frame file and frame name.
struct PhotoPrintSettings {
  int32_t flags = 0, dateFormat = 0, horizontalOffset = 0, verticalOffset = 0;
  std::string maker = kDefaultPaperMaker, name = kDefaultPaperName, framePath, frameName;
};
PhotoPrintSettings ReadPhotoPrintSettings();
void WritePhotoPrintSettings(const PhotoPrintSettings& settings);

// "%4lu/%02lu/%02lu", "%4lu年%2lu月%2lu日" or "January 2, 2006" of a packed date.
std::string FormatPhotoDate(uint32_t packedDate, int format);

class PrnPhotoPrintout : public PrnPrintout {
 public:
  PrnPhotoPrintout(const char* albumName, std::vector<PhxItemInfo*> photos);
  ~PrnPhotoPrintout() override;

  void SetPaper(int, int, int, int) override {}
  void SetMargins(const int*) override {}
  void DrawPage(TDC& dc, int page) override;
  int CountPages() override;
  bool FitPaperToDevice(PrnDevInfo& devInfo) override;
  bool RunSetupDialog(TWindow* parent, PrnDevInfo& devInfo) override;
  bool ShouldPrintPage(TDC& dc, int page, int copy) override;
  TPrintDC* CreatePrintDC(PrnDevInfo& devInfo) override;

  PrnPhotoPapers& Papers() { return papers_; }
  PrnPhotoPaper* CurrentPaper() const { return papers_.At(currentPaper_); }
  int CurrentPaperIndex() const { return currentPaper_; }
  void SelectPaper(int position);
  void SetTurnedMode(bool on);
  bool GetFlag(uint32_t bit) const;
  uint32_t StoredFlags() const { return flags_; }
  void SetFlag(uint32_t bit, bool on);
  int DateFormat() const { return dateFormat_; }
  void SetDateFormat(int index);
  int IndexCopies() const { return indexCopies_; }
  void SetIndexCopies(int count);
  int PhotoCount() const { return static_cast<int>(photos_.size()); }
  PhxItemInfo* Photo(int i) const { return photos_[static_cast<size_t>(i)]; }
  int PhotoCopies(int photo) const { return copies_[static_cast<size_t>(photo)]; }
  void SetPhotoCopies(int photo, int count);
  int HorizontalOffset() const { return horizontalOffset_; }
  int VerticalOffset() const { return verticalOffset_; }
  void SetOffsets(int horizontal, int vertical);
  const std::vector<std::string>& FrameFiles() const { return frameFiles_; }
  int FrameFile() const { return frameFile_; }
  int Frame() const { return frame_; }
  void SelectFrame(int file, int frame);

  int IndexSlotCount() const;
  int PhotoSlotCount() const;
  int IndexSheetOfSlot(int slot) const;
  int PhotoOfSlot(int slot) const;
  // The paper into the device, always upright with the definition's size.
  void ApplyPaper(PrnDevInfo& device, HWND window);
  void RebuildPapers(PrnDevInfo& device, HWND window);
  void OnPrinterChanged(PrnDevInfo& device, HWND window);
  // The printer's roll papers join the list when its driver has the paper library.
  void UseDevice(const PrnDevInfo& device);
  void FreePhotoPicture();
  // What the settings block keeps of the current choices.
  PhotoPrintSettings CurrentSettings() const;

 private:
  PhxPicture* LoadPhotoPicture(const TDC& dc, int photo, bool ask);
  PhxPicture* LoadFramePicture();
  void DrawPhotoCell(TDC& dc, int photo, const RECT& r);
  void DrawIndexCell(TDC& dc, int sheet, const RECT& r);
  void DrawCellOutline(TDC& dc, const RECT& r);
  bool PortraitCells() const;

  PrnPhotoPapers papers_;
  std::vector<PhxItemInfo*> photos_;
  int currentPaper_ = -1;
  bool turned_ = false;
  int indexSheets_;
  int indexCopies_ = 1;
  std::vector<int> copies_;
  uint32_t flags_ = 0;
  int dateFormat_ = 0;
  int horizontalOffset_ = 0, verticalOffset_ = 0;
  std::unique_ptr<PhxPicture> photoPicture_;
  int photoPictureIndex_ = -1;
  bool photoPictureFull_ = false;
  std::unique_ptr<PhxPicture> framePicture_;
  std::vector<std::string> frameFiles_;
  int frameFile_ = 0, frame_ = 0;
  std::unique_ptr<PrnEpsonInfo> epson_;
};

// Draws a picture scaled to cover the box, centred on it and trimmed to it, turned first
// by the code (8 or 16) when asked. The scaled copy is what reaches the device.
void DrawPictureCovering(TDC& dc, const PhxPicture& picture, int width, int height, const RECT& box,
                         uint32_t turnCode);
// The same picture as the box shows it: scaled to cover a box of boxWidth x boxHeight
// pixels (from its size width x height there), turned, and cut to the box, in 24 bits.
std::unique_ptr<PhxPicture> PictureCoveringBox(const PhxPicture& picture, int width, int height, int boxWidth,
                                               int boxHeight, uint32_t turnCode);
// A frame laid over a picture in memory, where its mask lets the picture through: a
// printer's driver may ignore the raster operations of a masked drawing.
void ComposeFrameOver(PhxPicture& picture, const PhxPicture& frame);

// A photo as the printouts draw it: for a printer the entry's whole picture (none when a
// reference album's medium is not reached), else its thumbnail at 24 bits; never a mask.
// Throws when the picture cannot be made.
PhxPicture* PrintPictureOf(PhxItemInfo& entry, bool full, bool ask);

// The photo print command over the pane: nothing without photos; the album must be
// reachable unless it is a reference album.
void PrintPhotoCommand(TWindow* main, PhxPane* pane, PrnDevInfo& device);
