// The paper page (orientation, paper, margins) and the header/footer page that the
// printouts' setup dialogs share beside the print page. Each writes every change straight
// into the printout, through the dialog so that the preview follows.
#pragma once
#include <memory>

#include "phx/printing/PrnPrintDlg.h"

class PrnPapers;

enum : int {
  IDD_PRN_PAPER_PAGE = 17200,
  IDC_PRN_PORTRAIT = 17201,
  IDC_PRN_LANDSCAPE = 17202,
  IDC_PRN_PAPER = 17203,
  IDC_PRN_MARGIN_TOP = 17204,
  IDC_PRN_MARGIN_BOTTOM = 17208,
  IDC_PRN_MARGIN_LEFT = 17212,
  IDC_PRN_MARGIN_RIGHT = 17216,
  IDD_PRN_HEADFOOT_PAGE = 17300,
  IDC_PRN_HEADER_LEFT = 17301,
  IDC_PRN_FOOTER_LEFT = 17304,
  IDC_PRN_FIRST_NUMBER = 17308,
  IDC_PRN_NUMBER_FORMAT = 17312,
};

class PrnSetPaperPage : public PrnPrintDlgPage {
 public:
  explicit PrnSetPaperPage(PrnPrintDlg* dialog, int resId = IDD_PRN_PAPER_PAGE);
  ~PrnSetPaperPage() override;
  void LoadFromPrintout() override;
  void StoreToPrintout() override;
  void BeforeUpdate() override;
  void OnPrinterChanged() override;

  void OnOrientation(UINT id);
  void OnPaperSelected();
  void OnMarginChanged();

 protected:
  void SetMarginLimits();
  void FillPaperList();
  void CommitMargins();

  std::unique_ptr<PrnPapers> papers_;
  PhxNumEdit* top_;
  PhxNumEdit* bottom_;
  PhxNumEdit* left_;
  PhxNumEdit* right_;
  DECLARE_RESPONSE_TABLE(PrnSetPaperPage);
};

class PrnHeadFootPage : public PrnPrintDlgPage {
 public:
  explicit PrnHeadFootPage(PrnPrintDlg* dialog);
  void LoadFromPrintout() override;
  void OnPrintoutChanged() override;

  void OnItem(UINT id);
  void OnFirstNumber();
  void OnNumberFormat();

 private:
  bool AnyPageNumber() const;
  PhxNumEdit* firstNumber_;
  DECLARE_RESPONSE_TABLE(PrnHeadFootPage);
};
