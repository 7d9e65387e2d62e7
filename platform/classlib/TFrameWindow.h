// TFrameWindow: a top-level (or MDI child) window with an optional client window that
// fills its client area, a menu, an icon and accelerators. It is where commands are
// routed: a command (or its enabler) goes first to the window with the keyboard focus and
// up through its parents, then to the frame itself, then to the application. Pop-up menus
// are brought up to date through the same enablers just before they open.
#pragma once
#include "platform/classlib/TWindow.h"

// The window list the platform's MDI client keeps in the frame's window menu: one item a
// child window from this id, nine of them, then the item that lists them all. The client
// answers these items itself; they are never the frame's to enable.
constexpr UINT kMdiFirstChildId = 0xFF10;
constexpr UINT kMdiWindowListItems = 10;

class TFrameWindow : public virtual TWindow {
 public:
  TFrameWindow(TWindow* parent, const char* title = nullptr, TWindow* clientWnd = nullptr,
               bool shrinkToClient = false, TModule* module = nullptr);
  ~TFrameWindow() override;

  TWindow* GetClientWindow() const { return ClientWnd; }
  // Makes w the client window and answers the old one (not deleted).
  virtual TWindow* SetClientWindow(TWindow* w);
  bool AssignMenu(TResId menuResId);
  bool SetIcon(TModule* module, TResId resId);
  bool SetIconSm(TModule* module, TResId resId);
  // Makes w a visible child made with this frame (created now when the frame exists).
  void AdoptClient(TWindow* w);
  // Fits the frame to its client (shrink-to-client frames) or the client to the frame.
  virtual void ResizeClientWindow();
  // The window where routing of menu and accelerator commands starts.
  virtual HWND GetCommandTarget();

  void SetupWindow() override;
  void CleanupWindow() override;
  bool PreProcessMsg(MSG& msg) override;
  LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
  void EvCommandEnable(TCommandEnabler& ce) override;
  bool IdleAction(long idleCount) override;

  // Routes a command or an enabler along the chain; true when some handler took it.
  bool RouteCommand(UINT id, WPARAM wp, LPARAM lp);
  bool RouteCommandEnable(HWND from, TCommandEnabler& ce);

  void EvInitMenuPopup(HMENU popup, UINT index, bool sysMenu);
  void EvSize(UINT sizeType, const TSize& size);
  void EvSetFocus(HWND lost);
  void CmExit();

  TResId MenuResId;

 protected:
  TFrameWindow() {}
  // The frame's own set-up; runs once, whichever constructor of a derived frame gets here
  // first (TFrameWindow may be a virtual base, default-constructed by the most derived).
  void InitFrame(TWindow* clientWnd, bool shrinkToClient);
  bool frameInitialised_ = false;
  // Walks from hWnd up to this frame (not included), asking each window's table.
  bool RouteFrom(HWND hWnd, TEventInfo& info, WPARAM wp, LPARAM lp);
  TWindow* ClientWnd = nullptr;
  HICON HIcon = nullptr;
  HICON HIconSm = nullptr;
  HMENU menu_ = nullptr;

  DECLARE_RESPONSE_TABLE(TFrameWindow);
};

// The enabler of one menu item: greys it, ticks it or changes its text.
class TMenuItemEnabler : public TCommandEnabler {
 public:
  TMenuItemEnabler(HMENU menu, UINT id, HWND receiver, int position)
      : TCommandEnabler(id, receiver), Menu(menu), Position(position) {}
  void Enable(bool enable) override;
  void SetText(const char* text) override;
  void SetCheck(int check) override;
  HMENU GetMenu() const { return Menu; }
  int GetPosition() const { return Position; }

 protected:
  HMENU Menu;
  int Position;
};
