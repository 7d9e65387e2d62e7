// Test support of the framework's window tests: the test host the framework asks while the
// tests run, an application with a main frame whose client holds the document windows (an
// MDI client in the retouch build), and a pump that runs the message loop's work until a
// condition holds or time runs out.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/FrameworkHost.h"
#include "framework/RDocAppl.h"
#include "framework/RDocData.h"
#include "platform/classlib/TFrameWindow.h"

namespace fwtest {

// The host of the tests, registered before any test runs. Its answers are plain fields the
// tests set; what the framework asked of it is written to calls, one line a call
// ("opening 1", "closed 0", "help 100 2", "place 536870912", ...).
class TestHost : public FrameworkHost {
 public:
  // Back to the answers every test starts from; forgets the calls.
  void Reset();

  HFONT DialogFont() override { return dialogFont; }
  HFONT WindowFont() override { return windowFont; }
  TWindow* DialogParent(TWindow* given) override;
  // Position codes go to fixed places: cursor (11, 12), centre (21, 22), corner (31, 32);
  // a position is pulled left to at most 600.
  void PlaceWindow(int& x, int& y, int width, int height) override;
  void FitComboLists(HWND dialog) override;
  int ShowHelp(HWND window, int key, int command) override;
  void ModalDialogOpening(bool first) override;
  void ModalDialogClosed(bool last) override;
  bool OneShotMode() override { return oneShot; }
  void EnterOneShotMode() override { oneShot = true; }
  COLORREF OneShotBackground() override { return RGB(0x33, 0x33, 0x33); }
  COLORREF WindowBackground() override { return windowBackground; }
  COLORREF PictureSurround(bool active) override { return active ? RGB(1, 2, 3) : RGB(4, 5, 6); }
  bool RulersShown() override { return rulers; }
  int RulerUnit() override { return rulerUnit; }
  void SetRulerUnit(int unit) override { rulerUnit = unit; }
  bool CenterPicture() override { return centre; }
  bool DarkScheme() override { return dark; }
  bool GreyScheme() override { return grey; }
  bool FrameMaximized() override { return maximised; }
  // A plain child window of 94 x 22 pixels, hidden until the status bar shows it.
  TWindow* MakeStatusBarTool(TWindow* statusWindow) override;
  bool StatusBarToolShown() override { return statusToolShown; }

  HFONT dialogFont = nullptr;
  HFONT windowFont = nullptr;
  int helpAnswer = 1;
  bool oneShot = false;
  COLORREF windowBackground = CLR_INVALID;
  bool rulers = false;
  int rulerUnit = 0;
  bool centre = true;
  bool dark = true;
  bool grey = false;
  bool maximised = true;
  bool statusToolShown = false;
  std::vector<std::string> calls;
};

// The one test host (registered with the framework at start-up).
TestHost& Host();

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

// The per-build part (FrameworkTestSupportAlbum.cpp, FrameworkTestSupportRetouch.cpp): the
// main frame of the build's kind, whose exit command is counted instead of carried out.
TFrameWindow* MakeTestFrame();
void CountExitCommand();

// Runs the application's message work until done() or the time is up; answers done().
bool PumpUntil(TApplication* app, const std::function<bool()>& done, DWORD milliseconds = 3000);
// Runs every waiting message once.
void Pump(TApplication* app);

}  // namespace fwtest
