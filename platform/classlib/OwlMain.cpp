// The program entry of programs built on the class library: WinMain hands the command
// line to the program's OwlMain inside the top-level exception handler, which shows what
// escaped and ends the program with -1.
#include <windows.h>
#include <cstdlib>

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"

int ClasslibRunOwlMain(int argc, char* argv[]) {
  const char* caption = GetDefaultModule()->GetName();
  try {
    return OwlMain(argc, argv);
  } catch (TXOwl& x) {
    ShowClasslibMessage(nullptr, x.why().c_str(), caption, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  } catch (xmsg& x) {
    ShowClasslibMessage(nullptr, x.why().c_str(), caption, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  } catch (std::exception& x) {
    ShowClasslibMessage(nullptr, x.what(), caption, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  } catch (...) {
    std::string text = TXOwl::ResourceIdToString(nullptr, IDS_CLASSLIB_INTERNAL);
    ShowClasslibMessage(nullptr, text.c_str(), caption, MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  }
  return -1;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return ClasslibRunOwlMain(__argc, __argv);
}
