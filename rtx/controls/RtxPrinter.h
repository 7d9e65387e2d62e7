// Printing one picture on one page: the program's printer (print data, page settings of the
// current picture, the default printer of WIN.INI followed), the printout that places the
// picture inside the margins at its resolution or fitted to the paper, the abort window,
// the print dialog and the page-setup dialog with a live preview of the picture.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>

#include "platform/Scoped.h"
#include "platform/classlib/TPrinter.h"
#include "rtx/controls/PrintLayout.h"
#include "rtxcom3/rtxcom3.h"

struct vdatadef;
class RDocData;
class RPrinter;

// Resource ids of the printing templates.
#define IDD_RTX_PRINT_ABORT 6110
#define IDC_RTX_PRINT_ABORT_TITLE 6111
#define IDC_RTX_FIT_TO_PAPER 10210

// The device-names block (common-dialog layout) of WIN.INI's default printer, "device" of
// "windows" split into device, driver and port; null when a part is missing.
HGLOBAL BuildDefaultDevNames();

// The system's default printer as last seen; a new printer (driver or device name) sets the
// changed flag, a new port alone does not.
class RDefaultPrinter {
 public:
  RDefaultPrinter();
  ~RDefaultPrinter();
  RDefaultPrinter(const RDefaultPrinter&) = delete;
  RDefaultPrinter& operator=(const RDefaultPrinter&) = delete;
  // A change of the system profile: section null or "windows" rebuilds the block.
  void OnProfileChange(const char* section);
  // When changed: the print data take the default printer's device mode and names.
  void ApplyDefaultIfChanged(RPrinter& printer);
  bool Changed() const { return changed_ != 0; }
  HGLOBAL Names() const { return names_.Get(); }

 private:
  uint8_t changed_ = 0;
  ScopedGlobal names_;
};

class RPrinter : public TPrinter {
 public:
  explicit RPrinter(TApplication* app = nullptr);
  ~RPrinter() override;

  // Locks the print data's blocks unless they are locked already; undoes only that.
  class Lock {
   public:
    explicit Lock(TPrintDialog::TData& data);
    ~Lock();
    void Unlock();

   private:
    TPrintDialog::TData& data_;
    bool locked_ = false;
  };

  bool Print(TWindow* parent, TPrintout& printout, bool prompt) override;
  bool ExecPrintDialog(TWindow* parent) override;
  bool ExecPageSetupDialog(TWindow* parent) override;

  // The print data as page settings (device mode and margins), or the defaults without a
  // device mode; and the other way round.
  void GetPageSettings(PageSettings& out);
  void SetPageSettings(const PageSettings& in);
  // WM_WININICHANGE of the frame.
  void SelectPrinter(const char* section);
  const PageSettings& DefaultPageSettings() const { return defaultPageSettings_; }
  RDefaultPrinter& DefaultPrinter() { return defaultPrinter_; }
  void SetError(int error) { Error = error; }
  TPrintDialog::TData& PrintData() { return *Data; }
  // The page-setup dialog (tests replace it; null restores the common dialog).
  using PageSetupRunner = bool (*)(HWND owner, TPrintDialog::TData& data);
  static void SetPageSetupRunner(PageSetupRunner runner);

 private:
  RDefaultPrinter defaultPrinter_;
  PageSettings defaultPageSettings_{};
};

// One picture on one page. While any printout lives the program's message filter keeps
// input away (LivePrintoutCount).
class RPrintout : public TPrintout {
 public:
  // The picture is the document's picture record; document may be null.
  RPrintout(RPrinter& printer, RDocData* document, vdatadef* picture, const char* title);
  ~RPrintout() override;
  void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) override;
  void BeginPrinting() override;
  void PrintPage(int page, TRect& rect, UINT flags) override;
  const PrintRect& Destination() const { return destination_; }
  const PrintRect& Clip() const { return clip_; }

 private:
  RPrinter& printer_;
  RDocData* document_;
  vdatadef* picture_;
  PrintRect destination_;
  PrintRect clip_;
};

int LivePrintoutCount();

// Printing needs two things of the documents that it cannot reach itself: the composite of
// a picture's visible layers made afresh (so the page shows what the views show), and the
// views' focus-follows-pointer switch, held off while a job runs so that no view takes the
// keyboard focus. The program sets both at start-up; null leaves them out.
using PrintCompositor = void (*)(vdatadef* picture);
void SetPrintCompositor(PrintCompositor compositor);
void SetPrintFocusSwitch(bool* focusFollowsPointer);
// A third: while a page is drawn the document's views paint a hatch in place of the
// picture and are painted again once it is drawn. The scope runs draw under that lock; the
// program sets it at start-up (without it the page is drawn as it is).
using PrintDrawingScope = void (*)(RDocData* document, const std::function<void()>& draw);
void SetPrintDrawingScope(PrintDrawingScope scope);
PrintDrawingScope GetPrintDrawingScope();

// Makes picture current, runs the page setup and puts the old current picture back.
bool PrintWithPicture(RPrinter& printer, TWindow* parent, vdatadef* picture);
// Prints the picture of a document: with prompt through the print dialog.
bool PrintPicture(RPrinter& printer, TWindow* parent, RDocData* document, vdatadef* picture,
                  bool prompt);

// The program's one printer, made on first use.
RPrinter& ProgramPrinter();
RPrinter* ExistingProgramPrinter();
void DeleteProgramPrinter();

bool IsPostScriptPrinter(HDC dc);
// The platform test of the print branches (tests force the older branches).
bool PrintPlatformIsNT();
void ForcePrintPlatform(int nt);  // -1 asks the system again

// The abort window of a running job (null when none) and the abort flag.
HWND PrintAbortWindow();
bool PrintAborted();

// The page-setup dialog's preview of a picture.
class PSDPreview {
 public:
  explicit PSDPreview(vdatadef* picture);
  ~PSDPreview();
  PSDPreview(const PSDPreview&) = delete;
  PSDPreview& operator=(const PSDPreview&) = delete;
  // WM_PSD_PAGESETUPDLG: the paper in hundredths of a millimetre, the sample's client size.
  void OnPaper(int32_t paperWidth, int32_t paperHeight, int32_t sampleWidth, int32_t sampleHeight);
  // The preview size for the rectangle inside the margins.
  PrintSize SizeFor(const RECT& inside) const;
  // WM_PSD_GREEKTEXTRECT: rebuilds the preview image when its size changed and draws it
  // centred in the rectangle.
  void Draw(HDC dc, const RECT& inside);
  void SetFitMode(bool fit) { fitMode_ = fit ? 1 : 0; }
  const Colorpctldef& Preview() const { return preview_; }

 private:
  void Rebuild(int32_t width, int32_t height);
  uint8_t fitMode_ = 0;
  Colorpctldef source_{};
  Colorpctldef preview_{};
  const PalletDef* paletteEntries_ = nullptr;
  ScopedGdiObject<HPALETTE> palette_;
  int32_t pictureWidth100mm_ = 0, pictureHeight100mm_ = 0;
  int32_t paperWidth_ = 0, paperHeight_ = 0;
  int32_t naturalWidth_ = 0, naturalHeight_ = 0;
};

// The page-setup dialog's hooks (the common dialog calls them; tests call them directly).
UINT_PTR CALLBACK PageSetupHook(HWND dialog, UINT message, WPARAM wp, LPARAM lp);
UINT_PTR CALLBACK PageSetupPaintHook(HWND sample, UINT message, WPARAM wp, LPARAM lp);
// The preview of the open page-setup dialog (null when none).
PSDPreview* CurrentPagePreview();
// The common page-setup dialog on the print data with the program's template and hooks.
bool RunPageSetupDialog(HWND owner, TPrintDialog::TData& data);
