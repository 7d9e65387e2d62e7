/*
 * Builds the pages of the label print dialog and ties their controls to the printout. The printout
 * holds the state: a page fills its controls from it in LoadFromPrintout, and a handler writes the
 * user's change back through a setter and then asks the dialog for a new preview.
 * OnPrintoutChanged brings dependent ranges and enabled states into line with the printout.
 * Handlers leave at once unless Acting() holds, and most compare with the printout first, so that
 * an unchanged value does not cause a redraw.
 */
#include "phx/printing/PrnLabelSetupDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "phx/imaging/PhxParts.h"
#include "phx/printing/PrnDlgLists.h"
#include "phx/printing/PrnFrameList.h"
#include "phx/printing/PrnLabelPrintout.h"
#include "phx/printing/PrnSealPaper.h"

using prnlists::AddString;
using prnlists::SelectByData;
using prnlists::SelectedData;

// 2100 gives "21", 2150 gives "21.50" and -50 gives "-0.50". The sign is written separately
// because -50 / 100 is 0 and would lose it.
std::string HundredthsText(int value) {
  char text[32];
  if (value % 100 == 0)
    std::snprintf(text, sizeof text, "%d", value / 100);
  else
    std::snprintf(text, sizeof text, "%s%d.%02d", value < 0 ? "-" : "", std::abs(value) / 100, std::abs(value) % 100);
  return text;
}

namespace {

HWND Control(const TWindow* page, int id) { return ::GetDlgItem(page->GetHandle(), id); }

// Common ground of the frame and paper pages. The cast in Out() holds because these pages are
// created by PrnLabelSetupDlg alone.
class LabelPageBase : public PrnPrintDlgPage {
 public:
  LabelPageBase(PrnPrintDlg* dialog, int resId) : TWindow(dialog, nullptr, nullptr), PrnPrintDlgPage(dialog, resId) {}
  PrnLabelPrintout& Out() const { return *static_cast<PrnLabelSetupDlg*>(Dialog())->Label(); }
  void Changed() { Dialog()->UpdatePreview(false); }
};

// ---- "ｼｰﾙ" -------------------------------------------------------------------------------

class LabelStatePage : public LabelPageBase {
 public:
  // TWindow is a virtual base, so the most derived class has to initialise it; the same call in
  // LabelPageBase has no effect here.
  explicit LabelStatePage(PrnPrintDlg* dialog)
      : TWindow(dialog, nullptr, nullptr), LabelPageBase(dialog, IDD_PRN_LABEL_STATE_PAGE) {
    frames_ = new PrnFrameList(this, IDC_LABEL_FRAME_LIST);
  }

  void LoadFromPrintout() override {
    HWND files = Control(this, IDC_LABEL_FRAME_FILE);
    ::SendMessageA(files, CB_RESETCONTENT, 0, 0);
    // Each entry carries its index in FrameFiles() as item data. Selection and lookup go by that
    // data, so they do not depend on the order in which the list shows the titles.
    for (size_t i = 0; i < Out().FrameFiles().size(); ++i)
      AddString(files, true, prnlists::FileTitle(Out().FrameFiles()[i]), static_cast<LPARAM>(i));
    SelectByData(files, true, Out().FrameFile());
    ShowFrames();
    Check(IDC_LABEL_FRAME, Out().TestFlag(kLabelFrame));
  }

  void OnPrintoutChanged() override {
    const bool on = Out().TestFlag(kLabelFrame);
    // Relies on the label, the file list and the frame list having consecutive ids.
    for (int id = IDC_LABEL_FRAME_LABEL; id <= IDC_LABEL_FRAME_LIST; ++id) EnableControl(id, on);
  }

  void ShowFrames() {
    const int file = Out().FrameFile();
    // With no frame files, or an index outside them, the list is filled from an empty path instead
    // of reading past the vector.
    const bool known = file >= 0 && file < static_cast<int>(Out().FrameFiles().size());
    frames_->Fill(known ? Out().FrameFiles()[static_cast<size_t>(file)] : std::string(), Out().FrameIndex());
  }

  void OnFrameFlag() {
    if (!Acting() || Checked(IDC_LABEL_FRAME) == Out().TestFlag(kLabelFrame)) return;
    Out().SetFlag(kLabelFrame, Checked(IDC_LABEL_FRAME));
    Changed();
  }
  void OnFrameFile() {
    if (!Acting()) return;
    const int file = static_cast<int>(SelectedData(Control(this, IDC_LABEL_FRAME_FILE), true));
    if (file < 0 || file == Out().FrameFile()) return;
    // A frame index means nothing in another file, so the choice restarts at 0. This must come
    // before ShowFrames, which reads the file and index back from the printout.
    Out().SetFrame(file, 0);
    ShowFrames();
    Changed();
  }
  void OnFrame() {
    if (!Acting()) return;
    const int frame = frames_->Selection();
    if (frame < 0 || frame == Out().FrameIndex()) return;
    Out().SetFrame(Out().FrameFile(), frame);
    Changed();
  }

  PrnFrameList* frames_;
  DECLARE_RESPONSE_TABLE(LabelStatePage);
};

// LabelPageBase has no response table of its own, so PrnPrintDlgPage is named as the next table to
// search.
DEFINE_RESPONSE_TABLE1(LabelStatePage, PrnPrintDlgPage)
  EV_COMMAND(IDC_LABEL_FRAME, OnFrameFlag),
  EV_CHILD_NOTIFY(IDC_LABEL_FRAME_FILE, CBN_SELCHANGE, OnFrameFile),
  EV_CHILD_NOTIFY(IDC_LABEL_FRAME_LIST, PhxMultiListBox::kSelectionChanged, OnFrame),
END_RESPONSE_TABLE;

// ---- "用紙" ------------------------------------------------------------------------------

class LabelPaperPage : public LabelPageBase {
 public:
  explicit LabelPaperPage(PrnPrintDlg* dialog)
      : TWindow(dialog, nullptr, nullptr), LabelPageBase(dialog, IDD_PRN_LABEL_PAPER_PAGE) {}

  // The maker is selected first, then the paper list is filled for that maker, and only then can
  // the paper be found in it by its pointer.
  void LoadFromPrintout() override {
    HWND makers = Control(this, IDC_LABEL_MAKERS);
    ::SendMessageA(makers, LB_RESETCONTENT, 0, 0);
    const auto& list = SealPapers().Makers();
    for (size_t i = 0; i < list.size(); ++i) AddString(makers, false, list[i], static_cast<LPARAM>(i));
    const PrnPhotoSealPaper* paper = Out().Paper();
    if (!paper) return;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == paper->maker) SelectByData(makers, false, static_cast<LPARAM>(i));
    FillPapers(paper->maker);
    SelectByData(Control(this, IDC_LABEL_PAPERS), false, reinterpret_cast<LPARAM>(paper));
    ShowTexts();
  }

  // The item data is the pointer to the paper itself, so the entries stay valid only as long as
  // the shared list keeps its papers in place.
  void FillPapers(const std::string& maker) {
    HWND papers = Control(this, IDC_LABEL_PAPERS);
    ::SendMessageA(papers, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < SealPapers().Count(); ++i) {
      PrnPhotoSealPaper* p = SealPapers().At(i);
      if (p->maker == maker) AddString(papers, false, p->name, reinterpret_cast<LPARAM>(p));
    }
  }

  void ShowTexts() {
    const PrnPhotoSealPaper* paper = Out().Paper();
    if (!paper) return;
    char text[128];
    ::SetDlgItemTextA(GetHandle(), IDC_LABEL_SIZE_TEXT, paper->SizeText().c_str());
    std::snprintf(text, sizeof text, "%d × %d 面", paper->PageColumns(), paper->PageRows());
    ::SetDlgItemTextA(GetHandle(), IDC_LABEL_GRID_TEXT, text);
    // A label of 5050 by 4000 reads "50.50 × 40 mm".
    std::snprintf(text, sizeof text, "%s × %s mm", HundredthsText(paper->PageLabelWidth()).c_str(),
                  HundredthsText(paper->PageLabelHeight()).c_str());
    ::SetDlgItemTextA(GetHandle(), IDC_LABEL_LABEL_TEXT, text);
  }

  // Picking the current paper again is ignored here, which spares the cached picture; SelectPaper
  // itself would drop it.
  void Choose(PrnPhotoSealPaper* paper) {
    if (!paper || paper == Out().Paper()) return;
    Out().SelectPaper(paper);
    ShowTexts();
    Changed();
  }

  void OnMaker() {
    if (!Acting()) return;
    const int maker = static_cast<int>(SelectedData(Control(this, IDC_LABEL_MAKERS), false));
    const auto& list = SealPapers().Makers();
    if (maker < 0 || maker >= static_cast<int>(list.size())) return;
    // Clicking the current maker again keeps the chosen paper instead of jumping to the maker's
    // first one.
    if (Out().Paper() && list[static_cast<size_t>(maker)] == Out().Paper()->maker) return;
    FillPapers(list[static_cast<size_t>(maker)]);
    HWND papers = Control(this, IDC_LABEL_PAPERS);
    ::SendMessageA(papers, LB_SETCURSEL, 0, 0);
    // Setting the selection by message sends no LBN_SELCHANGE, so OnPaper does not run and the
    // first paper has to be chosen explicitly. An empty list gives -1 and leaves the paper as it
    // was.
    const LPARAM data = SelectedData(papers, false);
    if (data != -1) Choose(reinterpret_cast<PrnPhotoSealPaper*>(data));
  }

  void OnPaper() {
    if (!Acting()) return;
    const LPARAM data = SelectedData(Control(this, IDC_LABEL_PAPERS), false);
    if (data != -1) Choose(reinterpret_cast<PrnPhotoSealPaper*>(data));
  }

  DECLARE_RESPONSE_TABLE(LabelPaperPage);
};

DEFINE_RESPONSE_TABLE1(LabelPaperPage, PrnPrintDlgPage)
  EV_CHILD_NOTIFY(IDC_LABEL_MAKERS, LBN_SELCHANGE, OnMaker),
  EV_CHILD_NOTIFY(IDC_LABEL_PAPERS, LBN_SELCHANGE, OnPaper),
END_RESPONSE_TABLE;

// ---- "印刷" ------------------------------------------------------------------------------

class LabelPrintoutPage : public PrnSetPrintPage {
 public:
  explicit LabelPrintoutPage(PrnPrintDlg* dialog)
      : TWindow(dialog, nullptr, nullptr), PrnSetPrintPage(dialog, IDD_PRN_LABEL_PRINT_PAGE) {
    // Each number field takes four consecutive ids, starting with the one named: the vertical
    // offset uses 18202 to 18205. The id after the first is the one routed for up and down.
    vertical_ = new PhxLoMetricEdit(this, IDC_LABEL_V_OFFSET, IDC_LABEL_V_OFFSET + 1, IDC_LABEL_V_OFFSET + 2,
                                    IDC_LABEL_V_OFFSET + 3);
    horizontal_ = new PhxLoMetricEdit(this, IDC_LABEL_H_OFFSET, IDC_LABEL_H_OFFSET + 1, IDC_LABEL_H_OFFSET + 2,
                                      IDC_LABEL_H_OFFSET + 3);
    count_ = new PhxNumEdit(this, IDC_LABEL_COUNT, IDC_LABEL_COUNT + 1, IDC_LABEL_COUNT + 2, IDC_LABEL_COUNT + 3);
    first_ = new PhxNumEdit(this, IDC_LABEL_FIRST, IDC_LABEL_FIRST + 1, IDC_LABEL_FIRST + 2, IDC_LABEL_FIRST + 3);
    RouteUpDown(vertical_, IDC_LABEL_V_OFFSET + 1);
    RouteUpDown(horizontal_, IDC_LABEL_H_OFFSET + 1);
    RouteUpDown(count_, IDC_LABEL_COUNT + 1);
    RouteUpDown(first_, IDC_LABEL_FIRST + 1);
  }
  PrnLabelPrintout& Out() const { return *static_cast<PrnLabelSetupDlg*>(Dialog())->Label(); }

  void LoadFromPrintout() override {
    PrnSetPrintPage::LoadFromPrintout();
    // An offset is shown as a direction and a size: -30 appears as 30, with the sign held by the
    // direction list. OnOffset joins the two again. The range of 0 to 100 matches the limits in
    // SetOffsets.
    prnlists::FillDirections(Control(this, IDC_LABEL_H_DIRECTION), "左へ", "右へ", Out().OffsetX());
    prnlists::FillDirections(Control(this, IDC_LABEL_V_DIRECTION), "上へ", "下へ", Out().OffsetY());
    horizontal_->SetRange(0, 100);
    horizontal_->SetValue(std::abs(Out().OffsetX()));
    vertical_->SetRange(0, 100);
    vertical_->SetValue(std::abs(Out().OffsetY()));
    Check(IDC_LABEL_ALL, !Out().TestFlag(kLabelRange));
    Check(IDC_LABEL_RUN, Out().TestFlag(kLabelRange));
  }

  // Converts the stored run, counted from 0, to label numbers from 1 and limits each field by the
  // other. On a sheet of 16 with 2..5 stored, first is 3, last 6 and count 4; count may then go up
  // to 14 and first up to 13, so the run cannot pass the end of the sheet. Without a run, the
  // whole sheet is shown.
  void OnPrintoutChanged() override {
    PrnSetPrintPage::OnPrintoutChanged();
    const PrnPhotoSealPaper* paper = Out().Paper();
    const int n = paper ? paper->LabelCount() : 0;
    const bool run = Out().TestFlag(kLabelRange);
    auto clamp = [n](int v) { return v < 1 ? 1 : v > n ? n : v; };
    const int first = clamp(run ? Out().FirstLabel() + 1 : 1);
    const int last = clamp(run ? Out().LastLabel() + 1 : n);
    const int count = last - first + 1;
    count_->SetRange(1, std::max(1, n - first + 1));
    count_->SetValue(count);
    first_->SetRange(1, std::max(1, n - count + 1));
    first_->SetValue(first);
    ::SetDlgItemInt(GetHandle(), IDC_LABEL_LAST, static_cast<UINT>(std::max(last, 0)), FALSE);
    // The clamped run is written back, so a change to a smaller sheet shortens it: labels 10 to 16
    // become 10 to 12 on a sheet of 12. While all labels are printed, the stored run is left
    // alone.
    if (run) Out().SetLabelRun(first - 1, last - 1);
    Check(IDC_LABEL_LARGER, Out().TestFlag(kLabelBleed));
    EnableControl(IDC_LABEL_LARGER, paper && paper->Bleed() > 0);
    // One pass covers the first, count and last fields with their companions, so any control given
    // an id in this span is enabled and disabled with the run.
    for (int id = IDC_LABEL_FIRST; id <= 18234; ++id) EnableControl(id, run);
  }

  // Serves both directions and both sizes. It reads all four controls each time, so it need not
  // know which one changed.
  void OnOffset() {
    if (!Acting()) return;
    const int h = prnlists::SignedValue(Control(this, IDC_LABEL_H_DIRECTION), horizontal_->Value());
    const int v = prnlists::SignedValue(Control(this, IDC_LABEL_V_DIRECTION), vertical_->Value());
    if (h == Out().OffsetX() && v == Out().OffsetY()) return;
    Out().SetOffsets(h, v);
    Changed();
  }
  void OnLarger() {
    if (!Acting() || Checked(IDC_LABEL_LARGER) == Out().TestFlag(kLabelBleed)) return;
    Out().SetFlag(kLabelBleed, Checked(IDC_LABEL_LARGER));
    Changed();
  }
  // Both radio buttons lead here, and the state of the run button alone decides. The comparison
  // drops the click that changes nothing.
  void OnRunKind() {
    if (!Acting() || Checked(IDC_LABEL_RUN) == Out().TestFlag(kLabelRange)) return;
    Out().SetFlag(kLabelRange, Checked(IDC_LABEL_RUN));
    Changed();
  }
  // Moves the end and keeps the start: from first index 2, a count of 4 gives last index 5.
  void OnCount() {
    if (!Acting()) return;
    const int start = Out().TestFlag(kLabelRange) ? Out().FirstLabel() : 0;
    const int last = start + count_->Value() - 1;
    if (last == Out().LastLabel()) return;
    Out().SetLabelRun(Out().FirstLabel(), last);
    Changed();
  }
  // Moves the whole run and keeps its length: with 2..5 stored, entering label 5 gives first index
  // 4 and last 5 + 4 - 2 = 7. The range set in OnPrintoutChanged keeps the end on the sheet.
  void OnFirst() {
    if (!Acting()) return;
    const int first = first_->Value() - 1;
    if (first == Out().FirstLabel()) return;
    Out().SetLabelRun(first, Out().LastLabel() + first - Out().FirstLabel());
    Changed();
  }
  void Changed() { Dialog()->UpdatePreview(false); }

 private:
  PhxLoMetricEdit* vertical_;
  PhxLoMetricEdit* horizontal_;
  PhxNumEdit* count_;
  PhxNumEdit* first_;
  DECLARE_RESPONSE_TABLE(LabelPrintoutPage);
};

// Notifications not listed here go on to the table of PrnSetPrintPage, which handles the controls
// that page brings with it.
DEFINE_RESPONSE_TABLE1(LabelPrintoutPage, PrnSetPrintPage)
  EV_CHILD_NOTIFY(IDC_LABEL_H_DIRECTION, CBN_SELCHANGE, OnOffset),
  EV_CHILD_NOTIFY(IDC_LABEL_V_DIRECTION, CBN_SELCHANGE, OnOffset),
  EV_CHILD_NOTIFY(IDC_LABEL_H_OFFSET, PhxNumEdit::kChangedCode, OnOffset),
  EV_CHILD_NOTIFY(IDC_LABEL_V_OFFSET, PhxNumEdit::kChangedCode, OnOffset),
  EV_COMMAND(IDC_LABEL_LARGER, OnLarger),
  EV_COMMAND(IDC_LABEL_ALL, OnRunKind),
  EV_COMMAND(IDC_LABEL_RUN, OnRunKind),
  EV_CHILD_NOTIFY(IDC_LABEL_COUNT, PhxNumEdit::kChangedCode, OnCount),
  EV_CHILD_NOTIFY(IDC_LABEL_FIRST, PhxNumEdit::kChangedCode, OnFirst),
END_RESPONSE_TABLE;

}  // namespace

PrnLabelSetupDlg::PrnLabelSetupDlg(TWindow* parent, PrnLabelPrintout* printout, PrnDevInfo* device)
    : TWindow(parent, nullptr, nullptr), PrnPrintDlg(parent, IDD_PRN_LABEL_DIALOG, printout, device) {
  // The pages are handed to the dialog through their parent argument, so the pointers are not kept
  // here.
  new LabelStatePage(this);
  new LabelPaperPage(this);
  new LabelPrintoutPage(this);
}

void PrnLabelSetupDlg::SetupWindow() {
  PrnPrintDlg::SetupWindow();
  // One sheet: no page to choose.
  for (int id : {17010, 17011, 17012, 17013, 17016, 17017, 17018})
    if (HWND item = ::GetDlgItem(GetHandle(), id)) ::ShowWindow(item, SW_HIDE);
}

// The cast is sound because the constructor accepts nothing but a PrnLabelPrintout and passes it
// to the base as the printout.
PrnLabelPrintout* PrnLabelSetupDlg::Label() const { return static_cast<PrnLabelPrintout*>(Printout()); }
