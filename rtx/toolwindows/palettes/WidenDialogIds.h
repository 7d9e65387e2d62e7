// Resource and control ids of the dialog that widens or narrows the selection.
#pragma once

#define IDD_WIDEN_SELECTION 6210
#define IDC_WIDEN_SIZE 6211
#define IDC_WIDEN_SIZE_UPDOWN 6212
#define IDC_WIDEN_SLIDER 6213
#define IDC_WIDEN_EDGE_GROUP 6214
#define IDC_WIDEN_PERCENT 6215
#define IDC_WIDEN_PERCENT_UPDOWN 6216
#define IDC_WIDEN_BLURRED 6217
#define IDC_WIDEN_FIXED 6218
#define IDC_WIDEN_COLOUR_LABEL 6219
#define IDC_WIDEN_COLOUR 6220
