// The table of RTX's menu items that the menu table tests (in the test's own process and
// in RTX.EXE driven as a user drives it) check every item against.
#pragma once
#include <windows.h>

#include "rtx/core/base/RtxIds.h"

namespace {

// One item: its state in the full menu and in the simple menu, each for the three
// pictures (none, a picture, a picture with a selection): '1' enabled, '0' greyed, '-' not
// in that menu. why: the reason for every '0'.
struct Row {
  UINT id;
  const char* full;
  const char* simple;
  const char* why;
};

const Row kMenuTable[] = {
    // File
    {CM_RTX_NEW, "111", "111", ""},
    {CM_RTX_OPEN, "111", "111", ""},
    {CM_RTX_CLOSE, "011", "011", "no document window to close"},
    {CM_RTX_SAVE, "011", "011", "no picture to save"},
    {CM_RTX_SAVE_AS, "011", "011", "no picture to save"},
    {CM_RTX_ALBUM, "111", "111", ""},
    {CM_RTX_PRINT, "011", "011", "no picture to print"},
    {CM_RTX_PAGE_SETUP, "011", "---", "no picture to set the page for"},
    {CM_RTX_EXIT, "111", "111", ""},
    // Edit
    {CM_RTX_UNDO, "000", "000", "nothing done yet to undo"},
    {CM_RTX_REDO, "000", "---", "nothing undone to redo"},
    {CM_RTX_UNDO_FADER, "000", "---", "no painted step to fade"},
    {CM_RTX_CUT, "000", "---", "the selection tools that cut are not built"},
    {CM_RTX_COPY, "000", "000", "the selection tools that copy are not built"},
    {CM_RTX_PASTE, "000", "000", "pasting into a picture needs the selection tools (not built)"},
    {CM_RTX_OPEN_CLIPBOARD, "000", "---", "the clipboard holds no picture"},
    {CM_RTX_CLEAR_UNDO, "000", "---", "the undo chain is empty"},
    {CM_RTX_READ_ONLY, "011", "---", "no picture"},
    // Edit > 変形, drawn with their pictures
    {10061, "000", "000", "the mirror filters are not built"},
    {10060, "000", "000", "the mirror filters are not built"},
    {22, "000", "000", "the slide tool is not built"},
    {23, "000", "000", "the trapezoid tool is not built"},
    {24, "000", "000", "the free-shape tool is not built"},
    // View
    {CM_RTX_TOOLBAR, "011", "---", "no picture"},
    {CM_RTX_LAYER_PALETTE, "000", "---", "the layer palette window is not built"},
    {CM_RTX_MENU_SWITCH, "011", "011", "no picture"},
    {CM_RTX_ZOOM_IN, "011", "011", "no document window"},
    {CM_RTX_ZOOM_OUT, "011", "011", "no document window"},
    {CM_RTX_ACTUAL_SIZE, "011", "---", "no document window"},
    {CM_RTX_REPAINT_VIEW, "011", "---", "no view"},
    {CM_RTX_GRID, "011", "---", "no document window"},
    {CM_RTX_GRID_SETTINGS, "011", "---", "no picture"},
    {CM_RTX_RULERS, "011", "---", "no document window"},
    {CM_RTX_CROSS_HAIR, "011", "---", "no view"},
    {CM_RTX_OPTIONS, "011", "---", "no picture"},
    // Image
    {CM_RTX_IMAGE_SIZE, "011", "011", "no picture"},
    {CM_RTX_CANVAS_SIZE, "011", "---", "no picture"},
    {CM_RTX_ROTATE_LEFT, "011", "011", "no picture"},
    {CM_RTX_ROTATE_RIGHT, "011", "011", "no picture"},
    {CM_RTX_ROTATE_ANGLE, "011", "011", "no picture"},
    {CM_RTX_AUTO_TILT, "011", "---", "no picture"},
    // Layer (the picture has its background only)
    {192, "011", "---", "no picture"},
    {195, "011", "---", "no picture"},
    {193, "000", "---", "the background cannot be deleted"},
    {194, "000", "---", "the clipboard holds no picture"},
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
    {CM_RTX_MASK_NEW, "011", "---", "no picture"},
    {CM_RTX_MASK_DUPLICATE, "001", "---", "the picture has no mask"},
    {CM_RTX_MASK_LOAD, "011", "---", "no picture"},
    {CM_RTX_MASK_CHOOSE, "001", "---", "the picture has no stored mask"},
    {CM_RTX_MASK_EDIT, "001", "---", "the picture has no stored mask"},
    {CM_RTX_MASK_WINDOW, "001", "---", "the picture has no mask"},
    // Window
    {CM_RTX_NEW_WINDOW, "011", "---", "no document window"},
    {CM_RTX_CASCADE, "011", "011", "no document window"},
    {CM_RTX_TILE, "011", "011", "no document window"},
    // Help
    {CM_RTX_HELP_CONTENTS, "000", "000", "the help file RTX.HLP is not in the program folder"},
    {CM_RTX_ABOUT, "011", "011", "no picture"},
};

}  // namespace
