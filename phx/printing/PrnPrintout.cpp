/*
 * Takes a printout from its settings to the printer: Print settles the paper, runs the setup
 * dialog, prepares the device and then loops over the pages, for which CountPages and DrawPage
 * supply the content. Paper is kept in tenths of a millimetre and margins in whole millimetres;
 * the conversions turn both into device units for a printer or a preview, so the same drawing code
 * serves both. The cancel flag and the printing dialog are shared by the dialog, the abort
 * procedure and the result check. Failures travel as exceptions to Print, and guard objects end
 * the open page and document on the way.
 */
#include "phx/printing/PrnPrintout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "albumbase/PhxAppLink.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxText.h"
#include "albumbase/PhxWindowServices.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "platform/classlib/TPrinter.h"
#include "platform/classlib/TWindow.h"
#include "platform/classlib/TXOwl.h"

namespace {

// One job at a time: its cancel flag and its printing dialog.
bool gCancel = false;
// Null until the job calls Show, and again after it; the message pump treats input differently in
// the two cases.
HWND gAbortWindow = nullptr;

// The index is the item kind that HeadFootText switches on, so the order must match its cases.
const char* const kKindNames[6] = {"なし", "分類名", "ﾍﾟｰｼﾞ", "日付", "時刻", "日時"};

void ShowLabel(HWND dialog, const std::string& label) {
  HWND item = ::GetDlgItem(dialog, IDC_PRN_ABORT_LABEL);
  if (!item) return;
  RECT r;
  ::GetClientRect(item, &r);
  std::string fitted;
  {
    ScopedGetDC dc(item);
    // The text has to be measured in the dialog's font; with the DC's default font it would be cut
    // at the wrong place.
    ScopedSelectObject font(dc.Get(), reinterpret_cast<HFONT>(::SendMessageA(dialog, WM_GETFONT, 0, 0)));
    fitted = FitTextWithEllipsis(label.c_str(), dc.Get(), r.right - r.left);
  }
  ::SetWindowTextA(item, fitted.c_str());
}

// lp carries the job's title, which is read only while the dialog is being created. The close
// command is greyed, which leaves the cancel button and the Escape key, both arriving as IDCANCEL.
INT_PTR CALLBACK AbortDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_INITDIALOG: {
      ::EnableMenuItem(::GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      const PhxAppLink* link = GetAppLink();
      if (link && link->title) ::SetWindowTextA(dialog, link->title);
      ShowLabel(dialog, reinterpret_cast<const char*>(lp));
      return TRUE;
    }
    case WM_COMMAND:
      if (wp == IDCANCEL) {
        // Only the flag is set here; the job stops when it next asks the abort procedure. The
        // disabled button shows that the request was taken.
        gCancel = true;
        ::EnableWindow(::GetDlgItem(dialog, IDCANCEL), FALSE);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// Handles one waiting message as the job allows; false when none waits.
bool PumpOne() {
  MSG msg;
  if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  // Without the printing dialog every message is dispatched. With it, the dialog is served first,
  // and keyboard and mouse input for other windows is dropped, so the user cannot change anything
  // under a running job while repainting goes on.
  if (!gAbortWindow) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  } else if (!::IsDialogMessageA(gAbortWindow, &msg)) {
    if (IsUserInputMessage(msg.message)) return true;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return true;
}

// The printing dialog ("印刷中" with the page and a cancel button) for the job's length.
class PrnAbortDlg {
 public:
  PrnAbortDlg(TWindow* parent, TPrintDC& dc, const std::string& title, ABORTPROC proc, UINT id)
      : parent_(parent ? parent->GetHandle() : nullptr), title_(title), id_(id) {
    // A flag left over from a cancelled job would stop the new one at once, so it is cleared
    // before the abort procedure is set.
    gCancel = false;
    dc.SetAbortProc(proc);
  }
  ~PrnAbortDlg() {
    if (gAbortWindow) ::DestroyWindow(gAbortWindow);
    gAbortWindow = nullptr;
  }
  PrnAbortDlg(const PrnAbortDlg&) = delete;
  PrnAbortDlg& operator=(const PrnAbortDlg&) = delete;

  // Called once the document is open, so a failing StartDoc shows no dialog. If the window cannot
  // be created the handle stays null, and the job runs on without it.
  void Show() {
    if (gAbortWindow) return;
    if (parent_) ::UpdateWindow(parent_);
    gAbortWindow = ::CreateDialogParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id_), parent_, AbortDialogProc,
                                        reinterpret_cast<LPARAM>(title_.c_str()));
  }
  void SetPage(int page, const std::string& label) {
    if (!gAbortWindow) return;
    char text[64];
    std::snprintf(text, sizeof text, "%d 頁", page);
    ::SetDlgItemTextA(gAbortWindow, IDC_PRN_ABORT_PAGE, text);
    ShowLabel(gAbortWindow, label);
  }

 private:
  HWND parent_;
  std::string title_;
  UINT id_;
};

// An open document: ended by AbortDoc when the job stops before its last page.
struct PrnDocPrint {
  TPrintDC& dc;
  bool done = false;
  explicit PrnDocPrint(TPrintDC& d) : dc(d) {}
  ~PrnDocPrint() {
    if (!done) dc.AbortDoc();
  }
};

// An open page: ended when drawing it fails.
struct PrnPagePrint {
  TPrintDC& dc;
  bool done = false;
  explicit PrnPagePrint(TPrintDC& d) : dc(d) {}
  // The result of EndPage is not checked: this runs while an exception is under way, and a second
  // one thrown here would end the program.
  ~PrnPagePrint() {
    if (done) return;
    dc.RestoreObjects();
    dc.EndPage();
  }
};

bool IsMark(const std::string& s, size_t i) { return s[i] == '?'; }

}  // namespace

// ---- module functions --------------------------------------------------------------------

BOOL CALLBACK PrintAbortProc(HDC, int code) {
  // Empties the message queue so that a click on cancel is seen, then answers whether to go on.
  // SP_OUTOFDISK counts as going on, because the spooler may get space back while it waits.
  while (!gCancel && PumpOne()) {
  }
  return !gCancel && (code == 0 || code == SP_OUTOFDISK);
}

// Lets the windows live and a cancel be noticed during long work. It reports nothing: a cancel
// only leaves the flag set for the next check. Outside a job it does nothing.
void PumpPrintMessages() {
  if (!gAbortWindow) return;
  while (!gCancel && PumpOne()) {
  }
}

HWND PrintingDialogWindow() { return gAbortWindow; }

// The document and page calls give a positive number on success, so 0 and below become an
// exception.
void CheckPrintResult(int code) {
  if (code > 0) return;
  // A small negative code such as -1 has the SP_NOTREPORTED bit set in two's complement, so after
  // a cancel it is reported as a cancel and not as a general error. A code of 0 does not have the
  // bit and stays.
  if (gCancel && (code & SP_NOTREPORTED)) code = SP_APPABORT;
  throw PrnPrintingClass::PrnPrintError{code};
}

UINT PrintErrorReason(int code) {
  switch (code) {
    case SP_APPABORT: return IDS_PRN_CANCELLED;
    case SP_USERABORT: return IDS_PRN_USER_ABORT;
    case SP_OUTOFDISK: return IDS_PRN_NO_DISK;
    case SP_OUTOFMEMORY: return IDS_PRN_NO_MEMORY;
    default: return IDS_PRN_ERROR;  // SP_ERROR, and any code the driver invents
  }
}

void ShowPrintError(int code, const char* title) {
  char reason[256] = {};
  ::LoadStringA(::GetModuleHandleA(nullptr), PrintErrorReason(code), reason, sizeof reason);
  ShowMessageResFormat(IDS_PRN_NOT_PRINTED, title, reason);
}

// ---- PrnPreviewMemDC ---------------------------------------------------------------------

PrnPreviewMemDC::PrnPreviewMemDC(HDC compatible, int width, int height)
    : TMemoryDC(compatible), compatible_(compatible), width_(width), height_(height) {
  // Compatible with the given DC, not with this memory DC, whose initial bitmap is monochrome and
  // would make the preview so too. A window without size still gets one pixel.
  bitmap_.Reset(::CreateCompatibleBitmap(compatible, std::max(1, width), std::max(1, height)));
  if (!bitmap_) throw TXOutOfMemory();
  oldBitmap_ = ::SelectObject(GetHDC(), bitmap_.Get());
}

// The bitmap's owner frees it once it is selected out here.
PrnPreviewMemDC::~PrnPreviewMemDC() { ::SelectObject(GetHDC(), oldBitmap_); }

// Presents the bitmap as a sheet without unprintable edges, so page drawing code fits it
// unchanged. Other values, the resolution among them, come from the DC it was made for.
int PrnPreviewMemDC::GetDeviceCaps(int index) const {
  switch (index) {
    case HORZRES:
    case PHYSICALWIDTH: return width_;
    case VERTRES:
    case PHYSICALHEIGHT: return height_;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    default: return ::GetDeviceCaps(compatible_, index);
  }
}

// ---- PrnPrintout -------------------------------------------------------------------------

PrnPrintout::PrnPrintout(const char* title, const char* caption) : title_(title ? title : ""), caption_(caption ? caption : "") {}

std::string PrnPrintout::HeadFootKindName(int index) const {
  return index >= 0 && index < 6 ? kKindNames[index] : "";
}

// A paper code of 0 is kept as DMPAPER_USER, which leaves the size to speak for itself. The page
// count depends on the paper and is brought up to date at once.
void PrnPrintout::SetPaper(int orientation, int paperCode, int width, int height) {
  orientation_ = orientation;
  paperCode_ = paperCode == 0 ? DMPAPER_USER : paperCode;
  pageWidth_ = width;
  pageHeight_ = height;
  UpdatePageCount();
}

void PrnPrintout::SetMargins(const int margins[4]) {
  std::copy(margins, margins + 4, margins_);
  UpdatePageCount();
}

bool PrnPrintout::HasHeadFoot() const {
  for (int i = 0; i < 3; ++i)
    if (headerItems_[i] != 0 || footerItems_[i] != 0) return true;
  return false;
}

// Paper without a size gives 0 pages, and Print then stops early. The range is held within 1 and
// the count: 3 to 8 on a printout shrunk to 5 pages becomes 3 to 5.
void PrnPrintout::UpdatePageCount() {
  pageCount_ = pageWidth_ < 1 || pageHeight_ < 1 ? 0 : CountPages();
  const int n = std::max(pageCount_, 1);
  fromPage_ = fromPage_ >= 1 ? std::min(fromPage_, n) : 1;
  toPage_ = toPage_ >= 1 ? std::min(toPage_, n) : 1;
}

// Changes the printout, not the device: it takes on the printer's entry with the same code or,
// failing that, the one nearest in size. False means the list offered neither, and the paper stays
// as it was.
bool PrnPrintout::FitPaperToDevice(PrnDevInfo& devInfo) {
  PrnPapers papers(&devInfo, true);
  int i = -1;
  // DMPAPER_USER says nothing about the size, so such paper is looked up by its measurements
  // alone.
  if (paperCode_ != 0 && paperCode_ != DMPAPER_USER) i = papers.FindByCode(orientation_, paperCode_);
  if (i < 0) i = papers.FindNearest(orientation_, pageWidth_, pageHeight_);
  if (i < 0) return false;
  const PrnPaperEntry& e = papers.Entry(i);
  SetPaper(e.orientation, e.paperCode, e.width, e.height);
  return true;
}

// Gentler than FitPaperToDevice: paper the printer's list already has is left alone, and paper it
// cannot match keeps its size and is only marked as user-defined.
void PrnPrintout::KeepPaperOnDevice(PrnDevInfo& devInfo) {
  PrnPapers papers(&devInfo, true);
  if (papers.FindForPrintout(*this, false) >= 0) return;
  const int i = papers.FindForPrintout(*this, true);
  if (i >= 0) {
    const PrnPaperEntry& e = papers.Entry(i);
    // The qualified call stays with this class's SetPaper even if a derived class has its own.
    PrnPrintout::SetPaper(e.orientation, e.paperCode, e.width, e.height);
  } else {
    paperCode_ = DMPAPER_USER;
    UpdatePageCount();
  }
}

bool PrnPrintout::RunSetupDialog(TWindow*, PrnDevInfo&) { return true; }

void PrnPrintout::AppendTitle(std::string& text) const { text += " - " + title_; }

// If the device refuses the paper, the user decides whether to print anyway; false ends the job
// before anything is opened.
bool PrnPrintout::PrepareDevice(TWindow* parent, PrnDevInfo& devInfo) {
  if (!devInfo.SetPaperFromPrintout(*this) &&
      !AskYesNoResFor(parent ? parent->GetHandle() : nullptr, MB_ICONQUESTION, IDS_PRN_PAPER_REFUSED))
    return false;
  // Either the driver makes the copies or Print does. Without DM_COPIES the device is told 1, and
  // Print repeats the pages by the same test; if both did it, 3 copies would become 9.
  const bool driverCopies = devInfo.Mode() && (devInfo.Mode()->dmFields & DM_COPIES);
  devInfo.SetCopies(driverCopies ? copies_ : 1, false);
  return true;
}

TPrintDC* PrnPrintout::CreatePrintDC(PrnDevInfo& devInfo) { return devInfo.CreatePrintDC(); }

bool PrnPrintout::ShouldPrintPage(TDC&, int, int) { return true; }

ABORTPROC PrnPrintout::AbortProc() const { return PrintAbortProc; }

// Handles its own failures: a print error is shown with the title and anything else as a caught
// exception, so the caller gets no result. Cancelling the setup dialog ends it without a message.
void PrnPrintout::Print(TWindow* parent, PrnDevInfo& devInfo) {
  HWND parentWindow = parent ? parent->GetHandle() : nullptr;
  try {
    devInfo.EnsurePrinter();
    if (PrnDefaultPrinter* watcher = PrnDefaultPrinter::Instance())
      if (FollowsDefaultPrinter()) watcher->UpdateDevInfo(devInfo);
    // The setup dialog works on this copy, so a cancelled dialog leaves the caller's printer as it
    // was.
    PrnDevInfo work(devInfo);
    FitPaperToDevice(work);
    if (!RunSetupDialog(parent, work) || pageCount_ <= 0) return;
    // The caller keeps the printer chosen in the dialog, but not the paper and copies that
    // PrepareDevice sets for this job alone.
    devInfo = work;
    // Repeated because the dialog may have changed the printer, and with it the list of papers.
    FitPaperToDevice(work);
    if (!PrepareDevice(parent, work)) return;
    // The order of the objects from here on matters: they are destroyed in reverse, so an
    // unfinished document is aborted first, then the dialog goes, then the DC, and input is
    // released last.
    PhxCmdAndInputBlock block;
    std::unique_ptr<TPrintDC> dc(CreatePrintDC(work));
    PrnAbortDlg abort(parent, *dc, title_, AbortProc(), AbortDialogId());
    ABORTPROC proc = AbortProc();
    PrnDocPrint doc(*dc);
    // StartDoc may put up a window of its own, such as the prompt for a file name, and the parent
    // must take no input meanwhile. It is enabled again before the result is checked, as an
    // exception would leave it disabled.
    if (parentWindow) ::EnableWindow(parentWindow, FALSE);
    const int started = dc->StartDoc(title_.c_str());
    if (parentWindow) ::EnableWindow(parentWindow, TRUE);
    if (started <= 0) doc.done = true;  // no document was opened: nothing to end
    CheckPrintResult(started);
    // Copies made here come out as complete sets: 2 copies of 3 pages print as 1, 2, 3, 1, 2, 3.
    const int passes = (work.Mode()->dmFields & DM_COPIES) ? 1 : std::max(1, copies_);
    int first = 1, last = pageCount_;
    if (rangeKind_ == 1) {
      first = fromPage_;
      last = toPage_;
    } else if (rangeKind_ == 2) {
      // For the shown page only the first number counts; the setup page sets both to the preview's
      // page.
      first = last = fromPage_;
    }
    abort.Show();
    for (int pass = 1; pass <= passes; ++pass) {
      for (int page = first; page <= last; ++page) {
        if (!ShouldPrintPage(*dc, page, pass)) continue;
        abort.SetPage(page, PageLabel(page));
        PrnPagePrint open(*dc);
        CheckPrintResult(dc->StartPage());
        DrawPage(*dc, page);
        if (HasHeadFoot()) DrawHeadFoot(*dc, page, work.GetMinMargins());
        // The guard is switched off before the normal ending, so a failing EndPage is not followed
        // by a second one.
        open.done = true;
        dc->RestoreObjects();
        CheckPrintResult(dc->EndPage());
        // The spooler asks the abort procedure after every page; not every driver does.
        if (proc && !proc(dc->GetHDC(), 0)) CheckPrintResult(SP_APPABORT);
      }
    }
    // Set before EndDoc for the same reason: if that fails, the document is not aborted as well.
    doc.done = true;
    CheckPrintResult(dc->EndDoc());
  } catch (const PrnPrintingClass::PrnPrintError& e) {
    ShowPrintError(e.code, title_.c_str());
  } catch (...) {
    ShowCaughtException(parentWindow);
  }
}

void PrnPrintout::HeadFootText(int kind, int page, std::string& out) const {
  out.clear();
  switch (kind) {
    case 1: out = title_; break;
    case 2: {
      // With a first page number of 5, the third page is numbered 7. A number below 1 leaves the
      // text empty, so that page carries none.
      const int number = page + firstPageNumber_ - 1;
      if (number < 1) break;
      const std::string digits = std::to_string(number);
      const std::string& f = pageNumberFormat_;
      // Every '?' in the format becomes the number: "- ? -" on page 7 gives "- 7 -". Two-byte
      // Shift-JIS characters are copied whole, and a lead byte at the very end is copied by
      // itself.
      for (size_t i = 0; i < f.size();) {
        if (sjis::IsLeadByte(static_cast<unsigned char>(f[i])) && i + 1 < f.size()) {
          out.append(f, i, 2);
          i += 2;
        } else if (IsMark(f, i)) {
          out += digits;
          ++i;
        } else {
          out += f[i++];
        }
      }
      break;
    }
    case 3:
    case 4:
    case 5: {
      // The clock is read for each item drawn, so the pages of a long job can carry different
      // times. The formats are the locale's own, without the user's changes to them.
      SYSTEMTIME now;
      ::GetLocalTime(&now);
      char date[128] = {}, time[128] = {};
      ::GetDateFormatA(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &now, nullptr, date, sizeof date);
      ::GetTimeFormatA(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE | TIME_NOSECONDS, &now, nullptr, time, sizeof time);
      out = kind == 3 ? date : kind == 4 ? time : std::string(date) + "  " + time;
      break;
    }
    default: break;
  }
}

void PrnPrintout::DrawHeadFoot(TDC& dc, int page, const PrnMargins& minMargins) {
  std::string text;
  for (int position = 0; position < 3; ++position) {
    HeadFootText(headerItems_[position], page, text);
    DrawHeadFootItem(dc, position, false, text, minMargins);
    HeadFootText(footerItems_[position], page, text);
    DrawHeadFootItem(dc, position, true, text, minMargins);
  }
}

// Places one text left, centred or right on the margin area, halfway between that area and the
// printer's unprintable edge.
void PrnPrintout::DrawHeadFootItem(TDC& dc, int position, bool footer, const std::string& text,
                                   const PrnMargins& minMargins) {
  if (text.empty()) return;
  const int h = PointsToDeviceY(dc, 10.5);
  const RECT area = MarginRectOnDC(dc);
  int x = area.left;
  UINT align = TA_LEFT;
  if (position == 1) {
    x = area.left + (area.right - area.left) / 2;
    align = TA_CENTER;
  } else if (position == 2) {
    x = area.right;
    align = TA_RIGHT;
  }
  int y;
  if (footer) {
    // The band is the room between the minimum margin and the page area, less the text height. At
    // 300 dpi a 20 mm margin with a 5 mm minimum gives 177 - 44 = 133, so the footer starts 66
    // pixels below the area. In a margin too small for the text the band is negative, and the text
    // moves into the area rather than off the printable part.
    const int band = TenthMmToDeviceY(dc, (margins_[3] - minMargins.bottom) * 10) - h;
    y = area.bottom + band / 2;
    align |= TA_TOP;
  } else {
    const int band = TenthMmToDeviceY(dc, (margins_[1] - minMargins.top) * 10) - h;
    y = area.top - band / 2;
    align |= TA_BOTTOM;
  }
  LOGFONTA lf{};
  // A positive height asks for the whole character cell, the same height that was taken off the
  // band.
  lf.lfHeight = h;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "ＭＳ Ｐ明朝");
  ScopedGdiObject<HFONT> font(::CreateFontIndirectA(&lf));
  HDC h_ = dc.GetHDC();
  ScopedSelectObject selectedFont(h_, font.Get());
  // The alignment, mode and colour are put back afterwards, since the page drawing shares this DC.
  const UINT oldAlign = ::SetTextAlign(h_, align);
  const int oldMode = ::SetBkMode(h_, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(h_, RGB(0, 0, 0));
  ::TextOutA(h_, x, y, text.c_str(), static_cast<int>(text.size()));
  ::SetTextAlign(h_, oldAlign);
  ::SetBkMode(h_, oldMode);
  ::SetTextColor(h_, oldColour);
}

// ---- unit conversions --------------------------------------------------------------------

int PrnPrintout::TenthMmToPixels(int v, int dpi) {
  // An inch has 254 tenths of a millimetre. Adding 0.5 before floor rounds to the nearest pixel,
  // and for negative values too: 2100 at 300 dpi is 2480.3 and gives 2480. In double the product
  // cannot overflow.
  return static_cast<int>(std::floor(static_cast<double>(v) * dpi / 254.0 + 0.5));
}

int PrnPrintout::HundredthMmToPixels(int v, int dpi) {
  return static_cast<int>(std::floor(static_cast<double>(v) * dpi / 2540.0 + 0.5));
}

// Decided by the DC's class, so the preview's memory DC counts as no printer and takes the scaled
// path in the conversions.
bool PrnPrintout::IsPrinter(const TDC& dc) { return dynamic_cast<const TPrintDC*>(&dc) != nullptr; }

// For a printer this is the printable width, less than the paper where it has unprintable edges;
// otherwise it is the whole paper at the DC's resolution, before any scaling to a window.
int PrnPrintout::PageWidthPixels(const TDC& dc) const {
  return IsPrinter(dc) ? dc.GetDeviceCaps(HORZRES) : TenthMmToPixels(pageWidth_, dc.GetDeviceCaps(LOGPIXELSX));
}

int PrnPrintout::PageHeightPixels(const TDC& dc) const {
  return IsPrinter(dc) ? dc.GetDeviceCaps(VERTRES) : TenthMmToPixels(pageHeight_, dc.GetDeviceCaps(LOGPIXELSY));
}

namespace {
// Paper without a size gives 0; MulDiv would answer a zero divisor with -1.
int ScaleTo(int n, int surface, int page) { return page > 0 ? ::MulDiv(n, surface, page) : 0; }
}  // namespace

// Converts a distance, so no unprintable edge is taken off. In a preview it is scaled by window to
// page: 254 tenths are 96 pixels at 96 dpi, and 48 in a window 397 wide for a page of 794.
int PrnPrintout::TenthMmToDeviceX(const TDC& dc, int v) const {
  const int dpi = dc.GetDeviceCaps(LOGPIXELSX), n = TenthMmToPixels(v, dpi);
  return IsPrinter(dc) ? n : ScaleTo(n, dc.GetDeviceCaps(HORZRES), TenthMmToPixels(pageWidth_, dpi));
}

int PrnPrintout::TenthMmToDeviceY(const TDC& dc, int v) const {
  const int dpi = dc.GetDeviceCaps(LOGPIXELSY), n = TenthMmToPixels(v, dpi);
  return IsPrinter(dc) ? n : ScaleTo(n, dc.GetDeviceCaps(VERTRES), TenthMmToPixels(pageHeight_, dpi));
}

int PrnPrintout::HundredthMmToDeviceX(const TDC& dc, int v) const {
  const int dpi = dc.GetDeviceCaps(LOGPIXELSX), n = HundredthMmToPixels(v, dpi);
  // The page is still measured in tenths, whatever the unit of v.
  return IsPrinter(dc) ? n : ScaleTo(n, dc.GetDeviceCaps(HORZRES), TenthMmToPixels(pageWidth_, dpi));
}

int PrnPrintout::HundredthMmToDeviceY(const TDC& dc, int v) const {
  const int dpi = dc.GetDeviceCaps(LOGPIXELSY), n = HundredthMmToPixels(v, dpi);
  return IsPrinter(dc) ? n : ScaleTo(n, dc.GetDeviceCaps(VERTRES), TenthMmToPixels(pageHeight_, dpi));
}

RECT PrnPrintout::UnitRectToDevice(const TDC& dc, const RECT& r, int (*toPixels)(int, int)) const {
  const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
  int x0 = toPixels(r.left, dpiX), y0 = toPixels(r.top, dpiY);
  // The size is converted by itself, not as a difference of two rounded edges, so equal boxes come
  // out equal wherever they lie. At 300 dpi the edges 3 and 8 round to 4 and 9, five pixels apart,
  // while the width of 5 gives 6.
  int w = toPixels(r.right - r.left, dpiX), h = toPixels(r.bottom - r.top, dpiY);
  if (IsPrinter(dc)) {
    // A printer's origin is the corner of its printable area, but r is measured from the corner of
    // the paper. A box that begins in the unprintable edge therefore gets negative coordinates.
    const int offX = dc.GetDeviceCaps(PHYSICALOFFSETX), offY = dc.GetDeviceCaps(PHYSICALOFFSETY);
    return RECT{x0 - offX, y0 - offY, x0 + w - offX, y0 + h - offY};
  }
  const int pageW = TenthMmToPixels(pageWidth_, dpiX), pageH = TenthMmToPixels(pageHeight_, dpiY);
  const int horz = dc.GetDeviceCaps(HORZRES), vert = dc.GetDeviceCaps(VERTRES);
  x0 = ScaleTo(x0, horz, pageW);
  w = ScaleTo(w, horz, pageW);
  y0 = ScaleTo(y0, vert, pageH);
  h = ScaleTo(h, vert, pageH);
  return RECT{x0, y0, x0 + w, y0 + h};
}

RECT PrnPrintout::TenthMmRectToDevice(const TDC& dc, const RECT& r) const {
  return UnitRectToDevice(dc, r, &PrnPrintout::TenthMmToPixels);
}

RECT PrnPrintout::HundredthMmRectToDevice(const TDC& dc, const RECT& r) const {
  return UnitRectToDevice(dc, r, &PrnPrintout::HundredthMmToPixels);
}

int PrnPrintout::PointsToPixelsY(const TDC& dc, double pt) {
  return static_cast<int>(std::lround(dc.GetDeviceCaps(LOGPIXELSY) * pt / 72.0));
}

int PrnPrintout::PointsToDeviceY(const TDC& dc, double pt) const {
  const int n = PointsToPixelsY(dc, pt);
  if (IsPrinter(dc)) return n;
  return ScaleTo(n, dc.GetDeviceCaps(VERTRES), TenthMmToPixels(pageHeight_, dc.GetDeviceCaps(LOGPIXELSY)));
}

// Margins are in millimetres and the page in tenths, hence the different factors: paper 2100 wide
// with 20 mm margins runs from 2000 to 19000.
RECT PrnPrintout::MarginRectHundredthMm() const {
  return RECT{margins_[0] * 100, margins_[1] * 100, pageWidth_ * 10 - margins_[2] * 100,
              pageHeight_ * 10 - margins_[3] * 100};
}

// The area inside the margins, in the DC's own coordinates. A margin narrower than the printer's
// unprintable strip has no effect, because the paper cannot be printed there anyway.
RECT PrnPrintout::MarginRectOnDC(const TDC& dc) const {
  const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
  const int top = TenthMmToPixels(margins_[1] * 10, dpiY), bottom = TenthMmToPixels(margins_[3] * 10, dpiY);
  const int left = TenthMmToPixels(margins_[0] * 10, dpiX), right = TenthMmToPixels(margins_[2] * 10, dpiX);
  const int horz = dc.GetDeviceCaps(HORZRES), vert = dc.GetDeviceCaps(VERTRES);
  if (IsPrinter(dc)) {
    const int offX = dc.GetDeviceCaps(PHYSICALOFFSETX), offY = dc.GetDeviceCaps(PHYSICALOFFSETY);
    // What remains of the paper beyond the printable width and the left strip. With 4960 physical,
    // 4760 printable and an offset of 100 the strip is 100, so a margin of 236 takes only 136 more
    // off the right.
    const int rightStrip = dc.GetDeviceCaps(PHYSICALWIDTH) - horz - offX;
    const int bottomStrip = dc.GetDeviceCaps(PHYSICALHEIGHT) - vert - offY;
    return RECT{std::max(0, left - offX), std::max(0, top - offY), horz - std::max(0, right - rightStrip),
                vert - std::max(0, bottom - bottomStrip)};
  }
  const int pageW = TenthMmToPixels(pageWidth_, dpiX), pageH = TenthMmToPixels(pageHeight_, dpiY);
  RECT a{left, top, pageW - right, pageH - bottom};
  const int l = ScaleTo(a.left, horz, pageW), t = ScaleTo(a.top, vert, pageH);
  return RECT{l, t, l + ScaleTo(a.right - a.left, horz, pageW), t + ScaleTo(a.bottom - a.top, vert, pageH)};
}

// The largest box of the shape w x h inside the area, centred, in steps of a thousandth of the
// size. Only right and bottom of the area are read, so it must start at 0, 0.
RECT PrnPrintout::FitRect(const RECT& area, int w, int h) {
  const int W = area.right, H = area.bottom;
  // A box without size has no shape to keep: nothing to fit, and no step would end.
  if (w < 1 || h < 1 || W < 1 || H < 1) return RECT{0, 0, 0, 0};
  int width = w, height = h;
  if (w == W && h == H) {
    width = W;
    height = H;
  } else if (w <= W && h <= H) {
    // Enlarges. A box of 100 x 50 in 300 x 300 starts at k = 3002, which rounding still lets fit,
    // and gives 300 x 150. If not even 1001 fits, the box keeps its size.
    auto fits = [&](long long k) {
      return ::MulDiv(w, static_cast<int>(k), 1000) <= W && ::MulDiv(h, static_cast<int>(k), 1000) <= H;
    };
    // Fitting steps form a run from 1001 upwards: search down from just past its end.
    long long k = std::min(static_cast<long long>(W) * 1000 / w, static_cast<long long>(H) * 1000 / h) + 2;
    // MulDiv takes an int, so a huge factor for a tiny box has to be cut off first.
    k = std::min<long long>(k, 0x7fffffff);
    while (k > 1001 && !fits(k)) --k;
    if (k >= 1001 && fits(k)) {
      width = ::MulDiv(w, static_cast<int>(k), 1000);
      height = ::MulDiv(h, static_cast<int>(k), 1000);
    }
  } else {
    // Shrinks until both sides fit: 400 x 200 in 300 x 300 stops at 751 with 300 x 150. A very
    // flat shape keeps at least one pixel each way.
    int k = 999;
    for (; k > 1; --k)
      if (::MulDiv(w, k, 1000) <= W && ::MulDiv(h, k, 1000) <= H) break;
    width = std::max(1, ::MulDiv(w, k, 1000));
    height = std::max(1, ::MulDiv(h, k, 1000));
  }
  // An odd pixel left over goes to the right and the bottom.
  const int x = (W - width) / 2, y = (H - height) / 2;
  return RECT{x, y, x + width, y + height};
}
