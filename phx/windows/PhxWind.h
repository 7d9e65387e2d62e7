// PhxWind: an album window, a child of the client layout that shows one album through one
// pane filling its client area. PhxSpace: the client layout of the main window, which holds
// the album windows; opening an album shows its window there, a window of the same album is
// brought forward, and another album replaces the one shown.
#pragma once
#include <windows.h>

#include <string>

#include "platform/classlib/TWindow.h"

class PhxCategory;
class PhxData;
class PhxPane;

class PhxWind : public TWindow {
 public:
  PhxWind(TWindow* parent, PhxData* catalog, PhxCategory* album);
  ~PhxWind() override;

  void SetupWindow() override;
  PhxPane* Pane() const { return pane_; }
  PhxCategory* Album() const { return album_; }
  LRESULT EvSizeMsg(WPARAM wp, LPARAM lp);
  LRESULT EvFocusMsg(WPARAM wp, LPARAM lp);

 private:
  PhxData* catalog_;
  PhxCategory* album_;
  PhxPane* pane_;

  DECLARE_RESPONSE_TABLE(PhxWind);
};

// The frame caption for an album: its name, and for a folder album whose name is not its
// path (letter case ignored) "name - path" unless the preference bit 0x08 hides it.
std::string AlbumCaption(const char* name, const char* path, bool folderAlbum, int32_t displayFlags);

class PhxSpace : public TWindow {
 public:
  explicit PhxSpace(PhxData* catalog);

  PhxWind* Current() const { return current_; }
  // Shows the album (none: closes what is shown); returns its window.
  PhxWind* ShowAlbum(PhxCategory* album);
  void CloseAlbum();
  LRESULT EvSizeMsg(WPARAM wp, LPARAM lp);
  LRESULT EvFocusMsg(WPARAM wp, LPARAM lp);

 private:
  PhxData* catalog_;
  PhxWind* current_ = nullptr;

  DECLARE_RESPONSE_TABLE(PhxSpace);
};
