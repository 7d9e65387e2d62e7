// PrnPrintDlg: every printout's setup dialog. A live preview of one page on the left with
// a page selector under it, tabbed pages of settings on the right, the printer buttons and
// "印刷". The pages change the printout directly through its setters; the dialog redraws
// the preview after each change, and printer changes go into the print loop's working
// PrnDevInfo. The print button (IDOK) means print.
//
// PrnSetPrintPage is the common page of range and copies, which every printout's dialog
// carries (on its own resource where the printout wants more controls beside them).
#pragma once
#include <windows.h>

#include <vector>

#include "phx/controls/PhxDialogBase.h"
#include "phx/controls/PhxNumEdit.h"
#include "platform/classlib/TControl.h"

class PrnDevInfo;
class PrnPapers;
class PrnPrintout;
class PrnPrintDlg;

enum : int {
  IDD_PRN_DIALOG = 17000,
  IDD_PRN_SETUP_TEMPLATE = 17100,
  IDD_PRN_PRINT_PAGE = 17400,
  IDC_PRN_CHOOSE_PRINTER = 17006,
  IDC_PRN_FRAME = 17007,
  IDC_PRN_PREVIEW_AREA = 17008,
  IDC_PRN_PREVIEW = 17009,
  IDC_PRN_PAGE_EDIT = 17010,
  IDC_PRN_PAGE_UPDOWN = 17011,
  IDC_PRN_PAGE_FIRST = 17012,
  IDC_PRN_PAGE_LAST = 17013,
  IDC_PRN_TABS = 17014,
  IDC_PRN_PAGE_AREA = 17015,
  IDC_PRN_PAGE_LABEL = 17016,
  IDC_PRN_PAGE_TILDE = 17017,
  IDC_PRN_PAGE_CLOSE = 17018,
  IDC_PRN_PROPERTIES = 17019,
  IDC_PRN_RANGE_GROUP = 17401,
  IDC_PRN_RANGE_ALL = 17402,
  IDC_PRN_RANGE_PAGES = 17403,
  IDC_PRN_RANGE_SHOWN = 17404,
  IDC_PRN_FROM = 17405,
  IDC_PRN_TO = 17414,
  IDC_PRN_COPIES = 17423,
};

class PrnPrintDlgPage : public PhxDialogBase {
 public:
  PrnPrintDlgPage(PrnPrintDlg* dialog, int resId);
  ~PrnPrintDlgPage() override;
  void SetupWindow() override;

  virtual void LoadFromPrintout() {}
  virtual void StoreToPrintout() {}
  virtual bool CanLeavePage() { return true; }
  virtual void BeforeUpdate() {}
  virtual void OnPrintoutChanged() {}
  virtual void OnPrinterChanged() {}
  void EnableControl(int id, bool on);
  LRESULT EvNotify(UINT id, NMHDR& info) override;
  // The up-down control that steps the edit.
  void RouteUpDown(PhxNumEdit* edit, int upDownId) { upDowns_.push_back({upDownId, edit}); }

  PrnPrintDlg* Dialog() const { return dialog_; }
  // True while the page's handlers may act: set up, and the dialog not updating it.
  bool Acting() const;

 protected:
  bool Checked(int id) const { return ::IsDlgButtonChecked(GetHandle(), id) == BST_CHECKED; }
  void Check(int id, bool on) { ::CheckDlgButton(GetHandle(), id, on ? BST_CHECKED : BST_UNCHECKED); }

 private:
  PrnPrintDlg* dialog_;
  struct UpDownRoute {
    int id;
    PhxNumEdit* edit;
  };
  std::vector<UpDownRoute> upDowns_;
};

class PrnPrintDlg : public PhxDialogBase {
 public:
  // The page shown in the preview; paints the page at once or, while blank, only its shape.
  class Preview : public TStatic {
   public:
    Preview(PrnPrintDlg* dialog, int id);
    void EvPaint();
    bool EvEraseBkgnd(HDC) { return true; }
    bool blank = false;

   private:
    void Paint(HDC target, const RECT& invalid);
    PrnPrintDlg* dialog_;
    DECLARE_RESPONSE_TABLE(Preview);
  };

  PrnPrintDlg(TWindow* parent, PrnPrintout* printout, PrnDevInfo* devInfo);
  PrnPrintDlg(TWindow* parent, int resId, PrnPrintout* printout, PrnDevInfo* devInfo);
  ~PrnPrintDlg() override;

  void SetupWindow() override;
  void CloseWindow(int retVal) override;
  LRESULT EvNotify(UINT id, NMHDR& info) override;

  virtual void SetCurrentPage(int n);
  virtual void SetPaper(int orientation, int paperCode, int width, int height);
  virtual void SetMargins(const int margins[4]);
  virtual void UpdatePreview(bool quick);
  virtual void ChoosePrinter(int commandId);
  virtual void GetPageSizeOnScreen(int& width, int& height);

  void SetPaperFromList(const PrnPapers& papers, int index);
  // The printer buttons of the dialogs whose printout takes the new printer's own paper.
  void ChoosePrinterWithItsPaper(int commandId);
  void ForEachPage(void (PrnPrintDlgPage::*member)());
  void EnableControl(int id, bool on);

  PrnPrintout* Printout() const { return printout_; }
  PrnDevInfo* DevInfo() const { return devInfo_; }
  int PreviewPage() const { return previewPage_; }
  int Updating() const { return updating_; }
  PrnPrintDlgPage* CurrentPage() const { return currentPage_; }

  void AddPageObject(PrnPrintDlgPage* page) { pages_.push_back(page); }
  void RemovePageObject(PrnPrintDlgPage* page);

  void CmChoosePrinter() { ChoosePrinter(IDC_PRN_CHOOSE_PRINTER); }
  void CmProperties() { ChoosePrinter(IDC_PRN_PROPERTIES); }
  void OnPreviewPageChanged();

 protected:
  std::vector<PrnPrintDlgPage*> pages_;

 private:
  void ShowPage(PrnPrintDlgPage* page, bool show);

  Preview* preview_;
  PrnPrintDlgPage* currentPage_ = nullptr;
  PrnDevInfo* devInfo_;
  PrnPrintout* printout_;
  int previewPage_ = 1;
  PhxNumEdit* pageEdit_;
  int updating_ = 0;

  DECLARE_RESPONSE_TABLE(PrnPrintDlg);
};

// Range and copies: the radios 17402-17404, the from, to and copies edits.
class PrnSetPrintPage : public PrnPrintDlgPage {
 public:
  explicit PrnSetPrintPage(PrnPrintDlg* dialog, int resId = IDD_PRN_PRINT_PAGE);
  void LoadFromPrintout() override;
  void OnPrintoutChanged() override;
  void OnPrinterChanged() override;

  void OnRangeKind(UINT id);
  void OnRangeChanged();
  void OnCopiesChanged();

 private:
  int CopiesLimit() const;
  PhxNumEdit* from_;
  PhxNumEdit* to_;
  PhxNumEdit* copies_;
  DECLARE_RESPONSE_TABLE(PrnSetPrintPage);
};
