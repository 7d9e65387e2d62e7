/*
 * Saves a tool's current settings as a named record in the live PenSettings table, and deletes
 * such records. A record starts with a word of apply bits and has its name at byte 24; a zero word
 * marks a free slot. The constructor copies the tool's table, deletions change the live one at
 * once, and CmCancel writes the copy back. CmOk stores a record and closes with 99, the one result
 * that RunPenOptionSetDialog reports as true.
 */
#include "rtx/toolwindows/palettes/PenOptSetDialog.h"

#include <cstring>
#include <string>

#include "platform/classlib/TXOwl.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Messages.h"
#include "rtx/toolwindows/palettes/PenOptSetDialogIds.h"
#include "rtx/tools/PenOptions.h"

namespace {

constexpr int32_t kSprayToolId = 'D';
constexpr int32_t kSmudgeToolId = 'Q';
constexpr int32_t kBrushToolId = 'C';
// One less than the 16-byte name field, which leaves room for the closing null.
constexpr int kNameBytes = 15;
constexpr int kLastPenSet = 85, kLastSpraySet = 86;  // DrawSettings bytes

// The boxes in the order of the applies word's bits 0-8.
constexpr int kBoxes[] = {IDC_OPTSET_SIZE,    IDC_OPTSET_OPACITY, IDC_OPTSET_FADE,
                          IDC_OPTSET_SOFT,    IDC_OPTSET_SPACING, IDC_OPTSET_SHAPE,
                          IDC_OPTSET_COLOURS, IDC_OPTSET_TILE,    IDC_OPTSET_DOT_SIZE};

// Copied bytewise because a record pointer need not be aligned for a 16-bit read.
uint16_t AppliesOf(const uint8_t* r) {
  uint16_t v;
  std::memcpy(&v, r, 2);
  return v;
}

// The length is bounded by the field, so a name that fills all 16 bytes without a null is still
// read correctly.
std::string NameOf(const uint8_t* r) {
  const char* name = reinterpret_cast<const char*>(r + 24);
  return std::string(name, strnlen(name, 16));
}

}  // namespace

DEFINE_RESPONSE_TABLE1(PenOptSetSave, RDialog)
  EV_CHILD_NOTIFY(IDC_OPTSET_LIST, LBN_SELCHANGE, SelectionChanged),
  EV_CHILD_NOTIFY(IDC_OPTSET_NAME, EN_CHANGE, NameChanged),
  EV_COMMAND(IDC_OPTSET_DELETE, DeleteSet),
END_RESPONSE_TABLE;

// Entry depends on spray_, so spray_ must stay declared before copy_ in the class; otherwise the
// copy would be taken from an undetermined table.
PenOptSetSave::PenOptSetSave(int32_t toolId, TWindow* parent)
    : RDialog(parent, toolId == kSprayToolId ? IDD_SPRAY_OPTION_SET : IDD_PEN_OPTION_SET),
      toolId_(toolId),
      spray_(toolId == kSprayToolId),
      smudge_(toolId == kSmudgeToolId),
      colours_(toolId == kBrushToolId || toolId == kSprayToolId),
      copy_(Entry(0), Entry(0) + kPenListLength * kPenRecordSize) {}

// The spray table follows the pen table directly: the spray's entry 2 is record kPenListLength + 2
// of PenSettings.
uint8_t* PenOptSetSave::Entry(int index) const {
  return PenSettings + (spray_ ? kPenListLength * kPenRecordSize : 0) + index * kPenRecordSize;
}

void PenOptSetSave::SetupWindow() {
  RDialog::SetupWindow();
  HWND list = ::GetDlgItem(HWindow, IDC_OPTSET_LIST);
  for (int i = 0; i < kPenListLength; ++i) {
    if (AppliesOf(Entry(i)) == 0) continue;
    const LRESULT at = ::SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)NameOf(Entry(i)).c_str());
    // Free slots are not listed, so rows and slots differ: with slot 1 free, slot 2 can sit in row
    // 1. The item data keeps the slot number for each row.
    if (at >= 0) ::SendMessageA(list, LB_SETITEMDATA, at, i);
  }
  ::SendDlgItemMessageA(HWindow, IDC_OPTSET_NAME, EM_LIMITTEXT, kNameBytes, 0);
  for (int box : kBoxes) ::CheckDlgButton(HWindow, box, BST_CHECKED);
  if (smudge_) ::SetDlgItemTextA(HWindow, IDC_OPTSET_FADE, "強さ");
  if (!colours_) {
    ::EnableWindow(::GetDlgItem(HWindow, IDC_OPTSET_COLOURS), FALSE);
    ::EnableWindow(::GetDlgItem(HWindow, IDC_OPTSET_TILE), FALSE);
  }
  UpdateButtons();
}

// Must run after a change of name or selection: OK needs a name, Delete a selected row.
void PenOptSetSave::UpdateButtons() {
  const bool named = ::GetWindowTextLengthA(::GetDlgItem(HWindow, IDC_OPTSET_NAME)) > 0;
  ::EnableWindow(::GetDlgItem(HWindow, IDOK), named);
  const bool selected = ::SendDlgItemMessageA(HWindow, IDC_OPTSET_LIST, LB_GETCURSEL, 0, 0) >= 0;
  ::EnableWindow(::GetDlgItem(HWindow, IDC_OPTSET_DELETE), selected);
}

void PenOptSetSave::SelectionChanged() {
  const LRESULT at = ::SendDlgItemMessageA(HWindow, IDC_OPTSET_LIST, LB_GETCURSEL, 0, 0);
  if (at >= 0) {
    const int index = (int)::SendDlgItemMessageA(HWindow, IDC_OPTSET_LIST, LB_GETITEMDATA, at, 0);
    const uint8_t* r = Entry(index);
    ::SetDlgItemTextA(HWindow, IDC_OPTSET_NAME, NameOf(r).c_str());
    uint16_t applies = AppliesOf(r);
    // The smudge's strength takes the fade box.
    if (smudge_) applies = (uint16_t)((applies & ~kApplyFade) | ((applies & kApplySmudgeStrength) ? kApplyFade : 0));
    // Bit n belongs to kBoxes[n]: a word of 0x0005 checks the size and fade boxes and clears the
    // others.
    for (int bit = 0; bit < (int)(sizeof kBoxes / sizeof kBoxes[0]); ++bit)
      ::CheckDlgButton(HWindow, kBoxes[bit], (applies >> bit) & 1 ? BST_CHECKED : BST_UNCHECKED);
  }
  UpdateButtons();
}

void PenOptSetSave::NameChanged() { UpdateButtons(); }

void PenOptSetSave::DeleteSet() {
  HWND list = ::GetDlgItem(HWindow, IDC_OPTSET_LIST);
  const LRESULT at = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (at < 0) return;
  // The slot is read before the row is deleted, as its item data goes with it.
  const int index = (int)::SendMessageA(list, LB_GETITEMDATA, at, 0);
  ::SendMessageA(list, LB_DELETESTRING, at, 0);
  // Zeroing the record clears its apply word, which frees the slot. Other records do not move, so
  // the remaining rows' slot numbers stay valid.
  std::memset(Entry(index), 0, kPenRecordSize);
  ::SetDlgItemTextA(HWindow, IDC_OPTSET_NAME, "");
  UpdateButtons();
}

void PenOptSetSave::CmOk() {
  char text[kNameBytes + 2] = "";
  ::GetDlgItemTextA(HWindow, IDC_OPTSET_NAME, text, sizeof text);
  const std::string name(text, strnlen(text, kNameBytes));
  if (name.empty()) {
    // Closing with IDOK instead of 99 tells the caller that nothing was stored, while deletions
    // already made stay in force.
    CloseWindow(IDOK);
    return;
  }
  int target = -1;
  for (int i = 0; i < kPenListLength && target < 0; ++i)
    if (AppliesOf(Entry(i)) != 0 && NameOf(Entry(i)) == name) target = i;
  if (target >= 0) {
    // Declining the replacement leaves the dialog open with the table unchanged.
    if (!AskId(0, kMsgSameName)) return;
  } else {
    // A new name takes the first free slot.
    for (int i = 0; i < kPenListLength && target < 0; ++i)
      if (AppliesOf(Entry(i)) == 0) target = i;
    if (target < 0) {
      ShowMessageId(kMsgTableFull);
      return;
    }
  }
  // The final copy reads kPenRecordSize bytes from this buffer, so kPenOptionRecordSize must not
  // be smaller.
  uint8_t record[kPenOptionRecordSize];
  CapturePenOptions(toolId_, record);
  uint16_t checked = 0;
  for (int bit = 0; bit < (int)(sizeof kBoxes / sizeof kBoxes[0]); ++bit)
    if (::IsDlgButtonChecked(HWindow, kBoxes[bit]) == BST_CHECKED) checked |= (uint16_t)(1u << bit);
  uint16_t applies;
  if (spray_) {
    applies = checked;
  } else {
    applies = (uint16_t)(checked & 0x7FFF);
    // Reverses the mapping in SelectionChanged: the checked fade box is stored as the smudge
    // strength bit.
    if (smudge_ && (applies & kApplyFade)) applies = (uint16_t)((applies & ~kApplyFade) | kApplySmudgeStrength);
    // The soft-on bit comes from the captured settings, not from a box, and has to be read before
    // the word is overwritten below.
    applies = (uint16_t)(applies | (AppliesOf(record) & kApplySoftOn));
  }
  std::memcpy(record, &applies, 2);
  // The whole field is cleared first, so no captured bytes remain behind a shorter name and a
  // 15-byte name still ends in a null.
  std::memset(record + 24, 0, 16);
  std::memcpy(record + 24, name.data(), name.size());
  std::memcpy(Entry(target), record, kPenRecordSize);
  // Remembers the stored slot separately for pen and spray; being one byte, it needs slot numbers
  // below 256.
  DrawSettings[spray_ ? kLastSpraySet : kLastPenSet] = (uint8_t)target;
  CloseWindow(99);
}

void PenOptSetSave::CmCancel() {
  // Brings back deleted sets too; the other table was never touched by this dialog.
  std::memcpy(Entry(0), copy_.data(), copy_.size());
  RDialog::CmCancel();
}

// Exceptions end here as a message and a false result, so callers need no handler of their own.
bool RunPenOptionSetDialog(int32_t toolId, TWindow* parent) {
  try {
    PenOptSetSave dialog(toolId, parent);
    return dialog.Execute() == 99;
  } catch (const xmsg& x) {
    ShowMessageText(x.why().c_str());
  } catch (...) {
    ShowMessageId(kMsgUnknownError);
  }
  return false;
}
