// Recording an album's slide show as an AVI movie. The slide preparation thread makes each
// slide at the movie's size, one recording thread at a time turns the slides and the
// transitions between them into frames, and the progress dialog drives the chain on the
// window thread: a small copy of the frame being written, the frame count and a bar.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "albumbase/PhxStrings.h"
#include "phx/controls/PhxDialogBase.h"
#include "phx/controls/PhxErrorLog.h"
#include "slidefiles/SlideSettings.h"
#include "platform/Scoped.h"
#include "platform/classlib/TControl.h"

class PhxItemInfo;
class PhxSlideDraw;
class PhxSlideThread;
class PhxWind;
namespace avi {
class File;
class VideoWriteStream;
}
namespace effect {
class RecordThread;
}

enum MovieIds : int {
  IDD_MOVIE_PROGRESS = 15200,
  IDC_MOVIE_MONITOR = 15201,
  IDC_MOVIE_GROUP = 15202,
  IDC_MOVIE_SIZE_LABEL = 15203,
  IDC_MOVIE_SIZE = 15204,
  IDC_MOVIE_VIEW_LABEL = 15205,
  IDC_MOVIE_VIEW = 15206,
  IDC_MOVIE_RECORDING = 15207,
  IDC_MOVIE_PROGRESS = 15208,
  IDC_MOVIE_FRAMES = 15209,
  kAskUncompressed = 12911,
  kAskCdAudio = 12921,
  kAskSoundFile = 12922,
};

constexpr const char* kMonitorSetupSlideMessage = "PhxMonitorSetupSlide";
constexpr const char* kMonitorEffectSlideMessage = "PhxMonitorEffectSlide";

struct MovieTiming {
  int32_t transitionFrames = 0;
  int32_t holdFrames = 0;
  int32_t totalFrames = 0;
  int32_t framesPerSlide = 0;
  int32_t framesPerSecond = 0;
};

void MakeMovieTiming(MovieTiming& timing, const SlideSettings& settings, int photos);
// Shrinks the size into the bounds keeping its proportions (integer arithmetic).
void FitSizeInto(SIZE& size, SIZE bounds);
SIZE DesktopSize();
// The largest recorded width and height over the photos, taken separately.
SIZE MaxPhotoSize(const std::vector<PhxItemInfo*>& photos);
// The viewer's size line of the progress dialog, from its template text (two sizes and the
// scale, "%dﾄﾞｯﾄ x %dﾄﾞｯﾄ (%d.%02d倍)"): the scale in hundredths, 9 showing as "0.09".
std::string ViewSizeText(const std::string& format, int width, int height, int hundredths);

namespace phxslsv {

// A static whose picture or text the recording thread updates under a lock.
class Monitor : public TStatic {
 public:
  Monitor(TWindow* parent, int resourceId);
  ~Monitor() override;
  LRESULT EvEraseBkgndMsg(WPARAM, LPARAM) { return 1; }

 protected:
  CRITICAL_SECTION lock_;
  DECLARE_RESPONSE_TABLE(Monitor);
};

class PictureMonitor : public Monitor {
 public:
  PictureMonitor(TWindow* parent, int resourceId, HPALETTE palette);
  ~PictureMonitor() override;
  // Recording thread: a scaled copy of the source rectangle.
  void Update(HDC source, const RECT& rect);
  LRESULT EvPaintMsg(WPARAM, LPARAM);
  RECT Inner() const;

 private:
  HPALETTE palette_;
  // The DC goes before the bitmap selected into it.
  ScopedGdiObject<HBITMAP> bitmap_;
  ScopedCreateDC memory_;
  HGDIOBJ oldBitmap_ = nullptr;
  SIZE size_{};
  DECLARE_RESPONSE_TABLE(PictureMonitor);
};

class TextMonitor : public Monitor {
 public:
  TextMonitor(TWindow* parent, int resourceId);
  // Recording thread: "%d/%dﾌﾚｰﾑ".
  void Show(int done, int total);
  std::string Text();
  LRESULT EvPaintMsg(WPARAM, LPARAM);

 private:
  char text_[64] = {};
  DECLARE_RESPONSE_TABLE(TextMonitor);
};

class ProgressDialog : public PhxDialogBase {
 public:
  ProgressDialog(PhxWind& albumWindow, const std::string& path);
  ~ProgressDialog() override;

  void SetupWindow() override;
  void Destroy(int retVal = IDCANCEL) override;
  void CmSaveAndStop();
  void CmDiscardAndStop();
  LRESULT OnSetupSlide(WPARAM failed, LPARAM slide);
  LRESULT OnEffectSlide(WPARAM code, LPARAM thread);

  // Whether the recording kept a movie at the path.
  bool KeptMovie() const { return kept_; }

  // Recording thread, before each frame.
  static int RecordingProgress(LONG frame, HDC dc, void* dialog);

 private:
  void Layout();
  PhxItemInfo* NextAvailablePhoto();
  bool RequestNextPhoto();
  bool StartRecordThread();
  bool OpenMovie();
  bool RecordFirstSlide(PhxSlideDraw& slide);
  bool RecordNextSlide(PhxSlideDraw& slide);
  void DrawSlide(PhxSlideDraw& slide);
  void Fail(unsigned messageId);
  void Stop();
  bool ShouldDiscard() const;

  PhxWind& album_;
  std::string path_;
  HPALETTE palette_ = nullptr;
  PictureMonitor* picture_;
  TextMonitor* text_;
  SlideSettings settings_;
  std::vector<PhxItemInfo*> photos_;
  size_t taken_ = 0;
  SIZE size_{};
  MovieTiming timing_;
  std::unique_ptr<PhxSlideThread> slides_;
  std::unique_ptr<effect::RecordThread> recorder_;
  ScopedGdiObject<HBITMAP> memoryBitmap_;
  ScopedCreateDC memory_;
  HGDIOBJ memoryOld_ = nullptr;
  std::unique_ptr<avi::File> file_;
  std::unique_ptr<avi::VideoWriteStream> stream_;
  bool movieOpened_ = false;
  bool declined_ = false;
  bool stopped_ = false;
  bool failed_ = false;
  bool discard_ = true;
  bool kept_ = false;
  PhxErrorLog errors_;

  DECLARE_RESPONSE_TABLE(ProgressDialog);
};

}  // namespace phxslsv

// The album window's movie command: the file is asked for, an earlier movie of that name
// is kept aside until the recording has kept a new one, and the recording runs.
void SaveMovieCommand(PhxWind& albumWindow);
