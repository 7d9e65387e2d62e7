#include "framework/FrameworkTestSupport.h"

#include "framework/FrameworkIds.h"

#ifndef FRAMEWORK_ALBUM_BUILD
#include "platform/classlib/TMDI.h"
#endif

namespace fwtest {

namespace {

int gExitCommands = 0;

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
