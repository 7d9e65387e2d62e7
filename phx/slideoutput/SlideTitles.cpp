#include "phx/slideoutput/SlideTitles.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> LinesOf(const char* text) {
  std::vector<std::string> lines(1);
  for (const char* c = text; *c; ++c) {
    if (*c == '\n')
      lines.emplace_back();
    else if (*c != '\r')
      lines.back() += *c;
  }
  return lines;
}

}  // namespace

bool HasTitlePage(const SlideTitleRecord titles[kSlideTitleCount]) {
  for (int i = 0; i < kSlideTitleCount; ++i)
    if (titles[i].text[0]) return true;
  return false;
}

void DrawTitleRecord(HDC dc, int w, int h, const SlideTitleRecord& title) {
  HFONT font = CreateFontIndirectA(&title.font);
  if (!font) return;
  HGDIOBJ oldFont = SelectObject(dc, font);
  const COLORREF oldColour = SetTextColor(dc, title.textColor);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  LOGFONTA made{};
  GetObjectA(font, sizeof made, &made);
  const std::vector<std::string> lines = LinesOf(title.text);
  int lineHeight = std::abs(made.lfHeight), blockWidth = 0;
  for (const std::string& line : lines) {
    SIZE size{};
    GetTextExtentPoint32A(dc, line.c_str(), int(line.size()), &size);
    blockWidth = std::max<int>(blockWidth, size.cx);
    lineHeight = std::max<int>(lineHeight, size.cy);
  }
  const int pitch = lineHeight + lineHeight * title.lineSpacing / 100;
  const int blockHeight = pitch * (int(lines.size()) - 1) + lineHeight;
  int x = 0, y = 0;
  switch (title.position) {
    case 0: x = (w - blockWidth) / 2, y = (h - blockHeight) / 2; break;
    case 1: x = title.marginX, y = title.marginY; break;
    case 2: x = w - title.marginX - blockWidth, y = title.marginY; break;
    case 3: x = title.marginX, y = h - title.marginY - blockHeight; break;
    case 4: x = w - title.marginX - blockWidth, y = h - title.marginY - blockHeight; break;
    default: break;
  }
  const UINT align = title.alignment == 0 ? DT_CENTER : title.alignment == 2 ? DT_RIGHT : DT_LEFT;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    RECT r{x, y + int(i) * pitch, x + blockWidth, y + int(i) * pitch + lineHeight};
    DrawTextA(dc, lines[i].c_str(), int(lines[i].size()), &r, DT_SINGLELINE | DT_NOPREFIX | align);
  }
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColour);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

void ScaleTitleRecords(HDC dc, int w, int h, const SlideTitleRecord titles[kSlideTitleCount]) {
  const int W = std::max(GetSystemMetrics(SM_CXSCREEN), 1), H = std::max(GetSystemMetrics(SM_CYSCREEN), 1);
  for (int i = 0; i < kSlideTitleCount; ++i) {
    if (!titles[i].text[0]) continue;
    SlideTitleRecord t = titles[i];
    t.font.lfHeight = h * t.font.lfHeight / H;
    t.font.lfWidth = w * t.font.lfWidth / W;
    t.marginX = w * t.marginX / W;
    t.marginY = h * t.marginY / H;
    DrawTitleRecord(dc, w, h, t);
  }
}
