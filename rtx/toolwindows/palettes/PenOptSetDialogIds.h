// Resource and control ids of the pen and spray option set dialogs.
#pragma once

#define IDD_PEN_OPTION_SET 6190
#define IDD_SPRAY_OPTION_SET 6203
#define IDC_OPTSET_NAME 6191
#define IDC_OPTSET_LIST 6192
#define IDC_OPTSET_DELETE 6193
// The "有効設定" boxes, one per bit of a set's applies word (see PenOptSetDialog.cpp).
#define IDC_OPTSET_SIZE 6194
#define IDC_OPTSET_OPACITY 6195
#define IDC_OPTSET_FADE 6196
#define IDC_OPTSET_DOT_SIZE 6197
#define IDC_OPTSET_SPACING 6198
#define IDC_OPTSET_SHAPE 6199
#define IDC_OPTSET_SOFT 6200
#define IDC_OPTSET_COLOURS 6201
#define IDC_OPTSET_TILE 6202
