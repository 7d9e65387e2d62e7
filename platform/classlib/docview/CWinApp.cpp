/*
 * Runs the program and makes its documents, each with a frame and a first view. The command line
 * is parsed into a shell command, which the first template carries out by creating the document,
 * then the frame with its view, then loading the content and updating the views. CWinApp owns the
 * templates, and a template deletes the documents still in its list when it goes. Run ends in
 * TermInstance, which deletes the main window before the templates.
 */
#include "platform/classlib/docview/CWinApp.h"

#include <algorithm>
#include <cstdlib>

#include "platform/classlib/docview/CFrameWnd.h"

// ---- command line ------------------------------------------------------------------------

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL) {
  // Only the first parameter that is no flag counts: "/x a.txt b.txt" opens a.txt, and b.txt is
  // ignored.
  if (flag || !m_strFileName.empty()) return;
  m_strFileName = param;
  m_nShellCommand = FileOpen;
}

// ---- templates ---------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT resId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : resId_(resId), docClass_(docClass), frameClass_(frameClass), viewClass_(viewClass) {}

CDocTemplate::~CDocTemplate() {
  std::vector<CDocument*> docs;
  // The list is emptied and each template_ cleared before the delete, so that the document's
  // destructor does not call RemoveDocument on a template being destroyed.
  docs.swap(docs_);
  for (CDocument* d : docs) {
    d->template_ = nullptr;
    delete d;
  }
}

// Fields are separated by newlines and counted from 0. For "A\nB\nC" and index 1 the loop moves
// start to 2, end is 3, and text becomes "B". The last field runs to the end of the string; an
// empty field still returns TRUE.
BOOL CDocTemplate::GetDocString(std::string& text, DocStringIndex index) const {
  text.clear();
  char buffer[1024] = {};
  if (::LoadStringA(::GetModuleHandleA(nullptr), resId_, buffer, sizeof buffer) <= 0) return FALSE;
  std::string all = buffer;
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const size_t line = all.find('\n', start);
    if (line == std::string::npos) return FALSE;
    start = line + 1;
  }
  const size_t end = all.find('\n', start);
  text = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return TRUE;
}

void CDocTemplate::AddDocument(CDocument* doc) {
  if (std::find(docs_.begin(), docs_.end(), doc) == docs_.end()) docs_.push_back(doc);
  doc->template_ = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
  docs_.erase(std::remove(docs_.begin(), docs_.end(), doc), docs_.end());
  if (doc->template_ == this) doc->template_ = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
  CObject* made = docClass_ ? docClass_->CreateObject() : nullptr;
  auto* doc = dynamic_cast<CDocument*>(made);
  if (!doc) {
    // The object may be of another class than CDocument, so it is deleted through the pointer it
    // was made with; null is harmless here.
    delete made;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd*) {
  CObject* made = frameClass_ ? frameClass_->CreateObject() : nullptr;
  auto* frame = dynamic_cast<CFrameWnd*>(made);
  if (!frame) {
    delete made;
    return nullptr;
  }
  // The context lives on the stack, so the frame and its views may use it only while LoadFrame
  // runs.
  CCreateContext context;
  context.m_pNewViewClass = viewClass_;
  context.m_pCurrentDoc = doc;
  context.m_pNewDocTemplate = this;
  context.m_pCurrentFrame = frame;
  if (!frame->LoadFrame(resId_, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, nullptr, &context)) {
    delete frame;
    return nullptr;
  }
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
  frame->InitialUpdateFrame(doc, makeVisible);
}

CDocument* CDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
  CDocument* doc = CreateNewDocument();
  if (!doc) return nullptr;
  // The document must outlive a frame that fails half-way: it is closed here, not by
  // its views going.
  const BOOL autoDelete = doc->m_bAutoDelete;
  doc->m_bAutoDelete = FALSE;
  CFrameWnd* frame = CreateNewFrame(doc, nullptr);
  if (!frame) {
    delete doc;
    return nullptr;
  }
  // The program's first frame is its main window.
  TApplication* app = TApplication::Current();
  if (app && !app->GetMainWindow()) app->SetMainWindow(frame);
  if (!(path ? doc->OnOpenDocument(path) : doc->OnNewDocument())) {
    // The order matters: the application forgets the frame before it is deleted, and the document
    // goes last because the views leave it while their frame is destroyed.
    if (app && app->GetMainWindow() == frame) app->SetMainWindow(nullptr);
    frame->Destroy(0);
    delete frame;
    delete doc;
    return nullptr;
  }
  doc->m_bAutoDelete = autoDelete;
  std::string title;
  if (GetDocString(title, windowTitle)) doc->SetTitle(title.c_str());
  // Comes after loading, so the first update of the views sees the document's content.
  InitialUpdateFrame(frame, doc, makeVisible);
  return doc;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
  if (docs_.empty()) return CDocTemplate::OpenDocumentFile(path, makeVisible);
  // The open document starts again in its frame once the user let go of it.
  CDocument* doc = docs_.front();
  // A refusal here returns null with the open document untouched.
  if (!doc->SaveModified()) return nullptr;
  doc->DeleteContents();
  if (!(path ? doc->OnOpenDocument(path) : doc->OnNewDocument())) return nullptr;
  doc->UpdateAllViews(nullptr);
  return doc;
}

// ---- application ---------------------------------------------------------------------------

namespace {
CWinApp* gWinApp = nullptr;
}

DEFINE_RESPONSE_TABLE1(CWinApp, TApplication)
  EV_COMMAND(ID_FILE_NEW, OnFileNew),
END_RESPONSE_TABLE;

CWinApp::CWinApp(const char* appName) : TApplication(appName), m_pszAppName(nullptr) {
  if (appName) appName_ = appName;
  // Points into appName_, so that string must not change while the name is in use. A null appName
  // gives an empty name, not a null pointer.
  m_pszAppName = appName_.c_str();
  gWinApp = this;
}

CWinApp::~CWinApp() {
  // Frames before documents: views tell their document they are going.
  delete SetMainWindow(nullptr);
  templates_.clear();
  if (gWinApp == this) gWinApp = nullptr;
}

CWinApp* CWinApp::Current() { return gWinApp; }

void CWinApp::InitInstance() {}

int CWinApp::Run() {
  if (!hPrevInstance) InitApplication();
  InitInstance();
  // A start that made no main window ends the program.
  if (!GetMainWindow() || !GetMainWindow()->GetHandle()) return TermInstance(-1);
  return TermInstance(MessageLoop());
}

// Run ends here on both paths, with -1 when there is no main window. Clearing the templates
// deletes the documents that did not close with their last view.
int CWinApp::TermInstance(int status) {
  delete SetMainWindow(nullptr);
  templates_.clear();
  return TApplication::TermInstance(status);
}

bool CWinApp::IdleAction(long idleCount) { return OnIdle(idleCount) != FALSE; }

BOOL CWinApp::OnIdle(long count) {
  if (count == 0)
    if (CFrameWnd* frame = GetMainFrame()) frame->IdleUpdateCmdUI();
  // The qualified call is needed: IdleAction of this class calls OnIdle, so an unqualified one
  // would recurse without end.
  return TApplication::IdleAction(count) ? TRUE : FALSE;
}

// Takes ownership, so the caller must not delete the template. The first one added serves new
// documents and the shell command.
void CWinApp::AddDocTemplate(CDocTemplate* tmpl) { templates_.emplace_back(tmpl); }

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  for (int i = 1; i < __argc; ++i) {
    const char* param = __argv[i];
    const BOOL flag = param[0] == '-' || param[0] == '/';
    info.ParseParam(flag ? param + 1 : param, flag, i + 1 == __argc);
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // The command route goes first, with OnFileNew as the fallback. Neither reports whether a
      // document was made, so the main window is the test of success.
      if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
      return GetMainWindow() != nullptr;
    case CCommandLineInfo::FileOpen:
      return !templates_.empty() && templates_.front()->OpenDocumentFile(info.m_strFileName.c_str()) &&
             GetMainWindow() != nullptr;
    default:
      return TRUE;
  }
}

void CWinApp::OnFileNew() {
  if (!templates_.empty()) templates_.front()->OpenDocumentFile(nullptr);
}

CFrameWnd* CWinApp::GetMainFrame() const { return dynamic_cast<CFrameWnd*>(GetMainWindow()); }

void CWinApp::WinHelp(DWORD_PTR data, UINT cmd) {
  // For "a.hlp>main" the file checked is "a.hlp", while the help call gets the whole string.
  // Without a ">" find returns npos and substr keeps everything.
  if (m_strHelpFilePath.empty()) return;
  // The file up to a secondary window's name (">name").
  std::string file = m_strHelpFilePath.substr(0, m_strHelpFilePath.find('>'));
  if (::GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  HWND owner = GetMainWindow() ? GetMainWindow()->HWindow : nullptr;
  CallWinHelp(owner, m_strHelpFilePath.c_str(), cmd, data);
}

BOOL CWinApp::CallWinHelp(HWND owner, const char* file, UINT cmd, DWORD_PTR data) {
  return ::WinHelpA(owner, file, cmd, data);
}

BOOL CWinApp::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  return DispatchCmd(*this, id, code, extra, handlerInfo);
}
