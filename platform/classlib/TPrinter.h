// Printing: TPrintDC (a printer device context, made from driver, device, port and device
// mode, or taken from a handle), TPrintout (what is printed: pages asked one by one) and
// TPrinter (the print data, the print and page-setup dialogs, and the printing loop that
// drives a printout page by page and reports failures).
#pragma once
#include <string>

#include "platform/classlib/TCommonDialog.h"
#include "platform/classlib/TDC.h"

class TPrintDC : public TCreatedDC {
 public:
  TPrintDC(const char* driver, const char* device, const char* output,
           const DEVMODEA* initData = nullptr);
  TPrintDC(HDC handle, bool autoDelete = false);
  // The document and page calls; virtual so that a program may send the pages elsewhere.
  virtual int StartDoc(const char* docName, const char* output = nullptr);
  virtual int StartPage() { return ::StartPage(Handle); }
  virtual int EndPage() { return ::EndPage(Handle); }
  virtual int EndDoc() { return ::EndDoc(Handle); }
  virtual int AbortDoc() { return ::AbortDoc(Handle); }
  int SetAbortProc(ABORTPROC proc) { return ::SetAbortProc(Handle, proc); }
};

class TPrintout {
 public:
  explicit TPrintout(const char* title);
  virtual ~TPrintout();
  virtual void SetPrintParams(TPrintDC* dc, TSize pageSize);
  virtual void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage);
  virtual void BeginPrinting() {}
  virtual void BeginDocument(int startPage, int endPage, UINT flags);
  virtual bool HasPage(int pageNumber) { return pageNumber == 1; }
  virtual void PrintPage(int page, TRect& rect, UINT flags) = 0;
  virtual void EndDocument() {}
  virtual void EndPrinting() {}
  const char* GetTitle() const { return Title.c_str(); }
  TPrintDC* GetPrintDC() const { return DC; }
  TSize GetPageSize() const { return PageSize; }

 protected:
  std::string Title;
  TPrintDC* DC = nullptr;
  TSize PageSize;
};

class TApplication;

class TPrinter {
 public:
  explicit TPrinter(TApplication* app = nullptr);
  virtual ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  virtual void ClearDevice();
  // The page-setup command: ExecPageSetupDialog.
  virtual void Setup(TWindow* parent);
  // Prints the printout (with prompt, after the print dialog); false on failure or cancel,
  // which ReportError has then shown.
  virtual bool Print(TWindow* parent, TPrintout& printout, bool prompt);
  virtual void ReportError(TWindow* parent, TPrintout& printout);
  virtual void GetDefaultPrinter();
  virtual void SetPageSizes(const TPrintDC& dc);
  virtual bool ExecPrintDialog(TWindow* parent);
  virtual bool ExecPageSetupDialog(TWindow* parent);
  // The device context for printing without the dialog (from the print data).
  virtual TPrintDC* CreatePrintDC();

  int GetError() const { return Error; }
  TSize GetPageSize() const { return PageSize; }
  // Set by the abort procedure (or the program) to stop the printing loop.
  static bool UserAbort;

 protected:
  TPrintDialog::TData* Data;
  TApplication* Application;
  int Error = 0;  // > 0 ok; SP_ERROR, SP_APPABORT, SP_USERABORT, SP_OUTOFDISK, SP_OUTOFMEMORY
  TSize PageSize;
  TSize PageSizeInch;
};
