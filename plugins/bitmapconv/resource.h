// Resource ids of Bitmapconv: the save-options dialog and its controls.
#pragma once

#define IDD_BMPSAVE 101

#define IDC_BMP_COLOUR_GROUP 1000
#define IDC_BMP_MONO 1001
#define IDC_BMP_16 1002
#define IDC_BMP_256 1003
#define IDC_BMP_FULL 1004
#define IDC_BMP_COMPRESS 1005
#define IDC_BMP_HELP 9
// Why Help is greyed, shown only then.
#define IDC_BMP_HELP_HINT 1006
