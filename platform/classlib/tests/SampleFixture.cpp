/*
 * Starts a fresh sample application for each test and takes it down afterwards. SetUp clears both
 * records and installs the message box hook before the application exists, so boxes shown during
 * start-up are recorded too.
 */
#include "platform/classlib/tests/SampleFixture.h"

#include "platform/classlib/TWindow.h"

std::vector<ShownBox> gShownBoxes;

int RecordingMessageBox(HWND, const char* text, const char* caption, UINT type) {
  // A std::string cannot be built from a null pointer, so null becomes empty text.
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
    // Say which window could not be made (a display missing, a class not registered).
    TWindow* w = x.GetWindow();
    ADD_FAILURE() << "window not made: " << (w ? w->GetClassName() : "?") << " "
                  << (w && w->Title ? w->Title : "-") << ", error " << ::GetLastError();
    throw;
  }
  Pump();
}

void SampleFixture::TearDown() {
  app.reset();
  SetClasslibMessageBoxHook(nullptr);
  MSG msg;
  // Empties the thread's queue so that leftovers, a quit included, do not reach the next test.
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
