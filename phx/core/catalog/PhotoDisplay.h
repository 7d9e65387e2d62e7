// Photo entries read for display and print, and the photo entry as the display cache's
// source. Every reader hands back the picture turned by the entry's rotation; Photo CD
// and FlashPix files are read only at the resolution the screen needs.
#pragma once

#include <cstdint>

#include "albumpicture/DisplayPicture.h"
#include "albumpicture/ImageRecord.h"
#include "plugins/contract/XtndInterface.h"

class PhxItemInfo;
class PhxPicture;
class XTDList;

// The whole picture, with no converter option.
void LoadPhotoImage(PhxItemInfo& entry, ImageRecord& out, XTNDProgressProc progress);
// A picture file read by the converters with an option word.
void LoadPhotoWithOption(XTDList& formats, const char* path, ImageRecord& out, uint32_t option, XTNDProgressProc progress);
// A picture about targetSize pixels wide: Photo CD at the fitting level, FlashPix at a
// multiple of 128, every other file (and every part) whole.
void LoadPhotoForDisplay(PhxItemInfo& entry, ImageRecord& out, int32_t targetSize, XTNDProgressProc progress);
// Whether a caller that wants palette handling needs the photo's own palette (grey or
// palette pictures).
bool NeedsOwnPalette(bool paletteWanted, const PhxItemInfo& entry);

namespace PhxPictureFactory {
// The entry's picture, read quietly with the converter flag; resolutions from the entry.
PhxPicture* PhxPictureFromItem(PhxItemInfo& entry, int32_t flag);
// With display, the display picture, else the whole one; with progress.
PhxPicture* PhxPictureFromItemProgress(PhxItemInfo& entry, bool display, XTNDProgressProc progress);
}  // namespace PhxPictureFactory

// A photo entry as the display cache sees it: the entry is the key, its rotation bits now
// the rotation, the catalog's screen palette the shared one.
class PhotoEntrySource : public DisplaySource {
 public:
  explicit PhotoEntrySource(PhxItemInfo& entry) : entry_(entry) {}
  const void* Key() const override;
  uint32_t Rotation() const override;
  bool NeedsOwnPalette(bool paletteWanted) const override;
  HPALETTE SharedPalette() const override;
  void Load(ImageRecord& picture, int32_t targetSize, XTNDProgressProc progress) override;

 private:
  PhxItemInfo& entry_;
};

// The program-wide cache, for photo entries.
PhxDrawPicture* GetCachedPhoto(PhxItemInfo& entry, bool paletteWanted, bool dither, XTNDProgressProc progress,
                               const char* progressText = nullptr);
PhxDrawPicture* CreateCachedPhoto(PhxItemInfo& entry, bool paletteWanted, bool dither, XTNDProgressProc progress,
                                  const char* progressText = nullptr);
