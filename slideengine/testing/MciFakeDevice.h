// A stand-in MCI device for the tests: an audio CD of five tracks (1 to 5 s long, the drive
// opening at 250 ms) or a sound file, that records every request and can be told to fail.
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <string>
#include <vector>

#include "slideengine/MciSound.h"

namespace mcifake {

struct Request {
  UINT command;
  DWORD_PTR flags;
  DWORD value;  // the seek target, the status item, the time format
};

struct State {
  std::vector<Request> requests;
  DWORD mode = MCI_MODE_STOP;
  DWORD position = 250;
  MCIERROR failOpen = 0, failResume = 0;
  MCIERROR failLength = 0;  // the answer to a question for the whole length
  bool describable = true;
  std::string openedType, openedElement;
  HWND callback = nullptr;
};

inline State& Device() {
  static State s;
  return s;
}

inline MCIERROR Send(MCIDEVICEID, UINT command, DWORD_PTR flags, DWORD_PTR parameters) {
  State& s = Device();
  Request r{command, flags, 0};
  MCIERROR result = 0;
  switch (command) {
    case MCI_OPEN: {
      auto* p = reinterpret_cast<MCI_OPEN_PARMSA*>(parameters);
      s.openedType = (flags & MCI_OPEN_TYPE) ? p->lpstrDeviceType : "";
      s.openedElement = (flags & MCI_OPEN_ELEMENT) ? p->lpstrElementName : "";
      result = s.failOpen;
      if (!result) p->wDeviceID = 7, s.position = 250, s.mode = MCI_MODE_STOP;
      break;
    }
    case MCI_PLAY:
      s.callback = reinterpret_cast<HWND>(reinterpret_cast<MCI_PLAY_PARMS*>(parameters)->dwCallback);
      s.mode = MCI_MODE_PLAY;
      break;
    case MCI_PAUSE: s.mode = MCI_MODE_PAUSE; break;
    case MCI_RESUME:
      result = s.failResume;
      if (!result) s.mode = MCI_MODE_PLAY;
      break;
    case MCI_STOP: s.mode = MCI_MODE_STOP; break;
    case MCI_SEEK: s.position = r.value = DWORD(reinterpret_cast<MCI_SEEK_PARMS*>(parameters)->dwTo); break;
    case MCI_SET: r.value = reinterpret_cast<MCI_SET_PARMS*>(parameters)->dwTimeFormat; break;
    case MCI_STATUS: {
      auto* p = reinterpret_cast<MCI_STATUS_PARMS*>(parameters);
      r.value = p->dwItem;
      if (flags & MCI_TRACK) p->dwReturn = 1000 * p->dwTrack;
      else if (p->dwItem == MCI_STATUS_NUMBER_OF_TRACKS) p->dwReturn = 5;
      else if (p->dwItem == MCI_STATUS_POSITION) p->dwReturn = s.position;
      else if (p->dwItem == MCI_STATUS_MODE) p->dwReturn = s.mode;
      else if (p->dwItem == MCI_STATUS_LENGTH && s.failLength) result = s.failLength;
      else if (p->dwItem == MCI_STATUS_LENGTH) p->dwReturn = 600000;
      break;
    }
    default: break;
  }
  s.requests.push_back(r);
  return result;
}

inline BOOL ErrorText(MCIERROR, char* text, UINT size) {
  if (!Device().describable) return FALSE;
  lstrcpynA(text, "fake error", int(size));
  return TRUE;
}

// Installs the fake (fresh) for the scope.
struct Installed {
  Installed() {
    Device() = State{};
    SetMciDevice(&device);
  }
  ~Installed() { SetMciDevice(nullptr); }
  MciDevice device{Send, ErrorText};
};

// The seek targets requested so far.
inline std::vector<DWORD> Seeks() {
  std::vector<DWORD> seeks;
  for (const Request& r : Device().requests)
    if (r.command == MCI_SEEK) seeks.push_back(r.value);
  return seeks;
}

}  // namespace mcifake
