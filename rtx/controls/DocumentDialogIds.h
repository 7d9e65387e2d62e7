// Resource and control ids of RTX's document dialogs (templates in RtxControls.rc).
#pragma once

#define IDD_RTX_NEW_IMAGE 5200
#define IDD_RTX_ROTATE_ANGLE 5378
#define IDD_RTX_DOC_INFO 6020
#define IDD_RTX_ABOUT 10200
#define IDB_RTX_ABOUT 7100

// Size dialogs.
#define IDC_SIZE_WIDTH 5202
#define IDC_SIZE_HEIGHT 5203
#define IDC_SIZE_RES_X 5205
#define IDC_SIZE_RES_Y 5206
#define IDC_NEW_MONO 5207
#define IDC_NEW_16 5208
#define IDC_NEW_256 5209
#define IDC_NEW_FULL 5210
#define IDC_NEW_GREY 5211
#define IDC_NEW_BLACK 5212
#define IDC_NEW_WHITE 5213
#define IDC_NEW_PALETTE 5214
#define IDC_NEW_REMEMBER 5215
#define IDC_SIZE_UNIT 5216
#define IDC_SIZE_HISTORY 5217
#define IDC_RES_HISTORY 5218
#define IDC_KEEP_RATIO 5231

// Rotation angle.
#define IDC_ANGLE_FIELD 5373

// Document information.
#define IDC_INFO_NAME 6021
#define IDC_INFO_TITLE 6022
#define IDC_INFO_WIDTH 6023
#define IDC_INFO_HEIGHT 6024
#define IDC_INFO_RES_X 6025
#define IDC_INFO_RES_Y 6026
#define IDC_INFO_BYTES 6027
#define IDC_INFO_COLOURS 6028
#define IDC_INFO_BACK_SAMPLE 6029
#define IDC_INFO_READ_ONLY 6030
#define IDC_INFO_BACK_TEXT 6031
#define IDC_INFO_CM_X 6039
#define IDC_INFO_CM_Y 6040
#define IDC_INFO_IN_X 6041
#define IDC_INFO_IN_Y 6042

// About box.
#define IDC_ABOUT_PICTURE 7101
#define IDC_ABOUT_TITLE 10201
#define IDC_ABOUT_NOTICE 10202
