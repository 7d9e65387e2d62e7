// Response tables: how a window (or the application) maps messages, commands, command
// enablers, control notifications and WM_NOTIFY notifications onto its member functions.
//
// A class declares its table with DECLARE_RESPONSE_TABLE(cls) and defines it with
// DEFINE_RESPONSE_TABLE1/2/3(cls, bases...) { entries } END_RESPONSE_TABLE. The generated
// `Find` searches the class's own entries and then its bases' `Find`, so a derived class
// may also write `Find` by hand to insert its own rules before or after the table.
// Each entry holds a small dispatch function that unpacks the message and calls the
// member on the object (found by dynamic_cast, so windows may be virtual bases).
#pragma once
#include <windows.h>

class TEventHandler;
class TDropInfo;

// The command-enable message: lParam points to a TCommandEnabler.
const UINT WM_COMMAND_ENABLE = 0x7FFF;

using TDispatchFunc = LRESULT (*)(TEventHandler& target, WPARAM wp, LPARAM lp);

struct TResponseTableEntry {
  enum TKind : unsigned char {
    End,
    Message,         // any window message by number
    Registered,      // a registered message, by name
    Command,         // WM_COMMAND from a menu, accelerator or gadget, by id
    CommandEnable,   // WM_COMMAND_ENABLE, by command id
    ChildNotify,     // WM_COMMAND from a child control, by id and code (in the parent)
    ChildNotifyAll,  // WM_COMMAND from a child control, by id, any code (in the parent)
    NotifyAtChild,   // WM_COMMAND reflected to the control itself, by code
    Notify,          // WM_NOTIFY by control id and code (in the parent)
    NotifyAll,       // WM_NOTIFY by control id, any code (in the parent)
    NotifyReflect,   // WM_NOTIFY reflected to the control itself, by code
  };
  TKind Kind;
  UINT Msg;
  UINT Id;
  UINT Code;
  UINT (*RegisteredMsg)();
  TDispatchFunc Dispatch;
};

struct TEventInfo {
  TEventInfo(TResponseTableEntry::TKind kind, UINT msg, UINT id = 0, UINT code = 0)
      : Kind(kind), Msg(msg), Id(id), Code(code), Entry(nullptr) {}
  TResponseTableEntry::TKind Kind;
  UINT Msg;
  UINT Id;
  UINT Code;
  const TResponseTableEntry* Entry;  // set by Find
};

// Searches one table; on a match stores the entry in info and answers true.
bool SearchEntries(const TResponseTableEntry* entries, TEventInfo& info);

class TEventHandler {
 public:
  virtual ~TEventHandler() {}
  virtual bool Find(TEventInfo& info) { (void)info; return false; }
  LRESULT Dispatch(TEventInfo& info, WPARAM wp, LPARAM lp) {
    return info.Entry->Dispatch(*this, wp, lp);
  }
};

// What a command-enable handler sets for one command: enabled state, check mark and text.
// The menu, the gadgets and the program's own bars each supply a subclass.
class TCommandEnabler {
 public:
  enum { Unchecked = 0, Checked = 1, Indeterminate = 2 };
  explicit TCommandEnabler(UINT id, HWND receiver = nullptr)
      : Id(id), HWndReceiver(receiver), Handled(false) {}
  virtual ~TCommandEnabler() {}
  UINT GetId() const { return Id; }
  HWND GetReceiver() const { return HWndReceiver; }
  void SetReceiver(HWND h) { HWndReceiver = h; }
  bool IsReceiver(HWND h) const { return h == HWndReceiver; }
  virtual void Enable(bool enable = true) { (void)enable; Handled = true; }
  virtual void SetText(const char* text) = 0;
  virtual void SetCheck(int check) = 0;
  bool GetHandled() const { return Handled; }
  void SetHandled(bool h = true) { Handled = h; }

 protected:
  UINT Id;
  HWND HWndReceiver;
  bool Handled;
};

// ---- declaring and defining tables --------------------------------------------------

#define DECLARE_RESPONSE_TABLE(cls)                       \
 private:                                                 \
  typedef cls TThis_;                                     \
  static const ::TResponseTableEntry ResponseEntries_[];  \
                                                          \
 public:                                                  \
  bool Find(::TEventInfo& info) override

#define DEFINE_RESPONSE_TABLE_(cls, chain)                                              \
  bool cls::Find(::TEventInfo& info) {                                                  \
    return ::SearchEntries(ResponseEntries_, info) || chain;                           \
  }                                                                                     \
  const ::TResponseTableEntry cls::ResponseEntries_[] = {
#define DEFINE_RESPONSE_TABLE(cls) DEFINE_RESPONSE_TABLE_(cls, false)
#define DEFINE_RESPONSE_TABLE1(cls, b1) DEFINE_RESPONSE_TABLE_(cls, b1::Find(info))
#define DEFINE_RESPONSE_TABLE2(cls, b1, b2) \
  DEFINE_RESPONSE_TABLE_(cls, b1::Find(info) || b2::Find(info))
#define DEFINE_RESPONSE_TABLE3(cls, b1, b2, b3) \
  DEFINE_RESPONSE_TABLE_(cls, b1::Find(info) || b2::Find(info) || b3::Find(info))
#define END_RESPONSE_TABLE \
  { ::TResponseTableEntry::End, 0, 0, 0, nullptr, nullptr } }

// The dispatch function of an entry: self_ is the object, wp_ and lp_ the parameters.
#define CLASSLIB_DISPATCH(...)                                      \
  [](::TEventHandler& h_, WPARAM wp_, LPARAM lp_) -> LRESULT {      \
    TThis_& self_ = dynamic_cast<TThis_&>(h_);                      \
    (void)self_; (void)wp_; (void)lp_;                              \
    __VA_ARGS__                                                     \
  }
#define CLASSLIB_ENTRY(kind, msg, id, code, ...) \
  { ::TResponseTableEntry::kind, (UINT)(msg), (UINT)(id), (UINT)(code), nullptr, CLASSLIB_DISPATCH(__VA_ARGS__) }

// ---- generic entries ---------------------------------------------------------------

// LRESULT method(WPARAM, LPARAM)
#define EV_MESSAGE(msg, method) CLASSLIB_ENTRY(Message, msg, 0, 0, return self_.method(wp_, lp_);)
// LRESULT method(WPARAM, LPARAM); name is the registered message's name
#define EV_REGISTERED(name, method)                                                    \
  { ::TResponseTableEntry::Registered, 0, 0, 0,                                          \
    []() -> UINT { static UINT m_ = ::RegisterWindowMessageA(name); return m_; },        \
    CLASSLIB_DISPATCH(return self_.method(wp_, lp_);) }
// void method()
#define EV_COMMAND(id, method) CLASSLIB_ENTRY(Command, WM_COMMAND, id, 0, self_.method(); return 0;)
// void method(WPARAM id)
#define EV_COMMAND_AND_ID(id, method) \
  CLASSLIB_ENTRY(Command, WM_COMMAND, id, 0, self_.method(LOWORD(wp_)); return 0;)
// void method(TCommandEnabler&)
#define EV_COMMAND_ENABLE(id, method) \
  CLASSLIB_ENTRY(CommandEnable, WM_COMMAND_ENABLE, id, 0, self_.method(*(::TCommandEnabler*)lp_); return 0;)
// void method()
#define EV_CHILD_NOTIFY(id, code, method) \
  CLASSLIB_ENTRY(ChildNotify, WM_COMMAND, id, code, self_.method(); return 0;)
// void method(UINT code)
#define EV_CHILD_NOTIFY_AND_CODE(id, code, method) \
  CLASSLIB_ENTRY(ChildNotify, WM_COMMAND, id, code, self_.method(HIWORD(wp_)); return 0;)
// void method(UINT code)
#define EV_CHILD_NOTIFY_ALL_CODES(id, method) \
  CLASSLIB_ENTRY(ChildNotifyAll, WM_COMMAND, id, 0, self_.method(HIWORD(wp_)); return 0;)
// void method(); in the control's own table
#define EV_NOTIFY_AT_CHILD(code, method) \
  CLASSLIB_ENTRY(NotifyAtChild, WM_COMMAND, 0, code, self_.method(); return 0;)
// LRESULT method(NMHDR&)
#define EV_NOTIFY(id, code, method) \
  CLASSLIB_ENTRY(Notify, WM_NOTIFY, id, code, return self_.method(*(NMHDR*)lp_);)
// LRESULT method(NMHDR&)
#define EV_NOTIFY_ALL_CODES(id, method) \
  CLASSLIB_ENTRY(NotifyAll, WM_NOTIFY, id, 0, return self_.method(*(NMHDR*)lp_);)
// LRESULT method(NMHDR&); in the control's own table
#define EV_NOTIFY_REFLECT(code, method) \
  CLASSLIB_ENTRY(NotifyReflect, WM_NOTIFY, 0, code, return self_.method(*(NMHDR*)lp_);)

// ---- cracked window messages (handler names fixed, as the base classes declare them) --

#define CLASSLIB_PT_ ::TPoint((short)LOWORD(lp_), (short)HIWORD(lp_))
#define CLASSLIB_MSG(msg, ...) CLASSLIB_ENTRY(Message, msg, 0, 0, __VA_ARGS__)

#define EV_WM_CREATE CLASSLIB_MSG(WM_CREATE, return self_.EvCreate(*(CREATESTRUCTA*)lp_);)
#define EV_WM_CLOSE CLASSLIB_MSG(WM_CLOSE, self_.EvClose(); return 0;)
#define EV_WM_DESTROY CLASSLIB_MSG(WM_DESTROY, self_.EvDestroy(); return 0;)
#define EV_WM_SIZE CLASSLIB_MSG(WM_SIZE, self_.EvSize((UINT)wp_, ::TSize(LOWORD(lp_), HIWORD(lp_))); return 0;)
#define EV_WM_MOVE CLASSLIB_MSG(WM_MOVE, self_.EvMove(CLASSLIB_PT_); return 0;)
#define EV_WM_PAINT CLASSLIB_MSG(WM_PAINT, self_.EvPaint(); return 0;)
#define EV_WM_ERASEBKGND CLASSLIB_MSG(WM_ERASEBKGND, return self_.EvEraseBkgnd((HDC)wp_);)
#define EV_WM_TIMER CLASSLIB_MSG(WM_TIMER, self_.EvTimer((UINT)wp_); return 0;)
#define EV_WM_SETFOCUS CLASSLIB_MSG(WM_SETFOCUS, self_.EvSetFocus((HWND)wp_); return 0;)
#define EV_WM_KILLFOCUS CLASSLIB_MSG(WM_KILLFOCUS, self_.EvKillFocus((HWND)wp_); return 0;)
#define EV_WM_ACTIVATE CLASSLIB_MSG(WM_ACTIVATE, self_.EvActivate(LOWORD(wp_), HIWORD(wp_) != 0, (HWND)lp_); return 0;)
#define EV_WM_MDIACTIVATE CLASSLIB_MSG(WM_MDIACTIVATE, self_.EvMDIActivate((HWND)lp_, (HWND)wp_); return 0;)
#define EV_WM_MENUSELECT CLASSLIB_MSG(WM_MENUSELECT, self_.EvMenuSelect(LOWORD(wp_), HIWORD(wp_), (HMENU)lp_); return 0;)
#define EV_WM_INITMENUPOPUP CLASSLIB_MSG(WM_INITMENUPOPUP, self_.EvInitMenuPopup((HMENU)wp_, LOWORD(lp_), HIWORD(lp_) != 0); return 0;)
#define EV_WM_MEASUREITEM CLASSLIB_MSG(WM_MEASUREITEM, self_.EvMeasureItem((UINT)wp_, *(MEASUREITEMSTRUCT*)lp_); return TRUE;)
#define EV_WM_DRAWITEM CLASSLIB_MSG(WM_DRAWITEM, self_.EvDrawItem((UINT)wp_, *(DRAWITEMSTRUCT*)lp_); return TRUE;)
#define EV_WM_SETCURSOR CLASSLIB_MSG(WM_SETCURSOR, return self_.EvSetCursor((HWND)wp_, LOWORD(lp_), HIWORD(lp_));)
#define EV_WM_PALETTECHANGED CLASSLIB_MSG(WM_PALETTECHANGED, self_.EvPaletteChanged((HWND)wp_); return 0;)
#define EV_WM_QUERYNEWPALETTE CLASSLIB_MSG(WM_QUERYNEWPALETTE, return self_.EvQueryNewPalette();)
#define EV_WM_RENDERFORMAT CLASSLIB_MSG(WM_RENDERFORMAT, self_.EvRenderFormat((UINT)wp_); return 0;)
#define EV_WM_RENDERALLFORMATS CLASSLIB_MSG(WM_RENDERALLFORMATS, self_.EvRenderAllFormats(); return 0;)
#define EV_WM_DESTROYCLIPBOARD CLASSLIB_MSG(WM_DESTROYCLIPBOARD, self_.EvDestroyClipboard(); return 0;)
#define EV_WM_WININICHANGE CLASSLIB_MSG(WM_WININICHANGE, self_.EvWinIniChange((const char*)lp_); return 0;)
#define EV_WM_DROPFILES CLASSLIB_MSG(WM_DROPFILES, self_.EvDropFiles(::TDropInfo((HDROP)wp_)); return 0;)
#define EV_WM_GETMINMAXINFO CLASSLIB_MSG(WM_GETMINMAXINFO, self_.EvGetMinMaxInfo(*(MINMAXINFO*)lp_); return 0;)
#define EV_WM_CONTEXTMENU CLASSLIB_MSG(WM_CONTEXTMENU, self_.EvContextMenu((HWND)wp_, (short)LOWORD(lp_), (short)HIWORD(lp_)); return 0;)
#define EV_WM_HELP CLASSLIB_MSG(WM_HELP, self_.EvHelp(*(HELPINFO*)lp_); return TRUE;)
#define EV_WM_PARENTNOTIFY CLASSLIB_MSG(WM_PARENTNOTIFY, self_.EvParentNotify(LOWORD(wp_), HIWORD(wp_), lp_); return 0;)
#define EV_WM_WINDOWPOSCHANGING CLASSLIB_MSG(WM_WINDOWPOSCHANGING, return self_.EvWindowPosChanging(*(WINDOWPOS*)lp_);)
#define EV_WM_WINDOWPOSCHANGED CLASSLIB_MSG(WM_WINDOWPOSCHANGED, self_.EvWindowPosChanged(*(WINDOWPOS*)lp_); return 0;)
#define EV_WM_SHOWWINDOW CLASSLIB_MSG(WM_SHOWWINDOW, self_.EvShowWindow(wp_ != 0, (UINT)lp_); return 0;)
#define EV_WM_SYSCOMMAND CLASSLIB_MSG(WM_SYSCOMMAND, self_.EvSysCommand((UINT)wp_, CLASSLIB_PT_); return 0;)
#define EV_WM_SYSCOLORCHANGE CLASSLIB_MSG(WM_SYSCOLORCHANGE, self_.EvSysColorChange(); return 0;)
#define EV_WM_QUERYENDSESSION CLASSLIB_MSG(WM_QUERYENDSESSION, return self_.EvQueryEndSession();)
#define EV_WM_NCDESTROY CLASSLIB_MSG(WM_NCDESTROY, self_.EvNcDestroy(); return 0;)
#define EV_WM_LBUTTONDOWN CLASSLIB_MSG(WM_LBUTTONDOWN, self_.EvLButtonDown((UINT)wp_, CLASSLIB_PT_); return 0;)
#define EV_WM_LBUTTONUP CLASSLIB_MSG(WM_LBUTTONUP, self_.EvLButtonUp((UINT)wp_, CLASSLIB_PT_); return 0;)
#define EV_WM_LBUTTONDBLCLK CLASSLIB_MSG(WM_LBUTTONDBLCLK, self_.EvLButtonDblClk((UINT)wp_, CLASSLIB_PT_); return 0;)
#define EV_WM_RBUTTONDOWN CLASSLIB_MSG(WM_RBUTTONDOWN, self_.EvRButtonDown((UINT)wp_, CLASSLIB_PT_); return 0;)
#define EV_WM_RBUTTONUP CLASSLIB_MSG(WM_RBUTTONUP, self_.EvRButtonUp((UINT)wp_, CLASSLIB_PT_); return 0;)
#define EV_WM_RBUTTONDBLCLK CLASSLIB_MSG(WM_RBUTTONDBLCLK, self_.EvRButtonDblClk((UINT)wp_, CLASSLIB_PT_); return 0;)
#define EV_WM_MBUTTONDOWN CLASSLIB_MSG(WM_MBUTTONDOWN, self_.EvMButtonDown((UINT)wp_, CLASSLIB_PT_); return 0;)
#define EV_WM_MBUTTONUP CLASSLIB_MSG(WM_MBUTTONUP, self_.EvMButtonUp((UINT)wp_, CLASSLIB_PT_); return 0;)
#define EV_WM_MOUSEMOVE CLASSLIB_MSG(WM_MOUSEMOVE, self_.EvMouseMove((UINT)wp_, CLASSLIB_PT_); return 0;)
#define EV_WM_MOUSEWHEEL CLASSLIB_MSG(WM_MOUSEWHEEL, return self_.EvMouseWheel(LOWORD(wp_), (short)HIWORD(wp_), CLASSLIB_PT_);)
#define EV_WM_KEYDOWN CLASSLIB_MSG(WM_KEYDOWN, self_.EvKeyDown((UINT)wp_, LOWORD(lp_), HIWORD(lp_)); return 0;)
#define EV_WM_KEYUP CLASSLIB_MSG(WM_KEYUP, self_.EvKeyUp((UINT)wp_, LOWORD(lp_), HIWORD(lp_)); return 0;)
#define EV_WM_SYSKEYDOWN CLASSLIB_MSG(WM_SYSKEYDOWN, self_.EvSysKeyDown((UINT)wp_, LOWORD(lp_), HIWORD(lp_)); return 0;)
#define EV_WM_CHAR CLASSLIB_MSG(WM_CHAR, self_.EvChar((UINT)wp_, LOWORD(lp_), HIWORD(lp_)); return 0;)
#define EV_WM_HSCROLL CLASSLIB_MSG(WM_HSCROLL, self_.EvHScroll(LOWORD(wp_), HIWORD(wp_), (HWND)lp_); return 0;)
#define EV_WM_VSCROLL CLASSLIB_MSG(WM_VSCROLL, self_.EvVScroll(LOWORD(wp_), HIWORD(wp_), (HWND)lp_); return 0;)
#define EV_WM_GETDLGCODE CLASSLIB_MSG(WM_GETDLGCODE, return self_.EvGetDlgCode((MSG*)lp_);)
#define EV_WM_CAPTURECHANGED CLASSLIB_MSG(WM_CAPTURECHANGED, self_.EvCaptureChanged((HWND)lp_); return 0;)
#define EV_WM_ENABLE CLASSLIB_MSG(WM_ENABLE, self_.EvEnable(wp_ != 0); return 0;)
#define EV_WM_NCHITTEST CLASSLIB_MSG(WM_NCHITTEST, return (LRESULT)(int)self_.EvNCHitTest(CLASSLIB_PT_);)
// HBRUSH EvCtlColor(HDC, HWND, UINT ctlType): every WM_CTLCOLOR* message
#define EV_WM_CTLCOLOR                                                                      \
  CLASSLIB_MSG(WM_CTLCOLORBTN, return (LRESULT)self_.EvCtlColor((HDC)wp_, (HWND)lp_, CTLCOLOR_BTN);),        \
  CLASSLIB_MSG(WM_CTLCOLORDLG, return (LRESULT)self_.EvCtlColor((HDC)wp_, (HWND)lp_, CTLCOLOR_DLG);),        \
  CLASSLIB_MSG(WM_CTLCOLOREDIT, return (LRESULT)self_.EvCtlColor((HDC)wp_, (HWND)lp_, CTLCOLOR_EDIT);),      \
  CLASSLIB_MSG(WM_CTLCOLORLISTBOX, return (LRESULT)self_.EvCtlColor((HDC)wp_, (HWND)lp_, CTLCOLOR_LISTBOX);),\
  CLASSLIB_MSG(WM_CTLCOLORSCROLLBAR, return (LRESULT)self_.EvCtlColor((HDC)wp_, (HWND)lp_, CTLCOLOR_SCROLLBAR);), \
  CLASSLIB_MSG(WM_CTLCOLORSTATIC, return (LRESULT)self_.EvCtlColor((HDC)wp_, (HWND)lp_, CTLCOLOR_STATIC);)
