// The dialog that asks by how many dots the selection widens (or, negative, narrows) and
// how the new edge is made: fading ("ぼかし") or of a fixed transparency ("指定値"). The
// answers go to the settings (SelectionWidenAmount, SelectionWidenEdge) on OK.
#pragma once
#include <cstdint>

#include "framework/RDialog.h"

class WidenSelectionDialog : public RDialog {
 public:
  // gradedEdges: the picture can take a graded edge (24 bits or grey); else the edge
  // choices stay greyed.
  WidenSelectionDialog(TWindow* parent, bool gradedEdges);
  void SetupWindow() override;
  void CmOk() override;

 private:
  void SizeChanged();
  void EdgeChoiceChanged();
  void EvHScroll(UINT code, UINT position, HWND control);
  void EnableEdgeChoices(bool on);
  int32_t Size() const;

  bool graded_;
  bool edgeOn_ = false;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(WidenSelectionDialog);
};

// Runs the dialog for the current picture; true on OK (the settings then hold the answers).
bool RunSelectionWidenDialog(TWindow* parent = nullptr);
