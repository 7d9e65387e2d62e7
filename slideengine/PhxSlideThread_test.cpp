// The slide protocol between the show's window and its preparation thread, with slides made
// by the tests' own maker: what is posted, when, and that pausing the worker never leaves it
// frozen inside a lock.
#include "slideengine/PhxSlideThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "albumpicture/DisplayPicture.h"
#include "slideengine/PhxSlideDraw.h"

namespace {

PhxItemInfo* Entry(int n) { return reinterpret_cast<PhxItemInfo*>(uintptr_t(0x1000 * n)); }

struct Posted {
  WPARAM failed;
  PhxSlideDraw* slide;
};

// A message-only window that receives the posted slides.
class Receiver {
 public:
  Receiver() : window_(CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
  ~Receiver() {
    for (const Posted& p : Drain(0)) delete p.slide;
    DestroyWindow(window_);
  }
  HWND Window() const { return window_; }
  UINT Message() const { return message_; }
  // The slides posted within ms.
  std::vector<Posted> Drain(DWORD ms) {
    std::vector<Posted> got;
    const DWORD end = GetTickCount() + ms;
    do {
      MSG m;
      while (PeekMessageA(&m, window_, message_, message_, PM_REMOVE))
        got.push_back(Posted{m.wParam, reinterpret_cast<PhxSlideDraw*>(m.lParam)});
      if (!got.empty()) break;
      Sleep(5);
    } while (int32_t(end - GetTickCount()) > 0);
    return got;
  }

 private:
  HWND window_;
  UINT message_ = RegisterWindowMessageA("Phx_Setup_SlideDraw");
};

PhxSlideDraw* SlideOf(PhxItemInfo& entry) {
  return new PhxSlideDraw(&entry, PhxSlideLayout{}, nullptr, nullptr, nullptr);
}

TEST(SlideThread, OnlyTheLatestRequestIsPostedAndOnlyAfterReady) {
  Receiver receiver;
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> started{0};
  PhxSlideThread thread(receiver.Window(), receiver.Message(), [&](PhxItemInfo& e, PhxSlideThread& t) {
    ++started;
    if (&e == Entry(1)) WaitForSingleObject(release, 5000);
    t.ThrowIfCancelled();
    return SlideOf(e);
  });
  ASSERT_TRUE(thread.Start());
  // A, then B while A is being made: only B's slide arrives.
  EXPECT_TRUE(thread.RequestItem(Entry(1)));
  EXPECT_FALSE(thread.RequestItem(Entry(1))) << "the same entry is no new request";
  while (started == 0) Sleep(1);
  EXPECT_TRUE(thread.RequestItem(Entry(2)));
  SetEvent(release);
  EXPECT_TRUE(receiver.Drain(300).empty()) << "nothing is posted before the window is ready";
  thread.SignalReady();
  std::vector<Posted> got = receiver.Drain(3000);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(0u, got[0].failed);
  ASSERT_NE(nullptr, got[0].slide);
  EXPECT_EQ(Entry(2), got[0].slide->Entry());
  delete got[0].slide;
  thread.SignalTaken();

  // The end of the list: a request of none posts (0, none).
  EXPECT_TRUE(thread.RequestItem(nullptr));
  thread.SignalReady();
  got = receiver.Drain(3000);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(0u, got[0].failed);
  EXPECT_EQ(nullptr, got[0].slide);
  thread.SignalTaken();
  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
  CloseHandle(release);
}

TEST(SlideThread, AFailurePostsOneAndQuitWinsOverAHeldSlide) {
  Receiver receiver;
  PhxSlideThread thread(receiver.Window(), receiver.Message(), [&](PhxItemInfo& e, PhxSlideThread&) -> PhxSlideDraw* {
    if (&e == Entry(3)) throw std::runtime_error("unreadable");
    return &e == Entry(4) ? nullptr : SlideOf(e);
  });
  ASSERT_TRUE(thread.Start());
  for (int n : {3, 4}) {
    thread.RequestItem(Entry(n));
    thread.SignalReady();
    std::vector<Posted> got = receiver.Drain(3000);
    ASSERT_EQ(1u, got.size()) << n;
    EXPECT_EQ(1u, got[0].failed) << n;
    EXPECT_EQ(nullptr, got[0].slide) << n;
    thread.SignalTaken();
  }
  // A slide made and held (not released): quit ends the thread and nothing is posted.
  thread.RequestItem(Entry(5));
  Sleep(100);
  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_TRUE(receiver.Drain(100).empty());
}

TEST(SlideThread, APausedWorkerWaitsAtItsCheckpointOutsideItsLocks) {
  Receiver receiver;
  CRITICAL_SECTION shared;  // stands for the heap's or GDI's lock
  InitializeCriticalSection(&shared);
  HANDLE inside = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  PhxSlideThread thread(receiver.Window(), receiver.Message(), [&](PhxItemInfo& e, PhxSlideThread& t) {
    EnterCriticalSection(&shared);
    SetEvent(inside);
    Sleep(200);  // busy inside the lock when the window pauses it
    LeaveCriticalSection(&shared);
    t.ThrowIfCancelled();
    return SlideOf(e);
  });
  ASSERT_TRUE(thread.Start());
  EXPECT_EQ(-1, PhxSlideThread(nullptr, 0, PhxSlideMaker()).Suspend()) << "a thread that does not run has no count";
  thread.RequestItem(Entry(6));
  thread.SignalReady();
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(inside, 3000));
  EXPECT_EQ(0, thread.Suspend());
  EXPECT_EQ(1, thread.Suspend());
  // The window thread now takes the lock the worker held: it gets it, as the worker leaves
  // it before it stops.
  bool taken = false;
  for (int i = 0; i < 300 && !taken; ++i) {
    taken = TryEnterCriticalSection(&shared) != FALSE;
    if (!taken) Sleep(10);
  }
  ASSERT_TRUE(taken) << "the paused worker still holds the lock";
  LeaveCriticalSection(&shared);
  EXPECT_TRUE(receiver.Drain(300).empty()) << "a paused worker posts nothing";
  EXPECT_EQ(2, thread.Resume());
  EXPECT_TRUE(receiver.Drain(200).empty()) << "one pause is still held";
  EXPECT_EQ(1, thread.Resume());
  std::vector<Posted> got = receiver.Drain(3000);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(Entry(6), got[0].slide->Entry());
  delete got[0].slide;
  thread.SignalTaken();

  // While paused, a new request still ends the wait; quit too.
  thread.Suspend();
  thread.RequestItem(Entry(7));
  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
  DeleteCriticalSection(&shared);
  CloseHandle(inside);
}

// The player's requests are cursors of a data file: copied in, compared by slide index, and
// a cursor without settings is the empty request, which brings back an empty delivery.
TEST(SlideThread, PlayerCursorsAreComparedBySlideAndTheEmptyOneGivesNoSlide) {
  Receiver receiver;
  SlideSettings settings{};
  std::atomic<int> made{0};
  PhxSlideThread thread(receiver.Window(), receiver.Message(),
                        PhxSlideCursorMaker([&](const SlideCursor& c, PhxSlideThread&) {
                          ++made;
                          auto* slide = new PhxSlideDraw(nullptr, PhxSlideLayout{}, nullptr, nullptr, nullptr);
                          slide->SetCursor(c);
                          return slide;
                        }));
  ASSERT_TRUE(thread.Start());
  SlideCursor c;
  c.index = 2;
  c.settings = &settings;
  EXPECT_TRUE(thread.RequestSlide(c));
  SlideCursor same = c;
  same.picture = 7;
  EXPECT_FALSE(thread.RequestSlide(same)) << "the same slide is no new request";
  thread.SignalReady();
  std::vector<Posted> got = receiver.Drain(3000);
  ASSERT_EQ(1u, got.size());
  ASSERT_NE(nullptr, got[0].slide);
  EXPECT_EQ(2, got[0].slide->Cursor().index);
  delete got[0].slide;
  thread.SignalTaken();

  EXPECT_TRUE(thread.RequestSlide(SlideCursor{})) << "after the last slide: the empty request";
  thread.SignalReady();
  got = receiver.Drain(3000);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(0u, got[0].failed);
  EXPECT_EQ(nullptr, got[0].slide);
  EXPECT_EQ(1, made.load()) << "nothing is made for the empty request";
  thread.SignalTaken();
  thread.Stop();
}

}  // namespace
