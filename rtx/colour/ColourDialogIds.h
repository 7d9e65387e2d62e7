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

#define IDD_DOC_XCOLOR 6160
#define IDC_DEPTH_FIRST 5207      // 5207..5211: black and white .. grey
#define IDC_METHOD_FIRST 6161     // 6161..6171
#define IDC_DEPTH_THRESHOLD 6172
#define IDC_DEPTH_THRESHOLD_SPIN 6173
#define IDC_DEPTH_THRESHOLD_LABEL 6174
#define IDC_DEPTH_PALETTE 6175
#define IDS_NEW_STYLE_IMAGE 10216
