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
#ifndef FRAMEWORK_ALBUM_BUILD
#include "platform/classlib/TMDI.h"
#endif

class RDocAppl;
class RDocData;
class RDocPane;

#ifdef FRAMEWORK_ALBUM_BUILD
using RDocWindBase = TWindow;
#else
using RDocWindBase = TMDIChild;
#endif

class RDocWind : public RDocWindBase, public RListLinks<RDocWind> {
 public:
#ifdef FRAMEWORK_ALBUM_BUILD
  RDocWind(RDocData* document, int viewMode);
#else
  explicit RDocWind(RDocData* document);
  bool PerformCreate(INT_PTR menuOrId) override;
#endif
  ~RDocWind() override;

  void CloseWindow(int retVal = 0) override;
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  void SetupWindow() override;
#ifdef FRAMEWORK_ALBUM_BUILD
  virtual void UpdateCaption();
  int GetViewMode() const { return viewMode_; }
#else
  void UpdateCaption();
  bool CreatedMaximised() const { return maximised_ != 0; }
  bool IsCreated() const { return created_ != 0; }
#endif

  void RefreshPane();
  void AttachPane(RDocPane* pane);
  void DetachPane(RDocPane* pane);

  RDocData* GetDocument() const { return document_; }
  RDocAppl* GetDocAppl() const { return application_; }
  RDocPane* GetPane() const { return pane_; }
  int GetNumber() const { return number_; }
  void SetNumber(int n) { number_ = n; }

  void EvSetFocus(HWND lost);
#ifndef FRAMEWORK_ALBUM_BUILD
  void EvMDIActivate(HWND activated, HWND deactivated);
  void EvSize(UINT sizeType, const TSize& size);
  void MatchPaneEdge(bool maximised);
#endif

 protected:
  RDocData* document_;
  RDocAppl* application_;
  RDocPane* pane_ = nullptr;
  int number_ = 0;
#ifdef FRAMEWORK_ALBUM_BUILD
  int viewMode_;
#else
  int maximised_ = 0;
  int created_ = 0;
#endif

  DECLARE_RESPONSE_TABLE(RDocWind);
};

// The caption of a document window: "%s" for the only window of a titled document, else
// "%s:%d", with " *" for a modified one; "%s<%d>" for an untitled document. At most 271
// characters (a longer title is cut).
std::string FormatDocCaption(const char* title, bool titled, bool modified, int windowCount,
                             int number);
