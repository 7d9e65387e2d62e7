// Transition threads: a change from an old picture to a new one of the same size, played on
// a thread of its own. effect::DrawThread draws it on a window's DC, stepped or following the
// clock, and posts its completion message with itself as lParam. The owner fills the old and
// new pictures before the start and never touches them while the thread runs.
//
// The effect routines meet the thread through two handler kinds. A pixel handler gets the
// percentage still to come (1..99), the bitmap info, the new bits (read only) and the work
// bits, which hold a fresh copy of the old picture at every call. A screen handler draws on
// the target DC itself through an EffectStepContext, with the progress in per mille.
//
// Free of window and catalog classes: the player's build takes this file as it is.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/Scoped.h"

namespace avi {
class VideoWriteStream;
}

namespace effect {

// One off-screen picture: a DIB section selected into a memory DC.
struct Draw {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  HPALETTE oldPalette = nullptr;
  uint8_t* bits = nullptr;
};

}  // namespace effect

struct EffectStepContext;
using EffectCleanup = void (*)(EffectStepContext*);

constexpr size_t kEffectStateBytes = 515;

struct EffectStepContext {
  HDC dc;
  int32_t x, y;
  int32_t width, height;
  int32_t progress;  // per mille still to come, 1..999
  effect::Draw* oldPicture;
  effect::Draw* newPicture;
  effect::Draw* workPicture;
  BITMAPINFO* info;
  EffectCleanup cleanup;
  uint8_t firstCall;
  uint8_t state[kEffectStateBytes];  // the screen handler's own, undefined at the first call
};

static_assert(sizeof(EffectStepContext::state) == 515, "the handler state is 515 bytes");

// A screen handler's own state record, kept in the context's state area (which has no
// particular alignment, so it is copied in and out). The record must fit the 515 bytes with
// 64-bit handles; this checks it where the handler is compiled.
template <class T>
T LoadEffectState(const EffectStepContext& context) {
  static_assert(sizeof(T) <= kEffectStateBytes, "the handler's state does not fit the 515 bytes");
  T state;
  std::memcpy(&state, context.state, sizeof state);
  return state;
}
template <class T>
void StoreEffectState(EffectStepContext& context, const T& state) {
  static_assert(sizeof(T) <= kEffectStateBytes, "the handler's state does not fit the 515 bytes");
  std::memcpy(context.state, &state, sizeof state);
}

using PixelEffectProc = int (*)(int remaining, const BITMAPINFO* info, const uint8_t* newBits, uint8_t* workBits);
using ScreenEffectProc = int (*)(EffectStepContext* context);

// The handlers of effect n mod EffectCount() (n taken unsigned). The pixel handler is never
// null; the screen handler may be.
PixelEffectProc PixelEffectHandler(unsigned n);
ScreenEffectProc ScreenEffectHandler(unsigned n);
// String 11300 + n into text; false when n is outside 0..EffectCount()-1 or the string is
// missing (text emptied then).
bool LoadEffectName(std::string& text, int n, HINSTANCE module = nullptr);

namespace effect {

// The clock of the timed mode, in milliseconds; tests set their own.
using Clock = DWORD (*)();
void SetClock(Clock clock);  // null: GetTickCount
DWORD Now();

class Thread {
 public:
  Thread(HWND target, HPALETTE palette);
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  virtual void RequestStop();
  virtual void Release();
  virtual BITMAPINFO* MakeBitmapInfo(int width, int height) = 0;
  virtual int Run() = 0;

  bool Create(const char* messageName, int width, int height);
  bool Start();
  bool IsRunning() const;
  void WaitForEnd();
  void Stop();
  void Suspend();
  void Resume();
  void SetEffect(int n);
  int EffectNumber() const { return effect_; }

  Draw& OldPicture() { return old_; }
  Draw& NewPicture() { return new_; }
  const BITMAPINFO* Info() const { return info_; }
  int Width() const { return info_ ? info_->bmiHeader.biWidth : 0; }
  int Height() const { return info_ ? info_->bmiHeader.biHeight : 0; }
  size_t ImageBytes() const { return info_ ? info_->bmiHeader.biSizeImage : 0; }

  // Handlers other than the table's (the tests, the previews).
  void SetHandlers(PixelEffectProc pixel, ScreenEffectProc screen);

 protected:
  PixelEffectProc PixelHandler() const;
  ScreenEffectProc ScreenHandler() const;
  // Waits on the stop event; true when it is set (or the wait failed).
  bool StopWithin(DWORD ms) const;
  void CopyOldToWork();

  HWND target_;
  HPALETTE palette_;
  BITMAPINFO* info_ = nullptr;
  Draw old_, new_, work_;
  ScopedHandle stop_;
  UINT message_ = 0;
  int effect_ = 0;
  ScopedHandle thread_;
  DWORD threadId_ = 0;
  bool ownHandlers_ = false;
  PixelEffectProc pixel_ = nullptr;
  ScreenEffectProc screen_ = nullptr;

 private:
  bool MakeDraw(Draw& d, HDC reference);
  static void FreeDraw(Draw& d);
  static DWORD WINAPI Entry(void* self);
};

class DrawThread : public Thread {
 public:
  DrawThread(HWND target, HPALETTE palette) : Thread(target, palette) {}
  ~DrawThread() override;
  void Release() override;
  BITMAPINFO* MakeBitmapInfo(int width, int height) override;
  int Run() override;

  bool Setup(const char* messageName, const RECT& rect, HDC dc, CRITICAL_SECTION* lock);

  bool stepped = true;
  int step = 10;          // percent; clamped to 1..99
  int duration = 0;       // ms
  int frameWait = 0;      // ms between two frames
  int finalWait = 0;      // ms after the new picture, before the completion message
  int initialWait = 0;    // ms before the first frame
  // The player draws every effect that has a screen handler through it, however small the
  // picture (the album program takes the pixel handler below 320 pixels).
  bool screenAtAnyWidth = false;
  int X() const { return x_; }
  int Y() const { return y_; }

 private:
  void RunStepped();
  void RunTimed();
  void ShowWork();
  void Lock() const { if (lock_) EnterCriticalSection(lock_); }
  void Unlock() const { if (lock_) LeaveCriticalSection(lock_); }

  HDC dc_ = nullptr;
  bool callerDc_ = false;
  HPALETTE ownDcOldPalette_ = nullptr;
  int x_ = 0, y_ = 0;
  CRITICAL_SECTION* lock_ = nullptr;
};

// Called before each recorded frame is written, with the stream's frame count and the DC
// of the picture about to be written; the callee may draw on it.
using RecordFrameCallback = int (*)(LONG frame, HDC dc, void* data);

// Renders a transition frame by frame into a video stream: hold-old frames, transition
// frames (remaining = 100 - i x 100 / n, frame 0 the old picture unchanged) and hold-new
// frames, each after a 20-ms wait on the stop event (at most 50 frames a second). Always
// 24 bits; pixel handlers only. The completion message carries 0, the stream's error,
// AVIERR_USERABORT after a stop, or AVIERR_ERROR.
class RecordThread : public Thread {
 public:
  RecordThread(HWND target, HPALETTE palette, RecordFrameCallback callback, void* data)
      : Thread(target, palette), callback_(callback), data_(data) {}
  BITMAPINFO* MakeBitmapInfo(int width, int height) override;
  int Run() override;
  bool Setup(const char* messageName, SIZE size, avi::VideoWriteStream* stream);

  int holdOld = 25, transition = 25, holdNew = 25;

 private:
  // 0, or the code that ends the run.
  HRESULT Frame(Draw& picture);
  RecordFrameCallback callback_;
  void* data_;
  avi::VideoWriteStream* stream_ = nullptr;
};

// Bitmap infos of the screen: 24 bits above 8 bits a pixel, else 8 bits with the DC's
// system palette. Allocated with room for 256 colours; freed with delete[] of uint8_t.
BITMAPINFO* MakeTrueColourBitmapInfo(int width, int height);
BITMAPINFO* MakePaletteBitmapInfo(HDC dc, int width, int height);
BITMAPINFO* MakeScreenBitmapInfo(HDC dc, int width, int height);

}  // namespace effect
