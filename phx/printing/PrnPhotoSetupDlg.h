// The photo print dialog "写真印刷 - <album>": the print dialog with its live preview and
// four pages: "写真" (date and frame), "用紙" (paper by maker), "枚数" (reprints and index
// sheets) and "印刷" (position correction, the slightly larger print, range and copies).
// Every value lives in the printout; the pages only show and change it.
#pragma once
#include "phx/printing/PrnPrintDlg.h"

class PrnPhotoPrintout;

enum : int {
  IDD_PRN_PHOTO_DIALOG = 17003,
  IDD_PRN_PHOTO_PAGE = 17700,
  IDD_PRN_PHOTO_PAPER_PAGE = 17800,
  IDD_PRN_PHOTO_COUNT_PAGE = 17900,
  IDD_PRN_PHOTO_PRINT_PAGE = 17950,
  IDC_PHOTO_DATE = 17701,
  IDC_PHOTO_DATE_LABEL = 17702,
  IDC_PHOTO_DATE_FORMAT = 17703,
  IDC_PHOTO_FRAME = 17704,
  IDC_PHOTO_FRAME_LABEL = 17705,
  IDC_PHOTO_FRAME_FILE = 17706,
  IDC_PHOTO_FRAME_LIST = 17707,
  IDC_PHOTO_DATE_BORDER = 17708,
  IDC_PHOTO_MAKERS = 17801,
  IDC_PHOTO_PAPERS = 17802,
  IDC_PHOTO_SIZE_TEXT = 17803,
  IDC_PHOTO_USE_TEXT = 17804,
  IDC_PHOTO_LIST = 17901,
  IDC_PHOTO_COPIES = 17902,
  IDC_PHOTO_INDEX = 17906,
  IDC_PHOTO_INDEX_COPIES = 17907,
  IDC_PHOTO_V_DIRECTION = 17951,
  IDC_PHOTO_V_OFFSET = 17952,
  IDC_PHOTO_H_DIRECTION = 17956,
  IDC_PHOTO_H_OFFSET = 17957,
  IDC_PHOTO_LARGER = 17961,
};

class PrnPhotoSetupDlg : public PrnPrintDlg {
 public:
  PrnPhotoSetupDlg(TWindow* parent, PrnPhotoPrintout* printout, PrnDevInfo* device);
  ~PrnPhotoSetupDlg() override;
  void ChoosePrinter(int commandId) override;
  PrnPhotoPrintout* Photo() const;
  // The "枚数" page: the photos with their numbers of prints.
  class PrnSetCountPage;
};
