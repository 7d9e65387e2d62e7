/*
 * Builds the selection-mode tool inside the status bar and keeps its size and place in step with
 * its label. The bar asks PhxStatusBar for the tool, SetupWindow measures the guide text and
 * inserts two buttons of that size, and a later WM_SETTEXT leads to SetText, which moves the tool
 * and has the bar lay out its parts again. Before SetupWindow there is no label, and SetText does
 * nothing.
 */
#include "phx/controls/SelModeTool.h"

#include <algorithm>
#include <memory>

#include "phx/controls/PhxTextButtonGadget.h"
#include "platform/Scoped.h"

namespace {
const char kGuideText[] = " ｶﾞｲﾄﾞﾒﾆｭｰに戻る ";
}

DEFINE_RESPONSE_TABLE1(SelModeTool, TGadgetWindow)
  EV_MESSAGE(WM_SETTEXT, EvSetTextMsg),
END_RESPONSE_TABLE;

SelModeTool::SelModeTool(StatusWindow* status)
    : TWindow(status, nullptr), TGadgetWindow(status, Horizontal, new TGadgetWindowFont(10)), status_(status) {
  // Created hidden; the selection mode shows it.
  Attr.Style &= ~(WS_VISIBLE | WS_BORDER);
  SetShrinkWrap(true, true);
  SetMargins(TGadget::TMargins(TGadget::TMargins::Pixels, 0, 0, 0, 0));
  SetCursor(GetModule(), 3);  // the hand
}

void SelModeTool::SetupWindow() {
  TGadgetWindow::SetupWindow();
  HWND bar = status_->GetHandle();
  // SB_GETBORDERS fills three numbers: the side border, the top and bottom border, and the gap
  // between parts.
  int borders[3] = {};
  ::SendMessageA(bar, SB_GETBORDERS, 0, (LPARAM)borders);
  RECT cr;
  ::GetClientRect(bar, &cr);
  // The buttons draw with a copy of the status bar's font.
  HFONT barFont = (HFONT)::SendMessageA(bar, WM_GETFONT, 0, 0);
  // Stays null when the bar has no font of its own; the text is then measured with the default GUI
  // font.
  HFONT font = nullptr;
  if (barFont) {
    LOGFONTA lf{};
    ::GetObjectA(barFont, sizeof lf, &lf);
    font = ::CreateFontIndirectA(&lf);
    font_.Reset(font);
  }
  SIZE size{};
  {
    ScopedGetDC dc(bar);
    ScopedSelectObject select(dc.Get(), font ? font : (HFONT)::GetStockObject(DEFAULT_GUI_FONT));
    SIZE text{};
    ::GetTextExtentPoint32A(dc.Get(), kGuideText, lstrlenA(kGuideText), &text);
    TEXTMETRICA tm{};
    ::GetTextMetricsA(dc.Get(), &tm);
    size.cx = text.cx + tm.tmAveCharWidth + 4;
    size.cy = std::max(1, (int)(cr.bottom - cr.top) - borders[1]);
  }
  std::unique_ptr<PhxTextButtonGadget> label(new PhxTextButtonGadget(CM_NOTHING_3, "", &size, font));
  std::unique_ptr<PhxTextButtonGadget> guide(new PhxTextButtonGadget(CM_HELP_ONEPOINT, kGuideText, &size, font));
  // The smart pointer lets go only after Insert returns, so a throw before that still frees the
  // gadget.
  Insert(*label.get());
  label_ = label.release();
  Insert(*guide.get());
  guide.release();
  LayoutSession();
}

void SelModeTool::SetText(const char* text) {
  if (!label_) return;
  const std::string next = text ? text : "";
  // An unchanged label needs neither a move nor a new layout of the bar.
  if (next == label_->GetText()) return;
  label_->SetText(next.c_str());
  if (!GetHandle() || !status_->GetHandle()) return;
  TSize size;
  GetDesiredSize(size);
  int borders[3] = {};
  ::SendMessageA(status_->GetHandle(), SB_GETBORDERS, 0, (LPARAM)borders);
  RECT cr;
  ::GetClientRect(status_->GetHandle(), &cr);
  const int top = borders[1] + 1;
  // Centres the tool below the top border. With a bar 24 high, a border of 2 and a tool 15 high,
  // top is 3 and y is 3 + (21 - 15) / 2 = 6.
  const int y = top + ((cr.bottom - top) - size.cy) / 2;
  ::SetWindowPos(GetHandle(), nullptr, cr.left + borders[0], y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // The parts depend on the tool's width, so they are laid out after the move.
  status_->LayoutParts();
}

LRESULT SelModeTool::EvSetTextMsg(WPARAM wp, LPARAM lp) {
  SetText(reinterpret_cast<const char*>(lp));
  // Lets Windows store the caption too, so the window text matches the label.
  return ::DefWindowProcA(GetHandle(), WM_SETTEXT, wp, lp);
}

PhxStatusBar::PhxStatusBar(TWindow* parent, int id) : TWindow(parent, nullptr), StatusWindow(parent, id) {
  // The base made its placeholder before this class's bar maker could answer.
  RebuildIndicator();
}

TWindow* PhxStatusBar::MakeIndicatorBar() { return new SelModeTool(this); }
