// The window part of the document face, driven through real windows: a frame made from
// its template by the application's new-file command, commands sent to the frame's window
// and routed view -> document -> frame -> application, the items updated at idle through
// CCmdUI, the document's updates reaching every other view with the hint, the message
// bar's prompts and the next-pane command.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "platform/classlib/TEdit.h"
#include "platform/classlib/docview/CFormView.h"
#include "platform/classlib/docview/CFrameWnd.h"
#include "platform/classlib/docview/CSplitterWnd.h"
#include "platform/classlib/docview/CStatusBar.h"
#include "platform/classlib/docview/CView.h"
#include "platform/classlib/docview/CWinApp.h"

namespace {

std::vector<std::string> gCalls;

// Every object takes command 100; the document 101, the frame 102, the application 103,
// so each command shows how far the route went before a handler took it.
class CSampleDoc : public CDocument {
  DOCVIEW_DECLARE_DYNCREATE(CSampleDoc)
 public:
  ~CSampleDoc() override { ++deleted; }
  static int deleted;
  bool enableTwo = false;
  void On100() { gCalls.push_back("doc 100"); }
  void On101() { gCalls.push_back("doc 101"); }
  void OnUpdate101(CCmdUI* ui) {
    ui->Enable(enableTwo);
    ui->SetCheck(1);
  }
  DECLARE_RESPONSE_TABLE(CSampleDoc);
};
int CSampleDoc::deleted = 0;
DOCVIEW_IMPLEMENT_DYNCREATE(CSampleDoc, CDocument)
DEFINE_RESPONSE_TABLE1(CSampleDoc, CDocument)
  ON_COMMAND(100, On100),
  ON_COMMAND(101, On101),
  ON_UPDATE_COMMAND_UI(101, OnUpdate101),
END_RESPONSE_TABLE;

struct Update {
  CView* sender;
  LPARAM hint;
  CObject* object;
};

class CSampleView : public CView {
  DOCVIEW_DECLARE_DYNCREATE(CSampleView)
 public:
  std::vector<Update> updates;
  int initialUpdates = 0;
  void OnDraw(TDC&) override {}
  void OnInitialUpdate() override { ++initialUpdates; }
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override { updates.push_back({sender, hint, object}); }
  void On100() { gCalls.push_back("view 100"); }
  DECLARE_RESPONSE_TABLE(CSampleView);
};
DOCVIEW_IMPLEMENT_DYNCREATE(CSampleView, CView)
DEFINE_RESPONSE_TABLE1(CSampleView, CView)
  ON_COMMAND(100, On100),
END_RESPONSE_TABLE;

// A bar of three buttons for commands 101, 102 and 104, updated at idle from the frame's route.
class CSampleBar : public TWindow {
 public:
  explicit CSampleBar(TWindow* parent) : TWindow(parent, nullptr) {
    Attr.Style = WS_CHILD | WS_VISIBLE;
    Attr.W = 300;
    Attr.H = 30;
  }
  void SetupWindow() override {
    TWindow::SetupWindow();
    for (int i = 0; i < 3; ++i)
      buttons[i] = ::CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, i * 100, 0, 90, 24,
                                     HWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ids[i])), nullptr, nullptr);
  }
  LRESULT EvIdleUpdate(WPARAM, LPARAM) {
    ++idleUpdates;
    auto* frame = dynamic_cast<CFrameWnd*>(Parent);
    for (int i = 0; i < 3; ++i) {
      CCmdUI ui(ids[i]);
      ui.m_pOther = buttons[i];
      ui.DoUpdate(frame, TRUE);
    }
    return 0;
  }
  const UINT ids[3] = {101, 102, 104};
  HWND buttons[3] = {};
  int idleUpdates = 0;
  DECLARE_RESPONSE_TABLE(CSampleBar);
};
DEFINE_RESPONSE_TABLE1(CSampleBar, TWindow)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, EvIdleUpdate),
END_RESPONSE_TABLE;

class CSampleFrame : public CFrameWnd {
  DOCVIEW_DECLARE_DYNCREATE(CSampleFrame)
 public:
  CSampleBar* bar = nullptr;
  CStatusBar* status = nullptr;
  void SetupWindow() override {
    CFrameWnd::SetupWindow();
    bar = new CSampleBar(this);
    bar->Create();
    Insert(*bar, Top);
    status = new CStatusBar(this);
    status->Create();
    Insert(*status, Bottom);
  }
  void On100() { gCalls.push_back("frame 100"); }
  void On102() { gCalls.push_back("frame 102"); }
  DECLARE_RESPONSE_TABLE(CSampleFrame);
};
DOCVIEW_IMPLEMENT_DYNCREATE(CSampleFrame, CFrameWnd)
DEFINE_RESPONSE_TABLE1(CSampleFrame, CFrameWnd)
  ON_COMMAND(100, On100),
  ON_COMMAND(102, On102),
END_RESPONSE_TABLE;

// A form on template 310: buttons for 101, 102 and 104, an edit bound by its id and a
// slider 130 whose end of movement it hears.
class CSampleForm : public CFormView {
  DOCVIEW_DECLARE_DYNCREATE(CSampleForm)
 public:
  CSampleForm() : CFormView(310) { edit = new TEdit(this, 120); }
  TEdit* edit;
  void OnInitialUpdate() override { edit->SetText("初期"); }
  void OnSlid() { gCalls.push_back("form slid"); }
  DECLARE_RESPONSE_TABLE(CSampleForm);
};
DOCVIEW_IMPLEMENT_DYNCREATE(CSampleForm, CFormView)
DEFINE_RESPONSE_TABLE1(CSampleForm, CFormView)
  EV_CHILD_NOTIFY(130, SB_ENDSCROLL, OnSlid),
END_RESPONSE_TABLE;

class CSampleApp : public CWinApp {
 public:
  CSampleApp() : CWinApp("{sample}") {}
  void InitInstance() override {
    AddDocTemplate(new CSingleDocTemplate(300, DOCVIEW_RUNTIME_CLASS(CSampleDoc), DOCVIEW_RUNTIME_CLASS(CSampleFrame),
                                          DOCVIEW_RUNTIME_CLASS(CSampleView)));
    CCommandLineInfo info;
    ProcessShellCommand(info);
  }
  void On100() { gCalls.push_back("app 100"); }
  void On103() { gCalls.push_back("app 103"); }
  DECLARE_RESPONSE_TABLE(CSampleApp);
};
DEFINE_RESPONSE_TABLE1(CSampleApp, CWinApp)
  ON_COMMAND(100, On100),
  ON_COMMAND(103, On103),
END_RESPONSE_TABLE;

struct Started {
  CSampleApp app;
  CSampleFrame* frame = nullptr;
  CSampleView* view = nullptr;
  CSampleDoc* doc = nullptr;
  Started() {
    gCalls.clear();
    app.InitInstance();
    frame = dynamic_cast<CSampleFrame*>(app.GetMainWindow());
    if (frame) view = dynamic_cast<CSampleView*>(frame->GetActiveView());
    if (view) doc = dynamic_cast<CSampleDoc*>(view->GetDocument());
  }
  // A form of the document made by the frame as its second view.
  CSampleForm* MakeForm() {
    CCreateContext context;
    context.m_pNewViewClass = DOCVIEW_RUNTIME_CLASS(CSampleForm);
    context.m_pCurrentDoc = doc;
    return dynamic_cast<CSampleForm*>(frame->CreateView(&context, AFX_IDW_PANE_FIRST + 1));
  }
};

}  // namespace

TEST(DocViewFrame, TheNewFileCommandMakesDocumentFrameAndViewFromTheTemplate) {
  Started s;
  ASSERT_NE(s.frame, nullptr);
  ASSERT_NE(s.view, nullptr);
  ASSERT_NE(s.doc, nullptr);
  EXPECT_TRUE(::IsWindowVisible(s.frame->HWindow));
  EXPECT_EQ(s.frame->GetClientWindow(), s.view);
  EXPECT_EQ(::GetDlgCtrlID(s.view->HWindow), AFX_IDW_PANE_FIRST);
  EXPECT_EQ(s.view->initialUpdates, 1);
  EXPECT_EQ(s.frame->GetActiveDocument(), s.doc);
  EXPECT_EQ(s.doc->GetTitle(), "Sample");
  char title[64] = {};
  ::GetWindowTextA(s.frame->HWindow, title, sizeof title);
  EXPECT_STREQ(title, "Sample");
  EXPECT_NE(::GetMenu(s.frame->HWindow), nullptr);
  std::string field;
  CDocTemplate* tmpl = s.app.GetDocTemplate(0);
  EXPECT_TRUE(tmpl->GetDocString(field, CDocTemplate::regFileTypeId));
  EXPECT_EQ(field, "Sample.Document");
  EXPECT_TRUE(tmpl->GetDocString(field, CDocTemplate::regFileTypeName));
  EXPECT_EQ(field, "Sample Document");
  EXPECT_TRUE(tmpl->GetDocString(field, CDocTemplate::filterName));
  EXPECT_EQ(field, "");
  EXPECT_EQ(tmpl->GetDocumentCount(), 1);
}

TEST(DocViewFrame, CommandsGoViewDocumentFrameApplication) {
  Started s;
  ASSERT_NE(s.doc, nullptr);
  struct Case {
    UINT id;
    const char* taker;
  } cases[] = {{100, "view 100"}, {101, "doc 101"}, {102, "frame 102"}, {103, "app 103"}, {104, nullptr}};
  for (const Case& c : cases) {
    gCalls.clear();
    ::SendMessageA(s.frame->HWindow, WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
    if (c.taker) {
      ASSERT_EQ(gCalls.size(), 1u) << c.id;
      EXPECT_EQ(gCalls[0], c.taker);
    } else {
      EXPECT_TRUE(gCalls.empty()) << c.id;
    }
  }
  // A click on a button of a bar is the same command.
  gCalls.clear();
  ::SendMessageA(s.frame->bar->buttons[1], BM_CLICK, 0, 0);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0], "frame 102");
}

TEST(DocViewFrame, ItemsFollowTheRouteAtIdle) {
  Started s;
  ASSERT_NE(s.doc, nullptr);
  HWND* b = s.frame->bar->buttons;
  s.doc->enableTwo = false;
  s.app.IdleAction(0);
  EXPECT_EQ(s.frame->bar->idleUpdates, 1);
  // 101: the document's enabler greys and checks it; 102: the frame handles it and has no
  // enabler; 104: nobody handles it.
  EXPECT_FALSE(::IsWindowEnabled(b[0]));
  EXPECT_EQ(::SendMessageA(b[0], BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(::IsWindowEnabled(b[1]));
  EXPECT_FALSE(::IsWindowEnabled(b[2]));
  // Later idle steps of the same pause leave the items alone.
  s.doc->enableTwo = true;
  s.app.IdleAction(1);
  EXPECT_EQ(s.frame->bar->idleUpdates, 1);
  EXPECT_FALSE(::IsWindowEnabled(b[0]));
  s.app.IdleAction(0);
  EXPECT_TRUE(::IsWindowEnabled(b[0]));

  // The menu goes the same way when it opens.
  HMENU popup = ::GetSubMenu(::GetMenu(s.frame->HWindow), 0);
  ASSERT_NE(popup, nullptr);
  s.doc->enableTwo = false;
  ::SendMessageA(s.frame->HWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  struct Item {
    UINT id;
    bool enabled;
    bool checked;
  } items[] = {{100, true, false}, {101, false, true}, {102, true, false}, {104, false, false}};
  for (const Item& it : items) {
    const UINT state = ::GetMenuState(popup, it.id, MF_BYCOMMAND);
    EXPECT_EQ((state & MF_GRAYED) == 0, it.enabled) << it.id;
    EXPECT_EQ((state & MF_CHECKED) != 0, it.checked) << it.id;
  }
}

TEST(DocViewFrame, UpdateAllViewsReachesTheOtherViewsWithTheHint) {
  CSampleDoc::deleted = 0;
  {
    Started s;
    ASSERT_NE(s.doc, nullptr);
    CCreateContext context;
    context.m_pNewViewClass = DOCVIEW_RUNTIME_CLASS(CSampleView);
    context.m_pCurrentDoc = s.doc;
    auto* second = dynamic_cast<CSampleView*>(s.frame->CreateView(&context, AFX_IDW_PANE_FIRST + 1));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(s.doc->GetViewCount(), 2);
    CSampleDoc object;
    s.doc->UpdateAllViews(s.view, 37, &object);
    EXPECT_TRUE(s.view->updates.empty());
    ASSERT_EQ(second->updates.size(), 1u);
    EXPECT_EQ(second->updates[0].sender, s.view);
    EXPECT_EQ(second->updates[0].hint, 37);
    EXPECT_EQ(second->updates[0].object, &object);
    s.doc->UpdateAllViews(nullptr, 5);
    ASSERT_EQ(s.view->updates.size(), 1u);
    EXPECT_EQ(s.view->updates[0].hint, 5);
    EXPECT_EQ(second->updates.size(), 2u);

    // The next-pane command (F6) makes the other view active; commands then start there.
    ::SendMessageA(s.frame->HWindow, WM_COMMAND, ID_NEXT_PANE, 0);
    EXPECT_EQ(s.frame->GetActiveView(), second);
    ::SendMessageA(s.frame->HWindow, WM_COMMAND, ID_PREV_PANE, 0);
    EXPECT_EQ(s.frame->GetActiveView(), s.view);

    // A view whose window goes leaves the document's list; with its last view the
    // document closes.
    second->Destroy(0);
    EXPECT_EQ(s.doc->GetViewCount(), 1);
    s.doc->UpdateAllViews(nullptr, 6);
    EXPECT_EQ(s.view->updates.size(), 2u);
    EXPECT_EQ(second->updates.size(), 2u);
    EXPECT_EQ(CSampleDoc::deleted, 0);
    s.frame->Destroy(0);
    EXPECT_EQ(CSampleDoc::deleted, 1);
    EXPECT_EQ(s.app.GetDocTemplate(0)->GetDocumentCount(), 0);
    EXPECT_EQ(s.frame->GetActiveView(), nullptr);
  }
}

TEST(DocViewFrame, TheMessageBarShowsPromptsAndTheIdleMessage) {
  Started s;
  ASSERT_NE(s.frame, nullptr);
  CStatusBar* bar = s.frame->GetMessageBar();
  ASSERT_EQ(bar, s.frame->status);
  HMENU popup = ::GetSubMenu(::GetMenu(s.frame->HWindow), 0);
  ::SendMessageA(s.frame->HWindow, WM_MENUSELECT, MAKEWPARAM(100, MF_STRING), reinterpret_cast<LPARAM>(popup));
  EXPECT_EQ(bar->GetText(), "一つ目の説明");
  ::SendMessageA(s.frame->HWindow, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(bar->GetText(), "ﾚﾃﾞｨ");
  ::SendMessageA(s.frame->HWindow, WM_SETMESSAGESTRING, 100, 0);
  EXPECT_EQ(bar->GetText(), "一つ目の説明");
  ::SendMessageA(s.frame->HWindow, WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>("text"));
  EXPECT_EQ(bar->GetText(), "text");
  ::SendMessageA(s.frame->HWindow, WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
  EXPECT_EQ(bar->GetText(), "ﾚﾃﾞｨ");
}

TEST(DocViewApp, CommandLineParametersAndTheHelpFile) {
  struct Recording : CCommandLineInfo {
    std::vector<std::string> seen;
    void ParseParam(const char* p, BOOL flag, BOOL last) override {
      seen.push_back(std::string(flag ? "flag " : "") + p + (last ? " last" : ""));
      CCommandLineInfo::ParseParam(p, flag, last);
    }
  } info;
  // The command line as the program got it.
  char* argv[] = {(char*)"x.exe", (char*)"C:\\a.jpg/90", (char*)"/nologo", (char*)"b.jpg", nullptr};
  const int savedArgc = __argc;
  char** savedArgv = __argv;
  __argc = 4;
  __argv = argv;
  struct App : CWinApp {
    std::vector<std::string> helpCalls;
    BOOL CallWinHelp(HWND, const char* file, UINT cmd, DWORD_PTR data) override {
      helpCalls.push_back(std::string(file) + " " + std::to_string(cmd) + " " + std::to_string(data));
      return TRUE;
    }
  } app;
  app.ParseCommandLine(info);
  __argc = savedArgc;
  __argv = savedArgv;
  EXPECT_EQ(info.seen, (std::vector<std::string>{"C:\\a.jpg/90", "flag nologo", "b.jpg last"}));
  EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
  EXPECT_EQ(info.m_strFileName, "C:\\a.jpg/90");

  // Help only when the file is there.
  char dir[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, dir);
  const std::string file = std::string(dir) + "docview_help.hlp";
  ::DeleteFileA(file.c_str());
  app.m_strHelpFilePath = file + ">PROC1";
  app.WinHelp(9219);
  EXPECT_TRUE(app.helpCalls.empty());
  HANDLE h = ::CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ::CloseHandle(h);
  app.WinHelp(9219);
  ::DeleteFileA(file.c_str());
  ASSERT_EQ(app.helpCalls.size(), 1u);
  EXPECT_EQ(app.helpCalls[0], file + ">PROC1 1 9219");
}

TEST(DocViewFrame, AFormViewIsItsTemplateAsAChildAndFollowsTheRoute) {
  Started s;
  ASSERT_NE(s.doc, nullptr);
  CSampleForm* form = s.MakeForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetDocument(), s.doc);
  EXPECT_EQ(::GetParent(form->HWindow), s.frame->HWindow);
  EXPECT_EQ(::GetDlgCtrlID(form->HWindow), AFX_IDW_PANE_FIRST + 1);
  const LONG style = ::GetWindowLongA(form->HWindow, GWL_STYLE);
  EXPECT_TRUE(style & WS_CHILD);
  EXPECT_FALSE(style & WS_CAPTION);
  EXPECT_EQ(form->edit->HWindow, ::GetDlgItem(form->HWindow, 120));
  ::SendMessageA(form->HWindow, WM_INITIALUPDATE, 0, 0);
  char text[32] = {};
  ::GetDlgItemTextA(form->HWindow, 120, text, sizeof text);
  EXPECT_STREQ(text, "初期");

  // At idle its buttons follow the document's route; with the frame as target and
  // disabling, one nobody handles is greyed.
  s.doc->enableTwo = false;
  s.app.IdleAction(0);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(form->HWindow, 101)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(form->HWindow, 104)));
  form->UpdateDialogControls(s.frame, TRUE);
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(form->HWindow, 102)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(form->HWindow, 104)));
  // A click on its button goes the frame's route.
  gCalls.clear();
  ::SendMessageA(::GetDlgItem(form->HWindow, 102), BM_CLICK, 0, 0);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0], "frame 102");

  // A slider of the form tells the form of its movement; the form itself does not scroll.
  gCalls.clear();
  HWND slider = ::GetDlgItem(form->HWindow, 130);
  ASSERT_NE(slider, nullptr);
  ::SendMessageA(form->HWindow, WM_HSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(slider));
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0], "form slid");

  // Smaller than its template it scrolls; as large it does not.
  const SIZE total = form->GetTotalSize();
  EXPECT_GT(total.cx, 200);
  EXPECT_GT(total.cy, 120);
  form->MoveWindow(TRect(0, 0, total.cx + 40, total.cy / 2), true);
  SCROLLINFO si = {sizeof si, SIF_ALL};
  ::GetScrollInfo(form->HWindow, SB_VERT, &si);
  EXPECT_EQ(si.nMax, total.cy - 1);
  ::SendMessageA(form->HWindow, WM_VSCROLL, SB_PAGEDOWN, 0);
  RECT button;
  ::GetWindowRect(::GetDlgItem(form->HWindow, 101), &button);
  ::MapWindowPoints(nullptr, form->HWindow, reinterpret_cast<POINT*>(&button), 2);
  EXPECT_LT(button.top, 0);
  form->MoveWindow(TRect(0, 0, total.cx + 40, total.cy + 40), true);
  ::GetWindowRect(::GetDlgItem(form->HWindow, 101), &button);
  ::MapWindowPoints(nullptr, form->HWindow, reinterpret_cast<POINT*>(&button), 2);
  EXPECT_GT(button.top, 0);
}

// Views made in a splitter's panes show the context's document, as the frame's own view
// does: they hear its updates, and the route of a pane's view reaches the document.
TEST(DocViewFrame, ASplittersViewsJoinTheContextsDocument) {
  Started s;
  ASSERT_NE(s.doc, nullptr);
  const int before = s.doc->GetViewCount();
  auto* splitter = new CSplitterWnd;
  ASSERT_TRUE(splitter->CreateStatic(s.frame, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST + 2));
  CCreateContext context;
  context.m_pCurrentDoc = s.doc;
  ASSERT_TRUE(splitter->CreateView(0, 0, DOCVIEW_RUNTIME_CLASS(CSampleView), SIZE{100, 0}, &context));
  ASSERT_TRUE(splitter->CreateView(0, 1, DOCVIEW_RUNTIME_CLASS(CSampleForm), SIZE{0, 0}, &context));
  auto* view = dynamic_cast<CSampleView*>(splitter->GetPane(0, 0));
  auto* form = dynamic_cast<CSampleForm*>(splitter->GetPane(0, 1));
  ASSERT_TRUE(view && form);
  EXPECT_EQ(view->GetDocument(), s.doc);
  EXPECT_EQ(form->GetDocument(), s.doc);
  EXPECT_EQ(s.doc->GetViewCount(), before + 2);
  EXPECT_EQ(::GetParent(form->HWindow), splitter->HWindow);
  s.doc->UpdateAllViews(nullptr, 7, nullptr);
  ASSERT_EQ(view->updates.size(), 1u);
  EXPECT_EQ(view->updates[0].hint, 7);
  gCalls.clear();
  EXPECT_TRUE(view->OnCmdMsg(101, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"doc 101"}));
  // The focus the frame gets goes on to its active view, wherever the view lies.
  s.frame->SetActiveView(view, FALSE);
  ::SetFocus(s.frame->HWindow);
  EXPECT_EQ(::GetFocus(), view->HWindow);
  // A pane made again leaves the document with its old view, and the frame forgets the old
  // view when it was the active one: the next pane is found among the views there are.
  s.frame->SetActiveView(view, FALSE);
  ASSERT_TRUE(splitter->CreateView(0, 0, DOCVIEW_RUNTIME_CLASS(CSampleView), SIZE{100, 0}, &context));
  EXPECT_EQ(s.doc->GetViewCount(), before + 2);
  EXPECT_EQ(s.frame->GetActiveView(), nullptr);
  s.frame->OnNextPane();
  EXPECT_NE(s.frame->GetActiveView(), nullptr);
}

// A key the frame has an accelerator for works from a form's control: the frame's
// accelerators come before the form's dialog keys.
TEST(DocViewFrame, TheFramesAcceleratorsComeBeforeAFormsDialogKeys) {
  Started s;
  ASSERT_NE(s.doc, nullptr);
  CSampleForm* form = s.MakeForm();
  ASSERT_NE(form, nullptr);
  ACCEL keys[] = {{FVIRTKEY, VK_F6, 102}, {FVIRTKEY | FSHIFT, VK_F6, 103}};
  HACCEL table = ::CreateAcceleratorTableA(keys, 2);
  HACCEL old = s.frame->HAccel;
  s.frame->HAccel = table;
  const struct {
    UINT message;
    WPARAM key;
    bool taken;
    const char* call;
  } rows[] = {
      {WM_KEYDOWN, VK_F6, true, "frame 102"},
      {WM_KEYDOWN, VK_TAB, true, nullptr},  // the form's own dialog key
  };
  for (const auto& row : rows) {
    gCalls.clear();
    MSG msg = {form->edit->HWindow, row.message, row.key, 0};
    EXPECT_EQ(s.app.ProcessAppMsg(msg), row.taken) << row.key;
    if (row.call) {
      EXPECT_EQ(gCalls, (std::vector<std::string>{row.call})) << row.key;
    } else {
      EXPECT_TRUE(gCalls.empty()) << row.key;
    }
  }
  s.frame->HAccel = old;
  ::DestroyAcceleratorTable(table);
}
