/*
 * Adds windows over separators, tool tips, an image list and a colour scheme to the common tool
 * bar. The list of separator windows pairs a button index with a window handle; a change of
 * separator width or bar size runs PlaceSeparatorWindows, which asks the control for the present
 * rectangles and moves the windows there. The background brush doubles as the switch for the bar's
 * own colours: until SetColours makes it, the erase, control-colour and custom-draw handlers fall
 * back to default handling.
 */
#include "platform/classlib/docview/CToolBar.h"

#include <algorithm>

// The control sends custom-draw notifications to its parent; the reflected entry brings them back
// to the bar, which can then colour itself under any frame or panel.
DEFINE_RESPONSE_TABLE1(CToolBar, CToolBarCtrl)
  EV_WM_ERASEBKGND,
  EV_WM_CTLCOLOR,
  EV_WM_SIZE,
  EV_NOTIFY_REFLECT(NM_CUSTOMDRAW, EvCustomDraw),
END_RESPONSE_TABLE;

CToolBar::CToolBar(TWindow* parent, int id, DWORD style, TModule* module) : CToolBarCtrl(parent, id, style, module) {}

bool CToolBar::GetItemRect(int index, RECT& rect) const {
  return const_cast<CToolBar*>(this)->SendMessage(TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect)) != 0;
}

bool CToolBar::SetSeparatorWidth(int index, int width) {
  TBBUTTON b{};
  // An ordinary button is refused, so its width stays under the control's rule.
  if (!GetButton(index, b) || !(b.fsStyle & TBSTYLE_SEP)) return false;
  TBBUTTONINFOA info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_BYINDEX | TBIF_SIZE;
  // A negative width counts as 0.
  info.cx = static_cast<WORD>(std::max(0, width));
  if (!SendMessage(TB_SETBUTTONINFOA, index, reinterpret_cast<LPARAM>(&info))) return false;
  // A new width also shifts the items after the separator, so the whole list is placed again, not
  // just this index.
  PlaceSeparatorWindows();
  return true;
}

bool CToolBar::SetSeparatorWindow(int index, HWND window, int width) {
  if (!window || !HWindow) return false;
  TBBUTTON b{};
  if (!GetButton(index, b) || !(b.fsStyle & TBSTYLE_SEP)) return false;
  // The rectangles used for placing are in the bar's client coordinates, which MoveWindow takes
  // relative to the parent; the window must therefore be the bar's child.
  if (::GetParent(window) != HWindow) ::SetParent(window, HWindow);
  auto same = [index](const SeparatorWindow& s) { return s.index == index; };
  // At most one window is recorded for an index. Only the old record goes; the window it named is
  // neither moved nor destroyed here.
  separatorWindows_.erase(std::remove_if(separatorWindows_.begin(), separatorWindows_.end(), same),
                          separatorWindows_.end());
  separatorWindows_.push_back(SeparatorWindow{index, window});
  return SetSeparatorWidth(index, width);
}

void CToolBar::PlaceSeparatorWindows() {
  for (const SeparatorWindow& s : separatorWindows_) {
    RECT r;
    // The list holds bare handles and does not own the windows, so one destroyed in the meantime
    // is passed over.
    if (::IsWindow(s.window) && GetItemRect(s.index, r))
      ::MoveWindow(s.window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

void CToolBar::EvSize(UINT sizeType, const TSize& size) {
  // The control handles the new size first, so that the rectangles read afterwards belong to the
  // new layout.
  DefaultProcessing();
  (void)sizeType;
  (void)size;
  PlaceSeparatorWindows();
}

bool CToolBar::CreateToolTips(const char* const* texts, int count) {
  if (!texts || !HWindow) return false;
  HWND tips = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, HWindow, nullptr, *GetModule(), nullptr);
  if (!tips) return false;
  // Texts beyond the last button are ignored: 12 texts on 10 buttons make 10 tools.
  count = std::min(count, GetButtonCount());
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    GetButton(i, b);
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    // With this flag the tip window watches the bar's mouse messages itself, and no relaying code
    // is needed.
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = HWindow;
    info.uId = static_cast<UINT_PTR>(b.idCommand);
    GetItemRect(i, info.rect);
    info.hinst = *GetModule();
    info.lpszText = const_cast<char*>(texts[i]);
    ::SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  }
  SendMessage(TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(tips));
  return true;
}

LRESULT CToolBar::SetImageList(int bitmapId, int pictureWidth, COLORREF mask) {
  imageList_.Reset(ImageList_LoadImageA(*GetModule(), MAKEINTRESOURCEA(bitmapId), pictureWidth, 0, mask,
                                        IMAGE_BITMAP, 0));
  if (!imageList_) return 0;
  return SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(imageList_.Get()));
}

void CToolBar::SetColours(COLORREF background, COLORREF highlight, COLORREF shadow) {
  background_ = background;
  highlight_ = highlight;
  shadow_ = shadow;
  // The brush must match background_: EvCtlColor gives a static text the colour behind its letters
  // and the brush for the rest.
  brush_.Reset(::CreateSolidBrush(background));
  if (HWindow) Invalidate(true);
}

bool CToolBar::EvEraseBkgnd(HDC dc) {
  if (!brush_) return DefaultProcessing() != 0;
  RECT r;
  ::GetClientRect(HWindow, &r);
  ::FillRect(dc, &r, brush_.Get());
  return true;
}

HBRUSH CToolBar::EvCtlColor(HDC dc, HWND ctl, UINT ctlType) {
  (void)ctl;
  // Other kinds of child, such as edit fields and lists, keep their default colours.
  if (ctlType != CTLCOLOR_STATIC || !brush_) return reinterpret_cast<HBRUSH>(DefaultProcessing());
  ::SetBkColor(dc, background_);
  return brush_.Get();
}

// Before the bar is painted its whole client takes the background; each button is then
// drawn by the control on the bar's colours.
LRESULT CToolBar::EvCustomDraw(NMHDR& info) {
  // Without colours of its own the bar asks for no further drawing stages.
  if (!brush_) return CDRF_DODEFAULT;
  auto& cd = reinterpret_cast<NMTBCUSTOMDRAW&>(info);
  switch (cd.nmcd.dwDrawStage) {
    case CDDS_PREERASE: {
      RECT r;
      ::GetClientRect(HWindow, &r);
      ::FillRect(cd.nmcd.hdc, &r, brush_.Get());
      // The background is already filled; letting the control erase as well would paint over it.
      return CDRF_SKIPDEFAULT;
    }
    case CDDS_PREPAINT:
      // The per-button stage below is only reached because this answer asks for it.
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      cd.clrBtnFace = background_;
      cd.clrBtnHighlight = highlight_;
      cd.clrHighlightHotTrack = highlight_;
      cd.clrMark = shadow_;
      return CDRF_DODEFAULT;
    default:
      return CDRF_DODEFAULT;
  }
}
