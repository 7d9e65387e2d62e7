/*
 * Holds the state both builds share for a document: its path, title, format name and numbered
 * windows. A change of path rebuilds the title through the virtual GetTitle and then recaptions
 * the windows, while the idle step calls UpdateTitleState to catch changes of the titled and
 * modified states. Adding or removing a window recaptions the others too.
 */
#include "framework/RDocData.h"

#include <cstring>

#include "framework/RDocAppl.h"
#include "framework/RDocText.h"
#include "framework/RDocWind.h"
#include "platform/classlib/TFrameWindow.h"

RDocWind* RDocData::WindowAt(int index) { return windows_.At(index); }
bool RDocData::CursorValid() const { return windows_.CursorValid(); }

bool RDocData::IsTitled() { return titled_; }
bool RDocData::IsModified() { return modified_; }
bool RDocData::CanClose(bool) { return true; }

void RDocData::SetPath(const char* path) {
  if (!path || !*path) {
    path_.clear();
  } else {
    if (path_ == path) return;
    char full[MAX_PATH];
    char* filePart = nullptr;
    DWORD n = GetFullPathNameA(path, sizeof full, full, &filePart);
    // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small. In
    // both cases the path is stored as it was given.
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

void RDocData::RefreshTitle() {
  char buf[MAX_PATH];
  GetTitle(buf);
  title_ = buf;
  for (RDocWind* w = windows_.First(); w; w = w->listNext) w->UpdateCaption();
}

bool RDocData::UpdateTitleState() {
  const bool titled = IsTitled();
  const bool modified = IsModified();
  // The cached pair keeps the idle step from redrawing captions when nothing has changed.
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

int RDocData::AddWindow(RDocWind* window) {
  // GetTitle is virtual and cannot reach a derived class from the base constructor, so the title
  // is first made when a window arrives.
  if (title_.empty()) RefreshTitle();
  int highest = 0;
  for (RDocWind* w = windows_.First(); w; w = w->listNext) {
    if (w->GetNumber() > highest) highest = w->GetNumber();
  }
  windows_.Append(window);
  // Numbers continue from the highest in use and gaps are not filled: with windows 1 and 2 open
  // and 1 closed, the next is 3.
  window->SetNumber(highest + 1);
  for (RDocWind* w = windows_.First(); w; w = w->listNext) w->UpdateCaption();
  return highest + 1;
}

void RDocData::RemoveWindow(RDocWind* window) {
  if (!windows_.Remove(window)) return;
  for (RDocWind* w = windows_.First(); w; w = w->listNext) w->UpdateCaption();
}

TWindow* RDocData::GetMdiClient() const {
  if (!application_) return nullptr;
  TFrameWindow* main = application_->MainFrame();
  return main ? main->GetClientWindow() : nullptr;
}

void LoadDocText(RDocAppl* app, UINT id, char* out, int size) {
  HINSTANCE inst = app ? app->GetInstance() : GetModuleHandleA(nullptr);
  // A missing string gives empty text, so size must be at least 1.
  if (LoadStringA(inst, id, out, size) <= 0) out[0] = 0;
}
