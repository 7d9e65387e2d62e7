// The control bar's slider services with a slider, a caption strip and a show of the tests'
// own, and the sound's service against the stand-in MCI device.
#include "slideengine/SliderService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "albumbase/testing/BoxRecorder.h"
#include "slideengine/testing/MciFakeDevice.h"

namespace {

using namespace SliderService;

// The services talk only to the view interfaces, so the tests read back what was set from plain
// fields. position starts at -1, so the 1 expected after Attach shows that SetPosition was called.
struct FakeSlider : SliderView {
  void ClearTicks() override { ticks.clear(); }
  void SetRange(int a, int b) override { minimum = a, maximum = b; }
  void SetTick(int p) override { ticks.push_back(p); }
  int Position() const override { return position; }
  void SetPosition(int p) override { position = p; }
  int minimum = 0, maximum = 0, position = -1;
  std::vector<int> ticks;
};

struct FakeCaptions : CaptionView {
  void ClearCaptions() override { texts.clear(); }
  // A null text is kept as "(none)", which tells a tick explicitly given no caption from one never
  // set: operator[] on the map would give an empty string for the latter.
  void SetCaption(int i, const char* t) override { texts[i] = t ? t : "(none)"; }
  // Ordered by tick index, so walking the map yields the captions in tick order whatever the order
  // of the calls.
  std::map<int, std::string> texts;
};

struct FakeShow : ShowTarget {
  int ItemCount() const override { return count; }
  int CurrentIndex() const override { return current; }
  void GoTo(int i, int d) override { current = i, lastDirection = d; }
  bool IsAutoAdvance() const override { return automatic; }
  bool IsPaused() const override { return paused; }
  bool HasNext() const override { return current + 1 < count; }
  bool HasPrevious() const override { return current > 0; }
  // Moves without a bounds check, as ShowPrevious does; the caller has to ask HasNext or
  // HasPrevious first or current leaves 0 .. count - 1.
  void ShowNext() override { ++current; }
  void ShowPrevious() override { --current; }
  void TogglePause() override { paused = !paused; }
  int Speed() const override { return speed; }
  void SetSpeed(int s) override { speed = s; }
  int count = 1, current = 0, lastDirection = 0, speed = 50;
  bool automatic = true, paused = false;
};

// Up to ten pictures each picture has a tick; with 11 the step becomes five, giving indexes 0, 4,
// 9 and 10 with the captions 1, 5, 10 and 11. The first picture's own tick stays even where
// another falls on it, so index 0 appears twice for 1 and 10 pictures.
TEST(SliderServices, PictureTicksMarkTheFirstEveryStepAndTheLastPicture) {
  struct Case {
    int pictures;
    std::vector<int> ticks;
    std::vector<std::string> captions;
  } const cases[] = {
      {1, {0, 0}, {"1", "1"}},
      {10, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {"1", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {11, {0, 4, 9, 10}, {"1", "5", "10", "11"}},
  };
  for (const Case& c : cases) {
    FakeShow show;
    show.count = c.pictures;
    Picture picture(show);
    FakeSlider slider;
    FakeCaptions captions;
    ASSERT_TRUE(picture.Attach(&slider, &captions));
    // The slider counts pictures from 1, while ValueTick and the show count from 0.
    EXPECT_EQ(1, slider.minimum);
    EXPECT_EQ(c.pictures, slider.maximum);
    EXPECT_EQ(1, slider.position);
    std::vector<int> ticks;
    for (int i = 0; i < picture.TickCount(); ++i) ticks.push_back(picture.ValueTick(i));
    EXPECT_EQ(c.ticks, ticks) << c.pictures;
    std::vector<std::string> texts;
    for (auto& t : captions.texts) texts.push_back(t.second);
    EXPECT_EQ(c.captions, texts) << c.pictures;
  }
}

TEST(SliderServices, ThePictureServiceMovesTheShowAndTheSpeedServiceItsSpeed) {
  FakeShow show;
  show.count = 10;
  Picture picture(show);
  FakeSlider slider;
  picture.Attach(&slider, nullptr);
  EXPECT_FALSE(picture.CanStepDown());
  EXPECT_TRUE(picture.CanStepUp());
  EXPECT_TRUE(picture.Forward(&slider));
  EXPECT_EQ(1, show.current);
  EXPECT_EQ(2, slider.position);
  // Track is the drag in progress and JumpTo its end: only JumpTo reaches GoTo. Position 7 becomes
  // index 6, forward from index 1, hence +1; position 2 then becomes index 1, back from 6, hence
  // -1.
  EXPECT_TRUE(picture.Track(&slider, 7));
  EXPECT_EQ(1, show.current) << "dragging does not change the picture";
  EXPECT_TRUE(picture.JumpTo(&slider, 7));
  EXPECT_EQ(6, show.current);
  EXPECT_EQ(+1, show.lastDirection);
  picture.JumpTo(&slider, 2);
  EXPECT_EQ(-1, show.lastDirection);
  EXPECT_TRUE(picture.HasToggle());
  picture.Start();
  EXPECT_TRUE(picture.IsOn());
  // The toggle depends on the show's state at the time of asking, not at Attach.
  show.automatic = false;
  EXPECT_FALSE(picture.HasToggle());

  Speed speed(show);
  FakeCaptions captions;
  speed.Attach(&slider, &captions);
  EXPECT_EQ(11, speed.TickCount());
  EXPECT_EQ("smooth", captions.texts[0]);
  EXPECT_EQ("fast", captions.texts[10]);
  // Only the two end ticks carry words; the ticks between are set with a null text.
  EXPECT_EQ("(none)", captions.texts[5]);
  EXPECT_EQ(50, slider.position);
  // A step is ten: 50 goes up to 60, then down twice to 40.
  EXPECT_TRUE(speed.StepUp(&slider));
  EXPECT_EQ(60, show.speed);
  EXPECT_TRUE(speed.StepDown(&slider));
  EXPECT_TRUE(speed.StepDown(&slider));
  EXPECT_EQ(40, show.speed);
  // The speed changes behind the service's back, to a value on no tick. SyncSlider takes 73
  // unrounded and returns true only when it had to move the slider.
  show.speed = 73;
  EXPECT_TRUE(speed.SyncSlider(&slider));
  EXPECT_EQ(73, slider.position);
  EXPECT_FALSE(speed.SyncSlider(&slider)) << "already there";
}

TEST(SliderServices, PlayTimesReadAsClockTimes) {
  EXPECT_EQ("0:00", PlayTimeText(0));
  // The argument is in milliseconds: 330,000 is 330 s, so 5:30. The hour appears only once
  // reached, and the minutes are then padded to two digits: 3,900 s gives 1:05:00.
  EXPECT_EQ("5:30", PlayTimeText(330000));
  EXPECT_EQ("12:00", PlayTimeText(720000));
  EXPECT_EQ("1:05:00", PlayTimeText(3900000));
}

TEST(SliderServices, TheSoundServiceMarksTimeStepsOrTrackStartsAndSeeksOnlyWhilePlaying) {
  // Declared first and so destroyed last: the controls below are opened and destroyed while a
  // device is installed.
  mcifake::Installed fake;
  MciControl file(nullptr, "C:\\song.wav", nullptr);
  ASSERT_TRUE(file.PlayFile());
  Mci service(file.Sound(), nullptr);  // the stand-in's sound lasts 600,000 ms
  EXPECT_FALSE(service.IsCd());
  FakeSlider slider;
  FakeCaptions captions;
  service.Attach(&slider, &captions);
  // One mark a minute from 0 to 10 makes eleven, and the end of the sound adds the twelfth, here
  // at the same 600,000 ms as the last minute mark.
  ASSERT_EQ(12, service.TickCount());
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(60000 * i, service.ValueTick(i));
  EXPECT_EQ(600000, service.ValueTick(11));
  EXPECT_EQ("0:00", captions.texts[0]);
  EXPECT_EQ("10:00", captions.texts[11]);
  mcifake::Device().requests.clear();
  EXPECT_TRUE(service.Track(&slider, 500));
  EXPECT_TRUE(mcifake::Seeks().empty()) << "no seeking while dragging";
  // 500 is half of the slider's way, so the seek goes to 300,000 of the 600,000 ms.
  EXPECT_TRUE(service.JumpTo(&slider, 500));
  EXPECT_EQ(std::vector<DWORD>{300000}, mcifake::Seeks());
  // For the sound, on means paused: after Start a jump sends no seek, and after Stop the sound
  // plays again, which is why the first Toggle below must give the pause mode.
  EXPECT_TRUE(service.Start());
  EXPECT_TRUE(service.IsOn());
  mcifake::Device().requests.clear();
  service.JumpTo(&slider, 100);
  EXPECT_TRUE(mcifake::Seeks().empty()) << "a paused sound stays where it is";
  EXPECT_TRUE(service.Stop());
  EXPECT_FALSE(service.IsOn());
  // The square button: a playing sound pauses, a paused one goes on.
  for (DWORD expected : {DWORD(MCI_MODE_PAUSE), DWORD(MCI_MODE_PLAY), DWORD(MCI_MODE_PAUSE), DWORD(MCI_MODE_PLAY)}) {
    EXPECT_TRUE(service.Toggle());
    EXPECT_EQ(expected, mcifake::Device().mode);
  }

  // A CD: marks at the track starts and the end (tracks of 1 .. 5 s).
  MciControl cd("cdaudio", nullptr, nullptr);
  ASSERT_TRUE(cd.PlayTrack(1));
  struct CdDevice {
    static MCIERROR Send(MCIDEVICEID id, UINT command, DWORD_PTR flags, DWORD_PTR parameters) {
      if (command == MCI_GETDEVCAPS) {
        reinterpret_cast<MCI_GETDEVCAPS_PARMS*>(parameters)->dwReturn = MCI_DEVTYPE_CD_AUDIO;
        return 0;
      }
      return mcifake::Send(id, command, flags, parameters);
    }
  };
  MciDevice cdDevice{CdDevice::Send, mcifake::ErrorText};
  SetMciDevice(&cdDevice);
  Mci cdService(cd.Sound(), nullptr);
  EXPECT_TRUE(cdService.IsCd());
  cdService.Attach(&slider, nullptr);
  std::vector<int> ticks;
  for (int i = 0; i < cdService.TickCount(); ++i) ticks.push_back(cdService.ValueTick(i));
  // The starts are running sums of the track lengths: 1000, then 1000 + 2000 = 3000, and so on to
  // the end at 15000. The drive's opening position of 250 ms does not shift them.
  EXPECT_EQ((std::vector<int>{0, 1000, 3000, 6000, 10000, 15000}), ticks);
  // cdDevice is destroyed before cd and file, so the installed pointer must not be left on it.
  SetMciDevice(&fake.device);
}

TEST(SliderServices, TheRingWithoutSoundIsPictureAndSpeed) {
  FakeShow show;
  show.count = 3;
  Manager manager;
  manager.Setup(nullptr, nullptr, show);
  EXPECT_EQ(2, manager.Count());
  EXPECT_TRUE(manager.SelectFirst());
  EXPECT_EQ("画像切替", manager.CurrentName());
  EXPECT_TRUE(manager.SelectNext());
  EXPECT_EQ("切替速度", manager.CurrentName());
  // The ring wraps both ways: next after the last service is the first, and previous before the
  // first is the last.
  EXPECT_TRUE(manager.SelectNext());
  EXPECT_EQ("画像切替", manager.CurrentName());
  EXPECT_TRUE(manager.SelectPrevious());
  EXPECT_EQ("切替速度", manager.CurrentName());
}

// A sound whose device refuses the time format leaves the ring without its service, and the
// failure is handed to the show's own display while it is being handled: none of it reaches
// a box of the bar's.
TEST(SliderServices, ASoundTheBarCannotFollowIsToldByTheShow) {
  albumtest::BoxRecorder boxes;
  mcifake::Installed fake;
  MciControl file(nullptr, "C:\\music.wav", nullptr);
  ASSERT_TRUE(file.PlayFile());
  struct RefusingDevice {
    static MCIERROR Send(MCIDEVICEID id, UINT command, DWORD_PTR flags, DWORD_PTR parameters) {
      if (command == MCI_SET) return MCIERR_UNSUPPORTED_FUNCTION;
      return mcifake::Send(id, command, flags, parameters);
    }
  };
  MciDevice refusing{RefusingDevice::Send, mcifake::ErrorText};
  // Swapped in only after PlayFile has succeeded, so that the refusal first meets the service made
  // in Setup.
  SetMciDevice(&refusing);
  FakeShow show;
  show.count = 3;
  std::vector<std::string> told;
  Manager manager;
  manager.Setup(&file.Sound(), nullptr, show, [&] {
    try {
      // A bare throw is valid only while an exception is being handled; elsewhere it ends the
      // program. The handler therefore works only if Setup calls it from inside its catch.
      throw;
    } catch (const std::exception& x) {
      told.push_back(x.what());
    } catch (...) {
      told.push_back("?");
    }
  });
  SetMciDevice(&fake.device);
  EXPECT_EQ(told, std::vector<std::string>{"音声を再生できません。"});
  // Without the sound's service (the mixer's, where the machine has one, may follow).
  std::vector<std::string> ring;
  manager.SelectFirst();
  // Count() steps go once round the ring from the first service, so each name is taken once.
  for (int i = 0; i < manager.Count(); ++i, manager.SelectNext()) ring.push_back(manager.CurrentName());
  ASSERT_GE(ring.size(), 2u);
  EXPECT_EQ(ring[0], "画像切替");
  EXPECT_EQ(ring[1], "切替速度");
  EXPECT_EQ(std::count(ring.begin(), ring.end(), "音の再生"), 0);
}

}  // namespace
