/*
 * Turns a read picture into a drawable slide: the caption is measured, the layout computed from
 * it, the picture resampled to its target size, and all of it handed to a new PhxSlideDraw that
 * the caller owns. Cancelling leaves by exception between the steps.
 */
#include "slideengine/PhxSlideCompose.h"

#include "albumpicture/DisplayPicture.h"
#include "slideengine/PhxSlideDraw.h"
#include "slideengine/PhxSlideFrame.h"
#include "slideengine/PhxSlideThread.h"
#include "platform/Scoped.h"

PhxSlideDraw* ComposeSlide(const PhxSlideSource& source, PhxItemInfo* entry, ImageRecord& image,
                           std::unique_ptr<PhxSlideTitle> caption, PhxSlideThread* thread) {
  const SlideSettings& s = *source.settings;
  SlideLayoutInput in;
  in.screenWidth = source.screenWidth;
  in.screenHeight = source.screenHeight;
  // Measured before the layout, which needs the text height to reserve the caption's place.
  if (caption) {
    ScopedGetDC screen(nullptr);
    caption->Measure(screen.Get());
    in.caption.textHeight = caption->TextHeight();
  }
  in.fixedSize = s.fixedSize != 0;
  in.fixedWidth = s.fixedWidth;
  in.fixedHeight = s.fixedHeight;
  in.enlarge = source.enlarge;
  if (source.frame) in.frame = &source.frame->Metrics();
  SIZE target;
  const PhxSlideLayout layout = ComputeSlideLayout(in, image.width, image.height, target);
  if (thread) thread->ThrowIfCancelled();
  if (target.cx != image.width || target.cy != image.height) {
    ScopedImage reduced;
    ScaledImageInto(*reduced, image, target.cx, target.cy);
    FreeImage(image);
    image = reduced.Release();
  }
  if (thread) thread->ThrowIfCancelled();
  auto picture = std::make_unique<PhxDrawPicture>(image, source.palette, false);
  // GDI batches calls per thread; flushing finishes the drawing before another thread may use the
  // picture.
  GdiFlush();
  return new PhxSlideDraw(entry, layout, source.frame, std::move(caption), std::move(picture));
}
