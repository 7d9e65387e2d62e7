// PhxSlideDraw: one finished slide (the photo as a screen-ready picture, its layout, the
// show's frame and its caption) that draws itself onto any DC. It owns everything but the
// entry and the frame.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "slidefiles/SqvDocData.h"
#include "slideengine/PhxSlideLayout.h"
#include "platform/Scoped.h"

class PhxDrawPicture;
class PhxItemInfo;
class PhxSlideFrame;

// The caption colour of every slide: black on a light background, white on a dark one.
void SetSlideCaptionColour(COLORREF background);

class PhxSlideTitle {
 public:
  PhxSlideTitle(const LOGFONTA& font, std::string text);
  ~PhxSlideTitle();
  PhxSlideTitle(const PhxSlideTitle&) = delete;
  PhxSlideTitle& operator=(const PhxSlideTitle&) = delete;

  // Measures the text once ("ABC" for an empty text) with the caption font.
  void Measure(HDC dc);
  int32_t TextWidth() const { return width_; }
  int32_t TextHeight() const { return height_; }
  const std::string& Text() const { return text_; }
  void Draw(HDC dc, const RECT& rect) const;

  // The text as a font of another character set shows it: each double-byte character
  // becomes two replacement bytes and each byte above 127 one; "?", or 127 for TrueType.
  static std::string ForCharSet(const std::string& text, BYTE charSet, bool trueType);

 private:
  ScopedGdiObject<HFONT> font_;
  BYTE charSet_;
  std::string text_;
  int32_t width_ = 0, height_ = 0;
};

class PhxSlideDraw {
 public:
  PhxSlideDraw(PhxItemInfo* entry, const PhxSlideLayout& layout, const PhxSlideFrame* frame,
               std::unique_ptr<PhxSlideTitle> caption, std::unique_ptr<PhxDrawPicture> picture);
  ~PhxSlideDraw();
  PhxSlideDraw(const PhxSlideDraw&) = delete;
  PhxSlideDraw& operator=(const PhxSlideDraw&) = delete;

  void Draw(HDC dc) const;
  PhxItemInfo* Entry() const { return entry_; }
  const PhxSlideLayout& Layout() const { return layout_; }
  // The player's slides: the data file's slide they show, and a frame of their own (each
  // slide of a data file names its frame picture).
  void SetCursor(const SlideCursor& cursor) { cursor_ = cursor; }
  const SlideCursor& Cursor() const { return cursor_; }
  void AdoptFrame(std::unique_ptr<PhxSlideFrame> frame);

 private:
  PhxItemInfo* entry_;
  PhxSlideLayout layout_;
  const PhxSlideFrame* frame_;
  std::unique_ptr<PhxSlideTitle> caption_;
  std::unique_ptr<PhxDrawPicture> picture_;
  SlideCursor cursor_;
  std::unique_ptr<PhxSlideFrame> ownFrame_;
};
