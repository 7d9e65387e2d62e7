// The dialogs that ask how the floating selection's shadow is made: "影付け" for a shadow
// beside it (kind 1) and "周りに影付け" for one all around it (kind 0). Both ask the offset
// (beside) or the width (around) in dots, also by dragging the shadow square in a small
// preview, the transparency and the blur; the shadow beside it is a drop shadow or a
// continuous one of one colour or of a gradation. The answers go to the settings, where the
// shadow drawing reads them.
#pragma once
#include <windows.h>

#include <cstdint>

#include "framework/RDialog.h"
#include "rtx/controls/RControl.h"
#include "rtx/raster/FillEngine.h"

class GradationBtn;
class RHSlider;
class RNumEdit;
class RsampleColor;

// The preview's arithmetic. The object is a 32-pixel square in the middle of a square of
// side a; s pixels stand for 100 dots. Beside (mode 1) the shadow square moves by the
// values; around (mode 0) it is the object square grown by them on every side.
struct ShadowPreviewGeometry {
  int mode = 1;
  int32_t a = 0, c = 0, s = 0;

  void Size(int32_t width, int32_t height);
  // Under 36 pixels there is no room to show an offset: the preview does nothing.
  bool Usable() const { return s > 0; }
  RECT Place(int32_t x, int32_t y) const;
  POINT Values(const RECT& shadow) const;
  // The shadow's new left and top for a drag from press to pointer.
  POINT DragTo(const RECT& shadow, POINT press, POINT pointer) const;
};

// The preview (window class "SHoffsetin"): tells its parent WM_COMMAND with its id when a
// drag of the shadow square ends.
class ShadowOffsetControl : public RControl {
 public:
  ShadowOffsetControl(TWindow* parent, int resourceId, int mode);
  const char* GetClassName() override { return "SHoffsetin"; }
  void SetupWindow() override;

  void SetValues(int32_t x, int32_t y);
  POINT GetValues() const { return geometry_.Values(shadow_); }
  const ShadowPreviewGeometry& Geometry() const { return geometry_; }
  RECT ShadowRect() const { return shadow_; }

 protected:
  void EvPaint();
  void EvSize(UINT type, const SIZE& size);
  void EvLButtonDown(UINT keys, const POINT& p);
  void EvMouseMove(UINT keys, const POINT& p);
  void EvLButtonUp(UINT keys, const POINT& p);

 private:
  void Paint(HDC dc);
  void XorFrame();
  HCURSOR LoadCursorOf(int id) const;

  ShadowPreviewGeometry geometry_;
  int32_t x_ = 0, y_ = 0;
  RECT shadow_{};
  RECT frame_{};
  POINT press_{};
  bool dragging_ = false;
  bool firstMove_ = false;

  DECLARE_RESPONSE_TABLE(ShadowOffsetControl);
};
void RegisterShadowOffsetClass(HINSTANCE module);

// The gradation chooser the dialog opens for its gradation button: false when nothing was
// chosen. The program sets it; without one the button does nothing.
using DialogGradationPicker = bool (*)(HWND parent, GradationDef& gradation);
void SetDialogGradationPicker(DialogGradationPicker picker);

// The program's shadow gradation (not kept across runs): black to white at the start.
GradationDef& ShadowGradation();

class ShadowSetDlg : public RDialog {
 public:
  // kind 1 beside, 0 around; grey: the picture is grey (colours are levels).
  ShadowSetDlg(TWindow* parent, int kind, bool grey);
  void SetupWindow() override;
  void CmOk() override;

  ShadowOffsetControl* Preview() const { return preview_; }

 private:
  void ReverseEnabling();
  void ReverseChanged();
  void PickColour();
  void ChooseGradation();
  void PreviewDragged();
  void EvHScroll(UINT code, UINT position, HWND control);
  bool Checked(int id) const;

  int kind_;
  bool grey_;
  ShadowOffsetControl* preview_;
  RHSlider* xSlider_;
  RHSlider* ySlider_;
  RHSlider* opacitySlider_;
  RNumEdit* xField_;
  RNumEdit* yField_;
  RNumEdit* opacityField_;
  RNumEdit* blurField_;
  RsampleColor* sample_ = nullptr;
  GradationBtn* gradation_;
  uint32_t colour_;
  GradationDef working_;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(ShadowSetDlg);
};

// Kind 1 for the shadow beside the selection (command 135), 0 for the one around it (136).
// 1 when the dialog ended with OK (the settings hold the answers), else 0.
int RunShadowDialog(int kind, TWindow* parent = nullptr);
