// RDocPane: the client of a document window.
//
// In the retouch program the pane frames the document's view (RDocView) with two scroll
// bars, two rulers, two bars of small status buttons (RDocItem) and an inner frame window
// that clips the view; it scrolls the view, lays every part out from one table of part
// identifiers (PaneGeometry), keeps the scroll bars in step with the view's position and
// scrolls automatically when the mouse leaves the frame during a drag. In the album
// program it is a plain child window that accepts OLE drops (ROleDropTarget).
#pragma once
#include <ole2.h>

#include "platform/classlib/TWindow.h"
#ifndef FRAMEWORK_ALBUM_BUILD
#include "framework/PaneRuler.h"
#endif

class RDocAppl;
class RDocData;
class RDocWind;
class RDocView;
class RDocItem;
class ROleDropTarget;
class TScrollBar;
class TGadgetWindow;

class RDocPane : public TWindow {
 public:
  explicit RDocPane(RDocWind* window);
  ~RDocPane() override;

  RDocWind* GetDocWindow() const { return window_; }
  // The window going first (it deletes the pane as its child) tells the pane to forget it.
  void ForgetWindow() { window_ = nullptr; }
  RDocData* GetDocument() const { return document_; }
  RDocAppl* GetDocAppl() const { return application_; }
  void RefreshAll();

#ifdef FRAMEWORK_ALBUM_BUILD
  void SetupWindow() override;
  void CleanupWindow() override;
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, int x, int y, DWORD* effect);
  virtual HRESULT DragOver(DWORD keyState, int x, int y, DWORD* effect);
  virtual HRESULT DragLeave();
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, int x, int y, DWORD* effect);
  ROleDropTarget* DropTarget() const { return dropTarget_; }
  TWindow* GetViewWindow() const { return nullptr; }

 private:
  RDocWind* window_;
  RDocData* document_;
  RDocAppl* application_;
  ROleDropTarget* dropTarget_;
#else
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  virtual void ItemClicked(int itemId) { (void)itemId; }
  virtual void ScrollTo(int x, int y, bool repaintNow);
  virtual void Relayout();
  virtual void GetLayout(int part, HWND& insertAfter, TRect& rect, UINT& flags);
  virtual void LayoutScrollBars();

  void SetupWindow() override;
  // The full layout: every part in one deferred batch, then scroll bars and rulers.
  void LayoutAll();

  RDocItem* FindItem(int id);
  void AddItem(RDocItem* item, bool horizontal);
  TRect GetVisibleRect();
  bool AutoScrollAtCursor();
  // The same for a given screen point (the cursor's position when dragging).
  bool AutoScrollAt(const TPoint& screenPoint);
  void Refresh(bool full);
  void SetRulerMarks(int x, int y);
  bool ClickRulerUnit(const TPoint& point);
  void SetScrollUnit(int n);
  void ShowScrollBars(bool show);
  void ShowItemBars();
  void PlaceRulers();

  void AttachView(RDocView* view);
  void DetachView(RDocView* view);
  RDocView* GetView() const { return view_; }
  TWindow* GetViewWindow() const;
  TWindow* GetFrame() const { return frame_; }
  TScrollBar* GetHScrollBar() const { return hBar_; }
  TScrollBar* GetVScrollBar() const { return vBar_; }
  TGadgetWindow* GetItemBar(bool horizontal) const { return horizontal ? hItems_ : vItems_; }
  PaneRuler& GetRuler(bool horizontal) { return horizontal ? hRuler_ : vRuler_; }
  bool IsLaidOut() const { return laidOut_; }

  void EvSize(UINT sizeType, const TSize& size);
  void EvSetFocus(HWND lost);
  void EvHScroll(UINT code, UINT pos, HWND ctl);
  void EvVScroll(UINT code, UINT pos, HWND ctl);
  void EvLButtonDown(UINT modKeys, const TPoint& p);

 protected:
  RDocWind* window_;
  RDocData* document_;
  RDocAppl* application_;
  RDocView* view_ = nullptr;
  TScrollBar* hBar_ = nullptr;
  TGadgetWindow* hItems_ = nullptr;
  TScrollBar* vBar_ = nullptr;
  TGadgetWindow* vItems_ = nullptr;
  TWindow* frame_ = nullptr;
  PaneRuler hRuler_;
  PaneRuler vRuler_;
  bool laidOut_ = false;

 private:
  void ScrollNotify(TScrollBar* bar, UINT code);
  int ItemsExtent(TGadgetWindow* bar, bool horizontal) const;

  DECLARE_RESPONSE_TABLE(RDocPane);
#endif
};
