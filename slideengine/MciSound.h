// The show's sound through the Media Control Interface: MciSound wraps one MCI device,
// MciControl starts a sound file or a CD track on it and keeps it going (pause, resume,
// restart after a failed resume). Every request goes through one seam, so tests give a
// fake device and a machine without sound hardware gives the failure paths.
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <functional>
#include <string>

// mciSendCommandA and mciGetErrorStringA, or the tests' stand-ins.
struct MciDevice {
  MCIERROR (*send)(MCIDEVICEID id, UINT command, DWORD_PTR flags, DWORD_PTR parameters) = nullptr;
  BOOL (*errorText)(MCIERROR error, char* text, UINT size) = nullptr;
};
void SetMciDevice(const MciDevice* device);  // null: the real one

class MciSound {
 public:
  MciSound() = default;
  explicit MciSound(MCIDEVICEID open) : id_(open) {}
  ~MciSound();
  MciSound(const MciSound&) = delete;
  MciSound& operator=(const MciSound&) = delete;

  bool Send(UINT command, DWORD_PTR flags, void* parameters);
  bool Open(const char* type, const char* element);
  bool Close();
  bool Play(HWND notify);
  bool Seek(DWORD to);
  bool Stop();
  bool Pause();
  bool Resume();
  bool SetTimeFormat(DWORD format);
  bool GetStatus(DWORD item, DWORD_PTR& value);
  bool GetTrackLength(DWORD track, DWORD_PTR& ms);
  bool GetDeviceType(DWORD& type);
  bool IsMode(DWORD mode);
  bool IsOpen() const { return id_ != 0; }
  MCIDEVICEID DeviceId() const { return id_; }
  bool ErrorText(char* text, UINT size) const;
  // 11203 when the driver can describe the last error, else 32763.
  [[noreturn]] void ThrowFailure() const;

 private:
  MCIDEVICEID id_ = 0;
  MCIERROR error_ = 0;
};

class MciControl {
 public:
  MciControl(const char* type, const char* element, HWND notify);
  virtual ~MciControl();
  MciControl(const MciControl&) = delete;
  MciControl& operator=(const MciControl&) = delete;

  bool PlayFile();
  // Track t (clamped to 1..n) of the disc: from the position after opening plus the lengths
  // of tracks 1..t-1.
  bool PlayTrack(int track);
  bool Pause();
  bool Resume();
  bool Restart();
  bool Close();
  bool IsDevice(MCIDEVICEID id) const { return id != 0 && sound_.DeviceId() == id; }
  MciSound& Sound() { return sound_; }
  bool IsCd() const { return type_ == "cdaudio"; }
  // Shows the failure being handled (called inside the handler); by default its message box
  // over the notify window. A show puts its own, which holds the show still behind the box.
  void SetFailureDisplay(std::function<void()> show) { showFailure_ = std::move(show); }

 private:
  bool Failed();
  std::function<void()> showFailure_;
  MciSound sound_;
  HWND notify_;
  std::string type_, element_;
  bool hasType_, hasElement_;
};
