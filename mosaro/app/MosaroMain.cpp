// The composition program's application: every floating-point exception masked for the
// whole run, the one document with its main window made through the document template,
// the window where it was last closed, and the photos of the command line (each a path
// with an optional "/90", "/180" or "/270") registered once the window shows.
#include <windows.h>

#include <float.h>

#include <string>
#include <vector>

#include "mosaro/app/MosaroDoc.h"
#include "mosaro/app/MosaroFrame.h"
#include "mosaro/app/MosaroIds.h"
#include "mosaro/app/MosaroProfile.h"
#include "platform/classlib/docview/CWinApp.h"

namespace {

using mosaro::MosaroDoc;
using mosaro::MosaroFrame;

// Every parameter is a photo, also one the command line would take for a flag; the shell
// command stays a new document.
class MosaroCommandLineInfo : public CCommandLineInfo {
 public:
  void ParseParam(const char* param, BOOL, BOOL) override { photos.push_back(param); }
  std::vector<std::string> photos;
};

class MosaroApp : public CWinApp {
 public:
  MosaroApp() : CWinApp(mosaro::kApplicationName), savedControlWord_(_controlfp(0, 0)) {
    _controlfp(_MCW_EM, _MCW_EM);
  }
  ~MosaroApp() override { _controlfp(savedControlWord_, _MCW_EM); }

  void InitInstance() override {
    EnableControlContainer();
    Enable3dControls();
    m_strHelpFilePath = mosaro::MosaroProfile::Program().ProgramFolder() + "\\PHX.HLP";
    AddDocTemplate(new CSingleDocTemplate(IDR_MOSARO, DOCVIEW_RUNTIME_CLASS(MosaroDoc),
                                          DOCVIEW_RUNTIME_CLASS(MosaroFrame), nullptr));
    MosaroCommandLineInfo info;
    ParseCommandLine(info);
    // The frame shows itself where it was last closed (or normally) as it is made.
    if (!ProcessShellCommand(info)) return;
    CFrameWnd* frame = GetMainFrame();
    auto* doc = frame ? dynamic_cast<MosaroDoc*>(frame->GetActiveDocument()) : nullptr;
    if (doc && !info.photos.empty()) doc->RegisterPhotos(info.photos);
  }

 private:
  unsigned savedControlWord_;
};

MosaroApp theApp;

}  // namespace
