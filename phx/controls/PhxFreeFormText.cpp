#include "phx/controls/PhxFreeFormText.h"

#include <string>

PhxFreeFormText::PhxFreeFormText(TWindow* parent, int resourceId, UINT format, int tabLength,
                                 TModule* module)
    : TStatic(parent, resourceId, 0, module), format_(format), tabLength_(tabLength) {}

// The template may give the item any static style: the control always draws itself.
void PhxFreeFormText::SetupWindow() {
  TStatic::SetupWindow();
  ModifyStyle(SS_TYPEMASK, SS_OWNERDRAW);
}

void PhxFreeFormText::ODADrawEntire(DRAWITEMSTRUCT& dis) {
  HDC dc = dis.hDC;
  ::FillRect(dc, &dis.rcItem, ::GetSysColorBrush(COLOR_3DFACE));
  const COLORREF oldColour = ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  std::string text = GetWindowText();
  // Room for what the ellipsis formats may write into the buffer.
  text.resize(text.size() + 8, '\0');
  RECT r = dis.rcItem;
  DRAWTEXTPARAMS params{sizeof params};
  params.iTabLength = tabLength_;
  ::DrawTextExA(dc, &text[0], -1, &r, format_, (format_ & DT_TABSTOP) ? &params : nullptr);
  ::SetBkMode(dc, oldMode);
  ::SetTextColor(dc, oldColour);
}
