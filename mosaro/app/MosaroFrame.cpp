/*
 * Runs a frame window with a stage bar, a picture pane on the left, a settings pane on the right
 * and a message bar. The document talks to the user through the callbacks BindDocument installs,
 * and its hints arrive in OnHint. A change raises a flag, previewStale_ for content or
 * previewShifted_ for position; the next painting applies it to the off-screen picture in
 * SyncBuffer, and idle ticks then fill that picture through DrawStep. PictureMouse sends the mouse
 * to the layout grid in stage 0 and to the composition in stages 1 and 2, where press, move and
 * release share dragMode_ and activePart_.
 */
#include "mosaro/app/MosaroFrame.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "mosaro/app/AlbumFolderPicker.h"
#include "mosaro/app/MosaroIds.h"
#include "mosaro/app/MosaroProfile.h"
#include "mosaro/app/MosaroRules.h"
#include "mosaro/app/OutputFileDialog.h"
#include "phx/imaging/ImagingError.h"
#include "phx/imaging/XTDList.h"
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TXOwl.h"
#include "platform/classlib/docview/CDialogs.h"
#include "platform/classlib/docview/CGdi.h"

namespace mosaro {

const char kApplicationName[] = "{3F6C2B8E-91A4-4D27-B5E0-7C1D9A2E4F63}";

namespace {

// Messages from WM_APP upwards are free for a program's own use. SwitchStage posts this one, so
// the run starts from the message loop and not inside the stage change.
const UINT WM_RUN_COMPOSITION = WM_APP + 1;
const UINT_PTR kHoldTimer = 1;  // a press held still on a picture that can be moved
const UINT_PTR kBeepTimer = 2;
const int kRightPane = 280;
const int kHelpContext = 9371;

// The same numbers as CMosaroPictWnd::kHScrollId and kVScrollId.
const int IDC_PICTURE_HSCROLL = 1041, IDC_PICTURE_VSCROLL = 1042;

std::string LoadText(UINT id) {
  char text[512] = {};
  LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}

std::string HelpFilePath() { return MosaroProfile::Program().ProgramFolder() + "\\PHX.HLP"; }

// The help file is the album program's; it may not be installed.
void OpenHelp(HWND owner, UINT context, const char* window) {
  std::string file = HelpFilePath();
  // A missing file ends the request without a message. The test has to come before the window name
  // is appended, because "file>window" is WinHelp's notation for a named help window and no longer
  // a path.
  if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  if (window) file += std::string(">") + window;
  WinHelpA(owner, file.c_str(), HELP_CONTEXT, context);
}

void HelpButton(DWORD context) { OpenHelp(nullptr, static_cast<UINT>(context), nullptr); }

// Pixels as the engine keeps them (red in the lowest byte) drawn without conversion.
void DrawPacked(HDC dc, const RECT& to, const uint32_t* pixels, int w, int h) {
  PackedBitmapInfo bi = PackedHeader(w, h);
  // COLORONCOLOR drops the rows and columns that do not fit when shrinking, instead of combining
  // them, so colours stay as they are.
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0, w, h, pixels,
                reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, SRCCOPY);
}

// The shared pointers by slot and the screen's depth, measured when the main window is made.
HCURSOR gCursors[kCursorSlots] = {};
int gScreenDepth = 0;

// The depth of a bitmap compatible with the window's DC; 0 loads nothing.
int LoadSharedCursors(HWND frame) {
  ScopedGetDC dc(frame);
  // The bitmap is made from the window's DC on purpose: one made from a fresh memory DC would be
  // monochrome and would report 1 bit a pixel.
  ScopedGdiObject<HBITMAP> probe(CreateCompatibleBitmap(dc.Get(), 16, 16));
  BITMAP info = {};
  gScreenDepth = probe && GetObjectA(probe.Get(), sizeof info, &info) ? info.bmBitsPixel : 0;
  if (gScreenDepth == 0) return 0;
  for (int slot = 1; slot < kCursorSlots; ++slot) {
    const int id = CursorResourceOfSlot(slot);
    gCursors[slot] = id ? LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)) : LoadCursor(nullptr, IDC_ARROW);
  }
  return 1;
}

// Slot 0, a slot out of range, a slot whose resource did not load and any slot before loading all
// end in the arrow, so callers need not test the result.
HCURSOR SharedCursor(int slot) {
  HCURSOR c = slot > 0 && slot < kCursorSlots ? gCursors[slot] : nullptr;
  return c ? c : LoadCursor(nullptr, IDC_ARROW);
}

}  // namespace

int ScreenDepth() { return gScreenDepth ? gScreenDepth : 32; }

// Static because AddingProc is a plain dialog procedure and gets no frame to set it on.
// addingBegin clears it and addingStep returns it to the document.
bool MosaroFrame::addingStopped_ = false;

namespace {

// The four-bar window of a running composition. Cancel and the close box do nothing here:
// a stop is the run's own reading of the keys.
class CProgressWindow : public CDialog {
 public:
  // TWindow is a virtual base, so the most derived class has to construct it itself.
  explicit CProgressWindow(TWindow* parent) : TWindow(parent, nullptr, nullptr), CDialog(parent, IDD_PROGRESS) {}

 protected:
  void OnOK() override {}
  void OnCancel() override {}
};

// The question whether a running composition stops: "中止" answers IDOK, "続行" and Esc
// IDCANCEL.
class CStopQuestionDialog : public CDialog {
 public:
  CStopQuestionDialog(TWindow* parent, const std::string& text)
      : TWindow(parent, nullptr, nullptr), CDialog(parent, IDD_STOP_QUESTION), text_(text) {}

 protected:
  bool OnInitDialog() override {
    ::SetDlgItemTextA(HWindow, IDC_STOP_QUESTION_TEXT, text_.c_str());
    return true;
  }

 private:
  std::string text_;
};

}  // namespace

// Any earlier progress window goes first, so there is one at most. If the new one cannot be made,
// progress_ stays null and the run goes on without a display; IsStopRequest then answers false,
// since there is no window to stop from.
void MosaroFrame::ShowProgress(const std::string& text) {
  HideProgress();
  auto* window = new CProgressWindow(this);
  try {
    window->Create();
  } catch (const TXOwl&) {
  }
  if (!window->HWindow) {
    delete window;
    return;
  }
  progressWindow_ = window;
  progress_ = window->HWindow;
  if (!text.empty()) ::SetDlgItemTextA(progress_, IDC_PROGRESS_TEXT, text.c_str());
  // The range 0 to 11 belongs to the 12 that progressSet passes to OdometerBars; change one and
  // the other has to follow.
  for (int i = 0; i < 4; ++i) {
    ::SendDlgItemMessageA(progress_, IDC_PROGRESS_BAR1 + i, PBM_SETRANGE32, 0, 11);
    ::SendDlgItemMessageA(progress_, IDC_PROGRESS_BAR1 + i, PBM_SETPOS, 0, 0);
  }
  // Placed while still hidden, so the window does not jump after it has appeared.
  PlaceProgress();
  ::ShowWindow(progress_, SW_SHOWNOACTIVATE);
  ::UpdateWindow(progress_);
}

// Clearing progress_ does more than drop a handle: DrawPicture and DrawStep leave the engine alone
// while it is set, so this call also lets the drawing resume. Calling it with no window open is
// harmless, because deleting null does nothing.
void MosaroFrame::HideProgress() {
  delete progressWindow_;
  progressWindow_ = nullptr;
  progress_ = nullptr;
}

// At the owner's bottom right, above its status bar, within the work area.
void MosaroFrame::PlaceProgress() {
  RECT w, o, work;
  ::GetWindowRect(progress_, &w);
  ::GetWindowRect(HWindow, &o);
  if (status_ && ::IsWindowVisible(status_)) {
    RECT s;
    ::GetWindowRect(status_, &s);
    o.bottom -= (s.bottom - s.top) + 5;
  }
  // Without a work area to hold to, the window stays where it was created.
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return;
  // The smaller of the two right edges keeps the window on the screen when its owner hangs over
  // the edge. With the owner's right at 1100, the work area's at 1024 and a window 300 wide, x is
  // 1024 - 300 = 724.
  const int x = std::min(o.right, work.right) - (w.right - w.left);
  const int y = std::min(o.bottom, work.bottom) - (w.bottom - w.top);
  ::SetWindowPos(progress_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool MosaroFrame::IsStopRequest(int key) const {
  if (!progress_) return false;
  // Only while one of this program's windows is in front: keys meant for another
  // program stop nothing here.
  DWORD owner = 0;
  ::GetWindowThreadProcessId(::GetForegroundWindow(), &owner);
  if (owner != ::GetCurrentProcessId()) return false;
  // The keys are virtual-key codes: 27 is Esc, which counts wherever the pointer is, and 1 is the
  // left mouse button, which counts only with the pointer over the Cancel button. The position is
  // read directly because the dialog's own OnCancel does nothing.
  if (key == 27) return true;
  if (key != 1) return false;
  POINT p;
  RECT stop;
  ::GetCursorPos(&p);
  ::GetWindowRect(::GetDlgItem(progress_, IDCANCEL), &stop);
  return PtInRect(&stop, p) != 0;
}

bool MosaroFrame::AskStop(const std::string& question) {
  CStopQuestionDialog dialog(this, question);
  return dialog.DoModal() == IDOK;
}

INT_PTR CALLBACK MosaroFrame::AddingProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL) {
    // The press does not interrupt anything by itself. The flag is read at the end of the next
    // addingStep, and the button is greyed meanwhile to show that the press was taken.
    addingStopped_ = true;
    ::EnableWindow(::GetDlgItem(dialog, IDCANCEL), FALSE);
    return TRUE;
  }
  return FALSE;
}

DEFINE_RESPONSE_TABLE1(MosaroFrame, CFrameWnd)
  EV_WM_SIZE,
  EV_MESSAGE(WM_TIMER, EvTimer),
  EV_MESSAGE(WM_CONTEXTMENU, EvContextMenu),
  EV_MESSAGE(WM_DROPFILES, EvDropFiles),
  EV_MESSAGE(WM_RUN_COMPOSITION, EvRunComposition),
  EV_MESSAGE(WM_HSCROLL, EvHScroll),
  EV_MESSAGE(WM_VSCROLL, EvVScroll),
  EV_COMMAND(ID_ZOOM_FIT, CmZoomFit),
  EV_COMMAND(ID_LAYOUT_CLEAR, CmLayoutClear),
  EV_COMMAND(ID_LAYOUT_REMOVE, CmLayoutRemove),
  EV_COMMAND_ENABLE(ID_LAYOUT_REMOVE, CeLayoutRemove),
  EV_COMMAND_ENABLE(ID_LAYOUT_CLEAR, CeLayoutClear),
  EV_COMMAND(ID_ZOOM_IN, CmZoomIn),
  EV_COMMAND_ENABLE(ID_ZOOM_IN, CeZoomIn),
  EV_COMMAND(ID_ZOOM_OUT, CmZoomOut),
  EV_COMMAND_ENABLE(ID_ZOOM_OUT, CeZoomOut),
  EV_COMMAND(ID_OUTPUT_TO_FILE, CmOutputToFile),
  EV_COMMAND(ID_HELP_PROC, CmHelp),
  EV_COMMAND(ID_APP_EXIT, CmExitProgram),
END_RESPONSE_TABLE;

DOCVIEW_IMPLEMENT_DYNCREATE(MosaroFrame, CFrameWnd)

MosaroFrame::MosaroFrame() : TWindow(static_cast<TWindow*>(nullptr), "Mosarine"), TFrameWindow(nullptr, "Mosarine") {
  // The child windows cover the client area; clipping them out keeps the frame's background from
  // flashing over them.
  Attr.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  Attr.ExStyle |= WS_EX_ACCEPTFILES;
  Attr.X = CW_USEDEFAULT;
  Attr.Y = CW_USEDEFAULT;
  Attr.W = 1000;
  Attr.H = 720;
}

MosaroFrame::MosaroFrame(MosaroDoc& doc) : MosaroFrame() {
  AssignMenu(IDR_MOSARO);
  Attr.AccelTable = IDR_MOSARO;
  // The caller's document outlives the frame's views.
  doc.m_bAutoDelete = FALSE;
  BindDocument(doc);
}

BOOL MosaroFrame::OnCreateClient(CREATESTRUCTA*, CCreateContext* context) {
  // The template's document, or the caller's.
  if (context)
    if (auto* doc = dynamic_cast<MosaroDoc*>(context->m_pCurrentDoc)) BindDocument(*doc);
  // Every view and many methods here use doc_ without a test, so a frame without a document must
  // not come into being.
  if (!doc_) return FALSE;
  CCreateContext own;
  own.m_pCurrentDoc = doc_;
  own.m_pCurrentFrame = this;
  splitter_ = new CStageSplitterWnd;
  // One row, two columns: the picture in (0, 0) and the settings form in (0, 1). OnHint,
  // CmOutputToFile and the saved column widths count on these places.
  if (!splitter_->CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE)) return FALSE;
  if (!splitter_->CreateView(0, 0, DOCVIEW_RUNTIME_CLASS(CMosaroLayoutView), SIZE{0, 0}, &own)) return FALSE;
  if (!splitter_->CreateView(0, 1, DOCVIEW_RUNTIME_CLASS(CLayoutFormView), SIZE{0, 0}, &own)) return FALSE;
  SetActiveView(dynamic_cast<CView*>(splitter_->GetPane(0, 0)), FALSE);
  return TRUE;
}

// Exchanges the view in one pane for a view of another class at the same place, over the same
// document. When the pane already holds that class nothing happens, so the same stage can be
// announced twice without rebuilding its views.
void MosaroFrame::ReplacePane(int row, int column, const CRuntimeClass* viewClass) {
  auto* old = dynamic_cast<CView*>(splitter_ ? splitter_->GetPane(row, column) : nullptr);
  if (!old || !viewClass || old->GetRuntimeClass() == viewClass) return;
  // The place has to be measured before the old window is destroyed. Both corners are converted
  // from screen to splitter coordinates in one call, which is what the count of 2 stands for.
  RECT place;
  ::GetWindowRect(old->HWindow, &place);
  ::MapWindowPoints(nullptr, splitter_->HWindow, reinterpret_cast<POINT*>(&place), 2);
  const bool activate = GetActiveView() == nullptr || GetActiveView() == old;
  // The document stays while its view goes.
  CDocument* doc = old->GetDocument();
  // Between the two views the document may have none at all, and with automatic deletion on,
  // losing the last view would delete it. The flag is therefore off during the exchange and is put
  // back before any of the returns below.
  const BOOL autoDelete = doc ? doc->m_bAutoDelete : FALSE;
  if (doc) doc->m_bAutoDelete = FALSE;
  CCreateContext context;
  context.m_pNewViewClass = viewClass;
  context.m_pCurrentDoc = doc;
  context.m_pCurrentFrame = this;
  // The old view's window goes first, while the whole view still hears of it.
  ::DestroyWindow(old->HWindow);
  const bool made = splitter_->CreateView(row, column, viewClass,
                                          SIZE{place.right - place.left, place.bottom - place.top}, &context);
  if (doc) doc->m_bAutoDelete = autoDelete;
  if (!made) return;
  auto* view = dynamic_cast<CView*>(splitter_->GetPane(row, column));
  if (!view) return;
  ::MoveWindow(view->HWindow, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
  if (activate) SetActiveView(view);
  // A view made this long after the frame's start gets its first update from here.
  view->SendMessage(WM_INITIALUPDATE);
}

// SetWindowPlacement inside LoadPlacement shows the window as well, so ShowWindow is needed only
// when that returned false. A command of -1 names no particular state and becomes SW_SHOW.
void MosaroFrame::ActivateFrame(int cmdShow) {
  // Where it was last closed, else normally.
  if (!LoadPlacement()) ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
  ::UpdateWindow(HWindow);
}

// Each callback captures this frame, so the document must not use them after the frame has gone.
// Binding again replaces them, and the frame bound last is the one that answers.
void MosaroFrame::BindDocument(MosaroDoc& doc) {
  doc_ = &doc;
  doc_->ui.messageBox = [this](const std::string& text, UINT type) { return ShowMessage(text, type); };
  doc_->ui.helpBox = [this](const std::string& text, UINT type) { return ShowHelpMessage(text, type); };
  doc_->ui.statusText = [this](const std::string& text) { SetStatus(text); };
  doc_->ui.update = [this](int hint) { OnHint(hint); };
  doc_->ui.addingBegin = [this](int n) {
    adding_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_REGISTERING), HWindow, AddingProc, 0);
    addingStopped_ = false;
    ::SendDlgItemMessageA(adding_, IDC_REGISTERING_BAR, PBM_SETRANGE32, 0, n);
  };
  doc_->ui.addingStep = [this](const std::string& text, int done) {
    ::SetDlgItemTextA(adding_, IDC_REGISTERING_TEXT, text.c_str());
    ::SendDlgItemMessageA(adding_, IDC_REGISTERING_BAR, PBM_SETPOS, done, 0);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // PeekMessage has taken the quit message out of the queue. It is posted again so that the
        // program's main loop still sees it and ends.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      // Lets Tab, Enter and Esc work in this modeless dialog. Esc arrives in AddingProc as
      // IDCANCEL, just like a press of the button.
      if (!IsDialogMessageA(adding_, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    return addingStopped_;
  };
  doc_->ui.addingEnd = [this] {
    if (adding_) DestroyWindow(adding_);
    adding_ = nullptr;
  };
  doc_->ui.setStage = [this](int stage) { SwitchStage(stage); };
  doc_->ui.owner = [this] { return HWindow; };
  doc_->ui.progressShow = [this](const std::string& text) { ShowProgress(text); };
  doc_->ui.progressHide = [this] { HideProgress(); };
  doc_->ui.progressSet = [this](int position) {
    if (!progress_ || !::GetDlgItem(progress_, IDC_PROGRESS_BAR1)) return;
    int bars[4];
    OdometerBars(position, 12, bars);
    for (int i = 0; i < 4; ++i) ::SendDlgItemMessageA(progress_, IDC_PROGRESS_BAR1 + i, PBM_SETPOS, bars[i], 0);
    ::UpdateWindow(progress_);
  };
  doc_->ui.progressIsStop = [this](int key) { return IsStopRequest(key); };
  doc_->ui.stopQuestion = [this](const std::string& question) { return AskStop(question); };
  // The filter asks for paint messages, so the windows redraw during a long run while clicks and
  // keys wait in the queue and cannot start a second command in its midst. A window that did not
  // validate itself on WM_PAINT would keep this loop turning.
  doc_->ui.pump = [this] {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
    return false;
  };
}

void MosaroFrame::GetWindowClass(WNDCLASSA& wc) {
  TFrameWindow::GetWindowClass(wc);
  wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MOSARO));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
}

void MosaroFrame::SetupWindow() {
  CFrameWnd::SetupWindow();
  // (a depth that could not be read is left to the picture's own failure)
  if (LoadSharedCursors(HWindow) && !CheckScreenDepth(gScreenDepth)) return;
  font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  stageBar_ = new CMainToolBar(this);
  if (!stageBar_->CreateBar()) throw TXOwl("the stage bar");
  statusBar_ = new CMainStatusBar(this);
  statusBar_->Create();
  // Until this handle is set, RecalcLayout and SetStatus return at once, so size changes that
  // arrive while the window is still being built lay out nothing. The stage bar is made earlier
  // and can therefore be measured by the first real layout.
  status_ = statusBar_->HWindow;
  ShowStageControls(true);
  RecalcLayout();
  // The settings column as wide as its controls need, the picture the rest.
  splitter_->SetColumnWidth(1, kRightPane, 0);
  splitter_->RecalcLayout();
  SetStatus(std::string());
}

// The part of the picture window that shows the picture, with its corner at (0, 0). A client of
// 800 by 600 and bars 17 wide give 783 by 583 in stages 1 and 2, and the whole client in stage 0.
// Without a picture window the result is empty, never negative.
RECT MosaroFrame::PictureArea() const {
  RECT c = {0, 0, 0, 0};
  if (picture_) ::GetClientRect(picture_, &c);
  // The compose and output stages keep a scroll bar's width at the right and bottom.
  const long bar = doc_->Stage() != 0 ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  return RECT{0, 0, std::max(0L, c.right - bar), std::max(0L, c.bottom - bar)};
}

void MosaroFrame::InvalidatePicture(bool erase) {
  if (picture_) ::InvalidateRect(picture_, nullptr, erase);
}

void MosaroFrame::RecalcLayout(BOOL) {
  // A status bar control places itself along its parent's bottom on any WM_SIZE, so the zeros sent
  // next are enough. It goes first because its height is taken off the panes' below.
  if (!status_) return;
  ::SendMessageA(status_, WM_SIZE, 0, 0);
  RECT c;
  ::GetClientRect(HWindow, &c);
  // The stage bar along the top at its own height, the panes below it.
  int top = 0;
  if (stageBar_ && stageBar_->HWindow) {
    // The bar takes its own height first, and only then is it measured. Its filler is laid out
    // afterwards because it depends on the bar's new width.
    stageBar_->AutoSize();
    RECT b;
    ::GetWindowRect(stageBar_->HWindow, &b);
    top = b.bottom - b.top;
    stageBar_->LayoutStretchSeparator();
  }
  RECT s = {};
  ::GetWindowRect(status_, &s);
  // A client 700 high with a stage bar of 60 and a message bar of 20 leaves the panes 620. In a
  // window too low for the bars, the height stays at 0.
  if (splitter_ && splitter_->HWindow)
    ::MoveWindow(splitter_->HWindow, 0, top, c.right, std::max(0L, c.bottom - top - (s.bottom - s.top)), TRUE);
}

// Takes over a new picture window and gives it its two scroll bars. They are created hidden and at
// a nominal size; PictureResized then puts them in place, and SyncScrollBars shows or hides them
// by the stage.
void MosaroFrame::AttachPicture(HWND picture) {
  picture_ = picture;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  // The compose and output stages' scroll bars lie on the picture window.
  auto bar = [&](DWORD style, int id) {
    return CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | style, 0, 0, 10, 10, picture,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst, nullptr);
  };
  hbar_ = bar(SBS_HORZ, IDC_PICTURE_HSCROLL);
  vbar_ = bar(SBS_VERT, IDC_PICTURE_VSCROLL);
  PictureResized();
}

void MosaroFrame::DetachPicture(HWND picture) {
  // A window that is no longer the attached one must not clear the state of its successor.
  if (picture != picture_) return;
  ::KillTimer(picture_, kHoldTimer);
  if (GetCapture() == picture_) ::ReleaseCapture();
  // A drag cannot outlive its window: left set, these would make the next picture window start in
  // the middle of a gesture.
  dragMode_ = 0;
  dragCell_ = -1;
  activePart_ = kPartNone;
  picture_ = nullptr;
  hbar_ = vbar_ = nullptr;  // gone with their window
}

void MosaroFrame::PictureResized() {
  if (!picture_) return;
  RECT pic = PictureArea();
  view_.client = SIZE{pic.right - pic.left, pic.bottom - pic.top};
  // Asking for the same offset again lets the view judge it against the new client size, which is
  // why the size is set on the line before.
  view_.ScrollTo(view_.scroll);
  if (hbar_) {
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    ::MoveWindow(hbar_, pic.left, pic.bottom, pic.right - pic.left, bar, TRUE);
    ::MoveWindow(vbar_, pic.right, pic.top, bar, pic.bottom - pic.top, TRUE);
    SyncScrollBars();
  }
  // A new size keeps what still shows.
  previewShifted_ = true;
  InvalidatePicture();
}

void MosaroFrame::EvSize(UINT sizeType, const TSize& size) {
  TFrameWindow::EvSize(sizeType, size);
  RecalcLayout();
}

void MosaroFrame::ShowStageControls(bool prompt) {
  // This works because the three stage commands are numbered in the order of the stages:
  // ID_STAGE_LAYOUT + 1 has to be the compose button and + 2 the output button.
  for (size_t i = 0; i < 3 && stageBar_; ++i)
    stageBar_->SendMessage(TB_CHECKBUTTON, ID_STAGE_LAYOUT + i, MAKELONG(static_cast<int>(i) == doc_->Stage(), 0));
  // The stage decides whether the scroll bars take room, so the picture's area is worked out again
  // even though the window kept its size.
  PictureResized();
  if (prompt) SetStatus(std::string());
}

bool MosaroFrame::CheckScreenDepth(int bitsPerPixel) {
  // 16 bits and more go on. Below that the user is told, the program is asked to end, and the
  // false makes SetupWindow return before any bar exists, which is why the methods above test for
  // the bars.
  if (bitsPerPixel >= 16) return true;
  if (doc_->ui.messageBox)
    doc_->ui.messageBox("ディスプレイの色の設定が、16または24ビットカラーのモードではありません。\n"
                        "コントロールパネル－画面で、環境を整えてからMosarineを起動してください。",
                        MB_OK | MB_ICONEXCLAMATION);
  EndProgram();
  return false;
}

void MosaroFrame::SetStatus(const std::string& text) {
  if (!status_) return;
  // The prompt is set before IdleText is read below, so an empty text brings up the prompt of the
  // current stage and not that of the one before.
  statusBar_->SetStagePrompt(doc_->Stage() == 0   ? IDS_PROMPT_LAYOUT
                             : doc_->Stage() == 1 ? IDS_PROMPT_COMPOSE
                                                  : IDS_PROMPT_OUTPUT);
  statusBar_->SetText(text.empty() ? statusBar_->IdleText() : text);
}

void MosaroFrame::OnHint(int hint) {
  // The low word says what happened and the high word can carry a value: SelectPhotoAt sends
  // 0x0003000E for photo 3, whose kind is 0x000E, or 14.
  const int kind = hint & 0xFFFF;
  if (!HWindow) return;
  // The idle tick: a step of the picture's drawing, and whether more is due.
  if (kind == 37) {
    // A hint returns nothing, so the answer travels back through the document.
    doc_->SetIdleWork(DrawStep() ? 1 : 0);
    return;
  }
  // 6: edge brightening, 7: a photo's brightness.
  if (kind == 12 || kind == 5 || kind == 6 || kind == 7 || kind == 10 || kind == 24 || kind == 60 || kind == 21) previewStale_ = true;
  // A photo whose tentative placement went: its blocks are drawn again in the next pass.
  if (kind == 27 && bufferReady_) buffer_.FreeTentativeBlocks(doc_->Engine());
  if (kind == 60) {
    // The stage's own picture view in the left pane.
    static const CRuntimeClass* const kViews[3] = {DOCVIEW_RUNTIME_CLASS(CMosaroLayoutView),
                                                   DOCVIEW_RUNTIME_CLASS(CMosaroCompoView),
                                                   DOCVIEW_RUNTIME_CLASS(CMosaroOutputView)};
    const int stage = doc_->Stage();
    static const CRuntimeClass* const kForms[3] = {DOCVIEW_RUNTIME_CLASS(CLayoutFormView),
                                                   DOCVIEW_RUNTIME_CLASS(CCompoFormView),
                                                   DOCVIEW_RUNTIME_CLASS(COutputFormView)};
    // The picture goes before the form, and both before ShowStageControls, which checks the
    // buttons and lays out the picture window that is attached by then.
    if (stage >= 0 && stage < 3) {
      ReplacePane(0, 0, kViews[stage]);
      ReplacePane(0, 1, kForms[stage]);
    }
    ShowStageControls(true);
    if (splitter_) splitter_->RelayoutViewPane();
  }
}

void MosaroFrame::PaintPicture(HDC dc) {
  RECT pic = PictureArea();
  if (!picture_) return;
  // The corner between the scroll bars.
  RECT c;
  ::GetClientRect(picture_, &c);
  const RECT corner = {pic.right, pic.bottom, c.right, c.bottom};
  if (!IsRectEmpty(&corner)) FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  if (pic.right <= pic.left || pic.bottom <= pic.top) return;
  // Everything is composed in a memory bitmap and copied to the window in one go. Drawn directly,
  // the background, the photos and the output frame would appear one after the other and flicker.
  ScopedCreateDC mem(CreateCompatibleDC(dc));
  ScopedGdiObject<HBITMAP> bmp(CreateCompatibleBitmap(dc, pic.right - pic.left, pic.bottom - pic.top));
  HGDIOBJ old = SelectObject(mem.Get(), bmp.Get());
  RECT area = {0, 0, pic.right - pic.left, pic.bottom - pic.top};
  if (doc_->Stage() == 0) DrawLayout(mem.Get(), area);
  else DrawPicture(mem.Get(), area);
  BitBlt(dc, pic.left, pic.top, area.right, area.bottom, mem.Get(), 0, 0, SRCCOPY);
  SelectObject(mem.Get(), old);
}

void MosaroFrame::DrawLayout(HDC dc, const RECT& area) {
  ScopedGdiObject<HBRUSH> back(CreateSolidBrush(RGB(96, 96, 104)));
  FillRect(dc, &area, back.Get());
  // Done at the first painting, when the window's size is known. CmZoomFit sets the flag as well,
  // so a fitted grid is not centred away again.
  if (!layoutCentred_) {
    layout_.Centre(LayoutWindow());
    layoutCentred_ = true;
  }
  const LayoutGeometry g = LayoutGeometryOf(layout_.zoom);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc, font_);
  const RECT pic = PictureArea();
  // CellAt and OnCellBorder look the mouse up in this list, so they know the grid as it was last
  // painted. Cells outside the picture keep an empty rectangle, in which no point can lie.
  cellRects_.assign(MosaroDoc::kCells, RECT{0, 0, 0, 0});
  for (int cell = 0; cell < MosaroDoc::kCells; ++cell) {
    RECT box = LayoutCellRect(g, cell);
    OffsetRect(&box, layout_.offset.x, layout_.offset.y);
    if (box.right <= 0 || box.bottom <= 0 || box.left >= area.right || box.top >= area.bottom) continue;
    cellRects_[cell] = RECT{box.left + pic.left, box.top + pic.top, box.right + pic.left, box.bottom + pic.top};
    const bool reference = cell == doc_->ReferenceCell();
    ScopedGdiObject<HBRUSH> fill(CreateSolidBrush(reference ? RGB(168, 216, 255) : RGB(128, 128, 136)));
    FillRect(dc, &box, fill.Get());
    // A cell may name a photo the engine does not know or has not loaded; it then shows its ground
    // colour and can still be clicked.
    CKpic* photo = doc_->Cell(cell).empty() ? nullptr : doc_->Engine().GetPhotoByPath(doc_->Cell(cell).c_str());
    if (photo && photo->IsLoaded()) {
      RECT inner = box;
      const int bw = box.right - box.left - 8, bh = box.bottom - box.top - 8;
      // The photo is fitted to the width first and to the height if it came out too tall, with 4
      // pixels left free on each side. In a box of 108 by 108, a photo of 4000 by 3000 becomes 100
      // by 75. One of 3000 by 4000 first gives a height of 133, more than 100, and becomes 75 by
      // 100.
      int w = bw, h = bw * photo->Height() / std::max(1, photo->Width());
      if (h > bh) {
        h = bh;
        w = bh * photo->Width() / std::max(1, photo->Height());
      }
      inner.left = box.left + (box.right - box.left - w) / 2;
      inner.top = box.top + (box.bottom - box.top - h) / 2;
      inner.right = inner.left + w;
      inner.bottom = inner.top + h;
      DrawPacked(dc, inner, photo->pixels.GetData(), photo->Width(), photo->Height());
    }
    if (reference) {
      SetTextColor(dc, RGB(0, 0, 160));
      DrawTextA(dc, "基準", -1, &box, DT_CENTER | DT_TOP | DT_SINGLELINE);
    }
  }
  SelectObject(dc, oldFont);
}

void MosaroFrame::DrawPicture(HDC dc, const RECT& area) {
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // The first composition is fitted without being asked for, and the flag keeps later paintings
  // from undoing the user's zoom. It has to come before SyncBuffer, because fitting marks the
  // off-screen picture stale.
  if (!viewFitted_ && doc_->HasFixedPhoto()) FitPictureToWindow();
  // While the engine runs the picture stays as it was: the engine is not touched until the
  // run is over and idle time comes.
  if (dragMode_ != 2 && !progress_) SyncBuffer();
  if (bufferReady_) {
    ScopedCreateDC mem(CreateCompatibleDC(dc));
    ScopedSelectObject picture(mem.Get(), buffer_.Bitmap());
    // The source point turns the window's corner into a place in the bitmap. With canvas.left
    // -500, scroll.x -100 and held.left -700 it is -500 + 100 + 700 = 300, so bitmap column 300
    // shows at the left edge. During a pan the scroll alone changes, and the pixels already held
    // are shown shifted.
    const RECT& held = buffer_.Area();
    BitBlt(dc, 0, 0, area.right - area.left, area.bottom - area.top, mem.Get(),
           view_.canvas.left - view_.scroll.x - held.left, view_.canvas.top - view_.scroll.y - held.top, SRCCOPY);
  }
  if (doc_->Stage() == 2) DrawOutputOverlay(dc, area);
  SyncScrollBars();
}

// The off-screen picture, a little larger than the desktop, made at first need.
// Without memory for it the user is told once, and the stage shows no picture.
bool MosaroFrame::InitBuffer() {
  if (bufferReady_) return true;
  if (bufferFailed_) return false;
  RECT desktop;
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  const SIZE size = PictureBuffer::SizeForDesktop(desktop);
  if (!CreateBuffer(size.cx, size.cy)) {
    bufferFailed_ = true;
    if (doc_->ui.messageBox) doc_->ui.messageBox("メモリが不足のため動作できません。", MB_OK);
    return false;
  }
  // Masks, zoom and area are all in place before bufferReady_ is raised, since the other methods
  // take that flag as leave to use the buffer.
  buffer_.SetMasks(BlockMasksForDepth(gScreenDepth));
  buffer_.SetZoom(view_.zoom);
  buffer_.SetArea(PictureBuffer::AreaAround(view_, size));
  bufferReady_ = true;
  return true;
}

// Brings the off-screen picture in line with the view, at painting time. A change of content or
// zoom places it anew and starts the drawing over. A mere shift recentres it, and only when that
// would move its corner. Both flags are cleared together, because a restart covers a shift as
// well.
void MosaroFrame::SyncBuffer() {
  if (!InitBuffer()) return;
  const SIZE size = {buffer_.Width(), buffer_.Height()};
  if (buffer_.Zoom() != view_.zoom) {
    buffer_.SetZoom(view_.zoom);
    previewStale_ = true;
  }
  if (previewStale_) {
    buffer_.SetArea(PictureBuffer::AreaAround(view_, size));
    buffer_.Restart(doc_->Engine());
  } else if (previewShifted_) {
    const RECT area = PictureBuffer::AreaAround(view_, size);
    if (area.left != buffer_.Area().left || area.top != buffer_.Area().top) buffer_.Recentre(doc_->Engine(), area);
  }
  previewStale_ = previewShifted_ = false;
  ShowDrawing();
}

void MosaroFrame::ShowDrawing() {
  // The property lets code that knows only the window tell whether drawing is under way. Its value
  // must not be null, because GetProp returns null for a property that is missing.
  if (bufferReady_ && buffer_.Drawing())
    ::SetPropA(HWindow, kDrawingProp, reinterpret_cast<HANDLE>(1));
  else
    ::RemovePropA(HWindow, kDrawingProp);
}

// One idle step: it draws a piece, shows it and says whether more is due. It does nothing in the
// layout stage, during a pan or while a composition runs; in the last two cases the picture must
// stay as it is.
bool MosaroFrame::DrawStep() {
  if (!picture_ || !bufferReady_ || doc_->Stage() == 0 || dragMode_ == 2 || progress_) return false;
  const RECT pic = PictureArea();
  // False is returned although work remains. The painting asked for here goes through SyncBuffer,
  // which applies the flags and starts the drawing, and a later tick carries it on.
  if (previewStale_ || previewShifted_) {
    // The next painting takes the change.
    ::InvalidateRect(picture_, &pic, FALSE);
    return false;
  }
  if (!buffer_.Drawing()) {
    ShowDrawing();
    return false;
  }
  // The buffer gets a photo's pixels through this callback. The rotation goes with the path, so
  // the pixels arrive turned the way the document has the photo.
  buffer_.DrawStep(doc_->Engine(),
                   [this](const CString& path) { return doc_->LoadPhotoPixels(path.c_str(), doc_->RotationOf(path.c_str())); });
  const RECT rows = buffer_.TakeChangedRows();
  const RECT& held = buffer_.Area();
  // The bitmap's row y shows at the client's row y + held.top - canvas.top + scroll.y.
  const long shift = pic.top + held.top - view_.canvas.top + view_.scroll.y;
  // With held.top -600, canvas.top -400 and no scroll the shift is -200, so bitmap row 250 shows
  // at y 50. The band may lie partly or wholly outside the window, hence the intersections below.
  RECT band = {pic.left, rows.top + shift, pic.right, rows.bottom + shift}, shown;
  if (buffer_.TakeRepaint() || doc_->Stage() == 2) {
    // The whole picture again (the output frame lies over it).
    if (buffer_.Drawing() && doc_->Stage() == 2 && IntersectRect(&shown, &band, &pic)) ::InvalidateRect(picture_, &shown, FALSE);
    else ::InvalidateRect(picture_, &pic, FALSE);
    ::UpdateWindow(picture_);
  } else if (!IsRectEmpty(&rows) && IntersectRect(&shown, &band, &pic)) {
    // The finished rows show at once.
    ScopedGetDC dc(picture_);
    ScopedCreateDC mem(CreateCompatibleDC(dc.Get()));
    ScopedSelectObject picture(mem.Get(), buffer_.Bitmap());
    BitBlt(dc.Get(), shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top, mem.Get(),
           shown.left - pic.left + view_.canvas.left - view_.scroll.x - held.left, shown.top - shift, SRCCOPY);
  }
  ShowDrawing();
  return buffer_.Drawing();
}

bool MosaroFrame::IdleAction(long idleCount) {
  const bool more = CFrameWnd::IdleAction(idleCount);
  return more;
}

void MosaroFrame::SyncScrollBars() {
  if (!hbar_) return;
  const bool shown = doc_->Stage() != 0;
  ::ShowWindow(hbar_, shown ? SW_SHOWNA : SW_HIDE);
  ::ShowWindow(vbar_, shown ? SW_SHOWNA : SW_HIDE);
  if (!shown) return;
  // Range 0 to the canvas size, a page the window, the position where the window looks;
  // a canvas that fits leaves the bar greyed.
  auto set = [](HWND bar, long size, long client, long offset) {
    // SyncScrollBars runs at every painting. The bar's present values are read first and set only
    // if something differs, so the bars are not redrawn each time.
    SCROLLINFO now = {};
    now.cbSize = sizeof now;
    now.fMask = SIF_ALL;
    ::GetScrollInfo(bar, SB_CTL, &now);
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    // A bar's last position is nMax - nPage + 1. A canvas of 2000 in a window of 783 gives nMax
    // 1999 and a last position of 1217, which is 2000 - 783: the canvas's end meets the window's
    // edge.
    si.nMax = static_cast<int>(std::max(0L, size - 1));
    si.nPage = static_cast<UINT>(std::max(0L, client));
    // The view's offset is negative once scrolled, the bar's position positive: -300 becomes 300.
    // An offset above 0, where the canvas starts inside the window, becomes 0.
    si.nPos = static_cast<int>(std::max(0L, -offset));
    if (now.nMax != si.nMax || now.nPage != si.nPage || now.nPos != si.nPos || now.nMin != 0)
      ::SetScrollInfo(bar, SB_CTL, &si, TRUE);
  };
  set(hbar_, view_.canvas.right - view_.canvas.left, view_.client.cx, view_.scroll.x);
  set(vbar_, view_.canvas.bottom - view_.canvas.top, view_.client.cy, view_.scroll.y);
}

void MosaroFrame::ScrollByBar(HWND bar, int request) {
  const bool across = bar == hbar_;
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  // The thumb's place is read from the bar because the scroll message carries only 16 bits of it,
  // too few for a canvas beyond 65535.
  si.fMask = SIF_ALL;
  ::GetScrollInfo(bar, SB_CTL, &si);
  const long size = across ? view_.canvas.right - view_.canvas.left : view_.canvas.bottom - view_.canvas.top;
  const long page = across ? view_.client.cx : view_.client.cy;
  const int position = ScrollBarPosition(request, si.nTrackPos, si.nPos, size, page);
  // The bar's position turns back into a negative offset on one axis, and the other axis keeps its
  // value.
  POINT offsets = view_.scroll;
  (across ? offsets.x : offsets.y) = -position;
  const POINT before = view_.scroll;
  view_.ScrollTo(offsets);
  // At the end of its way the bar goes on sending requests; stopping here saves painting the same
  // picture again.
  if (view_.scroll.x == before.x && view_.scroll.y == before.y) return;
  previewShifted_ = true;
  SyncScrollBars();
  RECT pic = PictureArea();
  ::InvalidateRect(picture_, &pic, FALSE);
  ::UpdateWindow(picture_);
}

LRESULT MosaroFrame::EvVScroll(WPARAM wp, LPARAM lp) {
  if (reinterpret_cast<HWND>(lp) == vbar_) ScrollByBar(vbar_, LOWORD(wp));
  else TFrameWindow::EvVScroll(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
  return 0;
}

RECT MosaroFrame::FrameInWindow() const {
  const RECT& f = doc_->OutputFrame();
  const POINT a = view_.CompositionToWindow(POINT{f.left, f.top});
  const POINT b = view_.CompositionToWindow(POINT{f.right, f.bottom});
  return RECT{a.x, a.y, b.x, b.y};
}

void MosaroFrame::DrawOutputOverlay(HDC dc, const RECT& area) {
  // No frame, no overlay. PictureButtonDown makes the same test before it looks for a part to
  // grab.
  if (IsRectEmpty(&doc_->OutputFrame())) return;
  const RECT w = FrameInWindow();
  const POINT origin = view_.CompositionToWindow(POINT{0, 0});
  const bool ellipse = doc_->OutputShape() != 0;
  ScopedGdiObject<HPEN> lightBlue(CreatePen(PS_SOLID, 1, RGB(64, 128, 255)));
  ScopedGdiObject<HPEN> blue(CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
  ScopedGdiObject<HPEN> dotted(CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
  HGDIOBJ oldPen = SelectObject(dc, blue.Get());
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  auto outline = [&](const RECT& r) {
    if (ellipse) Ellipse(dc, r.left, r.top, r.right, r.bottom);
    else Rectangle(dc, r.left, r.top, r.right, r.bottom);
  };
  auto line = [&](POINT a, POINT b) {
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
  };
  if (activePart_ >= kRotateTopLeft && activePart_ <= kRotateTopRight) {
    // The layout as it will turn: both axes and the frame's corners about the origin.
    SelectObject(dc, dotted.Get());
    const double c = std::cos(rotation_), sn = std::sin(rotation_);
    // The picture shows at 1/zoom, so a length on the screen has to be multiplied by the zoom to
    // give composition units: 583 pixels at zoom 4 are 2332 units. Each half of an axis is thus as
    // long as the picture is high.
    const double l = static_cast<double>(area.bottom - area.top) * view_.zoom;
    auto at = [&](double x, double y) { return view_.CompositionToWindow(POINT{static_cast<long>(x), static_cast<long>(y)}); };
    line(at(-l * c, -l * sn), at(l * c, l * sn));
    // The direction (sn, -c) stands at a right angle to (c, sn) of the line before: c·sn - sn·c is
    // 0.
    line(at(-l * sn, l * c), at(l * sn, -l * c));
    const RECT& f = doc_->OutputFrame();
    // The first corner is repeated at the end, so four lines from point i to i + 1 close the
    // outline.
    const POINT corners[5] = {{f.left, f.top}, {f.right, f.top}, {f.right, f.bottom}, {f.left, f.bottom}, {f.left, f.top}};
    for (int i = 0; i < 4; ++i)
      line(at(corners[i].x * c - corners[i].y * sn, corners[i].x * sn + corners[i].y * c),
           at(corners[i + 1].x * c - corners[i + 1].y * sn, corners[i + 1].x * sn + corners[i + 1].y * c));
  } else if (activePart_ != kPartNone) {
    SelectObject(dc, dotted.Get());
    outline(w);
    if (activePart_ == kAxisHorizontal || activePart_ == kAxisVertical) {
      SelectObject(dc, lightBlue.Get());
      line(POINT{origin.x, area.top}, POINT{origin.x, area.bottom});
      line(POINT{area.left, origin.y}, POINT{area.right, origin.y});
      // The axes where the origin is being moved to.
      const POINT moved = view_.CompositionToWindow(originOffset_);
      // The axis being dragged is drawn solid black at its new place. The other one is dotted and
      // has not moved, since a drag changes one coordinate of originOffset_ only.
      SelectObject(dc, activePart_ == kAxisVertical ? dotted.Get() : GetStockObject(BLACK_PEN));
      line(POINT{area.left, moved.y}, POINT{area.right, moved.y});
      SelectObject(dc, activePart_ == kAxisHorizontal ? dotted.Get() : GetStockObject(BLACK_PEN));
      line(POINT{moved.x, area.top}, POINT{moved.x, area.bottom});
    }
  } else {
    // A light veil outside the shape: a quarter of the pixels there turn white.
    static const WORD kVeil[8] = {0xAA, 0x00, 0x55, 0x00, 0xAA, 0x00, 0x55, 0x00};
    // Each WORD is one row of 8 pixels, filled up to 16 bits. Rows 0, 2, 4 and 6 have 4 bits set
    // and the others none, which makes 16 of 64 pixels, the quarter.
    ScopedGdiObject<HBITMAP> pattern(CreateBitmap(8, 8, 1, 1, kVeil));
    ScopedGdiObject<HBRUSH> veil(CreatePatternBrush(pattern.Get()));
    ScopedGdiObject<HRGN> outside(CreateRectRgnIndirect(&area));
    ScopedGdiObject<HRGN> shape(ellipse ? CreateEllipticRgn(w.left, w.top, w.right + 1, w.bottom + 1)
                                        : CreateRectRgnIndirect(&w));
    CombineRgn(outside.Get(), outside.Get(), shape.Get(), RGN_DIFF);
    SelectClipRgn(dc, outside.Get());
    // In a monochrome pattern brush the clear bits take the text colour and the set bits the
    // background colour. Black ORed onto a pixel leaves it unchanged, and white makes it white.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    {
      ScopedSelectObject fill(dc, veil.Get());
      // Destination OR pattern: the pattern's set bits white, the others leave the picture.
      PatBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, 0x00FA0089);
    }
    // The clip has to go before the outline and the axes are drawn, because they also run through
    // the inside of the shape.
    SelectClipRgn(dc, nullptr);
    SelectObject(dc, blue.Get());
    outline(w);
    SelectObject(dc, lightBlue.Get());
    line(POINT{origin.x, area.top}, POINT{origin.x, area.bottom});
    line(POINT{area.left, origin.y}, POINT{area.right, origin.y});
    // The mouse finds the frame's parts through parts_, so they are those of the last painting
    // made outside a drag. The branches for a drag leave the list alone, and it is renewed by the
    // painting after the release.
    FramePartRects(w, origin, area, parts_);
    // The handles, and a ring with an arrow head at each rotation corner.
    ScopedGdiObject<HBRUSH> fill(CreateSolidBrush(RGB(0, 0, 255)));
    SelectObject(dc, blue.Get());
    for (int i = kHandleTopLeft; i <= kHandleTop; ++i) {
      const RECT& h = parts_[i];
      // The square is drawn 6 pixels smaller on each side than the rectangle the mouse is tested
      // against, so a handle is easier to grab than it looks.
      const RECT square = {h.left + 6, h.top + 6, h.right - 6, h.bottom - 6};
      FillRect(dc, &square, fill.Get());
    }
    for (int i = kRotateTopLeft; i <= kRotateTopRight; ++i) {
      const RECT& r = parts_[i];
      const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
      Arc(dc, cx - 6, cy - 6, cx + 6, cy + 6, cx + 6, cy, cx, cy - 6);
      line(POINT{cx, cy - 6}, POINT{cx + 3, cy - 9});
      line(POINT{cx, cy - 6}, POINT{cx + 3, cy - 3});
    }
  }
  // The old objects go back into the DC before the pens above are deleted at the end of their
  // scope; a pen still selected into a DC cannot be deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

// ---- the composition by mouse: panning, choosing a photo, the output frame ---------------

POINT MosaroFrame::ToPicture(LPARAM lp) const {
  const RECT pic = PictureArea();
  // While the mouse is captured it may be left of or above the window. An x of -5 arrives as 65531
  // in the low word, and the cast to short makes it -5 again.
  return POINT{static_cast<short>(LOWORD(lp)) - pic.left, static_cast<short>(HIWORD(lp)) - pic.top};
}

RECT MosaroFrame::PictureExtent() {
  // The engine's bounds are brought up to date before they are read, so a photo moved or turned
  // since counts. The output frame is joined in so that its handles can be reached by scrolling:
  // bounds of 0 to 4000 with a frame of -100 to 4200 give -100 to 4200.
  doc_->Engine().UpdateBounds();
  const CRect b = doc_->Engine().GetBounds();
  RECT extent = {b.left, b.top, b.right, b.bottom};
  const RECT& f = doc_->OutputFrame();
  if (!IsRectEmpty(&f)) UnionRect(&extent, &extent, &f);
  return extent;
}

void MosaroFrame::FitPictureToWindow() {
  const RECT pic = PictureArea();
  view_.FitZoom(PictureExtent(), SIZE{pic.right - pic.left, pic.bottom - pic.top});
  // Keeps DrawPicture from fitting again at its next painting.
  viewFitted_ = true;
  previewStale_ = true;
}

// The first photo in the engine's order that lies under the point wins, also where several
// overlap. A click beside every photo sends no hint and so changes no selection.
void MosaroFrame::SelectPhotoAt(POINT c) {
  CVkompWrap& e = doc_->Engine();
  for (int i = 0; i < e.GetPhotoCount(); ++i) {
    if (!e.HitTestPhoto(e.GetPhoto(i), c.x, c.y, 1, 10)) continue;
    // The forms' lists select it.
    doc_->UpdateViews(nullptr, ((i & 0xFFFF) << 16) | 14);
    return;
  }
}

void MosaroFrame::PictureButtonDown(POINT p) {
  const RECT pic = PictureArea();
  // The strips under the scroll bars belong to the window but not to the picture, so a press there
  // starts nothing.
  if (p.x < 0 || p.y < 0 || p.x >= pic.right - pic.left || p.y >= pic.bottom - pic.top) return;
  rotation_ = 0;
  originOffset_ = POINT{0, 0};
  activePart_ = kPartNone;
  if (doc_->Stage() == 2 && !IsRectEmpty(&doc_->OutputFrame()))
    activePart_ = HitFramePart(parts_, FrameInWindow(), p);
  // Panning is worked out from the press point and the scroll at that moment, not from one move to
  // the next, so nothing adds up when moves are lost or clamped.
  pressPoint_ = p;
  scrollAtPress_ = view_.scroll;
  ::SetCapture(picture_);
  if (activePart_ == kPartNone) {
    dragMode_ = 1;
    // Held still a moment on a picture that can be moved, the press takes hold of it.
    if (view_.Scrollable() && !::SetTimer(picture_, kHoldTimer, 300, nullptr)) TakeHoldOfPicture();
    return;
  }
  const POINT c = view_.WindowToComposition(p);
  // The comparison counts on the order of the part constants, with the handles standing before the
  // border, the rotation corners and the axes. A handle keeps the distance between its own point
  // and the place where it was grabbed.
  if (activePart_ <= kHandleTop) {
    dragOffset_ = HandleGrabOffset(doc_->OutputFrame(), activePart_, c);
  } else {
    // Stored negative, the press point turns every later point into a distance: pressed at (100,
    // 50), the mouse at (130, 50) gives (30, 0).
    dragOffset_ = POINT{-c.x, -c.y};
    if (activePart_ >= kRotateTopLeft && activePart_ <= kRotateTopRight) startAngle_ = std::atan2(c.y, c.x);
  }
  ::SetCursor(SharedCursor(FramePartDragSlot(activePart_)));
}

// Without a held button only the pointer's shape is chosen. With one, the part grabbed at the
// press decides what moves: the picture, a handle, the whole frame, an axis or the angle.
void MosaroFrame::PictureMouseMove(POINT p, bool held) {
  if (!held) {
    const RECT area = PictureArea();
    const bool inside = p.x >= 0 && p.y >= 0 && p.x < area.right - area.left && p.y < area.bottom - area.top;
    if (inside && doc_->Stage() != 0 && activePart_ == kPartNone) {
      const int part = doc_->Stage() == 2 ? HitFramePart(parts_, FrameInWindow(), p) : kPartNone;
      if (part == kPartNone) ::SetCursor(SharedCursor(view_.Scrollable() ? 2 : 1));
      else ::SetCursor(SharedCursor(FramePartHoverSlot(part)));
    }
    return;
  }
  const RECT pic = PictureArea();
  if (activePart_ == kPartNone) {
    // One pixel of movement turns a press into a pan. On a picture that fits its window the mode
    // stays 1, so the release still selects a photo there even if the mouse has moved.
    if (dragMode_ == 1 && view_.Scrollable() && (p.x != pressPoint_.x || p.y != pressPoint_.y)) dragMode_ = 2;
    if (dragMode_ != 2) return;
    ::KillTimer(picture_, kHoldTimer);
    // The picture follows the mouse.
    view_.ScrollTo(POINT{scrollAtPress_.x + p.x - pressPoint_.x, scrollAtPress_.y + p.y - pressPoint_.y});
    ::SetCursor(SharedCursor(12));
    ::InvalidateRect(picture_, &pic, FALSE);
    return;
  }
  const POINT c = view_.WindowToComposition(p);
  const POINT n = {c.x + dragOffset_.x, c.y + dragOffset_.y};
  if (activePart_ <= kHandleTop) {
    doc_->SetOutputFrame(MoveFrameHandle(doc_->OutputFrame(), activePart_, n));
    doc_->UpdateViews(nullptr, 11);
  } else if (activePart_ == kFrameBorder) {
    RECT f = doc_->OutputFrame();
    OffsetRect(&f, n.x, n.y);
    doc_->SetOutputFrame(f);
    // The frame has already taken this movement, so the next one is measured from here. Pressed at
    // 100 and moved to 110 the frame goes 10; at 115 it goes 5 more. Without the new start it
    // would go 15 more.
    dragOffset_ = POINT{-c.x, -c.y};
  } else if (activePart_ == kAxisHorizontal) {
    // Unlike the frame, the axes keep the whole distance since the press, because the origin
    // itself is not moved until the release.
    originOffset_ = POINT{0, n.y};
  } else if (activePart_ == kAxisVertical) {
    originOffset_ = POINT{n.x, 0};
  } else {
    // The angle is the one swept about the composition's origin since the press. Until the release
    // it only feeds the dotted preview; the engine's layout is not turned yet.
    rotation_ = std::atan2(c.y, c.x) - startAngle_;
  }
  ::InvalidateRect(picture_, &pic, FALSE);
}

void MosaroFrame::TakeHoldOfPicture() {
  ::KillTimer(picture_, kHoldTimer);
  // The timer's message can still arrive after the button went up or the pan began, and must then
  // change nothing.
  if (dragMode_ != 1 || !view_.Scrollable()) return;
  dragMode_ = 2;
  if (GetCapture() != picture_) ::SetCapture(picture_);
  ::SetCursor(SharedCursor(12));
}

void MosaroFrame::PictureButtonUp(POINT p) {
  ::KillTimer(picture_, kHoldTimer);
  if (GetCapture() == picture_) ::ReleaseCapture();
  const RECT pic = PictureArea();
  const int part = activePart_;
  activePart_ = kPartNone;
  // The drag's state is copied and cleared before anything is done with it, so a painting or
  // message box set off below no longer sees a drag in progress.
  const int mode = dragMode_;
  dragMode_ = 0;
  if (part == kPartNone) {
    if (mode == 2) {
      ::SetCursor(SharedCursor(2));
      // DrawPicture left the off-screen picture alone during the pan. The flag lets the next
      // painting recentre it around the place where the view came to rest.
      previewShifted_ = true;
      ::InvalidateRect(picture_, &pic, FALSE);
    } else if (mode == 1) {
      SelectPhotoAt(view_.WindowToComposition(p));
    }
    return;
  }
  // Handles and the border have changed the output frame move by move. Turning and moving the
  // origin reach the engine here, once, with their final values.
  if (part >= kRotateTopLeft) EndAxisOrRotation(p);
  doc_->UpdateViews(nullptr, 11);
  ::InvalidateRect(picture_, &pic, FALSE);
}

void MosaroFrame::EndAxisOrRotation(POINT p) {
  const double angle = rotation_;
  const POINT offset = originOffset_;
  rotation_ = 0;
  originOffset_ = POINT{0, 0};
  CVkompWrap& e = doc_->Engine();
  if (angle != 0) {
    e.RotateLayout(CPoint(0, 0), angle);
    previewStale_ = true;
    return;
  }
  // An axis pressed and let go where it was asks nothing of the engine and must not bring up the
  // message below.
  if (offset.x == 0 && offset.y == 0) return;
  // The origin can move only within the canvas: the released point on the dragged axis.
  const POINT c = view_.WindowToComposition(p);
  // The canvas is kept in zoomed units, so the point is divided by the zoom, and the coordinate
  // that was not dragged stays 0, on its axis. At zoom 4, the vertical axis let go at x 400 is
  // tested as (100, 0).
  const POINT zoomed = {offset.x != 0 ? c.x / view_.zoom : 0, offset.y != 0 ? c.y / view_.zoom : 0};
  if (PtInRect(&view_.canvas, zoomed) && e.MoveOrigin(CPoint(offset.x, offset.y), 0) == 1) {
    // Coordinates count from the origin, so moving it by +400 lowers every x by 400. The frame
    // moves by the opposite amount to stay over the same part of the picture.
    RECT f = doc_->OutputFrame();
    OffsetRect(&f, -offset.x, -offset.y);
    doc_->SetOutputFrame(f);
    // The picture stays where it was on the screen: its units moved under it.
    OffsetRect(&view_.canvas, -offset.x / view_.zoom, -offset.y / view_.zoom);
    previewStale_ = true;
    return;
  }
  ShowMessage("基準線が移動可能範囲を超えています。\n基準位置の写真の範囲内で移動してください。", MB_OK | MB_ICONEXCLAMATION);
}

// Over the composition: the zoom commands; from the menu key, at the picture's corner.
LRESULT MosaroFrame::EvContextMenu(WPARAM wp, LPARAM lp) {
  if (!picture_) return 0;
  const RECT pic = PictureArea();
  POINT at = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  // The menu key sends (-1, -1) instead of a point; otherwise the point is in screen coordinates
  // and has to lie on the picture.
  if (at.x == -1 && at.y == -1) {
    at = POINT{pic.left, pic.top};
    ::ClientToScreen(picture_, &at);
  } else {
    POINT client = at;
    ::ScreenToClient(picture_, &client);
    if (!PtInRect(&pic, client)) return 0;
  }
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_PICTURE_POPUP));
  if (menu && doc_->Stage() == 0) {
    // The grid's menu: zooming, and taking every photo or the one under the point off it.
    POINT client = at;
    ::ScreenToClient(picture_, &client);
    // The command arrives after the menu has closed and carries no point, so the cell is
    // remembered here for CmLayoutRemove and its enabler.
    menuCell_ = CellAt(client);
    HMENU grid = GetSubMenu(menu, 0);
    auto enable = [&](UINT id, bool on) { EnableMenuItem(grid, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    enable(ID_ZOOM_IN, layout_.CanZoomIn());
    enable(ID_ZOOM_OUT, layout_.CanZoomOut());
    enable(ID_LAYOUT_CLEAR, GridHoldsPhotos());
    enable(ID_LAYOUT_REMOVE, menuCell_ >= 0 && !doc_->Cell(menuCell_).empty());
    TrackPopupMenu(grid, TPM_RIGHTBUTTON, at.x, at.y, 0, HWindow, nullptr);
    // Destroying the loaded menu frees its submenus as well, so the popup needs no call of its
    // own.
    DestroyMenu(menu);
    return 0;
  }
  if (!menu) return 0;
  HMENU zoom = GetSubMenu(menu, 1);
  EnableMenuItem(zoom, ID_ZOOM_IN, MF_BYCOMMAND | (view_.CanZoomIn() ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(zoom, ID_ZOOM_OUT, MF_BYCOMMAND | (view_.CanZoomOut() ? MF_ENABLED : MF_GRAYED));
  TrackPopupMenu(zoom, TPM_RIGHTBUTTON, at.x, at.y, 0, HWindow, nullptr);
  DestroyMenu(menu);
  return 0;
}

LRESULT MosaroFrame::EvTimer(WPARAM id, LPARAM) {
  // A Windows timer repeats until it is killed; this one has to sound the second beep once.
  if (id == kBeepTimer) {
    ::KillTimer(HWindow, kBeepTimer);
    ::MessageBeep(MB_OK);
  } else if (id == kHoldTimer) {
    TakeHoldOfPicture();
  }
  return 0;
}

LRESULT MosaroFrame::EvMouseMove(WPARAM wp, LPARAM lp) {
  if (doc_->Stage() != 0) {
    // A drag needs both the left button and the capture this window took at the press. A button
    // pressed elsewhere and moved across the picture is treated as hovering.
    PictureMouseMove(ToPicture(lp), (wp & MK_LBUTTON) != 0 && GetCapture() == picture_);
    return 0;
  }
  if (GetCapture() == picture_ || (wp & MK_LBUTTON)) return 0;
  // The button is up: whatever was dragged from the list was let go elsewhere.
  doc_->EndListDrag();
  // Over a cell that holds a photo, or the reference cell: what a press there would move.
  const int cell = CellAt(POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
  if (cell < 0 || (doc_->Cell(cell).empty() && cell != doc_->ReferenceCell())) return 0;
  const POINT at = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  // The pointer promises what EvLButtonDown will do, so this test has to agree with the one there:
  // the marker moves if its cell is empty, if Shift is held or if the press is on the border.
  const bool marker = cell == doc_->ReferenceCell() && (doc_->Cell(cell).empty() || (wp & MK_SHIFT) || OnCellBorder(at, cell));
  ::SetCursor(SharedCursor(marker ? 4 : 3));
  return 0;
}

LRESULT MosaroFrame::EvRButtonDown(WPARAM, LPARAM lp) {
  // While a drag holds the mouse, the right button ends it as letting go would.
  if (picture_ && GetCapture() == picture_) EvLButtonUp(0, lp);
  return 0;
}

LRESULT MosaroFrame::PictureMouse(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      return EvLButtonDown(wp, lp);
    case WM_LBUTTONUP:
      return EvLButtonUp(wp, lp);
    case WM_MOUSEMOVE:
      return EvMouseMove(wp, lp);
    case WM_RBUTTONDOWN:
      return EvRButtonDown(wp, lp);
    default:
      return 0;
  }
}

int MosaroFrame::ShowMessage(const std::string& text, UINT type) {
  return ::MessageBoxA(HWindow, text.c_str(), kApplicationName, type);
}

int MosaroFrame::ShowHelpMessage(const std::string& text, UINT type) {
  return AfxMessageBox(text.c_str(), type | MB_HELP, kHelpContext, HWindow, HelpButton);
}

// ---- compose stage values -----------------------------------------------------------------

LRESULT MosaroFrame::EvHScroll(WPARAM wp, LPARAM lp) {
  const HWND from = reinterpret_cast<HWND>(lp);
  // Without a picture window hbar_ is null, and so is the sender when a window's own scroll bar
  // sends the message. The first test keeps the two from being taken for a match.
  if (from && from == hbar_) ScrollByBar(hbar_, LOWORD(wp));
  else TFrameWindow::EvHScroll(LOWORD(wp), HIWORD(wp), from);
  return 0;
}

// ---- the layout grid by mouse -------------------------------------------------------------

// Whether the point lies in the cell's border: outside the cell shrunk by the grid's gaps
// (pressed there, the reference cell gives up its marker rather than its photo).
bool MosaroFrame::OnCellBorder(POINT p, int cell) const {
  // The list is empty until the grid has been painted for the first time, so the index is tested
  // against its size and not against the number of cells.
  if (cell < 0 || cell >= static_cast<int>(cellRects_.size())) return false;
  const LayoutGeometry g = LayoutGeometryOf(layout_.zoom);
  RECT inner = cellRects_[cell];
  InflateRect(&inner, -g.gapX, -g.gapY);
  return PtInRect(&cellRects_[cell], p) && !PtInRect(&inner, p);
}

int MosaroFrame::CellAt(POINT p) const {
  for (size_t i = 0; i < cellRects_.size(); ++i)
    if (PtInRect(&cellRects_[i], p)) return static_cast<int>(i);
  return -1;
}

LRESULT MosaroFrame::EvLButtonDown(WPARAM wp, LPARAM lp) {
  if (doc_->Stage() != 0) {
    PictureButtonDown(ToPicture(lp));
    return 0;
  }
  const POINT p = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  const int cell = CellAt(p);
  if (cell < 0) return 0;
  // Shift, an empty cell and the reference cell's border all mean the marker. As only the marker's
  // own cell can give it up, the next line ends a press with Shift on another photo, or on another
  // empty cell, without a drag.
  dragReference_ = (wp & MK_SHIFT) != 0 || doc_->Cell(cell).empty() || (cell == doc_->ReferenceCell() && OnCellBorder(p, cell));
  if (dragReference_ && cell != doc_->ReferenceCell()) return 0;
  if (!dragReference_ && doc_->Cell(cell).empty()) return 0;
  dragCell_ = cell;
  ::SetCapture(picture_);
  // The marker, a photo from the reference cell, or a photo from another cell.
  ::SetCursor(SharedCursor(dragReference_ ? 14 : cell == doc_->ReferenceCell() ? 12 : 13));
  return 0;
}

LRESULT MosaroFrame::EvLButtonUp(WPARAM, LPARAM lp) {
  if (doc_->Stage() != 0) {
    PictureButtonUp(ToPicture(lp));
    return 0;
  }
  const int from = dragCell_;
  // The path is copied before EndListDrag ends the drag it belongs to.
  const std::string path = doc_->DraggedPhoto();
  dragCell_ = -1;
  doc_->EndListDrag();
  if (GetCapture() == picture_) ::ReleaseCapture();
  if (doc_->Stage() != 0 || (from < 0 && path.empty())) return 0;
  const POINT p = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  const int to = CellAt(p);
  const RECT pic = PictureArea();
  // Three drags end here: the marker, a photo from the grid, and a photo from the list, for which
  // from is -1 and the path is set. The marker dropped beside the cells stays where it was, and so
  // does a grid photo let go between cells inside the picture.
  if (from >= 0 && dragReference_) {
    if (to >= 0) doc_->MoveReference(to);
  } else if (from >= 0) {
    // Dropped outside the grid's picture: the photo leaves the grid.
    if (to >= 0) doc_->PlacePhoto(doc_->Cell(from), to);
    else if (!PtInRect(&pic, p)) doc_->RemoveFromGrid(from);
  } else if (to >= 0 && !doc_->PlacePhoto(path, to)) {
    ShowMessage("配置画面に配置できる写真の枚数は最大１６枚です。", MB_OK | MB_ICONEXCLAMATION);
  }
  return 0;
}

void MosaroFrame::BeginListDrag(CKpic* photo) {
  // The capture goes to the picture window although the drag began in a list, so the release
  // arrives in EvLButtonUp wherever the mouse is. A nonzero answer from the document means that no
  // drag begins.
  if (doc_->Stage() != 0 || !photo || doc_->BeginListDrag(photo->path.c_str(), 1) != 0) return;
  ::SetCapture(picture_);
  ::SetCursor(SharedCursor(13));
}

// ---- commands -----------------------------------------------------------------------------

void MosaroFrame::SwitchStage(int stage) {
  if (stage == doc_->Stage()) {
    ShowStageControls(false);
    return;
  }
  doc_->SetStage(stage);
  // The composition runs once the new stage has been drawn.
  if (stage >= 1) PostMessage(WM_RUN_COMPOSITION);
}

LRESULT MosaroFrame::EvRunComposition(WPARAM, LPARAM) {
  // The message was posted, and the user may have gone back to the layout before it arrived.
  if (doc_->Stage() == 0) return 0;
  ::UpdateWindow(HWindow);
  const int result = doc_->ComposeIfNeeded();
  // Stage views are made anew at each change, so a composition that needed no new run but has more
  // than one fixed photo also counts as one to be shown.
  const bool fresh = result == 1 || doc_->Engine().GetFixedCount() > 1;
  // A run that ended well says so with two beeps, the second from a timer.
  if (result == 1 && IsRectEmpty(&doc_->OutputFrame())) {
    ::MessageBeep(MB_OK);
    ::SetTimer(HWindow, kBeepTimer, 100, nullptr);
  }
  // A frame that already exists is kept, and with it the present view. For a new one the order
  // matters: the first fit decides what is visible, the frame is laid into that, and the second
  // fit takes the frame into the extent.
  if (fresh && IsRectEmpty(&doc_->OutputFrame())) {
    // A new composition: shown whole, the output frame fitted into what shows.
    FitPictureToWindow();
    doc_->FitOutputFrame(view_.VisibleComposition(), 6);
    FitPictureToWindow();
  }
  // The output form shows the size the run's picture gives.
  doc_->UpdateViews(nullptr, 11);
  previewStale_ = true;
  ShowStageControls(false);
  InvalidatePicture();
  return 0;
}

LRESULT MosaroFrame::EvDropFiles(WPARAM wp, LPARAM) {
  HDROP drop = reinterpret_cast<HDROP>(wp);
  std::vector<std::string> paths;
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  UINT n = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    char name[MAX_PATH] = {};
    UINT need = ::DragQueryFileA(drop, i, nullptr, 0);
    UINT got = ::DragQueryFileA(drop, i, name, MAX_PATH);
    // A name too long for the buffer comes back cut, shorter than the length asked for before, and
    // is left out rather than registered under a wrong path.
    if (got > 0 && got == need) paths.push_back(name);
  }
  ::DragFinish(drop);
  ::SetForegroundWindow(HWindow);
  // Files dropped in the other stages are ignored; the drop's memory has been freed by then in
  // either case.
  if (!paths.empty() && doc_->Stage() == 0) doc_->RegisterPhotos(paths);
  return 0;
}

void MosaroFrame::CmZoomFit() {
  if (doc_->Stage() == 0) {
    // The occupied block: every photo and the reference cell.
    int r0 = 16, r1 = 0, c0 = 16, c1 = 0;
    for (int i = 0; i < MosaroDoc::kCells; ++i)
      if (i == doc_->ReferenceCell() || !doc_->Cell(i).empty()) {
        // The grid has 17 cells to a row, so cell 40 is row 2, column 6. The bounds start crossed,
        // 16 as lowest and 0 as highest, so the first cell found sets both; the reference cell
        // always counts, so there is one even on a grid without photos.
        r0 = std::min(r0, i / 17);
        r1 = std::max(r1, i / 17);
        c0 = std::min(c0, i % 17);
        c1 = std::max(c1, i % 17);
      }
    layout_.Fit(LayoutWindow(), c0, r0, c1, r1);
    layoutCentred_ = true;
  } else {
    FitPictureToWindow();
  }
  previewStale_ = true;
  InvalidatePicture();
}

// Every photo off the grid (the list keeps them).
void MosaroFrame::CmLayoutClear() {
  if (doc_->Stage() != 0) return;
  for (int cell = 0; cell < MosaroDoc::kCells; ++cell)
    if (!doc_->Cell(cell).empty()) doc_->RemoveFromGrid(cell);
}

// Acts on the cell the last context menu was opened over. It is tested again because the grid or
// the stage may have changed since then.
void MosaroFrame::CmLayoutRemove() {
  if (doc_->Stage() == 0 && menuCell_ >= 0 && !doc_->Cell(menuCell_).empty()) doc_->RemoveFromGrid(menuCell_);
}

void MosaroFrame::CeLayoutRemove(TCommandEnabler& ce) {
  ce.Enable(doc_->Stage() == 0 && menuCell_ >= 0 && !doc_->Cell(menuCell_).empty());
}

bool MosaroFrame::GridHoldsPhotos() const {
  for (int cell = 0; cell < MosaroDoc::kCells; ++cell)
    if (!doc_->Cell(cell).empty()) return true;
  return false;
}

void MosaroFrame::CeLayoutClear(TCommandEnabler& ce) { ce.Enable(doc_->Stage() == 0 && GridHoldsPhotos()); }

SIZE MosaroFrame::LayoutWindow() const {
  const RECT pic = PictureArea();
  return SIZE{pic.right - pic.left, pic.bottom - pic.top};
}

void MosaroFrame::CmZoomIn() {
  if (doc_->Stage() == 0) {
    layout_.ZoomIn(LayoutWindow());
  } else if (view_.CanZoomIn()) {
    view_.ZoomIn(PictureExtent());
    // The grid needs no such flag: it is drawn straight from its cells at every painting, while
    // the composition shows through the off-screen picture.
    previewStale_ = true;
  }
  InvalidatePicture();
}

void MosaroFrame::CmZoomOut() {
  if (doc_->Stage() == 0) {
    layout_.ZoomOut(LayoutWindow());
  } else if (view_.CanZoomOut()) {
    view_.ZoomOut(PictureExtent());
    previewStale_ = true;
  }
  InvalidatePicture();
}

// The grid has its six steps; the composition is shown at 1, 1/2, 1/4, 1/8 or 1/16.
void MosaroFrame::CeZoomIn(TCommandEnabler& ce) {
  ce.Enable(doc_->Stage() == 0 ? layout_.CanZoomIn() : view_.CanZoomIn());
}

void MosaroFrame::CeZoomOut(TCommandEnabler& ce) {
  ce.Enable(doc_->Stage() == 0 ? layout_.CanZoomOut() : view_.CanZoomOut());
}

// In the other stages the right pane holds a different form, the cast gives null, and the output
// goes ahead with the size the document already has.
void MosaroFrame::CmOutputToFile() {
  // From the menu route: the long side typed in the output form counts first.
  if (auto* form = dynamic_cast<COutputFormView*>(splitter_ ? splitter_->GetPane(0, 1) : nullptr)) form->ApplyOutputSize();
  OutputToFile();
}

void MosaroFrame::OutputToFile() {
  if (!doc_->HasFixedPhoto()) return;
  MosaroProfile& profile = MosaroProfile::Program();
  // Read at first need and kept from then on; SavePlacement shares the flag and writes the list
  // back.
  if (!historyLoaded_) {
    history_ = profile.ReadHistory();
    historyLoaded_ = true;
  }
  std::string filter = MosaroDoc::Formats().SaveFilter();
  std::replace(filter.begin(), filter.end(), '|', '\0');
  // With the string's own terminator this makes the two zeros in a row that end the list, on which
  // the loop below stops.
  filter.push_back('\0');
  std::string ext = profile.SaveExt();
  // The filter entry of the last extension comes first.
  DWORD index = 1;
  {
    DWORD i = 1;
    // The list alternates between description and pattern. The body steps over the description to
    // compare the pattern, and the loop's own step goes on to the next pair. With "*.jpg" in the
    // first pair and "*.png" in the second, the extension "PNG" gives index 2, as case is ignored.
    // No match leaves 1.
    for (const char* f = filter.c_str(); *f; f += std::strlen(f) + 1, ++i) {
      f += std::strlen(f) + 1;
      if (lstrcmpiA(f, ("*." + ext).c_str()) == 0) index = i;
    }
  }
  std::vector<uint32_t> writerFlags;
  XTDList& formats = MosaroDoc::Formats();
  for (int i = 0; i < formats.Count(); ++i)
    if (formats.At(i)->Supports(XTND_CMD_WRITE)) writerFlags.push_back(formats.At(i)->Info().flags);
  COutputFileDialog dialog(this, ext, "pano." + ext, MosaroDoc::Formats().SaveFilter(), profile.SavePath(),
                           static_cast<int>(index), history_, std::move(writerFlags),
                           [](HWND owner) { OpenHelp(owner, 9169, "PROC1"); });
  if (dialog.DoModal() != IDOK) return;
  std::string path = dialog.GetPathName();
  std::string file = FileNameOf(path);
  // The dot is looked for in the file name alone, so one in a folder's name does not count.
  // "pano.v2.JPG" gives "jpg"; a name without a dot gives an empty extension, which is not stored
  // below.
  size_t dot = file.rfind('.');
  std::string chosenExt = dot == std::string::npos ? std::string() : file.substr(dot + 1);
  CharLowerBuffA(&chosenExt[0], static_cast<DWORD>(chosenExt.size()));
  // History, folder and extension are noted before the file is written, so the next dialog starts
  // from them even if the writing fails or is cancelled.
  MosaroProfile::AddToHistory(history_, path);
  std::string saveFolder = FolderOf(path);
  if (!saveFolder.empty()) saveFolder.pop_back();
  profile.WriteString("SavePath", saveFolder);
  if (!chosenExt.empty()) profile.WriteString("SaveExt", chosenExt);
  CWaitCursor wait;
  SetStatus("出力画像ファイルを作成中です。しばらくお待ちください。");
  // Each way out sets an empty status and so brings back the stage's prompt. A cancel ends without
  // a message; any other standard exception is shown, with a general text where it brings none of
  // its own.
  try {
    std::string title = dialog.Title();
    doc_->WriteOutput(path, &title[0], HWindow);
    SetStatus(std::string());
  } catch (const ImagingCancel&) {
    SetStatus(std::string());
  } catch (const std::exception& e) {
    SetStatus(std::string());
    ShowMessage(e.what() && *e.what() ? e.what() : "出力画像を作成できませんでした。", MB_OK | MB_ICONEXCLAMATION);
  }
}

void MosaroFrame::CmHelp() { OpenHelp(HWindow, 9219, "PROC1"); }

// Posted, so this handler has returned before the window starts to go, and the close passes
// through CanClose like any other.
void MosaroFrame::CmExitProgram() { PostMessage(WM_CLOSE); }

bool MosaroFrame::CanClose() {
  // Placement and paths are kept also when the user then stays.
  SavePlacement();
  return CFrameWnd::CanClose();
}

bool MosaroFrame::LoadPlacement() {
  MosaroProfile& profile = MosaroProfile::Program();
  // The placement counts only together with both of the picture column's widths.
  const int current = profile.ReadInt("SplitterCurW", -1);
  const int minimum = profile.ReadInt("SplitterMinW", -1);
  // -1 is the default for a missing entry, so on a first start nothing is restored and
  // ActivateFrame shows the window normally.
  if (current < 0 || minimum < 0) return false;
  WINDOWPLACEMENT wp = {};
  if (!profile.ReadPlacement(wp)) return false;
  KeepOnWorkArea(wp.rcNormalPosition);
  // A window closed while minimised or hidden would otherwise come back out of sight. A maximised
  // one stays maximised.
  if (wp.showCmd == SW_SHOWMINIMIZED || wp.showCmd == SW_MINIMIZE || wp.showCmd == SW_HIDE) wp.showCmd = SW_SHOWNORMAL;
  wp.flags = 0;
  if (!SetWindowPlacement(HWindow, &wp)) return false;
  // The columns are set after the window has its size, because that size decides how much room
  // they share.
  splitter_->SetColumnWidth(0, current, minimum);
  splitter_->RecalcLayout();
  return true;
}

void MosaroFrame::SavePlacement() {
  MosaroProfile& profile = MosaroProfile::Program();
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  if (GetWindowPlacement(HWindow, &wp)) profile.WritePlacement(wp);
  // The picture column as the splitter has it now (the user may have dragged its bar).
  int current = 0, minimum = 0;
  splitter_->GetColumnInfo(0, current, minimum);
  profile.WriteInt("SplitterCurW", current);
  profile.WriteInt("SplitterMinW", minimum);
  // Reading and writing back stores the values in use, so the entries exist in the profile even if
  // nothing was saved or loaded in this run.
  profile.WriteString("SaveExt", profile.SaveExt());
  profile.WriteString("SavePath", profile.SavePath());
  profile.WriteString("LoadPath", profile.LoadPath());
  profile.WriteString("LoadExt", profile.LoadExt());
  // If the history was never needed in this run, history_ is still empty, and writing it as it is
  // would wipe the stored list.
  if (!historyLoaded_) {
    history_ = profile.ReadHistory();
    historyLoaded_ = true;
  }
  profile.WriteHistory(history_);
}

}  // namespace mosaro
