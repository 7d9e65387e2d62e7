// The retouch build's test application: an MDI frame.
#include "framework/FrameworkIds.h"
#include "framework/FrameworkTestSupport.h"
#include "platform/classlib/TMDI.h"

namespace fwtest {

namespace {

class TestFrame : public TMDIFrame {
 public:
  // The frame classes are virtual bases: the most derived class builds them.
  TestFrame() : TestFrame(new TMDIClient((TModule*)nullptr)) {}
  explicit TestFrame(TMDIClient* client)
      : TWindow((TWindow*)nullptr, "FrameworkTest"),
        TFrameWindow(nullptr, "FrameworkTest", client),
        TMDIFrame("FrameworkTest", TResId(1), *client) {}
  LRESULT EvCommand(UINT id, HWND ctl, UINT code) override {
    if (id == kCmdExit && !ctl) {
      CountExitCommand();
      return 0;
    }
    return TMDIFrame::EvCommand(id, ctl, code);
  }
};

}  // namespace

TestAppl::TestAppl() : RDocAppl("FrameworkTest") {}

TFrameWindow* MakeTestFrame() { return new TestFrame; }

}  // namespace fwtest
