/*
 * Prints one marked photo as a single page on the service's printer. PrintServiceCommand builds
 * the device and the printout, and the printout's constructor picks a paper from the saved
 * settings and the photo's shape. The setup dialog changes paper, flags and date format directly
 * in the printout, and RunSetupDialog saves them on OK for the next order. DrawPage draws both the
 * preview and the printed page. Three units meet here: photo sizes are hundredths of a millimetre,
 * papers are tenths, and the area table is in whole millimetres.
 */
#include "phx/printing/HdiPrintout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "albumbase/PhxFileHead.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhotoDisplay.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/imaging/DrawShapes.h"
#include "phx/imaging/PhxPicture.h"
#include "phx/printing/PrnPhotoPrintout.h"
#include "phx/printing/PrnPrintDlg.h"
#include "phx/windows/PhxPane.h"
#include "platform/Scoped.h"
#include "platform/classlib/TXOwl.h"

namespace {

enum : int {
  IDD_HDI_DIALOG = 18400,
  IDC_HDI_SIZE = 18401,
  IDC_HDI_ORIENTATION = 18402,
  IDC_HDI_DATE = 18403,
  IDC_HDI_DATE_LABEL = 18404,
  IDC_HDI_DATE_FORMAT = 18405,
  IDS_HDI_NO_PRINTER = 12825,
};

// The service's paper sizes and their print areas, whole millimetres, portrait.
const int kAreas[13][4] = {{104, 148, 93, 141}, {91, 129, 87, 125},  {92, 161, 86, 155},  {92, 257, 86, 251},
                           {151, 213, 145, 207}, {213, 300, 207, 294}, {130, 181, 124, 175}, {104, 148, 93, 141},
                           {91, 130, 87, 125},  {91, 160, 87, 156},  {91, 258, 87, 252},  {150, 212, 146, 207},
                           {212, 299, 208, 295}};

// Gives the photo's size in hundredths of a millimetre, rounded to the nearest. A missing
// resolution counts as 180 dpi: 1800 pixels give 1800 * 2540 / 180 = 25400, that is 254 mm.
void NaturalSizeOf(const PhxItemInfo& entry, int& width, int& height) {
  const ItemRecord& r = entry.Record();
  const int dpiX = r.xResolution > 0 ? r.xResolution : 180, dpiY = r.yResolution > 0 ? r.yResolution : 180;
  width = static_cast<int>(std::floor(static_cast<double>(r.width) * 2540 / dpiX + 0.5));
  height = static_cast<int>(std::floor(static_cast<double>(r.height) * 2540 / dpiY + 0.5));
}

// While the page goes out only the program's own messages are handled: the order is not
// cancelled half-written.
BOOL CALLBACK HdiAbortProc(HDC, int code) {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Input messages are already off the queue here, so skipping them discards the click or key
    // instead of delaying it. Painting and the other messages still go through.
    if (IsUserInputMessage(msg.message)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  // A nonzero answer lets the job go on. SP_OUTOFDISK means the spooler is waiting for disk space,
  // so the job waits too; other codes end it.
  return code == 0 || code == SP_OUTOFDISK;
}

// Copies the bytes, so the number may lie at an address that is not aligned for an int.
int32_t ReadInt(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

class HdiPhotoSetupDlg : public PrnPrintDlg {
 public:
  // TWindow is a virtual base, so this class has to construct it itself, before PrnPrintDlg.
  HdiPhotoSetupDlg(TWindow* parent, HdiPhotoPrintout* printout, PrnDevInfo* device)
      : TWindow(parent, nullptr, nullptr),
        PrnPrintDlg(parent, IDD_HDI_DIALOG, printout, device),
        papers_(device, false) {}
  // The cast holds because the constructor accepts nothing but an HdiPhotoPrintout.
  HdiPhotoPrintout& Out() const { return *static_cast<HdiPhotoPrintout*>(Printout()); }

  void SetupWindow() override {
    PrnPrintDlg::SetupWindow();
    FillSizes();
    HWND orientation = ::GetDlgItem(GetHandle(), IDC_HDI_ORIENTATION);
    // The order matters: row 0 is portrait and row 1 landscape, so OnOrientation gets the DMORIENT
    // value by adding 1 to the row.
    for (const char* text : {"縦", "横"}) ::SendMessageA(orientation, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    ::SendMessageA(orientation, CB_SETCURSEL, Out().Orientation() == DMORIENT_LANDSCAPE ? 1 : 0, 0);
    HWND formats = ::GetDlgItem(GetHandle(), IDC_HDI_DATE_FORMAT);
    // The rows show the photo's own date in the three formats, and the row number is used as
    // dateFormat.
    for (int f = 0; f < 3; ++f)
      ::SendMessageA(formats, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FormatPhotoDate(Out().PackedDate(), f).c_str()));
    ::SendMessageA(formats, CB_SETCURSEL, static_cast<WPARAM>(Out().dateFormat), 0);
    // For a photo flagged kItemPart the box is cleared and disabled, but the printout's flag is
    // left alone, so the saved choice survives for the next photo. DrawPage makes the same test.
    const bool part = (Out().Entry()->Record().flags & kItemPart) != 0;
    ::CheckDlgButton(GetHandle(), IDC_HDI_DATE, !part && (Out().flags & 1) ? BST_CHECKED : BST_UNCHECKED);
    EnableControl(IDC_HDI_DATE, !part);
    EnableDate();
  }

  void EnableDate() {
    const bool on = ::IsDlgButtonChecked(GetHandle(), IDC_HDI_DATE) == BST_CHECKED;
    EnableControl(IDC_HDI_DATE_LABEL, on);
    EnableControl(IDC_HDI_DATE_FORMAT, on);
  }

  // Lists the papers of the printout's present orientation and selects the one with exactly the
  // page's size. With no such paper the list stays without a selection, which OnOrientation deals
  // with.
  void FillSizes() {
    HWND sizes = ::GetDlgItem(GetHandle(), IDC_HDI_SIZE);
    ::SendMessageA(sizes, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < papers_.Count(); ++i) {
      const PrnPaperEntry& e = papers_.Entry(i);
      if (e.orientation != Out().Orientation()) continue;
      // The rows skip papers of the other orientation, so each row keeps its index in papers_ as
      // item data. If papers 1 and 3 match, rows 0 and 1 carry 1 and 3.
      const LRESULT at = ::SendMessageA(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name));
      ::SendMessageA(sizes, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
      if (e.width == Out().PageWidth() && e.height == Out().PageHeight())
        ::SendMessageA(sizes, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
  }

  // Keeps the handlers from acting on notifications that arrive while the window is being set up
  // or an update is running.
  bool Acting() const { return IsFlagSet(wfFullyCreated) && Updating() <= 0; }

  void OnSize() {
    if (!Acting()) return;
    HWND sizes = ::GetDlgItem(GetHandle(), IDC_HDI_SIZE);
    const LRESULT at = ::SendMessageA(sizes, CB_GETCURSEL, 0, 0);
    if (at >= 0) SetPaperFromList(papers_, static_cast<int>(::SendMessageA(sizes, CB_GETITEMDATA, at, 0)));
  }
  void OnOrientation() {
    if (!Acting()) return;
    const int orientation =
        static_cast<int>(::SendDlgItemMessageA(GetHandle(), IDC_HDI_ORIENTATION, CB_GETCURSEL, 0, 0)) + 1;
    // With no selection CB_GETCURSEL gives -1, which the added 1 turns into 0, and that is
    // rejected here.
    if (orientation != 1 && orientation != 2) return;
    if (orientation == Out().Orientation()) return;
    // Height and width are swapped to look for the same sheet turned round: a 910 x 1290 portrait
    // page searches for 1290 x 910 landscape.
    const int i = papers_.FindNearest(orientation, Out().PageHeight(), Out().PageWidth());
    if (i >= 0) SetPaperFromList(papers_, i);
    FillSizes();
    HWND sizes = ::GetDlgItem(GetHandle(), IDC_HDI_SIZE);
    // When no row has the page's exact size, the first one is selected and set, so that list and
    // printout agree.
    if (::SendMessageA(sizes, CB_GETCURSEL, 0, 0) < 0 && ::SendMessageA(sizes, CB_GETCOUNT, 0, 0) > 0) {
      ::SendMessageA(sizes, CB_SETCURSEL, 0, 0);
      SetPaperFromList(papers_, static_cast<int>(::SendMessageA(sizes, CB_GETITEMDATA, 0, 0)));
    }
  }
  void OnDate() {
    if (!Acting()) return;
    const bool on = ::IsDlgButtonChecked(GetHandle(), IDC_HDI_DATE) == BST_CHECKED;
    // Bit 0 of the flags is the date; the other bits are kept.
    Out().flags = on ? Out().flags | 1 : Out().flags & ~1;
    EnableDate();
    UpdatePreview(false);
  }
  void OnDateFormat() {
    if (!Acting()) return;
    const int format = static_cast<int>(::SendDlgItemMessageA(GetHandle(), IDC_HDI_DATE_FORMAT, CB_GETCURSEL, 0, 0));
    if (format < 0 || format == Out().dateFormat) return;
    Out().dateFormat = format;
    UpdatePreview(false);
  }

  void ChoosePrinter(int) override {
    // The driver's dialog works on a copy, so cancelling it leaves the device as it was.
    PrnDevInfo copy(*DevInfo());
    copy.SetPaperFromPrintout(Out());
    if (copy.RunPropertiesDialog(GetHandle())) {
      *DevInfo() = copy;
      // Looks for the paper the driver now reports, by two kinds of search, and falls back on the
      // default paper.
      int i = papers_.FindForDevMode(copy, false);
      if (i < 0) i = papers_.FindForDevMode(copy, true);
      if (i < 0) i = papers_.DefaultIndex();
      SetPaperFromList(papers_, i);
      // The driver may have changed size and orientation, so both lists are brought in line with
      // the printout after the paper is set.
      FillSizes();
      ::SendDlgItemMessageA(GetHandle(), IDC_HDI_ORIENTATION, CB_SETCURSEL, Out().Orientation() == 2 ? 1 : 0, 0);
    }
    ::SetFocus(::GetDlgItem(GetHandle(), IDOK));
  }

 private:
  PrnPapers papers_;
  DECLARE_RESPONSE_TABLE(HdiPhotoSetupDlg);
};

DEFINE_RESPONSE_TABLE1(HdiPhotoSetupDlg, PrnPrintDlg)
  EV_CHILD_NOTIFY(IDC_HDI_SIZE, CBN_SELCHANGE, OnSize),
  EV_CHILD_NOTIFY(IDC_HDI_ORIENTATION, CBN_SELCHANGE, OnOrientation),
  EV_COMMAND(IDC_HDI_DATE, OnDate),
  EV_CHILD_NOTIFY(IDC_HDI_DATE_FORMAT, CBN_SELCHANGE, OnDateFormat),
END_RESPONSE_TABLE;

}  // namespace

// The caller owns the returned block and must free it; PrintServiceCommand leaves that to a
// ScopedGlobal. A printer that cannot be opened or read raises the same error.
HGLOBAL HdiDevNames() {
  HANDLE printer = nullptr;
  if (!::OpenPrinterA(const_cast<char*>(kHdiPrinter), &printer, nullptr)) throw TXPrinter(IDS_HDI_NO_PRINTER);
  DWORD needed = 0;
  ::GetPrinterA(printer, 2, nullptr, 0, &needed);
  // The first GetPrinterA call has only asked for the size. If that stayed 0, one byte is
  // allocated and the read below is not tried.
  std::unique_ptr<BYTE[]> data(new BYTE[needed ? needed : 1]);
  const bool read = needed && ::GetPrinterA(printer, 2, data.get(), needed, &needed);
  ::ClosePrinter(printer);
  if (!read) throw TXPrinter(IDS_HDI_NO_PRINTER);
  // The names point into this buffer, so it has to live until BuildDevNames has returned.
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(data.get());
  HGLOBAL block = BuildDevNames(info->pPrinterName, info->pDriverName, info->pPortName ? info->pPortName : "");
  if (!block) throw TXOutOfMemory();
  return block;
}

ServicePrintSettings ReadServicePrintSettings() {
  const uint8_t* b = GetPreferenceBlocks().printService;
  ServicePrintSettings s;
  s.paperWidth = ReadInt(b);
  s.paperHeight = ReadInt(b + 4);
  s.flags = ReadInt(b + 8);
  // Forced into the three known formats, since the value is used as a row of the dialog's list: a
  // stored 9 becomes 2.
  s.dateFormat = std::clamp(ReadInt(b + 12), 0, 2);
  return s;
}

void WriteServicePrintSettings(const ServicePrintSettings& s) {
  uint8_t* b = GetPreferenceBlocks().printService;
  // Bytes 16 to 67 stay zero after the four numbers are written. The order of those numbers must
  // match the offsets in ReadServicePrintSettings.
  std::memset(b, 0, 68);
  const int32_t values[4] = {s.paperWidth, s.paperHeight, s.flags, s.dateFormat};
  std::memcpy(b, values, sizeof values);
}

HdiPhotoPrintout::HdiPhotoPrintout(PhxItemInfo* entry, PrnDevInfo& device)
    : PrnPrintout(entry->Record().name, "HALVORAﾌﾟﾘﾝﾄｻｰﾋﾞｽ"), entry_(entry) {
  const ServicePrintSettings s = ReadServicePrintSettings();
  flags = s.flags;
  dateFormat = s.dateFormat;
  int nw = 0, nh = 0;
  NaturalSizeOf(*entry, nw, nh);
  // A square photo counts as landscape.
  const bool portrait = nw < nh;
  const int orientation = portrait ? 1 : 2;
  // The saved size is always portrait, so it is swapped for a landscape page: 910 x 1290 becomes
  // 1290 x 910. RunSetupDialog swaps it back before saving.
  const int w = portrait ? s.paperWidth : s.paperHeight, h = portrait ? s.paperHeight : s.paperWidth;
  PrnPapers papers(&device, false);
  int i = papers.FindNearest(orientation, w, h);
  if (i < 0) i = papers.DefaultIndex();
  const PrnPaperEntry& e = papers.Entry(i);
  SetPaper(e.orientation, e.paperCode, e.width, e.height);
  // Zero margins let the photo use the whole page.
  const int none[4] = {0, 0, 0, 0};
  SetMargins(none);
  SetRangeKind(0);
  SetPageRange(1, std::max(1, pageCount_));
  SetCopies(1);
}

ABORTPROC HdiPhotoPrintout::AbortProc() const { return HdiAbortProc; }

// The page is cut down to whole millimetres and compared with the table upright and turned. A page
// of 910 x 1290 matches 91 x 129 and gives 870 x 1250; 1290 x 910 gives 1250 x 870. Without a
// match width and height are left untouched.
bool HdiPhotoPrintout::PrintArea(int& width, int& height) const {
  const int W = pageWidth_ / 10, H = pageHeight_ / 10;
  for (const auto& row : kAreas) {
    if (row[0] == W && row[1] == H) {
      width = row[2] * 10;
      height = row[3] * 10;
      return true;
    }
    if (row[1] == W && row[0] == H) {
      width = row[3] * 10;
      height = row[2] * 10;
      return true;
    }
  }
  return false;
}

// The shooting date, or the record's own date when there is none. The time is converted along with
// it but not used.
uint32_t HdiPhotoPrintout::PackedDate() const {
  const ItemRecord& r = entry_->Record();
  if (r.shotDate) return r.shotDate;
  uint32_t date = 0, time = 0;
  PackDosDateTime(r.date, r.time, date, time);
  return date;
}

void HdiPhotoPrintout::DrawPage(TDC& dc, int) {
  const RECT P = MarginRectOnDC(dc);
  int nw = 0, nh = 0;
  NaturalSizeOf(*entry_, nw, nh);
  int w = HundredthMmToDeviceX(dc, nw), h = HundredthMmToDeviceY(dc, nh);
  const int Pw = P.right - P.left, Ph = P.bottom - P.top;
  if (Pw < 1 || Ph < 1 || w < 1 || h < 1) return;
  // Changes w and h to the fitted size, which can round down to nothing on a tiny page, hence the
  // second test.
  FitSizeStep1000(Pw, Ph, w, h, false);
  if (w < 1 || h < 1) return;
  // Centres the photo: a width of 800 on a page of 1000 leaves 100 on both sides.
  const RECT R{P.left + (Pw - w) / 2, P.top + (Ph - h) / 2, P.left + (Pw - w) / 2 + w, P.top + (Ph - h) / 2 + h};
  std::unique_ptr<PhxPicture> picture;
  // The printer gets the picture itself, while the preview makes do with the thumbnail.
  if (IsPrinter(dc)) {
    picture.reset(PhxPictureFactory::PhxPictureFromItemProgress(*entry_, false, nullptr));
  } else {
    entry_->EnsureThumbnail();
    picture = std::make_unique<PhxPicture>(entry_->Thumbnail(), 180, 180);
  }
  // A photo without a thumbnail shows no picture in the preview, only its print area.
  if (picture->Record().pixels) {
    // The mask and the colour depth are dealt with first, so that resampling and drawing work on a
    // plain 24-bit image of exactly the size of R.
    DropImageMask(picture->Record());
    ConvertImageTo24Bit(picture->Record());
    picture->Resample(w, h);
    picture->Draw(dc, R);
  }
  if (!(flags & 1) || (entry_->Record().flags & kItemPart)) return;
  // The whole page stands in for the print area when the paper is not in the table.
  RECT A = P;
  int aw = 0, ah = 0;
  if (PrintArea(aw, ah)) {
    const int dw = TenthMmToDeviceX(dc, aw), dh = TenthMmToDeviceY(dc, ah);
    // The area is centred on the page. For 91 x 129 paper its width is 87 mm, which leaves 2 mm at
    // each side, and the date ends another 2 mm further in.
    A = RECT{P.left + (Pw - dw) / 2, P.top + (Ph - dh) / 2, P.left + (Pw - dw) / 2 + dw, P.top + (Ph - dh) / 2 + dh};
  }
  LOGFONTA lf{};
  // A negative height asks for the height of the characters without the internal leading, here 4
  // mm.
  lf.lfHeight = -TenthMmToDeviceY(dc, 40);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(lf.lfFaceName, "ＭＳ Ｐゴシック");
  ScopedGdiObject<HFONT> font(::CreateFontIndirectA(&lf));
  // Declared after the font, so it is destroyed first and the font is no longer selected when it
  // is deleted.
  ScopedSelectObject selectedFont(dc, font.Get());
  const COLORREF oldColour = ::SetTextColor(dc, RGB(255, 128, 0));
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  // With this alignment the point given to TextOutA is the text's lower right corner, so the text
  // grows to the left whatever its length.
  const UINT oldAlign = ::SetTextAlign(dc, TA_RIGHT | TA_BOTTOM);
  const std::string text = FormatPhotoDate(PackedDate(), dateFormat);
  ::TextOutA(dc, A.right - TenthMmToDeviceX(dc, 20), A.bottom - TenthMmToDeviceY(dc, 20), text.c_str(),
             static_cast<int>(text.size()));
  ::SetTextAlign(dc, oldAlign);
  ::SetBkMode(dc, oldMode);
  ::SetTextColor(dc, oldColour);
}

// The dialog has already changed this printout when it returns, so the values to save are read
// from the members. Cancel saves nothing, and an exception is shown and then counts as Cancel.
bool HdiPhotoPrintout::RunSetupDialog(TWindow* parent, PrnDevInfo& devInfo) {
  try {
    HdiPhotoSetupDlg dialog(parent, this, &devInfo);
    if (dialog.Execute() != IDOK) return false;
    ServicePrintSettings s;
    const bool landscape = orientation_ == DMORIENT_LANDSCAPE;
    s.paperWidth = landscape ? pageHeight_ : pageWidth_;
    s.paperHeight = landscape ? pageWidth_ : pageHeight_;
    s.flags = flags;
    s.dateFormat = dateFormat;
    WriteServicePrintSettings(s);
    return true;
  } catch (...) {
    ShowCaughtException(parent ? parent->GetHandle() : nullptr);
    return false;
  }
}

void PrintServiceCommand(TWindow* main, PhxPane* pane) {
  if (!pane || pane->MarkedCount() != 1) return;
  PhxItemInfo* entry = nullptr;
  // Stops at the first marked photo, the only one after the count above.
  for (int i = 0; i < pane->Count() && !entry; ++i)
    if (pane->Entry(i)->IsMarked()) entry = pane->Entry(i);
  if (!entry) return;
  try {
    if (!entry->CheckReachable(true)) return;
    PhxMonitoringLock lock;
    // Declared outside the block below, so the device outlives the names it is built from. In that
    // block the lock is released before the memory is freed.
    std::unique_ptr<PrnDevInfo> device;
    {
      ScopedGlobal names(HdiDevNames());
      ScopedGlobalLock locked(names.Get());
      device = std::make_unique<PrnDevInfo>(locked.As<const DEVNAMES>());
    }
    HdiPhotoPrintout printout(entry, *device);
    printout.Print(main, *device);
  } catch (...) {
    ShowCaughtException(main ? main->GetHandle() : nullptr);
  }
}
