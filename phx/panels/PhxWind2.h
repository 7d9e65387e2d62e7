// PhxWind2: the album window as the program opens it. On top of the album window it draws
// a 2-pixel frame in the focus colour while it holds the keyboard focus, carries the
// commands on the marked photos that reach the viewers (the quick viewer, rotation, the
// jump from a reference entry to its photo), and closes the album's quick viewers and
// players when it closes.
#pragma once
#include <windows.h>

#include "phx/windows/PhxWind.h"

class PhxWind2 : public PhxWind {
 public:
  PhxWind2(PhxData* catalog, PhxCategory* album, TWindow* parent = nullptr);

  LRESULT EvClose(WPARAM wp, LPARAM lp);
  LRESULT EvNCPaint(WPARAM wp, LPARAM lp);
  void CmQuickView();
  void CmRotate();
  void CmRotateRight();
  void CmRotateLeft();
  void CmJumpToSourcePhoto();
  void CmSlideShow();
  // The slide-show settings sheet; the show follows when the sheet asks for it.
  void CmSlideSettings();
  // Records the album's slide show as an AVI movie.
  void CmSaveMovie();
  // Saves the album's slide show as a package (the data file and, when chosen, the player).
  void CmSavePackage();
  // Writes the marked photos (all of them when none is marked) as an HTML album.
  void CmHtmlExport();
  // Writes the marked photos (all of them when none is marked) to a data CD-R.
  void CmWriteCd();
  void CeWriteCd(TCommandEnabler& ce);
  // The extension tools (16501 to 16510) with the marked photos.
  void CmExtension(WPARAM id);
  void CeExtension(TCommandEnabler& ce);
  // Writes the marked photos as files of another format.
  void CmConvertFiles();
  void CmConvertForMobile();
  void CeOneMarked(TCommandEnabler& ce);
  // Renames the marked photos of a folder album by the command's rule.
  void CmBatchRename(WPARAM id);
  void CeBatchRename(TCommandEnabler& ce);
  void CeHasEntries(TCommandEnabler& ce);
  void CeMarked(TCommandEnabler& ce);
  void CeJump(TCommandEnabler& ce);

  // Whether the window or one of its descendants holds the keyboard focus.
  bool HoldsFocus() const;
  // The album the jump goes to for an entry, when it is shown; the entry found in it.
  static PhxCategory* SourceAlbumOf(PhxData* catalog, PhxItemInfo* entry, PhxItemInfo** found);

 private:
  void Turn(uint32_t code);

  DECLARE_RESPONSE_TABLE(PhxWind2);
};

// The maker the client layout uses for new album windows.
PhxWind* MakePhxWind2(PhxData* catalog, PhxCategory* album, TWindow* parent);
