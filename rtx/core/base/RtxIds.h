// Resource, command and message ids of RTX.EXE, and its fixed texts.
#pragma once

#define IDI_RTX 1
#define IDM_RTX_FULL 1
#define IDM_RTX_SIMPLE 2
#define IDM_RTX_ONESHOT 3
#define IDA_RTX 1

// Commands (the numbers other programs and the tool windows send).
#define CM_RTX_UNDO 1
#define CM_RTX_COPY 2
#define CM_RTX_CUT 3
#define CM_RTX_PASTE 4
// The copy whose pictures stay on the clipboard for other programs after RTX ends.
#define CM_RTX_COPY_KEPT 28
// The stamp's context menu "呼出終了(X)": its image floats as the selection instead.
#define CM_RTX_END_STAMP_CALL 25
// A drawing (enhanced metafile) from the clipboard, drawn with soft edges and a mask.
#define CM_RTX_PASTE_PICTURE 39
// The selection buttons: everything, nothing, everything not selected.
#define CM_RTX_SELECT_ALL 31
#define CM_RTX_SELECT_NONE 32
#define CM_RTX_SELECT_REST 141
// Everything selected with the mask's pixels left out.
#define CM_RTX_SELECT_ALL_MASKED 30
// The floating selection's distortions (Edit > 変形): slide, trapezoid, free corners.
#define CM_RTX_SLIDE 22
#define CM_RTX_TRAPEZOID 23
#define CM_RTX_FREE_SHAPE 24
// The floating selection's scaling and turning by handles, and by typed values.
#define CM_RTX_SCALE_SELECTION 6
#define CM_RTX_ROTATE_SELECTION 7
#define CM_RTX_NUMERIC_TRANSFORM 9
// The selection without its pixels of the background colour, or without such margins.
#define CM_RTX_DROP_BACKGROUND 27
// The floating selection opened as a picture of its own (the selection panel's button).
#define CM_RTX_EDIT_IN_WINDOW 26
// The last figure drawn again (its tool opens it for editing), or without one a copy of the
// floating selection.
#define CM_RTX_REPEAT_FIGURE 73
#define CM_RTX_TRIM_TO_CONTENT 140
// The selection made more transparent, or widened or narrowed by a number of dots.
#define CM_RTX_SELECTION_TRANSPARENCY 137
#define CM_RTX_WIDEN_SELECTION 139
// The selection given a shadow beside it, or all around it.
#define CM_RTX_SHADOW_BESIDE 135
#define CM_RTX_SHADOW_AROUND 136
// The last polygon selection back in its editor.
#define CM_RTX_EDIT_LAST_POLYGON 41
// The object's outline inside the selection traced into that editor.
#define CM_RTX_AUTO_OUTLINE 40
// The straightening tool: a drawn line becomes level or upright.
#define CM_RTX_STRAIGHTEN 86
// The layer move tool.
#define CM_RTX_LAYER_MOVE 34
// The current layer floats to be scaled, turned or distorted (the layer palette's menu).
#define CM_RTX_LAYER_TRANSFORM 37
// The layer move tool's placements of its layer (its context menu): the corners, the
// edges, the middles and the centre of the picture.
#define CM_RTX_PLACE_TOP_LEFT 10110
#define CM_RTX_PLACE_TOP_RIGHT 10111
#define CM_RTX_PLACE_BOTTOM_LEFT 10112
#define CM_RTX_PLACE_BOTTOM_RIGHT 10113
#define CM_RTX_PLACE_LEFT 10114
#define CM_RTX_PLACE_RIGHT 10115
#define CM_RTX_PLACE_TOP 10116
#define CM_RTX_PLACE_BOTTOM 10117
#define CM_RTX_PLACE_MIDDLE_ACROSS 10118
#define CM_RTX_PLACE_MIDDLE_DOWN 10119
#define CM_RTX_PLACE_CENTRE 10120
// The write modes: the figure's set parts only, normal (through the mask), only on the
// background colour, only on other colours.
#define CM_RTX_WRITE_FIGURE 130
#define CM_RTX_WRITE_NORMAL 131
#define CM_RTX_WRITE_ON_BACKGROUND 132
#define CM_RTX_WRITE_ON_OTHERS 133
// The current tool's operation ends (all its pending input), or steps back once.
#define CM_RTX_END_TOOL 14
#define CM_RTX_CANCEL_STEP 15
#define CM_RTX_REDO 16
// The last of the edit commands, of the tools and of the write modes a view runs; the mask's
// and the tools' own commands lie above.
#define CM_RTX_LAST_EDIT 62
#define CM_RTX_LAST_TOOL 126
#define CM_RTX_LAST_WRITE_MODE 166
#define CM_RTX_IMAGE_SIZE 10000
#define CM_RTX_ROTATE_LEFT 10003
#define CM_RTX_ROTATE_RIGHT 10004
#define CM_RTX_OPTIONS 10006
#define CM_RTX_ALBUM 10009
#define CM_RTX_RECENT_FIRST 10010
#define CM_RTX_RECENT_LAST 10018
#define CM_RTX_NEW 10020
#define CM_RTX_OPEN 10021
#define CM_RTX_NEW_WINDOW 10023
#define CM_RTX_OPEN_CLIPBOARD 10024
#define CM_RTX_ROTATE_ANGLE 10025
#define CM_RTX_AUTO_TILT 10026
#define CM_RTX_GRID_SETTINGS 10051
#define CM_RTX_PARTS_CREATE 10045
#define CM_RTX_PARTS_MANAGE 10046
#define CM_RTX_PARTS_COPY 10047
#define CM_RTX_TILE_FROM_FLOAT 10048
#define CM_RTX_PEN_FROM_FLOAT 10049
#define CM_RTX_STAMP_ROLLERS 10056
#define CM_RTX_PARTS_CALL 5
#define CM_RTX_PARTS_REGISTER 29
// The fill palette's part: the paint bucket takes it as its tile.
#define CM_RTX_PARTS_AS_TILE 13
#define CM_RTX_UNDO_FADER 10055
#define CM_RTX_ZOOM_IN 10034
#define CM_RTX_ZOOM_OUT 10035
#define CM_RTX_TOOLBAR 10036
#define CM_RTX_MENU_SWITCH 10037
#define CM_RTX_ACTUAL_SIZE 10053
#define CM_RTX_GRID 10057
#define CM_RTX_RULERS 10058
#define CM_RTX_HELP_CONTENTS 10065
#define CM_RTX_HELP_SEARCH 10066
#define CM_RTX_HELP_INDEX 10067
#define CM_RTX_CATALOGUE_PAGE 10068
#define CM_RTX_USER_GUIDE 10070
#define CM_RTX_ABOUT 10069
#define CM_RTX_CANVAS_SIZE 11001
#define CM_RTX_READ_ONLY 10027
#define CM_RTX_END_ONE_SHOT 10028
#define CM_RTX_CROSS_HAIR 10032
#define CM_RTX_LAYER_PALETTE 10039
#define CM_RTX_PARK_PALETTES 10031
#define CM_RTX_INFO_WINDOW 10033
#define CM_RTX_RESET_PALETTES 10040
#define CM_RTX_CLEAR_UNDO 10042
#define CM_RTX_DELETE_ALL 10041
#define CM_RTX_REPAINT_VIEW 6142
#define CM_RTX_SELECT_VISIBLE 209
#define CM_RTX_TWAIN_ACQUIRE 10008
#define CM_RTX_TWAIN_SELECT 10007
#define CM_RTX_PHOTO_ADJUST 10052
#define CM_RTX_AUTO_LEVEL 10054
#define CM_RTX_PHOTO_CUTOUT 11062
#define CM_RTX_MIRROR_HORZ 10060
#define CM_RTX_MIRROR_VERT 10061
#define CM_RTX_EFFECT_PALETTE 10030
// The filter commands, 12009 to 13009: the repeat command, then twenty places for each of
// the effect menu's colour, blur and sharpen, touch and transformation groups, then the
// loaded plug-ins.
#define CM_RTX_REPEAT_FILTER 12009
#define CM_RTX_FIRST_FILTER 12010
#define CM_RTX_FIRST_SHARPEN_FILTER 12030
#define CM_RTX_FIRST_TOUCH_FILTER 12050
#define CM_RTX_FIRST_TRANSFORM_FILTER 12070
#define CM_RTX_FIRST_PLUGIN_FILTER 12090
#define CM_RTX_LAST_FILTER 13009
// Effect menu filters the command line's letters run: auto brightness, level correction,
// fine sharpening, frame decoration.
#define CM_RTX_AUTO_BRIGHTNESS 12013
#define CM_RTX_LEVEL_CORRECTION 12015
#define CM_RTX_FINE_SHARPEN 12031
#define CM_RTX_FRAME_DECORATION 12037
// ... and white balance, variations and the tone curve.
#define CM_RTX_WHITE_BALANCE 12011
#define CM_RTX_VARIATIONS 12012
#define CM_RTX_TONE_CURVE 12017
// The places past the last entry of the effect menu's colour, blur and sharpen, and touch
// groups, which stand for the group itself.
#define CM_RTX_COLOUR_FILTERS 12029
#define CM_RTX_SHARPEN_FILTERS 12049
#define CM_RTX_TOUCH_FILTERS 12069
#define CM_RTX_COLOUR_COUNT 10002
#define CM_RTX_EXIT 24310
#define CM_RTX_SAVE 24333
#define CM_RTX_SAVE_AS 24334
#define CM_RTX_MASK_WINDOW 177
#define CM_RTX_MASK_NEW 178
#define CM_RTX_MASK_LOAD 179
#define CM_RTX_MASK_CHOOSE 180
#define CM_RTX_MASK_EDIT 182
#define CM_RTX_MASK_DUPLICATE 184
#define CM_RTX_MASK_SHOW 168
#define CM_RTX_MASK_EFFECTIVE 169
#define CM_RTX_MASK_INVERT 174
#define CM_RTX_MASK_CLEAR 175
#define CM_RTX_MASK_DIRECT_EDIT 176
#define CM_RTX_PAGE_SETUP 24336
#define CM_RTX_PRINT 24337
#define CM_RTX_CLOSE 24339
#define CM_RTX_CASCADE 24361
#define CM_RTX_TILE_HORIZ 24363
#define CM_RTX_TILE 24367
#define CM_RTX_MIRROR_MENU 10059
// The album program's update of a photo it opened here.
#define CM_RTX_ALBUM_UPDATE 10005
// The size item's units in a picture window's status bar.
#define CM_RTX_UNIT_DOTS 1185
#define CM_RTX_UNIT_CENTIMETRES 1186
#define CM_RTX_UNIT_INCHES 1187
// The mask edits the view routes to the mask commands (the menu does not name them).
#define CM_RTX_MASK_ADD_SELECTION 170
#define CM_RTX_MASK_REMOVE_SELECTION 171
#define CM_RTX_MASK_ADD_COLOUR 172
#define CM_RTX_MASK_REMOVE_COLOUR 173
#define CM_RTX_MASK_OUTSIDE_SELECTION 181
// The mask row's rename in the layer palette.
#define CM_RTX_MASK_RENAME 183
// The layer commands.
#define CM_RTX_LAYER_NEW 192
#define CM_RTX_LAYER_DELETE 193
#define CM_RTX_LAYER_PASTE 194
#define CM_RTX_LAYER_DUPLICATE 195
#define CM_RTX_LAYER_TO_TOP 197
#define CM_RTX_LAYER_UP 198
#define CM_RTX_LAYER_DOWN 199
#define CM_RTX_LAYER_TO_BOTTOM 200
#define CM_RTX_LAYER_FROM_SELECTION 201
#define CM_RTX_LAYER_FLATTEN 202
#define CM_RTX_LAYER_MERGE_DOWN 203
#define CM_RTX_LAYER_ALPHA_EDIT 204
#define CM_RTX_LAYER_WINDOW 206
#define CM_RTX_LAYER_ALPHA_WINDOW 207
#define CM_RTX_LAYER_PROTECT 208
#define CM_RTX_LAYER_INSERT_FILE 210
#define CM_RTX_LAYER_COPY 211
#define CM_RTX_LAYER_SHOW_ONLY 212
#define CM_RTX_LAYER_MERGE_VISIBLE 213
// The Tools menu's palette commands.
#define CM_RTX_PALETTE_EDIT 241
#define CM_RTX_GRADATION_MAKE 242
#define CM_RTX_PALETTE_FILE 243
#define CM_RTX_PALETTE_REDUCE 244
#define CM_RTX_BACKGROUND_COLOUR 245
#define CM_RTX_PALETTE_FILL_FREE 246

// Messages.
#define IDS_RTX_WRITE_FAILED 6132
#define IDS_RTX_HELP_FILE 6153
#define IDS_RTX_TOO_LARGE 10202
#define IDS_RTX_NO_ALBUM_PROGRAM 10218
#define IDS_RTX_ASK_CLEAR_UNDO 10253
#define IDS_RTX_ASK_BACKUP 10259
#define IDS_RTX_ASK_RECOVER 10264
#define IDS_RTX_HAS_LAYERS 10265
#define IDS_RTX_UNKNOWN_ERROR 32763
#define IDS_RTX_UNKNOWN_EXCEPTION 32767

#ifdef __cplusplus
constexpr const char* kRtxFirstAltTitle = "Corvinaフォトレタッチ Pro";
constexpr const char* kRtxSecondAltTitle = "Corvinaフォトレタッチ Studio";
constexpr const char* kRtxNoFolderText = "必要なフォルダがないため起動できません。";
constexpr const char* kRtxSimplePaintSuffix = " (簡易ペイント)";
constexpr const char* kRtxSimpleRetouchSuffix = " (簡易レタッチ)";
constexpr const char* kRtxPasteMessage = "OvMsgPhxPasteLib";
constexpr const char* kAlbumProgramFile = "PHX.EXE";
// The about box's product title.
constexpr const char* kRtxAboutTitle = "Corvinaフォトレタッチ３";
// The about box's notice line.
constexpr const char* kRtxAboutNotice = "Copyright (C) Orvanta Corporation. All rights reserved.";
// Help > the maker's online catalogue (10068) and the user guide beside the program (10070).
constexpr const char* kRtxCatalogueAddress = "https://www.orvanta.example/catalog/";
constexpr const char* kRtxUserGuideFile = "tips\\q3_index.htm";
#endif
