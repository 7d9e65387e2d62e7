// RDocAppl in the retouch program: the OLE 1 server's start and end, the active view's idle
// step and the closing of served documents.
#include "framework/RDocAppl.h"

#include "framework/FrameworkHost.h"
#include "framework/RDocData.h"
#include "framework/RDocPane.h"
#include "framework/RDocView.h"
#include "framework/RDocWind.h"

RDocAppl::RDocAppl(const char* title) : TApplication(title) {
  FillServerRecord(serverRecord_, this);
  const CommandLineScan scan = ScanCommandLine(__argc, __argv);
  embedding_ = scan.embedding;
  embeddingFile_ = scan.embeddingFile;
  if (scan.oneShot) GetFrameworkHost().EnterOneShotMode();
}

// Each document's destructor calls RemoveDocument, so First() gives another document every time
// round and the loop ends with the list empty. This has to happen while documents_ still exists,
// hence here and not in the base destructor.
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
  // A null class name, as GetOleClassName returns here, means that no server is registered.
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

// The open, create and edit requests are refused with a generic error, and the document pointer of
// the caller is not written.
ole1::Status RDocAppl::ServerOpen(ole1::LHServerDoc, const char*, ole1::ServerDoc**) { return ole1::kErrorGeneric; }
ole1::Status RDocAppl::ServerCreate(ole1::LHServerDoc, const char*, ole1::ServerDoc**) { return ole1::kErrorGeneric; }
ole1::Status RDocAppl::ServerCreateFromTemplate(ole1::LHServerDoc, const char*, const char*, ole1::ServerDoc**) {
  return ole1::kErrorGeneric;
}
ole1::Status RDocAppl::ServerEdit(ole1::LHServerDoc, const char*, ole1::ServerDoc**) { return ole1::kErrorGeneric; }
ole1::Status RDocAppl::ServerExecute(HGLOBAL) { return ole1::kErrorCommand; }

bool RDocAppl::IdleAction(long idleCount) {
  bool more = TApplication::IdleAction(idleCount);
  if (active_) {
    if (active_->UpdateTitleState()) more = true;
    RDocWind* w = active_->FirstWindow();
    RDocPane* pane = w ? w->GetPane() : nullptr;
    TWindow* view = pane ? pane->GetViewWindow() : nullptr;
    // Only the first window's view of the active document gets an idle step. A true result from
    // the title check, the view or the base class is enough to report more work.
    if (view && view->IdleAction(idleCount)) more = true;
  }
  return more;
}

void RDocAppl::RemoveDocument(RDocData* document) {
  documents_.Remove(document);
  active_ = documents_.First();
}

void RDocAppl::DocumentWindowClosing(RDocWind* window, int code) {
  if (!window || !window->CanClose()) return;
  RDocData* doc = window->GetDocument();
  // Closing the last window closes the document, so the document is asked and may refuse. With two
  // windows open, only the given one goes and the document is not asked.
  if (doc && doc->CountWindows() <= 1) {
    if (!doc->CanClose(true)) return;
    // Read before the deletion, because DeleteDocument needs the answer once the document is gone.
    const bool served = doc->IsServed();
    doc->NotifyClient(ole1::kNotifyClosed);
    doc->RevokeAndWait();
    DeleteDocument(doc, served);
    // The document's destructor has already destroyed and deleted the window, so the lines below
    // must not touch it again.
    return;
  }
  window->Destroy(code);
  delete window;
}

void RDocAppl::DocumentReleased(RDocData* document) {
  // IsServed is read before the list is checked, so the caller must pass a document that still
  // exists, listed or not.
  DeleteDocument(document, document->IsServed());
}
