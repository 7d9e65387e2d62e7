/*
 * Keeps one shared progress display for nested operations. The constructor that raises the nesting
 * count from zero swaps the cursor and creates the Indicator, and the destructor that brings the
 * count back to zero undoes both. The static calls reach that Indicator through a global pointer,
 * so code deep inside an operation needs no Progress object at hand; without an Indicator they
 * leave the display alone. StoreCursor and the two status text functions stand apart from this
 * state.
 */
#include "phx/controls/Progress.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "framework/StatusWindow.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxSjis.h"
#include "platform/classlib/TApplication.h"

namespace {

// Program-wide progress state, window thread only.
int gNesting = 0;
// Null means there is nothing to put back.
HCURSOR gSavedCursor = nullptr;
// Owned by the outermost Progress, which creates and deletes it.
Indicator* gIndicator = nullptr;

constexpr size_t kMessageSize = 520;

void Pump() {
  if (TApplication* app = TApplication::Current()) app->PumpWaitingMessages();
}

bool InSetupRun() {
  // Without a link, or without its callback, the run counts as an ordinary one.
  const PhxAppLink* link = GetAppLink();
  return link && link->isSetupRun && link->isSetupRun();
}

const char* MessageFormat(int kind) {
  switch (kind) {
    case Progress::kRegister: return " 登録中：%s ";
    case Progress::kUpdate: return " 更新中：%s ";
    case Progress::kCopy: return " ｺﾋﾟｰ中：%s ";
    case Progress::kMove: return " 移動中：%s ";
    case Progress::kDelete: return " 削除中：%s ";
    case Progress::kSave: return " 保存中：%s ";
    case Progress::kImport: return " ｲﾝﾎﾟｰﾄ中：%s ";
    case Progress::kPrepare: return " 準備中：%s ";
    default: return "%s";
  }
}

}  // namespace

Progress::Progress(const char* text, int total) {
  // The count goes up before the test result is used, so an inner object leaves here with its lock
  // members taken and its text and total ignored.
  if (gNesting++ != 0) return;
  if (HCURSOR wait = ::LoadCursorA(nullptr, IDC_WAIT)) gSavedCursor = ::SetCursor(wait);
  if (gIndicator) return;
  try {
    gIndicator = new Indicator(text);
    gIndicator->SetGauge(0, total);
  } catch (...) {
    // Without a display the operation still runs, with its locks.
    delete gIndicator;
    // A throw from the Indicator's constructor leaves the pointer null already; one from SetGauge
    // leaves a finished object, which the delete removes.
    gIndicator = nullptr;
  }
}

Progress::~Progress() {
  if (--gNesting != 0) return;
  if (gSavedCursor) {
    ::SetCursor(gSavedCursor);
    gSavedCursor = nullptr;
  }
  Indicator* indicator = gIndicator;
  // Cleared before the delete, so that code run by the Indicator's destructor finds no current
  // display.
  gIndicator = nullptr;
  delete indicator;
  // The locks end after this body: the input lock first, then the monitoring lock.
}

void Progress::FormatMessage(char* out, size_t size, const char* name, int kind) {
  if (size == 0) return;
  // The first call only measures; the second writes into a string of that length, its terminator
  // landing on the string's own.
  const int needed = std::snprintf(nullptr, 0, MessageFormat(kind), name ? name : "");
  std::string text(needed > 0 ? (size_t)needed : 0, '\0');
  std::snprintf(&text[0], text.size() + 1, MessageFormat(kind), name ? name : "");
  size_t length = text.size();
  // A name too long is cut before the character that would not fit whole.
  if (length > size - 1) length = sjis::CharStart(text.c_str(), size - 1);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

void Progress::SetMessage(const char* name, int kind) {
  if (!gIndicator) return;
  char text[kMessageSize];
  FormatMessage(text, sizeof text, name, kind);
  gIndicator->SetText(text);
}

void Progress::Step(int done, int total) {
  // The pumping below happens even when there is no display.
  if (gIndicator) gIndicator->SetGauge(done, total);
  Pump();
}

void Progress::SetPos(int position) {
  if (gIndicator) gIndicator->SetPos(position);
  if (!InSetupRun()) Pump();
}

void Progress::SetRange(int minimum, int maximum) {
  if (gIndicator) gIndicator->SetRange(minimum, maximum);
  Pump();
}

bool Progress::IsActive() { return gNesting > 0; }

Indicator* Progress::CurrentIndicator() { return gIndicator; }

// ---- StoreCursor -------------------------------------------------------------------------

StoreCursor::StoreCursor() : previous_(::GetCursor()) {}

StoreCursor::StoreCursor(const char* cursorName, HINSTANCE module) : previous_(::GetCursor()) {
  if (!cursorName) return;
  if (HCURSOR cursor = ::LoadCursorA(module, cursorName)) ::SetCursor(cursor);
}

StoreCursor::~StoreCursor() {
  // Null when no cursor was shown at the start; the cursor is then left as it is.
  if (previous_) ::SetCursor(previous_);
}

// ---- the status bar's main text ------------------------------------------------------------

const char* GetStatusText(StatusWindow* status) {
  if (!status) status = StatusWindow::Main();
  if (!status) return nullptr;
  StatusGadget* part = status->Part(StatusWindow::kGuidancePart);
  if (!part || part->GetText().empty()) return nullptr;
  return part->GetText().c_str();
}

void ShowStatusText(const char* text, StatusWindow* status) {
  if (!status) status = StatusWindow::Main();
  if (!status) return;
  status->SetGuidanceText(text);
  // Paints without waiting for the message loop, which a busy caller may not reach for a while.
  if (status->GetHandle()) ::UpdateWindow(status->GetHandle());
}
