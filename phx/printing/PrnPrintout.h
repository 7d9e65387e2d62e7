// PrnPrintout: the base of every printout of the album program. It holds what every
// printout has (title, paper, margins, page range, copies, header and footer), runs the
// one print loop they all share, draws the header and footer, and converts print units to
// device pixels so that a printout draws the same page on a printer and on the preview.
//
// A DC that is a TPrintDC is a printer: its HORZRES x VERTRES are the printable area at
// the physical offset. Any other DC is a surface whose HORZRES x VERTRES show the whole
// page (PrnPreviewMemDC, or a screen DC).
//
// The loop ends a job that fails or is cancelled part-way with AbortDoc, never EndDoc, so
// the pages drawn so far are thrown away with the document the user is told will not
// print. Only one job runs at a time; its cancel flag and printing dialog are module state.
#pragma once
#include <windows.h>

#include <string>

#include "phx/printing/PrnDevice.h"
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"

class TPrintDC;
class TWindow;

enum : UINT {
  IDD_PRN_ABORT = 16900,
  IDC_PRN_ABORT_LABEL = 16901,
  IDC_PRN_ABORT_PAGE = 16902,
  IDS_PRN_NOT_PRINTED = 32591,
  IDS_PRN_NO_MEMORY = 32592,
  IDS_PRN_NO_DISK = 32593,
  IDS_PRN_CANCELLED = 32594,
  IDS_PRN_USER_ABORT = 32595,
  IDS_PRN_ERROR = 32596,
  IDS_PRN_PAPER_REFUSED = 12230,
};

namespace PrnPrintingClass {
// A print call's failure, carrying its result code.
struct PrnPrintError {
  int code;
};
}  // namespace PrnPrintingClass

// The memory DC of the preview: a bitmap compatible with a DC, answering the page's
// capabilities as a printer whose whole paper is printable and exactly the bitmap's size.
class PrnPreviewMemDC : public TMemoryDC {
 public:
  PrnPreviewMemDC(HDC compatible, int width, int height);
  ~PrnPreviewMemDC() override;
  int GetDeviceCaps(int index) const override;

 private:
  HDC compatible_;
  ScopedGdiObject<HBITMAP> bitmap_;
  HGDIOBJ oldBitmap_;
  int width_, height_;
};

class PrnPrintout {
 public:
  PrnPrintout(const char* title, const char* caption);
  virtual ~PrnPrintout() = default;

  virtual int HeadFootKindCount() const { return 6; }
  virtual std::string HeadFootKindName(int index) const;
  virtual void SetPaper(int orientation, int paperCode, int width, int height);
  virtual void SetMargins(const int margins[4]);
  virtual void SetRangeKind(int kind) { rangeKind_ = kind; }
  virtual void SetPageRange(int from, int to) {
    fromPage_ = from;
    toPage_ = to;
  }
  virtual void SetCopies(int count) { copies_ = count; }
  virtual void SetHeaderItem(int position, int kind) { headerItems_[position] = kind; }
  virtual void SetFooterItem(int position, int kind) { footerItems_[position] = kind; }
  virtual void SetFirstPageNumber(int number) { firstPageNumber_ = number; }
  virtual void SetPageNumberFormat(const char* text) { pageNumberFormat_ = text ? text : ""; }
  virtual void Print(TWindow* parent, PrnDevInfo& devInfo);
  virtual void DrawPage(TDC& dc, int page) = 0;
  virtual void DrawHeadFoot(TDC& dc, int page, const PrnMargins& minMargins);
  virtual int CountPages() = 0;
  virtual void UpdatePageCount();
  virtual bool FitPaperToDevice(PrnDevInfo& devInfo);
  virtual bool RunSetupDialog(TWindow* parent, PrnDevInfo& devInfo);
  virtual void AppendTitle(std::string& text) const;
  virtual bool PrepareDevice(TWindow* parent, PrnDevInfo& devInfo);
  virtual TPrintDC* CreatePrintDC(PrnDevInfo& devInfo);
  virtual bool ShouldPrintPage(TDC& dc, int page, int copy);
  virtual UINT AbortDialogId() const { return IDD_PRN_ABORT; }
  virtual ABORTPROC AbortProc() const;
  virtual std::string PageLabel(int page) const { return title_; }
  virtual void HeadFootText(int kind, int page, std::string& out) const;
  // Whether a new system default printer replaces the printer given to Print. A printout
  // bound to one particular printer (the print service's) keeps it.
  virtual bool FollowsDefaultPrinter() const { return true; }

  const std::string& Title() const { return title_; }
  const std::string& Caption() const { return caption_; }
  int PageCount() const { return pageCount_; }
  int RangeKind() const { return rangeKind_; }
  int FromPage() const { return fromPage_; }
  int ToPage() const { return toPage_; }
  int Copies() const { return copies_; }
  int Orientation() const { return orientation_; }
  int PaperCode() const { return paperCode_; }
  int PageWidth() const { return pageWidth_; }
  int PageHeight() const { return pageHeight_; }
  const int* Margins() const { return margins_; }
  int HeaderItem(int position) const { return headerItems_[position]; }
  int FooterItem(int position) const { return footerItems_[position]; }
  bool HasHeadFoot() const;
  int FirstPageNumber() const { return firstPageNumber_; }
  const std::string& PageNumberFormat() const { return pageNumberFormat_; }

  // Unit conversions.
  static int TenthMmToPixels(int v, int dpi);
  static int HundredthMmToPixels(int v, int dpi);
  static bool IsPrinter(const TDC& dc);
  int PageWidthPixels(const TDC& dc) const;
  int PageHeightPixels(const TDC& dc) const;
  int TenthMmToDeviceX(const TDC& dc, int v) const;
  int TenthMmToDeviceY(const TDC& dc, int v) const;
  int HundredthMmToDeviceX(const TDC& dc, int v) const;
  int HundredthMmToDeviceY(const TDC& dc, int v) const;
  RECT TenthMmRectToDevice(const TDC& dc, const RECT& r) const;
  RECT HundredthMmRectToDevice(const TDC& dc, const RECT& r) const;
  static int PointsToPixelsY(const TDC& dc, double pt);
  int PointsToDeviceY(const TDC& dc, double pt) const;
  RECT MarginRectHundredthMm() const;
  RECT MarginRectOnDC(const TDC& dc) const;
  static RECT FitRect(const RECT& area, int w, int h);

 protected:
  // The printout's own paper kept where the printer has it: nothing changes when the printer
  // lists it exactly, its nearest paper is taken when only a loose search finds one, and
  // otherwise the same size goes out as a user size.
  void KeepPaperOnDevice(PrnDevInfo& devInfo);
  void DrawHeadFootItem(TDC& dc, int position, bool footer, const std::string& text, const PrnMargins& minMargins);
  RECT UnitRectToDevice(const TDC& dc, const RECT& r, int (*toPixels)(int, int)) const;

  std::string title_, caption_;
  int pageCount_ = 1;
  int rangeKind_ = 0;
  int fromPage_ = 1, toPage_ = 1;
  int copies_ = 1;
  int orientation_ = 1;
  int paperCode_ = 9;
  int pageWidth_ = 0, pageHeight_ = 0;
  int margins_[4] = {};
  int headerItems_[3] = {};
  int footerItems_[3] = {};
  std::string pageNumberFormat_ = "- ? -";
  int firstPageNumber_ = 1;
};

// The abort procedure of every job: pumps waiting messages (the printing dialog's own,
// others dispatched, user input to the rest of the program dropped) and answers whether
// the job goes on.
BOOL CALLBACK PrintAbortProc(HDC dc, int code);
// Between long drawing steps of one page, while the printing dialog is shown.
void PumpPrintMessages();
// A result of 0 or below raises PrnPrintError (a cancel turns a small code into −2).
void CheckPrintResult(int code);
// "'title' は印刷されません。" with the reason for the code; a code outside the known
// ones (0 above all) gives the general reason, as the job did not print.
void ShowPrintError(int code, const char* title);
// The string id of the reason shown for a print call's code.
UINT PrintErrorReason(int code);
// The printing dialog of the job under way, none between jobs; the cancel flag.
HWND PrintingDialogWindow();
