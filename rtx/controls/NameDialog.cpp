/*
 * Asks for a name in a modal dialog and hands it back through the caller's buffer. SetupWindow
 * fills the field from accepted_, and NameChanged then keeps accepted_ equal to the field, so the
 * name can still be read after the dialog has ended. AskNameDialog copies it out on OK and turns
 * exceptions into a message and false.
 */
#include "rtx/controls/NameDialog.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/classlib/TEdit.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/core/base/Messages.h"
#include "rtx/controls/NameDialogIds.h"

namespace {


std::string WindowText(HWND window) {
  const int length = ::GetWindowTextLengthA(window);
  std::vector<char> text((size_t)length + 1, '\0');
  ::GetWindowTextA(window, text.data(), length + 1);
  return text.data();
}

}  // namespace

DEFINE_RESPONSE_TABLE1(NameInDilg, RDialog)
  EV_CHILD_NOTIFY(IDC_NAME_FIELD, EN_CHANGE, NameChanged),
END_RESPONSE_TABLE;

NameInDilg::NameInDilg(const char* presentName, const char* startText, UINT textLimit, TWindow* parent)
    : RDialog(parent, IDD_NAME_ENTRY),
      field_(new TEdit(this, IDC_NAME_FIELD, textLimit + 1)),
      presentLabel_(new TStatic(this, IDC_NAME_PRESENT)),
      present_(presentName ? presentName : ""),
      accepted_(startText ? startText : ""),
      limit_(textLimit) {}

void NameInDilg::SetupWindow() {
  RDialog::SetupWindow();
  HWND label = presentLabel_->GetHandle();
  if (!present_.empty()) {
    // The label's own text is the format of the line ("現在の名前： %s").
    char format[256] = "";
    ::GetWindowTextA(label, format, sizeof format);
    char line[512];
    std::snprintf(line, sizeof line, format, present_.c_str());
    ::SetWindowTextA(label, line);
    accepted_ = present_;
  } else {
    ::ShowWindow(label, SW_HIDE);
  }
  // Cut to the limit before it goes into the field, so that accepted_ and the field start with the
  // same text.
  if (accepted_.size() > limit_) accepted_.resize(limit_);
  ::SetWindowTextA(field_->GetHandle(), accepted_.c_str());
  ::EnableWindow(::GetDlgItem(HWindow, IDOK), FALSE);
}

void NameInDilg::NameChanged() {
  const std::string text = WindowText(field_->GetHandle());
  // Setting the start text also raises EN_CHANGE; that text equals accepted_, so OK stays
  // disabled.
  if (text == accepted_) {
    ::EnableWindow(::GetDlgItem(HWindow, IDOK), FALSE);
    return;
  }
  accepted_ = text;
  ::EnableWindow(::GetDlgItem(HWindow, IDOK), TRUE);
}

bool AskNameDialog(const char* presentName, char* buffer, UINT textLimit, TWindow* parent) {
  try {
    NameInDilg dialog(presentName, buffer, textLimit, parent);
    if (dialog.Execute() != IDOK) return false;
    // The count includes the terminating zero: a limit of 30 copies up to 30 bytes and the zero.
    lstrcpynA(buffer, dialog.AcceptedName().c_str(), (int)textLimit + 1);
    return true;
  } catch (const xmsg& x) {
    ShowMessageText(x.why().c_str());
  } catch (...) {
    ShowMessageId(kMsgUnknownError);
  }
  return false;
}
