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

// The gradation choice.
#define IDD_SELECT_GRADATION 5167
#define IDC_GRADATION_LIST 5168
#define IDS_GRADATION_FILE_FAILED 10204

// The palette file dialog.
#define IDD_PALETTE_SET 5160
#define IDC_PALETTE_LIST 5161
#define IDC_PALETTE_NAME 5162
#define IDC_PALETTE_KEEP_INDICES 5163
#define IDC_PALETTE_SAVE 5164
#define IDC_PALETTE_LOAD 5165
#define IDC_PALETTE_DELETE 5166
// The palette reduction.
#define IDD_PALETTE_REDUCE 5520
// The palette colour dialog.
#define IDD_PALETTE_COLOUR_EDIT 5530
#define IDC_PALETTE_EDIT_REVERT 5531
#define IDC_PALETTE_EDIT_PREVIEW 5532
#define IDC_PALETTE_EDIT_GRID 5723
#define IDC_PALETTE_EDIT_GRID_FRAME 5533
#define IDC_PALETTE_EDIT_PANEL_FRAME 5534
// The background colour's confirmation.
#define IDD_CONFIRM_BACKGROUND 5480
#define IDC_BACKGROUND_REPLACE 5481
#define IDC_BACKGROUND_SET_ONLY 5482
#define IDC_CONFIRM_ICON 5483
// Messages of the palette commands (10214, the question before deleting, is the program's
// shared one; a failed write says 6132, the program's write failure).
#define IDS_ENTER_A_NAME 10203
#define IDS_PALETTE_NOT_CHOSEN 10211
#define IDS_PALETTE_NOT_FOUND 10212
#define IDS_ASK_DELETE 10214
#define IDS_NO_FREE_PALETTE_ENTRIES 10220

// The gradation editor.
#define IDD_GRADATION_SET 5490
#define IDC_GRADSET_BAR 5492
#define IDC_GRADSET_REGISTER 5493
#define IDC_GRADSET_DELETE 5494
#define IDC_GRADSET_LIST 5495
#define IDC_GRADSET_NAME 5496
#define IDC_GRADSET_LINEAR 5497
#define IDC_GRADSET_LOG 5498
#define IDC_GRADSET_EVEN 5499
#define IDS_ASK_REPLACE_STORED 6140
#define IDS_ASK_FINISH_UNSAVED 10207
#define IDS_ASK_REPLACE_UNSAVED 10208
#define IDS_NO_MORE_STOPS 10237
