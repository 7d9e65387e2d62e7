/*
 * Runs a modal dialog over a caller's WidenAnswers. SetupWindow loads the answers into the
 * controls, and CmOk alone writes them back, so a cancelled dialog leaves them as they were. The
 * number box holds the amount; the slider follows it through SizeChanged and writes into it
 * through EvHScroll. The handlers do nothing until ready_ is set, and edgeOn_ remembers whether
 * the edge choices are enabled so that a click on a radio button can refresh the rest.
 */
#include "rtx/toolwindows/palettes/WidenDialog.h"

#include <algorithm>

#include <commctrl.h>

#include "rtx/controls/RColorSlider.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/toolwindows/palettes/WidenDialogIds.h"

namespace {

constexpr uint32_t kBlurredBit = 0x80000000u;
constexpr int32_t kLargest = 40;
constexpr int kColourHelpId = 7092;

DialogColourPicker gColourPicker = nullptr;

}  // namespace

void SetDialogColourPicker(DialogColourPicker picker) { gColourPicker = picker; }
DialogColourPicker CurrentDialogColourPicker() { return gColourPicker; }

COLORREF SampleColourOf(uint32_t value, bool grey) {
  if (grey) return RGB(value & 0xFF, value & 0xFF, value & 0xFF);
  // A COLORREF has red in byte 0, so the outer bytes change places: 0xFF8000 becomes 0x0080FF. The
  // mask keeps its top byte zero.
  return (COLORREF)(SwapRedBlue(value) & 0xFFFFFF);
}

DEFINE_RESPONSE_TABLE1(GetSelExpSize, RDialog)
  EV_CHILD_NOTIFY(IDC_WIDEN_SIZE, EN_CHANGE, SizeChanged),
  EV_COMMAND(IDC_WIDEN_BLURRED, EdgeChoiceChanged),
  EV_COMMAND(IDC_WIDEN_FIXED, EdgeChoiceChanged),
  EV_COMMAND(IDC_WIDEN_COLOUR, PickColour),
  EV_WM_HSCROLL,
END_RESPONSE_TABLE;

// The answers are kept by pointer and must outlive the dialog; the picture's description is
// copied.
GetSelExpSize::GetSelExpSize(TWindow* parent, WidenAnswers* answers, const WidenPicture& picture)
    : RDialog(parent, IDD_WIDEN_SELECTION),
      answers_(answers),
      picture_(picture),
      colour_(answers->colour),
      sample_(new RsampleColor(this, IDC_WIDEN_COLOUR, SampleColourOf(answers->colour, picture.grey))) {}

int32_t GetSelExpSize::Size() const {
  BOOL ok = FALSE;
  const int value = (int)::GetDlgItemInt(HWindow, IDC_WIDEN_SIZE, &ok, TRUE);
  // An empty or unreadable box counts as 0, and a typed 99 as 40.
  return ok ? std::clamp(value, -kLargest, kLargest) : 0;
}

void GetSelExpSize::SetupWindow() {
  RDialog::SetupWindow();
  const int32_t amount = std::clamp<int32_t>(answers_->amount, -kLargest, kLargest);
  const uint32_t edge = answers_->edge;
  // The box shows transparency, the answer holds opacity: 0x80000046 gives opacity 70 and a box of
  // 30. An opacity of 0 is raised to 1, as the box stops at 99.
  const int32_t opacity = std::clamp<int32_t>((int32_t)(edge & ~kBlurredBit), 1, 100);
  ::SendDlgItemMessageA(HWindow, IDC_WIDEN_SIZE_UPDOWN, UDM_SETRANGE32, (WPARAM)-kLargest, kLargest);
  ::SendDlgItemMessageA(HWindow, IDC_WIDEN_SLIDER, TBM_SETRANGEMIN, FALSE, -kLargest);
  ::SendDlgItemMessageA(HWindow, IDC_WIDEN_SLIDER, TBM_SETRANGEMAX, TRUE, kLargest);
  ::SendDlgItemMessageA(HWindow, IDC_WIDEN_PERCENT_UPDOWN, UDM_SETRANGE32, 0, 99);
  // From the first moment of a press, the arrows step by 10.
  UDACCEL step = {0, 10};
  ::SendDlgItemMessageA(HWindow, IDC_WIDEN_PERCENT_UPDOWN, UDM_SETACCEL, 1, (LPARAM)&step);
  ::SendDlgItemMessageA(HWindow, IDC_WIDEN_SIZE, EM_LIMITTEXT, 4, 0);
  ::SendDlgItemMessageA(HWindow, IDC_WIDEN_PERCENT, EM_LIMITTEXT, 4, 0);
  ::SetDlgItemInt(HWindow, IDC_WIDEN_SIZE, (UINT)amount, TRUE);
  ::SendDlgItemMessageA(HWindow, IDC_WIDEN_SLIDER, TBM_SETPOS, TRUE, amount);
  ::SetDlgItemInt(HWindow, IDC_WIDEN_PERCENT, (UINT)(100 - opacity), FALSE);
  ::CheckRadioButton(HWindow, IDC_WIDEN_BLURRED, IDC_WIDEN_FIXED, edge & kBlurredBit ? IDC_WIDEN_BLURRED : IDC_WIDEN_FIXED);
  edgeOn_ = true;
  EnableEdgeChoices(picture_.gradedEdges && amount >= 1);
  // Set last: filling the number box sends EN_CHANGE at once, and SizeChanged must not act on
  // half-filled controls.
  ready_ = true;
}

// The edge choices matter only when the selection grows on a picture that can grade it;
// the percentage only for a fixed edge.
void GetSelExpSize::EnableEdgeChoices(bool on) {
  edgeOn_ = on;
  for (int id : {IDC_WIDEN_BLURRED, IDC_WIDEN_FIXED}) ::EnableWindow(::GetDlgItem(HWindow, id), on);
  const bool percent = on && !::IsDlgButtonChecked(HWindow, IDC_WIDEN_BLURRED);
  for (int id : {IDC_WIDEN_PERCENT, IDC_WIDEN_PERCENT_UPDOWN}) ::EnableWindow(::GetDlgItem(HWindow, id), percent);
  // A selection still in the picture widens over the picture's own pixels: no colour.
  const bool colour = on && !picture_.noColour;
  for (int id : {IDC_WIDEN_COLOUR_LABEL, IDC_WIDEN_COLOUR}) ::EnableWindow(::GetDlgItem(HWindow, id), colour);
}

void GetSelExpSize::PickColour() {
  if (!ready_ || !gColourPicker || picture_.noColour) return;
  ::EnableWindow(HWindow, FALSE);
  // The dialog is disabled around the call so that it takes no input while the chooser is open.
  // The chooser starts from the last pick, not from the caller's colour.
  const int chosen = gColourPicker(HWindow, colour_, "拡げた周りの色", kColourHelpId, sample_->GetHandle());
  ::EnableWindow(HWindow, TRUE);
  ::SetActiveWindow(HWindow);
  // A negative answer means nothing was chosen. A chosen colour stays in colour_ until OK.
  if (chosen < 0) return;
  colour_ = (uint32_t)chosen;
  sample_->SetColor(SampleColourOf(colour_, picture_.grey));
}

void GetSelExpSize::EdgeChoiceChanged() {
  if (ready_) EnableEdgeChoices(edgeOn_);
}

// A negative size greys the edge choices, a positive one brings them back; 0 leaves them.
void GetSelExpSize::SizeChanged() {
  if (!ready_) return;
  // While a number is being retyped the empty box reads as 0, which moves the slider to the middle
  // but leaves the edge choices alone, so they do not flicker.
  const int32_t size = Size();
  ::SendDlgItemMessageA(HWindow, IDC_WIDEN_SLIDER, TBM_SETPOS, TRUE, size);
  if (!picture_.gradedEdges) return;
  if (size < 0 && edgeOn_) EnableEdgeChoices(false);
  else if (size > 0 && !edgeOn_) EnableEdgeChoices(true);
}

void GetSelExpSize::EvHScroll(UINT code, UINT, HWND control) {
  // Tracking messages are skipped, so the number changes when the thumb is let go. Other controls
  // can send this message too, hence the test of the sender.
  if (!ready_ || code == TB_THUMBTRACK || control != ::GetDlgItem(HWindow, IDC_WIDEN_SLIDER)) return;
  const int32_t position = (int32_t)::SendMessageA(control, TBM_GETPOS, 0, 0);
  ::SetDlgItemInt(HWindow, IDC_WIDEN_SIZE, (UINT)position, TRUE);
}

void GetSelExpSize::CmOk() {
  BOOL ok = FALSE;
  // An unreadable box gives 0, which means full opacity.
  const int percent = std::clamp((int)::GetDlgItemInt(HWindow, IDC_WIDEN_PERCENT, &ok, FALSE), 0, 99);
  answers_->amount = Size();
  // A box of 30 stores 70, or 0x80000046 with a fading edge; the percentage is stored even while
  // its box is disabled.
  uint32_t edge = (uint32_t)(100 - percent);
  if (::IsDlgButtonChecked(HWindow, IDC_WIDEN_BLURRED)) edge |= kBlurredBit;
  answers_->edge = edge;
  if (!picture_.noColour) answers_->colour = colour_;
  RDialog::CmOk();
}

bool RunSelectionExpandDialog(WidenAnswers* answers, const WidenPicture& picture, TWindow* parent) {
  GetSelExpSize dialog(parent, answers, picture);
  return dialog.Execute() == IDOK;
}
