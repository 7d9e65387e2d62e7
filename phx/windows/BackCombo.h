// BackCombo: the wallpaper chooser of the drawing options and of the viewer settings. An
// owner-drawn drop-down list of fixed 48-pixel items, each a wallpaper's picture beside its
// name. The combo owns its item records; the pictures are the wallpaper library's. The
// dialog that holds it passes its WM_DRAWITEM for the combo to Draw.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

class BackCombo {
 public:
  static constexpr int kItemHeight = 48;

  BackCombo() = default;
  ~BackCombo();
  BackCombo(const BackCombo&) = delete;
  BackCombo& operator=(const BackCombo&) = delete;

  // Takes the dialog's combo (CBS_OWNERDRAWFIXED) and fills it with every wallpaper; a
  // failure is shown and the dialog asked to close.
  void Attach(HWND dialog, int id);
  HWND Handle() const { return combo_; }
  // Makes the selection field 48 pixels high; the answer is how much taller it became.
  int DropDownHeight();
  // The drop-down list as long as the items, within the screen's work area above or below.
  void FitDropDown();
  // Draws one item; false for another control's item.
  bool Draw(const DRAWITEMSTRUCT& d) const;
  void Select(int index) const;
  int Selection() const;

 private:
  struct Wallpaper {
    HBITMAP bitmap;  // the wallpaper library's; not ours to free
    std::string name;
  };
  HWND combo_ = nullptr;
  std::vector<Wallpaper*> items_;
};

// Grows the dialog by `grown` pixels and moves down the listed controls that lie below
// `below` (in the dialog's client coordinates); with no list, every control below, and the
// boxes reaching across `below` grow with it.
void GrowDialogBelow(HWND dialog, int below, int grown, const std::vector<int>& ids);
