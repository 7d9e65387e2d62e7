// Templates, controls and texts of the colour choosers.
#pragma once

#define IDD_SEL_LAST_COLOR 5500
#define IDD_SELECT_1_COLOR 5505
#define IDC_COLOR_LARGE 5506
#define IDC_COLOR_LABEL_FIRST 100
#define IDC_COLOR_HELP 9

// Page ids: the page buttons' commands and their tool tips.
#define IDC_PAGE_PALETTE 5714
#define IDC_PAGE_SLIDERS 5715
#define IDC_PAGE_GRADATION 5716
#define IDC_PAGE_MAP 5717
#define IDC_PAGE_LAST_USED 5718
