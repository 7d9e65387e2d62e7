/*
 * Builds the exception texts and funnels their message boxes through one function. A TXOwl made
 * from an id resolves its text at construction, so why() needs no module later. Unhandled adds an
 * optional prompt, finds an owner window and calls ShowClasslibMessage. That function reads the
 * file-wide hook on each call, so a hook must be set before the box is due.
 */
#include "platform/classlib/TXOwl.h"

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TModule.h"
#include "platform/classlib/TWindow.h"

namespace {

TMessageBoxHook gMessageBoxHook = nullptr;

// The library's texts, used when the program's resources do not carry them.
const char* BuiltInText(UINT resId) {
  switch (resId) {
    case IDS_CLASSLIB_INVALIDWINDOW: return "ウィンドウを作成できません。";
    case IDS_CLASSLIB_OUTOFMEMORY: return "メモリが確保できません。";
    case IDS_CLASSLIB_PRINTERERROR: return "プリンタエラー";
    case IDS_CLASSLIB_COMMCTRL: return "コモンコントロールを使用できません。";
    case IDS_CLASSLIB_SHELL: return "シェルの機能を使用できません。";
    case IDS_CLASSLIB_VALIDRANGE: return "%ld から %ld までの値を入力してください。";
    case IDS_CLASSLIB_VALIDCHARS: return "入力できない文字が含まれています。";
    case IDS_CLASSLIB_INTERNAL: return "アプリケーション内部のエラーです。";
  }
  return nullptr;
}

}  // namespace

TXOwl::TXOwl(const std::string& text, UINT resId) : xmsg(text), resId_(resId) {}

TXOwl::TXOwl(UINT resId, TModule* module)
    : xmsg(ResourceIdToString(nullptr, resId, module)), resId_(resId) {}

// Tries the module, then the built-in texts, then the number itself: an unknown id 5 yields "#5",
// so the result is not empty. `found` reports only the module's string; a built-in text still
// leaves it false.
std::string TXOwl::ResourceIdToString(bool* found, UINT resId, TModule* module) {
  if (!module) module = GetDefaultModule();
  char buf[1024] = {};
  int n = module ? module->LoadString(resId, buf, sizeof buf) : 0;
  if (found) *found = n > 0;
  if (n > 0) return std::string(buf, n);
  const char* builtIn = BuiltInText(resId);
  if (builtIn) return builtIn;
  wsprintfA(buf, "#%u", resId);
  return buf;
}

// A nonzero prompt id adds a second paragraph and turns the OK box into Yes/No, so the result is
// then IDYES or IDNO. Without a TApplication or main window the owner is null.
int TXOwl::Unhandled(TModule* app, UINT promptResId) {
  std::string text = why();
  if (promptResId) text += "\n\n" + ResourceIdToString(nullptr, promptResId, app);
  TApplication* appl = dynamic_cast<TApplication*>(app);
  HWND owner = appl && appl->GetMainWindow() ? appl->GetMainWindow()->GetHandle() : nullptr;
  const char* caption = app && app->GetName() ? app->GetName() : "";
  return ShowClasslibMessage(owner, text.c_str(), caption,
                             (promptResId ? MB_YESNO : MB_OK) | MB_ICONSTOP | MB_TASKMODAL);
}

TXWindow::TXWindow(TWindow* win, UINT resId) : TXOwl(resId), window_(win) {}

// Returns the previous hook so that a caller can restore it; null brings back the real box.
TMessageBoxHook SetClasslibMessageBoxHook(TMessageBoxHook hook) {
  TMessageBoxHook old = gMessageBoxHook;
  gMessageBoxHook = hook;
  return old;
}

int ShowClasslibMessage(HWND owner, const char* text, const char* caption, UINT type) {
  if (gMessageBoxHook) return gMessageBoxHook(owner, text, caption, type);
  return ::MessageBoxA(owner, text, caption, type);
}
