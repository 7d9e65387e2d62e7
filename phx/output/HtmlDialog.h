// HtmlDialog: dialog 15700, where the user chooses an HTML album's template (with a preview
// of its sample picture), title, picture format, output folder and size limit. It works on
// a copy of the HTML settings and gives them back on OK; the titles and folders used keep
// two histories of nine entries.
#pragma once
#include <windows.h>

#include <string>

#include "phx/controls/PhxSizableDialog.h"
#include "phx/output/HtmlSettings.h"

class XTDList;

enum HtmlDialogIds : int {
  kHtmlDialog = 15700,
  kHtmlTemplateList = 15702,
  kHtmlTitle = 15704,
  kHtmlGifRadio = 15706,
  kHtmlJpegRadio = 15707,
  kHtmlOutput = 15709,
  kHtmlBrowse = 15710,
  kHtmlPreview = 15711,
  kHtmlLimit = 15712,
  kHtmlWidth = 15715,
  kHtmlWidthSpin = 15716,
  kHtmlHeight = 15719,
  kHtmlHeightSpin = 15720,
  kHtmlCdWrite = 15722,
  kHtmlMirror = 15723,
};

// The combo box's entries: current first when not empty, then the history's entries not yet
// there, nine at most.
void FillHistoryCombo(HWND combo, const std::string& current, const std::string (&history)[kHtmlHistoryEntries]);

class HtmlDialog : public PhxSizableDialog {
 public:
  HtmlDialog(TWindow* parent, HtmlSettings& settings, XTDList* formats, HPALETTE palette);

  void SetupWindow() override;
  void LayoutControls(int dx, int dy) override;
  void CmOk() override;
  void CmCancel() override;

  void CmBrowse();
  void CmMirror();
  void CmCdWrite();
  void CmLimit();
  void EnOutputChange();
  void CbnTemplateChange();

  POINT Centre() const { return centre_; }
  // The export goes to a data CD-R (the output folder is a new staging folder).
  bool ForCd() const { return forCd_; }
  // Whether the output folder was made by this dialog's OK (it did not exist before).
  bool MadeFolder() const { return madeFolder_; }

 private:
  bool SizeFieldsInRange();
  void UpdateSizeControls();
  void UpdateOkButton();
  void FocusOutput();
  void KeepCentre();
  std::string ItemText(int id) const;

  HtmlSettings& settings_;
  XTDList* formats_;
  HPALETTE palette_;
  std::string root_;
  POINT centre_{0, 0};
  bool forCd_ = false;
  bool madeFolder_ = false;

  DECLARE_RESPONSE_TABLE(HtmlDialog);
};

// Runs the dialog on the settings; true on OK (settings updated), false otherwise. centre
// gets the dialog's centre when it closed, forCd whether the CD-R button closed it,
// madeFolder whether its OK made the output folder.
bool RunHtmlDialog(HtmlSettings& settings, POINT& centre, XTDList* formats, HPALETTE palette,
                   bool* forCd = nullptr, bool* madeFolder = nullptr);
