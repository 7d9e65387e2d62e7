// SQV.EXE as a user meets it: a package folder holding the player and one data file, the
// player started there without argument, its logo, opening page and framed slides, its
// keys, the "Phx_Slide_Command" codes its controller sends, and its end.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "albumbase/current_dir.h"
#include "albumbase/ofile.h"
#include "slidefiles/SqvDocData.h"
#include "slidefiles/SqvWriter.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr DWORD kLogoMs = 3000;

// A JPEG of w x h: a colour ramp, or the frame strip's tiles when tiles > 0.
void WriteJpeg(const std::string& path, int w, int h, int shade, int tiles = 0) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      JSAMPLE* p = &row[size_t(x) * 3];
      if (tiles) {
        const bool edge = (x % h) < 3 || (x % h) >= h - 3 || y < 3 || y >= h - 3;
        p[0] = JSAMPLE(edge ? 90 : 170), p[1] = JSAMPLE(edge ? 50 : 110), p[2] = JSAMPLE(edge ? 20 : 60);
      } else {
        p[0] = JSAMPLE(shade), p[1] = JSAMPLE(x * 255 / w), p[2] = JSAMPLE(y * 255 / h);
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

struct Photo {
  int w, h, shade;
};

class JpegSource : public SqvWriteSource {
 public:
  explicit JpegSource(std::vector<Photo> photos) : photos_(std::move(photos)) {}
  void WritePhotoFile(size_t i, const char* path, int, int) override {
    WriteJpeg(path, photos_[i].w, photos_[i].h, photos_[i].shade);
  }
  void WriteFrameFile(const char*, const char* path, COLORREF) override { WriteJpeg(path, 640, 32, 0, 20); }
  int AskReplaceSound(const std::string&) override { return IDYES; }

 private:
  std::vector<Photo> photos_;
};

struct ShowSetup {
  bool autoAdvance = false;
  int interval = 5;
  bool repeat = false;
  bool titles = true;
  int photos = 3;
  bool effects = false;
  int damaged = -1;  // a picture whose bytes are spoilt
  bool sound = false;  // "Theme.wav" beside the data file
  uint32_t soundSeconds = 1;
  bool soundLost = false;  // the data file names it, but it is gone
  bool controller = false;  // the controller shows from the start
};

// 8-bit mono silence of the given seconds.
void WriteWav(const std::string& path, uint32_t seconds) {
  const uint32_t n = 11025 * seconds;
  std::string w = "RIFF....WAVEfmt ";
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += char(v >> (8 * i)); };
  auto put16 = [&](uint16_t v) { w += char(v), w += char(v >> 8); };
  put32(16), put16(1), put16(1), put32(11025), put32(11025), put16(1), put16(8);
  w += "data";
  put32(n);
  w += std::string(n, char(0x80));
  const uint32_t riff = uint32_t(w.size() - 8);
  for (int i = 0; i < 4; ++i) w[size_t(4 + i)] = char(riff >> (8 * i));
  ASSERT_TRUE(suitetest::WriteAll(path, w.data(), w.size()));
}

// A package folder: SQV.EXE copied from the program folder beside one data file.
class Package {
 public:
  explicit Package(const ShowSetup& setup) : folder_("sqv") {
    const std::string exe = driver::RealProgramFolder() + "\\SQV.EXE";
    EXPECT_TRUE(CopyFileA(exe.c_str(), folder_.File("SQV.EXE").c_str(), FALSE)) << exe;
    SqvShow show;
    BuiltInSlideSettings(show.settings);
    BuiltInTitleRecords(show.titles);
    show.settings.autoAdvance = setup.autoAdvance ? 1 : 0;
    show.settings.intervalSeconds = setup.interval;
    show.settings.repeat = setup.repeat ? 1 : 0;
    show.settings.showController = setup.controller ? 1 : 0;
    show.settings.backgroundColor = RGB(0, 0, 96);
    show.settings.useFrame = 1;
    std::strcpy(show.settings.frameName, "Wood_4");
    show.settings.captionKind = 1;
    show.settings.soundSource = 0;
    suitetest::TempFolder music("m");
    if (setup.sound) {
      WriteWav(music.File("Theme.wav"), setup.soundSeconds);
      show.settings.soundSource = 1;
      std::strcpy(show.settings.soundFile, music.File("Theme.wav").c_str());
    }
    show.settings.effectsOff = setup.effects ? 0 : 1;
    show.settings.randomEffect = 0;
    show.settings.effectNumber = 0;  // a wipe
    show.settings.transitionTime = 3;
    if (setup.titles) {
      std::strcpy(show.titles[0].text, "夏の旅");
      show.titles[0].textColor = RGB(255, 255, 255);
    }
    else
      for (auto& t : show.titles) t.text[0] = 0;
    const Photo all[3] = {{640, 480, 200}, {360, 480, 40}, {600, 480, 120}};
    std::vector<Photo> photos(all, all + setup.photos);
    for (int i = 0; i < setup.photos; ++i) show.photos.push_back({"写真" + std::to_string(i + 1) + ".JPG", ""});
    JpegSource source(photos);
    {
      current_dir here(folder_.Path().c_str());
      ofile out(folder_.File("trip.sqv").c_str());
      WriteSlideData(out, show, source, false);
      out.Flush();
    }
    if (setup.damaged >= 0) Spoil(setup.damaged);
    if (setup.soundLost) EXPECT_TRUE(DeleteFileA(folder_.File("Theme.wav").c_str()));
  }
  const std::string& Path() const { return folder_.Path(); }

 private:
  // Zeroes the start of picture i's JPEG stream: its slide cannot be made.
  void Spoil(int i) {
    SqvDocData doc;
    doc.Open(folder_.File("trip.sqv").c_str());
    const int64_t at = doc.PictureOffset(i);
    ASSERT_GT(at, 0);
    HANDLE f = CreateFileA(folder_.File("trip.sqv").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    LARGE_INTEGER to;
    to.QuadPart = at;
    SetFilePointerEx(f, to, nullptr, FILE_BEGIN);
    const char zeros[64] = {};
    DWORD written = 0;
    WriteFile(f, zeros, sizeof zeros, &written, nullptr);
    CloseHandle(f);
  }

  suitetest::TempFolder folder_;
};

// A sound device for the player under Wine on a machine without a sound card: ALSA's null
// device, named to Wine's ALSA driver for the programs started while this lives. It plays
// faster than real time, but it plays: the sound's position moves, and it pauses and goes on.
class NullSoundDevice {
 public:
  NullSoundDevice() {
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Drivers\\winealsa.drv", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key_, nullptr) != ERROR_SUCCESS)
      return;
    static const char devices[] = "null\0";  // a list of one name
    RegSetValueExA(key_, kValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(devices), sizeof devices);
  }
  ~NullSoundDevice() {
    if (!key_) return;
    RegDeleteValueA(key_, kValue);
    RegCloseKey(key_);
  }
  NullSoundDevice(const NullSoundDevice&) = delete;
  NullSoundDevice& operator=(const NullSoundDevice&) = delete;

 private:
  static constexpr const char* kValue = "ALSAOutputDevices";
  HKEY key_ = nullptr;
};

HWND WaitForShow(driver::Program& sqv) { return sqv.WaitForWindow("PhxSlideShowClass", "Phx Slide Show", 20000); }

UINT SlideCommand() { return RegisterWindowMessageA("Phx_Slide_Command"); }

LRESULT Command(HWND show, WPARAM code, LPARAM arg = 0) {
  DWORD_PTR result = 0;
  EXPECT_TRUE(SendMessageTimeoutA(show, SlideCommand(), code, arg, SMTO_ABORTIFHUNG, 5000, &result)) << code;
  return LRESULT(result);
}

TEST(SqvPlayer, PlaysAPackageFolderAndAnswersTheSlideCommands) {
  ShowSetup setup;
  setup.sound = true;
  setup.soundSeconds = 300;  // a minute or more on the null device
  Package package(setup);
  NullSoundDevice device;
  const DWORD start = GetTickCount();
  driver::Program sqv(package.Path() + "\\SQV.EXE", "", package.Path());
  ASSERT_TRUE(sqv.Started());
  // The logo is an owned popup of the show's window, shown while the window is made and the
  // data file loads.
  HWND logo = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    logo = FindWindowExA(nullptr, nullptr, "SqvLogo", "Sqv Logo");
    if (HWND making = logo ? nullptr : FindWindowA("PhxSlideShowClass", nullptr))
      logo = FindWindowExA(making, nullptr, "SqvLogo", "Sqv Logo");
    return logo != nullptr;
  }, 10000)) << "the logo comes first";
  Sleep(300);
  driver::Shot::OfScreen().Save("sqv-logo");
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(logo); }, 10000));
  EXPECT_GE(GetTickCount() - start, kLogoMs) << "the logo stays at least 3 seconds";
  // The sound: either it plays, or its failure is told once and the show goes on silently
  // (the machine's sound device decides which; the controller below offers the sound
  // service only in the first case). Under Wine the null device plays it.
  HWND soundBox = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    soundBox = sqv.FindWindow("#32770", "デジカメVelmoraスライド再生プログラム");
    return soundBox || sqv.FindWindow("PhxSlideShowClass", "Phx Slide Show");
  }, 15000));
  const bool silent = soundBox != nullptr;
  EXPECT_FALSE(silent) << "the sound device plays the sound";
  if (silent) {
    EXPECT_TRUE(driver::WaitUntil(
        [&] { return driver::DescribeWindows(soundBox).find("音声を再生できません。") != std::string::npos; }, 3000))
        << driver::DescribeWindows(soundBox);
    PostMessageA(soundBox, WM_COMMAND, IDOK, 0);
  }
  HWND show = WaitForShow(sqv);
  ASSERT_NE(nullptr, show) << driver::Shot::OfScreen().Save("sqv-no-show");
  sqv.WaitIdle();
  Sleep(500);
  driver::Shot::OfScreen().Save("sqv-opening-page");

  // A second start brings the first forward and ends at once.
  {
    driver::Program second(package.Path() + "\\SQV.EXE", "", package.Path());
    EXPECT_EQ(0u, second.WaitForExit(5000));
  }

  // Manual mode, no repeat, three slides; the position stands on slide 0 under the page.
  const struct {
    WPARAM code;
    LPARAM arg;
    LRESULT expected;
  } cases[] = {
      {0, 0, 3},   // slides
      {1, 0, 0},   // auto-advance
      {2, 0, 0},   // paused
      {3, 0, 1},   // next exists
      {4, 0, 0},   // no previous without repeat
      {5, 0, 0},   // position
      {6, 5, 0},   // no slide 5
      {5, 0, 0},   // unchanged
      {6, 2, 1},   // to the last
      {5, 0, 2},
      {3, 0, 0},   // nothing after the last
      {9, 0, 0},
      {10, 0, 1},  // back to slide 1
      {5, 0, 1},
      {8, 77, -1},  // set speed: previous value checked below
      {7, 0, 77},
      {8, 500, 77},  // any value is taken
      {7, 0, 500},
      {8, 60, 500},
      {11, 0, 0},  // no pause in manual mode
  };
  for (const auto& c : cases) {
    const LRESULT r = Command(show, c.code, c.arg);
    if (c.expected >= 0) EXPECT_EQ(c.expected, r) << "code " << c.code << " arg " << c.arg;
  }
  // The slide on screen is slide 1, framed: the frame's brown beside the dark-blue background.
  ASSERT_TRUE(driver::WaitUntil(
      [&] {
        const driver::Shot shot = driver::Shot::OfScreen();
        return shot.CountColours(RECT{0, 0, shot.Width(), shot.Height()}) > 20;
      },
      10000));
  driver::Shot framed = driver::Shot::OfScreen();
  EXPECT_TRUE(driver::WaitUntil(
      [&] {
        framed = driver::Shot::OfScreen();
        return framed.Pixel(2, 2) == RGB(0, 0, 96);
      },
      5000))
      << "the background; " << framed.Pixel(2, 2);
  framed.Save("sqv-framed-slide");

  // An illegal code is reported and answered with 0.
  PostMessageA(show, SlideCommand(), 12, 0);
  HWND box = sqv.WaitForWindow("#32770", "デジカメVelmoraスライド再生プログラム");
  ASSERT_NE(nullptr, box);
  EXPECT_NE(std::string::npos, driver::DescribeWindows(box).find("SmSlideCommand, Illegal wParam!!"));
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(box); }));

  // A click on the show brings up the controller, centred on the click; without sound it
  // offers pictures and speed, and falls back to pictures 4 seconds after its last use.
  driver::Click(show, POINT{300, 200});
  HWND controller = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    controller = FindWindowA("#32770", "ﾃﾞｼﾞｶﾒVelmora･ｽﾗｲﾄﾞｺﾝﾄﾛｰﾗ");
    return controller && IsWindowVisible(controller);
  }, 5000)) << driver::Shot::OfScreen().Save("sqv-no-controller");
  RECT placed;
  GetWindowRect(controller, &placed);
  EXPECT_TRUE(PtInRect(&placed, POINT{300, 200}));
  HWND service = GetDlgItem(controller, 12108);
  HWND trackbar = GetDlgItem(controller, 12101);
  ASSERT_NE(nullptr, service);
  ASSERT_NE(nullptr, trackbar);
  EXPECT_EQ("画像切替", driver::Text(service));
  EXPECT_EQ(1, SendMessageA(trackbar, TBM_GETRANGEMIN, 0, 0));
  EXPECT_EQ(3, SendMessageA(trackbar, TBM_GETRANGEMAX, 0, 0));
  EXPECT_EQ(2, SendMessageA(trackbar, TBM_GETPOS, 0, 0)) << "slide 1 is the second picture";
  driver::Shot::OfScreen().Save("sqv-controller");
  driver::ClickButton(controller, 12108);
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(service) == "切替速度"; }, 3000)) << driver::Text(service);
  EXPECT_EQ(60, SendMessageA(trackbar, TBM_GETPOS, 0, 0)) << "the speed the show holds";
  driver::ClickButton(controller, 12108);
  std::string last = "切替速度";  // the ring's last service
  if (!silent) {
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(service) == "音の再生"; }, 3000)) << driver::Text(service);
    // The square button pauses the playing sound: the controller shows the button pressed
    // and greys the play position, both as the device reports its mode; pressed again, the
    // sound goes on. (The button is the second on the bar: a rectangle asked of another
    // program's bar comes back empty, so the buttons' size places the click.)
    HWND bar = GetDlgItem(controller, 12107);
    ASSERT_NE(nullptr, bar);
    const auto paused = [&] { return SendMessageA(bar, TB_ISBUTTONCHECKED, 11005, 0) != 0 && !IsWindowEnabled(trackbar); };
    EXPECT_FALSE(paused());
    EXPECT_GT(SendMessageA(trackbar, TBM_GETPOS, 0, 0), 0) << "the sound has been playing";
    const LRESULT size = SendMessageA(bar, TB_GETBUTTONSIZE, 0, 0);
    const POINT square{LOWORD(size) + LOWORD(size) / 2, HIWORD(size) / 2};
    driver::Click(bar, square);
    EXPECT_TRUE(driver::WaitUntil(paused, 3000)) << "paused: " << driver::Shot::OfScreen().Save("sqv-sound-not-paused");
    driver::Shot::OfScreen().Save("sqv-sound-paused");
    driver::Click(bar, square);
    EXPECT_TRUE(driver::WaitUntil([&] { return SendMessageA(bar, TB_ISBUTTONCHECKED, 11005, 0) == 0 && IsWindowEnabled(trackbar); },
                                  3000))
        << "going on: " << driver::Shot::OfScreen().Save("sqv-sound-not-resumed");
    std::string names;
    for (int i = 0; i < 8 && driver::Text(service) != "画像切替"; ++i) {
      last = driver::Text(service);
      names += last + " ";
      driver::ClickButton(controller, 12108);
      Sleep(200);
    }
    std::printf("services with sound: %s\n", names.c_str());
  }
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(service) == "画像切替"; }, 3000)) << "the ring closes";
  driver::ClickButton(controller, 12108);
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(service) == "切替速度"; }, 3000));
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(service) == "画像切替"; }, 6000)) << "the 4-second fall-back";
  // The right button goes backwards: before the first service comes the last.
  RECT b;
  GetClientRect(service, &b);
  driver::Click(service, POINT{b.right / 2, b.bottom / 2}, true);
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(service) == last; }, 3000)) << driver::Text(service);
  // A second click on the show hides it.
  driver::Click(show, POINT{900, 700});
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindowVisible(controller); }, 3000));

  // Keys: Right and Space forward, Left back; Escape ends the show.
  driver::BringToFront(show);
  driver::Key(show, VK_LEFT);
  EXPECT_TRUE(driver::WaitUntil([&] { return Command(show, 5) == 0; }, 5000)) << Command(show, 5);
  driver::Key(show, VK_RIGHT);
  EXPECT_TRUE(driver::WaitUntil([&] { return Command(show, 5) == 1; }, 5000)) << Command(show, 5);
  driver::Key(show, VK_SPACE);
  EXPECT_TRUE(driver::WaitUntil([&] { return Command(show, 5) == 2; }, 5000)) << Command(show, 5);
  driver::Key(show, VK_ESCAPE);
  EXPECT_EQ(0u, sqv.WaitForExit(10000));
}

// Manual mode with an opening page: the right arrow on the page shows the first photo, the
// next press the second.
TEST(SqvPlayer, NextOnTheOpeningPageShowsTheFirstPhoto) {
  ShowSetup setup;
  Package package(setup);
  driver::Program sqv(package.Path() + "\\SQV.EXE", "", package.Path());
  HWND show = WaitForShow(sqv);
  ASSERT_NE(nullptr, show) << driver::Shot::OfScreen().Save("sqv-next-no-show");
  sqv.WaitIdle();
  // The red of the photo at the screen's middle: 200 for the first photo, 40 for the second.
  auto middleRed = [] {
    const driver::Shot shot = driver::Shot::OfScreen();
    return int(GetRValue(shot.Pixel(shot.Width() / 2, shot.Height() / 2)));
  };
  EXPECT_EQ(1, Command(show, 3)) << "the page can be left forwards";
  driver::BringToFront(show);
  driver::Key(show, VK_RIGHT);
  EXPECT_TRUE(driver::WaitUntil([&] { return std::abs(middleRed() - 200) < 24; }, 10000))
      << "the first photo: " << driver::Shot::OfScreen().Save("sqv-next-from-page");
  EXPECT_EQ(0, Command(show, 5));
  driver::Key(show, VK_RIGHT);
  EXPECT_TRUE(driver::WaitUntil([&] { return std::abs(middleRed() - 40) < 24; }, 10000))
      << "the second photo: " << driver::Shot::OfScreen().Save("sqv-next-second");
  EXPECT_EQ(1, Command(show, 5));
  driver::Key(show, VK_ESCAPE);
  EXPECT_EQ(0u, sqv.WaitForExit(10000));
}

// The controller shown from the start holds the keyboard focus: the show's keys typed into
// it (where a user's keys go then) still reach the show. Space leaves the opening page for the first photo, and Escape,
// pressed at once, ends the player.
TEST(SqvPlayer, TheShowsKeysWorkWhileTheControllerHoldsTheFocus) {
  for (bool escapeFirst : {true, false}) {
    ShowSetup setup;
    setup.controller = true;
    Package package(setup);
    driver::Program sqv(package.Path() + "\\SQV.EXE", "", package.Path());
    HWND show = WaitForShow(sqv);
    ASSERT_NE(nullptr, show) << driver::Shot::OfScreen().Save("sqv-keys-no-show");
    HWND controller = nullptr;
    ASSERT_TRUE(driver::WaitUntil([&] {
      controller = FindWindowA("#32770", "ﾃﾞｼﾞｶﾒVelmora･ｽﾗｲﾄﾞｺﾝﾄﾛｰﾗ");
      return controller && IsWindowVisible(controller);
    }, 10000)) << driver::Shot::OfScreen().Save("sqv-keys-no-controller");
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    ASSERT_TRUE(driver::WaitUntil([&] {
      return GetGUIThreadInfo(GetWindowThreadProcessId(show, nullptr), &gui) &&
             (gui.hwndFocus == controller || IsChild(controller, gui.hwndFocus));
    }, 5000)) << "the controller holds the focus, not " << driver::DescribeWindows(gui.hwndFocus) << " active "
               << driver::DescribeWindows(gui.hwndActive) << driver::Shot::OfScreen().Save("sqv-keys-focus");
    if (!escapeFirst) {
      // The red of the first photo at the screen's middle.
      driver::Key(controller, VK_SPACE);
      EXPECT_TRUE(driver::WaitUntil([] {
        const driver::Shot shot = driver::Shot::OfScreen();
        return std::abs(int(GetRValue(shot.Pixel(shot.Width() / 2, shot.Height() / 2))) - 200) < 24;
      }, 10000)) << driver::Shot::OfScreen().Save("sqv-keys-space");
      driver::Shot::OfScreen().Save("sqv-keys-first-photo");
      // The right arrow, typed where the focus is in the controller (its slider), shows the
      // second photo.
      GetGUIThreadInfo(GetWindowThreadProcessId(show, nullptr), &gui);
      const std::string focus = driver::ClassOf(gui.hwndFocus);
      driver::Key(controller, VK_RIGHT);
      EXPECT_TRUE(driver::WaitUntil([] {
        const driver::Shot shot = driver::Shot::OfScreen();
        return std::abs(int(GetRValue(shot.Pixel(shot.Width() / 2, shot.Height() / 2))) - 40) < 24;
      }, 10000)) << "the focus on " << focus << driver::Shot::OfScreen().Save("sqv-keys-right");
    }
    driver::Key(controller, VK_ESCAPE);
    EXPECT_EQ(0u, sqv.WaitForExit(10000)) << driver::Shot::OfScreen().Save("sqv-keys-escape");
  }
}

TEST(SqvPlayer, AnAutomaticShowOfOneSlideEndsAfterItsIntervalAndPausesWithP) {
  ShowSetup setup;
  setup.autoAdvance = true;
  setup.interval = 1;
  setup.titles = false;
  setup.photos = 1;
  Package package(setup);
  driver::Program sqv(package.Path() + "\\SQV.EXE", "", package.Path());
  HWND show = WaitForShow(sqv);
  ASSERT_NE(nullptr, show);
  // Paused at once (before its interval can pass), the show stays; a held P repeats its
  // key-down without toggling back.
  EXPECT_EQ(1, Command(show, 11));
  EXPECT_EQ(1, Command(show, 2));
  SendMessageA(show, WM_KEYDOWN, 'P', 1 | (1 << 30));
  EXPECT_EQ(1, Command(show, 2)) << "a repeated key-down does not toggle";
  // One slide, auto-advance, no repeat: nothing before or after it.
  EXPECT_EQ(1, Command(show, 0));
  EXPECT_EQ(1, Command(show, 1));
  EXPECT_EQ(0, Command(show, 3));
  EXPECT_EQ(0, Command(show, 4));
  EXPECT_EQ(0, Command(show, 9));
  Sleep(2500);
  EXPECT_TRUE(IsWindow(show)) << "paused";
  driver::BringToFront(show);
  driver::Key(show, 'P');
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(show) || Command(show, 2) == 0; }, 5000));
  EXPECT_EQ(0u, sqv.WaitForExit(10000)) << "the show closes after its last slide";
}

TEST(SqvPlayer, SlidesChangeThroughTransitionsAndADamagedSlideEndsTheShow) {
  ShowSetup setup;
  setup.titles = false;
  setup.effects = true;
  setup.damaged = 2;
  setup.sound = setup.soundLost = true;
  Package package(setup);
  driver::Program sqv(package.Path() + "\\SQV.EXE", "", package.Path());
  // The lost sound is told once; the show then runs silently.
  HWND soundBox = sqv.WaitForWindow("#32770", "デジカメVelmoraスライド再生プログラム", 15000);
  ASSERT_NE(nullptr, soundBox) << driver::Shot::OfScreen().Save("sqv-no-sound-message");
  EXPECT_TRUE(driver::WaitUntil(
      [&] { return driver::DescribeWindows(soundBox).find("音声を再生できません。") != std::string::npos; }, 3000))
      << driver::DescribeWindows(soundBox);
  PostMessageA(soundBox, WM_COMMAND, IDOK, 0);
  HWND show = WaitForShow(sqv);
  ASSERT_NE(nullptr, show);
  Sleep(1500);
  EXPECT_EQ(1, Command(show, 9));
  Sleep(400);
  driver::Shot::OfScreen().Save("sqv-mid-transition");
  // The window answers while and after the transition runs.
  EXPECT_TRUE(driver::WaitUntil([&] { return Command(show, 5) == 1; }, 5000));
  Sleep(2000);
  driver::Shot::OfScreen().Save("sqv-after-transition");
  EXPECT_EQ(1, Command(show, 9));
  HWND box = sqv.WaitForWindow("#32770", "デジカメVelmoraスライド再生プログラム", 10000);
  ASSERT_NE(nullptr, box) << driver::Shot::OfScreen().Save("sqv-no-damage-message");
  EXPECT_NE(std::string::npos, driver::DescribeWindows(box).find("スライド表示できません。"));
  EXPECT_FALSE(IsWindowEnabled(show)) << "the show is locked under the message";
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(0u, sqv.WaitForExit(10000)) << "the show ends after the message";
}

// How the player finds its data file, and what a wrong start shows: each row one start of
// SQV.EXE in a package folder, ended as the row says.
TEST(SqvPlayer, StartUpRulesForTheDataFile) {
  ShowSetup setup;
  setup.titles = false;
  setup.photos = 1;
  Package package(setup);
  const std::string sub = package.Path() + "\\sub";
  CreateDirectoryA(sub.c_str(), nullptr);
  ASSERT_TRUE(CopyFileA((package.Path() + "\\trip.sqv").c_str(), (sub + "\\旅.sqv").c_str(), FALSE));
  const std::string notAShow(300, 'x');
  ASSERT_TRUE(suitetest::WriteAll(sub + "\\other.sqv", notAShow.data(), notAShow.size()));
  ASSERT_TRUE(suitetest::WriteAll(sub + "\\short.sqv", "PHX", 3));
  enum Outcome { kPlays, kMessage, kChooser };
  const struct {
    const char* what;
    std::string args;
    Outcome outcome;
    const char* text;
  } cases[] = {
      {"another extension", "trip.txt", kPlays, nullptr},
      {"a relative path keeps its folder", "sub\\旅", kPlays, nullptr},
      {"a full path", "\"" + sub + "\\旅.sqv\"", kPlays, nullptr},
      {"two arguments", "a b", kMessage, "コマンドラインの引数が多すぎます。"},
      {"not a data file", "sub\\other.sqv", kMessage, "スライドデータファイルのフォーマットが違います。"},
      {"a file shorter than the head", "sub\\short.sqv", kMessage, "データを正しく読み込めませんでした。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    driver::Program sqv(package.Path() + "\\SQV.EXE", c.args, package.Path());
    if (c.outcome == kPlays) {
      HWND show = WaitForShow(sqv);
      ASSERT_NE(nullptr, show) << driver::Shot::OfScreen().Save("sqv-start-no-show");
      EXPECT_EQ(1, Command(show, 0));
      PostMessageA(show, WM_CLOSE, 0, 0);
    } else {
      HWND box = sqv.WaitForWindow("#32770", "デジカメVelmoraスライド再生プログラム", 15000);
      ASSERT_NE(nullptr, box) << driver::Shot::OfScreen().Save("sqv-start-no-message");
      EXPECT_TRUE(driver::WaitUntil([&] { return driver::DescribeWindows(box).find(c.text) != std::string::npos; }, 3000))
          << driver::DescribeWindows(box);
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(0u, sqv.WaitForExit(10000));
  }
  // Two data files and no argument: the user is asked, the first proposed; Cancel ends quietly.
  ASSERT_TRUE(CopyFileA((package.Path() + "\\trip.sqv").c_str(), (package.Path() + "\\uta.sqv").c_str(), FALSE));
  driver::Program sqv(package.Path() + "\\SQV.EXE", "", package.Path());
  HWND chooser = sqv.WaitForWindow("#32770", "デジカメVelmora･ｽﾗｲﾄﾞ再生ﾌﾟﾛｸﾞﾗﾑ ﾃﾞｰﾀ ﾌｧｲﾙの選択", 15000);
  ASSERT_NE(nullptr, chooser) << driver::Shot::OfScreen().Save("sqv-start-no-chooser");
  PostMessageA(chooser, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(0u, sqv.WaitForExit(10000));
  EXPECT_EQ(nullptr, FindWindowA("PhxSlideShowClass", nullptr));
}

}  // namespace
