/*
 * Writes an album's slide show to a data file. The photos are collected from the album's pane, and
 * their names and memos go with the settings and titles into a show description. WriteSlideData
 * receives that description together with a source object, through which images, frames, progress
 * and the question about an existing sound are handled. Description and source are built from the
 * same final list, so index i means the same photo in both.
 */
#include "phx/slideshow/SlideDataFile.h"

#include <cstdio>
#include <vector>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"
#include "slidefiles/SqvWriter.h"
#include "phx/slideshow/PhxSlideItemInfoList.h"
#include "phx/slideshow/SlideFrame.h"
#include "phx/windows/PhxWind.h"

namespace {

constexpr unsigned kNoFormatWriter = 12006;

class AlbumSource : public SqvWriteSource {
 public:
  using ProgressFunction = std::function<void(const char*, int64_t, int64_t)>;
  AlbumSource(std::vector<PhxItemInfo*> items, XTDList* formats, const ProgressFunction& progress)
      : items_(std::move(items)), formats_(formats), progress_(progress) {}

  void Progress(const char* text, int64_t done, int64_t total) override {
    // The function may be empty, and calling an empty std::function would throw.
    if (progress_) progress_(text, done, total);
  }

  void WritePhotoFile(size_t i, const char* path, int maxWidth, int maxHeight) override {
    PhxItemInfo& photo = *items_[i];
    ScopedImage image;
    // A negative limit on either side selects the photo's full size, whatever the other limit is.
    if (maxWidth < 0 || maxHeight < 0) {
      photo.LoadPicture(image.Get(), 0);
    } else {
      int32_t w = 0, h = 0;
      photo.GetPixelSize(w, h);
      int fw = w, fh = h;
      FitPhotoSize(w, h, maxWidth, maxHeight, fw, fh);
      // Sized loading is used only when the fit changed a dimension.
      if (fw == w && fh == h)
        photo.LoadPicture(image.Get(), 0);
      else
        photo.LoadPictureSized(image.Get(), fw, fh, 0);
    }
    Write(path, image.Get());
  }

  void WriteFrameFile(const char* frameName, const char* path, COLORREF background) override {
    ScopedImage frame;
    LoadSlideFramePicture(frame.Get(), frameName);
    const int r = GetRValue(background), g = GetGValue(background), b = GetBValue(background);
    // COLORREF keeps red in the low byte, while the 24-bit fill value has it on top: RGB(255, 128,
    // 0) becomes 0xFF8000. Other depths take the index of the nearest palette colour.
    FillTransparentPixels(frame.Get(), frame->bits == 24 ? uint32_t(r << 16 | g << 8 | b)
                                                         : NearestPaletteIndex(frame.Get(), r, g, b));
    Write(path, frame.Get());
  }

  int AskReplaceSound(const std::string& target) override {
    char text[600];
    std::snprintf(text, sizeof text, "音声ﾌｧｲﾙ%sは保存先のﾌｫﾙﾀﾞに存在します。\n更新してよろしいですか？", target.c_str());
    const PhxAppLink* app = GetAppLink();
    const int answer = ShowCaptionedBox(GetMainWindowHandle(), text, app && app->title ? app->title : "",
                                        MB_YESNOCANCEL | MB_ICONQUESTION);
    // Anything but Yes or No counts as cancel, including the 0 of a box that could not be shown.
    return answer == IDYES || answer == IDNO ? answer : IDCANCEL;
  }

 private:
  void Write(const char* path, const ImageRecord& image) {
    // Without a catalog there are no formats, which raises an error only once an image has to be
    // written.
    if (!formats_) throw PhxException(kNoFormatWriter);
    WriteImageFile(*formats_, path, nullptr, image, 0, nullptr, nullptr);
  }

  std::vector<PhxItemInfo*> items_;
  XTDList* formats_;
  // A reference, so the caller's function must live as long as this source.
  const ProgressFunction& progress_;
};

}  // namespace

void WriteSlideDataFile(ofile& file, PhxWind& album, bool forCd,
                        const std::function<void(const char* text, int64_t done, int64_t total)>& progress) {
  PhxCategory* category = album.Album();
  if (!category || !album.Pane()) throw SqvWriteCancelled();
  std::vector<PhxItemInfo*> items;
  CollectSlideItems(items, *album.Pane(), category->Slide().allPictures != 0);
  // In an album of references each photo's medium is asked for; those that stay out of
  // reach are left out of the show.
  if (category->Kind() == 1) {
    std::vector<PhxItemInfo*> reachable;
    for (PhxItemInfo* item : items)
      if (item->CheckReachable(true)) reachable.push_back(item);
    // Must precede building the show and the source, or their indexes would include dropped
    // photos.
    items.swap(reachable);
  }
  SqvShow show;
  show.settings = category->Slide();
  for (int i = 0; i < kSlideTitleCount; ++i) show.titles[i] = category->Titles()[i];
  for (PhxItemInfo* item : items) show.photos.push_back({item->Record().name, item->Memo()});
  AlbumSource source(items, album.Catalog() ? album.Catalog()->Formats() : nullptr, progress);
  WriteSlideData(file, show, source, forCd);
}
