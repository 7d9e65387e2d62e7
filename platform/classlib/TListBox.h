// List boxes and combo boxes of the platform, with their transfer records: the strings,
// the selection and (list boxes) the item data.
#pragma once
#include <string>
#include <vector>

#include "platform/classlib/TControl.h"

// The numbers in SelIndices are positions in Strings. Reading a single-selection box gives one of
// them at most.
struct TListBoxData {
  std::vector<std::string> Strings;
  std::vector<LPARAM> ItemDatas;  // one per string when set, else empty
  std::vector<int> SelIndices;
  // The index is taken before the string is added: with two strings present the new one gets 2.
  // ItemDatas is left alone, so a caller who wants item data adds one value per string.
  void AddString(const char* s, bool isSelected = false) {
    if (isSelected) SelIndices.push_back((int)Strings.size());
    Strings.push_back(s);
  }
  void Clear() { Strings.clear(); ItemDatas.clear(); SelIndices.clear(); }
};

// The selection is kept both as an index and as text, because an editable field can show text that
// is no item; SelIndex is then -1.
struct TComboBoxData {
  std::vector<std::string> Strings;
  std::string Selection;
  int SelIndex = -1;
  void AddString(const char* s, bool isSelected = false) {
    if (isSelected) { SelIndex = (int)Strings.size(); Selection = s; }
    Strings.push_back(s);
  }
  void Clear() { Strings.clear(); Selection.clear(); SelIndex = -1; }
};

// The first item of a list box whose text is `text` byte for byte, or -1. The list box's
// own LB_FINDSTRINGEXACT ignores case, so that "a" would find "A".
int FindCaseExactListString(HWND list, const char* text);

// The list operations pass on the control's own answer, so a failed lookup shows as LB_ERR (-1).
// They are virtual so that a derived class can send another control's messages instead.
class TListBox : public TControl {
 public:
  TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TListBox(TWindow* parent, int resourceId, TModule* module = nullptr);
  const char* GetClassName() override { return "LISTBOX"; }
  // Transfers a TListBoxData (the buffer holds a pointer-sized TListBoxData*).
  UINT Transfer(void* buffer, TTransferDirection direction) override;

  // Answers where the string landed: its sorted place in an LBS_SORT box, otherwise the end.
  virtual int AddString(const char* s) { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)s); }
  // Does not sort, even in an LBS_SORT box; index -1 adds at the end.
  virtual int InsertString(const char* s, int index) {
    return (int)SendMessage(LB_INSERTSTRING, index, (LPARAM)s);
  }
  // Answers how many strings are left, not an index.
  virtual int DeleteString(int index) { return (int)SendMessage(LB_DELETESTRING, index); }
  virtual void ClearList() { SendMessage(LB_RESETCONTENT); }
  virtual int GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
  // Matches the beginning of an item, ignoring case. The search begins with the item after start
  // and wraps round to the top: start 2 looks at item 3 first, and -1 begins at item 0.
  virtual int FindString(const char* s, int start = -1) const {
    return (int)SendMessage(LB_FINDSTRING, start, (LPARAM)s);
  }
  // Compares the whole text but still ignores case; FindCaseExactListString is the one that tells
  // "a" from "A".
  virtual int FindExactString(const char* s, int start = -1) const {
    return (int)SendMessage(LB_FINDSTRINGEXACT, start, (LPARAM)s);
  }
  virtual int GetStringLen(int index) const { return (int)SendMessage(LB_GETTEXTLEN, index); }
  // No size is passed, so buf must have room for GetStringLen(index) + 1 characters.
  virtual int GetString(char* buf, int index) const {
    return (int)SendMessage(LB_GETTEXT, index, (LPARAM)buf);
  }
  std::string GetString(int index) const;
  virtual int GetSelIndex() const;
  virtual int SetSelIndex(int index);
  virtual LPARAM GetItemData(int index) const { return SendMessage(LB_GETITEMDATA, index); }
  virtual int SetItemData(int index, LPARAM data) {
    return (int)SendMessage(LB_SETITEMDATA, index, data);
  }
  // A single-selection box answers LB_ERR here. TComboListOps does not redefine this,
  // GetSelIndexes or SetSel, so they send list box messages whatever the class.
  int GetSelCount() const { return (int)SendMessage(LB_GETSELCOUNT); }
  int GetSelIndexes(int* indexes, int max) const {
    return (int)SendMessage(LB_GETSELITEMS, max, (LPARAM)indexes);
  }
  // The message is for multiple-selection boxes; there, index -1 stands for all items.
  bool SetSel(int index, bool select) { return SendMessage(LB_SETSEL, select, index) != LB_ERR; }
  virtual int GetTopIndex() const { return (int)SendMessage(LB_GETTOPINDEX); }
  virtual int SetTopIndex(int i) { return (int)SendMessage(LB_SETTOPINDEX, i); }
  // Selects the first item from start on whose text begins with s.
  virtual int SetSelString(const char* s, int start = -1) {
    return (int)SendMessage(LB_SELECTSTRING, start, (LPARAM)s);
  }
  virtual int GetItemHeight(int index) const { return (int)SendMessage(LB_GETITEMHEIGHT, index); }
  virtual int SetItemHeight(int index, int height) {
    return (int)SendMessage(LB_SETITEMHEIGHT, index, MAKELPARAM(height, 0));
  }
  virtual int GetHorizontalExtent() const { return (int)SendMessage(LB_GETHORIZONTALEXTENT); }
  virtual void SetHorizontalExtent(int extent) { SendMessage(LB_SETHORIZONTALEXTENT, extent); }

 protected:
  TListBox() {}
  // LBS_EXTENDEDSEL has the same bit as CBS_DISABLENOSCROLL, so the answer has meaning for list
  // boxes alone. The combo versions of GetSelIndex and SetSelIndex therefore do not ask it.
  bool IsMultipleSel() const { return (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
};

// The list operations answered with a combo box's messages, over a list-box class: the combo
// box's own, and those of list classes that are shown as a combo box of their own.
template <class ListBase>
class TComboListOps : public ListBase {
 public:
  using ListBase::ListBase;

  // The this-> is needed here and below, because name lookup in a template does not search a base
  // class that depends on its parameter.
  int AddString(const char* s) override { return (int)this->SendMessage(CB_ADDSTRING, 0, (LPARAM)s); }
  int InsertString(const char* s, int index) override {
    return (int)this->SendMessage(CB_INSERTSTRING, index, (LPARAM)s);
  }
  int DeleteString(int index) override { return (int)this->SendMessage(CB_DELETESTRING, index); }
  void ClearList() override { this->SendMessage(CB_RESETCONTENT); }
  int GetCount() const override { return (int)this->SendMessage(CB_GETCOUNT); }
  int FindString(const char* s, int start = -1) const override {
    return (int)this->SendMessage(CB_FINDSTRING, start, (LPARAM)s);
  }
  int FindExactString(const char* s, int start = -1) const override {
    return (int)this->SendMessage(CB_FINDSTRINGEXACT, start, (LPARAM)s);
  }
  int SetSelString(const char* s, int start = -1) override {
    return (int)this->SendMessage(CB_SELECTSTRING, start, (LPARAM)s);
  }
  int GetStringLen(int index) const override { return (int)this->SendMessage(CB_GETLBTEXTLEN, index); }
  // Declaring this overload hides the base's string-returning one, which the using-declaration
  // brings back. That one then reaches this override and GetStringLen's by virtual call.
  int GetString(char* buf, int index) const override {
    return (int)this->SendMessage(CB_GETLBTEXT, index, (LPARAM)buf);
  }
  using ListBase::GetString;
  int GetSelIndex() const override { return (int)this->SendMessage(CB_GETCURSEL); }
  // Index -1 clears the selection and the edit field, and CB_ERR is then the normal answer.
  int SetSelIndex(int index) override { return (int)this->SendMessage(CB_SETCURSEL, index); }
  LPARAM GetItemData(int index) const override { return this->SendMessage(CB_GETITEMDATA, index); }
  int SetItemData(int index, LPARAM data) override {
    return (int)this->SendMessage(CB_SETITEMDATA, index, data);
  }
  // Index -1 asks for the height of the selection field, 0 for that of the list items.
  int GetItemHeight(int index) const override { return (int)this->SendMessage(CB_GETITEMHEIGHT, index); }
  // The combo box message takes the height as the whole last parameter, where the list box one
  // takes it in the low word.
  int SetItemHeight(int index, int height) override {
    return (int)this->SendMessage(CB_SETITEMHEIGHT, index, height);
  }
  int GetTopIndex() const override { return (int)this->SendMessage(CB_GETTOPINDEX); }
  int SetTopIndex(int i) override { return (int)this->SendMessage(CB_SETTOPINDEX, i); }
  int GetHorizontalExtent() const override { return (int)this->SendMessage(CB_GETHORIZONTALEXTENT); }
  void SetHorizontalExtent(int extent) override { this->SendMessage(CB_SETHORIZONTALEXTENT, extent); }
};

class TComboBox : public TComboListOps<TListBox> {
 public:
  // The style has to name the kind of combo box (CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST),
  // since the constructor adds none itself.
  TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style,
            UINT textLimit = 0, TModule* module = nullptr);
  TComboBox(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);
  const char* GetClassName() override { return "COMBOBOX"; }
  // Transfers a TComboBoxData (the buffer holds a pointer-sized TComboBoxData*).
  UINT Transfer(void* buffer, TTransferDirection direction) override;

  int GetText(char* buf, int size) const { return GetWindowText(buf, size); }
  void SetText(const char* s);
  UINT TextLimit;
};
