/*
 * Runs the show as a screen-sized popup that asks the preparation thread for slides, receives them
 * as posted messages and brings them on with a transition or a plain repaint. In automatic mode a
 * one-second countdown releases the next slide; in manual mode it is fetched ahead and kept until
 * the user moves on. currentItem_ is the photo the show has moved to, current_ the slide on screen
 * and pending_ one that came early. A received slide must be answered with SignalTaken, or the
 * thread goes on waiting.
 */
#include "phx/slideshow/PhxSlideWind.h"

#include <algorithm>

#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxStrings.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "slidefiles/SlideTiming.h"
#include "slidefiles/SlideTitles.h"
#include "phx/slideshow/PhxSlideControlBar.h"
#include "slideengine/PhxSlideDraw.h"
#include "slideengine/PhxSlideFrame.h"
#include "phx/slideshow/PhxSlideMake.h"
#include "slideengine/SlideShowMessages.h"
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"
#include "rtxcom3/ScreenDither.h"

namespace {

constexpr UINT_PTR kCountdownTimer = 1;
constexpr int kContextMenu = 54;
constexpr int kFrameWaitMs = 20;
constexpr UINT kShowControlBarMessage = WM_APP + 1;

// Counts the live PhxSlideLock objects, so locks may nest: the window is disabled when the count
// goes from 0 to 1 and enabled again when it returns to 0.
int gSlideLocks = 0;
PhxSlideWind* gSlideWindow = nullptr;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }
RECT Union(const RECT& a, const RECT& b) {
  RECT u;
  UnionRect(&u, &a, &b);
  return u;
}

}  // namespace

PhxSlideLock::PhxSlideLock() {
  if (gSlideLocks++ == 0 && gSlideWindow) gSlideWindow->EnableWindow(false);
}
PhxSlideLock::~PhxSlideLock() {
  if (--gSlideLocks == 0 && gSlideWindow) gSlideWindow->EnableWindow(true);
}
bool PhxSlideLock::IsHeld() { return gSlideLocks > 0; }

DEFINE_RESPONSE_TABLE1(PhxSlideWind, RMciWindow)
  EV_MESSAGE(WM_CLOSE, EvClose),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDown),
  EV_MESSAGE(WM_TIMER, EvTimer),
  EV_MESSAGE(WM_PALETTECHANGED, EvPaletteChanged),
  EV_MESSAGE(WM_QUERYNEWPALETTE, EvQueryNewPalette),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd),
  EV_MESSAGE(WM_SETCURSOR, EvSetCursor),
  EV_MESSAGE(WM_CONTEXTMENU, EvContextMenu),
  EV_MESSAGE(kShowControlBarMessage, EvShowControlBar),
  EV_COMMAND(kCmSlidePrevious, CmPrevious),
  EV_COMMAND(kCmSlidePause, CmPause),
  EV_COMMAND(kCmSlideNext, CmNext),
  EV_COMMAND(kCmSlideEnd, CmEnd),
  EV_COMMAND_ENABLE(kCmSlidePrevious, CePrevious),
  EV_COMMAND_ENABLE(kCmSlideNext, CeNext),
  EV_REGISTERED(kSetupSlideDrawMessage, OnSlideReady),
  EV_REGISTERED(kEffectSlideDrawMessage, OnTransitionDone),
END_RESPONSE_TABLE;

// Members are initialised in declaration order, whatever the order here: settings_ and items_ read
// in_, so in_ has to be declared ahead of them. An empty photo list raises from items_ before this
// window is created.
PhxSlideWind::PhxSlideWind(TWindow* parent, PhxSlideShowInput input, int start, int direction)
    : TWindow(parent, nullptr),
      RMciWindow(parent),
      in_(std::move(input)),
      settings_(*in_.settings),
      items_(in_.items, settings_.repeat != 0, start),
      direction_(direction),
      autoAdvance_(settings_.autoAdvance == 1),
      countdown_(settings_.intervalSeconds) {
  Attr.Style = WS_POPUP;
  Attr.X = 0;
  Attr.Y = 0;
  Attr.W = GetSystemMetrics(SM_CXSCREEN);
  Attr.H = GetSystemMetrics(SM_CYSCREEN);
  SetBkgndColor(TColor(settings_.backgroundColor));
  SetSlideCaptionColour(settings_.backgroundColor);
  speed = SpeedToPercent(settings_);
  if (settings_.useFrame) {
    frame_ = std::make_unique<PhxSlideFrame>(settings_.frameName, in_.palette);
    frame_->SetBackground(settings_.backgroundColor);
    frame_->PrepareStrips();
  }
  const UINT message = RegisterWindowMessageA(kSetupSlideDrawMessage);
  if (!message) throw PhxException(kMsgCannotShow);
  // A maker supplied by the caller is kept. The one made here copies the source but not what it
  // points to, so settings_ and the frame must outlive the thread.
  if (!in_.maker) {
    PhxSlideSource source;
    source.settings = &settings_;
    source.palette = in_.palette;
    source.frame = frame_.get();
    RECT desktop;
    ::GetClientRect(GetDesktopWindow(), &desktop);
    source.screenWidth = Width(desktop);
    source.screenHeight = Height(desktop);
    in_.maker = MakePhotoSlideMaker(source);
  }
  // The thread learns the window's handle once it exists (SetupWindow).
  thread_ = std::make_unique<PhxSlideThread>(nullptr, message, in_.maker);
}

PhxSlideWind::~PhxSlideWind() {
  if (gSlideWindow == this) gSlideWindow = nullptr;
  pending_.reset();
  current_.reset();
  // The thread goes before the frame, because its maker may be reading the frame until the thread
  // has ended.
  thread_.reset();
  frame_.reset();
  transition_.reset();
  if (drawDc_) {
    if (drawDcOldPalette_) SelectPalette(drawDc_, drawDcOldPalette_, TRUE);
    // Taken when the show starts and shared with the transition threads for the window's
    // whole life, so it is given back here, after the threads are gone.
    ReleaseDC(HWindow, drawDc_);
  }
  if (hasDrawLock_) DeleteCriticalSection(&drawLock_);
}

void PhxSlideWind::GetWindowClass(WNDCLASSA& wc) {
  TWindow::GetWindowClass(wc);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
}

bool PhxSlideWind::EnableWindow(bool enable) {
  const bool r = TWindow::EnableWindow(enable);
  if (bar_ && bar_->HWindow) bar_->EnableWindow(enable);
  if (enable && !bar_) SetFocus();
  return r;
}

// The bar is made hidden and placed from the settings; without it the show goes on.
void PhxSlideWind::MakeControlBar() {
  try {
    bar_ = new PhxSlideControlBar(*this, sound_ ? &sound_->Sound() : nullptr);
    bar_->Create();
    const TRect bar = bar_->GetWindowRect();
    const POINT at = PlaceControlBar(GetClientRect(), SIZE{bar.Width(), bar.Height()},
                                     POINT{settings_.controllerLeft, settings_.controllerTop});
    bar_->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } catch (...) {
    delete bar_;
    bar_ = nullptr;
  }
}

void PhxSlideWind::ShowControlBar() {
  if (bar_ && bar_->HWindow) bar_->Show(SW_SHOWNA);
}

// The host dialog shows itself once the show is set up, and the display then puts the
// dialog and the show over a bar shown before; shown from the show's queue, the bar comes
// up over both, as S brings it.
void PhxSlideWind::ShowControlBarWhenUp() {
  if (bar_ && bar_->HWindow) PostMessage(kShowControlBarMessage);
}

LRESULT PhxSlideWind::EvShowControlBar(WPARAM, LPARAM) {
  ShowControlBar();
  return 0;
}

void PhxSlideWind::SetupWindow() {
  TWindow::SetupWindow();
  gSlideWindow = this;
  // The handle must be set before Start, since the thread posts its finished slides to it.
  thread_->SetWindow(HWindow);
  currentItem_ = SeekItem(items_.At(0), +1);
  if (!thread_->Start()) {
    {
      PhxSlideLock lock;
      ShowMessageRes(kMsgCannotShow, HWindow);
    }
    PostMessage(WM_CLOSE);
    return;
  }
  if (!currentItem_) return;
  thread_->RequestItem(currentItem_);
  if (in_.titles && HasTitlePage(in_.titles)) {
    countdown_ = settings_.intervalSeconds;
    // In manual mode the title page stays between 3 and 10 seconds: an interval of 1 gives 3, 30
    // gives 10 and 5 stays 5.
    if (!autoAdvance_) countdown_ = std::min(std::max(countdown_, 3), 10);
    SetTimer(kCountdownTimer, 1000);
  } else {
    openingPage_ = false;
    // Without a title page the first slide is released at once: the thread posts it as soon as it
    // is made, and the busy cursor shows until then.
    thread_->SignalReady();
    SetBusyCursor(true);
  }
  // The sound plays at once; a failure was shown and the show runs silent.
  if (settings_.soundSource == 1) sound_ = PlayFileSound(settings_.soundFile);
  if (settings_.soundSource == 2) sound_ = PlayCdSound(settings_.startTrack);
  MakeControlBar();
  if (!settings_.effectsOff) {
    drawDc_ = GetDC(HWindow);
    if (drawDc_) {
      if (in_.palette) {
        drawDcOldPalette_ = SelectPalette(drawDc_, in_.palette, TRUE);
        RealizePalette(drawDc_);
      }
      InitializeCriticalSection(&drawLock_);
      hasDrawLock_ = true;
    }
  }
  ime_.Attach(HWindow);
}

// The bar's place goes into the settings before the bar goes with the window's children.
void PhxSlideWind::Destroy(int retVal) {
  if (bar_ && bar_->HWindow) {
    const TRect r = bar_->GetWindowRect();
    settings_.controllerLeft = r.left;
    settings_.controllerTop = r.top;
  }
  TWindow::Destroy(retVal);
}

void PhxSlideWind::CleanupWindow() {
  if (!cleanedUp_) {
    cleanedUp_ = true;
    ime_.Restore();
    sound_.reset();
    KillTimer(kCountdownTimer);
    // The thread is stopped first: after that it can post nothing, so the loop below empties the
    // queue for good, and the Resume in StopTransition just returns -1.
    thread_->Stop();
    StopTransition();
    // A slide posted but not yet received is the window's to free.
    MSG m;
    const UINT ready = SetupSlideDrawMessage();
    while (PeekMessageA(&m, HWindow, ready, ready, PM_REMOVE)) delete reinterpret_cast<PhxSlideDraw*>(m.lParam);
    if (Parent && Parent->HWindow) ::PostMessageA(Parent->HWindow, WM_CLOSE, 0, 0);
  }
  if (gSlideWindow == this) gSlideWindow = nullptr;
  TWindow::CleanupWindow();
}

// A repeated sound starts again when it has played to its end: a file from its start, a CD
// from the show's start track (reopening the drive alone would play from wherever it
// stands). One that does not play again (its failure was shown) stays closed: the control
// bar's "音の再生" service holds it until the show ends.
void PhxSlideWind::OnMciSuccessful(MCIDEVICEID device) {
  if (!sound_ || !sound_->IsDevice(device) || !settings_.repeatSound) return;
  sound_->Close();
  if (sound_->IsCd())
    sound_->PlayTrack(settings_.startTrack);
  else
    sound_->PlayFile();
}

// ---- the list ------------------------------------------------------------------------------

// On the opening page the first photo is still to come: Next goes to it.
bool PhxSlideWind::HasNext() const {
  const int i = CurrentIndex();
  if (i < 0) return false;
  if (openingPage_ && !current_) return true;
  return i + 1 < items_.Count() || items_.Repeats();
}

bool PhxSlideWind::HasPrevious() const { return CurrentIndex() > 0 || items_.Repeats(); }

// Puts the cursor on the entry, or on 0 when it is not in the list, then lets CheckItem move past
// unreachable photos. On an exception it shows the error, posts the close and returns null, so
// callers have to allow for null.
PhxItemInfo* PhxSlideWind::SeekItem(PhxItemInfo* entry, int direction) {
  try {
    const int i = items_.IndexOf(entry);
    items_.SetCursor(i < 0 ? 0 : i);
    return CheckItem(direction);
  } catch (...) {
    ShowSlideError();
    PostMessage(WM_CLOSE);
    return nullptr;
  }
}

PhxItemInfo* PhxSlideWind::CheckItem(int direction) {
  PhxItemInfo* entry = items_.At(items_.Cursor());
  if (!entry || in_.albumKind != 1) return entry;
  // Reference albums: photos live elsewhere; unreachable ones are skipped in the direction.
  PhxItemInfo* first = entry;
  for (;;) {
    bool reachable;
    {
      PhxSlideLock lock;
      reachable = entry->CheckReachable(true);
    }
    if (reachable) return entry;
    entry = direction > 0 ? items_.Next() : items_.Previous();
    // Being back at the first photo means a full round found none reachable; null means the end of
    // a list that does not repeat. Either way the exception ends the show through SeekItem.
    if (!entry || entry == first) throw PhxException(kMsgNothingToShow);
  }
}

PhxItemInfo* PhxSlideWind::NextItem(int direction) {
  const int i = items_.IndexOf(currentItem_);
  items_.SetCursor(i < 0 ? 0 : i);
  PhxItemInfo* next = direction > 0 ? items_.Next() : items_.Previous();
  return next ? SeekItem(next, direction) : nullptr;
}

// ---- slides arriving ---------------------------------------------------------------------

LRESULT PhxSlideWind::OnSlideReady(WPARAM wp, LPARAM lp) {
  openingPage_ = false;
  auto* slide = reinterpret_cast<PhxSlideDraw*>(lp);
  if (wp) {
    delete slide;
    ShowMessageLocked("スライドデータが作成できませんでした。");
    PostMessage(WM_CLOSE);
    thread_->SignalTaken();
    return 0;
  }
  if (autoAdvance_)
    ShowSlideAuto(slide);
  else
    ShowSlideManual(slide);
  return 0;
}

void PhxSlideWind::RestartTimer() { SetTimer(kCountdownTimer, 1000); }

void PhxSlideWind::ShowSlideAuto(PhxSlideDraw* slide) {
  if (slide) {
    ShowSlide(slide);
    SetBusyCursor(false);
    // ShowSlide has made current_ the owner of the slide, so the pointer is still valid here.
    currentItem_ = slide->Entry();
    // At the end of the list NextItem gives null and the request is empty; once the countdown
    // releases it, a null slide comes back and closes the show.
    thread_->RequestItem(NextItem(direction_));
    // The interval counts from the moment the slide goes up, not from when it was asked for.
    RestartTimer();
  } else {
    // The end of a list that does not repeat.
    current_.reset();
    PostMessage(WM_CLOSE);
  }
  thread_->SignalTaken();
}

void PhxSlideWind::ShowSlideManual(PhxSlideDraw* slide) {
  if (!slide || slide->Entry() != currentItem_) {
    // A slide for another photo than the current one has come early and waits here until GoTo
    // wants it; the reset frees any older one.
    if (slide) pending_.reset(slide);
  } else {
    SetBusyCursor(false);
    ShowSlide(slide);
    PrepareNext(direction_);
  }
  thread_->SignalTaken();
}

// Asks for the neighbour and releases it at once, so that the thread posts it when it is made and
// ShowSlideManual can keep it. At the end of a list that does not repeat, nothing is asked for.
void PhxSlideWind::PrepareNext(int direction) {
  if (PhxItemInfo* next = NextItem(direction)) {
    thread_->RequestItem(next);
    thread_->SignalReady();
  }
}

LRESULT PhxSlideWind::EvTimer(WPARAM id, LPARAM) {
  // While paused or locked the timer is left running, so later ticks try again and the count goes
  // on from where it stood.
  if (id != kCountdownTimer || IsPaused() || PhxSlideLock::IsHeld()) return 0;
  KillTimer(kCountdownTimer);
  // An interval of 5 is counted down to 0 by the fifth tick, which releases the slide. The timer
  // then stays off until ShowSlideAuto starts it again.
  if (--countdown_ <= 0) {
    countdown_ = settings_.intervalSeconds;
    thread_->SignalReady();
    if (!autoAdvance_) SetBusyCursor(true);
  } else {
    RestartTimer();
  }
  return 0;
}

void PhxSlideWind::GoTo(int index, int direction) {
  PhxItemInfo* entry = items_.At(index);
  if (!entry) return;
  entry = SeekItem(entry, direction);
  if (!entry) return;
  KillTimer(kCountdownTimer);
  if (pending_ && pending_->Entry() == entry) {
    PhxSlideDraw* slide = pending_.release();
    if (autoAdvance_) {
      ShowSlideAuto(slide);
    } else {
      currentItem_ = entry;
      SetBusyCursor(false);
      ShowSlide(slide);
      PrepareNext(direction);
      thread_->SignalTaken();
    }
    return;
  }
  currentItem_ = entry;
  if (!autoAdvance_) {
    // RequestItem is false when the thread already has this photo as its request. After
    // PrepareNext it is released as well, so the slide arrives through OnSlideReady, where it now
    // matches currentItem_ and is shown.
    if (thread_->RequestItem(entry)) {
      thread_->SignalReady();
      SetBusyCursor(true);
    } else if (openingPage_) {
      // During the title page SetupWindow has asked for the first photo but not released it, so
      // just the signal is due.
      thread_->SignalReady();
    }
  } else {
    thread_->RequestItem(entry);
    thread_->SignalReady();
    countdown_ = settings_.intervalSeconds;
  }
}

// ---- commands and input ------------------------------------------------------------------

void PhxSlideWind::CmNext() {
  if (!HasNext()) return;
  const int i = CurrentIndex();
  if (openingPage_ && !current_)
    GoTo(i, +1);
  else
    GoTo(i + 1 >= items_.Count() ? 0 : i + 1, +1);
}

void PhxSlideWind::CmPrevious() {
  if (!HasPrevious()) return;
  const int i = CurrentIndex();
  // Index 0 gets this far on a repeating list alone, as HasPrevious refuses it otherwise: of 5
  // photos, 0 leads to 4.
  GoTo(i <= 0 ? items_.Count() - 1 : i - 1, -1);
}

void PhxSlideWind::CmPause() {
  if (autoAdvance_) paused_ = !paused_;
}

void PhxSlideWind::CmEnd() { PostMessage(WM_CLOSE); }

// The window goes; its object stays with the host dialog, which deletes it.
LRESULT PhxSlideWind::EvClose(WPARAM, LPARAM) {
  Destroy();
  return 0;
}

LRESULT PhxSlideWind::EvKeyDown(WPARAM key, LPARAM lp) {
  switch (key) {
    case VK_BACK:
    case VK_PRIOR:
    case VK_LEFT: SendMessage(WM_COMMAND, kCmSlidePrevious); break;
    case VK_SPACE:
    case VK_NEXT:
    case VK_RIGHT: SendMessage(WM_COMMAND, kCmSlideNext); break;
    case VK_ESCAPE:
    case VK_DECIMAL: SendMessage(WM_COMMAND, kCmSlideEnd); break;
    case 'S': ShowControlBar(); break;
    case 'P':
      // Only a first press: a held key does not toggle on and off.
      if ((lp & 0xFFFF) == 1 && !(lp & (1 << 30))) SendMessage(WM_COMMAND, kCmSlidePause);
      break;
    default: break;
  }
  return 0;
}

LRESULT PhxSlideWind::EvContextMenu(WPARAM, LPARAM lp) {
  if (GetCapture() == HWindow) return 0;
  // The menu pauses a running automatic show and later lifts its own pause; a pause the user had
  // set is left as it is.
  const bool pauseForMenu = autoAdvance_ && !paused_;
  if (pauseForMenu) paused_ = true;
  // The cast to short keeps the sign, which points left of or above the primary screen need: a low
  // word of 0xFFF6 is -10, not 65526.
  POINT at{short(LOWORD(lp)), short(HIWORD(lp))};
  // -1 means the menu was called up from the keyboard. It opens at the mouse, or at the window's
  // top left corner when the mouse is outside.
  if (lp == -1) {
    GetCursorPos(&at);
    RECT r;
    ::GetWindowRect(HWindow, &r);
    if (!PtInRect(&r, at)) at = POINT{r.left, r.top};
  }
  menuOpen_ = true;
  try {
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kContextMenu));
    if (!menu) throw PhxException(kMsgInternalError);
    HMENU popup = GetSubMenu(menu, 0);
    EnableMenuItem(popup, kCmSlidePrevious, MF_BYCOMMAND | (HasPrevious() ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(popup, kCmSlideNext, MF_BYCOMMAND | (HasNext() ? MF_ENABLED : MF_GRAYED));
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, HWindow, nullptr);
    DestroyMenu(menu);
  } catch (...) {
    ShowSlideError();
  }
  menuOpen_ = false;
  if (pauseForMenu) paused_ = false;
  return 0;
}

LRESULT PhxSlideWind::EvSetCursor(WPARAM, LPARAM) {
  if (menuOpen_) {
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
  }
  if (busy_) {
    ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
    return TRUE;
  }
  return DefaultProcessing();
}

void PhxSlideWind::SetBusyCursor(bool busy) {
  busy_ = busy;
  if (HWindow) SendMessage(WM_SETCURSOR, WPARAM(HWindow), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  if (bar_ && bar_->HWindow) bar_->SendMessage(WM_SETCURSOR, WPARAM(bar_->HWindow), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

LRESULT PhxSlideWind::EvPaletteChanged(WPARAM wp, LPARAM) {
  // The window's own realisation brings this message back to it, and answering that could start
  // another round.
  if (HWND(wp) == HWindow || !in_.palette) return 0;
  ScopedGetDC dc(HWindow);
  HPALETTE old = SelectPalette(dc.Get(), in_.palette, TRUE);
  if (RealizePalette(dc.Get())) Invalidate(false);
  SelectPalette(dc.Get(), old, TRUE);
  return 0;
}

LRESULT PhxSlideWind::EvQueryNewPalette(WPARAM, LPARAM) {
  if (!in_.palette) return 0;
  ScopedGetDC dc(HWindow);
  // Selected as a foreground palette, unlike in EvPaletteChanged, because the window is about to
  // get the focus and may set the system colours.
  HPALETTE old = SelectPalette(dc.Get(), in_.palette, FALSE);
  const UINT changed = RealizePalette(dc.Get());
  SelectPalette(dc.Get(), old, TRUE);
  if (changed) Invalidate(false);
  return changed ? TRUE : FALSE;
}

void PhxSlideWind::ShowMessageLocked(const char* text) {
  // The message box runs its own message loop, in which timer ticks still arrive; the lock makes
  // EvTimer ignore them and disables the window.
  PhxSlideLock lock;
  ShowMessage(text, HWindow);
}

void PhxSlideWind::ShowSlideError() {
  PhxSlideLock lock;
  ShowCaughtException(HWindow);
}

// ---- showing and transitions -------------------------------------------------------------

void PhxSlideWind::ShowSlide(PhxSlideDraw* slide) {
  // The new thread object is made before the old one goes, so the two never share an
  // address and a late completion of the old one cannot pass for the new one's.
  std::unique_ptr<effect::DrawThread> fresh;
  if (drawDc_ && hasDrawLock_) fresh = std::make_unique<effect::DrawThread>(HWindow, in_.palette);
  // The old transition has to end before the next begins: both draw through drawDc_, and ending it
  // resumes the preparation thread, which StartTransition then suspends anew.
  StopTransition();
  // On false the slide has not been taken over, so the lines below give it to current_ and show it
  // with a repaint.
  if (fresh && StartTransition(std::move(fresh), slide)) return;
  StopTransition();
  Invalidate(false);
  current_.reset(slide);
}

// Gives the area a transition redraws. With equal outer rectangles the two pictures suffice:
// pictures spanning 100 to 500 and 200 to 600 across give 100 to 600 before the widening.
// Otherwise the outer rectangles are joined, and a single slide uses its own.
RECT PhxSlideWind::TransitionRect(const PhxSlideDraw* a, const PhxSlideDraw* b) const {
  RECT r{};
  if (a && b)
    r = SameRect(a->Layout().outer, b->Layout().outer) ? Union(a->Layout().picture, b->Layout().picture)
                                                        : Union(a->Layout().outer, b->Layout().outer);
  else if (a || b)
    r = (a ? a : b)->Layout().outer;
  return WidenToGrid(r);
}

void PhxSlideWind::FillBackground(HDC dc, const RECT& rect) {
  ScopedGdiObject<HBRUSH> brush(pattern_ ? CreatePatternBrush(pattern_.Get())
                                         : CreateSolidBrush(settings_.backgroundColor));
  FillRect(dc, &rect, brush.Get());
}

void PhxSlideWind::DrawSlideInto(HDC dc, const PhxSlideDraw* slide, const RECT& rect) {
  const RECT all{0, 0, Width(rect), Height(rect)};
  FillBackground(dc, all);
  if (slide) {
    POINT old;
    // Slides draw in window coordinates, while the bitmap starts at the rectangle's corner: with
    // rect.left at 200, a point at x 210 lands at 10.
    OffsetViewportOrgEx(dc, -rect.left, -rect.top, &old);
    slide->Draw(dc);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
  }
  // GDI batches calls by thread; the flush gets this thread's drawing into the bitmap before the
  // transition thread uses it.
  GdiFlush();
}

bool PhxSlideWind::StartTransition(std::unique_ptr<effect::DrawThread> t, PhxSlideDraw* slide) {
  const int effect = ChooseEffectNumber(settings_);
  if (effect < 0) return false;
  if (IsPaletteScreen() && !pattern_) {
    // The background as an 8 x 8 pattern in the realised palette, as the bitmaps show it.
    pattern_.Reset(CreateCompatibleBitmap(drawDc_, 8, 8));
    if (pattern_) {
      ScopedCreateDC m(CreateCompatibleDC(drawDc_));
      HGDIOBJ old = SelectObject(m.Get(), pattern_.Get());
      ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(settings_.backgroundColor));
      const RECT r{0, 0, 8, 8};
      FillRect(m.Get(), &r, brush.Get());
      SelectObject(m.Get(), old);
    }
  }
  t->SetEffect(effect);
  int duration = PercentToSpeed(settings_, speed);
  // At speed 0 a duration above 500 is cut by 500: 2000 becomes 1500, while 500 stays as it is.
  if (speed == 0 && duration > 500) duration -= 500;
  t->stepped = false;
  t->duration = duration;
  t->frameWait = kFrameWaitMs;
  const RECT rect = TransitionRect(current_.get(), slide);
  if (!t->Setup(kEffectSlideDrawMessage, rect, drawDc_, &drawLock_)) return false;
  if (!current_) UpdateWindow();
  DrawSlideInto(t->OldPicture().dc, current_.get(), rect);
  DrawSlideInto(t->NewPicture().dc, slide, rect);
  Invalidate(false);
  // Suspend gives -1 when the thread is not running; the flag is then false and no Resume follows,
  // which keeps the two calls in pairs.
  threadPausedForTransition_ = thread_->Suspend() >= 0;
  if (!t->Start()) {
    if (threadPausedForTransition_) thread_->Resume();
    threadPausedForTransition_ = false;
    return false;
  }
  transition_ = std::move(t);
  // The old slide can be freed now, as its picture has already been drawn into the transition's
  // own bitmap.
  current_.reset(slide);
  return true;
}

void PhxSlideWind::StopTransition() {
  if (!transition_) return;
  // transition_ is emptied first, so that a nested call finds nothing to stop.
  std::unique_ptr<effect::DrawThread> t = std::move(transition_);
  t->RequestStop();
  // The wait comes before the search of the queue, because a thread that has ended can post no
  // further completion.
  t->WaitForEnd();
  t->Release();
  // Its completion may wait in the queue: it goes with the thread.
  MSG m;
  const UINT done = EffectSlideDrawMessage();
  while (PeekMessageA(&m, HWindow, done, done, PM_NOREMOVE) && m.lParam == reinterpret_cast<LPARAM>(t.get()))
    PeekMessageA(&m, HWindow, done, done, PM_REMOVE);
  t.reset();
  if (threadPausedForTransition_) thread_->Resume();
  threadPausedForTransition_ = false;
}

LRESULT PhxSlideWind::OnTransitionDone(WPARAM, LPARAM lp) {
  // A completion posted just before the window replaced that transition must not end the
  // one running now: only the running thread's own message ends it.
  if (!transition_ || reinterpret_cast<LPARAM>(transition_.get()) != lp) return 0;
  try {
    StopTransition();
    Invalidate(false);
  } catch (...) {
    ShowSlideError();
    throw;
  }
  return 0;
}

void PhxSlideWind::Paint(TDC& dc, bool, TRect&) {
  HDC h = dc.GetHDC();
  HPALETTE oldPalette = nullptr;
  if (in_.palette) {
    oldPalette = SelectPalette(h, in_.palette, TRUE);
    RealizePalette(h);
  }
  // The running transition draws this area itself; painting there would show the finished slide
  // ahead of it.
  if (transition_ && transition_->IsRunning()) {
    const int x = transition_->X(), y = transition_->Y();
    ExcludeClipRect(h, x, y, x + transition_->Width(), y + transition_->Height());
  }
  const RECT client = GetClientRect();
  // The picture is put together in memory and copied in one go, so that the background does not
  // flash up before the slide.
  ScopedCreateDC memory(CreateCompatibleDC(h));
  ScopedGdiObject<HBITMAP> bitmap(memory.Get() ? CreateCompatibleBitmap(h, Width(client), Height(client)) : nullptr);
  if (bitmap) {
    HGDIOBJ oldBitmap = SelectObject(memory.Get(), bitmap.Get());
    HPALETTE oldMemoryPalette = in_.palette ? SelectPalette(memory.Get(), in_.palette, TRUE) : nullptr;
    ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(settings_.backgroundColor));
    FillRect(memory.Get(), &client, brush.Get());
    if (current_)
      current_->Draw(memory.Get());
    else if (openingPage_ && in_.titles)
      ScaleTitleRecords(memory.Get(), Width(client), Height(client), in_.titles);
    BitBlt(h, 0, 0, Width(client), Height(client), memory.Get(), 0, 0, SRCCOPY);
    if (oldMemoryPalette) SelectPalette(memory.Get(), oldMemoryPalette, TRUE);
    SelectObject(memory.Get(), oldBitmap);
  } else {
    // Without the memory bitmap the slide is drawn straight onto the window, and the title page is
    // left out.
    FillBackground(h, client);
    if (current_) current_->Draw(h);
  }
  if (oldPalette) SelectPalette(h, oldPalette, TRUE);
}
