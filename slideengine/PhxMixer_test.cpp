// The loudspeakers' mixer against a stand-in sound card: the loudspeaker line found among
// the destinations, the five settings in program units, the sources set to full level
// while the show runs, and the levels put back at the end in their order.
#include "slideengine/PhxMixer.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <map>

#include "slideengine/SliderService.h"

namespace {

// A card with a recording line as destination 0 and the loudspeakers as destination 1;
// under them the CD (volume) and the wave output (volume and mute); no synthesizer. The
// loudspeakers also have a list control of three items, two channels each, which the driver
// answers with six values.
struct Card {
  struct Control {
    DWORD type, minimum, maximum;
    std::vector<DWORD> values;
    DWORD items = 0;
  };
  // Control ids: line * 10 + index.
  std::map<DWORD, Control> controls;
  std::map<DWORD, std::vector<DWORD>> lineControls;
  bool opened = false;
  int opens = 0, closes = 0;
  std::vector<DWORD> writes;  // control ids in the order they were set
  int shortBuffers = 0;       // requests whose buffer could not take the driver's values
  Card() {
    controls[20] = {MIXERCONTROL_CONTROLTYPE_VOLUME, 0, 1000, {600, 400}};
    controls[21] = {MIXERCONTROL_CONTROLTYPE_MUTE, 0, 1, {1, 1}};
    controls[22] = {MIXERCONTROL_CONTROLTYPE_TREBLE, 0, 100, {30, 30}};
    controls[23] = {MIXERCONTROL_CONTROLTYPE_BASS, 50, 50, {50, 50}};  // equal bounds
    controls[24] = {MIXERCONTROL_CONTROLTYPE_MUX, 0, 2, {1, 0, 0, 1, 0, 0}, 3};
    controls[30] = {MIXERCONTROL_CONTROLTYPE_VOLUME, 0, 65535, {100, 200}};
    controls[40] = {MIXERCONTROL_CONTROLTYPE_VOLUME, 0, 65535, {0, 0}};
    controls[41] = {MIXERCONTROL_CONTROLTYPE_MUTE, 0, 1, {1, 1}};
    lineControls[2] = {20, 21, 22, 23, 24};
    lineControls[3] = {30};
    lineControls[4] = {40, 41};
  }
};
Card* gCard = nullptr;

MMRESULT Open(HMIXER* m, UINT) {
  ++gCard->opens;
  *m = reinterpret_cast<HMIXER>(0x55);
  return MMSYSERR_NOERROR;
}
MMRESULT Close(HMIXER) {
  ++gCard->closes;
  return MMSYSERR_NOERROR;
}
MMRESULT Caps(UINT, MIXERCAPSA* c) {
  c->cDestinations = 2;
  return MMSYSERR_NOERROR;
}
MMRESULT LineInfo(HMIXEROBJ, MIXERLINEA* l, DWORD flags) {
  l->cChannels = 2;
  if (flags == MIXER_GETLINEINFOF_DESTINATION) {
    l->dwLineID = l->dwDestination == 0 ? 1 : 2;
    l->dwComponentType = l->dwDestination == 0 ? MIXERLINE_COMPONENTTYPE_DST_WAVEIN : MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    l->cConnections = l->dwDestination == 0 ? 0 : 2;
  } else {
    l->dwLineID = l->dwSource == 0 ? 3 : 4;
    l->dwComponentType = l->dwSource == 0 ? MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC : MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
  }
  l->cControls = DWORD(gCard->lineControls[l->dwLineID].size());
  return MMSYSERR_NOERROR;
}
MMRESULT LineControls(HMIXEROBJ, MIXERLINECONTROLSA* lc, DWORD) {
  const std::vector<DWORD>& ids = gCard->lineControls[lc->dwLineID];
  for (size_t i = 0; i < ids.size(); ++i) {
    const Card::Control& c = gCard->controls[ids[i]];
    lc->pamxctrl[i].dwControlID = ids[i];
    lc->pamxctrl[i].dwControlType = c.type;
    lc->pamxctrl[i].Bounds.dwMinimum = c.minimum;
    lc->pamxctrl[i].Bounds.dwMaximum = c.maximum;
    lc->pamxctrl[i].cMultipleItems = c.items;
    if (c.items) lc->pamxctrl[i].fdwControl = MIXERCONTROL_CONTROLF_MULTIPLE;
  }
  return MMSYSERR_NOERROR;
}
// As a driver does: channels x items values, into a buffer the caller sized (measured, so
// that a short one is counted instead of overrun).
size_t Values(const MIXERCONTROLDETAILS* d) {
  const size_t n = size_t(d->cChannels) * (d->cMultipleItems ? d->cMultipleItems : 1);
  if (_msize(d->paDetails) < n * sizeof(DWORD)) {
    ++gCard->shortBuffers;
    return _msize(d->paDetails) / sizeof(DWORD);
  }
  return n;
}
MMRESULT GetDetails(HMIXEROBJ, MIXERCONTROLDETAILS* d, DWORD) {
  const auto& v = gCard->controls[d->dwControlID].values;
  const size_t n = Values(d);
  for (size_t i = 0; i < n; ++i) static_cast<DWORD*>(d->paDetails)[i] = v[i];
  return MMSYSERR_NOERROR;
}
MMRESULT SetDetails(HMIXEROBJ, MIXERCONTROLDETAILS* d, DWORD) {
  auto& v = gCard->controls[d->dwControlID].values;
  const size_t n = Values(d);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<DWORD*>(d->paDetails)[i];
  gCard->writes.push_back(d->dwControlID);
  return MMSYSERR_NOERROR;
}

// Levels go back through program units: a control whose range is not 65535 may come back
// one unit off.
void ExpectNear(const std::vector<DWORD>& expected, const std::vector<DWORD>& actual, const char* what) {
  ASSERT_EQ(expected.size(), actual.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(double(expected[i]), double(actual[i]), 1.0) << what << " " << i;
}

struct FakeCard {
  FakeCard() {
    gCard = &card;
    SetMixerApi(&api);
  }
  ~FakeCard() {
    SetMixerApi(nullptr);
    gCard = nullptr;
  }
  Card card;
  MixerApi api{Open, Close, Caps, LineInfo, LineControls, GetDetails, SetDetails};
};

TEST(PhxMixer, TheLoudspeakersAreFoundAndTheSourcesPlayAtFullLevelUntilTheEnd) {
  FakeCard fake;
  {
    PhxMixer mixer;
    ASSERT_TRUE(mixer.Open());
    EXPECT_TRUE(mixer.HasControl(PhxMixer::kVolume));
    EXPECT_TRUE(mixer.HasControl(PhxMixer::kBalance));
    EXPECT_TRUE(mixer.HasControl(PhxMixer::kMute));
    EXPECT_TRUE(mixer.HasControl(PhxMixer::kTreble));
    EXPECT_FALSE(mixer.HasControl(PhxMixer::kBass)) << "a control with equal bounds converts nothing";
    // The sources: full, centred, unmuted.
    EXPECT_EQ((std::vector<DWORD>{65535, 65535}), fake.card.controls[30].values);
    EXPECT_EQ((std::vector<DWORD>{65535, 65535}), fake.card.controls[40].values);
    EXPECT_EQ((std::vector<DWORD>{0, 0}), fake.card.controls[41].values);
    int32_t v = 0;
    ASSERT_TRUE(mixer.Get(PhxMixer::kVolume, v));
    EXPECT_EQ(600 * 65535 / 1000, v);
    ASSERT_TRUE(mixer.Get(PhxMixer::kBalance, v));
    EXPECT_EQ((400 - 600) * 65535 / 600, v);
    // Balance: all left, all right, centred.
    struct Case {
      int32_t balance;
      std::vector<DWORD> channels;
    } const cases[] = {{-65535, {600, 0}}, {65535, {0, 600}}, {0, {600, 600}}};
    for (const Case& c : cases) {
      ASSERT_TRUE(mixer.Set(PhxMixer::kBalance, c.balance));
      EXPECT_EQ(c.channels, fake.card.controls[20].values) << c.balance;
    }
    ASSERT_TRUE(mixer.Set(PhxMixer::kMute, 0));
    EXPECT_EQ((std::vector<DWORD>{0, 0}), fake.card.controls[21].values) << "both channels of the mute";
    ASSERT_TRUE(mixer.Set(PhxMixer::kTreble, 65535));
    EXPECT_EQ((std::vector<DWORD>{100, 100}), fake.card.controls[22].values);
    fake.card.controls[20].values = {0, 0};
    ASSERT_TRUE(mixer.Get(PhxMixer::kBalance, v));
    EXPECT_EQ(0, v) << "silent channels read as centred";
    mixer.Set(PhxMixer::kVolume, 10000);
    fake.card.writes.clear();
  }
  // As it was found: the loudspeakers' volume, balance, mute and treble (the bass cannot be
  // set), then the CD's volume and balance, the wave output's volume, balance and mute.
  EXPECT_EQ((std::vector<DWORD>{20, 20, 21, 22, 30, 30, 40, 40, 41}), fake.card.writes);
  ExpectNear({600, 400}, fake.card.controls[20].values, "loudspeaker volume");
  EXPECT_EQ((std::vector<DWORD>{1, 1}), fake.card.controls[21].values);
  ExpectNear({30, 30}, fake.card.controls[22].values, "loudspeaker treble");
  ExpectNear({100, 200}, fake.card.controls[30].values, "CD volume");
  EXPECT_EQ((std::vector<DWORD>{1, 1}), fake.card.controls[41].values);
  EXPECT_EQ((std::vector<DWORD>{1, 0, 0, 1, 0, 0}), fake.card.controls[24].values) << "the list is not the mixer's";
  EXPECT_EQ(0, fake.card.shortBuffers) << "every request's buffer takes what the driver writes";
  EXPECT_EQ(fake.card.opens, fake.card.closes) << "the shared handle is closed with its last user";
}

TEST(PhxMixer, TheServicesOfTheMixerAndTheirCaptions) {
  FakeCard fake;
  PhxMixer mixer;
  ASSERT_TRUE(mixer.Open());
  SliderService::Mixer mute(mixer, PhxMixer::kMute);
  EXPECT_EQ("ﾐｭｰﾄ", mute.GetName());
  EXPECT_EQ(0, mute.SliderMinimum());
  EXPECT_EQ(1, mute.SliderMaximum()) << "two positions";
  mute.BuildTicks();
  char text[16];
  ASSERT_TRUE(mute.TickCaption(0, text, sizeof text));
  EXPECT_STREQ("OFF", text);
  ASSERT_TRUE(mute.TickCaption(1, text, sizeof text));
  EXPECT_STREQ("ON", text);
  SliderService::Mixer balance(mixer, PhxMixer::kBalance);
  EXPECT_EQ(1000, balance.SliderMaximum());
  EXPECT_EQ(500, balance.ToSlider(0));
}

TEST(PhxMixer, WithoutADeviceThereIsNoMixer) {
  // This machine has no sound card: the real calls fail and the show offers no mixer.
  PhxMixer mixer;
  if (!mixer.Open()) {
    EXPECT_FALSE(mixer.HasControl(PhxMixer::kVolume));
    int32_t v = 5;
    EXPECT_FALSE(mixer.Get(PhxMixer::kVolume, v));
    EXPECT_EQ(0, v);
  }
}

}  // namespace
