/*
 * Keeps the application's list of documents and turns posted close requests into closings. A
 * request carries a bare pointer, so the handler first looks it up in the list and only then hands
 * it to DocumentWindowClosing or DocumentReleased, which each build defines for itself.
 * AddDocument and ActivateDocument keep active_ at the head of the list, which is also where the
 * walks over the documents start.
 */
#include "framework/RDocAppl.h"

#include <stdlib.h>

#include "framework/FrameworkIds.h"
#include "framework/RDocData.h"
#include "framework/RDocWind.h"
#include "platform/classlib/TFrameWindow.h"

DEFINE_RESPONSE_TABLE1(RDocAppl, TApplication)
  EV_MESSAGE(kMsgDocWindowClosing, EvDocWindowClosing),
  EV_MESSAGE(kMsgDocumentReleased, EvDocumentReleased),
END_RESPONSE_TABLE;

TFrameWindow* RDocAppl::MainFrame() const { return dynamic_cast<TFrameWindow*>(GetMainWindow()); }

RDocAppl* GetDocAppl() { return dynamic_cast<RDocAppl*>(TApplication::Current()); }

bool RDocAppl::CanClose() {
  TFrameWindow* main = MainFrame();
  TWindow* client = main ? main->GetClientWindow() : nullptr;
  if (client && client->GetHandle()) {
    for (HWND h = ::GetWindow(client->GetHandle(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      RDocWind* w = dynamic_cast<RDocWind*>(TWindow::GetWindowPtr(h));
      // A document shown in several windows is asked once, through its first window. Children of
      // the client that are no document windows, or have no document, are passed over.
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

void RDocAppl::ActivateDocument(RDocData* document) {
  if (document == active_) return;
  documents_.MoveToFront(document);
  active_ = document;
}

void RDocAppl::DeleteDocument(RDocData* document, bool wasServed) {
  // The destructor takes the document off the list, so the count below no longer includes it. The
  // served state comes in as a parameter because the document cannot be read after this line.
  if (!IsUnlisted(document)) delete document;
  if (wasServed && documents_.Count() == 0) {
    if (TWindow* main = GetMainWindow()) main->PostMessage(WM_COMMAND, kCmdExit, 0);
  }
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
  // The pointer is only compared until it is known to be listed, since the document may have been
  // deleted after the message was posted.
  if (IsListed(doc)) DocumentReleased(doc);
  return 0;
}
