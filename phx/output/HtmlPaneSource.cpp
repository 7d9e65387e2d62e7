/*
 * Supplies an HTML export with pictures from catalog entries. The constructor settles once which
 * entries take part, Info hands out an entry's texts and pixel size, and WritePicture loads a
 * picture or thumbnail, sizes it and passes it to a format converter. The write-option slots are
 * state carried between WritePicture calls: the first picture of a slot may let the converter ask,
 * and later ones reuse the stored word. The entries are held as bare pointers, so they must
 * outlive the source.
 */
#include "phx/output/HtmlPaneSource.h"

#include "phx/controls/Progress.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxStrings.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"
#include "phx/windows/PhxPane.h"
#include "xtdhost/XTDProc.h"

namespace {

bool IsReference(const PhxItemInfo& e) { return e.Album() && e.Album()->Kind() == kReferenceAlbum; }

}  // namespace

int HtmlSlotFor(int format, const ImageRecord& picture) {
  if (format == kHtmlJpeg) return kSlotJpeg;
  if (picture.bits == 1) return kSlotGifSmall;
  if (picture.bits == 8) {
    const int entries = picture.paletteCount == 0 ? 256 : picture.paletteCount;
    // A palette count of 0 stands for the full 256 entries and so lands in the large slot; 16
    // entries are still small, 17 are not.
    return entries <= 16 ? kSlotGifSmall : kSlotGifLarge;
  }
  return kSlotGifOther;
}

void HtmlLimitedSize(int32_t& width, int32_t& height, int32_t limitWidth, int32_t limitHeight) {
  // The height is fitted first and the width then works on the result: 3000 x 1000 in 640 x 480
  // becomes 1440 x 480, then 640 x 213. The products are 64-bit so that large sizes do not
  // overflow.
  if (height > limitHeight && height > 0) {
    width = int32_t(int64_t(width) * limitHeight / height);
    height = limitHeight;
  }
  if (width > limitWidth && width > 0) {
    height = int32_t(int64_t(height) * limitWidth / width);
    width = limitWidth;
  }
  // Integer division can reach 0 for a very thin picture: 5000 x 3 limited to a width of 640 gives
  // height 0, raised here to 1.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
}

bool HtmlAllPictures(PhxPane& pane, std::vector<std::string>* missing) {
  for (int i = 0; i < pane.Count(); ++i) {
    PhxItemInfo* e = pane.Entry(i);
    // An unreachable entry is passed over before its mark is looked at, so a marked but missing
    // picture does not turn the flag off.
    if (IsReference(*e) && !e->CheckReachable(false)) {
      if (missing) missing->push_back(e->GetFullPath());
      continue;
    }
    if (e->IsMarked()) return false;
  }
  return true;
}

namespace {

std::vector<PhxItemInfo*> PaneEntries(PhxPane& pane) {
  std::vector<PhxItemInfo*> entries;
  for (int i = 0; i < pane.Count(); ++i) entries.push_back(pane.Entry(i));
  return entries;
}

}  // namespace

HtmlPaneSource::HtmlPaneSource(PhxPane& pane, XTDList& formats, int format, bool allPictures, bool limit,
                               int32_t width, int32_t height)
    : HtmlPaneSource(PaneEntries(pane), formats, format, allPictures, limit, width, height) {}

HtmlPaneSource::HtmlPaneSource(std::vector<PhxItemInfo*> entries, XTDList& formats, int format, bool allPictures,
                               bool limit, int32_t width, int32_t height)
    : entries_(std::move(entries)), formats_(formats), format_(format), limit_(limit), width_(width), height_(height) {
  // The reach check comes last in the condition, so an entry that is left out for lack of a mark
  // is not checked.
  for (PhxItemInfo* e : entries_)
    takesPart_.push_back((allPictures || e->IsMarked()) && (!IsReference(*e) || e->CheckReachable(false)));
}

HtmlPictureInfo HtmlPaneSource::Info(int i) const {
  const PhxItemInfo& e = *entries_[i];
  HtmlPictureInfo info;
  info.name = e.Record().name;
  info.memo = e.Memo();
  info.exif = e.ExifText();
  info.shotDate = e.Record().shotDate;
  info.shotTime = e.Record().shotTime;
  e.GetPixelSize(info.width, info.height);
  return info;
}

void HtmlPaneSource::WritePicture(int i, bool thumbnail, const std::string& path) {
  PhxItemInfo& e = *entries_[i];
  ScopedImage picture;
  if (thumbnail) {
    e.EnsureThumbnail();
    // An entry without a thumbnail of its own shows the catalog's placeholder: its size.
    const bool none = (e.Record().flags & kItemNoThumbnail) != 0;
    const PhxData* catalog = e.Album() ? e.Album()->Catalog() : nullptr;
    // Without a catalog there is no placeholder to take a size from, so this must fail before the
    // pointer is used.
    if (none && !catalog) ThrowMessage(kMsgReadFailed);
    const ImageRecord& shown = none ? catalog->BlankThumbnail() : e.Thumbnail();
    e.LoadPictureSized(*picture, shown.width, shown.height, 0);
  } else {
    e.LoadPictureQuiet(*picture, 1);
    int32_t w = picture->width, h = picture->height;
    if (limit_) HtmlLimitedSize(w, h, width_, height_);
    ResizeImage(*picture, w, h);
  }
  HtmlWriteSlot& slot = slots_[HtmlSlotFor(format_, *picture)];
  const bool ask = slot.ask;
  // Cleared before the write, so a write that throws does not make the converter ask again for
  // this slot.
  slot.ask = false;
  uint32_t option = slot.option;
  WriteImageFileEx(formats_, path.c_str(), nullptr, *picture, &option, ask ? 1 : 0, nullptr, ConverterOwnerWindow());
  // The converter works on a local copy of the word; it is kept only when the user was asked.
  if (ask) slot.option = option;
}

void HtmlPaneSource::SetProgress(int total) {
  total_ = total;
  position_ = 0;
}

void HtmlPaneSource::Step() {
  ++position_;
  // The position is capped at the total, so extra steps leave the display full; a total of 0 means
  // no display.
  if (total_ > 0) Progress::Step(position_ < total_ ? position_ : total_, total_);
}
