// The multiple-document interface: TMDIFrame (a frame whose client is a TMDIClient),
// TMDIClient (the platform's MDI client, with the window-arrangement commands and their
// enablers) and TMDIChild (a frame inside the client). TDecoratedMDIFrame is an MDI frame
// with decorations around its client.
#pragma once
#include "platform/classlib/TDecoratedFrame.h"
#include "platform/classlib/TFrameWindow.h"

class TMDIChild;

// The platform's window-arrangement commands, handled by the MDI client.
const UINT CM_CASCADECHILDREN = 24361;
const UINT CM_TILECHILDREN = 24362;
const UINT CM_TILECHILDRENHORIZ = 24363;
const UINT CM_ARRANGEICONS = 24364;
const UINT CM_CLOSECHILDREN = 24365;

class TMDIClient : public virtual TWindow {
 public:
  explicit TMDIClient(TModule* module = nullptr);
  ~TMDIClient() override;
  const char* GetClassName() override { return "MDICLIENT"; }
  bool PerformCreate(INT_PTR menuOrId) override;
  bool PreProcessMsg(MSG& msg) override;

  TMDIChild* GetActiveMDIChild() const;
  HWND GetActiveMDIChildHandle() const { return (HWND)SendMessage(WM_MDIGETACTIVE); }
  virtual void CascadeChildren() { SendMessage(WM_MDICASCADE); }
  virtual void TileChildren(int tile = MDITILE_VERTICAL) { SendMessage(WM_MDITILE, tile); }
  virtual void ArrangeIcons() { SendMessage(WM_MDIICONARRANGE); }
  // Asks every child and closes them all when all agree; answers whether they closed.
  virtual bool CloseChildren();
  int NumMDIChildren() const;
  // Position of the frame's pop-up menu that lists the children (-1: the last one).
  int WindowMenuPos = -1;

  void CmCascadeChildren() { CascadeChildren(); }
  void CmTileChildren() { TileChildren(MDITILE_VERTICAL); }
  void CmTileChildrenHoriz() { TileChildren(MDITILE_HORIZONTAL); }
  void CmArrangeIcons() { ArrangeIcons(); }
  void CmCloseChildren() { CloseChildren(); }
  void CmChildActionEnable(TCommandEnabler& ce) { ce.Enable(NumMDIChildren() > 0); }

 protected:
  void InitClient();
  DECLARE_RESPONSE_TABLE(TMDIClient);
};

class TMDIChild : public TFrameWindow {
 public:
  TMDIChild(TMDIClient& parent, const char* title = nullptr, TWindow* clientWnd = nullptr,
            bool shrinkToClient = false, TModule* module = nullptr);
  bool PerformCreate(INT_PTR menuOrId) override;
  LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Destroy(int retVal = 0) override;
  bool PreProcessMsg(MSG& msg) override;
  TMDIClient* GetClient() const { return dynamic_cast<TMDIClient*>(Parent); }

 protected:
  TMDIChild() {}
};

class TMDIFrame : public virtual TFrameWindow {
 public:
  TMDIFrame(const char* title, TResId menuResId, TMDIClient& clientWnd, TModule* module = nullptr);
  TMDIClient* GetClientWindow() const { return dynamic_cast<TMDIClient*>(ClientWnd); }
  LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  HWND GetCommandTarget() override;

 protected:
  TMDIFrame() {}
};

class TDecoratedMDIFrame : public TMDIFrame, public TDecoratedFrame {
 public:
  TDecoratedMDIFrame(const char* title, TResId menuResId, TMDIClient& clientWnd,
                     bool trackMenuSelection = false, TModule* module = nullptr);
  LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  HWND GetCommandTarget() override { return TMDIFrame::GetCommandTarget(); }
  TMDIClient* GetClientWindow() const { return TMDIFrame::GetClientWindow(); }
  TWindow* SetClientWindow(TWindow* w) override { return TDecoratedFrame::SetClientWindow(w); }
  void SetupWindow() override { TDecoratedFrame::SetupWindow(); }
  void Layout() override { TDecoratedFrame::Layout(); }
  void EvSize(UINT sizeType, const TSize& size) { TDecoratedFrame::EvSize(sizeType, size); }

  DECLARE_RESPONSE_TABLE(TDecoratedMDIFrame);
};
