// RDocData in the retouch program: the OLE 1 records, the title a container gave an
// embedded document, its views and the File menu that follows the served state.
#include "framework/RDocData.h"

#include "framework/FrameworkIds.h"
#include "framework/RDocAppl.h"
#include "framework/RDocPane.h"
#include "framework/RDocText.h"
#include "framework/RDocWind.h"
#include "platform/classlib/TWindow.h"
#include "platform/Sjis.h"

RDocData::RDocData(RDocAppl* application) : application_(application) {
  // The records are filled before the document joins the list, so a listed document has them
  // ready.
  FillDocRecords(docRecord_, objectRecord_, this);
  if (application_) application_->AddDocument(this);
}

RDocData::~RDocData() {
  // Windows delete themselves out of the list (their destructor calls RemoveWindow).
  while (RDocWind* w = windows_.First()) {
    w->Destroy(0);
    delete w;
  }
  // The records stop pointing at this document before its memory goes.
  docRecord_.owner = nullptr;
  objectRecord_.owner = nullptr;
  // Last, so that the document stays listed while its windows are being destroyed.
  if (application_) application_->RemoveDocument(this);
}

void RDocData::GetTitle(char* out) {
  // An embedded document has no file name of its own to show, so it takes the container's title.
  // This branch leaves untitled_ as it was; the two below set it.
  if (served_ && !linked_) {
    lstrcpynA(out, hostTitle_.c_str(), MAX_PATH);
    return;
  }
  if (!path_.empty()) {
    lstrcpynA(out, sjis::FileNamePart(path_.c_str()), MAX_PATH);
    untitled_ = false;
    return;
  }
  LoadDocText(application_, IDS_UNTITLED_IMAGE, out, MAX_PATH);
  untitled_ = true;
}

void RDocData::InvalidateViews(RDocView* except) {
  for (RDocWind* w = windows_.First(); w; w = w->listNext) {
    RDocPane* pane = w->GetPane();
    TWindow* view = pane ? pane->GetViewWindow() : nullptr;
    if (view && view != (TWindow*)except && view->GetHandle()) {
      ::InvalidateRect(view->GetHandle(), nullptr, FALSE);
    }
  }
}

void RDocData::ActivateWindow(RDocWind* window) {
  if (application_ && application_->ActiveDocument() == this) return;
  windows_.MoveToFront(window);
  if (application_) application_->ActivateDocument(this);
}

// Switches the Close and Save items of the File menu between their embedded and ordinary forms. It
// does nothing without a main window or a menu.
void RDocData::UpdateFileMenu() {
  if (!application_ || !application_->GetMainWindow()) return;
  HMENU bar = ::GetMenu(application_->GetMainWindow()->GetHandle());
  if (!bar) return;
  HMENU file = nullptr;
  for (int i = GetMenuItemCount(bar) - 1; i >= 0 && !file; --i) {
    HMENU sub = GetSubMenu(bar, i);
    // The File menu is recognised by holding the Exit command, not by its position. GetMenuState
    // returns (UINT)-1 for a command that is absent.
    if (sub && GetMenuState(sub, kCmdExit, MF_BYCOMMAND) != (UINT)-1) file = sub;
  }
  if (!file) return;
  const bool embedded = served_ && !linked_;
  // The id the save item carries before the switch. For an embedded document that is kCmdFileSave;
  // once it has become kCmdUpdateContainer, a second call no longer finds kCmdFileSave and returns
  // without changing anything.
  const UINT saveNow = embedded ? kCmdFileSave : kCmdUpdateContainer;
  if (GetMenuState(file, kCmdFileClose, MF_BYCOMMAND) == (UINT)-1 ||
      GetMenuState(file, saveNow, MF_BYCOMMAND) == (UINT)-1) {
    return;
  }
  char text[128];
  LoadDocText(application_, embedded ? IDS_MENU_CLOSE_RETURN : IDS_MENU_CLOSE, text, sizeof text);
  ModifyMenuA(file, kCmdFileClose, MF_BYCOMMAND | MF_STRING, kCmdFileClose, text);
  const UINT saveNew = embedded ? kCmdUpdateContainer : kCmdFileSave;
  LoadDocText(application_, embedded ? IDS_MENU_UPDATE : IDS_MENU_SAVE, text, sizeof text);
  // Replaces the command id along with the text, so the item also sends a different command from
  // now on.
  ModifyMenuA(file, saveNow, MF_BYCOMMAND | MF_STRING, saveNew, text);
}
