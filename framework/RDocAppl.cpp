#include "framework/RDocAppl.h"

#include <stdlib.h>

#include "framework/FrameworkIds.h"
#include "framework/RDocData.h"
#include "framework/RDocPane.h"
#include "framework/RDocWind.h"
#include "platform/classlib/TFrameWindow.h"
#ifndef FRAMEWORK_ALBUM_BUILD
#include "framework/FrameworkHost.h"
#include "framework/RDocView.h"
#endif

DEFINE_RESPONSE_TABLE1(RDocAppl, TApplication)
  EV_MESSAGE(kMsgDocWindowClosing, EvDocWindowClosing),
  EV_MESSAGE(kMsgDocumentReleased, EvDocumentReleased),
END_RESPONSE_TABLE;

TFrameWindow* RDocAppl::MainFrame() const { return dynamic_cast<TFrameWindow*>(GetMainWindow()); }

RDocAppl* GetDocAppl() { return dynamic_cast<RDocAppl*>(TApplication::Current()); }

#ifdef FRAMEWORK_ALBUM_BUILD

RDocAppl::RDocAppl(const char* title, int defaultViewMode)
    : TApplication(title),
      argc_(__argc),
      argv_(__argv),
      defaultViewMode_(defaultViewMode),
      viewMode_(defaultViewMode) {}

RDocAppl::~RDocAppl() {
  while (RDocData* doc = documents_.First()) delete doc;
}

// The view mode is the resource id of the main window's menu.
void RDocAppl::SetViewMode(int mode) {
  if (mode == 0) mode = defaultViewMode_;
  if (mode == viewMode_) return;
  viewMode_ = mode;
  if (TFrameWindow* main = MainFrame()) main->AssignMenu(mode);
}

#else

RDocAppl::RDocAppl(const char* title) : TApplication(title) {
  FillServerRecord(serverRecord_, this);
  const CommandLineScan scan = ScanCommandLine(__argc, __argv);
  embedding_ = scan.embedding;
  embeddingFile_ = scan.embeddingFile;
  if (scan.oneShot) GetFrameworkHost().EnterOneShotMode();
}

RDocAppl::~RDocAppl() {
  while (RDocData* doc = documents_.First()) delete doc;
  RevokeServer();
  serverRecord_.owner = nullptr;
}

const char* RDocAppl::GetOleClassName() { return nullptr; }

void RDocAppl::InitInstance() {
  NativeClipboardFormat();
  OwnerLinkClipboardFormat();
  ObjectLinkClipboardFormat();
  if (const char* name = GetOleClassName()) server_ = RegisterServer(name);
  TApplication::InitInstance();
}

int RDocAppl::TermInstance(int status) {
  for (RDocData* doc = documents_.First(); doc; doc = doc->listNext) {
    doc->NotifyClient(ole1::kNotifyClosed);
    doc->RevokeAndWait();
  }
  return TApplication::TermInstance(status);
}

int RDocAppl::CountFileDocuments() {
  int n = 0;
  for (RDocData* doc = documents_.First(); doc; doc = doc->listNext) {
    if (!doc->IsServed()) ++n;
  }
  return n;
}

ole1::Status RDocAppl::ServerOpen(ole1::LHServerDoc, const char*, ole1::ServerDoc**) { return ole1::kErrorGeneric; }
ole1::Status RDocAppl::ServerCreate(ole1::LHServerDoc, const char*, ole1::ServerDoc**) { return ole1::kErrorGeneric; }
ole1::Status RDocAppl::ServerCreateFromTemplate(ole1::LHServerDoc, const char*, const char*, ole1::ServerDoc**) {
  return ole1::kErrorGeneric;
}
ole1::Status RDocAppl::ServerEdit(ole1::LHServerDoc, const char*, ole1::ServerDoc**) { return ole1::kErrorGeneric; }
ole1::Status RDocAppl::ServerExecute(HGLOBAL) { return ole1::kErrorCommand; }

#endif

bool RDocAppl::CanClose() {
  TFrameWindow* main = MainFrame();
  TWindow* client = main ? main->GetClientWindow() : nullptr;
  if (client && client->GetHandle()) {
    for (HWND h = ::GetWindow(client->GetHandle(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      RDocWind* w = dynamic_cast<RDocWind*>(TWindow::GetWindowPtr(h));
      if (!w || !w->GetDocument() || w->GetDocument()->FirstWindow() != w) continue;
      if (!w->GetDocument()->CanClose(false)) return false;
    }
  }
  return TApplication::CanClose();
}

int RDocAppl::MessageLoop() {
  running_ = true;
  const int result = TApplication::MessageLoop();
  running_ = false;
  return result;
}

bool RDocAppl::IdleAction(long idleCount) {
  bool more = TApplication::IdleAction(idleCount);
  if (active_) {
    if (active_->UpdateTitleState()) more = true;
#ifndef FRAMEWORK_ALBUM_BUILD
    RDocWind* w = active_->FirstWindow();
    RDocPane* pane = w ? w->GetPane() : nullptr;
    TWindow* view = pane ? pane->GetViewWindow() : nullptr;
    if (view && view->IdleAction(idleCount)) more = true;
#endif
  }
  return more;
}

void RDocAppl::RepaintOtherDocuments(RDocData* except) {
  for (RDocData* doc = documents_.First(); doc; doc = doc->listNext) {
    if (doc != except) doc->RefreshWindows(nullptr);
  }
}

RDocData* RDocAppl::DocumentAt(int index) { return documents_.At(index); }
bool RDocAppl::IsListed(const RDocData* document) const { return documents_.Contains(document); }
bool RDocAppl::CursorValid() const { return documents_.CursorValid(); }

void RDocAppl::AddDocument(RDocData* document) {
  documents_.Append(document);
  ++created_;
  active_ = documents_.First();
}

void RDocAppl::RemoveDocument(RDocData* document) {
  documents_.Remove(document);
  active_ = documents_.First();
#ifdef FRAMEWORK_ALBUM_BUILD
  if (documents_.Count() == 0) SetViewMode(0);
#endif
}

void RDocAppl::ActivateDocument(RDocData* document) {
  if (document == active_) return;
  documents_.MoveToFront(document);
  active_ = document;
}

bool RDocAppl::IsUnlisted(RDocData* document) {
  for (int i = 0; RDocData* d = documents_.At(i); ++i) {
    if (d == document) return false;
  }
  return true;
}

void RDocAppl::DeleteDocument(RDocData* document, bool wasServed) {
  if (IsListed(document)) delete document;
  if (wasServed && documents_.Count() == 0) {
    if (TWindow* main = GetMainWindow()) main->PostMessage(WM_COMMAND, kCmdExit, 0);
  }
}

void RDocAppl::DocumentWindowClosing(RDocWind* window, int code) {
  if (!window || !window->CanClose()) return;
#ifndef FRAMEWORK_ALBUM_BUILD
  RDocData* doc = window->GetDocument();
  if (doc && doc->CountWindows() <= 1) {
    if (!doc->CanClose(true)) return;
    const bool served = doc->IsServed();
    doc->NotifyClient(ole1::kNotifyClosed);
    doc->RevokeAndWait();
    DeleteDocument(doc, served);
    return;
  }
#endif
  window->Destroy(code);
  delete window;
}

void RDocAppl::DocumentReleased(RDocData* document) {
#ifdef FRAMEWORK_ALBUM_BUILD
  delete document;
#else
  DeleteDocument(document, document->IsServed());
#endif
}

// A window may already be gone when its close request arrives (its document closed first).
LRESULT RDocAppl::EvDocWindowClosing(WPARAM code, LPARAM window) {
  RDocWind* w = reinterpret_cast<RDocWind*>(window);
  for (RDocData* doc = documents_.First(); doc; doc = doc->listNext) {
    for (int i = 0; RDocWind* x = doc->WindowAt(i); ++i) {
      if (x == w) {
        DocumentWindowClosing(w, (int)code);
        return 0;
      }
    }
  }
  return 0;
}

LRESULT RDocAppl::EvDocumentReleased(WPARAM, LPARAM document) {
  RDocData* doc = reinterpret_cast<RDocData*>(document);
  if (IsListed(doc)) DocumentReleased(doc);
  return 0;
}
