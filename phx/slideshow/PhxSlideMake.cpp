/*
 * Turns a catalog entry into a slide: the caption is chosen, the photo loaded at the needed size,
 * then both are composed.
 */
#include "phx/slideshow/PhxSlideMake.h"

#include <algorithm>
#include <memory>

#include "phx/core/catalog/PhotoDisplay.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "slideengine/PhxSlideDraw.h"

namespace {

PhxSlideDraw* MakeSlide(const PhxSlideSource& source, PhxItemInfo& entry, PhxSlideThread& thread) {
  const SlideSettings& s = *source.settings;
  std::unique_ptr<PhxSlideTitle> caption;
  if (s.captionKind == 1) caption = std::make_unique<PhxSlideTitle>(s.captionFont, entry.Record().name);
  if (s.captionKind == 2) caption = std::make_unique<PhxSlideTitle>(s.captionFont, entry.Memo());
  // A fixed size of 480 by 640 asks for 640, the longer side.
  const int32_t targetWidth = s.fixedSize ? std::max(s.fixedWidth, s.fixedHeight) : source.screenWidth;
  ScopedImage image;
  LoadPhotoForDisplay(entry, *image, targetWidth, nullptr);
  thread.ThrowIfCancelled();
  return ComposeSlide(source, &entry, *image, std::move(caption), &thread);
}

}  // namespace

PhxSlideMaker MakePhotoSlideMaker(const PhxSlideSource& source) {
  // The source is copied, but its settings and frame pointers must outlive the maker.
  return [source](PhxItemInfo& entry, PhxSlideThread& thread) { return MakeSlide(source, entry, thread); };
}
