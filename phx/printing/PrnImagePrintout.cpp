/*
 * Prints photos one to a page, with page n showing the nth photo. The constructor restores the
 * stored settings, and the setup dialog's pages write straight into the printout's fields and ask
 * for a new preview; the settings are stored again only when the dialog ends with OK. PictureRect
 * turns those fields into a place on the page, and DrawPage fetches the picture and scales it to
 * that place. For PRINT Image Matching, UseDevice must have loaded the printer's library before
 * PimUsable is asked, and PrepareDevice puts the mode into the printer's settings before a print.
 */
#include "phx/printing/PrnImagePrintout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "albumbase/PhxFileHead.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhotoDisplay.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/settings/PhxPreferences.h"
#include "albumpicture/DisplayPicture.h"
#include "phx/imaging/DrawShapes.h"
#include "phx/imaging/PhxPicture.h"
#include "phx/printing/PrnEpson.h"
#include "phx/printing/PrnPages.h"
#include "phx/printing/PrnPim.h"
#include "phx/printing/PrnCommand.h"
#include "platform/classlib/TWindow.h"

namespace {

// The option buttons are numbered in the order of the values they stand for: fit modes 0 to 4 are
// 17601 to 17605, positions 0 and 1 are 17625 and 17626. The handlers subtract the first number,
// so the dialog resource must keep this order.
enum : int {
  IDD_PRN_IMAGE_DIALOG = 17002,
  IDD_PRN_IMAGE_OPTIONS = 17600,
  IDD_PRN_IMAGE_PAPER = 17650,
  IDC_FIT_FIRST = 17601,
  IDC_SIZE_WIDTH = 17606,
  IDC_SIZE_HEIGHT = 17615,
  IDC_POSITION_FIRST = 17625,
  IDC_WIDTH_FROM_HEIGHT = 17627,
  IDC_HEIGHT_FROM_WIDTH = 17628,
  IDC_USE_PIM = 17651,
};

// Kinds 6 to 12 of the header and footer texts. After the name come two groups of date, time and
// both, an order HeadFootText computes with.
const char* const kExtraKinds[7] = {"画像名", "ﾌｧｲﾙ日付", "ﾌｧｲﾙ時刻", "ﾌｧｲﾙ日時", "撮影日付", "撮影時刻", "撮影日時"};

// The settings block is plain bytes, so numbers are copied in and out rather than read through a
// cast pointer that might be misaligned.
int16_t GetShort(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
int32_t GetLong(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
// Only the low 16 bits are stored; a value must lie between -32768 and 32767 to be read back
// unchanged.
void PutShort(uint8_t* p, int v) {
  const int16_t s = static_cast<int16_t>(v);
  std::memcpy(p, &s, 2);
}
void PutLong(uint8_t* p, int v) {
  const int32_t l = v;
  std::memcpy(p, &l, 4);
}

std::string DateText(const SYSTEMTIME& t) {
  char text[128] = {};
  // The locale's standard format is used, not the user's own changes to it. A date Windows cannot
  // format gives an empty text.
  if (!::GetDateFormatA(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &t, nullptr, text, sizeof text)) return "";
  return text;
}
std::string TimeText(const SYSTEMTIME& t) {
  char text[128] = {};
  if (!::GetTimeFormatA(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE | TIME_NOSECONDS, &t, nullptr, text, sizeof text))
    return "";
  return text;
}

// The photo's natural size in 0.01 mm: its pixels at its own resolution (180 without one).
void NaturalSize(const PhxItemInfo& entry, int& width, int& height) {
  const ItemRecord& r = entry.Record();
  const int dpiX = r.xResolution > 0 ? r.xResolution : 180, dpiY = r.yResolution > 0 ? r.yResolution : 180;
  // An inch is 2540 hundredths of a millimetre: 1800 pixels at 180 per inch give 25400, which is
  // 254 mm.
  width = static_cast<int>(std::floor(static_cast<double>(r.width) * 2540 / dpiX + 0.5));
  height = static_cast<int>(std::floor(static_cast<double>(r.height) * 2540 / dpiY + 0.5));
}

// Takes only a PrnImagePrintout, which is what makes the cast in Out valid. The pages reach the
// printout through it, so they must belong to this dialog.
class ImageSetupDlg : public PrnPrintDlg {
 public:
  ImageSetupDlg(TWindow* parent, PrnImagePrintout* printout, PrnDevInfo* device);
  PrnImagePrintout& Out() const { return *static_cast<PrnImagePrintout*>(Printout()); }
  void ChoosePrinter(int id) override { ChoosePrinterWithItsPaper(id); }
};

// The paper page with the PRINT Image Matching box, enabled where the printer's paper
// library says its driver can match and the reader is installed.
class ImagePaperPage : public PrnSetPaperPage {
 public:
  // TWindow is a virtual base, so the most derived class has to construct it itself.
  explicit ImagePaperPage(PrnPrintDlg* dialog)
      : TWindow(dialog, nullptr, nullptr), PrnSetPaperPage(dialog, IDD_PRN_IMAGE_PAPER) {}
  PrnImagePrintout& Out() const { return static_cast<ImageSetupDlg*>(Dialog())->Out(); }
  void LoadFromPrintout() override {
    PrnSetPaperPage::LoadFromPrintout();
    UINT message = 0;
    const bool usable = Out().PimUsable(*Dialog()->DevInfo(), message);
    EnableControl(IDC_USE_PIM, usable);
    // An unusable mode is switched off without a message when the page loads; accepting the dialog
    // then stores it as off.
    if (!usable) Out().pimFlag = 0;
    Check(IDC_USE_PIM, usable && Out().pimFlag == 1);
  }
  void OnPrinterChanged() override {
    // The new printer's library must be loaded first, or PimUsable would answer for the previous
    // printer. The reason is shown only if the box was checked, that is, when the user loses
    // something.
    Out().UseDevice(*Dialog()->DevInfo());
    UINT message = 0;
    const bool usable = Out().PimUsable(*Dialog()->DevInfo(), message);
    if (Checked(IDC_USE_PIM) && !usable) {
      Check(IDC_USE_PIM, false);
      Out().pimFlag = 0;
      ShowMessageRes(message, Dialog()->GetHandle());
    }
    EnableControl(IDC_USE_PIM, usable);
    PrnSetPaperPage::OnPrinterChanged();
  }
  // Usability is asked again at the moment the box is checked. A refusal clears both the box and
  // the flag and shows the reason, so the two stay equal.
  void OnUsePim() {
    if (!Acting()) return;
    UINT message = 0;
    if (!Checked(IDC_USE_PIM)) {
      Out().pimFlag = 0;
    } else if (Out().PimUsable(*Dialog()->DevInfo(), message)) {
      Out().pimFlag = 1;
    } else {
      Out().pimFlag = 0;
      Check(IDC_USE_PIM, false);
      ShowMessageRes(message, Dialog()->GetHandle());
    }
    Dialog()->UpdatePreview(false);
  }
  DECLARE_RESPONSE_TABLE(ImagePaperPage);
};

DEFINE_RESPONSE_TABLE1(ImagePaperPage, PrnSetPaperPage)
  EV_COMMAND(IDC_USE_PIM, OnUsePim),
END_RESPONSE_TABLE;

class ImageOptionPage : public PrnPrintDlgPage {
 public:
  explicit ImageOptionPage(PrnPrintDlg* dialog)
      : TWindow(dialog, nullptr, nullptr), PrnPrintDlgPage(dialog, IDD_PRN_IMAGE_OPTIONS) {
    // A number field takes four consecutive control numbers, here 17606 to 17609 and 17615 to
    // 17618.
    width_ = new PhxNumEdit(this, IDC_SIZE_WIDTH, IDC_SIZE_WIDTH + 1, IDC_SIZE_WIDTH + 2, IDC_SIZE_WIDTH + 3);
    height_ = new PhxNumEdit(this, IDC_SIZE_HEIGHT, IDC_SIZE_HEIGHT + 1, IDC_SIZE_HEIGHT + 2, IDC_SIZE_HEIGHT + 3);
    RouteUpDown(width_, IDC_SIZE_WIDTH + 1);
    RouteUpDown(height_, IDC_SIZE_HEIGHT + 1);
  }
  PrnImagePrintout& Out() const { return static_cast<ImageSetupDlg*>(Dialog())->Out(); }

  void LoadFromPrintout() override {
    Check(IDC_FIT_FIRST + Out().fitMode, true);
    Check(IDC_POSITION_FIRST + Out().position, true);
    width_->SetValue(Out().sizeWidth);
    height_->SetValue(Out().sizeHeight);
  }

  void Show(int id, bool on) {
    HWND item = ::GetDlgItem(GetHandle(), id);
    ::ShowWindow(item, on ? SW_SHOW : SW_HIDE);
    ::EnableWindow(item, on);
  }

  // The width that keeps the previewed photo's proportions at the entered height: 90 for a photo
  // of 1600 x 1200 gives 120. Without a photo or a usable height it answers 0, which is below the
  // field's minimum of 1 and so counts as out of range.
  int WidthFromHeight() const {
    const PhxItemInfo* p = Out().Photo(Dialog()->PreviewPage());
    if (!p || p->Record().height <= 0) return 0;
    return static_cast<int>(std::floor(static_cast<double>(height_->Value()) * p->Record().width / p->Record().height + 0.5));
  }
  int HeightFromWidth() const {
    const PhxItemInfo* p = Out().Photo(Dialog()->PreviewPage());
    if (!p || p->Record().width <= 0) return 0;
    return static_cast<int>(std::floor(static_cast<double>(width_->Value()) * p->Record().height / p->Record().width + 0.5));
  }

  void OnPrintoutChanged() override {
    PrnImagePrintout& p = Out();
    // The page is measured in tenths of a millimetre and these fields in whole ones, so a page
    // width of 2100 allows 1 to 210.
    width_->SetRange(1, std::max(1, p.PageWidth() / 10));
    height_->SetRange(1, std::max(1, p.PageHeight() / 10));
    // What the field accepted goes back into the printout, so both hold the same size after the
    // range has changed.
    p.sizeWidth = width_->SetValue(p.sizeWidth);
    p.sizeHeight = height_->SetValue(p.sizeHeight);
    // Mode 1 fills the whole margin box and leaves nothing to position; the size fields and their
    // two buttons matter only in mode 4.
    for (int id = 17624; id <= 17626; ++id) Show(id, p.fitMode != 1);
    for (int id = 17606; id <= 17623; ++id) Show(id, p.fitMode == 4);
    Show(17629, p.fitMode == 4);
    Show(17630, p.fitMode == 4);
    Show(IDC_WIDTH_FROM_HEIGHT, p.fitMode == 4);
    Show(IDC_HEIGHT_FROM_WIDTH, p.fitMode == 4);
    const int w = WidthFromHeight(), h = HeightFromWidth();
    // A button is offered only if the size it would set lies within the field's range.
    EnableControl(IDC_WIDTH_FROM_HEIGHT, p.fitMode == 4 && w >= width_->Minimum() && w <= width_->Maximum());
    EnableControl(IDC_HEIGHT_FROM_WIDTH, p.fitMode == 4 && h >= height_->Minimum() && h <= height_->Maximum());
  }

  void OnFit(UINT id) {
    if (!Acting() || !Checked(static_cast<int>(id))) return;
    const int mode = static_cast<int>(id) - IDC_FIT_FIRST;
    // Choosing the mode already set does not redraw the preview.
    if (mode == Out().fitMode) return;
    Out().fitMode = mode;
    Dialog()->UpdatePreview(false);
  }
  void OnPosition(UINT id) {
    if (!Acting() || !Checked(static_cast<int>(id))) return;
    const int position = static_cast<int>(id) - IDC_POSITION_FIRST;
    if (position == Out().position) return;
    Out().position = position;
    Dialog()->UpdatePreview(false);
  }
  // Serves both fields. A notice that changes neither size, such as one after the printout's own
  // values were put in, stops here.
  void OnSize() {
    if (!Acting()) return;
    if (width_->Value() == Out().sizeWidth && height_->Value() == Out().sizeHeight) return;
    Out().sizeWidth = width_->Value();
    Out().sizeHeight = height_->Value();
    Dialog()->UpdatePreview(false);
  }
  void OnWidthFromHeight() {
    if (!Acting()) return;
    // Both fields are committed before calculating, and the range is tested again because the
    // values may differ from those the button was enabled for. Only the printout is changed;
    // OnPrintoutChanged brings the new size into the field.
    width_->Commit();
    height_->Commit();
    const int w = WidthFromHeight();
    if (w == Out().sizeWidth || w < width_->Minimum() || w > width_->Maximum()) return;
    Out().sizeWidth = w;
    Dialog()->UpdatePreview(false);
  }
  // The counterpart of OnWidthFromHeight: a width of 120 for a photo of 1600 x 1200 sets the
  // height to 90.
  void OnHeightFromWidth() {
    if (!Acting()) return;
    width_->Commit();
    height_->Commit();
    const int h = HeightFromWidth();
    if (h == Out().sizeHeight || h < height_->Minimum() || h > height_->Maximum()) return;
    Out().sizeHeight = h;
    Dialog()->UpdatePreview(false);
  }

 private:
  PhxNumEdit* width_;
  PhxNumEdit* height_;
  DECLARE_RESPONSE_TABLE(ImageOptionPage);
};

DEFINE_RESPONSE_TABLE1(ImageOptionPage, PrnPrintDlgPage)
  EV_COMMAND_AND_ID(IDC_FIT_FIRST, OnFit),
  EV_COMMAND_AND_ID(IDC_FIT_FIRST + 1, OnFit),
  EV_COMMAND_AND_ID(IDC_FIT_FIRST + 2, OnFit),
  EV_COMMAND_AND_ID(IDC_FIT_FIRST + 3, OnFit),
  EV_COMMAND_AND_ID(IDC_FIT_FIRST + 4, OnFit),
  EV_COMMAND_AND_ID(IDC_POSITION_FIRST, OnPosition),
  EV_COMMAND_AND_ID(IDC_POSITION_FIRST + 1, OnPosition),
  EV_CHILD_NOTIFY(IDC_SIZE_WIDTH, PhxNumEdit::kChangedCode, OnSize),
  EV_CHILD_NOTIFY(IDC_SIZE_HEIGHT, PhxNumEdit::kChangedCode, OnSize),
  EV_COMMAND(IDC_WIDTH_FROM_HEIGHT, OnWidthFromHeight),
  EV_COMMAND(IDC_HEIGHT_FROM_WIDTH, OnHeightFromWidth),
END_RESPONSE_TABLE;

ImageSetupDlg::ImageSetupDlg(TWindow* parent, PrnImagePrintout* printout, PrnDevInfo* device)
    : TWindow(parent, nullptr, nullptr), PrnPrintDlg(parent, IDD_PRN_IMAGE_DIALOG, printout, device) {
  new ImagePaperPage(this);
  new PrnHeadFootPage(this);
  new ImageOptionPage(this);
  new PrnSetPrintPage(this);
}

}  // namespace

// ---- settings ----------------------------------------------------------------------------

ImagePrintSettings ReadImagePrintSettings() {
  // The block's layout, shared with WriteImagePrintSettings: 16-bit orientation and paper at 0 to
  // 7, then 32-bit margins at 8, header at 24, footer at 36, fit mode at 48, position at 52 and
  // size at 56 and 60, and the 16-bit matching flag at 64. A changed offset must be changed in
  // both functions.
  const PrintBlock& b = GetPreferenceBlocks().imagePrint;
  ImagePrintSettings s;
  s.orientation = GetShort(b.fixed);
  s.paperCode = GetShort(b.fixed + 2);
  s.paperWidth = GetShort(b.fixed + 4);
  s.paperHeight = GetShort(b.fixed + 6);
  for (int i = 0; i < 4; ++i) s.margins[i] = GetLong(b.fixed + 8 + 4 * i);
  for (int i = 0; i < 3; ++i) {
    // Stored values are forced into the range of known kinds, since they later select a name and a
    // text.
    s.header[i] = std::clamp(GetLong(b.fixed + 24 + 4 * i), 0, 12);
    s.footer[i] = std::clamp(GetLong(b.fixed + 36 + 4 * i), 0, 12);
  }
  // The dialog adds these two to a control number to check a button, so a value outside the range
  // would address some other control.
  s.fitMode = std::clamp(GetLong(b.fixed + 48), 0, 4);
  s.position = std::clamp(GetLong(b.fixed + 52), 0, 1);
  s.sizeWidth = GetLong(b.fixed + 56);
  s.sizeHeight = GetLong(b.fixed + 60);
  s.pimFlag = GetShort(b.fixed + 64);
  s.numberFormat = b.texts[0];
  return s;
}

void WriteImagePrintSettings(const ImagePrintSettings& s) {
  PrintBlock& b = GetPreferenceBlocks().imagePrint;
  // The whole area is cleared first, so the bytes after the last field, from 66 on, are zero.
  std::memset(b.fixed, 0, 128);
  PutShort(b.fixed, s.orientation);
  PutShort(b.fixed + 2, s.paperCode);
  PutShort(b.fixed + 4, s.paperWidth);
  PutShort(b.fixed + 6, s.paperHeight);
  for (int i = 0; i < 4; ++i) PutLong(b.fixed + 8 + 4 * i, s.margins[i]);
  for (int i = 0; i < 3; ++i) {
    PutLong(b.fixed + 24 + 4 * i, s.header[i]);
    PutLong(b.fixed + 36 + 4 * i, s.footer[i]);
  }
  PutLong(b.fixed + 48, s.fitMode);
  PutLong(b.fixed + 52, s.position);
  PutLong(b.fixed + 56, s.sizeWidth);
  PutLong(b.fixed + 60, s.sizeHeight);
  PutShort(b.fixed + 64, s.pimFlag);
  b.texts[0] = s.numberFormat;
}

// ---- PrnImagePrintout --------------------------------------------------------------------

PrnImagePrintout::PrnImagePrintout(const char* albumName, std::vector<PhxItemInfo*> photos)
    : PrnPrintout(albumName, "画像印刷"), photos_(std::move(photos)) {
  // The counterpart of CurrentSettings: a setting kept between prints has to appear in both, and
  // in the two functions that read and write the block.
  const ImagePrintSettings s = ReadImagePrintSettings();
  fitMode = s.fitMode;
  position = s.position;
  sizeWidth = s.sizeWidth;
  sizeHeight = s.sizeHeight;
  pimFlag = s.pimFlag;
  SetPaper(s.orientation, s.paperCode, s.paperWidth, s.paperHeight);
  const int margins[4] = {s.margins[0], s.margins[1], s.margins[2], s.margins[3]};
  SetMargins(margins);
  // Page range and copies are not among the stored settings; a new printout starts with one copy.
  // The range ends at page 1 at least, even with no pages.
  SetRangeKind(0);
  SetPageRange(1, std::max(1, pageCount_));
  SetCopies(1);
  for (int i = 0; i < 3; ++i) {
    SetHeaderItem(i, s.header[i]);
    SetFooterItem(i, s.footer[i]);
  }
  // An empty stored format falls back to a number between dashes.
  SetPageNumberFormat(s.numberFormat.empty() ? "- ? -" : s.numberFormat.c_str());
  pimCache_ = std::make_unique<PimCache>();
  pimLibrary_ = PimLibraryPresent();
}

// Collects the state the dialog may have changed, with the paper size taken from the page's
// current width and height.
ImagePrintSettings PrnImagePrintout::CurrentSettings() const {
  ImagePrintSettings s;
  s.orientation = orientation_;
  s.paperCode = paperCode_;
  s.paperWidth = pageWidth_;
  s.paperHeight = pageHeight_;
  std::copy(margins_, margins_ + 4, s.margins);
  std::copy(headerItems_, headerItems_ + 3, s.header);
  std::copy(footerItems_, footerItems_ + 3, s.footer);
  s.fitMode = fitMode;
  s.position = position;
  s.sizeWidth = sizeWidth;
  s.sizeHeight = sizeHeight;
  s.pimFlag = pimFlag;
  s.numberFormat = pageNumberFormat_;
  return s;
}

std::string PrnImagePrintout::HeadFootKindName(int index) const {
  // Index 6 is the first extra name and 12 the last; the base class answers for the others.
  if (index >= 6 && index < 13) return kExtraKinds[index - 6];
  return PrnPrintout::HeadFootKindName(index);
}

// Pages count from 1, and a page outside the list gives null, which callers must test. The photos
// are plain pointers that the printout does not delete, so they must outlive it.
PhxItemInfo* PrnImagePrintout::Photo(int page) const {
  return page >= 1 && page <= static_cast<int>(photos_.size()) ? photos_[static_cast<size_t>(page - 1)] : nullptr;
}

std::string PrnImagePrintout::PageLabel(int page) const {
  const PhxItemInfo* p = Photo(page);
  return p ? p->Record().name : title_;
}

void PrnImagePrintout::HeadFootText(int kind, int page, std::string& out) const {
  if (kind < 6) {
    PrnPrintout::HeadFootText(kind, page, out);
    return;
  }
  // Cleared first, so that the early returns below leave an empty text.
  out.clear();
  const PhxItemInfo* p = Photo(page);
  if (!p) return;
  const ItemRecord& r = p->Record();
  if (kind == 6) {
    out = r.name;
    return;
  }
  SYSTEMTIME t{};
  if (kind <= 9) {
    // An entry marked as a part gets no file date or time.
    if (r.flags & kItemPart) return;
    FILETIME ft;
    if (!::DosDateTimeToFileTime(r.date, r.time, &ft) || !::FileTimeToSystemTime(&ft, &t)) return;
  } else {
    // Date and time both zero mean that no shooting time is recorded.
    if (r.shotDate == 0 && r.shotTime == 0) return;
    FILETIME ft;
    UnpackToFileTime(r.shotDate, r.shotTime, ft);
    if (!::FileTimeToSystemTime(&ft, &t)) return;
  }
  // Kinds 7 to 9 and 10 to 12 both map to 0, 1 and 2: kind 11 gives 4 % 3 = 1, the shooting time.
  const int which = (kind - 7) % 3;  // 0 date, 1 time, 2 both
  out = which == 0 ? DateText(t) : which == 1 ? TimeText(t) : DateText(t) + "  " + TimeText(t);
}

// Answers the picture's place in device units and the turn it needs first. An empty rectangle
// means there is nothing to draw. In modes 3 and 4 the place may reach beyond the margins, and
// DrawPage clips it.
RECT PrnImagePrintout::PictureRect(const TDC& dc, int page, uint32_t& turnCode) const {
  turnCode = 0;
  const RECT P = MarginRectOnDC(dc);
  const PhxItemInfo* entry = Photo(page);
  if (!entry) return RECT{0, 0, 0, 0};
  // The photo is stretched over the margin box, whatever its proportions.
  if (fitMode == 1) return P;
  const int Pw = P.right - P.left, Ph = P.bottom - P.top;
  int nw = 0, nh = 0;
  NaturalSize(*entry, nw, nh);
  int w = 0, h = 0;
  if (fitMode == 0) {
    const RECT box = MarginRectHundredthMm();
    const int bw = box.right - box.left, bh = box.bottom - box.top;
    // The photo is turned only when it lies and the box stands, or the other way round. A photo of
    // 254 x 190 mm in a box of 190 x 277 mm is turned and measured as 190 x 254 from here on; a
    // square photo or box causes no turn.
    if ((bh > bw && nw > nh) || (bw > bh && nh > nw)) {
      turnCode = orientation_ == DMORIENT_PORTRAIT ? 8 : 16;
      std::swap(nw, nh);
    }
    w = HundredthMmToDeviceX(dc, nw);
    h = HundredthMmToDeviceY(dc, nh);
    if (w >= 1 && h >= 1) FitSizeStep1000(Pw, Ph, w, h, true);
  } else if (fitMode == 2) {
    // Like mode 0, but the photo is never turned.
    w = HundredthMmToDeviceX(dc, nw);
    h = HundredthMmToDeviceY(dc, nh);
    if (w >= 1 && h >= 1) FitSizeStep1000(Pw, Ph, w, h, false);
  } else if (fitMode == 3) {
    w = HundredthMmToDeviceX(dc, nw);
    h = HundredthMmToDeviceY(dc, nh);
  } else {
    // The entered size is in whole millimetres, so 120 becomes 12000 hundredths. Width and height
    // are used as entered, even if they distort the photo.
    w = HundredthMmToDeviceX(dc, sizeWidth * 100);
    h = HundredthMmToDeviceY(dc, sizeHeight * 100);
  }
  if (w < 1 || h < 1) return RECT{0, 0, 0, 0};
  // Position 1 starts at the top left margin corner, otherwise the picture is centred. A picture
  // larger than the box then hangs over on both sides: 1400 wide in 1000 starts 200 before the
  // margin.
  const int x = position == 1 ? P.left : P.left + (Pw - w) / 2, y = position == 1 ? P.top : P.top + (Ph - h) / 2;
  return RECT{x, y, x + w, y + h};
}

void PrnImagePrintout::DrawPage(TDC& dc, int page) {
  PhxItemInfo* entry = Photo(page);
  const RECT P = MarginRectOnDC(dc);
  uint32_t code = 0;
  const RECT R = PictureRect(dc, page, code);
  RECT both;
  // Only the part shared by the margin box and the picture is drawn; without one, the photo is not
  // loaded at all.
  if (!entry || ::IsRectEmpty(&P) || ::IsRectEmpty(&R) || !::IntersectRect(&both, &P, &R)) return;
  std::unique_ptr<PhxPicture> picture;
  // Only photos of a reference album are checked here; others count as reachable.
  const bool reachable =
      !entry->Album() || entry->Album()->Kind() != kReferenceAlbum || entry->CheckReachable(false);
  // If the cache gives no picture, the ordinary ways below take over.
  if (pimFlag == 1 && reachable) picture = pimCache_->Get(*entry, IsPrinter(dc));
  if (picture) {
    // The reader's picture, as it prepared it for this kind of device.
  } else if (IsPrinter(dc)) {
    // A printer gets the full photo or nothing, while the preview makes do with the thumbnail.
    if (!reachable) return;
    picture.reset(PhxPictureFactory::PhxPictureFromItemProgress(*entry, false, nullptr));
  } else {
    entry->EnsureThumbnail();
    picture = std::make_unique<PhxPicture>(entry->Thumbnail(), 180, 180);
  }
  DropImageMask(picture->Record());
  // The turn must come before the scaling, because R already has the turned proportions.
  if (code) RotateImageByCode(picture->Record(), code);
  ConvertImageTo24Bit(picture->Record());
  // Sent at the device rectangle's own size: a printer gets the pixels it prints.
  std::unique_ptr<PhxPicture> scaled(
      PhxPicture::PhxPictureScaled(*picture, SIZE{R.right - R.left, R.bottom - R.top}));
  // The unscaled picture is released here, so that it does not take up memory during the drawing.
  picture.reset();
  // The clipping must not stay on the device context for whatever is drawn next, so the saved
  // state is restored after an exception too.
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, both.left, both.top, both.right, both.bottom);
  try {
    scaled->Draw(dc, R);
  } catch (...) {
    ::RestoreDC(dc, saved);
    throw;
  }
  ::RestoreDC(dc, saved);
}

PrnImagePrintout::~PrnImagePrintout() = default;

// Replaces the library of the printer used before. epson_ is null for a printer without one, and
// PimUsable tests for that.
void PrnImagePrintout::UseDevice(const PrnDevInfo& device) { epson_ = PrnEpsonInfo::Create(device); }

// Three things are needed, asked in this order: the printer's library, a driver that can match,
// and the installed reader. The message names the first that is missing and has a meaning only
// when the answer is false.
bool PrnImagePrintout::PimUsable(const PrnDevInfo& device, UINT& message) {
  if (!epson_) {
    message = IDS_EPSON_NO_PIM;
    return false;
  }
  if (!epson_->CheckPrintImageMatching(device, message)) return false;
  if (!pimLibrary_) {
    message = IDS_EPSON_PIM_UNUSABLE;
    return false;
  }
  return true;
}

bool PrnImagePrintout::PrepareDevice(TWindow* parent, PrnDevInfo& devInfo) {
  if (!PrnPrintout::PrepareDevice(parent, devInfo)) return false;
  if (pimFlag != 1) return true;
  HWND owner = parent ? parent->GetHandle() : nullptr;
  // The library is loaded for the device about to print, which need not be the one used last.
  UseDevice(devInfo);
  UINT message = 0;
  if (!PimUsable(devInfo, message)) {
    ShowMessageRes(message, owner);
  } else if (!epson_->SetPrintImageMatching(devInfo, 6)) {
    ShowMessageRes(IDS_EPSON_PIM_UNUSABLE, owner);
  } else {
    return true;
  }
  // After a failure the flag is cleared and this print is refused. A further attempt with the same
  // printout returns true above and prints without matching.
  pimFlag = 0;
  return false;
}

// Photos outside a reference album are always printed. For the others reachability is asked for
// every copy, with true passed only for the first.
bool PrnImagePrintout::ShouldPrintPage(TDC&, int page, int copy) {
  PhxItemInfo* entry = Photo(page);
  if (!entry || !entry->Album() || entry->Album()->Kind() != kReferenceAlbum) return true;
  return entry->CheckReachable(copy == 1);
}

bool PrnImagePrintout::RunSetupDialog(TWindow* parent, PrnDevInfo& devInfo) {
  UseDevice(devInfo);
  // The pages change the printout directly, so Cancel leaves the stored settings alone but not
  // this object's fields. An exception is shown to the user and counts as not confirmed.
  try {
    ImageSetupDlg dialog(parent, this, &devInfo);
    if (dialog.Execute() != IDOK) return false;
    WriteImagePrintSettings(CurrentSettings());
    return true;
  } catch (...) {
    ShowCaughtException(parent ? parent->GetHandle() : nullptr);
    return false;
  }
}

void PrintImageCommand(TWindow* main, PhxPane* pane, PrnDevInfo& device) {
  RunPrintCommand<PrnImagePrintout>(main, pane, device);
}
