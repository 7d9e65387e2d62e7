/*
 * Keeps the parts and texts of a native status control in step with a list of gadget objects.
 * Gadgets enter the list when constructed and leave it when destroyed, and each change recomputes
 * the right edges and sends them to the control before the texts. While there is no window handle
 * only the objects hold the state; SetupWindow then sends it all. Guidance borrows one part's text
 * for a scope and gives it back at the end.
 */
#include "framework/StatusWindow.h"

#include <algorithm>
#include <vector>

#include "framework/StatusLayout.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDecoratedFrame.h"

StatusWindow* StatusWindow::mainStatus_ = nullptr;

// The buffer cuts a longer text to 511 bytes. A string that loads with length 0 counts as absent,
// so ok is false for it too.
std::string StatusWindow::LoadText(UINT id, bool* ok) {
  char buf[512];
  TApplication* app = TApplication::Current();
  HINSTANCE inst = app ? app->GetInstance() : GetModuleHandleA(nullptr);
  const int n = LoadStringA(inst, id, buf, sizeof buf);
  if (ok) *ok = n > 0;
  return n > 0 ? std::string(buf, n) : std::string();
}

// ---- StatusGadget ------------------------------------------------------------------

StatusGadget::StatusGadget(StatusWindow* window, const char* text, int width, int style)
    : window_(window), text_(text ? text : ""), width_(width), style_(style) {
  // The window deletes its listed gadgets, so they must be made with new. A gadget deleted earlier
  // takes itself off the list.
  if (window_) index_ = window_->AddPart(this);
}

StatusGadget::StatusGadget(StatusWindow* window, UINT stringId, int width, int style)
    : window_(window),
      text_(StatusWindow::LoadText(stringId, nullptr)),
      width_(width),
      style_(style) {
  if (window_) index_ = window_->AddPart(this);
}

StatusGadget::~StatusGadget() {
  if (window_) window_->RemovePart(this);
}

int StatusGadget::GetWidth() { return width_; }

void StatusGadget::SendText() {
  // Without a handle the text just waits in text_ until SetupWindow sends it. The index fills the
  // low byte and the style flags lie above it, so part 3 without borders goes out as 3 | 256 =
  // 259.
  if (!window_ || !window_->GetHandle() || index_ < 0) return;
  ::SendMessageA(window_->GetHandle(), SB_SETTEXTA, (WPARAM)(index_ | style_),
                 (LPARAM)(text_.empty() ? nullptr : text_.c_str()));
}

void StatusGadget::SetText(const char* text) {
  const std::string t = text ? text : "";
  // An unchanged text sends no message and does not reach TextChanged, so repeated calls cost no
  // repaint.
  if (t == text_) return;
  text_ = t;
  SendText();
  if (window_) window_->TextChanged(this);
}

void StatusGadget::SetTextId(UINT stringId) {
  bool ok = false;
  std::string t = StatusWindow::LoadText(stringId, &ok);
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
  EV_WM_PAINT,
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

StatusWindow::StatusWindow(TWindow* parent, int id)
    : TControl(parent, id, nullptr, 0, 0, 0, 0) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | CCS_BOTTOM | SBARS_SIZEGRIP;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  // A throwing constructor never reaches the destructor, so the parts made so far are deleted
  // here. Each delete calls RemovePart, which lowers count_ and so ends the loop.
  try {
    MakeParts();
    // Virtual calls made during construction stop at this class, so an override of
    // MakeIndicatorBar in a derived class is not used here; RebuildIndicator does reach it.
    bar_ = MakeIndicatorBar();
  } catch (...) {
    while (count_ > 0) delete parts_[count_ - 1];
    throw;
  }
  // The first window made stays the main one until it is destroyed. Guidance falls back on it when
  // given no window.
  if (!mainStatus_) mainStatus_ = this;
}

StatusWindow::~StatusWindow() {
  if (mainStatus_ == this) mainStatus_ = nullptr;
  while (count_ > 0) delete parts_[count_ - 1];
  // The bar and gauge are child objects: the window's destructor deletes them.
}

int StatusWindow::AddPart(StatusGadget* part) {
  // A gadget refused here keeps index -1: it sends no text and is not deleted by the window.
  if (count_ >= kMaxParts) return -1;
  parts_[count_] = part;
  const int index = count_++;
  // Set here as well as through the return value, because SendText below already needs it.
  part->index_ = index;
  // The control must have the new part before it can take its text.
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
  // The control stores texts by index, so every part that moved down must send its text again.
  for (int j = i; j < count_; ++j) parts_[j]->SendText();
}

bool StatusWindow::FrameMaximised() const {
  // The parent may itself be a child window, so the walk goes up to the first window without
  // WS_CHILD and asks that one whether it is maximised.
  HWND frame = Parent && Parent->GetHandle() ? Parent->GetHandle() : nullptr;
  while (frame && (::GetWindowLongA(frame, GWL_STYLE) & WS_CHILD)) frame = ::GetParent(frame);
  return frame && ::IsZoomed(frame);
}

StatusLayoutInput StatusWindow::LayoutInput(RECT& client) {
  int borders[3] = {};
  ::SendMessageA(GetHandle(), SB_GETBORDERS, 0, (LPARAM)borders);
  ::GetClientRect(GetHandle(), &client);
  StatusLayoutInput in;
  in.hBorder = borders[0];
  in.vBorder = borders[1];
  in.gap = borders[2];
  in.clientWidth = client.right;
  in.clientHeight = client.bottom;
  in.frameMaximised = FrameMaximised();
  for (int i = 0; i < count_; ++i) in.widths.push_back(LayoutWidth(i));
  return in;
}

void StatusWindow::LayoutParts() {
  if (!GetHandle() || count_ == 0) return;
  RECT cr;
  StatusLayoutInput in = LayoutInput(cr);
  // LayoutEdges takes the input by reference and may change it, and AfterLayout sees the result.
  // It must return one edge per part, since count_ values of edges_ are sent whatever its size.
  const std::vector<int> edges = LayoutEdges(in);
  std::copy(edges.begin(), edges.end(), edges_);
  ::SendMessageA(GetHandle(), SB_SETPARTS, count_, (LPARAM)edges_);
  AfterLayout(in, cr);
}

void StatusWindow::PlaceIndicatorBar(int minHeight) {
  if (!bar_ || !bar_->GetHandle()) return;
  int borders[3] = {};
  ::SendMessageA(GetHandle(), SB_GETBORDERS, 0, (LPARAM)borders);
  RECT cr;
  ::GetClientRect(GetHandle(), &cr);
  const int barHeight = bar_->GetWindowRect().Height();
  // Centres the bar below the top border: client height 20, border 2 and bar height 16 give h = 18
  // and a top of 2 + 1 = 3. minHeight stands in for the height the control has yet to take during
  // setup.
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
  ShowBarAtSetup();
  LayoutParts();
  // Texts set before the handle existed were only stored; they can go out now that the parts are
  // laid out.
  for (int i = 0; i < count_; ++i) parts_[i]->SendText();
  // SB_SETMINHEIGHT takes effect only when the control next handles WM_SIZE, so one is sent with
  // the current size.
  RECT cr;
  ::GetClientRect(GetHandle(), &cr);
  ::SendMessageA(GetHandle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right, cr.bottom));
}

void StatusWindow::EvSize(UINT, const TSize&) {
  // The control must take its new size first, as LayoutParts reads the client rectangle.
  DefaultProcessing();
  LayoutParts();
}

// The pointer is into the part's own string and holds only until that text changes, so a caller
// that keeps it must copy it.
const char* StatusWindow::GetGuidanceText() const {
  StatusGadget* part = Part(kGuidancePart);
  if (!part || part->GetText().empty()) return nullptr;
  // The default text is what shows when there is no guidance; a guidance that covered it
  // must give back the default current at its end, not this one.
  if (part->GetText() == defaultText_) return nullptr;
  return part->GetText().c_str();
}

void StatusWindow::SetGuidanceText(const char* text) {
  StatusGadget* part = Part(kGuidancePart);
  if (!part) return;
  if (!text || !*text) text = defaultText_.c_str();
  part->SetText(text);
}

void StatusWindow::ShowHelpText(UINT commandId) {
  // Both ids bring back the default text without a string lookup, as does an id that has no
  // string.
  if (commandId == 0 || commandId == 0xFFFF) {
    SetGuidanceText("");
    return;
  }
  bool ok = false;
  const std::string text = LoadText(commandId, &ok);
  SetGuidanceText(ok ? text.c_str() : "");
}

bool StatusWindow::ShowIndicator() {
  // The answer tells whether the window is fully created, not whether the bar was hidden before.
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

void StatusWindow::RebuildIndicator() {
  if (bar_) {
    bar_->Destroy(0);
    delete bar_;
    // Cleared before the new bar is made: if MakeIndicatorBar throws, the handler below would
    // otherwise delete the old bar twice.
    bar_ = nullptr;
  }
  try {
    bar_ = MakeIndicatorBar();
    if (GetHandle()) bar_->Create();
  } catch (...) {
    delete bar_;
    bar_ = nullptr;
    // The edges are recomputed without a bar before the error goes on to the caller.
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

// ---- Guidance ----------------------------------------------------------------------

Guidance::Guidance(const char* text, StatusWindow* window)
    : window_(window ? window : StatusWindow::Main()) {
  if (!window_) return;
  // Copied before the new text replaces the string it points into. Null leaves previous_ empty,
  // which later brings back the default text.
  if (const char* now = window_->GetGuidanceText()) previous_ = now;
  window_->SetGuidanceText(text);
  // Paints at once, since a long operation may not return to the message loop for a while.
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
  // Nested objects must end in reverse order, or an older text comes back over a newer one. The
  // window must outlive them, as only its pointer is kept.
  window_->SetGuidanceText(previous_.c_str());
  if (window_->GetHandle()) ::UpdateWindow(window_->GetHandle());
}
