/*
 * Builds the off-screen pictures of a transition and plays it on a worker thread, onto a DC or
 * into a video stream. Setup fixes the output and calls Create, which makes the stop event, the
 * bitmap info and three DIB sections; the owner then fills the old and new pictures and calls
 * Start, whose thread enters Run. Pixel-handler frames are made in the work picture from a copy of
 * the old one. The stop event also serves as the frame timer. Release must come after the thread
 * has ended, since Run uses the pictures.
 */
#include "slideengine/EffectThread.h"
#include "slideengine/SlideThreads.h"

#include <cstring>

#include "slidefiles/AviWriter.h"
#include "slidefiles/SlideTiming.h"
#include "platform/Scoped.h"
#include "rtxcom3/ScreenDither.h"

namespace effect {

namespace {

Clock gClock = nullptr;

// Rows of a DIB are padded to whole 32-bit units: 10 pixels at 24 bits are 240 bits, (240 + 31) /
// 32 = 8 units, 32 bytes.
int32_t StrideOf(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

BITMAPINFO* NewInfo(int width, int height, int bits) {
  auto* info = reinterpret_cast<BITMAPINFO*>(new uint8_t[sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)]());
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;  // bottom-up
  h.biPlanes = 1;
  h.biBitCount = WORD(bits);
  h.biCompression = BI_RGB;
  h.biSizeImage = DWORD(StrideOf(width, bits)) * DWORD(height);
  return info;
}

void FreeInfo(BITMAPINFO*& info) {
  delete[] reinterpret_cast<uint8_t*>(info);
  info = nullptr;
}

}  // namespace

void SetClock(Clock clock) { gClock = clock; }
DWORD Now() { return gClock ? gClock() : GetTickCount(); }

BITMAPINFO* MakeTrueColourBitmapInfo(int width, int height) { return NewInfo(width, height, 24); }

BITMAPINFO* MakePaletteBitmapInfo(HDC dc, int width, int height) {
  BITMAPINFO* info = NewInfo(width, height, 8);
  PALETTEENTRY entries[256];
  const UINT n = GetSystemPaletteEntries(dc, 0, 256, entries);
  // PALETTEENTRY starts with red and RGBQUAD with blue, hence the copy field by field. With n = 0
  // the colours stay zero.
  for (UINT i = 0; i < n && i < 256; ++i)
    info->bmiColors[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  info->bmiHeader.biClrUsed = n;
  return info;
}

BITMAPINFO* MakeScreenBitmapInfo(HDC dc, int width, int height) {
  // The palette screen is the program's one seam for the depth, so tests can force it.
  return IsPaletteScreen() ? MakePaletteBitmapInfo(dc, width, height) : MakeTrueColourBitmapInfo(width, height);
}

// ---- Thread ------------------------------------------------------------------------------

Thread::Thread(HWND target, HPALETTE palette) : target_(target), palette_(palette) {}

// Does not wait for the thread: the owner ends it before destroying the object.
Thread::~Thread() { Thread::Release(); }

void Thread::SetHandlers(PixelEffectProc pixel, ScreenEffectProc screen) {
  // A flag rather than a null test, because null is a valid choice: without a screen handler the
  // timed mode falls back to the pixel handler.
  ownHandlers_ = true;
  pixel_ = pixel;
  screen_ = screen;
}

PixelEffectProc Thread::PixelHandler() const {
  return ownHandlers_ ? pixel_ : PixelEffectHandler(static_cast<unsigned>(effect_));
}
ScreenEffectProc Thread::ScreenHandler() const {
  return ownHandlers_ ? screen_ : ScreenEffectHandler(static_cast<unsigned>(effect_));
}

bool Thread::MakeDraw(Draw& d, HDC reference) {
  d.dc = CreateCompatibleDC(reference);
  if (!d.dc) return false;
  void* bits = nullptr;
  d.bitmap = CreateDIBSection(reference, info_, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!d.bitmap) return false;
  d.bits = static_cast<uint8_t*>(bits);
  d.oldBitmap = SelectObject(d.dc, d.bitmap);
  if (palette_) {
    d.oldPalette = SelectPalette(d.dc, palette_, TRUE);
    RealizePalette(d.dc);
  }
  return true;
}

// Draw is the plain record the effect routines read through their context, so its DC and
// bitmap are freed here, in the one place that makes them.
void Thread::FreeDraw(Draw& d) {
  // GDI does not delete a bitmap that is selected into a DC, so the original objects go back in
  // first.
  if (d.dc) {
    if (d.oldPalette) SelectPalette(d.dc, d.oldPalette, TRUE);
    if (d.oldBitmap) SelectObject(d.dc, d.oldBitmap);
    DeleteDC(d.dc);
  }
  if (d.bitmap) DeleteObject(d.bitmap);
  d = Draw{};
}

bool Thread::Create(const char* messageName, int width, int height) {
  if (messageName) {
    message_ = RegisterWindowMessageA(messageName);
    if (!message_) return false;
  }
  if (width < 1 || height < 1) return false;
  // Manual reset: once set, the event stays set, so a stop noticed inside a frame loop is still
  // seen by the later checks in Run.
  stop_.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!stop_) return false;
  info_ = MakeBitmapInfo(width, height);
  if (!info_) return false;
  ScopedGetDC screen(nullptr);
  const bool made = MakeDraw(old_, screen.Get()) && MakeDraw(new_, screen.Get()) && MakeDraw(work_, screen.Get());
  return made;
}

void Thread::Release() {
  FreeDraw(old_);
  FreeDraw(new_);
  FreeDraw(work_);
  FreeInfo(info_);
  stop_.Reset();
}

DWORD WINAPI Thread::Entry(void* self) { return static_cast<DWORD>(static_cast<Thread*>(self)->Run()); }

bool Thread::Start() {
  if (!stop_ || !info_) return false;
  ResetEvent(stop_.Get());
  HANDLE started = nullptr;
  const bool ok = StartSlideThread(Entry, this, &started, &threadId_);
  if (started) thread_.Reset(started);
  return ok;
}

bool Thread::IsRunning() const {
  DWORD code = 0;
  return thread_ && GetExitCodeThread(thread_.Get(), &code) && code == STILL_ACTIVE;
}

void Thread::RequestStop() {
  if (!IsRunning()) return;
  SetEvent(stop_.Get());
  // A suspended thread could not see the event. ResumeThread returns the suspend count from before
  // the call: after two Suspend calls it gives 2, then 1, and the thread runs again.
  while (ResumeThread(thread_.Get()) > 1) {
  }
}

void Thread::WaitForEnd() {
  if (!IsRunning()) return;
  RequestStop();
  WaitForSingleObject(thread_.Get(), INFINITE);
}

void Thread::Stop() {
  if (stop_) SetEvent(stop_.Get());
  WaitForEnd();
}

void Thread::Suspend() {
  if (thread_) SuspendThread(thread_.Get());
}
void Thread::Resume() {
  if (thread_) ResumeThread(thread_.Get());
}

void Thread::SetEffect(int n) { effect_ = n; }

bool Thread::StopWithin(DWORD ms) const { return WaitForSingleObject(stop_.Get(), ms) != WAIT_TIMEOUT; }

void Thread::CopyOldToWork() { std::memcpy(work_.bits, old_.bits, ImageBytes()); }

// ---- DrawThread --------------------------------------------------------------------------

DrawThread::~DrawThread() { DrawThread::Release(); }

void DrawThread::Release() {
  Thread::Release();
  if (dc_ && !callerDc_) {
    if (ownDcOldPalette_) SelectPalette(dc_, ownDcOldPalette_, TRUE);
    // The DC is the caller's or, when none was given, one taken in Setup and kept for the
    // transition's life; only the latter is given back.
    ReleaseDC(target_, dc_);
  }
  dc_ = nullptr;
  ownDcOldPalette_ = nullptr;
}

BITMAPINFO* DrawThread::MakeBitmapInfo(int width, int height) { return MakeScreenBitmapInfo(dc_, width, height); }

// dc_ must be set before Create, whose call to MakeBitmapInfo reads it. An empty or reversed rect
// makes Create fail.
bool DrawThread::Setup(const char* messageName, const RECT& rect, HDC dc, CRITICAL_SECTION* lock) {
  x_ = rect.left;
  y_ = rect.top;
  lock_ = lock;
  if (dc) {
    dc_ = dc;
    callerDc_ = true;
  } else {
    dc_ = GetDC(target_);
    if (!dc_) return false;
    callerDc_ = false;
    if (palette_) {
      ownDcOldPalette_ = SelectPalette(dc_, palette_, TRUE);
      RealizePalette(dc_);
    }
  }
  return Create(messageName, rect.right - rect.left, rect.bottom - rect.top);
}

void DrawThread::ShowWork() {
  Lock();
  BitBlt(dc_, x_, y_, Width(), Height(), work_.dc, 0, 0, SRCCOPY);
  // GDI batches calls per thread; flushing inside the lock gets the blit onto the DC before
  // another holder of the lock draws.
  GdiFlush();
  Unlock();
}

void DrawThread::RunStepped() {
  // 0 would never end and 100 or more would show nothing: a step outside 1..99 is clamped.
  const int s = step < 1 ? 1 : step > 99 ? 99 : step;
  const PixelEffectProc pixel = PixelHandler();
  // Counts what is still to come: step 30 shows 70, 40 and 10. The complete new picture is left to
  // Run.
  for (int p = 100 - s; p > 0; p -= s) {
    CopyOldToWork();
    if (pixel) pixel(p, info_, new_.bits, work_.bits);
    ShowWork();
    if (StopWithin(DWORD(frameWait))) return;
  }
}

void DrawThread::RunTimed() {
  if (duration < 1) return;
  const ScreenEffectProc screen = ScreenHandler();
  const int64_t d = duration;
  // The sum may wrap and still works: from 0xFFFFFF00 a duration of 1000 ends at 0x2E8, and the
  // difference is 1000 again.
  const DWORD end = Now() + DWORD(duration);
  // (end - now) is a signed difference of the wrapping millisecond clock, scaled in 64 bits.
  auto remaining = [&](int64_t scale) { return int64_t(int32_t(end - Now())) * scale / d; };
  if (screen && (screenAtAnyWidth || Width() >= 320)) {
    auto* context = new EffectStepContext;
    context->dc = dc_;
    context->x = x_;
    context->y = y_;
    context->width = Width();
    context->height = Height();
    context->progress = 999;
    context->oldPicture = &old_;
    context->newPicture = &new_;
    context->workPicture = &work_;
    context->info = info_;
    // The handler sets cleanup and clears firstCall itself; nothing here resets the flag after the
    // first call.
    context->cleanup = nullptr;
    context->firstCall = 1;
    while (!StopWithin(DWORD(frameWait))) {
      const int64_t r = remaining(1000);
      if (r <= 0) break;
      // With a duration of 2000, 500 ms left give 250. A result of 1000 means that no time has
      // passed, which is outside the handler's range, so this round draws nothing.
      if (r >= 1000) continue;
      Lock();
      context->progress = int32_t(r);
      screen(context);
      GdiFlush();
      Unlock();
    }
    // Reached after a stop as well as when the time is up, so what the handler keeps in the state
    // area can be freed either way.
    if (context->cleanup) context->cleanup(context);
    delete context;
    return;
  }
  const PixelEffectProc pixel = PixelHandler();
  while (!StopWithin(DWORD(frameWait))) {
    const int64_t r = remaining(100);
    if (r <= 0) break;
    if (r >= 100) continue;
    CopyOldToWork();
    if (pixel) pixel(int(r), info_, new_.bits, work_.bits);
    ShowWork();
  }
}

int DrawThread::Run() {
  // Begins only after drawing that holds the lock has finished.
  Lock();
  Unlock();
  if (StopWithin(DWORD(initialWait))) return 0;
  if (stepped)
    RunStepped();
  else
    RunTimed();
  // The frame loops return alike when finished and when stopped; this check tells them apart, so a
  // stopped transition does not jump to the new picture.
  if (WaitForSingleObject(stop_.Get(), 0) != WAIT_TIMEOUT) return 0;
  Lock();
  BitBlt(dc_, x_, y_, Width(), Height(), new_.dc, 0, 0, SRCCOPY);
  GdiFlush();
  Unlock();
  if (StopWithin(DWORD(finalWait))) return 0;
  if (!message_ || !IsWindow(target_)) return 0;
  Lock();
  // The message goes out before the thread has ended, so its receiver still waits for the end
  // before releasing this object.
  PostMessageA(target_, message_, 0, reinterpret_cast<LPARAM>(this));
  Unlock();
  return 0;
}

// ---- RecordThread --------------------------------------------------------------------------

BITMAPINFO* RecordThread::MakeBitmapInfo(int width, int height) { return MakeTrueColourBitmapInfo(width, height); }

bool RecordThread::Setup(const char* messageName, SIZE size, avi::VideoWriteStream* stream) {
  stream_ = stream;
  return Create(messageName, size.cx, size.cy);
}

HRESULT RecordThread::Frame(Draw& picture) {
  if (StopWithin(20)) return AVIERR_USERABORT;
  if (callback_) callback_(stream_ ? stream_->frames : 0, picture.dc, data_);
  GdiFlush();
  if (!stream_) return AVIERR_ERROR;
  AviWriteFrame(*stream_, picture.bits, info_->bmiHeader);
  if (stream_->error) return stream_->error;
  return stream_->stream ? 0 : AVIERR_ERROR;
}

int RecordThread::Run() {
  HRESULT result = 0;
  // An exception must not leave the thread's entry function; caught here, it becomes an error code
  // and the completion is still posted.
  try {
    for (int i = 0; i < holdOld && !result; ++i) result = Frame(old_);
    const PixelEffectProc pixel = PixelHandler();
    const int n = transition;
    for (int i = 0; i < n && !result; ++i) {
      const int d = i * 100 / n;
      // Integer division can give 0 for more than the first frame: with n = 200, frames 0 and 1
      // both show the old picture. A handler is thus never called with 100.
      if (d == 0) {
        result = Frame(old_);
        continue;
      }
      CopyOldToWork();
      if (pixel) pixel(100 - d, info_, new_.bits, work_.bits);
      result = Frame(work_);
    }
    if (!result && stream_) AviFlushCompressor(*stream_);
    for (int i = 0; i < holdNew && !result; ++i) result = Frame(new_);
    GdiFlush();
  } catch (...) {
    result = AVIERR_ERROR;
  }
  // Unlike DrawThread::Run, this posts after a stop too, with the abort code as wParam.
  if (message_ && IsWindow(target_)) PostMessageA(target_, message_, WPARAM(result), reinterpret_cast<LPARAM>(this));
  return 0;
}

}  // namespace effect
