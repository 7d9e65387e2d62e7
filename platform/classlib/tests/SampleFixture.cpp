#include "platform/classlib/tests/SampleFixture.h"

#include <typeinfo>

#include "platform/classlib/TWindow.h"

std::vector<ShownBox> gShownBoxes;

int RecordingMessageBox(HWND, const char* text, const char* caption, UINT type) {
  gShownBoxes.push_back({text ? text : "", caption ? caption : "", type});
  return IDOK;
}

void SampleFixture::SetUp() {
  gSampleLog.clear();
  gShownBoxes.clear();
  SetClasslibMessageBoxHook(RecordingMessageBox);
  app.reset(new TSampleApp);
  app->nCmdShow = SW_SHOWNORMAL;
  try {
    app->InitInstance();
  } catch (TXWindow& x) {
    ADD_FAILURE() << "window not made: " << (x.GetWindow() ? x.GetWindow()->GetClassName() : "?")
                  << " " << (x.GetWindow() && x.GetWindow()->Title ? x.GetWindow()->Title : "-") << " parent " << (x.GetWindow() && x.GetWindow()->Parent ? x.GetWindow()->Parent->GetClassName() : "none") << " error " << ::GetLastError();
    try {
      app->ResumeThrow();
    } catch (std::exception& e) {
      ADD_FAILURE() << "held: " << typeid(e).name() << " " << e.what();
    }
    throw;
  }
  Pump();
}

void SampleFixture::TearDown() {
  app.reset();
  SetClasslibMessageBoxHook(nullptr);
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

void SampleFixture::Pump() {
  app->PumpWaitingMessages();
  app->IdleAction(0);
}

void SampleFixture::RunLoop() {
  ::PostQuitMessage(0);
  app->MessageLoop();
}
