// Exceptions of the class library. `xmsg` carries a text; `TXOwl` adds the string-resource
// id it was made from (0 when made from a text). Command handlers throw them; the message
// loop of TApplication catches a TXOwl that leaves a handler, shows its text and goes on,
// and the program entry shows anything else that escapes and ends the program.
//
// Every box the library shows goes through ShowClasslibMessage, whose hook lets tests see
// (and answer) the box instead of a real modal one.
#pragma once
#include <windows.h>
#include <exception>
#include <string>

class TModule;
class TWindow;

class xmsg : public std::exception {
 public:
  explicit xmsg(const std::string& text) : text_(text) {}
  const std::string& why() const { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 protected:
  std::string text_;
};

class TXOwl : public xmsg {
 public:
  explicit TXOwl(const std::string& text, UINT resId = 0);
  explicit TXOwl(UINT resId, TModule* module = nullptr);
  UINT GetResId() const { return resId_; }
  // Shows the text as an error box owned by the main window; answers the box's result.
  virtual int Unhandled(TModule* app, UINT promptResId = 0);
  virtual TXOwl* Clone() const { return new TXOwl(*this); }
  virtual void Throw() { throw *this; }

  // The text of a string resource; the library's own texts when the module lacks it.
  static std::string ResourceIdToString(bool* found, UINT resId, TModule* module = nullptr);

 protected:
  UINT resId_;
};

// String ids of the library's own texts (ClasslibStrings.rc carries them; the library
// falls back to the same built-in texts when a program's resources lack them).
enum : UINT {
  IDS_CLASSLIB_INVALIDWINDOW = 32760,
  IDS_CLASSLIB_OUTOFMEMORY = 32761,
  IDS_CLASSLIB_PRINTERERROR = 32762,
  IDS_CLASSLIB_COMMCTRL = 32759,  // 32763 is the programs' "未知のエラー"
  IDS_CLASSLIB_SHELL = 32764,
  IDS_CLASSLIB_VALIDRANGE = 32765,
  IDS_CLASSLIB_VALIDCHARS = 32766,
  IDS_CLASSLIB_INTERNAL = 32767,
};

class TXOutOfMemory : public TXOwl {
 public:
  TXOutOfMemory() : TXOwl(IDS_CLASSLIB_OUTOFMEMORY) {}
  TXOwl* Clone() const override { return new TXOutOfMemory(*this); }
  void Throw() override { throw *this; }
};

// A window that could not be created or bound; carries the window concerned.
class TXWindow : public TXOwl {
 public:
  explicit TXWindow(TWindow* win = nullptr, UINT resId = IDS_CLASSLIB_INVALIDWINDOW);
  TWindow* GetWindow() const { return window_; }
  TXOwl* Clone() const override { return new TXWindow(*this); }
  void Throw() override { throw *this; }

 private:
  TWindow* window_;
};

class TXPrinter : public TXOwl {
 public:
  explicit TXPrinter(UINT resId = IDS_CLASSLIB_PRINTERERROR) : TXOwl(resId) {}
  TXOwl* Clone() const override { return new TXPrinter(*this); }
  void Throw() override { throw *this; }
};

class TXCommCtrl : public TXOwl {
 public:
  explicit TXCommCtrl(UINT resId = IDS_CLASSLIB_COMMCTRL) : TXOwl(resId) {}
  TXOwl* Clone() const override { return new TXCommCtrl(*this); }
  void Throw() override { throw *this; }
};

class TXShell : public TXOwl {
 public:
  explicit TXShell(UINT resId = IDS_CLASSLIB_SHELL) : TXOwl(resId) {}
  TXOwl* Clone() const override { return new TXShell(*this); }
  void Throw() override { throw *this; }
};

// The one place the library shows a message box. A hook (tests) receives the box instead
// and answers for the user; without one, MessageBoxA is called.
using TMessageBoxHook = int (*)(HWND owner, const char* text, const char* caption, UINT type);
TMessageBoxHook SetClasslibMessageBoxHook(TMessageBoxHook hook);
int ShowClasslibMessage(HWND owner, const char* text, const char* caption, UINT type);
