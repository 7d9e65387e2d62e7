/*
 * Drives a one-pane status bar whose texts come from string resources. Window setup loads the idle
 * message once; after that MenuSelect turns a menu selection into a string id, SetMessageString
 * turns the id into text, and SetText hands it to the control. The idle replacement is swapped in
 * at that last step, so a new replacement shows only when an idle text is next set.
 */
#include "platform/classlib/docview/CStatusBar.h"

#include <vector>

#include "platform/classlib/TModule.h"

CStatusBar::CStatusBar(TWindow* parent, int id, DWORD style)
    : TControl(parent, id, nullptr, 0, 0, 0, 0) {
  Attr.Style = WS_CHILD | WS_VISIBLE | CCS_BOTTOM | style;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
}

void CStatusBar::SetupWindow() {
  TControl::SetupWindow();
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
  // One pane to the bar's right edge.
  int right = -1;
  // A right edge of -1 lets the single part run to the end of the bar at whatever width it has.
  SendMessage(SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&right));
  char text[256] = {};
  if (::LoadStringA(*GetModule(), AFX_IDS_IDLEMESSAGE, text, sizeof text) > 0) idleText_ = text;
}

bool CStatusBar::SetText(const std::string& text) {
  // Before the window exists the text is dropped, not kept for later.
  if (!HWindow) return false;
  const std::string& shown = text == idleText_ && !idleReplacement_.empty() ? idleReplacement_ : text;
  const bool done = SendMessage(SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(shown.c_str())) != 0;
  ::UpdateWindow(HWindow);
  return done;
}

std::string CStatusBar::GetText() const {
  auto* self = const_cast<CStatusBar*>(this);
  // The control may count characters where the text it writes has two bytes to a
  // double-byte character: room for two each.
  const int length = LOWORD(self->SendMessage(SB_GETTEXTLENGTHA, 0));
  std::vector<char> text(2 * static_cast<size_t>(length) + 1, '\0');
  self->SendMessage(SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

void CStatusBar::SetMessageString(UINT id) {
  SetText(id == 0 || id == AFX_IDS_IDLEMESSAGE ? idleText_ : CommandPrompt(*GetModule(), id));
}

void CStatusBar::MenuSelect(UINT item, UINT flags, HMENU menu) {
  // The closing case must be tested first: 0xFFFF also contains the MF_POPUP and MF_SEPARATOR
  // bits, so the next branch would blank the pane instead of restoring the idle message.
  if (flags == 0xFFFF && !menu) SetMessageString(AFX_IDS_IDLEMESSAGE);
  else if (flags & (MF_POPUP | MF_SEPARATOR)) SetText(std::string());
  else SetMessageString(item);
}

std::string CStatusBar::CommandPrompt(HINSTANCE module, UINT id) {
  char text[512] = {};
  if (id == 0 || ::LoadStringA(module, id, text, sizeof text) <= 0) return std::string();
  std::string prompt = text;
  // A byte search is enough here, since a line feed is never the trail byte of a double-byte
  // character. "Open a file\nOpen" gives "Open a file".
  const size_t line = prompt.find('\n');
  if (line != std::string::npos) prompt.resize(line);
  return prompt;
}
