/*
 * Plays MCI sounds on behalf of a window and brings their end back to it. A play call hands this
 * window's handle to the control, the notification is queued again as a registered message, and
 * its flag picks the virtual handler.
 */
#include "phx/slideshow/RMciWindow.h"

DEFINE_RESPONSE_TABLE1(RMciWindow, TWindow)
  EV_MESSAGE(MM_MCINOTIFY, EvMciNotify),
  EV_REGISTERED(kMciNotifiedMessage, EvMciNotified),
END_RESPONSE_TABLE;

RMciWindow::RMciWindow(TWindow* parent) : TWindow(parent) {
  Init(parent, nullptr, nullptr);
  // The id can be dropped because registering the same name again yields the same id, as
  // EvMciNotify does.
  RegisterWindowMessageA(kMciNotifiedMessage);
}

RMciWindow::~RMciWindow() = default;

LRESULT RMciWindow::EvMciNotify(WPARAM wp, LPARAM lp) {
  PostMessage(RegisterWindowMessageA(kMciNotifiedMessage), wp, lp);
  return 0;
}

LRESULT RMciWindow::EvMciNotified(WPARAM wp, LPARAM lp) {
  const MCIDEVICEID id = MCIDEVICEID(lp);
  switch (wp) {
    case MCI_NOTIFY_SUCCESSFUL: OnMciSuccessful(id); break;
    case MCI_NOTIFY_SUPERSEDED: OnMciSuperseded(id); break;
    case MCI_NOTIFY_ABORTED: OnMciAborted(id); break;
    case MCI_NOTIFY_FAILURE: OnMciFailure(id); break;
    default: break;
  }
  return 0;
}

void RMciWindow::ShowSoundFailure() { ShowCaughtException(HWindow); }

std::unique_ptr<MciControl> RMciWindow::PlayFileSound(const char* file) {
  if (!HWindow) return nullptr;
  auto control = std::make_unique<MciControl>(nullptr, file, HWindow);
  // The callback holds a bare this, so the returned control must not outlive the window.
  control->SetFailureDisplay([this] { ShowSoundFailure(); });
  return control->PlayFile() ? std::move(control) : nullptr;
}

std::unique_ptr<MciControl> RMciWindow::PlayCdSound(int track) {
  if (!HWindow) return nullptr;
  auto control = std::make_unique<MciControl>("cdaudio", nullptr, HWindow);
  control->SetFailureDisplay([this] { ShowSoundFailure(); });
  return control->PlayTrack(track) ? std::move(control) : nullptr;
}
