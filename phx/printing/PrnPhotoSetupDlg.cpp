#include "phx/printing/PrnPhotoSetupDlg.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "albumbase/PhxFileHead.h"
#include "phx/controls/PhxComboBox.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/PhxParts.h"
#include "phx/imaging/PhxPicture.h"
#include "phx/printing/PrnDevice.h"
#include "phx/printing/PrnDlgLists.h"
#include "phx/printing/PrnFrameList.h"
#include "phx/printing/PrnPhotoPrintout.h"

namespace {

HWND Item(const TWindow* page, int id) { return ::GetDlgItem(page->GetHandle(), id); }

using prnlists::AddString;
using prnlists::FileTitle;
using prnlists::SelectByData;
using prnlists::SelectedData;

}  // namespace

// The photo print's pages: the printout they change, and every change shown at once.
class PhotoPageBase : public PrnPrintDlgPage {
 public:
  PhotoPageBase(PrnPrintDlg* dialog, int resId) : TWindow(dialog, nullptr, nullptr), PrnPrintDlgPage(dialog, resId) {}
  PrnPhotoPrintout& Out() const { return *static_cast<PrnPhotoSetupDlg*>(Dialog())->Photo(); }
  // A change made: the preview and every page follow it.
  void Changed() { Dialog()->UpdatePreview(false); }
};

namespace {

// ---- "写真" ------------------------------------------------------------------------------

class PhotoPage : public PhotoPageBase {
 public:
  explicit PhotoPage(PrnPrintDlg* dialog) : TWindow(dialog, nullptr, nullptr), PhotoPageBase(dialog, IDD_PRN_PHOTO_PAGE) {
    frames_ = new PrnFrameList(this, IDC_PHOTO_FRAME_LIST);
    dates_ = new PhxComboBox(this, IDC_PHOTO_DATE_FORMAT);
  }

  void LoadFromPrintout() override {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    uint32_t today = 0, time = 0;
    PackSystemTime(now, today, time);
    // Today's date in each of the three formats.
    dates_->FillFromCallback(
        [](int format, PhxComboBox& combo, void* day) {
          if (format >= 3) return false;
          combo.AddString(FormatPhotoDate(*static_cast<uint32_t*>(day), format).c_str());
          return true;
        },
        &today);
    dates_->SetSelIndex(Out().DateFormat());
    HWND files = Item(this, IDC_PHOTO_FRAME_FILE);
    ::SendMessageA(files, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < Out().FrameFiles().size(); ++i)
      AddString(files, true, FileTitle(Out().FrameFiles()[i]), static_cast<LPARAM>(i));
    SelectByData(files, true, Out().FrameFile());
    ShowFrames();
    Check(IDC_PHOTO_DATE, Out().GetFlag(kPhotoDate));
    Check(IDC_PHOTO_FRAME, Out().GetFlag(kPhotoFrame));
    Check(IDC_PHOTO_DATE_BORDER, Out().GetFlag(kPhotoDateInBorder));
  }

  void OnPrintoutChanged() override {
    const bool date = Out().GetFlag(kPhotoDate), frame = Out().GetFlag(kPhotoFrame);
    const bool haveFrames = !Out().FrameFiles().empty();
    EnableControl(IDC_PHOTO_DATE_LABEL, date);
    EnableControl(IDC_PHOTO_DATE_FORMAT, date);
    EnableControl(IDC_PHOTO_FRAME_LABEL, frame && haveFrames);
    EnableControl(IDC_PHOTO_FRAME_FILE, frame && haveFrames);
    EnableControl(IDC_PHOTO_FRAME_LIST, frame && haveFrames);
    EnableControl(IDC_PHOTO_DATE_BORDER, date && Out().CurrentPaper() && Out().CurrentPaper()->bordered);
    Check(IDC_PHOTO_DATE_BORDER, Out().GetFlag(kPhotoDateInBorder));
  }

  void ShowFrames() {
    const bool known = !Out().FrameFiles().empty();
    frames_->Fill(known ? Out().FrameFiles()[static_cast<size_t>(Out().FrameFile())] : std::string(), Out().Frame());
  }

  void OnFlag(UINT id) {
    if (!Acting()) return;
    const uint32_t bit = id == IDC_PHOTO_DATE ? kPhotoDate : id == IDC_PHOTO_FRAME ? kPhotoFrame : kPhotoDateInBorder;
    if (Checked(static_cast<int>(id)) == Out().GetFlag(bit)) return;
    Out().SetFlag(bit, Checked(static_cast<int>(id)));
    Changed();
  }
  void OnDateFormat() {
    if (!Acting()) return;
    Out().SetDateFormat(static_cast<int>(::SendMessageA(Item(this, IDC_PHOTO_DATE_FORMAT), CB_GETCURSEL, 0, 0)));
    Changed();
  }
  void OnFrameFile() {
    if (!Acting()) return;
    const int file = static_cast<int>(SelectedData(Item(this, IDC_PHOTO_FRAME_FILE), true));
    if (file < 0 || file == Out().FrameFile()) return;
    Out().SelectFrame(file, 0);
    ShowFrames();
    Changed();
  }
  void OnFrame() {
    if (!Acting()) return;
    const int frame = frames_->Selection();
    if (frame < 0 || frame == Out().Frame()) return;
    Out().SelectFrame(Out().FrameFile(), frame);
    Changed();
  }

  PrnFrameList* frames_;
  PhxComboBox* dates_;
  DECLARE_RESPONSE_TABLE(PhotoPage);
};

DEFINE_RESPONSE_TABLE1(PhotoPage, PrnPrintDlgPage)
  EV_COMMAND_AND_ID(IDC_PHOTO_DATE, OnFlag),
  EV_COMMAND_AND_ID(IDC_PHOTO_FRAME, OnFlag),
  EV_COMMAND_AND_ID(IDC_PHOTO_DATE_BORDER, OnFlag),
  EV_CHILD_NOTIFY(IDC_PHOTO_DATE_FORMAT, CBN_SELCHANGE, OnDateFormat),
  EV_CHILD_NOTIFY(IDC_PHOTO_FRAME_FILE, CBN_SELCHANGE, OnFrameFile),
  EV_CHILD_NOTIFY(IDC_PHOTO_FRAME_LIST, PhxMultiListBox::kSelectionChanged, OnFrame),
END_RESPONSE_TABLE;

// ---- "用紙" ------------------------------------------------------------------------------

class PaperPage : public PhotoPageBase {
 public:
  explicit PaperPage(PrnPrintDlg* dialog)
      : TWindow(dialog, nullptr, nullptr), PhotoPageBase(dialog, IDD_PRN_PHOTO_PAPER_PAGE) {}

  void LoadFromPrintout() override {
    HWND makers = Item(this, IDC_PHOTO_MAKERS);
    ::SendMessageA(makers, LB_RESETCONTENT, 0, 0);
    const auto& list = Out().Papers().Makers();
    for (size_t i = 0; i < list.size(); ++i) AddString(makers, false, list[i], static_cast<LPARAM>(i));
    const PrnPhotoPaper* paper = Out().CurrentPaper();
    if (!paper) return;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == paper->maker) SelectByData(makers, false, static_cast<LPARAM>(i));
    FillPapers(paper->maker);
    SelectByData(Item(this, IDC_PHOTO_PAPERS), false, Out().CurrentPaperIndex());
    ShowTexts();
  }

  void OnPrinterChanged() override { LoadFromPrintout(); }

  void FillPapers(const std::string& maker) {
    HWND papers = Item(this, IDC_PHOTO_PAPERS);
    ::SendMessageA(papers, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < Out().Papers().Count(); ++i)
      if (Out().Papers().At(i)->maker == maker) AddString(papers, false, Out().Papers().At(i)->name, i);
  }

  void ShowTexts() {
    const PrnPhotoPaper* paper = Out().CurrentPaper();
    if (!paper) return;
    ::SetDlgItemTextA(GetHandle(), IDC_PHOTO_SIZE_TEXT, paper->SizeText().c_str());
    ::SetDlgItemTextA(GetHandle(), IDC_PHOTO_USE_TEXT, paper->printSize.c_str());
  }

  void OnMaker() {
    if (!Acting()) return;
    const int maker = static_cast<int>(SelectedData(Item(this, IDC_PHOTO_MAKERS), false));
    const auto& list = Out().Papers().Makers();
    if (maker < 0 || maker >= static_cast<int>(list.size())) return;
    if (Out().CurrentPaper() && list[static_cast<size_t>(maker)] == Out().CurrentPaper()->maker) return;
    FillPapers(list[static_cast<size_t>(maker)]);
    HWND papers = Item(this, IDC_PHOTO_PAPERS);
    ::SendMessageA(papers, LB_SETCURSEL, 0, 0);
    const int position = static_cast<int>(SelectedData(papers, false));
    if (position >= 0 && position != Out().CurrentPaperIndex()) {
      Out().SelectPaper(position);
      ShowTexts();
      Changed();
    }
  }

  void OnPaper() {
    if (!Acting()) return;
    const int position = static_cast<int>(SelectedData(Item(this, IDC_PHOTO_PAPERS), false));
    if (position < 0 || position == Out().CurrentPaperIndex()) return;
    Out().SelectPaper(position);
    ShowTexts();
    Changed();
  }

  DECLARE_RESPONSE_TABLE(PaperPage);
};

DEFINE_RESPONSE_TABLE1(PaperPage, PrnPrintDlgPage)
  EV_CHILD_NOTIFY(IDC_PHOTO_MAKERS, LBN_SELCHANGE, OnMaker),
  EV_CHILD_NOTIFY(IDC_PHOTO_PAPERS, LBN_SELCHANGE, OnPaper),
END_RESPONSE_TABLE;

// ---- "枚数" ------------------------------------------------------------------------------

}  // namespace

class PrnPhotoSetupDlg::PrnSetCountPage : public PhotoPageBase {
 public:
  // The photos as thumbnails, three across and two down, each with its number of prints
  // under it ("%d 枚"), drawn on the cards the frame list draws.
  class List : public PhxMultiListBox {
   public:
    List(TWindow* parent, PrnPhotoPrintout& out) : PhxMultiListBox(parent, IDC_PHOTO_LIST, 3, 0), out_(out) {}
    int GetCellWidth() override { return std::max(1, static_cast<int>(GetClientRect().Width() / 3)); }
    int GetRowHeight() override { return std::max(1, static_cast<int>(GetClientRect().Height() / 2)); }
    void PaintBackground(HDC dc, const RECT& rect) override { ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNFACE)); }
    void Refill() {
      thumbnails_.clear();
      thumbnails_.resize(static_cast<size_t>(out_.PhotoCount()));
      const int selected = Selection();
      SetItemCount(out_.PhotoCount(), false);
      if (out_.PhotoCount() > 0) SetSelection(std::clamp(selected, 0, out_.PhotoCount() - 1), false);
      if (GetHandle()) ::InvalidateRect(GetHandle(), nullptr, TRUE);
    }
    void RedrawCopies(int index) { RedrawItem(index); }
    void PaintItem(HDC dc, const RECT& rect, int index) override {
      RECT inner = PaintPreviewCell(dc, rect, index == Selection(), Focused());
      ::InflateRect(&inner, -2, -2);
      if (index < 0 || index >= out_.PhotoCount()) return;
      TEXTMETRICA tm{};
      HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(::GetParent(GetHandle()), WM_GETFONT, 0, 0)));
      ::GetTextMetricsA(dc, &tm);
      RECT text = inner;
      text.top = std::max(inner.top, static_cast<LONG>(inner.bottom - tm.tmHeight));
      RECT picture = inner;
      picture.bottom = text.top - 1;
      const int w = picture.right - picture.left, h = picture.bottom - picture.top;
      try {
        std::unique_ptr<PhxPicture>& thumb = thumbnails_[static_cast<size_t>(index)];
        if (!thumb && w > 0 && h > 0) {
          PhxItemInfo* photo = out_.Photo(index);
          photo->EnsureThumbnail();
          const ImageRecord& r = photo->Thumbnail();
          if (r.width > 0 && r.height > 0) {
            PhxPicture whole(r, 72, 72);
            // Scaled down to the cell, keeping its proportions; never enlarged.
            const double scale = std::min(1.0, std::min(double(w) / r.width, double(h) / r.height));
            thumb.reset(PhxPicture::PhxPictureScaled(
                whole, SIZE{std::max(1, int(r.width * scale)), std::max(1, int(r.height * scale))}));
          }
        }
        if (thumb) {
          const int tw = thumb->Record().width, th = thumb->Record().height;
          const RECT at{picture.left + (w - tw) / 2, picture.top + (h - th) / 2, picture.left + (w - tw) / 2 + tw,
                        picture.top + (h - th) / 2 + th};
          thumb->Draw(dc, at);
        }
      } catch (...) {
        // A photo whose thumbnail cannot be made shows its card and its count only.
      }
      char copies[32];
      std::snprintf(copies, sizeof copies, "%d 枚", out_.PhotoCopies(index));
      const bool selected = index == Selection();
      ::SetBkMode(dc, TRANSPARENT);
      ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      ::DrawTextA(dc, copies, -1, &text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
      ::SelectObject(dc, oldFont);
      if (!::IsWindowEnabled(GetHandle())) GreyPreviewCell(dc, rect);
    }

   private:
    PrnPhotoPrintout& out_;
    std::vector<std::unique_ptr<PhxPicture>> thumbnails_;
  };

  explicit PrnSetCountPage(PrnPrintDlg* dialog)
      : TWindow(dialog, nullptr, nullptr), PhotoPageBase(dialog, IDD_PRN_PHOTO_COUNT_PAGE) {
    list_ = new List(this, Out());
    copies_ = new PhxNumEdit(this, IDC_PHOTO_COPIES, IDC_PHOTO_COPIES + 1, IDC_PHOTO_COPIES + 2, IDC_PHOTO_COPIES + 3);
    indexCopies_ = new PhxNumEdit(this, IDC_PHOTO_INDEX_COPIES, IDC_PHOTO_INDEX_COPIES + 1, IDC_PHOTO_INDEX_COPIES + 2,
                                  IDC_PHOTO_INDEX_COPIES + 3);
    RouteUpDown(copies_, IDC_PHOTO_COPIES + 1);
    RouteUpDown(indexCopies_, IDC_PHOTO_INDEX_COPIES + 1);
  }

  void LoadFromPrintout() override {
    copies_->SetRange(1, 100);
    indexCopies_->SetRange(1, 100);
    list_->Refill();
    if (Out().PhotoCount() > 0) list_->SetSelection(0, true);
    copies_->SetValue(Out().PhotoCount() > 0 ? Out().PhotoCopies(0) : 1);
    indexCopies_->SetValue(Out().IndexCopies());
    Check(IDC_PHOTO_INDEX, Out().GetFlag(kPhotoIndex));
  }

  void OnPrintoutChanged() override {
    for (int id = IDC_PHOTO_INDEX_COPIES; id <= 17915; ++id) EnableControl(id, Out().GetFlag(kPhotoIndex));
  }

  int SelectedPhoto() const { return list_->Selection(); }

  void OnPhoto() {
    if (!Acting()) return;
    const int i = SelectedPhoto();
    if (i >= 0 && i < Out().PhotoCount()) copies_->SetValue(Out().PhotoCopies(i));
  }
  void OnCopies() {
    if (!Acting()) return;
    const int i = SelectedPhoto();
    if (i < 0 || i >= Out().PhotoCount() || copies_->Value() == Out().PhotoCopies(i)) return;
    Out().SetPhotoCopies(i, copies_->Value());
    list_->RedrawCopies(i);
    Changed();
  }
  void OnIndex() {
    if (!Acting() || Checked(IDC_PHOTO_INDEX) == Out().GetFlag(kPhotoIndex)) return;
    Out().SetFlag(kPhotoIndex, Checked(IDC_PHOTO_INDEX));
    Changed();
  }
  void OnIndexCopies() {
    if (!Acting() || indexCopies_->Value() == Out().IndexCopies()) return;
    Out().SetIndexCopies(indexCopies_->Value());
    Changed();
  }

 private:
  List* list_;
  PhxNumEdit* copies_;
  PhxNumEdit* indexCopies_;
  DECLARE_RESPONSE_TABLE(PrnSetCountPage);
};

DEFINE_RESPONSE_TABLE1(PrnPhotoSetupDlg::PrnSetCountPage, PrnPrintDlgPage)
  EV_CHILD_NOTIFY(IDC_PHOTO_LIST, PhxMultiListBox::kSelectionChanged, OnPhoto),
  EV_CHILD_NOTIFY(IDC_PHOTO_COPIES, PhxNumEdit::kChangedCode, OnCopies),
  EV_COMMAND(IDC_PHOTO_INDEX, OnIndex),
  EV_CHILD_NOTIFY(IDC_PHOTO_INDEX_COPIES, PhxNumEdit::kChangedCode, OnIndexCopies),
END_RESPONSE_TABLE;

namespace {

// ---- "印刷" ------------------------------------------------------------------------------

class PrintoutPage : public PrnSetPrintPage {
 public:
  explicit PrintoutPage(PrnPrintDlg* dialog)
      : TWindow(dialog, nullptr, nullptr), PrnSetPrintPage(dialog, IDD_PRN_PHOTO_PRINT_PAGE) {
    vertical_ = new PhxLoMetricEdit(this, IDC_PHOTO_V_OFFSET, IDC_PHOTO_V_OFFSET + 1, IDC_PHOTO_V_OFFSET + 2,
                                    IDC_PHOTO_V_OFFSET + 3);
    horizontal_ = new PhxLoMetricEdit(this, IDC_PHOTO_H_OFFSET, IDC_PHOTO_H_OFFSET + 1, IDC_PHOTO_H_OFFSET + 2,
                                      IDC_PHOTO_H_OFFSET + 3);
    RouteUpDown(vertical_, IDC_PHOTO_V_OFFSET + 1);
    RouteUpDown(horizontal_, IDC_PHOTO_H_OFFSET + 1);
  }
  PrnPhotoPrintout& Out() const { return *static_cast<PrnPhotoSetupDlg*>(Dialog())->Photo(); }

  void LoadFromPrintout() override {
    PrnSetPrintPage::LoadFromPrintout();
    prnlists::FillDirections(Item(this, IDC_PHOTO_H_DIRECTION), "左へ", "右へ", Out().HorizontalOffset());
    prnlists::FillDirections(Item(this, IDC_PHOTO_V_DIRECTION), "上へ", "下へ", Out().VerticalOffset());
    horizontal_->SetRange(0, 100);
    horizontal_->SetValue(std::abs(Out().HorizontalOffset()));
    vertical_->SetRange(0, 100);
    vertical_->SetValue(std::abs(Out().VerticalOffset()));
    Check(IDC_PHOTO_LARGER, Out().GetFlag(kPhotoLarger));
  }

  void OnPrintoutChanged() override {
    PrnSetPrintPage::OnPrintoutChanged();
    const PrnPhotoPaper* paper = Out().CurrentPaper();
    EnableControl(IDC_PHOTO_LARGER, paper && paper->HasBleed());
    Check(IDC_PHOTO_LARGER, Out().GetFlag(kPhotoLarger));
  }

  void OnOffset() {
    if (!Acting()) return;
    const int h = prnlists::SignedValue(Item(this, IDC_PHOTO_H_DIRECTION), horizontal_->Value());
    const int v = prnlists::SignedValue(Item(this, IDC_PHOTO_V_DIRECTION), vertical_->Value());
    if (h == Out().HorizontalOffset() && v == Out().VerticalOffset()) return;
    Out().SetOffsets(h, v);
    Changed();
  }
  void OnLarger() {
    if (!Acting() || Checked(IDC_PHOTO_LARGER) == Out().GetFlag(kPhotoLarger)) return;
    Out().SetFlag(kPhotoLarger, Checked(IDC_PHOTO_LARGER));
    Changed();
  }
  void Changed() { Dialog()->UpdatePreview(false); }

 private:
  PhxLoMetricEdit* vertical_;
  PhxLoMetricEdit* horizontal_;
  DECLARE_RESPONSE_TABLE(PrintoutPage);
};

DEFINE_RESPONSE_TABLE1(PrintoutPage, PrnSetPrintPage)
  EV_CHILD_NOTIFY(IDC_PHOTO_H_DIRECTION, CBN_SELCHANGE, OnOffset),
  EV_CHILD_NOTIFY(IDC_PHOTO_V_DIRECTION, CBN_SELCHANGE, OnOffset),
  EV_CHILD_NOTIFY(IDC_PHOTO_H_OFFSET, PhxNumEdit::kChangedCode, OnOffset),
  EV_CHILD_NOTIFY(IDC_PHOTO_V_OFFSET, PhxNumEdit::kChangedCode, OnOffset),
  EV_COMMAND(IDC_PHOTO_LARGER, OnLarger),
END_RESPONSE_TABLE;

}  // namespace

PrnPhotoSetupDlg::PrnPhotoSetupDlg(TWindow* parent, PrnPhotoPrintout* printout, PrnDevInfo* device)
    : TWindow(parent, nullptr, nullptr), PrnPrintDlg(parent, IDD_PRN_PHOTO_DIALOG, printout, device) {
  new PhotoPage(this);
  new PaperPage(this);
  new PrnSetCountPage(this);
  new PrintoutPage(this);
  printout->SetTurnedMode(true);
}

PrnPhotoSetupDlg::~PrnPhotoSetupDlg() { Photo()->SetTurnedMode(false); }

PrnPhotoPrintout* PrnPhotoSetupDlg::Photo() const { return static_cast<PrnPhotoPrintout*>(Printout()); }

void PrnPhotoSetupDlg::ChoosePrinter(int commandId) {
  PrnDevInfo copy(*DevInfo());
  Photo()->ApplyPaper(copy, GetHandle());
  const short copies = copy.Mode()->dmCopies, collate = copy.Mode()->dmCollate;
  const bool ok =
      commandId == IDC_PRN_PROPERTIES ? copy.RunPropertiesDialog(GetHandle()) : copy.RunSetupDialog(GetHandle());
  if (ok) {
    copy.SetCopies(copies, collate == DMCOLLATE_TRUE);
    *DevInfo() = copy;
    Photo()->OnPrinterChanged(*DevInfo(), GetHandle());
    ForEachPage(&PrnPrintDlgPage::OnPrinterChanged);
    UpdatePreview(false);
  }
  ::SetFocus(::GetDlgItem(GetHandle(), IDOK));
}
