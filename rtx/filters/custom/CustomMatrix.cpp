/*
 * Runs a typed 5 x 5 matrix over a picture and manages the dialog that edits it. The dialog's
 * handlers write accepted numbers straight into the Custom object, from which both Preview and
 * Apply build the reduced kernel. Registered and deleted presets change only the list in memory;
 * Destroy writes the settings and the preset file when the dialog ends with OK. Text set by the
 * program raises the same change messages as typing, so updating_ must be set around it.
 */
#include "rtx/filters/custom/CustomMatrix.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Messages.h"

namespace {

// The 25 cells take ids 3401 to 3425 row by row, directly followed by divisor and offset; loops
// and range checks rely on this. The centre, index 12, is 3413.
constexpr int kFirstCell = 3401, kDivisorEdit = 3426, kOffsetEdit = 3427, kList = 3429, kRegister = 3430,
              kDelete = 3431, kNameEdit = 3432, kClear = 3433;
// The messages when the preset file could not be replaced and when every slot is used.
constexpr UINT kPresetsNotSaved = 3434, kPresetsFull = 3435;

// The range fits the fields' limit of four characters: "-999" just fits, and a typed 1234 becomes
// 999.
int32_t ClampField(int32_t v) { return std::clamp(v, -999, 999); }

// A button that has the keyboard focus hands it to OK before it is disabled, so that Enter
// still ends the dialog.
void DisableButton(HWND dialog, int id) {
  HWND button = ::GetDlgItem(dialog, id);
  // WM_NEXTDLGCTL moves the default button along with the focus, which SetFocus alone would not
  // do.
  if (::GetFocus() == button) ::SendMessageA(dialog, WM_NEXTDLGCTL, (WPARAM)::GetDlgItem(dialog, IDOK), TRUE);
  ::EnableWindow(button, FALSE);
}

}  // namespace

// out needs room for 25 values; after an answer of 3 only the first 9 are set.
int32_t ReduceMatrixKernel(const int32_t kernel[25], int32_t out[25]) {
  bool ringEmpty = true;
  for (int i = 0; i < 25; ++i) {
    const int row = i / 5, column = i % 5;
    if ((row == 0 || row == 4 || column == 0 || column == 4) && kernel[i]) ringEmpty = false;
  }
  if (!ringEmpty) {
    std::memcpy(out, kernel, 25 * sizeof(int32_t));
    return 5;
  }
  // Skips one row and one column: out[0], out[4] and out[8] come from kernel[6], kernel[12] and
  // kernel[18].
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r * 3 + c] = kernel[(r + 1) * 5 + c + 1];
  return 3;
}

void Custom::LoadSettings() {
  for (int i = 0; i < 25; ++i) kernel[i] = ClampField(CustomKernelValue(i).Get());
  divisor = ClampField(CustomDivisor.Get());
  offset = ClampField(CustomOffset.Get());
  listPosition = std::clamp<int32_t>(CustomListPosition.Get(), 0, kMatrixPresetSlots - 1);
}

void Custom::StoreSettings() const {
  // The casts lose nothing while the values keep to the range of ClampField.
  for (int i = 0; i < 25; ++i) CustomKernelValue(i).Set((int16_t)kernel[i]);
  CustomDivisor.Set((int16_t)divisor);
  CustomOffset.Set((int16_t)offset);
  CustomListPosition.Set((int16_t)listPosition);
}

int32_t Custom::RunDialog(HWND) {
  // Reloading first drops whatever an earlier cancelled dialog left in the filter.
  LoadSettings();
  MatrixDialog dialog(this);
  return dialog.Execute() == IDOK ? 1 : 0;
}

// The convolution reads from backup and writes to target, so results never feed into neighbouring
// pixels.
int32_t Custom::Apply(FilterProgress progress) {
  int32_t k[25];
  const int32_t n = ReduceMatrixKernel(kernel, k);
  const bool done = grey ? ConvolveGrey(progress, target, palette, backup, k, n, divisor, offset)
                         : ConvolvePicture(progress, target, paletteCount, palette, backup, k, n, divisor, offset);
  return done ? 1 : 0;
}

// Gives null for any other id; the caller owns the new filter.
FilterClass* MakeCustomFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup) {
  return id == kFilterCustom ? new Custom(target, palette, backup) : nullptr;
}

std::string MatrixPresetPath() { return DocFolderPath() + kMatrixPresetFile; }

// ---- MatrixDialog ----

MatrixDialog::MatrixDialog(Custom* filter)
    : FilterDialogEx(nullptr, kFilterCustom, filter, false, true), filter_(filter) {
  AttachLivePreview(filter);
}

void MatrixDialog::SetupWindow() {
  FilterDialogEx::SetupWindow();
  // The range also covers the divisor and offset fields.
  for (int id = kFirstCell; id <= kOffsetEdit; ++id) ::SendDlgItemMessageA(HWindow, id, EM_LIMITTEXT, 4, 0);
  ::SendDlgItemMessageA(HWindow, kNameEdit, EM_LIMITTEXT, kMatrixPresetNameBytes, 0);
  FillFields();
  // The list has to be filled before its stored top line can be set.
  LoadPresets();
  ::SendDlgItemMessageA(HWindow, kList, LB_SETTOPINDEX, (WPARAM)filter_->listPosition, 0);
  ::EnableWindow(::GetDlgItem(HWindow, kRegister), FALSE);
  ::EnableWindow(::GetDlgItem(HWindow, kDelete), FALSE);
  Sample()->Refresh();
  ::CheckDlgButton(HWindow, kFilterLivePreviewId, BST_UNCHECKED);
  SetLivePreview(false);
}

// Each field set here sends EN_CHANGE at once. Without updating_, the first cell would make
// OnCellChanged read the other cells' old text back over the new kernel.
void MatrixDialog::FillFields() {
  updating_ = true;
  for (int i = 0; i < 25; ++i) ::SetDlgItemInt(HWindow, kFirstCell + i, (UINT)filter_->kernel[i], TRUE);
  ::SetDlgItemInt(HWindow, kDivisorEdit, (UINT)filter_->divisor, TRUE);
  ::SetDlgItemInt(HWindow, kOffsetEdit, (UINT)filter_->offset, TRUE);
  updating_ = false;
}

void MatrixDialog::LoadPresets() {
  presets_.Load(MatrixPresetPath());
  RebuildList();
}

// Empty slots are skipped, so a list line is not a slot number; each line carries its slot as item
// data.
void MatrixDialog::RebuildList() {
  HWND list = ::GetDlgItem(HWindow, kList);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (int slot = 0; slot < kMatrixPresetSlots; ++slot) {
    const MatrixPreset* p = presets_.At(slot);
    if (!p) continue;
    const LRESULT line = ::SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)p->name);
    // A negative answer means the line was not added.
    if (line >= 0) ::SendMessageA(list, LB_SETITEMDATA, (WPARAM)line, slot);
  }
}

// Empty text or a lone "-" reads as 0, so a half-typed number is accepted without a message.
int32_t MatrixDialog::ReadNumber(int id) const {
  char text[16] = "";
  ::GetDlgItemTextA(HWindow, id, text, sizeof text);
  return ClampField((int32_t)std::strtol(text, nullptr, 10));
}

void MatrixDialog::Changed() {
  Sample()->Refresh();
  OnModified();
  UpdateLivePreview();
}

void MatrixDialog::OnCellChanged() {
  if (updating_) return;
  int32_t k[25];
  for (int i = 0; i < 25; ++i) k[i] = ReadNumber(kFirstCell + i);
  // Compares numbers, not text: changing "0" to "00" does nothing and the chosen preset stays
  // chosen.
  if (!std::memcmp(k, filter_->kernel, sizeof k)) return;
  std::memcpy(filter_->kernel, k, sizeof k);
  Changed();
}

void MatrixDialog::OnDivisorChanged() {
  if (updating_) return;
  const int32_t v = ReadNumber(kDivisorEdit);
  if (v == filter_->divisor) return;
  filter_->divisor = v;
  Changed();
}

void MatrixDialog::OnOffsetChanged() {
  if (updating_) return;
  const int32_t v = ReadNumber(kOffsetEdit);
  if (v == filter_->offset) return;
  filter_->offset = v;
  Changed();
}

// The fields no longer match a stored preset, so the selection and the delete button go;
// registering needs a name. It also runs when only the name is edited.
void MatrixDialog::OnModified() {
  modified_ = true;
  ::SendDlgItemMessageA(HWindow, kList, LB_SETCURSEL, (WPARAM)-1, 0);
  ::EnableWindow(::GetDlgItem(HWindow, kDelete), FALSE);
  ::EnableWindow(::GetDlgItem(HWindow, kRegister), ::GetWindowTextLengthA(::GetDlgItem(HWindow, kNameEdit)) > 0);
}

void MatrixDialog::OnClear() {
  std::fill(std::begin(filter_->kernel), std::end(filter_->kernel), 0);
  // Index 12 is row 2, column 2, the centre; with divisor 1 and offset 0 this matrix leaves the
  // picture unchanged.
  filter_->kernel[12] = 1;
  filter_->divisor = 1;
  filter_->offset = 0;
  modified_ = false;
  // Keeps the emptied name field from counting as an edit through OnModified.
  updating_ = true;
  ::SetDlgItemTextA(HWindow, kNameEdit, "");
  updating_ = false;
  ::EnableWindow(::GetDlgItem(HWindow, kRegister), FALSE);
  FillFields();
  Sample()->Refresh();
  UpdateLivePreview();
}

// Gives -1 without a selection. Both callers hand the answer to presets_.At and stop when no
// preset comes back.
int MatrixDialog::SelectedSlot() const {
  HWND list = ::GetDlgItem(HWindow, kList);
  const LRESULT line = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (line < 0) return -1;
  return (int)::SendMessageA(list, LB_GETITEMDATA, (WPARAM)line, 0);
}

void MatrixDialog::OnPresetSelected() {
  const MatrixPreset* p = presets_.At(SelectedSlot());
  if (!p) return;
  // Setting the name below would otherwise call OnModified, which would drop the selection just
  // made.
  updating_ = true;
  // Values from the preset file are brought into the dialog's range before use.
  filter_->offset = ClampField(p->offset);
  filter_->divisor = ClampField(p->divisor);
  for (int i = 0; i < 25; ++i) filter_->kernel[i] = ClampField(p->kernel[i]);
  ::SetDlgItemTextA(HWindow, kNameEdit, p->name);
  updating_ = false;
  FillFields();
  modified_ = false;
  ::EnableWindow(::GetDlgItem(HWindow, kDelete), TRUE);
  Sample()->Refresh();
  UpdateLivePreview();
}

void MatrixDialog::OnRegister() {
  char name[64] = "";
  ::GetDlgItemTextA(HWindow, kNameEdit, name, sizeof name);
  if (!name[0]) return;
  // The numbers come from the filter, which the change handlers keep in step with the fields. A
  // name already present replaces its preset instead of taking a new slot.
  if (presets_.Register(name, filter_->offset, filter_->divisor, filter_->kernel) < 0) {
    // every slot is used: the list stays as it is
    ShowMessageId(kPresetsFull);
    return;
  }
  RebuildList();
  presetsChanged_ = true;
  modified_ = false;
  DisableButton(HWindow, kRegister);
}

void MatrixDialog::OnDelete() {
  const int slot = SelectedSlot();
  if (!presets_.At(slot)) return;
  HWND list = ::GetDlgItem(HWindow, kList);
  // Rebuilding empties the list and loses its scroll position, so the top line is noted first and
  // put back.
  const LRESULT top = ::SendMessageA(list, LB_GETTOPINDEX, 0, 0);
  presets_.Delete(slot);
  RebuildList();
  ::SendMessageA(list, LB_SETTOPINDEX, (WPARAM)top, 0);
  ::InvalidateRect(list, nullptr, TRUE);
  presetsChanged_ = true;
  DisableButton(HWindow, kDelete);
}

bool MatrixDialog::SavePresets() {
  if (!presetsChanged_) return true;
  EnsureDocFolder();
  if (presets_.Save(MatrixPresetPath())) {
    // Cleared only after a successful save, so a failed one still counts as pending.
    presetsChanged_ = false;
    return true;
  }
  ShowMessageId(kPresetsNotSaved);
  return false;
}

void MatrixDialog::Destroy(int retVal) {
  // The list is read before the base class call, while its window still exists. What is kept is
  // the top visible line, not the selection.
  if (retVal == IDOK && HWindow) {
    filter_->listPosition = (int32_t)::SendDlgItemMessageA(HWindow, kList, LB_GETTOPINDEX, 0, 0);
    filter_->StoreSettings();
    SavePresets();
  }
  FilterDialogEx::Destroy(retVal);
}

LRESULT MatrixDialog::EvCommand(UINT id, HWND control, UINT notify) {
  // A null control means a menu or accelerator command, whose notify code must not be taken for a
  // control's.
  if (control && notify == EN_CHANGE) {
    if (id >= (UINT)kFirstCell && id < (UINT)kDivisorEdit) OnCellChanged();
    else if (id == (UINT)kDivisorEdit) OnDivisorChanged();
    else if (id == (UINT)kOffsetEdit) OnOffsetChanged();
    else if (id == (UINT)kNameEdit && !updating_) OnModified();
    return 0;
  }
  if (control && id == (UINT)kList && notify == LBN_SELCHANGE) {
    OnPresetSelected();
    return 0;
  }
  if (control && notify == BN_CLICKED) {
    if (id == (UINT)kRegister) return OnRegister(), 0;
    if (id == (UINT)kDelete) return OnDelete(), 0;
    if (id == (UINT)kClear) return OnClear(), 0;
  }
  // Everything not handled above, OK and Cancel included, goes to the base class.
  return FilterDialogEx::EvCommand(id, control, notify);
}

void MatrixDialog::Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
                           int32_t zoom) {
  int32_t k[25];
  const int32_t n = ReduceMatrixKernel(filter_->kernel, k);
  // If the convolution does not finish, the sample shows the unfiltered source.
  if (!ConvolvePreviewRect(nullptr, source, filter_->paletteCount, palette, visible, preview, k, n, filter_->divisor,
                           filter_->offset, filter_->fill, zoom))
    CopyPreviewRect(source, visible, preview, zoom);
}
