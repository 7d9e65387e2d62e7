// The list of gradations drawn as small colour ramps, and the gradation choice: one click
// on a stored gradation of "RTX_GRAD.PTN" chooses it.
#pragma once
#include <windows.h>

#include <vector>

#include "platform/classlib/TListBox.h"
#include "rtx/raster/FillEngine.h"

#include "rtx/colour/ColourDialogIds.h"

class QuorPalletReadWrite;

// An owner-drawn list box whose items' data point to GradationDef records the owner keeps.
// Compact lists have items 11 pixels high, the others 16; without names the ramp takes the
// whole width and the selected item is marked by a double frame around it.
class GradList : public TListBox {
 public:
  // Bound to a dialog's list: not compact, with names.
  GradList(TWindow* parent, int resourceId);
  // Made by position (owner-drawn, single choice, notifying).
  GradList(TWindow* parent, int id, int x, int y, int w, int h, bool compact, bool names);
  void SetupWindow() override;

  void MeasureItem(MEASUREITEMSTRUCT& mis) override;
  void DrawItem(DRAWITEMSTRUCT& dis) override;

  // Lists the file's gradations by name and points each item at its record, read into
  // records (an empty record where one cannot be read).
  void ListGradations(QuorPalletReadWrite& file, std::vector<GradationDef>& records);

  // The rectangle the item's ramp takes inside its item rectangle.
  static RECT RampRect(const RECT& item, bool compact, bool names);

 private:
  bool compact_ = false;
  bool names_ = true;
};

// The gradation list's last choice while the program runs (-1: none yet).
extern int gLastChosenGradation;

// Opens the file (made when missing; 10204 when it cannot be), lets the user click one of
// its gradations and copies it into gradation. False when nothing was chosen; the target is
// then untouched.
bool SelectGradationFromFile(HWND parent, GradationDef& gradation);
