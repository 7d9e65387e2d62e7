// The image printout: one photo a page, sized by one of five fitting modes (to the paper,
// stretched over it, covering it, at its real size, at a given size) and placed at the
// centre or the top-left of the printable area, with the photo's name and dates among the
// header and footer items.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "phx/printing/PrnPrintout.h"

class PhxItemInfo;
class PhxPane;
class PimCache;
class PrnEpsonInfo;

// The image printout's block of the preferences (128 bytes, then the page-number format).
struct ImagePrintSettings {
  int orientation = 1, paperCode = 9, paperWidth = 2100, paperHeight = 2970;
  int margins[4] = {30, 30, 30, 30};
  int header[3] = {}, footer[3] = {};
  int fitMode = 0, position = 0, sizeWidth = 127, sizeHeight = 89;
  int pimFlag = 0;
  std::string numberFormat;
};
ImagePrintSettings ReadImagePrintSettings();
void WriteImagePrintSettings(const ImagePrintSettings& settings);

class PrnImagePrintout : public PrnPrintout {
 public:
  PrnImagePrintout(const char* albumName, std::vector<PhxItemInfo*> photos);
  ~PrnImagePrintout() override;

  int HeadFootKindCount() const override { return 13; }
  std::string HeadFootKindName(int index) const override;
  void DrawPage(TDC& dc, int page) override;
  int CountPages() override { return static_cast<int>(photos_.size()); }
  bool RunSetupDialog(TWindow* parent, PrnDevInfo& devInfo) override;
  bool ShouldPrintPage(TDC& dc, int page, int copy) override;
  bool PrepareDevice(TWindow* parent, PrnDevInfo& devInfo) override;
  // The printer's paper library, made again for each printer chosen.
  void UseDevice(const PrnDevInfo& device);
  // Whether PRINT Image Matching can be used with the printer; else why not.
  bool PimUsable(const PrnDevInfo& device, UINT& message);
  std::string PageLabel(int page) const override;
  void HeadFootText(int kind, int page, std::string& out) const override;

  // The picture's rectangle on the DC for the page, and the code that turns it (0, 8, 16).
  RECT PictureRect(const TDC& dc, int page, uint32_t& turnCode) const;
  PhxItemInfo* Photo(int page) const;

  int fitMode = 0, position = 0, sizeWidth = 127, sizeHeight = 89;
  int pimFlag = 0;

 private:
  ImagePrintSettings CurrentSettings() const;
  std::vector<PhxItemInfo*> photos_;
  std::unique_ptr<PrnEpsonInfo> epson_;
  std::unique_ptr<PimCache> pimCache_;
  bool pimLibrary_ = false;
};

void PrintImageCommand(TWindow* main, PhxPane* pane, PrnDevInfo& device);
