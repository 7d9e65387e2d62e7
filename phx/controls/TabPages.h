// Sheets whose pages are modeless child dialogs under a tab control: each page is made,
// given a tab of its caption and placed at the sheet's page place.
#pragma once
#include <windows.h>

// Adds the page (already created) as tab `index` of the tab control and moves it to the
// place's top-left corner (client coordinates of the sheet); gives the page's size.
SIZE AddPageTab(HWND tab, int index, HWND page, const RECT& place, HWND insertAfter);
