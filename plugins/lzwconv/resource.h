// Resource ids of Lzwconv: the save-options dialog and its controls.
#pragma once

#define IDC_GIF_FORMAT_GROUP 1000
#define IDC_GIF_INTERLACED 1001
#define IDC_GIF_NOT_INTERLACED 1002
#define IDC_GIF_COLOUR_GROUP 1003
#define IDC_GIF_16 1004
#define IDC_GIF_256 1005
#define IDC_GIF_TRANSPARENT 1006
#define IDC_GIF_COMPRESS 1007
#define IDC_GIF_HELP 9
// Why Help is greyed, shown only then.
#define IDC_GIF_HELP_HINT 1008
