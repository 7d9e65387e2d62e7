// The opening page of a slide show: up to five text blocks of the title records drawn over
// the background, scaled from the screen to the area they are drawn into. GDI only, so the
// player links it as it is.
#pragma once
#include <windows.h>

#include "phx/slideoutput/SlideSettings.h"

// One block into the area w x h whose top-left corner is the DC's origin; nothing when the
// font cannot be made.
void DrawTitleRecord(HDC dc, int width, int height, const SlideTitleRecord& title);
// Every record with a text, in index order, scaled from the screen size to w x h.
void ScaleTitleRecords(HDC dc, int width, int height, const SlideTitleRecord titles[kSlideTitleCount]);
// Whether any of the five texts is not empty (the show then opens with the page).
bool HasTitlePage(const SlideTitleRecord titles[kSlideTitleCount]);
