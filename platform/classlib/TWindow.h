// TWindow: the object side of a window. A TWindow is constructed without any Win32 work;
// Create() makes the window (or, for a control made from a dialog item, binds the item),
// after which every message reaches the object's response table through one window
// procedure. Child window objects are owned by their parent object: the parent's
// destructor deletes those still attached, so children are made with new.
//
// TWindow may be a virtual base (frames, layout windows and program mix-ins share one
// TWindow); derived constructors call Init(), which does nothing once the most derived
// class has initialised the window.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "platform/classlib/TColor.h"
#include "platform/classlib/TEventHandler.h"
#include "platform/classlib/TModule.h"
#include "platform/classlib/TRect.h"

class TApplication;
class TDC;
class TDropInfo;
class TScroller;

struct TWindowAttr {
  DWORD Style;
  DWORD ExStyle;
  int X, Y, W, H;
  TResId Menu;
  int Id;
  void* Param;
  TResId AccelTable;
};

enum TWindowFlag {
  wfAlias = 0x0001,          // bound to a window it did not create
  wfAutoCreate = 0x0002,     // created with its parent
  wfFromResource = 0x0004,   // a dialog item bound by id
  wfShrinkToClient = 0x0008, // frame sized to its client
  wfMainWindow = 0x0010,
  wfFullyCreated = 0x0020,   // SetupWindow has completed
  wfStreamTop = 0x0040,
  wfPredefinedClass = 0x0080,
  wfTransfer = 0x0100,       // takes part in dialog data transfer
  wfModalWindow = 0x0200,
  wfDeleteOnClose = 0x0400,
};

enum TTransferDirection { tdGetData, tdSetData, tdSizeData };

class TWindow : virtual public TEventHandler {
 public:
  TWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
  // Binds an existing window handle (not destroyed by this object).
  TWindow(HWND handle, TModule* module = nullptr);
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  // ---- identity and creation -----------------------------------------------------
  HWND GetHandle() const { return HWindow; }
  operator HWND() const { return HWindow; }
  bool IsWindow() const { return HWindow && ::IsWindow(HWindow); }
  TWindow* GetParentO() const { return Parent; }
  HWND GetParentH() const { return Parent ? Parent->HWindow : ::GetParent(HWindow); }
  void SetParent(TWindow* newParent);
  TApplication* GetApplication() const;
  TModule* GetModule() const { return Module; }
  void SetCaption(const char* title);
  int GetId() const { return Attr.Id; }

  virtual bool Create();
  virtual bool PerformCreate(INT_PTR menuOrId);
  virtual const char* GetClassName();
  virtual void GetWindowClass(WNDCLASSA& wc);
  virtual void SetupWindow();
  virtual void CleanupWindow();
  virtual void Destroy(int retVal = 0);
  virtual void CloseWindow(int retVal = 0);
  virtual bool CanClose();
  // Destroys the window and hands the object to the application for deletion.
  virtual void ShutDownWindow(int retVal = 0);
  virtual bool PreProcessMsg(MSG& msg);
  virtual bool IdleAction(long idleCount);
  virtual UINT Transfer(void* buffer, TTransferDirection direction);
  virtual void TransferData(TTransferDirection direction);
  virtual void Paint(TDC& dc, bool erase, TRect& rect);

  bool CreateChildren();
  void SetFlag(UINT f) { Flags |= f; }
  void ClearFlag(UINT f) { Flags &= ~f; }
  bool IsFlagSet(UINT f) const { return (Flags & f) != 0; }
  void EnableAutoCreate() { SetFlag(wfAutoCreate); }
  void DisableAutoCreate() { ClearFlag(wfAutoCreate); }
  void EnableTransfer() { SetFlag(wfTransfer); }
  void DisableTransfer() { ClearFlag(wfTransfer); }
  void SetTransferBuffer(void* buffer) { TransferBuffer = buffer; }

  // ---- message handling ------------------------------------------------------------
  // Every message of the window passes here (after binding); dispatches through Find.
  virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT HandleMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
  // The platform's handling of the message being dispatched.
  LRESULT DefaultProcessing();
  virtual LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode);
  virtual LRESULT EvNotify(UINT id, NMHDR& info);
  virtual void EvCommandEnable(TCommandEnabler& ce);
  // True when this window's table (or its chain) has a handler for the command.
  bool HandlesCommand(UINT id);

  // ---- children ----------------------------------------------------------------------
  TWindow* GetFirstChild() const { return Children.empty() ? nullptr : Children.front(); }
  TWindow* GetLastChild() const { return Children.empty() ? nullptr : Children.back(); }
  TWindow* Next() const;      // next sibling object, wrapping to the first
  TWindow* Previous() const;  // previous sibling object, wrapping to the last
  unsigned NumChildren() const { return (unsigned)Children.size(); }
  TWindow* ChildWithId(int id) const;
  using TActionFunc = void (*)(TWindow* win, void* param);
  using TCondFunc = bool (*)(TWindow* win, void* param);
  void ForEach(TActionFunc action, void* param = nullptr);
  TWindow* FirstThat(TCondFunc test, void* param = nullptr) const;

  // The object bound to a window handle, nullptr when none.
  static TWindow* GetWindowPtr(HWND h);

  // ---- appearance --------------------------------------------------------------------
  void SetBkgndColor(TColor color) { BkgndColor = color; }
  bool SetCursor(TModule* module, TResId resId);
  HCURSOR GetCursor() const { return HCursor; }

  // ---- thin wrappers of the platform's window calls ----------------------------------
  LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const {
    return ::SendMessageA(HWindow, msg, wp, lp);
  }
  bool PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const {
    return ::PostMessageA(HWindow, msg, wp, lp) != 0;
  }
  LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) const {
    return ::SendDlgItemMessageA(HWindow, id, msg, wp, lp);
  }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(HWindow, id); }
  bool Show(int cmd) { return ::ShowWindow(HWindow, cmd) != 0; }
  virtual bool ShowWindow(int cmd) { return Show(cmd); }
  virtual bool EnableWindow(bool enable) { return ::EnableWindow(HWindow, enable) != 0; }
  bool IsWindowEnabled() const { return ::IsWindowEnabled(HWindow) != 0; }
  bool IsWindowVisible() const { return ::IsWindowVisible(HWindow) != 0; }
  bool IsIconic() const { return ::IsIconic(HWindow) != 0; }
  bool IsZoomed() const { return ::IsZoomed(HWindow) != 0; }
  void Invalidate(bool erase = true) { ::InvalidateRect(HWindow, nullptr, erase); }
  void InvalidateRect(const TRect& r, bool erase = true) { ::InvalidateRect(HWindow, &r, erase); }
  void Validate() { ::ValidateRect(HWindow, nullptr); }
  void UpdateWindow() { ::UpdateWindow(HWindow); }
  bool MoveWindow(int x, int y, int w, int h, bool repaint = false) {
    return ::MoveWindow(HWindow, x, y, w, h, repaint) != 0;
  }
  bool MoveWindow(const TRect& r, bool repaint = false) {
    return MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint);
  }
  bool SetWindowPos(HWND after, int x, int y, int w, int h, UINT flags) {
    return ::SetWindowPos(HWindow, after, x, y, w, h, flags) != 0;
  }
  bool SetWindowPos(HWND after, const TRect& r, UINT flags) {
    return SetWindowPos(after, r.left, r.top, r.Width(), r.Height(), flags);
  }
  TRect GetClientRect() const { TRect r; ::GetClientRect(HWindow, &r); return r; }
  void GetClientRect(TRect& r) const { ::GetClientRect(HWindow, &r); }
  TRect GetWindowRect() const { TRect r; ::GetWindowRect(HWindow, &r); return r; }
  void GetWindowRect(TRect& r) const { ::GetWindowRect(HWindow, &r); }
  void ClientToScreen(TPoint& p) const { ::ClientToScreen(HWindow, &p); }
  void ScreenToClient(TPoint& p) const { ::ScreenToClient(HWindow, &p); }
  void MapWindowPoints(HWND to, POINT* pts, int count) const {
    ::MapWindowPoints(HWindow, to, pts, count);
  }
  void SetWindowText(const char* text) { ::SetWindowTextA(HWindow, text); }
  int GetWindowText(char* buf, int size) const { return ::GetWindowTextA(HWindow, buf, size); }
  std::string GetWindowText() const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthA(HWindow); }
  HWND SetFocus() { return ::SetFocus(HWindow); }
  HWND SetCapture() { return ::SetCapture(HWindow); }
  void ReleaseCapture() { ::ReleaseCapture(); }
  DWORD GetStyle() const { return (DWORD)::GetWindowLongPtrA(HWindow, GWL_STYLE); }
  void SetStyle(DWORD s) { ::SetWindowLongPtrA(HWindow, GWL_STYLE, (LONG_PTR)s); }
  DWORD GetExStyle() const { return (DWORD)::GetWindowLongPtrA(HWindow, GWL_EXSTYLE); }
  void SetExStyle(DWORD s) { ::SetWindowLongPtrA(HWindow, GWL_EXSTYLE, (LONG_PTR)s); }
  // Changes the style bits in Attr, and on the window when it exists.
  void ModifyStyle(DWORD remove, DWORD add);
  void ModifyExStyle(DWORD remove, DWORD add);
  UINT_PTR SetTimer(UINT_PTR id, UINT ms) { return ::SetTimer(HWindow, id, ms, nullptr); }
  bool KillTimer(UINT_PTR id) { return ::KillTimer(HWindow, id) != 0; }
  HMENU GetMenu() const { return ::GetMenu(HWindow); }
  bool SetMenu(HMENU m) { return ::SetMenu(HWindow, m) != 0; }
  void DrawMenuBar() { ::DrawMenuBar(HWindow); }
  HMENU GetSystemMenu(bool revert = false) const { return ::GetSystemMenu(HWindow, revert); }
  void DragAcceptFiles(bool accept) { ::DragAcceptFiles(HWindow, accept); }
  bool BringWindowToTop() { return ::BringWindowToTop(HWindow) != 0; }
  HWND ChildWindowFromPoint(const TPoint& p) const { return ::ChildWindowFromPoint(HWindow, p); }
  int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

  // ---- default handlers of the cracked messages (each does the platform's handling) --
  int EvCreate(CREATESTRUCTA& cs);
  void EvClose();
  void EvDestroy();
  void EvNcDestroy();
  void EvSize(UINT sizeType, const TSize& size);
  void EvMove(const TPoint& origin);
  void EvPaint();
  bool EvEraseBkgnd(HDC dc);
  void EvTimer(UINT id);
  void EvSetFocus(HWND lost);
  void EvKillFocus(HWND getting);
  void EvActivate(UINT active, bool minimized, HWND other);
  void EvMDIActivate(HWND activated, HWND deactivated);
  void EvMenuSelect(UINT item, UINT flags, HMENU menu);
  void EvInitMenuPopup(HMENU popup, UINT index, bool sysMenu);
  void EvMeasureItem(UINT ctrlId, MEASUREITEMSTRUCT& mis);
  void EvDrawItem(UINT ctrlId, DRAWITEMSTRUCT& dis);
  bool EvSetCursor(HWND hWndCursor, UINT hitTest, UINT mouseMsg);
  void EvPaletteChanged(HWND changer);
  bool EvQueryNewPalette();
  void EvRenderFormat(UINT format);
  void EvRenderAllFormats();
  void EvDestroyClipboard();
  void EvWinIniChange(const char* section);
  void EvDropFiles(TDropInfo dropInfo);
  void EvGetMinMaxInfo(MINMAXINFO& info);
  void EvContextMenu(HWND child, int x, int y);
  void EvHelp(HELPINFO& info);
  void EvParentNotify(UINT event, UINT childId, LPARAM lp);
  bool EvWindowPosChanging(WINDOWPOS& pos);
  void EvWindowPosChanged(WINDOWPOS& pos);
  void EvShowWindow(bool show, UINT status);
  void EvSysCommand(UINT cmd, const TPoint& p);
  void EvSysColorChange();
  bool EvQueryEndSession();
  void EvLButtonDown(UINT modKeys, const TPoint& p);
  void EvLButtonUp(UINT modKeys, const TPoint& p);
  void EvLButtonDblClk(UINT modKeys, const TPoint& p);
  void EvRButtonDown(UINT modKeys, const TPoint& p);
  void EvRButtonUp(UINT modKeys, const TPoint& p);
  void EvRButtonDblClk(UINT modKeys, const TPoint& p);
  void EvMButtonDown(UINT modKeys, const TPoint& p);
  void EvMButtonUp(UINT modKeys, const TPoint& p);
  void EvMouseMove(UINT modKeys, const TPoint& p);
  bool EvMouseWheel(UINT modKeys, int delta, const TPoint& p);
  void EvKeyDown(UINT key, UINT repeat, UINT flags);
  void EvKeyUp(UINT key, UINT repeat, UINT flags);
  void EvSysKeyDown(UINT key, UINT repeat, UINT flags);
  void EvChar(UINT key, UINT repeat, UINT flags);
  void EvHScroll(UINT code, UINT pos, HWND ctl);
  void EvVScroll(UINT code, UINT pos, HWND ctl);
  UINT EvGetDlgCode(MSG* msg);
  void EvCaptureChanged(HWND newCapture);
  void EvEnable(bool enabled);
  UINT EvNCHitTest(const TPoint& p);
  HBRUSH EvCtlColor(HDC dc, HWND ctl, UINT ctlType);

  // ---- public state (the names the window code of the programs uses) ------------------
  HWND HWindow;
  char* Title;
  TWindow* Parent;
  TWindowAttr Attr;
  WNDPROC DefaultProc;
  void* TransferBuffer;

 protected:
  TWindow();
  void Init(TWindow* parent, const char* title, TModule* module);
  // Binds the object to a window handle and routes its messages here.
  void Bind(HWND handle, bool subclass = true);
  void Unbind();
  void AddChild(TWindow* child);
  void RemoveChild(TWindow* child);
  // Sends a child's notification (WM_COMMAND or scroll code) to the control's own table
  // and then to this window's child-notification entries; false when neither has one.
  bool DispatchChildNotify(UINT id, HWND hWndCtl, UINT code, WPARAM wp, LPARAM lp);
  // The message being dispatched (for DefaultProcessing).
  struct TCurrentEvent {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
  };
  TCurrentEvent CurrentEvent;
  UINT Flags;
  TModule* Module;
  TColor BkgndColor;
  HCURSOR HCursor;
  std::vector<TWindow*> Children;

 public:
  HACCEL HAccel;  // accelerators translated by PreProcessMsg; 0 switches them off

 protected:

  friend LRESULT CALLBACK ClasslibWindowProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT CALLBACK ClasslibInitWindowProc(HWND, UINT, WPARAM, LPARAM);
  friend class TDialog;
  friend class TApplication;

 private:
  LRESULT EvCompareItem(WPARAM wp, LPARAM lp);
  LRESULT EvDeleteItem(WPARAM wp, LPARAM lp);
  bool initialised_;

  DECLARE_RESPONSE_TABLE(TWindow);
};

// The object being created on this thread: the window procedure binds the first window
// it sees to it. Used by TWindow, TDialog and the MDI child creation.
void SetCreationWindow(TWindow* w);
TWindow* GetCreationWindow();

LRESULT CALLBACK ClasslibWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ClasslibInitWindowProc(HWND, UINT, WPARAM, LPARAM);
// Runs a message through the object with exception capture: an exception from a handler
// is kept by the application and thrown again after the platform call returns.
LRESULT ClasslibDispatch(TWindow* w, UINT msg, WPARAM wp, LPARAM lp);
