/*
 * Lets one slider, its captions and its buttons drive whichever service is selected: picture,
 * speed, sound position or a mixer setting. Base maps a value range linearly to slider positions
 * and steps between ticks; the derived services supply ranges, values and ticks. Manager fills
 * fixed slots in Setup, and a Select call must then pick one before Attach has a service. Attach
 * builds the ticks on first use; until then NextTick and PrevTick give the ends of the range.
 */
#include "slideengine/SliderService.h"

#include <cstdio>

#include "albumbase/PhxMessages.h"
#include "slideengine/MciSound.h"
#include "slideengine/PhxMixer.h"

namespace SliderService {

namespace {
// Rounded halfway, computed wide: value spans reach 2 x 65535 and slider spans 1000.
int Scale(int x, int fromMin, int fromMax, int toMin, int toMax) {
  const int64_t span = int64_t(fromMax) - fromMin;
  // An empty range, as 0..0 for a show of one picture, would divide by zero; it maps to the
  // target's minimum.
  if (span <= 0) return toMin;
  // 30030 ms of 60000 on a slider of 0..1000 is 500.5 and gives 501. An `x` outside its range is
  // not clamped.
  return int(toMin + ((int64_t(x) - fromMin) * (int64_t(toMax) - toMin) + (span >> 1)) / span);
}
}  // namespace

int Base::ToSlider(int v) const { return Scale(v, valueMin_, valueMax_, sliderMin_, sliderMax_); }
int Base::ToValue(int p) const { return Scale(p, sliderMin_, sliderMax_, valueMin_, valueMax_); }

bool Base::SyncSlider(SliderView* slider) {
  const int p = ToSlider(GetValue());
  if (!slider || slider->Position() == p) return false;
  slider->SetPosition(p);
  return true;
}

bool Base::StepUp(SliderView* slider) {
  const int v = GetValue(), t = NextTick(v);
  if (t <= v) return false;
  SetValue(t);
  if (slider) slider->SetPosition(ToSlider(t));
  return true;
}

bool Base::StepDown(SliderView* slider) {
  const int v = GetValue(), t = PrevTick(v);
  if (t >= v) return false;
  SetValue(t);
  if (slider) slider->SetPosition(ToSlider(t));
  return true;
}

bool Base::JumpTo(SliderView* slider, int position) {
  // The slider is set from the value, not from `position`, so it snaps: with 500 ms on 0..1000,
  // position 501 becomes 251 ms and the slider goes to 502.
  const int v = ToValue(position);
  SetValue(v);
  if (slider) slider->SetPosition(ToSlider(v));
  return true;
}

void Base::BuildTicks() {
  const int span = valueMax_ - valueMin_;
  const int c = span < 8 ? span : 8;
  valueTicks_.clear();
  // A span of 100 gives 0, 12, 25, 37 and on to 100; a span under 8 gives one tick per value, and
  // c == 0 avoids the division.
  for (int i = 0; i <= c; ++i) valueTicks_.push_back(c ? valueMin_ + int(int64_t(span) * i / c) : valueMin_);
}

int Base::NextTick(int v) const {
  if (valueTicks_.empty()) return valueMax_;
  for (int t : valueTicks_)
    if (t > v) return t;
  return valueTicks_.back();
}

int Base::PrevTick(int v) const {
  if (valueTicks_.empty()) return valueMin_;
  for (size_t i = valueTicks_.size(); i-- > 0;)
    if (valueTicks_[i] < v) return valueTicks_[i];
  return valueTicks_.front();
}

bool Base::TickCaption(int, char*, size_t) const { return false; }

void Base::EnsureTicks(SliderView* slider) {
  // Built once and kept: sliderTicks_ runs parallel to valueTicks_, and a slider attached later
  // gets the stored positions again.
  if (valueTicks_.empty()) {
    BuildTicks();
    sliderTicks_.clear();
    for (int t : valueTicks_) sliderTicks_.push_back(ToSlider(t));
  }
  if (slider)
    for (int t : sliderTicks_) slider->SetTick(t);
}

bool Base::Attach(SliderView* slider, CaptionView* captions) {
  if (!slider) return false;
  slider->ClearTicks();
  slider->SetRange(sliderMin_, sliderMax_);
  EnsureTicks(slider);
  slider->SetPosition(ToSlider(GetValue()));
  if (captions) {
    captions->ClearCaptions();
    // TickCount is 0 until EnsureTicks has run, and Picture's captions read sliderTicks_, so
    // captions come after it.
    for (int i = 0; i < TickCount(); ++i) {
      char text[80];
      captions->SetCaption(i, TickCaption(i, text, sizeof text) ? text : nullptr);
    }
  }
  return true;
}

CommandShow::CommandShow(HWND window, UINT message) : window_(window), message_(message), count_(0) {
  count_ = int(Send(0));
}

// ---- the picture ---------------------------------------------------------------------------

Picture::Picture(ShowTarget& show) : show_(show) {
  valueMin_ = 0;
  valueMax_ = show.ItemCount() - 1;
  // Slider positions are picture numbers from 1 while values are indexes from 0: index 4 is
  // position 5.
  sliderMin_ = 1;
  sliderMax_ = show.ItemCount();
}

bool Picture::SetValue(int v) {
  show_.GoTo(v, v > show_.CurrentIndex() ? +1 : -1);
  return true;
}

bool Picture::Forward(SliderView* slider) {
  show_.ShowNext();
  if (slider) slider->SetPosition(ToSlider(GetValue()));
  return true;
}

bool Picture::Back(SliderView* slider) {
  show_.ShowPrevious();
  if (slider) slider->SetPosition(ToSlider(GetValue()));
  return true;
}

bool Picture::Start() {
  show_.TogglePause();
  return true;
}

// Picture 1, then every step-th picture, and the last.
void Picture::BuildTicks() {
  // Takes the first step that fits fewer than 10 times into the span. For 31 pictures the span is
  // 30, the step 5 and the count 8: values 0, 4, 9 up to 29, then 30, at slider positions 1, 5, 10
  // up to 30, then 31.
  const int span = valueMax_ - valueMin_;
  static const int kSteps[] = {1, 5, 10, 50, 100, 500, 1000, 5000, 10000, 50000};
  int step = 100000;
  for (int s : kSteps)
    if (span / s < 10) {
      step = s;
      break;
    }
  const int count = span / step + 2;
  valueTicks_.assign(size_t(count), 0);
  valueTicks_[0] = valueMin_;
  for (int i = 1; i <= count - 2; ++i) valueTicks_[size_t(i)] = valueMin_ + step * i - 1;
  valueTicks_.back() = valueMax_;
}

bool Picture::TickCaption(int index, char* buffer, size_t size) const {
  if (sliderTicks_.empty() || size <= 20 || index < 0 || index >= int(sliderTicks_.size())) return false;
  std::snprintf(buffer, size, "%d", sliderTicks_[size_t(index)]);
  return true;
}

// ---- the speed ----------------------------------------------------------------------------

Speed::Speed(ShowTarget& show) : show_(show) {
  valueMin_ = sliderMin_ = 0;
  valueMax_ = sliderMax_ = 100;
}

bool Speed::SetValue(int v) {
  show_.SetSpeed(v < 0 ? 0 : v > 100 ? 100 : v);
  return true;
}

void Speed::BuildTicks() {
  valueTicks_.clear();
  for (int i = 0; i <= 100; i += 10) valueTicks_.push_back(i);
}

bool Speed::TickCaption(int index, char* buffer, size_t size) const {
  if (size < 8) return false;
  const char* text = index == 0 ? "smooth" : index == TickCount() - 1 ? "fast" : nullptr;
  if (!text) return false;
  std::snprintf(buffer, size, "%s", text);
  return true;
}

// ---- the sound ----------------------------------------------------------------------------

std::string PlayTimeText(int64_t t) {
  // Fractions of a second are dropped: 59999 is 0:59 and 3905000 is 1:05:05.
  const int64_t h = t / 3600000, m = (t / 60000) % 60, s = (t / 1000) % 60;
  char text[32];
  if (h > 0)
    std::snprintf(text, sizeof text, "%d:%02d:%02d", int(h), int(m), int(s));
  else
    std::snprintf(text, sizeof text, "%d:%02d", int(m), int(s));
  return text;
}

Mci::Mci(MciSound& sound, HWND notify) : sound_(sound), notify_(notify) {
  DWORD_PTR length = 0;
  DWORD type = 0;
  // The format is set first, as MCI gives the length in the format in force.
  if (!sound_.SetTimeFormat(MCI_FORMAT_MILLISECONDS) || !sound_.GetStatus(MCI_STATUS_LENGTH, length) ||
      !sound_.GetDeviceType(type))
    sound_.ThrowFailure();
  valueMin_ = 0;
  valueMax_ = int(length);
  sliderMin_ = 0;
  sliderMax_ = 1000;
  cd_ = type == MCI_DEVTYPE_CD_AUDIO;
}

int Mci::GetValue() const {
  if (!sound_.IsOpen()) return 0;
  DWORD_PTR position = 0;
  if (!sound_.SetTimeFormat(MCI_FORMAT_MILLISECONDS) || !sound_.GetStatus(MCI_STATUS_POSITION, position)) return 0;
  return int(position);
}

bool Mci::SetValue(int v) {
  if (v < valueMin_) v = valueMin_;
  // Refused unless the sound is playing. The new place is reached by stop, seek and play, and the
  // chain ends at the first call that fails.
  if (!sound_.IsMode(MCI_MODE_PLAY)) return false;
  return sound_.Stop() && sound_.SetTimeFormat(MCI_FORMAT_MILLISECONDS) &&
         sound_.Seek(DWORD(v < valueMax_ ? v : valueMax_)) && sound_.Play(notify_);
}

// While the thumb is dragged just the slider moves; Base's Track would stop, seek and restart a
// playing sound at each step.
bool Mci::Track(SliderView* slider, int position) {
  if (slider) slider->SetPosition(position);
  return true;
}

// Start is the pause and Stop the going on, since Toggle calls Stop while IsOn, which here means
// paused.
bool Mci::Start() { return sound_.IsOpen() && sound_.Pause(); }

bool Mci::Stop() {
  if (!sound_.IsOpen() || !sound_.IsMode(MCI_MODE_PAUSE)) return false;
  if (sound_.Resume()) return true;
  sound_.Stop();
  DWORD_PTR position = 0;
  return sound_.GetStatus(MCI_STATUS_POSITION, position) && sound_.Seek(DWORD(position)) && sound_.Play(notify_);
}

bool Mci::IsOn() const { return sound_.IsMode(MCI_MODE_PAUSE); }

void Mci::BuildTicks() {
  valueTicks_.clear();
  DWORD_PTR tracks = 0;
  if (cd_ && sound_.GetStatus(MCI_STATUS_NUMBER_OF_TRACKS, tracks) && tracks > 0) {
    int64_t sum = 0;
    valueTicks_.push_back(0);
    bool ok = true;
    for (DWORD i = 1; i <= tracks && ok; ++i) {
      DWORD_PTR length = 0;
      ok = sound_.GetTrackLength(i, length);
      // A running sum makes the ticks track boundaries: lengths of 180000 and 240000 give 0,
      // 180000 and 420000.
      sum += int64_t(length);
      valueTicks_.push_back(int(sum));
    }
    if (ok) return;
    valueTicks_.clear();  // the track lengths failed: time steps over the whole length
  }
  const int64_t span = int64_t(valueMax_) - valueMin_;
  // A sound of 330000 ms takes the 60000 step: ticks from 0:00 to 5:00, then the end at 5:30.
  const int64_t step = span >= 1200001 ? 600000
                       : span >= 600001 ? 300000
                       : span >= 200001 ? 60000
                       : span >= 100001 ? 30000
                       : span >= 20001  ? 10000
                                        : 5000;
  for (int64_t i = 0; i <= span / step; ++i) valueTicks_.push_back(int(step * i));
  valueTicks_.push_back(int(span));
}

int Mci::PrevTick(int v) const {
  if (valueTicks_.empty()) return valueMin_;
  // Whole seconds are compared, so a step back gets away from a tick just passed: at 60400 with
  // ticks 30000 apart this gives 30000, where Base would give 60000.
  for (size_t i = valueTicks_.size(); i-- > 0;)
    if (valueTicks_[i] / 1000 < v / 1000) return valueTicks_[i];
  return valueTicks_.front();
}

bool Mci::TickCaption(int index, char* buffer, size_t size) const {
  if (size < 10 || index < 0 || index >= TickCount()) return false;
  std::snprintf(buffer, size, "%s", PlayTimeText(valueTicks_[size_t(index)]).c_str());
  return true;
}

// ---- the mixer ----------------------------------------------------------------------------

Mixer::Mixer(PhxMixer& mixer, int kind) : mixer_(mixer), kind_(kind) {
  PhxMixer::Range(kind, valueMin_, valueMax_);
  // Only mute has fewer values than the slider has positions: it gets its own range.
  if (int64_t(valueMax_) - valueMin_ < int64_t(sliderMax_) - sliderMin_) sliderMin_ = valueMin_, sliderMax_ = valueMax_;
}

std::string Mixer::GetName() const {
  const char* name = PhxMixer::Name(kind_);
  return name ? name : "";
}

int Mixer::GetValue() const {
  int32_t v = 0;
  mixer_.Get(kind_, v);
  return v;
}

bool Mixer::SetValue(int v) { return mixer_.Set(kind_, v); }

bool Mixer::TickCaption(int index, char* buffer, size_t size) const {
  static const char* const kWords[5][2] = {{"MIN", "MAX"}, {"L", "R"}, {"OFF", "ON"}, {"LOW", "HIGH"}, {"LOW", "HIGH"}};
  if (size <= 5 || kind_ < 0 || kind_ > 4) return false;
  const char* word = index == 0 ? kWords[kind_][0] : index == TickCount() - 1 ? kWords[kind_][1] : nullptr;
  if (!word) return false;
  std::snprintf(buffer, size, "%s", word);
  return true;
}

// ---- the manager --------------------------------------------------------------------------

Manager::Manager() = default;

Manager::~Manager() {
  // The Mixer services hold a reference to *mixer_, so they go first.
  for (auto& s : slots_) s.reset();
  mixer_.reset();  // puts the card's levels back
}

// `slot` must be 0 to kSlots - 1; a service already there is destroyed.
void Manager::SetSlot(int slot, std::unique_ptr<Base> service) { slots_[slot] = std::move(service); }

void Manager::Setup(MciSound* sound, HWND notify, ShowTarget& show, const std::function<void()>& showFailure) {
  // A constructor that throws leaves its slot empty and the other services are still made. The
  // failure is reported inside the catch, where the exception is still current.
  auto shown = [&](auto make) -> std::unique_ptr<Base> {
    try {
      return make();
    } catch (...) {
      if (showFailure)
        showFailure();
      else
        ShowCaughtException(notify);
    }
    return nullptr;
  };
  if (sound) {
    mixer_ = std::make_unique<PhxMixer>();
    if (mixer_->Open()) {
      const int kinds[5] = {PhxMixer::kVolume, PhxMixer::kMute, PhxMixer::kBalance, PhxMixer::kTreble, PhxMixer::kBass};
      // Slots 3 to 7 follow the order of `kinds`; a missing control leaves its slot empty, and the
      // selection skips it.
      for (int i = 0; i < 5; ++i)
        if (mixer_->HasControl(kinds[i])) slots_[3 + i] = std::make_unique<Mixer>(*mixer_, kinds[i]);
    } else {
      mixer_.reset();
    }
  }
  if (sound && sound->IsOpen()) slots_[2] = shown([&] { return std::make_unique<Mci>(*sound, notify); });
  slots_[0] = shown([&] { return std::make_unique<Picture>(show); });
  slots_[1] = shown([&] { return std::make_unique<Speed>(show); });
}

int Manager::Count() const {
  int n = 0;
  for (const auto& s : slots_) n += s ? 1 : 0;
  return n;
}

bool Manager::Select(int slot) {
  // True tells that another service became current; picking the same slot, or -1 for none, gives
  // false.
  const int before = current_;
  current_ = slot;
  return current_ != before && current_ >= 0;
}

bool Manager::SelectFirst() {
  for (int i = 0; i < kSlots; ++i)
    if (slots_[i]) return Select(i);
  return Select(-1);
}

bool Manager::SelectNext() {
  if (!Count()) return Select(-1);
  for (int k = 1; k <= kSlots; ++k) {
    // Tries the slots after the current one in a ring, the current one last: from 7 comes 0, and
    // with none selected (-1) slot 0 is first.
    const int i = ((current_ < 0 ? -1 : current_) + k + kSlots) % kSlots;
    if (slots_[i]) return Select(i);
  }
  return false;
}

bool Manager::SelectPrevious() {
  if (!Count()) return Select(-1);
  for (int k = 1; k <= kSlots; ++k) {
    // Adding 2 * kSlots keeps the dividend positive, as % keeps its sign: from slot 0, k = 1 gives
    // 15 % 8 = 7 and k = 8 gives 0 again.
    const int i = ((current_ < 0 ? 0 : current_) - k + 2 * kSlots) % kSlots;
    if (slots_[i]) return Select(i);
  }
  return false;
}

}  // namespace SliderService
