/*
 * Wraps the common tool bar and ties its buttons and tips to the program's commands. UpdateButtons
 * walks the buttons and offers a CToolBarButtonUI for each command to a handler, which changes the
 * button through the control's state messages. Tips run the other way: a request arrives as a
 * notification, and EvNotify answers it from the command's string. The window must have been set
 * up before bitmaps or buttons are added, since SetupWindow tells the control the record size.
 */
#include "platform/classlib/docview/CToolBarCtrl.h"

#include <cstring>

#include "platform/classlib/TModule.h"
#include "platform/Sjis.h"

void CToolBarButtonUI::Enable(bool enable) {
  TCommandEnabler::Enable(enable);
  const LRESULT state = ::SendMessageA(bar_, TB_GETSTATE, Id, 0);
  // The control answers -1 when it has no button with this command, and then there is no state to
  // change.
  if (state == -1) return;
  // The state is read and written back whole, so only one bit differs: an enabled, checked button
  // (4 + 1 = 5) becomes 1 when disabled and is still checked.
  const BYTE next = enable ? static_cast<BYTE>(state | TBSTATE_ENABLED) : static_cast<BYTE>(state & ~TBSTATE_ENABLED);
  ::SendMessageA(bar_, TB_SETSTATE, Id, MAKELPARAM(next, 0));
}

void CToolBarButtonUI::SetCheck(int check) {
  const LRESULT state = ::SendMessageA(bar_, TB_GETSTATE, Id, 0);
  if (state == -1) return;
  const BYTE next = check == Checked ? static_cast<BYTE>(state | TBSTATE_CHECKED)
                                     : static_cast<BYTE>(state & ~(TBSTATE_CHECKED | TBSTATE_INDETERMINATE));
  ::SendMessageA(bar_, TB_SETSTATE, Id, MAKELPARAM(next, 0));
}

CToolBarCtrl::CToolBarCtrl(TWindow* parent, int id, DWORD style, TModule* module)
    : TControl(parent, id, nullptr, 0, 0, 0, 0, module) {
  Attr.Style = style | WS_CHILD;
  // The tool-bar window class must be registered before the window is made, so this is done in the
  // constructor.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
}

// The control reads its button records at the size it is told.
void CToolBarCtrl::SetupWindow() {
  TControl::SetupWindow();
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
}

SIZE CToolBarCtrl::GetButtonSize() const {
  const DWORD size = static_cast<DWORD>(const_cast<CToolBarCtrl*>(this)->SendMessage(TB_GETBUTTONSIZE));
  // The control packs both sizes into one value, the width in the low word and the height in the
  // high word.
  return SIZE{LOWORD(size), HIWORD(size)};
}

int CToolBarCtrl::AddBitmap(int count, int bitmapId) {
  TBADDBITMAP add{*GetModule(), static_cast<UINT_PTR>(bitmapId)};
  return static_cast<int>(SendMessage(TB_ADDBITMAP, count, reinterpret_cast<LPARAM>(&add)));
}

void CToolBarCtrl::UpdateButtons(TWindow& target) {
  if (!HWindow) return;
  const int count = GetButtonCount();
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    // Separators carry no command to enable, and a button that cannot be read is skipped without
    // ending the walk.
    if (!GetButton(i, b) || (b.fsStyle & TBSTYLE_SEP)) continue;
    // The handlers asked are the target's: it is the enabler's receiver.
    CToolBarButtonUI ui(static_cast<UINT>(b.idCommand), target.GetHandle(), HWindow);
    TEventInfo own(TResponseTableEntry::CommandEnable, WM_COMMAND_ENABLE, ui.GetId());
    // An entry in the bar's own table settles the command; the target is not asked as well.
    if (Find(own)) {
      Dispatch(own, 0, reinterpret_cast<LPARAM>(&ui));
      continue;
    }
    target.HandleMessage(WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&ui));
  }
}

bool CToolBarCtrl::TipOfCommand(HINSTANCE module, UINT id, char* tip, int limit) {
  if (limit <= 0) return false;
  // Emptied before anything can fail, so for a positive limit the caller has a terminated text
  // even when the answer is false.
  tip[0] = 0;
  if (id == 0) return true;
  char text[512];
  if (::LoadStringA(module, id, text, sizeof text) <= 0) return false;
  const char* line = std::strchr(text, '\n');
  if (!line) return true;
  ++line;
  // One byte is kept for the terminator and the cut falls between characters: with limit 6, two
  // double-byte characters and half of a third would fill 5 bytes, so 4 are copied.
  const size_t n = sjis::WholeCharsLength(line, std::strlen(line), static_cast<size_t>(limit - 1));
  std::memcpy(tip, line, n);
  tip[n] = 0;
  return true;
}

LRESULT CToolBarCtrl::EvNotify(UINT id, NMHDR& info) {
  if (info.code != TTN_NEEDTEXTA && info.code != TTN_NEEDTEXTW) return TControl::EvNotify(id, info);
  // Asked for by window, not by id: not ours to answer.
  const UINT flags = info.code == TTN_NEEDTEXTA ? reinterpret_cast<NMTTDISPINFOA&>(info).uFlags
                                                : reinterpret_cast<NMTTDISPINFOW&>(info).uFlags;
  // With this flag idFrom holds a window handle, which must not be looked up as a string id.
  if (flags & TTF_IDISHWND) return TControl::EvNotify(id, info);
  char tip[80];
  if (!TipOfCommand(*GetModule(), static_cast<UINT>(info.idFrom), tip, sizeof tip)) return TControl::EvNotify(id, info);
  if (info.code == TTN_NEEDTEXTA) {
    auto& a = reinterpret_cast<NMTTDISPINFOA&>(info);
    // The tip fits with its terminator: both it and szText have room for 80 characters.
    std::memcpy(a.szText, tip, std::strlen(tip) + 1);
    a.lpszText = a.szText;
    a.hinst = nullptr;
  } else {
    auto& w = reinterpret_cast<NMTTDISPINFOW&>(info);
    // The length -1 converts the terminator too. A failed conversion gives an empty tip, not
    // leftover buffer contents.
    if (::MultiByteToWideChar(CP_ACP, 0, tip, -1, w.szText, 80) == 0) w.szText[0] = 0;
    w.lpszText = w.szText;
    w.hinst = nullptr;
  }
  return 0;
}
