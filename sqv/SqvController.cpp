// The controller: a small floating dialog over the show that offers one slider service at a
// time (pictures, transition speed, the sound, the mixer's settings) through a trackbar
// with captions under its ticks, a button naming the service and a tool bar of four
// buttons; and "PhxTicText", the control that draws those captions.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "slideengine/MciSound.h"
#include "slideengine/SliderService.h"
#include "platform/Scoped.h"
#include "sqv/SqvApp.h"

namespace {

const char kTicTextClass[] = "PhxTicText";
constexpr UINT_PTR kControllerTimer = 20;
// After four seconds without use the timer takes the controller back to its first service.
constexpr UINT kControllerTimerMs = 4000;
constexpr int kTrackbarId = 12101, kTicTextId = 12102, kToolBarId = 12107, kServiceButtonId = 12108;
constexpr int kCmBack = 11004, kCmStop = 11005, kCmForward = 11006, kCmEnd = 11007;
constexpr int kLabelCount = 30, kLabelLength = 30;

// State of one label control, made in WM_CREATE, reached through the window's user data and
// deleted in WM_DESTROY. It owns its font but not the trackbar, which TicTextLink names later.
struct TicPack {
  HWND owner = nullptr;
  HWND trackbar = nullptr;
  ScopedGdiObject<HFONT> font;
  char labels[kLabelCount][kLabelLength + 1] = {};
};

// Gives null before creation, after destruction and when the record names another window, so
// callers check the result instead of the handle.
TicPack* PackOf(HWND control) {
  auto* pack = reinterpret_cast<TicPack*>(GetWindowLongPtrA(control, GWLP_USERDATA));
  return pack && pack->owner == control ? pack : nullptr;
}

void TicTextPaint(HWND control, HDC dc) {
  TicPack* pack = PackOf(control);
  if (!pack || !pack->trackbar) return;
  HGDIOBJ oldFont = SelectObject(dc, pack->font.Get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(control) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  RECT client;
  GetClientRect(control, &client);
  const int ticks = int(SendMessageA(pack->trackbar, TBM_GETNUMTICS, 0, 0));
  // The trackbar counts its two end ticks, but TBM_GETTICPOS numbers just those between them. With
  // 7 ticks there are 5 captions; a count below 2 gives 0, and captions past 30 are cut off.
  const int labels = std::min(std::max(ticks - 2, 0), kLabelCount);
  std::vector<int> x(size_t(labels) + 1), widths(size_t(labels) + 1);
  std::vector<SIZE> sizes(size_t(labels) + 1);
  for (int i = 0; i < labels; ++i) {
    POINT p{int(SendMessageA(pack->trackbar, TBM_GETTICPOS, WPARAM(i), 0)), 0};
    MapWindowPoints(pack->trackbar, control, &p, 1);
    x[size_t(i)] = p.x;
    SIZE size{};
    // An empty caption keeps width 0, which PlaceTicLabels takes as nothing to draw.
    if (pack->labels[i][0]) GetTextExtentPoint32A(dc, pack->labels[i], int(strlen(pack->labels[i])), &size);
    widths[size_t(i)] = size.cx;
  }
  std::vector<TicPlacement> placed(size_t(labels) + 1);
  const int n = PlaceTicLabels(client.left, client.right, x.data(), widths.data(), labels, placed.data());
  for (int k = 0; k < n; ++k) {
    const TicPlacement& p = placed[size_t(k)];
    RECT r{p.left, client.top, p.left + widths[size_t(p.index)], client.bottom};
    DrawTextA(dc, pack->labels[p.index], -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX);
  }
  // Put back before return: a font still selected into a device context must not be deleted with
  // the pack.
  SelectObject(dc, oldFont);
}

LRESULT CALLBACK TicTextProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      auto* pack = new TicPack;
      pack->owner = control;
      pack->font.Reset(CreateFontA(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_CHARACTER_PRECIS, CLIP_DEFAULT_PRECIS,
                               PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, "Small Fonts"));
      SetWindowLongPtrA(control, GWLP_USERDATA, LONG_PTR(pack));
      return 0;
    }
    case WM_DESTROY: {
      TicPack* pack = PackOf(control);
      SetWindowLongPtrA(control, GWLP_USERDATA, 0);
      if (pack) {
        delete pack;
      }
      return 0;
    }
    case WM_ENABLE:
      InvalidateRect(control, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(control, &r);
      FillRect(HDC(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(control, &ps);
      TicTextPaint(control, dc);
      EndPaint(control, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(control, message, wParam, lParam);
  }
}

// The trackbar and the tick-label control as the services drive them.
class TrackbarView : public SliderService::SliderView {
 public:
  void Set(HWND trackbar) { trackbar_ = trackbar; }
  void ClearTicks() override { SendMessageA(trackbar_, TBM_CLEARTICS, FALSE, 0); }
  // Both ends travel as 16-bit halves of one parameter, so a range has to fit in 16 bits.
  void SetRange(int minimum, int maximum) override { SendMessageA(trackbar_, TBM_SETRANGE, FALSE, MAKELPARAM(minimum, maximum)); }
  void SetTick(int position) override { SendMessageA(trackbar_, TBM_SETTIC, 0, position); }
  int Position() const override { return int(SendMessageA(trackbar_, TBM_GETPOS, 0, 0)); }
  void SetPosition(int position) override { SendMessageA(trackbar_, TBM_SETPOS, TRUE, position); }

 private:
  HWND trackbar_ = nullptr;
};

class TicTextView : public SliderService::CaptionView {
 public:
  void Set(HWND control) { control_ = control; }
  void ClearCaptions() override { TicTextClear(control_); }
  void SetCaption(int index, const char* text) override { TicTextSet(control_, index, text); }

 private:
  HWND control_ = nullptr;
};

// show comes before manager so that it is destroyed after it: the manager was set up with a
// reference to it.
struct Controller {
  std::unique_ptr<SliderService::CommandShow> show;
  SliderService::Manager manager;
  TrackbarView trackbar;
  TicTextView captions;
  HWND dialog = nullptr, toolbar = nullptr;
  bool captured = false;
  // The controller was just activated by a click: the focus was elsewhere before it, though
  // the activation has already moved it into the controller.
  bool clickActivated = false;
};
std::unique_ptr<Controller> gController;

SliderService::Base* Current() { return gController ? gController->manager.Current() : nullptr; }

void StartTimer(HWND dialog) { SetTimer(dialog, kControllerTimer, kControllerTimerMs, nullptr); }
void StopTimer(HWND dialog) { KillTimer(dialog, kControllerTimer); }

// Compares first so that frequent updates do not repaint controls whose state stays the same.
void SetEnabled(HWND window, bool enable) {
  if (window && (IsWindowEnabled(window) != FALSE) != enable) EnableWindow(window, enable);
}

// Brings slider, labels and buttons in line with the current service. A hidden dialog is left
// alone, so callers show the window first and update afterwards.
void UpdateController(HWND dialog) {
  if (!IsWindowVisible(dialog)) return;
  SliderService::Base* s = Current();
  if (!s) return;
  if (s->SyncSlider(&gController->trackbar)) {
    StopTimer(dialog);
    StartTimer(dialog);
  }
  // A service whose toggle is on counts as stopped: slider, labels, Back and Forward are disabled,
  // and the stop button stays pressed.
  const bool stopped = s->HasToggle() && s->IsOn();
  SetEnabled(GetDlgItem(dialog, kTrackbarId), !stopped);
  SetEnabled(GetDlgItem(dialog, kTicTextId), !stopped);
  if (HWND bar = gController->toolbar) {
    auto enable = [bar](int command, bool on) {
      if ((SendMessageA(bar, TB_ISBUTTONENABLED, command, 0) != 0) != on) SendMessageA(bar, TB_ENABLEBUTTON, command, on);
    };
    enable(kCmStop, s->HasToggle());
    enable(kCmBack, s->CanStepDown() && !stopped);
    enable(kCmForward, s->CanStepUp() && !stopped);
    if ((SendMessageA(bar, TB_ISBUTTONCHECKED, kCmStop, 0) != 0) != stopped)
      SendMessageA(bar, TB_CHECKBUTTON, kCmStop, stopped);
  }
}

// Shows the service just selected: its name on the button, its range and captions through the two
// views. The labels are repainted even if their texts match, since the ticks may have moved. The
// timer starts again last, giving the new service its full time.
void RefreshService(HWND dialog) {
  StopTimer(dialog);
  SetDlgItemTextA(dialog, kServiceButtonId, gController->manager.CurrentName().c_str());
  gController->manager.Attach(&gController->trackbar, &gController->captions);
  InvalidateRect(GetDlgItem(dialog, kTicTextId), nullptr, TRUE);
  StartTimer(dialog);
}

RECT ChildRect(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void MoveChild(HWND dialog, int id, const RECT& r) {
  MoveWindow(GetDlgItem(dialog, id), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void GrowDialog(HWND dialog, int dx, int dy) {
  RECT w;
  GetWindowRect(dialog, &w);
  SetWindowPos(dialog, nullptr, 0, 0, w.right - w.left + dx, w.bottom - w.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void InitController(HWND dialog) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  SetWindowTextA(dialog, "ﾃﾞｼﾞｶﾒVelmora･ｽﾗｲﾄﾞｺﾝﾄﾛｰﾗ");
  SetWindowPos(dialog, nullptr, GetSystemMetrics(SM_CXSCREEN) / 10, GetSystemMetrics(SM_CYSCREEN) / 10, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT button = ChildRect(dialog, kServiceButtonId);
  if (button.left <= 115) {
    // Keeps the button's left edge at 115 or more. From 90, d is 25: the button moves right by 25
    // while trackbar, label strip and dialog widen by 25.
    const int d = 115 - button.left;
    OffsetRect(&button, d, 0);
    MoveChild(dialog, kServiceButtonId, button);
    for (int id : {kTrackbarId, kTicTextId}) {
      RECT r = ChildRect(dialog, id);
      r.right += d;
      MoveChild(dialog, id, r);
    }
    GrowDialog(dialog, d, 0);
  }
  // Four pictures serve five entries, as the separator uses none. TBSTYLE_CHECK makes the stop
  // button stay down until pressed again or cleared by UpdateController.
  static const TBBUTTON buttons[5] = {
      {0, kCmBack, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
      {1, kCmStop, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, 0},
      {2, kCmForward, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
      {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
      {3, kCmEnd, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
  };
  HWND bar = CreateToolbarEx(dialog, WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN | TBSTYLE_FLAT,
                             kToolBarId, 4, Sqv().instance, kSqvToolBitmap, buttons, 5, 16, 16, 16, 16, sizeof(TBBUTTON));
  gController->toolbar = bar;
  if (bar) {
    SIZE size{};
    SendMessageA(bar, TB_GETMAXSIZE, 0, LPARAM(&size));
    RECT client;
    GetClientRect(dialog, &client);
    RECT tool{0, client.bottom - size.cy, size.cx, client.bottom};
    const RECT tic = ChildRect(dialog, kTicTextId);
    // If the bar would cover the tick labels, the dialog grows by the label height d and the bar
    // moves down by it. With d = 14 the button's top drops 4 and its bottom 14; with d = 3 it
    // moves by 3, unchanged in height.
    if (tool.top < tic.bottom) {
      const int d = tic.bottom - tic.top;
      GrowDialog(dialog, 0, d);
      OffsetRect(&tool, 0, d);
      RECT b = ChildRect(dialog, kServiceButtonId);
      if (d > 3) {
        OffsetRect(&b, 0, 4);
        b.bottom += d - 4;
      } else {
        OffsetRect(&b, 0, d);
      }
      MoveChild(dialog, kServiceButtonId, b);
    }
    MoveWindow(bar, tool.left, tool.top, tool.right - tool.left, tool.bottom - tool.top, TRUE);
  }
  gController->trackbar.Set(GetDlgItem(dialog, kTrackbarId));
  gController->captions.Set(GetDlgItem(dialog, kTicTextId));
  RefreshService(dialog);
  HWND serviceButton = GetDlgItem(dialog, kServiceButtonId);
  // Dialog controls carry this style by default; with it set, a right click on the button would
  // not reach the dialog as WM_PARENTNOTIFY.
  SetWindowLongPtrA(serviceButton, GWL_EXSTYLE, GetWindowLongPtrA(serviceButton, GWL_EXSTYLE) & ~WS_EX_NOPARENTNOTIFY);
  TicTextLink(GetDlgItem(dialog, kTicTextId), GetDlgItem(dialog, kTrackbarId));
  UpdateController(dialog);
}

// Turns trackbar notifications into service calls. The timer rests from the first notification
// until TB_ENDTRACK, so a long drag cannot switch the service under the user's hand.
void OnScroll(HWND dialog, WPARAM wParam, HWND from) {
  if (from != GetDlgItem(dialog, kTrackbarId)) return;
  SliderService::Base* s = Current();
  if (!s) return;
  TrackbarView* view = &gController->trackbar;
  StopTimer(dialog);
  const int position = short(HIWORD(wParam));
  switch (LOWORD(wParam)) {
    case TB_LINEUP: case TB_PAGEUP: s->StepDown(view); break;
    case TB_LINEDOWN: case TB_PAGEDOWN: s->StepUp(view); break;
    case TB_THUMBPOSITION: s->JumpTo(view, position); break;
    case TB_THUMBTRACK: s->Track(view, position); break;
    case TB_TOP: s->JumpTo(view, int(SendMessageA(from, TBM_GETRANGEMIN, 0, 0))); break;
    case TB_BOTTOM: s->JumpTo(view, int(SendMessageA(from, TBM_GETRANGEMAX, 0, 0))); break;
    case TB_ENDTRACK:
      StartTimer(dialog);
      UpdateController(dialog);
      break;
    default: break;
  }
}

void SetButtonPushed(HWND dialog, bool pushed) {
  SendDlgItemMessageA(dialog, kServiceButtonId, BM_SETSTATE, pushed, 0);
}

INT_PTR CALLBACK ControllerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      gController->dialog = dialog;
      InitController(dialog);
      return TRUE;
    case WM_COMMAND: {
      INT_PTR handled = TRUE;
      SliderService::Base* s = Current();
      TrackbarView* view = &gController->trackbar;
      switch (LOWORD(wParam)) {
        case IDCANCEL: ShowWindow(dialog, SW_HIDE); break;
        case kCmBack:
          StopTimer(dialog);
          if (s) s->Back(view);
          StartTimer(dialog);
          break;
        case kCmStop:
          StopTimer(dialog);
          if (s && gController->toolbar) s->Toggle();
          UpdateController(dialog);
          StartTimer(dialog);
          break;
        case kCmForward:
          StopTimer(dialog);
          if (s) s->Forward(view);
          StartTimer(dialog);
          break;
        case kCmEnd:
          StopTimer(dialog);
          // Posted rather than sent, so this handler finishes before the show closes. The dialog's
          // own WM_CLOSE arrives as IDCANCEL by default and hides it.
          PostMessageA(GetWindow(dialog, GW_OWNER), WM_CLOSE, 0, 0);
          PostMessageA(dialog, WM_CLOSE, 0, 0);
          break;
        case kServiceButtonId:
          if (gController->manager.SelectNext()) RefreshService(dialog);
          break;
        default:
          handled = FALSE;
          break;
      }
      UpdateController(dialog);
      return handled;
    }
    case WM_TIMER:
      if (wParam != kControllerTimer) return FALSE;
      // A hidden dialog keeps its service; a visible one falls back to the first. The timer keeps
      // running, so UpdateController also picks up changes made outside the controller.
      if (IsWindowVisible(dialog) && gController->manager.SelectFirst()) RefreshService(dialog);
      UpdateController(dialog);
      return TRUE;
    case WM_HSCROLL:
      OnScroll(dialog, wParam, HWND(lParam));
      return TRUE;
    case WM_ACTIVATE:
      gController->clickActivated = LOWORD(wParam) == WA_CLICKACTIVE;
      return FALSE;
    case WM_PARENTNOTIFY:
      // A right press on the service button steps to the previous service. Button controls do not
      // act on the right button, so the dialog imitates the press itself: it captures the mouse,
      // shows the button down and waits for WM_RBUTTONUP.
      if (LOWORD(wParam) == WM_RBUTTONDOWN) {
        POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
        HWND button = GetDlgItem(dialog, kServiceButtonId);
        const bool fromOutside = gController->clickActivated;
        // Used up by this press, so the click that activates the dialog merely gives it the focus
        // and the next one counts.
        gController->clickActivated = false;
        if (ChildWindowFromPoint(dialog, p) == button) {
          // Read before SetFocus, which puts the focus inside the dialog and would make the test
          // below pass regardless.
          HWND before = GetFocus();
          SetFocus(button);
          if (!fromOutside && before && (before == dialog || IsChild(dialog, before))) {
            // The press went to the button; capture brings the moves and the release to the
            // dialog, even outside it.
            SetCapture(dialog);
            gController->captured = true;
            SetButtonPushed(dialog, true);
            StopTimer(dialog);
          }
        }
      }
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
      return TRUE;
    case WM_MOUSEMOVE:
      if (gController->captured) {
        POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
        SetButtonPushed(dialog, ChildWindowFromPoint(dialog, p) == GetDlgItem(dialog, kServiceButtonId));
      }
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
      gController->clickActivated = false;
      return FALSE;
    case WM_RBUTTONUP:
      if (gController->captured) {
        gController->captured = false;
        ReleaseCapture();
        StartTimer(dialog);
        SetButtonPushed(dialog, false);
        if (gController->manager.SelectPrevious()) RefreshService(dialog);
        UpdateController(dialog);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// Places the first label, then the last, then those between from left to right as far as they fit,
// and returns how many. out needs room for labels entries and is filled in that order, not by
// position. For span 0 to 200, width 40 and ticks at 10, 60, 100 and 190, the first goes to 0 and
// the last to 160; the label at 60 would start at 40, before the free 44, and is dropped; the one
// at 100 goes to 80.
int PlaceTicLabels(int spanLeft, int spanRight, const int* tickX, const int* widths, int labels, TicPlacement* out) {
  int placed = 0;
  bool open = true;
  if (labels > 0 && widths[0] > 0) {
    const int left = std::max(tickX[0] - widths[0] / 2, spanLeft);
    if (left + widths[0] > spanRight) {
      open = false;
    } else {
      out[placed++] = {0, left};
      spanLeft = left + widths[0] + 4;
    }
  }
  const int last = labels - 1;
  if (open && last >= 0 && widths[last] > 0) {
    const int right = std::min(tickX[last] + widths[last] / 2, spanRight);
    const int left = right - widths[last];
    // With a single label first and last are the same; the free span now begins behind it, so it
    // fails here and is not placed twice.
    if (left > spanLeft) {
      out[placed++] = {last, left};
      spanRight = left - 4;
    } else {
      // No room for the last label means none of the middle ones is tried.
      open = false;
    }
  }
  // The loop reaches last again, but a placed last label cannot fit before its own left edge.
  for (int i = 1; open && i <= last; ++i) {
    if (widths[i] <= 0) continue;
    const int left = tickX[i] - widths[i] / 2;
    if (left >= spanLeft && left + widths[i] <= spanRight) {
      out[placed++] = {i, left};
      spanLeft = left + widths[i] + 4;
    }
  }
  return placed;
}

bool RegisterTicText(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = TicTextProc;
  wc.hInstance = instance;
  wc.lpszClassName = kTicTextClass;
  return RegisterClassA(&wc) != 0;
}

void UnregisterTicText(HINSTANCE instance) { UnregisterClassA(kTicTextClass, instance); }

void TicTextLink(HWND control, HWND trackbar) {
  if (TicPack* pack = PackOf(control)) pack->trackbar = trackbar;
}

void TicTextClear(HWND control) {
  if (TicPack* pack = PackOf(control)) {
    std::memset(pack->labels, 0, sizeof pack->labels);
    InvalidateRect(control, nullptr, TRUE);
  }
}

void TicTextSet(HWND control, int index, const char* text) {
  TicPack* pack = PackOf(control);
  if (!pack || index < 0 || index >= kLabelCount) return;
  // lstrcpynA cuts to 30 bytes and adds the closing zero; null text clears the caption.
  lstrcpynA(pack->labels[index], text ? text : "", kLabelLength + 1);
  InvalidateRect(control, nullptr, TRUE);
}

// The record has to exist before the dialog is created, because WM_INITDIALOG already uses it and
// the selected service. With no service to offer there is no controller at all.
void CreateController(HWND main) {
  gController = std::make_unique<Controller>();
  gController->show = std::make_unique<SliderService::CommandShow>(main, SlideCommandId());
  gController->manager.Setup(ShowSound(), main, *gController->show);
  if (!gController->manager.SelectFirst()) {
    gController.reset();
    return;
  }
  HWND dialog = CreateDialogParamA(Sqv().instance, MAKEINTRESOURCEA(kSqvControllerDialog), main, ControllerProc, 0);
  SetControllerWindow(dialog);
  const SlideSettings* first = FirstSettings();
  if (dialog && first && first->showController) {
    ShowWindow(dialog, SW_SHOW);
    UpdateController(dialog);
  } else {
    if (dialog) ShowWindow(dialog, SW_HIDE);
    SetActiveWindow(main);
  }
}

// The dialog has to be gone before this runs: ControllerProc uses the record without testing for
// it.
void DestroyControllerServices() {
  SetControllerWindow(nullptr);
  gController.reset();
}

// Works in screen coordinates. A dialog already under the point appears where it was; otherwise it
// is centred there: one of 200 by 100 pixels at (500, 400) gets its corner at (400, 350).
void ToggleController(POINT at) {
  HWND dialog = ControllerWindow();
  if (!dialog) return;
  if (IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    return;
  }
  RECT r;
  GetWindowRect(dialog, &r);
  if (!PtInRect(&r, at)) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(dialog, nullptr, at.x - w / 2, at.y - h / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  }
  ShowControllerWindow();
}

void ShowControllerWindow() {
  HWND dialog = ControllerWindow();
  if (!dialog) return;
  ShowWindow(dialog, SW_SHOW);
  UpdateController(dialog);
}

void HandFocusToController(HWND previous) {
  HWND dialog = ControllerWindow();
  // Focus coming from the controller itself is not sent back, so the user can still leave it for
  // the show.
  if (dialog && IsWindowVisible(dialog) && previous != dialog && !IsChild(dialog, previous)) SetFocus(dialog);
}
