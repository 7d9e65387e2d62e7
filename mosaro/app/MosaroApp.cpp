/*
 * Starts the program and keeps its idle work going. InitInstance registers the document template
 * before it runs the shell command, which needs it, and then hands the command line's photos to
 * the document that resulted. OnIdle serves the framework first and gives the document its tick on
 * every 16th step.
 */
#include "mosaro/app/MosaroApp.h"

#include <float.h>

#include "mosaro/app/CMosaroDoc.h"
#include "mosaro/app/CMainFrame.h"
#include "mosaro/app/MosaroIds.h"
#include "mosaro/app/MosaroProfile.h"
#include "platform/classlib/docview/CFrameWnd.h"

namespace mosaro {

DEFINE_RESPONSE_TABLE1(MosaroApp, CWinApp)
  EV_COMMAND(ID_APP_ABOUT, OnAppAbout),
END_RESPONSE_TABLE;

// _controlfp(0, 0) changes nothing and returns the current word. It is saved before the body masks
// the exceptions, so the destructor can put the exception bits back.
MosaroApp::MosaroApp() : CWinApp(kApplicationName), savedControlWord_(_controlfp(0, 0)) {
  _controlfp(_MCW_EM, _MCW_EM);
}

MosaroApp::~MosaroApp() { _controlfp(savedControlWord_, _MCW_EM); }

void MosaroApp::InitInstance() {
  EnableControlContainer();
  Enable3dControls();
  m_strHelpFilePath = MosaroProfile::Program().ProgramFolder() + "\\PHX.HLP";
  AddDocTemplate(new CSingleDocTemplate(IDR_MOSARO, DOCVIEW_RUNTIME_CLASS(CMosaroDoc),
                                        DOCVIEW_RUNTIME_CLASS(CMainFrame), nullptr));
  MosaroCommandLineInfo info;
  ParseCommandLine(info);
  // The frame shows itself where it was last closed (or normally) as it is made.
  if (!ProcessShellCommand(info)) return;
  CFrameWnd* frame = GetMainFrame();
  auto* doc = frame ? dynamic_cast<CMosaroDoc*>(frame->GetActiveDocument()) : nullptr;
  if (doc && !info.photos.empty()) doc->RegisterPhotos(info.photos);
}

BOOL MosaroApp::OnIdle(long count) {
  // A window being taken down (or gone) has no idle work: its views, and with the last of
  // them the document, go meanwhile.
  auto* main = dynamic_cast<CMainFrame*>(GetMainFrame());
  if (main && (main->Ending() || !main->HWindow)) return FALSE;
  if (CWinApp::OnIdle(count)) return TRUE;
  // Steps 15, 31, 47 and so on go through to the document. The steps between return TRUE to keep
  // the idle count rising; FALSE would end the idle round before the next tick was reached.
  if ((count & 15) != 15) return TRUE;
  CFrameWnd* frame = GetMainFrame();
  auto* doc = frame ? dynamic_cast<CMosaroDoc*>(frame->GetActiveDocument()) : nullptr;
  return doc && doc->IdleTick() ? TRUE : FALSE;
}

void MosaroApp::OnAppAbout() {
  HWND owner = GetMainWindow() ? GetMainWindow()->HWindow : nullptr;
  ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT), owner,
                    [](HWND dialog, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
                      if (msg == WM_INITDIALOG) return TRUE;
                      if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
                        ::EndDialog(dialog, LOWORD(wp));
                        return TRUE;
                      }
                      return FALSE;
                    },
                    0);
}

}  // namespace mosaro
