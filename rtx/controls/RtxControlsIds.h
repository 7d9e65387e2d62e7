// Resource ids of the retouch program's own controls and small dialogs (templates and
// strings in RtxControls.rc).
#pragma once

#define IDD_RTX_PROGRESS 5750
#define IDD_RTX_TIMED_MESSAGE 5755

#define IDS_RTX_BAD_CENTI_RANGE 32524
#define IDS_RTX_BAD_WHOLE_RANGE 32522
#define IDS_RTX_WINDOW_FAILED 32746
