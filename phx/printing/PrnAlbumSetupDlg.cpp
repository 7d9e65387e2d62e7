/*
 * Builds the dialog in which a page template is picked for an album printout. The category box and
 * the grid of samples both read the shared list from AlbumTemplates(), and a pick in either one
 * sets the template on the printout before the dialog refreshes its preview. Samples are drawn by
 * the printout itself and cached by position in the current category. Templates and categories are
 * borrowed as plain pointers, so the shared list must not change while the dialog is open.
 */
#include "phx/printing/PrnAlbumSetupDlg.h"

#include <algorithm>
#include <string>
#include <vector>

#include "phx/controls/PhxMultiColumnList.h"
#include "phx/controls/Progress.h"
#include "phx/printing/PrnAlbumPrintout.h"
#include "phx/printing/PrnAlbumTemplate.h"
#include "phx/printing/PrnDlgLists.h"
#include "phx/printing/PrnFrameList.h"
#include "phx/printing/PrnPages.h"
#include "platform/Scoped.h"

namespace {

// The templates of one category as their sample pages, two across and two down; each
// sample is drawn once into a bitmap of its cell and kept until the list is refilled.
class TemplateList : public PhxMultiListBox {
 public:
  TemplateList(TWindow* parent, PrnAlbumSetupDlg* dialog)
      : PhxMultiListBox(parent, IDC_ALBUM_TEMPLATES, 2, 0), dialog_(dialog) {}
  ~TemplateList() override { FreeSamples(); }

  // Two cells share the client width and two rows its height; the lower bound of 1 keeps the sizes
  // positive in a window that has no area yet.
  int GetCellWidth() override { return std::max(1, static_cast<int>(GetClientRect().Width() / 2)); }
  int GetRowHeight() override { return std::max(1, static_cast<int>(GetClientRect().Height() / 2)); }
  void PaintBackground(HDC dc, const RECT& rect) override { ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNFACE)); }

  // Switches the grid to the category of the given template and selects that template; null
  // empties the grid. The cached bitmaps go first because they are indexed by position, and
  // samples_ is then sized to the category so that an index accepted by At() is also valid there.
  void Fill(PrnAlbumTemplate* current) {
    FreeSamples();
    category_ = current ? current->category : nullptr;
    const int n = category_ ? static_cast<int>(category_->templates.size()) : 0;
    samples_.resize(static_cast<size_t>(n));
    SetItemCount(n, false);
    int at = 0;
    for (int i = 0; i < n; ++i)
      if (category_->templates[static_cast<size_t>(i)].get() == current) at = i;
    // Scrolls by rows, not items: with two columns, item 5 lies in row 2.
    ClampTopRow(at / Columns(), false);
    SetSelection(n ? at : -1, true);
  }

  PrnAlbumTemplate* At(int i) const {
    if (!category_ || i < 0 || i >= static_cast<int>(category_->templates.size())) return nullptr;
    return category_->templates[static_cast<size_t>(i)].get();
  }

  void PaintItem(HDC dc, const RECT& rect, int index) override {
    try {
      RECT inner = PaintPreviewCell(dc, rect, index == Selection(), Focused());
      ::InflateRect(&inner, -5, -5);
      HBITMAP sample = Sample(dc, index, inner.right - inner.left, inner.bottom - inner.top);
      if (sample) {
        // A sample keeps the page's proportions and seldom fills the cell, so its real size is
        // read back to centre it.
        BITMAP info{};
        ::GetObjectA(sample, sizeof info, &info);
        ScopedCreateDC source(::CreateCompatibleDC(dc));
        ScopedSelectObject selected(source.Get(), sample);
        ::BitBlt(dc, inner.left + (inner.right - inner.left - info.bmWidth) / 2,
                 inner.top + (inner.bottom - inner.top - info.bmHeight) / 2, info.bmWidth, info.bmHeight,
                 source.Get(), 0, 0, SRCCOPY);
      }
      if (!::IsWindowEnabled(GetHandle())) GreyPreviewCell(dc, rect);
    } catch (...) {
      ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNFACE));  // a sample that cannot be drawn leaves the cell plain
    }
  }

 private:
  // Returns the cached bitmap of a template, drawing it on first use. The bitmap stays owned by
  // samples_; null means no such template or no room in the cell.
  HBITMAP Sample(HDC dc, int index, int width, int height) {
    PrnAlbumTemplate* t = At(index);
    if (!t || width < 1 || height < 1) return nullptr;
    ScopedGdiObject<HBITMAP>& kept = samples_[static_cast<size_t>(index)];
    if (kept) return kept.Get();
    StoreCursor wait(IDC_WAIT, nullptr);
    // Page sizes are in 0.1 mm and an inch has 254 of them: A4's 2100 by 2970 gives 794 by 1123
    // pixels at 96 dpi.
    const int pw = std::max(1, ::MulDiv(t->PageWidth(), ::GetDeviceCaps(dc, LOGPIXELSX), 254));
    const int ph = std::max(1, ::MulDiv(t->PageHeight(), ::GetDeviceCaps(dc, LOGPIXELSY), 254));
    int w = pw, h = ph;
    // Takes the largest scale in thousandths at which both sides fit. For 794 by 1123 pixels in a
    // cell of 150 by 200, n stops at 178 and gives 141 by 200.
    for (int n = 1000; n >= 1; --n) {
      w = std::max(1, ::MulDiv(pw, n, 1000));
      h = std::max(1, ::MulDiv(ph, n, 1000));
      if (w <= width && h <= height) break;
    }
    PrnPreviewMemDC mem(dc, w, h);
    const RECT all{0, 0, w, h};
    ::FillRect(mem, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    dialog_->Album()->DrawTemplatePreview(mem, t);
    ::FrameRect(mem, &all, ScopedGdiObject<HBRUSH>(::CreateSolidBrush(RGB(128, 128, 128))).Get());
    // The cache entry is filled only after the drawing succeeded, so an exception above leaves it
    // empty and the next paint tries again.
    kept.Reset(::CreateCompatibleBitmap(dc, w, h));
    ScopedCreateDC target(::CreateCompatibleDC(dc));
    {
      // The inner scope deselects the bitmap before it is returned, because a bitmap can be
      // selected into only one device context at a time and PaintItem selects it into another.
      ScopedSelectObject selected(target.Get(), kept.Get());
      ::BitBlt(target.Get(), 0, 0, w, h, mem, 0, 0, SRCCOPY);
    }
    return kept.Get();
  }

  void FreeSamples() { samples_.clear(); }

  PrnAlbumSetupDlg* dialog_;
  PrnAlbumCategory* category_ = nullptr;
  std::vector<ScopedGdiObject<HBITMAP>> samples_;
};

// Links the category box, the sample grid and the two description texts to the printout's
// template.
class TemplatePage : public PrnPrintDlgPage {
 public:
  // TWindow is a virtual base, so this most derived class has to construct it itself.
  explicit TemplatePage(PrnAlbumSetupDlg* dialog)
      : TWindow(dialog, nullptr, nullptr), PrnPrintDlgPage(dialog, IDD_PRN_ALBUM_TEMPLATE_PAGE), dialog_(dialog) {
    list_ = new TemplateList(this, dialog);
  }
  PrnAlbumPrintout& Out() const { return *dialog_->Album(); }

  // Fills the box in display order but stores each category's position in the list as item data,
  // since the two orders differ. OnCategory relies on that number.
  void LoadFromPrintout() override {
    HWND combo = ::GetDlgItem(GetHandle(), IDC_ALBUM_CATEGORY);
    ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    const PrnAlbumTemplateList& all = AlbumTemplates();
    for (int i : PrnAlbumCategories(all))
      prnlists::AddString(combo, true, all.categories[static_cast<size_t>(i)]->name, i);
    Show(Out().Template());
  }

  // Brings the box, grid and texts in line with a template without setting it on the printout;
  // null leaves the page as it is.
  void Show(PrnAlbumTemplate* t) {
    if (!t) return;
    const PrnAlbumTemplateList& all = AlbumTemplates();
    for (size_t i = 0; i < all.categories.size(); ++i)
      if (all.categories[i].get() == t->category)
        prnlists::SelectByData(::GetDlgItem(GetHandle(), IDC_ALBUM_CATEGORY), true, static_cast<LPARAM>(i));
    list_->Fill(t);
    ShowTexts(t);
  }

  void ShowTexts(const PrnAlbumTemplate* t) {
    const std::string paper = std::string(t->PaperName()) + (t->orientation == 2 ? "・横方向" : "・縦方向");
    ::SetDlgItemTextA(GetHandle(), IDC_ALBUM_PAPER_TEXT, paper.c_str());
    ::SetDlgItemTextA(GetHandle(), IDC_ALBUM_INFO_TEXT, t->InfoText().c_str());
  }

  // Choosing a category also chooses its first template. front() relies on LoadAlbumTemplates
  // keeping only categories that have at least one template.
  void OnCategory() {
    if (!Acting()) return;
    const LPARAM i = prnlists::SelectedData(::GetDlgItem(GetHandle(), IDC_ALBUM_CATEGORY), true);
    const PrnAlbumTemplateList& all = AlbumTemplates();
    if (i < 0 || i >= static_cast<LPARAM>(all.categories.size())) return;
    PrnAlbumTemplate* first = all.categories[static_cast<size_t>(i)]->templates.front().get();
    ShowTexts(first);
    list_->Fill(first);
    Out().SetTemplate(first);
    Dialog()->UpdatePreview(true);
  }

  void OnTemplate() {
    if (!Acting()) return;
    PrnAlbumTemplate* t = list_->At(list_->Selection());
    // Selecting the template already in use does nothing, which spares a redraw of the preview.
    if (!t || t == Out().Template()) return;
    ShowTexts(t);
    Out().SetTemplate(t);
    // The argument tells whether the template's JPG exists on disk; a change of category passes
    // true regardless.
    Dialog()->UpdatePreview(::GetFileAttributesA(t->previewFile.c_str()) != INVALID_FILE_ATTRIBUTES);
  }

 private:
  PrnAlbumSetupDlg* dialog_;
  TemplateList* list_;
  DECLARE_RESPONSE_TABLE(TemplatePage);
};

DEFINE_RESPONSE_TABLE1(TemplatePage, PrnPrintDlgPage)
  EV_CHILD_NOTIFY(IDC_ALBUM_CATEGORY, CBN_SELCHANGE, OnCategory),
  EV_CHILD_NOTIFY(IDC_ALBUM_TEMPLATES, PhxMultiListBox::kSelectionChanged, OnTemplate),
END_RESPONSE_TABLE;

}  // namespace

PrnAlbumSetupDlg::PrnAlbumSetupDlg(TWindow* parent, PrnAlbumPrintout* printout, PrnDevInfo* device)
    : TWindow(parent, nullptr, nullptr), PrnPrintDlg(parent, IDD_PRN_ALBUM_DIALOG, printout, device) {
  new TemplatePage(this);
  new PrnHeadFootPage(this);
  new PrnSetPrintPage(this);
}

// The cast holds because the constructor accepts only a PrnAlbumPrintout.
PrnAlbumPrintout* PrnAlbumSetupDlg::Album() const { return static_cast<PrnAlbumPrintout*>(Printout()); }
