// RMciWindow: a window that gets the completion notifications of its MCI sounds as virtual
// calls. MM_MCINOTIFY is re-posted to the window itself as "RMciWindow_WM_MCINOTIFIED" and
// dispatched by its notify flag when that message comes.
#pragma once
#include <windows.h>

#include <memory>

#include "slideengine/MciSound.h"
#include "platform/classlib/TWindow.h"

constexpr const char* kMciNotifiedMessage = "RMciWindow_WM_MCINOTIFIED";

class RMciWindow : public virtual TWindow {
 public:
  explicit RMciWindow(TWindow* parent);
  ~RMciWindow() override;

  virtual void OnMciAborted(MCIDEVICEID) {}
  virtual void OnMciFailure(MCIDEVICEID) {}
  virtual void OnMciSuccessful(MCIDEVICEID) {}
  virtual void OnMciSuperseded(MCIDEVICEID) {}

  // A sound that plays at once, or none after its failure was shown.
  std::unique_ptr<MciControl> PlayFileSound(const char* file);
  std::unique_ptr<MciControl> PlayCdSound(int track);
  // How the sounds' failures are shown (inside the handler): a box over this window.
  virtual void ShowSoundFailure();

  LRESULT EvMciNotify(WPARAM wp, LPARAM lp);
  LRESULT EvMciNotified(WPARAM wp, LPARAM lp);

  DECLARE_RESPONSE_TABLE(RMciWindow);
};
