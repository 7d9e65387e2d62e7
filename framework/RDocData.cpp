#include "framework/RDocData.h"

#include <cstring>

#include "framework/FrameworkIds.h"
#include "framework/RDocAppl.h"
#include "framework/RDocPane.h"
#include "framework/RDocWind.h"
#include "platform/classlib/TFrameWindow.h"
#include "platform/Sjis.h"

RDocData::RDocData(RDocAppl* application) : application_(application) {
#ifndef FRAMEWORK_ALBUM_BUILD
  FillDocRecords(docRecord_, objectRecord_, this);
#endif
  if (application_) application_->AddDocument(this);
}

RDocData::~RDocData() {
  // Windows delete themselves out of the list (their destructor calls RemoveWindow).
  while (RDocWind* w = windows_.First()) {
    w->Destroy(0);
    delete w;
  }
#ifndef FRAMEWORK_ALBUM_BUILD
  docRecord_.owner = nullptr;
  objectRecord_.owner = nullptr;
#endif
  if (application_) application_->RemoveDocument(this);
}

RDocWind* RDocData::WindowAt(int index) { return windows_.At(index); }
bool RDocData::CursorValid() const { return windows_.CursorValid(); }

bool RDocData::IsTitled() { return titled_; }
bool RDocData::IsModified() { return modified_; }
#ifdef FRAMEWORK_ALBUM_BUILD
void RDocData::SetTitled(bool titled) { titled_ = titled; }
void RDocData::SetModified(bool modified) { modified_ = modified; }
#endif
bool RDocData::CanClose(bool) { return true; }

void RDocData::SetPath(const char* path) {
  if (!path || !*path) {
    path_.clear();
  } else {
    if (path_ == path) return;
    char full[MAX_PATH];
    char* filePart = nullptr;
    DWORD n = GetFullPathNameA(path, sizeof full, full, &filePart);
    const char* stored = (n > 0 && n < sizeof full) ? full : path;
    // A relative name given again is the same file as the full path stored from it.
    if (path_ == stored) return;
    path_ = stored;
  }
  RefreshTitle();
}

void RDocData::SetFormatName(const char* name) {
  if (!name || !*name) {
    formatName_.clear();
  } else if (formatName_ != name) {
    formatName_ = name;
  }
}

namespace {

// The file name with its extension, walking the path lead-byte aware.
const char* FileNamePart(const char* path) { return sjis::FileNamePart(path); }

void LoadText(RDocAppl* app, UINT id, char* out, int size) {
  HINSTANCE inst = app ? app->GetInstance() : GetModuleHandleA(nullptr);
  if (LoadStringA(inst, id, out, size) <= 0) out[0] = 0;
}

}  // namespace

void RDocData::GetTitle(char* out) {
#ifndef FRAMEWORK_ALBUM_BUILD
  if (served_ && !linked_) {
    lstrcpynA(out, hostTitle_.c_str(), MAX_PATH);
    return;
  }
#endif
  if (!path_.empty()) {
    lstrcpynA(out, FileNamePart(path_.c_str()), MAX_PATH);
#ifndef FRAMEWORK_ALBUM_BUILD
    untitled_ = false;
#endif
    return;
  }
#ifdef FRAMEWORK_ALBUM_BUILD
  LoadText(application_, IDS_NO_CATEGORY, out, MAX_PATH);
#else
  LoadText(application_, IDS_UNTITLED_IMAGE, out, MAX_PATH);
  untitled_ = true;
#endif
}

void RDocData::RefreshTitle() {
  char buf[MAX_PATH];
  GetTitle(buf);
  title_ = buf;
  for (RDocWind* w = windows_.First(); w; w = w->listNext) w->UpdateCaption();
}

bool RDocData::UpdateTitleState() {
  const bool titled = IsTitled();
  const bool modified = IsModified();
  if (titled == titled_ && modified == modified_) return false;
  titled_ = titled;
  modified_ = modified;
  for (RDocWind* w = windows_.First(); w; w = w->listNext) w->UpdateCaption();
  return true;
}

void RDocData::RefreshWindows(RDocWind* except) {
  for (RDocWind* w = windows_.First(); w; w = w->listNext) {
    if (w != except) w->RefreshPane();
  }
}

#ifndef FRAMEWORK_ALBUM_BUILD
void RDocData::InvalidateViews(RDocView* except) {
  for (RDocWind* w = windows_.First(); w; w = w->listNext) {
    RDocPane* pane = w->GetPane();
    TWindow* view = pane ? pane->GetViewWindow() : nullptr;
    if (view && view != (TWindow*)except && view->GetHandle()) {
      ::InvalidateRect(view->GetHandle(), nullptr, FALSE);
    }
  }
}
#endif

int RDocData::AddWindow(RDocWind* window) {
  if (title_.empty()) RefreshTitle();
  int highest = 0;
  for (RDocWind* w = windows_.First(); w; w = w->listNext) {
    if (w->GetNumber() > highest) highest = w->GetNumber();
  }
  windows_.Append(window);
  window->SetNumber(highest + 1);
  for (RDocWind* w = windows_.First(); w; w = w->listNext) w->UpdateCaption();
  return highest + 1;
}

void RDocData::RemoveWindow(RDocWind* window) {
  if (!windows_.Remove(window)) return;
  for (RDocWind* w = windows_.First(); w; w = w->listNext) w->UpdateCaption();
}

void RDocData::ActivateWindow(RDocWind* window) {
#ifdef FRAMEWORK_ALBUM_BUILD
  if (application_ && application_->ActiveDocument() == this && windows_.First() == window) return;
#else
  if (application_ && application_->ActiveDocument() == this) return;
#endif
  windows_.MoveToFront(window);
  if (application_) application_->ActivateDocument(this);
}

TWindow* RDocData::GetMdiClient() const {
  if (!application_) return nullptr;
  TFrameWindow* main = application_->MainFrame();
  return main ? main->GetClientWindow() : nullptr;
}

#ifndef FRAMEWORK_ALBUM_BUILD
void RDocData::UpdateFileMenu() {
  if (!application_ || !application_->GetMainWindow()) return;
  HMENU bar = ::GetMenu(application_->GetMainWindow()->GetHandle());
  if (!bar) return;
  HMENU file = nullptr;
  for (int i = GetMenuItemCount(bar) - 1; i >= 0 && !file; --i) {
    HMENU sub = GetSubMenu(bar, i);
    if (sub && GetMenuState(sub, kCmdExit, MF_BYCOMMAND) != (UINT)-1) file = sub;
  }
  if (!file) return;
  const bool embedded = served_ && !linked_;
  const UINT saveNow = embedded ? kCmdFileSave : kCmdUpdateContainer;
  if (GetMenuState(file, kCmdFileClose, MF_BYCOMMAND) == (UINT)-1 ||
      GetMenuState(file, saveNow, MF_BYCOMMAND) == (UINT)-1) {
    return;
  }
  char text[128];
  LoadText(application_, embedded ? IDS_MENU_CLOSE_RETURN : IDS_MENU_CLOSE, text, sizeof text);
  ModifyMenuA(file, kCmdFileClose, MF_BYCOMMAND | MF_STRING, kCmdFileClose, text);
  const UINT saveNew = embedded ? kCmdUpdateContainer : kCmdFileSave;
  LoadText(application_, embedded ? IDS_MENU_UPDATE : IDS_MENU_SAVE, text, sizeof text);
  ModifyMenuA(file, saveNow, MF_BYCOMMAND | MF_STRING, saveNew, text);
}
#endif
