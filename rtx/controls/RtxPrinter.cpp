/*
 * Prints one picture on a single page and runs the print dialog, the page setup dialog and its
 * preview. PrintPicture makes the picture current, wraps it in an RPrintout and hands that to
 * RPrinter::Print, which calls BeginPrinting for the layout and then PrintPage once per copy. The
 * printout reports trouble through the printer's SetError, and Print goes on only while Error is
 * above zero. Page settings travel between the current picture's printInfo and the printer's data,
 * so a picture has to be current before a dialog opens. The abort flag, abort window and preview
 * are file-level variables because the Windows callbacks here read them directly.
 */
#include "rtx/controls/RtxPrinter.h"

#include <commdlg.h>
#include <winspool.h>
#include <dlgs.h>
#include <mbstring.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/Scoped.h"
#include "framework/RDocData.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/controls/PrintPicture.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BaseTexts.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/DcPictures.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/ProgramHelpFile.h"
#include "rtx/core/base/TextRoutines.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/ToolWindowState.h"
#include "platform/Sjis.h"

namespace {

constexpr DWORD kHelpPrintDialog = 228;
constexpr DWORD kHelpPageSetup = 231;
constexpr int32_t kDefaultMargin = 1500;  // 15 mm

int gLivePrintouts = 0;
// Set by Cancel in the abort dialog and read by AbortProc. Print clears it before each job, so
// after a job it keeps that job's outcome.
bool gAbortFlag = false;
// Non-null only from its creation in Print until the job ends; AbortProc chooses how to treat
// messages by it.
HWND gAbortWindow = nullptr;
// Negative asks the system, 0 forces "not NT" and a positive value forces NT.
int gForcedPlatform = -1;
// Owned by PageSetupHook, which creates it at WM_INITDIALOG and deletes it at WM_DESTROY; the
// paint hook only borrows it.
PSDPreview* gPagePreview = nullptr;
RPrinter::PageSetupRunner gPageSetupRunner = nullptr;
std::unique_ptr<RPrinter> gProgramPrinter;

// The text between separators of WIN.INI's "device" value, double-byte aware.
bool SplitDevice(const char* value, std::string parts[3]) {
  int part = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(value);
  while (*p) {
    // A double-byte character is copied whole. The test of p[1] keeps a lone lead byte at the end
    // of the text from swallowing the terminator.
    if (sjis::IsLeadByte(*p) && p[1]) {
      parts[part].append(reinterpret_cast<const char*>(p), 2);
      p += 2;
      continue;
    }
    if (*p == ',') {
      // A third comma ends the scan, which also keeps the index inside parts[3].
      if (++part > 2) break;
    } else {
      parts[part].push_back(char(*p));
    }
    ++p;
  }
  // "Laser,winspool,LPT1:" gives three parts and succeeds. The fallback ",,," leaves all three
  // empty, so having no default printer ends here as false.
  return !parts[0].empty() && !parts[1].empty() && !parts[2].empty();
}

// DEVNAMES offsets count from the start of the block, so the pointer is good only while the block
// stays locked.
const char* NameAt(const DEVNAMES* names, WORD offset) {
  return reinterpret_cast<const char*>(names) + offset;
}

// The abort procedure: while the job runs only the abort window's messages and paints get
// through; everything else waits (the message filter drops input anyway).
BOOL CALLBACK AbortProc(HDC, int code) {
  MSG msg;
  // Messages are taken off the queue, so with the abort window up one that is neither the dialog's
  // nor a paint is dropped. The flag is tested before each message, so the loop ends as soon as
  // Cancel has been handled.
  while (!gAbortFlag && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (gAbortWindow) {
      if (::IsDialogMessageA(gAbortWindow, &msg)) continue;
      if (msg.message == WM_PAINT) ::DispatchMessageA(&msg);
    } else {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  // Returning zero makes GDI cancel the job. SP_OUTOFDISK is let through because the spooler may
  // still free space as other jobs finish; any other error code ends the job.
  return !gAbortFlag && (code == 0 || code == SP_OUTOFDISK);
}

INT_PTR CALLBACK AbortDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_INITDIALOG: {
      ::EnableMenuItem(::GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      ::SetWindowTextA(dialog, kProgramTitle);
      RECT r;
      ::GetWindowRect(dialog, &r);
      const int w = r.right - r.left, h = r.bottom - r.top;
      ::SetWindowPos(dialog, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                     (::GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      // The title shortened with "..." to the width of its text field.
      HWND text = ::GetDlgItem(dialog, IDC_RTX_PRINT_ABORT_TITLE);
      if (text) {
        RECT tr;
        ::GetClientRect(text, &tr);
        char fitted[260] = {};
        {
          // Measured with the dialog's own font, because a fresh DC holds the system font and
          // would give other widths. The inner block puts the old font back and releases the DC
          // before the text is set.
          const ScopedGetDC dc(text);
          const ScopedSelectObject font(dc.Get(), (HFONT)::SendMessageA(dialog, WM_GETFONT, 0, 0));
          // lp is the printout's title, passed by Print as the last argument of
          // CreateDialogParamA.
          FitTextWithEllipsis(dc.Get(), reinterpret_cast<const char*>(lp), fitted, sizeof fitted,
                              tr.right - tr.left);
        }
        ::SetWindowTextA(text, fitted);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDCANCEL) {
        // Cancel only raises the flag. The window stays until Print destroys it, after AbortProc
        // has returned zero and the job has unwound.
        gAbortFlag = true;
        ::EnableWindow(::GetDlgItem(dialog, IDCANCEL), FALSE);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// The print dialog: centred, with help.
class RPrintDialog : public TPrintDialog {
 public:
  RPrintDialog(TWindow* parent, TData& data) : TPrintDialog(parent, data) {
    // Paired with the destructor, so the tool windows get their state back even when Execute
    // throws.
    SetToolWindowsModalState(false);
    LoadProgramHelpName(::GetModuleHandleA(nullptr));
  }
  ~RPrintDialog() override { SetToolWindowsModalState(true); }
  void SetupWindow() override {
    TPrintDialog::SetupWindow();
    HWND dialog = GetCommonDialogHandle();
    RECT r;
    if (dialog && ::GetWindowRect(dialog, &r)) {
      ::SetWindowPos(dialog, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2,
                     (::GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    }
  }
  void CmHelp() { ::ShowHelp(GetHandle(), HELP_CONTEXT, kHelpPrintDialog); }
  void CleanupWindow() override {
    CloseHelp(GetHandle());
    TPrintDialog::CleanupWindow();
  }
  DECLARE_RESPONSE_TABLE(RPrintDialog);
};

// The common dialog's Help button may arrive as pshHelp and a template's own as IDHELP; both lead
// to CmHelp.
DEFINE_RESPONSE_TABLE1(RPrintDialog, TPrintDialog)
  EV_COMMAND(IDHELP, CmHelp),
  EV_COMMAND(pshHelp, CmHelp),
END_RESPONSE_TABLE;

PrintCompositor gCompositor = nullptr;
// Points at a switch owned by the caller of SetPrintFocusSwitch, so it must stay valid while a job
// runs. Null means there is nothing to switch off.
bool* gFocusSwitch = nullptr;
PrintDrawingScope gDrawingScope = nullptr;

void CompositeForPrinting(vdatadef* picture) {
  if (gCompositor && picture) gCompositor(picture);
}

// The views' focus-follows-pointer switch off for the life of the object, whatever ends it.
class FocusFollowsPointerOff {
 public:
  FocusFollowsPointerOff() : flag_(gFocusSwitch), kept_(flag_ && *flag_) {
    if (flag_) *flag_ = false;
  }
  ~FocusFollowsPointerOff() {
    if (flag_) *flag_ = kept_;
  }
  FocusFollowsPointerOff(const FocusFollowsPointerOff&) = delete;
  FocusFollowsPointerOff& operator=(const FocusFollowsPointerOff&) = delete;

 private:
  // Declared before kept_ because members are initialised in this order and kept_ is read through
  // flag_. The pointer is held here so that the switch turned off is also the one restored.
  bool* flag_;
  bool kept_;
};

// Describes the picture without copying pixels or taking ownership, so the record is good only as
// long as the picture's buffers. The composite is preferred when there is one, which is why
// CompositeForPrinting runs before this.
Colorpctldef Describe(const vdatadef& p) {
  Colorpctldef c{};
  c.flags = (p.flags & kPictGrey) ? 0x100000u : 0u;
  c.bits = uint16_t(p.bits);
  c.width = uint32_t(p.width);
  c.height = uint32_t(p.height);
  c.rowBytes = int32_t(p.rowBytes);
  c.planeSize = p.pixelBytes;
  c.pixels = p.composite ? p.composite : p.pixels;
  return c;
}

}  // namespace

// ---- the default printer -------------------------------------------------------------

HGLOBAL BuildDefaultDevNames() {
  char value[1024] = {};
  ::GetProfileStringA("windows", "device", ",,,", value, sizeof value);
  std::string parts[3];
  if (!SplitDevice(value, parts)) return nullptr;
  const std::string& device = parts[0];
  const std::string& driver = parts[1];
  const std::string& port = parts[2];
  // The 3 is for the terminators. With driver "winspool", device "Laser" and port "LPT1:" the size
  // is 8 + 8 + 5 + 5 + 3 = 29, and the offsets below come out as 8, 17 and 23.
  const size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + port.size() + 3;
  // Movable because the common dialogs take DEVNAMES as a global handle. The caller owns the
  // returned block; the lock goes when the function returns.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!block) return nullptr;
  ScopedGlobalLock lock(block);
  auto* names = lock.As<DEVNAMES>();
  char* base = reinterpret_cast<char*>(names);
  names->wDriverOffset = sizeof(DEVNAMES);
  names->wDeviceOffset = WORD(names->wDriverOffset + driver.size() + 1);
  names->wOutputOffset = WORD(names->wDeviceOffset + device.size() + 1);
  names->wDefault = 0;
  std::memcpy(base + names->wDriverOffset, driver.c_str(), driver.size() + 1);
  std::memcpy(base + names->wDeviceOffset, device.c_str(), device.size() + 1);
  std::memcpy(base + names->wOutputOffset, port.c_str(), port.size() + 1);
  return block;
}

RDefaultPrinter::RDefaultPrinter() : names_(BuildDefaultDevNames()) {}

RDefaultPrinter::~RDefaultPrinter() = default;

void RDefaultPrinter::OnProfileChange(const char* section) {
  // A null section counts as a possible change of any section, so the names are read again.
  if (section && ::lstrcmpiA(section, "windows") != 0) return;
  ScopedGlobal fresh(BuildDefaultDevNames());
  // When no complete default can be read, the previous names stay and nothing is marked as
  // changed.
  if (!fresh) return;
  bool differs = true;
  // The inner block ends both locks before names_ is replaced below. With no earlier names,
  // differs stays true.
  if (names_) {
    const ScopedGlobalLock oldNames(names_.Get()), newNames(fresh.Get());
    auto* a = oldNames.As<const DEVNAMES>();
    auto* b = newNames.As<const DEVNAMES>();
    // Only driver and device are compared, so the same printer moved to another port does not
    // count as a change.
    differs = ::lstrcmpiA(NameAt(a, a->wDriverOffset), NameAt(b, b->wDriverOffset)) != 0 ||
              ::lstrcmpiA(NameAt(a, a->wDeviceOffset), NameAt(b, b->wDeviceOffset)) != 0;
  }
  // Only ever set here. The change waits until ApplyDefaultIfChanged uses it, even if several
  // notices come in between.
  if (differs) changed_ = 1;
  names_ = std::move(fresh);
}

void RDefaultPrinter::ApplyDefaultIfChanged(RPrinter& printer) {
  if (!changed_) return;
  // Cleared before the checks below, so a default that cannot be opened is tried once and not
  // again until the next change.
  changed_ = 0;
  // A default that names no installed printer leaves the print data as they are (the
  // common dialog is not asked about a printer that cannot be opened).
  if (!names_) return;
  // Copied out so that the block is no longer locked during the spooler call.
  std::string device;
  {
    const ScopedGlobalLock lock(names_.Get());
    auto* names = lock.As<const DEVNAMES>();
    device = NameAt(names, names->wDeviceOffset);
  }
  HANDLE handle = nullptr;
  if (!::OpenPrinterA(const_cast<char*>(device.c_str()), &handle, nullptr)) return;
  // Only asks whether the printer opens, and closes it on the next line (the owners know no
  // spooler handle: their header stays free of the spooler's).
  ::ClosePrinter(handle);
  // PSD_RETURNDEFAULT fills in the default printer's blocks without showing a dialog. It requires
  // both handles to be null on entry, which the zeroed structure gives.
  PAGESETUPDLGA psd = {};
  psd.lStructSize = sizeof psd;
  psd.Flags = PSD_RETURNDEFAULT;
  if (::PageSetupDlgA(&psd)) printer.PrintData().SetBlocks(psd.hDevMode, psd.hDevNames);
}

// ---- the printer ---------------------------------------------------------------------

RPrinter::Lock::Lock(TPrintDialog::TData& data) : data_(data) {
  data_.Lock();
  locked_ = true;
}
RPrinter::Lock::~Lock() { Unlock(); }
void RPrinter::Lock::Unlock() {
  if (locked_) data_.Unlock();
  // Remembering the state lets Unlock be called early without the destructor unlocking a second
  // time.
  locked_ = false;
}

RPrinter::RPrinter(TApplication* app) : TPrinter(app) {
  Data->Flags |= PD_SHOWHELP;
  Data->PageSetupFlags |= PSD_DISABLEPRINTER | PSD_SHOWHELP;
  // The device mode is reached through a pointer into a global block, so the lock must outlast
  // each use of mode.
  Lock lock(*Data);
  const DEVMODEA* mode = Data->GetDevMode();
  // Without a device mode the fallback is portrait (1) on A4 (9), in the values of DEVMODE.
  defaultPageSettings_.orientation = mode ? mode->dmOrientation : 1;
  defaultPageSettings_.paperSize = mode ? mode->dmPaperSize : 9;
  defaultPageSettings_.paperWidth = mode ? mode->dmPaperWidth : 0;
  defaultPageSettings_.paperLength = mode ? mode->dmPaperLength : 0;
  defaultPageSettings_.marginLeft = defaultPageSettings_.marginRight = kDefaultMargin;
  defaultPageSettings_.marginTop = defaultPageSettings_.marginBottom = kDefaultMargin;
  // Not a rectangle but four separate margins, in hundredths of a millimetre.
  Data->Margin = TRect(kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin);
}

RPrinter::~RPrinter() {}

void RPrinter::SetPageSetupRunner(PageSetupRunner runner) { gPageSetupRunner = runner; }

void RPrinter::GetPageSettings(PageSettings& out) {
  Lock lock(*Data);
  const DEVMODEA* mode = Data->GetDevMode();
  if (!mode) {
    // Without a device mode the settings gathered by the constructor are returned whole, margins
    // included, and not the current Data->Margin.
    out = defaultPageSettings_;
    return;
  }
  // Clears padding as well, because ExecPageSetupDialog copies the structure byte for byte into
  // the picture's record.
  std::memset(&out, 0, sizeof out);
  out.orientation = mode->dmOrientation;
  out.paperSize = mode->dmPaperSize;
  out.paperWidth = mode->dmPaperWidth;
  out.paperLength = mode->dmPaperLength;
  out.marginLeft = Data->Margin.left;
  out.marginRight = Data->Margin.right;
  out.marginTop = Data->Margin.top;
  out.marginBottom = Data->Margin.bottom;
}

void RPrinter::SetPageSettings(const PageSettings& in) {
  // Must come before the settings are written: a changed default replaces the device mode, which
  // would throw away the orientation and paper set below. It also runs before the lock is taken.
  defaultPrinter_.ApplyDefaultIfChanged(*this);
  Lock lock(*Data);
  if (const DEVMODEA* mode = Data->GetDevMode()) {
    // A DEVMODE is followed by dmDriverExtra bytes of the driver's private data. Copying
    // sizeof(DEVMODEA) instead would lose them.
    const size_t size = size_t(mode->dmSize) + mode->dmDriverExtra;
    // The non-throwing form lets a failure leave as TXOutOfMemory, the class library's own
    // exception type.
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size]);
    if (!copy) throw TXOutOfMemory();
    std::memcpy(copy.get(), mode, size);
    auto* m = reinterpret_cast<DEVMODEA*>(copy.get());
    m->dmOrientation = in.orientation;
    m->dmPaperSize = in.paperSize;
    m->dmPaperWidth = in.paperWidth;
    m->dmPaperLength = in.paperLength;
    Data->SetDevMode(m);
  }
  Data->Margin = TRect(in.marginLeft, in.marginTop, in.marginRight, in.marginBottom);
}

void RPrinter::SelectPrinter(const char* section) { defaultPrinter_.OnProfileChange(section); }

bool RPrinter::ExecPrintDialog(TWindow* parent) {
  if (gCurrentPicture) {
    PageSettings settings;
    // printInfo holds the settings as raw bytes; copying them out avoids reading that buffer
    // through a structure pointer.
    std::memcpy(&settings, gCurrentPicture->printInfo, sizeof settings);
    SetPageSettings(settings);
  }
  std::unique_ptr<RPrintDialog> dialog(new RPrintDialog(parent, *Data));
  try {
    // Cancel and a dialog failure both give false; Print tells them apart by Data->Error.
    if (dialog->Execute() != IDOK) return false;
  } catch (const xmsg& x) {
    // The dialog goes first, so the tool windows are restored before the message appears.
    dialog.reset();
    ShowMessageText(x.why().c_str());
    return false;
  }
  Data->Flags |= PD_COLLATE;
  return true;
}

bool RPrinter::ExecPageSetupDialog(TWindow* parent) {
  // With no current picture the dialog starts from the constructor's defaults, and these overwrite
  // whatever the print data held.
  PageSettings settings = defaultPageSettings_;
  if (gCurrentPicture) std::memcpy(&settings, gCurrentPicture->printInfo, sizeof settings);
  SetPageSettings(settings);
  HWND owner = parent ? parent->GetHandle() : nullptr;
  const bool ok = gPageSetupRunner ? gPageSetupRunner(owner, *Data) : RunPageSetupDialog(owner, *Data);
  // The picture's record changes only on OK. After Cancel the print data still hold the settings
  // loaded above.
  if (ok && gCurrentPicture) {
    GetPageSettings(settings);
    std::memcpy(gCurrentPicture->printInfo, &settings, sizeof settings);
  }
  return ok;
}

bool RPrinter::Print(TWindow* parent, TPrintout& printout, bool prompt) {
  FocusFollowsPointerOff focusOff;
  Data->Flags |= PD_NOSELECTION | PD_NOPAGENUMS;
  Data->FromPage = Data->ToPage = 1;
  std::unique_ptr<TPrintDC> dc;
  if (prompt) {
    // PD_RETURNDC makes the dialog supply the printer DC. The two cleared flags would make it
    // return at once with the defaults or show printer setup instead.
    Data->Flags = (Data->Flags | PD_RETURNDC) & ~(PD_RETURNDEFAULT | PD_PRINTSETUP);
    bool ok = ExecPrintDialog(parent);
    // The stored device names no longer match the system's default printer. Forgetting them and
    // asking once more lets the dialog start with the present default.
    if (!ok && Data->Error == PDERR_DEFAULTDIFFERENT) {
      ClearDevice();
      ok = ExecPrintDialog(parent);
    }
    if (!ok) return false;
    dc.reset(Data->TransferPrintDC());
    if (!dc) throw TXPrinter();
  } else {
    dc.reset(CreatePrintDC());
    if (!dc) throw TXPrinter();
  }
  SetPageSizes(*dc);
  printout.SetPrintParams(dc.get(), PageSize);
  // Any positive value means "going well". BeginPrinting and PrintPage can turn it negative
  // through SetError.
  Error = 1;

  HWND owner = parent ? parent->GetHandle() : nullptr;
  // Cleared before the abort procedure is installed; a flag left from an earlier cancelled job
  // would stop this one at once.
  gAbortFlag = false;
  dc->SetAbortProc(AbortProc);
  printout.BeginPrinting();
  bool started = false;
  if (Error > 0) {
    // Until the abort window exists AbortProc dispatches every message, so the owner is disabled
    // to keep the user from working in it during StartDoc.
    if (owner) ::EnableWindow(owner, FALSE);
    Error = dc->StartDoc(printout.GetTitle(), nullptr);
    if (owner) ::EnableWindow(owner, TRUE);
    // Remembers that the spooler has a document, since Error may later turn negative and AbortDoc
    // is due only for a started one.
    started = Error > 0;
  }
  if (Error > 0) {
    if (owner) ::UpdateWindow(owner);
    if (!gAbortWindow) {
      gAbortWindow = ::CreateDialogParamA(::GetModuleHandleA(nullptr),
                                          MAKEINTRESOURCEA(IDD_RTX_PRINT_ABORT), owner,
                                          AbortDialogProc, (LPARAM)printout.GetTitle());
      // Failing to create the window does not stop the job; it then runs without a Cancel button.
      if (gAbortWindow) ::ShowWindow(gAbortWindow, SW_SHOW);
    }
    // Copies are made here as separate pages of one document: 3 copies give three StartPage and
    // EndPage pairs, and 0 still prints one.
    for (int copies = std::max(1, Data->Copies); copies >= 1 && Error > 0; --copies) {
      Error = dc->StartPage();
      if (Error > 0) {
        printout.BeginDocument(1, 1, 3);
        TRect page(0, 0, PageSize.cx, PageSize.cy);
        printout.PrintPage(1, page, 3);
        printout.EndDocument();
        // PrintPage may have reported an error; the page is then left unended and the document is
        // aborted below.
        if (Error > 0) {
          ::SelectObject(*dc, ::GetStockObject(BLACK_PEN));
          Error = dc->EndPage();
        }
      }
    }
    if (Error > 0) Error = dc->EndDoc();
  }
  // A started document that failed is taken back from the spooler.
  if (started && Error <= 0) dc->AbortDoc();
  printout.EndPrinting();
  if (gAbortWindow) ::DestroyWindow(gAbortWindow);
  // Reset so that AbortProc and the next job do not use a destroyed window.
  gAbortWindow = nullptr;
  // Takes the DC pointer out of the printout before the DC is deleted; the printout lives longer
  // than this call.
  printout.SetPrintParams(nullptr, TSize());
  dc.reset();
  // A spooler job number may have any bits: only a failure is reported.
  if (Error <= 0 && (Error & SP_NOTREPORTED)) {
    // A job stopped by Cancel may fail with a general code; this makes the report say that it was
    // cancelled.
    if (gAbortFlag) Error = SP_APPABORT;
    ReportError(parent, printout);
  }
  return Error > 0;
}

// ---- the printout --------------------------------------------------------------------

RPrintout::RPrintout(RPrinter& printer, RDocData* document, vdatadef* picture, const char* title)
    : TPrintout(title), printer_(printer), document_(document), picture_(picture) {
  ++gLivePrintouts;
  // Done at construction so that the composite is up to date before PrintPage describes the
  // picture. The printout borrows the picture and does not free it.
  CompositeForPrinting(picture_);
}

RPrintout::~RPrintout() { --gLivePrintouts; }

void RPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
  minPage = maxPage = 1;
  selFromPage = selToPage = 1;
}

void RPrintout::BeginPrinting() {
  TPrintDC* dc = GetPrintDC();
  // The picture is sent with stretched DIB output, so a device without that ability fails before
  // StartDoc.
  if (!dc || !picture_ || !(dc->GetDeviceCaps(RASTERCAPS) & RC_STRETCHDIB)) {
    printer_.SetError(SP_ERROR);
    return;
  }
  PrinterMetrics m{};
  // All in device units: PHYSICALWIDTH and PHYSICALHEIGHT span the whole sheet, HORZRES and
  // VERTRES only the part the printer can reach, and the offsets give where that part begins.
  m.offsetX = dc->GetDeviceCaps(PHYSICALOFFSETX);
  m.offsetY = dc->GetDeviceCaps(PHYSICALOFFSETY);
  m.physicalW = dc->GetDeviceCaps(PHYSICALWIDTH);
  m.physicalH = dc->GetDeviceCaps(PHYSICALHEIGHT);
  m.pageW = dc->GetDeviceCaps(HORZRES);
  m.pageH = dc->GetDeviceCaps(VERTRES);
  m.dpiX = dc->GetDeviceCaps(LOGPIXELSX);
  m.dpiY = dc->GetDeviceCaps(LOGPIXELSY);
  const TRect& margin = printer_.PrintData().Margin;
  const PrintRect printable = PrintableRect(m, margin.left, margin.right, margin.top, margin.bottom);
  PrintSize size;
  if (FitToPaper.Get()) {
    size = FitToRect(picture_->width, picture_->height, printable.Width(), printable.Height(),
                     m.dpiX, m.dpiY, true);
  } else {
    size = NaturalPrintSize(picture_->width, picture_->height, picture_->xDpi, picture_->yDpi,
                            m.dpiX, m.dpiY, NewImageResolutionX.Get());
  }
  if (!size.ok) {
    // Margins that leave no room: nothing is sent and the job fails.
    destination_ = clip_ = PrintRect{};
    printer_.SetError(SP_ERROR);
    return;
  }
  // Both rectangles are kept for PrintPage, which draws from them and ignores the page rectangle
  // it is given.
  PlaceOnPage(printable, size.width, size.height, &destination_, &clip_);
}

void RPrintout::PrintPage(int, TRect&, UINT) {
  TPrintDC* dc = GetPrintDC();
  if (!dc || !picture_) {
    printer_.SetError(SP_ERROR);
    return;
  }
  const Colorpctldef record = Describe(*picture_);
  const bool ps = IsPostScriptPrinter(*dc);
  bool bands;
  PrintRect clip = clip_;
  // On NT only the data size decides on row bands. Elsewhere a PostScript printer is never banded.
  if (PrintPlatformIsNT()) {
    bands = UsesRowBands(record.planeSize);
  } else {
    bands = UsesRowBands(record.planeSize) && !ps;
    if (ps) clip = destination_;  // a PostScript printer takes the whole picture
  }
  ::IntersectClipRect(*dc, clip_.left, clip_.top, clip_.right, clip_.bottom);
  // Captures locals by reference, so a drawing scope has to call it before returning and must not
  // keep it.
  const auto draw = [&] {
    if (!StretchPictureToDC(*dc, record, picture_->palette, destination_, clip, bands))
      printer_.SetError(SP_ERROR);
  };
  if (gDrawingScope && document_) gDrawingScope(document_, draw);
  else draw();
  if (document_) document_->InvalidateViews(nullptr);
}

int LivePrintoutCount() { return gLivePrintouts; }

void SetPrintCompositor(PrintCompositor compositor) { gCompositor = compositor; }
void SetPrintDrawingScope(PrintDrawingScope scope) { gDrawingScope = scope; }
PrintDrawingScope GetPrintDrawingScope() { return gDrawingScope; }
void SetPrintFocusSwitch(bool* focusFollowsPointer) { gFocusSwitch = focusFollowsPointer; }

// ---- entry points --------------------------------------------------------------------

bool PrintWithPicture(RPrinter& printer, TWindow* parent, vdatadef* picture) {
  // Despite the name, only page setup runs here and no job is sent. The picture is made current
  // because ExecPageSetupDialog reads and writes the settings of gCurrentPicture; the previous one
  // comes back on success, Cancel and exception alike.
  vdatadef* previous = gCurrentPicture;
  SetCurrentPicture(picture);
  bool ok = false;
  try {
    ok = printer.ExecPageSetupDialog(parent);
  } catch (...) {
    SetCurrentPicture(previous);
    throw;
  }
  SetCurrentPicture(previous);
  return ok;
}

bool PrintPicture(RPrinter& printer, TWindow* parent, RDocData* document, vdatadef* picture,
                  bool prompt) {
  if (!picture) return false;
  char title[260] = {};
  if (document) document->GetTitle(title);
  vdatadef* previous = gCurrentPicture;
  SetCurrentPicture(picture);
  bool ok = false;
  try {
    // Lives inside the try block, so the printout is gone before the previous picture is restored,
    // also when Print throws.
    RPrintout printout(printer, document, picture, title);
    ok = printer.Print(parent, printout, prompt);
  } catch (...) {
    SetCurrentPicture(previous);
    throw;
  }
  SetCurrentPicture(previous);
  return ok;
}

RPrinter& ProgramPrinter() {
  // Created on first use. The reference is good until DeleteProgramPrinter, after which the next
  // call makes a new printer.
  if (!gProgramPrinter) gProgramPrinter.reset(new RPrinter);
  return *gProgramPrinter;
}

// Never creates the printer, so the result may be null.
RPrinter* ExistingProgramPrinter() { return gProgramPrinter.get(); }

void DeleteProgramPrinter() { gProgramPrinter.reset(); }

bool PrintPlatformIsNT() {
  if (gForcedPlatform >= 0) return gForcedPlatform != 0;
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  ::GetVersionExA(&info);
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

void ForcePrintPlatform(int nt) { gForcedPlatform = nt; }

bool IsPostScriptPrinter(HDC dc) {
  // An escape is tested with QUERYESCSUPPORT before use; a result above zero means the driver
  // knows it.
  auto supported = [dc](int escape) {
    return ::ExtEscape(dc, QUERYESCSUPPORT, sizeof escape, (LPCSTR)&escape, 0, nullptr) > 0;
  };
  if (PrintPlatformIsNT()) return supported(POSTSCRIPT_PASSTHROUGH);
  if (!supported(PASSTHROUGH)) return false;
  // One byte more than the 32 offered to the driver, so the zeroed last byte always ends the
  // string.
  char technology[33] = {};
  if (::ExtEscape(dc, GETTECHNOLOGY, 0, nullptr, 32, technology) != 1) return false;
  return std::strcmp(technology, "PostScript") == 0;
}

HWND PrintAbortWindow() { return gAbortWindow; }
bool PrintAborted() { return gAbortFlag; }

// ---- the page-setup preview ----------------------------------------------------------

PSDPreview::PSDPreview(vdatadef* picture) {
  if (!picture) return;
  CompositeForPrinting(picture);
  // Borrows the picture's pixels, as paletteEntries_ does its palette, so the picture must outlive
  // the preview.
  source_ = Describe(*picture);
  paletteEntries_ = picture->palette;
  preview_.bits = source_.bits;
  preview_.flags = source_.flags;
  if (picture->bits != 24) {
    // Laid out like a LOGPALETTE with room for all 256 entries, as the Windows structure declares
    // only one.
    struct {
      WORD version, count;
      PALETTEENTRY entries[256];
    } lp{0x300, 256, {}};
    for (int i = 0; i < 256; ++i)
      lp.entries[i] = {picture->palette[i].red, picture->palette[i].green, picture->palette[i].blue, 0};
    palette_.Reset(::CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp)));
  }
  // A picture without a resolution takes the one set for new images. The size is then pixels *
  // 2540 / dpi: 1000 pixels at 300 dpi give (5080000 + 300) / 600 = 8467, or 84.67 mm. The 64-bit
  // product keeps large pictures from overflowing.
  const int32_t xRes = picture->xDpi > 0 ? picture->xDpi : NewImageResolutionX.Get();
  const int32_t yRes = picture->yDpi > 0 ? picture->yDpi : NewImageResolutionY.Get();
  // Hundredths of a millimetre, rounded.
  if (xRes > 0)
    pictureWidth100mm_ = int32_t((int64_t(picture->width) * 2540 * 2 + xRes) / (int64_t(xRes) * 2));
  if (yRes > 0)
    pictureHeight100mm_ = int32_t((int64_t(picture->height) * 2540 * 2 + yRes) / (int64_t(yRes) * 2));
}

PSDPreview::~PSDPreview() {
  // Only the scaled copy belongs to the preview; the source pixels stay with the picture.
  FreeBlock(preview_.pixels);
}

void PSDPreview::OnPaper(int32_t paperWidth, int32_t paperHeight, int32_t sampleWidth,
                         int32_t sampleHeight) {
  if (paperWidth == paperWidth_ && paperHeight == paperHeight_) return;
  paperWidth_ = paperWidth;
  paperHeight_ = paperHeight;
  // Scales the picture to the sample sheet as its real size relates to the paper. On paper 21000
  // wide shown 210 pixels wide, a picture of 10500 becomes 105 pixels. Zero paper gives zero and
  // so no preview.
  naturalWidth_ = paperWidth > 0 ? ::MulDiv(sampleWidth, pictureWidth100mm_, paperWidth) : 0;
  naturalHeight_ = paperHeight > 0 ? ::MulDiv(sampleHeight, pictureHeight100mm_, paperHeight) : 0;
}

PrintSize PSDPreview::SizeFor(const RECT& inside) const {
  if (fitMode_) {
    // Fits in the sample's own pixels, so both resolutions are passed as 1.
    return FitToRect(int32_t(source_.width), int32_t(source_.height), inside.right - inside.left,
                     inside.bottom - inside.top, 1, 1, false);
  }
  PrintSize s;
  s.width = naturalWidth_;
  s.height = naturalHeight_;
  s.ok = s.width > 0 && s.height > 0;
  return s;
}

void PSDPreview::Rebuild(int32_t width, int32_t height) {
  BeginWaitCursor();
  FreeBlock(preview_.pixels);
  // Nulled at once, so that when the allocation below fails Draw finds no pixels and leaves the
  // sample empty.
  preview_.pixels = nullptr;
  preview_.width = uint32_t(std::max(0, width));
  preview_.height = uint32_t(std::max(0, height));
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits make 120 bits, and (120 + 31)
  // / 32 * 4 is 16 bytes.
  preview_.rowBytes = int32_t(((preview_.width * preview_.bits + 31) / 32) * 4);
  preview_.planeSize = uint32_t(preview_.rowBytes) * preview_.height;
  if (preview_.planeSize && source_.pixels) {
    preview_.pixels = static_cast<unsigned char*>(AllocZeroed(preview_.planeSize));
    if (preview_.pixels) {
      // Growing in even one direction goes through ExptoMEM; the thumbnail routine is used only
      // when neither side grows.
      if (source_.width < preview_.width || source_.height < preview_.height)
        ExptoMEM(&source_, int(preview_.width), int(preview_.height),
                 reinterpret_cast<char*>(preview_.pixels), nullptr);
      else
        CreateThumbnail(&source_, &preview_);
    }
  }
  EndWaitCursor();
}

void PSDPreview::Draw(HDC dc, const RECT& inside) {
  PrintSize size = SizeFor(inside);
  if (!size.ok) size.width = size.height = 0;
  // The scaled copy is reused while its size stays the same. The last test tries again after a
  // rebuild that ended without pixels.
  if (uint32_t(size.width) != preview_.width || uint32_t(size.height) != preview_.height ||
      (!preview_.pixels && size.width > 0))
    Rebuild(size.width, size.height);
  if (!preview_.pixels || !preview_.width || !preview_.height) return;
  // Centred between the margins. A preview of 140 in a space of 100 starts 20 to the left of it,
  // and the clip below cuts both sides evenly.
  const int x = inside.left + (inside.right - inside.left - int(preview_.width)) / 2;
  const int y = inside.top + (inside.bottom - inside.top - int(preview_.height)) / 2;
  // The DC belongs to the dialog, so its stretch mode, clip region and palette are all put back by
  // RestoreDC.
  const int saved = ::SaveDC(dc);
  ::SetStretchBltMode(dc, COLORONCOLOR);
  ::IntersectClipRect(dc, inside.left, inside.top, inside.right, inside.bottom);
  if (palette_) {
    ::SelectPalette(dc, palette_.Get(), TRUE);
    ::RealizePalette(dc);
  }
  DrawPicture(dc, x, y, &preview_, paletteEntries_);
  ::RestoreDC(dc, saved);
}

PSDPreview* CurrentPagePreview() { return gPagePreview; }

// ---- the page-setup dialog -----------------------------------------------------------

UINT_PTR CALLBACK PageSetupHook(HWND dialog, UINT message, WPARAM wp, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      SetToolWindowsModalState(false);
      // Frees a preview left over from an earlier dialog before the pointer is overwritten.
      delete gPagePreview;
      gPagePreview = new PSDPreview(gCurrentPicture);
      gPagePreview->SetFitMode(FitToPaper.Get() != 0);
      ::CheckDlgButton(dialog, IDC_RTX_FIT_TO_PAPER, FitToPaper.Get() ? BST_CHECKED : BST_UNCHECKED);
      RECT r;
      ::GetWindowRect(dialog, &r);
      ::SetWindowPos(dialog, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2,
                     (::GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
      ::ShowWindow(dialog, SW_SHOW);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
          // The setting is stored only on OK, while a click on the box changes just the preview.
          // Leaving the switch returns FALSE, so the dialog still handles OK itself.
          FitToPaper.Set(::IsDlgButtonChecked(dialog, IDC_RTX_FIT_TO_PAPER) == BST_CHECKED ? 1 : 0);
          break;
        case IDHELP:
        case pshHelp:
          ::ShowHelp(dialog, HELP_CONTEXT, kHelpPageSetup);
          return TRUE;
        case IDC_RTX_FIT_TO_PAPER:
          // Redrawing the sample sheet (rct1) makes the paint hook run again with the new mode.
          if (gPagePreview)
            gPagePreview->SetFitMode(::IsDlgButtonChecked(dialog, IDC_RTX_FIT_TO_PAPER) == BST_CHECKED);
          ::InvalidateRect(::GetDlgItem(dialog, rct1), nullptr, TRUE);
          return TRUE;
      }
      break;
    case WM_DESTROY:
      // The preview borrows the picture and must not outlast the dialog. Clearing the pointer also
      // turns PageSetupPaintHook off.
      delete gPagePreview;
      gPagePreview = nullptr;
      CloseHelp(dialog);
      SetToolWindowsModalState(true);
      break;
  }
  return FALSE;
}

UINT_PTR CALLBACK PageSetupPaintHook(HWND sample, UINT message, WPARAM wp, LPARAM lp) {
  if (!gPagePreview) return FALSE;
  switch (message) {
    case WM_PSD_PAGESETUPDLG: {
      auto* psd = reinterpret_cast<const PAGESETUPDLGA*>(lp);
      RECT client{};
      ::GetClientRect(sample, &client);
      // This message opens each painting of the sample, so the paper size is known before Draw
      // needs it. The paper comes in hundredths of a millimetre, the same unit as the preview's
      // picture size.
      if (psd)
        gPagePreview->OnPaper(psd->ptPaperSize.x, psd->ptPaperSize.y, client.right, client.bottom);
      // FALSE lets the dialog go on and send the later drawing messages.
      return FALSE;
    }
    case WM_PSD_GREEKTEXTRECT: {
      // The rectangle inside the margins, in the sample's pixels; wp is the DC to draw in.
      const RECT* inside = reinterpret_cast<const RECT*>(lp);
      if (inside) gPagePreview->Draw(reinterpret_cast<HDC>(wp), *inside);
      return TRUE;  // drawn: no sample text
    }
  }
  return FALSE;
}

bool RunPageSetupDialog(HWND owner, TPrintDialog::TData& data) {
  PAGESETUPDLGA psd = {};
  psd.lStructSize = sizeof psd;
  psd.hwndOwner = owner;
  psd.hInstance = ::GetModuleHandleA(nullptr);
  // Hundredths of a millimetre are the unit of kDefaultMargin and of the preview's sizes, so
  // margins and paper pass through without conversion.
  psd.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS | PSD_ENABLEPAGESETUPHOOK |
              PSD_ENABLEPAGESETUPTEMPLATE | PSD_ENABLEPAGEPAINTHOOK;
  psd.ptPaperSize = data.PaperSize;
  psd.rtMargin = data.Margin;
  psd.lpPageSetupTemplateName = "IDD_PRINT_STYLE";
  psd.lpfnPageSetupHook = PageSetupHook;
  psd.lpfnPagePaintHook = PageSetupPaintHook;
  // The dialog works on copies: the print data change only on OK.
  auto copy = [](HGLOBAL from) -> HGLOBAL {
    if (!from) return nullptr;
    const SIZE_T size = ::GlobalSize(from);
    HGLOBAL to = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!to) return nullptr;
    const ScopedGlobalLock in(from), out(to);
    std::memcpy(out.Get(), in.Get(), size);
    return to;
  };
  // The copies go to the print data on OK; the dialog may replace them, so they are taken
  // back from it afterwards.
  ScopedGlobal devMode(copy(data.HDevMode)), devNames(copy(data.HDevNames));
  // Only a block that existed and could not be copied counts as a failure. The copy that did
  // succeed is freed by its ScopedGlobal.
  if ((data.HDevMode && !devMode) || (data.HDevNames && !devNames)) return false;
  // Ownership is given up here because the dialog may free or reallocate the blocks; the old
  // handles could then be stale.
  psd.hDevMode = devMode.Release();
  psd.hDevNames = devNames.Release();
  LoadProgramHelpName(::GetModuleHandleA(nullptr));
  if (::PageSetupDlgA(&psd)) {
    data.PageSetupFlags = psd.Flags;
    data.PaperSize = psd.ptPaperSize;
    data.MinMargin = psd.rtMinMargin;
    data.Margin = psd.rtMargin;
    data.Error = 0;
    data.SetBlocks(psd.hDevMode, psd.hDevNames);
    return true;
  }
  // Zero after a plain Cancel, otherwise the dialog's error code.
  data.Error = ::CommDlgExtendedError();
  // Takes back whichever handles the dialog left, so they are freed on return and the caller's own
  // blocks stay untouched.
  devMode.Reset(psd.hDevMode);
  devNames.Reset(psd.hDevNames);
  return false;
}
