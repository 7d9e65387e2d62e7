// What the catalog asks of the window layer above it: album captions, the main frame and the
// monitoring preference belong to the album windows and the
// program, which put their answers in place; until they do, nothing is refreshed and only
// fixed drives are watched.
#pragma once
#include <string>

class PhxCategory;

class CatalogViewHooks {
 public:
  virtual ~CatalogViewHooks() = default;
  // The album's window shows its name and place in its caption.
  virtual void RefreshAlbumCaption(PhxCategory& /*album*/) {}
  virtual void RefreshFrame() {}
  // Folders on network drives are watched too.
  virtual bool MonitorNetworkDrives() { return false; }
};

CatalogViewHooks& ViewHooks();
// Puts the window layer's answers in place (none: the quiet ones). Must outlive its use.
void SetViewHooks(CatalogViewHooks* hooks);
