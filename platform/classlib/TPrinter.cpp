/*
 * Runs a print job from the choice of printer to the last page. Print gets a device context from
 * the print dialog or from CreatePrintDC, lends it to the printout, and then calls the context and
 * the printout in turn for each page. Error carries the result of the latest document or page call
 * and decides whether the loop goes on, whether the job is ended or aborted, and which message
 * ReportError shows. The static UserAbort flag links the abort procedure with the loop.
 */
#include "platform/classlib/TPrinter.h"

#include <cstdio>
#include <memory>

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"

bool TPrinter::UserAbort = false;

namespace {

// The print errors' texts: string ids of the library (ClasslibStrings.rc), with the same
// built-in texts when the program's resources lack them.
enum : UINT {
  kIdsPrintErrorCaption = 32750,
  kIdsPrintErrorFormat = 32751,
  kIdsPrintGeneric = 32752,
  kIdsPrintAppAbort = 32753,
  kIdsPrintUserAbort = 32754,
  kIdsPrintOutOfDisk = 32755,
  kIdsPrintOutOfMemory = 32756,
};

// A text from the resources wins over the built-in one. An id outside the switch gives back
// whatever the lookup returned.
std::string Text(UINT id) {
  bool found = false;
  std::string s = TXOwl::ResourceIdToString(&found, id);
  if (found) return s;
  switch (id) {
    case kIdsPrintErrorCaption: return "印刷エラー";
    case kIdsPrintErrorFormat: return "'%s' は印刷されません。\n%s";
    case kIdsPrintGeneric: return "印刷中にエラーが発生しました。";
    case kIdsPrintAppAbort: return "印刷はキャンセルされました。";
    case kIdsPrintUserAbort: return "印刷はプリントマネージャで中断されました。";
    case kIdsPrintOutOfDisk: return "ディスク容量が不足しています。";
    case kIdsPrintOutOfMemory: return "メモリ不足です。";
  }
  return s;
}

// GDI calls this during the job. It empties the message queue without waiting, so windows keep
// responding and a handler can set UserAbort; returning FALSE then tells GDI to cancel.
BOOL CALLBACK PumpWhilePrinting(HDC, int) {
  MSG msg;
  while (!TPrinter::UserAbort && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return !TPrinter::UserAbort;
}

}  // namespace

// ---- TPrintDC ------------------------------------------------------------------------

TPrintDC::TPrintDC(const char* driver, const char* device, const char* output,
                   const DEVMODEA* initData)
    : TCreatedDC(driver, device, output, initData) {}

TPrintDC::TPrintDC(HDC handle, bool autoDelete) : TCreatedDC(handle, autoDelete) {}

int TPrintDC::StartDoc(const char* docName, const char* output) {
  DOCINFOA di = {};
  di.cbSize = sizeof di;
  di.lpszDocName = docName;
  di.lpszOutput = output;
  return ::StartDocA(Handle, &di);
}

// ---- TPrintout -----------------------------------------------------------------------

TPrintout::TPrintout(const char* title) : Title(title ? title : "") {}
TPrintout::~TPrintout() {}

// The context is borrowed: Print owns it and calls this again with nullptr when the job is over.
void TPrintout::SetPrintParams(TPrintDC* dc, TSize pageSize) {
  DC = dc;
  PageSize = pageSize;
}

// Describes a single page. Zero for the selected range means no preselection, which Print replaces
// with the full range.
void TPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
  minPage = maxPage = 1;
  selFromPage = selToPage = 0;
}

void TPrintout::BeginDocument(int, int, UINT) {}

// ---- TPrinter ------------------------------------------------------------------------

TPrinter::TPrinter(TApplication* app)
    : Data(new TPrintDialog::TData), Application(app ? app : TApplication::Current()) {
  GetDefaultPrinter();
}

TPrinter::~TPrinter() { delete Data; }

void TPrinter::ClearDevice() {
  Data->ClearDevMode();
  Data->ClearDevNames();
}

void TPrinter::GetDefaultPrinter() {
  TPrintDialog dlg(nullptr, *Data);
  dlg.GetDefaultPrinter();
}

void TPrinter::Setup(TWindow* parent) { ExecPageSetupDialog(parent); }

bool TPrinter::ExecPrintDialog(TWindow* parent) {
  TPrintDialog dlg(parent, *Data);
  return dlg.Execute() == IDOK;
}

bool TPrinter::ExecPageSetupDialog(TWindow* parent) {
  PAGESETUPDLGA psd = {};
  psd.lStructSize = sizeof psd;
  psd.hwndOwner = parent ? parent->GetHandle() : nullptr;
  psd.Flags = Data->PageSetupFlags;
  psd.ptPaperSize = Data->PaperSize;
  psd.rtMinMargin = Data->MinMargin;
  psd.rtMargin = Data->Margin;
  Data->Release();
  psd.hDevMode = Data->HDevMode;
  psd.hDevNames = Data->HDevNames;
  BOOL ok = ::PageSetupDlgA(&psd);
  // The dialog may replace both global handles, so the values it leaves are taken back before the
  // result is looked at, after a cancel too.
  Data->Adopt(psd.hDevMode, psd.hDevNames);
  if (!ok) {
    // Cancelling also returns FALSE, but with an extended error of 0, so Error tells a cancel from
    // a failure.
    Data->Error = ::CommDlgExtendedError();
    return false;
  }
  Data->Error = 0;
  Data->PageSetupFlags = psd.Flags;
  Data->PaperSize = psd.ptPaperSize;
  Data->MinMargin = psd.rtMinMargin;
  Data->Margin = psd.rtMargin;
  return true;
}

// The caller owns the returned context. The result is nullptr when no device is named or the
// context cannot be created.
TPrintDC* TPrinter::CreatePrintDC() {
  if (!Data->GetDeviceName()) return nullptr;
  auto* dc = new TPrintDC(Data->GetDriverName(), Data->GetDeviceName(), Data->GetOutputName(),
                          Data->GetDevMode());
  if (!dc->GetHDC()) {
    delete dc;
    return nullptr;
  }
  return dc;
}

// PageSize gets the printable area in pixels, PageSizeInch the pixels per logical inch across and
// down.
void TPrinter::SetPageSizes(const TPrintDC& dc) {
  PageSize = TSize(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
  PageSizeInch = TSize(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
}

bool TPrinter::Print(TWindow* parent, TPrintout& printout, bool prompt) {
  // The flag is shared by all printers, so a stop left from an earlier job must be cleared here.
  UserAbort = false;
  Error = SP_ERROR;
  std::unique_ptr<TPrintDC> dc;
  if (prompt) {
    int minPage, maxPage, from, to;
    printout.GetDialogInfo(minPage, maxPage, from, to);
    Data->MinPage = minPage;
    Data->MaxPage = maxPage;
    // With pages 1 to 3 and a selection of 0 to 0, the dialog opens with 1 to 3.
    Data->FromPage = from ? from : minPage;
    Data->ToPage = to ? to : maxPage;
    // PD_RETURNDC makes the dialog create the context that is taken over below. The two cleared
    // flags would return the default printer without a dialog, or show the setup dialog instead.
    Data->Flags = (Data->Flags | PD_RETURNDC) & ~(PD_RETURNDEFAULT | PD_PRINTSETUP);
    if (!ExecPrintDialog(parent)) return false;
    dc.reset(Data->TransferPrintDC());
    if (!dc) throw TXPrinter();
  } else {
    dc.reset(CreatePrintDC());
    if (!dc) throw TXPrinter();
  }

  SetPageSizes(*dc);
  printout.SetPrintParams(dc.get(), PageSize);
  int minPage, maxPage, from, to;
  // Asked again now that the printout has its context and page size, so its page count may depend
  // on them.
  printout.GetDialogInfo(minPage, maxPage, from, to);
  if (prompt && (Data->Flags & PD_PAGENUMS)) {
    from = Data->FromPage;
    to = Data->ToPage;
  } else {
    from = minPage;
    to = maxPage;
  }
  printout.BeginPrinting();
  // Must come before StartDoc for GDI to use the procedure for this job.
  dc->SetAbortProc(PumpWhilePrinting);
  Error = dc->StartDoc(printout.GetTitle());
  if (Error > 0) {
    printout.BeginDocument(from, to, 0);
    // HasPage can end the job early: with a range of 1 to 3 and no page 2, only page 1 is printed
    // and the job still succeeds.
    for (int page = from; page <= to && printout.HasPage(page) && Error > 0; ++page) {
      Error = dc->StartPage();
      if (Error <= 0) break;
      TRect r(TPoint(0, 0), PageSize);
      printout.PrintPage(page, r, 0);
      // The flag may have been set while the page was drawn. The page is left open, because
      // AbortDoc drops the whole document.
      if (UserAbort) {
        Error = SP_APPABORT;
        break;
      }
      Error = dc->EndPage();
    }
    printout.EndDocument();
    if (Error > 0)
      dc->EndDoc();
    else
      dc->AbortDoc();
  }
  printout.EndPrinting();
  // The context is deleted when this method returns, while the printout may live on, so its
  // pointer is cleared first.
  printout.SetPrintParams(nullptr, TSize());
  if (Error <= 0) ReportError(parent, printout);
  return Error > 0;
}

void TPrinter::ReportError(TWindow* parent, TPrintout& printout) {
  UINT id;
  switch (Error) {
    case SP_ERROR: id = kIdsPrintGeneric; break;
    case SP_APPABORT: id = kIdsPrintAppAbort; break;
    case SP_USERABORT: id = kIdsPrintUserAbort; break;
    case SP_OUTOFDISK: id = kIdsPrintOutOfDisk; break;
    case SP_OUTOFMEMORY: id = kIdsPrintOutOfMemory; break;
    // Other codes show no message box.
    default: return;
  }
  char buf[1024];
  // A format from the resources must keep two %s, the title first and the reason second.
  std::snprintf(buf, sizeof buf, Text(kIdsPrintErrorFormat).c_str(), printout.GetTitle(),
                Text(id).c_str());
  ShowClasslibMessage(parent ? parent->GetHandle() : nullptr, buf,
                      Text(kIdsPrintErrorCaption).c_str(), MB_OK | MB_ICONSTOP);
}
