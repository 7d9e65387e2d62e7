// The retouch program's entry: the single running copy and its hand-over, the program
// folder and its DOC folder, the common image library, then the application object and its
// run (or only the document-type registration); everything ends in reverse order.
#include <windows.h>

#include "rtx/app/QuorAppl.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/controls/LatticeList.h"
#include "rtx/controls/ProgressIndicator.h"
#include "rtx/core/CommandLine.h"
#include "rtx/core/DocumentRegistration.h"
#include "rtx/core/RemoteQuor.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/app/RtxFrameworkHost.h"
#include "rtx/core/base/BaseTexts.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/ProgramHelp.h"
#include "rtx/core/base/ProgramHelpFile.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/document/ImageDocumentMaker.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/toolwindows/MenuModeDialog.h"
#include "rtxcom3/rtxcom3.h"

namespace {

// The library's free callback answers nothing; the base pair answers a status.
void FreeForLibrary(void* block) { FreeBlock(block); }

// The program's own path as a full path (the folder every data path is built from).
std::string FullProgramPath(const char* argument) {
  char full[MAX_PATH] = {};
  if (argument && *argument && GetFullPathNameA(argument, sizeof full, full, nullptr) > 0) return full;
  GetModuleFileNameA(nullptr, full, sizeof full);
  return full;
}

}  // namespace

int OwlMain(int argc, char* argv[]) {
  RemoteQuor remote;
  if (remote.IsSecondCopy()) {
    remote.WaitForFirst(argc, argv);
    if (HWND frame = FindMainFrame()) {
      BringWindowToTop(frame);
      if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
      SetForegroundWindow(frame);
      remote.SendCommandLine(argc, argv);
    }
    return 0;
  }
  if (argc > 0) SetProgramFolderFromPath(FullProgramPath(argv[0]).c_str());
  if (!EnsureDocFolder()) {
    MessageBoxA(nullptr, kRtxNoFolderText, kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
    FreeProgramFolder();
    return 0;
  }
  // The library's long operations report to the program's progress indicator.
  static const INITDEF_FC callbacks = {AllocZeroed, FreeForLibrary, LibraryProgressRange, LibraryProgressPosition};
  InitComdll(&callbacks);
  SetFrameworkHost(&RtxFrameworkHost::Instance());
  // The program's own control classes come before any template names them.
  RegisterControlClasses(GetModuleHandleA(nullptr));
  RegisterFilterDialogClasses(GetModuleHandleA(nullptr));
  LoadProgramHelpName(GetModuleHandleA(nullptr));
  LoadProgramHelpTables(GetModuleHandleA(nullptr));
  // The data ids of every document and layer come from the one registry that lives as
  // long as the program.
  RDataIdArray dataIds;

  int result = 0;
  QuorAppl* app = new QuorAppl;
  SetFirstStartChooser(ChooseMenuMode);
  ImageDocumentMaker maker(app);
  SetDocumentMaker(&maker);
  try {
    const int words = app->CommandWords();
    if (words & kCmdReg) RegisterDocumentType();
    else if (words & kCmdUnreg) UnregisterDocumentType();
    else result = app->Run();
  } catch (...) {
    delete app;
    SetDocumentMaker(nullptr);
    throw;
  }
  delete app;
  SetDocumentMaker(nullptr);
  // The last frame has gone with the application: the frame class the dialog templates name
  // goes too (registered once for the whole run, above, so no frame may take it with it).
  UnregisterGrayFrameClass();
  return result;
}
