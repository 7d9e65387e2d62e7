/*
 * Builds list boxes and combo boxes and moves their contents to and from transfer records. The
 * transfer buffer holds a pointer to the record, not the record itself, so the size answered is
 * that of a pointer. Reading and filling go through the virtual list operations, so the
 * string-returning GetString also serves a control that answers them with other messages. Filling
 * empties the control, then adds the strings, and selects last, because a selection by index needs
 * its item to be there.
 */
#include "platform/classlib/TListBox.h"

#include <cstring>

TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, id, nullptr, x, y, w, h, module) {
  Attr.Style |= LBS_NOTIFY | WS_VSCROLL | WS_BORDER;
  EnableTransfer();
}

TListBox::TListBox(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, resourceId, module) {
  EnableTransfer();
}

int FindCaseExactListString(HWND list, const char* text) {
  const size_t length = std::strlen(text);
  const int count = (int)::SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    // A different length rules the item out without fetching it, and an equal one guarantees that
    // the text and its terminator fit the buffer below.
    if ((size_t)::SendMessageA(list, LB_GETTEXTLEN, i, 0) != length) continue;
    std::string listed(length + 1, '\0');
    ::SendMessageA(list, LB_GETTEXT, i, (LPARAM)&listed[0]);
    if (std::memcmp(listed.data(), text, length) == 0) return i;
  }
  return -1;
}

std::string TListBox::GetString(int index) const {
  int n = GetStringLen(index);
  if (n < 0) return std::string();
  std::string s(n + 1, '\0');
  // The length message may answer more than the text really has, so the string is cut to the count
  // that was copied.
  n = GetString(&s[0], index);
  s.resize(n > 0 ? n : 0);
  return s;
}

int TListBox::GetSelIndex() const {
  if (!IsMultipleSel()) return (int)SendMessage(LB_GETCURSEL);
  return GetSelCount() == 1 ? (int)SendMessage(LB_GETCARETINDEX) : -1;
}

int TListBox::SetSelIndex(int index) {
  if (!IsMultipleSel()) return (int)SendMessage(LB_SETCURSEL, index);
  // FALSE with index -1 deselects every item, so a negative index leaves nothing selected.
  SendMessage(LB_SETSEL, FALSE, -1);
  return index >= 0 ? (int)SendMessage(LB_SETSEL, TRUE, index) : 0;
}

UINT TListBox::Transfer(void* buffer, TTransferDirection direction) {
  TListBoxData* data;
  std::memcpy(&data, buffer, sizeof data);
  // A null record pointer moves nothing, but the size is still answered.
  if (!data) return sizeof data;
  if (direction == tdGetData) {
    data->Clear();
    for (int i = 0; i < GetCount(); ++i) {
      data->Strings.push_back(GetString(i));
      data->ItemDatas.push_back(GetItemData(i));
    }
    if (IsMultipleSel()) {
      int n = GetSelCount();
      if (n > 0) {
        data->SelIndices.resize(n);
        GetSelIndexes(data->SelIndices.data(), n);
      }
    } else if (GetSelIndex() >= 0) {
      data->SelIndices.push_back(GetSelIndex());
    }
  } else if (direction == tdSetData) {
    ClearList();
    for (size_t i = 0; i < data->Strings.size(); ++i) {
      int at = AddString(data->Strings[i].c_str());
      // In a sorted box the string may land anywhere, so its data goes to the index AddString
      // answered, not to i.
      if (i < data->ItemDatas.size()) SetItemData(at, data->ItemDatas[i]);
    }
    for (int sel : data->SelIndices) {
      if (IsMultipleSel())
        SetSel(sel, true);
      else
        SetSelIndex(sel);
    }
  }
  return sizeof data;
}

TComboBox::TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style,
                     UINT textLimit, TModule* module)
    : TWindow(parent, nullptr, module), TComboListOps<TListBox>(parent, id, x, y, w, h, module),
      TextLimit(textLimit) {
  // Assigned, not added to: the list box constructor has already set LBS_NOTIFY, whose value 1 is
  // CBS_SIMPLE for a combo box. Combined with CBS_DROPDOWN (2) it would make 3, which is
  // CBS_DROPDOWNLIST.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL | style;
}

TComboBox::TComboBox(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TWindow(parent, nullptr, module), TComboListOps<TListBox>(parent, resourceId, module), TextLimit(textLimit) {}

// The search ignores case, so "abc" may select "ABC"; setting the text afterwards makes an
// editable field show s as given. Without a match the list selection is not set and just the text
// is.
void TComboBox::SetText(const char* s) {
  int i = FindExactString(s);
  if (i >= 0) SetSelIndex(i);
  SetWindowText(s);
}

UINT TComboBox::Transfer(void* buffer, TTransferDirection direction) {
  TComboBoxData* data;
  std::memcpy(&data, buffer, sizeof data);
  if (!data) return sizeof data;
  if (direction == tdGetData) {
    data->Strings.clear();
    for (int i = 0; i < GetCount(); ++i) data->Strings.push_back(GetString(i));
    data->SelIndex = GetSelIndex();
    data->Selection = GetWindowText();
  } else if (direction == tdSetData) {
    ClearList();
    for (auto& s : data->Strings) AddString(s.c_str());
    // The index wins over the text. Selection is used when SelIndex is negative, as after reading
    // a field whose typed text was not chosen from the list.
    if (data->SelIndex >= 0)
      SetSelIndex(data->SelIndex);
    else
      SetWindowText(data->Selection.c_str());
  }
  return sizeof data;
}
