// RDocAppl in the album program: the view mode follows the active document window and
// falls back to the default when the last document goes.
#include "framework/RDocAppl.h"

#include "framework/RDocData.h"
#include "framework/RDocWind.h"
#include "platform/classlib/TFrameWindow.h"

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

bool RDocAppl::IdleAction(long idleCount) {
  bool more = TApplication::IdleAction(idleCount);
  if (active_ && active_->UpdateTitleState()) more = true;
  return more;
}

void RDocAppl::RemoveDocument(RDocData* document) {
  documents_.Remove(document);
  active_ = documents_.First();
  if (documents_.Count() == 0) SetViewMode(0);
}

void RDocAppl::DocumentWindowClosing(RDocWind* window, int code) {
  if (!window || !window->CanClose()) return;
  window->Destroy(code);
  delete window;
}

void RDocAppl::DocumentReleased(RDocData* document) { delete document; }
