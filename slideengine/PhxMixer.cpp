/*
 * Finds the loudspeaker line of mixer device 0 and reads and writes its settings through the gApi
 * table. A Component opens a line by finding its destination, then if wanted a source below it,
 * then loading the controls; getters and setters look up a control by type and go through Read or
 * Write to Request. Components share one handle, counted in gUsers. PhxMixer keeps one component
 * from Open to its destructor, so the short-lived source components reuse that handle, and the
 * destructor writes back the levels saved in Open.
 */
#include "slideengine/PhxMixer.h"

#include <algorithm>

namespace {

MMRESULT RealOpen(HMIXER* m, UINT device) { return mixerOpen(m, device, 0, 0, MIXER_OBJECTF_MIXER); }
MMRESULT RealCaps(UINT device, MIXERCAPSA* caps) { return mixerGetDevCapsA(device, caps, sizeof *caps); }
const MixerApi kWinmm{RealOpen,         mixerClose,          RealCaps,           mixerGetLineInfoA,
                      mixerGetLineControlsA, mixerGetControlDetailsA, mixerSetControlDetails};
const MixerApi* gApi = &kWinmm;

// The shared handle of mixer device 0 and its users.
HMIXER gMixer = nullptr;
int gUsers = 0;

constexpr DWORD kSources[3] = {MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER,
                               MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT};
constexpr DWORD kSpeakers = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;

HMIXEROBJ Object() { return reinterpret_cast<HMIXEROBJ>(gMixer); }

}  // namespace

// Call this only while no Component lives, or a handle opened through one table would be used and
// closed through another.
void SetMixerApi(const MixerApi* api) { gApi = api ? api : &kWinmm; }

namespace Mixer {

// The division truncates, so a trip through both functions can lose a unit: with bounds 0..100 the
// value 30 becomes level 19660 and comes back as 29. Levels are not clamped; callers keep to
// 0..65535.
DWORD ToControl(const MIXERCONTROLA& c, int64_t level) {
  const int64_t lo = c.Bounds.dwMinimum, hi = c.Bounds.dwMaximum;
  return DWORD(lo + level * (hi - lo) / 65535);
}

int32_t ToLevel(const MIXERCONTROLA& c, DWORD value) {
  const int64_t lo = c.Bounds.dwMinimum, hi = c.Bounds.dwMaximum;
  return hi == lo ? 0 : int32_t((int64_t(value) - lo) * 65535 / (hi - lo));
}

Component::Component() {
  line_.cbStruct = sizeof line_;
  // Only the first user opens the device. If that fails, gMixer stays null and the count still
  // rises, so later components do not try again until it has dropped to zero.
  if (gUsers++ == 0 && gApi->open(&gMixer, 0) != MMSYSERR_NOERROR) gMixer = nullptr;
}

Component::~Component() {
  if (--gUsers == 0 && gMixer) {
    gApi->close(gMixer);
    gMixer = nullptr;
  }
}

bool Component::FindDestination(DWORD type) {
  if (!gMixer) return false;
  MIXERCAPSA caps{};
  if (gApi->caps(0, &caps) != MMSYSERR_NOERROR) return false;
  for (DWORD i = 0; i < caps.cDestinations; ++i) {
    line_ = MIXERLINEA{};
    line_.cbStruct = sizeof line_;
    line_.dwDestination = i;
    if (gApi->lineInfo(Object(), &line_, MIXER_GETLINEINFOF_DESTINATION) == MMSYSERR_NOERROR &&
        line_.dwComponentType == type)
      return true;
  }
  return false;
}

bool Component::FindSource(DWORD type) {
  // Copied first because the loop overwrites line_, which FindDestination must have left on the
  // wanted destination.
  const DWORD destination = line_.dwDestination, count = line_.cConnections;
  for (DWORD i = 0; i < count; ++i) {
    line_ = MIXERLINEA{};
    line_.cbStruct = sizeof line_;
    line_.dwDestination = destination;
    line_.dwSource = i;
    if (gApi->lineInfo(Object(), &line_, MIXER_GETLINEINFOF_SOURCE) == MMSYSERR_NOERROR &&
        line_.dwComponentType == type)
      return true;
  }
  return false;
}

bool Component::LoadControls() {
  controls_.assign(line_.cControls, MIXERCONTROLA{});
  if (controls_.empty()) return false;
  for (auto& c : controls_) c.cbStruct = sizeof c;
  MIXERLINECONTROLSA lc{};
  lc.cbStruct = sizeof lc;
  lc.dwLineID = line_.dwLineID;
  lc.cControls = line_.cControls;
  lc.cbmxctrl = sizeof(MIXERCONTROLA);
  lc.pamxctrl = controls_.data();
  return gApi->lineControls(Object(), &lc, MIXER_GETLINECONTROLSF_ALL) == MMSYSERR_NOERROR;
}

bool Component::OpenDestination(DWORD type) { return FindDestination(type) && LoadControls(); }

bool Component::OpenSource(DWORD destinationType, DWORD sourceType) {
  return FindDestination(destinationType) && FindSource(sourceType) && LoadControls();
}

// The first control of the type decides: if its bounds are equal, the search ends there. The
// pointer leads into controls_ and lasts until they are loaded again or the component goes.
const MIXERCONTROLA* Component::Control(DWORD type) const {
  for (const auto& c : controls_)
    if (c.dwControlType == type) {
      // Equal bounds convert nothing: such a control is taken as absent.
      const bool level = type != MIXERCONTROL_CONTROLTYPE_MUTE;
      if (level && c.Bounds.dwMinimum == c.Bounds.dwMaximum) return nullptr;
      return &c;
    }
  return nullptr;
}

// A uniform control takes one value for the whole line. The result is at least 1, so a buffer is
// never empty and callers may read v[0].
DWORD Component::Channels(const MIXERCONTROLA& c) const {
  return (c.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : std::max<DWORD>(line_.cChannels, 1);
}

// One request's buffer: a value per channel, and per item of a list or mixer control (the
// driver fills channels x items values).
std::vector<DWORD> Component::Buffer(const MIXERCONTROLA& c) const {
  return std::vector<DWORD>(size_t(Channels(c)) * std::max<DWORD>(c.cMultipleItems, 1), 0);
}

// values must have the size Buffer(c) gives, as the driver is told channels and items but not the
// vector's length.
bool Component::Request(const MIXERCONTROLA& c, std::vector<DWORD>& values, bool set) {
  MIXERCONTROLDETAILS d{};
  d.cbStruct = sizeof d;
  d.dwControlID = c.dwControlID;
  d.cChannels = Channels(c);
  d.cMultipleItems = c.cMultipleItems;
  d.cbDetails = sizeof(DWORD);
  d.paDetails = values.data();
  return (set ? gApi->setDetails(Object(), &d, MIXER_SETCONTROLDETAILSF_VALUE)
              : gApi->getDetails(Object(), &d, MIXER_GETCONTROLDETAILSF_VALUE)) == MMSYSERR_NOERROR;
}

bool Component::Read(const MIXERCONTROLA& c, std::vector<DWORD>& values) {
  values = Buffer(c);
  return Request(c, values, false);
}

// Fits the values to the control's buffer by repeating the last one: {600, 400} reaches a
// four-channel control as 600, 400, 400, 400 and a uniform one as 600 alone.
bool Component::Write(const MIXERCONTROLA& c, const std::vector<DWORD>& values) {
  std::vector<DWORD> v = Buffer(c);
  for (size_t i = 0; i < v.size(); ++i) v[i] = values.empty() ? 0 : values[std::min(i, values.size() - 1)];
  return Request(c, v, true);
}

// Derives volume_, the louder channel in control units, and balance_, the channels' difference
// relative to it. Channels of 600 and 400 give volume 600 and balance -200 x 65535 / 600 = -21845.
bool Component::Refresh() {
  const MIXERCONTROLA* c = Control(MIXERCONTROL_CONTROLTYPE_VOLUME);
  if (!c) return false;
  std::vector<DWORD> v;
  if (!Read(*c, v)) return false;
  const DWORD left = v[0], right = v.size() > 1 ? v[1] : v[0];
  // Unchanged channels keep the figures already derived; an empty lastVolume_, as at the start,
  // forces a new derivation.
  if (v != lastVolume_) {
    volume_ = std::max(left, right);
    // (right - left) x 65535 in 64 bits: control units reach 2^32.
    balance_ = volume_ ? int32_t((int64_t(right) - int64_t(left)) * 65535 / int64_t(volume_)) : 0;
    lastVolume_ = v;
  }
  return true;
}

// The inverse of Refresh: one side gets the full volume and the other is lowered. Volume 600 with
// balance -21845 leaves the left at 600 and sets the right to 600 - 200 = 400. The floor of 0
// catches a balance beyond 65535 either way.
bool Component::ApplyVolume(uint32_t volume, int32_t balance) {
  volume_ = volume;
  balance_ = balance;
  const MIXERCONTROLA* c = Control(MIXERCONTROL_CONTROLTYPE_VOLUME);
  if (!c) return false;
  int64_t left = volume, right = volume;
  if (balance < 0)
    right = std::max<int64_t>(int64_t(volume) - int64_t(volume) * -int64_t(balance) / 65535, 0);
  else
    left = std::max<int64_t>(int64_t(volume) - int64_t(volume) * balance / 65535, 0);
  const bool ok = Write(*c, {DWORD(left), DWORD(right)});
  // Cleared even after a failed write, so that the next Refresh starts from what the device
  // reports, not from what was asked for.
  lastVolume_.clear();
  return ok;
}

bool Component::GetVolume(int32_t& level) {
  const MIXERCONTROLA* c = Control(MIXERCONTROL_CONTROLTYPE_VOLUME);
  if (!c || !Refresh()) return false;
  level = ToLevel(*c, volume_);
  return true;
}

bool Component::SetVolume(int32_t level) {
  const MIXERCONTROLA* c = Control(MIXERCONTROL_CONTROLTYPE_VOLUME);
  if (!c) return false;
  const DWORD v = ToControl(*c, level);
  // Picks up a balance changed outside this object. If the read fails, the last known balance
  // serves.
  Refresh();
  return ApplyVolume(v, balance_);
}

bool Component::GetBalance(int32_t& balance) {
  if (!Refresh()) return false;
  balance = balance_;
  return true;
}

bool Component::SetBalance(int32_t balance) {
  if (!Refresh()) return false;
  return ApplyVolume(volume_, balance);
}

bool Component::GetMute(bool& on) {
  const MIXERCONTROLA* c = Control(MIXERCONTROL_CONTROLTYPE_MUTE);
  std::vector<DWORD> v;
  if (!c || !Read(*c, v)) return false;
  on = v[0] != 0;
  return true;
}

bool Component::SetMute(bool on) {
  const MIXERCONTROLA* c = Control(MIXERCONTROL_CONTROLTYPE_MUTE);
  return c && Write(*c, std::vector<DWORD>(Channels(*c), on ? 1u : 0u));
}

bool Component::GetLevel(DWORD type, int32_t& level) {
  const MIXERCONTROLA* c = Control(type);
  std::vector<DWORD> v;
  if (!c || !Read(*c, v)) return false;
  level = ToLevel(*c, v[0]);
  return true;
}

bool Component::SetLevel(DWORD type, int32_t level) {
  const MIXERCONTROLA* c = Control(type);
  return c && Write(*c, std::vector<DWORD>(Channels(*c), ToControl(*c, level)));
}

Component::Levels Component::Save(bool tone) {
  Levels l;
  // Volume and balance count only as a pair, since Restore writes both under hasVolume.
  l.hasVolume = GetVolume(l.volume) && GetBalance(l.balance);
  l.hasMute = GetMute(l.mute);
  if (tone) {
    l.hasTreble = GetLevel(MIXERCONTROL_CONTROLTYPE_TREBLE, l.treble);
    l.hasBass = GetLevel(MIXERCONTROL_CONTROLTYPE_BASS, l.bass);
  }
  return l;
}

void Component::Restore(const Levels& l) {
  if (l.hasVolume) {
    // Volume goes first. In the other order a line standing at zero would read back as centred,
    // and SetVolume would then write both channels alike, losing the balance.
    SetVolume(l.volume);
    SetBalance(l.balance);
  }
  if (l.hasMute) SetMute(l.mute);
  if (l.hasTreble) SetLevel(MIXERCONTROL_CONTROLTYPE_TREBLE, l.treble);
  if (l.hasBass) SetLevel(MIXERCONTROL_CONTROLTYPE_BASS, l.bass);
}

}  // namespace Mixer

// ---- PhxMixer -------------------------------------------------------------------------------

bool PhxMixer::Open() {
  try {
    master_ = std::make_unique<Mixer::Component>();
    if (!master_->OpenDestination(kSpeakers)) {
      master_.reset();
      return false;
    }
    saved_ = master_->Save(true);
    for (int i = 0; i < 3; ++i) {
      // Lives for one pass only; master_ keeps the shared handle open, so the device is not
      // reopened for each source.
      Mixer::Component source;
      if (!source.OpenSource(kSpeakers, kSources[i])) continue;
      found_[i] = true;
      // Read before the calls below change the line. Their results are ignored, as a line may lack
      // a control.
      sources_[i] = source.Save(false);
      source.SetVolume(65535);
      source.SetBalance(0);
      source.SetMute(false);
    }
    return true;
  } catch (...) {
    master_.reset();
    return false;
  }
}

// The loudspeakers and the sources as they were found, a missing source left alone.
PhxMixer::~PhxMixer() {
  if (!master_) return;
  master_->Restore(saved_);
  for (int i = 0; i < 3; ++i) {
    if (!found_[i]) continue;
    Mixer::Component source;
    if (source.OpenSource(kSpeakers, kSources[i])) source.Restore(sources_[i]);
  }
  // Released last, so that the handle stays open while the sources are restored.
  master_.reset();
}

namespace {
// Balance has no control of its own: it lies in the channels of the volume control, so both kinds
// need the same one. 0 marks an unknown kind, which HasControl answers with false.
DWORD ControlOf(int kind) {
  switch (kind) {
    case PhxMixer::kVolume:
    case PhxMixer::kBalance: return MIXERCONTROL_CONTROLTYPE_VOLUME;
    case PhxMixer::kMute: return MIXERCONTROL_CONTROLTYPE_MUTE;
    case PhxMixer::kTreble: return MIXERCONTROL_CONTROLTYPE_TREBLE;
    case PhxMixer::kBass: return MIXERCONTROL_CONTROLTYPE_BASS;
    default: return 0;
  }
}
}  // namespace

bool PhxMixer::HasControl(int kind) const {
  const DWORD type = ControlOf(kind);
  return master_ && type && master_->Control(type);
}

bool PhxMixer::Get(int kind, int32_t& value) {
  // Zeroed first, so that a failed read leaves 0 and not the caller's old value.
  value = 0;
  if (!master_) return false;
  bool on = false;
  switch (kind) {
    case kVolume: return master_->GetVolume(value);
    case kBalance: return master_->GetBalance(value);
    case kMute:
      if (!master_->GetMute(on)) return false;
      value = on ? 1 : 0;
      return true;
    case kTreble:
    case kBass: return master_->GetLevel(ControlOf(kind), value);
    default: return false;
  }
}

bool PhxMixer::Set(int kind, int32_t value) {
  if (!master_) return false;
  switch (kind) {
    case kVolume: return master_->SetVolume(value);
    case kBalance: return master_->SetBalance(value);
    case kMute: return master_->SetMute(value != 0);
    case kTreble:
    case kBass: return master_->SetLevel(ControlOf(kind), value);
    default: return false;
  }
}

bool PhxMixer::Range(int kind, int32_t& minimum, int32_t& maximum) {
  switch (kind) {
    case kVolume:
    case kTreble:
    case kBass: minimum = 0, maximum = 65535; return true;
    case kBalance: minimum = -65535, maximum = 65535; return true;
    case kMute: minimum = 0, maximum = 1; return true;
    default: return false;
  }
}

const char* PhxMixer::Name(int kind) {
  // In the order of Kind, which is the index; a new kind needs an entry here and a higher bound
  // below.
  static const char* const kNames[] = {"ﾎﾞﾘｭｰﾑ", "ﾊﾞﾗﾝｽ", "ﾐｭｰﾄ", "高音音量", "低音音量"};
  return kind >= 0 && kind < 5 ? kNames[kind] : nullptr;
}
