/*
 * Holds the fixed tables of what the two bars can show and hands out the program-wide layout
 * record that picks from them. The record stores positions in these tables, one byte each, so the
 * tables give the saved numbers their meaning, while the record gives the choice and the order.
 * The sort button's pictures have a small table of their own, searched by command.
 */
#include "phx/controls/BarCommands.h"
#include "phx/core/base/PhxIds.h"

// A row's position is what a saved layout holds, so inserting, removing or reordering rows makes
// stored layouts point at other commands. Byte 5, for example, is CM_VIEWER_SYNC. kDefaultTool in
// BarCustomize.cpp relies on the same positions.
const BarCommandEntry ToolBarCommandTable[kToolBarTableSize + 1] = {
    {-2, 0, ""},
    {CM_VIEW_LIST, 101, "一覧"},
    {CM_VIEW_DETAILS, 102, "詳細"},
    {CM_VIEW_MEMO, 103, "詳細メモ"},
    {-2, 1, ""},
    {CM_VIEWER_SYNC, 104, "ビューア表示"},
    {-2, 2, ""},
    {CM_TOOL_SIDE_BY_SIDE, 105, "左右に分割"},
    {-2, 3, ""},
    {CM_SORT_BUTTON, 107, "並び順"},
    {-2, 4, ""},
    {CM_ROTATE_RIGHT, 109, "右へ９０度回転"},
    {CM_ROTATE_LEFT, 108, "左へ９０度回転"},
    {CM_ADJUST_MENU, 110, "画像効果"},
    {-2, 5, ""},
    {CM_REFRESH, 111, "最新の情報に更新"},
    {CM_TOOL_STACKED, 106, "上下に分割"},
    {CM_SORT_NAME, 107, "名前順"},
    {CM_SORT_TYPE, 112, "種類順"},
    {CM_SORT_DATE, 113, "日付順"},
    {CM_SORT_COLOURS, 114, "色数順"},
    {CM_SORT_PICTURE_SIZE, 115, "画像サイズ順"},
    {CM_SORT_FILE_SIZE, 116, "ファイルサイズ順"},
    {CM_SORT_SHOOTING_DATE, 117, "撮影日付順"},
    {CM_ADJUST_AUTO_LEVEL, 118, "自動明るさ補正"},
    {CM_ADJUST_COLOUR, 119, "写真調整"},
    {CM_ADJUST_SHARPEN_EDGES, 120, "シャープ細かく"},
    {CM_ADJUST_RESIZE, 121, "画像の拡大縮小"},
    {CM_ADJUST_HISTOGRAM, 122, "レベル補正"},
    {CM_ADJUST_TONE_CURVE, 123, "トーンカーブ補正"},
    {CM_ADJUST_VARIATIONS, 124, "バリエーション"},
    {CM_ADJUST_WHITE_BALANCE, 125, "ホワイトバランス"},
    {CM_UNDO, 126, "取り消し"},
    {CM_REDO, 127, "取り消しを戻す"},
    {CM_DELETE_ENTRIES, 128, "削除"},
    {CM_DELETE_WITH_FILES, 129, "実体も削除"},
    {CM_MARK_ALL, 130, "すべてを選択"},
    {CM_CLEAR_MARKS, 131, "選択を解除"},
    {CM_JUMP_TO_SOURCE, 132, "元画像にジャンプ"},
    {CM_ALBUM_DRAWING, 133, "画像一覧設定"},
    {CM_RENAME_ENTRY, 134, "名前の変更"},
    {CM_RENAME_TITLE, 135, "タイトル＋連番"},
    {CM_RENAME_DATE, 136, "日付を追加"},
    {CM_RENAME_TIME, 137, "時刻を追加"},
    {CM_RENAME_UPPER, 138, "大文字に変更"},
    {CM_RENAME_LOWER, 139, "小文字に変更"},
    {CM_COMPOSE_PANORAMA, 140, "パノラマ作成"},
    {CM_ENTRY_INFORMATION, 141, "画像情報"},
    {CM_SLIDE_SETTINGS, 142, "スライド設定"},
    {CM_CONVERT_FILES, 143, "ファイル形式の変換"},
    {CM_REBUILD_THUMBNAILS, 144, "小画像の再構築"},
    {CM_REGISTER_MANY, 145, "フォルダ・部品ファイルの登録"},
    {CM_START_RETOUCH, 146, "Corvinaフォトレタッチの起動"},
    {CM_DESIGN, 147, "画面デザインの選択"},
    {CM_VIEWER_SETTINGS, 148, "ビューア設定"},
    {CM_OPTIONS, 149, "オプション"},
    {CM_HELP_WEB_PAGE, 150, "Webページ"},
    {CM_FULL_SCREEN_VIEWER, 151, "全画面ビューア"},
    {0, 0, nullptr},
};

// SlotText takes a label row's value modulo 6 as the index here, so a change in the number of
// labels must be made there too.
const char* const ToolBarLabels[6] = {"表示", "ビューア", "分割", "ソート", "編集", "更新"};

// Layout bytes are positions here as well: byte 13 is the section with command -6.
const BarCommandEntry CommandBarCommandTable[kCommandBarTableSize + 1] = {
    {CM_HELP_CONTENTS, 201, "デジカメVelmoraのヘルプ"},
    {-2, 202, "取り込み"},
    {CM_IMPORT_CARD, 211, "メモリカードから取り込み"},
    {CM_IMPORT_TWAIN, 212, "TWAIN機器から取り込み"},
    {-3, 203, "印刷"},
    {CM_IMAGE_PRINT, 213, "画像印刷"},
    {CM_PHOTO_PRINT, 227, "写真印刷"},
    {CM_LABEL_PRINT, 215, "写真シール印刷"},
    {CM_ALBUM_PRINT, 216, "テンプレート印刷"},
    {CM_TABLE_PRINT, 214, "一覧印刷"},
    {-4, 205, "表示"},
    {CM_SLIDE_SHOW, 217, "スライド表示"},
    {-5, 204, "その他"},
    {-6, 206, "出力"},
    {CM_AUTO_BROWSE, 218, "オートブラウズ"},
    {CM_PRINT_SERVICE, 219, "HALVORAプリントサービス"},
    {CM_SAVE_HTML, 220, "HTML形式で保存"},
    {CM_SAVE_SLIDES, 221, "スライド保存"},
    {CM_SAVE_AVI, 222, "AVI形式で保存"},
    {CM_EXIT_PROGRAM, 223, "デジカメVelmoraの終了"},
    {CM_FIND, 224, "検索"},
    {CM_SIMILAR_SEARCH, 225, "類似検索"},
    {CM_SEND_MAIL, 226, "送る(メール)"},
    {CM_TREE_WRITE_TO_CD, 228, "グループ・分類をCD-Rに保存"},
    {CM_EXTENSION_LAST, 229, "HALVORAデジカメネット注文"},
    {0, 0, nullptr},
};

// The bitmaps repeat those of the same commands in ToolBarCommandTable, so a changed picture must
// be entered in both.
const SortPicture SortPictureTable[8] = {
    {CM_SORT_NAME, 107}, {CM_SORT_TYPE, 112}, {CM_SORT_DATE, 113}, {CM_SORT_COLOURS, 114},
    {CM_SORT_PICTURE_SIZE, 115}, {CM_SORT_FILE_SIZE, 116}, {CM_SORT_SHOOTING_DATE, 117}, {0, 0},
};

// The walk stops at the zero entry, so command 0 also gives 0.
int32_t SortPictureFor(int32_t command) {
  for (const SortPicture* p = SortPictureTable; p->command != 0; ++p)
    if (p->command == command) return p->bitmap;
  return 0;
}

// The reference is to the live record, so whatever a caller writes through it takes effect without
// being stored back.
BarLayoutRecord& GetBarLayout() { return GetPreferenceBlocks().bars; }

void ResetBarLayout() { ResetBarLayout(GetBarLayout()); }
