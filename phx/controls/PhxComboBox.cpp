/*
 * Fills a combo box from a text array or a callback and moves its contents to and from a dialog
 * record. Both fill methods do nothing until the window exists and empty the old list first.
 * SetupWindow finds the edit child that EditWindow later hands out.
 */
#include "phx/controls/PhxComboBox.h"

#include <string>

#include "albumbase/PhxSjis.h"

PhxComboBox::PhxComboBox(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TComboBox(parent, resourceId, textLimit, module) {}

void PhxComboBox::SetupWindow() {
  TComboBox::SetupWindow();
  for (HWND c = ::GetWindow(GetHandle(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    // The buffer holds ten characters and the ending zero, so a longer class name arrives cut but
    // still cannot equal "Edit".
    char cls[11] = {};
    ::GetClassNameA(c, cls, sizeof cls);
    if (sjis::EqualsNoCase(cls, "Edit")) {
      edit_ = c;
      break;
    }
  }
}

void PhxComboBox::FillStrings(const char* const* texts) {
  if (!GetHandle()) return;
  ClearList();
  for (; texts && *texts; ++texts) AddString(*texts);
}

void PhxComboBox::FillFromCallback(FillCallback callback, void* arguments) {
  if (!GetHandle()) return;
  ClearList();
  for (int i = 0; callback(i, *this, arguments); ++i) {
  }
}

UINT PhxComboBox::Transfer(void* buffer, TTransferDirection direction) {
  // The pointer's size is the answer on each path, even for a null record.
  if (!buffer || direction == tdSizeData) return sizeof(PhxComboBoxData*);
  PhxComboBoxData* data = *static_cast<PhxComboBoxData**>(buffer);
  if (!data) return sizeof(PhxComboBoxData*);
  if (direction == tdGetData) {
    data->Clear();
    data->SelIndex = -1;
    data->Selection = "";
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
      data->Strings.push_back(GetString(i));
      data->ItemDatas.push_back(GetItemData(i));
    }
    const int sel = GetSelIndex();
    data->SelIndex = sel;
    data->Selection = sel >= 0 ? GetString(sel) : GetWindowText();
  } else {
    ClearList();
    for (size_t i = 0; i < data->Strings.size(); ++i) {
      const int at = AddString(data->Strings[i].c_str());
      // The data goes to the index AddString returned, which in a sorted list can differ from i;
      // texts beyond the end of ItemDatas get 0.
      if (at >= 0) SetItemData(at, i < data->ItemDatas.size() ? data->ItemDatas[i] : 0);
    }
    SetWindowText(data->Selection.c_str());
    if (data->SelIndex >= 0) SendMessage(CB_SELECTSTRING, (WPARAM)-1, (LPARAM)data->Selection.c_str());
  }
  return sizeof(PhxComboBoxData*);
}
