#include "phx/windows/PhxWind.h"

#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWindCommands.h"

DEFINE_RESPONSE_TABLE2(PhxWind, PhxWindCommands, TWindow)
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
  EV_MESSAGE(WM_SETFOCUS, EvFocusMsg),
END_RESPONSE_TABLE;

PhxWind::PhxWind(TWindow* parent, PhxData* catalog, PhxCategory* album)
    : TWindow(parent, nullptr), catalog_(catalog), album_(album) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  pane_ = new PhxPane(this, catalog, album);
}

PhxWind::~PhxWind() {
  // The entries stay in memory only while the album is shown.
  if (album_) {
    // An undoable edit that holds entries of the album is finished before they are freed.
    if (catalog_) catalog_->DropCommandHolding(album_);
    album_->SaveItems();
    album_->DeleteAllItems();
  }
}

// The pane is made after the window's first size: it takes the client area here.
void PhxWind::SetupWindow() {
  TWindow::SetupWindow();
  const TRect r = GetClientRect();
  if (pane_ && pane_->HWindow) pane_->MoveWindow(0, 0, r.Width(), r.Height(), true);
}

LRESULT PhxWind::EvSizeMsg(WPARAM, LPARAM lp) {
  if (pane_ && pane_->HWindow) pane_->MoveWindow(0, 0, LOWORD(lp), HIWORD(lp), true);
  return 0;
}

LRESULT PhxWind::EvFocusMsg(WPARAM, LPARAM) {
  if (pane_ && pane_->HWindow) ::SetFocus(pane_->HWindow);
  return 0;
}

std::string AlbumCaption(const char* name, const char* path, bool folderAlbum, int32_t displayFlags) {
  std::string caption = name ? name : "";
  if (folderAlbum && !(displayFlags & 0x08) && path && lstrcmpiA(caption.c_str(), path) != 0)
    caption += std::string(" - ") + path;
  return caption;
}

DEFINE_RESPONSE_TABLE1(PhxSpace, TWindow)
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
  EV_MESSAGE(WM_SETFOCUS, EvFocusMsg),
END_RESPONSE_TABLE;

PhxSpace::PhxSpace(PhxData* catalog) : TWindow((TWindow*)nullptr, (const char*)nullptr), catalog_(catalog) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}

void PhxSpace::CloseAlbum() {
  if (!current_) return;
  PhxWind* old = current_;
  current_ = nullptr;
  old->Destroy();
  delete old;
}

PhxWind* PhxSpace::ShowAlbum(PhxCategory* album) {
  if (current_ && current_->Album() == album) return current_;
  CloseAlbum();
  if (!album) return nullptr;
  catalog_->SetActiveAlbum(album);
  PhxWind* w = new PhxWind(this, catalog_, album);
  if (HWindow) {
    const TRect r = GetClientRect();
    w->Attr.X = 0;
    w->Attr.Y = 0;
    w->Attr.W = r.Width();
    w->Attr.H = r.Height();
    w->Create();
  }
  current_ = w;
  if (HWindow) {
    TWindow* frame = GetParentO();
    if (frame && frame->HWindow)
      ::SetWindowTextA(frame->HWindow,
                     AlbumCaption(album->Name(), album->PathText().c_str(), album->Kind() == 0, 0).c_str());
  }
  return w;
}

LRESULT PhxSpace::EvSizeMsg(WPARAM, LPARAM lp) {
  if (current_ && current_->HWindow) current_->MoveWindow(0, 0, LOWORD(lp), HIWORD(lp), true);
  return 0;
}

LRESULT PhxSpace::EvFocusMsg(WPARAM, LPARAM) {
  if (current_ && current_->HWindow) ::SetFocus(current_->HWindow);
  return 0;
}
