#include "framework/FrameworkTestSupport.h"

#include <cstdio>

#include "framework/DialogGeometry.h"
#include "framework/FrameworkIds.h"
#include "framework/SharedFont.h"
#include "platform/classlib/TApplication.h"

#ifndef FRAMEWORK_ALBUM_BUILD
#include "platform/classlib/TMDI.h"
#endif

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

#ifdef FRAMEWORK_ALBUM_BUILD
using FrameBase = TFrameWindow;
#else
using FrameBase = TMDIFrame;
#endif

// The main window of the tests: the exit command is counted instead of closing it.
class TestFrame : public FrameBase {
 public:
#ifdef FRAMEWORK_ALBUM_BUILD
  explicit TestFrame(TWindow* client) : TFrameWindow(nullptr, "FrameworkTest", client) {}
#else
  // The frame classes are virtual bases: the most derived class builds them.
  TestFrame() : TestFrame(new TMDIClient((TModule*)nullptr)) {}
  explicit TestFrame(TMDIClient* client)
      : TWindow((TWindow*)nullptr, "FrameworkTest"),
        TFrameWindow(nullptr, "FrameworkTest", client),
        TMDIFrame("FrameworkTest", TResId(1), *client) {}
#endif
  LRESULT EvCommand(UINT id, HWND ctl, UINT code) override {
    if (id == kCmdExit && !ctl) {
      ++gExitCommands;
      return 0;
    }
    return FrameBase::EvCommand(id, ctl, code);
  }
};

}  // namespace

TestHost& Host() { return RegisteredHost(); }

void TestHost::Reset() {
  *this = TestHost();
  dialogFont = gTestDialogFont.Get();
  windowFont = gTestWindowFont.Get();
}

TWindow* TestHost::DialogParent(TWindow* given) {
  if (given) return given;
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

void TestHost::PlaceWindow(int& x, int& y, int, int) {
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

#ifdef FRAMEWORK_ALBUM_BUILD
TestAppl::TestAppl() : RDocAppl("FrameworkTest", 2) {}
#else
TestAppl::TestAppl() : RDocAppl("FrameworkTest") {}
#endif

TestAppl::~TestAppl() = default;

void TestAppl::InitMainWindow() {
#ifdef FRAMEWORK_ALBUM_BUILD
  TWindow* client = new TWindow((TWindow*)nullptr, nullptr);
  client->Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  frame_ = new TestFrame(client);
#else
  frame_ = new TestFrame;
#endif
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
    if (GetTickCount() - start > milliseconds) return done();
    if (!app->PumpWaitingMessages()) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    app->DeleteCondemned();
  }
  return true;
}

}  // namespace fwtest
