/*
 * Runs an album's slide show inside a modal full-screen dialog. RunSlideShow holds a
 * PhxMonitoringLock and executes the dialog; the dialog's SetupWindow gathers settings, titles,
 * photos and palette from the album window and moves them into a PhxSlideWind child. The dialog
 * itself paints nothing and passes the focus on to that child. The album window is kept by
 * reference and has to outlive the run.
 */
#include "phx/slideshow/SlideShow.h"

#include "albumbase/PhxAppLink.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/controls/ScreenCover.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/slideshow/PhxSlideWind.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWind.h"
#include "platform/classlib/TDialog.h"

namespace {

// The full-screen dialog the show runs in (the auto-browse view's template).
constexpr int kSlideDialogTemplate = 15300;

// The empty host of the show's window. TWindow is a virtual base, so this class has to initialize
// it itself. The window active at construction is remembered and activated again on destruction,
// provided it still exists by then.
class SlDialog : public TDialog {
 public:
  SlDialog(TWindow* parent, PhxWind& album) : TWindow(parent), TDialog(parent, kSlideDialogTemplate), album_(album) {
    previous_ = GetActiveWindow();
  }
  ~SlDialog() override {
    if (previous_ && ::IsWindow(previous_)) SetActiveWindow(previous_);
  }

  void SetupWindow() override {
    TDialog::SetupWindow();
    CoverScreenWithClient(HWindow);
    try {
      PhxCategory* album = album_.Album();
      PhxSlideShowInput in;
      in.settings = &album->Slide();
      in.titles = album->Titles();
      in.albumKind = album->Kind();
      CollectSlideItems(in.items, *album_.Pane(), album->Slide().allPictures != 0);
      in.palette = album_.Catalog() ? album_.Catalog()->ScreenPalette() : nullptr;
      slide_ = new PhxSlideWind(this, std::move(in), 0, +1);
      slide_->Create();
      slide_->Show(SW_SHOW);
      if (album->Slide().showController) slide_->ShowControlBarWhenUp();
      ::SetActiveWindow(slide_->HWindow);
      slide_->SetFocus();
    } catch (...) {
      // The pointer is cleared before the message is shown, because EvSetFocus uses it whenever
      // the dialog gets the focus. The close is posted rather than done here, since the dialog is
      // still being set up.
      delete slide_;
      slide_ = nullptr;
      ShowCaughtException(GetMainWindowHandle());
      PostMessage(WM_CLOSE);
    }
  }

  LRESULT EvSetFocus(WPARAM, LPARAM) {
    if (slide_ && slide_->HWindow) {
      slide_->SetFocus();
      return 0;
    }
    return DefaultProcessing();
  }
  LRESULT EvPaint(WPARAM, LPARAM) {
    // Nothing is drawn, but the area must be marked valid, or Windows would go on sending
    // WM_PAINT.
    Validate();
    return 0;
  }
  // A nonzero answer tells Windows the background is done, so none is painted behind the show.
  LRESULT EvEraseBkgnd(WPARAM, LPARAM) { return 1; }
  LRESULT EvGetMinMaxInfo(WPARAM, LPARAM lp) {
    // The default handling runs first, so that it cannot overwrite the limits changed afterwards.
    const LRESULT result = DefaultProcessing();
    AllowFrameOutsideScreen(HWindow, *reinterpret_cast<MINMAXINFO*>(lp));
    return result;
  }

 private:
  PhxWind& album_;
  PhxSlideWind* slide_ = nullptr;
  HWND previous_ = nullptr;
  DECLARE_RESPONSE_TABLE(SlDialog);
};

DEFINE_RESPONSE_TABLE1(SlDialog, TDialog)
  EV_MESSAGE(WM_SETFOCUS, EvSetFocus),
  EV_MESSAGE(WM_PAINT, EvPaint),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd),
  EV_MESSAGE(WM_GETMINMAXINFO, EvGetMinMaxInfo),
END_RESPONSE_TABLE;

}  // namespace

bool RunSlideShow(PhxWind& albumWindow) {
  if (!albumWindow.Pane() || !albumWindow.Album()) return false;
  // Held until the function returns, thus for the whole modal run and also while a caught
  // exception is shown.
  PhxMonitoringLock lock;
  try {
    SlDialog dialog(TWindow::GetWindowPtr(GetMainWindowHandle()), albumWindow);
    dialog.Execute();
    return true;
  } catch (...) {
    ShowCaughtException(GetMainWindowHandle());
  }
  return false;
}
