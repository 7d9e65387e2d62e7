// The gradation page of the colour choosers: the stored gradations of "RTX_GRAD.PTN" as a
// list, the chosen one copied into the picture's and the settings' gradation of the panel's
// number (0 line basic, 1 fill basic), a preview with the current options, the editor, the
// options dialog, a reverse switch and the start point.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/classlib/TWindow.h"
#include "rtx/colour/CCWin.h"
#include "rtx/raster/FillEngine.h"

class GradList;
class RHSlider;
class TStatic;
class TButton;

// Same stop word, and the used stops' colours and positions equal.
bool GradationsEqual(const GradationDef& a, const GradationDef& b);

// The picture's gradation of the number drawn with the current options: the fill's with
// the settings' shape, start point, angle and the method byte's high half; the line's
// along shape 1 with the start point, no angle and the method byte.
class GradationView : public TWindow {
 public:
  GradationView(TWindow* parent, int x, int y, int w, int h);
  const char* GetClassName() override { return "GradationView"; }
  void SetNumber(int number) { number_ = number; }
  int Number() const { return number_; }

 protected:
  void EvPaint();

 private:
  int number_ = 0;
  DECLARE_RESPONSE_TABLE(GradationView);
};

class GradationCPanel : public CCWin {
 public:
  // sizeMode 0 in the palette window, 1 in the chooser, 2 in the chooser with "大きく".
  GradationCPanel(TWindow* parent, int id, int x, int y, int sizeMode);
  ~GradationCPanel() override;
  const char* GetClassName() override { return "GradationCPanel"; }
  void SetupWindow() override;

  // The gradation number (0 or 1) the panel works on; others, and the number already set,
  // are ignored.
  void SetColor(uint32_t number) override;
  int NearestPaletteIndex() override { return -1; }
  void Refresh() override;

  int Number() const { return number_; }
  GradList* List() const { return list_; }
  GradationView* View() const { return view_; }
  // The panel's size for a size mode.
  static SIZE PanelSize(int sizeMode);

 protected:
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  void EvHScroll(UINT code, UINT pos, HWND control);

 private:
  void LoadList();
  void TakeEntry(int item);
  void ApplyOptions();
  void ShowName(const char* name);
  void Changed() { Notify(kPanelPicked); }

  int sizeMode_;
  int number_ = -1;
  bool noGradation_ = false;
  GradList* list_ = nullptr;
  GradationView* view_ = nullptr;
  RHSlider* slider_ = nullptr;
  TStatic* name_ = nullptr;
  std::vector<GradationDef> gradations_;
  std::vector<std::string> names_;
  HFONT font_ = nullptr;

  DECLARE_RESPONSE_TABLE(GradationCPanel);
};
