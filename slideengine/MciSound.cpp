/*
 * Plays sound files and CD tracks by sending MCI commands through a replaceable pair of functions.
 * Each MciSound command fills a parameter block and goes through Send, which keeps the result in
 * error_ for ErrorText and ThrowFailure. MciControl chains these commands into whole operations:
 * close, open, position, play. A failed step there throws, and the catch block ends in Failed,
 * which closes the device and shows the error. The device pointer is shared by all objects.
 */
#include "slideengine/MciSound.h"

#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxStrings.h"
#include "albumpicture/ImagingError.h"
#include "slideengine/SlideShowMessages.h"

namespace {

// The wrapper has the plain calling convention that MciDevice expects; on 32-bit Windows the API
// function itself uses another.
MCIERROR RealSend(MCIDEVICEID id, UINT command, DWORD_PTR flags, DWORD_PTR parameters) {
  return mciSendCommandA(id, command, flags, parameters);
}
BOOL RealErrorText(MCIERROR error, char* text, UINT size) { return mciGetErrorStringA(error, text, size); }

const MciDevice kRealDevice{RealSend, RealErrorText};
const MciDevice* gDevice = &kRealDevice;

}  // namespace

// Only the pointer is kept, so the device must outlive its use. Switch while nothing is open,
// because an id from one device would otherwise be sent to the other.
void SetMciDevice(const MciDevice* device) { gDevice = device ? device : &kRealDevice; }

MciSound::~MciSound() {
  if (IsOpen()) {
    Stop();
    Close();
  }
}

// Each call overwrites error_, also with 0 on success, so ask for the error before sending
// anything else.
bool MciSound::Send(UINT command, DWORD_PTR flags, void* parameters) {
  error_ = gDevice->send(id_, command, flags, reinterpret_cast<DWORD_PTR>(parameters));
  return error_ == 0;
}

// Forgets the previous id without closing it, so callers close first, as PlayFile and PlayTrack
// do.
bool MciSound::Open(const char* type, const char* element) {
  id_ = 0;
  MCI_OPEN_PARMSA p{};
  // Waiting is needed because the device id is read from p right after the call.
  DWORD_PTR flags = MCI_WAIT;
  if (type) flags |= MCI_OPEN_TYPE, p.lpstrDeviceType = type;
  if (element) flags |= MCI_OPEN_ELEMENT, p.lpstrElementName = element;
  if (!Send(MCI_OPEN, flags, &p)) return false;
  id_ = p.wDeviceID;
  return true;
}

bool MciSound::Close() {
  MCI_GENERIC_PARMS p{};
  const bool ok = Send(MCI_CLOSE, MCI_WAIT, &p);
  // Cleared even when the close fails, so the object counts as closed and the destructor does not
  // try again.
  id_ = 0;
  return ok;
}

bool MciSound::Play(HWND notify) {
  MCI_PLAY_PARMS p{};
  p.dwCallback = reinterpret_cast<DWORD_PTR>(notify);
  // Without MCI_WAIT this returns once playback has started; MCI later posts MM_MCINOTIFY to the
  // window.
  return Send(MCI_PLAY, MCI_NOTIFY, &p);
}

bool MciSound::Seek(DWORD to) {
  MCI_SEEK_PARMS p{};
  p.dwTo = to;
  return Send(MCI_SEEK, MCI_WAIT | MCI_TO, &p);
}

bool MciSound::Stop() {
  MCI_GENERIC_PARMS p{};
  return Send(MCI_STOP, MCI_WAIT, &p);
}
bool MciSound::Pause() {
  MCI_GENERIC_PARMS p{};
  return Send(MCI_PAUSE, MCI_WAIT, &p);
}
bool MciSound::Resume() {
  MCI_GENERIC_PARMS p{};
  return Send(MCI_RESUME, MCI_WAIT, &p);
}

bool MciSound::SetTimeFormat(DWORD format) {
  MCI_SET_PARMS p{};
  p.dwTimeFormat = format;
  return Send(MCI_SET, MCI_WAIT | MCI_SET_TIME_FORMAT, &p);
}

// On failure value is left as it was.
bool MciSound::GetStatus(DWORD item, DWORD_PTR& value) {
  MCI_STATUS_PARMS p{};
  p.dwItem = item;
  if (!Send(MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, &p)) return false;
  value = p.dwReturn;
  return true;
}

bool MciSound::GetTrackLength(DWORD track, DWORD_PTR& ms) {
  MCI_STATUS_PARMS p{};
  p.dwItem = MCI_STATUS_LENGTH;
  p.dwTrack = track;
  if (!Send(MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM | MCI_TRACK, &p)) return false;
  ms = p.dwReturn;
  return true;
}

bool MciSound::GetDeviceType(DWORD& type) {
  MCI_GETDEVCAPS_PARMS p{};
  p.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
  if (!Send(MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, &p)) return false;
  type = p.dwReturn;
  return true;
}

// A failed query counts as not being in the mode, so Pause and Resume then just return false and
// show no box.
bool MciSound::IsMode(DWORD mode) {
  DWORD_PTR now = 0;
  return GetStatus(MCI_STATUS_MODE, now) && now == mode;
}

bool MciSound::ErrorText(char* text, UINT size) const { return gDevice->errorText(error_, text, size) != FALSE; }

void MciSound::ThrowFailure() const {
  char text[512];
  // The text is fetched only to learn whether the error can be described; the exception carries
  // just the message number.
  throw PhxException(ErrorText(text, sizeof text) ? kMsgCannotPlaySound : kMsgUnknownError);
}

// ---- MciControl ----------------------------------------------------------------------------

MciControl::MciControl(const char* type, const char* element, HWND notify)
    : notify_(notify), type_(type ? type : ""), element_(element ? element : ""), hasType_(type != nullptr),
      hasElement_(element != nullptr) {}

MciControl::~MciControl() { Close(); }

bool MciControl::Close() {
  if (sound_.IsOpen()) {
    sound_.Stop();
    sound_.Close();
  }
  return true;
}

// Call only from a catch block, since the display works on the exception being handled. Closing
// first overwrites the sound's error_, but the exception has already been chosen from it.
bool MciControl::Failed() {
  Close();
  if (showFailure_)
    showFailure_();
  else
    ShowCaughtException(notify_);
  return false;
}

bool MciControl::PlayFile() {
  try {
    Close();
    // A std::string cannot hold null, so the two flags restore it; Open sets a flag for each
    // pointer that is not null.
    if (!sound_.Open(hasType_ ? type_.c_str() : nullptr, hasElement_ ? element_.c_str() : nullptr))
      sound_.ThrowFailure();
    if (!sound_.Play(notify_)) sound_.ThrowFailure();
    return true;
  } catch (...) {
    return Failed();
  }
}

bool MciControl::PlayTrack(int track) {
  try {
    Close();
    if (!sound_.Open(hasType_ ? type_.c_str() : nullptr, hasElement_ ? element_.c_str() : nullptr))
      sound_.ThrowFailure();
    DWORD_PTR tracks = 0;
    if (!sound_.GetStatus(MCI_STATUS_NUMBER_OF_TRACKS, tracks)) sound_.ThrowFailure();
    // The lower limit comes second so that a disc reporting no tracks still gives track 1.
    if (track > int(tracks)) track = int(tracks);
    if (track < 1) track = 1;
    // Must come before the queries and the seek, so that position, lengths and target are all in
    // milliseconds.
    if (!sound_.SetTimeFormat(MCI_FORMAT_MILLISECONDS)) sound_.ThrowFailure();
    DWORD_PTR start = 0;
    if (!sound_.GetStatus(MCI_STATUS_POSITION, start)) sound_.ThrowFailure();
    // For track 3 with a start of 250 and lengths of 1000 and 2000 this gives 3250.
    for (int i = 1; i < track; ++i) {
      DWORD_PTR length = 0;
      if (!sound_.GetTrackLength(DWORD(i), length)) sound_.ThrowFailure();
      start += length;
    }
    if (!sound_.Seek(DWORD(start))) sound_.ThrowFailure();
    if (!sound_.Play(notify_)) sound_.ThrowFailure();
    return true;
  } catch (...) {
    return Failed();
  }
}

bool MciControl::Pause() { return sound_.IsOpen() && sound_.IsMode(MCI_MODE_PLAY) && sound_.Pause(); }

bool MciControl::Resume() {
  if (!sound_.IsOpen() || !sound_.IsMode(MCI_MODE_PAUSE)) return false;
  // A device that refuses to resume is started again from where it stood.
  return sound_.Resume() || Restart();
}

bool MciControl::Restart() {
  try {
    DWORD_PTR position = 0;
    // Read before the stop, which may change the position. Query and seek use the same time
    // format, so none is set here.
    if (!sound_.GetStatus(MCI_STATUS_POSITION, position)) sound_.ThrowFailure();
    sound_.Stop();
    if (!sound_.Seek(DWORD(position))) sound_.ThrowFailure();
    if (!sound_.Play(notify_)) sound_.ThrowFailure();
    return true;
  } catch (...) {
    return Failed();
  }
}
