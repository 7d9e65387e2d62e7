// PhxSlideWind: the full-screen window of a slide show. It never loads a photo itself: it
// asks the preparation thread for the slide of an entry and gets the finished slide by a
// registered message; each change of slide plays as a transition on its own thread while
// the next photo is prepared. Automatic mode counts each slide's interval from the moment
// it shows; manual mode keeps the next slide in the direction of travel prepared ahead.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "albumbase/ScrImeStatus.h"
#include "slidefiles/SlideSettings.h"
#include "slideengine/EffectThread.h"
#include "phx/slideshow/PhxSlideItemInfoList.h"
#include "slideengine/PhxSlideThread.h"
#include "phx/slideshow/RMciWindow.h"
#include "platform/Scoped.h"
#include "platform/classlib/TWindow.h"

class PhxItemInfo;
class PhxSlideDraw;
class PhxSlideControlBar;
class PhxSlideFrame;

// What a show is made of.
struct PhxSlideShowInput {
  SlideSettings* settings = nullptr;          // the album's; the bar's place is written back
  const SlideTitleRecord* titles = nullptr;   // the album's five opening-page records
  int albumKind = 0;                          // 1: reference album (entries checked for reach)
  std::vector<PhxItemInfo*> items;
  HPALETTE palette = nullptr;
  PhxSlideMaker maker;                        // none: photo entries read from their files
};

// A program-wide nesting counter: while held, the show's window (and its bar) is disabled
// and the countdown stands still. Every message of the show is shown under it.
class PhxSlideLock {
 public:
  PhxSlideLock();
  ~PhxSlideLock();
  PhxSlideLock(const PhxSlideLock&) = delete;
  PhxSlideLock& operator=(const PhxSlideLock&) = delete;
  static bool IsHeld();
};

class PhxSlideWind : public RMciWindow {
 public:
  // Raises 11201, 11202, 11500, 11501 or 11200.
  PhxSlideWind(TWindow* parent, PhxSlideShowInput input, int start, int direction);
  ~PhxSlideWind() override;

  bool EnableWindow(bool enable) override;
  void SetupWindow() override;
  void CleanupWindow() override;
  void Destroy(int retVal = 0) override;
  void OnMciSuccessful(MCIDEVICEID device) override;
  // Under the show's lock, as every message of the show: the countdown waits for the box.
  void ShowSoundFailure() override { ShowSlideError(); }
  MciControl* Sound() const { return sound_.get(); }
  PhxSlideControlBar* ControlBar() const { return bar_; }
  // Shows the bar (S, or the settings at the start); nothing without a bar.
  void ShowControlBar();
  // Shows the bar once the show's host is on the screen (the settings at the start).
  void ShowControlBarWhenUp();
  LRESULT EvShowControlBar(WPARAM wp, LPARAM lp);
  bool IsBusy() const { return busy_; }
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  const char* GetClassName() override { return "PhxSlideWind"; }
  void GetWindowClass(WNDCLASSA& wc) override;

  // For the control bar's services.
  int ItemCount() const { return items_.Count(); }
  bool IsAutoAdvance() const { return autoAdvance_; }
  bool IsPaused() const { return autoAdvance_ && paused_; }
  int CurrentIndex() const { return items_.IndexOf(currentItem_); }
  bool HasNext() const;
  bool HasPrevious() const;
  void GoTo(int index, int direction);
  int speed = 0;

  // State the tests read.
  const PhxSlideDraw* CurrentSlide() const { return current_.get(); }
  const PhxSlideDraw* PendingSlide() const { return pending_.get(); }
  PhxItemInfo* CurrentItem() const { return currentItem_; }
  int Countdown() const { return countdown_; }
  bool OpeningPage() const { return openingPage_; }
  const effect::DrawThread* Transition() const { return transition_.get(); }
  PhxSlideThread* SlideThread() const { return thread_.get(); }

  LRESULT EvClose(WPARAM wp, LPARAM lp);
  LRESULT EvKeyDown(WPARAM wp, LPARAM lp);
  LRESULT EvTimer(WPARAM wp, LPARAM lp);
  LRESULT EvEraseBkgnd(WPARAM, LPARAM) { return 1; }
  LRESULT EvSetCursor(WPARAM wp, LPARAM lp);
  LRESULT EvContextMenu(WPARAM wp, LPARAM lp);
  LRESULT EvPaletteChanged(WPARAM wp, LPARAM lp);
  LRESULT EvQueryNewPalette(WPARAM wp, LPARAM lp);
  LRESULT OnSlideReady(WPARAM wp, LPARAM lp);
  LRESULT OnTransitionDone(WPARAM wp, LPARAM lp);
  void CmPrevious();
  void CmPause();
  void CmNext();
  void CmEnd();
  void CeNext(TCommandEnabler& ce) { ce.Enable(HasNext()); }
  void CePrevious(TCommandEnabler& ce) { ce.Enable(HasPrevious()); }

 private:
  PhxItemInfo* SeekItem(PhxItemInfo* entry, int direction);
  PhxItemInfo* CheckItem(int direction);
  PhxItemInfo* NextItem(int direction);
  void ShowSlideAuto(PhxSlideDraw* slide);
  void ShowSlideManual(PhxSlideDraw* slide);
  void ShowSlide(PhxSlideDraw* slide);
  bool StartTransition(std::unique_ptr<effect::DrawThread> thread, PhxSlideDraw* slide);
  void StopTransition();
  void PrepareNext(int direction);
  RECT TransitionRect(const PhxSlideDraw* a, const PhxSlideDraw* b) const;
  void DrawSlideInto(HDC dc, const PhxSlideDraw* slide, const RECT& rect);
  void FillBackground(HDC dc, const RECT& rect);
  void SetBusyCursor(bool busy);
  void ShowSlideError();
  void ShowMessageLocked(const char* text);
  void RestartTimer();
  void MakeControlBar();

  PhxSlideShowInput in_;
  SlideSettings& settings_;
  PhxSlideItemInfoList items_;
  std::unique_ptr<PhxSlideFrame> frame_;
  std::unique_ptr<PhxSlideThread> thread_;
  std::unique_ptr<PhxSlideDraw> current_, pending_;
  std::unique_ptr<effect::DrawThread> transition_;
  std::unique_ptr<MciControl> sound_;
  PhxSlideControlBar* bar_ = nullptr;  // a child object: deleted with the window
  bool threadPausedForTransition_ = false;
  PhxItemInfo* currentItem_ = nullptr;
  int direction_;
  bool autoAdvance_;
  bool paused_ = false;
  int countdown_;
  bool openingPage_ = true;
  bool busy_ = false;
  bool menuOpen_ = false;
  HDC drawDc_ = nullptr;
  HPALETTE drawDcOldPalette_ = nullptr;
  CRITICAL_SECTION drawLock_;
  bool hasDrawLock_ = false;
  ScopedGdiObject<HBITMAP> pattern_;
  ScrImeStatus ime_;
  bool cleanedUp_ = false;

  DECLARE_RESPONSE_TABLE(PhxSlideWind);
};
