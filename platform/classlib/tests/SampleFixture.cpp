#include "platform/classlib/tests/SampleFixture.h"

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
  app->InitInstance();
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
