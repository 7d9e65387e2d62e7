/*
 * Builds a stage's picture pane and steers its one content window. SetupWindow asks the subclass
 * for the content and then for the tool bar, and RecalcLayout places both again on each size
 * change. Document hints reach OnUpdate as a number in the low word and turn into calls on the
 * content window; hint 37 asks for a slice of background work, and the answer goes back through
 * SetIdleWork. Bar buttons and context menu items run the same command handlers, which test the
 * content pointer because it is null until SetupWindow has run.
 */
#include "mosaro/app/StageViews.h"

#include <commctrl.h>

#include "mosaro/app/CMosaroDoc.h"
#include "platform/classlib/docview/CFrameWnd.h"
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
  // With a client 800 wide, a bar of 4, borders of 2 and width 250, the picture column gets 800 -
  // 4 - 4 - 250 = 542. Without a window the client counts as 0 wide, a positive width makes rest
  // negative, and column 0 keeps what it had.
  if (rest >= 0) {
    int current, kept;
    GetColumnInfo(0, current, kept);
    SetColumnInfo(0, rest, kept);
  }
  SetColumnInfo(1, width, minimum);
}

void CStageSplitterWnd::RelayoutViewPane() {
  // The cast gives null for a null pane or one of another class, and then nothing is laid out.
  if (auto* view = dynamic_cast<CMosaroBaseView*>(GetPane(0, 0))) view->RecalcLayout();
}

// ---- tool bars ---------------------------------------------------------------------------

bool CMosaroBaseTBCtrl::CreateBar() {
  // Create can fail by returning false or by throwing TXOwl; both become false here, so
  // SetupWindow has a single result to test.
  try {
    if (!Create()) return false;
  } catch (const TXOwl&) {
    return false;
  }
  const ToolButtonEntry* entries = nullptr;
  const int count = Entries(&entries);
  // The bar's id doubles as the bitmap's resource number, and count serves for pictures and
  // buttons alike, so an added button needs its picture in that bitmap too.
  if (AddBitmap(count, Attr.Id) < 0) return false;
  return AddButtonEntries(count, entries) == 1;
}

int CMosaroLayoutTBCtrl::Entries(const ToolButtonEntry** entries) const {
  // Static, since the caller reads the entries after this returns. The count returned below must
  // change along with the table.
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

//// ---- picture views -----------------------------------------------------------------------

DOCVIEW_IMPLEMENT_DYNAMIC(CMosaroBaseView, CView)
DOCVIEW_IMPLEMENT_DYNAMIC(CMosaroPictureView, CMosaroBaseView)
DOCVIEW_IMPLEMENT_DYNCREATE(CMosaroLayoutView, CMosaroBaseView)
DOCVIEW_IMPLEMENT_DYNCREATE(CMosaroCompoView, CMosaroPictureView)
DOCVIEW_IMPLEMENT_DYNCREATE(CMosaroOutputView, CMosaroPictureView)

DEFINE_RESPONSE_TABLE1(CMosaroBaseView, CView)
  EV_WM_SIZE,
  EV_WM_ERASEBKGND,
  EV_MESSAGE(WM_IDLEUPDATECMDUI, EvIdleUpdateCmdUI),
END_RESPONSE_TABLE;

BOOL CMosaroBaseView::Create(TWindow* parent, UINT id, const RECT& rect, CCreateContext* context) {
  // Set before the window is made: EvEraseBkgnd fills the whole client area and without this style
  // would paint over the bar and the picture.
  Attr.Style |= WS_CLIPCHILDREN;
  return CView::Create(parent, id, rect, context);
}

CMosaroDoc* CMosaroBaseView::Doc() const { return dynamic_cast<CMosaroDoc*>(GetDocument()); }

void CMosaroBaseView::SetupWindow() {
  CView::SetupWindow();
  // The bar comes second, so a size message during these steps finds toolBar_ still null, which
  // RecalcLayout allows for. A window that cannot be made ends the setup by exception.
  TWindow* content = MakeContent();
  if (!content || !content->Create()) throw TXOwl("the view's picture window");
  toolBar_ = MakeToolBar();
  if (!toolBar_->CreateBar()) throw TXOwl("the view's tool bar");
  RecalcLayout();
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
    // TB_GETBUTTONSIZE packs the width in the low word and the height in the high one: buttons of
    // 29 x 28 start the content at 28, and a client 600 high leaves it 572. With the bar hidden,
    // top stays 0.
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
  // True tells Windows the background is done, so it does not erase again with the class brush.
  return true;
}

LRESULT CMosaroBaseView::EvIdleUpdateCmdUI(WPARAM, LPARAM) {
  // A button nobody handles is greyed: the frame's route decides, as for the menu.
  if (toolBar_ && toolBar_->HWindow)
    if (CFrameWnd* frame = GetParentFrame()) toolBar_->UpdateButtons(*frame);
  return 0;
}

void CMosaroBaseView::TrackContextMenu(int submenu, LPARAM screenPoint, HWND content) {
  if (!content) return;
  // Screen coordinates are signed: on a monitor left of the main one the low word 0xFF9C means
  // -100, which without the cast to short would read 65436.
  POINT at = {static_cast<short>(LOWORD(screenPoint)), static_cast<short>(HIWORD(screenPoint))};
  if (at.x == -1 && at.y == -1) {
    // From the menu key: at the content window's corner.
    at = POINT{0, 0};
    ::ClientToScreen(content, &at);
  } else {
    POINT inside = at;
    ::ScreenToClient(content, &inside);
    RECT c;
    ::GetClientRect(content, &c);
    // A right click on the tool bar can reach the view too; outside the content window it gets no
    // menu.
    if (!PtInRect(&c, inside)) return;
  }
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_PICTURE_POPUP));
  if (!menu) return;
  // The submenu belongs to the loaded menu, so the one DestroyMenu below frees both.
  HMENU items = GetSubMenu(menu, submenu);
  // The items as the route enables them for this view.
  for (int i = 0; i < GetMenuItemCount(items); ++i) {
    const UINT id = GetMenuItemID(items, i);
    // GetMenuItemID gives 0 for a separator and -1 for an item that opens a submenu; neither has a
    // command to update.
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    CCmdUI item(id, items, static_cast<UINT>(i));
    item.DoUpdate(this, TRUE);
  }
  CFrameWnd* frame = GetParentFrame();
  // TPM_RETURNCMD hands back the chosen id instead of sending WM_COMMAND to the owner, here the
  // frame. 0 means the menu was dismissed; any other id is sent to this view once the menu is
  // gone.
  const UINT chosen = TrackPopupMenu(items, TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0,
                                     frame ? frame->HWindow : HWindow, nullptr);
  DestroyMenu(menu);
  if (chosen) SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

// ---- the layout view ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(CMosaroLayoutView, CMosaroBaseView)
  EV_COMMAND(ID_ZOOM_FIT, CmZoomFit),
  EV_COMMAND(ID_ZOOM_IN, CmZoomIn),
  EV_COMMAND_ENABLE(ID_ZOOM_IN, CeZoomIn),
  EV_COMMAND(ID_ZOOM_OUT, CmZoomOut),
  EV_COMMAND_ENABLE(ID_ZOOM_OUT, CeZoomOut),
  EV_COMMAND(ID_LAYOUT_REMOVE, CmRemove),
  EV_COMMAND_ENABLE(ID_LAYOUT_REMOVE, CeRemove),
  EV_COMMAND(ID_LAYOUT_CLEAR, CmRemoveAll),
  EV_COMMAND_ENABLE(ID_LAYOUT_CLEAR, CeRemoveAll),
  EV_MESSAGE(WM_CONTEXTMENU, EvContextMenu),
END_RESPONSE_TABLE;

TWindow* CMosaroLayoutView::MakeContent() {
  screen_ = new CMosaroLayoutWnd(this, IDC_LAYOUT_SCREEN);
  // Attached before the window exists: SetupWindow calls Create afterwards, so the screen already
  // has its document when it is made.
  screen_->AttachDocument(Doc());
  return screen_;
}

void CMosaroLayoutView::OnUpdate(CView*, LPARAM hint, CObject*) {
  if (!screen_ || !screen_->HWindow) return;
  // The low word alone picks the case; numbers without a case of their own lead to a full redraw.
  switch (hint & 0xFFFF) {
    case 37:
      // The grid draws at once: no idle work is due here.
      if (CMosaroDoc* doc = Doc()) doc->SetIdleWork(0);
      break;
    case 15:
      // Photos registered: the grid shows them as large as the window allows.
      screen_->FitLayout();
      break;
    default:
      // Photos added, placed, moved or removed, the reference moved: the grid shows them.
      screen_->CentreOnce();
      ::InvalidateRect(screen_->HWindow, nullptr, TRUE);
      break;
  }
}

void CMosaroLayoutView::CmZoomFit() {
  if (screen_) screen_->FitLayout();
}

void CMosaroLayoutView::CmZoomIn() {
  if (screen_) screen_->ZoomIn();
}

void CMosaroLayoutView::CmZoomOut() {
  if (screen_) screen_->ZoomOut();
}

// A missing screen greys the button just as the zoom limit does.
void CMosaroLayoutView::CeZoomIn(TCommandEnabler& ce) { ce.Enable(screen_ && !screen_->IsZoomInLimit()); }

void CMosaroLayoutView::CeZoomOut(TCommandEnabler& ce) { ce.Enable(screen_ && !screen_->IsZoomOutLimit()); }

// Acts on the point EvContextMenu stored with SetMenuPoint, not on a selection.
void CMosaroLayoutView::CmRemove() {
  if (screen_) screen_->RemoveAtMenuPoint();
}

// Asked while TrackContextMenu prepares the items, so the menu point must be set before that call.
void CMosaroLayoutView::CeRemove(TCommandEnabler& ce) { ce.Enable(screen_ && screen_->CanRemoveAtMenuPoint()); }

void CMosaroLayoutView::CmRemoveAll() {
  if (screen_) screen_->RemoveAllPhotos();
}

void CMosaroLayoutView::CeRemoveAll(TCommandEnabler& ce) { ce.Enable(screen_ && screen_->CanRemoveAll()); }

LRESULT CMosaroLayoutView::EvContextMenu(WPARAM, LPARAM lp) {
  if (!screen_ || !screen_->HWindow) return 0;
  // The point is taken before the menu shows: its items ask about the cell under it.
  POINT at = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  POINT client = {0, 0};
  // The exact opposite of the menu key test in TrackContextMenu: (-1, 40) is a real point and is
  // converted, while (-1, -1) keeps the corner (0, 0), where the menu then opens.
  if (at.x != -1 || at.y != -1) {
    client = at;
    ::ScreenToClient(screen_->HWindow, &client);
  }
  screen_->SetMenuPoint(client);
  TrackContextMenu(0, lp, screen_->HWindow);
  return 0;
}

// ---- the compose and output views ----------------------------------------------------------

DEFINE_RESPONSE_TABLE1(CMosaroPictureView, CMosaroBaseView)
  EV_COMMAND(ID_ZOOM_FIT, CmZoomFit),
  EV_COMMAND(ID_ZOOM_IN, CmZoomIn),
  EV_COMMAND_ENABLE(ID_ZOOM_IN, CeZoomIn),
  EV_COMMAND(ID_ZOOM_OUT, CmZoomOut),
  EV_COMMAND_ENABLE(ID_ZOOM_OUT, CeZoomOut),
  EV_MESSAGE(WM_CONTEXTMENU, EvContextMenu),
END_RESPONSE_TABLE;

void CMosaroPictureView::CmZoomFit() {
  if (CMosaroPictWnd* w = Picture()) w->FitToWindow();
}

void CMosaroPictureView::CmZoomIn() {
  if (CMosaroPictWnd* w = Picture()) w->ZoomIn();
}

void CMosaroPictureView::CmZoomOut() {
  if (CMosaroPictWnd* w = Picture()) w->ZoomOut();
}

void CMosaroPictureView::CeZoomIn(TCommandEnabler& ce) { ce.Enable(Picture() && Picture()->CanZoomIn()); }

void CMosaroPictureView::CeZoomOut(TCommandEnabler& ce) { ce.Enable(Picture() && Picture()->CanZoomOut()); }

// Both picture views open submenu 1; the layout view opens submenu 0.
LRESULT CMosaroPictureView::EvContextMenu(WPARAM, LPARAM lp) {
  if (CMosaroPictWnd* w = Picture()) TrackContextMenu(1, lp, w->HWindow);
  return 0;
}

std::string CMosaroPictureView::HintPath() const {
  CMosaroDoc* doc = Doc();
  return doc ? doc->CurrentPhotoPath() : std::string();
}

// Called at the end of the guard in both OnUpdate methods: true means the hint is dealt with and
// the view's own switch is skipped. A case added there for a number handled here would never run.
bool CMosaroPictureView::CommonHint(int kind, CMosaroPictWnd& w) {
  switch (kind) {
    case 0:
      w.FitZoom();
      break;
    case 6: case 7: case 21:  // edge brightening, a photo's brightness
      w.Restart();
      break;
    case 20:
      ::InvalidateRect(w.HWindow, nullptr, FALSE);
      break;
    case 24:
      // Queued, not drawn: the drawing follows in steps on hint 37, and in the compose view on
      // hint 50 as well.
      w.QueuePhoto(HintPath());
      break;
    case 27:
      w.FreeTentativeBlocks();
      break;
    case 32:
      // UpdateWindow repaints before the hint returns, so the emptied picture shows at once; hint
      // 36 leaves that to the next paint message.
      w.ClearBuffer();
      ::InvalidateRect(w.HWindow, nullptr, FALSE);
      ::UpdateWindow(w.HWindow);
      break;
    case 36:
      // The queue goes as well, so photos still waiting are not drawn into the cleared buffer.
      w.EmptyQueue();
      w.ClearBuffer();
      ::InvalidateRect(w.HWindow, nullptr, FALSE);
      break;
    default:
      return false;
  }
  return true;
}

TWindow* CMosaroCompoView::MakeContent() {
  picture_ = new CMosaroPictWnd(this, IDC_COMPOSE_PICTURE);
  picture_->SetDocument(Doc());
  return picture_;
}

void CMosaroCompoView::OnUpdate(CView*, LPARAM hint, CObject*) {
  const int kind = static_cast<int>(hint & 0xFFFF);
  CMosaroDoc* doc = Doc();
  // CommonHint acts on the picture, so it has to stay last in this chain, after the tests for a
  // missing window or document and the upper limit of 50.
  if (!picture_ || !picture_->HWindow || !doc || kind > 50 || CommonHint(kind, *picture_)) return;
  switch (kind) {
    case 5:  // the method: a new picture, the output frame fitted to it
      picture_->Restart();
      picture_->FitOutputFrameToView();
      picture_->FitToWindow();
      break;
    case 37: {
      // At most one unit of background work, and whether one was due.
      int more = 1;
      // The order matters: the buffer is set up first, then a pending composition runs, and
      // drawing comes last. The first two leave more at 1 so that another round follows. Draw
      // steps returning 1, 1, 0 give SetIdleWork(1), (1), (0), and the idle work ends.
      if (picture_->NeedsInit()) picture_->InitBuffer();
      else if (picture_->ComposePending()) picture_->RunPendingCompose();
      else if (picture_->Drawing()) more = picture_->DrawStep() == 1 ? 1 : 0;
      else more = 0;
      doc->SetIdleWork(more);
      break;
    }
    // Holds the calling thread until drawing is over or a step returns something other than 1.
    case 50:
      // The engine's photo is drawn whole at once.
      while (picture_->Drawing() && picture_->DrawStep() == 1) {
      }
      break;
    default:
      break;
  }
}

TWindow* CMosaroOutputView::MakeContent() {
  // Picture() returns this window as a CMosaroPictWnd, so the inherited zoom commands and
  // CommonHint work on it too.
  area_ = new CMosaroAreaWnd(this, IDC_OUTPUT_AREA);
  area_->SetDocument(Doc());
  return area_;
}

void CMosaroOutputView::OnUpdate(CView*, LPARAM hint, CObject*) {
  const int kind = static_cast<int>(hint & 0xFFFF);
  CMosaroDoc* doc = Doc();
  // Queued photos are drawn by the idle steps here, not at once as the engine asks (50).
  if (!area_ || !area_->HWindow || !doc || kind > 37 || CommonHint(kind, *area_)) return;
  switch (kind) {
    case 5:
      area_->Restart();
      break;
    case 10:  // the output shape
      ::InvalidateRect(area_->HWindow, nullptr, FALSE);
      break;
    case 37: {
      int more = 1;
      // As in the compose view, with one more stage: AfterInit gets a round of its own after any
      // pending composition and before the first draw step.
      if (area_->NeedsInit()) area_->InitArea();
      else if (area_->ComposePending()) area_->RunPendingCompose();
      else if (area_->JustInitialised()) area_->AfterInit();
      else if (area_->Drawing()) more = area_->DrawStep() == 1 ? 1 : 0;
      else more = 0;
      doc->SetIdleWork(more);
      break;
    }
    default:
      break;
  }
}

}  // namespace mosaro
