// The show's window with slides made by the tests' own maker: the countdown, the opening
// page, the order of slides in manual mode and the end of a transition, driven by commands
// and by WM_TIMER sent from the test.
#include "phx/slideshow/PhxSlideWind.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>

#include "phx/controls/ControlsTestSupport.h"
#include "platform/testing/ProgramDriver.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "albumpicture/DisplayPicture.h"
#include "slideengine/testing/MciFakeDevice.h"
#include "phx/slideshow/PhxSlideControlBar.h"
#include "slideengine/PhxSlideDraw.h"
#include "slideengine/SlideShowMessages.h"

namespace {

PhxItemInfo* Entry(int n) { return reinterpret_cast<PhxItemInfo*>(uintptr_t(0x1000 * n)); }

SlideSettings Settings(bool automatic, int interval, bool transitions) {
  SlideSettings s;
  std::memset(&s, 0, sizeof s);
  s.autoAdvance = automatic ? 1 : 0;
  s.intervalSeconds = interval;
  s.backgroundColor = RGB(0, 0, 0);
  s.controllerLeft = s.controllerTop = -32767;
  s.effectsOff = transitions ? 0 : 1;
  return s;
}

// A running show over entries 1..count, its slides made at once (or held for one entry).
struct Show {
  Show(SlideSettings settings, int count, const SlideTitleRecord* titles = nullptr) : settings_(settings) {
    ctltest::App();
    RegisterSlideMessages();
    hold = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    PhxSlideShowInput in;
    in.settings = &settings_;
    in.titles = titles;
    for (int i = 1; i <= count; ++i) in.items.push_back(Entry(i));
    in.maker = [this](PhxItemInfo& e, PhxSlideThread& t) -> PhxSlideDraw* {
      if (&e == held) WaitForSingleObject(hold, 5000);
      t.ThrowIfCancelled();
      ++made[&e];
      PhxSlideLayout l;
      l.outer = l.picture = RECT{96, 96, 200, 200};
      return new PhxSlideDraw(&e, l, nullptr, nullptr, nullptr);
    };
    window = new PhxSlideWind(nullptr, std::move(in), 0, +1);
    window->Create();
    window->Show(SW_SHOW);
  }
  ~Show() {
    SetEvent(hold);
    if (window->HWindow) window->Destroy();
    delete window;
    CloseHandle(hold);
  }
  PhxItemInfo* Shown() const { return window->CurrentSlide() ? window->CurrentSlide()->Entry() : nullptr; }
  bool WaitShown(PhxItemInfo* e) {
    return ctltest::PumpUntil([&] { return Shown() == e; }, 5000);
  }
  void Tick() { window->SendMessage(WM_TIMER, 1, 0); }

  SlideSettings settings_;
  PhxSlideWind* window;
  HANDLE hold;
  PhxItemInfo* held = nullptr;
  std::map<PhxItemInfo*, std::atomic<int>> made;
};

// The show's message boxes answered by `answer` in place of the screen's, under the album
// program's messages, for one test.
struct ShowBoxes {
  explicit ShowBoxes(MessageBoxFunction answer) {
    link.title = "試験";
    SetAppLink(&link);
    InstallAlbumMessages();
    SetMessageBoxFunction(answer);
  }
  ~ShowBoxes() {
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
  }
  ShowBoxes(const ShowBoxes&) = delete;
  ShowBoxes& operator=(const ShowBoxes&) = delete;
  PhxAppLink link;
};

TEST(SlideWindow, TheCountdownRunsFromTheShownSlideAndStandsStillWhenLockedOrPaused) {
  Show show(Settings(true, 3, false), 3);
  ASSERT_TRUE(show.WaitShown(Entry(1)));
  EXPECT_EQ(3, show.window->Countdown());
  {
    PhxSlideLock lock;  // a message box of the show
    EXPECT_FALSE(IsWindowEnabled(show.window->HWindow));
    show.Tick();
    EXPECT_EQ(3, show.window->Countdown());
  }
  EXPECT_TRUE(IsWindowEnabled(show.window->HWindow));
  show.Tick();
  EXPECT_EQ(2, show.window->Countdown());
  show.window->SendMessage(WM_COMMAND, kCmSlidePause);
  EXPECT_TRUE(show.window->IsPaused());
  show.Tick();
  EXPECT_EQ(2, show.window->Countdown());
  show.window->SendMessage(WM_COMMAND, kCmSlidePause);
  show.Tick();
  EXPECT_EQ(1, show.window->Countdown());
  ctltest::Pump(50);
  EXPECT_EQ(Entry(1), show.Shown()) << "the next slide waits for the countdown";
  show.Tick();
  EXPECT_TRUE(show.WaitShown(Entry(2)));
  EXPECT_EQ(3, show.window->Countdown());
}

TEST(SlideWindow, TheLastSlideWithoutRepeatEndsTheShowAndRepeatStartsAgain) {
  {
    Show show(Settings(true, 1, false), 2);
    ASSERT_TRUE(show.WaitShown(Entry(1)));
    EXPECT_TRUE(show.window->HasNext());
    EXPECT_FALSE(show.window->HasPrevious());
    show.Tick();
    ASSERT_TRUE(show.WaitShown(Entry(2)));
    EXPECT_FALSE(show.window->HasNext()) << "Next is disabled at the end without repeat";
    show.Tick();
    EXPECT_TRUE(ctltest::PumpUntil([&] { return !show.window->HWindow; }, 5000)) << "the end closes the show";
  }
  SlideSettings repeating = Settings(true, 1, false);
  repeating.repeat = 1;
  Show show(repeating, 2);
  ASSERT_TRUE(show.WaitShown(Entry(1)));
  EXPECT_TRUE(show.window->HasPrevious());
  show.Tick();
  ASSERT_TRUE(show.WaitShown(Entry(2)));
  EXPECT_TRUE(show.window->HasNext());
  show.Tick();
  EXPECT_TRUE(show.WaitShown(Entry(1))) << "with repeat the show starts again";
}

TEST(SlideWindow, TheOpeningPageLastsTheIntervalWithinThreeToTenSecondsInManualMode) {
  SlideTitleRecord titles[kSlideTitleCount];
  std::memset(titles, 0, sizeof titles);
  std::strcpy(titles[0].text, "旅行");
  for (const auto& c : {std::pair<int, int>{1, 3}, {60, 10}, {5, 5}}) {
    Show show(Settings(false, c.first, false), 2, titles);
    // Only the test's ticks count down: on a busy machine the window's own one-second timer
    // would add ticks of its own between them.
    KillTimer(show.window->HWindow, 1);
    EXPECT_TRUE(show.window->OpeningPage());
    EXPECT_EQ(c.second, show.window->Countdown()) << c.first;
    for (int i = 1; i < c.second; ++i) show.Tick();
    ctltest::Pump(100);
    EXPECT_EQ(nullptr, show.Shown()) << c.first << ": the page still shows";
    show.Tick();
    EXPECT_TRUE(show.WaitShown(Entry(1))) << c.first;
    EXPECT_FALSE(show.window->OpeningPage());
  }
}

// Manual mode with an opening page: Space on the page shows the first photo, the next one the
// second; a show of one photo can leave its page forwards too.
TEST(SlideWindow, NextOnTheOpeningPageShowsTheFirstPhoto) {
  SlideTitleRecord titles[kSlideTitleCount];
  std::memset(titles, 0, sizeof titles);
  std::strcpy(titles[0].text, "旅行");
  for (int count : {2, 1}) {
    Show show(Settings(false, 10, false), count, titles);
    KillTimer(show.window->HWindow, 1);
    ASSERT_TRUE(show.window->OpeningPage());
    EXPECT_TRUE(show.window->HasNext()) << count;
    // Space, pressed on the keyboard with the show in front.
    driver::Key(show.window->HWindow, VK_SPACE);
    EXPECT_TRUE(show.WaitShown(Entry(1))) << count;
    EXPECT_FALSE(show.window->OpeningPage());
    if (count == 1) {
      EXPECT_FALSE(show.window->HasNext());
      continue;
    }
    driver::Key(show.window->HWindow, VK_SPACE);
    EXPECT_TRUE(show.WaitShown(Entry(2)));
  }
}

TEST(SlideWindow, TwoQuickNextsShowOnlyTheSecondAndAStaleSlideWaitsAsPending) {
  Show show(Settings(false, 5, false), 4);
  show.held = Entry(2);
  ResetEvent(show.hold);
  ASSERT_TRUE(show.WaitShown(Entry(1)));
  // The second photo is still being made when Next comes twice.
  show.window->SendMessage(WM_COMMAND, kCmSlideNext);
  show.window->SendMessage(WM_COMMAND, kCmSlideNext);
  EXPECT_EQ(Entry(3), show.window->CurrentItem());
  SetEvent(show.hold);
  ASSERT_TRUE(show.WaitShown(Entry(3)));
  ctltest::Pump(200);
  EXPECT_EQ(0, show.made[Entry(2)].load()) << "the abandoned photo is never finished";
  // The slide prepared ahead is the next one in the direction of travel.
  EXPECT_TRUE(ctltest::PumpUntil([&] { return show.window->PendingSlide() != nullptr; }, 5000));
  EXPECT_EQ(Entry(4), show.window->PendingSlide()->Entry());
  // A slide of an entry that is no longer current becomes the pending one, unshown.
  PhxSlideLayout l;
  show.window->SendMessage(SetupSlideDrawMessage(), 0,
                           reinterpret_cast<LPARAM>(new PhxSlideDraw(Entry(1), l, nullptr, nullptr, nullptr)));
  EXPECT_EQ(Entry(3), show.Shown());
  EXPECT_EQ(Entry(1), show.window->PendingSlide()->Entry());
  show.window->SendMessage(WM_COMMAND, kCmSlidePrevious);
  EXPECT_TRUE(show.WaitShown(Entry(2)));
}

TEST(SlideWindow, OnlyTheRunningTransitionsOwnCompletionEndsIt) {
  SlideSettings s = Settings(false, 5, true);
  Show show(s, 3);
  show.window->speed = 0;  // the longest transition: about 9.5 s
  ASSERT_TRUE(show.WaitShown(Entry(1)));
  const effect::DrawThread* first = show.window->Transition();
  ASSERT_NE(nullptr, first) << "the first slide comes in with a transition from the background";
  EXPECT_TRUE(show.window->SlideThread()->IsPaused()) << "no preparation during a transition";
  // The worker rests during the transition; the second photo's slide arrives anyway (as if
  // made before), and Next shows it with a new transition that replaces the running one...
  PhxSlideLayout l;
  l.outer = l.picture = RECT{96, 96, 200, 200};
  show.window->SendMessage(SetupSlideDrawMessage(), 0,
                           reinterpret_cast<LPARAM>(new PhxSlideDraw(Entry(2), l, nullptr, nullptr, nullptr)));
  ASSERT_NE(nullptr, show.window->PendingSlide());
  show.window->SendMessage(WM_COMMAND, kCmSlideNext);
  ASSERT_EQ(Entry(2), show.Shown());
  const effect::DrawThread* second = show.window->Transition();
  ASSERT_NE(nullptr, second);
  // ...and a completion the first one posted just before it was stopped arrives late.
  show.window->SendMessage(EffectSlideDrawMessage(), 0, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(second, show.window->Transition()) << "a stale completion ended the running transition";
  show.window->SendMessage(EffectSlideDrawMessage(), 0, reinterpret_cast<LPARAM>(second));
  EXPECT_EQ(nullptr, show.window->Transition());
  EXPECT_FALSE(show.window->SlideThread()->IsPaused()) << "the worker goes on after the transition";
}

TEST(SlideWindow, ARepeatedCdSoundStartsAgainAtTheShowsStartTrack) {
  mcifake::Installed fake;
  SlideSettings s = Settings(false, 5, false);
  s.soundSource = 2;
  s.startTrack = 3;
  s.repeatSound = 1;
  Show show(s, 2);
  ASSERT_NE(nullptr, show.window->Sound());
  const DWORD track3 = 250 + 1000 + 2000;
  EXPECT_EQ(std::vector<DWORD>{track3}, mcifake::Seeks());
  EXPECT_EQ(show.window->HWindow, mcifake::Device().callback) << "the window hears the end of the sound";
  // The disc has played to its end: the device reports it to the window.
  mcifake::Device().requests.clear();
  mcifake::Device().mode = MCI_MODE_STOP;
  show.window->SendMessage(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 7);
  ctltest::PumpUntil([] { return !mcifake::Device().requests.empty(); }, 2000);
  EXPECT_EQ(std::vector<DWORD>{track3}, mcifake::Seeks()) << "from the start track, not where the drive stands";
  ASSERT_FALSE(mcifake::Device().requests.empty());
  EXPECT_EQ(UINT(MCI_PLAY), mcifake::Device().requests.back().command);
  // Another device's notification, or another kind, starts nothing.
  mcifake::Device().requests.clear();
  show.window->SendMessage(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 8);
  show.window->SendMessage(MM_MCINOTIFY, MCI_NOTIFY_ABORTED, 7);
  show.window->SendMessage(MM_MCINOTIFY, 16, 7);
  ctltest::Pump(100);
  EXPECT_TRUE(mcifake::Device().requests.empty());
}

// A sound that cannot play is told over the show, which stands still behind the box.
TEST(SlideWindow, ASoundFailureIsShownOverTheLockedShow) {
  mcifake::Installed fake;
  mcifake::Device().failOpen = MCIERR_FILE_NOT_FOUND;
  static struct {
    int boxes = 0;
    HWND owner = nullptr;
    bool locked = false;
    std::string text;
  } seen;
  seen = {};
  ShowBoxes boxes([](HWND owner, const char* text, const char*, UINT) {
    ++seen.boxes;
    seen.owner = owner;
    seen.locked = PhxSlideLock::IsHeld() && owner && !IsWindowEnabled(owner);
    seen.text = text;
    return IDOK;
  });
  SlideSettings s = Settings(true, 3, false);
  s.soundSource = 1;
  std::strcpy(s.soundFile, "C:\\none.wav");
  {
    Show show(s, 2);
    EXPECT_EQ(nullptr, show.window->Sound()) << "the show goes on without sound";
    EXPECT_EQ(1, seen.boxes);
    EXPECT_EQ(show.window->HWindow, seen.owner);
    EXPECT_TRUE(seen.locked) << "the countdown waits for the box";
    EXPECT_EQ("音声を再生できません。", seen.text);
    EXPECT_TRUE(IsWindowEnabled(show.window->HWindow));
  }
}

// The control bar's sound service cannot follow a sound whose length the device refuses: its
// box stands over the show's window, which is disabled with its countdown standing meanwhile,
// and the show goes on with the bar's other services.
TEST(SlideWindow, TheBarsSoundFailureIsShownOverTheLockedShow) {
  mcifake::Installed fake;
  mcifake::Device().failLength = MCIERR_UNSUPPORTED_FUNCTION;
  static struct {
    int boxes = 0;
    HWND owner = nullptr;
    bool locked = false, disabled = false, stood = false;
  } seen;
  seen = {};
  ShowBoxes boxes([](HWND owner, const char*, const char*, UINT) {
    ++seen.boxes;
    seen.owner = owner;
    seen.locked = PhxSlideLock::IsHeld();
    seen.disabled = owner && !IsWindowEnabled(owner);
    // A second of the countdown passes while the box is up.
    if (auto* show = dynamic_cast<PhxSlideWind*>(TWindow::GetWindowPtr(owner))) {
      const int before = show->Countdown();
      SendMessageA(owner, WM_TIMER, 1, 0);
      seen.stood = show->Countdown() == before;
    }
    return IDOK;
  });
  SlideSettings s = Settings(true, 5, false);
  s.soundSource = 1;
  std::strcpy(s.soundFile, "C:\\theme.wav");
  {
    Show show(s, 2);
    ASSERT_NE(nullptr, show.window->Sound()) << "the show's own sound plays";
    ASSERT_NE(nullptr, show.window->ControlBar());
    EXPECT_EQ(1, seen.boxes) << "the bar's sound service is told as failed";
    EXPECT_EQ(show.window->HWindow, seen.owner) << "over the show's window";
    EXPECT_TRUE(seen.locked) << "under the show's lock";
    EXPECT_TRUE(seen.disabled) << "the show takes no input while the box is up";
    EXPECT_TRUE(seen.stood) << "the countdown waits for the box";
    EXPECT_TRUE(IsWindowEnabled(show.window->HWindow)) << "the show takes input again";
    slidectl::Controller* c = show.window->ControlBar()->Controller();
    ASSERT_NE(nullptr, c);
    bool sound = false;
    for (int i = 0; i < 8; ++i) {
      c->SendMessage(WM_COMMAND, 1000);
      sound = sound || c->Toggle()->GetWindowText() == "音の再生";
    }
    EXPECT_FALSE(sound) << "the bar goes on without the sound service";
  }
}

// A repeated sound whose second opening fails stays, closed, under the control bar, whose
// "音の再生" service holds it: stepping the bar to it and using it touches no freed sound.
TEST(SlideWindow, ARepeatedSoundThatDoesNotPlayAgainStaysClosedUnderTheBar) {
  mcifake::Installed fake;
  static int boxes;
  boxes = 0;
  ShowBoxes answered([](HWND, const char*, const char*, UINT) { return ++boxes, IDOK; });
  SlideSettings s = Settings(false, 5, false);
  s.soundSource = 1;
  s.repeatSound = 1;
  std::strcpy(s.soundFile, "C:\\theme.wav");
  {
    Show show(s, 2);
    ASSERT_NE(nullptr, show.window->Sound());
    ASSERT_NE(nullptr, show.window->ControlBar());
    slidectl::Controller* c = show.window->ControlBar()->Controller();
    ASSERT_NE(nullptr, c);
    // The file has played to its end and cannot be opened again.
    mcifake::Device().failOpen = MCIERR_FILE_NOT_FOUND;
    mcifake::Device().mode = MCI_MODE_STOP;
    show.window->SendMessage(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 7);
    ctltest::PumpUntil([] { return boxes > 0; }, 2000);
    EXPECT_EQ(1, boxes) << "the failure is told";
    ASSERT_NE(nullptr, show.window->Sound()) << "the closed sound is kept for the bar";
    EXPECT_FALSE(show.window->Sound()->Sound().IsOpen());
    bool reached = false;
    for (int i = 0; i < 8 && !reached; ++i) {
      c->SendMessage(WM_COMMAND, 1000);
      reached = c->Toggle()->GetWindowText() == "音の再生";
    }
    EXPECT_TRUE(reached) << "the bar steps to the sound";
    c->SendMessage(WM_COMMAND, 11005);  // the pause button
    c->SendMessage(WM_COMMAND, 11006);
    ctltest::Pump(300);
    EXPECT_EQ(1, boxes) << "the closed sound is left alone";
  }
}

}  // namespace
