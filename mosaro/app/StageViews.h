// The panes of the main window "Mosarine": a splitter with the stage's picture view on the
// left and the stage's form on the right. Each picture view has a small tool bar of the
// zoom commands along its top and one picture window below it; the main window draws the
// picture and takes its mouse, the views give it the windows to do so. A stage switch puts a
// new picture view of the stage's class into the left pane.
#pragma once
#include <windows.h>

#include "mosaro/app/FormToolBar.h"
#include "platform/classlib/docview/CSplitterWnd.h"
#include "platform/classlib/docview/CView.h"

namespace mosaro {

class MosaroFrame;

// Ids of the picture windows below the views' tool bars, and of the bars (their bitmaps
// carry the same numbers).
constexpr int IDC_LAYOUT_SCREEN = 200;
constexpr int IDC_COMPOSE_PICTURE = 201;
constexpr int IDC_OUTPUT_AREA = 203;
constexpr int IDC_LAYOUT_VIEW_TOOLS = 131;
constexpr int IDC_COMPOSE_VIEW_TOOLS = 132;
constexpr int IDC_OUTPUT_VIEW_TOOLS = 133;

// One row, two columns: the picture view (0, 0) and the settings (0, 1).
class CStageSplitterWnd : public CSplitterWnd {
 public:
  // which 0: the picture column takes (width, minimum); which 1: the settings column takes
  // them, and the picture column first gets what the client width leaves beside it (when
  // that is not negative), keeping its minimum. The caller lays the splitter out afterwards.
  void SetColumnWidth(int which, int width, int minimum);
  // The picture view in pane (0, 0) places its tool bar and picture window again.
  void RelayoutViewPane();
};

// A picture view's tool bar: flat, with tips, one button per picture of its bitmap (whose
// resource id is the bar's id), 22 x 22 pictures on 29 x 28 buttons.
class CMosaroBaseTBCtrl : public CFormToolBarCtrl {
 public:
  CMosaroBaseTBCtrl(TWindow* parent, int id) : CFormToolBarCtrl(parent, id, kFlatStyle | WS_CLIPSIBLINGS) {}
  // Makes the bar with its pictures and buttons; false when a step fails.
  bool CreateBar();

 protected:
  // The bar's buttons, in order.
  virtual int Entries(const ToolButtonEntry** entries) const = 0;
};

// Zoom to fit, in, out, and every photo off the grid.
class CMosaroLayoutTBCtrl : public CMosaroBaseTBCtrl {
 public:
  explicit CMosaroLayoutTBCtrl(TWindow* parent) : CMosaroBaseTBCtrl(parent, IDC_LAYOUT_VIEW_TOOLS) {}

 protected:
  int Entries(const ToolButtonEntry** entries) const override;
};

// Zoom to fit, in and out.
class CMosaroCompoTBCtrl : public CMosaroBaseTBCtrl {
 public:
  explicit CMosaroCompoTBCtrl(TWindow* parent, int id = IDC_COMPOSE_VIEW_TOOLS) : CMosaroBaseTBCtrl(parent, id) {}

 protected:
  int Entries(const ToolButtonEntry** entries) const override;
};

class CMosaroOutputTBCtrl : public CMosaroCompoTBCtrl {
 public:
  explicit CMosaroOutputTBCtrl(TWindow* parent) : CMosaroCompoTBCtrl(parent, IDC_OUTPUT_VIEW_TOOLS) {}
};

// The window below a view's tool bar where the stage's picture shows: the main window
// paints it and takes its mouse, keys, timers, scroll bars and context menu.
class CStagePictureWnd : public TWindow {
 public:
  CStagePictureWnd(TWindow* parent, int id);
  const char* GetClassName() override { return "MosaroStagePicture"; }
  void GetWindowClass(WNDCLASSA& wc) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  MosaroFrame* Frame() const;
};

// A stage's picture view: its tool bar at the top with its own height, its picture window
// filling the rest; erased in the button face colour; its buttons follow the commands at idle.
class CMosaroBaseView : public CView {
  DOCVIEW_DECLARE_DYNAMIC(CMosaroBaseView)
 public:
  BOOL Create(TWindow* parent, UINT id, const RECT& rect, CCreateContext* context) override;
  void OnDraw(TDC&) override {}
  // The main window keeps the picture from the document's hints; the view shows it again
  // where a hint changed what it holds.
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  // The tool bar sizes itself; the first other visible child takes the rest below it.
  virtual void RecalcLayout();
  CMosaroBaseTBCtrl* ToolBar() const { return toolBar_; }
  HWND Picture() const { return picture_ ? picture_->HWindow : nullptr; }

 protected:
  CMosaroBaseView(int pictureId);
  void SetupWindow() override;
  virtual CMosaroBaseTBCtrl* MakeToolBar() = 0;
  void EvSize(UINT sizeType, const TSize& size);
  bool EvEraseBkgnd(HDC dc);
  LRESULT EvIdleUpdateCmdUI(WPARAM, LPARAM);

 private:
  int pictureId_;
  CStagePictureWnd* picture_ = nullptr;
  CMosaroBaseTBCtrl* toolBar_ = nullptr;

  DECLARE_RESPONSE_TABLE(CMosaroBaseView);
};

// The layout stage's grid of photo cells.
class CMosaroLayoutView : public CMosaroBaseView {
  DOCVIEW_DECLARE_DYNCREATE(CMosaroLayoutView)
 public:
  CMosaroLayoutView() : CMosaroBaseView(IDC_LAYOUT_SCREEN) {}

 protected:
  CMosaroBaseTBCtrl* MakeToolBar() override { return new CMosaroLayoutTBCtrl(this); }
};

// The compose stage's picture.
class CMosaroCompoView : public CMosaroBaseView {
  DOCVIEW_DECLARE_DYNCREATE(CMosaroCompoView)
 public:
  CMosaroCompoView() : CMosaroBaseView(IDC_COMPOSE_PICTURE) {}

 protected:
  CMosaroBaseTBCtrl* MakeToolBar() override { return new CMosaroCompoTBCtrl(this); }
};

// The output stage's picture with the output frame over it.
class CMosaroOutputView : public CMosaroBaseView {
  DOCVIEW_DECLARE_DYNCREATE(CMosaroOutputView)
 public:
  CMosaroOutputView() : CMosaroBaseView(IDC_OUTPUT_AREA) {}

 protected:
  CMosaroBaseTBCtrl* MakeToolBar() override { return new CMosaroOutputTBCtrl(this); }
};

}  // namespace mosaro
