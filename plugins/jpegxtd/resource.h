// Resource ids of the JPEG plug-in: dialogs from 100, controls from 1000.
#pragma once
#define IDD_JPEG_WRITE_OPTIONS 100
#define IDC_JPEG_QUALITY 1000
