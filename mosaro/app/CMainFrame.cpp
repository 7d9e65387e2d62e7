#include "mosaro/app/CMainFrame.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>

#include "mosaro/app/AlbumFolderPicker.h"
#include "mosaro/app/MosaroIds.h"
#include "mosaro/app/MosaroProfile.h"
#include "mosaro/app/MosaroRules.h"
#include "mosaro/app/OutputFileDialog.h"
#include "mosaro/app/StepProgressDialog.h"
#include "mosaro/app/XtndHost.h"
#include "albumpicture/ImagingError.h"
#include "albumconverters/XTDList.h"
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"
#include "platform/classlib/docview/CDialogs.h"
#include "platform/classlib/docview/CGdi.h"

namespace mosaro {

// The caption of every message box the program shows: its own title (a key-like text there
// would be cut off in the title bar and tell the user nothing).
const char kApplicationName[] = "Mosarine";
const char kHelpFileMissing[] = "ヘルプファイル PHX.HLP が見つかりません。";

namespace {

const int kRightPane = 280;
const int kHelpContext = 9371;

std::string HelpFilePath() { return MosaroProfile::Program().ProgramFolder() + "\\PHX.HLP"; }

// The Help button of a message box: the help file's window "PROC1", owned by the main
// window (nothing without one).
void HelpButton(DWORD context) {
  TApplication* app = TApplication::Current();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  if (!main || !main->HWindow) return;
  OpenHelp(main->HWindow, static_cast<UINT>(context), "PROC1");
}

}  // namespace

// The help file is the album program's; it may not be installed, and the user is told so.
void OpenHelp(HWND owner, UINT context, const char* window) {
  std::string file = HelpFilePath();
  if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    ::MessageBoxA(owner, kHelpFileMissing, kApplicationName, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (window) file += std::string(">") + window;
  WinHelpA(owner, file.c_str(), HELP_CONTEXT, context);
}

namespace {

// The four-bar window of a running composition. Cancel and the close box do nothing here:
// a stop is the run's own reading of the keys.
class CProgressWindow : public CDialog {
 public:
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
    // Opened by an Esc still held: its repeats are not the answer "続行". Esc answers once
    // it has been let go.
    escapeHeld_ = (::GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
    if (escapeHeld_) ::SetTimer(HWindow, kReleaseTimer, 30, nullptr);
    return true;
  }
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_TIMER && wp == kReleaseTimer) {
      if (!(::GetAsyncKeyState(VK_ESCAPE) & 0x8000)) {
        escapeHeld_ = false;
        ::KillTimer(HWindow, kReleaseTimer);
      }
      return TRUE;
    }
    return CDialog::DialogFunction(msg, wp, lp);
  }
  void OnCancel() override {
    if (escapeHeld_ && (::GetKeyState(VK_ESCAPE) & 0x8000)) return;
    CDialog::OnCancel();
  }

 private:
  static constexpr UINT_PTR kReleaseTimer = 1;
  std::string text_;
  bool escapeHeld_ = false;
};

}  // namespace

void CMainFrame::ShowProgress(const std::string& text) {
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
  for (int i = 0; i < 4; ++i) {
    ::SendDlgItemMessageA(progress_, IDC_PROGRESS_BAR1 + i, PBM_SETRANGE32, 0, 11);
    ::SendDlgItemMessageA(progress_, IDC_PROGRESS_BAR1 + i, PBM_SETPOS, 0, 0);
  }
  PlaceProgress();
  ::ShowWindow(progress_, SW_SHOWNOACTIVATE);
  ::UpdateWindow(progress_);
}

void CMainFrame::HideProgress() {
  delete progressWindow_;
  progressWindow_ = nullptr;
  progress_ = nullptr;
}

// At the owner's bottom right, above its status bar, within the work area.
void CMainFrame::PlaceProgress() {
  RECT w, o, work;
  ::GetWindowRect(progress_, &w);
  ::GetWindowRect(HWindow, &o);
  if (status_ && ::IsWindowVisible(status_)) {
    RECT s;
    ::GetWindowRect(status_, &s);
    o.bottom -= (s.bottom - s.top) + 5;
  }
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return;
  const int x = std::min(o.right, work.right) - (w.right - w.left);
  const int y = std::min(o.bottom, work.bottom) - (w.bottom - w.top);
  ::SetWindowPos(progress_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CMainFrame::IsStopRequest(int key) const {
  if (!progress_) return false;
  // Only while one of this program's windows is in front: keys meant for another
  // program stop nothing here.
  DWORD owner = 0;
  ::GetWindowThreadProcessId(::GetForegroundWindow(), &owner);
  if (owner != ::GetCurrentProcessId()) return false;
  if (key == 27) return true;
  if (key != 1) return false;
  POINT p;
  RECT stop;
  ::GetCursorPos(&p);
  ::GetWindowRect(::GetDlgItem(progress_, IDCANCEL), &stop);
  return PtInRect(&stop, p) != 0;
}

bool CMainFrame::AskStop(const std::string& question) {
  CStopQuestionDialog dialog(this, question);
  return dialog.DoModal() == IDOK;
}

DEFINE_RESPONSE_TABLE1(CMainFrame, CFrameWnd)
  EV_WM_SIZE,
  EV_COMMAND(ID_OUTPUT_TO_FILE, CmOutputToFile),
  EV_COMMAND(ID_HELP_PROC, CmHelp),
  EV_COMMAND(ID_APP_EXIT, CmExitProgram),
END_RESPONSE_TABLE;

DOCVIEW_IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

CMainFrame::CMainFrame() : TWindow(static_cast<TWindow*>(nullptr), "Mosarine"), TFrameWindow(nullptr, "Mosarine") {
  Attr.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  Attr.X = CW_USEDEFAULT;
  Attr.Y = CW_USEDEFAULT;
  Attr.W = 1000;
  Attr.H = 720;
}

CMainFrame::CMainFrame(CMosaroDoc& doc) : CMainFrame() {
  AssignMenu(IDR_MOSARO);
  Attr.AccelTable = IDR_MOSARO;
  // The caller's document outlives the frame's views.
  doc.m_bAutoDelete = FALSE;
  BindDocument(doc);
}

BOOL CMainFrame::OnCreateClient(CREATESTRUCTA*, CCreateContext* context) {
  // The template's document, or the caller's.
  if (context)
    if (auto* doc = dynamic_cast<CMosaroDoc*>(context->m_pCurrentDoc)) BindDocument(*doc);
  if (!doc_) return FALSE;
  CCreateContext own;
  own.m_pCurrentDoc = doc_;
  own.m_pCurrentFrame = this;
  splitter_ = new CStageSplitterWnd;
  if (!splitter_->CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE)) return FALSE;
  if (!splitter_->CreateView(0, 0, DOCVIEW_RUNTIME_CLASS(CMosaroLayoutView), SIZE{0, 0}, &own)) return FALSE;
  if (!splitter_->CreateView(0, 1, DOCVIEW_RUNTIME_CLASS(CLayoutFormView), SIZE{0, 0}, &own)) return FALSE;
  SetActiveView(dynamic_cast<CView*>(splitter_->GetPane(0, 0)), FALSE);
  return TRUE;
}

void CMainFrame::ReplacePane(int row, int column, const CRuntimeClass* viewClass) {
  auto* old = dynamic_cast<CView*>(splitter_ ? splitter_->GetPane(row, column) : nullptr);
  if (!old || !viewClass || old->GetRuntimeClass() == viewClass) return;
  RECT place;
  ::GetWindowRect(old->HWindow, &place);
  ::MapWindowPoints(nullptr, splitter_->HWindow, reinterpret_cast<POINT*>(&place), 2);
  const bool activate = GetActiveView() == nullptr || GetActiveView() == old;
  // The document stays while its view goes.
  CDocument* doc = old->GetDocument();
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
  view->SendMessage(WM_INITIALUPDATE);
}

void CMainFrame::ActivateFrame(int cmdShow) {
  // Where it was last closed, else normally.
  if (!LoadPlacement()) ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
  ::UpdateWindow(HWindow);
}

void CMainFrame::BindDocument(CMosaroDoc& doc) {
  doc_ = &doc;
  doc_->ui.messageBox = [this](const std::string& text, UINT type) { return ShowMessage(text, type); };
  doc_->ui.helpBox = [this](const std::string& text, UINT type) { return ShowHelpMessageBox(text, type); };
  doc_->ui.statusText = [this](const std::string& text) { SetStatus(text); };
  doc_->ui.update = [this](int hint) { OnHint(hint); };
  doc_->ui.addingBegin = [this](int n) {
    delete adding_;
    // The dialog's stop button is the one way out meanwhile: the main window takes no
    // input (its posted commands are refused by the document).
    if (HWindow) ::EnableWindow(HWindow, FALSE);
    adding_ = new CStepProgressDialog(this);
    char caption[128] = {};
    ::LoadStringA(::GetModuleHandleA(nullptr), IDS_REGISTERING, caption, sizeof caption);
    adding_->SetCaption(caption);
    adding_->SetRange(0, n);
    try {
      adding_->Create();
      adding_->ShowWindow(SW_SHOW);
    } catch (const TXOwl&) {
    }
  };
  doc_->ui.addingStep = [this](const std::string& text, int done) {
    if (!adding_) return false;
    adding_->SetText(text);
    adding_->SetPosition(done);
    return adding_->PumpAndCheckStop();
  };
  doc_->ui.addingEnd = [this] {
    // Enabled again before the dialog goes, so that the activation comes back to it.
    if (HWindow) ::EnableWindow(HWindow, TRUE);
    delete adding_;
    adding_ = nullptr;
  };
  doc_->ui.setStage = [this](int stage) { SwitchStage(stage); };
  doc_->ui.owner = [this] { return HWindow; };
  doc_->ui.beep = [] { ::MessageBeep(MB_OK); };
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
  doc_->ui.pump = [this] {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
    return false;
  };
}

void CMainFrame::GetWindowClass(WNDCLASSA& wc) {
  TFrameWindow::GetWindowClass(wc);
  wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MOSARO));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
}

void CMainFrame::SetupWindow() {
  CFrameWnd::SetupWindow();
  // (a depth that could not be read is left to the picture's own failure)
  if (LoadSharedCursors(HWindow) && !CheckScreenDepth(ScreenDepth())) return;
  stageBar_ = new CMainToolBar(this);
  if (!stageBar_->CreateBar()) throw TXOwl("the stage bar");
  statusBar_ = new CMainStatusBar(this);
  statusBar_->Create();
  status_ = statusBar_->HWindow;
  ShowStageControls(true);
  RecalcLayout();
  // The settings column as wide as its controls need, the picture the rest.
  splitter_->SetColumnWidth(1, kRightPane, 0);
  splitter_->RecalcLayout();
  SetStatus(std::string());
}

void CMainFrame::RecalcLayout(BOOL) {
  if (!status_) return;
  ::SendMessageA(status_, WM_SIZE, 0, 0);
  RECT c;
  ::GetClientRect(HWindow, &c);
  // The stage bar along the top at its own height, the panes below it.
  int top = 0;
  if (stageBar_ && stageBar_->HWindow) {
    stageBar_->AutoSize();
    RECT b;
    ::GetWindowRect(stageBar_->HWindow, &b);
    top = b.bottom - b.top;
    stageBar_->LayoutStretchSeparator();
  }
  RECT s = {};
  ::GetWindowRect(status_, &s);
  if (splitter_ && splitter_->HWindow)
    ::MoveWindow(splitter_->HWindow, 0, top, c.right, std::max(0L, c.bottom - top - (s.bottom - s.top)), TRUE);
}

void CMainFrame::EvSize(UINT sizeType, const TSize& size) {
  TFrameWindow::EvSize(sizeType, size);
  RecalcLayout();
}

void CMainFrame::ShowStageControls(bool prompt) {
  for (size_t i = 0; i < 3 && stageBar_; ++i)
    stageBar_->SendMessage(TB_CHECKBUTTON, ID_STAGE_LAYOUT + i, MAKELONG(static_cast<int>(i) == doc_->Stage(), 0));
  if (prompt) SetStatus(std::string());
}

bool CMainFrame::CheckScreenDepth(int bitsPerPixel) {
  if (bitsPerPixel >= 16) return true;
  if (doc_->ui.messageBox)
    doc_->ui.messageBox("ディスプレイの色の設定が、16または24ビットカラーのモードではありません。\n"
                        "コントロールパネル－画面で、環境を整えてからMosarineを起動してください。",
                        MB_OK | MB_ICONEXCLAMATION);
  EndProgram();
  return false;
}

void CMainFrame::SetStatus(const std::string& text) {
  if (!status_) return;
  statusBar_->SetStagePrompt(doc_->Stage() == 0   ? IDS_PROMPT_LAYOUT
                             : doc_->Stage() == 1 ? IDS_PROMPT_COMPOSE
                                                  : IDS_PROMPT_OUTPUT);
  statusBar_->SetText(text.empty() ? statusBar_->IdleText() : text);
}

void CMainFrame::OnHint(int hint) {
  const int kind = hint & 0xFFFF;
  // The stage changed: its own views in the panes (the pictures hear of the rest).
  if (!HWindow) return;
  if (kind == 60) {
    // The stage's own picture view in the left pane.
    static const CRuntimeClass* const kViews[3] = {DOCVIEW_RUNTIME_CLASS(CMosaroLayoutView),
                                                   DOCVIEW_RUNTIME_CLASS(CMosaroCompoView),
                                                   DOCVIEW_RUNTIME_CLASS(CMosaroOutputView)};
    const int stage = doc_->Stage();
    static const CRuntimeClass* const kForms[3] = {DOCVIEW_RUNTIME_CLASS(CLayoutFormView),
                                                   DOCVIEW_RUNTIME_CLASS(CCompoFormView),
                                                   DOCVIEW_RUNTIME_CLASS(COutputFormView)};
    if (stage >= 0 && stage < 3) {
      ReplacePane(0, 0, kViews[stage]);
      ReplacePane(0, 1, kForms[stage]);
    }
    ShowStageControls(true);
    if (splitter_) splitter_->RelayoutViewPane();
  }
}

int CMainFrame::ShowMessage(const std::string& text, UINT type) {
  return ::MessageBoxA(HWindow, text.c_str(), kApplicationName, type);
}

namespace {

// The help box's own Help button: the system's box asks its help callback only for F1 under
// Wine (its button does nothing there), so the box's window procedure is wrapped while it is
// made, and the button calls the help itself (in place of the system's handling, so that it
// is called once).
HHOOK gBoxHook = nullptr;
WNDPROC gBoxProc = nullptr;

LRESULT CALLBACK HelpBoxProc(HWND box, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == IDHELP) {
    HelpButton(kHelpContext);
    return 0;
  }
  return ::CallWindowProcA(gBoxProc, box, msg, wp, lp);
}

LRESULT CALLBACK HelpBoxHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_CREATEWND && !gBoxProc) {
    const auto* created = reinterpret_cast<CBT_CREATEWNDA*>(lp);
    const char* cls = created && created->lpcs ? created->lpcs->lpszClass : nullptr;
    if (cls == MAKEINTATOM(32770) || (cls && HIWORD(reinterpret_cast<ULONG_PTR>(cls)) && !lstrcmpiA(cls, "#32770")))
      gBoxProc = reinterpret_cast<WNDPROC>(
          ::SetWindowLongPtrA(reinterpret_cast<HWND>(wp), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HelpBoxProc)));
  }
  return ::CallNextHookEx(gBoxHook, code, wp, lp);
}

}  // namespace

int CMainFrame::ShowHelpMessageBox(const std::string& text, UINT type) {
  const bool hooked = gBoxHook == nullptr;
  if (hooked) gBoxHook = ::SetWindowsHookExA(WH_CBT, HelpBoxHook, nullptr, ::GetCurrentThreadId());
  const WNDPROC outer = gBoxProc;
  gBoxProc = nullptr;
  const int answer = AfxMessageBox(text.c_str(), HelpBoxType(type) | MB_HELP, kHelpContext, HWindow, HelpButton);
  gBoxProc = outer;
  if (hooked && gBoxHook) {
    ::UnhookWindowsHookEx(gBoxHook);
    gBoxHook = nullptr;
  }
  return answer;
}

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  if (!doc_) return FALSE;
  CView* active = GetActiveView();
  for (int i = 0; i < doc_->GetViewCount(); ++i) {
    CView* view = doc_->GetView(i);
    if (view == active || !view->HWindow || !::IsWindowVisible(view->HWindow) || !::IsWindowEnabled(view->HWindow))
      continue;
    if (view->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  }
  return FALSE;
}

// ---- commands -----------------------------------------------------------------------------

void CMainFrame::SwitchStage(int stage) {
  if (stage == doc_->Stage()) {
    ShowStageControls(false);
    return;
  }
  // The new stage's picture runs the composition at its first idle steps.
  doc_->SetStage(stage);
}

void CMainFrame::CmOutputToFile() {
  // From the menu route: the long side typed in the output form counts first.
  if (auto* form = dynamic_cast<COutputFormView*>(splitter_ ? splitter_->GetPane(0, 1) : nullptr)) form->ApplyOutputSize();
  OutputToFile();
}

void CMainFrame::OutputToFile() { doc_->WriteOutput(); }

void CMainFrame::CmHelp() { OpenHelp(HWindow, 9219, "PROC1"); }

void CMainFrame::CmExitProgram() { PostMessage(WM_CLOSE); }

bool CMainFrame::CanClose() {
  // Not while photos are registered: the loop still works on the document.
  if (doc_ && doc_->Registering()) return false;
  // Placement and paths are kept also when the user then stays.
  SavePlacement();
  return CFrameWnd::CanClose();
}

void CMainFrame::Destroy(int retVal) {
  if (HWindow) ending_ = true;
  CFrameWnd::Destroy(retVal);
}

bool CMainFrame::LoadPlacement() {
  MosaroProfile& profile = MosaroProfile::Program();
  // The placement counts only together with both of the picture column's widths.
  const int current = profile.ReadInt("SplitterCurW", -1);
  const int minimum = profile.ReadInt("SplitterMinW", -1);
  if (current < 0 || minimum < 0) return false;
  WINDOWPLACEMENT wp = {};
  if (!profile.ReadPlacement(wp)) return false;
  KeepOnWorkArea(wp.rcNormalPosition);
  if (wp.showCmd == SW_SHOWMINIMIZED || wp.showCmd == SW_MINIMIZE || wp.showCmd == SW_HIDE) wp.showCmd = SW_SHOWNORMAL;
  wp.flags = 0;
  if (!SetWindowPlacement(HWindow, &wp)) return false;
  splitter_->SetColumnWidth(0, current, minimum);
  splitter_->RecalcLayout();
  return true;
}

void CMainFrame::SavePlacement() {
  MosaroProfile& profile = MosaroProfile::Program();
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  if (GetWindowPlacement(HWindow, &wp)) profile.WritePlacement(wp);
  // The picture column as the splitter has it now (the user may have dragged its bar).
  int current = 0, minimum = 0;
  splitter_->GetColumnInfo(0, current, minimum);
  profile.WriteInt("SplitterCurW", current);
  profile.WriteInt("SplitterMinW", minimum);
  // The folders, extensions and history of this run reach the file only now.
  profile.SavePathSettings();
}

}  // namespace mosaro
