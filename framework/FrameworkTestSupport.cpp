/*
 * Supplies the window tests with a recording host, an application and a message pump. The host is
 * registered while the program's static objects are built, and Reset returns it to its starting
 * answers between tests. The exit counter is shared by the whole file: the build's frame raises it
 * through CountExitCommand and TestAppl reads it back.
 */
#include "framework/FrameworkTestSupport.h"

#include <cstdio>

#include "framework/DialogGeometry.h"
#include "framework/FrameworkIds.h"
#include "framework/SharedFont.h"
#include "platform/classlib/TApplication.h"

namespace fwtest {

namespace {

int gExitCommands = 0;

// Fonts the framework cannot mistake for the system's: distinct sizes of one face.
SharedFont gTestDialogFont(17, "ＭＳ Ｐゴシック");
SharedFont gTestWindowFont(11, "ＭＳ Ｐゴシック");

TestHost& RegisteredHost() {
  static TestHost host;
  return host;
}

// Must stay below the two fonts: objects of one file are built in order of definition, and Reset
// asks both fonts for their handles.
const bool gRegistered = [] {
  RegisteredHost().Reset();
  SetFrameworkHost(&RegisteredHost());
  return true;
}();

void Note(std::vector<std::string>& calls, const char* format, int a, int b = 0) {
  char line[64];
  std::snprintf(line, sizeof line, format, a, b);
  calls.push_back(line);
}

}  // namespace

TestHost& Host() { return RegisteredHost(); }

void TestHost::Reset() {
  *this = TestHost();
  // The assignment above also cleared the fonts to null, so they are set again after it.
  dialogFont = gTestDialogFont.Get();
  windowFont = gTestWindowFont.Get();
}

TWindow* TestHost::DialogParent(TWindow* given) {
  if (given) return given;
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

void TestHost::PlaceWindow(int& x, int& y, int, int) {
  // Noted before x is replaced, so the log shows the code that was passed in, not the resulting
  // place.
  Note(calls, "place %d", x);
  if (x == 0x20000000) {
    x = 11, y = 12;
  } else if (x == 0x40000000) {
    x = 21, y = 22;
  } else if (x == 0x4000000) {
    x = 31, y = 32;
  } else if (x > 600) {
    x = 600;
  }
}

void TestHost::FitComboLists(HWND dialog) {
  calls.push_back("fit combo lists");
  GrowComboLists(dialog, 20, 2000);
}

int TestHost::ShowHelp(HWND, int key, int command) {
  Note(calls, "help %d %d", key, command);
  return helpAnswer;
}

void TestHost::ModalDialogOpening(bool first) { Note(calls, "opening %d", first); }
void TestHost::ModalDialogClosed(bool last) { Note(calls, "closed %d", last); }

TWindow* TestHost::MakeStatusBarTool(TWindow* statusWindow) {
  TWindow* tool = new TWindow(statusWindow, nullptr);
  tool->Attr.Style = WS_CHILD | WS_CLIPSIBLINGS;
  tool->Attr.W = 94;
  tool->Attr.H = 22;
  return tool;
}

int TestAppl::ExitCommands() const { return gExitCommands; }
void CountExitCommand() { ++gExitCommands; }

TestAppl::~TestAppl() = default;

void TestAppl::InitMainWindow() {
  frame_ = MakeTestFrame();
  // Without this, exit commands counted for an earlier application would carry over into the next
  // one.
  gExitCommands = 0;
  frame_->Attr.X = 0;
  frame_->Attr.Y = 0;
  frame_->Attr.W = 800;
  frame_->Attr.H = 600;
  SetMainWindow(frame_);
}

void TestAppl::Start() {
  nCmdShow = SW_SHOWNORMAL;
  InitInstance();
}

void Pump(TApplication* app) {
  app->PumpWaitingMessages();
  app->DeleteCondemned();
}

bool PumpUntil(TApplication* app, const std::function<bool()>& done, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // The unsigned difference stays right when the tick count wraps. The condition gets a last
    // look, as it may have come true since the loop's test.
    if (GetTickCount() - start > milliseconds) return done();
    if (!app->PumpWaitingMessages()) {
      // Waking after at most 20 ms lets a condition that changes without a message be noticed.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    app->DeleteCondemned();
  }
  return true;
}

}  // namespace fwtest
