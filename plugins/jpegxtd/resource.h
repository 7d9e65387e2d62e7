// Resource ids of the JPEG plug-in: dialogs from 100, strings from 200, controls from 1000.
#pragma once
#define IDD_JPEG_WRITE_OPTIONS 100
#define IDS_JPEG_QUALITY_RANGE 200
#define IDC_JPEG_QUALITY 1000
