// The opening page of a slide show: up to five text blocks of the title records drawn over
// the background, scaled from the screen to the area they are drawn into. GDI only, so the
// player links it as it is.
#pragma once
#include <windows.h>

#include "slidefiles/SlideSettings.h"

// One record's text measured with a created font in a DC: lines end at LF (a CR before it
// is dropped), and a text ending with a line end has one more, empty, line.
struct TitleTextLayout {
  int lineHeight = 0;   // the larger of the font's height and the tallest line's
  int linePitch = 0;    // lineHeight plus lineSpacing per cent of it
  int lineCount = 0;    // LF count + 1
  int blockWidth = 0;   // the widest line
  int blockHeight = 0;  // linePitch x (lineCount - 1) + lineHeight
};
TitleTextLayout MeasureTitleText(HDC dc, const SlideTitleRecord& title, HFONT font);
// The block's top-left corner in the area w x h for the record's position (0 centre, 1 top
// left, 2 top right, 3 bottom left, 4 bottom right, else the origin).
POINT PlaceTitleBlock(const SlideTitleRecord& title, int w, int h, int blockWidth, int blockHeight);
// A record's screen geometry (font size, margins) scaled from a screen W x H to w x h.
SlideTitleRecord ScaleTitleRecord(const SlideTitleRecord& title, int w, int h, int screenW, int screenH);

// One block into the area w x h whose top-left corner is the DC's origin; nothing when the
// font cannot be made.
void DrawTitleRecord(HDC dc, int width, int height, const SlideTitleRecord& title);
// Every record with a text, in index order, scaled from the screen size to w x h.
void ScaleTitleRecords(HDC dc, int width, int height, const SlideTitleRecord titles[kSlideTitleCount]);
// Whether any of the five texts is not empty (the show then opens with the page).
bool HasTitlePage(const SlideTitleRecord titles[kSlideTitleCount]);
