#include "mosaro/app/StageViews.h"

#include <commctrl.h>

#include "mosaro/app/MosaroFrame.h"
#include "mosaro/app/MosaroIds.h"
#include "platform/classlib/TXOwl.h"

namespace mosaro {

// ---- the splitter ------------------------------------------------------------------------

void CStageSplitterWnd::SetColumnWidth(int which, int width, int minimum) {
  if (which == 0) {
    SetColumnInfo(0, width, minimum);
    return;
  }
  if (which != 1) return;
  RECT client = {0, 0, 0, 0};
  if (HWindow) ::GetClientRect(HWindow, &client);
  const int rest = client.right - GetBarWidth() - 2 * GetBorderWidth() - width;
  if (rest >= 0) {
    int current, kept;
    GetColumnInfo(0, current, kept);
    SetColumnInfo(0, rest, kept);
  }
  SetColumnInfo(1, width, minimum);
}

void CStageSplitterWnd::RelayoutViewPane() {
  if (auto* view = dynamic_cast<CMosaroBaseView*>(GetPane(0, 0))) view->RecalcLayout();
}

// ---- tool bars ---------------------------------------------------------------------------

bool CMosaroBaseTBCtrl::CreateBar() {
  try {
    if (!Create()) return false;
  } catch (const TXOwl&) {
    return false;
  }
  const ToolButtonEntry* entries = nullptr;
  const int count = Entries(&entries);
  if (AddBitmap(count, Attr.Id) < 0) return false;
  return AddButtonEntries(count, entries) == 1;
}

int CMosaroLayoutTBCtrl::Entries(const ToolButtonEntry** entries) const {
  static const ToolButtonEntry kButtons[] = {
      {1, ID_ZOOM_FIT, 0}, {1, ID_ZOOM_IN, 1}, {1, ID_ZOOM_OUT, 2}, {1, ID_LAYOUT_CLEAR, 3}};
  *entries = kButtons;
  return 4;
}

int CMosaroCompoTBCtrl::Entries(const ToolButtonEntry** entries) const {
  static const ToolButtonEntry kButtons[] = {{1, ID_ZOOM_FIT, 0}, {1, ID_ZOOM_IN, 1}, {1, ID_ZOOM_OUT, 2}};
  *entries = kButtons;
  return 3;
}

// ---- the picture window ------------------------------------------------------------------

CStagePictureWnd::CStagePictureWnd(TWindow* parent, int id) : TWindow(parent, nullptr) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN;
  Attr.Id = id;
  Attr.X = Attr.Y = 0;
  Attr.W = Attr.H = 1;
}

void CStagePictureWnd::GetWindowClass(WNDCLASSA& wc) {
  TWindow::GetWindowClass(wc);
  // The main window sets the pointer as the mouse moves over the picture.
  wc.hCursor = nullptr;
  wc.hbrBackground = nullptr;
}

MosaroFrame* CStagePictureWnd::Frame() const {
  for (TWindow* w = Parent; w; w = w->Parent)
    if (auto* f = dynamic_cast<MosaroFrame*>(w)) return f;
  return nullptr;
}

LRESULT CStagePictureWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  MosaroFrame* frame = Frame();
  if (frame) {
    switch (msg) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(HWindow, &ps);
        frame->PaintPicture(dc);
        ::EndPaint(HWindow, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // painted whole from the off-screen picture
      case WM_SIZE:
        frame->PictureResized();
        return 0;
      case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT) {
          ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
          // The mouse-move that follows sets the pointer of what lies under it.
          return TRUE;
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_MOUSEMOVE:
      case WM_RBUTTONDOWN:
        return frame->PictureMouse(msg, wp, lp);
      case WM_TIMER:
      case WM_CONTEXTMENU:
      case WM_HSCROLL:
      case WM_VSCROLL:
        return frame->HandleMessage(msg, wp, lp);
      case WM_DESTROY:
        frame->DetachPicture(HWindow);
        break;
      default:
        break;
    }
  }
  return TWindow::WindowProc(msg, wp, lp);
}

// ---- picture views -----------------------------------------------------------------------

DOCVIEW_IMPLEMENT_DYNAMIC(CMosaroBaseView, CView)
DOCVIEW_IMPLEMENT_DYNCREATE(CMosaroLayoutView, CMosaroBaseView)
DOCVIEW_IMPLEMENT_DYNCREATE(CMosaroCompoView, CMosaroBaseView)
DOCVIEW_IMPLEMENT_DYNCREATE(CMosaroOutputView, CMosaroBaseView)

DEFINE_RESPONSE_TABLE1(CMosaroBaseView, CView)
  EV_WM_SIZE,
  EV_WM_ERASEBKGND,
  EV_MESSAGE(WM_IDLEUPDATECMDUI, EvIdleUpdateCmdUI),
END_RESPONSE_TABLE;

CMosaroBaseView::CMosaroBaseView(int pictureId) : pictureId_(pictureId) {}

BOOL CMosaroBaseView::Create(TWindow* parent, UINT id, const RECT& rect, CCreateContext* context) {
  Attr.Style |= WS_CLIPCHILDREN;
  return CView::Create(parent, id, rect, context);
}

void CMosaroBaseView::SetupWindow() {
  CView::SetupWindow();
  picture_ = new CStagePictureWnd(this, pictureId_);
  picture_->Create();
  if (MosaroFrame* frame = dynamic_cast<MosaroFrame*>(GetParentFrame())) frame->AttachPicture(picture_->HWindow);
  toolBar_ = MakeToolBar();
  if (!toolBar_->CreateBar()) throw TXOwl("the view's tool bar");
  RecalcLayout();
}

void CMosaroBaseView::OnUpdate(CView*, LPARAM hint, CObject*) {
  // Photos added or removed, the grid, the zoom, the list's photos, the stage, the output
  // shape, edge brightening and a photo's brightness.
  switch (hint & 0xFFFF) {
    case 1: case 5: case 6: case 7: case 10: case 12: case 13: case 15: case 60:
      if (picture_ && picture_->HWindow) ::InvalidateRect(picture_->HWindow, nullptr, TRUE);
      break;
    default:
      break;
  }
}

void CMosaroBaseView::RecalcLayout() {
  if (!HWindow) return;
  RECT client;
  ::GetClientRect(HWindow, &client);
  int top = client.top;
  // Visible by style: the view may be laid out before its frame shows.
  auto shown = [](HWND w) { return (::GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0; };
  if (toolBar_ && toolBar_->HWindow && shown(toolBar_->HWindow)) {
    toolBar_->AutoSize();
    top = HIWORD(toolBar_->SendMessage(TB_GETBUTTONSIZE));
  }
  // The first other visible child, in z-order, takes the rest.
  for (HWND child = ::GetWindow(HWindow, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if ((toolBar_ && child == toolBar_->HWindow) || !shown(child)) continue;
    ::MoveWindow(child, client.left, top, client.right - client.left, client.bottom - top, TRUE);
    ::InvalidateRect(child, nullptr, FALSE);
    break;
  }
}

void CMosaroBaseView::EvSize(UINT sizeType, const TSize& size) {
  CView::EvSize(sizeType, size);
  RecalcLayout();
}

bool CMosaroBaseView::EvEraseBkgnd(HDC dc) {
  RECT client;
  ::GetClientRect(HWindow, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  return true;
}

LRESULT CMosaroBaseView::EvIdleUpdateCmdUI(WPARAM, LPARAM) {
  // A button nobody handles is greyed: the frame's route decides, as for the menu.
  if (toolBar_ && toolBar_->HWindow)
    if (CFrameWnd* frame = GetParentFrame()) toolBar_->UpdateButtons(*frame);
  return 0;
}

}  // namespace mosaro
