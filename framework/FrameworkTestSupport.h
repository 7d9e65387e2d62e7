// Test support of the framework's window tests: an application with a main frame whose
// client holds the document windows (an MDI client in the retouch build), and a pump that
// runs the message loop's work until a condition holds or time runs out.
#pragma once
#include <windows.h>

#include <functional>

#include "framework/RDocAppl.h"
#include "framework/RDocData.h"
#include "platform/classlib/TFrameWindow.h"

namespace fwtest {

class TestAppl : public RDocAppl {
 public:
  TestAppl();
  ~TestAppl() override;
  void InitMainWindow() override;
  // Builds and shows the main window as the program's start-up does.
  void Start();
  TFrameWindow* Frame() const { return frame_; }
  // Exit commands that reached the main window (counted, not carried out).
  int ExitCommands() const;

 private:
  TFrameWindow* frame_ = nullptr;
};

// A document whose states and answers the test sets.
class TestDoc : public RDocData {
 public:
  explicit TestDoc(RDocAppl* app) : RDocData(app) {}
  bool IsTitled() override { return titled; }
  bool IsModified() override { return modified; }
  bool CanClose(bool closing) override {
    ++asked;
    lastClosing = closing;
    return allowClose;
  }
  bool titled = true;
  bool modified = false;
  bool allowClose = true;
  int asked = 0;
  bool lastClosing = false;
};

// Runs the application's message work until done() or the time is up; answers done().
bool PumpUntil(TApplication* app, const std::function<bool()>& done, DWORD milliseconds = 3000);
// Runs every waiting message once.
void Pump(TApplication* app);

}  // namespace fwtest
