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

// What the retouch build's pane holds by value (its rulers) comes with the build's own
// headers, found on that build's include path (framework/album or framework/retouch).
#include "RDocPaneBuild.h"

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

 protected:
  RDocWind* window_;
  RDocData* document_;
  RDocAppl* application_;

  // Everything else differs between the builds: the album program's pane takes OLE drops,
  // the retouch program's frames a view with scroll bars, rulers and item bars.
#include "RDocPaneMembers.h"
};
