// RTX's document dialogs: the New dialog, the rotation angle dialog, the document
// information dialog and the about box. Their arithmetic sits in SizeHistory, SizeUnits and
// DocInfoText.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/RDialog.h"
#include "platform/Scoped.h"
#include "platform/classlib/TControl.h"
#include "rtx/controls/SizeHistory.h"
#include "rtx/controls/SizeUnits.h"

class RFixNumEdit;
class RNumEdit;
struct vdatadef;

// The base of the size dialogs: the size block, the resolution fields, the read-outs in
// the other units and the history pop-ups.
class SizeResCtlDialog : public RDialog {
 public:
  SizeResCtlDialog(TWindow* parent, TResId resId);
  void SetupWindow() override;

  SizeUnitBlock& Block() { return block_; }
  // The read-out texts of row 0..2: width, height, unit name.
  void RefreshReadOuts();
  // What the history pop-up of button (5217 or 5218) lists, sorted.
  HistoryCopy HistoryShown(int button) const;
  std::string HistoryItemText(const HistoryPair& entry) const;
  void ChooseHistory(UINT command);

 protected:
  void OnWidth();
  void OnHeight();
  void OnResolution();
  void OnUnit();
  void SizeHistoryButton();
  void ResolutionHistoryButton();
  // Validates and pushes the histories; false keeps the dialog open.
  bool OkStep(bool rememberUnit);

  SizeUnitBlock block_;
  RFixNumEdit* widthEdit_;
  RFixNumEdit* heightEdit_;
  RNumEdit* resolutionX_;
  RNumEdit* resolutionY_;
  int32_t hasKeepRatio_ = 0;
  int32_t openHistory_ = 0;
  HistoryCopy shown_{};

  DECLARE_RESPONSE_TABLE(SizeResCtlDialog);
};

class DocNewSize : public SizeResCtlDialog {
 public:
  DocNewSize(TWindow* parent, bool oleCreate);
  void SetupWindow() override;
  void CmOk() override;

 private:
  void ColourClicked();
  HWND paletteList_ = nullptr;
  int32_t oleCreate_;

  DECLARE_RESPONSE_TABLE(DocNewSize);
};

// What fills the New dialog's palette list with the palette names the program knows (the
// colour tools install it; without it the list holds the basic palette and the last name).
using PaletteNameLister = void (*)(HWND list);
void SetPaletteNameLister(PaletteNameLister lister);

// 1 confirmed (the last-new-image settings hold the answer), -1 otherwise.
int RunNewImageDialog(bool oleCreate, TWindow* parent = nullptr);

class DocRotateAngleDlg : public RDialog {
 public:
  DocRotateAngleDlg(TWindow* parent, int32_t angle);
  void SetupWindow() override;
  void CmOk() override;
  // Ends with 0: IDCANCEL would read as the angle 2 - 36001.
  void CmCancel() override;

 private:
  int32_t angle_;
  RFixNumEdit* field_;

  DECLARE_RESPONSE_TABLE(DocRotateAngleDlg);
};

// The confirmed angle in hundredths of a degree; 0 when cancelled (a confirmed 0 cannot be
// told from it).
int32_t RunRotateAngleDialog(int32_t angle, TWindow* parent = nullptr);
// The dialog's end code and the angle it stands for.
constexpr int32_t kRotateAngleBias = 36001;

// A static text drawn wrapped over its lines in the small interface font, never cutting a
// double-byte character.
class ml_text : public TStatic {
 public:
  ml_text(TWindow* parent, int resourceId);
  ~ml_text() override;
  void SetupWindow() override;
  void EvPaint();
  // The lines painting draws, for the client size and font in use.
  std::vector<std::string> LinesShown();

 private:
  ScopedGdiObject<HFONT> font_;

  DECLARE_RESPONSE_TABLE(ml_text);
};

class DocInfoDlg : public RDialog {
 public:
  DocInfoDlg(TWindow* parent, const char* path, const char* title, const vdatadef* picture,
             uint64_t dataBytes);
  void SetupWindow() override;

 private:
  const char* path_;
  const char* title_;
  const vdatadef* picture_;
  uint64_t dataBytes_;
  uint32_t backgroundRgb_ = 0;
};

void RunDocumentInfoDialog(const char* path, const char* title, const vdatadef* picture,
                           uint64_t dataBytes, TWindow* parent = nullptr);

class AboutQuor : public RDialog {
 public:
  AboutQuor(TWindow* parent, const char* title, const char* notice);
  void SetupWindow() override;

 private:
  std::string title_;
  std::string notice_;
};

// title and notice null: the template's own texts stay.
void ShowAboutBox(TWindow* parent, const char* title, const char* notice);

// The view grid's settings: spacing (with its history), unit, lines, snapping and colour.
class GridSetingDlg : public RDialog {
 public:
  // dpi: the picture's horizontal resolution, which both directions are measured by.
  GridSetingDlg(TWindow* parent, int32_t dpi);
  void SetupWindow() override;
  void CmOk() override;

  SizeUnitBlock& Block() { return block_; }
  uint32_t Colour() const { return colour_; }
  void SetColour(uint32_t rgb);
  HistoryCopy HistoryShown() const;
  std::string HistoryItemText(const HistoryPair& entry) const;
  void ChooseHistory(UINT command);
  // Whole pixels (dots) or hundredths of a cm or inch, in sixteenths of a pixel.
  static int32_t StoredSpacingToSixteenths(int32_t stored, int32_t unit, int32_t dpi);

 private:
  void HorizontalClicked();
  void VerticalClicked();
  void SnapClicked();
  void OnWidth();
  void OnHeight();
  void OnUnit();
  void HistoryButton();
  void ColourButton();
  void EvDrawItem(UINT id, DRAWITEMSTRUCT& draw);

  SizeUnitBlock block_;
  RFixNumEdit* widthEdit_;
  RFixNumEdit* heightEdit_;
  uint32_t colour_ = 0;
  HistoryCopy shown_{};

  DECLARE_RESPONSE_TABLE(GridSetingDlg);
};

// 1 when confirmed, else 0.
int RunGridSettingsDialog(int32_t dpi, TWindow* parent = nullptr);
// The one-colour chooser the grid colour sample opens (replaceable for tests): the new
// colour 0x00RRGGBB, or -1 when cancelled.
// The chooser as the grid colour well opens it: with its title, option value and anchor.
using GridColourChooser = int64_t (*)(HWND owner, uint32_t current, const char* title, int helpId, HWND anchor);
void SetGridColourChooser(GridColourChooser chooser);

// The resampling method code for a layer picture of an image size change, from the colour
// correction bits (0x10 linear, 0x20 cubic, both fast): truecolour and grey pictures
// reduced in both directions with "fast" are averaged into a thumbnail (-1).
int32_t ChooseScaleMethod(uint8_t correction, bool truecolourOrGrey, int32_t sourceWidth,
                          int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight);

// What scales the current image for the image size dialog (the layer list's business):
// true on success. newImage: the result goes to a new image.
using ImageResizer = bool (*)(vdatadef& picture, int32_t width, int32_t height, int32_t xDpi,
                              int32_t yDpi, bool newImage);
void SetImageResizer(ImageResizer resizer);

// How many stored masks the document of a picture holds (the document's business; 0 while
// none is installed). Several masks would not follow a new size, so the result of a size
// change then goes to a new image.
using MaskCountQuery = int32_t (*)(const vdatadef& picture);
void SetMaskCountQuery(MaskCountQuery query);

// Before the image or canvas size of a picture changes: a read-only picture (10224) or one
// whose document holds several masks (10215) says so, and the result goes to a new image
// (true).
bool SizeChangeGoesToNewImage(HWND owner, const vdatadef& picture);

class DocSizeChange : public SizeResCtlDialog {
 public:
  DocSizeChange(TWindow* parent, vdatadef& picture);
  void SetupWindow() override;
  void CmOk() override;

 private:
  void KeepRatioClicked();
  vdatadef& picture_;

  DECLARE_RESPONSE_TABLE(DocSizeChange);
};

// Runs the image size dialog on picture; true when confirmed.
bool RunImageSizeDialog(vdatadef& picture, TWindow* parent = nullptr);
