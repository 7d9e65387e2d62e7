/*
 * Turns typed text and arrow steps into a stored number in two stages. Typing and OnUpDown change
 * only the text and restart a timer; Commit then reads the text, clamps it, stores it and tells
 * the parent. SetValue goes the other way, from number to text, and tells nobody. The shared count
 * nesting_ separates the two directions: while it is above zero, a text change made by this code
 * starts no timer. The tenths edit replaces just the two conversions and inherits the rest.
 */
#include "phx/controls/PhxNumEdit.h"

#include <commctrl.h>
#include <imm.h>

#include "framework/RNumEdit.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxText.h"

namespace {

// Keeps text changes from starting the commit timer while a commit or a display runs.
class Nesting {
 public:
  // A count rather than a flag, because Commit calls Show: it goes 1, 2, 1 and stays above zero
  // until the outer call ends.
  explicit Nesting(int& count) : count_(count) { ++count_; }
  ~Nesting() { --count_; }

 private:
  int& count_;
};

constexpr unsigned kCommitDelay = 900;
constexpr unsigned kEmptyCommitDelay = 2700;

}  // namespace

DEFINE_RESPONSE_TABLE1(PhxNumEdit, TEdit)
  EV_NOTIFY_AT_CHILD(EN_CHANGE, EvChange),
  EV_WM_CHAR,
  EV_WM_TIMER,
END_RESPONSE_TABLE;

PhxNumEdit::PhxNumEdit(TWindow* parent, int resourceId, int upDownId, int minimumLabelId,
                       int maximumLabelId, TModule* module)
    : TEdit(parent, resourceId, 0, module),
      upDownId_(upDownId),
      minimumLabelId_(minimumLabelId),
      maximumLabelId_(maximumLabelId) {}

HWND PhxNumEdit::Companion(int id) const {
  HWND parent = GetHandle() ? ::GetParent(GetHandle()) : nullptr;
  return id && parent ? ::GetDlgItem(parent, id) : nullptr;
}

int PhxNumEdit::TextToValue(const char* text) { return ParseWholeNumber(text); }

std::string PhxNumEdit::ValueToText(int value) { return std::to_string(value); }

void PhxNumEdit::SetupWindow() {
  TEdit::SetupWindow();
  // The range goes in before the position, because an up-down control limits a new position to the
  // range it has at that moment.
  if (HWND upDown = Companion(upDownId_)) {
    ::SendMessageA(upDown, UDM_SETBUDDY, (WPARAM)GetHandle(), 0);
    ::SendMessageA(upDown, UDM_SETRANGE32, minimum_, maximum_);
    ::SendMessageA(upDown, UDM_SETPOS32, 0, value_);
  }
  ShowLabels();
  ::ImmAssociateContext(GetHandle(), nullptr);
  Show(value_);
}

void PhxNumEdit::CleanupWindow() {
  // Runs before the base class cleans up, while the text can still be read and the parent told.
  if (timer_) Commit();
  TEdit::CleanupWindow();
}

void PhxNumEdit::ShowLabels() {
  if (HWND label = Companion(minimumLabelId_)) ::SetWindowTextA(label, ValueToText(minimum_).c_str());
  if (HWND label = Companion(maximumLabelId_)) ::SetWindowTextA(label, ValueToText(maximum_).c_str());
}

// The caret stays where it was.
void PhxNumEdit::Show(int value) {
  if (!GetHandle()) return;
  // Setting the text raises EN_CHANGE, which would otherwise start a commit for a value the user
  // never typed.
  Nesting busy(nesting_);
  int start = 0, end = 0;
  GetSelection(start, end);
  SetWindowText(ValueToText(value).c_str());
  SetSelection(start, end);
}

int PhxNumEdit::SetValue(int value) {
  if (value < minimum_) value = minimum_;
  if (value > maximum_) value = maximum_;
  // An equal value leaves the text alone, so something half typed is not overwritten.
  if (value != value_) {
    value_ = value;
    Show(value);
    HWND upDown = Companion(upDownId_);
    if (upDown && !(::GetWindowLongA(upDown, GWL_STYLE) & UDS_SETBUDDYINT))
      ::SendMessageA(upDown, UDM_SETPOS32, 0, value);
  }
  return value_;
}

void PhxNumEdit::SetRange(int minimum, int maximum) {
  if (minimum == minimum_ && maximum == maximum_) return;
  minimum_ = minimum;
  maximum_ = maximum;
  if (HWND upDown = Companion(upDownId_)) ::SendMessageA(upDown, UDM_SETRANGE32, minimum, maximum);
  ShowLabels();
}

void PhxNumEdit::StartCommitTimer() {
  if (!GetHandle() || !IsFlagSet(wfFullyCreated) || nesting_ > 0) return;
  // Restarting the timer at every change makes the delay count from the last key, not the first.
  if (timer_) KillTimer(timer_);
  timer_ = 0;
  const unsigned delay =
      slowEmpty_ && GetWindowTextLength() == 0 ? kEmptyCommitDelay : kCommitDelay;
  timer_ = SetTimer(kCommitTimer, delay);
  // Without a timer nothing would pick the text up later, so it is taken at once.
  if (!timer_) Commit();
}

void PhxNumEdit::Commit() {
  // Held until the end, so it also covers the message to the parent: a handler that calls SetValue
  // on this edit starts no new timer.
  Nesting busy(nesting_);
  if (timer_ && GetHandle()) KillTimer(timer_);
  timer_ = 0;
  char buffer[256] = {};
  if (GetHandle()) GetWindowText(buffer, sizeof buffer);
  const std::string text = buffer;
  int v = TextToValue(buffer);
  if (v < minimum_) {
    Show(minimum_);
    v = minimum_;
  } else if (v > maximum_) {
    Show(maximum_);
    v = maximum_;
  }
  const std::string shown = ValueToText(v);
  HWND upDown = Companion(upDownId_);
  // Both the number and its spelling must match. "007" with 7 stored goes on, is rewritten as "7"
  // and is announced.
  if (v == value_ && text == shown) {
    // Arrow presses taken back by typing before the pause: the up-down goes back as well.
    if (upDown && ::SendMessageA(upDown, UDM_GETPOS32, 0, 0) != v) ::SendMessageA(upDown, UDM_SETPOS32, 0, v);
    return;
  }
  value_ = v;
  if (text != shown) Show(v);
  if (upDown) ::SendMessageA(upDown, UDM_SETPOS32, 0, v);
  HWND parent = GetHandle() ? ::GetParent(GetHandle()) : nullptr;
  if (parent) {
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetId(), kChangedCode), (LPARAM)GetHandle());
  }
}

LRESULT PhxNumEdit::OnUpDown(int position, int delta) {
  // Added in 64 bits, so a step past the largest int is compared with the range and not wrapped.
  const long long next = (long long)position + delta;
  if (next < minimum_ || next > maximum_ || next == value_) return 1;
  Show((int)next);
  // Show keeps EN_CHANGE from starting the timer, so it is started here.
  StartCommitTimer();
  return 0;
}

void PhxNumEdit::EvChange() { StartCommitTimer(); }

void PhxNumEdit::EvChar(UINT key, UINT, UINT) {
  if (key == '\r' || key == '\n') return;
  // Control characters such as Backspace (8) are not printable and pass on to the edit. Pasted
  // text does not come through here, so TextToValue must cope with other characters.
  const bool printable = key >= 0x20 && key != 0x7F;
  const bool allowed = (key >= '0' && key <= '9') || key == '+' || key == '-' || key == '.';
  if ((printable || sjis::IsLeadByte((unsigned char)key)) && !allowed) return;
  DefaultProcessing();
}

void PhxNumEdit::EvTimer(UINT id) {
  if (id == kCommitTimer)
    Commit();
  else
    DefaultProcessing();
}

std::string PhxLoMetricEdit::ValueToText(int value) { return FormatTenths(value); }

int PhxLoMetricEdit::TextToValue(const char* text) { return ParseTenths(text); }
