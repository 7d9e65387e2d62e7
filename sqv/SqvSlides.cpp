// One slide of the data file, made on the preparation thread: the picture decoded from the
// file, the slide's own frame from the frame picture the file carries, and the caption in
// the slide's font, laid out and composed by the engine as the album program's show does.
#include <memory>

#include "albumbase/PhxException.h"
#include "albumpicture/JpegDecoder.h"
#include "slideengine/PhxSlideCompose.h"
#include "slideengine/PhxSlideDraw.h"
#include "slideengine/PhxSlideFrame.h"
#include "slideengine/PhxSlideThread.h"
#include "platform/Sjis.h"
#include "sqv/SqvApp.h"

int FrameTileCount(const std::string& name) {
  const char* dot = sjis::ExtensionDot(name.c_str());
  const size_t end = dot ? static_cast<size_t>(dot - name.c_str()) : name.size();
  const char last = end ? name[end - 1] : 0;
  // A 0 would make the run length 0, by which the layout divides.
  if (last < '1' || last > '9') ThrowResourceMessage(kSqvWrongFrame);
  return last - '0';
}

namespace {

std::unique_ptr<PhxSlideFrame> MakeFrame(const SqvDocData& doc, const SlideCursor& cursor, HPALETTE palette) {
  const std::string name = doc.CursorFrameName(cursor);
  const int64_t at = doc.CursorFrameOffset(cursor);
  if (name.empty() || at < 0) ThrowResourceMessage(kSqvNoFrameFile);
  const int n = FrameTileCount(name);
  ScopedImage picture;
  if (LoadJpegAt(doc.Path().c_str(), *picture, at) != kJpegDecodeOk) ThrowResourceMessage(kSqvWrongFrame);
  // The engine reads n from the name's last character.
  const std::string tiles(1, char('0' + n));
  auto frame = std::make_unique<PhxSlideFrame>(*picture, tiles.c_str(), palette);
  frame->SetBackground(cursor.settings->backgroundColor);
  frame->PrepareStrips();
  return frame;
}

}  // namespace

PhxSlideDraw* MakePlayerSlide(const SqvDocData& doc, const SlideCursor& cursor, HPALETTE palette, int width,
                              int height, PhxSlideThread* thread) {
  const SlideSettings& s = *cursor.settings;
  const int64_t at = doc.CursorPictureOffset(cursor);
  if (at < 0) ThrowResourceMessage(kSqvCannotShowSlide);
  std::unique_ptr<PhxSlideFrame> frame;
  if (cursor.frame >= 0) frame = MakeFrame(doc, cursor, palette);
  if (thread) thread->ThrowIfCancelled();
  std::unique_ptr<PhxSlideTitle> caption;
  if (s.captionKind != 0 && cursor.caption >= 0)
    caption = std::make_unique<PhxSlideTitle>(s.captionFont, doc.CursorCaption(cursor));
  ScopedImage image;
  if (LoadJpegAt(doc.Path().c_str(), *image, at) != kJpegDecodeOk) ThrowResourceMessage(kSqvCannotShowSlide);
  if (thread) thread->ThrowIfCancelled();
  PhxSlideSource source;
  source.settings = &s;
  source.palette = palette;
  source.frame = frame.get();
  source.screenWidth = width;
  source.screenHeight = height;
  source.enlarge = true;
  std::unique_ptr<PhxSlideDraw> slide(ComposeSlide(source, nullptr, *image, std::move(caption), thread));
  slide->SetCursor(cursor);
  if (frame) slide->AdoptFrame(std::move(frame));
  return slide.release();
}
