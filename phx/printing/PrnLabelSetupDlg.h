// The label print dialog "写真ｼｰﾙ印刷 - <photo>": the print dialog with its live preview of
// the one sheet and three pages: "ｼｰﾙ" (the frame), "用紙" (the seal paper by maker) and
// "印刷" (position correction, the slightly larger print, which labels, copies).
#pragma once
#include "phx/printing/PrnPrintDlg.h"

class PrnLabelPrintout;

enum : int {
  IDD_PRN_LABEL_DIALOG = 17004,
  IDD_PRN_LABEL_STATE_PAGE = 18000,
  IDD_PRN_LABEL_PAPER_PAGE = 18100,
  IDD_PRN_LABEL_PRINT_PAGE = 18200,
  IDC_LABEL_FRAME = 18001,
  IDC_LABEL_FRAME_LABEL = 18002,
  IDC_LABEL_FRAME_FILE = 18003,
  IDC_LABEL_FRAME_LIST = 18004,
  IDC_LABEL_MAKERS = 18101,
  IDC_LABEL_PAPERS = 18102,
  IDC_LABEL_SIZE_TEXT = 18103,
  IDC_LABEL_GRID_TEXT = 18104,
  IDC_LABEL_LABEL_TEXT = 18105,
  IDC_LABEL_V_DIRECTION = 18201,
  IDC_LABEL_V_OFFSET = 18202,
  IDC_LABEL_H_DIRECTION = 18206,
  IDC_LABEL_H_OFFSET = 18207,
  IDC_LABEL_LARGER = 18211,
  IDC_LABEL_ALL = 18212,
  IDC_LABEL_RUN = 18213,
  IDC_LABEL_FIRST = 18214,
  IDC_LABEL_COUNT = 18222,
  IDC_LABEL_LAST = 18231,
};

class PrnLabelSetupDlg : public PrnPrintDlg {
 public:
  PrnLabelSetupDlg(TWindow* parent, PrnLabelPrintout* printout, PrnDevInfo* device);
  void SetupWindow() override;
  PrnLabelPrintout* Label() const;
};

// "%s × %s mm" of two lengths in 0.01 mm: whole millimetres, else two decimals.
std::string HundredthsText(int value);
