// The template printout: the marked photos of an album window (all when none is marked)
// laid out on album pages by a page template: each page takes the next photos in the
// template's photo frames, their names, memos, dates and times in its text frames, over
// the template's background, with the base's header and footer in the margins.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "albumpicture/ImageRecord.h"
#include "phx/printing/PrnPrintout.h"

class PhxItemInfo;
class PhxPane;
class PhxPicture;
class PrnAlbumTemplate;
class TWindow;

enum : UINT {
  IDS_PRN_NO_TEMPLATE = 12220,
};

// The template printout's block of the preferences: the header's and footer's three items
// in the 64 fixed bytes (the rest kept as read), then the category and template names.
struct AlbumPrintSettings {
  int32_t header[3] = {0, 0, 0}, footer[3] = {0, 2, 0};
  std::string category = "シンプル", name = "縦4面(1-2)";
};
AlbumPrintSettings ReadAlbumPrintSettings();
void WriteAlbumPrintSettings(const AlbumPrintSettings& settings);

class PrnAlbumPrintout : public PrnPrintout {
 public:
  // Throws the text of 12220 when no template can be read.
  PrnAlbumPrintout(const char* albumName, std::vector<PhxItemInfo*> photos);
  ~PrnAlbumPrintout() override;

  void DrawPage(TDC& dc, int page) override;
  int CountPages() override;
  bool RunSetupDialog(TWindow* parent, PrnDevInfo& devInfo) override;

  void SetTemplate(PrnAlbumTemplate* chosen);
  PrnAlbumTemplate* Template() const { return current_; }
  // A template's sample page (for the template list): the template made current for the
  // drawing and the former one current again after it.
  void DrawTemplatePreview(TDC& dc, PrnAlbumTemplate* sample);
  int PhotoCount() const { return static_cast<int>(photos_.size()); }
  // The photo a frame of page n (from 1) shows, -1 past the last photo.
  int PhotoOfFrame(int page, int photoNumber) const;

 private:
  void DrawBackground(TDC& dc, const RECT& area);
  void DrawText(TDC& dc, const RECT& box, int kind, const std::string& text, int align, COLORREF colour,
                double points, const std::string& face, bool editBreaks);
  void DrawPhoto(TDC& dc, const RECT& box, const RECT& area, PhxItemInfo& entry, const std::string& mask);
  void DrawPictureFile(TDC& dc, const std::string& path, const RECT& box, const RECT& area);
  // What the page shows beneath a device point: the background picture as drawn, else the
  // background colour, else the white paper.
  COLORREF BackdropAt(int x, int y) const;
  // A photo frame's content seen through its mask: where the mask is light, what lies
  // beneath the frame's box.
  void ComposeThroughMask(ImageRecord& content, const ImageRecord& mask, const RECT& box) const;

  std::vector<PhxItemInfo*> photos_;
  PrnAlbumTemplate* current_ = nullptr;
  // The background picture of the page being drawn, at its device size: one tile, or the
  // whole area when stretched.
  std::unique_ptr<PhxPicture> backdrop_;
  RECT backdropArea_{};
  bool backdropTiled_ = false;
};

// Date and time texts of a photo for the text frames: the shooting date, else the file's.
std::string PhotoDateText(const PhxItemInfo& entry);
std::string PhotoTimeText(const PhxItemInfo& entry);

void PrintAlbumCommand(TWindow* main, PhxPane* pane, PrnDevInfo& device);
