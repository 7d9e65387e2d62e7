/*
 * Shows a one-line notice in a dialog sized to its text and closes it with IDOK when timer 1
 * fires. SetupWindow measures the text, centres the window and starts the timer; EvTimer or
 * Destroy stops it, and timerId_ is 0 whenever no timer is running. ShowTimedMessage owns the
 * dialog for one modal run and handles whatever is thrown out of it.
 */
#include "rtx/controls/MessageDialog.h"

#include <cstdio>

#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/controls/ControlDrawing.h"
#include "rtx/controls/RtxControlsIds.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/base/Messages.h"

namespace {

std::string LoadText(UINT id) {
  char text[512] = "";
  ::LoadStringA(::GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}

}  // namespace

DEFINE_RESPONSE_TABLE1(MessageDialog, RDialog)
  EV_WM_TIMER,
END_RESPONSE_TABLE;

MessageDialog::MessageDialog(TWindow* parent, const char* text, int32_t timeoutMs)
    : RDialog(parent, IDD_RTX_TIMED_MESSAGE), text_(text ? text : ""), timeout_(timeoutMs) {}

MessageDialog::MessageDialog(TWindow* parent, UINT stringId, int32_t timeoutMs)
    : MessageDialog(parent, LoadText(stringId).c_str(), timeoutMs) {}

void MessageDialog::SetupWindow() {
  RDialog::SetupWindow();
  PlaceForText();
  if (!::SetTimer(HWindow, 1, UINT(timeout_), nullptr)) {
    char text[512];
    // The resource string serves as the format and receives the notice's own text; the result is
    // cut at 511 bytes.
    std::snprintf(text, sizeof text, LoadText(IDS_RTX_WINDOW_FAILED).c_str(), text_.c_str());
    throw TXOwl(std::string(text), IDS_RTX_WINDOW_FAILED);
  }
  timerId_ = 1;
}

void MessageDialog::PlaceForText() {
  SIZE extent{};
  const ScopedGetDC dc(HWindow);
  HGDIOBJ old = ::SelectObject(dc.Get(), (HFONT)::SendMessageA(HWindow, WM_GETFONT, 0, 0));
  ::GetTextExtentPoint32A(dc.Get(), text_.data(), int(text_.size()), &extent);
  ::SelectObject(dc.Get(), old);
  // Widen one dialog unit at a time until the text fits, then leave 20 units of margin.
  RECT units{0, 0, 0, 18};
  // With a dialog base width of 8 pixels a unit is 2 pixels: a text of 101 pixels stops the loop
  // at 51 units (102 pixels), and the margin makes it 71 units, 142 pixels.
  for (;;) {
    RECT pixels = units;
    ::MapDialogRect(HWindow, &pixels);
    if (pixels.right - pixels.left >= extent.cx) break;
    ++units.right;
  }
  units.right += 20;
  ::MapDialogRect(HWindow, &units);
  const LONG style = ::GetWindowLongA(HWindow, GWL_STYLE);
  const LONG exStyle = ::GetWindowLongA(HWindow, GWL_EXSTYLE);
  ::AdjustWindowRectEx(&units, DWORD(style), FALSE, DWORD(exStyle));
  // AdjustWindowRectEx moves left and top outwards by the border, so the window's size is the
  // difference of the edges.
  const int width = units.right - units.left, height = units.bottom - units.top;
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  ::SetWindowPos(HWindow, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MessageDialog::Destroy(int retVal) {
  if (timerId_ && HWindow) ::KillTimer(HWindow, UINT_PTR(timerId_));
  timerId_ = 0;
  RDialog::Destroy(retVal);
}

void MessageDialog::EvTimer(UINT id) {
  // A tick still queued after the timer was stopped finds timerId_ 0 and is dropped, so the dialog
  // closes once.
  if (timerId_ == 0 || id != UINT(timerId_)) return;
  ::KillTimer(HWindow, UINT_PTR(timerId_));
  timerId_ = 0;
  CloseWindow(IDOK);
}

void MessageDialog::Paint(TDC& paintDc, bool erase, TRect& rect) {
  RDialog::Paint(paintDc, erase, rect);
  HDC dc = paintDc;
  RECT client;
  ::GetClientRect(HWindow, &client);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, OneShotMode ? RGB(255, 255, 255) : ::GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old = ::SelectObject(dc, (HFONT)::SendMessageA(HWindow, WM_GETFONT, 0, 0));
  ::DrawTextA(dc, text_.c_str(), -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::SelectObject(dc, old);
  DrawRaisedClientEdge(dc, client);
}

void ShowTimedMessage(const char* text, int32_t timeoutMs) {
  MessageDialog* dialog = new MessageDialog(nullptr, text, timeoutMs);
  try {
    dialog->Execute();
  } catch (const TXOwl& failure) {
    // The window may already exist when SetupWindow throws, so it is destroyed before the object
    // is deleted.
    dialog->Destroy(IDCANCEL);
    ShowMessageText(failure.what());
  } catch (...) {
    dialog->Destroy(IDCANCEL);
  }
  delete dialog;
}

