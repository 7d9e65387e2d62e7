/*
 * Turns a borrowed error log into list rows once the dialog's window exists. SetupWindow runs the
 * base set-up first, then sets the caption, columns, rows and position. The one- or two-column
 * choice made there also governs how the rows are filled, so the two steps must stay in agreement.
 */
#include "phx/controls/ErrorDialog.h"

#include <commctrl.h>

#include "phx/controls/ControlTexts.h"
#include "phx/controls/PhxErrorLog.h"
#include "platform/classlib/TListWindow.h"

ErrorDialog::ErrorDialog(TWindow* owner, PhxErrorLog& log)
    : SzDialog(kErrorDialogId, owner, true), log_(log), list_(new TListWindow(this, kErrorListId)) {}

void ErrorDialog::ColumnWidths(int clientWidth, int32_t weight1, int32_t weight2, int& first,
                               int& second) {
  // Summed and multiplied in 64 bits so large weights cannot overflow. Division truncates: width
  // 100 with weights 1 and 2 gives 33 and 66, leaving a pixel unused.
  long long sum = (long long)weight1 + weight2;
  if (sum == 0) sum = 1;
  first = (int)(clientWidth * (long long)weight1 / sum);
  second = (int)(clientWidth * (long long)weight2 / sum);
}

void ErrorDialog::SetupWindow() {
  SzDialog::SetupWindow();
  SetCaption(log_.Caption().c_str());
  ::SetWindowTextA(GetHandle(), log_.Caption().c_str());

  RECT client;
  ::GetClientRect(list_->GetHandle(), &client);
  // Running out of memory forces one column, since its single row has no name to show.
  const bool two = log_.TwoColumns() && !log_.OutOfMemory();
  if (two) {
    int first, second;
    ColumnWidths(client.right, log_.ColumnWeight(0), log_.ColumnWeight(1), first, second);
    list_->InsertColumn(0, log_.ColumnTitle(0).c_str(), first);
    list_->InsertColumn(1, log_.ColumnTitle(1).c_str(), second);
  } else {
    // Title 1 heads the message text, which is what the only column holds.
    list_->InsertColumn(0, log_.ColumnTitle(1).c_str(), client.right);
  }

  if (log_.OutOfMemory()) {
    list_->InsertItem(controltexts::kErrorOutOfMemory);
  } else {
    for (PhxErrorInfo* e = log_.First(); e; e = PhxErrorLog::Next(e)) {
      if (two) {
        const int row = list_->InsertItem(e->Name().c_str());
        list_->SetItemText(row, 1, e->Message().c_str());
      } else {
        list_->InsertItem(e->Message().c_str());
      }
    }
  }

  RECT desktop, own;
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  ::GetWindowRect(GetHandle(), &own);
  const int w = own.right - own.left, h = own.bottom - own.top;
  ::SetWindowPos(GetHandle(), nullptr, desktop.left + (desktop.right - desktop.left - w) / 2,
                 desktop.top + (desktop.bottom - desktop.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ErrorDialog::LayoutControls(int dx, int dy) {
  // The list takes both size changes, the buttons the horizontal one alone.
  MoveControl(IDOK, dx, 0, 0, 0);
  MoveControl(9, dx, 0, 0, 0);  // a help button, when the dialog has one
  MoveControl(kErrorListId, 0, 0, dx, dy);
}
