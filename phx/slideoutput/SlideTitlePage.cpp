#include "phx/slideoutput/SlideTitlePage.h"

#include <algorithm>
#include <cstring>

#include "framework/RNumEdit.h"
#include "phx/controls/PhxPictureControl.h"
#include "phx/slideoutput/SlideControls.h"
#include "phx/slideoutput/SlidePages.h"
#include "slidefiles/SlideTitles.h"
#include "platform/Scoped.h"

namespace {

const char* const kKinds[] = {"ﾒｲﾝﾀｲﾄﾙ", "ｻﾌﾞﾀｲﾄﾙ1", "ｻﾌﾞﾀｲﾄﾙ2", "ｻﾌﾞﾀｲﾄﾙ3", "ｻﾌﾞﾀｲﾄﾙ4"};
const char* const kAlignments[] = {"ｾﾝﾀﾘﾝｸﾞ", "左寄せ", "右寄せ"};
const char* const kPositions[] = {"中央", "左上", "右上", "左下", "右下"};

void Fill(HWND combo, const char* const* texts, int count) {
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; ++i) ::SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)texts[i]);
}

int Selection(HWND combo) { return std::max(0, (int)::SendMessageA(combo, CB_GETCURSEL, 0, 0)); }

RECT gPreviewRect{};

}  // namespace

// ---- SlideTitlePreview ---------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(SlideTitlePreview, TStatic)
  EV_MESSAGE(WM_PAINT, EvPaintMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgndMsg),
  EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCodeMsg),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDownMsg),
END_RESPONSE_TABLE;

SlideTitlePreview::SlideTitlePreview(TWindow* parent, const SlideSettings* settings, const SlideTitleRecord* titles)
    : TWindow(parent, nullptr, nullptr), TStatic(parent, IDC_TITLE_PREVIEW), settings_(settings), titles_(titles) {}

LRESULT SlideTitlePreview::EvPaintMsg(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  RECT client;
  ::GetClientRect(GetHandle(), &client);
  ScopedCreateDC memory(::CreateCompatibleDC(dc));
  ScopedGdiObject<HBITMAP> bitmap(memory.Get() ? ::CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr);
  if (bitmap) {
    HGDIOBJ old = ::SelectObject(memory.Get(), bitmap.Get());
    ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(settings_->backgroundColor));
    ::FillRect(memory.Get(), &client, brush.Get());
    ScaleTitleRecords(memory.Get(), client.right, client.bottom, titles_);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, memory.Get(), 0, 0, SRCCOPY);
    ::SelectObject(memory.Get(), old);
  }
  ::EndPaint(GetHandle(), &ps);
  return 0;
}

LRESULT SlideTitlePreview::EvKeyDownMsg(WPARAM wp, LPARAM) {
  if (wp == VK_ESCAPE && !closing_) {
    closing_ = true;
    ::PostMessageA(::GetParent(GetHandle()), WM_CLOSE, 0, 0);
    return 0;
  }
  return DefaultProcessing();
}

SlideTitlePreviewDialog::SlideTitlePreviewDialog(TWindow* parent, const SlideSettings* settings,
                                                 const SlideTitleRecord* titles)
    : TWindow(parent, nullptr, nullptr),
      PhxDialogBase(IDD_TITLE_PREVIEW, parent),
      preview_(new SlideTitlePreview(this, settings, titles)) {
  SetOptions(0);
}

// The preview's client becomes a quarter of the screen; the window grows with it.
void SlideTitlePreviewDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  RECT client;
  ::GetClientRect(preview_->GetHandle(), &client);
  const int dx = ::GetSystemMetrics(SM_CXSCREEN) / 4 - client.right;
  const int dy = ::GetSystemMetrics(SM_CYSCREEN) / 4 - client.bottom;
  RECT control, window;
  ::GetWindowRect(preview_->GetHandle(), &control);
  ::GetWindowRect(GetHandle(), &window);
  ::SetWindowPos(preview_->GetHandle(), nullptr, 0, 0, control.right - control.left + dx,
                 control.bottom - control.top + dy, SWP_NOMOVE | SWP_NOZORDER);
  ::SetWindowPos(GetHandle(), nullptr, 0, 0, window.right - window.left + dx, window.bottom - window.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER);
}

// ---- SldTitlePage --------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(SldTitlePage, PhxSlidePage)
  EV_CHILD_NOTIFY(IDC_TITLE_KIND, CBN_SELCHANGE, KindChanged),
  EV_CHILD_NOTIFY(IDC_TITLE_POSITION, CBN_SELCHANGE, PositionChanged),
  EV_CHILD_NOTIFY(IDC_TITLE_FONT, BN_CLICKED, CmFont),
  EV_CHILD_NOTIFY(IDC_TITLE_COLOUR, BN_CLICKED, CmColour),
  EV_CHILD_NOTIFY(IDC_TITLE_PREVIEW_BUTTON, BN_CLICKED, CmPreview),
  EV_MESSAGE(WM_TIMER, EvTimerMsg),
END_RESPONSE_TABLE;

SldTitlePage::SldTitlePage(PhxSlideSheet* sheet, SlideSettings* settings, SlideTitleRecord* titles, int mode)
    : TWindow(sheet, nullptr, nullptr),
      PhxSlidePage(sheet, IDD_TITLE_PAGE, settings, mode),
      titles_(titles),
      text_(new MsBugEdit(this, IDC_TITLE_TEXT, 255, sheet)),
      font_(new TFontButton(this, IDC_TITLE_FONT)),
      colour_(new TColorButton(this, IDC_TITLE_COLOUR, 0)),
      marginX_(new RNumEdit(this, IDC_TITLE_MARGIN_X)),
      marginY_(new RNumEdit(this, IDC_TITLE_MARGIN_Y)),
      spacing_(new RNumEdit(this, IDC_TITLE_SPACING)) {}

SldTitlePage::~SldTitlePage() = default;

void SldTitlePage::SetupWindow() {
  PhxDialogBase::SetupWindow();
  Fill(Item(IDC_TITLE_KIND), kKinds, 5);
  Fill(Item(IDC_TITLE_ALIGNMENT), kAlignments, 3);
  Fill(Item(IDC_TITLE_POSITION), kPositions, 5);
  for (RNumEdit* e : {marginX_, marginY_, spacing_}) ::SendMessageA(e->GetHandle(), EM_LIMITTEXT, 3, 0);
  ::SendMessageA(text_->GetHandle(), EM_LIMITTEXT, 254, 0);
  FitComboLists();
  ShowRecord(0);
  LoadSettings();
}

void SldTitlePage::ShowRecord(int index) {
  current_ = std::clamp(index, 0, kSlideTitleCount - 1);
  const SlideTitleRecord& t = titles_[current_];
  ::SendMessageA(Item(IDC_TITLE_KIND), CB_SETCURSEL, current_, 0);
  // The edit wants CR LF line ends; the records keep what the edit gave.
  ::SetWindowTextA(text_->GetHandle(), t.text);
  ::SendMessageA(Item(IDC_TITLE_ALIGNMENT), CB_SETCURSEL, std::clamp(t.alignment, 0, 2), 0);
  ::SendMessageA(Item(IDC_TITLE_POSITION), CB_SETCURSEL, std::clamp(t.position, 0, 4), 0);
  SetNumber(marginX_, Item(IDC_TITLE_MARGIN_X_SPIN), 0, 200, t.marginX);
  SetNumber(marginY_, Item(IDC_TITLE_MARGIN_Y_SPIN), 0, 200, t.marginY);
  SetNumber(spacing_, Item(IDC_TITLE_SPACING_SPIN), 0, 999, t.lineSpacing);
  font_->SetFont(t.font);
  colour_->SetColour(t.textColor);
  ::InvalidateRect(font_->GetHandle(), nullptr, TRUE);
  ApplyMarginLabels();
}

void SldTitlePage::ApplyMarginLabels() {
  const int p = Selection(Item(IDC_TITLE_POSITION));
  ::SetDlgItemTextA(GetHandle(), IDC_TITLE_MARGIN_X_LABEL, p == 2 || p == 4 ? "右余白" : "左余白");
  ::SetDlgItemTextA(GetHandle(), IDC_TITLE_MARGIN_Y_LABEL, p == 3 || p == 4 ? "下余白" : "上余白");
  for (int id = IDC_TITLE_MARGIN_X_LABEL; id <= IDC_TITLE_MARGIN_Y_UNIT; ++id) Enable(id, p != 0);
}

void SldTitlePage::TakeControls() {
  SlideTitleRecord& t = titles_[current_];
  ::GetWindowTextA(text_->GetHandle(), t.text, sizeof t.text);
  t.position = Selection(Item(IDC_TITLE_POSITION));
  t.alignment = Selection(Item(IDC_TITLE_ALIGNMENT));
  t.marginX = EditNumber(marginX_->GetHandle());
  t.marginY = EditNumber(marginY_->GetHandle());
  t.lineSpacing = EditNumber(spacing_->GetHandle());
  t.font = font_->Font();
  t.textColor = colour_->Colour();
}

void SldTitlePage::KindChanged() {
  TakeControls();
  ShowRecord(Selection(Item(IDC_TITLE_KIND)));
}

void SldTitlePage::PositionChanged() { ApplyMarginLabels(); }

void SldTitlePage::CmFont() {
  if (font_->ChooseFont()) titles_[current_].font = font_->Font();
}

void SldTitlePage::CmColour() {
  colour_->ChooseColor();
  titles_[current_].textColor = colour_->Colour();
  colour_->CopyCustomColors(reinterpret_cast<COLORREF*>(settings_->customColors));
}

void SldTitlePage::CmPreview() {
  TakeControls();
  if (preview_ && preview_->GetHandle() && ::IsWindow(preview_->GetHandle())) {
    ::ShowWindow(preview_->GetHandle(), SW_SHOW);
    ::SetActiveWindow(preview_->GetHandle());
    ::SetTimer(GetHandle(), kTimer, 500, nullptr);
    return;
  }
  preview_.reset();
  try {
    auto window = std::make_unique<SlideTitlePreviewDialog>(this, settings_, titles_);
    window->Create();
    const RECT& r = gPreviewRect;
    if (r.left || r.top || r.right || r.bottom)
      ::SetWindowPos(window->GetHandle(), nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::ShowWindow(window->GetHandle(), SW_SHOW);
    preview_ = std::move(window);
    ::SetTimer(GetHandle(), kTimer, 500, nullptr);
  } catch (...) {
    // A preview that cannot be made is not shown; the page goes on.
  }
}

LRESULT SldTitlePage::EvTimerMsg(WPARAM id, LPARAM) {
  if (id != kTimer) return DefaultProcessing();
  ::KillTimer(GetHandle(), kTimer);
  if (preview_ && preview_->GetHandle() && ::IsWindow(preview_->GetHandle())) {
    TakeControls();
    ::InvalidateRect(preview_->Preview().GetHandle(), nullptr, FALSE);
    ::GetWindowRect(preview_->GetHandle(), &gPreviewRect);
    ::SetTimer(GetHandle(), kTimer, 500, nullptr);
  } else {
    preview_.reset();
  }
  return 0;
}

void SldTitlePage::LoadSettings() {
  if (preview_ && preview_->GetHandle()) {
    ::ShowWindow(preview_->GetHandle(), SW_SHOWNA);
    ::SetTimer(GetHandle(), kTimer, 500, nullptr);
  }
}

void SldTitlePage::StoreSettings() {
  TakeControls();
  if (preview_ && preview_->GetHandle()) ::ShowWindow(preview_->GetHandle(), SW_HIDE);
  ::KillTimer(GetHandle(), kTimer);
}

void SldTitlePage::CleanupWindow() {
  ::KillTimer(GetHandle(), kTimer);
  if (preview_ && preview_->GetHandle()) preview_->Destroy();
  preview_.reset();
  PhxSlidePage::CleanupWindow();
}
