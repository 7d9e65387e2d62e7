// Resource and control ids of the name-entry dialog.
#pragma once

#define IDD_NAME_ENTRY 6125
#define IDC_NAME_LABEL 6126
#define IDC_NAME_FIELD 6127
#define IDC_NAME_PRESENT 6128
