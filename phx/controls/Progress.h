// Progress: the scope of a long operation on the window thread. While any Progress lives
// the main window's status bar shows a progress text and a gauge, the wait cursor is
// shown, user input is held off (an input lock) and folder monitoring waits (a
// monitoring lock). Progress objects nest: only the outermost one owns the display and the
// cursor; inner ones add their locks and step the same display. Each step pumps the
// thread's waiting messages so that the windows repaint.
#pragma once
#include <windows.h>

#include "phx/core/base/PhxLocks.h"

class StatusWindow;
class Indicator;

class Progress {
 public:
  Progress(const char* text, int total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // The kinds of item names an operation shows.
  enum Kind { kRegister = 1, kUpdate, kCopy, kMove, kDelete, kSave, kImport, kPrepare };
  // Names the item being worked on: " 登録中：name " and so on (any other kind: the name).
  static void SetMessage(const char* name, int kind);
  // `done` of `total` straight to the gauge, then pumps.
  static void Step(int done, int total);
  // A position inside the range of SetRange; pumps except in the set-up run.
  static void SetPos(int position);
  static void SetRange(int minimum, int maximum);
  static bool IsActive();

  // The display of the outermost Progress, none outside one or when it could not be made.
  static Indicator* CurrentIndicator();
  // Formats the progress text as SetMessage shows it (at most 519 bytes, cut on a whole
  // character).
  static void FormatMessage(char* out, size_t size, const char* name, int kind);

 private:
  PhxMonitoringLock monitoring_;
  PhxInputLock input_;
};

// Remembers the current cursor and sets it back at the end; the named form also sets a
// cursor of the module for the scope.
class StoreCursor {
 public:
  StoreCursor();
  StoreCursor(const char* cursorName, HINSTANCE module);
  ~StoreCursor();
  StoreCursor(const StoreCursor&) = delete;
  StoreCursor& operator=(const StoreCursor&) = delete;

 private:
  HCURSOR previous_;
};

// The main text of the status bar (the program-wide one when none is given): none when it
// is empty or there is no status bar.
const char* GetStatusText(StatusWindow* status = nullptr);
// Sets the main text (a null text shows the bar's default text) and repaints at once.
void ShowStatusText(const char* text, StatusWindow* status = nullptr);
