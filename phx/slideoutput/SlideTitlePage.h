// The opening-page page of the slide-show settings sheet: the five text blocks edited one
// at a time, with a preview window that shows the page a quarter of the screen's size.
#pragma once
#include <windows.h>

#include <memory>

#include "phx/slideoutput/SlideSheet.h"
#include "platform/classlib/TControl.h"

class MsBugEdit;
class RNumEdit;
class TColorButton;
class TFontButton;

enum SlideTitleIds : int {
  IDD_TITLE_PAGE = 12210,
  IDC_TITLE_KIND = 12212,
  IDC_TITLE_POSITION = 12214,
  IDC_TITLE_MARGIN_X_LABEL = 12215,
  IDC_TITLE_MARGIN_X = 12216,
  IDC_TITLE_MARGIN_X_SPIN = 12217,
  IDC_TITLE_MARGIN_Y_LABEL = 12219,
  IDC_TITLE_MARGIN_Y = 12220,
  IDC_TITLE_MARGIN_Y_SPIN = 12221,
  IDC_TITLE_MARGIN_Y_UNIT = 12222,
  IDC_TITLE_ALIGNMENT = 12224,
  IDC_TITLE_SPACING = 12226,
  IDC_TITLE_SPACING_SPIN = 12227,
  IDC_TITLE_FONT = 12230,
  IDC_TITLE_COLOUR = 12232,
  IDC_TITLE_PREVIEW_BUTTON = 12233,
  IDC_TITLE_TEXT = 12234,
  IDD_TITLE_PREVIEW = 12240,
  IDC_TITLE_PREVIEW = 12241,
};

// Paints the page of the working records over the working background colour.
class SlideTitlePreview : public TStatic {
 public:
  SlideTitlePreview(TWindow* parent, const SlideSettings* settings, const SlideTitleRecord* titles);
  LRESULT EvPaintMsg(WPARAM, LPARAM);
  LRESULT EvEraseBkgndMsg(WPARAM, LPARAM) { return 1; }
  LRESULT EvGetDlgCodeMsg(WPARAM, LPARAM) { return DLGC_WANTALLKEYS; }
  LRESULT EvKeyDownMsg(WPARAM wp, LPARAM lp);

 private:
  const SlideSettings* settings_;
  const SlideTitleRecord* titles_;
  bool closing_ = false;
  DECLARE_RESPONSE_TABLE(SlideTitlePreview);
};

class SlideTitlePreviewDialog : public PhxDialogBase {
 public:
  SlideTitlePreviewDialog(TWindow* parent, const SlideSettings* settings, const SlideTitleRecord* titles);
  void SetupWindow() override;
  SlideTitlePreview& Preview() { return *preview_; }

 private:
  SlideTitlePreview* preview_;
};

class SldTitlePage : public PhxSlidePage {
 public:
  static constexpr UINT kTimer = 100;
  SldTitlePage(PhxSlideSheet* sheet, SlideSettings* settings, SlideTitleRecord* titles, int mode);
  ~SldTitlePage() override;
  void SetupWindow() override;
  void CleanupWindow() override;
  void LoadSettings() override;
  void StoreSettings() override;

  void KindChanged();
  void PositionChanged();
  void CmFont();
  void CmColour();
  void CmPreview();
  LRESULT EvTimerMsg(WPARAM id, LPARAM);

 private:
  void ShowRecord(int index);
  void TakeControls();
  void ApplyMarginLabels();

  SlideTitleRecord* titles_;
  int current_ = 0;
  MsBugEdit* text_;
  TFontButton* font_;
  TColorButton* colour_;
  RNumEdit* marginX_;
  RNumEdit* marginY_;
  RNumEdit* spacing_;
  std::unique_ptr<SlideTitlePreviewDialog> preview_;
  DECLARE_RESPONSE_TABLE(SldTitlePage);
};
