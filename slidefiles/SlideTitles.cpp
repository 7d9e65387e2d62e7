/*
 * Lays out and draws the text blocks of the opening page with GDI. ScaleTitleRecords takes each
 * record with a text, scales a copy from screen size to the target area and hands it to
 * DrawTitleRecord, which creates the font, measures the block, places it and draws it line by
 * line. Measuring and drawing split the text with the same LinesOf, so line counts and positions
 * agree.
 */
#include "slidefiles/SlideTitles.h"
#include "platform/Scoped.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Line i runs from after the i-th LF to the next CR, LF or the end.
std::vector<std::string> LinesOf(const char* text) {
  // Starting with one line means an empty text still counts as a line.
  std::vector<std::string> lines(1);
  bool ended = false;
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') {
      lines.emplace_back();
      ended = false;
    } else if (*c == '\r') {
      // Everything after a CR is dropped until the next LF: "A\rhidden\nB" gives "A" and "B".
      ended = true;
    } else if (!ended) {
      lines.back() += *c;
    }
  }
  return lines;
}

}  // namespace

bool HasTitlePage(const SlideTitleRecord titles[kSlideTitleCount]) {
  for (int i = 0; i < kSlideTitleCount; ++i)
    if (titles[i].text[0]) return true;
  return false;
}

TitleTextLayout MeasureTitleText(HDC dc, const SlideTitleRecord& title, HFONT font) {
  TitleTextLayout layout;
  LOGFONTA made{};
  GetObjectA(font, sizeof made, &made);
  const std::vector<std::string> lines = LinesOf(title.text);
  // lfHeight is negative when it gives the character height rather than the cell height, hence the
  // absolute value.
  layout.lineHeight = std::abs(made.lfHeight);
  for (const std::string& line : lines) {
    SIZE size{};
    GetTextExtentPoint32A(dc, line.c_str(), int(line.size()), &size);
    layout.blockWidth = std::max<int>(layout.blockWidth, size.cx);
    layout.lineHeight = std::max<int>(layout.lineHeight, size.cy);
  }
  layout.lineCount = int(lines.size());
  // Whole-number percentage: a height of 48 with spacing 50 gives 48 + 24 = 72.
  layout.linePitch = layout.lineHeight + layout.lineHeight * title.lineSpacing / 100;
  layout.blockHeight = layout.linePitch * (layout.lineCount - 1) + layout.lineHeight;
  return layout;
}

POINT PlaceTitleBlock(const SlideTitleRecord& title, int w, int h, int bw, int bh) {
  switch (title.position) {
    case 0: return {(w - bw) / 2, (h - bh) / 2};
    case 1: return {title.marginX, title.marginY};
    case 2: return {w - title.marginX - bw, title.marginY};
    case 3: return {title.marginX, h - title.marginY - bh};
    case 4: return {w - title.marginX - bw, h - title.marginY - bh};
    default: return {0, 0};
  }
}

void DrawTitleRecord(HDC dc, int w, int h, const SlideTitleRecord& title) {
  ScopedGdiObject<HFONT> font(CreateFontIndirectA(&title.font));
  if (!font.Get()) return;
  HGDIOBJ oldFont = SelectObject(dc, font.Get());
  const COLORREF oldColour = SetTextColor(dc, title.textColor);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  // The extents come from the font selected in the DC, so this has to follow SelectObject.
  const TitleTextLayout layout = MeasureTitleText(dc, title, font.Get());
  const POINT at = PlaceTitleBlock(title, w, h, layout.blockWidth, layout.blockHeight);
  const UINT align = title.alignment == 0 ? DT_CENTER : title.alignment == 2 ? DT_RIGHT : DT_LEFT;
  const std::vector<std::string> lines = LinesOf(title.text);
  for (size_t i = 0; i < lines.size(); ++i) {
    // An empty line is not drawn but still takes its pitch, since top is worked out from the
    // index.
    if (lines[i].empty()) continue;
    const int top = at.y + int(i) * layout.linePitch;
    RECT r{at.x, top, at.x + layout.blockWidth, top + layout.lineHeight};
    DrawTextA(dc, lines[i].c_str(), int(lines[i].size()), &r, DT_SINGLELINE | DT_NOPREFIX | align);
  }
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColour);
  // The font must leave the DC before its scoped owner deletes it on return.
  SelectObject(dc, oldFont);
}

SlideTitleRecord ScaleTitleRecord(const SlideTitleRecord& title, int w, int h, int W, int H) {
  SlideTitleRecord t = title;
  // Keeps the divisions below from dividing by zero.
  W = std::max(W, 1), H = std::max(H, 1);
  // Multiplying before dividing keeps the fraction until the end, where it is cut toward zero: 192
  // * -47 / 768 is -11.
  t.font.lfHeight = h * t.font.lfHeight / H;
  t.font.lfWidth = w * t.font.lfWidth / W;
  t.marginX = w * t.marginX / W;
  t.marginY = h * t.marginY / H;
  return t;
}

void ScaleTitleRecords(HDC dc, int w, int h, const SlideTitleRecord titles[kSlideTitleCount]) {
  const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
  for (int i = 0; i < kSlideTitleCount; ++i)
    if (titles[i].text[0]) DrawTitleRecord(dc, w, h, ScaleTitleRecord(titles[i], w, h, W, H));
}
