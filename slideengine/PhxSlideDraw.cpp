/*
 * Draws a finished slide: frame first, then caption, then the picture centred in its place.
 * PhxSlideTitle owns its font and text, is measured once for the layout, and at drawing time
 * adapts the text to the font's character set and the width available. The caption colour is
 * shared by all slides and is read at each drawing.
 */
#include "slideengine/PhxSlideDraw.h"

#include "albumbase/PhxText.h"
#include "albumpicture/DisplayPicture.h"
#include "slideengine/PhxSlideFrame.h"
#include "platform/Sjis.h"

namespace {
COLORREF gCaptionColour = RGB(0, 0, 0);

}  // namespace

void SetSlideCaptionColour(COLORREF bg) {
  // One bright channel is enough for black text: RGB(0, 0, 200) counts as light, RGB(128, 128,
  // 128) does not and gets white.
  const bool light = GetRValue(bg) > 128 || GetGValue(bg) > 128 || GetBValue(bg) > 128;
  gCaptionColour = light ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

PhxSlideTitle::PhxSlideTitle(const LOGFONTA& font, std::string text)
    : font_(CreateFontIndirectA(&font)), charSet_(font.lfCharSet), text_(std::move(text)) {}

PhxSlideTitle::~PhxSlideTitle() = default;

void PhxSlideTitle::Measure(HDC dc) {
  // A height other than zero marks the text as measured, so later calls cost nothing. Empty text
  // is measured as a sample, which still gives a line height.
  if (height_) return;
  const std::string measured = text_.empty() ? std::string("ABC") : text_;
  HGDIOBJ old = font_ ? SelectObject(dc, font_.Get()) : nullptr;
  SIZE size{};
  GetTextExtentPoint32A(dc, measured.c_str(), int(measured.size()), &size);
  if (old) SelectObject(dc, old);
  width_ = size.cx;
  height_ = size.cy;
}

std::string PhxSlideTitle::ForCharSet(const std::string& text, BYTE charSet, bool trueType) {
  if (charSet == SHIFTJIS_CHARSET) return text;
  const char replacement = trueType ? char(127) : '?';
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (sjis::IsLeadByte(c) && i + 1 < text.size()) {
      out += replacement;
      out += replacement;
      ++i;
    } else {
      out += c > 127 ? replacement : char(c);
    }
  }
  return out;
}

void PhxSlideTitle::Draw(HDC dc, const RECT& rect) const {
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, gCaptionColour);
  // Selected before the metrics are read and the text is fitted, as both depend on the font in the
  // DC.
  HGDIOBJ oldFont = font_ ? SelectObject(dc, font_.Get()) : nullptr;
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  const std::string shown = ForCharSet(text_, charSet_, (metrics.tmPitchAndFamily & TMPF_TRUETYPE) != 0);
  const std::string fitted = FitTextWithEllipsis(shown.c_str(), dc, rect.right - rect.left);
  RECT r = rect;
  DrawTextA(dc, fitted.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  if (oldFont) SelectObject(dc, oldFont);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}

PhxSlideDraw::PhxSlideDraw(PhxItemInfo* entry, const PhxSlideLayout& layout, const PhxSlideFrame* frame,
                           std::unique_ptr<PhxSlideTitle> caption, std::unique_ptr<PhxDrawPicture> picture)
    : entry_(entry), layout_(layout), frame_(frame), caption_(std::move(caption)), picture_(std::move(picture)) {}

PhxSlideDraw::~PhxSlideDraw() = default;

// The slide otherwise only borrows its frame, which must then outlive it.
void PhxSlideDraw::AdoptFrame(std::unique_ptr<PhxSlideFrame> frame) {
  ownFrame_ = std::move(frame);
  frame_ = ownFrame_.get();
}

void PhxSlideDraw::Draw(HDC dc) const {
  if (frame_) frame_->Draw(dc, layout_);
  if (caption_ && !IsRectEmpty(&layout_.caption)) caption_->Draw(dc, layout_.caption);
  if (picture_) ViewScale::Paint(*picture_, dc, ViewScale::CentredRect(*picture_, layout_.picture), POINT{0, 0});
}
