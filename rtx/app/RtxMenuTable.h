// The table of RTX's menu items that the menu table tests (in the test's own process and
// in RTX.EXE driven as a user drives it) check every item against.
#pragma once
#include <windows.h>

#include <string>

#include "rtx/core/base/RtxIds.h"

namespace {

// One item: its state in the full menu and in the simple menu, each for the three
// pictures (none, a picture, a picture with a selection): '1' enabled, '0' greyed, '-' not
// in that menu. why: the reason for every '0'.
struct Row {
  // Matched by value against kPopupFirstItems in WhyGreyWithoutPicture, so an id that opens a
  // pop-up must stand on one row only: a second row with it would restart that pop-up further
  // down. The items written as bare numbers (10061, 12009, 192 and so on) are compared in the same
  // way as the CM_RTX_ names.
  UINT id;
  // Read by position: character 0 is the state with no picture, 1 with a picture, 2 with a picture
  // and a selection. "011" is thus greyed only while nothing is open. "001", used by mask items
  // such as CM_RTX_MASK_SHOW, needs the third state. The selection of that third state is a stored
  // mask, which is why CM_RTX_CUT stays "000" there: it wants a selection made with the selection
  // tools.
  const char* full;
  // Same three positions as full. An item missing from the simple menu is written "---", never
  // with a dash in just some of the places, because being in the menu does not depend on the
  // picture. The two strings can differ for an item that is in both menus: CM_RTX_ABOUT is "111"
  // in full but "011" here, since the simple menu greys the whole help pop-up without a picture.
  const char* simple;
  // One text serves both menus and all three states, so it has to explain each '0' in either
  // string. It is "" where neither string has a '0', as for CM_RTX_NEW. Use "" and not a null
  // pointer for such rows: WhyGreyWithoutPicture turns this field into a std::string, which must
  // not be built from null.
  const char* why;
};

// The order of the rows carries meaning: an item belongs to the pop-up whose first item was the
// last one seen above it. A new row therefore goes inside its own group, and one placed at the
// head of a group must also replace that group's entry in kPopupFirstItems, or it would count as
// part of the pop-up before. Sub-groups such as 変形 and the parts items have no entry there and
// stay within 編集.
const Row kMenuTable[] = {
    // File
    {CM_RTX_NEW, "111", "111", ""},
    {CM_RTX_OPEN, "111", "111", ""},
    {CM_RTX_CLOSE, "011", "011", "no document window to close"},
    {CM_RTX_SAVE, "011", "011", "no picture to save"},
    {CM_RTX_SAVE_AS, "011", "011", "no picture to save"},
    {CM_RTX_ALBUM, "111", "111", ""},
    {CM_RTX_TWAIN_SELECT, "000", "---", "no TWAIN_32.DLL in the Windows folder (a 64-bit prefix has none)"},
    {CM_RTX_TWAIN_ACQUIRE, "000", "---", "no TWAIN_32.DLL in the Windows folder (a 64-bit prefix has none)"},
    {CM_RTX_PARTS_CREATE, "111", "---", ""},
    {CM_RTX_PARTS_MANAGE, "111", "---", ""},
    {CM_RTX_PARTS_COPY, "111", "---", ""},
    {CM_RTX_STAMP_ROLLERS, "111", "---", ""},
    {CM_RTX_PRINT, "011", "011", "no picture to print"},
    {CM_RTX_PAGE_SETUP, "011", "---", "no picture to set the page for"},
    {CM_RTX_EXIT, "111", "111", ""},
    // Edit
    {CM_RTX_UNDO, "000", "000", "nothing done yet to undo; while a floating selection has a step of its own, only that step counts: greyed when it can only be made again"},
    {CM_RTX_REDO, "000", "---", "nothing undone to redo; while a floating selection has a step of its own, only that step counts: greyed when it can only be taken back"},
    {CM_RTX_UNDO_FADER, "000", "---", "no painted step to fade"},
    {CM_RTX_CUT, "000", "---", "nothing is selected with the selection tools (a stored mask is no selection)"},
    {CM_RTX_COPY, "000", "000", "nothing is selected with the selection tools (a stored mask is no selection)"},
    {CM_RTX_PASTE, "000", "000", "the clipboard holds no picture"},
    {CM_RTX_PASTE_PICTURE, "000", "---", "the clipboard holds no drawing (enhanced metafile)"},
    {CM_RTX_OPEN_CLIPBOARD, "000", "---", "the clipboard holds no picture"},
    {CM_RTX_REPEAT_FIGURE, "000", "---", "no figure drawn yet (with a text tool in force the figure does not count) and nothing selected to copy"},
    {CM_RTX_CLEAR_UNDO, "000", "---", "the undo chain is empty"},
    {CM_RTX_READ_ONLY, "011", "---", "no picture"},
    // Edit > 変形, drawn with their pictures
    {10061, "011", "011", "no picture"},
    {10060, "011", "011", "no picture"},
    {CM_RTX_SLIDE, "000", "000", "nothing is selected with the selection tools to slide"},
    {CM_RTX_TRAPEZOID, "000", "000", "nothing is selected with the selection tools to bend"},
    {CM_RTX_FREE_SHAPE, "000", "000", "nothing is selected with the selection tools to distort"},
    // Edit: parts
    {CM_RTX_PARTS_CALL, "011", "---", "no picture to call a part up into"},
    {CM_RTX_PARTS_REGISTER, "000", "---", "nothing is selected with the selection tools to register"},
    {CM_RTX_TILE_FROM_FLOAT, "000", "---", "nothing is selected with the selection tools to register"},
    {CM_RTX_PEN_FROM_FLOAT, "000", "---", "nothing is selected with the selection tools to register"},
    // View
    {CM_RTX_TOOLBAR, "011", "---", "no picture"},
    {CM_RTX_LAYER_PALETTE, "011", "---", "no picture"},
    {CM_RTX_INFO_WINDOW, "011", "011", "no picture"},
    {CM_RTX_PARK_PALETTES, "011", "011", "no picture"},
    {CM_RTX_RESET_PALETTES, "011", "011", "no picture"},
    {CM_RTX_MENU_SWITCH, "011", "011", "no picture"},
    {CM_RTX_ZOOM_IN, "011", "011", "no document window"},
    {CM_RTX_ZOOM_OUT, "011", "011", "no document window"},
    {CM_RTX_ACTUAL_SIZE, "011", "---", "no document window"},
    {CM_RTX_REPAINT_VIEW, "011", "---", "no view"},
    {CM_RTX_GRID, "011", "---", "no document window"},
    {CM_RTX_GRID_SETTINGS, "011", "---", "no picture"},
    {CM_RTX_RULERS, "011", "---", "no document window"},
    {CM_RTX_CROSS_HAIR, "011", "---", "no view"},
    {CM_RTX_EFFECT_PALETTE, "011", "---", "no picture"},
    {CM_RTX_OPTIONS, "011", "---", "no picture"},
    // Image
    {CM_RTX_IMAGE_SIZE, "011", "011", "no picture"},
    {CM_RTX_CANVAS_SIZE, "011", "---", "no picture"},
    {CM_RTX_COLOUR_COUNT, "011", "---", "no picture"},
    {CM_RTX_ROTATE_LEFT, "011", "011", "no picture"},
    {CM_RTX_ROTATE_RIGHT, "011", "011", "no picture"},
    {CM_RTX_ROTATE_ANGLE, "011", "011", "no picture"},
    {CM_RTX_AUTO_TILT, "011", "---", "no picture"},
    {CM_RTX_STRAIGHTEN, "011", "---", "no picture to straighten"},
    {CM_RTX_PHOTO_ADJUST, "011", "---", "no picture"},
    {CM_RTX_AUTO_LEVEL, "011", "---", "no picture"},
    {CM_RTX_PHOTO_CUTOUT, "011", "---", "no picture"},
    // Effect (filters): the seven without a dialog run on the new 24-bit picture
    {12009, "000", "---", "no filter run yet to repeat"},
    {12010, "011", "---", "no picture"},
    {12011, "011", "---", "no picture"},
    {12012, "011", "---", "no picture"},
    {12013, "011", "---", "no picture"},
    {12014, "011", "---", "no picture"},
    {12015, "011", "---", "no picture"},
    {12016, "011", "---", "no picture"},
    {12017, "011", "---", "no picture"},
    {12018, "011", "---", "no picture"},
    {12019, "011", "---", "no picture"},
    {12020, "011", "---", "no picture"},
    {12021, "011", "---", "no picture"},
    {12022, "011", "---", "no picture"},
    {12023, "011", "---", "no picture"},
    {12024, "011", "---", "no picture"},
    {12025, "011", "---", "no picture"},
    {12030, "011", "---", "no picture"},
    {12031, "011", "---", "no picture"},
    {12032, "011", "---", "no picture"},
    {12033, "011", "---", "no picture"},
    {12034, "011", "---", "no picture"},
    {12035, "011", "---", "no picture"},
    {12036, "011", "---", "no picture"},
    {12037, "011", "---", "no picture"},
    {12038, "011", "---", "no picture"},
    {12039, "011", "---", "no picture"},
    {12050, "011", "---", "no picture"},
    {12051, "011", "---", "no picture"},
    {12052, "011", "---", "no picture"},
    {12053, "011", "---", "no picture"},
    {12054, "011", "---", "no picture"},
    {12055, "011", "---", "no picture"},
    {12056, "011", "---", "no picture"},
    {12057, "011", "---", "no picture"},
    {12058, "011", "---", "no picture"},
    {12059, "011", "---", "no picture"},
    {12060, "011", "---", "no picture"},
    {12061, "011", "---", "no picture"},
    {12062, "011", "---", "no picture"},
    {12063, "011", "---", "no picture"},
    {12070, "011", "---", "no picture"},
    {12071, "011", "---", "no picture"},
    {12072, "011", "---", "no picture"},
    {12073, "011", "---", "no picture"},
    {12074, "011", "---", "no picture"},
    {12075, "011", "---", "no picture"},
    {12076, "011", "---", "no picture"},
    {12077, "011", "---", "no picture"},
    {12078, "011", "---", "no picture"},
    {12079, "011", "---", "no picture"},
    {12080, "011", "---", "no picture"},
    {12081, "011", "---", "no picture"},
    {12082, "011", "---", "no picture"},
    {12083, "011", "---", "no picture"},
    {12084, "011", "---", "no picture"},
    {12085, "011", "---", "no picture"},
    {12086, "011", "---", "no picture"},
    {12087, "011", "---", "no picture"},
    // Layer (the picture has its background only)
    {192, "011", "---", "no picture"},
    {195, "011", "---", "no picture"},
    {193, "000", "---", "the background cannot be deleted"},
    {194, "000", "---", "the clipboard holds no picture"},
    {CM_RTX_LAYER_FROM_SELECTION, "000", "---", "nothing is selected with the selection tools (a stored mask is no selection)"},
    {210, "011", "---", "no picture"},
    {211, "011", "---", "no picture"},
    {197, "000", "---", "the background is not moved in the order"},
    {198, "000", "---", "the background is not moved in the order"},
    {199, "000", "---", "the background is not moved in the order"},
    {200, "000", "---", "the background is not moved in the order"},
    {203, "000", "---", "nothing below the background to merge with"},
    {213, "000", "---", "fewer than two visible layers"},
    {202, "000", "---", "one layer only"},
    {212, "000", "---", "one layer only"},
    {CM_RTX_SELECT_VISIBLE, "011", "---", "no picture"},
    {208, "000", "---", "the background has no transparency to protect"},
    {204, "000", "---", "the background has no transparency values"},
    {206, "000", "---", "one layer only"},
    {207, "000", "---", "one layer only"},
    // Mask
    {CM_RTX_MASK_SHOW, "001", "---", "the picture has no mask"},
    {CM_RTX_MASK_EFFECTIVE, "001", "---", "the picture has no mask"},
    {CM_RTX_MASK_INVERT, "001", "---", "the picture has no mask"},
    {CM_RTX_MASK_CLEAR, "001", "---", "the picture has no mask"},
    {CM_RTX_MASK_DIRECT_EDIT, "011", "---", "no picture"},
    {CM_RTX_MASK_ADD_COLOUR, "011", "---", "no picture"},
    {CM_RTX_MASK_REMOVE_COLOUR, "001", "---", "the picture has no mask"},
    {CM_RTX_MASK_ADD_SELECTION, "000", "---", "nothing is selected with the selection tools (a stored mask is no selection)"},
    {CM_RTX_MASK_REMOVE_SELECTION, "000", "---", "nothing is selected with the selection tools (a stored mask is no selection)"},
    {CM_RTX_MASK_OUTSIDE_SELECTION, "000", "---", "nothing is selected with the selection tools (a stored mask is no selection)"},
    {CM_RTX_MASK_NEW, "011", "---", "no picture"},
    {CM_RTX_MASK_DUPLICATE, "001", "---", "the picture has no mask"},
    {CM_RTX_MASK_LOAD, "011", "---", "no picture"},
    {CM_RTX_MASK_CHOOSE, "001", "---", "the picture has no stored mask"},
    {CM_RTX_MASK_EDIT, "001", "---", "the picture has no stored mask"},
    {CM_RTX_MASK_WINDOW, "001", "---", "the picture has no mask"},
    // Tools
    {CM_RTX_PALETTE_EDIT, "011", "---", "no picture"},
    {CM_RTX_PALETTE_FILE, "011", "---", "no picture"},
    {CM_RTX_PALETTE_REDUCE, "000", "---", "the new picture is full-colour: no palette to reduce"},
    {CM_RTX_PALETTE_FILL_FREE, "000", "---", "the new picture is full-colour: no palette entries to fill"},
    {CM_RTX_GRADATION_MAKE, "011", "---", "no picture"},
    {CM_RTX_BACKGROUND_COLOUR, "011", "---", "no picture"},
    // Window
    {CM_RTX_NEW_WINDOW, "011", "---", "no document window"},
    {CM_RTX_CASCADE, "011", "011", "no document window"},
    {CM_RTX_TILE, "011", "011", "no document window"},
    // Help
    {CM_RTX_HELP_CONTENTS, "000", "000", "the help file RTX.HLP is not in the program folder"},
    {CM_RTX_HELP_SEARCH, "000", "000", "the help file RTX.HLP is not in the program folder"},
    {CM_RTX_HELP_INDEX, "000", "000", "the help file RTX.HLP is not in the program folder"},
    {CM_RTX_USER_GUIDE, "000", "000", "the user guide tips\\q3_index.htm is not in the program folder"},
    {CM_RTX_CATALOGUE_PAGE, "111", "011", "simple menu: ヘルプ is one of the five pop-ups after File greyed while no picture is open"},
    {CM_RTX_ABOUT, "111", "011", "simple menu: ヘルプ is one of the five pop-ups after File greyed while no picture is open"},
};

// The first item of each pop-up of the full menu bar, in the table's order: ファイル, 編集,
// 表示, イメージ, 効果, レイヤー, マスク, ツール, ウィンドウ, ヘルプ.
constexpr UINT kPopupFirstItems[] = {CM_RTX_NEW,         CM_RTX_UNDO, CM_RTX_TOOLBAR,   CM_RTX_IMAGE_SIZE,
                                     12009,              192,         CM_RTX_MASK_SHOW, CM_RTX_PALETTE_EDIT,
                                     CM_RTX_NEW_WINDOW,  CM_RTX_HELP_CONTENTS};

// Why the item of the table's row at index is greyed while no picture is open: the pop-ups
// that work on pictures are greyed whole (the full menu's seven after File, up to ツール; in
// the simple menu all five after File); an item of another pop-up is greyed for the row's
// own reason.
inline std::string WhyGreyWithoutPicture(size_t index, bool full) {
  // A position in kPopupFirstItems: 0 is ファイル, 1 編集, up to 9 ヘルプ. The table's first row,
  // CM_RTX_NEW, is itself a first item, so the first pass of the loop already replaces -1 with 0.
  int popup = -1;
  // Walks from the top of the table down to the asked row, that row included, and keeps the last
  // pop-up start it meets. For CM_RTX_CUT at index 18, row 0 sets popup to 0, row 15 (CM_RTX_UNDO)
  // sets it to 1, and rows 16 to 18 match nothing, so the answer is 1, 編集. Including the row
  // itself makes a first item count for its own pop-up rather than the one before.
  for (size_t i = 0; i <= index && i < sizeof kMenuTable / sizeof kMenuTable[0]; ++i)
    for (int p = 0; p < (int)(sizeof kPopupFirstItems / sizeof kPopupFirstItems[0]); ++p)
      if (kMenuTable[i].id == kPopupFirstItems[p]) popup = p;
  // Both limits are positions in the full bar, not counts of the pop-ups in the menu at hand. In
  // the full menu 7 is ツール, which leaves ウィンドウ (8) and ヘルプ (9) to their rows' own reasons. The
  // simple menu has five pop-ups after File, yet its limit is 9: 効果 to ツール (4 to 7) have only
  // "---" rows there, and its last two still sit at 8 and 9.
  const int greyedPopups = full ? 7 : 9;  // the simple menu: every pop-up after File
  // Starting at 1 keeps File out, as that pop-up opens without a picture and CM_RTX_CLOSE must
  // give its own reason. The pop-up's reason wins over the row's: CM_RTX_UNDO yields this text,
  // not "nothing done yet to undo". CM_RTX_CASCADE, at position 8, gets this text in the simple
  // menu (8 <= 9) but not in the full one (8 > 7).
  if (popup >= 1 && popup <= greyedPopups) return "its pop-up is greyed while no picture is open";
  // Reached for File's items in both menus and for the ウィンドウ and ヘルプ items of the full menu;
  // CM_RTX_NEW_WINDOW, for instance, gives "no document window" here. The index must name a row of
  // the table. The state strings are not looked at, so the result means something only for an item
  // that is greyed without a picture: for CM_RTX_NEW it is empty, and for CM_RTX_ABOUT in the full
  // menu it is a text about the simple one.
  return kMenuTable[index].why;
}

}  // namespace
