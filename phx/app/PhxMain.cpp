// The album program's entry: the single-instance check and hand-over, the start-up checks,
// the libraries, then the application object and its run; everything ends in reverse order.
#include <windows.h>
#include <ole2.h>

#include <cstdlib>

#include "framework/StatusWindow.h"
#include "phx/app/PhxAppl.h"
#include "phx/app/PhxLock.h"
#include "phx/app/PhxStartup.h"
#include "phx/core/catalog/PhxData.h"
#include "albumbase/PhxEnvironment.h"
#include "phx/dialogs/CdrLibrary.h"
#include "phx/printing/PrnDevice.h"
#include "platform/classlib/TXOwl.h"
#include "rtxcom3/rtxcom3.h"

namespace {

// OLE for the whole run.
class PhxOleInit {
 public:
  PhxOleInit() {
    if (FAILED(OleInitialize(nullptr))) throw TXOwl(IDS_CLASSLIB_INTERNAL);
  }
  ~PhxOleInit() { OleUninitialize(); }
  PhxOleInit(const PhxOleInit&) = delete;
  PhxOleInit& operator=(const PhxOleInit&) = delete;
};

// The common image library's calls back into the program: its memory comes from here and
// goes back here; its progress drives the status bar's gauge.
void* AllocateZeroed(uint32_t size) { return std::calloc(1, size ? size : 1); }
void FreeBlock(void* block) { std::free(block); }
int32_t gProgressLow = 0, gProgressHigh = 0;
void ProgressRange(int32_t low, int32_t high) {
  gProgressLow = low;
  gProgressHigh = high;
}
void ProgressPosition(int32_t position) {
  StatusWindow* status = StatusWindow::Main();
  if (status && status->InProgress() && gProgressHigh > gProgressLow)
    status->SetGauge(position - gProgressLow, gProgressHigh - gProgressLow);
}

void InitCommonLibrary() {
  static const INITDEF_FC callbacks = {AllocateZeroed, FreeBlock, ProgressRange, ProgressPosition};
  InitComdll(&callbacks);
}

// The program folder as a full path, when the program's own path gives one.
void TakeProgramPath(const char* path) {
  if (!path || !*path) return;
  char full[MAX_PATH] = {};
  if (path[0] && path[1] == ':') SetProgramFilePath(path);
  else if (path[0] == '\\' && path[1] == '\\') SetProgramFilePath(path);
  else if (GetFullPathNameA(path, sizeof full, full, nullptr) > 0) SetProgramFilePath(full);
}

}  // namespace

int OwlMain(int argc, char* argv[]) {
  RememberStartDirectory();
  PhxLock lock;
  if (lock.AnotherCopy()) {
    lock.WaitForFirstInstance(argc, argv);
    if (HWND running = FindMainWindowByClass()) {
      BringWindowToTop(running);
      if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
      SetForegroundWindow(running);
      lock.SendPaths(argc, argv, true);
    }
    return 0;
  }
  SetProgramFolderFrom(argc > 0 ? argv[0] : nullptr);
  struct FolderEnd {
    ~FolderEnd() { ClearProgramFolder(); }
  } folderEnd;
  if (!IsSetupMode(argc, argv) && IsCommonControlsTooOld()) {
    MessageBoxA(nullptr, kOldCommonControlsText, kPhxTitle, MB_OK);
    return 0;
  }
  if (!EnsureDatabaseFolder()) {
    MessageBoxA(nullptr, kNoDatabaseFolderText, kPhxTitle, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  TakeProgramPath(argv[0]);
  PhxOleInit ole;
  InitCommonLibrary();
  // The CD-R library for the whole run (optional: the CD-R commands tell when it is missing).
  PhxCDRModule cdr;
  // The system default printer is watched for the whole run; a change reaches the next print.
  PrnDefaultPrinter defaultPrinter;
  PhxAppl* app = nullptr;
  try {
    app = new PhxAppl;
  } catch (const xcancel&) {
    return 0;
  }
  int result = 0;
  try {
    result = app->Run();
  } catch (const xcancel&) {
    result = 0;
  } catch (...) {
    delete app;
    throw;
  }
  delete app;
  return result;
}
