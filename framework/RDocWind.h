// RDocWind: a window in which a document is shown.
//
// In the retouch program an MDI child, in the album program a plain child of the main
// window's client. A document may have several; each is numbered within its document,
// captioned from the document's title and holds one pane as its client. A window never
// closes itself: its close request is posted to the main window (message 0x7BFF) and the
// application decides whether only the window or the whole document goes.
#pragma once
#include "framework/RItemList.h"
#include "platform/classlib/TWindow.h"

// The base class differs between the builds (a plain child window in the album program, an
// MDI child in the retouch program); the build's own header, found on that build's include
// path (framework/album or framework/retouch), names it RDocWindBase.
#include "RDocWindBase.h"

class RDocAppl;
class RDocData;
class RDocPane;

class RDocWind : public RDocWindBase, public RListLinks<RDocWind> {
 public:
  ~RDocWind() override;

  void CloseWindow(int retVal = 0) override;
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  void SetupWindow() override;

  void RefreshPane();
  void AttachPane(RDocPane* pane);
  void DetachPane(RDocPane* pane);

  RDocData* GetDocument() const { return document_; }
  RDocAppl* GetDocAppl() const { return application_; }
  RDocPane* GetPane() const { return pane_; }
  int GetNumber() const { return number_; }
  void SetNumber(int n) { number_ = n; }

  void EvSetFocus(HWND lost);

 protected:
  RDocData* document_;
  RDocAppl* application_;
  RDocPane* pane_ = nullptr;
  int number_ = 0;

  // The constructor, the caption's update (virtual in the album program) and what only one
  // build has come from the build's own header (see RDocWindBase.h above).
#include "RDocWindMembers.h"

  DECLARE_RESPONSE_TABLE(RDocWind);
};

// The caption of a document window: "%s" for the only window of a titled document, else
// "%s:%d", with " *" for a modified one; "%s<%d>" for an untitled document. At most 271
// characters (a longer title is cut).
std::string FormatDocCaption(const char* title, bool titled, bool modified, int windowCount,
                             int number);
