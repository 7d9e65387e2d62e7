// What an album keeps of the windows and programs that show its photos outside the album
// windows. The album owns one registry, made with it and destroyed after its entries; an
// entry that goes closes what shows it. The registry itself is window code and lives with
// the viewers: the program hands the catalog a maker for it at start-up.
#pragma once

class PhxCategory;
class PhxItemInfo;

class AlbumViewers {
 public:
  virtual ~AlbumViewers() = default;
  // Closes the viewers and players showing the entry (the entry is going away).
  virtual void CloseFor(PhxItemInfo* entry) = 0;
  // Closes every viewer and player of the album.
  virtual void CloseAll() = 0;
  // Viewers plus players still running.
  virtual int Count() = 0;
  // Keeps only the viewer or player that lies frontmost and closes the others (the album's
  // window is closing while the layout goes on showing other albums).
  virtual void KeepFrontmost() {}
};

// The maker of each new album's registry; none leaves new albums without one.
using AlbumViewersMaker = AlbumViewers* (*)(PhxCategory* album);
void SetAlbumViewersMaker(AlbumViewersMaker maker);
AlbumViewers* MakeAlbumViewers(PhxCategory* album);
