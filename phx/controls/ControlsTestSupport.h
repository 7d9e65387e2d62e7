// Test support of the control and dialog tests: one application object for the whole test
// program, a pump, and a way to act on a modal dialog while its loop runs.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "albumbase/testing/BoxRecorder.h"
#include "phx/core/base/AlbumMessages.h"

class TApplication;

namespace ctltest {

// The test program's application (made on first use; no main window).
TApplication& App();
// Handles waiting messages for about `ms` milliseconds.
void Pump(int ms = 0);
// Pumps until done() holds or `ms` milliseconds have passed; answers done().
bool PumpUntil(const std::function<bool()>& done, int ms = 3000);

// Runs `run`, which opens a modal dialog; once a visible dialog of this thread shows,
// `whileOpen` gets its handle (and should end it). Answers whether a dialog showed.
bool WhileModal(const std::function<void()>& run, const std::function<void(HWND)>& whileOpen);
// The visible dialog windows ("#32770") of this thread.
std::vector<HWND> ThreadDialogs();

// Message boxes shown through the album program's message functions, answered with OK; a
// failure's text by the album program's rule.
struct BoxRecorder : albumtest::BoxRecorder {
  BoxRecorder() : albumtest::BoxRecorder(&AlbumMessages()) {}
};

std::string WindowText(HWND h);
RECT ChildRect(HWND parent, int id);  // in the parent's client coordinates

}  // namespace ctltest
