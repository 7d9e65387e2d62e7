#include "framework/StatusWindow.h"

#include <algorithm>
#include <vector>

#include "framework/StatusLayout.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDecoratedFrame.h"
#ifndef FRAMEWORK_ALBUM_BUILD
#include "rtx/core/FrameworkSettings.h"
#include "rtx/toolwindows/WriteModeTool.h"
#endif

StatusWindow* StatusWindow::mainStatus_ = nullptr;

namespace {

std::string LoadText(UINT id, bool* ok) {
  char buf[512];
  TApplication* app = TApplication::Current();
  HINSTANCE inst = app ? app->GetInstance() : GetModuleHandleA(nullptr);
  const int n = LoadStringA(inst, id, buf, sizeof buf);
  if (ok) *ok = n > 0;
  return n > 0 ? std::string(buf, n) : std::string();
}

}  // namespace

// ---- StatusGadget ------------------------------------------------------------------

StatusGadget::StatusGadget(StatusWindow* window, const char* text, int width, int style)
    : window_(window), text_(text ? text : ""), width_(width), style_(style) {
  if (window_) index_ = window_->AddPart(this);
}

StatusGadget::StatusGadget(StatusWindow* window, UINT stringId, int width, int style)
    : window_(window), text_(LoadText(stringId, nullptr)), width_(width), style_(style) {
  if (window_) index_ = window_->AddPart(this);
}

StatusGadget::~StatusGadget() {
  if (window_) window_->RemovePart(this);
}

int StatusGadget::GetWidth() { return width_; }

void StatusGadget::SetWidth(int width) {
  if (width == width_) return;
  width_ = width;
  if (window_) window_->LayoutParts();
}

void StatusGadget::SendText() {
  if (!window_ || !window_->GetHandle() || index_ < 0) return;
  ::SendMessageA(window_->GetHandle(), SB_SETTEXTA, (WPARAM)(index_ | style_),
                 (LPARAM)(text_.empty() ? nullptr : text_.c_str()));
}

void StatusGadget::SetText(const char* text) {
  const std::string t = text ? text : "";
  if (t == text_) return;
  text_ = t;
  SendText();
#ifdef FRAMEWORK_ALBUM_BUILD
  // A part without a width of its own follows its text.
  if (width_ == 0 && window_ && index_ >= 4) window_->LayoutParts();
#endif
}

void StatusGadget::SetTextId(UINT stringId) {
  bool ok = false;
  std::string t = LoadText(stringId, &ok);
  SetText(ok ? t.c_str() : "");
}

void StatusGadget::SetStyle(int style) {
  if (style == style_) return;
  style_ = style;
  SendText();
}

// ---- StatusWindow ------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(StatusWindow, TControl)
  EV_WM_SIZE,
#ifdef FRAMEWORK_ALBUM_BUILD
  EV_WM_PAINT,
  EV_WM_ERASEBKGND,
#endif
END_RESPONSE_TABLE;

StatusWindow::StatusWindow(TWindow* parent, int id)
    : TControl(parent, id, nullptr, 0, 0, 0, 0) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | CCS_BOTTOM | SBARS_SIZEGRIP;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  try {
#ifdef FRAMEWORK_ALBUM_BUILD
    new StatusGadget(this, "ｲﾝｼﾞｹｰﾀｰのﾃｽﾄ中...", 0, 0);
    for (int i = 1; i < 4; ++i) new StatusGadget(this, "", 0, kNoBorders);
    gauge_ = MakeGauge();
#else
    new StatusGadget(this, "", 0, kNoBorders);
    new StatusGadget(this, "", 0, kNoBorders);
#endif
    bar_ = MakeIndicatorBar();
  } catch (...) {
    while (count_ > 0) delete parts_[count_ - 1];
    throw;
  }
  if (!mainStatus_) mainStatus_ = this;
}

StatusWindow::~StatusWindow() {
  if (mainStatus_ == this) mainStatus_ = nullptr;
  while (count_ > 0) delete parts_[count_ - 1];
  // The bar and gauge are child objects: the window's destructor deletes them.
}

TWindow* StatusWindow::MakeIndicatorBar() {
#ifdef FRAMEWORK_ALBUM_BUILD
  TWindow* bar = new TStatic(this, 1, "", 0, 0, 80, 16);
  bar->Attr.Style &= ~WS_VISIBLE;
  return bar;
#else
  return new WriteModeTool(this);
#endif
}

int StatusWindow::AddPart(StatusGadget* part) {
  if (count_ >= kMaxParts) return -1;
  parts_[count_] = part;
  const int index = count_++;
  part->index_ = index;
  LayoutParts();
  part->SendText();
  return index;
}

void StatusWindow::RemovePart(StatusGadget* part) {
  int i = 0;
  while (i < count_ && parts_[i] != part) ++i;
  if (i == count_) return;
  for (int j = i; j + 1 < count_; ++j) {
    parts_[j] = parts_[j + 1];
    parts_[j]->index_ = j;
  }
  parts_[--count_] = nullptr;
  part->index_ = -1;
  LayoutParts();
  for (int j = i; j < count_; ++j) parts_[j]->SendText();
}

bool StatusWindow::FrameMaximised() const {
  HWND frame = Parent && Parent->GetHandle() ? Parent->GetHandle() : nullptr;
  while (frame && (::GetWindowLongA(frame, GWL_STYLE) & WS_CHILD)) frame = ::GetParent(frame);
  return frame && ::IsZoomed(frame);
}

#ifdef FRAMEWORK_ALBUM_BUILD
// The gauge shown over part 1 in the progress mode: the platform's progress bar.
TWindow* StatusWindow::MakeGauge() {
  class Gauge : public TControl {
   public:
    explicit Gauge(TWindow* parent) : TControl(parent, 2, nullptr, 0, 0, 0, 0) {
      Attr.Style = WS_CHILD;
    }
    const char* GetClassName() override { return PROGRESS_CLASSA; }
  };
  return new Gauge(this);
}

int StatusWindow::MeasuredWidth(StatusGadget* part) {
  if (part->GetWidth() != 0 || !GetHandle()) return part->GetWidth();
  HDC dc = ::GetDC(GetHandle());
  HGDIOBJ old = ::SelectObject(dc, (HFONT)::SendMessageA(GetHandle(), WM_GETFONT, 0, 0));
  SIZE s{};
  ::GetTextExtentPoint32A(dc, part->GetText().c_str(), (int)part->GetText().size(), &s);
  ::SelectObject(dc, old);
  ::ReleaseDC(GetHandle(), dc);
  return s.cx + (part->GetStyle() == kNoBorders ? 0 : 2);
}
#endif

void StatusWindow::LayoutParts() {
  if (!GetHandle() || count_ == 0) return;
  int borders[3] = {};
  ::SendMessageA(GetHandle(), SB_GETBORDERS, 0, (LPARAM)borders);
  RECT cr;
  ::GetClientRect(GetHandle(), &cr);
  StatusLayoutInput in;
  in.hBorder = borders[0];
  in.vBorder = borders[1];
  in.gap = borders[2];
  in.clientWidth = cr.right;
  in.clientHeight = cr.bottom;
  in.frameMaximised = FrameMaximised();
  for (int i = 0; i < count_; ++i) {
#ifdef FRAMEWORK_ALBUM_BUILD
    in.widths.push_back(i >= 4 ? MeasuredWidth(parts_[i]) : parts_[i]->GetWidth());
#else
    in.widths.push_back(parts_[i]->GetWidth());
#endif
  }
  std::vector<int> edges;
#ifdef FRAMEWORK_ALBUM_BUILD
  if (progress_) {
    edges = LayoutAlbumProgressParts(in);
  } else {
    if (selectionMode_ && bar_) in.barWidth = bar_->GetWindowRect().Width();
    edges = LayoutAlbumStatusParts(in);
  }
#else
  if (bar_ && MenuMode() == 2) in.barWidth = bar_->GetWindowRect().Width();
  edges = LayoutStatusParts(in);
#endif
  std::copy(edges.begin(), edges.end(), edges_);
  ::SendMessageA(GetHandle(), SB_SETPARTS, count_, (LPARAM)edges_);
#ifdef FRAMEWORK_ALBUM_BUILD
  if (gauge_ && gauge_->GetHandle()) {
    if (progress_ && count_ > 1) {
      const int x = edges_[0] + in.gap;
      ::SetWindowPos(gauge_->GetHandle(), nullptr, x, in.vBorder, std::max(0, edges_[1] - x),
                     std::max(0, (int)cr.bottom - in.vBorder), SWP_NOZORDER | SWP_NOACTIVATE);
      ::ShowWindow(gauge_->GetHandle(), SW_SHOWNA);
    } else {
      ::ShowWindow(gauge_->GetHandle(), SW_HIDE);
    }
  }
  if (bar_ && bar_->GetHandle() && selectionMode_ && !progress_ && count_ > 2) {
    ::SetWindowPos(bar_->GetHandle(), nullptr, edges_[1] + in.gap, in.vBorder, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::InvalidateRect(GetHandle(), nullptr, TRUE);
  ::UpdateWindow(GetHandle());
#endif
}

void StatusWindow::PlaceIndicatorBar(int minHeight) {
  if (!bar_ || !bar_->GetHandle()) return;
  int borders[3] = {};
  ::SendMessageA(GetHandle(), SB_GETBORDERS, 0, (LPARAM)borders);
  RECT cr;
  ::GetClientRect(GetHandle(), &cr);
  const int barHeight = bar_->GetWindowRect().Height();
  const int h = std::max((int)cr.bottom - borders[1], minHeight);
  ::SetWindowPos(bar_->GetHandle(), nullptr, cr.left + borders[0],
                 cr.top + borders[1] + (h - barHeight) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void StatusWindow::SetupWindow() {
  TControl::SetupWindow();
  // In a decorated main window the status bar is the bottom decoration.
  if (auto* frame = dynamic_cast<TDecoratedFrame*>(Parent)) {
    if (frame->GetLocation(*this) != TDecoratedFrame::Bottom) frame->Insert(*this, TDecoratedFrame::Bottom);
  }
  int borders[3] = {};
  ::SendMessageA(GetHandle(), SB_GETBORDERS, 0, (LPARAM)borders);
  const int barHeight = bar_ && bar_->GetHandle() ? bar_->GetWindowRect().Height() : 0;
  const int minHeight = barHeight + borders[0];
  ::SendMessageA(GetHandle(), SB_SETMINHEIGHT, minHeight, 0);
  PlaceIndicatorBar(minHeight);
#ifndef FRAMEWORK_ALBUM_BUILD
  if (bar_ && bar_->GetHandle() && MenuMode() == 2) ::ShowWindow(bar_->GetHandle(), SW_SHOWNA);
#endif
  LayoutParts();
  for (int i = 0; i < count_; ++i) parts_[i]->SendText();
  RECT cr;
  ::GetClientRect(GetHandle(), &cr);
  ::SendMessageA(GetHandle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right, cr.bottom));
}

void StatusWindow::EvSize(UINT, const TSize&) {
  DefaultProcessing();
  LayoutParts();
}

const char* StatusWindow::GetGuidanceText() const {
  StatusGadget* part = Part(kGuidancePart);
  if (!part || part->GetText().empty()) return nullptr;
#ifdef FRAMEWORK_ALBUM_BUILD
  // The default text is what shows when there is no guidance; a guidance that covered it
  // must give back the default current at its end, not this one.
  if (part->GetText() == defaultText_) return nullptr;
#endif
  return part->GetText().c_str();
}

void StatusWindow::SetGuidanceText(const char* text) {
  StatusGadget* part = Part(kGuidancePart);
  if (!part) return;
#ifdef FRAMEWORK_ALBUM_BUILD
  if (!text || !*text) text = defaultText_.c_str();
#endif
  part->SetText(text);
}

void StatusWindow::ShowHelpText(UINT commandId) {
  if (commandId == 0 || commandId == 0xFFFF) {
    SetGuidanceText("");
    return;
  }
  bool ok = false;
  const std::string text = LoadText(commandId, &ok);
  SetGuidanceText(ok ? text.c_str() : "");
}

bool StatusWindow::ShowIndicator() {
  if (!IsFlagSet(wfFullyCreated)) return false;
  if (bar_ && bar_->GetHandle() && !::IsWindowVisible(bar_->GetHandle())) {
    ::ShowWindow(bar_->GetHandle(), SW_SHOWNA);
    LayoutParts();
  }
  return true;
}

void StatusWindow::HideIndicator() {
  if (!IsFlagSet(wfFullyCreated)) return;
  if (bar_ && bar_->GetHandle() && ::IsWindowVisible(bar_->GetHandle())) {
    ::ShowWindow(bar_->GetHandle(), SW_HIDE);
    LayoutParts();
  }
}

void StatusWindow::ShowMainIndicator() {
  if (mainStatus_) mainStatus_->ShowIndicator();
}

void StatusWindow::HideMainIndicator() {
  if (mainStatus_) mainStatus_->HideIndicator();
}

void StatusWindow::RebuildIndicator() {
  if (bar_) {
    bar_->Destroy(0);
    delete bar_;
    bar_ = nullptr;
  }
  try {
    bar_ = MakeIndicatorBar();
    if (GetHandle()) bar_->Create();
  } catch (...) {
    delete bar_;
    bar_ = nullptr;
    LayoutParts();
    throw;
  }
  if (GetHandle()) {
    int borders[3] = {};
    ::SendMessageA(GetHandle(), SB_GETBORDERS, 0, (LPARAM)borders);
    PlaceIndicatorBar(0);
  }
  LayoutParts();
}

#ifdef FRAMEWORK_ALBUM_BUILD

void StatusWindow::SetSelectionMode(bool on, const char* caption, const char* defaultText) {
  selectionMode_ = on;
  if (on) {
    if (bar_ && bar_->GetHandle()) {
      ::SetWindowTextA(bar_->GetHandle(), caption ? caption : "");
      if (!progress_) ::ShowWindow(bar_->GetHandle(), SW_SHOWNA);
    }
    defaultText_ = defaultText ? defaultText : "";
  } else {
    if (bar_ && bar_->GetHandle()) ::ShowWindow(bar_->GetHandle(), SW_HIDE);
    defaultText_.clear();
  }
  if (StatusGadget* part = Part(kGuidancePart)) part->SetText(defaultText_.c_str());
  LayoutParts();
}

void StatusWindow::BeginProgress(const char* text) {
  progress_ = true;
  if (StatusGadget* p0 = Part(0)) p0->SetText(text);
  if (bar_ && bar_->GetHandle()) ::ShowWindow(bar_->GetHandle(), SW_HIDE);
  LayoutParts();
}

void StatusWindow::EndProgress() {
  progress_ = false;
  if (StatusGadget* p0 = Part(0)) p0->SetText("");
  if (selectionMode_ && bar_ && bar_->GetHandle()) ::ShowWindow(bar_->GetHandle(), SW_SHOWNA);
  LayoutParts();
}

void StatusWindow::SetProgressText(const char* text) {
  if (!progress_) return;
  if (StatusGadget* p0 = Part(0)) p0->SetText(text);
}

void StatusWindow::SetGauge(int done, int total) {
  if (!gauge_ || !gauge_->GetHandle()) return;
  ::SendMessageA(gauge_->GetHandle(), PBM_SETRANGE32, 0, total > 0 ? total : 1);
  ::SendMessageA(gauge_->GetHandle(), PBM_SETPOS, done, 0);
}

// ---- painting with a window design ---------------------------------------------------

namespace {
StatusDesignProvider gDesign = nullptr;
}

void SetStatusDesignProvider(StatusDesignProvider provider) { gDesign = provider; }

bool StatusWindow::EvEraseBkgnd(HDC dc) {
  StatusDesign design;
  if (gDesign && gDesign(design)) return true;  // the paint handler fills everything
  return DefaultProcessing() != 0;
}

void StatusWindow::EvPaint() {
  StatusDesign design;
  if (!gDesign || !gDesign(design)) {
    DefaultProcessing();
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  PaintWithDesign(dc, design);
  ::EndPaint(GetHandle(), &ps);
}

void StatusWindow::PaintWithDesign(HDC dc, const StatusDesign& design) {
  RECT cr;
  ::GetClientRect(GetHandle(), &cr);
  HBRUSH back;
  if (design.background) {
    back = ::CreatePatternBrush(design.background);
    // The pattern continues the main window's: its origin is the main window's client.
    POINT origin{0, 0};
    TApplication* app = TApplication::Current();
    TWindow* main = app ? app->GetMainWindow() : nullptr;
    if (main && main->GetHandle()) ::MapWindowPoints(main->GetHandle(), GetHandle(), &origin, 1);
    ::SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
  } else {
    back = ::CreateSolidBrush(design.colour);
  }
  ::FillRect(dc, &cr, back);
  ::DeleteObject(back);

  HGDIOBJ oldFont = ::SelectObject(dc, (HFONT)::SendMessageA(GetHandle(), WM_GETFONT, 0, 0));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < count_; ++i) {
    RECT r;
    if (!::SendMessageA(GetHandle(), SB_GETRECT, i, (LPARAM)&r) || r.right <= r.left) continue;
    if (parts_[i]->GetStyle() != kNoBorders) ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    RECT t = r;
    ::InflateRect(&t, -2, -1);
    const std::string& text = parts_[i]->GetText();
    ::DrawTextA(dc, text.c_str(), (int)text.size(), &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  ::SelectObject(dc, oldFont);

  if (FrameMaximised()) return;
  // The size grip: three pairs of diagonal lines, 4 pixels apart, in the corner 13 x 12.
  HPEN light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ oldPen = ::SelectObject(dc, dark);
  const int right = cr.right - 1, bottom = cr.bottom - 1;
  for (int i = 0; i < 3; ++i) {
    const int d = 4 * i + 2;
    for (int k = 0; k < 2; ++k) {
      ::SelectObject(dc, k == 0 ? light : dark);
      const int e = d + k;
      ::MoveToEx(dc, right - e, bottom, nullptr);
      ::LineTo(dc, right + 1, bottom - e - 1);
    }
  }
  ::SelectObject(dc, oldPen);
  ::DeleteObject(light);
  ::DeleteObject(dark);
}

// ---- Indicator -------------------------------------------------------------------

Indicator::Indicator(const char* text, StatusWindow* window)
    : window_(window ? window : StatusWindow::Main()) {
  Start(text);
}

Indicator::Indicator(UINT stringId, StatusWindow* window)
    : window_(window ? window : StatusWindow::Main()) {
  Start(LoadText(stringId, nullptr).c_str());
}

void Indicator::Start(const char* text) {
  if (!window_ || window_->InProgress()) return;
  owner_ = true;
  window_->BeginProgress(text);
  Show();
}

Indicator::~Indicator() {
  if (owner_ && window_) window_->EndProgress();
}

void Indicator::SetText(const char* text) {
  if (owner_ && window_) window_->SetProgressText(text);
}

void Indicator::SetTextId(UINT stringId) { SetText(LoadText(stringId, nullptr).c_str()); }

void Indicator::SetPos(int position) {
  pos_ = std::clamp(position, min_, std::max(min_, max_));
  Show();
}

void Indicator::SetRange(int minimum, int maximum) {
  min_ = minimum;
  max_ = maximum;
  SetPos(pos_);
}

void Indicator::Show() {
  if (owner_ && window_) window_->SetGauge(pos_ - min_, max_ - min_);
}

#endif

// ---- Guidance ----------------------------------------------------------------------

Guidance::Guidance(const char* text, StatusWindow* window)
    : window_(window ? window : StatusWindow::Main()) {
  if (!window_) return;
  if (const char* now = window_->GetGuidanceText()) previous_ = now;
  window_->SetGuidanceText(text);
  if (window_->GetHandle()) ::UpdateWindow(window_->GetHandle());
}

Guidance::Guidance(UINT stringId, StatusWindow* window)
    : window_(window ? window : StatusWindow::Main()) {
  if (!window_) return;
  if (const char* now = window_->GetGuidanceText()) previous_ = now;
  window_->ShowHelpText(stringId);
  if (window_->GetHandle()) ::UpdateWindow(window_->GetHandle());
}

Guidance::~Guidance() {
  if (!window_) return;
  window_->SetGuidanceText(previous_.c_str());
  if (window_->GetHandle()) ::UpdateWindow(window_->GetHandle());
}
