#include "phx/slideshow/PhxSlideMake.h"

#include <algorithm>
#include <memory>

#include "phx/core/catalog/PhotoDisplay.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/DisplayPicture.h"
#include "phx/slideshow/PhxSlideDraw.h"
#include "phx/slideshow/PhxSlideFrame.h"

namespace {

PhxSlideDraw* MakeSlide(const PhxSlideSource& source, PhxItemInfo& entry, PhxSlideThread& thread) {
  const SlideSettings& s = *source.settings;
  std::unique_ptr<PhxSlideTitle> caption;
  if (s.captionKind == 1) caption = std::make_unique<PhxSlideTitle>(s.captionFont, entry.Record().name);
  if (s.captionKind == 2) caption = std::make_unique<PhxSlideTitle>(s.captionFont, entry.Memo());
  const int32_t targetWidth = s.fixedSize ? std::max(s.fixedWidth, s.fixedHeight) : source.screenWidth;
  ScopedImage image;
  LoadPhotoForDisplay(entry, *image, targetWidth, nullptr);
  thread.ThrowIfCancelled();

  SlideLayoutInput in;
  in.screenWidth = source.screenWidth;
  in.screenHeight = source.screenHeight;
  if (caption) {
    HDC screen = GetDC(nullptr);
    caption->Measure(screen);
    ReleaseDC(nullptr, screen);
    in.caption.textHeight = caption->TextHeight();
  }
  in.fixedSize = s.fixedSize != 0;
  in.fixedWidth = s.fixedWidth;
  in.fixedHeight = s.fixedHeight;
  if (source.frame) in.frame = &source.frame->Metrics();
  SIZE target;
  const PhxSlideLayout layout = ComputeSlideLayout(in, image->width, image->height, target);
  thread.ThrowIfCancelled();
  if (target.cx < image->width || target.cy < image->height) {
    ScopedImage reduced;
    ScaledImageInto(*reduced, *image, target.cx, target.cy);
    FreeImage(*image);
    *image = reduced.Release();
  }
  thread.ThrowIfCancelled();
  auto picture = std::make_unique<PhxDrawPicture>(*image, source.palette, false);
  GdiFlush();
  return new PhxSlideDraw(&entry, layout, source.frame, std::move(caption), std::move(picture));
}

}  // namespace

PhxSlideMaker MakePhotoSlideMaker(const PhxSlideSource& source) {
  return [source](PhxItemInfo& entry, PhxSlideThread& thread) { return MakeSlide(source, entry, thread); };
}
