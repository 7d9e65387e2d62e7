// The canvas size dialog: a new canvas size without scaling, and the place of the content
// (every pixel that differs from the background) on it, dragged in the sample control or
// centred.
#pragma once
#include <cstdint>

#include "framework/RDialog.h"
#include "rtx/controls/CanvasLayout.h"
#include "rtx/controls/RControl.h"
#include "rtx/controls/SizeUnits.h"

class RFixNumEdit;
struct vdatadef;

// What changes the canvas and moves the content (the layer list's and the undo chain's
// business). MoveContent with ownStep opens an undo step of its own.
class CanvasChanger {
 public:
  virtual ~CanvasChanger() = default;
  virtual bool Resize(vdatadef& picture, int32_t width, int32_t height, bool newImage) = 0;
  virtual void MoveContent(vdatadef& picture, EdRect source, EdRect target, bool ownStep) = 0;
  // The largest width and height over the picture and its layers above the background;
  // false (no such size) with fewer than two layers or when both lie within the picture.
  virtual bool LayerMaxSize(const vdatadef& picture, int32_t* width, int32_t* height) {
    (void)picture, (void)width, (void)height;
    return false;
  }
};
void SetCanvasChanger(CanvasChanger* changer);
CanvasChanger* InstalledCanvasChanger();

// The sample: the picture shrunk, the canvas corner with its handle, the content's place.
class SpeceSmapleCtl : public RControl {
 public:
  SpeceSmapleCtl(TWindow* parent, int resourceId, const vdatadef& picture, CanvasLayout* layout,
                 bool movable);
  const char* GetClassName() override { return "spacearea"; }
  void EvPaint();
  void EvMouseMove(UINT keys, const TPoint& point);
  void EvLButtonDown(UINT keys, const TPoint& point);
  void EvLButtonUp(UINT keys, const TPoint& point);
  bool EvSetCursor(HWND, UINT hitTest, UINT mouseMsg);

  // 0 none, 1 right edge, 2 bottom edge, 3 corner, 4 content.
  int HitTest(int32_t x, int32_t y);
  const SampleScale& Scale() { Layout(); return scale_; }
  void Relayout() { laidOut_ = false; }

 private:
  void Layout();
  void Corner(int32_t* x, int32_t* y);
  RECT ContentRect();
  bool Placeable() const;
  void Notify();

  const vdatadef& picture_;
  CanvasLayout* layout_;
  uint8_t dragKind_ = 0;
  int32_t dragX_ = 0, dragY_ = 0;
  int32_t cornerX_ = 0, cornerY_ = 0;
  RECT contentStart_{};
  SampleScale scale_{};
  bool laidOut_ = false;
  uint8_t movable_;

  DECLARE_RESPONSE_TABLE(SpeceSmapleCtl);
};

class SpaceSetDlg : public RDialog {
 public:
  SpaceSetDlg(TWindow* parent, vdatadef& picture, bool movable);
  void SetupWindow() override;
  void CmOk() override;

  const CanvasLayout& Layout() const { return layout_; }
  const EdRect& ContentBounds() const { return bounds_; }
  SizeUnitBlock& Block() { return block_; }
  SpeceSmapleCtl* Sample() { return sample_; }

 private:
  void OnWidth();
  void OnHeight();
  void OnUnit();
  void OnSample();
  void Centre();
  void LayerMax();
  void RefreshCentreButton();

  vdatadef& picture_;
  EdRect bounds_{};
  SizeUnitBlock block_;
  RFixNumEdit* widthEdit_;
  RFixNumEdit* heightEdit_;
  SpeceSmapleCtl* sample_;
  CanvasLayout layout_{};
  bool movable_;
  // The size "ﾚｲﾔｰ最大ｻｲｽﾞ(&L)" gives, 0 x 0 when it does not apply.
  int32_t layerMaxWidth_ = 0, layerMaxHeight_ = 0;

  DECLARE_RESPONSE_TABLE(SpaceSetDlg);
};

// The canvas of picture; movable: the content may be placed (the background layer is
// current, the picture is not read-only, its document holds at most one mask).
bool RunCanvasSizeDialog(vdatadef& picture, bool movable, TWindow* parent = nullptr);
void RegisterCanvasSampleClass(HINSTANCE module);
constexpr UINT kSampleChanged = 100;
