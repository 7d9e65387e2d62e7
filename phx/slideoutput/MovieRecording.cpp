/*
 * Records an album's slide show as an AVI movie while a dialog shows the picture and the frame
 * count. SaveMovieCommand sets the earlier file aside and runs ProgressDialog. The slide thread
 * delivers a composed photo to OnSetupSlide, which draws it and starts a recorder for that slide;
 * the recorder's end message reaches OnEffectSlide, which asks for the next slide or finishes the
 * movie. Photos are requested one ahead, so the last slide is known while its length is being set.
 * Stop ends the threads, closes the movie and settles whether it is kept, and SaveMovieCommand
 * commits or restores the backup accordingly.
 */
#include "phx/slideoutput/MovieRecording.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "phx/core/base/BackupFile.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/dialogs/SlideSaveDialog.h"
#include "phx/output/CdrWriting.h"
#include "slidefiles/AviWriter.h"
#include "phx/slideoutput/SlideSheet.h"
#include "slidefiles/SlideTiming.h"
#include "slideengine/EffectThread.h"
#include "slideengine/PhxSlideCompose.h"
#include "slideengine/PhxSlideDraw.h"
#include "phx/slideshow/PhxSlideItemInfoList.h"
#include "phx/slideshow/PhxSlideMake.h"
#include "slideengine/PhxSlideThread.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWind.h"
#include "platform/Scoped.h"

namespace {


int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

RECT ChildRect(HWND dialog, int id) {
  RECT r{};
  HWND w = ::GetDlgItem(dialog, id);
  ::GetWindowRect(w, &r);
  ::MapWindowPoints(nullptr, dialog, (POINT*)&r, 2);
  return r;
}

// dx and dy shift the control, while dw and dh are added to its size; all four may be negative.
void MoveChild(HWND dialog, int id, int dx, int dy, int dw, int dh) {
  const RECT r = ChildRect(dialog, id);
  ::SetWindowPos(::GetDlgItem(dialog, id), nullptr, r.left + dx, r.top + dy, Width(r) + dw, Height(r) + dh,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// With effects a movie has 10 frames a second. An interval of 5 seconds with transitionTime 0
// gives 50 frames a slide, of which 10 * (5 / 2) = 20 are transition and 30 hold. A nonzero
// transitionTime is one more than the seconds, so 3 gives 20 frames. Without effects the picture
// changes only between slides, so one frame a second is enough.
void MakeMovieTiming(MovieTiming& t, const SlideSettings& s, int photos) {
  if (!s.effectsOff) {
    t.framesPerSecond = 10;
    t.framesPerSlide = 10 * s.intervalSeconds;
    t.transitionFrames = 10 * (s.transitionTime != 0 ? s.transitionTime - 1 : s.intervalSeconds / 2);
  } else {
    t.framesPerSecond = 1;
    t.framesPerSlide = s.intervalSeconds;
    t.transitionFrames = 0;
  }
  t.holdFrames = t.framesPerSlide - t.transitionFrames;
  t.totalFrames = photos * t.framesPerSlide;
}

// Only ever shrinks, keeping the proportions. The height test works on the already reduced size:
// 1600x1200 into 1024x700 becomes 1024x768 and then 933x700. A zero side skips its division.
void FitSizeInto(SIZE& size, SIZE bounds) {
  if (bounds.cx < size.cx && size.cx > 0) size = SIZE{bounds.cx, size.cy * bounds.cx / size.cx};
  if (bounds.cy < size.cy && size.cy > 0) size = SIZE{size.cx * bounds.cy / size.cy, bounds.cy};
}

SIZE DesktopSize() {
  RECT r;
  ::GetWindowRect(::GetDesktopWindow(), &r);
  return SIZE{Width(r), Height(r)};
}

// Width and height are maximised separately and may come from different photos: 800x600 and
// 600x800 give 800x800. An empty list gives 0x0, which the ProgressDialog constructor refuses.
SIZE MaxPhotoSize(const std::vector<PhxItemInfo*>& photos) {
  SIZE size{0, 0};
  for (PhxItemInfo* e : photos) {
    int32_t w = 0, h = 0;
    e->GetPixelSize(w, h);
    size.cx = std::max<LONG>(size.cx, w);
    size.cy = std::max<LONG>(size.cy, h);
  }
  return size;
}

// The format must take four ints. The last value is split into whole and remainder, so 125 is
// passed as 1 and 25.
std::string ViewSizeText(const std::string& format, int width, int height, int hundredths) {
  char text[256] = {};
  std::snprintf(text, sizeof text, format.c_str(), width, height, hundredths / 100, hundredths % 100);
  return text;
}

namespace phxslsv {

// ---- monitors ------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(Monitor, TStatic)
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgndMsg),
END_RESPONSE_TABLE;

// The lock guards the picture or text that Update and Show replace while painting reads it, so
// both may be called from another thread than the window's.
Monitor::Monitor(TWindow* parent, int resourceId) : TWindow(parent, nullptr, nullptr), TStatic(parent, resourceId) {
  ::InitializeCriticalSection(&lock_);
}

Monitor::~Monitor() { ::DeleteCriticalSection(&lock_); }

DEFINE_RESPONSE_TABLE1(PictureMonitor, Monitor)
  EV_MESSAGE(WM_PAINT, EvPaintMsg),
END_RESPONSE_TABLE;

PictureMonitor::PictureMonitor(TWindow* parent, int resourceId, HPALETTE palette)
    : TWindow(parent, nullptr, nullptr), Monitor(parent, resourceId), palette_(palette) {}

PictureMonitor::~PictureMonitor() {
  // A bitmap cannot be deleted while it is selected into a device context, so the original one
  // goes back first.
  if (memory_.Get()) ::SelectObject(memory_.Get(), oldBitmap_);
}

// The client area less the two-pixel border on each side. Without a window the result has negative
// width and height, which Update tests for before it makes a bitmap.
RECT PictureMonitor::Inner() const {
  RECT r{};
  if (GetHandle()) ::GetClientRect(GetHandle(), &r);
  ::InflateRect(&r, -2, -2);
  return r;
}

// Keeps a private scaled copy of the frame, so that repainting never needs the caller's device
// context again. The bitmap is made on the first call, at the monitor's size at that moment, and
// keeps that size; EvPaintMsg stretches it if the window differs.
void PictureMonitor::Update(HDC source, const RECT& rect) {
  ::EnterCriticalSection(&lock_);
  const RECT inner = Inner();
  if (!memory_ && Width(inner) > 0 && Height(inner) > 0) {
    ScopedGetDC screen(nullptr);
    memory_.Reset(::CreateCompatibleDC(screen.Get()));
    // Made compatible with the screen, not with the new memory context, whose initial bitmap is
    // monochrome and would give a monochrome copy.
    if (memory_.Get()) bitmap_.Reset(::CreateCompatibleBitmap(screen.Get(), Width(inner), Height(inner)));
    if (bitmap_) {
      oldBitmap_ = ::SelectObject(memory_.Get(), bitmap_.Get());
      size_ = SIZE{Width(inner), Height(inner)};
      if (palette_) ::SelectPalette(memory_.Get(), palette_, TRUE);
    }
  }
  if (bitmap_) {
    ::SetStretchBltMode(memory_.Get(), COLORONCOLOR);
    ::StretchBlt(memory_.Get(), 0, 0, size_.cx, size_.cy, source, rect.left, rect.top, Width(rect), Height(rect), SRCCOPY);
    ::GdiFlush();
  }
  ::LeaveCriticalSection(&lock_);
  // Without background erasing, since EvPaintMsg covers the whole client area and an erase would
  // flicker.
  if (GetHandle()) ::InvalidateRect(GetHandle(), nullptr, FALSE);
}

LRESULT PictureMonitor::EvPaintMsg(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  RECT client;
  ::GetClientRect(GetHandle(), &client);
  // A sunken two-pixel border.
  RECT r = client;
  ::DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
  const RECT inner = Inner();
  ::EnterCriticalSection(&lock_);
  // Until the first frame arrives there is no bitmap and the inside is plain black.
  if (bitmap_) {
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchBlt(dc, inner.left, inner.top, Width(inner), Height(inner), memory_.Get(), 0, 0, size_.cx, size_.cy, SRCCOPY);
  } else {
    ::FillRect(dc, &inner, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  }
  ::LeaveCriticalSection(&lock_);
  ::EndPaint(GetHandle(), &ps);
  return 0;
}

DEFINE_RESPONSE_TABLE1(TextMonitor, Monitor)
  EV_MESSAGE(WM_PAINT, EvPaintMsg),
END_RESPONSE_TABLE;

TextMonitor::TextMonitor(TWindow* parent, int resourceId)
    : TWindow(parent, nullptr, nullptr), Monitor(parent, resourceId) {}

void TextMonitor::Show(int done, int total) {
  ::EnterCriticalSection(&lock_);
  std::snprintf(text_, sizeof text_, "%d/%dﾌﾚｰﾑ", done, total);
  ::LeaveCriticalSection(&lock_);
  if (GetHandle()) ::InvalidateRect(GetHandle(), nullptr, FALSE);
}

// Returns a copy, so that painting can use the text after the lock is released while Show writes
// the next count.
std::string TextMonitor::Text() {
  ::EnterCriticalSection(&lock_);
  std::string text = text_;
  ::LeaveCriticalSection(&lock_);
  return text;
}

LRESULT TextMonitor::EvPaintMsg(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  RECT client;
  ::GetClientRect(GetHandle(), &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  // A paint context starts with the system font, so the control's own font has to be selected by
  // hand.
  HGDIOBJ oldFont = ::SelectObject(dc, (HFONT)::SendMessageA(GetHandle(), WM_GETFONT, 0, 0));
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  const std::string text = Text();
  ::DrawTextA(dc, text.c_str(), -1, &client, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  ::EndPaint(GetHandle(), &ps);
  return 0;
}

// ---- ProgressDialog ------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(ProgressDialog, PhxDialogBase)
  EV_COMMAND(IDOK, CmSaveAndStop),
  EV_COMMAND(IDCANCEL, CmDiscardAndStop),
  EV_REGISTERED(kMonitorSetupSlideMessage, OnSetupSlide),
  EV_REGISTERED(kMonitorEffectSlideMessage, OnEffectSlide),
END_RESPONSE_TABLE;

ProgressDialog::ProgressDialog(PhxWind& albumWindow, const std::string& path)
    : TWindow(TWindow::GetWindowPtr(GetMainWindowHandle()), nullptr, nullptr),
      PhxDialogBase(IDD_MOVIE_PROGRESS, TWindow::GetWindowPtr(GetMainWindowHandle())),
      album_(albumWindow),
      path_(path),
      palette_(albumWindow.Catalog() ? albumWindow.Catalog()->ScreenPalette() : nullptr),
      picture_(new PictureMonitor(this, IDC_MOVIE_MONITOR, palette_)),
      text_(new TextMonitor(this, IDC_MOVIE_FRAMES)),
      errors_(true, true) {
  errors_.SetCaption("以下の画像が録画できませんでした。");
  errors_.SetColumnTitles("画像名", "");
  // Works on a copy: switching off the frame and the caption below leaves the album's own slide
  // settings as they are.
  std::memcpy(&settings_, &albumWindow.Album()->Slide(), sizeof settings_);
  settings_.useFrame = 0;
  settings_.captionKind = 0;
  if (albumWindow.Pane()) CollectSlideItems(photos_, *albumWindow.Pane(), settings_.allPictures != 0);
  // The movie is as large as the largest photo sides, then limited by the fixed size if one is
  // set, and by the desktop in any case. As FitSizeInto never enlarges, the fixed size is an upper
  // bound, not the exact size of the movie.
  size_ = MaxPhotoSize(photos_);
  if (settings_.fixedSize) FitSizeInto(size_, SIZE{settings_.fixedWidth, settings_.fixedHeight});
  FitSizeInto(size_, DesktopSize());
  // Photos without a recorded size would give a movie nothing can be laid out in.
  if (size_.cx < 1 || size_.cy < 1) throw PhxException(kMsgSlideNotMade);
  const UINT message = ::RegisterWindowMessageA(kMonitorSetupSlideMessage);
  PhxSlideSource source;
  // The source points to settings_ and does not copy it, so settings_ has to stay valid while
  // slides are made from it.
  source.settings = &settings_;
  source.palette = palette_;
  source.screenWidth = size_.cx;
  source.screenHeight = size_.cy;
  // There is no window handle yet; SetupWindow supplies it before the thread starts.
  slides_ = std::make_unique<PhxSlideThread>(nullptr, message, MakePhotoSlideMaker(source));
  MakeMovieTiming(timing_, settings_, int(photos_.size()));
}

// Stop empties the error list when it discards a movie, so the list of missing photos appears for
// a kept movie or when none was open at the end. It is shown only after the threads have ended and
// the file is closed.
ProgressDialog::~ProgressDialog() {
  Stop();
  if (!errors_.HasSomethingToShow()) return;
  errors_.Show();
  errors_.Clear();
}

// The monitor gets the movie's size fitted into half the desktop, but at least 320x240, plus 4 for
// its border. The difference from the dialog template, dx and dy, then moves or widens the other
// controls and enlarges the dialog.
void ProgressDialog::Layout() {
  HWND self = GetHandle();
  const SIZE desktop = DesktopSize();
  SIZE area = size_;
  FitSizeInto(area, SIZE{desktop.cx / 2, desktop.cy / 2});
  area.cx = std::max<LONG>(area.cx, 320) + 4;
  area.cy = std::max<LONG>(area.cy, 240) + 4;
  const RECT monitor = ChildRect(self, IDC_MOVIE_MONITOR);
  const int dx = area.cx - Width(monitor), dy = area.cy - Height(monitor);
  MoveChild(self, IDC_MOVIE_MONITOR, 0, 0, dx, dy);
  for (int id : {IDC_MOVIE_GROUP, IDC_MOVIE_SIZE, IDC_MOVIE_VIEW}) MoveChild(self, id, 0, dy, dx, 0);
  for (int id : {IDC_MOVIE_SIZE_LABEL, IDC_MOVIE_VIEW_LABEL, IDC_MOVIE_RECORDING}) MoveChild(self, id, 0, dy, 0, 0);
  MoveChild(self, IDC_MOVIE_PROGRESS, 0, dy, dx, 0);
  MoveChild(self, IDC_MOVIE_FRAMES, dx, dy, 0, 0);
  for (int id : {IDOK, IDCANCEL}) MoveChild(self, id, dx, 0, 0, 0);
  RECT w;
  ::GetWindowRect(self, &w);
  // Grows the dialog about its centre; an odd pixel goes to the right or bottom, so dx = 101 adds
  // 50 on the left and 51 on the right.
  RECT r{w.left - dx / 2, w.top - dy / 2, w.right + dx - dx / 2, w.bottom + dy - dy / 2};
  RECT work{0, 0, desktop.cx, desktop.cy};
  // The top is corrected after the bottom, so a dialog taller than the desktop keeps its caption
  // in view.
  if (r.bottom > work.bottom) ::OffsetRect(&r, 0, work.bottom - r.bottom);
  if (r.top < work.top) ::OffsetRect(&r, 0, work.top - r.top);
  if (r.left < work.left) ::OffsetRect(&r, work.left - r.left, 0);
  if (r.right > work.right) ::OffsetRect(&r, work.right - r.right, 0);
  ::SetWindowPos(self, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
  // The monitor takes the movie's proportions, at most its own size, centred where it was.
  const RECT grown = ChildRect(self, IDC_MOVIE_MONITOR);
  int iw = Width(grown) - 4, ih = Height(grown) - 4;
  // The side with the smaller percentage limits the picture. A 600x150 movie in a 512x240 area
  // gives 85 and 160, so the width stays 512 and the height becomes 150 * 512 / 600 = 128.
  const int px = iw * 100 / size_.cx, py = ih * 100 / size_.cy;
  if (px < py)
    ih = size_.cy * iw / size_.cx;
  else
    iw = size_.cx * ih / size_.cy;
  // With both percentages above 100 the picture would be magnified, so a small movie is shown at
  // its own size.
  if (std::min(px, py) > 100) iw = size_.cx, ih = size_.cy;
  iw += 4, ih += 4;
  ::SetWindowPos(::GetDlgItem(self, IDC_MOVIE_MONITOR), nullptr, grown.left + (Width(grown) - iw) / 2,
                 grown.top + (Height(grown) - ih) / 2, iw, ih, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ProgressDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  // Has to come before the inner size is read below, because it resizes the monitor.
  Layout();
  HWND self = GetHandle();
  // The labels' texts in the dialog template are themselves the formats; they are read, filled in
  // and written back.
  char format[128] = {}, text[256] = {};
  ::GetDlgItemTextA(self, IDC_MOVIE_SIZE, format, sizeof format);
  std::snprintf(text, sizeof text, format, int(size_.cx), int(size_.cy));
  ::SetDlgItemTextA(self, IDC_MOVIE_SIZE, text);
  const RECT inner = picture_->Inner();
  const int iw = Width(inner), ih = Height(inner);
  // The scale by area, in percent: half the width and half the height give 50 * 50 / 100 = 25,
  // which ViewSizeText splits into 0 and 25.
  const int s = ((iw * 100 / size_.cx) * (ih * 100 / size_.cy)) / 100;
  ::GetDlgItemTextA(self, IDC_MOVIE_VIEW, format, sizeof format);
  ::SetDlgItemTextA(self, IDC_MOVIE_VIEW, ViewSizeText(format, iw, ih, s).c_str());
  HWND bar = ::GetDlgItem(self, IDC_MOVIE_PROGRESS);
  ::SendMessageA(bar, PBM_SETRANGE32, 0, 1000);
  ::SendMessageA(bar, PBM_SETSTEP, 1, 0);
  ::SendMessageA(bar, PBM_SETBKCOLOR, 0, ::GetSysColor(COLOR_BTNFACE));
  ::SendMessageA(bar, PBM_SETBARCOLOR, 0, ::GetSysColor(COLOR_HIGHLIGHT));
  ::SendMessageA(bar, PBM_SETPOS, 0, 0);
  std::snprintf(text, sizeof text, "%sを録画中", album_.Album()->Name());
  ::SetWindowTextA(self, text);
  PhxItemInfo* first = NextAvailablePhoto();
  // The close is posted, not called, because the window is still being set up.
  if (!first) {
    ::PostMessageA(self, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  slides_->SetWindow(self);
  if (!slides_->Start()) {
    Fail(kMsgSlideNotMade);
    return;
  }
  slides_->RequestItem(first);
  slides_->SignalReady();
}

// Each photo is tried once, as taken_ also moves past the missing ones. A missing photo is listed
// and its frames leave the total: with 50 frames a slide, 400 become 350, so the count and the
// progress bar still end at the full length. Null means that no photo is left.
PhxItemInfo* ProgressDialog::NextAvailablePhoto() {
  const bool reference = album_.Album()->Kind() == kReferenceAlbum;
  while (taken_ < photos_.size()) {
    PhxItemInfo* e = photos_[taken_++];
    bool ok;
    if (reference) {
      PhxWndInputLock input(GetHandle());
      ok = e->CheckReachable(true);
    } else {
      ok = e->FileExists();
    }
    if (ok) return e;
    errors_.Add(e->Record().name, kMsgPhotoMissing);
    timing_.totalFrames -= timing_.framesPerSlide;
  }
  return nullptr;
}

// The null request at the end is passed on as well: OnEffectSlide looks at CurrentItem() to learn
// whether another slide follows. The result tells the caller how long to hold the slide being
// recorded.
bool ProgressDialog::RequestNextPhoto() {
  PhxItemInfo* next = NextAvailablePhoto();
  if (!next) slides_->Stop();
  slides_->RequestItem(next);
  slides_->SignalTaken();
  return next != nullptr;
}

// Id 0 closes without a message. failed_ makes ShouldDiscard drop the movie even if saving was
// asked for, and the list of missing photos is cleared because it would describe a movie that does
// not exist. The close is posted so that the calling handler can return first.
void ProgressDialog::Fail(unsigned messageId) {
  if (messageId) ShowMessageRes(messageId, GetHandle());
  failed_ = true;
  errors_.Clear();
  ::PostMessageA(GetHandle(), WM_COMMAND, IDCANCEL, 0);
}

LRESULT ProgressDialog::OnSetupSlide(WPARAM failed, LPARAM lp) {
  // Takes ownership at once, so the slide is freed on every return, also when it arrives after
  // Stop.
  std::unique_ptr<PhxSlideDraw> slide(reinterpret_cast<PhxSlideDraw*>(lp));
  if (stopped_) return 0;
  bool ok = !failed && slide;
  // memory_ exists from the first slide on, and so tells the two cases apart.
  if (ok) ok = memory_ ? RecordNextSlide(*slide) : RecordFirstSlide(*slide);
  // declined_ means that the close is already posted and the user has answered or been told, so a
  // second message would be wrong. stopped_ is tested again because message boxes shown in between
  // dispatch messages.
  if (!ok && !declined_ && !stopped_) Fail(kMsgSlideNotMade);
  return 0;
}

bool ProgressDialog::OpenMovie() {
  // Set before the attempt, so the movie is opened once at most; afterwards StartRecordThread goes
  // by stream_ alone.
  movieOpened_ = true;
  HRESULT code = 0;
  try {
    file_ = std::make_unique<avi::File>(path_.c_str(), OF_CREATE | OF_WRITE);
    code = file_->Error();
    if (!code) {
      stream_ = std::make_unique<avi::VideoWriteStream>(*file_, true, int(size_.cx), int(size_.cy),
                                                        DWORD(timing_.framesPerSecond), 1);
      // Failed() is also true for a missing stream with error 0; the general code keeps that from
      // passing as success.
      code = stream_->Failed() ? (stream_->error ? stream_->error : AVIERR_ERROR) : 0;
    }
    if (!code) {
      const bool uncompressed = !stream_->HasCompressor();
      // Each question is asked only if its case applies, and the first No ends the recording. That
      // is the user's choice, so failed_ stays unset and no error is shown.
      if ((uncompressed && !AskYesNoResFor(GetHandle(), MB_YESNO | MB_ICONQUESTION, kAskUncompressed)) ||
          (settings_.soundSource == 2 && !AskYesNoResFor(GetHandle(), MB_YESNO | MB_ICONQUESTION, kAskCdAudio)) ||
          (settings_.soundSource == 1 && !file_->CanOpenSound(settings_.soundFile) &&
           !AskYesNoResFor(GetHandle(), MB_YESNO | MB_ICONQUESTION, kAskSoundFile))) {
        declined_ = true;
        // The stream belongs to the file and is released first. With both gone Stop reports no
        // kept movie, and SaveMovieCommand deletes whatever was created and restores the backup.
        stream_.reset();
        file_.reset();
        ::PostMessageA(GetHandle(), WM_COMMAND, IDCANCEL, 0);
        return false;
      }
      // The sound's stream is made now: no stream can be added once frames are written.
      if (settings_.soundSource == 1 && file_->CanOpenSound(settings_.soundFile)) code = file_->PrepareSound(settings_.soundFile);
      if (!code) {
        // The sound is written after the frames, for the whole movie: its room is kept.
        const uint64_t seconds = uint64_t(timing_.totalFrames) / uint64_t(std::max(1, timing_.framesPerSecond)) + 1;
        stream_->room -= std::min(stream_->room, file_->SoundBytesPerSecond() * seconds);
        return true;
      }
    }
    ShowMessageRes(AviErrorMessageId(code), GetHandle());
  } catch (...) {
    ShowCaughtException(GetHandle());
  }
  declined_ = true;
  failed_ = true;
  stream_.reset();
  file_.reset();
  ::PostMessageA(GetHandle(), WM_COMMAND, IDCANCEL, 0);
  return false;
}

// Each slide gets a new recorder on the same stream, and the previous one is stopped first so that
// two never write together. A plain false leaves the message to OnSetupSlide; where the user
// already knows, declined_ is set.
bool ProgressDialog::StartRecordThread() {
  if (recorder_) {
    recorder_->Stop();
    recorder_.reset();
  }
  if (!movieOpened_ && !OpenMovie()) return false;
  if (!stream_) return false;
  try {
    auto thread = std::make_unique<effect::RecordThread>(GetHandle(), palette_, &RecordingProgress, this);
    if (!thread->Setup(kMonitorEffectSlideMessage, size_, stream_.get())) return false;
    recorder_ = std::move(thread);
    return true;
  } catch (...) {
    ShowCaughtException(GetHandle());
  }
  declined_ = true;
  ::PostMessageA(GetHandle(), WM_COMMAND, IDCANCEL, 0);
  return false;
}

// The slide is drawn into memory_ and copied from there to the recorder, because memory_ has to
// keep it as the old picture of the next transition. GDI may batch drawing, so it is flushed
// before the recorder uses the pixels.
void ProgressDialog::DrawSlide(PhxSlideDraw& slide) {
  RECT all{0, 0, size_.cx, size_.cy};
  ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(settings_.backgroundColor));
  ::FillRect(memory_.Get(), &all, brush.Get());
  slide.Draw(memory_.Get());
  ::GdiFlush();
  ::SetStretchBltMode(recorder_->NewPicture().dc, COLORONCOLOR);
  ::StretchBlt(recorder_->NewPicture().dc, 0, 0, size_.cx, size_.cy, memory_.Get(), 0, 0, size_.cx, size_.cy, SRCCOPY);
  ::GdiFlush();
}

bool ProgressDialog::RecordFirstSlide(PhxSlideDraw& slide) {
  if (!StartRecordThread()) return false;
  memory_.Reset(::CreateCompatibleDC(recorder_->NewPicture().dc));
  if (!memory_) return false;
  if (palette_) {
    ::SelectPalette(memory_.Get(), palette_, TRUE);
    ::RealizePalette(memory_.Get());
  }
  ScopedGetDC screen(nullptr);
  memoryBitmap_.Reset(::CreateCompatibleBitmap(screen.Get(), size_.cx, size_.cy));
  if (!memoryBitmap_) return false;
  memoryOld_ = ::SelectObject(memory_.Get(), memoryBitmap_.Get());
  DrawSlide(slide);
  recorder_->SetEffect(ChooseEffectNumber(settings_));
  recorder_->holdOld = 0;
  recorder_->transition = 0;
  // The first slide gives up its transition share and the last one holds for a full interval, so
  // the total still comes out. With 50 frames a slide and 20 of transition, three photos take 30 +
  // (20 + 30) + (20 + 50) = 150 frames. A single photo takes 50.
  recorder_->holdNew = RequestNextPhoto() ? timing_.holdFrames : timing_.framesPerSlide;
  return recorder_->Start();
}

bool ProgressDialog::RecordNextSlide(PhxSlideDraw& slide) {
  if (!StartRecordThread()) return false;
  ::BitBlt(recorder_->OldPicture().dc, 0, 0, size_.cx, size_.cy, memory_.Get(), 0, 0, SRCCOPY);
  // Has to follow the copy above: until now memory_ holds the previous slide, and drawing first
  // would make the old and new pictures equal.
  DrawSlide(slide);
  recorder_->holdOld = 0;
  recorder_->transition = timing_.transitionFrames;
  recorder_->holdNew = RequestNextPhoto() ? timing_.holdFrames : timing_.framesPerSlide;
  recorder_->SetEffect(ChooseEffectNumber(settings_));
  return recorder_->Start();
}

LRESULT ProgressDialog::OnEffectSlide(WPARAM code, LPARAM) {
  if (stopped_) return 0;
  if (recorder_) {
    recorder_->Stop();
    recorder_.reset();
  }
  if (code) {
    const unsigned id = AviErrorMessageId(HRESULT(code));
    // One message id is turned into 0, so that Fail closes the dialog silently.
    Fail(id == 11237 ? 0 : id);
    return 0;
  }
  // Another photo is already requested. Its slide comes through OnSetupSlide, which starts the
  // next recorder.
  if (slides_ && slides_->CurrentItem()) {
    slides_->SignalReady();
    return 0;
  }
  // The last slide is written.
  discard_ = false;
  if (settings_.soundSource == 1 && file_ && file_->CanOpenSound(settings_.soundFile)) {
    // The movie's length in milliseconds: 400 frames at 10 a second give 40000. The product is
    // taken in 64 bits, as 32 would overflow beyond about two million frames.
    const LONG ms = LONG(int64_t(timing_.totalFrames) * 1000 / std::max(1, timing_.framesPerSecond));
    const HRESULT r = AddSoundToMovie(*file_, settings_.soundFile, ms, settings_.repeatSound != 0);
    if (r) {
      ShowMessageRes(AviErrorMessageId(r), GetHandle());
      errors_.Clear();
      // A movie whose sound could not be added is discarded as a whole.
      failed_ = true;
    }
  }
  ::PostMessageA(GetHandle(), WM_COMMAND, IDCANCEL, 0);
  return 0;
}

// The recorder's callback, with the dialog as its data. After Stop has begun it no longer touches
// the controls. The bar runs from 0 to 1000, so frame 120 of 400 gives 300. The position is
// posted, since a send from another thread would wait for the dialog's thread, which may itself be
// waiting in recorder_->Stop().
int ProgressDialog::RecordingProgress(LONG frame, HDC dc, void* data) {
  auto* self = static_cast<ProgressDialog*>(data);
  if (self->stopped_) return 0;
  self->picture_->Update(dc, RECT{0, 0, self->size_.cx, self->size_.cy});
  self->text_->Show(int(frame), self->timing_.totalFrames);
  HWND bar = self->GetHandle() ? ::GetDlgItem(self->GetHandle(), IDC_MOVIE_PROGRESS) : nullptr;
  if (bar && self->timing_.totalFrames > 0)
    ::PostMessageA(bar, PBM_SETPOS, WPARAM(int64_t(frame) * 1000 / self->timing_.totalFrames), 0);
  return 0;
}

// Keeps the part recorded so far, unless an error makes ShouldDiscard drop it.
void ProgressDialog::CmSaveAndStop() {
  discard_ = false;
  Destroy(IDOK);
}

// Leaves discard_ alone. OnEffectSlide clears it after the last slide and posts the same command,
// which then closes the dialog and keeps the movie.
void ProgressDialog::CmDiscardAndStop() { Destroy(IDCANCEL); }

void ProgressDialog::Destroy(int retVal) {
  // The threads send their messages to this window, so they have to end before it goes.
  Stop();
  PhxDialogBase::Destroy(retVal);
}

// Errors outweigh the wish to save. Without an open movie there is nothing to discard and the
// answer is false, so Stop must ask before it releases the stream and the file.
bool ProgressDialog::ShouldDiscard() const {
  if (!file_ || !stream_) return false;
  if (file_->Error() || stream_->Failed() || failed_) return true;
  return discard_;
}

// Runs once, though both Destroy and the destructor call it. stopped_ is set first so that late
// messages and progress calls turn back. The recorder ends before the stream it writes to, the
// stream goes before its file, and the file is closed before it is deleted.
void ProgressDialog::Stop() {
  if (stopped_) return;
  stopped_ = true;
  HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  const bool discard = ShouldDiscard();
  if (slides_) {
    slides_->Stop();
    slides_.reset();
  }
  if (recorder_) {
    recorder_->Stop();
    recorder_.reset();
  }
  const bool hadMovie = file_ && stream_;
  stream_.reset();
  file_.reset();
  // The bitmap must be out of the device context before it can be deleted.
  if (memory_ && memoryOld_) ::SelectObject(memory_.Get(), memoryOld_);
  memory_.Reset();
  memoryBitmap_.Reset();
  photos_.clear();
  if (discard) {
    ::DeleteFileA(path_.c_str());
    errors_.Clear();
  }
  kept_ = hadMovie && !discard;
  ::SetCursor(old);
}

}  // namespace phxslsv

void SaveMovieCommand(PhxWind& albumWindow) {
  PhxMonitoringLock monitoring;
  // Kept between calls, so the next save dialog starts with the data the last one left.
  static std::unique_ptr<TOpenSaveDialog::TData> data;
  if (!data)
    data.reset(new TOpenSaveDialog::TData(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE,
                                          "AVIﾌｧｲﾙ(*.AVI)|*.AVI|", nullptr, nullptr, "AVI", MAX_PATH));
  std::string path;
  bool forCd = false;
  auto settings = [&albumWindow](HWND dialog) {
    RunSlideSettings(albumWindow, TWindow::GetWindowPtr(dialog), kSheetForMovie);
  };
  if (!RunSlideSaveDialog(path, *data, phxslsv::kMovie, nullptr, forCd, settings)) return;
  HWND main = GetMainWindowHandle();
  try {
    // Made before the dialog opens the movie, because OF_CREATE truncates an existing file.
    BackupFile backup(path.c_str(), BackupFile::kShortExtension);
    bool kept = false;
    try {
      // The dialog's scope ends before the backup is settled, so the movie file is closed by then.
      // An exception from the constructor, such as for photos without a size, also ends in the
      // restore below.
      phxslsv::ProgressDialog dialog(albumWindow, path);
      dialog.Execute();
      kept = dialog.KeptMovie();
    } catch (...) {
      kept = false;
      // Whatever the AVI library left at the path is no movie; the earlier one comes back.
      ::DeleteFileA(path.c_str());
      backup.Restore();
      throw;
    }
    // Decided by what the recording kept, not by what lies at the path: a failed opening
    // can leave a file there.
    if (kept) {
      backup.Commit();
    } else {
      ::DeleteFileA(path.c_str());
      backup.Restore();
    }
    // A movie staged for a CD-R goes to the writer; its staging folder goes in any case.
    if (forCd && kept) WriteFolderToCD(GetFolderOf(path.c_str()).substr(0, GetFolderOf(path.c_str()).size() - 1));
  } catch (...) {
    ShowCaughtException(main);
  }
  // Only for a CD, where the folder is a staging one; otherwise it is the folder the movie was
  // saved in. The deletion follows the writer call, which reads from it.
  if (forCd) DeleteFolderTree(GetFolderOf(path.c_str()).c_str());
}
