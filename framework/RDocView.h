// RDocView: the window a document's picture is drawn in, a child of its pane's view frame.
// It attaches itself to the pane at construction and keeps the pane's layout in step with
// its position and size. The derived view supplies its zoom and the picture's resolution,
// which the rulers read.
#pragma once
#include "platform/classlib/TWindow.h"

class RDocAppl;
class RDocData;
class RDocPane;
class RDocWind;

class RDocView : public TWindow {
 public:
  explicit RDocView(RDocPane* pane);
  ~RDocView() override;

  // Zoom in sixteenths (16 = 100 %); 0 when the view shows no picture.
  virtual int GetZoom() { return 0; }
  // The picture's resolution in dots per inch along one axis; 0 without an image document.
  virtual int GetResolution(bool horizontal) { (void)horizontal; return 0; }

  RDocPane* GetPane() const { return pane_; }
  RDocWind* GetDocWindow() const { return window_; }
  RDocData* GetDocument() const { return document_; }
  bool AutoScrollAtCursor();

  void EvKillFocus(HWND getting);
  void EvMove(const TPoint& origin);
  void EvSize(UINT sizeType, const TSize& size);

 protected:
  RDocPane* pane_;
  RDocWind* window_;
  RDocData* document_;
  RDocAppl* application_;

  DECLARE_RESPONSE_TABLE(RDocView);
};
