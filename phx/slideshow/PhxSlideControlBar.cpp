/*
 * Turns slider moves and button commands into calls on the current slider service, and shows that
 * service's state on a trackbar with captions. The frame holds one controller, which owns the
 * service manager and the child windows. A service acts on the show through ShowAdapter and drives
 * the slider through the controller's own view methods. Selecting another service must be followed
 * by Reattach, so that button text, range and captions match it. Two timers run between commands:
 * one syncs the slider, the other returns to the first service once the pointer has left the bar.
 */
#include "phx/slideshow/PhxSlideControlBar.h"

#include <algorithm>

#include "phx/slideshow/PhxSlideWind.h"
#include "slideengine/SlideShowMessages.h"
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TGadget.h"
#include "platform/classlib/TGadgetWindow.h"

namespace {

constexpr int kToggleId = 1000;
// No child window has this id: the toggle button posts it for its right button.
constexpr int kTogglePreviousId = 1002;
constexpr int kSliderId = 1001;
constexpr int kThumbPicture = 32000;  // the class library's thumb
constexpr UINT kCmBack = 11004, kCmToggle = 11005, kCmForward = 11006;
constexpr int kClientWidth = 192, kClientHeight = 74;

}  // namespace

// The axes are tested separately. With a client of 1024 x 768 and a bar of 198 x 100, dx is 102
// and dy 76; x = -138 equals the left limit 0 - 198 + 60 and stays, -139 becomes 102, and 965
// passes 964 and becomes 1024 - 198 - 102 = 724.
POINT PlaceControlBar(const RECT& c, SIZE bar, POINT p) {
  const int dx = (c.right - c.left) / 10, dy = (c.bottom - c.top) / 10;
  if (p.x < c.left - bar.cx + 60) p.x = c.left + dx;
  if (p.x > c.right - 60) p.x = c.right - bar.cx - dx;
  if (p.y < c.top - bar.cy + 40) p.y = c.top + dy;
  if (p.y > c.bottom - 40) p.y = c.bottom - bar.cy - dy;
  return p;
}

// ---- the caption strip --------------------------------------------------------------------

HSliderCaption::HSliderCaption(TWindow* parent, TSlider* slider, int x, int y, int w, int h)
    : TWindow(parent), slider_(slider) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.X = x, Attr.Y = y, Attr.W = w, Attr.H = h;
  SetBkgndColor(TColor(GetSysColor(COLOR_3DFACE)));
  font_.Reset(CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_CHARACTER_PRECIS, CLIP_DEFAULT_PRECIS,
                          PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, "Small Fonts"));
}

HSliderCaption::~HSliderCaption() = default;

void HSliderCaption::ClearCaptions() {
  for (int i = 0; i < kCaptions; ++i) has_[i] = false, texts_[i].clear();
  // Captions may be changed before the window exists; the first paint then shows them.
  if (HWindow) Invalidate(true);
}

// A null text removes the caption, while an empty one still counts as set; has_ keeps the two
// apart. An index outside the strip changes no caption.
void HSliderCaption::SetCaption(int index, const char* text) {
  if (index >= 0 && index < kCaptions) {
    has_[index] = text != nullptr;
    texts_[index] = text ? text : "";
  }
  if (HWindow) Invalidate(true);
}

// r serves as the span still free. The first caption cuts it from the left, the last from the
// right, and the middle ones then fill it from left to right. An end caption too wide for the span
// collapses it, so nothing more is drawn.
void HSliderCaption::Paint(TDC& dc, bool, TRect&) {
  drawn_.clear();
  HDC h = dc.GetHDC();
  RECT r = GetClientRect();
  ScopedGdiObject<HBRUSH> face(CreateSolidBrush(GetSysColor(COLOR_3DFACE)));
  FillRect(h, &r, face.Get());
  if (!slider_ || !slider_->HWindow) return;
  HGDIOBJ oldFont = SelectObject(h, font_.Get());
  SetBkMode(h, TRANSPARENT);
  SetTextColor(h, GetSysColor(COLOR_WINDOWTEXT));
  // The trackbar counts its own first and last marks: the service's ticks are 0 .. n - 3.
  const int n = int(slider_->SendMessage(TBM_GETNUMTICS));
  // The trackbar gives tick positions in its own client coordinates, so they are mapped to the
  // strip's before use.
  auto tickX = [&](int i) {
    POINT p{int(slider_->SendMessage(TBM_GETTICPOS, WPARAM(i))), 0};
    ::MapWindowPoints(slider_->HWindow, HWindow, &p, 1);
    return int(p.x);
  };
  auto width = [&](const std::string& t) {
    SIZE s{};
    GetTextExtentPoint32A(h, t.c_str(), int(t.size()), &s);
    return int(s.cx);
  };
  auto draw = [&](int i, int left, int right, UINT align) {
    RECT box{left, r.top, right, r.bottom};
    DrawTextA(h, texts_[i].c_str(), -1, &box, align | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX);
    drawn_.push_back(Drawn{i, box});
  };
  auto empty = [&] { return r.left >= r.right; };
  if (n >= 3 && has_[0]) {
    const int w = width(texts_[0]);
    // The caption is centred on its tick but pushed in at the left edge: 20 pixels wide on a tick
    // at 6 would start at -4, so it takes 0 to 20.
    const int left = std::max<int>(tickX(0) - w / 2, r.left), right = left + w;
    if (right > r.right) {
      r.right = r.left;
    } else {
      draw(0, left, right, DT_LEFT);
      r.left = right + 4;
    }
  }
  // With four ticks set the trackbar reports 6, so last is 3 and the middle loop runs over 1 and
  // 2. The test for last > 0 keeps a single tick from being drawn twice.
  const int last = n - 3;
  if (!empty() && n >= 3 && n <= 32 && last < kCaptions && has_[last] && last > 0) {
    const int w = width(texts_[last]);
    const int right = std::min<int>(tickX(last) + w / 2, r.right), left = right - w;
    if (left < r.left) {
      r.right = r.left;
    } else {
      draw(last, left, right, DT_RIGHT);
      r.right = left - 4;
    }
  }
  for (int i = 1; !empty() && i <= std::min(n - 4, kCaptions - 1); ++i) {
    if (!has_[i]) continue;
    const int w = width(texts_[i]);
    const int left = tickX(i) - w / 2, right = left + w;
    // A caption that does not fit is passed over without ending the loop, since a later one may
    // still find room.
    if (left < r.left || right > r.right) continue;
    draw(i, left, right, DT_CENTER);
    r.left = right + 4;
  }
  // The strip keeps its font between paints, so the font must not stay selected in this DC.
  SelectObject(h, oldFont);
}

namespace slidectl {

// ---- the toggle button ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ToggleButton, TButton)
  EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown),
  EV_MESSAGE(WM_RBUTTONUP, EvRButtonUp),
  EV_MESSAGE(WM_RBUTTONDBLCLK, EvRButtonDblClk),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove),
END_RESPONSE_TABLE;

// TWindow is a virtual base, so this most derived class has to initialize it itself.
ToggleButton::ToggleButton(TWindow* parent, int x, int y, int w, int h)
    : TWindow(parent), TButton(parent, kToggleId, "", x, y, w, h) {}

ToggleButton::~ToggleButton() = default;

void ToggleButton::SetupWindow() {
  TButton::SetupWindow();
  font_.Reset(CreateFontA(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "ＭＳ Ｐゴシック"));
  // The font can be sent only once the base class has set up the window, and it must live as long
  // as the button uses it.
  if (font_) SendMessage(WM_SETFONT, WPARAM(font_.Get()), FALSE);
}

// The focus is read before SetFocus, which would otherwise make the test true by itself. A right
// click arriving from outside the controller only brings the focus here; the button is pressed and
// captured only if the focus was already inside.
LRESULT ToggleButton::EvRButtonDown(WPARAM, LPARAM) {
  const HWND focus = GetFocus();
  const HWND controller = GetParentH();
  const bool inside = focus && (focus == controller || IsChild(controller, focus));
  SetFocus();
  if (inside) {
    SetCapture();
    SendMessage(BM_SETSTATE, TRUE);
  }
  return 0;
}

LRESULT ToggleButton::EvMouseMove(WPARAM, LPARAM lp) {
  if (GetCapture() == HWindow) {
    // Under capture the pointer can be left of or above the button, so the coordinates are read as
    // signed values.
    POINT p{short(LOWORD(lp)), short(HIWORD(lp))};
    RECT r = GetClientRect();
    const bool in = p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
    SendMessage(BM_SETSTATE, in);
  }
  return DefaultProcessing();
}

LRESULT ToggleButton::EvRButtonUp(WPARAM, LPARAM) {
  // Without capture the press only moved the focus, or was the second of a double click that has
  // already sent its command.
  if (GetCapture() != HWindow) return 0;
  ReleaseCapture();
  SendMessage(BM_SETSTATE, FALSE);
  ::PostMessageA(GetParentH(), WM_COMMAND, kTogglePreviousId, 0);
  return 0;
}

// The second press of a quick pair arrives as this message instead of a button down, so it posts
// the command itself. Two fast clicks thus step twice, and the release that follows finds no
// capture and posts nothing.
LRESULT ToggleButton::EvRButtonDblClk(WPARAM, LPARAM) {
  if (GetCapture() == HWindow) ReleaseCapture();
  if (SendMessage(BM_GETSTATE)) SendMessage(BM_SETSTATE, FALSE);
  ::PostMessageA(GetParentH(), WM_COMMAND, kTogglePreviousId, 0);
  return 0;
}

// ---- the controller -------------------------------------------------------------------------

// The show window as the services see it.
class Controller::ShowAdapter : public SliderService::ShowTarget {
 public:
  explicit ShowAdapter(PhxSlideWind& w) : w_(w) {}
  int ItemCount() const override { return w_.ItemCount(); }
  int CurrentIndex() const override { return w_.CurrentIndex(); }
  void GoTo(int index, int direction) override { w_.GoTo(index, direction); }
  bool IsAutoAdvance() const override { return w_.IsAutoAdvance(); }
  bool IsPaused() const override { return w_.IsPaused(); }
  bool HasNext() const override { return w_.HasNext(); }
  bool HasPrevious() const override { return w_.HasPrevious(); }
  // Stepping and pausing go to the show as commands, while GoTo and the speed act on it directly.
  void ShowNext() override { Send(kCmSlideNext); }
  void ShowPrevious() override { Send(kCmSlidePrevious); }
  void TogglePause() override { Send(kCmSlidePause); }
  int Speed() const override { return w_.speed; }
  void SetSpeed(int percent) override { w_.speed = percent; }

 private:
  // The show takes the focus first, so the keyboard works on the show after a command from the
  // bar. The call returns once the show has handled the command.
  void Send(UINT command) {
    w_.SetFocus();
    w_.SendMessage(WM_COMMAND, command);
  }
  PhxSlideWind& w_;
};

DEFINE_RESPONSE_TABLE1(Controller, TWindow)
  EV_MESSAGE(WM_TIMER, EvTimer),
  EV_MESSAGE(WM_HSCROLL, EvHScroll),
  EV_MESSAGE(WM_PARENTNOTIFY, EvParentNotify),
  EV_COMMAND(kToggleId, CmToggleNext),
  EV_COMMAND(kTogglePreviousId, CmTogglePrevious),
  EV_COMMAND(kCmBack, CmBack),
  EV_COMMAND(kCmToggle, CmToggle),
  EV_COMMAND(kCmForward, CmForward),
  EV_COMMAND_ENABLE(kCmBack, CeBack),
  EV_COMMAND_ENABLE(kCmToggle, CeToggle),
  EV_COMMAND_ENABLE(kCmForward, CeForward),
END_RESPONSE_TABLE;

// target_ is declared before manager_, so the adapter exists when Setup receives it and outlives
// the manager on destruction.
Controller::Controller(TWindow* parent, PhxSlideWind& show, MciSound* sound)
    : TWindow(parent), show_(show), target_(std::make_unique<ShowAdapter>(show)) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.X = Attr.Y = 0;
  Attr.W = kClientWidth;
  Attr.H = kClientHeight;
  SetBkgndColor(TColor(GetSysColor(COLOR_3DFACE)));
  // A sound the bar cannot follow is told over the show, which holds the slide lock meanwhile.
  manager_.Setup(sound, show.HWindow, *target_, [&show] { show.ShowSoundFailure(); });
  manager_.SelectFirst();
  // Without a service no child window is made. The pointers then stay null, which is why the other
  // methods test them.
  if (!manager_.Count()) return;
  toggle_ = new ToggleButton(this, 88, 52, 96, 22);
  tools_ = new TToolBox(this, 4, 1);
  tools_->Insert(*new TButtonGadget(600, kCmBack));
  tools_->Insert(*new TButtonGadget(601, kCmToggle, TButtonGadget::NonExclusive));
  tools_->Insert(*new TButtonGadget(602, kCmForward));
  tools_->Insert(*new TButtonGadget(603, kCmSlideEnd));
  slider_ = new THSlider(this, kSliderId, 0, 0, kClientWidth, 30, nullptr, kThumbPicture);
  // The services place the ticks themselves through SetTick, so the automatic ones are turned off.
  slider_->Attr.Style &= ~DWORD(TBS_AUTOTICKS);
  slider_->Attr.ExStyle |= WS_EX_CLIENTEDGE;
  // With this style set, a press on the slider would not be reported to EvParentNotify, which
  // restarts the idle time.
  slider_->Attr.ExStyle &= ~DWORD(WS_EX_NOPARENTNOTIFY);
  captions_ = new HSliderCaption(this, slider_, 0, 30, kClientWidth, 18);
}

Controller::~Controller() = default;

// The base class comes first because Attach needs the slider's window to set its range and ticks.
void Controller::SetupWindow() {
  TWindow::SetupWindow();
  if (!slider_) return;
  if (toggle_) toggle_->SetWindowText(manager_.CurrentName().c_str());
  manager_.Attach(this, captions_);
  if (tools_ && tools_->HWindow) tools_->SetWindowPos(nullptr, 0, 53, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  StartTimers();
}

void Controller::Paint(TDC& dc, bool, TRect&) {
  HDC h = dc.GetHDC();
  ScopedGdiObject<HPEN> dark(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW)));
  ScopedGdiObject<HPEN> light(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHIGHLIGHT)));
  HGDIOBJ old = SelectObject(h, dark.Get());
  SetROP2(h, R2_COPYPEN);
  MoveToEx(h, 0, 48, nullptr);
  // LineTo leaves out its end point; 196 lies past the client width of 192, so the line reaches
  // the right edge.
  LineTo(h, 196, 48);
  SelectObject(h, light.Get());
  MoveToEx(h, 0, 49, nullptr);
  LineTo(h, 196, 49);
  SelectObject(h, old);
}

// Attached services shape the slider through this group of calls. Without a slider they do
// nothing, and Position gives 0.
void Controller::ClearTicks() {
  if (slider_) slider_->ClearTics(true);
}
void Controller::SetRange(int minimum, int maximum) {
  if (slider_) slider_->SetRange(minimum, maximum, true);
}
void Controller::SetTick(int position) {
  if (slider_) slider_->SetTic(position);
}
int Controller::Position() const { return slider_ ? slider_->GetPosition() : 0; }
void Controller::SetPosition(int position) {
  if (slider_) slider_->SetPosition(position, true);
}

// Commands and scrolls run between StopTimers and StartTimers. No refresh then moves the slider in
// the middle of a step, and the idle period of 3 seconds counts anew from the end of the command.
void Controller::StopTimers() {
  KillTimer(refresh_.id);
  KillTimer(idle_.id);
}

void Controller::StartTimers() {
  SetTimer(refresh_.id, UINT(refresh_.period));
  SetTimer(idle_.id, UINT(idle_.period));
}

void Controller::Reattach() {
  if (toggle_) toggle_->SetWindowText(manager_.CurrentName().c_str());
  manager_.Attach(this, captions_);
}

// The rectangle is that of the whole frame, so a pointer on the title bar still counts as over the
// bar. Reattach runs only if SelectFirst reports true.
void Controller::IdleCheck(POINT pointer) {
  TWindow* frame = GetParentO();
  RECT r;
  ::GetWindowRect(frame && frame->HWindow ? frame->HWindow : HWindow, &r);
  if (!PtInRect(&r, pointer) && manager_.SelectFirst()) Reattach();
}

LRESULT Controller::EvTimer(WPARAM id, LPARAM) {
  if (int(id) == refresh_.id) {
    // The timer is set again only at the end, so a slow sync is followed by a full period.
    KillTimer(refresh_.id);
    if (slider_ && GetCapture() == slider_->HWindow) {
      // A held thumb is not pulled back, and the bar does not fall back meanwhile.
      KillTimer(idle_.id);
      SetTimer(idle_.id, UINT(idle_.period));
    } else if (SliderService::Base* s = manager_.Current()) {
      s->SyncSlider(this);
    }
    if (tools_) tools_->IdleAction(0);
    SetTimer(refresh_.id, UINT(refresh_.period));
  } else if (int(id) == idle_.id) {
    StopTimers();
    POINT p;
    GetCursorPos(&p);
    IdleCheck(p);
    StartTimers();
  }
  return 0;
}

// A left press on a child window restarts the idle time, so the service is not changed just after
// the user has reached for a control.
LRESULT Controller::EvParentNotify(WPARAM wp, LPARAM) {
  if (LOWORD(wp) == WM_LBUTTONDOWN) {
    KillTimer(idle_.id);
    SetTimer(idle_.id, UINT(idle_.period));
  }
  return DefaultProcessing();
}

LRESULT Controller::EvHScroll(WPARAM wp, LPARAM lp) {
  if (!slider_ || HWND(lp) != slider_->HWindow) return 0;
  SliderService::Base* s = manager_.Current();
  if (!s) return 0;
  StopTimers();
  int minimum, maximum;
  slider_->GetRange(minimum, maximum);
  // The position is meaningful only for the two thumb codes; TB_TOP and TB_BOTTOM use the range
  // ends instead.
  const int p = short(HIWORD(wp));
  switch (LOWORD(wp)) {
    // On a horizontal trackbar the up codes mean towards the minimum, hence StepDown.
    case TB_LINEUP:
    case TB_PAGEUP: s->StepDown(this); break;
    case TB_LINEDOWN:
    case TB_PAGEDOWN: s->StepUp(this); break;
    case TB_THUMBPOSITION:
      // Dragging only calls Track; the jump itself waits until the thumb is released.
      s->JumpTo(this, p);
      s->Track(this, p);
      break;
    case TB_THUMBTRACK: s->Track(this, p); break;
    case TB_TOP: s->JumpTo(this, minimum); break;
    case TB_BOTTOM: s->JumpTo(this, maximum); break;
    default: break;
  }
  StartTimers();
  return 0;
}

void Controller::CmToggleNext() {
  StopTimers();
  if (manager_.SelectNext()) Reattach();
  StartTimers();
}

void Controller::CmTogglePrevious() {
  StopTimers();
  if (manager_.SelectPrevious()) Reattach();
  StartTimers();
}

void Controller::CmBack() {
  StopTimers();
  if (SliderService::Base* s = manager_.Current()) s->Back(this);
  StartTimers();
}

void Controller::CmForward() {
  StopTimers();
  if (SliderService::Base* s = manager_.Current()) s->Forward(this);
  StartTimers();
}

void Controller::CmToggle() {
  StopTimers();
  // Toggle is not given the view, so the slider follows at the next refresh.
  if (SliderService::Base* s = manager_.Current()) s->Toggle();
  StartTimers();
}

void Controller::CeBack(TCommandEnabler& ce) { ce.Enable(manager_.Current() && manager_.Current()->CanStepDown()); }
void Controller::CeForward(TCommandEnabler& ce) { ce.Enable(manager_.Current() && manager_.Current()->CanStepUp()); }
void Controller::CeToggle(TCommandEnabler& ce) {
  SliderService::Base* s = manager_.Current();
  ce.Enable(s && s->HasToggle());
  // The button shows unchecked whenever the service has no toggle or no service is selected.
  ce.SetCheck(s && s->HasToggle() && s->IsOn() ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

// Only the toggle button and the slider are remembered; any other focus is stored as null, and
// RestoreFocus then gives it to the show.
void Controller::RememberFocus() {
  const HWND f = GetFocus();
  focus_ = (toggle_ && f == toggle_->HWindow) || (slider_ && f == slider_->HWindow) ? f : nullptr;
}

void Controller::RestoreFocus() {
  if (focus_ && IsWindowVisible()) {
    ::SetFocus(focus_);
  } else {
    show_.SetFocus();
  }
  // Cleared so that a remembered window is used for one restore only.
  focus_ = nullptr;
}

}  // namespace slidectl

// ---- the bar --------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PhxSlideControlBar, TFloatingFrame)
  EV_MESSAGE(WM_SYSCOMMAND, EvSysCommand),
  EV_MESSAGE(WM_SETCURSOR, EvSetCursor),
END_RESPONSE_TABLE;

PhxSlideControlBar::PhxSlideControlBar(PhxSlideWind& show, MciSound* sound)
    : TWindow(&show, "ｺﾝﾄﾛｰﾗ"), TFloatingFrame(&show, "ｺﾝﾄﾛｰﾗ", nullptr, true, 100, true), show_(show) {
  Attr.Style &= ~DWORD(WS_VISIBLE);
  DisableAutoCreate();
  controller_ = new slidectl::Controller(this, show, sound);
  SetClientWindow(controller_);
}

// The focus has to be read before disabling, which can take it away, and restored after enabling,
// since a disabled window cannot receive it.
bool PhxSlideControlBar::EnableWindow(bool enable) {
  if (!enable && controller_) controller_->RememberFocus();
  const bool r = TFloatingFrame::EnableWindow(enable);
  if (enable && controller_) controller_->RestoreFocus();
  return r;
}

LRESULT PhxSlideControlBar::EvSysCommand(WPARAM wp, LPARAM) {
  // The system uses the low four bits itself: dragging the title bar sends 0xF012, which the mask
  // turns into 0xF010, SC_MOVE.
  const UINT command = UINT(wp) & 0xFFF0;
  if (command == SC_CLOSE) {
    const HWND f = GetFocus();
    // The focus is moved before the bar is hidden, so it does not remain on an invisible window.
    if (f && (f == HWindow || IsChild(HWindow, f))) show_.SetFocus();
    Show(SW_HIDE);
    return 0;
  }
  const LRESULT r = DefaultProcessing();
  // Default processing returns when the move or size loop has ended; only then does the show get
  // the keyboard back.
  if (command == SC_MOVE || command == SC_SIZE) show_.SetFocus();
  return r;
}

LRESULT PhxSlideControlBar::EvSetCursor(WPARAM, LPARAM) {
  if (show_.IsBusy()) {
    ::SetCursor(LoadCursor(nullptr, IDC_APPSTARTING));
    // TRUE ends the cursor handling here, so the busy cursor is not replaced by the default one.
    return TRUE;
  }
  return DefaultProcessing();
}
