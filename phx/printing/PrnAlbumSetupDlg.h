// The template print dialog "ﾃﾝﾌﾟﾚｰﾄ印刷 - <album>": the print dialog with its live preview
// and the pages "ﾃﾝﾌﾟﾚｰﾄ" (category and template chosen from their sample pages), header
// and footer, and range and copies.
#pragma once
#include "phx/printing/PrnPrintDlg.h"

class PrnAlbumPrintout;

enum : int {
  IDD_PRN_ALBUM_DIALOG = 17005,
  IDD_PRN_ALBUM_TEMPLATE_PAGE = 18300,
  IDC_ALBUM_CATEGORY = 18301,
  IDC_ALBUM_TEMPLATES = 18302,
  IDC_ALBUM_PAPER_TEXT = 18303,
  IDC_ALBUM_INFO_TEXT = 18304,
};

class PrnAlbumSetupDlg : public PrnPrintDlg {
 public:
  PrnAlbumSetupDlg(TWindow* parent, PrnAlbumPrintout* printout, PrnDevInfo* device);
  PrnAlbumPrintout* Album() const;
};
