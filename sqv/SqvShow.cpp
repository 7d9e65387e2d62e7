// The show on the window thread: the position in the data file, the slide commands of the
// keys and the controller, the countdown of auto-advance, slides asked of the preparation
// thread and taken when they arrive, the transition between two slides, painting through
// a back buffer, the 216-colour palette and the repeated background sound.
#include <windows.h>

#include <memory>
#include <vector>

#include "albumbase/PhxException.h"
#include "slideengine/EffectThread.h"
#include "slideengine/MciSound.h"
#include "slideengine/PhxSlideDraw.h"
#include "slideengine/PhxSlideThread.h"
#include "slideengine/SlideShowMessages.h"
#include "platform/Sjis.h"
#include "slidefiles/SlideTiming.h"
#include "slidefiles/SlideTitles.h"
#include "rtxcom3/ScreenDither.h"
#include "platform/Scoped.h"
#include "sqv/SqvApp.h"

// Runs one slide show as a state machine held in a single global state and driven by registered
// window messages. StartShow asks a worker for the first slide. Each finished slide comes back as
// a message carrying its pointer, is taken by the automatic or the manual path, and becomes the
// current slide, through a transition if effects are on. The next slide is requested right away,
// so it is prepared while the present one is viewed. The worker is suspended while a transition
// exists, so each path that drops a transition must also resume it. EndShow frees everything in an
// order that the threads and GDI selections dictate.
const char kSlideCommandMessage[] = "Phx_Slide_Command";
const char kSoundNotifiedMessage[] = "Phx_Sound_Notified";

namespace {

constexpr UINT_PTR kCountdownTimer = 1;
constexpr int kFrameWaitMs = 20;

// Belongs to the window thread; the transition thread shares only the effect DC, and the effect
// lock guards drawing on it.
struct ShowState {
  HWND controller = nullptr;
  // current is the slide that PaintShow draws; waiting holds one that arrived in manual mode
  // before the position reached it, so that GoToSlide can show it without asking the worker.
  std::unique_ptr<PhxSlideDraw> current, waiting;
  std::unique_ptr<PhxSlideThread> thread;
  ScopedGdiObject<HPALETTE> palette;
  bool autoAdvance = false, paused = false;
  // Timer ticks left before the prepared slide is called for; it matters only with auto-advance.
  int countdown = 0;
  std::unique_ptr<MciControl> sound;
  int speed = 0;
  std::unique_ptr<effect::DrawThread> transition;
  // In window coordinates, as TransitionRect worked it out for the transition now in g.transition.
  RECT transitionRect{};
  ScopedGdiObject<HBITMAP> pattern;
  HDC effectDc = nullptr;  // the window's DC while transitions draw on it (GetDC)
  CRITICAL_SECTION effectLock;
  // A CRITICAL_SECTION has no empty state to test, so this tells EndShow whether there is one to
  // delete.
  bool hasEffectLock = false;
  // In manual mode this can run ahead of the screen: GoToSlide moves it at once, while the slide
  // itself may still be in preparation.
  SlideCursor position;
  // Borrowed from Sqv() and not freed here; the worker reads it too, so it must outlive g.thread.
  SqvDocData* doc = nullptr;
  // Decides what is painted while there is no slide, whereas firstUnderPage decides what the
  // "next" command does. GoToSlide clears only the latter, so the page stays on screen until the
  // slide arrives.
  bool openingPage = false;
  // The position stands on the first slide under the opening page, not yet gone to.
  bool firstUnderPage = false;
  HWND window = nullptr;
  UINT msgCommand = 0, msgSound = 0, msgEffect = 0, msgSetup = 0;
};
ShowState g;

// Nesting depth of SqvInputLock; only the step from 0 to 1 disables a window and only the step
// back to 0 enables it.
int gInputLocks = 0;
HWND gLockedWindow = nullptr;

// Reaches the direct children only, not their own children.
void EnableWindowAndChildren(HWND window, BOOL enable) {
  EnableWindow(window, enable);
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    EnableWindow(child, enable);
}

int Interval(const SlideCursor& c) { return c.settings ? c.settings->intervalSeconds : 0; }
bool Repeats(const SlideCursor& c) { return c.settings && c.settings->repeat != 0; }
bool EffectsOff(const SlideCursor& c) { return !c.settings || c.settings->effectsOff != 0; }

// SetTimer with the same window and id replaces the running timer, so a repeated call restarts the
// second instead of adding a second timer.
void StartCountdown() { SetTimer(g.window, kCountdownTimer, 1000, nullptr); }
void StopCountdown() { KillTimer(g.window, kCountdownTimer); }

// Does not resume the worker that StartTransition suspended; callers in the running show do that
// themselves.
void StopTransition() {
  if (!g.transition) return;
  g.transition->Stop();
  g.transition->Release();
  g.transition.reset();
}

HPALETTE Make216Palette() {
  // LOGPALETTE already contains one entry, so the block is one entry larger than needed.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 216);
  auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 216;
  // A 6 x 6 x 6 colour cube in steps of 51, with index = 36 * red + 6 * green + blue. Entry 100
  // gives the levels 2, 4, 4, that is RGB(102, 204, 204); entry 215 is white.
  for (int i = 0; i < 216; ++i)
    lp->palPalEntry[i] = PALETTEENTRY{BYTE(51 * (i / 36)), BYTE(51 * ((i / 6) % 6)), BYTE(51 * (i % 6)), 0};
  return CreatePalette(lp);
}

void FillBackground(HDC dc, const RECT& rect) {
  const COLORREF colour = g.position.settings ? g.position.settings->backgroundColor : RGB(0, 0, 0);
  // On a palette screen the colour is drawn once into an 8 x 8 bitmap under the show's palette,
  // and that bitmap is the brush from then on. It is kept until EndShow and needs the effect DC;
  // without one a solid brush serves.
  if (!g.pattern && g.effectDc && IsPaletteScreen()) {
    ScopedCreateDC memory(CreateCompatibleDC(g.effectDc));
    g.pattern.Reset(CreateCompatibleBitmap(g.effectDc, 8, 8));
    if (memory && g.pattern) {
      ScopedSelectObject selected(memory.Get(), g.pattern.Get());
      HPALETTE oldPalette = SelectPalette(memory.Get(), g.palette.Get(), FALSE);
      RealizePalette(memory.Get());
      ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
      RECT all{0, 0, 8, 8};
      FillRect(memory.Get(), &all, brush.Get());
      SelectPalette(memory.Get(), oldPalette, FALSE);
    }
  }
  ScopedGdiObject<HBRUSH> brush(g.pattern ? CreatePatternBrush(g.pattern.Get()) : CreateSolidBrush(colour));
  // Declared after the brush and so destroyed before it: the brush is out of the DC by the time it
  // is deleted.
  ScopedSelectObject selected(dc, brush.Get());
  PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
}

// Slides draw at their window coordinates, but the target holds only the transition rectangle.
// Shifting the origin makes up for it: with the rectangle at (80, 40), a slide's point (100, 50)
// lands at (20, 10). A null slide leaves plain background.
void RenderSlideInto(HDC dc, const PhxSlideDraw* slide) {
  const RECT& t = g.transitionRect;
  RECT all{0, 0, t.right - t.left, t.bottom - t.top};
  FillBackground(dc, all);
  if (!slide) return;
  POINT old;
  SetWindowOrgEx(dc, t.left, t.top, &old);
  slide->Draw(dc);
  SetWindowOrgEx(dc, old.x, old.y, nullptr);
}

// Only prepares the transition; ShowSlide then fills its two pictures and starts it. On true the
// worker stays suspended until the transition is dropped; on false, exceptions included, it has
// been resumed and g.transition is empty.
bool StartTransition(const PhxSlideDraw* old, const PhxSlideDraw* fresh) {
  if (g.thread) g.thread->Suspend();
  try {
    // The slide being left decides the effect and its duration; the new one does so only when
    // nothing was shown before.
    const SlideCursor& c = old ? old->Cursor() : fresh->Cursor();
    if (!c.settings) throw SqvCancel{};
    g.transition = std::make_unique<effect::DrawThread>(g.window, g.palette.Get());
    g.transition->SetEffect(ChooseEffectNumber(*c.settings));
    int duration = PercentToSpeed(*c.settings, g.speed);
    // With speed 0, a duration of 700 becomes 200, while 500 or less stays as it is.
    if (g.speed == 0 && duration > 500) duration -= 500;
    g.transition->stepped = false;
    g.transition->duration = duration;
    g.transition->frameWait = kFrameWaitMs;
    g.transition->screenAtAnyWidth = true;
    g.transitionRect = TransitionRect(old ? &old->Layout() : nullptr, fresh ? &fresh->Layout() : nullptr);
    if (g.transition->Setup(kEffectSlideDrawMessage, g.transitionRect, g.effectDc, &g.effectLock)) return true;
  } catch (...) {
  }
  if (g.thread) g.thread->Resume();
  StopTransition();
  return false;
}

void ShowSlide(std::unique_ptr<PhxSlideDraw> fresh) {
  // A slide that comes in mid-transition cuts it short. Resuming here balances the earlier Suspend
  // before StartTransition suspends again.
  if (g.transition) {
    StopTransition();
    if (g.thread) g.thread->Resume();
  }
  if (!g.effectDc || EffectsOff(g.position)) {
    InvalidateRect(g.window, nullptr, FALSE);
  } else if (!StartTransition(g.current.get(), fresh.get())) {
    InvalidateRect(g.window, nullptr, FALSE);
  } else {
    // Carries out a paint still pending from before the first slide, so that it does not fall into
    // the transition.
    if (!g.current) UpdateWindow(g.window);
    RenderSlideInto(g.transition->OldPicture().dc, g.current.get());
    RenderSlideInto(g.transition->NewPicture().dc, fresh.get());
    // GDI batches calls per thread; the two pictures must be complete before another thread reads
    // them.
    GdiFlush();
    InvalidateRect(g.window, nullptr, FALSE);
    if (!g.transition->Start()) {
      StopTransition();
      if (g.thread) g.thread->Resume();
      InvalidateRect(g.window, nullptr, FALSE);
    }
  }
  // Replaced last, because the old slide is still needed for the transition's first picture. The
  // InvalidateRect calls above only mark the window, so the paint that follows already finds the
  // new slide here.
  g.current = std::move(fresh);
}

// Manual mode's look-ahead. The ready signal is given at once, so the slide arrives before it is
// wanted and TakeSlideManual puts it into waiting.
void RequestNeighbour() {
  SlideCursor next;
  if (g.doc->NextSlide(g.position, next) && g.thread) {
    g.thread->RequestSlide(next);
    g.thread->SignalReady();
  }
}

// Takes ownership of the pointer. A null slide that is not reported as failed means the show is
// over, and the window is closed.
void TakeSlideAuto(PhxSlideDraw* raw) {
  std::unique_ptr<PhxSlideDraw> slide(raw);
  if (!slide) {
    g.current.reset();
    PostMessageA(g.window, WM_CLOSE, 0, 0);
    return;
  }
  g.position = slide->Cursor();
  ShowSlide(std::move(slide));
  SlideCursor next;
  g.doc->NextSlide(g.position, next);
  // Requested without a ready signal: OnShowTimer gives that when the countdown runs out, and this
  // is what holds each slide for its interval.
  g.thread->RequestSlide(next);
  StartCountdown();
  g.thread->SignalTaken();
}

// Takes ownership. Only the slide at the position is shown; another one is kept in waiting,
// replacing what was there. With the position on 0, slide 0 is shown and slide 1 requested; when
// slide 1 arrives it waits, and "next" then shows it at once.
void TakeSlideManual(PhxSlideDraw* raw) {
  std::unique_ptr<PhxSlideDraw> slide(raw);
  if (!slide || slide->Cursor() != g.position) {
    if (slide) g.waiting = std::move(slide);
  } else {
    ShowSlide(std::move(slide));
    RequestNeighbour();
  }
  // Given for a slide that was shown, kept or null alike.
  g.thread->SignalTaken();
}

// Returns false and changes nothing when n is out of range. A negative n is turned away first, as
// the cast to uint32_t would make it a huge index.
bool GoToSlide(int n) {
  SlideCursor c;
  if (n < 0 || !g.doc->SeekSlide(c, uint32_t(n))) return false;
  g.firstUnderPage = false;
  StopCountdown();
  if (g.waiting && g.waiting->Cursor().index == n) {
    if (g.autoAdvance) {
      TakeSlideAuto(g.waiting.release());
    } else {
      g.position = c;
      ShowSlide(std::move(g.waiting));
      RequestNeighbour();
      g.thread->SignalTaken();
    }
    return true;
  }
  // The slide has to be made first: the position moves now, the old picture stays until
  // OnSlideArrived. With auto-advance the timer stopped above starts again only when the slide is
  // taken, with a full interval before it.
  g.position = c;
  g.thread->RequestSlide(c);
  g.thread->SignalReady();
  if (g.autoAdvance) g.countdown = Interval(g.position);
  return true;
}

// Answers the sender directly with the return value. Codes 0 to 5 and 7 only read the state; 6, 9
// and 10 return 1 if the move was accepted, which does not yet mean that the slide is on screen.
LRESULT SlideCommand(WPARAM code, LPARAM arg) {
  SlideCursor other;
  switch (code) {
    case 0: return g.doc->SlideCount();
    case 1: return g.autoAdvance ? 1 : 0;
    case 2: return g.autoAdvance && g.paused ? 1 : 0;
    // Under the opening page there is a way forward even in a show of one slide, since that slide
    // has not been seen yet.
    case 3: return g.firstUnderPage || g.doc->NextSlide(g.position, other) ? 1 : 0;
    case 4: return g.doc->PreviousSlide(g.position, other) ? 1 : 0;
    case 5: return g.position.index;
    case 6: return GoToSlide(int(arg)) ? 1 : 0;
    case 7: return g.speed;
    case 8: {
      const int previous = g.speed;
      // Stored without a range check; it takes effect with the next transition.
      g.speed = int(arg);
      return previous;
    }
    case 9:
      // On the opening page the position already stands on the first slide: going on from
      // the page shows that slide, not the one after it.
      if (g.firstUnderPage) return GoToSlide(g.position.index) ? 1 : 0;
      return g.doc->NextSlide(g.position, other) && GoToSlide(other.index) ? 1 : 0;
    case 10: return g.doc->PreviousSlide(g.position, other) && GoToSlide(other.index) ? 1 : 0;
    case 11:
      if (!g.autoAdvance) return 0;
      // The timer is left running: OnShowTimer ignores its ticks while paused, so the countdown
      // goes on from where it stood.
      g.paused = !g.paused;
      return 1;
    default:
      ShowMessage("SmSlideCommand, Illegal wParam!!");
      return 0;
  }
}

// The message carries ownership of the slide, so each path must delete it or hand it on.
void OnSlideArrived(WPARAM failed, LPARAM lParam) {
  g.openingPage = false;
  g.firstUnderPage = false;
  auto* slide = reinterpret_cast<PhxSlideDraw*>(lParam);
  if (failed) {
    delete slide;
    {
      // The inner scope ends the lock before WM_CLOSE is posted, so the window is enabled again by
      // the time it closes.
      SqvInputLock lock(g.window);
      ShowResourceMessage(kSqvCannotShowSlide);
    }
    PostMessageA(g.window, WM_CLOSE, 0, 0);
    return;
  }
  if (g.autoAdvance)
    TakeSlideAuto(slide);
  else
    TakeSlideManual(slide);
}

void OnTransitionDone(LPARAM thread) {
  // A completion of a transition that was already stopped and replaced is not this one's.
  if (!g.transition || reinterpret_cast<effect::Thread*>(thread) != g.transition.get()) return;
  // PaintShow left out the transition's rectangle while it ran, so the whole window is painted
  // once more from g.current.
  StopTransition();
  InvalidateRect(g.window, nullptr, FALSE);
  if (g.thread) g.thread->Resume();
}

// Restarts the sound only after it has played to its end. Notifications of an aborted or
// superseded play carry other flags, and one from a device no longer in use fails the IsDevice
// test.
void OnSoundNotified(WPARAM flags, LPARAM device) {
  if (flags == MCI_NOTIFY_SUCCESSFUL && g.sound && g.sound->IsDevice(MCIDEVICEID(device)) && g.position.settings &&
      g.position.settings->repeatSound == 1) {
    g.sound->Close();
    if (g.sound->IsCd())
      g.sound->PlayTrack(g.position.settings->startTrack);
    else
      g.sound->PlayFile();
  }
}

void StartSound() {
  const SlideSettings* s = g.position.settings;
  if (!s) return;
  try {
    std::unique_ptr<MciControl> sound;
    bool playing = false;
    if (s->soundSource == 1 && g.position.sound >= 0) {
      // A bare name is searched for a backslash with the Shift-JIS helper because the second byte
      // of a two-byte character can itself be 0x5C.
      std::string file = g.doc->CursorSound(g.position);
      // The sound file lies beside the data file.
      if (sjis::IndexOf(file.c_str(), '\\') == sjis::kNone) {
        const std::string& data = g.doc->Path();
        file = sjis::FolderOf(data) + file;
      }
      sound = std::make_unique<MciControl>(nullptr, file.c_str(), g.window);
      playing = IsWindow(g.window) && sound->PlayFile();
    } else if (s->soundSource == 2) {
      sound = std::make_unique<MciControl>("cdaudio", nullptr, g.window);
      playing = IsWindow(g.window) && sound->PlayTrack(s->startTrack);
    }
    // Stored only when it really plays, so ShowSound returns null for a silent show.
    if (playing) g.sound = std::move(sound);
  } catch (const PhxException& e) {
    ShowExceptionMessage(e);
  } catch (...) {
    SqvInputLock lock(g.window);
    ShowResourceMessage(kSqvCannotShowSlide);
  }
}

}  // namespace

// With equal outer rectangles only the pictures' union changes and the surround is left alone;
// otherwise both outer rectangles are covered. Edges then move outwards to multiples of 8: left 13
// becomes 8, right 50 becomes 56. With neither layout the result is empty.
RECT TransitionRect(const PhxSlideLayout* old, const PhxSlideLayout* fresh) {
  RECT r{};
  if (old && fresh) {
    if (EqualRect(&old->outer, &fresh->outer))
      UnionRect(&r, &old->picture, &fresh->picture);
    else
      UnionRect(&r, &old->outer, &fresh->outer);
  } else if (old || fresh) {
    r = (old ? old : fresh)->outer;
  }
  r.left = r.left / 8 * 8;
  r.top = r.top / 8 * 8;
  r.right = (r.right + 7) / 8 * 8;
  r.bottom = (r.bottom + 7) / 8 * 8;
  return r;
}

// Locks may nest, but only the outermost one's window is disabled; an inner lock's window argument
// is ignored.
SqvInputLock::SqvInputLock(HWND window) {
  if (gInputLocks++ == 0) {
    gLockedWindow = window;
    EnableWindowAndChildren(window, FALSE);
  }
}

SqvInputLock::~SqvInputLock() {
  if (--gInputLocks == 0 && gLockedWindow) {
    EnableWindowAndChildren(gLockedWindow, TRUE);
    gLockedWindow = nullptr;
  }
}

bool SqvInputLock::Held() { return gInputLocks > 0; }

UINT SlideCommandId() { return g.msgCommand; }
MciSound* ShowSound() { return g.sound ? &g.sound->Sound() : nullptr; }
HWND ControllerWindow() { return g.controller; }
void SetControllerWindow(HWND controller) { g.controller = controller; }
const SlideSettings* FirstSettings() {
  SlideCursor first;
  return g.doc && g.doc->FirstSlide(first) ? first.settings : nullptr;
}

// The ids are 0 until StartShow registers them, so without the first test message 0 (WM_NULL)
// would count as one of the show's.
bool IsShowMessage(UINT message) {
  return message && (message == g.msgCommand || message == g.msgSound || message == g.msgEffect || message == g.msgSetup);
}

// Registered ids are known only at run time, hence comparisons instead of a switch. Only a slide
// command has a meaningful result.
LRESULT HandleShowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g.msgCommand) return SlideCommand(wParam, lParam);
  if (message == g.msgSound) OnSoundNotified(wParam, lParam);
  if (message == g.msgEffect) OnTransitionDone(lParam);
  if (message == g.msgSetup) OnSlideArrived(wParam, lParam);
  return 0;
}

// Sqv().document must be set beforehand. On false, EndShow has already undone whatever had been
// started.
bool StartShow(HWND window) {
  g.window = window;
  g.doc = Sqv().document;
  g.doc->FirstSlide(g.position);
  const SlideSettings* s = g.position.settings;
  g.autoAdvance = s && s->autoAdvance == 1;
  g.paused = false;
  g.countdown = Interval(g.position);
  g.speed = s ? SpeedToPercent(*s) : 0;
  if (s) SetSlideCaptionColour(s->backgroundColor);
  bool started = false;
  g.palette.Reset(Make216Palette());
  if (g.palette) {
    g.msgCommand = RegisterWindowMessageA(kSlideCommandMessage);
    g.msgSound = RegisterWindowMessageA(kSoundNotifiedMessage);
    g.msgEffect = RegisterWindowMessageA(kEffectSlideDrawMessage);
    g.msgSetup = RegisterWindowMessageA(kSetupSlideDrawMessage);
    if (g.msgCommand && g.msgSound && g.msgEffect && g.msgSetup) {
      RECT desk{};
      GetClientRect(GetDesktopWindow(), &desk);
      // The worker's maker captures the document pointer, the palette handle and the desktop size
      // by value, so document and palette must stay alive until EndShow has stopped the worker.
      const SqvDocData* doc = g.doc;
      const HPALETTE palette = g.palette.Get();
      const int w = desk.right, h = desk.bottom;
      try {
        g.thread = std::make_unique<PhxSlideThread>(
            window, g.msgSetup, PhxSlideCursorMaker([doc, palette, w, h](const SlideCursor& c, PhxSlideThread& t) {
              return MakePlayerSlide(*doc, c, palette, w, h, &t);
            }));
        started = g.thread->Start();
      } catch (...) {
        started = false;
      }
      if (!started) g.thread.reset();
    }
  }
  if (!started) {
    EndShow();
    return false;
  }
  // The first slide is prepared behind the opening page but held back, as no ready signal is
  // given: the countdown gives it with auto-advance, GoToSlide in manual mode. Without a page it
  // is called for at once.
  g.thread->RequestSlide(g.position);
  if (HasTitlePage(g.doc->Titles())) {
    g.openingPage = true;
    g.firstUnderPage = true;
    if (g.autoAdvance) StartCountdown();
  } else {
    g.thread->SignalReady();
  }
  StartSound();
  if (!EffectsOff(g.position)) {
    // Whether transitions are possible at all is settled here by the first slide's settings;
    // ShowSlide checks the current position's settings again each time.
    g.effectDc = GetDC(window);
    if (g.effectDc) {
      InitializeCriticalSection(&g.effectLock);
      g.hasEffectLock = true;
      SelectPalette(g.effectDc, g.palette.Get(), TRUE);
      RealizePalette(g.effectDc);
    }
  }
  return true;
}

// Also ends a start that failed halfway, since each step copes with a member that was never set.
void EndShow() {
  if (g.autoAdvance && g.window) StopCountdown();
  // The worker goes first because it uses the document and the palette; the transition follows
  // before its DC is released and its lock deleted.
  if (g.thread) {
    g.thread->Stop();
    g.thread.reset();
  }
  StopTransition();
  // The effect DC is held from the show's start to its end across messages, and must be
  // given back before the palette it holds is deleted: released here by hand.
  if (g.effectDc) ReleaseDC(g.window, g.effectDc);
  g.effectDc = nullptr;
  g.sound.reset();
  g.waiting.reset();
  g.current.reset();
  // after the effect DC that had the palette selected is given back
  g.pattern.Reset();
  g.palette.Reset();
  if (g.hasEffectLock) DeleteCriticalSection(&g.effectLock);
  g.hasEffectLock = false;
}

// Ticks are ignored while paused or under a message box, without stopping the timer. Otherwise an
// interval of 5 counts 5, 4, 3, 2, 1 and signals on the fifth tick; intervals of 1 and 0 both
// signal on the first.
void OnShowTimer() {
  if (g.paused || SqvInputLock::Held()) return;
  StopCountdown();
  if (--g.countdown <= 0) {
    g.countdown = Interval(g.position);
    if (g.thread) g.thread->SignalReady();
  } else {
    StartCountdown();
  }
}

void PaintShow(HWND window) {
  // The transition thread draws its rectangle under the effect lock; the paint leaves that
  // rectangle alone and holds the lock, so the thread is never frozen inside a GDI call.
  const bool running = g.transition && g.transition->IsRunning();
  // The running state was read once into a constant, so entering and leaving the lock always match
  // even if the transition ends during the paint.
  if (running) EnterCriticalSection(&g.effectLock);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (running) {
    const RECT& t = g.transitionRect;
    ExcludeClipRect(dc, t.left, t.top, t.right, t.bottom);
  }
  HPALETTE oldPalette = g.palette ? SelectPalette(dc, g.palette.Get(), FALSE) : nullptr;
  RECT client;
  GetClientRect(window, &client);
  {
    ScopedCreateDC memory(CreateCompatibleDC(dc));
    ScopedGdiObject<HBITMAP> bitmap(memory ? CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr);
    if (memory && bitmap) {
      const HDC m = memory.Get();
      ScopedSelectObject selected(m, bitmap.Get());
      HPALETTE oldMemoryPalette = g.palette ? SelectPalette(m, g.palette.Get(), FALSE) : nullptr;
      if (g.palette) RealizePalette(m);
      FillBackground(m, client);
      if (g.current)
        g.current->Draw(m);
      else if (g.openingPage && g.doc)
        ScaleTitleRecords(m, client.right, client.bottom, g.doc->Titles());
      BitBlt(dc, 0, 0, client.right, client.bottom, m, 0, 0, SRCCOPY);
      if (oldMemoryPalette) SelectPalette(m, oldMemoryPalette, FALSE);
    } else {
      // Without a back buffer the background and slide are drawn straight into the window.
      FillBackground(dc, client);
      if (g.current) g.current->Draw(dc);
      GdiFlush();
    }
  }
  if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
  EndPaint(window, &ps);
  if (running) LeaveCriticalSection(&g.effectLock);
}

// Returns 1 if realizing changed system palette entries, in which case the window must be
// repainted with the new mapping.
LRESULT RealiseShowPalette(HWND window) {
  if (!g.palette) return 0;
  ScopedGetDC dc(window);
  HPALETTE old = SelectPalette(dc.Get(), g.palette.Get(), FALSE);
  const UINT changed = RealizePalette(dc.Get());
  SelectPalette(dc.Get(), old, FALSE);
  if (changed) InvalidateRect(window, nullptr, FALSE);
  return changed ? 1 : 0;
}

void OnShowPaletteChanged(HWND window, HWND changer) {
  // Realizing a palette can itself bring this notice; reacting to the window's own change could go
  // round in circles.
  if (changer == window || !g.palette) return;
  ScopedGetDC dc(window);
  // TRUE realizes it as a background palette, which fits the colours to those in place instead of
  // taking entries from the active window.
  HPALETTE old = SelectPalette(dc.Get(), g.palette.Get(), TRUE);
  if (RealizePalette(dc.Get())) InvalidateRect(window, nullptr, FALSE);
  SelectPalette(dc.Get(), old, FALSE);
}
