// The option set dialog: stores the current pen (or spray) settings under a name in the
// pen (or spray) table of option sets, choosing which settings the set holds; sets can be
// replaced and deleted. The dialog works on the live table and puts the table back as it
// was on Cancel.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "framework/RDialog.h"

class PenOptSetSave : public RDialog {
 public:
  PenOptSetSave(int32_t toolId, TWindow* parent);

  void SetupWindow() override;
  void CmOk() override;
  void CmCancel() override;
  void SelectionChanged();
  void NameChanged();
  void DeleteSet();

 private:
  uint8_t* Entry(int index) const;
  void UpdateButtons();

  int32_t toolId_;
  bool spray_;    // the spray's table and boxes
  bool smudge_;   // the fade box stores the smudge strength
  bool colours_;  // colours and tile may be stored (brush and spray)
  std::vector<uint8_t> copy_;  // the table when the dialog was made

  DECLARE_RESPONSE_TABLE(PenOptSetSave);
};

// Runs the dialog for the tool's settings; true when a set was stored.
bool RunPenOptionSetDialog(int32_t toolId, TWindow* parent);
