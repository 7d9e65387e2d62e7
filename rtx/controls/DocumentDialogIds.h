// Resource and control ids of RTX's document dialogs (templates in RtxControls.rc).
#pragma once

// Numbers the resources and controls that tie the document dialogs' code to their templates, so a
// value changed here has to change in RtxControls.rc as well. Control ids need to be distinct only
// within one dialog, and the grid dialog reuses the unit list and history button of the size
// dialogs. Some ids form runs that the code reaches by adding an index to the first one, so their
// order matters. The macro at the end sends ten consecutive menu commands to one handler, which
// gets the entry's index back by subtraction.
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
// The five colour kinds must stay consecutive and in this order: the stored kind 0 to 4 is added
// to this id, so kind 2 is 5209, the 256 colour button.
#define IDC_NEW_MONO 5207
#define IDC_NEW_16 5208
#define IDC_NEW_256 5209
#define IDC_NEW_FULL 5210
#define IDC_NEW_GREY 5211
// Black and white form a radio group of their own, checked as a range apart from the colour kinds.
#define IDC_NEW_BLACK 5212
#define IDC_NEW_WHITE 5213
#define IDC_NEW_PALETTE 5214
#define IDC_NEW_REMEMBER 5215
// The grid dialog has a unit list and a history button under these same two ids.
#define IDC_SIZE_UNIT 5216
#define IDC_SIZE_HISTORY 5217
#define IDC_RES_HISTORY 5218
// Among the size dialogs, only the image size dialog handles this box.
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

// Grid settings.
#define IDD_RTX_GRID 5380
#define IDC_GRID_HORIZONTAL 5381
#define IDC_GRID_VERTICAL 5382
// Y comes before X here, the reverse of the size dialogs, so the two cannot be derived from each
// other by the usual order.
#define IDC_GRID_STEP_Y 5383
#define IDC_GRID_STEP_X 5384
#define IDC_GRID_SNAP 5385
#define IDC_GRID_COLOUR 5386

// Image size.
#define IDD_RTX_IMAGE_SIZE 5225
#define IDC_SIZE_OLD_WIDTH 5227
#define IDC_SIZE_OLD_HEIGHT 5228
#define IDC_SIZE_OLD_RES_X 5229
#define IDC_SIZE_OLD_RES_Y 5230
// The index of the chosen entry is saved as two bits of a settings byte, so the list holds at most
// four entries.
#define IDC_SIZE_CORRECTION 5232
#define IDS_RTX_READ_ONLY_NEW_IMAGE 10224
#define IDS_RTX_MASKS_NEW_IMAGE 10215
#define IDS_RTX_NO_MEMORY 32761

// Canvas size.
#define IDD_RTX_CANVAS 5240
#define IDC_CANVAS_WIDTH 5241
#define IDC_CANVAS_HEIGHT 5242
#define IDC_CANVAS_UNIT 5243
#define IDC_CANVAS_SAMPLE 5244
#define IDC_CANVAS_CENTRE 5245
// This number lies in the image size dialog's range, not in the canvas block.
#define IDC_CANVAS_LAYER_MAX 5233

// Transparency.
#define IDD_RTX_TRANSPARENCY 5460
#define IDC_TRANS_METHOD 5461
#define IDC_TRANS_PREVIEW 5462
#define IDC_TRANS_WIDTH_LABEL 5463
#define IDC_TRANS_SLIDER 5464
#define IDC_TRANS_WIDTH 5465
#define IDC_TRANS_WIDTH_UPDOWN 5466
#define IDC_TRANS_ANGLE_LABEL 5467
#define IDC_TRANS_ANGLE 5468
#define IDC_TRANS_ANGLE_UPDOWN 5469
#define IDC_TRANS_DIRECTION 5470
// First and last of a run of six ids, 5471 to 5476.
#define IDC_TRANS_BLUR_FIRST 5471
#define IDC_TRANS_BLUR_LAST 5476
#define IDC_TRANS_CUT_OUT 5479

// Numeric scale/rotate.
#define IDD_RTX_SCALE_ROTATE 5370
#define IDC_SCALE_WIDTH 5371
#define IDC_SCALE_HEIGHT 5372
// The gap before this id is taken: 5373 is the field of the rotation angle dialog.
#define IDC_SCALE_HISTORY 5374
#define IDC_SCALE_KEEP_RATIO 5375
#define IDC_SCALE_FIT 5376
#define IDC_SCALE_SIZE 5377

// Parts size.
#define IDD_RTX_PARTS_SIZE 6300
#define IDC_PARTS_WIDTH 6301
#define IDC_PARTS_HEIGHT 6302
#define IDC_PARTS_FIT 6303
#define IDC_PARTS_PERCENT_MODE 6304
#define IDC_PARTS_SIZE_MODE 6305
#define IDC_PARTS_PERCENT 6306
#define IDC_PARTS_ANTIALIAS 6307
#define IDC_PARTS_WHITE 6308

// Undo fader.
#define IDD_RTX_UNDO_FADER 6400
#define IDC_FADE_PREVIEW_CHECK 6401
#define IDC_FADE_PREVIEW 6402
#define IDC_FADE_AMOUNT 6404
#define IDC_FADE_AMOUNT_UPDOWN 6405
#define IDC_FADE_AMOUNT_SLIDER 6406
#define IDC_FADE_RANGE 6408
#define IDC_FADE_BEFORE 6410
#define IDC_FADE_AFTER 6411
#define IDC_FADE_BRIGHTER 6413
#define IDC_FADE_DARKER 6414
#define IDC_FADE_REFERENCE 6416
#define IDC_FADE_REFERENCE_UPDOWN 6417
#define IDC_FADE_REFERENCE_SLIDER 6418

// The ten entries of a history pop-up (kHistoryCommandFirst + 0 .. 9, rtx/controls/SizeHistory.h)
// all go to one handler of the dialog.
#define EV_HISTORY_CHOICES(handler)                                                        \
  EV_COMMAND_AND_ID(kHistoryCommandFirst, handler), EV_COMMAND_AND_ID(kHistoryCommandFirst + 1, handler), \
      EV_COMMAND_AND_ID(kHistoryCommandFirst + 2, handler),                                \
      EV_COMMAND_AND_ID(kHistoryCommandFirst + 3, handler),                                \
      EV_COMMAND_AND_ID(kHistoryCommandFirst + 4, handler),                                \
      EV_COMMAND_AND_ID(kHistoryCommandFirst + 5, handler),                                \
      EV_COMMAND_AND_ID(kHistoryCommandFirst + 6, handler),                                \
      EV_COMMAND_AND_ID(kHistoryCommandFirst + 7, handler),                                \
      EV_COMMAND_AND_ID(kHistoryCommandFirst + 8, handler),                                \
      EV_COMMAND_AND_ID(kHistoryCommandFirst + 9, handler)
