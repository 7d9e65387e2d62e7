// The program entry of programs built on the document face: the class library's entry
// (classlib_main) runs OwlMain, which runs the program's one CWinApp.
#include "platform/classlib/TXOwl.h"
#include "platform/classlib/docview/CWinApp.h"

int OwlMain(int, char*[]) {
  CWinApp* app = CWinApp::Current();
  if (!app) return -1;
  return app->Run();
}
