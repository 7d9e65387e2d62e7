// TApplication: the program object. It owns the main window, runs the message loop with
// its pre-translation (accelerators, dialog keys, MDI keys) and idle steps, takes commands
// that no window handles (it is the last stop of command routing) and the messages that
// its main window does not answer (also when a modal loop dispatches them), deletes windows that
// were shut down once their messages are over, and carries exceptions that a handler threw
// inside a window procedure across the platform's code to the loop, which shows a TXOwl
// and goes on.
//
// The program entry calls OwlMain(argc, argv), which a program defines; it usually
// constructs its application and returns Run().
#pragma once
#include <windows.h>
#include <exception>
#include <vector>

#include "platform/classlib/TEventHandler.h"
#include "platform/classlib/TModule.h"

class TWindow;
class TXOwl;

// The platform's exit command: handled by frames, closes the main window.
const UINT CM_EXIT = 24310;

class TApplication : public TModule, public TEventHandler {
 public:
  explicit TApplication(const char* name = nullptr, HINSTANCE instance = nullptr,
                        HINSTANCE prevInstance = nullptr, const char* cmdLine = nullptr,
                        int cmdShow = -1);
  ~TApplication() override;

  // The one application of the running program (nullptr before and after it).
  static TApplication* Current();

  TWindow* GetMainWindow() const { return MainWindow; }
  // Makes w the main window and answers the old one (not deleted).
  TWindow* SetMainWindow(TWindow* w);

  virtual bool CanClose();
  virtual int Run();
  virtual int MessageLoop();
  virtual bool IdleAction(long idleCount);
  virtual void ProcessMsg(MSG& msg);
  virtual bool ProcessAppMsg(MSG& msg);
  virtual void PreProcessMenu(HMENU menu) { (void)menu; }
  virtual void InitApplication() {}
  virtual void InitInstance();
  virtual void InitMainWindow();
  virtual int TermInstance(int status) { return status; }

  // Handles every message waiting in the queue; answers whether there was any. A WM_QUIT
  // ends the running message loop. Long operations call it to keep windows alive.
  bool PumpWaitingMessages();
  bool BreakMessageLoop;
  WPARAM MessageLoopResult;

  // Exceptions across the platform's code: kept here by the window procedure.
  void SuspendThrow(std::exception_ptr e);
  void ResumeThrow();
  bool HasSuspendedThrow() const { return (bool)suspended_; }

  // A window that was shut down; deleted when the current message is over (a message
  // handled inside a long operation's pump does not count: the window whose handler
  // pumps may be the one that was shut down).
  void Condemn(TWindow* w);
  void Uncondemn(TWindow* w);
  void DeleteCondemned();

  int nCmdShow;
  HINSTANCE hPrevInstance;
  const char* lpCmdLine;

 protected:
  TWindow* MainWindow;
  // Shows a TXOwl that reached the message loop (its text in a stop box) and goes on.
  virtual void ShowUnhandled(TXOwl& x);

 private:
  std::exception_ptr suspended_;
  std::vector<TWindow*> condemned_;
  // Messages being handled by PumpWaitingMessages (more than one: a handler pumps).
  int pumpDepth_ = 0;

  DECLARE_RESPONSE_TABLE(TApplication);
};

// Defined by the program.
int OwlMain(int argc, char* argv[]);
// The program entry's body: OwlMain inside the top-level exception handler.
int ClasslibRunOwlMain(int argc, char* argv[]);
