// The table of Mosaro's menu items that the journey checks Mosaro.EXE's menu against in
// every stage, as a user finds it.
#pragma once
#include <windows.h>

#include "mosaro/app/MosaroIds.h"

namespace {

// One item: its state in the layout stage before any photo is registered, in the layout
// stage with photos, in the compose stage and in the output stage: '1' enabled, '0' greyed.
// why: the reason for every '0'.
struct MosaroMenuRow {
  UINT id;
  const char* stages;
  const char* why;
};

const MosaroMenuRow kMosaroMenuTable[] = {
    // File
    {ID_REGISTER_PHOTOS, "1100", "photos are registered in the layout stage only"},
    {ID_APP_EXIT, "1111", ""},
    // View
    {ID_ZOOM_FIT, "1111", ""},
    // At the grid's default step both steps are open; the composition, fitted to the
    // window after it is made, is shown reduced (neither 1 nor 1/16).
    {ID_ZOOM_IN, "1111", ""},
    {ID_ZOOM_OUT, "1111", ""},
    // Help
    {ID_HELP_PROC, "1111", ""},
    {ID_APP_ABOUT, "1111", ""},
};

}  // namespace
