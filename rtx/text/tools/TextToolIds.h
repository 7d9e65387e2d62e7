// Resource ids of the text tools' dialogs.
#pragma once

#define IDD_LETTER_BLOCK 6230
#define IDC_LETTER_EDIT 6231
#define IDC_LETTER_DONE 6232
#define IDC_LETTER_CUT 6233
#define IDC_LETTER_PASTE 6234
#define IDC_LETTER_UNDO 6235
#define IDC_LETTER_COPY 6236
#define IDC_LETTER_SELECT_ALL 6237
