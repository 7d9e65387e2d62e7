// RTX.EXE started from the program folder with the colour filters' action letters: C opens
// photo adjustment, W white balance, T the tone curve and V the variations, each in the
// one-shot look at the bottom-right corner of the work area, answered as a user answers
// them; A brightens at once. A one-shot run fills the screen until ヘルプ > メニュー表示
// gives the frame back. What the letters made is saved and read back from the file.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/RtxJourneyPhotos.h"

namespace {

constexpr const char* kFrameClass = "ov:QuorTry2PP32Class";
constexpr const char* kTitle = "Corvinaフォトレタッチ";

// The 24-bit pixel (blue, green, red) at (x, y) of a BMP file, top row 0.
std::vector<int> PixelOf(const std::string& path, int x, int y) {
  const auto bytes = suitetest::ReadAll(path);
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || bytes[28] != 24) return {-1, -1, -1};
  int32_t w = 0, h = 0;
  uint32_t offset = 0;
  std::memcpy(&offset, &bytes[10], 4);
  std::memcpy(&w, &bytes[18], 4);
  std::memcpy(&h, &bytes[22], 4);
  const int rows = h < 0 ? -h : h, row = (w * 3 + 3) & ~3;
  const size_t at = offset + (size_t)(h < 0 ? y : rows - 1 - y) * row + (size_t)x * 3;
  if (x < 0 || y < 0 || x >= w || y >= rows || at + 3 > bytes.size()) return {-1, -1, -1};
  return {bytes[at], bytes[at + 1], bytes[at + 2]};
}

using rtxjourney::DifferentPixels;

// The dialog a letter opened: at the work area's bottom-right corner, in the dark look.
void ExpectOneShotPlace(HWND dialog, const char* shot) {
  RECT r{}, work{};
  GetWindowRect(dialog, &r);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_NEAR(work.right, r.right, 24);
  EXPECT_NEAR(work.bottom, r.bottom, 24);
  const driver::Shot picture = driver::Shot::OfWindow(dialog);
  picture.Save(shot);
  const COLORREF corner = picture.Pixel(picture.Width() - 12, picture.Height() - 10);
  EXPECT_LT(GetRValue(corner) + GetGValue(corner) + GetBValue(corner), 3 * 0x60) << std::hex << corner;
}

// RTX started on the photo with the letters; the first start's question answered if it
// comes. A letter run is a one-shot run, which goes without the question: the first window
// the program shows (the question, the letter's dialog or the frame) tells which it is.
struct LetterRun {
  driver::Program rtx;
  HWND frame = nullptr;
  LetterRun(driver::ProgramFolder& folder, const std::string& letters, const std::string& photo, bool first)
      : rtx(folder, "RTX.EXE", letters + photo) {
    if (!first) return;
    HWND shown = nullptr;
    driver::WaitUntil([&] {
      return (shown = rtx.FindWindow("#32770")) != nullptr || (shown = rtx.FindWindow(kFrameClass)) != nullptr ||
             !rtx.Running();
    });
    if (shown && driver::ClassOf(shown) == "#32770" && driver::Text(shown) == kTitle) {
      rtx.WaitIdle();
      driver::Key(shown, VK_RETURN);
    }
  }
  // The full menu back (a letter run shows the help menu only), then File > save over the
  // photo, its question answered; waits until the file says done.
  template <class Done>
  bool SaveAndWait(Done done, bool oneShot = true) {
    frame = rtx.WaitForWindow(kFrameClass);
    if (!frame) return false;
    rtx.WaitIdle();
    if (oneShot) {
      driver::ChooseMenu(frame, "HM");
      rtx.WaitIdle();
    }
    driver::ChooseMenu(frame, "FS");
    HWND ask = rtx.WaitForWindow("#32770", kTitle);
    if (!ask) {
      driver::Shot::OfScreen().Save("rtx-letter-no-save-question");
      return false;
    }
    driver::Key(ask, VK_RETURN);
    EXPECT_TRUE(rtxjourney::WaitWritten(rtx, frame)) << driver::Shot::OfScreen().Save("rtx-letter-not-written");
    const bool ok = driver::WaitUntil(done);
    rtx.WaitIdle();
    if (!ok) driver::Shot::OfScreen().Save("rtx-letter-not-saved");
    return ok;
  }
};

TEST(RtxColourFilterJourney, LettersCAAndWRunTheirFiltersOnThePhoto) {
  driver::ProgramFolder folder("rtxcolourletters");
  const std::string photo = folder.File("colours.bmp");

  // C: photo adjustment, brightness 40 typed and OK pressed.
  rtxjourney::WritePhoto(photo, 64, 48);
  {
    LetterRun run(folder, "-C/", photo, true);
    HWND dialog = run.rtx.WaitForWindow("#32770", "写真調整");
    ASSERT_NE(nullptr, dialog);
    run.rtx.WaitIdle();
    ExpectOneShotPlace(dialog, "rtx-letter-c-photo-adjustment");
    HWND brightness = GetDlgItem(dialog, 4002);
    // typed over the "0" (again if the first keys went astray while the program started)
    for (int attempt = 0; attempt < 3 && driver::Text(brightness) != "40"; ++attempt) {
      driver::Click(brightness, POINT{5, 5});
      driver::Key(brightness, VK_END);
      for (int i = 0; i < 4; ++i) driver::Key(brightness, VK_BACK);
      driver::Type(brightness, "40");
      run.rtx.WaitIdle();
    }
    ASSERT_EQ("40", driver::Text(brightness));
    driver::Shot::OfWindow(dialog).Save("rtx-letter-c-typed");
    driver::Key(brightness, VK_RETURN);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); })) << driver::DescribeWindows(dialog);
    // The run fills the screen: the frame's caption and menu lie beyond its edges and dark
    // grey covers the status bar below the picture.
    HWND frame = run.rtx.WaitForWindow(kFrameClass);
    ASSERT_NE(nullptr, frame);
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    auto clientOnScreen = [&] {
      RECT r{};
      GetClientRect(frame, &r);
      MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&r), 2);
      return r;
    };
    RECT client = clientOnScreen();
    EXPECT_TRUE(EqualRect(&desktop, &client)) << client.left << "," << client.top << "," << client.right << "," << client.bottom;
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfScreen().Pixel(8, desktop.bottom - 6) == RGB(0x33, 0x33, 0x33); }))
        << driver::Shot::OfScreen().Save("rtx-letter-c-not-full-screen");
    driver::Shot::OfScreen().Save("rtx-letter-c-full-screen");
    ASSERT_TRUE(run.SaveAndWait([&] { return PixelOf(photo, 10, 47)[2] == 240; })) << PixelOf(photo, 10, 47)[2];
    // blue x * 4 and green y * 5 (rows stored bottom first) went up by 40 too
    EXPECT_EQ((std::vector<int>{40 + 40, 40, 240}), PixelOf(photo, 10, 47));
    // ヘルプ > メニュー表示 gave the frame back: maximised as the settings keep it, its menu on
    // the screen
    EXPECT_TRUE(IsZoomed(frame));
    client = clientOnScreen();
    EXPECT_GT(client.top, desktop.top);
    driver::Shot::OfScreen().Save("rtx-letter-c-frame-back");
    EXPECT_EQ(0u, run.rtx.Close(run.frame));
    // Leaving the run wrote the settings with the picture centred again, as before it.
    const std::vector<unsigned char> prf = suitetest::ReadAll(folder.File("DOC\\RTX.PRF"));
    constexpr size_t kCentrePicture = 375 + 119;  // in the program block
    ASSERT_GT(prf.size(), kCentrePicture);
    EXPECT_EQ(1, prf[kCentrePicture]);
  }

  // A: automatic brightness on a dark photo, without a dialog.
  rtxjourney::WritePhoto(photo, 64, 48, [](int x, int y, unsigned char* p) {
    p[0] = (unsigned char)(10 + x / 4), p[1] = (unsigned char)(20 + y / 4), p[2] = 40;
  });
  {
    LetterRun run(folder, "-A/", photo, false);
    ASSERT_TRUE(run.SaveAndWait([&] { return PixelOf(photo, 0, 47)[2] > 60; })) << PixelOf(photo, 0, 47)[2];
    EXPECT_EQ(nullptr, run.rtx.FindWindow("#32770", "自動明るさ補正")) << "no dialog";
    EXPECT_EQ(0u, run.rtx.Close(run.frame));
  }

  // W: white balance from a click in the middle of the picture to pick from. The grid and
  // the rulers were left on (in the settings file): the one-shot run puts them aside,
  // ヘルプ > メニュー表示 brings them back, and the settings written at the end keep them.
  constexpr size_t kGrid = 128 + 142, kRulers = 128 + 171;  // bit 0x80 of each, drawing block
  {
    std::vector<unsigned char> settings = suitetest::ReadAll(folder.File("DOC\\RTX.PRF"));
    ASSERT_GT(settings.size(), kRulers);
    settings[kGrid] |= 0x80;
    settings[kRulers] |= 0x80;
    ASSERT_TRUE(suitetest::WriteAll(folder.File("DOC\\RTX.PRF"), settings.data(), settings.size()));
  }
  rtxjourney::WritePhoto(photo, 64, 48);
  {
    LetterRun run(folder, "-W/", photo, false);
    HWND dialog = run.rtx.WaitForWindow("#32770", "ﾎﾜｲﾄﾊﾞﾗﾝｽ");
    ASSERT_NE(nullptr, dialog);
    run.rtx.WaitIdle();
    ExpectOneShotPlace(dialog, "rtx-letter-w-white-balance");
    HWND pick = GetDlgItem(dialog, 4502);
    RECT c{};
    GetClientRect(pick, &c);
    driver::Click(pick, POINT{c.right / 2, c.bottom / 2});
    run.rtx.WaitIdle();
    driver::Shot::OfWindow(dialog).Save("rtx-letter-w-picked");
    driver::ClickButton(dialog, IDOK);
    // the photo's middle (blue 128, green 120, red 200) becomes grey
    ASSERT_TRUE(run.SaveAndWait([&] {
      const std::vector<int> px = PixelOf(photo, 32, 24);
      return px[0] != 128 && std::abs(px[0] - px[2]) <= 6 && std::abs(px[1] - px[2]) <= 6;
    })) << PixelOf(photo, 32, 24)[0] << "," << PixelOf(photo, 32, 24)[1] << "," << PixelOf(photo, 32, 24)[2];
    driver::Shot::OfScreen().Save("rtx-letter-w-grid-and-rulers-back");
    EXPECT_EQ(0u, run.rtx.Close(run.frame));
  }
  const std::vector<unsigned char> settings = suitetest::ReadAll(folder.File("DOC\\RTX.PRF"));
  ASSERT_GT(settings.size(), kRulers);
  EXPECT_EQ(0x80, settings[kGrid] & 0x80) << "the grid stays on";
  EXPECT_EQ(0x80, settings[kRulers] & 0x80) << "the rulers stay on";
}

// A pixel (blue, green, red) through YCbCr with the luminance curve inverted as the editor
// stores it (entry v becomes 2 x (127 - v / 2)).
std::vector<int> ToneInverted(const std::vector<int>& bgr) {
  const int r = bgr[2], g = bgr[1], b = bgr[0];
  int y = (306 * r + 601 * g + 116 * b + 512) / 1024;
  const int cb = (512 * b - 172 * r - 338 * g + 512) / 1024, cr = (512 * r - 429 * g - 82 * b + 512) / 1024;
  y = 2 * (127 - y / 2);
  auto c = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  return {c((1024 * y + 1814 * cb - cr + 512) / 1024), c((1024 * y - 353 * cb - 731 * cr + 512) / 1024),
          c((1024 * y + 1435 * cr + 512) / 1024)};
}

// T: the tone curve with its luminance curve inverted; V: the variations one step
// brighter, clicked on the candidate (both dialogs in the one-shot place); E: the edge
// decoration with its stored settings.
TEST(RtxColourFilterJourney, LettersTVAndERunTheToneCurveTheVariationsAndTheEdge) {
  driver::ProgramFolder folder("rtxtoneletters");
  const std::string photo = folder.File("tones.bmp");

  rtxjourney::WritePhoto(photo, 64, 48);
  const std::vector<int> middle = PixelOf(photo, 32, 24);
  {
    LetterRun run(folder, "-T/", photo, true);
    HWND dialog = run.rtx.WaitForWindow("#32770", "ﾄｰﾝｶｰﾌﾞ補正(色み)");
    ASSERT_NE(nullptr, dialog);
    run.rtx.WaitIdle();
    ExpectOneShotPlace(dialog, "rtx-letter-t-tone-curve");
    // the curve graph, sampled along the falling diagonal where the inverted curve runs; a
    // click lost on a loaded machine is given again, but only after a long wait: the button
    // turns the curve each time, and a slow first click answered by a second would turn it
    // back
    HWND graph = GetDlgItem(dialog, 3241);
    auto diagonal = [&] {
      const driver::Shot shot = driver::Shot::OfWindow(graph);
      std::vector<COLORREF> line;
      for (int i = 1; i < 16; ++i) line.push_back(shot.Pixel(i * shot.Width() / 16, i * shot.Height() / 16));
      return line;
    };
    const std::vector<COLORREF> straight = diagonal();
    for (int attempt = 0; attempt < 3; ++attempt) {
      driver::ClickButton(dialog, 3260);  // invert
      run.rtx.WaitIdle();
      if (driver::WaitUntil([&] { return diagonal() != straight; }, 15000)) break;
    }
    // the curve stays turned: no click still under way
    EXPECT_TRUE(driver::WaitUntil([&] {
      const std::vector<COLORREF> now = diagonal();
      Sleep(500);
      return now != straight && diagonal() == now;
    }, 10000));
    ASSERT_NE(straight, diagonal()) << "the invert button did not turn the curve";
    driver::Shot::OfWindow(dialog).Save("rtx-letter-t-inverted");
    driver::ClickButton(dialog, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); })) << driver::DescribeWindows(dialog);
    ASSERT_TRUE(run.SaveAndWait([&] { return PixelOf(photo, 32, 24) != middle; })) << PixelOf(photo, 32, 24)[2];
    EXPECT_EQ(ToneInverted(middle), PixelOf(photo, 32, 24));
    EXPECT_EQ(0u, run.rtx.Close(run.frame));
  }

  rtxjourney::WritePhoto(photo, 64, 48);
  {
    LetterRun run(folder, "-V/", photo, false);
    HWND dialog = run.rtx.WaitForWindow("#32770", "ﾊﾞﾘｴｰｼｮﾝ");
    ASSERT_NE(nullptr, dialog);
    run.rtx.WaitIdle();
    ExpectOneShotPlace(dialog, "rtx-letter-v-variations");
    // the first brightness candidate ("明るく"), half way down its cell
    HWND cells = GetDlgItem(dialog, 4283);
    RECT c{}, sample{};
    GetClientRect(cells, &c);
    GetClientRect(GetDlgItem(dialog, 4503), &sample);
    // the current picture (the middle candidate) shows the step once the click is taken;
    // a click lost on a loaded machine is given again
    const POINT current{c.right / 2, c.bottom / 2};
    const COLORREF before = driver::Shot::OfWindow(cells).Pixel(current.x, current.y);
    for (int attempt = 0; attempt < 3; ++attempt) {
      driver::Click(cells, POINT{c.right / 2, (c.bottom - 3 * sample.bottom) / 3 + sample.bottom / 2});
      run.rtx.WaitIdle();
      if (driver::WaitUntil([&] { return driver::Shot::OfWindow(cells).Pixel(current.x, current.y) != before; }, 5000)) break;
    }
    driver::Shot::OfWindow(dialog).Save("rtx-letter-v-brighter");
    driver::ClickButton(dialog, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); })) << driver::DescribeWindows(dialog);
    ASSERT_TRUE(run.SaveAndWait([&] { return PixelOf(photo, 10, 47)[2] == 232; })) << PixelOf(photo, 10, 47)[2];
    EXPECT_EQ((std::vector<int>{40 + 32, 32, 232}), PixelOf(photo, 10, 47));
    EXPECT_EQ(0u, run.rtx.Close(run.frame));
  }

  // E: the edge decoration (black, two pixels wide by default), then automatic levels; not
  // a one-shot run.
  rtxjourney::WritePhoto(photo, 64, 48);
  {
    LetterRun run(folder, "-E/", photo, false);
    HWND dialog = run.rtx.WaitForWindow("#32770", "縁飾り");
    ASSERT_NE(nullptr, dialog);
    run.rtx.WaitIdle();
    driver::Shot::OfWindow(dialog).Save("rtx-letter-e-edge-decoration");
    driver::ClickButton(dialog, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); })) << driver::DescribeWindows(dialog);
    ASSERT_TRUE(run.SaveAndWait([&] { return PixelOf(photo, 0, 0)[2] == 0; }, false)) << PixelOf(photo, 0, 0)[2];
    for (const POINT p : {POINT{0, 0}, POINT{1, 1}, POINT{63, 47}, POINT{62, 20}})
      EXPECT_EQ((std::vector<int>{0, 0, 0}), PixelOf(photo, p.x, p.y)) << p.x << "," << p.y;
    EXPECT_GT(PixelOf(photo, 2, 2)[2], 100) << "inside the frame the photo stays";
    EXPECT_EQ(0u, run.rtx.Close(run.frame));
  }
}

// RTX opened on a photo with the full menu: a block selected with the rectangle selection
// (the tool box's first button) and inverted from the Effect menu floats inverted over the
// photo and is put down with Enter; then wet glass runs on the whole photo from its menu
// item. What was saved shows both.
TEST(RtxColourFilterJourney, AFloatingSelectionIsInvertedAndWetGlassRuns) {
  driver::ProgramFolder folder("rtxfloatfilter");
  const std::string photo = folder.File("float.bmp");
  rtxjourney::WritePhoto(photo, 240, 160, [](int x, int y, unsigned char* p) {
    p[0] = (unsigned char)(x / 2 * 2), p[1] = (unsigned char)(y + 40), p[2] = (unsigned char)(x < 120 ? 200 : 60);
  });
  int w = 0, h = 0;
  const std::vector<uint32_t> before = rtxjourney::ReadPhoto(photo, &w, &h);
  ASSERT_EQ(240, w);
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame, box = open.box, view = open.view;
  RECT c{};
  GetClientRect(view, &c);
  ASSERT_EQ(240, c.right) << "the photo at 100 %";

  RECT b{};
  GetClientRect(box, &b);
  driver::ClickInPlace(box, POINT{b.right / 4, b.bottom / 26});
  rtx.WaitIdle();
  driver::Drag(view, POINT{10, 10}, POINT{49, 39});
  rtx.WaitIdle();
  // Effect > 色 > ﾈｶﾞ･ﾎﾟｼﾞの反転 (the eleventh item)
  driver::ChooseMenu(frame, "TC" + std::string(10, driver::kMenuDown) + "\n");
  rtx.WaitIdle();
  const uint32_t was = before[(size_t)25 * 240 + 30], wasOutside = before[(size_t)25 * 240 + 70];
  EXPECT_TRUE(driver::WaitUntil(
      [&] { return GetRValue(driver::Shot::OfWindow(view).Pixel(30, 25)) < 128; }));
  const driver::Shot inverted = driver::Shot::OfWindow(view);
  inverted.Save("rtx-floating-inverted");
  const COLORREF inside = inverted.Pixel(30, 25), outside = inverted.Pixel(70, 25);
  EXPECT_NEAR(255 - (int)(was >> 16 & 0xFF), GetRValue(inside), 8) << "inverted inside";
  EXPECT_NEAR((int)(wasOutside >> 16 & 0xFF), GetRValue(outside), 8) << "kept outside";
  driver::Key(view, VK_RETURN);
  rtx.WaitIdle();
  // The view before the glass, taken before its dialog covers any of it: on a quick machine
  // the filter may be done and shown by the time its dialog has gone.
  const driver::Shot plain = driver::Shot::OfWindow(view);

  // Effect > タッチ・モザイク・ノイズ > 濡れたｶﾞﾗｽ... (the fourteenth item), "強"
  driver::ChooseMenu(frame, "TN" + std::string(13, driver::kMenuDown) + "\n");
  HWND wet = rtx.WaitForWindow("#32770", "濡れたｶﾞﾗｽ");
  ASSERT_NE(nullptr, wet) << driver::DescribeWindows(frame);
  rtx.WaitIdle();
  EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(wet, 4231), BM_GETCHECK, 0, 0)) << "each run starts weak";
  driver::ClickButton(wet, 4233);
  rtx.WaitIdle();
  driver::Shot::OfWindow(wet).Save("rtx-wet-glass-dialog");
  driver::ClickButton(wet, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(wet); })) << driver::DescribeWindows(wet);
  rtx.WaitIdle();
  // The glass shows: pixels of row 100 scattered.
  EXPECT_TRUE(driver::WaitUntil([&] {
    const driver::Shot now = driver::Shot::OfWindow(view);
    int moved = 0;
    for (int x = 0; x < 240; ++x) moved += now.Pixel(x, 100) != plain.Pixel(x, 100);
    return moved > 20;
  }, 5000));
  driver::Shot::OfWindow(view).Save("rtx-wet-glass-applied");

  const std::string saved = folder.File("saved.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(240u * 160u, after.size());
  auto red = [](uint32_t v) { return (int)(v >> 16 & 0xFF); };
  // The inverted block (red 255 - 200 = 55) stays darker in red than the untouched photo
  // around it (200) even after the glass spread it by a few pixels; the right half keeps
  // its red 60 far from the edges of the block.
  EXPECT_LT(red(after[(size_t)25 * 240 + 30]), 130) << "inside the inverted block";
  EXPECT_GT(red(after[(size_t)100 * 240 + 60]), 150) << "the photo below the block";
  EXPECT_NEAR(60, red(after[(size_t)100 * 240 + 200]), 10) << "the right half";
  // the glass scattered the pixels: the rows are no longer the photo's
  int changed = 0;
  for (int x = 0; x < 240; ++x) changed += (after[(size_t)100 * 240 + x] & 0xFF) != (before[(size_t)100 * 240 + x] & 0xFF);
  EXPECT_GT(changed, 20);
  EXPECT_EQ(0u, rtx.Close(frame));
}

// Effect > 変形 > 置き換え... on a photo whose red grows by column: the fill pattern moves
// every pixel sideways by the same amount (about 6 pixels at the move factor of 10), rows
// stay rows; saved and read back. Then on the same photo: an effect item's text in the
// status line, the cross's angle dial and field, the sepia's hue and saturation ramps, and
// the colour round the picture changed in "ｵﾌﾟｼｮﾝ".
TEST(RtxColourFilterJourney, DisplacementFromTheMenuMovesThePhotoSideways) {
  driver::ProgramFolder folder("rtxdisplace");
  const std::string photo = folder.File("ramp.bmp");
  rtxjourney::WritePhoto(photo, 240, 160, [](int x, int y, unsigned char* p) {
    p[0] = 100, p[1] = (unsigned char)(y + 40), p[2] = (unsigned char)x;
  });
  int w = 0, h = 0;
  const std::vector<uint32_t> before = rtxjourney::ReadPhoto(photo, &w, &h);
  ASSERT_EQ(240u * 160u, before.size());
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  // the twelfth item
  driver::ChooseMenu(open.frame, "TD" + std::string(11, driver::kMenuDown) + "\n");
  HWND dialog = rtx.WaitForWindow("#32770", "置き換え");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(open.frame);
  rtx.WaitIdle();
  EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(dialog, 4341), BM_GETCHECK, 0, 0)) << "horizontal";
  driver::Shot::OfWindow(dialog).Save("rtx-displacement-dialog");
  driver::ClickButton(dialog, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); })) << driver::DescribeWindows(dialog);
  rtx.WaitIdle();
  driver::Shot::OfWindow(open.view).Save("rtx-displacement-applied");
  const std::string saved = folder.File("saved.bmp");
  rtxjourney::SaveAs(rtx, open.frame, saved);
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(240u * 160u, after.size());
  for (int y = 0; y < 160; y += 13)
    for (int x = 0; x < 240; x += 7)
      ASSERT_EQ(before[(size_t)y * 240 + x] >> 8 & 0xFF, after[(size_t)y * 240 + x] >> 8 & 0xFF) << x << "," << y;
  ASSERT_EQ(120u, before[(size_t)80 * 240 + 120] >> 16 & 0xFF);
  const int red = (int)(after[(size_t)80 * 240 + 120] >> 16 & 0xFF);
  EXPECT_NEAR(6, std::abs(red - 120), 1) << red;

  // The status line tells what an item of the effect menu does while it is highlighted:
  // "版画風(ﾃﾞｨｻﾞ)...", the sixth of "タッチ・モザイク・ノイズ", has 22 characters.
  HWND status = driver::FindChild(open.frame, "msctls_statusbar32");
  ASSERT_NE(nullptr, status);
  const auto statusText = [&] {
    int longest = 0;
    const int parts = (int)SendMessageW(status, SB_GETPARTS, 0, 0);
    for (int i = 0; i < parts || i == 0; ++i)
      longest = std::max(longest, (int)LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, i, 0)));
    return longest;
  };
  driver::ChooseMenu(open.frame, "TN" + std::string(5, driver::kMenuDown));
  EXPECT_TRUE(driver::WaitUntil([&] { return statusText() == 22; })) << statusText();
  driver::Shot::OfScreen().Save("rtx-effect-menu-hint");
  driver::CloseMenus(open.frame);
  rtx.WaitIdle();

  // "ｸﾛｽ..." (the fourth of "変形"): its angle dial and the angle's field follow each other:
  // a click above the dial's centre is 90, one right of it 0, and a typed angle turns the
  // dial. OK draws the streaks.
  const driver::Shot unstreaked = driver::Shot::OfWindow(open.view);
  driver::ChooseMenu(open.frame, "TD" + std::string(3, driver::kMenuDown) + "\n");
  HWND cross = rtx.WaitForWindow("#32770", "ｸﾛｽ");
  ASSERT_NE(nullptr, cross) << driver::DescribeWindows(open.frame);
  rtx.WaitIdle();
  HWND dial = GetDlgItem(cross, 4400), angle = GetDlgItem(cross, 4401);
  ASSERT_NE(nullptr, dial);
  ASSERT_NE(nullptr, angle);
  RECT d{};
  GetClientRect(dial, &d);
  // The dial stands in the top left corner of its control, as wide as the control is high.
  const int radius = std::min(d.right, d.bottom) / 2, centre = radius - 1;
  driver::Click(dial, POINT{centre, centre - radius / 2});
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(angle) == "90"; })) << driver::Text(angle);
  rtx.WaitIdle();
  driver::Click(dial, POINT{centre + radius / 2, centre});
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(angle) == "0"; })) << driver::Text(angle);
  rtx.WaitIdle();
  const driver::Shot dialBefore = driver::Shot::OfWindow(dial);
  EXPECT_TRUE(rtxjourney::TypeOver(angle, "45")) << driver::Text(angle);
  EXPECT_TRUE(driver::WaitUntil([&] { return DifferentPixels(dialBefore, driver::Shot::OfWindow(dial), d) > 0; }))
      << "the dial turns with the typed angle";
  // The widest range of brightness given streaks: 128 typed.
  HWND range = GetDlgItem(cross, 4397);
  ASSERT_NE(nullptr, range);
  ASSERT_TRUE(rtxjourney::TypeOver(range, "128")) << driver::Text(range);
  rtx.WaitIdle();
  driver::Shot::OfWindow(cross).Save("rtx-cross-dial");
  driver::ClickButton(cross, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(cross); })) << driver::DescribeWindows(cross);
  rtx.WaitIdle();
  RECT v{};
  GetClientRect(open.view, &v);
  EXPECT_TRUE(driver::WaitUntil([&] { return DifferentPixels(unstreaked, driver::Shot::OfWindow(open.view), v) > 100; }))
      << "the streaks drawn";
  driver::Shot::OfWindow(open.view).Save("rtx-cross-applied");

  // "色調/ｾﾋﾟｱ調...": the hue's slider is the hue circle and the saturation's the ramp of
  // the hue chosen; a click far right on the hue turns that ramp, "ｾﾋﾟｱ(&A)" gives it the
  // sepia hue and saturation again. OK tints the photo.
  driver::ChooseMenu(open.frame, "TN\n");
  HWND sepia = rtx.WaitForWindow("#32770", "色調､ｾﾋﾟｱ");
  ASSERT_NE(nullptr, sepia) << driver::DescribeWindows(open.frame);
  rtx.WaitIdle();
  HWND hueRamp = GetDlgItem(sepia, 1061), saturationRamp = GetDlgItem(sepia, 1064);
  ASSERT_NE(nullptr, hueRamp);
  ASSERT_NE(nullptr, saturationRamp);
  EXPECT_EQ("RColorSlider", driver::ClassOf(saturationRamp));
  RECT ramp{};
  GetClientRect(saturationRamp, &ramp);
  const driver::Shot rampBefore = driver::Shot::OfWindow(saturationRamp);
  const std::string hueBefore = driver::Text(GetDlgItem(sepia, 1062));
  RECT hueArea{};
  GetClientRect(hueRamp, &hueArea);
  driver::Click(hueRamp, POINT{hueArea.right - 4, hueArea.bottom / 2});
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(GetDlgItem(sepia, 1062)) != hueBefore; }))
      << "the hue follows the click";
  driver::Shot rampTurned = driver::Shot::OfWindow(saturationRamp);
  EXPECT_TRUE(driver::WaitUntil([&] {
    rampTurned = driver::Shot::OfWindow(saturationRamp);
    return DifferentPixels(rampBefore, rampTurned, ramp) > 20;
  })) << "the saturation's ramp takes the hue";
  driver::Shot::OfWindow(sepia).Save("rtx-sepia-hue-clicked");
  driver::ClickButton(sepia, 1067);
  EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(GetDlgItem(sepia, 1062)) == "33"; }))
      << driver::Text(GetDlgItem(sepia, 1062));
  EXPECT_EQ("84", driver::Text(GetDlgItem(sepia, 1065)));
  EXPECT_TRUE(driver::WaitUntil([&] {
    return DifferentPixels(rampTurned, driver::Shot::OfWindow(saturationRamp), ramp) > 20;
  })) << "the sepia hue's ramp";
  driver::Shot::OfWindow(sepia).Save("rtx-sepia-button");
  driver::ClickButton(sepia, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sepia); })) << driver::DescribeWindows(sepia);
  rtx.WaitIdle();
  const std::string tinted = folder.File("sepia.bmp");
  rtxjourney::SaveAs(rtx, open.frame, tinted);
  const std::vector<uint32_t> warm = rtxjourney::ReadPhoto(tinted, &w, &h);
  ASSERT_EQ(240u * 160u, warm.size());
  // Every pixel takes the sepia hue, also where green was above red.
  for (const POINT at : {POINT{120, 80}, POINT{20, 150}}) {
    const uint32_t pixel = warm[(size_t)at.y * 240 + at.x];
    const int r = (int)(pixel >> 16), g = (int)(pixel >> 8 & 0xFF), b = (int)(pixel & 0xFF);
    EXPECT_GT(r, g) << at.x << "," << at.y << " " << std::hex << pixel;
    EXPECT_GT(g, b) << at.x << "," << at.y << " " << std::hex << pixel;
  }

  // "ｵﾌﾟｼｮﾝ": the colour round the picture set to grey shows at OK, without a new size.
  POINT beside{-3, -3};
  ClientToScreen(open.view, &beside);
  const COLORREF round = driver::Shot::OfScreen().Pixel(beside.x, beside.y);
  driver::ChooseMenu(open.frame, "VO");
  HWND options = rtx.WaitForWindow("#32770", "ｵﾌﾟｼｮﾝ");
  ASSERT_NE(nullptr, options) << driver::DescribeWindows(open.frame);
  SetWindowPos(options, nullptr, 600, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND grey = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (grey = driver::FindChild(options, "Button", 5208)) != nullptr; }));
  rtx.WaitIdle();
  driver::Click(grey, POINT{5, 5});
  ASSERT_TRUE(driver::WaitUntil([&] { return SendMessageA(grey, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  driver::ClickButton(options, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(options); }));
  COLORREF now = round;
  EXPECT_TRUE(driver::WaitUntil([&] {
    // The window may have moved with the new layout (clear of the tool palette).
    beside = POINT{-3, -3};
    ClientToScreen(open.view, &beside);
    now = driver::Shot::OfScreen().Pixel(beside.x, beside.y);
    return now != round && GetRValue(now) == GetGValue(now) && GetGValue(now) == GetBValue(now) && GetRValue(now) > 0;
  })) << std::hex << round << " " << now;
  driver::Shot::OfScreen().Save("rtx-options-surround");
  rtx.WaitIdle();

  EXPECT_EQ(0u, rtx.Close(open.frame));
}

// The kaleidoscope, the transformation menu's first item: OK with the region where it
// opens covers the photo with copies of the tile the dialog names.
TEST(RtxColourFilterJourney, KaleidoscopeFromTheMenuTilesThePhoto) {
  driver::ProgramFolder folder("rtxkaleido");
  const std::string photo = folder.File("ramp.bmp");
  // red = x, green = y: every pixel tells where it came from
  rtxjourney::WritePhoto(photo, 240, 160, [](int x, int y, unsigned char* p) {
    p[0] = 0, p[1] = (unsigned char)y, p[2] = (unsigned char)x;
  });
  int w = 0, h = 0;
  const std::vector<uint32_t> before = rtxjourney::ReadPhoto(photo, &w, &h);
  ASSERT_EQ(240u * 160u, before.size());
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  // The view before the filter, taken before the dialog can lie over it.
  rtx.WaitIdle();
  const driver::Shot unchanged = driver::Shot::OfWindow(open.view);
  driver::ChooseMenu(open.frame, "TD\n");
  HWND dialog = rtx.WaitForWindow("#32770", "万華鏡");
  ASSERT_NE(nullptr, dialog) << driver::DescribeWindows(open.frame);
  rtx.WaitIdle();
  char size[32] = "";
  SendMessageA(GetDlgItem(dialog, 4424), WM_GETTEXT, sizeof size, (LPARAM)size);
  int tileWidth = 0, tileHeight = 0;
  ASSERT_EQ(2, std::sscanf(size, "%dx%d", &tileWidth, &tileHeight)) << size;
  driver::Shot::OfWindow(dialog).Save("rtx-kaleidoscope-dialog");
  driver::ClickButton(dialog, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(dialog); })) << driver::DescribeWindows(dialog);
  rtx.WaitIdle();
  // the view shows the tiles: its middle row of pixels changes
  auto viewChanged = [&] {
    const driver::Shot now = driver::Shot::OfWindow(open.view);
    int changed = 0;
    for (int x = 0; x < now.Width() && x < unchanged.Width(); ++x)
      changed += now.Pixel(x, now.Height() / 2) != unchanged.Pixel(x, unchanged.Height() / 2);
    return changed > now.Width() / 4;
  };
  EXPECT_TRUE(driver::WaitUntil(viewChanged)) << "the view was not repainted";
  driver::Shot::OfWindow(open.view).Save("rtx-kaleidoscope-applied");
  const std::string saved = folder.File("saved.bmp");
  rtxjourney::SaveAs(rtx, open.frame, saved);
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(240u * 160u, after.size());
  int moved = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    const int red = (int)(after[i] >> 16 & 0xFF), green = (int)(after[i] >> 8 & 0xFF);
    const int x = (int)(before[i] >> 16 & 0xFF), y = (int)(before[i] >> 8 & 0xFF);
    ASSERT_EQ(0, (red - x + 240 * tileWidth) % tileWidth) << x << "," << y;
    ASSERT_EQ(0, (green - y + 160 * tileHeight) % tileHeight) << x << "," << y;
    moved += red != x || green != y;
  }
  EXPECT_GT(moved, 240 * 160 / 2);

  EXPECT_EQ(0u, rtx.Close(open.frame));
}

}  // namespace
