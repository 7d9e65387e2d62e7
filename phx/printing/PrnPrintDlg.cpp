/*
 * Keeps a printout, its settings pages and a scaled preview in step. A change of paper, margins,
 * range kind or preview page goes into the printout and ends in UpdatePreview, which sets the page
 * selector, resizes the preview window and lets the pages adjust their controls. While that runs
 * updating_ is above zero and Acting() is false, so the page handlers ignore what the refresh
 * itself sets off. The drawing comes later, in Preview::EvPaint, from the printout's state at that
 * time. The printer's own dialogs work on a copy of the PrnDevInfo, which replaces the shared one
 * only when they are accepted.
 */
#include "phx/printing/PrnPrintDlg.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "phx/printing/PrnDevice.h"
#include "phx/printing/PrnPrintout.h"
#include "platform/classlib/TDC.h"
#include "platform/Scoped.h"

namespace {

// A missing control gives an all-zero rectangle. The RECT can be mapped as two POINTs because its
// four LONGs lie in that order.
RECT ItemRectInClient(HWND dialog, int id) {
  RECT r{};
  HWND item = ::GetDlgItem(dialog, id);
  if (!item) return r;
  ::GetWindowRect(item, &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void SetNumber(HWND dialog, int id, int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  ::SetDlgItemTextA(dialog, id, text);
}

// Routes an up-down's position change to the number edit it serves. The up-down's own
// position counts: clicks that come before the edit has committed the last one go on from
// the number shown.
LRESULT UpDownToEdit(PhxNumEdit* edit, NMHDR& info) {
  const auto& nm = reinterpret_cast<NMUPDOWN&>(info);
  // The result of OnUpDown answers the notification: for UDN_DELTAPOS a nonzero answer keeps the
  // up-down from moving its own position.
  return edit->OnUpDown(nm.iPos, nm.iDelta);
}

}  // namespace

// ---- PrnPrintDlgPage ---------------------------------------------------------------------

PrnPrintDlgPage::PrnPrintDlgPage(PrnPrintDlg* dialog, int resId)
    : TWindow(dialog, nullptr, nullptr), PhxDialogBase(resId, dialog), dialog_(dialog) {
  SetOptions(0);
  // The dialog holds a plain pointer, and the order of construction becomes the order of the tabs.
  dialog->AddPageObject(this);
}

// Taking itself out of the list keeps ForEachPage and the tab switch from calling a page that is
// gone.
PrnPrintDlgPage::~PrnPrintDlgPage() { dialog_->RemovePageObject(this); }

// The values are loaded after the base has set up the window, since the radios and edits need
// their handles.
void PrnPrintDlgPage::SetupWindow() {
  PhxDialogBase::SetupWindow();
  LoadFromPrintout();
}

// An id without a control is passed over, so callers can run through a range of ids with gaps.
void PrnPrintDlgPage::EnableControl(int id, bool on) {
  if (HWND item = ::GetDlgItem(GetHandle(), id)) ::EnableWindow(item, on);
}

// The first route with the up-down's id takes the click; other notifications, and up-downs without
// a route, go to the base.
LRESULT PrnPrintDlgPage::EvNotify(UINT id, NMHDR& info) {
  if (info.code == UDN_DELTAPOS)
    for (const UpDownRoute& route : upDowns_)
      if (route.id == static_cast<int>(id)) return UpDownToEdit(route.edit, info);
  return PhxDialogBase::EvNotify(id, info);
}

// If setting a control from code raises its change notification, a handler that acted on it would
// write half-updated values back and start another update. The test is on a count, so nested
// updates keep this false until the outermost one ends.
bool PrnPrintDlgPage::Acting() const {
  return GetHandle() && IsFlagSet(wfFullyCreated) && dialog_->Updating() <= 0;
}

// ---- PrnPrintDlg::Preview ----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PrnPrintDlg::Preview, TStatic)
  EV_WM_PAINT,
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

PrnPrintDlg::Preview::Preview(PrnPrintDlg* dialog, int id) : TStatic(dialog, id), dialog_(dialog) {}

void PrnPrintDlg::Preview::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  Paint(dc, ps.rcPaint);
  ::EndPaint(GetHandle(), &ps);
}

// Draws into a bitmap of the whole client area and copies only the invalid part, which avoids
// flicker because the background is not erased first. The printout draws as it does on paper: the
// memory DC gives its own size as the page size and the unit conversions scale to it. No exception
// leaves here, so EvPaint reaches EndPaint; a failure shows as plain white.
void PrnPrintDlg::Preview::Paint(HDC target, const RECT& invalid) {
  try {
    RECT client;
    ::GetClientRect(GetHandle(), &client);
    PrnPreviewMemDC mem(target, client.right, client.bottom);
    ::PatBlt(mem, 0, 0, client.right, client.bottom, WHITENESS);
    PrnPrintout* printout = dialog_->Printout();
    const RECT area = printout->MarginRectOnDC(mem);
    ScopedGdiObject<HBRUSH> grey(::CreateSolidBrush(RGB(192, 192, 192)));
    // Each line lies one pixel outside the margin area and runs across the whole page. FillRect
    // leaves out the right and bottom edges, so with area.left at 20 the left line covers only
    // column 19.
    const RECT lines[4] = {{area.left - 1, 0, area.left, client.bottom},
                           {area.right, 0, area.right + 1, client.bottom},
                           {0, area.top - 1, client.right, area.top},
                           {0, area.bottom, client.right, area.bottom + 1}};
    for (const RECT& r : lines) ::FillRect(mem, &r, grey.Get());
    // While blank is set only the margin lines appear, so that a new paper shape shows before the
    // page content is drawn.
    if (!blank && printout->PageCount() >= 1) {
      printout->DrawPage(mem, dialog_->PreviewPage());
      if (printout->HasHeadFoot()) {
        // The place of the header and footer depends on the printer's minimum margins. They are
        // asked of a copy set to this paper, so painting leaves the dialog's PrnDevInfo alone. The
        // inner try keeps a printer failure from turning the whole preview white: the text is then
        // placed with the default PrnMargins.
        PrnMargins minimum;
        try {
          PrnDevInfo copy(*dialog_->DevInfo());
          if (copy.SetPaperFromPrintout(*printout)) minimum = copy.GetMinMargins();
        } catch (...) {
          minimum = PrnMargins();
        }
        printout->DrawHeadFoot(mem, dialog_->PreviewPage(), minimum);
      }
    }
    ::BitBlt(target, invalid.left, invalid.top, invalid.right - invalid.left, invalid.bottom - invalid.top, mem,
             invalid.left, invalid.top, SRCCOPY);
  } catch (...) {
    ::FillRect(target, &invalid, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
}

// ---- PrnPrintDlg -------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PrnPrintDlg, PhxDialogBase)
  EV_CHILD_NOTIFY(IDC_PRN_PAGE_EDIT, PhxNumEdit::kChangedCode, OnPreviewPageChanged),
  EV_CHILD_NOTIFY(IDC_PRN_CHOOSE_PRINTER, BN_CLICKED, CmChoosePrinter),
  EV_CHILD_NOTIFY(IDC_PRN_PROPERTIES, BN_CLICKED, CmProperties),
END_RESPONSE_TABLE;

PrnPrintDlg::PrnPrintDlg(TWindow* parent, PrnPrintout* printout, PrnDevInfo* devInfo)
    : PrnPrintDlg(parent, IDD_PRN_DIALOG, printout, devInfo) {}

// TWindow is a virtual base, so the most derived class builds it; a dialog derived from this one
// must name it in its own initialiser list. The printout and the PrnDevInfo are plain pointers
// that the dialog does not delete.
PrnPrintDlg::PrnPrintDlg(TWindow* parent, int resId, PrnPrintout* printout, PrnDevInfo* devInfo)
    : TWindow(parent, nullptr, nullptr), PhxDialogBase(resId, parent), devInfo_(devInfo), printout_(printout) {
  ModifyOptions(kCentreOnPointer | kOwnPosition, kCentre);
  preview_ = new Preview(this, IDC_PRN_PREVIEW);
  pageEdit_ = new PhxNumEdit(this, IDC_PRN_PAGE_EDIT, IDC_PRN_PAGE_UPDOWN);
}

// The loop walks a copy because each page's destructor erases that page from pages_. It has to run
// in this body, while pages_ and currentPage_ still exist; base destructors run after the members
// are gone.
PrnPrintDlg::~PrnPrintDlg() {
  // The pages are children of this dialog and go with it; they must not reach back.
  for (PrnPrintDlgPage* page : std::vector<PrnPrintDlgPage*>(pages_)) delete page;
}

void PrnPrintDlg::RemovePageObject(PrnPrintDlgPage* page) {
  pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
  if (currentPage_ == page) currentPage_ = nullptr;
}

// Hiding a page does not clear currentPage_, so a switch hides the old page first and then shows
// the new one.
void PrnPrintDlg::ShowPage(PrnPrintDlgPage* page, bool show) {
  ::EnableWindow(page->GetHandle(), show);
  ::ShowWindow(page->GetHandle(), show ? SW_SHOW : SW_HIDE);
  if (show) currentPage_ = page;
}

void PrnPrintDlg::SetupWindow() {
  PhxDialogBase::SetupWindow();
  std::string caption = printout_->Caption();
  printout_->AppendTitle(caption);
  ::SetWindowTextA(GetHandle(), caption.c_str());
  HWND tabs = ::GetDlgItem(GetHandle(), IDC_PRN_TABS);
  RECT place;
  // A single page needs no tabs: the tab control is hidden and the page takes its place. Its tab
  // item is still inserted below.
  if (pages_.size() > 1) {
    place = ItemRectInClient(GetHandle(), IDC_PRN_PAGE_AREA);
  } else {
    place = ItemRectInClient(GetHandle(), IDC_PRN_TABS);
    ::EnableWindow(tabs, FALSE);
    ::ShowWindow(tabs, SW_HIDE);
  }
  int index = 0;
  // The page's window text becomes its tab label, and the page pointer travels in the item's
  // lParam, where EvNotify reads it back. The first page is shown and the others hidden; index has
  // already moved on by then, hence index - 1 for the selection.
  for (PrnPrintDlgPage* page : pages_) {
    if (!page->GetHandle()) page->Create();
    char text[256] = {};
    ::GetWindowTextA(page->GetHandle(), text, sizeof text);
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.lParam = reinterpret_cast<LPARAM>(page);
    ::SendMessageA(tabs, TCM_INSERTITEMA, index++, reinterpret_cast<LPARAM>(&item));
    ::SetWindowPos(page->GetHandle(), nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (!currentPage_) {
      ShowPage(page, true);
      ::SendMessageA(tabs, TCM_SETCURSEL, index - 1, 0);
    } else {
      ShowPage(page, false);
    }
  }
  // Comes last because it calls into the pages, whose windows must exist by then.
  UpdatePreview(false);
}

LRESULT PrnPrintDlg::EvNotify(UINT id, NMHDR& info) {
  // Answering TRUE to TCN_SELCHANGING refuses the switch, so a page can hold the user back through
  // CanLeavePage.
  if (id == IDC_PRN_TABS && info.code == TCN_SELCHANGING)
    return currentPage_ && !currentPage_->CanLeavePage() ? TRUE : FALSE;
  if (id == IDC_PRN_TABS && info.code == TCN_SELCHANGE) {
    const int selected = static_cast<int>(::SendMessageA(info.hwndFrom, TCM_GETCURSEL, 0, 0));
    if (selected < 0 || selected >= static_cast<int>(pages_.size())) return 0;
    TCITEMA item{};
    item.mask = TCIF_PARAM;
    ::SendMessageA(info.hwndFrom, TCM_GETITEMA, selected, reinterpret_cast<LPARAM>(&item));
    auto* page = reinterpret_cast<PrnPrintDlgPage*>(item.lParam);
    if (page && page != currentPage_) {
      if (currentPage_) ShowPage(currentPage_, false);
      ShowPage(page, true);
      ::SetFocus(info.hwndFrom);
    }
    return 0;
  }
  if (id == IDC_PRN_PAGE_UPDOWN && info.code == UDN_DELTAPOS) return UpDownToEdit(pageEdit_, info);
  return PhxDialogBase::EvNotify(id, info);
}

void PrnPrintDlg::OnPreviewPageChanged() { SetCurrentPage(pageEdit_->Value()); }

// The early return also ends a possible circle: UpdatePreview writes the number into the edit, and
// a notification from that finds it unchanged. UpdatePreview lowers a number above the page count
// but does not raise one below 1, so n must be at least 1.
void PrnPrintDlg::SetCurrentPage(int n) {
  if (n == previewPage_) return;
  previewPage_ = n;
  UpdatePreview(false);
}

void PrnPrintDlg::SetPaper(int orientation, int code, int width, int height) {
  PrnPrintout& p = *printout_;
  if (p.Orientation() == orientation && p.PaperCode() == code && p.PageWidth() == width && p.PageHeight() == height)
    return;
  // The printout recounts its pages here, so UpdatePreview already sees the new count.
  p.SetPaper(orientation, code, width, height);
  UpdatePreview(false);
}

// Four whole millimetres in the order left, top, right, bottom.
void PrnPrintDlg::SetMargins(const int margins[4]) {
  if (std::equal(margins, margins + 4, printout_->Margins())) return;
  printout_->SetMargins(margins);
  UpdatePreview(false);
}

// A negative index, as a search without a match gives, changes nothing.
void PrnPrintDlg::SetPaperFromList(const PrnPapers& papers, int index) {
  if (index < 0 || index >= papers.Count()) return;
  const PrnPaperEntry& e = papers.Entry(index);
  SetPaper(e.orientation, e.paperCode, e.width, e.height);
}

// Walks a copy, so pages_ may change during the calls. A member must not delete another page,
// though: the copy would still call it.
void PrnPrintDlg::ForEachPage(void (PrnPrintDlgPage::*member)()) {
  for (PrnPrintDlgPage* page : std::vector<PrnPrintDlgPage*>(pages_)) (page->*member)();
}

void PrnPrintDlg::EnableControl(int id, bool on) {
  if (HWND item = ::GetDlgItem(GetHandle(), id)) ::EnableWindow(item, on);
}

// A window DC is no printer, so this is the full paper size at screen resolution: 2100 tenths of a
// millimetre at 96 dpi give 794 pixels.
void PrnPrintDlg::GetPageSizeOnScreen(int& width, int& height) {
  TClientDC dc(GetHandle());
  width = printout_->PageWidthPixels(dc);
  height = printout_->PageHeightPixels(dc);
}

void PrnPrintDlg::UpdatePreview(bool quick) {
  // The destructor lowers the count even when something below throws; a count left above zero
  // would make the pages ignore input from then on.
  struct Counter {
    int& n;
    explicit Counter(int& c) : n(c) { ++n; }
    ~Counter() { --n; }
  } counting(updating_);
  ForEachPage(&PrnPrintDlgPage::BeforeUpdate);
  // A printout without pages counts as one here, so the selector's range stays valid.
  const int n = std::max(printout_->PageCount(), 1);
  previewPage_ = std::min(previewPage_, n);
  pageEdit_->SetRange(1, n);
  pageEdit_->SetValue(previewPage_);
  SetNumber(GetHandle(), IDC_PRN_PAGE_FIRST, 1);
  SetNumber(GetHandle(), IDC_PRN_PAGE_LAST, n);
  for (int id : {IDC_PRN_PAGE_EDIT, IDC_PRN_PAGE_UPDOWN, IDC_PRN_PAGE_FIRST, IDC_PRN_PAGE_LAST, IDC_PRN_PAGE_LABEL,
                 IDC_PRN_PAGE_TILDE, IDC_PRN_PAGE_CLOSE})
    EnableControl(id, n != 1);
  const RECT box = ItemRectInClient(GetHandle(), IDC_PRN_PREVIEW_AREA);
  const int W = box.right - box.left, H = box.bottom - box.top;
  int pw = 0, ph = 0;
  GetPageSizeOnScreen(pw, ph);
  int w = 1, h = 1;
  // Tries scales from 100 % downwards in steps of a tenth of a percent until the page is smaller
  // than the box both ways; it is not enlarged. A page of 794 x 1123 in a box of 300 x 400 stops
  // at k = 355 with 282 x 399, since 356 still rounds to a height of 400.
  for (int k = 1000; k >= 1; --k) {
    w = std::max(1, ::MulDiv(pw, k, 1000));
    h = std::max(1, ::MulDiv(ph, k, 1000));
    if (w < W && h < H) break;
  }
  ::SetWindowPos(preview_->GetHandle(), nullptr, box.left + (W - w) / 2, box.top + (H - h) / 2, w, h, SWP_NOZORDER);
  // UpdateWindow paints the empty shape at once; the second invalidation leaves the full page to
  // the next WM_PAINT.
  if (quick) {
    preview_->blank = true;
    ::InvalidateRect(preview_->GetHandle(), nullptr, FALSE);
    ::UpdateWindow(preview_->GetHandle());
    preview_->blank = false;
  }
  ::InvalidateRect(preview_->GetHandle(), nullptr, FALSE);
  // Must follow the limiting of previewPage_, which PrnSetPrintPage takes as its range when only
  // the shown page is to be printed.
  ForEachPage(&PrnPrintDlgPage::OnPrintoutChanged);
}

// The paper belongs to the printout here: whatever paper and copies the user picks in the
// printer's dialog are replaced by those from before it. Cancelling leaves devInfo_ as it was.
void PrnPrintDlg::ChoosePrinter(int commandId) {
  PrnDevInfo copy(*devInfo_);
  const DEVMODEA before = *copy.Mode();
  const bool ok = commandId == IDC_PRN_PROPERTIES ? copy.RunPropertiesDialog(GetHandle())
                                                  : copy.RunSetupDialog(GetHandle());
  if (ok) {
    copy.SetPaper(before.dmOrientation, before.dmPaperSize, before.dmPaperWidth, before.dmPaperLength);
    copy.SetCopies(before.dmCopies, before.dmCollate == DMCOLLATE_TRUE);
    *devInfo_ = copy;
    // devInfo_ must already hold the new printer, because the pages ask it for their limits.
    ForEachPage(&PrnPrintDlgPage::OnPrinterChanged);
    UpdatePreview(false);
  }
  ::SetFocus(::GetDlgItem(GetHandle(), IDOK));
}

// The other way round from ChoosePrinter: the dialog opens with the printout's paper, and the
// paper chosen there goes into the printout. Only the copies and collation are put back.
void PrnPrintDlg::ChoosePrinterWithItsPaper(int commandId) {
  if (!IsFlagSet(wfFullyCreated) || updating_ > 0) return;
  PrnDevInfo copy(*devInfo_);
  copy.SetPaperFromPrintout(*printout_);
  const short copies = copy.Mode()->dmCopies, collate = copy.Mode()->dmCollate;
  const bool ok = commandId == IDC_PRN_PROPERTIES ? copy.RunPropertiesDialog(GetHandle())
                                                  : copy.RunSetupDialog(GetHandle());
  if (ok) {
    PrnPapers papers(&copy, true);
    // Falls back step by step to the list's default paper; if that is negative too,
    // SetPaperFromList leaves the paper alone.
    int i = papers.FindForDevMode(copy, false);
    if (i < 0) i = papers.FindForDevMode(copy, true);
    if (i < 0) i = papers.DefaultIndex();
    *devInfo_ = copy;
    devInfo_->SetCopies(copies, collate == DMCOLLATE_TRUE);
    SetPaperFromList(papers, i);
    ForEachPage(&PrnPrintDlgPage::OnPrinterChanged);
    // SetPaperFromList redraws only when the paper differs, so a new printer with the same paper
    // needs this call.
    UpdatePreview(false);
  }
  ::SetFocus(::GetDlgItem(GetHandle(), IDOK));
}

void PrnPrintDlg::CloseWindow(int retVal) {
  // Pages store their values only when printing goes ahead, and before the base closes the window,
  // while their controls can still be read.
  if (retVal == IDOK) ForEachPage(&PrnPrintDlgPage::StoreToPrintout);
  PhxDialogBase::CloseWindow(retVal);
}

// ---- PrnSetPrintPage ---------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PrnSetPrintPage, PrnPrintDlgPage)
  EV_COMMAND_AND_ID(IDC_PRN_RANGE_ALL, OnRangeKind),
  EV_COMMAND_AND_ID(IDC_PRN_RANGE_PAGES, OnRangeKind),
  EV_COMMAND_AND_ID(IDC_PRN_RANGE_SHOWN, OnRangeKind),
  EV_CHILD_NOTIFY(IDC_PRN_FROM, PhxNumEdit::kChangedCode, OnRangeChanged),
  EV_CHILD_NOTIFY(IDC_PRN_TO, PhxNumEdit::kChangedCode, OnRangeChanged),
  EV_CHILD_NOTIFY(IDC_PRN_COPIES, PhxNumEdit::kChangedCode, OnCopiesChanged),
END_RESPONSE_TABLE;

PrnSetPrintPage::PrnSetPrintPage(PrnPrintDlg* dialog, int resId) : TWindow(dialog, nullptr, nullptr), PrnPrintDlgPage(dialog, resId) {
  // Each edit takes four ids in a row; the second is the up-down that is also routed to it.
  from_ = new PhxNumEdit(this, IDC_PRN_FROM, IDC_PRN_FROM + 1, IDC_PRN_FROM + 2, IDC_PRN_FROM + 3);
  to_ = new PhxNumEdit(this, IDC_PRN_TO, IDC_PRN_TO + 1, IDC_PRN_TO + 2, IDC_PRN_TO + 3);
  copies_ = new PhxNumEdit(this, IDC_PRN_COPIES, IDC_PRN_COPIES + 1, IDC_PRN_COPIES + 2, IDC_PRN_COPIES + 3);
  RouteUpDown(from_, IDC_PRN_FROM + 1);
  RouteUpDown(to_, IDC_PRN_TO + 1);
  RouteUpDown(copies_, IDC_PRN_COPIES + 1);
}

// Asks the driver through a PrnDevInfo made afresh from the printer's names. An answer of 1 or
// less, or an exception, gives 999, since Print can repeat the pages itself for a driver without
// copies.
int PrnSetPrintPage::CopiesLimit() const {
  try {
    PrnDevInfo defaults(Dialog()->DevInfo()->Names());
    const int limit = defaults.DeviceCapabilities(DC_COPIES, nullptr);
    return limit > 1 ? limit : 999;
  } catch (...) {
    return 999;
  }
}

void PrnSetPrintPage::LoadFromPrintout() {
  PrnPrintout& p = *Dialog()->Printout();
  // Range kinds 0, 1 and 2 follow the order of the three radios' ids.
  Check(IDC_PRN_RANGE_ALL + p.RangeKind(), true);
  const int n = std::max(p.PageCount(), 1);
  from_->SetRange(1, n);
  from_->SetValue(p.FromPage());
  to_->SetRange(1, n);
  to_->SetValue(p.ToPage());
  copies_->SetRange(1, CopiesLimit());
  copies_->SetValue(p.Copies());
}

// Derives the range from its kind: all pages, the typed pages held within the count, or the page
// in the preview. A typed range of 3 to 8 becomes 3 to 5 when 5 pages remain. A single page is
// treated as "all" only in the local kind, so the user's choice returns when the count grows.
void PrnSetPrintPage::OnPrintoutChanged() {
  PrnPrintout& p = *Dialog()->Printout();
  const int n = std::max(p.PageCount(), 1);
  int kind = p.RangeKind();
  for (int id = IDC_PRN_RANGE_ALL; id <= IDC_PRN_RANGE_SHOWN; ++id) EnableControl(id, n > 1);
  if (n == 1) kind = 0;
  // Covers both edits with the controls around them, up to the last id before the copies edit.
  for (int id = IDC_PRN_FROM; id <= IDC_PRN_TO + 8; ++id) EnableControl(id, kind == 1 && n > 1);
  int from = 1, to = n;
  if (kind == 2) {
    from = to = Dialog()->PreviewPage();
  } else if (kind == 1) {
    from = std::min(p.FromPage(), n);
    to = std::max(std::min(p.ToPage(), n), from);
  }
  p.SetPageRange(from, to);
  from_->SetRange(1, n);
  to_->SetRange(kind == 1 ? from : 1, n);
  from_->SetValue(p.FromPage());
  to_->SetValue(p.ToPage());
}

void PrnSetPrintPage::OnRangeKind(UINT id) {
  // A radio that is not checked is ignored. The page numbers follow through UpdatePreview, which
  // calls OnPrintoutChanged.
  if (!Acting() || !Checked(static_cast<int>(id))) return;
  Dialog()->Printout()->SetRangeKind(static_cast<int>(id) - IDC_PRN_RANGE_ALL);
  Dialog()->UpdatePreview(false);
}

// A first page beyond the last one takes it along: 6 to 4 becomes 6 to 6. The preview does not
// depend on the range, so it is not redrawn.
void PrnSetPrintPage::OnRangeChanged() {
  PrnPrintout& p = *Dialog()->Printout();
  if (!Acting() || p.RangeKind() != 1) return;
  const int n = std::max(p.PageCount(), 1);
  const int from = std::min(from_->Value(), n), to = std::min(to_->Value(), n);
  p.SetPageRange(from, std::max(to, from));
  from_->SetRange(1, n);
  to_->SetRange(from, n);
  from_->SetValue(p.FromPage());
  to_->SetValue(p.ToPage());
}

void PrnSetPrintPage::OnCopiesChanged() {
  if (!Acting()) return;
  Dialog()->Printout()->SetCopies(copies_->Value());
}

void PrnSetPrintPage::OnPrinterChanged() {
  copies_->SetRange(1, CopiesLimit());
  // Stores what SetValue returns, so the printout follows the edit under the new printer's limit.
  Dialog()->Printout()->SetCopies(copies_->SetValue(Dialog()->Printout()->Copies()));
}
