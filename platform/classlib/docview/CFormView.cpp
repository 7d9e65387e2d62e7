/*
 * Makes a view out of a dialog template and scrolls it when the window is smaller than the
 * template. Create calls on TDialog, and DoCreate builds the child window from an altered copy of
 * the template and measures it into total_. From then on scroll_ holds the offset of the visible
 * part: size and scroll messages change it through ScrollTo, and SyncScrollBars then brings the
 * bars into line. At idle the controls are updated through the command route.
 */
#include "platform/classlib/docview/CFormView.h"

#include <algorithm>
#include <vector>

#include "platform/classlib/docview/CFrameWnd.h"

DOCVIEW_IMPLEMENT_DYNAMIC(CFormView, CView)

DEFINE_RESPONSE_TABLE2(CFormView, CView, TDialog)
  EV_MESSAGE(WM_IDLEUPDATECMDUI, EvIdleUpdateCmdUI),
  EV_WM_SIZE,
  EV_WM_HSCROLL,
  EV_WM_VSCROLL,
END_RESPONSE_TABLE;

CFormView::CFormView(UINT templateId) {
  Init(nullptr, nullptr, nullptr);
  InitDialog(MAKEINTRESOURCEA(templateId));
}

// The order matters: the parent must be set before the window is made, while id, place and
// visibility are applied to the finished window. DoCreate strips WS_VISIBLE, so the form first
// appears, without being activated, once it is in position.
BOOL CFormView::Create(TWindow* parent, UINT id, const RECT& rect, CCreateContext* context) {
  if (parent && Parent != parent) SetParent(parent);
  Attr.Id = static_cast<int>(id);
  // Joins the document before the window exists, so the document already lists the view while its
  // controls are set up.
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  if (!TDialog::Create()) return FALSE;
  ::SetWindowLongPtrA(HWindow, GWLP_ID, static_cast<LONG_PTR>(id));
  ::MoveWindow(HWindow, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  ::ShowWindow(HWindow, SW_SHOWNA);
  return TRUE;
}

bool CFormView::PreProcessMsg(MSG& msg) {
  // Only key messages are tried as accelerators, and they are translated for the frame's window,
  // so the command arrives there and not at the form.
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
    if (CFrameWnd* frame = GetParentFrame())
      if (frame->HAccel && frame->HWindow && ::TranslateAcceleratorA(frame->HWindow, frame->HAccel, &msg)) return true;
  return TDialog::PreProcessMsg(msg);
}

HWND CFormView::DoCreate() {
  HINSTANCE module = *GetModule();
  HRSRC res = ::FindResourceA(module, ResId, MAKEINTRESOURCEA(5));  // RT_DIALOG
  HGLOBAL loaded = res ? ::LoadResource(module, res) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  const DWORD size = res ? ::SizeofResource(module, res) : 0;
  if (!data || size < sizeof(DLGTEMPLATE)) return nullptr;
  // A copy of the template made a child control parent, without caption or frame.
  std::vector<BYTE> copy(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
  const WORD* words = reinterpret_cast<const WORD*>(copy.data());
  // An extended template starts with version 1 and the mark 0xFFFF. Its style follows at byte 12,
  // after the help id and extended style; in the plain form the style comes first. The size test
  // covers the four bytes at 12.
  const bool extended = size >= 16 && words[0] == 1 && words[1] == 0xFFFF;
  DWORD* style = reinterpret_cast<DWORD*>(copy.data() + (extended ? 12 : 0));
  *style = (*style & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE | WS_DISABLED)) |
           WS_CHILD | DS_CONTROL | WS_CLIPSIBLINGS;
  PrepareCreation();
  HWND h = ::CreateDialogIndirectParamA(module, reinterpret_cast<LPCDLGTEMPLATEA>(copy.data()),
                                        Parent ? Parent->HWindow : nullptr, StdDlgProc, GetCreationParam());
  SetCreationWindow(nullptr);
  if (h) {
    // The template's own size, in pixels of its font.
    const short* dims = reinterpret_cast<const short*>(copy.data() + (extended ? 22 : 14));
    // The template gives its size in dialog units, which depend on the font, so the mapping needs
    // the finished dialog.
    RECT r = {0, 0, dims[0], dims[1]};
    ::MapDialogRect(h, &r);
    total_ = {r.right, r.bottom};
  }
  return h;
}

void CFormView::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (!HWindow || !target) return;
  // Walks the direct children only; windows inside a control are not visited.
  for (HWND c = ::GetWindow(HWindow, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(c));
    // Static texts and the dialog's own buttons stand for no command.
    if (id == 0 || id == static_cast<UINT>(-1) || id == IDOK || id == IDCANCEL) continue;
    CCmdUI ui(id);
    ui.m_pOther = c;
    ui.DoUpdate(target, disableIfNoHandler);
  }
}

LRESULT CFormView::EvIdleUpdateCmdUI(WPARAM, LPARAM) {
  // FALSE leaves controls without a handler as they are; with TRUE, ordinary input fields would be
  // greyed at every idle.
  UpdateDialogControls(this, FALSE);
  return 0;
}

void CFormView::EvSize(UINT sizeType, const TSize& size) {
  TWindow::EvSize(sizeType, size);
  SyncScrollBars();
}

// Brings the offset back into range, then sets both bars from it. With a template 300 wide, a
// client of 100 and an offset of 200, growing the client to 250 brings the offset down to 50.
void CFormView::SyncScrollBars() {
  RECT c;
  ::GetClientRect(HWindow, &c);
  // Past the end is taken back when the view grew.
  ScrollTo(std::min<int>(scroll_.x, std::max<int>(0, total_.cx - c.right)),
           std::min<int>(scroll_.y, std::max<int>(0, total_.cy - c.bottom)));
  auto set = [&](int bar, int total, int page, int pos) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The range includes its last value, hence total - 1: 300 gives 0 to 299. When everything
    // fits, the empty range makes Windows hide the bar.
    si.nMax = total > page ? total - 1 : 0;
    si.nPage = total > page ? static_cast<UINT>(page) : 0;
    si.nPos = pos;
    ::SetScrollInfo(HWindow, bar, &si, TRUE);
  };
  set(SB_HORZ, total_.cx, c.right, scroll_.x);
  set(SB_VERT, total_.cy, c.bottom, scroll_.y);
}

// Moves the contents and the child controls by old minus new: going from 0 to 16 shifts them 16
// pixels up or left. The bars are not touched, so the scroll handlers call SyncScrollBars
// afterwards.
void CFormView::ScrollTo(int x, int y) {
  if (x == scroll_.x && y == scroll_.y) return;
  ::ScrollWindowEx(HWindow, scroll_.x - x, scroll_.y - y, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  scroll_ = {x, y};
}

namespace {
// Works out the offset a scroll code asks for, without scrolling. The left and right codes have
// the same values as up and down, so one switch serves both bars.
int NewPosition(HWND h, int bar, UINT code, int line) {
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ::GetScrollInfo(h, bar, &si);
  int pos = si.nPos;
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    // The position is read from the bar, since the one in the message has only 16 bits.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: break;
  }
  // The last offset shows the final page: nMax 299 with a page of 100 gives 200.
  const int last = std::max(0, si.nMax - static_cast<int>(si.nPage) + 1);
  return std::max(0, std::min(pos, last));
}
}  // namespace

void CFormView::EvHScroll(UINT code, UINT pos, HWND bar) {
  // A slider or spin of the form hears of its own movement.
  if (bar) return TWindow::EvHScroll(code, pos, bar);
  ScrollTo(NewPosition(HWindow, SB_HORZ, code, 16), scroll_.y);
  SyncScrollBars();
}

void CFormView::EvVScroll(UINT code, UINT pos, HWND bar) {
  if (bar) return TWindow::EvVScroll(code, pos, bar);
  ScrollTo(scroll_.x, NewPosition(HWindow, SB_VERT, code, 16));
  SyncScrollBars();
}
