// PhxComboBox: a combo box that fills itself from a list of texts or from a callback, knows
// its edit field, and carries item data with the items in its dialog data transfer.
#pragma once
#include <vector>

#include "platform/classlib/TListBox.h"

// The transfer record: the texts with their item data, the selection and its text.
struct PhxComboBoxData : TComboBoxData {
  std::vector<LPARAM> ItemDatas;  // one per text
  void Clear() {
    TComboBoxData::Clear();
    ItemDatas.clear();
  }
};

class PhxComboBox : public TComboBox {
 public:
  // Adds the items of `index` itself; answers false when there are no more.
  using FillCallback = bool (*)(int index, PhxComboBox& combo, void* arguments);

  PhxComboBox(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);

  void SetupWindow() override;
  // The buffer holds a pointer-sized PhxComboBoxData*.
  UINT Transfer(void* buffer, TTransferDirection direction) override;

  // Clears the list and adds the texts of a null-ended array (nothing before the window exists).
  void FillStrings(const char* const* texts);
  // Clears the list and calls the callback for index 0, 1, 2 ... until it answers false.
  void FillFromCallback(FillCallback callback, void* arguments);

  // The combo box's edit field; none for a drop-down list.
  HWND EditWindow() const { return edit_; }

 private:
  HWND edit_ = nullptr;
};
