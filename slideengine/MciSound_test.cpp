// The show's sound against a stand-in MCI device, and the real device's failure paths.
#include "slideengine/MciSound.h"

#include <gtest/gtest.h>

#include "albumbase/testing/BoxRecorder.h"
#include "slideengine/testing/MciFakeDevice.h"

namespace {

TEST(MciSound, ACdTrackStartsAfterTheTracksBeforeItClampedToTheDisc) {
  mcifake::Installed fake;
  albumtest::BoxRecorder boxes;
  struct Case {
    int track;
    // 0 is raised to 1 and so seeks to the disc's start at 250, like track 1. Track 3 adds the two
    // lengths before it, and 9 is brought down to the last track.
    DWORD seek;
  } const cases[] = {{0, 250}, {1, 250}, {3, 250 + 1000 + 2000}, {9, 250 + 10000}};
  for (const Case& c : cases) {
    mcifake::Device().requests.clear();
    MciControl cd("cdaudio", nullptr, nullptr);
    ASSERT_TRUE(cd.PlayTrack(c.track)) << c.track;
    EXPECT_EQ("cdaudio", mcifake::Device().openedType);
    EXPECT_EQ(std::vector<DWORD>{c.seek}, mcifake::Seeks()) << c.track;
    // Checked while cd still lives, because its destructor sends a stop and a close.
    EXPECT_EQ(UINT(MCI_PLAY), mcifake::Device().requests.back().command);
    EXPECT_TRUE(cd.IsDevice(7));
  }
  EXPECT_TRUE(boxes.texts.empty());
}

TEST(MciSound, PauseResumeAndRestartFollowTheDevicesMode) {
  mcifake::Installed fake;
  albumtest::BoxRecorder boxes;
  MciControl file(nullptr, "C:\\music.wav", nullptr);
  // Pause returns false before asking the device anything.
  EXPECT_FALSE(file.Pause()) << "nothing open";
  ASSERT_TRUE(file.PlayFile());
  EXPECT_EQ("C:\\music.wav", mcifake::Device().openedElement);
  EXPECT_FALSE(file.Resume()) << "not paused";
  EXPECT_TRUE(file.Pause());
  EXPECT_FALSE(file.Pause()) << "not playing";
  EXPECT_TRUE(file.Resume());
  EXPECT_EQ(DWORD(MCI_MODE_PLAY), mcifake::Device().mode);
  // A resume the device refuses restarts from where it stood.
  file.Pause();
  // Set after the pause, so it is the position Restart reads before it seeks.
  mcifake::Device().position = 4321;
  mcifake::Device().failResume = MCIERR_UNSUPPORTED_FUNCTION;
  // Leaves only what the next Resume sends, so the single seek must come from the fallback.
  mcifake::Device().requests.clear();
  EXPECT_TRUE(file.Resume());
  EXPECT_EQ(std::vector<DWORD>{4321}, mcifake::Seeks());
  EXPECT_EQ(UINT(MCI_PLAY), mcifake::Device().requests.back().command);
  EXPECT_TRUE(file.Close());
  EXPECT_TRUE(file.Close()) << "a second close finds nothing open";
  EXPECT_FALSE(file.Sound().IsOpen());
}

TEST(MciSound, AFailureShows11203OrTheUnknownErrorAndLeavesTheDeviceClosed) {
  // Declared outside the block so that it collects the boxes of both halves.
  albumtest::BoxRecorder boxes;
  {
    mcifake::Installed fake;
    mcifake::Device().failOpen = MCIERR_DEVICE_NOT_READY;
    MciControl cd("cdaudio", nullptr, nullptr);
    EXPECT_FALSE(cd.PlayTrack(1));
    // The open still fails, but the error now has no text, which selects the other message.
    mcifake::Device().describable = false;
    MciControl file(nullptr, "x.wav", nullptr);
    EXPECT_FALSE(file.PlayFile());
    EXPECT_FALSE(file.Sound().IsOpen());
  }
  // One box for each failed call, in order.
  ASSERT_EQ(2u, boxes.texts.size());
  EXPECT_EQ("音声を再生できません。", boxes.texts[0]);
  EXPECT_EQ("未知のエラー", boxes.texts[1]);
  // This machine has no sound hardware and no CD: the real requests fail the same way.
  boxes.texts.clear();
  MciControl cd("cdaudio", nullptr, nullptr);
  EXPECT_FALSE(cd.PlayTrack(1));
  MciControl file(nullptr, "Z:\\nowhere\\none.wav", nullptr);
  EXPECT_FALSE(file.PlayFile());
  ASSERT_EQ(2u, boxes.texts.size());
  // Which message appears depends on whether the system can describe its error, so both are
  // accepted.
  for (const std::string& t : boxes.texts) EXPECT_TRUE(t == "音声を再生できません。" || t == "未知のエラー") << t;
}

}  // namespace
