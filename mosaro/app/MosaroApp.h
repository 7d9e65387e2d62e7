// The composition program's application: every floating-point exception masked for the
// whole run, the one document with its main window made through the document template,
// the photos of the command line (each a path with an optional "/90", "/180" or "/270")
// registered once the window shows, the about box, and the idle ticks that draw the
// composition a step at a time.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/classlib/docview/CWinApp.h"

namespace mosaro {

// Every parameter is a photo, also one the command line would take for a flag; the shell
// command stays a new document.
class MosaroCommandLineInfo : public CCommandLineInfo {
 public:
  void ParseParam(const char* param, BOOL, BOOL) override { photos.push_back(param); }
  std::vector<std::string> photos;
};

class MosaroApp : public CWinApp {
 public:
  MosaroApp();
  ~MosaroApp() override;

  void InitInstance() override;
  // Every 16th idle step the document's views draw a step and the engine examines its
  // photos; true while a view has more to draw.
  BOOL OnIdle(long count) override;
  // The about box, modal over the main window.
  void OnAppAbout();

 private:
  unsigned savedControlWord_;

  DECLARE_RESPONSE_TABLE(MosaroApp);
};

}  // namespace mosaro
