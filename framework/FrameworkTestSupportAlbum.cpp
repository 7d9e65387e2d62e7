// The album build's test application: a plain frame whose client holds the document windows.
#include "framework/FrameworkIds.h"
#include "framework/FrameworkTestSupport.h"

namespace fwtest {

namespace {

class TestFrame : public TFrameWindow {
 public:
  explicit TestFrame(TWindow* client) : TFrameWindow(nullptr, "FrameworkTest", client) {}
  LRESULT EvCommand(UINT id, HWND ctl, UINT code) override {
    if (id == kCmdExit && !ctl) {
      CountExitCommand();
      return 0;
    }
    return TFrameWindow::EvCommand(id, ctl, code);
  }
};

}  // namespace

TestAppl::TestAppl() : RDocAppl("FrameworkTest", 2) {}

TFrameWindow* MakeTestFrame() {
  TWindow* client = new TWindow((TWindow*)nullptr, nullptr);
  client->Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  return new TestFrame(client);
}

}  // namespace fwtest
