// Resource and control ids of the stored-mask list dialog.
#pragma once

#define IDD_MASK_SELECT 6120
#define IDD_MASK_EDIT 6129
#define IDC_MASK_LIST 6121
#define IDC_MASK_DELETE 6122
#define IDC_MASK_RENAME 6123
#define IDS_MASK_ASK_DELETE 10214
