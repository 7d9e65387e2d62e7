// The slide show as a user meets it: PHX started from a private program folder with a
// folder of photos, the show started by the slide-show command sent to the real main
// window, watched on the screen and steered with the keys.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "phx/app/PhxUserStart.h"
#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"

namespace {

constexpr UINT kCmSlideShow = 10054;
constexpr int16_t kShutter = 111;  // the circle shutter, through black

// A 24-bit picture file of w x h pixels in one colour.
void WriteBmp(const std::string& path, int w, int h, COLORREF colour) {
  const int row = (w * 3 + 3) & ~3;
  std::vector<unsigned char> file(54 + size_t(row) * h, 0);
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = (unsigned char)(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, (uint32_t)file.size());
  put32(10, 54);
  put32(14, 40);
  put32(18, (uint32_t)w);
  put32(22, (uint32_t)h);
  file[26] = 1;
  file[28] = 24;
  put32(34, (uint32_t)(row * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = &file[54 + size_t(y) * row + x * 3];
      p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
    }
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f) << path;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

const COLORREF kPhotos[] = {RGB(220, 30, 30), RGB(30, 200, 40), RGB(40, 60, 230)};

// The colour at the middle of the screen, where every photo of the show is centred.
COLORREF Middle() {
  const driver::Shot shot = driver::Shot::OfScreen();
  return shot.Pixel(shot.Width() / 2, shot.Height() / 2);
}

int PhotoShown() {
  const COLORREF c = Middle();
  for (int i = 0; i < 3; ++i)
    if (c == kPhotos[i]) return i;
  return -1;
}

bool Shows(int photo, DWORD ms = 8000) { return driver::WaitUntil([&] { return PhotoShown() == photo; }, ms); }

// Whether the photo fills its whole place on the screen (640 x 480 or larger, centred):
// every point of a grid over it has the photo's colour, so no transition is still drawing.
// The show's control bar, which shows over the show, covers a corner of it.
bool ShowsWhole(int photo, DWORD ms) {
  return driver::WaitUntil([&] {
    RECT bar{};
    if (HWND controller = FindWindowA("ClasslibWindow", "ｺﾝﾄﾛｰﾗ"); controller && IsWindowVisible(controller))
      GetWindowRect(controller, &bar);
    const driver::Shot shot = driver::Shot::OfScreen();
    const int cx = shot.Width() / 2, cy = shot.Height() / 2;
    for (int y = cy - 220; y <= cy + 220; y += 20)
      for (int x = cx - 300; x <= cx + 300; x += 20)
        if (!PtInRect(&bar, POINT{x, y}) && shot.Pixel(x, y) != kPhotos[photo]) return false;
    return true;
  }, ms);
}

TEST(SlideShowJourney, TheCommandShowsThePhotosFullScreenAndTheKeysMoveAndEndIt) {
  driver::ProgramFolder program("slideshow");
  const std::string photos = program.File("写真");
  CreateDirectoryA(photos.c_str(), nullptr);
  const char* names[] = {"a.bmp", "b.bmp", "c.bmp"};
  for (int i = 0; i < 3; ++i) WriteBmp(photos + "\\" + names[i], 240, 160, kPhotos[i]);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000)) << driver::Text(frame);
  phx.WaitIdle();

  // The command as the main menu and the command bar send it, to the real main window.
  PostMessageA(frame, WM_COMMAND, kCmSlideShow, 0);
  HWND show = phx.WaitForWindow("PhxSlideWind");
  ASSERT_NE(nullptr, show) << driver::Shot::OfScreen().Save("slideshow-not-started");
  RECT r;
  GetWindowRect(show, &r);
  EXPECT_EQ(0, r.left);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), r.right);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), r.bottom);
  // The show's dialog is an overlapped one whose client area covers the screen: its caption
  // and borders lie outside it.
  HWND dialog = GetWindow(show, GW_OWNER);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(driver::ClassOf(dialog), "#32770");
  const LONG_PTR style = GetWindowLongPtrA(dialog, GWL_STYLE);
  EXPECT_EQ(style & WS_POPUP, 0);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  RECT dialogClient;
  GetClientRect(dialog, &dialogClient);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  EXPECT_EQ(dialogClient.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(dialogClient.bottom, GetSystemMetrics(SM_CYSCREEN));
  ASSERT_TRUE(Shows(0)) << "the first photo, in pane order; " << driver::Shot::OfScreen().Save("slideshow-first");
  driver::Shot::OfScreen().Save("slideshow-first");
  // The built-in settings frame the photo with Wood_4: a brown border around the photo.
  const driver::Shot shot = driver::Shot::OfScreen();
  const int cx = shot.Width() / 2, cy = shot.Height() / 2;
  int wood = 0;
  for (int y = 0; y < cy - 80; ++y) {
    const COLORREF c = shot.Pixel(cx, y);
    if (GetRValue(c) > GetBValue(c) + 40 && c != kPhotos[0]) ++wood;
  }
  EXPECT_GE(wood, 16) << "the wood frame above the photo";

  // The control bar, a small tool window titled "ｺﾝﾄﾛｰﾗ", shows over the show from its
  // start (ｽﾗｲﾄﾞｺﾝﾄﾛｰﾗを表示 is ticked at first): its face, not the show's white, on the
  // screen where it lies.
  HWND bar = phx.WaitForWindow("ClasslibWindow", "ｺﾝﾄﾛｰﾗ", 5000);
  if (!bar) bar = FindWindowA(nullptr, "ｺﾝﾄﾛｰﾗ");
  ASSERT_NE(nullptr, bar) << driver::Shot::OfScreen().Save("slideshow-no-bar");
  auto barOnScreen = [&] {
    RECT place;
    GetWindowRect(bar, &place);
    const size_t face = driver::Shot::OfScreen().CountPixels(GetSysColor(COLOR_3DFACE), place);
    return face * 2 > size_t(place.right - place.left) * size_t(place.bottom - place.top);
  };
  EXPECT_TRUE(IsWindowVisible(bar));
  EXPECT_TRUE(driver::WaitUntil(barOnScreen, 5000)) << driver::Shot::OfScreen().Save("slideshow-bar-hidden");
  // A click on the show brings the show to the front; the bar stays over it.
  driver::Click(show, POINT{GetSystemMetrics(SM_CXSCREEN) - 20, GetSystemMetrics(SM_CYSCREEN) - 20});
  phx.WaitIdle();
  EXPECT_TRUE(driver::WaitUntil(barOnScreen, 5000)) << driver::Shot::OfScreen().Save("slideshow-bar-after-click");
  // S calls it again where it was.
  driver::Key(show, 'S');
  RECT client;
  GetClientRect(bar, &client);
  EXPECT_EQ(192, client.right);
  EXPECT_EQ(74, client.bottom);
  driver::Shot::OfScreen().Save("slideshow-bar");
  // Right moves on, Left back; Space on.
  driver::Key(show, VK_RIGHT);
  EXPECT_TRUE(Shows(1));
  driver::Key(show, VK_LEFT);
  EXPECT_TRUE(Shows(0));
  driver::Key(show, VK_SPACE);
  EXPECT_TRUE(Shows(1));
  driver::Key(show, VK_RIGHT);
  EXPECT_TRUE(Shows(2));
  driver::Shot::OfScreen().Save("slideshow-last");
  // Without repeat there is no next photo, and after its interval (5 s) the show ends.
  driver::Key(show, VK_RIGHT);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(show); }, 12000)) << "the end closes the show";
  EXPECT_TRUE(IsWindowVisible(frame));

  // The right button offers previous, next and the end of the show; Esc closes the menu
  // and then ends the show at once.
  PostMessageA(frame, WM_COMMAND, kCmSlideShow, 0);
  show = phx.WaitForWindow("PhxSlideWind");
  ASSERT_NE(nullptr, show);
  ASSERT_TRUE(Shows(0));
  driver::Click(show, POINT{900, 700}, true);
  EXPECT_TRUE(driver::WaitUntil([&] { return phx.FindWindow("#32768") != nullptr; }, 5000))
      << driver::Shot::OfScreen().Save("slideshow-no-menu");
  driver::Shot::OfScreen().Save("slideshow-menu");
  driver::MenuKey(show, VK_ESCAPE);
  EXPECT_TRUE(driver::WaitUntil([&] { return phx.FindWindow("#32768") == nullptr; }, 5000));
  EXPECT_TRUE(IsWindow(show));
  driver::Key(show, VK_ESCAPE);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(show); }, 5000));

  // A marked photo alone: the show has that one and nothing after it.
  POINT second{448, 128};
  ScreenToClient(frame, &second);
  driver::Click(frame, second);
  phx.WaitIdle();
  PostMessageA(frame, WM_COMMAND, kCmSlideShow, 0);
  show = phx.WaitForWindow("PhxSlideWind");
  ASSERT_NE(nullptr, show);
  EXPECT_TRUE(Shows(1)) << "only the marked photo; " << driver::Shot::OfScreen().Save("slideshow-marked");
  driver::Key(show, VK_RIGHT);
  Sleep(500);
  EXPECT_EQ(1, PhotoShown());
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(show); }, 12000));
  EXPECT_EQ(0u, phx.Close(frame));
}

// The catalog file of the program folder (the one *.QAK file under it).
std::string FindCatalog(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return "";
  std::string result;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) result = FindCatalog(path);
    else if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".QAK") == 0) result = path;
  } while (result.empty() && FindNextFileA(h, &found));
  FindClose(h);
  return result;
}

// Sets the stored transition of the catalog's one album: the 4 bytes at 689 of its slide
// settings (effects off, random, int16 effect number). The settings are found by the frame
// name "Wood_4" at their offset 87.
bool StoreTransition(const std::string& catalog, bool random, int16_t effect) {
  std::ifstream in(catalog, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const size_t name = bytes.find("Wood_4");
  if (name == std::string::npos || name < 87 || name - 87 + 695 > bytes.size()) return false;
  const size_t at = name - 87 + 689;
  bytes[at] = 0;
  bytes[at + 1] = random ? 1 : 0;
  std::memcpy(&bytes[at + 2], &effect, sizeof effect);
  std::ofstream out(catalog, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

// The stored transition of the catalog's one album (see StoreTransition): effects off,
// random, effect number; false when the settings are not found.
bool ReadTransition(const std::string& catalog, bool& off, bool& random, int16_t& effect) {
  std::ifstream in(catalog, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name = bytes.find("Wood_4");
  if (name == std::string::npos || name < 87 || name - 87 + 695 > bytes.size()) return false;
  const size_t at = name - 87 + 689;
  off = bytes[at] != 0;
  random = bytes[at + 1] != 0;
  std::memcpy(&effect, &bytes[at + 2], sizeof effect);
  return true;
}

// Share of screen pixels that are neither the background photo colours before nor after.
int Differing(const driver::Shot& a, const driver::Shot& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); y += 4)
    for (int x = 0; x < a.Width(); x += 4) n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

// The album's show from its first photo to its second (640 x 480 photos), the transition
// looked at a little before its middle and saved as `shot`: with `shutter`, the circle
// shutter closing over the old photo through black. The show is ended.
void PlayFirstTransition(driver::Program& phx, HWND frame, bool shutter, const std::string& shot) {
  PostMessageA(frame, WM_COMMAND, kCmSlideShow, 0);
  HWND show = phx.WaitForWindow("PhxSlideWind");
  ASSERT_NE(nullptr, show) << driver::Shot::OfScreen().Save(shot + "-not-started");
  // The first slide comes with its own transition from the empty screen; wait for it whole.
  ASSERT_TRUE(ShowsWhole(0, 12000)) << driver::Shot::OfScreen().Save(shot + "-first");
  const driver::Shot before = driver::Shot::OfScreen();
  driver::Key(show, VK_RIGHT);
  driver::Shot middle = driver::Shot::OfScreen();
  if (shutter) {
    // Closing over the old photo: black around a shrinking circle of red at the centre. The
    // screen is looked at until the corners of the old photo have gone black (when the key
    // is taken and how often the screen is read depend on the machine's load).
    const int cx = middle.Width() / 2, cy = middle.Height() / 2;
    const auto cornersBlack = [&] {
      return middle.Pixel(cx - 250, cy - 150) == RGB(0, 0, 0) && middle.Pixel(cx + 250, cy + 150) == RGB(0, 0, 0);
    };
    EXPECT_TRUE(driver::WaitUntil(
        [&] {
          middle = driver::Shot::OfScreen();
          return cornersBlack();
        },
        12000))
        << "the shutter closes through black; " << middle.Save(shot);
    const COLORREF centre = middle.Pixel(middle.Width() / 2, middle.Height() / 2);
    EXPECT_TRUE(centre == kPhotos[0] || centre == RGB(0, 0, 0) || centre == kPhotos[1]);
  } else {
    // About 2.5 s of transition: a look a little before its middle, for the record.
    Sleep(900);
    middle = driver::Shot::OfScreen();
  }
  middle.Save(shot);
  ASSERT_TRUE(ShowsWhole(1, 12000)) << driver::Shot::OfScreen().Save(shot + "-after");
  const driver::Shot after = driver::Shot::OfScreen();
  after.Save(shot + "-after");
  EXPECT_GT(Differing(before, after), 100) << "the slides differ";
  if (shutter) EXPECT_GT(Differing(middle, after), 1000) << "the middle of the shutter is not the new slide";
  driver::Key(show, VK_ESCAPE);
  EXPECT_TRUE(driver::WaitUntil([&] { return !IsWindow(show); }, 5000));
}

// An album stored with a transition plays it between its photos on the album window's show:
// the circle shutter (through black), then a random effect.
TEST(SlideShowJourney, TheStoredTransitionPlaysBetweenThePhotos) {
  driver::ProgramFolder program("slideeffect");
  const std::string photos = program.File("写真");
  CreateDirectoryA(photos.c_str(), nullptr);
  const char* names[] = {"a.bmp", "b.bmp", "c.bmp"};
  for (int i = 0; i < 3; ++i) WriteBmp(photos + "\\" + names[i], 640, 480, kPhotos[i]);
  ASSERT_TRUE(phxdrive::RegisterFolderAndClose(program, photos, "写真"));
  const std::string catalog = FindCatalog(program.Path());
  ASSERT_FALSE(catalog.empty()) << "the catalog was not written";

  struct Run {
    bool random;
    int16_t effect;
    const char* shot;
  };
  for (const Run run : {Run{false, kShutter, "slideeffect-shutter"}, Run{true, 0, "slideeffect-random"}}) {
    SCOPED_TRACE(run.shot);
    ASSERT_TRUE(StoreTransition(catalog, run.random, run.effect));
    driver::Program phx(program, "PHX.EXE", "/nologo");
    HWND frame = phxdrive::WaitForFrame(phx);
    ASSERT_NE(nullptr, frame);
    // The album is in the catalog now: the folder tree opens it.
    phx.WaitIdle();
    ASSERT_TRUE(phxdrive::ShowAlbumFromFolderTree(phx, frame, "写真"))
        << driver::Text(frame) << " " << driver::Shot::OfScreen().Save(std::string(run.shot) + "-no-album");
    PlayFirstTransition(phx, frame, !run.random, run.shot);
    EXPECT_EQ(0u, phx.Close(frame));
  }
}

// 効果の選択... on the sheet's change page, as a user takes it: the chooser opens with random
// cleared; OK keeps the effect chosen in its list (the circle shutter, stepped to from the
// first) and random stays off; Cancel gives random back. The album keeps the chosen effect
// across a restart, and its show plays it.
TEST(SlideShowJourney, TheEffectChosenInTheChooserIsStoredAndCancelGivesRandomBack) {
  driver::ProgramFolder program("slidechoose");
  const std::string photos = program.File("写真");
  CreateDirectoryA(photos.c_str(), nullptr);
  for (int i = 0; i < 2; ++i) WriteBmp(photos + "\\p" + std::to_string(i) + ".bmp", 640, 480, kPhotos[i]);
  ASSERT_TRUE(phxdrive::RegisterFolderAndClose(program, photos, "写真"));
  const std::string catalog = FindCatalog(program.Path());
  ASSERT_FALSE(catalog.empty()) << "the catalog was not written";
  bool off = true, random = true;
  int16_t effect = -1;
  ASSERT_TRUE(ReadTransition(catalog, off, random, effect));
  ASSERT_NE(kShutter, effect) << "the effect to choose differs from the stored one";

  {
    driver::Program phx(program, "PHX.EXE", "/nologo");
    HWND frame = phxdrive::WaitForFrame(phx);
    ASSERT_NE(nullptr, frame);
    phx.WaitIdle();
    ASSERT_TRUE(phxdrive::ShowAlbumFromFolderTree(phx, frame, "写真"));
    // 表示 › スライド設定(&I), which shares its letter with ビューア画面　拡大縮小(&I): the
    // twenty-second item, reached by the arrow keys.
    driver::ChooseMenu(frame, "V" + std::string(21, driver::kMenuDown) + "\n");
    HWND sheet = phx.WaitForWindow("#32770", "ｽﾗｲﾄﾞ設定");
    ASSERT_NE(nullptr, sheet) << driver::Shot::OfScreen().Save("slidechoose-no-sheet");
    phx.WaitIdle();
    SendMessageA(GetDlgItem(sheet, 12001), TCM_SETCURFOCUS, 2, 0);
    phx.WaitIdle();
    HWND page = nullptr;
    for (HWND c : driver::Children(sheet, "#32770"))
      if (GetDlgItem(c, 12068) && IsWindowVisible(c)) page = c;
    ASSERT_NE(nullptr, page) << driver::DescribeWindows(sheet);
    auto checked = [&](int id) { return SendMessageA(GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED; };
    auto setChecked = [&](int id, bool on) {
      if (checked(id) != on) driver::ClickButton(page, id);
      driver::WaitUntil([&] { return checked(id) == on; }, 3000);
    };
    setChecked(12061, true);  // transitions on
    setChecked(12067, true);  // random
    ASSERT_TRUE(checked(12067));
    auto openChooser = [&] {
      driver::ClickButton(page, 12068);
      HWND chooser = phx.WaitForWindow("#32770", "ｴﾌｪｸﾄ");
      if (chooser) phx.WaitIdle();
      return chooser;
    };
    HWND chooser = openChooser();
    ASSERT_NE(nullptr, chooser) << driver::Shot::OfScreen().Save("slidechoose-no-chooser");
    EXPECT_FALSE(checked(12067)) << "random is off while the chooser is open";
    HWND list = GetDlgItem(chooser, 12201);
    ASSERT_NE(nullptr, list);
    // The first effect, then step by step right to the circle shutter.
    driver::Click(list, POINT{6, 6});
    driver::Key(list, VK_HOME);
    driver::Click(list, POINT{6, 6});
    for (int i = 0; i < kShutter; ++i) driver::Key(list, VK_RIGHT);
    driver::Shot::OfScreen().Save("slidechoose-chooser");
    driver::ClickButton(chooser, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(chooser); }, 5000));
    EXPECT_FALSE(checked(12067)) << "OK leaves random off";
    // Random again, the chooser cancelled: random comes back.
    setChecked(12067, true);
    chooser = openChooser();
    ASSERT_NE(nullptr, chooser);
    EXPECT_FALSE(checked(12067));
    driver::ClickButton(chooser, IDCANCEL);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(chooser); }, 5000));
    EXPECT_TRUE(checked(12067)) << "Cancel gives random back";
    setChecked(12067, false);
    driver::ClickButton(sheet, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); }, 8000)) << driver::Shot::OfScreen().Save("slidechoose-ok");
    EXPECT_EQ(0u, phx.Close(frame));
  }
  ASSERT_TRUE(ReadTransition(catalog, off, random, effect));
  EXPECT_FALSE(off);
  EXPECT_FALSE(random);
  EXPECT_EQ(kShutter, effect) << "the effect chosen in the list";
  // The show plays it.
  driver::Program phx(program, "PHX.EXE", "/nologo");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  phx.WaitIdle();
  ASSERT_TRUE(phxdrive::ShowAlbumFromFolderTree(phx, frame, "写真"));
  PlayFirstTransition(phx, frame, true, "slidechoose-shutter");
  EXPECT_EQ(0u, phx.Close(frame));
}

// The text of a message box (its static text, id 0xFFFF), or "".
std::string BoxText(HWND box) { return box ? driver::Text(GetDlgItem(box, 0xFFFF)) : std::string(); }

// A reference album whose photos have all gone (the disk taken away): the show asks for each
// photo in turn whether to look for it, and when none is found says there is nothing to show
// and ends. The results album of a search is such an album.
TEST(SlideShowJourney, AReferenceAlbumWithEveryPhotoGoneAsksForEachAndEnds) {
  driver::ProgramFolder program("slidegone");
  const std::string photos = program.File("写真");
  CreateDirectoryA(photos.c_str(), nullptr);
  const char* names[] = {"p_a.bmp", "p_b.bmp", "p_c.bmp"};
  for (int i = 0; i < 3; ++i) WriteBmp(photos + "\\" + names[i], 240, 160, kPhotos[i]);
  driver::Program phx(program, "PHX.EXE", "/nologo \"" + photos + "\"");
  HWND frame = phxdrive::WaitForFrame(phx);
  ASSERT_NE(nullptr, frame);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("写真", 0) == 0; }, 8000));
  phx.WaitIdle();

  // Find the three photos by name: they land in the results album, which refers to them.
  driver::Key(frame, 'F', MOD_CONTROL);
  HWND find = phx.WaitForWindow("#32770", "検索", 5000);
  ASSERT_NE(nullptr, find) << "the find dialog";
  HWND value = driver::FindChild(find, "Edit", 10516);
  if (!value) value = driver::FindChild(find, "ComboBox", 10515);
  ASSERT_NE(nullptr, value) << driver::DescribeWindows(find);
  driver::Click(value, POINT{10, 6});
  driver::Type(value, "p_");
  driver::ClickButton(find, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(frame).rfind("検索結果", 0) == 0; }, 8000))
      << driver::Text(frame);
  // The photos go only once the results album shows all three thumbnails: while it still
  // reads them it would ask for them itself.
  ASSERT_TRUE(driver::WaitUntil([&] {
    const driver::Shot shot = driver::Shot::OfWindow(frame);
    bool seen[3] = {};
    for (int y = 0; y < shot.Height(); y += 3)
      for (int x = 0; x < shot.Width(); x += 3)
        for (int i = 0; i < 3; ++i) seen[i] = seen[i] || shot.Pixel(x, y) == kPhotos[i];
    return seen[0] && seen[1] && seen[2];
  }, 15000)) << driver::Shot::OfWindow(frame).Save("slidegone-no-thumbnails");
  phx.WaitIdle();
  for (const char* name : names) ASSERT_TRUE(DeleteFileA((photos + "\\" + name).c_str())) << name;

  PostMessageA(frame, WM_COMMAND, kCmSlideShow, 0);
  std::vector<std::string> asked;
  std::string last;
  for (int round = 0; round < 8; ++round) {
    HWND box = nullptr;
    if (!driver::WaitUntil([&] { return (box = phx.FindWindow("#32770")) != nullptr; }, 8000)) {
      driver::Shot::OfScreen().Save("slidegone-no-box");
      break;
    }
    phx.WaitIdle();
    const std::string text = BoxText(box);
    if (text.find("スライド表示する画像がありません。") != std::string::npos) {
      last = text;
      driver::Shot::OfScreen().Save("slidegone-nothing");
      driver::ClickButton(box, IDOK);
      break;
    }
    asked.push_back(text);
    if (asked.size() == 1) driver::Shot::OfScreen().Save("slidegone-asked");
    driver::ClickButton(box, IDNO);  // not looking for it
    driver::WaitUntil([&] { return !IsWindow(box); }, 5000);
  }
  ASSERT_EQ(3u, asked.size()) << "one question a photo";
  for (int i = 0; i < 3; ++i) {
    bool named = false;
    for (const std::string& q : asked) named = named || q.find(names[i]) != std::string::npos;
    EXPECT_TRUE(named) << names[i];
  }
  EXPECT_FALSE(last.empty()) << "the show says there is nothing to show";
  EXPECT_TRUE(driver::WaitUntil([&] { return phx.FindWindow("PhxSlideWind") == nullptr; }, 5000))
      << "the show ends";
  EXPECT_TRUE(IsWindowVisible(frame));
  EXPECT_EQ(0u, phx.Close(frame));
}

}  // namespace
