// Resource and control ids of the menu-mode dialog.
#pragma once

#define IDD_MENU_MODE 5483
#define IDC_MENU_MODE_PAINT 5484
#define IDC_MENU_MODE_RETOUCH 5485
#define IDC_MENU_MODE_FULL 5486
