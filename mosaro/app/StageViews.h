// The panes of the main window "Mosarine": a splitter with the stage's picture view on the
// left and the stage's form on the right. Each picture view has a small tool bar of the
// zoom commands along its top and one content window below it that draws and takes the
// mouse: the layout screen, the composition picture window or the output-area control. The
// view forwards the zoom commands and its context menu to it and turns the document's hints
// into its operations. A stage switch puts a new picture view of the stage's class into the
// left pane.
#pragma once
#include <windows.h>

#include "mosaro/app/CMosaroAreaWnd.h"
#include "mosaro/app/CMosaroLayoutWnd.h"
#include "mosaro/app/CMosaroPictWnd.h"
#include "mosaro/app/FormToolBar.h"
#include "platform/classlib/docview/CSplitterWnd.h"
#include "platform/classlib/docview/CView.h"

namespace mosaro {

class CMosaroDoc;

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

// A stage's picture view: its tool bar at the top with its own height, its content window
// filling the rest; erased in the button face colour; its buttons follow the commands at idle.
class CMosaroBaseView : public CView {
  DOCVIEW_DECLARE_DYNAMIC(CMosaroBaseView)
 public:
  BOOL Create(TWindow* parent, UINT id, const RECT& rect, CCreateContext* context) override;
  void OnDraw(TDC&) override {}
  // The tool bar sizes itself; the first other visible child takes the rest below it.
  virtual void RecalcLayout();
  CMosaroBaseTBCtrl* ToolBar() const { return toolBar_; }

 protected:
  CMosaroBaseView() = default;
  void SetupWindow() override;
  // The content window, made before the tool bar; and the tool bar.
  virtual TWindow* MakeContent() = 0;
  virtual CMosaroBaseTBCtrl* MakeToolBar() = 0;
  CMosaroDoc* Doc() const;
  // Menu 168's submenu at the screen point (the content window's corner from the menu key),
  // owned by the main window, its items enabled as this view's commands are; the command
  // chosen goes to this view.
  void TrackContextMenu(int submenu, LPARAM screenPoint, HWND content);
  void EvSize(UINT sizeType, const TSize& size);
  bool EvEraseBkgnd(HDC dc);
  LRESULT EvIdleUpdateCmdUI(WPARAM, LPARAM);

 private:
  CMosaroBaseTBCtrl* toolBar_ = nullptr;

  DECLARE_RESPONSE_TABLE(CMosaroBaseView);
};

// The layout stage's grid of photo cells.
class CMosaroLayoutView : public CMosaroBaseView {
  DOCVIEW_DECLARE_DYNCREATE(CMosaroLayoutView)
 public:
  CMosaroLayoutView() = default;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  CMosaroLayoutWnd* Screen() const { return screen_; }

 protected:
  TWindow* MakeContent() override;
  CMosaroBaseTBCtrl* MakeToolBar() override { return new CMosaroLayoutTBCtrl(this); }

 private:
  CMosaroLayoutWnd* screen_ = nullptr;
  void CmZoomFit();
  void CmZoomIn();
  void CmZoomOut();
  void CeZoomIn(TCommandEnabler& ce);
  void CeZoomOut(TCommandEnabler& ce);
  void CmRemove();
  void CeRemove(TCommandEnabler& ce);
  void CmRemoveAll();
  void CeRemoveAll(TCommandEnabler& ce);
  LRESULT EvContextMenu(WPARAM, LPARAM);

  DECLARE_RESPONSE_TABLE(CMosaroLayoutView);
};

// The compose and output views' shared work: the zoom commands and the context menu of
// their picture window.
class CMosaroPictureView : public CMosaroBaseView {
  DOCVIEW_DECLARE_DYNAMIC(CMosaroPictureView)
 public:
  virtual CMosaroPictWnd* Picture() const = 0;

 protected:
  CMosaroPictureView() = default;
  // The hints both views share (the table's common rows); false for a hint left to the view.
  bool CommonHint(int kind, CMosaroPictWnd& w);
  // The path a hint concerns: the document's current photo.
  std::string HintPath() const;

 private:
  void CmZoomFit();
  void CmZoomIn();
  void CmZoomOut();
  void CeZoomIn(TCommandEnabler& ce);
  void CeZoomOut(TCommandEnabler& ce);
  LRESULT EvContextMenu(WPARAM, LPARAM);

  DECLARE_RESPONSE_TABLE(CMosaroPictureView);
};

// The compose stage's picture.
class CMosaroCompoView : public CMosaroPictureView {
  DOCVIEW_DECLARE_DYNCREATE(CMosaroCompoView)
 public:
  CMosaroCompoView() = default;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  CMosaroPictWnd* Picture() const override { return picture_; }

 protected:
  TWindow* MakeContent() override;
  CMosaroBaseTBCtrl* MakeToolBar() override { return new CMosaroCompoTBCtrl(this); }

 private:
  CMosaroPictWnd* picture_ = nullptr;
};

// The output stage's picture with the output frame over it.
class CMosaroOutputView : public CMosaroPictureView {
  DOCVIEW_DECLARE_DYNCREATE(CMosaroOutputView)
 public:
  CMosaroOutputView() = default;
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  CMosaroPictWnd* Picture() const override { return area_; }
  CMosaroAreaWnd* Area() const { return area_; }

 protected:
  TWindow* MakeContent() override;
  CMosaroBaseTBCtrl* MakeToolBar() override { return new CMosaroOutputTBCtrl(this); }

 private:
  CMosaroAreaWnd* area_ = nullptr;
};

}  // namespace mosaro
