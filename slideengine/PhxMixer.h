// The loudspeakers' mixer while a show with sound runs: volume, balance, mute, treble and
// bass of the loudspeaker line in program units (levels 0..65535, balance -65535..65535,
// mute 0 or 1). Opening it sets the CD, synthesizer and wave lines to full level, centred
// and unmuted; closing puts back the loudspeakers' five settings and the sources' volume,
// balance and mute as it read them. All requests go through one seam
// (the winmm mixer calls, or the tests' stand-in); mixer device 0 only.
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MixerApi {
  MMRESULT (*open)(HMIXER* mixer, UINT device) = nullptr;
  MMRESULT (*close)(HMIXER mixer) = nullptr;
  MMRESULT (*caps)(UINT device, MIXERCAPSA* caps) = nullptr;
  MMRESULT (*lineInfo)(HMIXEROBJ mixer, MIXERLINEA* line, DWORD flags) = nullptr;
  MMRESULT (*lineControls)(HMIXEROBJ mixer, MIXERLINECONTROLSA* controls, DWORD flags) = nullptr;
  MMRESULT (*getDetails)(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags) = nullptr;
  MMRESULT (*setDetails)(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags) = nullptr;
};
void SetMixerApi(const MixerApi* api);  // null: winmm

namespace Mixer {

// One mixer line with its controls.
class Component {
 public:
  Component();
  ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  bool OpenDestination(DWORD type);
  bool OpenSource(DWORD destinationType, DWORD sourceType);
  // A usable control of the type: none when missing or when its bounds are equal (no
  // level converts to or from it).
  const MIXERCONTROLA* Control(DWORD type) const;
  bool Refresh();
  bool GetVolume(int32_t& level);
  bool SetVolume(int32_t level);
  bool GetBalance(int32_t& balance);
  bool SetBalance(int32_t balance);
  bool GetMute(bool& on);
  bool SetMute(bool on);
  bool GetLevel(DWORD type, int32_t& level);  // treble, bass
  bool SetLevel(DWORD type, int32_t level);
  // The settings of a line in program units, read at opening and written back at the end:
  // volume, balance, mute, treble, bass, in that order; a setting the line lacks is skipped.
  struct Levels {
    bool hasVolume = false, hasMute = false, hasTreble = false, hasBass = false;
    int32_t volume = 0, balance = 0, treble = 0, bass = 0;
    bool mute = false;
  };
  Levels Save(bool tone);
  void Restore(const Levels& levels);

 private:
  bool FindDestination(DWORD type);
  bool FindSource(DWORD type);
  bool LoadControls();
  DWORD Channels(const MIXERCONTROLA& c) const;
  std::vector<DWORD> Buffer(const MIXERCONTROLA& c) const;
  bool Request(const MIXERCONTROLA& c, std::vector<DWORD>& values, bool set);
  bool Read(const MIXERCONTROLA& c, std::vector<DWORD>& values);
  bool Write(const MIXERCONTROLA& c, const std::vector<DWORD>& values);
  bool ApplyVolume(uint32_t volume, int32_t balance);

  MIXERLINEA line_{};
  std::vector<MIXERCONTROLA> controls_;
  uint32_t volume_ = 0;  // control units
  int32_t balance_ = 0;
  std::vector<DWORD> lastVolume_;
};

// Control value and level, linear between the control's bounds, in 64 bits.
DWORD ToControl(const MIXERCONTROLA& c, int64_t level);
int32_t ToLevel(const MIXERCONTROLA& c, DWORD value);

}  // namespace Mixer

class PhxMixer {
 public:
  enum Kind { kVolume = 0, kBalance = 1, kMute = 2, kTreble = 3, kBass = 4 };
  PhxMixer() = default;
  ~PhxMixer();
  PhxMixer(const PhxMixer&) = delete;
  PhxMixer& operator=(const PhxMixer&) = delete;

  bool Open();
  bool HasControl(int kind) const;
  bool Get(int kind, int32_t& value);
  bool Set(int kind, int32_t value);
  static bool Range(int kind, int32_t& minimum, int32_t& maximum);
  static const char* Name(int kind);

 private:
  std::unique_ptr<Mixer::Component> master_;
  Mixer::Component::Levels saved_;
  Mixer::Component::Levels sources_[3];
  bool found_[3] = {};
};
