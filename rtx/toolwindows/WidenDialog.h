// The dialog that asks by how many dots the selection widens (or, negative, narrows) and
// how the new edge is made: fading ("ぼかし") or of a fixed transparency ("指定値"). The
// amount is -40 to 40 dots; the edge value an opacity of 1 to 100 percent, bit 31 set for a
// fading edge.
#pragma once
#include <cstdint>

#include "framework/RDialog.h"

class WidenSelectionDialog : public RDialog {
 public:
  // gradedEdges: the picture can take a graded edge (24 bits or grey); else the edge
  // choices stay greyed.
  WidenSelectionDialog(TWindow* parent, int32_t* amount, uint32_t* edge, bool gradedEdges);
  void SetupWindow() override;
  void CmOk() override;

 private:
  void SizeChanged();
  void EdgeChoiceChanged();
  void EvHScroll(UINT code, UINT position, HWND control);
  void EnableEdgeChoices(bool on);
  int32_t Size() const;

  int32_t* amount_;
  uint32_t* edge_;
  bool graded_;
  bool edgeOn_ = false;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(WidenSelectionDialog);
};

// Runs the dialog; true on OK, which stores the answers.
bool RunSelectionWidenDialog(int32_t* amount, uint32_t* edge, bool gradedEdges, TWindow* parent = nullptr);
