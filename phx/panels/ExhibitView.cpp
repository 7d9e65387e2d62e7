/*
 * Runs the auto-browse view as a modal dialog whose windows share one ExhibitData model, owned by
 * the frame. ExhibitCommand picks a start group and executes the dialog; the dialog creates the
 * frame, and the frame creates the guidance strip and the window holding the control bar and the
 * grid pane. Buttons, slider and group combo send WM_COMMAND up to ExhibitWindow, which changes
 * the model or the pane, while the strip and the title poll the model by timer. Closing with IDOK
 * copies the current cell into the dialog, where ExhibitCommand reads it before deleting the
 * dialog.
 */
#include "albumbase/PhxStrings.h"
#include "phx/panels/ExhibitView.h"

#include <commctrl.h>

#include <exception>
#include <string>

#include "phx/controls/ExStaticTitle.h"
#include "phx/controls/ExToolBar.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/panels/PhxBuiltInView.h"
#include "phx/controls/PhxSlimBar.h"
#include "phx/controls/ScreenCover.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWind.h"
#include "platform/classlib/TEventHandler.h"
#include "platform/classlib/TApplication.h"

namespace PhxExhibit {

namespace {

// Both ends belong to the range: 0x100000 and 0x2FFFFF are looked up as groups, and 0x300000 would
// be looked up as an album. The selector also uses the first id to select its whole-catalog entry.
constexpr uint32_t kFirstGroupId = 0x100000;
constexpr uint32_t kLastGroupId = 0x2FFFFF;
constexpr uint32_t kSecondTreeFlag = 2;

// A positive lfHeight asks for a cell height, so 15 means a cell of 15 units, not 15-unit
// characters. The caller owns the handle and keeps it in a ScopedGdiObject. Creation can fail with
// null, which is why the Paint methods test the font before selecting it.
HFONT MakeFont(int height, int weight) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  // lstrcpynA stops at LF_FACESIZE including the terminator, so the name cannot run past the
  // field.
  lstrcpynA(lf.lfFaceName, "ＭＳ Ｐゴシック", LF_FACESIZE);
  return ::CreateFontIndirectA(&lf);
}

// Shows what went wrong once and ends the view.
template <class F>
bool RunOrCancel(HWND where, F f) {
  // The callers are window setup and command handlers, so an exception is caught here instead of
  // travelling through the window procedure that called them.
  try {
    f();
    return true;
  } catch (...) {
    ShowCaughtException(where);
  }
  // The cancel is posted, not sent: the setup or command that failed returns first, and the dialog
  // ends when the message loop gets to it.
  PostToOwnerDialog(where, IDCANCEL);
  return false;
}

// The catalog's root stands for the whole catalog and is loaded as such. A null group, or one
// without a catalog, goes to SetGroup as it is.
void FillModel(ExhibitData& model, PhxGroup* group) {
  PhxData* catalog = group ? group->Catalog() : nullptr;
  if (catalog && group == catalog->Root())
    model.SetWholeCatalog(*catalog);
  else
    model.SetGroup(group);
}

// Both halves of the loop and names pairs are in the table, and TB_HIDEBUTTON keeps one of each
// hidden, so six of the eight buttons show. The first column is the image index, which the
// guidance strip also uses.
const TBBUTTON kButtons[] = {
    {0, CM_EXHIBIT_SCROLL_UP, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {1, CM_EXHIBIT_STOP, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {2, CM_EXHIBIT_SCROLL_DOWN, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {4, CM_EXHIBIT_LOOP_ON, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {3, CM_EXHIBIT_LOOP_OFF, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {6, CM_EXHIBIT_NAMES_ON, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {5, CM_EXHIBIT_NAMES_OFF, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {7, CM_EXHIBIT_CLOSE, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
};
// Must stay in the order of kButtons and have as many entries, because the texts are handed over
// without command ids.
const char* const kTips[] = {"上スクロール", "停止", "下スクロール", "無限ループON",
                             "無限ループOFF", "名前付きで表示", "名前無しで表示", "閉じる"};

// Tool bar width and label width add up to the literal 156 in ExhibitPanel (136 + 20). Changing
// either constant means changing the literals in Layout and Paint too.
constexpr int kToolBarWidth = 136, kToolBarHeight = 22, kSliderHeight = 22, kSpeedLabelWidth = 20;
constexpr int kSelectorLabelWidth = 88, kComboHeight = 20;
constexpr int kSliderId = 100, kToolBarId = 101;

}  // namespace

// ---- the command -----------------------------------------------------------------------------

PhxGroup* GetExhibitStartGroup(PhxData& catalog) {
  // One id serves both kinds of tree node, and its value decides which lookup is used. An id that
  // finds nothing, or an album without a group, falls through to the root.
  const uint32_t id = GetCurrentNodeId();
  PhxGroup* group = nullptr;
  if (id >= kFirstGroupId && id <= kLastGroupId) {
    group = catalog.FindGroup(id);
  } else if (PhxCategory* album = catalog.FindAlbum(static_cast<int32_t>(id))) {
    group = album->GetGroup();
  }
  return group ? group : catalog.Root();
}

void ExhibitCommand(const ExhibitHost& host) {
  // A host that was never set has null function pointers, so the command ends here without opening
  // anything.
  PhxData* catalog = host.catalog ? host.catalog() : nullptr;
  if (!catalog) return;
  TApplication* app = TApplication::Current();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  HWND owner = main ? main->GetHandle() : nullptr;
  // Declared outside the try block so that the delete at the end covers both the normal road and a
  // failure. Deleting null is harmless when the dialog was never made.
  ExhibitDialog* dialog = nullptr;
  try {
    PhxGroup* group = GetExhibitStartGroup(*catalog);
    // The view opens even on an empty group: another group can be chosen in it.
    CheckGroupHasPhotos(group, (group->Record().flags & kSecondTreeFlag) == 0, owner);
    int result;
    {
      // The lock spans construction and the whole modal loop, and is released before the album is
      // opened below.
      PhxMonitoringLock lock;
      dialog = new ExhibitDialog(main, group);
      result = dialog->Execute();
    }
    // The answers are read from the dialog object after its window has closed, so the object must
    // still exist here.
    PhxCategory* album = dialog->ChosenAlbum();
    const int index = dialog->ChosenIndex();
    if (result == IDOK && album && index != -1) {
      // The steps depend on their order: the tree selection moves to the album, the open command
      // follows, and then the active pane is asked for.
      if (host.selectAlbumInTree) host.selectAlbumInTree(album);
      SendMainCommand(CM_OPEN_ACTIVE_ALBUM);
      PhxPane* pane = ActiveAlbumPane();
      // Opening may leave another pane active, or none. The focus and the jump to the photo happen
      // when the active pane really shows the chosen album.
      if (pane && pane->Album() == album) {
        ::SetFocus(pane->GetHandle());
        if (PhxItemInfo* entry = AlbumEntryAt(album, index)) pane->GoToItem(entry);
      }
    }
  } catch (...) {
    ShowCaughtException(owner);
  }
  delete dialog;
}

namespace {

ExhibitHost& Host() {
  // Built on first use, so SetExhibitHost may be called at any point of start-up without depending
  // on the order of static initialisation.
  static ExhibitHost host;
  return host;
}

struct CommandEntries {
  static void Command() {
    PhxPane* pane = ActiveAlbumPane();
    // The command does nothing unless the active album pane sits directly in a PhxWind.
    if (pane && dynamic_cast<PhxWind*>(pane->Parent)) ExhibitCommand(Host());
  }
};

typedef TEventHandler TThis_;

const TResponseTableEntry kExhibitEntries[] = {
  CLASSLIB_ENTRY(Command, WM_COMMAND, CM_AUTO_BROWSE, 0, CommandEntries::Command(); return 0;),
  {TResponseTableEntry::End, 0, 0, 0, nullptr, nullptr},
};

}  // namespace

void SetExhibitHost(const ExhibitHost& host) { Host() = host; }

bool ExhibitCommands::Find(TEventInfo& info) { return SearchEntries(kExhibitEntries, info); }

// ---- the dialog ------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ExhibitDialog, TDialog)
  EV_MESSAGE(WM_SETFOCUS, EvSetFocusMsg),
  EV_MESSAGE(WM_PAINT, EvPaintMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseMsg),
  EV_MESSAGE(WM_GETMINMAXINFO, EvGetMinMaxInfoMsg),
END_RESPONSE_TABLE;

// The active window is recorded here, before the dialog has a window of its own; afterwards the
// answer would be the dialog or its frame.
ExhibitDialog::ExhibitDialog(TWindow* parent, PhxGroup* group)
    : TWindow(parent, nullptr), TDialog(parent, kExhibitDialogTemplate), group_(group),
      previousActive_(::GetActiveWindow()) {}

ExhibitDialog::~ExhibitDialog() {
  // The recorded window may have been destroyed while the view was open, so its handle is tested
  // before activation returns to it.
  if (previousActive_ && ::IsWindow(previousActive_)) ::SetActiveWindow(previousActive_);
}

void ExhibitDialog::FitToScreen() { CoverScreenWithClient(HWindow); }

LRESULT ExhibitDialog::EvGetMinMaxInfoMsg(WPARAM wp, LPARAM lp) {
  // Default handling comes first so that the size limits are adjusted last and not overwritten.
  const LRESULT result = DefaultProcessing();
  AllowFrameOutsideScreen(HWindow, *reinterpret_cast<MINMAXINFO*>(lp));
  (void)wp;
  return result;
}

void ExhibitDialog::SetupWindow() {
  TDialog::SetupWindow();
  FitToScreen();
  RunOrCancel(HWindow, [this] {
    frame_ = new ExhibitFrame(this, group_);
    // The remembered settings go into the model before Create, because creating the frame builds
    // the buttons and the slider from the model's loop, names and speed values.
    RememberedSettings().ApplyTo(frame_->Model());
    frame_->Create();
    ::SetActiveWindow(frame_->GetHandle());
  });
}

// Reached through IDOK, which the close button posts. The settings are remembered on this road; a
// cancel does not pass here, so it leaves the earlier ones. With no photo chosen the album is
// null, and ExhibitCommand then opens nothing.
void ExhibitDialog::CmOk() {
  if (frame_) {
    const ExhibitData& model = frame_->Model();
    RememberedSettings().TakeFrom(model);
    chosenAlbum_ = model.CurrentCell().album;
    chosenIndex_ = model.CurrentCell().index;
  }
  CloseWindow(IDOK);
}

// Focus is handed down a chain: dialog to frame, frame to window, window to pane. Each link tests
// for a handle because focus can arrive before the next window exists.
LRESULT ExhibitDialog::EvSetFocusMsg(WPARAM, LPARAM) {
  if (frame_ && frame_->GetHandle()) ::SetFocus(frame_->GetHandle());
  return 0;
}

// The frame covers the dialog, so there is nothing to draw. The area must still be validated, or
// Windows would keep sending WM_PAINT.
LRESULT ExhibitDialog::EvPaintMsg(WPARAM, LPARAM) {
  ::ValidateRect(HWindow, nullptr);
  return 0;
}

// A nonzero result tells Windows the background is done, which avoids a flash of background colour
// before the child windows paint.
LRESULT ExhibitDialog::EvEraseMsg(WPARAM, LPARAM) { return 1; }

// ---- the frame -------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ExhibitFrame, TWindow)
  EV_MESSAGE(WM_SETFOCUS, EvSetFocusMsg),
  EV_MESSAGE(WM_PAINT, EvPaintMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseMsg),
END_RESPONSE_TABLE;

ExhibitFrame::ExhibitFrame(TDialog* dialog, PhxGroup* group) : TWindow(dialog, nullptr) {
  Attr.Style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  Attr.X = 0;
  Attr.Y = 0;
  Attr.W = ::GetSystemMetrics(SM_CXSCREEN);
  Attr.H = ::GetSystemMetrics(SM_CYSCREEN);
  // The dialog creates the frame itself once the settings are in the model; automatic creation
  // with the dialog's other children would come too early.
  DisableAutoCreate();
  // The albums an album window shows are the window's: the view's cache reads and lets go
  // only the others (letting go of a shown one freed the entries its pane still showed).
  model_.SetWindowQuery([](PhxCategory* album, void*) { return PhxPane::ForAlbum(album) != nullptr; }, nullptr);
  // The model is filled last, when the query for albums shown in windows is already in place.
  FillModel(model_, group);
}

ExhibitFrame::~ExhibitFrame() = default;

void ExhibitFrame::SetupWindow() {
  TWindow::SetupWindow();
  // Attached as soon as the window has a handle, and paired with Restore in CleanupWindow.
  ime_.Attach(HWindow);
  RunOrCancel(HWindow, [this] {
    guidance_ = new ExhibitGuidance(this, &model_);
    guidance_->Create();
    RECT r;
    ::GetClientRect(HWindow, &r);
    // The window gets what the strip leaves: on a client area 768 high it takes rows 0 to 741, and
    // the strip starts at 742, the position its own SetupWindow works out.
    r.bottom -= kGuidanceHeight;
    window_ = new ExhibitWindow(this, &model_, r);
    window_->Create();
    ::SetActiveWindow(HWindow);
    // The pane is null if the window's own setup failed, since that failure is caught there and
    // does not reach this function.
    if (window_->Pane()) ::SetFocus(window_->Pane()->GetHandle());
  });
}

void ExhibitFrame::CleanupWindow() {
  ime_.Restore();
  TWindow::CleanupWindow();
  // Destroying the frame by any road ends the view.
  if (Parent && Parent->GetHandle()) ::PostMessageA(Parent->GetHandle(), WM_COMMAND, IDCANCEL, 0);
}

LRESULT ExhibitFrame::EvSetFocusMsg(WPARAM, LPARAM) {
  if (window_ && window_->GetHandle()) ::SetFocus(window_->GetHandle());
  return 0;
}

LRESULT ExhibitFrame::EvPaintMsg(WPARAM, LPARAM) {
  ::ValidateRect(HWindow, nullptr);
  return 0;
}

LRESULT ExhibitFrame::EvEraseMsg(WPARAM, LPARAM) { return 1; }

// ---- the guidance strip ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ExhibitGuidance, TWindow)
  EV_MESSAGE(WM_TIMER, EvTimerMsg),
END_RESPONSE_TABLE;

ExhibitGuidance::ExhibitGuidance(TWindow* parent, ExhibitData* model) : TWindow(parent, nullptr), model_(model) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  // The control bar has the same id, but under a different parent. Ids need to differ among
  // siblings alone.
  Attr.Id = 999;
  Attr.X = 0;
  Attr.Y = 0;
  // A provisional width; SetupWindow stretches the strip over the frame's client width.
  Attr.W = 512;
  Attr.H = kGuidanceHeight;
  font_.Reset(MakeFont(15, FW_NORMAL));
  // The bitmap is cut into images 16 pixels wide, and the grey 192,192,192 becomes the mask, so it
  // disappears when the images are drawn with ILD_TRANSPARENT.
  images_.Reset(ImageList_LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kExhibitButtonsBitmap), 16, 0,
                                     RGB(192, 192, 192), IMAGE_BITMAP, LR_CREATEDIBSECTION));
}

ExhibitGuidance::~ExhibitGuidance() = default;

void ExhibitGuidance::SetupWindow() {
  TWindow::SetupWindow();
  SetTimer(kRefreshTimer, 500);
  RECT r;
  ::GetClientRect(Parent->GetHandle(), &r);
  ::SetWindowPos(HWindow, nullptr, 0, r.bottom - kGuidanceHeight, r.right, kGuidanceHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // Takes the first snapshot of the model, so the first timer tick repaints only if something has
  // changed since.
  chosen_ = model_->CurrentCell().album != nullptr;
  loop_ = model_->Loop() ? 1 : 0;
  namesOff_ = model_->Names() ? 0 : 1;
}

void ExhibitGuidance::CleanupWindow() {
  KillTimer(kRefreshTimer);
  TWindow::CleanupWindow();
}

void ExhibitGuidance::Refresh() {
  const bool chosen = model_->CurrentCell().album != nullptr;
  const uint8_t loop = model_->Loop() ? 1 : 0;
  const uint8_t namesOff = model_->Names() ? 0 : 1;
  // The strip repaints on a real change alone, not twice a second. No erase is needed because
  // Paint fills the whole area itself.
  if (chosen != chosen_ || loop != loop_ || namesOff != namesOff_) {
    chosen_ = chosen;
    loop_ = loop;
    namesOff_ = namesOff;
    Invalidate(false);
  }
}

LRESULT ExhibitGuidance::EvTimerMsg(WPARAM wp, LPARAM) {
  if (wp != kRefreshTimer) return DefaultProcessing();
  // Stopping and restarting the timer counts the next 500 ms from the end of the refresh, not from
  // its start.
  KillTimer(kRefreshTimer);
  Refresh();
  SetTimer(kRefreshTimer, 500);
  return 0;
}

void ExhibitGuidance::Paint(TDC& dc, bool, TRect&) {
  HDC hdc = dc;
  RECT r;
  ::GetClientRect(HWindow, &r);
  ::FillRect(hdc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  // A shadow line on row 0 above a highlight line on row 1 gives the strip an etched upper edge.
  RECT line{0, 0, r.right, 1};
  ::FillRect(hdc, &line, ::GetSysColorBrush(COLOR_BTNSHADOW));
  line = {0, 1, r.right, 2};
  ::FillRect(hdc, &line, ::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  char text[256] = {};
  ::LoadStringA(GetModuleHandleA(nullptr), TextId(), text, sizeof text);
  HGDIOBJ old = font_ ? ::SelectObject(hdc, font_.Get()) : nullptr;
  ::SetBkMode(hdc, TRANSPARENT);
  ::SetTextColor(hdc, ::GetSysColor(COLOR_BTNTEXT));
  SIZE size{};
  ::GetTextExtentPoint32A(hdc, text, lstrlenA(text), &size);
  // The box is 12 wider than the text, so centring leaves 6 on either side. A text 200 wide gets a
  // box from 8 to 220 and starts at 14.
  RECT box{8, 0, size.cx + 20, r.bottom};
  ::DrawTextA(hdc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The font must leave the device context before it can be deleted, so the earlier one is put
  // back.
  if (old) ::SelectObject(hdc, old);
  if (images_) {
    const int w = 16, y = (r.bottom - 16) / 2;
    // The two state images are placed from the right edge, with gaps of half an image. For a width
    // of 1024 the second starts at 1000 and the first at 976.
    const int second = r.right - w / 2 - w;
    // The strip shows the present state, using the image of the command that sets it. The tool bar
    // does the opposite and offers the command that would change the state.
    ImageList_Draw(images_.Get(), loop_ ? 4 : 3, hdc, second - (w / 2 + w), y, ILD_TRANSPARENT);
    ImageList_Draw(images_.Get(), namesOff_ ? 5 : 6, hdc, second, y, ILD_TRANSPARENT);
  }
}

// ---- the control bar's parts -----------------------------------------------------------------

class ExhibitPanel : public TControl {
 public:
  // The tool bar is a class-library child and is created with the panel, while the slider is a
  // plain Windows control made later in SetupWindow, when there is a parent handle.
  explicit ExhibitPanel(TWindow* parent)
      : TControl(parent, 512, nullptr, 0, 0, 256, 26) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    toolBar_ = new ExToolBar(this, kToolBarId, kButtons, 8, kExhibitButtonsBitmap, 8, 16, 16);
    toolBar_->Attr.Style |= TBSTYLE_TRANSPARENT;
    font_.Reset(MakeFont(12, FW_NORMAL));
  }
  const char* GetClassName() override { return "PhxExhibitPanel"; }
  void GetWindowClass(WNDCLASSA& wc) override {
    TControl::GetWindowClass(wc);
    // No class brush: WM_ERASEBKGND is answered without drawing, and Paint fills the background.
    wc.hbrBackground = nullptr;
  }
  void SetupWindow() override {
    TControl::SetupWindow();
    // Position and width are those Layout computes for a panel of 256 by 26.
    slider_ = ::CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_AUTOTICKS,
                                kSpeedLabelWidth, 2, 80, kSliderHeight, HWindow,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSliderId)), GetModuleHandleA(nullptr), nullptr);
    // From here the controls get neutral starting values: the two "on" buttons hidden, the slider
    // at 5 in a range of 1 to 9. ExhibitWindow::SetupWindow replaces them with the model's values.
    toolBar_->CreateToolTips(kTips);
    ::SendMessageA(toolBar_->GetHandle(), TB_HIDEBUTTON, CM_EXHIBIT_NAMES_ON, 1);
    ::SendMessageA(toolBar_->GetHandle(), TB_HIDEBUTTON, CM_EXHIBIT_LOOP_ON, 1);
    ::SendMessageA(slider_, TBM_SETRANGE, TRUE, MAKELPARAM(1, 9));
    ::SendMessageA(slider_, TBM_SETTICFREQ, 1, 0);
    ::SendMessageA(slider_, TBM_SETLINESIZE, 0, 1);
    ::SendMessageA(slider_, TBM_SETPAGESIZE, 0, 1);
    ::SendMessageA(slider_, TBM_SETPOS, TRUE, 5);
    ::InvalidateRect(slider_, nullptr, TRUE);
    Layout();
  }
  // The slider takes the width left between the two speed labels. With a panel of 256 by 26 it
  // runs from 20 to 100, the right label from 100 to 120 and the tool bar from 120 to 256; both
  // controls sit 2 below the top.
  void Layout() {
    RECT r;
    ::GetClientRect(HWindow, &r);
    const int sliderLeft = r.left + kSpeedLabelWidth;
    if (slider_)
      ::SetWindowPos(slider_, nullptr, sliderLeft, (r.bottom - kSliderHeight) / 2,
                     r.right - 156 - sliderLeft, kSliderHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(toolBar_->GetHandle(), nullptr, r.right - kToolBarWidth, (r.bottom - kToolBarHeight) / 2,
                   kToolBarWidth, kToolBarHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  LRESULT EvSizeMsg(WPARAM, LPARAM) {
    // WM_SIZE can arrive while the panel is still being created, before the tool bar has a handle.
    if (toolBar_->GetHandle()) Layout();
    return DefaultProcessing();
  }
  void Paint(TDC& dc, bool, TRect&) override {
    HDC hdc = dc;
    RECT r;
    ::GetClientRect(HWindow, &r);
    ::FillRect(hdc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old = font_ ? ::SelectObject(hdc, font_.Get()) : nullptr;
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, ::GetSysColor(COLOR_WINDOWTEXT));
    // The fast label stands at the left, so low slider values are the fast end and high ones the
    // slow end.
    RECT fast{r.left, r.top, r.left + kSpeedLabelWidth, r.bottom};
    RECT slow{r.right - 156, r.top, r.right - 136, r.bottom};
    const UINT f = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP;
    ::DrawTextA(hdc, "速", -1, &fast, f);
    ::DrawTextA(hdc, "遅", -1, &slow, f);
    if (old) ::SelectObject(hdc, old);
  }
  LRESULT EvEraseMsg(WPARAM, LPARAM) { return 1; }
  LRESULT EvHScrollMsg(WPARAM wp, LPARAM lp) {
    // The second test matters before the slider exists: a scroll message without a control has a
    // zero lParam, which would equal a null handle.
    if (reinterpret_cast<HWND>(lp) != slider_ || !slider_) return DefaultProcessing();
    const int pos = static_cast<int>(::SendMessageA(slider_, TBM_GETPOS, 0, 0));
    const int lo = static_cast<int>(::SendMessageA(slider_, TBM_GETRANGEMIN, 0, 0));
    const int hi = static_cast<int>(::SendMessageA(slider_, TBM_GETRANGEMAX, 0, 0));
    const int line = static_cast<int>(::SendMessageA(slider_, TBM_GETLINESIZE, 0, 0));
    const int page = static_cast<int>(::SendMessageA(slider_, TBM_GETPAGESIZE, 0, 0));
    int next = pos;
    switch (LOWORD(wp)) {
      case SB_LINELEFT: next = pos - line; break;
      case SB_LINERIGHT: next = pos + line; break;
      case SB_PAGELEFT: next = pos - page; break;
      case SB_PAGERIGHT: next = pos + page; break;
      case SB_THUMBPOSITION:
      // For thumb messages the position travels in the high word; the cast to short reads it as
      // signed.
      case SB_THUMBTRACK: next = static_cast<short>(HIWORD(wp)); break;
      case SB_LEFT: next = lo; break;
      case SB_RIGHT: next = hi; break;
      // Other codes, such as the end of a scroll, keep the present position, and the speed is sent
      // again unchanged.
      default: break;
    }
    // Steps past an end stop there: with the range of 1 to 9, a result of 10 becomes 9 and 0
    // becomes 1.
    next = next < lo ? lo : next > hi ? hi : next;
    // The control may already stand at the new place; the speed follows it either way.
    ::SendMessageA(slider_, TBM_SETPOS, TRUE, next);
    // The command carries no value. CmSpeed reads the position back from the slider, so it has to
    // be set before this is sent.
    if (Parent && Parent->GetHandle()) ::SendMessageA(Parent->GetHandle(), WM_COMMAND, CM_EXHIBIT_SPEED, 0);
    return 0;
  }
  bool IdleAction(long idleCount) override {
    // The slider is a plain control, so the panel does its enabling on the first pass of each idle
    // period. The enabler goes to the parent and is answered by ExhibitWindow::CeSpeed, whose
    // verdict reaches the slider through Enable.
    if (idleCount == 0 && Parent && Parent->GetHandle()) {
      struct SliderEnabler : TCommandEnabler {
        SliderEnabler(HWND receiver, HWND slider) : TCommandEnabler(CM_EXHIBIT_SPEED, receiver), slider_(slider) {}
        void Enable(bool enable) override {
          TCommandEnabler::Enable(enable);
          if (slider_) ::EnableWindow(slider_, enable);
        }
        // A slider has neither a check mark nor a caption, so these two are left empty.
        void SetCheck(int) override {}
        void SetText(const char*) override {}
        HWND slider_;
      } enabler(Parent->GetHandle(), slider_);
      Parent->HandleMessage(WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&enabler));
    }
    return TControl::IdleAction(idleCount);
  }

  ExToolBar* ToolBar() const { return toolBar_; }
  HWND Slider() const { return slider_; }

 private:
  ExToolBar* toolBar_;
  HWND slider_ = nullptr;
  ScopedGdiObject<HFONT> font_;
  DECLARE_RESPONSE_TABLE(ExhibitPanel);
};

DEFINE_RESPONSE_TABLE1(ExhibitPanel, TControl)
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseMsg),
  EV_MESSAGE(WM_HSCROLL, EvHScrollMsg),
END_RESPONSE_TABLE;

class ExhibitTitle : public ExStaticTitle {
 public:
  // Keeps a pointer to the frame's model and polls it by timer, so the pane need not tell the
  // title about a new current photo.
  ExhibitTitle(TWindow* parent, ExhibitData* model) : ExStaticTitle(parent, nullptr), model_(model) {
    Attr.Id = 514;
    SetBandColour(RGB(255, 255, 255));
    font_.Reset(MakeFont(15, FW_BOLD));
  }
  void SetupWindow() override {
    ExStaticTitle::SetupWindow();
    SetTimer(kRefreshTimer, 500);
    ::SendMessageA(HWindow, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
  }
  void CleanupWindow() override {
    KillTimer(kRefreshTimer);
    ExStaticTitle::CleanupWindow();
  }
  void Refresh() {
    const ExhibitCell& cell = model_->CurrentCell();
    // Album and index together identify the photo. The fields start as null and -1, so a cell with
    // those values leaves the title untouched.
    if (cell.album == album_ && cell.index == index_) return;
    album_ = cell.album;
    index_ = cell.index;
    std::string text;
    // The cell is already recorded at this point. If the text cannot be made, the title becomes
    // empty and is not tried again until another cell is current.
    try {
      text = ExhibitTitleText(album_, index_);
    } catch (...) {
      text.clear();
    }
    SetTitle(text.c_str());
  }
  LRESULT EvTimerMsg(WPARAM wp, LPARAM) {
    if (wp != kRefreshTimer) return DefaultProcessing();
    KillTimer(kRefreshTimer);
    Refresh();
    SetTimer(kRefreshTimer, 500);
    return 0;
  }
  LRESULT EvEraseMsg(WPARAM, LPARAM) { return 1; }

 private:
  ExhibitData* model_;
  PhxCategory* album_ = nullptr;
  int index_ = -1;
  ScopedGdiObject<HFONT> font_;
  DECLARE_RESPONSE_TABLE(ExhibitTitle);
};

DEFINE_RESPONSE_TABLE1(ExhibitTitle, ExStaticTitle)
  EV_MESSAGE(WM_TIMER, EvTimerMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseMsg),
END_RESPONSE_TABLE;

// ---- the selector ----------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ExhibitSelector, TWindow)
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
END_RESPONSE_TABLE;

ExhibitSelector::ExhibitSelector(TWindow* parent, ExhibitData* model, PhxData* catalog)
    : TWindow(parent, nullptr), model_(model), catalog_(catalog) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  Attr.Id = 513;
  Attr.W = 232;
  Attr.H = 24;
  font_.Reset(MakeFont(14, FW_NORMAL));
  // One tree under "すべての分類", the root entry standing for the whole catalog.
  setup_.rootText = kAllAlbumsText;
  // Preselects the model's group by its id, the root entry for the whole catalog, or -1 when there
  // is no model or no group.
  setup_.selectedId = model && !model->WholeCatalog() && model->Group() ? static_cast<int32_t>(model->Group()->Id())
                      : model && model->WholeCatalog()                  ? static_cast<int32_t>(kFirstGroupId)
                                                                        : -1;
  setup_.callerByte = 1;
  setup_.kinds = kTreeFolderAlbums | kTreeReferenceAlbums | kTreePartsAlbums;
  setup_.showEmpty = 1;
  setup_.closed = Closed;
  // The combo receives the address of setup_, so the fields are filled in before this. ChosenGroup
  // later reads selectedId from the same structure.
  combo_ = new GroupTreeCombo(this, kComboId, "", kSelectorLabelWidth, 2, 144, kComboHeight, catalog, &setup_);
}

ExhibitSelector::~ExhibitSelector() = default;

void ExhibitSelector::SetupWindow() {
  TWindow::SetupWindow();
  // Only groups and the root entry can be chosen.
  combo_->RemoveAlbumNodes();
  RECT r;
  ::GetClientRect(HWindow, &r);
  // Places the combo at once; the handler measures the client area itself and does not use these
  // arguments.
  EvSizeMsg(0, MAKELPARAM(r.right, r.bottom));
}

// A negative or unknown id gives the root with wholeCatalog true, as does the root itself. Without
// a catalog the result is null, also with wholeCatalog true, so the caller must test the group.
PhxGroup* ExhibitSelector::ChosenGroup(bool& wholeCatalog) const {
  PhxGroup* root = catalog_ ? catalog_->Root() : nullptr;
  PhxGroup* group = catalog_ && setup_.selectedId >= 0 ? catalog_->FindGroup(static_cast<uint32_t>(setup_.selectedId)) : nullptr;
  wholeCatalog = group == nullptr || group == root;
  return group ? group : root;
}

void ExhibitSelector::Closed(GroupTreeCombo* combo, bool cancelled) {
  auto* selector = combo ? dynamic_cast<ExhibitSelector*>(combo->GetParentO()) : nullptr;
  // The request is posted so that the combo can finish closing before the model is filled anew. A
  // cancelled drop-down asks for nothing.
  if (cancelled || !selector || !selector->Parent || !selector->Parent->GetHandle()) return;
  ::PostMessageA(selector->Parent->GetHandle(), WM_COMMAND, CM_EXHIBIT_OTHER_GROUP, 0);
}

LRESULT ExhibitSelector::EvSizeMsg(WPARAM, LPARAM) {
  // With the selector at 232 by 24 the combo starts at 88, is 144 wide and sits 2 below the top,
  // matching the values it was constructed with.
  if (combo_ && combo_->GetHandle()) {
    RECT r;
    ::GetClientRect(HWindow, &r);
    ::SetWindowPos(combo_->GetHandle(), nullptr, r.left + kSelectorLabelWidth, (r.bottom - kComboHeight) / 2,
                   r.right - (r.left + kSelectorLabelWidth), kComboHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return DefaultProcessing();
}

void ExhibitSelector::Paint(TDC& dc, bool, TRect&) {
  HDC hdc = dc;
  RECT r;
  ::GetClientRect(HWindow, &r);
  ::FillRect(hdc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old = font_ ? ::SelectObject(hdc, font_.Get()) : nullptr;
  ::SetBkMode(hdc, TRANSPARENT);
  ::SetTextColor(hdc, ::GetSysColor(COLOR_WINDOWTEXT));
  RECT label{r.left, r.top, r.left + kSelectorLabelWidth, r.bottom};
  ::DrawTextA(hdc, "ブラウズ対象", -1, &label, DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  if (old) ::SelectObject(hdc, old);
}

// ---- the control bar -------------------------------------------------------------------------

// The class library hands the commands and enablers of the children that nobody here
// takes on to the parent, so the window's table serves the buttons and the slider.
DEFINE_RESPONSE_TABLE1(ExhibitController, TControl)
END_RESPONSE_TABLE;

// The id 999 is what the RBN_ entries in ExhibitWindow's table match on, so the two must change
// together.
ExhibitController::ExhibitController(TWindow* parent, ExhibitData* model, PhxData* catalog)
    : TControl(parent, 999, nullptr, 0, 0, 0, 0) {
  // Top alignment alone: with "no vertical move" added the two bits read as bottom alignment
  // and the bar would sit at the foot of the window.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CCS_TOP | CCS_NODIVIDER | RBS_BANDBORDERS | RBS_FIXEDORDER;
  Attr.ExStyle |= WS_EX_TOOLWINDOW;
  // The rebar, tool bar and slider classes have to be registered before the first of these windows
  // is created.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_COOL_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  grip_ = new PhxSlimButton(this, parent, CM_EXHIBIT_FOLD);
  selector_ = new ExhibitSelector(this, model, catalog);
  panel_ = new ExhibitPanel(this);
  title_ = new ExhibitTitle(this, model);
}

void ExhibitController::SetupWindow() {
  TControl::SetupWindow();
  REBARINFO info{sizeof info, 0, nullptr};
  ::SendMessageA(HWindow, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info));
  // The base SetupWindow has run, so the children have handles to put in the bands. The 488 taken
  // from the screen width is the selector's 232 plus the panel's 256; on a screen 1024 wide the
  // title asks for 536.
  const struct {
    HWND child;
    UINT style, minWidth, minHeight, width;
  } bands[] = {{grip_->GetHandle(), RBBS_NOGRIPPER, PhxSlimButton::kWidth, 26, PhxSlimButton::kWidth},
               {selector_->GetHandle(), RBBS_GRIPPERALWAYS, 160, 24, 232},
               {panel_->GetHandle(), RBBS_GRIPPERALWAYS, 256, 26, 256},
               {title_->GetHandle(), RBBS_GRIPPERALWAYS, 0, 26, UINT(::GetSystemMetrics(SM_CXSCREEN) - 488)}};
  for (const auto& b : bands) {
    REBARBANDINFOA band{};
    band.cbSize = sizeof band;
    // The rebar reads the fields this mask names and no others, so a field added below needs its
    // flag here. Inserting at -1 appends, which makes the array order the order of the bands.
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE;
    band.fStyle = b.style;
    band.hwndChild = b.child;
    band.cxMinChild = b.minWidth;
    band.cyMinChild = b.minHeight;
    band.cx = b.width;
    ::SendMessageA(HWindow, RB_INSERTBANDA, UINT(-1), reinterpret_cast<LPARAM>(&band));
  }
}

// ---- the window ------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ExhibitWindow, TWindow)
  EV_MESSAGE(WM_SETFOCUS, EvSetFocusMsg),
  EV_MESSAGE(WM_PAINT, EvPaintMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseMsg),
  EV_NOTIFY(999, RBN_HEIGHTCHANGE, EvBarChanged),
  EV_NOTIFY(999, RBN_ENDDRAG, EvBarChanged),
  EV_NOTIFY(999, RBN_CHILDSIZE, EvBarChanged),
  EV_COMMAND_AND_ID(CM_EXHIBIT_SCROLL_UP, CmScrollCommand),
  EV_COMMAND_AND_ID(CM_EXHIBIT_STOP, CmScrollCommand),
  EV_COMMAND_AND_ID(CM_EXHIBIT_SCROLL_DOWN, CmScrollCommand),
  EV_COMMAND(CM_EXHIBIT_SPEED, CmSpeed),
  EV_COMMAND(CM_EXHIBIT_NAMES_ON, CmNamesOn),
  EV_COMMAND(CM_EXHIBIT_NAMES_OFF, CmNamesOff),
  EV_COMMAND(CM_EXHIBIT_CLOSE, CmClose),
  EV_COMMAND(CM_EXHIBIT_LOOP_ON, CmLoopOn),
  EV_COMMAND(CM_EXHIBIT_LOOP_OFF, CmLoopOff),
  EV_COMMAND(CM_EXHIBIT_OTHER_GROUP, CmOtherGroup),
  EV_COMMAND(CM_EXHIBIT_FOLD, CmFold),
  EV_COMMAND_ENABLE(CM_EXHIBIT_SCROLL_UP, CeScrollUp),
  EV_COMMAND_ENABLE(CM_EXHIBIT_STOP, CeStop),
  EV_COMMAND_ENABLE(CM_EXHIBIT_SCROLL_DOWN, CeScrollDown),
  EV_COMMAND_ENABLE(CM_EXHIBIT_SPEED, CeSpeed),
  EV_COMMAND_ENABLE(CM_EXHIBIT_NAMES_ON, CeAlways),
  EV_COMMAND_ENABLE(CM_EXHIBIT_NAMES_OFF, CeAlways),
  EV_COMMAND_ENABLE(CM_EXHIBIT_CLOSE, CeAlways),
  EV_COMMAND_ENABLE(CM_EXHIBIT_LOOP_ON, CeAlways),
  EV_COMMAND_ENABLE(CM_EXHIBIT_LOOP_OFF, CeAlways),
END_RESPONSE_TABLE;

ExhibitWindow::ExhibitWindow(TWindow* parent, ExhibitData* model, const RECT& r)
    : TWindow(parent, nullptr), model_(model) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  Attr.X = r.left;
  Attr.Y = r.top;
  Attr.W = r.right - r.left;
  Attr.H = r.bottom - r.top;
}

// These four reach through controller_, which SetupWindow creates, and return null until then.
ExToolBar* ExhibitWindow::ToolBar() const { return controller_ ? controller_->Panel()->ToolBar() : nullptr; }
HWND ExhibitWindow::Slider() const { return controller_ ? controller_->Panel()->Slider() : nullptr; }
ExhibitSelector* ExhibitWindow::Selector() const { return controller_ ? controller_->Selector() : nullptr; }
ExhibitTitle* ExhibitWindow::Title() const { return controller_ ? controller_->Title() : nullptr; }

void ExhibitWindow::SetupWindow() {
  TWindow::SetupWindow();
  RunOrCancel(HWindow, [this] {
    PhxGroup* group = model_->Group();
    // The selector's catalog comes from the model's group; without a group it gets null and
    // ChosenGroup has nothing to offer.
    controller_ = new ExhibitController(this, model_, group ? group->Catalog() : nullptr);
    controller_->Create();
    SetLoopButtons(model_->Loop());
    SetNameButtons(model_->Names());
    // Replaces the panel's starting position with the model's speed. TBM_SETPOS sends no scroll
    // message, so CmSpeed is not triggered.
    if (HWND slider = Slider()) ::SendMessageA(slider, TBM_SETPOS, TRUE, model_->Speed());
    RECT r;
    ::GetClientRect(HWindow, &r);
    // The pane gets the whole client area, not the part below the bar, so folding the bar uncovers
    // grid without a new layout.
    pane_ = new ExhibitPane(this, model_, r);
    pane_->Create();
    // The slim bar stands in for the folded control bar; both lie over the pane.
    slim_ = new PhxSlimBar(this, 0);
    slim_->Create();
    slim_->SetButton(PhxSlimBar::kButton, [](PhxSlimBar*, void* self) { static_cast<ExhibitWindow*>(self)->Unfold(); },
                     this, ::GetModuleHandleA(nullptr), 4);
    // The slim bar's button range has the grip's width at the left edge, so the click that unfolds
    // lands where the click that folded did.
    slim_->SetPosition(r.left, r.left + PhxSlimButton::kWidth);
    ::SetWindowPos(slim_->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SetWindowPos(controller_->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SetFocus(pane_->GetHandle());
  });
}

// TB_HIDEBUTTON takes 1 to hide and 0 to show, hence the reversed value.
void ExhibitWindow::ShowButton(UINT id, bool shown) {
  if (ExToolBar* tb = ToolBar())
    if (tb->GetHandle()) ::SendMessageA(tb->GetHandle(), TB_HIDEBUTTON, id, shown ? 0 : 1);
}

// Shows the command that changes the state: while looping is on, the button that turns it off is
// visible. SetNameButtons follows the same rule.
void ExhibitWindow::SetLoopButtons(bool on) {
  ShowButton(CM_EXHIBIT_LOOP_ON, !on);
  ShowButton(CM_EXHIBIT_LOOP_OFF, on);
}

void ExhibitWindow::SetNameButtons(bool on) {
  ShowButton(CM_EXHIBIT_NAMES_ON, !on);
  ShowButton(CM_EXHIBIT_NAMES_OFF, on);
}

void ExhibitWindow::UpdateEnablers() {
  if (!controller_) return;
  // The count must be 0, because the panel handles its slider on that pass alone.
  controller_->Panel()->ToolBar()->IdleAction(0);
  controller_->Panel()->IdleAction(0);
}

// States are 0 for up, 1 for stopped and 2 for down. CmScrollCommand gets them by subtracting the
// scroll-up id, so the ids of the three commands must be consecutive in that order.
void ExhibitWindow::CmScroll(int state) { model_->SetScrollState(state); }

void ExhibitWindow::CmSpeed() {
  HWND slider = Slider();
  // Reads the position the slider has now; 3 is the fallback when there is no slider.
  model_->SetSpeed(slider ? static_cast<int>(::SendMessageA(slider, TBM_GETPOS, 0, 0)) : 3);
}

void ExhibitWindow::CmNames(bool on) {
  // The switch goes through the pane, not straight to the model as the loop switch does.
  if (pane_) pane_->SetNames(on);
  SetNameButtons(on);
}

void ExhibitWindow::CmLoop(bool on) {
  bool changed = false;
  model_->SetLoop(on, &changed);
  SetLoopButtons(on);
  // SetLoop reports through changed whether the grid needs repainting; otherwise just the buttons
  // are switched.
  if (changed && pane_ && pane_->GetHandle()) {
    pane_->Invalidate(true);
    ::UpdateWindow(pane_->GetHandle());
  }
}

// Closing counts as OK, so the settings are remembered and a chosen photo is opened afterwards.
void ExhibitWindow::CmClose() { PostToOwnerDialog(HWindow, IDOK); }

void ExhibitWindow::CmOtherGroup() {
  ExhibitSelector* selector = Selector();
  if (!selector || !pane_) return;
  bool whole = false;
  PhxGroup* group = selector->ChosenGroup(whole);
  // Choosing the present group again ends here, so the grid keeps its place and scrolling goes on.
  if (group == model_->Group() && whole == model_->WholeCatalog()) return;
  RunOrCancel(HWindow, [&] {
    // Scrolling must stand still while the model's contents are exchanged. The timer restarts as
    // the last step but one; after an exception it stays stopped, and RunOrCancel ends the view.
    pane_->KillTimer(kScrollTimer);
    if (whole && group)
      model_->SetWholeCatalog(*group->Catalog());
    else
      model_->SetGroup(group);
    // The grid keeps its size: lay the new ring out over it.
    model_->Resize(pane_->Geometry().columns, pane_->Geometry().rows, nullptr, 0);
    pane_->Invalidate(true);
    ::UpdateWindow(pane_->GetHandle());
    CheckGroupHasPhotos(group, whole, HWindow);
    pane_->SetTimer(kScrollTimer, kScrollTickMs);
    ::SetFocus(pane_->GetHandle());
  });
}

void ExhibitWindow::CmFold() {
  if (!slim_ || !controller_ || !controller_->GetHandle()) return;
  RECT r;
  ::GetClientRect(HWindow, &r);
  // The button range is set afresh before the swap, from the client area as it is now.
  slim_->SetPosition(r.left, r.left + PhxSlimButton::kWidth);
  slim_->SwapWith(controller_, 3);
}

void ExhibitWindow::Unfold() {
  if (slim_ && controller_) slim_->SwapWith(controller_, 3);
}

void ExhibitWindow::CeScrollUp(TCommandEnabler& ce) {
  const bool can = model_->CanScrollBack();
  ce.Enable(can);
  ce.SetCheck(model_->ScrollState() == 0);
  // When upward scrolling reaches its end, the idle pass that disables the button also posts the
  // stop command, which sets the state to 1. Posting keeps the state from changing while enablers
  // are being answered.
  if (!can && model_->ScrollState() == 0) ::PostMessageA(HWindow, WM_COMMAND, CM_EXHIBIT_STOP, 0);
}

void ExhibitWindow::CeStop(TCommandEnabler& ce) {
  ce.Enable(true);
  ce.SetCheck(model_->ScrollState() == 1);
}

void ExhibitWindow::CeScrollDown(TCommandEnabler& ce) {
  const bool can = model_->CanScrollForward();
  ce.Enable(can);
  ce.SetCheck(model_->ScrollState() == 2);
  // The mirror of CeScrollUp: state 2 with nothing left to scroll forward leads to a posted stop.
  if (!can && model_->ScrollState() == 2) ::PostMessageA(HWindow, WM_COMMAND, CM_EXHIBIT_STOP, 0);
}

// Speed matters while scrolling runs, so the slider is disabled in the stopped state.
void ExhibitWindow::CeSpeed(TCommandEnabler& ce) { ce.Enable(model_->ScrollState() != 1); }

LRESULT ExhibitWindow::EvSetFocusMsg(WPARAM, LPARAM) {
  if (pane_ && pane_->GetHandle()) ::SetFocus(pane_->GetHandle());
  return 0;
}

LRESULT ExhibitWindow::EvPaintMsg(WPARAM, LPARAM) {
  ::ValidateRect(HWindow, nullptr);
  return 0;
}

LRESULT ExhibitWindow::EvEraseMsg(WPARAM, LPARAM) { return 1; }

// A change of the bar's height, a finished drag and a resized band all come here, and the whole
// bar is repainted with its background erased.
LRESULT ExhibitWindow::EvBarChanged(NMHDR&) {
  if (controller_ && controller_->GetHandle()) ::InvalidateRect(controller_->GetHandle(), nullptr, TRUE);
  return 0;
}

}  // namespace PhxExhibit
