// Command, string and resource numbers of the composition program. The numbers are the
// ones the program has always used: other programs and the tests post them to its window.
#pragma once

// Resources of the one document template: menu, accelerators, icon and title string.
#define IDR_MOSARO 128
#define IDR_PICTURE_POPUP 168
#define IDR_LIST_POPUP 165   // the photo list's context menu: layout stage, compose stage

// Commands.
#define ID_REGISTER_PHOTOS 32771   // "元写真の登録(&R)..."
#define ID_STAGE_LAYOUT 32782
#define ID_STAGE_COMPOSE 32783
#define ID_STAGE_OUTPUT 32784
#define ID_LIST_ICONS 32800     // "一覧表示(&I)"
#define ID_LIST_DETAILS 32801   // "詳細表示(&R)"
#define ID_LIST_REMOVE 32802    // "一覧から削除(&D)"
#define ID_ZOOM_FIT 32790
#define ID_ZOOM_IN 32791
#define ID_ZOOM_OUT 32792
#define ID_LAYOUT_REMOVE 32813  // the photo under the layout context menu off the grid
#define ID_LAYOUT_CLEAR 32814   // every photo off the layout grid
#define ID_NEXT_PANE 57680
#define ID_PREV_PANE 57681
#define ID_OUTPUT_TO_FILE 32853
#define ID_HELP_PROC 32863
#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665

// Strings.
#define IDS_REGISTERING 300          // caption of the photo-adding progress window
#define IDS_CONFIRM_EXIT 32900
#define IDS_PROMPT_LAYOUT 32901
#define IDS_PROMPT_COMPOSE 32902
#define IDS_PROMPT_OUTPUT 32903
#define IDS_IDLE_MESSAGE 57345       // "ﾚﾃﾞｨ"
#define IDS_PLUGIN_ERROR_BASE 12000  // + a plug-in's error code below 0xF000
#define IDS_UNKNOWN_ERROR 32763

// Child windows of the main frame: the stage bar (its pictures, and the arrows over the
// separators between its stage buttons) and the message bar.
#define IDB_STAGE_TOOLS 130
#define IDI_STAGE_ARROW 142
// The output frame's rotation handles, one curved double arrow for each corner.
#define IDI_ROTATE_BOTTOM_LEFT 147
#define IDI_ROTATE_BOTTOM_RIGHT 148
#define IDI_ROTATE_TOP_LEFT 149
#define IDI_ROTATE_TOP_RIGHT 150
#define IDC_STAGE_ARROW1 210
#define IDC_STAGE_ARROW2 211
#define IDC_STATUS_BAR 59393

// The stages' forms in the right pane, each from its own template.
#define IDD_LAYOUT_FORM 101
#define IDD_COMPO_FORM 102
#define IDD_OUTPUT_FORM 103
#define IDC_PHOTO_LIST 1004          // the layout form's photo list "元写真一覧"
#define IDC_COMPO_PHOTO_LIST 1009    // the compose form's photo list
#define IDC_METHOD_TOOLBAR 138       // the compose form's methods (and their pictures)
#define IDC_METHOD_TOOLS_PLACE 1006
#define ID_METHOD_LINEAR 32830
#define ID_METHOD_PANORAMA 32831
#define ID_METHOD_FISHEYE 32832
#define IDC_EDGE_SLIDER 1007
#define IDC_EDGE_EDIT 1008
#define IDC_EDGE_SPIN 1013
#define IDC_BRIGHTNESS_LABEL 1010
#define IDC_BRIGHTNESS_SLIDER 1011
#define IDC_BRIGHTNESS_EDIT 1012
#define IDC_BRIGHTNESS_SPIN 1014
#define IDC_COMPO_LINE 1015
#define IDC_SHAPE_TOOLBAR 139        // the output form's shapes (and their pictures)
#define IDC_SHAPE_TOOLS_PLACE 1016
#define ID_SHAPE_RECTANGLE 32850
#define ID_SHAPE_ELLIPSE 32852
#define IDC_LONG_SIDE 1017
#define IDC_RECOMMENDED 1018
#define IDC_FILE_TOOLS_PLACE 1019
#define IDC_OUTPUT_WIDTH 1030
#define IDC_OUTPUT_HEIGHT 1031
#define IDC_FILE_TOOLBAR 176         // the output form's button to the file (and its picture)

// The photo list's tool bar (display modes, and removal in the layout stage), its pictures,
// and the hidden placeholders it is put over in the layout and compose stages.
#define IDC_LIST_TOOLBAR 137
#define IDB_LIST_TOOLS 137
#define IDC_LIST_TOOLS_LAYOUT_PLACE 1005
#define IDC_LIST_TOOLS_COMPOSE_PLACE 1037

// The four-bar progress window of the engine's runs and its stop question.
#define IDD_PROGRESS 143
#define IDC_PROGRESS_BAR1 1020         // bars 1020..1023 from top to bottom
#define IDC_PROGRESS_TEXT 1024
#define IDD_STOP_QUESTION 144
#define IDC_STOP_QUESTION_TEXT 1025

// The about box.
#define IDD_ABOUT 104

// The one-bar progress dialog of photo registration and of the output file's writing:
// its stop button is IDOK "中止".
#define IDD_STEP_PROGRESS 163
#define IDC_STEP_PROGRESS_TEXT 1026
#define IDC_STEP_PROGRESS_BAR 1027

// The output file dialog's own part.
#define IDD_OUTPUT_EXTRA 5011
#define IDC_OUTPUT_HISTORY 264
#define IDC_OUTPUT_TITLE 272
#define IDC_OUTPUT_HISTORY_LABEL 263
#define IDC_OUTPUT_TITLE_LABEL 277
#define IDC_OUTPUT_HELP 9

// The album program's registered folders, reached from the output file dialog.
#define IDC_OUTPUT_ALBUM_FOLDERS 278   // "Velmora(&V)"
#define IDD_FOLDER_PICKER 166
#define IDB_FOLDER_KINDS 167           // folder and group pictures for its tree
#define IDC_FOLDER_TREE 1028
#define IDC_FOLDER_SHOW_PATHS 1029

// Pointers of the picture: the turning arrow over the frame's corners, the open hand over a
// picture that can be moved and the closed hand while it, a photo or the frame is moved.
#define IDC_CURSOR_ROTATE 170
#define IDC_CURSOR_OPEN_HAND 171
#define IDC_CURSOR_CLOSED_HAND 172
#define IDC_CURSOR_MOVE 175          // four-way arrow
#define IDC_CURSOR_SIZE_UP 177       // diagonal, top-right to bottom-left
#define IDC_CURSOR_SIZE_DOWN 178     // diagonal, top-left to bottom-right
#define IDC_CURSOR_SIZE_NS 179       // vertical double arrow
#define IDC_CURSOR_SIZE_WE 180       // horizontal double arrow
#define IDC_CURSOR_HOLD_PICTURE 188  // closed hand holding a picture
#define IDC_CURSOR_HOLD_FRAME 189    // closed hand holding a frame
#define IDC_CURSOR_HOLD_CROSS 191    // closed hand with a cross of arrows
#define IDC_CURSOR_MOVE_FRAME 192    // four-way arrow with a frame
