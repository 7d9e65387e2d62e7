// Views of a document and the command enablers of the document face. A view is a child
// window that shows its document: it draws it (OnDraw), hears of its changes (OnUpdate with
// the hint the document sent), is made ready once its frame is complete (OnInitialUpdate),
// and takes commands first, passing what it does not handle to its document.
// CCmdUI is the enabler a command's handler sets: a menu item, a control, or another
// enabler it hands the settings on to.
#pragma once
#include <windows.h>

#include "platform/classlib/TDC.h"
#include "platform/classlib/TWindow.h"
#include "platform/classlib/docview/CCreateContext.h"
#include "platform/classlib/docview/CObject.h"

// Sent at idle to the frame's descendants: each updates its items from the command route.
#define WM_IDLEUPDATECMDUI 0x0363
// Sent to a frame's views once the frame and its views are made.
#define WM_INITIALUPDATE 0x0364

#define ID_FILE_NEW 57600
#define ID_FILE_OPEN 57601
#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665
#define ID_NEXT_PANE 57680
#define ID_PREV_PANE 57681

class CCmdUI : public TCommandEnabler {
 public:
  explicit CCmdUI(UINT id, HWND receiver = nullptr) : TCommandEnabler(id, receiver), m_nID(id) {}
  // The enabler of the menu item at index of menu.
  CCmdUI(UINT id, HMENU menu, UINT index) : TCommandEnabler(id), m_nID(id), m_pMenu(menu), m_nIndex(index) {}
  // Hands whatever a handler sets on to another enabler (a menu item's, a button's).
  explicit CCmdUI(TCommandEnabler& target)
      : TCommandEnabler(target.GetId(), target.GetReceiver()), m_nID(target.GetId()), forward_(&target) {}

  void Enable(bool enable = true) override;
  void SetCheck(int check) override;
  void SetText(const char* text) override;

  // Asks the target's command route to set this item; when no handler sets it and
  // disableIfNoHandler is given, the item is enabled exactly when the route has a handler
  // for the command. True when a handler set it.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

  // Runs a handler taking a CCmdUI with the enabler the route carried.
  template <typename F>
  static void Run(TCommandEnabler& ce, F handler) {
    if (auto* ui = dynamic_cast<CCmdUI*>(&ce)) {
      handler(ui);
    } else {
      CCmdUI forward(ce);
      handler(&forward);
    }
  }

  UINT m_nID;
  HMENU m_pMenu = nullptr;
  UINT m_nIndex = 0;
  // A control the item stands for (a form's button).
  HWND m_pOther = nullptr;

 private:
  TCommandEnabler* forward_ = nullptr;
};

// Message-map entries of the document face, as response-table entries.
// void method()
#define ON_COMMAND(id, method) EV_COMMAND(id, method)
// void method(CCmdUI*)
#define ON_UPDATE_COMMAND_UI(id, method)                                                   \
  CLASSLIB_ENTRY(CommandEnable, WM_COMMAND_ENABLE, id, 0,                                  \
                 ::CCmdUI::Run(*(::TCommandEnabler*)lp_, [&](::CCmdUI* ui_) { self_.method(ui_); }); \
                 return 0;)
// LRESULT method(WPARAM, LPARAM)
#define ON_MESSAGE(msg, method) EV_MESSAGE(msg, method)

class CDocTemplate;

// What a frame is made with: the class of its first view, the document it shows and the
// template it came from.
class CView : public virtual TWindow, public CCmdTarget {
  DOCVIEW_DECLARE_DYNAMIC(CView)
 public:
  CView();
  ~CView() override;

  // Makes the view a visible child of parent with the id at rect, joined to the context's
  // document.
  using TWindow::Create;
  virtual BOOL Create(TWindow* parent, UINT id, const RECT& rect, CCreateContext* context);

  CDocument* GetDocument() const { return m_pDocument; }
  // The frame the view lies in (the nearest frame of the document face above it).
  CFrameWnd* GetParentFrame() const;

  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
  // The document changed; the base repaints the whole view.
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* object);
  virtual void OnDraw(TDC& dc) = 0;
  // The frame made this view active or another one instead.
  virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;

 protected:
  CDocument* m_pDocument = nullptr;
  LRESULT EvInitialUpdate(WPARAM, LPARAM);
  LRESULT EvMouseActivate(WPARAM, LPARAM);
  void EvDestroy();

 private:
  friend class CDocument;

  DECLARE_RESPONSE_TABLE(CView);
};
