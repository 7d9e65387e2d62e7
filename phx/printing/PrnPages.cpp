/*
 * Fills the paper and the header/footer controls from the dialog's printout and carries the user's
 * changes back to it. Each handler returns at once unless Acting() holds. The paper page depends
 * on papers_, the paper table built from the dialog's printer information, which has to be rebuilt
 * when the printer changes. Margin limits depend in turn on the paper, on the opposite margins and
 * on whether a header or footer is in use, so BeforeUpdate works them out again. Margins are whole
 * millimetres here, page sizes tenths.
 */
#include "phx/printing/PrnPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "phx/printing/PrnDevice.h"
#include "phx/printing/PrnPrintout.h"

namespace {

void ShowLimit(HWND page, int id, int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  ::SetDlgItemTextA(page, id, text);
}

// The header and footer font (10.5 pt) in whole millimetres.
const int kHeadFootBand = static_cast<int>(std::ceil(10.5 / 72 * 25.4));

}  // namespace

// ---- PrnSetPaperPage ---------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PrnSetPaperPage, PrnPrintDlgPage)
  EV_COMMAND_AND_ID(IDC_PRN_PORTRAIT, OnOrientation),
  EV_COMMAND_AND_ID(IDC_PRN_LANDSCAPE, OnOrientation),
  EV_CHILD_NOTIFY(IDC_PRN_PAPER, CBN_SELCHANGE, OnPaperSelected),
  EV_CHILD_NOTIFY(IDC_PRN_MARGIN_TOP, PhxNumEdit::kChangedCode, OnMarginChanged),
  EV_CHILD_NOTIFY(IDC_PRN_MARGIN_BOTTOM, PhxNumEdit::kChangedCode, OnMarginChanged),
  EV_CHILD_NOTIFY(IDC_PRN_MARGIN_LEFT, PhxNumEdit::kChangedCode, OnMarginChanged),
  EV_CHILD_NOTIFY(IDC_PRN_MARGIN_RIGHT, PhxNumEdit::kChangedCode, OnMarginChanged),
END_RESPONSE_TABLE;

// TWindow is a virtual base, so this most derived class has to initialise it itself.
PrnSetPaperPage::PrnSetPaperPage(PrnPrintDlg* dialog, int resId)
    : TWindow(dialog, nullptr, nullptr),
      PrnPrintDlgPage(dialog, resId),
      papers_(std::make_unique<PrnPapers>(dialog->DevInfo(), true)) {
  PhxNumEdit** edits[4] = {&top_, &bottom_, &left_, &right_};
  const int ids[4] = {IDC_PRN_MARGIN_TOP, IDC_PRN_MARGIN_BOTTOM, IDC_PRN_MARGIN_LEFT, IDC_PRN_MARGIN_RIGHT};
  // Each margin owns four consecutive ids. For the top margin 17204 is the field, 17205 goes to
  // RouteUpDown, and 17206 and 17207 are the texts where SetMarginLimits shows the lowest and
  // highest value. The order of edits and ids must agree.
  for (int i = 0; i < 4; ++i) {
    *edits[i] = new PhxNumEdit(this, ids[i], ids[i] + 1, ids[i] + 2, ids[i] + 3);
    (*edits[i])->SetSlowEmpty(true);
    RouteUpDown(*edits[i], ids[i] + 1);
  }
}

// Defined here, where PrnPapers is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
PrnSetPaperPage::~PrnSetPaperPage() = default;

// Works out the range of each margin, shows it beside the field and sets it on the field. Without
// a matching paper the old limits stay.
void PrnSetPaperPage::SetMarginLimits() {
  PrnPrintout& p = *Dialog()->Printout();
  const int i = papers_->FindForPrintout(p, false);
  if (i < 0) return;
  const PrnMargins m = papers_->GetMinMargins(i);
  bool header = false, footer = false;
  for (int k = 0; k < 3; ++k) {
    header = header || p.HeaderItem(k) != 0;
    footer = footer || p.FooterItem(k) != 0;
  }
  // One item in any of the three places reserves the whole band. 10.5 pt is about 3.7 mm, rounded
  // up to 4, so a printer minimum of 5 at the top becomes 9 with a header.
  const int minTop = m.top + (header ? kHeadFootBand : 0), minBottom = m.bottom + (footer ? kHeadFootBand : 0);
  const int H = p.PageHeight() / 10, W = p.PageWidth() / 10;
  const int* margins = p.Margins();  // left, top, right, bottom
  // The highest value is the page less the opposite margin: on a page of 2970 tenths with a bottom
  // margin of 20, the top may reach 297 - 20 = 277. The std::max keeps the range from turning
  // inside out when the opposite margin leaves less than the minimum. The rows run top, bottom,
  // left, right, unlike the printout's own order.
  const int limits[4][2] = {{minTop, std::max(minTop, H - margins[3])},
                            {minBottom, std::max(minBottom, H - margins[1])},
                            {m.left, std::max(m.left, W - margins[2])},
                            {m.right, std::max(m.right, W - margins[0])}};
  PhxNumEdit* edits[4] = {top_, bottom_, left_, right_};
  const int labels[4] = {17206, 17210, 17214, 17218};
  for (int k = 0; k < 4; ++k) {
    ShowLimit(GetHandle(), labels[k], limits[k][0]);
    ShowLimit(GetHandle(), labels[k] + 1, limits[k][1]);
    edits[k]->SetRange(limits[k][0], limits[k][1]);
  }
}

// Lists the papers of the current orientation and selects the one in use, or the first entry if
// none matches. The selected paper is then written to the printout, so calling this can change the
// printout and not just the control.
void PrnSetPaperPage::FillPaperList() {
  PrnPrintout& p = *Dialog()->Printout();
  const int exact = papers_->FindForPrintout(p, false);
  HWND combo = ::GetDlgItem(GetHandle(), IDC_PRN_PAPER);
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  int selected = 0;
  for (int i = 0; i < papers_->Count(); ++i) {
    const PrnPaperEntry& e = papers_->Entry(i);
    // Skipping the other orientation makes list positions differ from indexes in papers_, so each
    // entry carries its index as item data.
    if (e.orientation != p.Orientation()) continue;
    const LRESULT at = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name));
    ::SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
    if (i == exact) selected = static_cast<int>(at);
  }
  if (::SendMessageA(combo, CB_GETCOUNT, 0, 0) > 0) {
    ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    Dialog()->SetPaperFromList(*papers_, static_cast<int>(::SendMessageA(combo, CB_GETITEMDATA, selected, 0)));
  }
}

void PrnSetPaperPage::LoadFromPrintout() {
  PrnPrintout& p = *Dialog()->Printout();
  // A paper unknown to this printer is replaced before anything is shown, because the default may
  // bring another orientation, which the buttons and the list below depend on.
  if (papers_->FindForPrintout(p, false) < 0) Dialog()->SetPaperFromList(*papers_, papers_->DefaultIndex());
  Check(p.Orientation() == DMORIENT_LANDSCAPE ? IDC_PRN_LANDSCAPE : IDC_PRN_PORTRAIT, true);
  FillPaperList();
  // The ranges have to be in place before the values go into the fields.
  SetMarginLimits();
  const int* m = p.Margins();
  top_->SetValue(m[1]);
  bottom_->SetValue(m[3]);
  left_->SetValue(m[0]);
  right_->SetValue(m[2]);
  EnableControl(IDC_PRN_PORTRAIT, papers_->OrientationSettable());
  EnableControl(IDC_PRN_LANDSCAPE, papers_->OrientationSettable());
}

// Runs before a paper or orientation change, so the fields are committed while the limits of the
// old page still apply.
void PrnSetPaperPage::CommitMargins() {
  for (PhxNumEdit* e : {top_, bottom_, left_, right_}) e->Commit();
}

void PrnSetPaperPage::OnOrientation(UINT id) {
  // Both buttons report here; the Checked test drops the one that is being switched off.
  if (!Acting() || !Checked(static_cast<int>(id))) return;
  PrnPrintout& p = *Dialog()->Printout();
  const int orientation = id == IDC_PRN_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  if (orientation == p.Orientation()) return;
  CommitMargins();
  // Height and width are passed on as they are, with only the orientation changed. The list must
  // then be refilled, since it holds the papers of one orientation.
  Dialog()->SetPaper(orientation, p.PaperCode(), p.PageHeight(), p.PageWidth());
  FillPaperList();
}

void PrnSetPaperPage::OnPaperSelected() {
  if (!Acting()) return;
  HWND combo = ::GetDlgItem(GetHandle(), IDC_PRN_PAPER);
  const LRESULT at = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (at < 0) return;
  CommitMargins();
  // The list position is turned back into an index of papers_ through the item data stored by
  // FillPaperList.
  Dialog()->SetPaperFromList(*papers_, static_cast<int>(::SendMessageA(combo, CB_GETITEMDATA, at, 0)));
}

void PrnSetPaperPage::OnMarginChanged() {
  if (!Acting()) return;
  // The printout's order is left, top, right, bottom. A change in one field sends all four values.
  const int margins[4] = {left_->Value(), top_->Value(), right_->Value(), bottom_->Value()};
  Dialog()->SetMargins(margins);
}

// With no paper selected the page has nothing to adjust. Otherwise the limits are renewed first,
// then the printout's margins go through the fields.
void PrnSetPaperPage::BeforeUpdate() {
  if (::SendMessageA(::GetDlgItem(GetHandle(), IDC_PRN_PAPER), CB_GETCURSEL, 0, 0) < 0) return;
  SetMarginLimits();
  PrnPrintout& p = *Dialog()->Printout();
  const int* m = p.Margins();
  const int margins[4] = {left_->SetValue(m[0]), top_->SetValue(m[1]), right_->SetValue(m[2]),
                          bottom_->SetValue(m[3])};
  // SetValue returns the value the field ended up with; only if one differs from the printout are
  // the margins written back. This goes straight to the printout and not through the dialog as in
  // OnMarginChanged.
  if (!std::equal(margins, margins + 4, m)) p.SetMargins(margins);
}

void PrnSetPaperPage::StoreToPrintout() {
  CommitMargins();
  Dialog()->UpdatePreview(false);
}

void PrnSetPaperPage::OnPrinterChanged() {
  // The old table belongs to the previous printer, so it is replaced before LoadFromPrintout looks
  // up the paper in it.
  papers_ = std::make_unique<PrnPapers>(Dialog()->DevInfo(), true);
  LoadFromPrintout();
}

// ---- PrnHeadFootPage ---------------------------------------------------------------------

// A selection change of one of the six item lists, with the list's id.
#define PRN_ITEM_CHANGED(id) CLASSLIB_ENTRY(ChildNotify, WM_COMMAND, id, CBN_SELCHANGE, self_.OnItem(LOWORD(wp_)); return 0;)

// The six lists have the consecutive ids 17301 to 17306, three for the header and then three for
// the footer. LoadFromPrintout and OnItem calculate with that order.
DEFINE_RESPONSE_TABLE1(PrnHeadFootPage, PrnPrintDlgPage)
  PRN_ITEM_CHANGED(IDC_PRN_HEADER_LEFT),
  PRN_ITEM_CHANGED(IDC_PRN_HEADER_LEFT + 1),
  PRN_ITEM_CHANGED(IDC_PRN_HEADER_LEFT + 2),
  PRN_ITEM_CHANGED(IDC_PRN_FOOTER_LEFT),
  PRN_ITEM_CHANGED(IDC_PRN_FOOTER_LEFT + 1),
  PRN_ITEM_CHANGED(IDC_PRN_FOOTER_LEFT + 2),
  EV_CHILD_NOTIFY(IDC_PRN_FIRST_NUMBER, PhxNumEdit::kChangedCode, OnFirstNumber),
  EV_CHILD_NOTIFY(IDC_PRN_NUMBER_FORMAT, EN_CHANGE, OnNumberFormat),
END_RESPONSE_TABLE;

PrnHeadFootPage::PrnHeadFootPage(PrnPrintDlg* dialog)
    : TWindow(dialog, nullptr, nullptr), PrnPrintDlgPage(dialog, IDD_PRN_HEADFOOT_PAGE) {
  firstNumber_ = new PhxNumEdit(this, IDC_PRN_FIRST_NUMBER, IDC_PRN_FIRST_NUMBER + 1);
  RouteUpDown(firstNumber_, IDC_PRN_FIRST_NUMBER + 1);
}

// Kind 2 in any of the six places is what makes the number controls usable; without it their
// handlers ignore input too.
bool PrnHeadFootPage::AnyPageNumber() const {
  const PrnPrintout& p = *Dialog()->Printout();
  for (int k = 0; k < 3; ++k)
    if (p.HeaderItem(k) == 2 || p.FooterItem(k) == 2) return true;
  return false;
}

void PrnHeadFootPage::LoadFromPrintout() {
  PrnPrintout& p = *Dialog()->Printout();
  for (int k = 0; k < 6; ++k) {
    HWND combo = ::GetDlgItem(GetHandle(), IDC_PRN_HEADER_LEFT + k);
    ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    // Kinds are added in ascending order, so the position in the list is the kind itself, and
    // OnItem can store the selection without a lookup.
    for (int kind = 0; kind < p.HeadFootKindCount(); ++kind)
      ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.HeadFootKindName(kind).c_str()));
    ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(k < 3 ? p.HeaderItem(k) : p.FooterItem(k - 3)), 0);
  }
  firstNumber_->SetRange(-32768, 9999);
  firstNumber_->SetValue(p.FirstPageNumber());
  ::SendDlgItemMessageA(GetHandle(), IDC_PRN_NUMBER_FORMAT, EM_LIMITTEXT, 31, 0);
  ::SetDlgItemTextA(GetHandle(), IDC_PRN_NUMBER_FORMAT, p.PageNumberFormat().c_str());
}

void PrnHeadFootPage::OnPrintoutChanged() {
  for (int id = 17307; id <= 17312; ++id) EnableControl(id, AnyPageNumber());
}

void PrnHeadFootPage::OnItem(UINT id) {
  if (!Acting()) return;
  // For example, id 17304 gives k = 3, which is footer place 0.
  const int k = static_cast<int>(id) - IDC_PRN_HEADER_LEFT;
  const int kind = static_cast<int>(::SendDlgItemMessageA(GetHandle(), static_cast<int>(id), CB_GETCURSEL, 0, 0));
  if (kind < 0) return;
  PrnPrintout& p = *Dialog()->Printout();
  if (k < 3) {
    if (kind == p.HeaderItem(k)) return;
    p.SetHeaderItem(k, kind);
  } else {
    if (kind == p.FooterItem(k - 3)) return;
    p.SetFooterItem(k - 3, kind);
  }
  Dialog()->UpdatePreview(false);
}

void PrnHeadFootPage::OnFirstNumber() {
  if (!Acting() || !AnyPageNumber()) return;
  PrnPrintout& p = *Dialog()->Printout();
  if (firstNumber_->Value() == p.FirstPageNumber()) return;
  p.SetFirstPageNumber(firstNumber_->Value());
  Dialog()->UpdatePreview(false);
}

void PrnHeadFootPage::OnNumberFormat() {
  // Setting the text in LoadFromPrintout also raises EN_CHANGE; the comparison below ends such a
  // call, as the text then equals the printout's.
  if (!Acting() || !AnyPageNumber()) return;
  // Holds the 31 bytes that LoadFromPrintout allows in the field, plus the terminating zero.
  char text[32] = {};
  ::GetDlgItemTextA(GetHandle(), IDC_PRN_NUMBER_FORMAT, text, sizeof text);
  PrnPrintout& p = *Dialog()->Printout();
  if (::lstrcmpA(text, p.PageNumberFormat().c_str()) == 0) return;
  p.SetPageNumberFormat(text);
  Dialog()->UpdatePreview(false);
}
