// The album build's status bar: four parts with the selection-mode bar in part 2 and the
// guidance in part 3, parts from index 4 that follow their text's width, a progress mode
// with a gauge over part 1, and painting with the album's window design.
#include <algorithm>

#include "framework/ButtonFrame.h"
#include "framework/StatusWindow.h"
#include "framework/PhxIndGauge.h"
#include "platform/Scoped.h"
#include "platform/classlib/TApplication.h"

const int StatusWindow::kGuidancePart = 3;

void StatusWindow::MakeParts() {
  new StatusGadget(this, "ｲﾝｼﾞｹｰﾀｰのﾃｽﾄ中...", 0, 0);
  for (int i = 1; i < 4; ++i) new StatusGadget(this, "", 0, kNoBorders);
  gauge_ = MakeGauge();
}

// The selection-mode bar: a caption shown in part 2 while the mode lasts.
TWindow* StatusWindow::MakeIndicatorBar() {
  TWindow* bar = new TStatic(this, 1, "", 0, 0, 80, 16);
  bar->Attr.Style &= ~WS_VISIBLE;
  return bar;
}

void StatusWindow::ShowBarAtSetup() {}

// A part without a width of its own follows its text.
void StatusWindow::TextChanged(StatusGadget* part) {
  if (part->width_ == 0 && part->index_ >= 4) LayoutParts();
}

int StatusWindow::LayoutWidth(int index) {
  return index >= 4 ? MeasuredWidth(parts_[index]) : parts_[index]->GetWidth();
}

std::vector<int> StatusWindow::LayoutEdges(StatusLayoutInput& in) {
  if (progress_) return LayoutAlbumProgressParts(in);
  if (selectionMode_ && bar_) in.barWidth = bar_->GetWindowRect().Width();
  return LayoutAlbumStatusParts(in);
}

void StatusWindow::AfterLayout(const StatusLayoutInput& in, const RECT& client) {
  if (gauge_ && gauge_->GetHandle()) {
    if (progress_ && count_ > 1 && edges_[1] > 0) {
      const int x = client.left + edges_[0] + in.gap;
      ::SetWindowPos(gauge_->GetHandle(), nullptr, x, client.top + in.vBorder, std::max(0, edges_[1] - edges_[0] - in.gap),
                     std::max(0, (int)client.bottom - in.vBorder), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      ::InvalidateRect(gauge_->GetHandle(), nullptr, FALSE);
    } else {
      ::SetWindowPos(gauge_->GetHandle(), nullptr, client.left, client.top, client.right - client.left,
                     client.bottom - client.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
  }
  if (bar_ && bar_->GetHandle() && selectionMode_ && !progress_ && count_ > 2) {
    ::SetWindowPos(bar_->GetHandle(), nullptr, edges_[1] + in.gap, in.vBorder, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::InvalidateRect(GetHandle(), nullptr, FALSE);
  ::UpdateWindow(GetHandle());
}

// The gauge over part 1 in the progress mode; visible at once when made in that mode.
TWindow* StatusWindow::MakeGauge() { return new PhxIndGauge(this, progress_); }

// A part with text and no width of its own is as wide as its text and one more character
// cell (the terminating position), plus its border.
int StatusWindow::MeasuredWidth(StatusGadget* part) {
  if (part->GetWidth() != 0 || part->GetText().empty() || !GetHandle()) return part->GetWidth();
  SIZE s{};
  {
    ScopedGetDC dc(GetHandle());
    ScopedSelectObject select(dc.Get(), (HFONT)::SendMessageA(GetHandle(), WM_GETFONT, 0, 0));
    ::GetTextExtentPoint32A(dc.Get(), part->GetText().c_str(), (int)part->GetText().size(), &s);
    TEXTMETRICA tm{};
    ::GetTextMetricsA(dc.Get(), &tm);
    s.cx += tm.tmAveCharWidth;
  }
  return s.cx + (part->GetStyle() == kNoBorders ? 0 : 2);
}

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
  if (!progress_) return;
  if (auto* gauge = dynamic_cast<PhxIndGauge*>(gauge_)) gauge->SetValue(done, total);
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

namespace {

// The size grip: three diagonal lines 4 pixels apart in the highlight colour, each followed
// by two in the shadow colour one and two pixels further into the corner.
void DrawSizeGrip(HDC dc, const RECT& client) {
  const int x0 = client.right - 13, y0 = client.bottom - 14;
  const int x1 = client.right - 1, y1 = client.bottom - 2;
  ScopedGdiObject<HPEN> light(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT)));
  ScopedGdiObject<HPEN> dark(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW)));
  ScopedSelectObject select(dc, light.Get());
  for (int i = 0; i < 3; ++i) {
    for (int shift = 0; shift < 3; ++shift) {
      ::SelectObject(dc, shift == 0 ? light.Get() : dark.Get());
      ::MoveToEx(dc, x0 + 4 * i + shift, y1, nullptr);
      ::LineTo(dc, x1, y0 + 4 * i + shift);
    }
  }
}

}  // namespace

void StatusWindow::PaintWithDesign(HDC dc, const StatusDesign& design) {
  RECT cr;
  StatusLayoutInput in = LayoutInput(cr);
  ScopedGdiObject<HBRUSH> back;
  if (design.background) {
    back.Reset(::CreatePatternBrush(design.background));
    // The tiling continues the main window's: its origin is the main window's client.
    POINT origin{0, 0};
    TApplication* app = TApplication::Current();
    TWindow* main = app ? app->GetMainWindow() : nullptr;
    if (main && main->GetHandle()) ::MapWindowPoints(main->GetHandle(), GetHandle(), &origin, 1);
    ::SetBrushOrgEx(dc, origin.x, origin.y, nullptr);
  } else {
    back.Reset(::CreateSolidBrush(design.colour));
  }
  ::FillRect(dc, &cr, back.Get());
  back.Reset();

  if (!FrameMaximised()) DrawSizeGrip(dc, cr);

  if (selectionMode_ && bar_ && bar_->GetHandle() && !progress_) in.barWidth = bar_->GetWindowRect().Width();
  std::vector<bool> hasText;
  for (int i = 0; i < count_; ++i) hasText.push_back(!parts_[i]->GetText().empty());
  ScopedSelectObject selectFont(dc, (HFONT)::SendMessageA(GetHandle(), WM_GETFONT, 0, 0));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, design.text);
  for (const StatusPaintText& t : PlanAlbumStatusPaint(in, cr, progress_, hasText)) {
    // Sunken: shadow at the top and left, highlight at the bottom and right.
    if (t.framed) DrawFlatButtonFrame(dc, t.rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    const std::string& text = parts_[t.part]->GetText();
    ::ExtTextOutA(dc, t.rect.left + 2, t.rect.top + 3, ETO_CLIPPED, &t.rect, text.c_str(), (UINT)text.size(),
                  nullptr);
  }
}

// ---- Indicator -------------------------------------------------------------------

Indicator::Indicator(const char* text, StatusWindow* window)
    : window_(window ? window : StatusWindow::Main()) {
  Start(text);
}

Indicator::Indicator(UINT stringId, StatusWindow* window)
    : window_(window ? window : StatusWindow::Main()) {
  Start(StatusWindow::LoadText(stringId, nullptr).c_str());
}

void Indicator::Start(const char* text) {
  if (!window_ || window_->InProgress()) return;
  owner_ = true;
  window_->BeginProgress(text);
  Repaint();
}

Indicator::~Indicator() {
  if (!owner_ || !window_) return;
  window_->EndProgress();
  Repaint();
}

void Indicator::Repaint() {
  if (!window_->GetHandle()) return;
  ::InvalidateRect(window_->GetHandle(), nullptr, FALSE);
  ::UpdateWindow(window_->GetHandle());
}

void Indicator::SetText(const char* text) {
  if (owner_ && window_) window_->SetProgressText(text);
}

void Indicator::SetTextId(UINT stringId) { SetText(StatusWindow::LoadText(stringId, nullptr).c_str()); }

void Indicator::SetGauge(int done, int total) {
  if (owner_ && window_) window_->SetGauge(done, total);
}

namespace {
int ClampPosition(int position, int minimum, int maximum) {
  if (position > maximum) position = maximum;
  if (position < minimum) position = minimum;
  return position;
}
}  // namespace

void Indicator::SetPos(int position) {
  position = ClampPosition(position, min_, max_);
  if (position == pos_) return;
  pos_ = position;
  Show();
}

void Indicator::SetRange(int minimum, int maximum) {
  if (minimum == min_ && maximum == max_) return;
  min_ = minimum;
  max_ = maximum;
  pos_ = ClampPosition(pos_, min_, max_);
  Show();
}

void Indicator::Show() { SetGauge(pos_ - min_, max_ - min_); }
